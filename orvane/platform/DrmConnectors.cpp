/*
 * Reads each card<n>-<connector> folder of the drm root once, at construction, into a list of
 * name, plug state and first listed mode. isBuiltInSize() then matches a screen's sizes against
 * those modes.
 */
#include "DrmConnectors.h"

#include "ScreenInfo.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {
QByteArray readSmallFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(4096);
}
} // namespace

DrmConnectors::DrmConnectors(const QString &root)
{
    static const QRegularExpression cardPrefix(QStringLiteral("^card[0-9]+-"));
    static const QRegularExpression mode(QStringLiteral("^([0-9]+)x([0-9]+)"));
    const QStringList entries = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        const auto prefix = cardPrefix.match(entry);
        if (!prefix.hasMatch())
            continue;
        Connector c;
        c.name = entry.mid(prefix.capturedLength());
        const QString dir = root + u'/' + entry;
        c.connected = readSmallFile(dir + u"/status").trimmed() == "connected";
        const QByteArray modes = readSmallFile(dir + u"/modes");
        // Only the first line of modes counts. With no newline, indexOf gives -1 and the whole
        // text is used; "1920x1080" becomes 1920 by 1080.
        const auto m = mode.match(QString::fromLatin1(modes.left(modes.indexOf('\n'))));
        if (m.hasMatch())
            c.preferredMode = QSize(m.captured(1).toInt(), m.captured(2).toInt());
        m_connectors << c;
    }
}

bool DrmConnectors::isBuiltInSize(const QSize &pixelSize, const QSize &pointSize) const
{
    bool builtIn = false;
    for (const Connector &c : m_connectors) {
        if (!c.connected || c.preferredMode.isEmpty())
            continue;
        if (c.preferredMode != pixelSize && c.preferredMode != pointSize)
            continue;
        // Any matching connected external connector settles the answer as false at once, even when
        // a built-in one matches too. With a panel and an external display that both prefer
        // 1920x1080, a 1920x1080 screen is not the panel.
        if (!ScreenInfo::isBuiltInConnector(c.name))
            return false;
        builtIn = true;
    }
    return builtIn;
}
