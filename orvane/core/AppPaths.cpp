/*
 * Names the application for Qt and builds its config, data and cache directories under the generic
 * XDG locations. Each of those calls creates its directory if it does not exist yet.
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace AppPaths {

namespace {
QString ensured(QString path)
{
    // mkpath also creates any missing parent directories and leaves an existing directory as it
    // is.
    QDir().mkpath(path);
    return path;
}
} // namespace

void configureApplication()
{
    QCoreApplication::setApplicationName(QString::fromLatin1(applicationName));
    // An empty organization name and domain leave the application name as the only part Qt adds to
    // the paths it derives for the application.
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setOrganizationDomain(QString());
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));
}

QString configDir()
{
    return ensured(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/orvane");
}

QString dataDir()
{
    return ensured(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/orvane");
}

QString cacheDir()
{
    return ensured(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u"/orvane");
}

QString settingsFile()
{
    // Going through configDir means the folder already exists before the settings file is written
    // into it.
    return configDir() + u"/orvane.conf";
}

} // namespace AppPaths
