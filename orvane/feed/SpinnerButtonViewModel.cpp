#include "SpinnerButtonViewModel.h"

#include "Dispatch.h"

#include <QPointer>

SpinnerButtonViewModel::SpinnerButtonViewModel(QObject *parent)
    : QObject(parent)
{
}

void SpinnerButtonViewModel::setIsAnimating(bool value)
{
    const bool first = !m_bound;
    m_bound = true;
    if (first) {
        // The button is made with the feed's current flag and starts as that feed is: looping
        // while it loads, at rest otherwise. The popover makes its buttons anew after a while
        // closed, over feeds that are mostly idle; a new button must not spin for nothing.
        m_isAnimating = value;
        emit isAnimatingChanged();
        setLoopMode(value ? Loop : PlayOnce);
        return;
    }
    if (value == m_isAnimating)
        return;
    m_isAnimating = value;
    emit isAnimatingChanged();
    if (value) {
        setLoopMode(Loop);
        return;
    }
    // The pass that is playing ends after the current update. Loading that started again in the
    // meantime keeps the loop: a finished pass must not stop the spinner of a running load.
    Dispatch::main(this, [this] {
        if (!m_isAnimating)
            setLoopMode(PlayOnce);
    });
}

void SpinnerButtonViewModel::setLoopMode(LoopMode mode)
{
    if (mode == m_loopMode)
        return;
    m_loopMode = mode;
    emit loopModeChanged();
}
