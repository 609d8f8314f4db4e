#include "DesktopFileCopies.h"

#include "AppPaths.h"
#include "ImageFileManager.h"
#include "Logging.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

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
    return info.absolutePath() == AppPaths::cacheDir() && info.fileName().startsWith(copyPrefix);
}

QString DesktopFileCopies::recordFile() const
{
    return AppPaths::cacheDir() + u"/shown-copies-" + m_desktop + u".json";
}

void DesktopFileCopies::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    QFile f(recordFile());
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QJsonObject screens = QJsonDocument::fromJson(f.readAll()).object();
    for (auto it = screens.begin(); it != screens.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        const Shown shown{o.value(u"file").toString(), o.value(u"copy").toString()};
        // Only our own copies are ever removed, whatever the record says.
        if (!shown.file.isEmpty() && (shown.copy.isEmpty() || isCopy(shown.copy)))
            m_screens.insert(it.key(), shown);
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

QString DesktopFileCopies::handOver(const QString &file, const Decodes &decodes, QString *error)
{
    if (!decodes || decodes(file))
        return file;
    const QFileInfo info(file);
    QString why;
    const QImage image = ImageFileManager::readImage(file, QSize(), &why);
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("'%1' cannot be decoded: %2").arg(file, why);
        return {};
    }
    // JPEG for opaque pictures (small, quick), PNG where transparency must survive.
    const bool alpha = image.hasAlphaChannel();
    const QString copy = AppPaths::cacheDir() + u'/' + copyBaseName(info) + (alpha ? u".png" : u".jpg");
    if (QFileInfo::exists(copy))
        return copy;
    QSaveFile out(copy);
    if (out.open(QIODevice::WriteOnly) && image.save(&out, alpha ? "PNG" : "JPG", 95) && out.commit())
        return copy;
    if (error)
        *error = QStringLiteral("cannot write a copy of '%1' that the desktop can read into the cache folder").arg(file);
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
