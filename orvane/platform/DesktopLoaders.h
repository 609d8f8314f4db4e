#pragma once

#include <QString>
#include <QStringList>

// Whether a desktop's own picture loader decodes a file. Desktops do not read what Orvane reads:
// GNOME, Cinnamon, MATE, XFCE and swaybg load pictures through gdk-pixbuf, which has no HEIF or
// AVIF loader on many installs; Plasma loads them through Qt 5 and its image plugins.
namespace DesktopLoaders {

// Whether gdk-pixbuf, with the loaders installed here, recognises the file as a picture it can
// load (the same library and loaders the desktop uses).
bool gdkPixbufDecodes(const QString &file);

// Qt 5's image plugin folders: those of QT_PLUGIN_PATH and the system's.
QStringList qt5PluginDirs();

// Whether Qt 5 reads the file: its built-in formats, or a plugin for the file's format in one of
// `pluginDirs` ("imageformats" folders).
bool qt5Decodes(const QString &file, const QStringList &pluginDirs = qt5PluginDirs());

} // namespace DesktopLoaders
