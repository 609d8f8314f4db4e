// test-options: xorg-outputs=1024x768+0+0,640x480+1024+0 timeout=300
#include "DesktopTestKit.h"
#include "ScreenSource.h"
#include "XfceDesktopPicture.h"

#include <QTemporaryDir>

using namespace DesktopTestKit;

namespace {

// xfwm4 and xfdesktop on two real RandR outputs (Xorg's dummy driver: GDK does not see Xvfb's
// virtual monitors), with xfconfd started by the session bus. xfdesktop names its monitors after
// the outputs ("monitorDUMMY0"), as Qt names its screens ("DUMMY0").
class Xfce
{
public:
    static constexpr int workspaces = 6;

    Xfce()
    {
        xfconf(QStringLiteral("xfwm4"), QStringLiteral("/general/workspace_count"), QStringLiteral("int"),
               QString::number(workspaces));
        // Each workspace shows its own picture (xfdesktop's default shows the first one everywhere).
        xfconf(QStringLiteral("xfce4-desktop"), QStringLiteral("/backdrop/single-workspace-mode"),
               QStringLiteral("bool"), QStringLiteral("false"));
        wm = std::make_unique<Program>(QStringLiteral("xfwm4"), QStringList{QStringLiteral("--compositor=off")});
        EXPECT_TRUE(waitUntil([] { return workspaceCount() == workspaces; }, 30000)) << "xfwm4 did not start: " << wm->log();
        desktop = std::make_unique<Program>(QStringLiteral("xfdesktop"), QStringList{});
        // It has settled once it has written every workspace of both monitors and drawn its
        // default picture: until then it rewrites its settings.
        EXPECT_TRUE(waitUntil(
            [] {
                for (const ScreenInfo &s : ScreenSource::shared()->screens()) {
                    const QImage shot = screenshot(s);
                    if (!hasImage(s.id, workspaces - 1) || shows(shot, shot.rect(), Qt::black, 4))
                        return false;
                }
                return true;
            },
            30000))
            << "xfdesktop did not start: " << desktop->log();
    }

    static void xfconf(const QString &channel, const QString &property, const QString &type, const QString &value)
    {
        const ProgramRun r = run(QStringLiteral("xfconf-query"), {QStringLiteral("-c"), channel, QStringLiteral("-p"), property,
                                                                  QStringLiteral("-n"), QStringLiteral("-t"), type,
                                                                  QStringLiteral("-s"), value});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
    }

    static QString imageProperty(const QString &monitor, int workspace)
    {
        return QStringLiteral("/backdrop/screen0/monitor%1/workspace%2/last-image").arg(monitor).arg(workspace);
    }

    static bool hasImage(const QString &monitor, int workspace)
    {
        return run(QStringLiteral("xfconf-query"), {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"),
                                                    QStringLiteral("-p"), imageProperty(monitor, workspace)})
                   .code
            == 0;
    }

    static void removeImage(const QString &monitor, int workspace)
    {
        EXPECT_EQ(run(QStringLiteral("xfconf-query"), {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"),
                                                       QStringLiteral("-p"), imageProperty(monitor, workspace),
                                                       QStringLiteral("-r")})
                      .code,
                  0);
    }

    static int workspaceCount()
    {
        const ProgramRun r = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_NUMBER_OF_DESKTOPS")});
        return r.out.split('=').value(1).trimmed().toInt();
    }

    static void switchTo(int workspace)
    {
        EXPECT_EQ(run(QStringLiteral("xdotool"), {QStringLiteral("set_desktop"), QString::number(workspace)}).code, 0);
    }

    // Waits until the monitor shows the colour all over.
    static bool waitForColour(const ScreenInfo &screen, const QColor &colour, std::string *seen)
    {
        QImage shot;
        const bool ok = waitUntil(
            [&] {
                shot = screenshot(screen);
                return shows(shot, shot.rect(), colour);
            },
            15000);
        *seen = screen.id.toStdString() + ": " + describe(shot, shot.rect());
        if (!ok)
            keep(shot, QStringLiteral("xfce-%1.png").arg(screen.id));
        return ok;
    }

    std::unique_ptr<Program> wm;
    std::unique_ptr<Program> desktop;
};

// One XFCE session for the whole program: xfconfd (started by the bus) outlives each test, and
// xfdesktop only starts clean on a fresh profile.
class XfceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ScreenSource::shared(); // made on the GUI thread, before the backend asks from a worker
        xfce = std::make_unique<Xfce>();
    }
    static void TearDownTestSuite() { xfce.reset(); }
    static inline std::unique_ptr<Xfce> xfce;
};

} // namespace

