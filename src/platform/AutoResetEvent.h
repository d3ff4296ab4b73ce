#pragma once
// An event that releases one waiter and then resets itself.

#include <QtGlobal>
#include <condition_variable>
#include <mutex>

namespace vx {

class AutoResetEvent
{
public:
    explicit AutoResetEvent(bool initiallySet = false) : m_set(initiallySet) {}
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    void Set();
    void Reset();
    // Waits until set (timeoutMs < 0: forever). Returns true when it was set, and resets it.
    bool Wait(int timeoutMs = -1);
    // The same for a time-out in microseconds (0 or below: only looks).
    bool WaitUs(qint64 timeoutUs);
    bool IsSet() const;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_set;
};

} // namespace vx
