#pragma once

#include "Aps.h"
#include "Notif.h"
#include "Queue.h"
#include "Scheduler.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The in-app notification centre. Push payloads wait in a queue; every 2 seconds the presenter
// takes the oldest one, parses it into `notif` and sets `isShow`, but only while the application
// is active and nothing is on screen. The banner's action runs performAction(); its close button
// clears `isShow`. Nothing is persisted.
class NotificationSpace : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isShow READ isShow WRITE setIsShow NOTIFY isShowChanged)
    Q_PROPERTY(bool isAppActive READ isAppActive NOTIFY isAppActiveChanged)
    Q_PROPERTY(Notif notif READ notif NOTIFY notifChanged)
    Q_PROPERTY(bool hasNotif READ hasNotif NOTIFY notifChanged)

public:
    static constexpr qint64 presenterIntervalMs = 2000;

    static NotificationSpace *shared();
    static NotificationSpace *create(QQmlEngine *, QJSEngine *);

    // Starts active when the application already is (so that pushes are not held until the next
    // activation) and observes the activation notifications from then on. `localized` gives the
    // texts of a notification in the language current when it is shown. (No default constructor:
    // QML would make its singleton with it instead of taking the shared one through create().)
    explicit NotificationSpace(Aps::TextLookup localized, QObject *parent = nullptr);
    ~NotificationSpace() override;

    bool isShow() const { return m_isShow; }
    void setIsShow(bool value);
    bool isAppActive() const { return m_isAppActive; }
    Notif notif() const { return m_notif.value_or(Notif()); }
    bool hasNotif() const { return m_notif.has_value(); }
    const std::optional<Notif> &currentNotif() const { return m_notif; }
    qsizetype queuedCount() const { return m_queue.elements.size(); }

    // Queues a push payload, unchanged, to be shown later.
    void enqueue(const QVariantMap &payload);
    // One presenter step: shows the oldest queued payload when active and nothing is on screen.
    void showNextIfPossible();
    // The banner's action, by the notification's category: "UPATE_AVAILABLE" starts the update
    // check the user sees, "LINK" opens the http(s) address in data "url", any other only closes.
    // The banner closes in every case.
    Q_INVOKABLE void performAction();

    // The banner's buttons: each does its part and records its analytics event, only while the
    // banner is on screen.
    Q_INVOKABLE void actionTapped();
    Q_INVOKABLE void closeTapped();

signals:
    void isShowChanged();
    void isAppActiveChanged();
    void notifChanged();

private:
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    void openLink();

    Aps::TextLookup m_localized;
    bool m_isShow = false;
    bool m_isAppActive = false;
    std::optional<Notif> m_notif;
    Queue<QVariantMap> m_queue;
    SchedulerTimer m_taskTimer;
};
