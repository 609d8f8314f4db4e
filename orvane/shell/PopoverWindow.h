#pragma once

#include "X11FocusEvents.h"

#include <QQuickView>

// The popover: a frameless 280x630 window on "#222222", shown next to the tray icon and closed
// when it loses the focus. Its content is made when it shows and let go once it has stayed closed
// for a while (views, decoded images, web pages): the program idles in the tray most of the day.
// Ctrl+Q in it quits.
class PopoverWindow : public QQuickView
{
    Q_OBJECT
public:
    static constexpr QSize contentSize{280, 630};
    // A click that arrives this soon after a focus loss closed the popover is the click that took
    // the focus away (on the tray icon): it must not open the popover again.
    static constexpr qint64 focusLossClickMs = 500;
    // How long the popover stays closed before its content goes.
    static constexpr qint64 releaseContentAfterMs = 30'000;

    enum class CloseReason { Toggle, FocusLoss, Forced };

    explicit PopoverWindow(QQmlEngine *engine);
    ~PopoverWindow() override;

    void showAt(const QPoint &topLeft);
    // Moves the shown popover, as the tray moves the icon it belongs to.
    void moveTo(const QPoint &topLeft);
    void dismiss(CloseReason reason);
    // The focus left the popover, or the application: it closes, unless the loss is not this
    // showing's (the late report of an earlier showing's loss).
    void focusWentElsewhere();
    bool isShown() const { return isVisible(); }
    bool wasJustClosedByFocusLoss() const;
    bool hasContent() const { return m_contentLoaded; }
    // Whether the user has done anything with this showing: pressed, typed or scrolled in it, or
    // moved it (to a place where neither showAt() nor moveTo() put it).
    bool isTouched() const { return m_touched; }

protected:
    bool event(QEvent *event) override;

private:
    void onActiveChanged();
    void releaseContent();

    bool m_contentLoaded = false;
    quint64 m_closings = 0; // a release is for the closing that scheduled it
    qint64 m_focusLostAtMs = -1;
    bool m_touched = false;
    QList<QPoint> m_placements; // where this showing was put, the latest last
    X11FocusEvents m_focusEvents{this};
};
