#pragma once
// A wait on one descriptor that any thread can end: the worker polls its socket or
// device together with a wake-up descriptor (an eventfd) that Wake() signals.

#include <atomic>
#include <chrono>

namespace vx {

// A time-out that several waits in a row share.
class Deadline
{
public:
    // timeoutMs < 0: no time-out.
    explicit Deadline(int timeoutMs);
    // Milliseconds left (0 once passed), or -1 without a time-out.
    int LeftMs() const;
    bool Passed() const { return LeftMs() == 0; }

private:
    bool m_bNever;
    std::chrono::steady_clock::time_point m_at;
};

class WakeablePoll
{
public:
    enum class Status { Ready, Woken, Timeout, Error };

    WakeablePoll();
    ~WakeablePoll();
    WakeablePoll(const WakeablePoll&) = delete;
    WakeablePoll& operator=(const WakeablePoll&) = delete;

    // False when the system gave no wake-up descriptor (Wait then fails with EBADF).
    bool IsValid() const { return m_fd >= 0; }

    // Waits until fd shows one of events (revents gets what it showed), Wake() is
    // called, or the deadline passes. A Wake() made before the call is not lost; Woken
    // consumes every wake-up made so far. Error: the errno in error.
    Status Wait(int fd, short events, const Deadline& deadline, short& revents, int& error);
    // Ends a Wait (or the next one); any thread.
    void Wake();
    // Forgets the wake-ups made so far.
    void Clear();
    // Whether a wake-up is pending, consuming it; no system call when none is. A
    // worker that reads before it waits checks this first, so that a wake-up is
    // not held back behind a stream of ready data. (A Wake racing with this call
    // can be reported once more by the next Wait.)
    bool TakeWake();

private:
    int m_fd = -1;
    std::atomic<bool> m_bPending{false};
};

} // namespace vx
