#include "platform/UdpSocket.h"

#include <QFile>
#include <QtTest>
#include <atomic>
#include <memory>
#include <vector>
#include <cerrno>
#include <poll.h>
#include <thread>

using vx::UdpSocket;

// poll() calls made by this thread: the sockets' waits are counted here.
static thread_local int t_polls = 0;

extern "C" int poll(pollfd* fds, nfds_t count, int timeoutMs)
{
    ++t_polls;
    timespec ts {timeoutMs / 1000, long(timeoutMs % 1000) * 1000000L};
    return ::ppoll(fds, count, timeoutMs < 0 ? nullptr : &ts, nullptr);
}

using RecvStatus = vx::UdpSocket::RecvStatus;

namespace {
constexpr quint32 Loopback = 0x7F000001;
constexpr int UdpSocketPatience = 10000;   // ms; only ever waited in full when something is broken

// The bytes queued for the loopback socket bound to this port, as the system counts them.
qint64 QueuedBytes(quint16 port)
{
    QFile table(QStringLiteral("/proc/net/udp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray local = "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> columns = line.simplified().split(' ');
        if (columns.size() > 4 && columns[1] == local)
            return columns[4].split(':').value(1).toLongLong(nullptr, 16);
    }
    return -1;
}

bool OpenBound(UdpSocket& s, quint16 port = 0)
{
    return s.Open() && s.Bind(port, Loopback) && s.LocalPort() != 0;
}
} // namespace

class TestUdpSocket : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sendAndReceiveOverLoopback();
    void emptyDatagram();
    void queuedDatagramsAreReadWithoutWaiting();
    void receiveTimesOut();
    void wakeEndsABlockedReceive();
    void wakeBeforeReceiveIsNotLost();
    void longDatagramIsCutToTheBuffer();
    void portInUseIsDetected();
    void anyFreePortIsNeverShared();
    void failuresReportTheirError();
    void receiveBufferGoesToTheSystemCap();
};

void TestUdpSocket::sendAndReceiveOverLoopback()
{
    UdpSocket rx, tx;
    QVERIFY(OpenBound(rx));
    QVERIFY(rx.SetReuseAddress());
    QVERIFY(OpenBound(tx));
    QCOMPARE(tx.SendTo("hello", 5, Loopback, rx.LocalPort()), 5);
    QCOMPARE(tx.SendTo(QByteArray("second"), QHostAddress(QHostAddress::LocalHost), rx.LocalPort()), 6);

    char buf[64] = {};
    UdpSocket::Datagram d;
    QCOMPARE(rx.Receive(buf, sizeof buf, d, UdpSocketPatience), RecvStatus::Datagram);
    QCOMPARE(QByteArray(buf, d.size), QByteArray("hello"));
    QVERIFY(!d.truncated);
    QCOMPARE(d.fromAddress, Loopback);
    QCOMPARE(d.fromPort, tx.LocalPort());
    QCOMPARE(d.From(), QHostAddress(QHostAddress::LocalHost));
    QCOMPARE(rx.Receive(buf, sizeof buf, d, UdpSocketPatience), RecvStatus::Datagram);
    QCOMPARE(QByteArray(buf, d.size), QByteArray("second"));

    // an unbound sender gets an ephemeral port on its first send
    UdpSocket anon;
    QVERIFY(anon.Open());
    QCOMPARE(anon.LocalPort(), quint16(0));
    QCOMPARE(anon.SendTo("x", 1, Loopback, rx.LocalPort()), 1);
    QCOMPARE(rx.Receive(buf, sizeof buf, d, UdpSocketPatience), RecvStatus::Datagram);
    QCOMPARE(d.fromPort, anon.LocalPort());
    QVERIFY(d.fromPort != 0);
}

