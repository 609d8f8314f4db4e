/*
 * Hands out FlakeMaker instance numbers from a process-wide set guarded by a mutex, which starts
 * with every number free. make() takes a number, the destructor gives it back, and nextFlakeID
 * keeps one generator per thread for as long as the thread lives.
 */
#include "InProcessFlakeMaker.h"

#include "Logging.h"

#include <QMutex>
#include <QRandomGenerator>

#include <set>

namespace {
struct Pool
{
    QMutex mutex;
    std::set<quint32> free;
    Pool()
    {
        for (quint32 n = 0; n < (1u << FlakeMaker::instanceBits); ++n)
            free.insert(n);
    }
};

Pool &pool()
{
    static Pool p;
    return p;
}
} // namespace

InProcessFlakeMaker::InProcessFlakeMaker(quint32 instanceNumber)
    : FlakeMaker(instanceNumber)
{
}

std::unique_ptr<InProcessFlakeMaker> InProcessFlakeMaker::make()
{
    // A random start means a taken number is not always the lowest free one.
    const quint32 start = QRandomGenerator::global()->bounded(1u << instanceBits);
    Pool &p = pool();
    QMutexLocker lock(&p.mutex);
    if (p.free.empty())
        return {};
    // The largest free number not above the start, else the smallest above it.
    auto it = p.free.upper_bound(start);
    if (it != p.free.begin())
        --it;
    const quint32 taken = *it;
    p.free.erase(it);
    return std::unique_ptr<InProcessFlakeMaker>(new InProcessFlakeMaker(taken));
}

InProcessFlakeMaker::~InProcessFlakeMaker()
{
    Pool &p = pool();
    QMutexLocker lock(&p.mutex);
    p.free.insert(instanceNumber());
}

int InProcessFlakeMaker::freeInstanceCount()
{
    Pool &p = pool();
    QMutexLocker lock(&p.mutex);
    return int(p.free.size());
}

std::optional<qint64> InProcessFlakeMaker::nextFlakeID()
{
    // Being thread_local, the generator is destroyed when its thread ends, which returns its
    // number to the pool; if make() fails, it is tried again on the next call.
    thread_local std::unique_ptr<InProcessFlakeMaker> generator;
    if (!generator)
        generator = make();
    if (!generator) {
        qCCritical(lcModel) << "FlakeMaker: every instance number is taken; no identifier can be made";
        return std::nullopt;
    }
    return generator->nextID();
}
