// test-options: xvfb tray monitors=eDP-1:1280x800+0+0,HDMI-1:640x480+1280+0 timeout=180
#include "AppPaths.h"
#include "FakeStatusNotifierWatcher.h"
#include "StatusNotifierTypes.h"
#include "HeadlessMutter.h"
#include "OrvaneBinaryTest.h"
#include "Preferences.h"
#include "TestSandbox.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {
class OrvaneBinary : public OrvaneBinaryTest
{
};

// A keyring on the test's session bus that takes every question and never answers: the program
// waits for it as long as it is willing to while starting.
class SilentKeyring : public QDBusVirtualObject
{
public:
    SilentKeyring()
        : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("silent-keyring")))
    {
        EXPECT_TRUE(m_connection.registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath));
        EXPECT_TRUE(m_connection.registerService(QStringLiteral("org.freedesktop.secrets")));
    }
    ~SilentKeyring() override
    {
        m_connection.unregisterService(QStringLiteral("org.freedesktop.secrets"));
        QDBusConnection::disconnectFromBus(QStringLiteral("silent-keyring"));
    }
    bool handleMessage(const QDBusMessage &, const QDBusConnection &) override
    {
        ++asked;
        return true; // and no answer
    }
    QString introspect(const QString &) const override { return {}; }

    std::atomic_int asked = 0;

private:
    QDBusConnection m_connection;
};
} // namespace

TEST_F(OrvaneBinary, TrayIconTogglesThePopoverUnderIt)
{
    start();
    const std::optional<X11Window> icon = settledTrayIcon();
    ASSERT_TRUE(icon.has_value()) << "the icon appears in the tray";

    // The first showing after launch: under the icon once the tray has placed it.
    ASSERT_TRUE(waitForPopover(true)) << "the popover shows once at launch";
    expectUnder(*popover(), icon->rect);

    click(icon->rect);
    ASSERT_TRUE(waitForPopover(false)) << "a click on the icon closes the popover";
    EXPECT_FALSE(waitForPopover(true, 1500)) << "and does not open it again";

    click(icon->rect);
    ASSERT_TRUE(waitForPopover(true)) << "a left click shows the popover";
    expectUnder(*popover(), icon->rect);
    QThread::msleep(300); // let the content paint before the screenshot
    QDir().mkpath(TestSandbox::artifactsDir());
    EXPECT_EQ(QProcess::execute(QStringLiteral("/usr/bin/import"),
                                {QStringLiteral("-window"), QStringLiteral("root"),
                                 TestSandbox::artifactsDir() + u"/shell-popover.png"}),
              0);

    click(icon->rect);
    ASSERT_TRUE(waitForPopover(false)) << "a second click hides it";
    EXPECT_FALSE(waitForPopover(true, 1500)) << "and it stays hidden";

    // A second launch asks the first to reopen (toggle the popover) and ends.
    EXPECT_EQ(runOnce({}), 0);
    EXPECT_TRUE(waitForPopover(true)) << "reopen shows the popover";
    EXPECT_EQ(m_app.state(), QProcess::Running);
}