void TestUdpSocket::emptyDatagram()
{
    UdpSocket rx, tx;
    QVERIFY(OpenBound(rx));
    QVERIFY(tx.Open());
    QCOMPARE(tx.SendTo("", 0, Loopback, rx.LocalPort()), 0);
    char buf[8];
    UdpSocket::Datagram d;
    d.size = 99;
    QCOMPARE(rx.Receive(buf, sizeof buf, d, UdpSocketPatience), RecvStatus::Datagram);
    QCOMPARE(d.size, 0);
    QVERIFY(!d.truncated);
}

void TestUdpSocket::queuedDatagramsAreReadWithoutWaiting()
{
    UdpSocket rx, tx;
    QVERIFY(OpenBound(rx));
    QVERIFY(tx.Open());
    constexpr int Count = 20;
    QCOMPARE(tx.SendTo("row", 3, Loopback, rx.LocalPort()), 3);
    QTRY_VERIFY_WITH_TIMEOUT(QueuedBytes(rx.LocalPort()) > 0, UdpSocketPatience);
    const qint64 one = QueuedBytes(rx.LocalPort());
    for (int i = 1; i < Count; ++i)
        QCOMPARE(tx.SendTo("row", 3, Loopback, rx.LocalPort()), 3);
    QTRY_COMPARE_WITH_TIMEOUT(QueuedBytes(rx.LocalPort()), Count * one, UdpSocketPatience);

    // a wait only when the socket is empty, and one call for a batch: one poll per
    // datagram would halve a receiver's rate
    t_polls = 0;
    char buf[8];
    UdpSocket::Datagram d;
    char slots[16][8];
    char* buffers[16];
    for (int i = 0; i < 16; ++i)
        buffers[i] = slots[i];
    UdpSocket::Datagram infos[16];
    int received = 0;
    QCOMPARE(rx.ReceiveMany(buffers, 8, infos, 16, received, UdpSocketPatience), RecvStatus::Datagram);
    QCOMPARE(received, 16);
    for (int i = 16; i < Count; ++i)
        QCOMPARE(rx.Receive(buf, sizeof buf, d, UdpSocketPatience), RecvStatus::Datagram);
    QCOMPARE(t_polls, 0);
    QCOMPARE(QByteArray(slots[15], infos[15].size), QByteArray("row"));
    QCOMPARE(infos[15].fromPort, tx.LocalPort());
    QCOMPARE(rx.Receive(buf, sizeof buf, d, 30), RecvStatus::Timeout);
    QCOMPARE(t_polls, 1);
    // a look that may not wait needs no poll: a drain's last read costs one call
    QCOMPARE(rx.Receive(buf, sizeof buf, d, 0), RecvStatus::Timeout);
    QCOMPARE(t_polls, 1);

    // a wake-up still comes first, however many datagrams wait
    QCOMPARE(tx.SendTo("row", 3, Loopback, rx.LocalPort()), 3);
    rx.Wake();
    QCOMPARE(rx.Receive(buf, sizeof buf, d, UdpSocketPatience), RecvStatus::Woken);
    QCOMPARE(rx.Receive(buf, sizeof buf, d, UdpSocketPatience), RecvStatus::Datagram);

    // each datagram of a batch in its own slot, a long one cut to it
    QCOMPARE(tx.SendTo("one", 3, Loopback, rx.LocalPort()), 3);
    QCOMPARE(tx.SendTo("much too long", 13, Loopback, rx.LocalPort()), 13);
    QCOMPARE(tx.SendTo("", 0, Loopback, rx.LocalPort()), 0);
    QList<QPair<QByteArray, bool>> got;
    while (got.size() < 3) {
        QCOMPARE(rx.ReceiveMany(buffers, 8, infos, 16, received, UdpSocketPatience), RecvStatus::Datagram);
        for (int i = 0; i < received; ++i)
            got.append({QByteArray(slots[i], infos[i].size), infos[i].truncated});
    }
    const QList<QPair<QByteArray, bool>> expected{{"one", false}, {"much too", true}, {"", false}};
    QCOMPARE(got, expected);
}

