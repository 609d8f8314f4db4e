/*
 * Sizes the HEIF decoders' shared memory budget from physical memory and hands out the
 * process-wide instance, unless Shared holds a replacement.
 */
#include "HeifDecoderBudget.h"

#include "HeifDecoderLimits.h"
#include "Shared.h"

#include <unistd.h>

HeifDecoderBudget::HeifDecoderBudget(qint64 capacity)
    : DecodeBudget(capacity)
{
}

HeifDecoderBudget *HeifDecoderBudget::shared()
{
    static HeifDecoderBudget processWide; // made once, thread-safe
    return Shared<HeifDecoderBudget>::exists() ? Shared<HeifDecoderBudget>::instance() : &processWide;
}

qint64 HeifDecoderBudget::machineCapacity()
{
    const qint64 physical = qint64(sysconf(_SC_PHYS_PAGES)) * qint64(sysconf(_SC_PAGESIZE));
    // Raised to at least one largest ceiling, so the biggest picture can still run, alone.
    return qMax(physical / 2, HeifDecoderLimits::largestCeiling(0));
}
