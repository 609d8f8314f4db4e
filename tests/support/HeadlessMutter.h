#pragma once

#include "TestUtil.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

// GNOME's compositor, mutter, run headless with virtual monitors on the test's session bus and
// in its runtime folder: a real org.gnome.Mutter.DisplayConfig and a real Wayland display.
class HeadlessMutter
{
public:
    static constexpr char waylandDisplay[] = "orvane-test-wayland";

    explicit HeadlessMutter(const QStringList &virtualMonitors)
    {
        QStringList args{QStringLiteral("--headless"), QStringLiteral("--wayland"), QStringLiteral("--no-x11"),
                         QStringLiteral("--wayland-display"), QString::fromLatin1(waylandDisplay)};
        for (const QString &m : virtualMonitors)
            args << QStringLiteral("--virtual-monitor") << m;
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("mutter"), args);
    }
    ~HeadlessMutter()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    HeadlessMutter(const HeadlessMutter &) = delete;
    HeadlessMutter &operator=(const HeadlessMutter &) = delete;

    // Whether it came up: its Wayland socket exists and its display configuration is on the bus.
    bool waitUntilReady(int limitMs = 60000)
    {
        const QString socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + u'/' + QLatin1String(waylandDisplay);
        return m_process.waitForStarted() && waitUntil([&] {
                   return m_process.state() == QProcess::Running && QFileInfo::exists(socket)
                       && QDBusConnection::sessionBus().interface()->isServiceRegistered(
                           QStringLiteral("org.gnome.Mutter.DisplayConfig"));
               }, limitMs);
    }
    std::string output() { return m_process.readAll().toStdString(); }

private:
    QProcess m_process;
};
