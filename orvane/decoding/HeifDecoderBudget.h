#pragma once

#include "DecodeBudget.h"

// How much memory the HEIF and AVIF decoder processes may hold in all: each holds its
// address-space ceiling (HeifDecoderLimits) from here while it runs, and what it keeps from its
// pictures while it is kept for the next ones (HeifDecoderPool, given back when a decode needs
// the room), so that an import of many large pictures on many cores cannot add up more than the
// machine has. Half the physical memory, and never less than one largest ceiling (that picture
// then runs alone). Amounts in bytes. Safe on any thread.
class HeifDecoderBudget : public DecodeBudget
{
public:
    explicit HeifDecoderBudget(qint64 capacity = machineCapacity());

    // The process-wide budget (a test may put another in its place through Shared).
    static HeifDecoderBudget *shared();

    static qint64 machineCapacity();
};
