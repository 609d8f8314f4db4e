#pragma once

#include <cstdint>
#include <cstdio>

#include <unistd.h>

// The address space this process maps now, in bytes (what RLIMIT_AS counts); 0 when unreadable.
inline uint64_t mappedAddressSpace()
{
    FILE *statm = fopen("/proc/self/statm", "re");
    unsigned long pages = 0;
    if (statm) {
        if (fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        fclose(statm);
    }
    return uint64_t(pages) * uint64_t(sysconf(_SC_PAGESIZE));
}
