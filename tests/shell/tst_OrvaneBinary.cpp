// test-options: xvfb tray monitors=eDP-1:1280x800+0+0,HDMI-1:640x480+1280+0 timeout=180
#include "AppPaths.h"
#include "FixtureService.h"
#include "Preferences.h"
#include "QtPrinters.h"
#include "ServiceAddress.h"
#include "TestSandbox.h"
#include "TestUtil.h"
#include "X11Windows.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The real program, started as a user would, against the fixture service.
class OrvaneBinary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_service.start());
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QString::fromLatin1(ServiceAddress::environmentVariable), m_service.baseUrl().toString());
        m_program = qEnvironmentVariable("ORVANE_BUILD_DIR") + u"/bin/orvane";
        ASSERT_TRUE(QFileInfo(m_program).isExecutable()) << m_program.toStdString();
        ASSERT_TRUE(m_x.isValid());
    }
    void TearDown() override
    {
        if (m_app.state() != QProcess::NotRunning) {
            m_app.terminate();
            if (!m_app.waitForFinished(5000))
                m_app.kill();
            m_app.waitForFinished(5000);
        }
    }

    void start()
    {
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
        for (const X11Window &w : x11Windows(m_x)) {
            if (w.wmClass == u"orvane" && match(w))
                return w;
        }
        return std::nullopt;
    }
    // The tray icon: our small window, viewable, embedded in the tray at the top of the screen.
    std::optional<X11Window> trayIcon()
    {
        return find([](const X11Window &w) { return w.viewable && w.rect.width() <= 48 && w.rect.top() < 24; });
    }
    std::optional<X11Window> popover()
    {
        return find([](const X11Window &w) { return w.viewable && w.rect.size() == QSize(280, 630); });
    }
    bool waitForPopover(bool shown, int limitMs = 10000)
    {
        return waitUntil([&] { return popover().has_value() == shown; }, limitMs);
    }
    void click(const QRect &rect)
    {
        const QPoint c = rect.center();
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                    {QStringLiteral("mousemove"), QString::number(c.x()), QString::number(c.y()),
                                     QStringLiteral("click"), QStringLiteral("1")}),
                  0);
    }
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

} // namespace

TEST_F(OrvaneBinary, TrayIconTogglesThePopoverUnderIt)
{
    start();
    std::optional<X11Window> icon;
    ASSERT_TRUE(waitUntil([&] { return (icon = trayIcon()).has_value(); }, 30000)) << "the icon appears in the tray";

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