TEST_F(OrvaneBinary, PushPayloadsGoToTheRunningInstance)
{
    QTemporaryDir dir;
    const QString payload = dir.filePath(QStringLiteral("payload.json"));
    const QString notAnObject = dir.filePath(QStringLiteral("list.json"));
    for (const auto &[path, bytes] : {std::pair{payload, QByteArray(R"({"aps":{"alert":{"title":"Hi"}}})")},
                                      std::pair{notAnObject, QByteArray("[1, 2]")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray errors;
    EXPECT_EQ(runOnce({QStringLiteral("--push"), payload}, &errors), 1) << "no running instance";
    EXPECT_TRUE(errors.contains("no running Orvane")) << errors.toStdString();

    Preferences(AppPaths::settingsFile()).setIsLaunchSilently(true);
    start();
    ASSERT_TRUE(waitUntil([&] { return trayIcon().has_value(); }, 30000));
    EXPECT_EQ(runOnce({QStringLiteral("--push"), payload}), 0);
    EXPECT_EQ(runOnce({QStringLiteral("--push"), notAnObject}, &errors), 2);
    EXPECT_TRUE(errors.contains("does not hold a JSON object")) << errors.toStdString();
    EXPECT_EQ(runOnce({QStringLiteral("--push"), dir.filePath(QStringLiteral("missing.json"))}, &errors), 2);
    EXPECT_TRUE(errors.contains("cannot read")) << errors.toStdString();
    EXPECT_FALSE(popover().has_value()) << "a silent launch shows no popover";
}

// A second launch while the first is still starting (waiting for the keyring) is answered, and the
// reopen it asks for happens once the first has started: the popover of a silent launch shows.
TEST_F(OrvaneBinary, AReopenWhileStartingIsHandledOnceStarted)
{
    SilentKeyring keyring;
    Preferences(AppPaths::settingsFile()).setIsLaunchSilently(true);
    start();
    ASSERT_TRUE(waitUntil([&] { return keyring.asked > 0; }, 30000)) << "the program asks the keyring while starting";
    EXPECT_EQ(runOnce({}), 0) << "the reopen is answered";
    ASSERT_TRUE(waitForPopover(true, 20000)) << "and handled once the program has started";
    EXPECT_TRUE(trayIcon().has_value());
}

// Started in a Wayland session (a real compositor, headless mutter, beside the X display) with no
// platform chosen, as the autostart entry and the desktop entry start it, the program is an X11
// client by itself: its icon sits in the X tray and the popover opens under it.
TEST_F(OrvaneBinary, UnderWaylandItRunsAsAnX11ClientByItself)
{
    HeadlessMutter wayland({QStringLiteral("1280x800")});
    ASSERT_TRUE(wayland.waitUntilReady()) << wayland.output();
    m_environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    m_environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    m_environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QString::fromLatin1(HeadlessMutter::waylandDisplay));
    start();
    const std::optional<X11Window> icon = settledTrayIcon();
    ASSERT_TRUE(icon.has_value()) << "the icon appears in the X tray";
    ASSERT_TRUE(waitForPopover(true)) << "the popover shows once at launch";
    expectUnder(*popover(), icon->rect);
}

// In a Wayland session whose X display cannot be opened (XWayland missing or failing), the
// program does not stop at start: it runs as a Wayland client, says why, and its icon reaches the
// tray (a StatusNotifierWatcher, as GNOME's AppIndicator extension and Plasma have).
TEST_F(OrvaneBinary, UnderWaylandWithoutAnXDisplayItShowsItsIconAsAWaylandClient)
{
    HeadlessMutter wayland({QStringLiteral("1280x800")});
    ASSERT_TRUE(wayland.waitUntilReady()) << wayland.output();
    FakeStatusNotifierWatcher tray;
    ASSERT_TRUE(tray.isRegistered());
    m_environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    m_environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    m_environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    m_environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QString::fromLatin1(HeadlessMutter::waylandDisplay));
    m_environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":9876")); // no X server there
    QProcess app;
    app.setProcessEnvironment(m_environment);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(m_program, {});
    ASSERT_TRUE(app.waitForStarted());
    QByteArray output;
    const bool registered = waitUntil([&] {
        output += app.readAll();
        return !tray.items().isEmpty() || app.state() == QProcess::NotRunning;
    }, 30000);
    output += app.readAll();
    EXPECT_TRUE(registered && !tray.items().isEmpty()) << "the icon reaches the tray; " << output.toStdString();
    EXPECT_EQ(app.state(), QProcess::Running) << output.toStdString();
    EXPECT_TRUE(output.contains("the X display :9876 cannot be opened")) << output.toStdString();
    if (!tray.items().isEmpty()) {
        StatusNotifierTypes::registerTypes();
        EXPECT_FALSE(qdbus_cast<SniImageList>(tray.property(QStringLiteral("IconPixmap"))).isEmpty()) << "with its picture";
    }
    app.terminate();
    if (!app.waitForFinished(10000))
        app.kill();
    app.waitForFinished(5000);
}
