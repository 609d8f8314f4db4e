// test-options: system-bus timeout=480
#include "DesktopTestKit.h"
#include "QtPrinters.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QRegularExpression>

using namespace DesktopTestKit;

namespace {

const QString helperUuid = QStringLiteral("orvane-test-helper@marrowfen.com");
const QString appIndicatorUuid = QStringLiteral("ubuntu-appindicators@ubuntu.com");
const QString helperService = QStringLiteral("com.marrowfen.OrvaneTest.Shell");

// GNOME Shell 43 as Ubuntu runs it: Wayland, with XWayland on demand and the AppIndicator
// extension hosting tray items in the top bar, headless on one 1280x800 monitor. A small
// extension of the test's (tests/desktop/gnome-shell-test-helper) tells where the top bar shows
// an item and clicks there with a virtual pointer, through Mutter's own input path.
class GnomeShellWithTray
{
public:
    static constexpr char waylandDisplay[] = "orvane-gnome";

    GnomeShellWithTray()
    {
        // Extensions are read from the user's data folder; dconf holds which ones are on.
        const QString extensions = qEnvironmentVariable("XDG_DATA_HOME") + u"/gnome-shell/extensions/" + helperUuid;
        QDir().mkpath(extensions);
        const QString source = qEnvironmentVariable("ORVANE_SOURCE_DIR") + u"/tests/desktop/gnome-shell-test-helper/";
        for (const char *file : {"metadata.json", "extension.js"}) {
            QFile::remove(extensions + u'/' + QLatin1String(file)); // a shell of an earlier test put it there
            EXPECT_TRUE(QFile::copy(source + QLatin1String(file), extensions + u'/' + QLatin1String(file))) << file;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("dconf"));
        const QString enabled = QStringLiteral("['%1', '%2']").arg(appIndicatorUuid, helperUuid);
        EXPECT_EQ(run(QStringLiteral("gsettings"), {QStringLiteral("set"), QStringLiteral("org.gnome.shell"), QStringLiteral("enabled-extensions"), enabled}, env).code, 0);
        EXPECT_EQ(run(QStringLiteral("gsettings"), {QStringLiteral("set"), QStringLiteral("org.gnome.shell"), QStringLiteral("disable-user-extensions"), QStringLiteral("false")}, env).code, 0);
        EXPECT_TRUE(waitUntil([&] {
            return run(QStringLiteral("gsettings"), {QStringLiteral("get"), QStringLiteral("org.gnome.shell"), QStringLiteral("enabled-extensions")}, env)
                .out.contains(helperUuid.toUtf8());
        }, 10000));

        env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        shell = std::make_unique<Program>(
            QStringLiteral("gnome-shell"),
            QStringList{QStringLiteral("--headless"), QStringLiteral("--wayland"), QStringLiteral("--wayland-display"),
                        QString::fromLatin1(waylandDisplay), QStringLiteral("--virtual-monitor"), QStringLiteral("1280x800")},
            env);
        const auto bus = QDBusConnection::sessionBus().interface();
        const bool up = waitUntil([&] {
            return bus->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")) && bus->isServiceRegistered(helperService)
                && !xDisplay().isEmpty();
        }, desktopStartMs);
        EXPECT_TRUE(up) << "gnome-shell did not start with the AppIndicator extension: " << shell->log();
    }

    // XWayland's display, as GNOME Shell announces it.
    QString xDisplay() const
    {
        static const QRegularExpression announced(QStringLiteral("Using public X11 display (:[0-9]+)"));
        return announced.match(QString::fromUtf8(shell->output())).captured(1);
    }
    // The cookie XWayland's clients need.
    static QString xAuthority()
    {
        const QDir runtime(qEnvironmentVariable("XDG_RUNTIME_DIR"));
        // The newest: a shell of an earlier test may have left its own.
        const QStringList files = runtime.entryList({QStringLiteral(".mutter-Xwaylandauth.*")}, QDir::Files | QDir::Hidden, QDir::Time);
        return files.isEmpty() ? QString() : runtime.filePath(files.first());
    }

    static QDBusMessage helper(const QString &method, const QVariantList &arguments = {})
    {
        QDBusMessage call = QDBusMessage::createMethodCall(helperService, QStringLiteral("/com/marrowfen/OrvaneTest/Shell"), helperService, method);
        call.setArguments(arguments);
        return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    }
    static QRect rectFrom(const QDBusMessage &reply)
    {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        const QDBusArgument argument = reply.arguments().first().value<QDBusArgument>();
        int x = 0, y = 0, w = 0, h = 0;
        argument.beginStructure();
        argument >> x >> y >> w >> h;
        argument.endStructure();
        return QRect(x, y, w, h);
    }
    // Where the top bar shows the item of that id (in the compositor's layout), once it does.
    static QRect itemRect(const QString &id) { return rectFrom(helper(QStringLiteral("ItemRect"), {id})); }
    static QRect panelRect() { return rectFrom(helper(QStringLiteral("PanelRect"))); }
    // Where the item's open menu shows the row of that label, once it does.
    static QRect menuRowRect(const QString &id, const QString &label)
    {
        return rectFrom(helper(QStringLiteral("MenuRowRect"), {id, label}));
    }
    static bool click(const QPoint &at, int count = 1)
    {
        return helper(QStringLiteral("Click"), {at.x(), at.y(), 1, count}).type() == QDBusMessage::ReplyMessage;
    }

