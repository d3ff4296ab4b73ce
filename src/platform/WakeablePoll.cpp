/*
 * Lets a thread wait on a descriptor until it is ready, a time-out passes or another thread wakes
 * it. Wake sets a flag and writes an eventfd; Wait polls that eventfd beside the caller's
 * descriptor, and TakeWake looks at the flag alone.
 */
#include "platform/WakeablePoll.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace vx {

Deadline::Deadline(int timeoutMs)
    : m_bNever(timeoutMs < 0)
    , m_at(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs))
{
}

int Deadline::LeftMs() const
{
    if (m_bNever)
        return -1;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_at - std::chrono::steady_clock::now()).count();
    // Part milliseconds are cut off, so 0.9 ms left counts as passed.
    return left > 0 ? int(left) : 0;
}

WakeablePoll::WakeablePoll()
{
    m_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

WakeablePoll::~WakeablePoll()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void WakeablePoll::Clear()
{
    // The flag is cleared before the counter is read, so a Wake in between leaves its flag set for
    // TakeWake.
    m_bPending.store(false);
    if (m_fd < 0)
        return;
    std::uint64_t count = 0;
    while (::read(m_fd, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

void WakeablePoll::Wake()
{
    if (m_fd < 0)
        return;
    m_bPending.store(true);
    const std::uint64_t one = 1;
    while (::write(m_fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

bool WakeablePoll::TakeWake()
{
    if (!m_bPending.load(std::memory_order_relaxed) || !m_bPending.exchange(false))
        return false;
    Clear();
    return true;
}

WakeablePoll::Status WakeablePoll::Wait(int fd, short events, const Deadline& deadline, short& revents, int& error)
{
    revents = 0;
    error = 0;
    if (m_fd < 0 || fd < 0) {
        error = EBADF;
        return Status::Error;
    }
    for (;;) {
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {fd, events, 0}};
        // The time left is worked out anew after each interruption, so signals do not lengthen the
        // wait.
        const int ready = ::poll(fds, 2, deadline.LeftMs());
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return Status::Error;
        }
        // A wake-up wins when both are ready; the other descriptor's data stay for the next call.
        if (fds[0].revents & POLLIN) {
            Clear();
            return Status::Woken;
        }
        if (ready == 0)
            return Status::Timeout;
        revents = fds[1].revents;
        return Status::Ready;
    }
}

} // namespace vx
