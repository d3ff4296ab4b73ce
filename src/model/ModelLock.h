#pragma once
// One lock keeps the worker threads (receivers, serial monitors, senders, the
// simulation sender) and the user-interface thread from seeing the model half
// changed: window and chart lists, sensor templates and their subscribers, window
// values, commands and their composed buffers, source and target lists.
//
// Rules: hold it briefly; never wait for a thread, a dialog, a socket or a port
// while holding it (stop and join threads with it released). It is recursive so
// that a distribution may compose a command that takes it again.

#include <mutex>

namespace vx {

std::recursive_mutex& ModelLock();
using ModelLocker = std::unique_lock<std::recursive_mutex>;

} // namespace vx
