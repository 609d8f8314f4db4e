// test-options: xvfb timeout=180
#include "DesktopTestKit.h"
#include "ScreenSource.h"
#include "XfceDesktopPicture.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>

using namespace DesktopTestKit;

namespace {

// xfwm4 and xfdesktop on the test's Xvfb, with xfconfd started by the session bus. GDK sees
// Xvfb's one RandR output ("screen"), so xfdesktop keeps one monitor, "monitorscreen", which is
// also the name Qt gives the screen.
class Xfce
{
public:
    explicit Xfce(int workspaces)
    {
        xfconf(QStringLiteral("xfwm4"), QStringLiteral("/general/workspace_count"), QStringLiteral("int"),
               QString::number(workspaces));
        // Each workspace shows its own picture (xfdesktop's default shows the first one everywhere).
        xfconf(QStringLiteral("xfce4-desktop"), QStringLiteral("/backdrop/single-workspace-mode"),
               QStringLiteral("bool"), QStringLiteral("false"));
        wm = std::make_unique<Program>(QStringLiteral("xfwm4"), QStringList{QStringLiteral("--compositor=off")});
        EXPECT_TRUE(waitUntil([] { return workspaceCount() > 0; }, 30000)) << "xfwm4 did not start: " << wm->log();
        desktop = std::make_unique<Program>(QStringLiteral("xfdesktop"), QStringList{});
        // xfdesktop writes each workspace's settings once it draws.
        // It has settled once it has drawn its default picture: until then it rewrites its settings.
        EXPECT_TRUE(waitUntil(
            [] {
                const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
                return hasImage(0) && !shows(shot, shot.rect(), Qt::black, 4);
            },
            30000)) << "xfdesktop did not start: " << desktop->log();
    }

    static void xfconf(const QString &channel, const QString &property, const QString &type, const QString &value)
    {
        const Result r = run(QStringLiteral("xfconf-query"), {QStringLiteral("-c"), channel, QStringLiteral("-p"), property,
                                                              QStringLiteral("-n"), QStringLiteral("-t"), type,
                                                              QStringLiteral("-s"), value});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
    }

    static QString imageProperty(int workspace)
    {
        return QStringLiteral("/backdrop/screen0/monitorscreen/workspace%1/last-image").arg(workspace);
    }

    static bool hasImage(int workspace)
    {
        return run(QStringLiteral("xfconf-query"), {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"),
                                                    QStringLiteral("-p"), imageProperty(workspace)})
                   .code
            == 0;
    }

    static void removeImage(int workspace)
    {
        EXPECT_EQ(run(QStringLiteral("xfconf-query"), {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"),
                                                       QStringLiteral("-p"), imageProperty(workspace), QStringLiteral("-r")})
                      .code,
                  0);
    }

    static int workspaceCount()
    {
        const Result r = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_NUMBER_OF_DESKTOPS")});
        return r.out.split('=').value(1).trimmed().toInt();
    }

    static void switchTo(int workspace)
    {
        EXPECT_EQ(run(QStringLiteral("xdotool"), {QStringLiteral("set_desktop"), QString::number(workspace)}).code, 0);
    }

    // Waits until the screen shows the colour over the whole monitor.
    static bool waitForColour(const ScreenInfo &screen, const QColor &colour, std::string *seen)
    {
        QImage shot;
        const bool ok = waitUntil(
            [&] {
                shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
                return shows(shot, screen.geometry, colour);
            },
            15000);
        *seen = describe(shot, screen.geometry);
        if (!ok)
            keep(shot, QStringLiteral("xfce-%1.png").arg(screen.id));
        return ok;
    }

    std::unique_ptr<Program> wm;
    std::unique_ptr<Program> desktop;
};

bool set(DesktopPicture &desktop, const ScreenInfo &s, const QString &file, QString *error)
{
    return onWorker<bool>([&] { return desktop.set(s, file, error); });
}

// One XFCE session for the whole program: xfconfd (started by the bus) outlives each test, and
// xfdesktop only starts clean on a fresh profile.
class XfceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { xfce = std::make_unique<Xfce>(6); }
    static void TearDownTestSuite() { xfce.reset(); }
    static inline std::unique_ptr<Xfce> xfce;
};

} // namespace

TEST_F(XfceTest, EveryWorkspaceOfTheMonitorShowsThePicture)
{
    const QList<ScreenInfo> screens = ScreenSource::shared()->screens();
    ASSERT_EQ(screens.size(), 1);
    EXPECT_EQ(screens[0].id, QStringLiteral("screen"));
    EXPECT_EQ(Xfce::workspaceCount(), 6);
    // Workspaces with no picture setting yet, as xfdesktop leaves them until it gets to them.
    ASSERT_TRUE(waitUntil([] { return Xfce::hasImage(5); }, 15000));
    for (int w : {1, 3})
        Xfce::removeImage(w);

    QTemporaryDir dir;
    XfceDesktopPicture desktop;
    const QString file = writePicture(dir.filePath(QStringLiteral("it's a \"view\"; $HOME.png")), colour(0), QSize(320, 180));
    QString error;
    ASSERT_TRUE(set(desktop, screens[0], file, &error)) << error.toStdString();
    EXPECT_EQ(onWorker<std::optional<QString>>([&] { return desktop.current(screens[0]); }), file);

    // The last workspace gets another picture, so that going there and back shows that xfdesktop
    // has drawn the workspace anew.
    const QString other = writePicture(dir.filePath(QStringLiteral("other.png")), colour(1), QSize(320, 180));
    Xfce::xfconf(QStringLiteral("xfce4-desktop"), Xfce::imageProperty(5), QStringLiteral("string"), other);
    for (int w : {0, 1, 2, 3, 4}) {
        std::string seen;
        Xfce::switchTo(5);
        ASSERT_TRUE(Xfce::waitForColour(screens[0], colour(1), &seen)) << "workspace 5: " << seen;
        Xfce::switchTo(w);
        EXPECT_TRUE(Xfce::waitForColour(screens[0], colour(0), &seen)) << "workspace " << w << ": " << seen;
    }
    EXPECT_TRUE(xfce->desktop->isRunning());
}

TEST_F(XfceTest, ARewrittenFileIsShownAnew)
{
    const QList<ScreenInfo> screens = ScreenSource::shared()->screens();
    ASSERT_EQ(screens.size(), 1);
    QTemporaryDir dir;
    XfceDesktopPicture desktop;
    const QString file = writePicture(dir.filePath(QStringLiteral("same.png")), colour(2), QSize(320, 180));
    QString error;
    ASSERT_TRUE(set(desktop, screens[0], file, &error)) << error.toStdString();
    std::string seen;
    EXPECT_TRUE(Xfce::waitForColour(screens[0], colour(2), &seen)) << seen;

    writePicture(file, colour(3), QSize(320, 180));
    ASSERT_TRUE(set(desktop, screens[0], file, &error)) << error.toStdString();
    EXPECT_TRUE(Xfce::waitForColour(screens[0], colour(3), &seen)) << seen;
}
