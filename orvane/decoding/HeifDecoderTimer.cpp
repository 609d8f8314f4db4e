/*
 * Runs `fn` after `ms` through the shared Scheduler: it schedules directly when called on the
 * application's thread and posts the scheduling to that thread otherwise; with no application it
 * does nothing.
 */
#include "HeifDecoderTimer.h"

#include "Scheduler.h"

#include <QCoreApplication>
#include <QThread>

namespace HeifDecoderTimer {

void after(qint64 ms, std::function<void()> fn)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    auto schedule = [ms, fn = std::move(fn)]() mutable { Scheduler::shared()->schedule(ms, nullptr, std::move(fn)); };
    // The scheduler's timers live on the GUI thread.
    if (QThread::currentThread() == application->thread())
        schedule();
    else
        QMetaObject::invokeMethod(application, std::move(schedule), Qt::QueuedConnection);
}

} // namespace HeifDecoderTimer
