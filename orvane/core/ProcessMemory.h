#pragma once

#include <cstddef>

// How the process's allocator gives memory back. glibc raises its mmap threshold to the size of
// every large block freed (up to 32 MiB): after the first picture, later pictures' pixels are cut
// from the heaps of the arenas of the threads that hold them, and stay there once freed. Pictures
// are decoded, scaled and encoded on threads that come and go (the set's variant writers, x265's
// own pool, the views' decodes), which use up to eight arenas per core: a long session kept
// hundreds of MiB of freed pixels. With a fixed threshold every block from `largeBlockBytes` up
// is mapped on its own and handed back to the system when freed, and the small blocks share
// `arenas` arenas instead of keeping their freed memory in one arena per thread that came.
class ProcessMemory
{
public:
    static constexpr std::size_t largeBlockBytes = std::size_t(1) << 20;
    static constexpr int arenas = 2;

    // Call once, early in main(), before threads start.
    static void returnLargeBlocks();
};
