/*
 * Keeps, for each desktop, a record of what each screen shows and which cached copy was handed
 * over in place of the original. handOver() returns the file itself when there is no `decodes`
 * check or that check accepts it, test-decoding HEIF files once. Otherwise it reuses or writes a
 * JPEG or PNG copy in the cache folder, named after the original's path, size and time. shown()
 * records each choice and deletes the replaced copy once no screen uses it. The record is loaded
 * on first use, which also deletes copies that no desktop's record names.
 */
#include "DesktopFileCopies.h"

#include "AppPaths.h"
#include "HeifCodec.h"
#include "DesktopFileCopiesRecord.h"
#include "ImageFileManager.h"
#include "Logging.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace {

using DesktopFileCopiesRecord::copyPrefix;

// One name per picture content: the path, size and modification time of the original.
QString copyBaseName(const QFileInfo &info)
{
    // The name changes whenever the original is moved, resized or touched, so a copy of older
    // content is never reused; only the first 32 hex digits of the SHA-256 are kept.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QFile::encodeName(info.absoluteFilePath()));
    hash.addData(QByteArray::number(info.size()));
    hash.addData(QByteArray::number(info.lastModified().toMSecsSinceEpoch()));
    return copyPrefix + QString::fromLatin1(hash.result().toHex().left(32));
}

QByteArray readFile(const QString &file)
{
    QFile f(file);
    // A missing or unreadable file reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

DesktopFileCopies::DesktopFileCopies(const QString &desktop)
    : m_desktop(desktop)
{
}

QString DesktopFileCopies::recordFile() const
{
    return AppPaths::cacheDir() + u"/shown-copies-" + m_desktop + u".json";
}

void DesktopFileCopies::load()
{
    if (m_loaded)
        return;
    // Set before reading, so an empty or unreadable record is not read again for the life of this
    // object.
    m_loaded = true;
    m_screens = DesktopFileCopiesRecord::read(readFile(recordFile()));
    removeUnrecorded();
}

void DesktopFileCopies::removeUnrecorded()
{
    // A copy that no desktop's record names was left by a run that ended mid-set.
    const QDir cache(AppPaths::cacheDir());
    QSet<QString> recorded;
    // Records of every desktop are read, not only this one: all desktops share one cache folder
    // and copy prefix, so a copy named only by another desktop's record must stay.
    for (const QString &name : cache.entryList({QStringLiteral("shown-copies-*.json")}, QDir::Files))
        recorded.unite(DesktopFileCopiesRecord::copiesNamed(readFile(cache.filePath(name))));
    for (const QString &name : cache.entryList({copyPrefix + u"*.jpg", copyPrefix + u"*.png"}, QDir::Files)) {
        // Recorded names are compared as full paths in the cache folder.
        if (!recorded.contains(cache.filePath(name)))
            QFile::remove(cache.filePath(name));
    }
}

void DesktopFileCopies::save() const
{
    QSaveFile f(recordFile());
    // QSaveFile replaces the record only on commit, so a failed write leaves the previous record
    // in place; the failure is only logged.
    if (!f.open(QIODevice::WriteOnly) || f.write(DesktopFileCopiesRecord::write(m_screens)) < 0 || !f.commit())
        qCWarning(lcPlatform).noquote() << "cannot write" << recordFile();
}

bool DesktopFileCopies::isShown(const QString &copy) const
{
    for (const Shown &s : m_screens) {
        if (s.copy == copy)
            return true;
    }
    return false;
}

Result<QString> DesktopFileCopies::handOver(const QString &file, const Decodes &decodes)
{
    load();
    if (!decodes)
        return file;
    if (decodes(file)) {
        // A file taken as it is still gets a test decode when it is HEIF, so a broken one fails
        // here and not when shown.
        if (const Result<void> decoded = decodedWithinLimit(file); !decoded)
            return Failure{decoded.error()};
        return file;
    }
    // The copy made before for the same content serves again, without decoding anew.
    const QString base = AppPaths::cacheDir() + u'/' + copyBaseName(QFileInfo(file));
    for (const QString &made : {QString(base + u".jpg"), QString(base + u".png")}) {
        // A copy already made for the same content is returned as found, whichever of the two
        // formats it has.
        if (QFileInfo::exists(made))
            return made;
    }
    QString why;
    const QImage image = ImageFileManager::readImage(file, QSize(), &why);
    if (image.isNull())
        return Failure{QStringLiteral("'%1' cannot be decoded: %2").arg(file, why)};
    // JPEG for opaque pictures (small, quick), PNG where transparency must survive.
    const bool alpha = image.hasAlphaChannel();
    // JPEG at quality 95 for opaque pictures; PNG whenever the image has an alpha channel.
    const QString copy = base + (alpha ? u".png" : u".jpg");
    QSaveFile out(copy);
    if (out.open(QIODevice::WriteOnly) && image.save(&out, alpha ? "PNG" : "JPG", 95) && out.commit())
        return copy;
    return Failure{QStringLiteral("cannot write a copy of '%1' that the desktop can read into the cache folder").arg(file)};
}

Result<void> DesktopFileCopies::decodedWithinLimit(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || !HeifCodec::isHeif(f.peek(64)))
        return {};
    const QString key = copyBaseName(QFileInfo(file));
    // Keyed like the copy names, so each HEIF content is test-decoded at most once per object, at
    // only 64 by 64 pixels, until the file changes.
    if (m_decodedHeif.contains(key))
        return {};
    QString why;
    if (ImageFileManager::readImage(&f, QSize(64, 64), &why).isNull())
        return Failure{QStringLiteral("'%1' cannot be decoded: %2").arg(file, why)};
    m_decodedHeif.insert(key);
    return {};
}

void DesktopFileCopies::shown(const QString &screenId, const QString &file, const QString &handed)
{
    load();
    const QString before = m_screens.value(screenId).copy;
    // The copy is stored empty when the original itself was handed over, so isShown() and
    // original() never take the original for a copy.
    m_screens.insert(screenId, Shown{file, handed == file ? QString() : handed});
    save();
    // The replaced copy is deleted only after saving and only when no other screen still shows it,
    // since screens showing the same content share one copy.
    if (!before.isEmpty() && !isShown(before))
        QFile::remove(before);
}

void DesktopFileCopies::discard(const QString &handed)
{
    load();
    // Only names that the record's copy test accepts and that no screen shows are deleted, so an
    // original passed here is kept.
    if (DesktopFileCopiesRecord::isCopy(handed) && !isShown(handed))
        QFile::remove(handed);
}

QString DesktopFileCopies::original(const QString &handed)
{
    load();
    for (const Shown &s : m_screens) {
        // Anything not recorded as a screen's copy is returned unchanged.
        if (!s.copy.isEmpty() && s.copy == handed)
            return s.file;
    }
    return handed;
}
