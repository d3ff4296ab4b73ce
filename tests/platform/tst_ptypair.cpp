/*
 * Checks the pseudo-terminal pair that stands in for a serial device: the test holds the master
 * end through PtyPair and opens the slave path itself, as a program would open a port. One test
 * sends bytes both ways and expects them unchanged and without echo; the other closes the master
 * and expects the slave to see a hang-up.
 */
#include "PtyPair.h"

#include <QFileInfo>
#include <QtTest>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {
// Milliseconds, and a limit for each single wait: ReadFd() starts it afresh whenever bytes arrive.
constexpr int PtyPairPatience = 10000;

// Reads from a descriptor until count bytes arrived or the patience ran out.
QByteArray ReadFd(int fd, qsizetype count)
{
    QByteArray out;
    char buf[256];
    while (out.size() < count) {
        pollfd p = {fd, POLLIN, 0};
        if (::poll(&p, 1, PtyPairPatience) <= 0)
            break;
        // Data may come in pieces, hence the loop. The last read can also bring more than count;
        // callers compare the whole result, so surplus bytes fail the test as well.
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        out.append(buf, n);
    }
    return out;
}
} // namespace

class TestPtyPair : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bytesPassBothWaysUnchanged();
    void closingTheMasterHangsUpTheSlave();
};

void TestPtyPair::bytesPassBothWaysUnchanged()
{
    PtyPair pty;
    QVERIFY(pty.Open());
    QVERIFY(pty.MasterFd() >= 0);
    QVERIFY(QFileInfo::exists(pty.SlavePath()));
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    const int port = ::open(pty.SlavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    QVERIFY(port >= 0);

    // raw: carriage returns, line feeds and high bytes pass as they are, nothing echoes
    const QByteArray device("$S1,1.5\r\n\x01\xFF\n", 12);
    QVERIFY(pty.WriteToMaster(device));
    QCOMPARE(ReadFd(port, device.size()), device);
    // An empty result shows the slave side didn't echo the device's bytes back to the master.
    QCOMPARE(pty.ReadFromMaster(0), QByteArray());

    const QByteArray command("CMD,7\r\n");
    QCOMPARE(::write(port, command.constData(), size_t(command.size())), ssize_t(command.size()));
    QCOMPARE(pty.ReadFromMaster(command.size(), PtyPairPatience), command);
    QCOMPARE(pty.ReadFromMaster(20), QByteArray());   // nothing more came

    QCOMPARE(::write(port, "abc", 3), ssize_t(3));
    // With one argument the number is the waiting time, not a count, so this may return after the
    // first byte or two; the call below asks for exactly what is lacking.
    QByteArray got = pty.ReadFromMaster(PtyPairPatience);
    if (got.size() < 3)
        got += pty.ReadFromMaster(3 - got.size(), PtyPairPatience);
    QCOMPARE(got, QByteArray("abc"));
    ::close(port);
}

void TestPtyPair::closingTheMasterHangsUpTheSlave()
{
    PtyPair pty;
    QVERIFY(pty.Open());
    const int port = ::open(pty.SlavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    QVERIFY(port >= 0);
    pty.CloseMaster();
    QVERIFY(!pty.IsOpen());
    QVERIFY(!pty.WriteToMaster("x"));
    QCOMPARE(pty.ReadFromMaster(1, 10), QByteArray());

    pollfd p = {port, POLLIN, 0};
    // poll reports POLLHUP and POLLERR without being asked, so requesting POLLIN is enough.
    QCOMPARE(::poll(&p, 1, PtyPairPatience), 1);
    QVERIFY(p.revents & (POLLHUP | POLLERR));
    char c;
    const ssize_t n = ::read(port, &c, 1);
    // After a hang-up a read may end either as end of file or with EIO; both are accepted.
    QVERIFY(n == 0 || (n < 0 && errno == EIO));
    ::close(port);
}

QTEST_GUILESS_MAIN(TestPtyPair)
#include "tst_ptypair.moc"
