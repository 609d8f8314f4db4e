#include "ProcessMemory.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <malloc.h>
#include <barrier>
#include <string>
#include <thread>
#include <vector>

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

// Threads that allocate at the same time share the few arenas instead of one each, so that the
// threads a long session starts and ends leave no arena of freed blocks each.
TEST(ProcessMemory, ThreadsShareFewArenas)
{
    ProcessMemory::returnLargeBlocks();
    constexpr int threads = 8;
    std::barrier allocated(threads + 1), done(threads + 1);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back([&] {
            void *block = used(4096);
            allocated.arrive_and_wait();
            done.arrive_and_wait();
            free(block);
        });
    }
    allocated.arrive_and_wait();
    char *text = nullptr;
    size_t length = 0;
    FILE *report = open_memstream(&text, &length);
    malloc_info(0, report);
    fclose(report);
    const std::string info(text, length);
    free(text);
    done.arrive_and_wait();
    for (std::thread &worker : workers)
        worker.join();
    int heaps = 0;
    for (size_t at = info.find("<heap nr="); at != std::string::npos; at = info.find("<heap nr=", at + 1))
        ++heaps;
    EXPECT_LE(heaps, ProcessMemory::arenas);
}
