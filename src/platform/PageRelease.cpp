/*
 * Rounds an address range to page boundaries before asking the kernel about it. Releasing rounds
 * inward, so bytes sharing a page with something outside the range survive; counting rounds
 * outward, so a page touched by a single byte counts whole. Both answer 0 when the system call
 * fails.
 */
#include "platform/PageRelease.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

uintptr_t PageSize()
{
    static const uintptr_t size = uintptr_t(sysconf(_SC_PAGESIZE));
    return size;
}

} // namespace

size_t vx::ReleasePages(void* start, size_t bytes)
{
    const uintptr_t page = PageSize();
    // The mask works because a page size is a power of two. With 4096-byte pages, 5000 to 13000
    // becomes 8192 to 12288, so one page goes.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(start) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(page - 1);
    // Also keeps the unsigned difference below from wrapping when the range holds no whole page.
    if (!start || end <= begin)
        return 0;
    return madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED) == 0 ? size_t(end - begin) : 0;
}

size_t vx::ResidentBytesIn(const void* start, size_t bytes)
{
    const uintptr_t page = PageSize();
    if (!start || bytes == 0)
        return 0;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(start) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + bytes + page - 1) & ~(page - 1);
    std::vector<unsigned char> pages((end - begin) / page);
    if (mincore(reinterpret_cast<void*>(begin), end - begin, pages.data()) != 0)
        return 0;
    size_t resident = 0;
    // mincore defines only the lowest bit of each byte.
    for (unsigned char p : pages)
        resident += (p & 1) ? page : 0;
    return resident;
}
