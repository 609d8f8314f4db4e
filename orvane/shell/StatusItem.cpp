#include "StatusItem.h"

#include "DBusMenuExporter.h"
#include "Icons.h"
#include "Logging.h"
#include "PopoverPlacement.h"
#include "StatusNotifierItem.h"
#include "MutterDisplayLayout.h"
#include "TrayClickPlace.h"
#include "TrayBusConnection.h"
#include "TrayIconInk.h"
#include "X11RootPosition.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QDBusConnection>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>

#include <utility>

StatusItem::StatusItem(QMenu *menu, bool statusNotifier, QObject *parent)
    : QObject(parent)
{
    if (statusNotifier)
        makeStatusNotifierItem(menu);
    if (!m_item)
        makeTrayIcon(menu);
    // Until the panel can be read, the desktop's palette is the best guess of its colour.
    setInk(TrayIconInk::forPalette(QGuiApplication::palette()));
    if (m_item) {
        m_item->show();
        return; // a StatusNotifierItem host never tells where the icon is (it tints the mask itself)
    }

    m_tray->show();
    // The tray places the icon some time after it is shown, and may move it again as it makes
    // room: the panel is read once the icon has stayed in one place from one look to the next.
    connect(&m_panelProbe, &SchedulerTimer::timeout, this, [this] {
        const std::optional<QRect> place = placedIcon();
        const bool settled = place && place == m_lastPlace;
        m_lastPlace = place;
        if ((settled && followPanel()) || --m_probesLeft <= 0)
            m_panelProbe.stop();
    });
    // Without a tray there is no panel.
    if (isTrayAvailable())
        m_panelProbe.start(panelProbeIntervalMs);
}

void StatusItem::makeStatusNotifierItem(QMenu *menu)
{
    auto trayBus = std::make_unique<TrayBusConnection>(QStringLiteral("the tray icon"), this);
    m_trayBus = trayBus.get();
    if (!exportStatusNotifierItem(menu)) {
        m_trayBus = nullptr;
        return; // Qt's tray icon then tries what it can
    }
    trayBus.release();
    // The connection is closed under the icon by a message over its bound (or the bus restarting):
    // the icon and its menu go on the new one, and the watcher is told of them again.
    connect(m_trayBus, &TrayBusConnection::reconnected, this, [this, menu] {
        delete std::exchange(m_item, nullptr);
        delete std::exchange(m_menuExporter, nullptr);
        if (!exportStatusNotifierItem(menu))
            return;
        m_item->setIcon(icon());
        m_item->show();
    });
    // The host's place of the click is where the icon is: the popover goes there, not where the
    // pointer was last seen (under Wayland XWayland never sees it over the panel).
    if (TrayClickPlace::hostHasOwnLayout())
        m_hostLayout = new MutterDisplayLayout(QDBusConnection::sessionBus(), this);
}

bool StatusItem::exportStatusNotifierItem(QMenu *menu)
{
    const QDBusConnection bus = m_trayBus->connection();
    auto exporter = std::make_unique<DBusMenuExporter>(menu, bus, QStringLiteral("the tray menu"), this);
    auto item = std::make_unique<StatusNotifierItem>(bus, QDBusObjectPath(QString::fromLatin1(DBusMenuExporter::objectPath)), this);
    if (!exporter->isExported() || !item->isExported())
        return false;
    m_menuExporter = exporter.release();
    m_item = item.release();
    m_item->setToolTip(QStringLiteral("Orvane"));
    connect(m_menuExporter, &DBusMenuExporter::opened, this, &StatusItem::rightClicked);
    const auto placeOf = [this](const QPoint &hostPoint) {
        const MonitorLayout hostLayout = m_hostLayout ? m_hostLayout->layout().valueOr(MonitorLayout{}) : MonitorLayout{};
        const std::optional<QPoint> place = TrayClickPlace::toGlobal(hostPoint, TrayClickPlace::currentScreens(hostLayout));
        if (place)
            qCDebug(lcShell) << "the tray says the icon was clicked at" << hostPoint << "on our screens" << *place;
        else
            qCDebug(lcShell) << "the tray gives no usable place for the click:" << hostPoint;
        return place;
    };
    connect(m_item, &StatusNotifierItem::activated, this, [this, placeOf](const QPoint &hostPoint) {
        m_clickPlace = placeOf(hostPoint);
        emit leftClicked();
    });
    // Hosts that draw no dbusmenu ask for ours.
    connect(m_item, &StatusNotifierItem::contextMenuRequested, this, [this, menu, placeOf](const QPoint &hostPoint) {
        if (const std::optional<QPoint> place = placeOf(hostPoint))
            m_clickPlace = place;
        menu->popup(m_clickPlace.value_or(QCursor::pos()));
        emit rightClicked();
    });
    return true;
}