void TestUdpSocket::receiveTimesOut()
{
    UdpSocket rx;
    QVERIFY(OpenBound(rx));
    char buf[8];
    UdpSocket::Datagram d;
    QCOMPARE(rx.Receive(buf, sizeof buf, d, 0), RecvStatus::Timeout);
    QCOMPARE(rx.Receive(buf, sizeof buf, d, 30), RecvStatus::Timeout);
}

void TestUdpSocket::wakeEndsABlockedReceive()
{
    UdpSocket rx;
    QVERIFY(OpenBound(rx));
    std::atomic<bool> entered{false};
    std::atomic<int> result{-1};
    std::thread receiver([&] {
        char buf[8];
        UdpSocket::Datagram d;
        entered = true;
        result = int(rx.Receive(buf, sizeof buf, d));   // no time-out
    });
    // (a check that fails returns with the receiver ended by a datagram and joined)
    auto ended = qScopeGuard([&] {
        UdpSocket poke;
        if (poke.Open())
            poke.SendTo("end", 3, Loopback, rx.LocalPort());
        receiver.join();
    });
    QTRY_VERIFY_WITH_TIMEOUT(entered.load(), UdpSocketPatience);
    rx.Wake();
    QTRY_COMPARE_WITH_TIMEOUT(result.load(), int(RecvStatus::Woken), UdpSocketPatience);
    ended.dismiss();
    receiver.join();

    // the socket still works afterwards, and the wake was used up
    UdpSocket tx;
    QVERIFY(tx.Open());
    QCOMPARE(tx.SendTo("after", 5, Loopback, rx.LocalPort()), 5);
    char buf[8];
    UdpSocket::Datagram d;
    QCOMPARE(rx.Receive(buf, sizeof buf, d, UdpSocketPatience), RecvStatus::Datagram);
    QCOMPARE(QByteArray(buf, d.size), QByteArray("after"));
}

void TestUdpSocket::wakeBeforeReceiveIsNotLost()
{
    UdpSocket rx;
    QVERIFY(OpenBound(rx));
    rx.Wake();
    rx.Wake();   // wakes do not pile up
    char buf[8];
    UdpSocket::Datagram d;
    QCOMPARE(rx.Receive(buf, sizeof buf, d, UdpSocketPatience), RecvStatus::Woken);
    QCOMPARE(rx.Receive(buf, sizeof buf, d, 0), RecvStatus::Timeout);
}

