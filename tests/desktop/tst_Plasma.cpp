// test-options: xorg-outputs=1024x768+0+0,640x480+1024+0 timeout=300
#include "DesktopTestKit.h"
#include "KdeDesktopPicture.h"
#include "ScreenSource.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>

using namespace DesktopTestKit;

namespace {

// kwin_x11 and plasmashell on two real RandR outputs (Xorg's dummy driver: Qt 5 does not see
// Xvfb's virtual monitors) and the test's session bus. Plasma runs scaled by 2, as on a HiDPI
// screen: the sizes of its screens are then in its own units, their positions in the X server's.
class Plasma
{
public:
    Plasma()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        kwin = std::make_unique<Program>(QStringLiteral("kwin_x11"), QStringList{}, env);
        shell = std::make_unique<Program>(QStringLiteral("plasmashell"), QStringList{}, env);
        // The shell answers scripts once it has made a desktop on each screen.
        EXPECT_TRUE(waitUntil([] { return evaluate(QStringLiteral("print(desktops().length)")).toInt() == 2; }, 60000))
            << "plasmashell did not start (desktops: " << evaluate(QStringLiteral("print(desktops().length + \" of \" + screenCount + \" \" + JSON.stringify(screenGeometry(0)))")).toStdString()
            << "): " << shell->log();
    }

    static QString evaluate(const QString &script)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
                                                           QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"));
        call << script;
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString().trimmed() : QString();
    }

    // The image wallpaper's "Image" entries that Plasma saved in its own configuration file.
    static QStringList savedImages()
    {
        QFile f(qEnvironmentVariable("XDG_CONFIG_HOME") + u"/plasma-org.kde.plasma.desktop-appletsrc");
        QStringList out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        QTextStream in(&f);
        bool imageGroup = false;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            if (line.startsWith(u'['))
                imageGroup = line.endsWith(u"[Wallpaper][org.kde.image][General]");
            else if (imageGroup && line.startsWith(u"Image="))
                out << line.mid(6);
        }
        return out;
    }

    // The middle of a screenshot, clear of Plasma's panel and the desktop's tool box.
    static QRect middle(const QImage &shot) { return QRect(shot.width() / 4, shot.height() / 4, shot.width() / 2, shot.height() / 2); }

    static bool waitForColour(const ScreenInfo &screen, const QColor &colour, std::string *seen)
    {
        QImage shot;
        const bool ok = waitUntil(
            [&] {
                shot = screenshot(screen);
                return shows(shot, middle(shot), colour);
            },
            20000);
        *seen = screen.id.toStdString() + ": " + describe(shot, middle(shot));
        if (!ok)
            keep(shot, QStringLiteral("plasma-%1.png").arg(screen.id));
        return ok;
    }

    std::unique_ptr<Program> kwin;
    std::unique_ptr<Program> shell;
};

// One Plasma for the program: it starts in seconds, but only once per profile on its own terms.
class PlasmaTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ScreenSource::shared(); // made on the GUI thread, before the backend asks from a worker
        plasma = std::make_unique<Plasma>();
    }
    static void TearDownTestSuite() { plasma.reset(); }
    static inline std::unique_ptr<Plasma> plasma;
};

} // namespace

