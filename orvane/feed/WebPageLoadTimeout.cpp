/*
 * Runs one timer that every load start and every progress change restarts for timeoutMs. If the
 * timer fires while a load is still running, the object marks itself failed and emits expired.
 * Ending the load stops the timer.
 */
#include "WebPageLoadTimeout.h"

WebPageLoadTimeout::WebPageLoadTimeout(QObject *parent)
    : QObject(parent)
{
    connect(&m_timer, &SchedulerTimer::timeout, this, &WebPageLoadTimeout::expire);
}

void WebPageLoadTimeout::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    if (loading) {
        // failed is cleared before the timer starts, so each new load begins unfailed.
        setFailed(false);
        m_timer.start(timeoutMs, false);
    } else {
        m_timer.stop();
    }
    emit loadingChanged();
}

void WebPageLoadTimeout::setProgress(int progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    // A request times out when it has waited that long for anything, not when it takes that long.
    if (m_loading)
        m_timer.start(timeoutMs, false);
    emit progressChanged();
}

void WebPageLoadTimeout::expire()
{
    // A time-out that arrives after the load has ended is ignored.
    if (!m_loading)
        return;
    setFailed(true);
    emit expired();
}

void WebPageLoadTimeout::setFailed(bool failed)
{
    if (failed == m_failed)
        return;
    m_failed = failed;
    emit failedChanged();
}
