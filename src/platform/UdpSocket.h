#pragma once
// IPv4 UDP socket for worker threads: blocking receive with an optional time-out
// that another thread can end with Wake(). No Qt event loop involved.
//
// Threads: one thread receives; any thread may send or call Wake(). Close() and
// Open() only when no other thread is using the socket (wake the receiver and
// join it first).

#include "platform/WakeablePoll.h"

#include <QHostAddress>
#include <QtGlobal>
#include <atomic>

namespace vx {

class UdpSocket
{
public:
    enum class RecvStatus { Datagram, Timeout, Woken, Error };

    struct Datagram
    {
        qint64 size = 0;           // bytes placed in the buffer
        bool truncated = false;    // the datagram was longer than the buffer; the rest is lost
        quint32 fromAddress = 0;   // sender, host byte order
        quint16 fromPort = 0;
        QHostAddress From() const { return QHostAddress(fromAddress); }
    };

    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Creates the socket (closing an open one first).
    bool Open();
    bool IsOpen() const { return m_fd >= 0; }
    // The socket's descriptor (-1 when closed), for an event-loop notifier on the
    // thread that owns the socket. Do not read or close through it behind Receive.
    int Descriptor() const { return m_fd; }
    bool SetReuseAddress(bool on = true);
    // Asks for a receive buffer of this many bytes (the system may cap it), so that a
    // burst is kept while the receiving thread is busy. The size granted, or -1.
    int SetReceiveBufferSize(int bytes);
    // Binds to address:port (host byte order; 0 = any local address, port 0 = any free port).
    bool Bind(quint16 port, quint32 address = 0);
    bool Bind(const QHostAddress& address, quint16 port);
    // The bound port (the one the system chose for port 0); 0 when not bound.
    quint16 LocalPort() const;

    // Returns the bytes sent, or -1 (see LastError()).
    qint64 SendTo(const char* data, qint64 size, quint32 address, quint16 port);
    qint64 SendTo(const QByteArray& data, const QHostAddress& address, quint16 port);

    // Takes one datagram, waiting only when none is queued; timeoutMs < 0 waits for
    // ever, 0 not at all (Timeout at once when none is queued, without a poll). A Wake() made before the call is not lost: the call returns Woken at once.
    RecvStatus Receive(char* buffer, qint64 capacity, Datagram& info, int timeoutMs = -1);
    // As Receive, but takes up to count (at most kMaxBatch) queued datagrams in one
    // system call: datagram i goes to buffers[i] (capacity bytes each) and infos[i];
    // received tells how many came (at least one when the status is Datagram).
    static constexpr int kMaxBatch = 32;
    RecvStatus ReceiveMany(char* const* buffers, qint64 capacity, Datagram* infos, int count, int& received,
                           int timeoutMs = -1);
    // Ends a Receive that waits (or the next one); any thread.
    void Wake();

    void Close();
    // errno of the last failed call.
    int LastError() const { return m_lastError.load(); }

    // Whether a UDP socket could bind to the port now (nobody else holds it).
    static bool IsUdpPortFree(quint16 port, quint32 address = 0);

private:
    bool Fail();

    int m_fd = -1;
    WakeablePoll m_wake;
    std::atomic<int> m_lastError{0};
};

} // namespace vx
