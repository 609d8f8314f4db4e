#include "StatusItem.h"

#include "Icons.h"
#include "TrayIconInk.h"
#include "X11RootPosition.h"

#include <QApplication>
#include <QGuiApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>

StatusItem::StatusItem(QMenu *menu, QObject *parent)
    : QObject(parent)
    , m_tray(new QSystemTrayIcon(this))
{
    // Until the panel can be read, the desktop's palette is the best guess of its colour.
    setInk(TrayIconInk::forPalette(QGuiApplication::palette()));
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
    // Without a tray there is no panel, and a StatusNotifierItem host never tells where the icon
    // is (it tints the mask itself).
    if (isTrayAvailable() && !isStatusNotifierHost())
        m_panelProbe.start(panelProbeIntervalMs);
}

void StatusItem::setInk(const QColor &ink)
{
    if (ink == m_ink)
        return;
    m_ink = ink;
    QIcon icon = Icons::icon(QStringLiteral("statusBarIcon"), ink);
    // Hosts that honour masks (StatusNotifierItem hosts) recolour it to suit their panel.
    icon.setIsMask(true);
    m_tray->setIcon(icon);
    emit inkChanged();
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
    const QRect reported = m_tray->geometry();
    if (!reported.isValid())
        return reported;
    return embeddedPlace(reported.size()).value_or(reported);
}

std::optional<QRect> StatusItem::placedIcon() const
{
    const QRect reported = m_tray->geometry();
    return reported.isValid() ? embeddedPlace(reported.size()) : std::nullopt;
}

std::optional<QRect> StatusItem::embeddedPlace(const QSize &size)
{
    // An XEmbed icon is a window of ours that the tray reparented: Qt reports it at the tray's
    // origin, so its place is asked of the X server.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") == 0) {
            if (const auto position = X11RootPosition::of(widget->windowHandle()))
                return QRect(*position, size);
        }
    }
    return std::nullopt;
}

bool StatusItem::isTrayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool StatusItem::isStatusNotifierHost()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value();
}