    std::unique_ptr<Program> shell;
};

// GNOME Shell with the tray, and Orvane on it, its item shown in the top bar and its windows
// seen on XWayland's display.
class GnomeTray : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(gnome.xDisplay().isEmpty()) << gnome.shell->log();
        // The top bar answers once the shell has finished starting, which on a busy machine can
        // take long after its extensions are on the bus.
        ASSERT_TRUE(waitUntil([&] { return !(panel = GnomeShellWithTray::panelRect()).isEmpty(); }, desktopStartMs))
            << GnomeShellWithTray::helper(QStringLiteral("PanelRect")).errorMessage().toStdString() << gnome.shell->log();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), QString::fromLatin1(GnomeShellWithTray::waylandDisplay));
        env.insert(QStringLiteral("DISPLAY"), gnome.xDisplay());
        env.insert(QStringLiteral("XAUTHORITY"), GnomeShellWithTray::xAuthority());
        env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        orvane = startOrvane(env);
        ASSERT_TRUE(waitUntil([&] { return !(item = GnomeShellWithTray::itemRect(QStringLiteral("orvane"))).isEmpty(); }, desktopStartMs))
            << "the top bar shows Orvane's item; " << orvane->log() << gnome.shell->log();

        qputenv("DISPLAY", gnome.xDisplay().toLocal8Bit());
        qputenv("XAUTHORITY", GnomeShellWithTray::xAuthority().toLocal8Bit());
        x = std::make_unique<XcbConnection>();
        ASSERT_TRUE(x->isValid());
    }

    bool logged(const char *text) const { return orvane->output().contains(text); }

    GnomeShellWithTray gnome;
    QRect panel;
    std::unique_ptr<Program> orvane;
    QRect item;
    std::unique_ptr<XcbConnection> x;
};

} // namespace

// A click on Orvane's item at the top bar's right end opens the popover under the top bar, next
// to the item: GNOME Shell says where the click was, and XWayland, which never sees the pointer
// over the top bar, cannot.
TEST_F(GnomeTray, ThePopoverOpensUnderTheItemInTheTopBar)
{
    EXPECT_GT(item.center().x(), panel.width() * 3 / 4) << "at the top bar's right end: " << qtDebugText(item);

    // The AppIndicator extension opens the item's menu on a click and activates the item on a
    // double click.
    ASSERT_TRUE(GnomeShellWithTray::click(item.center(), 2));
    std::optional<X11Window> popover;
    ASSERT_TRUE((popover = settledPopover(*x)).has_value())
        << "a click on the item opens the popover; " << orvane->log();
    EXPECT_GE(popover->rect.top(), panel.bottom()) << qtDebugText(popover->rect) << " top bar " << qtDebugText(panel);
    EXPECT_LE(popover->rect.top(), panel.bottom() + 12) << "right under the top bar";
    EXPECT_TRUE(popover->rect.left() <= item.center().x() && item.center().x() <= popover->rect.right())
        << qtDebugText(popover->rect) << " item " << qtDebugText(item) << "\n" << orvane->log();
    EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(popover->rect));
    EXPECT_TRUE(orvane->isRunning());
}

// A single click opens the item's menu, whose first row opens the popover under the top bar; the
// menu's opening counts as the right click that opens the menu elsewhere.
TEST_F(GnomeTray, TheMenusFirstRowOpensThePopover)
{
    ASSERT_TRUE(GnomeShellWithTray::click(item.center()));
    QRect row;
    ASSERT_TRUE(waitUntil([&] {
        return !(row = GnomeShellWithTray::menuRowRect(QStringLiteral("orvane"), QStringLiteral("Open Orvane"))).isEmpty();
    }, 20000)) << "a click on the item opens its menu, with the row; " << orvane->log();
    EXPECT_TRUE(waitUntil([&] { return logged("statusbar_right_mouse_up"); }, 20000))
        << "the menu's opening is logged as the right click; " << orvane->log();
    EXPECT_FALSE(logged("statusbar_left_mouse_up")) << orvane->log();

    ASSERT_TRUE(GnomeShellWithTray::click(row.center()));
    std::optional<X11Window> popover;
    ASSERT_TRUE((popover = settledPopover(*x)).has_value()) << "the row opens the popover; " << orvane->log();
    EXPECT_GE(popover->rect.top(), panel.bottom()) << qtDebugText(popover->rect) << " top bar " << qtDebugText(panel);
    EXPECT_LE(popover->rect.top(), panel.bottom() + 12) << "right under the top bar";
    EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(popover->rect));
    EXPECT_TRUE(orvane->isRunning());
}
