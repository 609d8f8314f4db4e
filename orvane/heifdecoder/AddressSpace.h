#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

// The address space a process maps now, in bytes (what RLIMIT_AS counts), read from its
// /proc/<pid>/statm through `statm`, a descriptor opened on it (a sandboxed process opens no
// file, so it keeps one from before); 0 when unreadable.
inline uint64_t mappedAddressSpace(int statm)
{
    char text[128];
    const ssize_t got = pread(statm, text, sizeof text - 1, 0);
    if (got <= 0)
        return 0;
    text[got] = '\0';
    const unsigned long long pages = strtoull(text, nullptr, 10);
    return uint64_t(pages) * uint64_t(sysconf(_SC_PAGESIZE));
}

// The same for this process, opening /proc/self/statm for the one reading.
inline uint64_t mappedAddressSpace()
{
    const int statm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    const uint64_t mapped = statm >= 0 ? mappedAddressSpace(statm) : 0;
    if (statm >= 0)
        close(statm);
    return mapped;
}
