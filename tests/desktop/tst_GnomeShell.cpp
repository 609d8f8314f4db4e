// test-options: system-bus timeout=300
#include "DesktopTestKit.h"
#include "FakeScreenSource.h"
#include "GnomeDesktopPicture.h"
#include "MutterDisplayConfig.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTemporaryDir>

using namespace DesktopTestKit;

namespace {

// GSettings through the real dconf service, which GNOME Shell reads too; chosen before GIO looks.
const bool dconfBackend = qputenv("GSETTINGS_BACKEND", "dconf");

// GNOME Shell 43 headless, with two virtual monitors side by side (Meta-0 800x600 at 0,0 and
// Meta-1 640x480 at 800,0), on the test's session bus and private system bus. Its own screenshot
// service gives the pixels it shows; it serves only allow-listed callers, among them whoever owns
// the name "org.gnome.Screenshot", which the test takes.
class GnomeShell
{
public:
    GnomeShell()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        shell = std::make_unique<Program>(
            QStringLiteral("gnome-shell"),
            QStringList{QStringLiteral("--headless"), QStringLiteral("--wayland"), QStringLiteral("--no-x11"),
                        QStringLiteral("--virtual-monitor"), QStringLiteral("800x600"), QStringLiteral("--virtual-monitor"),
                        QStringLiteral("640x480")},
            env);
        const bool up = waitUntil(
            [&] {
                const auto layout = MutterDisplayConfig::currentLayout(QDBusConnection::sessionBus());
                return layout && layout->monitors.size() == 2
                    && QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.gnome.Shell.Screenshot"));
            },
            120000);
        EXPECT_TRUE(up) << "gnome-shell did not start: " << shell->log();
        EXPECT_TRUE(QDBusConnection::sessionBus().registerService(QStringLiteral("org.gnome.Screenshot")));
    }

    QImage screenshot() const
    {
        const QString file = QDir(TestSandbox::home()).filePath(QStringLiteral("gnome-shell.png"));
        QFile::remove(file);
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell.Screenshot"),
                                                           QStringLiteral("/org/gnome/Shell/Screenshot"),
                                                           QStringLiteral("org.gnome.Shell.Screenshot"), QStringLiteral("Screenshot"));
        call << false << false << file;
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return QImage(file);
    }

    std::unique_ptr<Program> shell;
};

// GNOME Shell starts in its overview, where each monitor shows its desktop as a smaller preview
// around the middle: the middle of the monitor shows the desktop picture.
QRect middle(const QRect &monitor)
{
    const int dx = monitor.width() * 3 / 10, dy = monitor.height() * 3 / 10;
    return monitor.adjusted(dx, dy, -dx, -dy);
}

ScreenInfo monitor(const char *id, const QRect &geometry)
{
    ScreenInfo s;
    s.id = QString::fromLatin1(id);
    s.geometry = geometry;
    s.frame = ScreenInfo::flipped(geometry, QRect(0, 0, 800, 600));
    s.visibleFrame = s.frame;
    s.pixelSize = geometry.size();
    s.pixelGeometry = geometry; // scale 1: Mutter's virtual monitors, in pixels
    s.isMain = s.id == u"Meta-0";
    return s;
}

} // namespace

// What GNOME Shell itself draws: one picture on both monitors, then a picture of its own on each
// (one spanned picture across the monitors as GNOME Shell places them).
TEST(GnomeShell, EachMonitorShowsItsPicture)
{
    ASSERT_TRUE(dconfBackend);
    const ScreenInfo first = monitor("Meta-0", QRect(0, 0, 800, 600));
    const ScreenInfo second = monitor("Meta-1", QRect(800, 0, 640, 480));
    ScopedFakeScreens screens({first, second});
    GnomeShell gnome;
    GnomeDesktopPicture desktop(GnomeDesktopPicture::Flavour::Gnome, QStringLiteral("gnome"));
    QTemporaryDir dir;
    const QString one = writePicture(dir.filePath(QStringLiteral("it's \"one\"; $HOME.png")), colour(0), QSize(400, 300));
    const QString two = writePicture(dir.filePath(QStringLiteral("two.png")), colour(2), QSize(320, 240));
    QString error;

    ASSERT_TRUE(set(desktop, first, one, &error)) << error.toStdString();
    ASSERT_TRUE(set(desktop, second, one, &error)) << error.toStdString();
    QImage shot;
    EXPECT_TRUE(waitUntil(
        [&] {
            shot = gnome.screenshot();
            return shows(shot, middle(first.geometry), colour(0)) && shows(shot, middle(second.geometry), colour(0));
        },
        30000))
        << describe(shot, first.geometry) << "; " << describe(shot, second.geometry);

    ASSERT_TRUE(set(desktop, second, two, &error)) << error.toStdString();
    const bool both = waitUntil(
        [&] {
            shot = gnome.screenshot();
            return shows(shot, middle(first.geometry), colour(0)) && shows(shot, middle(second.geometry), colour(2));
        },
        30000);
    EXPECT_TRUE(both) << describe(shot, first.geometry) << "; " << describe(shot, second.geometry);
    if (!both)
        keep(shot, QStringLiteral("gnome-shell.png"));
    EXPECT_TRUE(gnome.shell->isRunning());
}
