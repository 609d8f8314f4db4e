// test-options: xvfb timeout=240
#include "DesktopTestKit.h"
#include "QtPrinters.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>

using namespace DesktopTestKit;

namespace {

QDBusMessage callOn(const QString &service, const QString &path, const QString &interface, const QString &method,
                    const QVariantList &arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
}

// Plasma 5.27 with its system tray: kwin_x11, kded5 with its StatusNotifierWatcher module (the
// tray's registry of items) and plasmashell, whose fresh profile has one panel along the bottom
// of the screen.
class PlasmaWithTray
{
public:
    PlasmaWithTray()
    {
        kwin = std::make_unique<Program>(QStringLiteral("kwin_x11"), QStringList{});
        kded = std::make_unique<Program>(QStringLiteral("kded5"), QStringList{});
        const auto bus = QDBusConnection::sessionBus().interface();
        EXPECT_TRUE(waitUntil([&] { return bus->isServiceRegistered(QStringLiteral("org.kde.kded5")); }, 60000)) << kded->log();
        callOn(QStringLiteral("org.kde.kded5"), QStringLiteral("/kded"), QStringLiteral("org.kde.kded5"), QStringLiteral("loadModule"),
               {QStringLiteral("statusnotifierwatcher")});
        EXPECT_TRUE(waitUntil([&] { return bus->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")); }, 30000))
            << kded->log();
        shell = std::make_unique<Program>(QStringLiteral("plasmashell"), QStringList{});
        // The tray is up once it has told the watcher that a host shows items.
        EXPECT_TRUE(waitUntil([&] { return watcherProperty(QStringLiteral("IsStatusNotifierHostRegistered")).toBool() && !panel().isEmpty(); }, 90000))
            << "plasmashell's tray did not start: " << shell->log();
    }

    static QVariant watcherProperty(const QString &name)
    {
        const QDBusMessage reply = callOn(QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
                                          QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                          {QStringLiteral("org.kde.StatusNotifierWatcher"), name});
        return reply.arguments().isEmpty() ? QVariant() : reply.arguments().first().value<QDBusVariant>().variant();
    }

    // The panel's rectangle, when Plasma has one along the bottom.
    static QRect panel()
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
                                                           QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"));
        call << QStringLiteral("var p = panels()[0]; print(p.location + ' ' + p.height)");
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
        const QStringList answer = reply.arguments().value(0).toString().trimmed().split(u' ');
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        if (answer.size() != 2 || answer.first() != u"bottom" || answer.last().toInt() <= 0)
            return {};
        const int height = answer.last().toInt();
        return QRect(screen.left(), screen.bottom() + 1 - height, screen.width(), height);
    }

    // What the panel shows, once two looks a moment apart agree.
    static QImage settledPanel(const QRect &panel)
    {
        QImage previous, now;
        QElapsedTimer sincePrevious;
        waitUntil([&] {
            if (!now.isNull() && !sincePrevious.hasExpired(700))
                return false;
            previous = now;
            now = QGuiApplication::primaryScreen()->grabWindow(0, panel.x(), panel.y(), panel.width(), panel.height()).toImage();
            sincePrevious.start();
            return !previous.isNull() && previous == now;
        }, 20000);
        return now;
    }

    std::unique_ptr<Program> kwin;
    std::unique_ptr<Program> kded;
    std::unique_ptr<Program> shell;
};

// Whether Plasma has drawn into the panel: its background is not black, and it shows more than
// its background (the launchers, the clock).
bool isDrawn(const QImage &panel)
{
    if (panel.isNull())
        return false;
    const QRgb background = panel.pixel(0, 0);
    if (qGray(background) < 16)
        return false;
    for (int y = 0; y < panel.height(); ++y)
        for (int x = 0; x < panel.width(); ++x)
            if (panel.pixel(x, y) != background)
                return true;
    return false;
}

// Where the panel changed between two pictures of it: the leftmost run of changed columns (the
// item that came in; the clock at the far right may have turned meanwhile), in screen coordinates.
QRect newItem(const QImage &before, const QImage &after, const QRect &panel)
{
    if (before.size() != after.size())
        return {};
    int left = -1, right = -1, top = after.height(), bottom = -1;
    for (int x = 0; x < after.width(); ++x) {
        bool changed = false;
        for (int y = 0; y < after.height(); ++y) {
            if (before.pixel(x, y) != after.pixel(x, y)) {
                changed = true;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        if (changed && left < 0)
            left = x;
        if (changed)
            right = x;
        else if (left >= 0 && x - right > 4)
            break; // the end of the first run
    }
    return left < 0 ? QRect() : QRect(panel.x() + left, panel.y() + top, right - left + 1, bottom - top + 1);
}

} // namespace

// A click on Orvane's item in Plasma's tray, on a panel along the bottom, opens the popover right
// above the panel next to the item, though the pointer has moved on by then: Plasma says where the
// click was.
TEST(PlasmaTray, ThePopoverOpensAboveTheBottomPanelNextToTheItem)
{
    PlasmaWithTray plasma;
    const QRect panel = PlasmaWithTray::panel();
    ASSERT_FALSE(panel.isEmpty()) << plasma.shell->log();
    // The panel's window is there before Plasma has drawn into it: a busy machine shows it black
    // for seconds, and a look taken then would make the whole panel look new next to the item.
    QImage before;
    ASSERT_TRUE(waitUntil([&] { return isDrawn(before = PlasmaWithTray::settledPanel(panel)); }, 60000))
        << "Plasma draws its panel; " << plasma.shell->log();

    const std::unique_ptr<Program> orvane = startOrvane(QProcessEnvironment::systemEnvironment());
    // The panel is looked at again until the watcher lists Orvane's item: a busy machine may still
    // be drawing the panel (its launchers, its background) after it first looked settled, and the
    // tray draws the item only after the watcher has it, so a look taken before that cannot hold it.
    ASSERT_TRUE(waitUntil([&] {
        const QImage now = PlasmaWithTray::settledPanel(panel);
        if (!PlasmaWithTray::watcherProperty(QStringLiteral("RegisteredStatusNotifierItems")).toStringList().isEmpty())
            return true;
        before = now;
        return false;
    }, 60000)) << "Orvane's item registers with the tray; " << orvane->log();
    QRect item;
    QImage after;
    // An icon's worth of change (a panel still settling changes more).
    const bool shown = waitUntil([&] {
        item = newItem(before, after = PlasmaWithTray::settledPanel(panel), panel);
        return !item.isEmpty() && item.width() <= panel.height() && item.height() <= panel.height();
    }, 30000);
    keep(before, QStringLiteral("plasma-tray-before.png"));
    keep(after, QStringLiteral("plasma-tray-after.png"));
    ASSERT_TRUE(shown) << "the tray shows the item: " << qtDebugText(item);

    // The click, and the pointer off elsewhere at once.
    ASSERT_TRUE(OrvaneWindows::xdotool({QStringLiteral("mousemove"), QString::number(item.center().x()), QString::number(item.center().y()),
                                        QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("mousemove"), QStringLiteral("5"),
                                        QStringLiteral("5")}));
    XcbConnection x;
    std::optional<X11Window> popover;
    ASSERT_TRUE((popover = settledPopover(x)).has_value())
        << "a click on the item at " << qtDebugText(item) << " opens the popover; " << orvane->log();
    EXPECT_LE(popover->rect.bottom(), panel.top()) << qtDebugText(popover->rect) << " panel " << qtDebugText(panel);
    EXPECT_GE(popover->rect.bottom(), panel.top() - 12) << "right above the panel";
    EXPECT_TRUE(popover->rect.left() <= item.center().x() && item.center().x() <= popover->rect.right())
        << qtDebugText(popover->rect) << " item " << qtDebugText(item) << "\n" << orvane->log();
}
