#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QVariantAnimation>

// Drives Qt Quick animations (Behavior, NumberAnimation, transitions) in virtual time while it
// lives: nothing moves until advanceBy() moves the time forward, so view tests never wait for
// an animation in real time. Make one per test, after the QuickHarness.
class AnimationClock final : public QAnimationDriver
{
public:
    AnimationClock()
    {
        install();
        // Qt stops the driver whenever no animation runs and, starting it again, adds the real
        // time that passed meanwhile. One endless animation keeps it running, so virtual time
        // alone moves the animations; the real time before this first start is spent here.
        m_keepRunning.setDuration(1000);
        m_keepRunning.setStartValue(0);
        m_keepRunning.setEndValue(1);
        m_keepRunning.setLoopCount(-1);
        m_keepRunning.start();
        advanceBy(0);
    }
    ~AnimationClock() override
    {
        m_keepRunning.stop();
        uninstall();
    }

    void advanceBy(qint64 ms)
    {
        // Animations that have just been asked to run register through queued calls (two hops)
        // and take their start time from the first tick.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        advance();
        m_elapsed += ms;
        advance();
        QCoreApplication::processEvents();
    }
    // Virtual time since the driver was started.
    qint64 elapsed() const override { return m_elapsed; }

protected:
    void start() override
    {
        m_elapsed = 0;
        QAnimationDriver::start();
    }

private:
    QVariantAnimation m_keepRunning;
    qint64 m_elapsed = 0;
};
