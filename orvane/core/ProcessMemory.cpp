#include "ProcessMemory.h"

#include <malloc.h>

void ProcessMemory::returnLargeBlocks()
{
    // Setting the threshold also ends glibc's raising of it (and of the trim threshold).
    mallopt(M_MMAP_THRESHOLD, int(largeBlockBytes));
    // What is left in arenas is small blocks, each arena keeping its own freed ones: a few arenas
    // keep little, and the pictures' large blocks need none.
    mallopt(M_ARENA_MAX, arenas);
}
