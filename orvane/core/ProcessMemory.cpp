#include "ProcessMemory.h"

#include <malloc.h>

void ProcessMemory::returnLargeBlocks()
{
    // Setting the threshold also ends glibc's raising of it (and of the trim threshold).
    mallopt(M_MMAP_THRESHOLD, int(largeBlockBytes));
}
