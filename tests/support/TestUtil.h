#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QTimer>
#include <functional>

// Waits for real asynchronous work (network replies, worker threads, X events) by processing
// events until `done` holds or the limit passes. Not a way to let time pass: use FakeScheduler.
inline bool waitUntil(const std::function<bool()> &done, int limitMs = 10000)
{
    QDeadlineTimer deadline(limitMs);
    QTimer tick; // wakes the wait below regularly so that the deadline is noticed
    tick.start(5);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Whether process `pid` is gone (or only waits to be reaped).
inline bool isProcessGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}