void StatusItem::makeTrayIcon(QMenu *menu)
{
    m_tray = new QSystemTrayIcon(this);
    m_tray->setToolTip(QStringLiteral("Orvane"));
    m_tray->setContextMenu(menu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Trigger:
        case QSystemTrayIcon::DoubleClick:
            emit leftClicked();
            break;
        case QSystemTrayIcon::Context:
            emit rightClicked();
            break;
        default:
            break;
        }
    });
}

void StatusItem::setInk(const QColor &ink)
{
    if (ink == m_ink)
        return;
    m_ink = ink;
    if (m_tray)
        m_tray->setIcon(icon());
    else if (m_item)
        m_item->setIcon(icon());
    emit inkChanged();
}

QIcon StatusItem::icon() const
{
    QIcon icon = Icons::icon(QStringLiteral("statusBarIcon"), m_ink);
    // Hosts that honour masks (StatusNotifierItem hosts) recolour it to suit their panel.
    icon.setIsMask(true);
    return icon;
}

bool StatusItem::followPanel()
{
    // Only a place the tray has really given: before that, Qt reports the icon at the tray's
    // origin, where some other picture lies.
    const std::optional<QRect> embedded = placedIcon();
    QScreen *screen = embedded ? QGuiApplication::screenAt(embedded->center()) : nullptr;
    if (!screen)
        return false;
    const QRect place = *embedded;
    // The icon's place with one pixel of panel around it.
    const int margin = 1;
    const QRect area = place.adjusted(-margin, -margin, margin, margin);
    const QPoint local = area.topLeft() - screen->geometry().topLeft();
    QImage shot = screen->grabWindow(0, local.x(), local.y(), area.width(), area.height()).toImage();
    if (shot.isNull())
        return false;
    if (shot.size() != area.size())
        shot = shot.scaled(area.size());
    const QImage drawn = Icons::render(QStringLiteral("statusBarIcon"), place.size(), m_ink);
    const std::optional<QColor> panel = TrayIconInk::panelColor(shot, drawn, margin);
    if (!panel)
        return false;
    setInk(TrayIconInk::forBackground(*panel));
    return true;
}

StatusItem::~StatusItem() = default;

QRect StatusItem::geometry() const
{
    return placedIcon().value_or(QRect());
}

std::optional<QRect> StatusItem::placedIcon() const
{
    return placeOf(embeddedIcon());
}

std::optional<QRect> StatusItem::placeOf(QWindow *icon) const
{
    const QRect reported = m_tray && icon ? m_tray->geometry() : QRect();
    const std::optional<QPoint> position = reported.isValid() ? X11RootPosition::of(icon) : std::nullopt;
    return position ? std::optional<QRect>(QRect(*position, reported.size())) : std::nullopt;
}

std::optional<QRect> StatusItem::panelPlace() const
{
    QWindow *icon = embeddedIcon();
    const std::optional<QRect> place = placeOf(icon);
    QScreen *screen = place ? QGuiApplication::screenAt(place->center()) : nullptr;
    if (!screen
        || !PopoverPlacement::isOnPanel(*place, screen->geometry(), screen->availableGeometry(),
                                        X11RootPosition::liesInDock(icon)))
        return std::nullopt;
    return place;
}

QWindow *StatusItem::embeddedIcon()
{
    // An XEmbed icon is a window of ours that the tray reparented: Qt reports it at the tray's
    // origin, so its place is asked of the X server. Until the tray has taken it in, it lies
    // unmapped where Qt made it (0, 0), which is no place of the tray's; a tray may also take it
    // into a window of its own that it maps only once it has placed it (Cinnamon's), so the icon
    // has a place only once it is viewable.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") == 0
            && X11RootPosition::isReparented(widget->windowHandle())
            && X11RootPosition::isViewable(widget->windowHandle()))
            return widget->windowHandle();
    }
    return nullptr;
}

bool StatusItem::isTrayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool StatusItem::isStatusNotifierHost()
{
    return StatusNotifierItem::isWatcherPresent(QDBusConnection::sessionBus());
}
