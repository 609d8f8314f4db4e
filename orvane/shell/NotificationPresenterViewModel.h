#pragma once

#include "Notif.h"
#include "NotificationSpace.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// What the popover presents over its pages: the banner of the centre's notification. The banner
// hangs 108 points below the popover's top, 230 points wide, with a soft shadow; it slides in and
// out over 0.3 s easing out, and dragging it up far enough dismisses it. The view animates and
// follows the finger; this decides what the banner shows, whether it is on screen and when a drag
// dismisses it. A dismissal clears only the centre's `isShow`: its notification stays until the
// next one replaces it. Main thread only.
class NotificationPresenterViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The centre presented; the shared one unless a test hands in its own.
    Q_PROPERTY(NotificationSpace *space READ space WRITE setSpace NOTIFY spaceChanged)
    // The banner belongs on screen.
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    // What the banner shows, kept while it slides out.
    Q_PROPERTY(Notif notif READ notif NOTIFY notifChanged)
    Q_PROPERTY(bool hasNotif READ hasNotif NOTIFY notifChanged)
    Q_PROPERTY(int topPadding READ topPadding CONSTANT)
    Q_PROPERTY(int bannerWidth READ bannerWidth CONSTANT)
    Q_PROPERTY(int animationDuration READ animationDuration CONSTANT)
    Q_PROPERTY(int animationEasing READ animationEasing CONSTANT)
    Q_PROPERTY(QColor shadowColor READ shadowColor CONSTANT)
    Q_PROPERTY(int shadowRadius READ shadowRadius CONSTANT)

public:
    // How far up (points) a drag must carry the banner to dismiss it.
    static constexpr qreal dismissDistance = 24;
    // A drag down moves the banner this fraction of the way: it resists leaving its place.
    static constexpr qreal downwardResistance = 0.2;

    explicit NotificationPresenterViewModel(QObject *parent = nullptr);

    NotificationSpace *space() const { return m_space; }
    void setSpace(NotificationSpace *space);
    bool shown() const;
    Notif notif() const;
    bool hasNotif() const;

    static int topPadding() { return 108; }
    static int bannerWidth() { return 230; }
    static int animationDuration() { return 300; }
    static int animationEasing();
    static QColor shadowColor() { return QColor(0, 0, 0, 84); } // black at 0.33
    static int shadowRadius() { return 4; }

    // Where the banner sits, relative to its resting place, while a drag has moved the pointer
    // `translation` points down (negative: up).
    Q_INVOKABLE static qreal dragOffset(qreal translation);
    // The drag let go after moving `translation` points: dismisses the banner when it was carried
    // up far enough (true), otherwise it returns to its place (false).
    Q_INVOKABLE bool endDrag(qreal translation);

signals:
    void spaceChanged();
    void shownChanged();
    void notifChanged();

private:
    QPointer<NotificationSpace> m_space;
};
