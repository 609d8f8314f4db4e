#pragma once

#include <QString>

// The application's places on disk, as the XDG base directories give them:
// settings in $XDG_CONFIG_HOME/orvane, data in $XDG_DATA_HOME/orvane, caches in
// $XDG_CACHE_HOME/orvane, the single-instance socket "orvane" in $XDG_RUNTIME_DIR.
namespace AppPaths {
inline constexpr char applicationName[] = "orvane";
inline constexpr char applicationId[] = ORVANE_APP_ID;

// Sets the application name (no organization) that all the places derive from.
void configureApplication();

QString configDir();  // created on demand
QString dataDir();    // created on demand
QString cacheDir();   // created on demand
QString settingsFile();
} // namespace AppPaths
