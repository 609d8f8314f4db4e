#pragma once

#include <QByteArray>
#include <QFile>

#include <functional>

#include <malloc.h>

// A line of /proc/self/status in KiB ("VmRSS:", "VmHWM:"); -1 when there is none.
inline qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Starts the peak resident memory (VmHWM) again from what is resident now.
inline bool resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// How much `work` raised this process's peak resident memory, in KiB. What the heap holds free is
// given back first: an allocation could take pages that are resident already and go unseen.
inline qint64 peakGrowthKiB(const std::function<void()> &work)
{
    malloc_trim(0);
    if (!resetPeakResident())
        return -1;
    const qint64 before = statusKiB("VmHWM:");
    work();
    return statusKiB("VmHWM:") - before;
}
