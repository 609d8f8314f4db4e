// test-options: xvfb timeout=300
#include "DesktopTestKit.h"
#include "FixtureService.h"
#include "QtPrinters.h"
#include "ServiceAddress.h"

using namespace DesktopTestKit;

namespace {

// Cinnamon 5.6 as its session starts it, without the session: `cinnamon` (its window manager,
// compositor and panels, drawn with Mesa's software GL) on a fresh profile, whose one panel lies
// along the bottom of the screen with the tray applet at its right end. Its tray hosts XEmbed
// icons (no StatusNotifierItem watcher runs).
class CinnamonWithTray
{
public:
    CinnamonWithTray()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("dconf"));
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("X-Cinnamon"));
        cinnamon = std::make_unique<Program>(QStringLiteral("cinnamon"), QStringList{}, env);
        // The tray is up once it owns the tray selection and the panel keeps its room.
        EXPECT_TRUE(waitUntil([&] { return hasTray() && !panel().isEmpty(); }, desktopStartMs))
            << "cinnamon's panel and tray did not start: " << cinnamon->log();
    }

    bool hasTray()
    {
        xcb_get_selection_owner_reply_t *owner =
            xcb_get_selection_owner_reply(x.get(), xcb_get_selection_owner(x.get(), x.atom("_NET_SYSTEM_TRAY_S0")), nullptr);
        const bool owned = owner && owner->owner != XCB_NONE;
        std::free(owner);
        return owned;
    }

    // The room the bottom panel keeps for itself (what the work area leaves out below it).
    QRect panel()
    {
        const std::optional<QByteArray> area = x.property(x.root(), x.atom("_NET_WORKAREA"));
        if (!area || area->size() < 4 * int(sizeof(quint32)))
            return {};
        const auto *values = reinterpret_cast<const quint32 *>(area->constData());
        const QRect screen(0, 0, x.screen()->width_in_pixels, x.screen()->height_in_pixels);
        const int bottom = int(values[1] + values[3]);
        return bottom < screen.height() ? QRect(0, bottom, screen.width(), screen.height() - bottom) : QRect();
    }

    XcbConnection x;
    std::unique_ptr<Program> cinnamon;
};

// Whether the picture of the screen at `rect` shows a window there: the bare desktop of this
// session is black, the popover dark grey with lighter parts.
bool showsWindow(const QImage &picture)
{
    if (picture.isNull())
        return false;
    int lit = 0, samples = 0;
    for (int y = picture.height() / 20; y < picture.height(); y += picture.height() / 10) {
        for (int x = picture.width() / 20; x < picture.width(); x += picture.width() / 10, ++samples)
            lit += qGray(picture.pixel(x, y)) > 12 ? 1 : 0;
    }
    return lit * 10 >= samples * 9;
}

} // namespace

// The first launch on Cinnamon: its tray takes the icon in before it places it, and may move it
// again as it lays itself out; the popover that shows once at launch opens right above the bottom
// panel, next to where the icon finally is, not at the corner where the tray first held it, and
// the screen shows it there.
TEST(CinnamonTray, TheFirstPopoverOpensAboveTheIconInTheBottomPanel)
{
    CinnamonWithTray desktop;
    ASSERT_TRUE(desktop.hasTray()) << desktop.cinnamon->log();
    const QRect panel = desktop.panel();
    ASSERT_FALSE(panel.isEmpty());

    FixtureService service;
    ASSERT_TRUE(service.start());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ServiceAddress::environmentVariable), service.baseUrl().toString());
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("X-Cinnamon"));
    const std::unique_ptr<Program> orvane = startOrvane(env, false);

    XcbConnection &x = desktop.x;
    std::optional<X11Window> icon, popover;
    const auto rightAboveTheIcon = [&] {
        return popover->rect.bottom() < panel.top() && popover->rect.bottom() >= panel.top() - 12
            && popover->rect.left() <= icon->rect.center().x() && icon->rect.center().x() <= popover->rect.right();
    };
    // What the compositor shows there.
    const auto drawn = [&] {
        const QRect r = popover->rect;
        return showsWindow(QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage());
    };
    QElapsedTimer sinceLook;
    const bool shown = waitUntil(
        [&] {
            if (sinceLook.isValid() && !sinceLook.hasExpired(200))
                return false;
            sinceLook.start();
            icon = OrvaneWindows::find(x, [&](const X11Window &w) { return w.viewable && w.rect.width() <= 48 && panel.contains(w.rect); });
            popover = OrvaneWindows::popover(x);
            return icon && popover && rightAboveTheIcon() && drawn();
        },
        desktopDrawMs);
    keep(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), QStringLiteral("cinnamon-first-popover.png"));
    ASSERT_TRUE(shown) << "the popover " << (popover ? qtDebugText(popover->rect) : std::string("(none)")) << ", the icon "
                       << (icon ? qtDebugText(icon->rect) : std::string("(not in the panel)")) << ", the panel "
                       << qtDebugText(panel) << "\n"
                       << orvane->log();
    EXPECT_TRUE(orvane->isRunning());
}