TEST_F(XfceTest, EachMonitorShowsItsPictureOnEveryWorkspace)
{
    const QList<ScreenInfo> screens = ScreenSource::shared()->screens();
    ASSERT_EQ(screens.size(), 2);
    EXPECT_EQ(screens[0].id, QStringLiteral("DUMMY0"));
    EXPECT_EQ(screens[1].id, QStringLiteral("DUMMY1"));
    EXPECT_EQ(screens[1].geometry, QRect(1024, 0, 640, 480));
    // Workspaces with no picture setting yet, as xfdesktop leaves them until it gets to them.
    for (const ScreenInfo &s : screens) {
        for (int w : {1, 3})
            Xfce::removeImage(s.id, w);
    }

    QTemporaryDir dir;
    XfceDesktopPicture desktop;
    const QString first = writePicture(dir.filePath(QStringLiteral("it's a \"view\"; $HOME.png")), colour(0), QSize(320, 180));
    const QString second = writePicture(dir.filePath(QStringLiteral("second.png")), colour(2), QSize(320, 180));
    QString error;
    ASSERT_TRUE(set(desktop, screens[0], first, &error)) << error.toStdString();
    ASSERT_TRUE(set(desktop, screens[1], second, &error)) << error.toStdString();
    EXPECT_EQ(onWorker<std::optional<QString>>([&] { return desktop.current(screens[0]); }), first);
    EXPECT_EQ(onWorker<std::optional<QString>>([&] { return desktop.current(screens[1]); }), second);

    // The last workspace gets another picture, so that going there and back shows that xfdesktop
    // has drawn the workspace anew.
    const QString other = writePicture(dir.filePath(QStringLiteral("other.png")), colour(1), QSize(320, 180));
    for (const ScreenInfo &s : screens)
        Xfce::xfconf(QStringLiteral("xfce4-desktop"), Xfce::imageProperty(s.id, Xfce::workspaces - 1), QStringLiteral("string"), other);
    for (int w = 0; w < Xfce::workspaces - 1; ++w) {
        std::string seen;
        Xfce::switchTo(Xfce::workspaces - 1);
        for (const ScreenInfo &s : screens)
            ASSERT_TRUE(Xfce::waitForColour(s, colour(1), &seen)) << "the last workspace: " << seen;
        Xfce::switchTo(w);
        EXPECT_TRUE(Xfce::waitForColour(screens[0], colour(0), &seen)) << "workspace " << w << ": " << seen;
        EXPECT_TRUE(Xfce::waitForColour(screens[1], colour(2), &seen)) << "workspace " << w << ": " << seen;
    }
    EXPECT_TRUE(xfce->desktop->isRunning());
}

TEST_F(XfceTest, ARewrittenFileAndAHeifPictureAreShown)
{
    const QList<ScreenInfo> screens = ScreenSource::shared()->screens();
    ASSERT_EQ(screens.size(), 2);
    Xfce::switchTo(0);
    QTemporaryDir dir;
    XfceDesktopPicture desktop;
    const QString file = writePicture(dir.filePath(QStringLiteral("same.png")), colour(3), QSize(320, 180));
    QString error;
    ASSERT_TRUE(set(desktop, screens[1], file, &error)) << error.toStdString();
    std::string seen;
    EXPECT_TRUE(Xfce::waitForColour(screens[1], colour(3), &seen)) << seen;

    writePicture(file, colour(4), QSize(320, 180));
    ASSERT_TRUE(set(desktop, screens[1], file, &error)) << error.toStdString();
    EXPECT_TRUE(Xfce::waitForColour(screens[1], colour(4), &seen)) << seen;

    // xfdesktop reads through gdk-pixbuf, which has no HEIF loader here.
    const QString heif = writeHeif(dir.filePath(QStringLiteral("variant.heic")), colour(5));
    ASSERT_TRUE(set(desktop, screens[0], heif, &error)) << error.toStdString();
    EXPECT_TRUE(Xfce::waitForColour(screens[0], colour(5), &seen)) << seen;
    EXPECT_EQ(onWorker<std::optional<QString>>([&] { return desktop.current(screens[0]); }), heif);
}
