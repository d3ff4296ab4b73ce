#pragma once
// Handing memory a buffer no longer needs back to the system while the buffer stays
// allocated: a receive backlog filled by a burst keeps its deep pages otherwise, and
// the process's resident memory keeps each burst's high-water mark.

#include <cstddef>

namespace vx {

// Gives back the whole pages inside [start, start + bytes); their contents read as
// zero bytes afterwards. The bytes of partial pages at either end are kept. Returns
// the bytes given back (0 where the system refuses).
size_t ReleasePages(void* start, size_t bytes);

// The bytes of [start, start + bytes) that lie in resident pages, whole pages counted.
size_t ResidentBytesIn(const void* start, size_t bytes);

} // namespace vx
