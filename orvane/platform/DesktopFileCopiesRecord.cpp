/*
 * Reads and writes the per-desktop JSON record of which picture and which copy each screen shows,
 * and decides which paths count as copies. read() keeps only well-formed screens, while
 * copiesNamed() gathers every copy a record names, so leftovers can be told from recorded ones.
 */
#include "DesktopFileCopiesRecord.h"

#include "AppPaths.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace DesktopFileCopiesRecord {

bool isCopy(const QString &path)
{
    // The folder is compared as text with the cache folder, so a copy inside a subfolder of it, or
    // one with an upper-case suffix, is not a copy.
    const QFileInfo info(path);
    return info.absolutePath() == AppPaths::cacheDir() && info.fileName().startsWith(copyPrefix)
        && (info.suffix() == u"jpg" || info.suffix() == u"png");
}

Screens read(const QByteArray &json)
{
    Screens out;
    // Text that is not a JSON object gives an empty object, so the result is empty.
    const QJsonObject screens = QJsonDocument::fromJson(json).object();
    for (auto it = screens.begin(); it != screens.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        const Shown shown{o.value(u"file").toString(), o.value(u"copy").toString()};
        if (!shown.file.isEmpty() && (shown.copy.isEmpty() || isCopy(shown.copy)))
            out.insert(it.key(), shown);
    }
    return out;
}

QSet<QString> copiesNamed(const QByteArray &json)
{
    QSet<QString> out;
    for (const QJsonValue &v : QJsonDocument::fromJson(json).object())
        out.insert(v.toObject().value(u"copy").toString());
    return out;
}

QByteArray write(const Screens &screens)
{
    QJsonObject out;
    for (auto it = screens.begin(); it != screens.end(); ++it)
        out.insert(it.key(), QJsonObject{{QStringLiteral("file"), it->file}, {QStringLiteral("copy"), it->copy}});
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

} // namespace DesktopFileCopiesRecord
