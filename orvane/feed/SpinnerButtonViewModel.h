#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// How the spinner button's loading animation plays while its feed loads: a button made while its
// feed loads loops, one made while it is idle rests (a single pass, already over: nothing plays);
// then a change to true loops at once, a change to false lets the current pass end (play once)
// from the next turn of the main queue. Main thread only.
class SpinnerButtonViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isAnimating READ isAnimating WRITE setIsAnimating NOTIFY isAnimatingChanged)
    Q_PROPERTY(LoopMode loopMode READ loopMode NOTIFY loopModeChanged)

public:
    enum LoopMode { Loop, PlayOnce };
    Q_ENUM(LoopMode)

    explicit SpinnerButtonViewModel(QObject *parent = nullptr);

    bool isAnimating() const { return m_isAnimating; }
    void setIsAnimating(bool value);
    LoopMode loopMode() const { return m_loopMode; }

signals:
    void isAnimatingChanged();
    void loopModeChanged();

private:
    void setLoopMode(LoopMode mode);

    bool m_isAnimating = false;
    bool m_bound = false; // the first value given is the binding's start, not a change
    LoopMode m_loopMode = Loop;
};
