#include "StatusItem.h"

#include "Icons.h"
#include "X11RootPosition.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

StatusItem::StatusItem(QMenu *menu, QObject *parent)
    : QObject(parent)
    , m_tray(new QSystemTrayIcon(this))
{
    // A template: monochrome, light for the dark panels most desktops have; panels that tint masks
    // may recolour it.
    QIcon icon;
    for (int side : {16, 22, 24, 32, 48})
        icon.addPixmap(QPixmap::fromImage(Icons::render(QStringLiteral("statusBarIcon"), QSize(side, side), QColor(0xf2, 0xf2, 0xf2))));
    icon.setIsMask(true);
    m_tray->setIcon(icon);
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
}

StatusItem::~StatusItem() = default;

QRect StatusItem::geometry() const
{
    const QRect reported = m_tray->geometry();
    if (!reported.isValid())
        return reported;
    // An XEmbed icon is a window of ours that the tray reparented: Qt reports it at the tray's
    // origin, so its place is asked of the X server.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") == 0) {
            if (const auto position = X11RootPosition::of(widget->windowHandle()))
                return QRect(*position, reported.size());
        }
    }
    return reported;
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
