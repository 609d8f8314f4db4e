/*
 * Replaces the C allocation functions with ones that call glibc's own entry points and set one
 * process-wide flag when memory was asked for and none came back. The aligned variants all go
 * through memalign, so one check covers them.
 */
#include "AllocationWatch.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

#include <unistd.h>

extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
}

namespace {
// Lock-free so that refused() can be read from a signal handler; relaxed order is enough because
// the flag publishes no other data.
std::atomic<bool> wasRefused{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void *watched(void *p, size_t size)
{
    // A null result for a zero-byte request, as when realloc(p, 0) frees p, is not a refusal.
    if (!p && size)
        AllocationWatch::noteRefused();
    return p;
}

size_t pageSize()
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return page;
}
} // namespace

namespace AllocationWatch {

bool refused()
{
    return wasRefused.load(std::memory_order_relaxed);
}

void noteRefused()
{
    wasRefused.store(true, std::memory_order_relaxed);
}

} // namespace AllocationWatch

// glibc's allocator under the public names: the executable's definitions come first for every
// library the process loads.
extern "C" {

void *malloc(size_t size)
{
    return watched(__libc_malloc(size), size);
}

void *calloc(size_t count, size_t size)
{
    return watched(__libc_calloc(count, size), count * size);
}

void *realloc(void *p, size_t size)
{
    return watched(__libc_realloc(p, size), size);
}

void *memalign(size_t alignment, size_t size)
{
    return watched(__libc_memalign(alignment, size), size);
}

void *aligned_alloc(size_t alignment, size_t size)
{
    return memalign(alignment, size);
}

int posix_memalign(void **out, size_t alignment, size_t size)
{
    // Alignment must be a power of two and a multiple of the pointer size: 24 passes the first
    // test, but 24 & 23 is 16, so it is EINVAL.
    if (alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void *p = memalign(alignment, size);
    if (!p && size)
        return ENOMEM;
    *out = p;
    return 0;
}

void *valloc(size_t size)
{
    return memalign(pageSize(), size);
}

void *pvalloc(size_t size)
{
    const size_t page = pageSize();
    return memalign(page, (size + page - 1) & ~(page - 1));
}

} // extern "C"
