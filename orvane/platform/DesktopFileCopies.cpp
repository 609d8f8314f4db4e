#include "DesktopFileCopies.h"

#include "AppPaths.h"
#include "HeifCodec.h"
#include "ImageFileManager.h"
#include "Logging.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>

namespace {

const QLatin1String copyPrefix("shown-");

// One name per picture content: the path, size and modification time of the original.
QString copyBaseName(const QFileInfo &info)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QFile::encodeName(info.absoluteFilePath()));
    hash.addData(QByteArray::number(info.size()));
    hash.addData(QByteArray::number(info.lastModified().toMSecsSinceEpoch()));
    return copyPrefix + QString::fromLatin1(hash.result().toHex().left(32));
}

} // namespace

DesktopFileCopies::DesktopFileCopies(const QString &desktop)
    : m_desktop(desktop)
{
}

bool DesktopFileCopies::isCopy(const QString &path)
{
    const QFileInfo info(path);
    return info.absolutePath() == AppPaths::cacheDir() && info.fileName().startsWith(copyPrefix)
        && (info.suffix() == u"jpg" || info.suffix() == u"png");
}

QString DesktopFileCopies::recordFile() const
{
    return AppPaths::cacheDir() + u"/shown-copies-" + m_desktop + u".json";
}

namespace {

// What a record file holds: screen -> the picture and the copy it shows.
QJsonObject readRecord(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

} // namespace

void DesktopFileCopies::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    const QJsonObject screens = readRecord(recordFile());
    for (auto it = screens.begin(); it != screens.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        const Shown shown{o.value(u"file").toString(), o.value(u"copy").toString()};
        // Only our own copies are ever removed, whatever the record says.
        if (!shown.file.isEmpty() && (shown.copy.isEmpty() || isCopy(shown.copy)))
            m_screens.insert(it.key(), shown);
    }
    removeUnrecorded();
}

void DesktopFileCopies::removeUnrecorded()
{
    // A copy that no desktop's record names was left by a run that ended mid-set.
    const QDir cache(AppPaths::cacheDir());
    QSet<QString> recorded;
    for (const QString &name : cache.entryList({QStringLiteral("shown-copies-*.json")}, QDir::Files)) {
        const QJsonObject screens = readRecord(cache.filePath(name));
        for (const QJsonValue &v : screens)
            recorded.insert(v.toObject().value(u"copy").toString());
    }
    for (const QString &name : cache.entryList({copyPrefix + u"*.jpg", copyPrefix + u"*.png"}, QDir::Files)) {
        if (!recorded.contains(cache.filePath(name)))
            QFile::remove(cache.filePath(name));
    }
}

void DesktopFileCopies::save() const
{
    QJsonObject screens;
    for (auto it = m_screens.begin(); it != m_screens.end(); ++it)
        screens.insert(it.key(), QJsonObject{{QStringLiteral("file"), it->file}, {QStringLiteral("copy"), it->copy}});
    QSaveFile f(recordFile());
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(screens).toJson(QJsonDocument::Compact)) < 0 || !f.commit())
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
        if (const Result<void> decoded = decodedWithinLimit(file); !decoded)
            return Failure{decoded.error()};
        return file;
    }
    // The copy made before for the same content serves again, without decoding anew.
    const QString base = AppPaths::cacheDir() + u'/' + copyBaseName(QFileInfo(file));
    for (const QString &made : {QString(base + u".jpg"), QString(base + u".png")}) {
        if (QFileInfo::exists(made))
            return made;
    }
    QString why;
    const QImage image = ImageFileManager::readImage(file, QSize(), &why);
    if (image.isNull())
        return Failure{QStringLiteral("'%1' cannot be decoded: %2").arg(file, why)};
    // JPEG for opaque pictures (small, quick), PNG where transparency must survive.
    const bool alpha = image.hasAlphaChannel();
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
    m_screens.insert(screenId, Shown{file, handed == file ? QString() : handed});
    save();
    if (!before.isEmpty() && !isShown(before))
        QFile::remove(before);
}

void DesktopFileCopies::discard(const QString &handed)
{
    load();
    if (isCopy(handed) && !isShown(handed))
        QFile::remove(handed);
}

QString DesktopFileCopies::original(const QString &handed)
{
    load();
    for (const Shown &s : m_screens) {
        if (!s.copy.isEmpty() && s.copy == handed)
            return s.file;
    }
    return handed;
}
