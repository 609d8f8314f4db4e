#pragma once

#include "Scheduler.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The load time-out of a web view: a page load that has made no progress for 60 seconds stops
// and counts as failed, as a request of the page with that time-out would. The view tells it when
// a load runs and how far it has come; it answers `expired` (the view then stops the load). Each
// new load starts with a fresh time-out. GUI thread only; the time runs on the shared scheduler.
class WebPageLoadTimeout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The view is loading a page.
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)
    // How far the load has come (0 to 100): a change is progress, which restarts the time-out.
    Q_PROPERTY(int progress READ progress WRITE setProgress NOTIFY progressChanged)
    // The last load was stopped by the time-out (false again once another load starts).
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)

public:
    static constexpr qint64 timeoutMs = 60'000;

    explicit WebPageLoadTimeout(QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    void setLoading(bool loading);
    int progress() const { return m_progress; }
    void setProgress(int progress);
    bool failed() const { return m_failed; }

signals:
    void loadingChanged();
    void progressChanged();
    void failedChanged();
    // The load has made no progress for `timeoutMs`: the view stops it.
    void expired();

private:
    void expire();
    void setFailed(bool failed);

    bool m_loading = false;
    int m_progress = 0;
    bool m_failed = false;
    SchedulerTimer m_timer;
};
