/*
 * Answers whether a desktop's loader would decode a file. For gdk-pixbuf it asks that library
 * directly. For Qt 5 it reads the file's format from its content and looks for a built-in format
 * or a plugin named after it; the plugins are only listed, never loaded.
 */
#include "DesktopLoaders.h"

#include "HeifCodec.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLibraryInfo>

#pragma push_macro("signals")
#undef signals
#include <gdk-pixbuf/gdk-pixbuf.h>
#pragma pop_macro("signals")

namespace DesktopLoaders {
namespace {

// The file's format by content, in Qt's names ("jpeg", "png", "heif", "avif"); empty when unknown.
QByteArray formatOf(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Only the first 64 bytes are read. A HEIF container is named avif when the four bytes from
    // offset 8 start with "avi", and heif otherwise.
    const QByteArray head = f.read(64);
    if (HeifCodec::isHeif(head))
        return head.mid(8, 4).startsWith("avi") ? QByteArrayLiteral("avif") : QByteArrayLiteral("heif");
    f.close();
    return QImageReader::imageFormat(file);
}

} // namespace

bool gdkPixbufDecodes(const QString &file)
{
    gint width = 0, height = 0;
    GdkPixbufFormat *format = gdk_pixbuf_get_file_info(QFile::encodeName(file).constData(), &width, &height);
    return format && !gdk_pixbuf_format_is_disabled(format) && width > 0 && height > 0;
}

bool qt5Decodes(const QString &file, const QStringList &pluginDirs)
{
    const QByteArray format = formatOf(file);
    if (format.isEmpty())
        return false;
    // What Qt 5 itself and its base package read.
    static const QByteArrayList builtIn{"png", "jpeg", "jpg", "bmp", "gif", "ppm", "pgm", "pbm", "xpm", "xbm", "ico"};
    if (builtIn.contains(format))
        return true;
    // Plugins are named after their format: libqwebp.so, kimg_heif.so, kimg_avif.so.
    const QString name = QString::fromLatin1(format);
    for (const QString &dir : pluginDirs) {
        const QStringList plugins = QDir(dir).entryList({QStringLiteral("*.so")}, QDir::Files);
        for (const QString &plugin : plugins) {
            // The "*.so" filter leaves three characters to chop. For format "webp", a libqwebp.so
            // or kimg_webp.so in any listed folder is enough.
            const QString base = plugin.chopped(3);
            if (base == u"libq" + name || base == u"kimg_" + name)
                return true;
        }
    }
    return false;
}

QStringList qt5PluginDirs()
{
    QStringList dirs;
    // Each QT_PLUGIN_PATH entry comes first, in its given order; the system folder comes last.
    for (const QString &path : qEnvironmentVariable("QT_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts))
        dirs << path + u"/imageformats";
    // Qt 5 lives beside Qt 6 ("/usr/lib/<arch>/qt6/plugins" -> ".../qt5/plugins").
    QString system = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    // Every "/qt6/" in the path becomes "/qt5/".
    system.replace(QStringLiteral("/qt6/"), QStringLiteral("/qt5/"));
    dirs << system + u"/imageformats";
    return dirs;
}

} // namespace DesktopLoaders
