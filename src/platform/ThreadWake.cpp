/*
 * Runs a callback on the owner's thread when another thread signals. Signal adds to an eventfd,
 * the notifier sees it readable, and Drain empties it before calling.
 */
#include "platform/ThreadWake.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace vx {

ThreadWake::ThreadWake(std::function<void()> onWake)
    : m_onWake(std::move(onWake))
{
    m_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_fd < 0)
        return;
    m_pNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, [this] { Drain(); });
}

ThreadWake::~ThreadWake()
{
    // The notifier goes first, so it never watches a closed descriptor.
    delete m_pNotifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

void ThreadWake::Signal()
{
    if (m_fd < 0)
        return;
    const std::uint64_t one = 1;
    while (::write(m_fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void ThreadWake::Drain()
{
    std::uint64_t count = 0;
    // One read takes the whole count and resets it.
    while (::read(m_fd, &count, sizeof count) < 0 && errno == EINTR) {
    }
    if (m_onWake)
        m_onWake();
}

} // namespace vx
