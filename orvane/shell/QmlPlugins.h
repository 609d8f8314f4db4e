#pragma once

#include <QtCore/QtPlugin>
#include <QtQml/qqmlextensionplugin.h>

// Our QML modules are static plugins: a program that loads them includes this once.
Q_IMPORT_QML_PLUGIN(Orvane_PlatformPlugin)
Q_IMPORT_QML_PLUGIN(Orvane_ModelPlugin)
Q_IMPORT_QML_PLUGIN(Orvane_ServicePlugin)
Q_IMPORT_QML_PLUGIN(Orvane_WallpaperPlugin)
Q_IMPORT_QML_PLUGIN(Orvane_UpdaterPlugin)
Q_IMPORT_QML_PLUGIN(Orvane_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Orvane_FeedPlugin)
Q_IMPORT_QML_PLUGIN(Orvane_PagesPlugin)
Q_IMPORT_QML_PLUGIN(Orvane_ShellPlugin)

// HEIF and AVIF pictures in views (orvane/imageformats).
Q_IMPORT_PLUGIN(HeifImagePlugin)
