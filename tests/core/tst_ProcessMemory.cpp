#include "ProcessMemory.h"

#include <cstring>
#include <gtest/gtest.h>
#include <malloc.h>
#include <thread>

namespace {

// A block of `bytes`, written to so that it is really used.
void *used(std::size_t bytes)
{
    void *block = malloc(bytes);
    std::memset(block, 1, bytes);
    asm volatile("" : : "r"(block) : "memory"); // kept: the allocation is what is measured
    return block;
}

} // namespace

// After a large block is freed, a block of nearly its size is still mapped on its own (and so
// returned when freed), on the thread that freed it and on a new one, instead of staying in an
// arena's heap.
TEST(ProcessMemory, LargeBlocksAreReturnedWhenFreed)
{
    ProcessMemory::returnLargeBlocks();
    const std::size_t picture = 8 << 20, smaller = 2 << 20;
    free(used(picture));
    const auto mappedGrowsBy = [&](std::size_t bytes) {
        const std::size_t before = mallinfo2().hblkhd;
        void *block = used(bytes);
        const std::size_t during = mallinfo2().hblkhd;
        free(block);
        return during - before;
    };
    EXPECT_GE(mappedGrowsBy(smaller), smaller);
    std::size_t onThread = 0;
    std::thread([&] {
        free(used(picture));
        onThread = mappedGrowsBy(smaller);
    }).join();
    EXPECT_GE(onThread, smaller);
    EXPECT_GE(mappedGrowsBy(ProcessMemory::largeBlockBytes), ProcessMemory::largeBlockBytes);
}
