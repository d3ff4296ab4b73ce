/*
 * The flag sits behind a mutex and a condition variable, and a successful wait clears it before
 * giving up the mutex, so one Set lets one waiter through. A Set with nobody waiting is
 * remembered, but several in a row count as one.
 */
#include "platform/AutoResetEvent.h"

#include <chrono>

namespace vx {

void AutoResetEvent::Set()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_set = true;
    }
    // Notified after the lock is gone, so the woken thread need not block on it.
    m_cv.notify_one();
}

void AutoResetEvent::Reset()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_set = false;
}

bool AutoResetEvent::Wait(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (timeoutMs < 0) {
        m_cv.wait(lock, [this] { return m_set; });
    } else if (!m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_set; })) {
        return false;
    }
    m_set = false;
    return true;
}

bool AutoResetEvent::WaitUs(qint64 timeoutUs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!m_cv.wait_for(lock, std::chrono::microseconds(qMax<qint64>(0, timeoutUs)), [this] { return m_set; }))
        return false;
    m_set = false;
    return true;
}

bool AutoResetEvent::IsSet() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_set;
}

} // namespace vx
