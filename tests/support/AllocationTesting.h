#pragma once
// The largest single allocation made while a piece of code runs, seen through the
// address sanitizer's allocation hooks: how a test shows that a small damaged file
// did not make the program ask for the memory its header claims.

#include <QtGlobal>

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define VISTREL_ALLOCATION_WATCH 1
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                          void (*free_hook)(const volatile void*));
#endif

namespace allocationtest {

inline std::atomic<size_t>& Largest()
{
    static std::atomic<size_t> largest{0};
    return largest;
}

inline std::atomic<bool>& Watching()
{
    static std::atomic<bool> watching{false};
    return watching;
}

#ifdef VISTREL_ALLOCATION_WATCH
inline void OnMalloc(const volatile void*, size_t size)
{
    if (!Watching().load(std::memory_order_relaxed))
        return;
    size_t seen = Largest().load(std::memory_order_relaxed);
    while (size > seen && !Largest().compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}
inline void OnFree(const volatile void*) {}
#endif

// True when allocations can be watched in this build.
inline bool CanWatch()
{
#ifdef VISTREL_ALLOCATION_WATCH
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    return installed;
#else
    return false;
#endif
}

// The largest single allocation the call makes (0 when allocations cannot be watched).
template <typename F> size_t LargestAllocation(F&& call)
{
    if (!CanWatch()) {
        call();
        return 0;
    }
    Largest() = 0;
    Watching() = true;
    call();
    Watching() = false;
    return Largest();
}

} // namespace allocationtest
