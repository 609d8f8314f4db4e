#pragma once

#include "Scheduler.h"

#include <QObject>
#include <functional>

// The queues of the application. The GUI thread is the "main queue": managers, records and views
// live there. Work that must not block it runs on the thread pools and hands its result back with
// Dispatch::main.
namespace Dispatch {

// Queues `fn` onto the GUI thread (from any thread). With a context, `fn` is dropped when the
// context is destroyed before it runs.
void main(std::function<void()> fn);
void main(QObject *context, std::function<void()> fn);

// Runs `fn` on the GUI thread after `ms` milliseconds, through the shared scheduler.
Scheduler::TaskId after(qint64 ms, QObject *context, std::function<void()> fn);

// Runs `fn` on a worker thread of default priority.
void global(std::function<void()> fn);
// Runs `fn` on a worker thread of background priority.
void background(std::function<void()> fn);

// Blocks until every task handed to global() and background() has ended (tests, shutdown).
void waitForWorkers();

bool isMainThread();

} // namespace Dispatch