TEST_F(PlasmaTest, EachScreenShowsItsPictureAndPlasmaKeepsThem)
{
    const QList<ScreenInfo> screens = ScreenSource::shared()->screens();
    ASSERT_EQ(screens.size(), 2);
    ASSERT_EQ(screens[1].geometry, QRect(1024, 0, 640, 480));
    EXPECT_EQ(Plasma::evaluate(QStringLiteral("var g = screenGeometry(1); print(g.x + \",\" + g.y + \" \" + g.width + \"x\" + g.height)")),
              QStringLiteral("1024,0 320x240"));

    QTemporaryDir dir;
    const QString first = writePicture(dir.filePath(QStringLiteral("it's \"a\" view; $HOME \\ \u00e9.png")), colour(0), QSize(320, 180));
    const QString second = writePicture(dir.filePath(QStringLiteral("second.png")), colour(2), QSize(320, 180));
    KdeDesktopPicture desktop;
    QString error;
    ASSERT_TRUE(set(desktop, screens[0], first, &error)) << error.toStdString() << "\n" << plasma->shell->log();
    ASSERT_TRUE(set(desktop, screens[1], second, &error)) << error.toStdString();

    std::string seen;
    EXPECT_TRUE(Plasma::waitForColour(screens[0], colour(0), &seen)) << seen;
    EXPECT_TRUE(Plasma::waitForColour(screens[1], colour(2), &seen)) << seen;
    EXPECT_EQ(onWorker<std::optional<QString>>([&] { return desktop.current(screens[0]); }), first);
    EXPECT_EQ(onWorker<std::optional<QString>>([&] { return desktop.current(screens[1]); }), second);
    // Plasma writes its configuration back on its own schedule.
    for (const QString &file : {first, second}) {
        const QString url = QString::fromUtf8(QUrl::fromLocalFile(file).toEncoded());
        EXPECT_TRUE(waitUntil([&] { return Plasma::savedImages().contains(url); }, 60000))
            << Plasma::savedImages().join(u' ').toStdString();
    }
}

TEST_F(PlasmaTest, ARewrittenFileAndAHeifPictureAreShown)
{
    const QList<ScreenInfo> screens = ScreenSource::shared()->screens();
    ASSERT_EQ(screens.size(), 2);
    QTemporaryDir dir;
    const QString file = writePicture(dir.filePath(QStringLiteral("same.png")), colour(3), QSize(320, 180));
    KdeDesktopPicture desktop;
    QString error;
    ASSERT_TRUE(set(desktop, screens[1], file, &error)) << error.toStdString();
    std::string seen;
    EXPECT_TRUE(Plasma::waitForColour(screens[1], colour(3), &seen)) << seen;

    writePicture(file, colour(4), QSize(320, 180));
    ASSERT_TRUE(set(desktop, screens[1], file, &error)) << error.toStdString();
    EXPECT_TRUE(Plasma::waitForColour(screens[1], colour(4), &seen)) << seen;

    // Plasma reads HEIF only with kimageformat-plugins, which are not installed here.
    const QString heif = writeHeif(dir.filePath(QStringLiteral("variant.heic")), colour(1));
    ASSERT_TRUE(set(desktop, screens[0], heif, &error)) << error.toStdString();
    EXPECT_TRUE(Plasma::waitForColour(screens[0], colour(1), &seen)) << seen;
    EXPECT_EQ(onWorker<std::optional<QString>>([&] { return desktop.current(screens[0]); }), heif);
}

// A screen that Plasma does not have is refused, and the desktop keeps its picture.
TEST_F(PlasmaTest, AScreenPlasmaDoesNotHaveIsRefused)
{
    ScreenInfo elsewhere;
    elsewhere.id = QStringLiteral("DP-9");
    elsewhere.geometry = QRect(4000, 0, 800, 600);
    QTemporaryDir dir;
    const QString file = writePicture(dir.filePath(QStringLiteral("a.png")), colour(5));
    KdeDesktopPicture desktop;
    QString error;
    EXPECT_FALSE(set(desktop, elsewhere, file, &error));
    EXPECT_EQ(error, QStringLiteral("Plasma has no desktop on screen DP-9"));
    const QString url = QString::fromUtf8(QUrl::fromLocalFile(file).toEncoded());
    EXPECT_FALSE(Plasma::evaluate(QStringLiteral("var d = desktops()[0]; d.currentConfigGroup = [\"Wallpaper\", "
                                                 "\"org.kde.image\", \"General\"]; print(d.readConfig(\"Image\"))"))
                     .contains(url));
}
