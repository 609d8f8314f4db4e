#include "StatusNotifierItem.h"

#include "Logging.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, const QDBusObjectPath &menuPath, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_menuPath(menuPath)
    , m_watcherWatch(new QDBusServiceWatcher(QString::fromLatin1(watcherService), m_bus,
                                             QDBusServiceWatcher::WatchForOwnerChange, this))
{
    StatusNotifierTypes::registerTypes();
    m_exported = m_bus.registerObject(QString::fromLatin1(objectPath), this,
                                      QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals
                                          | QDBusConnection::ExportAllProperties);
    if (!m_exported) {
        qCWarning(lcShell).noquote() << "the tray icon could not be put on the session bus:" << m_bus.lastError().message();
        return;
    }
}

void StatusNotifierItem::show()
{
    if (!m_exported || m_shown)
        return;
    m_shown = true;
    // A watcher that starts later (or again, after a crash of the panel) learns of the item too.
    connect(m_watcherWatch, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) { watcherOwnerChanged(newOwner); });
    registerWithWatcher();
}

StatusNotifierItem::~StatusNotifierItem()
{
    if (!m_exported)
        return;
    m_bus.unregisterObject(QString::fromLatin1(objectPath));
}

bool StatusNotifierItem::isWatcherPresent(const QDBusConnection &bus)
{
    return bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(QString::fromLatin1(watcherService)).value();
}

void StatusNotifierItem::registerWithWatcher()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(watcherService), QStringLiteral("/StatusNotifierWatcher"),
                                                       QString::fromLatin1(watcherService),
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    // The item is named by its object path: the watcher takes the caller's own bus name with it, as
    // for libappindicator's items. Under a well-known name of its own, GNOME's AppIndicator extension
    // also watches that name, and when the name's first report came after it had read the item, it
    // cleared the item's id and menu and dropped it from the top bar (a race a busy login loses).
    call << QString::fromLatin1(objectPath);
    if (m_registering)
        return; // the answer to the call in flight decides whether another is needed
    m_registering = true;
    // Not waited for: the start-up does not stall on the panel.
    auto *pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *done) {
        const QDBusPendingReply<> reply = *done;
        done->deleteLater();
        m_registering = false;
        if (reply.isError()) {
            qCWarning(lcShell).noquote() << "the tray did not take the icon:" << reply.error().message();
            return;
        }
        m_registeredWith = reply.reply().service();
        // A watcher that took the name while the call was on its way has not heard of the item.
        if (!m_watcherOwner.isEmpty() && m_watcherOwner != m_registeredWith)
            registerWithWatcher();
    });
}

void StatusNotifierItem::watcherOwnerChanged(const QString &newOwner)
{
    m_watcherOwner = newOwner;
    if (newOwner.isEmpty())
        m_registeredWith.clear();
    else if (newOwner != m_registeredWith)
        registerWithWatcher();
}

QString StatusNotifierItem::id() const
{
    return QCoreApplication::applicationName();
}

void StatusNotifierItem::setIcon(const QIcon &icon)
{
    m_pixmaps = sniImages(icon);
    emit NewIcon();
}

void StatusNotifierItem::setToolTip(const QString &text)
{
    m_toolTip = text;
    emit NewToolTip();
}

SniToolTip StatusNotifierItem::toolTip() const
{
    SniToolTip tip;
    tip.title = m_toolTip;
    return tip;
}

void StatusNotifierItem::Activate(int x, int y)
{
    emit activated(QPoint(x, y));
}

void StatusNotifierItem::SecondaryActivate(int, int)
{
    // A middle click: nothing, as with the XEmbed icon.
}

void StatusNotifierItem::ContextMenu(int x, int y)
{
    emit contextMenuRequested(QPoint(x, y));
}

void StatusNotifierItem::Scroll(int, const QString &)
{
}
