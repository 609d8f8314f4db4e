/*
 * Sends closures to the GUI thread by queued invocation, to the shared scheduler for delayed runs,
 * and to two worker pools: Qt's global pool and a private pool of at most two low-priority
 * threads. waitForWorkers blocks on both pools in turn.
 */
#include "Dispatch.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

namespace Dispatch {

namespace {
QThreadPool *backgroundPool()
{
    // Built once by a static local initializer, which C++ runs thread-safely on first use, and
    // never deleted.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setThreadPriority(QThread::LowPriority);
        p->setMaxThreadCount(2);
        return p;
    }();
    return pool;
}
} // namespace

void main(std::function<void()> fn)
{
    main(QCoreApplication::instance(), std::move(fn));
}

void main(QObject *context, std::function<void()> fn)
{
    QObject *target = context ? context : QCoreApplication::instance();
    QMetaObject::invokeMethod(target, std::move(fn), Qt::QueuedConnection);
}

Scheduler::TaskId after(qint64 ms, QObject *context, std::function<void()> fn)
{
    return Scheduler::shared()->schedule(ms, context, std::move(fn));
}

void global(std::function<void()> fn)
{
    QThreadPool::globalInstance()->start(std::move(fn));
}

void background(std::function<void()> fn)
{
    backgroundPool()->start(std::move(fn));
}

void waitForWorkers()
{
    QThreadPool::globalInstance()->waitForDone();
    backgroundPool()->waitForDone();
}

bool isMainThread()
{
    auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace Dispatch
