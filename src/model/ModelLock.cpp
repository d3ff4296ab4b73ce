/*
 * Supplies one shared recursive mutex, constructed thread-safely on the first call.
 */
#include "model/ModelLock.h"

namespace vx {

std::recursive_mutex& ModelLock()
{
    static std::recursive_mutex lock;
    return lock;
}

} // namespace vx
