/*
 * Keeps Mutter's latest monitor layout so readers never wait: a service watcher follows who owns
 * Mutter's name, the MonitorsChanged signal prompts a fresh read, and each asynchronous
 * GetCurrentState carries a generation number. follow, ask and take share m_owner, m_generation
 * and m_layout; only the newest question's answer, from the owner it was asked of, reaches take,
 * which stores it and emits layoutChanged. Only the constructor makes a blocking call.
 */
#include "MutterDisplayLayout.h"

#include "Logging.h"
#include "MutterDisplayConfig.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

MutterDisplayLayout::MutterDisplayLayout(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_watcher(QString::fromLatin1(MutterDisplayConfig::service), m_bus, QDBusServiceWatcher::WatchForOwnerChange)
{
    // Without a bus or its daemon interface nothing is watched, and the layout stays the initial
    // Failure.
    if (!m_bus.isConnected() || !m_bus.interface())
        return;
    connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &owner) { follow(owner); });
    // From any sender: monitorsChanged() itself keeps to the owner's.
    m_bus.connect(QString(), QString::fromLatin1(MutterDisplayConfig::path), QString::fromLatin1(MutterDisplayConfig::interface),
                  QStringLiteral("MonitorsChanged"), this, SLOT(monitorsChanged(QDBusMessage)));
    // The first layout is waited for, once: the first snapshot of the screens is taken from it.
    const QDBusReply<QString> owner = m_bus.interface()->serviceOwner(QString::fromLatin1(MutterDisplayConfig::service));
    // An invalid reply means no one owns the name; the layout stays an empty-reason Failure until
    // the watcher reports an owner.
    if (!owner.isValid())
        return; // no owner
    m_owner = owner.value();
    ++m_generation;
    take(MutterDisplayConfig::currentLayout(m_bus, m_owner));
}

void MutterDisplayLayout::follow(const QString &owner)
{
    // A repeated notice of the same owner is ignored, so a layout already held is not dropped.
    if (owner == m_owner)
        return;
    if (!owner.isEmpty()) {
        qCInfo(lcPlatform).noquote() << QStringLiteral("%1 is now owned by %2 (was %3); its monitor layout is used once it answers")
                                            .arg(QString::fromLatin1(MutterDisplayConfig::service), owner,
                                                 m_owner.isEmpty() ? QStringLiteral("no one") : m_owner);
    }
    m_owner = owner;
    ++m_generation; // what the previous owner still answers is not taken
    // The old owner's layout goes at once; readers see an empty-reason Failure until the new owner
    // answers.
    take(Failure{});
    if (!m_owner.isEmpty())
        ask();
}

void MutterDisplayLayout::monitorsChanged(const QDBusMessage &signal)
{
    // Signals from any other peer, or while no one owns the name, are ignored.
    if (m_owner.isEmpty() || signal.service() != m_owner)
        return;
    ask();
}

void MutterDisplayLayout::ask()
{
    // Each question takes a new generation, so after a burst of MonitorsChanged signals only the
    // last answer counts and earlier ones are dropped on arrival.
    const quint64 generation = ++m_generation;
    const QString owner = m_owner;
    auto *pending = new QDBusPendingCallWatcher(m_bus.asyncCall(MutterDisplayConfig::stateCall(owner)), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending, generation, owner] {
        // deleteLater rather than delete, because the watcher is still emitting finished.
        pending->deleteLater();
        // Only the latest question's answer counts, and only while its owner still holds the name.
        if (generation != m_generation || owner != m_owner)
            return;
        take(MutterDisplayConfig::parse(pending->reply()));
    });
}

void MutterDisplayLayout::take(Result<MonitorLayout> layout)
{
    // Empty-reason failures (no owner, or no answer yet) are not logged; unreadable answers are.
    if (!layout && !layout.error().isEmpty())
        qCWarning(lcPlatform).noquote() << layout.error();
    m_layout = std::move(layout);
    emit layoutChanged();
}
