/*
 * Drives the master end of a pseudo-terminal whose slave path can be opened like a serial port.
 * Open comes first and drops any earlier pair; reads and writes then use the non-blocking master,
 * with poll doing the waiting. A descriptor of -1 marks a closed end, so either Close method can
 * be called repeatedly.
 */
#include "PtyPair.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyPair::~PtyPair()
{
    CloseMaster();
    CloseSlave();
}

bool PtyPair::Open()
{
    CloseMaster();
    CloseSlave();
    termios raw {};
    cfmakeraw(&raw);
    cfsetispeed(&raw, B9600);
    cfsetospeed(&raw, B9600);
    char name[PATH_MAX] = {};
    // Passing raw here sets up the slave as it is created, so no byte is echoed or translated even
    // before the port is configured.
    if (::openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
        m_master = m_slave = -1;
        return false;
    }
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_slavePath = QString::fromLocal8Bit(name);
    return true;
}

bool PtyPair::WriteToMaster(const QByteArray& data)
{
    qsizetype done = 0;
    // A write may take only part of the data: if 4096 of 10000 bytes go in, the next starts at
    // offset 4096 with 5904 left. Empty data succeeds even with the master closed.
    while (done < data.size()) {
        if (m_master < 0)
            return false;
        const ssize_t n = ::write(m_master, data.constData() + done, size_t(data.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Room appears when the slave side reads. Each wait has its own five seconds, and a
            // false return can leave earlier bytes delivered.
            pollfd p = {m_master, POLLOUT, 0};
            if (::poll(&p, 1, 5000) <= 0)
                return false;
            continue;
        }
        return false;
    }
    return true;
}

QByteArray PtyPair::ReadFromMaster(qsizetype count, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    QByteArray out;
    char buf[4096];
    while (m_master >= 0 && out.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p = {m_master, POLLIN, 0};
        // Past the deadline the timeout is 0, which still picks up bytes already waiting.
        const int ready = ::poll(&p, 1, left > 0 ? int(left) : 0);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            // The whole chunk is kept, so a count of 1 can return up to 4096 bytes.
            out.append(buf, n);
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        break;   // EIO: no slave is open any more
    }
    return out;
}

QByteArray PtyPair::ReadFromMaster(int timeoutMs)
{
    QByteArray out = ReadFromMaster(1, timeoutMs);
    if (!out.isEmpty())
        out += ReadFromMaster(qsizetype(1) << 30, 0);   // and whatever is already there
    return out;
}

void PtyPair::CloseMaster()
{
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

void PtyPair::CloseSlave()
{
    if (m_slave >= 0)
        ::close(m_slave);
    m_slave = -1;
}
