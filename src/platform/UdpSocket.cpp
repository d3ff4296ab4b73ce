#include "platform/UdpSocket.h"

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vx {
namespace {

sockaddr_in MakeAddress(quint32 address, quint16 port)
{
    sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(address);
    return sa;
}

quint32 ToIPv4(const QHostAddress& address)
{
    bool ok = false;
    const quint32 v = address.toIPv4Address(&ok);
    if (ok)
        return v;
    // the "any" and "localhost" forms of both families
    if (address == QHostAddress::Any || address == QHostAddress::AnyIPv6)
        return INADDR_ANY;
    if (address.isLoopback())
        return INADDR_LOOPBACK;
    return INADDR_NONE;
}

} // namespace

UdpSocket::~UdpSocket()
{
    Close();
}

bool UdpSocket::Fail()
{
    m_lastError = errno;
    return false;
}

bool UdpSocket::Open()
{
    Close();
    if (!m_wake.IsValid()) {
        m_lastError = EMFILE;
        return false;
    }
    m_wake.Clear();   // wake-ups meant for a previous socket
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return Fail();
    return true;
}

bool UdpSocket::SetReuseAddress(bool on)
{
    const int value = on ? 1 : 0;
    if (::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &value, sizeof value) != 0)
        return Fail();
    return true;
}

int UdpSocket::SetReceiveBufferSize(int bytes)
{
    const int value = qMax(0, bytes);
    int granted = 0;
    socklen_t len = sizeof granted;
    if (::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &value, sizeof value) != 0
        || ::getsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &granted, &len) != 0) {
        Fail();
        return -1;
    }
    // The system caps the size for ordinary programs (net.core.rmem_max); one allowed to
    // administer the network may go past the cap. Refused: the capped size stays.
    if (granted / 2 < value && ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUFFORCE, &value, sizeof value) == 0)
        ::getsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &granted, &len);
    return granted;
}

bool UdpSocket::Bind(quint16 port, quint32 address)
{
    // With address reuse on, the system may hand out as "any free port" one that another
    // reusing socket holds, and the two then share its datagrams. Port 0 asks for a
    // port of our own: reuse is turned off for it, so nobody shares it later either.
    if (port == 0 && !SetReuseAddress(false))
        return false;
    const sockaddr_in sa = MakeAddress(address, port);
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0)
        return Fail();
    return true;
}

bool UdpSocket::Bind(const QHostAddress& address, quint16 port)
{
    const quint32 v = ToIPv4(address);
    if (v == INADDR_NONE && address != QHostAddress(QHostAddress::Broadcast)) {
        m_lastError = EAFNOSUPPORT;
        return false;
    }
    return Bind(port, v);
}

quint16 UdpSocket::LocalPort() const
{
    sockaddr_in sa {};
    socklen_t len = sizeof sa;
    if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0 || sa.sin_family != AF_INET)
        return 0;
    return ntohs(sa.sin_port);
}

qint64 UdpSocket::SendTo(const char* data, qint64 size, quint32 address, quint16 port)
{
    if (size < 0) {
        m_lastError = EINVAL;
        return -1;
    }
    const sockaddr_in sa = MakeAddress(address, port);
    for (;;) {
        const ssize_t n = ::sendto(m_fd, data, size_t(size), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
        if (n >= 0)
            return n;
        if (errno != EINTR) {
            m_lastError = errno;
            return -1;
        }
    }
}

qint64 UdpSocket::SendTo(const QByteArray& data, const QHostAddress& address, quint16 port)
{
    const quint32 v = ToIPv4(address);
    if (v == INADDR_NONE && address != QHostAddress(QHostAddress::Broadcast)) {
        m_lastError = EAFNOSUPPORT;
        return -1;
    }
    return SendTo(data.constData(), data.size(), v, port);
}

UdpSocket::RecvStatus UdpSocket::Receive(char* buffer, qint64 capacity, Datagram& info, int timeoutMs)
{
    int received = 0;
    info = Datagram();
    return ReceiveMany(&buffer, capacity, &info, 1, received, timeoutMs);
}

UdpSocket::RecvStatus UdpSocket::ReceiveMany(char* const* buffers, qint64 capacity, Datagram* infos, int count,
                                             int& received, int timeoutMs)
{
    received = 0;
    if (m_fd < 0 || !m_wake.IsValid() || capacity < 0 || count < 1) {
        m_lastError = EBADF;
        return RecvStatus::Error;
    }
    if (m_wake.TakeWake())
        return RecvStatus::Woken;
    count = qMin(count, kMaxBatch);
    sockaddr_in from[kMaxBatch];
    iovec iov[kMaxBatch];
    mmsghdr messages[kMaxBatch];
    for (int i = 0; i < count; ++i) {
        iov[i] = {buffers[i], size_t(capacity)};
        messages[i] = {};
        messages[i].msg_hdr.msg_name = &from[i];
        messages[i].msg_hdr.msg_namelen = sizeof from[i];
        messages[i].msg_hdr.msg_iov = &iov[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }
    // Datagrams already queued are read at once: the wait (one more system call)
    // comes only when the socket is empty.
    std::optional<Deadline> deadline;
    for (;;) {
        // MSG_TRUNC: a datagram longer than its buffer is recognised
        const int n = ::recvmmsg(m_fd, messages, unsigned(count), MSG_DONTWAIT | MSG_TRUNC, nullptr);
        if (n > 0) {
            for (int i = 0; i < n; ++i) {
                const msghdr& h = messages[i].msg_hdr;
                Datagram& info = infos[i];
                info.truncated = (h.msg_flags & MSG_TRUNC) || qint64(messages[i].msg_len) > capacity;
                info.size = qMin(qint64(messages[i].msg_len), capacity);
                info.fromAddress = ntohl(from[i].sin_addr.s_addr);
                info.fromPort = ntohs(from[i].sin_port);
            }
            received = n;
            return RecvStatus::Datagram;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            // a pending error (an ICMP "port unreachable" after a send) comes back here
            m_lastError = errno;
            return RecvStatus::Error;
        }
        if (timeoutMs == 0)
            return RecvStatus::Timeout;   // a drain's next look: nothing more is queued
        if (!deadline)
            deadline.emplace(timeoutMs);
        short revents = 0;
        int error = 0;
        switch (m_wake.Wait(m_fd, POLLIN, *deadline, revents, error)) {
        case WakeablePoll::Status::Error:
            m_lastError = error;
            return RecvStatus::Error;
        case WakeablePoll::Status::Woken:
            return RecvStatus::Woken;
        case WakeablePoll::Status::Timeout:
            return RecvStatus::Timeout;
        case WakeablePoll::Status::Ready:
            break;
        }
        if (revents & (POLLERR | POLLNVAL)) {
            int err = 0;
            socklen_t len = sizeof err;
            ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &len);
            m_lastError = err ? err : EIO;
            return RecvStatus::Error;
        }
    }
}

void UdpSocket::Wake()
{
    m_wake.Wake();
}

void UdpSocket::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool UdpSocket::IsUdpPortFree(quint16 port, quint32 address)
{
    UdpSocket probe;
    return probe.Open() && probe.Bind(port, address);
}

} // namespace vx
