/*
 * Adapts the notification centre for the banner view. It forwards the centre's change signals,
 * works out whether the banner is on screen, and turns drag distances into an offset and a
 * dismissal.
 */
#include "NotificationPresenterViewModel.h"

#include "NotificationSpace.h"

#include <QEasingCurve>

NotificationPresenterViewModel::NotificationPresenterViewModel(QObject *parent)
    : QObject(parent)
{
    setSpace(NotificationSpace::shared());
}

void NotificationPresenterViewModel::setSpace(NotificationSpace *space)
{
    if (space == m_space)
        return;
    if (m_space)
        disconnect(m_space, nullptr, this, nullptr);
    m_space = space;
    if (m_space) {
        connect(m_space, &NotificationSpace::isShowChanged, this, &NotificationPresenterViewModel::shownChanged);
        connect(m_space, &NotificationSpace::notifChanged, this, &NotificationPresenterViewModel::notifChanged);
    }
    // All three signals fire, because every derived property may differ with the new centre.
    emit spaceChanged();
    emit notifChanged();
    emit shownChanged();
}

bool NotificationPresenterViewModel::shown() const
{
    // Nothing to draw is nothing to present, whatever the flag says.
    return m_space && m_space->isShow() && m_space->hasNotif();
}

Notif NotificationPresenterViewModel::notif() const
{
    return m_space ? m_space->notif() : Notif();
}

bool NotificationPresenterViewModel::hasNotif() const
{
    return m_space && m_space->hasNotif();
}

int NotificationPresenterViewModel::animationEasing()
{
    return QEasingCurve::OutQuad;
}

qreal NotificationPresenterViewModel::dragOffset(qreal translation)
{
    // A drag of 50 points down sits at 10 (50 × 0.2); a drag of 30 points up sits at -30.
    return translation < 0 ? translation : translation * downwardResistance;
}

bool NotificationPresenterViewModel::endDrag(qreal translation)
{
    // With dismissDistance 24, a release at -24 or further up dismisses the banner and -23 springs
    // back; nothing happens while no banner is shown.
    if (!shown() || translation > -dismissDistance)
        return false;
    m_space->setIsShow(false);
    return true;
}
