/*
 * Runs the built program as a separate process, pointed at a service through an environment
 * variable, and inspects its windows through the test's own X connection. SetUp copies the system
 * environment, adds the service address, and checks both the binary and the connection. start()
 * launches the long-running program with that environment, and TearDown stops it. runOnce runs a
 * separate short-lived instance with the same environment. Window lookups go to the OrvaneWindows
 * helpers on the shared connection m_x.
 */
#pragma once

#include "FixtureService.h"
#include "QtPrinters.h"
#include "ServiceAddress.h"
#include "TestUtil.h"
#include "OrvaneWindows.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

// The real program, started as a user would, against the fixture service, on the test's X
// display with its tray host; seen and driven from outside (X window tree, xdotool).
class OrvaneBinaryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_environment = QProcessEnvironment::systemEnvironment();
        // startService is virtual and runs before the address is added; an invalid URL, meaning
        // the fixture did not start, fails the set-up here.
        const QUrl service = startService();
        ASSERT_TRUE(service.isValid());
        m_environment.insert(QString::fromLatin1(ServiceAddress::environmentVariable), service.toString());
        // The path is built from ORVANE_BUILD_DIR, so an unset variable yields "/bin/orvane",
        // which the executable check below then judges.
        m_program = qEnvironmentVariable("ORVANE_BUILD_DIR") + u"/bin/orvane";
        ASSERT_TRUE(QFileInfo(m_program).isExecutable()) << m_program.toStdString();
        ASSERT_TRUE(m_x.isValid());
    }
    void TearDown() override
    {
        // Asks the program to terminate, kills it if it is still running after 5 s, then waits
        // again so the process has ended before the fixture goes.
        if (m_app.state() != QProcess::NotRunning) {
            m_app.terminate();
            if (!m_app.waitForFinished(5000))
                m_app.kill();
            m_app.waitForFinished(5000);
        }
    }

    // The service the program talks to: the in-process fixture unless a test brings its own.
    virtual QUrl startService() { return m_service.start() ? m_service.baseUrl() : QUrl(); }

    void start()
    {
        // The environment is read at launch, so changes a test makes to m_environment after SetUp
        // and before start() reach the program.
        m_app.setProcessEnvironment(m_environment);
        m_app.setProcessChannelMode(QProcess::ForwardedChannels);
        m_app.start(m_program, {});
        ASSERT_TRUE(m_app.waitForStarted());
    }
    // Runs `orvane ARGS` to its end; its exit code (-1 when it did not end).
    int runOnce(const QStringList &arguments, QByteArray *errors = nullptr)
    {
        QProcess p;
        p.setProcessEnvironment(m_environment);
        p.start(m_program, arguments);
        bool done = false;
        // The lambda records the last state it saw, so after the 20 s limit `done` tells whether
        // the process ended; a hung run is killed and returns -1 without reading its errors.
        waitUntil([&] { return (done = p.state() == QProcess::NotRunning); }, 20000);
        if (!done) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        if (errors)
            *errors = p.readAllStandardError();
        return p.exitCode();
    }

    std::optional<X11Window> find(const std::function<bool(const X11Window &)> &match)
    {
        return OrvaneWindows::find(m_x, match);
    }
    std::optional<X11Window> settledTrayIcon(int limitMs = 30000) { return OrvaneWindows::settledTrayIcon(m_x, limitMs); }
    std::optional<X11Window> trayIcon() { return OrvaneWindows::trayIcon(m_x); }
    std::optional<X11Window> popover() { return OrvaneWindows::popover(m_x); }
    bool waitForPopover(bool shown, int limitMs = 10000)
    {
        return waitUntil([&] { return popover().has_value() == shown; }, limitMs);
    }
    void click(const QRect &rect) { ASSERT_TRUE(OrvaneWindows::click(rect.center())); }
    void hoverAndClick(const QPoint &p) { ASSERT_TRUE(OrvaneWindows::hoverAndClick(p)); }
    // The shown window's top must lie between the icon's bottom and 10 px below it, its width must
    // span the icon's centre x, and it must fit inside a 1280×800 screen.
    void expectUnder(const X11Window &shown, const QRect &icon)
    {
        EXPECT_GE(shown.rect.top(), icon.bottom()) << qtDebugText(shown.rect) << " icon " << qtDebugText(icon);
        EXPECT_LE(shown.rect.top(), icon.bottom() + 10);
        EXPECT_TRUE(shown.rect.left() <= icon.center().x() && icon.center().x() <= shown.rect.right())
            << qtDebugText(shown.rect) << " icon " << qtDebugText(icon);
        EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(shown.rect)) << "kept on the screen with the tray";
    }

    FixtureService m_service;
    QProcessEnvironment m_environment;
    QString m_program;
    QProcess m_app;
    XcbConnection m_x;
};
