#pragma once

#include <QByteArray>
#include <QTemporaryDir>

// Points HOME and the XDG folders into a throwaway folder, so a benchmark never reads or writes
// the user's settings, database or pictures. Call before the application object is made.
inline void useThrowawayHome(const QTemporaryDir &sandbox, bool offscreen)
{
    qputenv("HOME", sandbox.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", sandbox.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", sandbox.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", sandbox.filePath(QStringLiteral("cache")).toLocal8Bit());
    if (offscreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
