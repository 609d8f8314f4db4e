/*
 * Defines the categories the header declares; with QtInfoMsg as the default, info, warning and
 * critical messages show, while debug messages show only when logging rules enable them.
 */
#include "Logging.h"

Q_LOGGING_CATEGORY(lcCore, "orvane.core", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAnalytics, "orvane.analytics", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDb, "orvane.db", QtInfoMsg)
Q_LOGGING_CATEGORY(lcModel, "orvane.model", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNet, "orvane.net", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWallpaper, "orvane.wallpaper", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatform, "orvane.platform", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDecoder, "orvane.decoder", QtInfoMsg)
Q_LOGGING_CATEGORY(lcShell, "orvane.shell", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUi, "orvane.ui", QtInfoMsg)
