/*
 * Runs the in-app notification centre. A repeating timer calls showNextIfPossible, which dequeues
 * the oldest payload, parses it with the lookup given at construction and raises isShow. The
 * activation notifications gate that step, and the banner's buttons and performAction clear isShow
 * again. The parsed notification outlives the banner's closing.
 */
#include "NotificationSpace.h"

#include "Analytics.h"
#include "AppNotificationCenter.h"
#include "ExternalOpener.h"
#include "Localize.h"
#include "Preferences.h"
#include "Logging.h"
#include "PayloadMember.h"
#include "Shared.h"
#include "UpdaterManager.h"
#include "WebAddress.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QUrl>

NotificationSpace *NotificationSpace::shared()
{
    // The lookup reads the language preference on each call, not once here.
    return Shared<NotificationSpace>::instance([] { return std::make_unique<NotificationSpace>([](const QString &key) { return Localize::text(key, Preferences::shared()->currentLanguage()); }); });
}

NotificationSpace *NotificationSpace::create(QQmlEngine *, QJSEngine *)
{
    NotificationSpace *s = shared();
    // The shared centre stays owned by C++, so the QML engine's garbage collector never deletes
    // it.
    QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
    return s;
}

NotificationSpace::NotificationSpace(Aps::TextLookup localized, QObject *parent)
    : QObject(parent)
    , m_localized(std::move(localized))
    , m_isAppActive(QGuiApplication::applicationState() == Qt::ApplicationActive)
{
    auto *center = AppNotificationCenter::shared();
    center->observe(QString::fromLatin1(NotificationName::ApplicationWillResignActive), this,
                    [this](const QVariantMap &) { applicationWillResignActive(); });
    center->observe(QString::fromLatin1(NotificationName::ApplicationDidBecomeActive), this,
                    [this](const QVariantMap &) { applicationDidBecomeActive(); });
    connect(&m_taskTimer, &SchedulerTimer::timeout, this, &NotificationSpace::showNextIfPossible);
    // The timer starts at once; with presenterIntervalMs at 2000, a payload queued just after a
    // step waits up to about 2 seconds.
    m_taskTimer.start(presenterIntervalMs);
}

NotificationSpace::~NotificationSpace() = default;

void NotificationSpace::setIsShow(bool value)
{
    if (m_isShow == value)
        return;
    m_isShow = value;
    emit isShowChanged();
}

void NotificationSpace::applicationDidBecomeActive()
{
    // When already active, no signal is sent, so a repeated activation notice changes nothing.
    if (m_isAppActive)
        return;
    m_isAppActive = true;
    emit isAppActiveChanged();
}

void NotificationSpace::applicationWillResignActive()
{
    // Published every time, as the activation notifications are.
    m_isAppActive = false;
    emit isAppActiveChanged();
}

void NotificationSpace::enqueue(const QVariantMap &payload)
{
    m_queue.enqueue(payload);
}

void NotificationSpace::showNextIfPossible()
{
    // Each step shows at most one payload, and only after the previous banner closed, so queued
    // payloads appear one per step at best.
    if (!m_isAppActive || m_isShow || m_queue.isEmpty())
        return;
    // The notification is set before the banner shows, so whoever sees isShow finds it.
    m_notif = Notif::fromPayload(*m_queue.dequeue(), m_localized);
    emit notifChanged();
    setIsShow(true);
}

void NotificationSpace::performAction()
{
    if (m_notif) {
        // Without a notification, only the banner closes.
        const auto category = m_notif->category();
        if (category == QLatin1String(Notif::updateAvailableCategory))
            UpdaterManager::shared()->checkForUpdates();
        else if (category == QLatin1String(Notif::linkCategory))
            openLink();
    }
    setIsShow(false);
}

void NotificationSpace::openLink()
{
    // A missing "data" dictionary or "url" text leaves the link unopened; performAction still
    // closes the banner.
    const auto data = m_notif->data;
    const auto text = data ? PayloadMember::text(*data, QStringLiteral("url")) : std::nullopt;
    if (!text)
        return;
    // Links from a push are opened only as web addresses, never as files or other schemes.
    const QUrl url = WebAddress::parse(*text);
    // An empty result means parse refused the text.
    if (url.isEmpty()) {
        qCInfo(lcShell) << "notification link is not an http(s) address; not opened";
        return;
    }
    ExternalOpener::shared()->openWebAddress(url);
    Analytics::logEvent(QStringLiteral("open_about_us"));
}

void NotificationSpace::actionTapped()
{
    // Only a banner on screen has buttons: a tap that arrives as it leaves acts no second time.
    if (!m_isShow)
        return;
    performAction();
    Analytics::logEvent(QStringLiteral("action_notification"));
}

void NotificationSpace::closeTapped()
{
    // A close after the banner has left, or a second close, records no event.
    if (!m_isShow)
        return;
    setIsShow(false);
    Analytics::logEvent(QStringLiteral("close_notification_view"));
}
