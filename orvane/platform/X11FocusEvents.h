#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWindow>

#include <optional>

struct xcb_connection_t;

// The X server's own focus reports for one window, in the order the server made them: whether,
// since a mark, the window has had the input focus and lost it again. Qt's active window lags
// behind them: a window hidden while it had the focus is told of that loss only later (Qt waits
// a while for a focus that may follow), so a window shown again at once can be told of a loss
// that was its previous showing's, even after the server has given it the focus anew.
// GUI thread; off X11 nothing is known.
class X11FocusEvents : public QAbstractNativeEventFilter
{
public:
    explicit X11FocusEvents(QWindow *window);
    ~X11FocusEvents() override;
    X11FocusEvents(const X11FocusEvents &) = delete;
    X11FocusEvents &operator=(const X11FocusEvents &) = delete;

    // From now on, only what the server reports after this call counts.
    void mark();
    // Whether, since the mark, the window has had the input focus and lost it again; none off X11.
    std::optional<bool> lostFocusSinceMark() const;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    enum class Focus { NotYet, Had, Lost };

    QPointer<QWindow> m_window;
    xcb_connection_t *m_connection = nullptr;
    quint32 m_mark = 0; // the sequence number of the request that marked
    Focus m_focus = Focus::NotYet;
};
