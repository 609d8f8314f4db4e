#pragma once

#include <QQuickView>

// The popover: a frameless 280x630 window on "#222222", shown next to the tray icon and closed
// when it loses the focus. Its content is made at its first showing. Ctrl+Q in it quits.
class PopoverWindow : public QQuickView
{
    Q_OBJECT
public:
    static constexpr QSize contentSize{280, 630};
    // A click that arrives this soon after a focus loss closed the popover is the click that took
    // the focus away (on the tray icon): it must not open the popover again.
    static constexpr qint64 focusLossClickMs = 500;

    enum class CloseReason { Toggle, FocusLoss, Forced };

    explicit PopoverWindow(QQmlEngine *engine);
    ~PopoverWindow() override;

    void showAt(const QPoint &topLeft);
    void dismiss(CloseReason reason);
    bool isShown() const { return isVisible(); }
    bool wasJustClosedByFocusLoss() const;
    bool hasContent() const { return m_contentLoaded; }

private:
    void onActiveChanged();

    bool m_contentLoaded = false;
    qint64 m_focusLostAtMs = -1;
};