void TestUdpSocket::longDatagramIsCutToTheBuffer()
{
    UdpSocket rx, tx;
    QVERIFY(OpenBound(rx));
    QVERIFY(tx.Open());
    QByteArray big(20000, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char('a' + i % 26);
    QCOMPARE(tx.SendTo(big, QHostAddress(Loopback), rx.LocalPort()), big.size());
    QCOMPARE(tx.SendTo("next", 4, Loopback, rx.LocalPort()), 4);

    QByteArray buf(110, '#');   // capacity 100, then a guard
    UdpSocket::Datagram d;
    QCOMPARE(rx.Receive(buf.data(), 100, d, UdpSocketPatience), RecvStatus::Datagram);
    QCOMPARE(d.size, 100);
    QVERIFY(d.truncated);
    QCOMPARE(buf.left(100), big.left(100));
    QCOMPARE(buf.mid(100), QByteArray(10, '#'));
    // the rest of the long one is gone; the next datagram comes whole
    QCOMPARE(rx.Receive(buf.data(), 100, d, UdpSocketPatience), RecvStatus::Datagram);
    QCOMPARE(QByteArray(buf.constData(), d.size), QByteArray("next"));
    QVERIFY(!d.truncated);
}

void TestUdpSocket::portInUseIsDetected()
{
    UdpSocket holder;
    QVERIFY(holder.Open());
    QVERIFY(holder.SetReuseAddress());
    QVERIFY(holder.Bind(0));
    const quint16 port = holder.LocalPort();
    QVERIFY(port != 0);
    QVERIFY(!UdpSocket::IsUdpPortFree(port));
    QVERIFY(!UdpSocket::IsUdpPortFree(port, Loopback));

    UdpSocket second;
    QVERIFY(second.Open());
    QVERIFY(!second.Bind(port));
    QCOMPARE(second.LastError(), EADDRINUSE);

    holder.Close();
    QVERIFY(!holder.IsOpen());
    QVERIFY(UdpSocket::IsUdpPortFree(port));
    QVERIFY(second.Bind(QHostAddress(QHostAddress::Any), port));
    QCOMPARE(second.LocalPort(), port);
}

void TestUdpSocket::anyFreePortIsNeverShared()
{
    // Reusing sockets asking for any free port: the system would hand some of them a port
    // another one holds (hundreds of times in a few thousand), and they would then read
    // each other's datagrams.
    constexpr int kSockets = 800;
    std::vector<std::unique_ptr<UdpSocket>> sockets;
    QSet<quint16> ports;
    for (int i = 0; i < kSockets; ++i) {
        auto s = std::make_unique<UdpSocket>();
        QVERIFY(s->Open());
        QVERIFY(s->SetReuseAddress());
        QVERIFY(s->Bind(0, i % 2 ? Loopback : 0));
        const quint16 port = s->LocalPort();
        QVERIFY2(!ports.contains(port), qPrintable(QString("port %1 handed out twice").arg(port)));
        ports.insert(port);
        sockets.push_back(std::move(s));
    }
    // nor is such a port shared later with a reusing socket that asks for it by number
    for (const quint32 address : {quint32(0), Loopback}) {
        UdpSocket second;
        QVERIFY(second.Open());
        QVERIFY(second.SetReuseAddress());
        QVERIFY(!second.Bind(sockets[address ? 1 : 0]->LocalPort(), address));
        QCOMPARE(second.LastError(), EADDRINUSE);
    }
}

void TestUdpSocket::failuresReportTheirError()
{
    UdpSocket closed;
    QCOMPARE(closed.SendTo("x", 1, Loopback, 9), -1);
    QCOMPARE(closed.LastError(), EBADF);
    char buf[4];
    UdpSocket::Datagram d;
    QCOMPARE(closed.Receive(buf, sizeof buf, d, 0), RecvStatus::Error);
    closed.Wake();   // harmless on a closed socket
    QCOMPARE(closed.LocalPort(), quint16(0));

    UdpSocket s;
    QVERIFY(s.Open());
    QVERIFY(!s.Bind(0, 0xC0000201));   // 192.0.2.1 (documentation range) is no local address
    QCOMPARE(s.LastError(), EADDRNOTAVAIL);
    QVERIFY(!s.Bind(QHostAddress(QStringLiteral("2001:db8::1")), 0));   // no IPv4 form
    QCOMPARE(s.LastError(), EAFNOSUPPORT);
    QCOMPARE(s.SendTo(QByteArray("x"), QHostAddress(), 9), -1);
}

// A receive buffer beyond the system's cap for ordinary programs is granted at least up
// to that cap (the system counts double what is asked), and past it where the program
// may administer the network.
void TestUdpSocket::receiveBufferGoesToTheSystemCap()
{
    QFile capFile(QStringLiteral("/proc/sys/net/core/rmem_max"));
    if (!capFile.open(QIODevice::ReadOnly))
        QSKIP("the system's cap cannot be read");
    const qint64 cap = capFile.readAll().trimmed().toLongLong();
    const int asked = int(qMin<qint64>(2 * cap + 4096, 64 * 1024 * 1024));
    UdpSocket rx;
    QVERIFY(rx.Open());
    const int granted = rx.SetReceiveBufferSize(asked);
    QVERIFY2(granted >= 2 * qMin<qint64>(asked, cap), qPrintable(QString::number(granted)));
}

QTEST_GUILESS_MAIN(TestUdpSocket)
#include "tst_udpsocket.moc"
