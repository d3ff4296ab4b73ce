// The serial port over real pseudo-terminals: the port opens the slave, the test
// plays the device on the master. Also built and run under ThreadSanitizer.

#include "PtyPair.h"
#include "ScriptedUi.h"
#include "links/SerialPort.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kSerialPortWaitMs = 20000;
constexpr tcflag_t kBaudOther = 0010000;   // the kernel's code for a rate without a code of its own

// Collects what the port hands to the parser. When held, the monitor stops in the
// hand-over of the next chunk until Release(), so that the test can make the device
// send or the port queue while the monitor is busy.
class Tap
{
public:
    void Attach(CSerialPort& port)
    {
        port.SetIncomingTap([this](const char* data, qsizetype size) { OnBytes(data, size); });
    }
    void Hold()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_bHold = true;
        m_bHeld = false;
    }
    // Waits until the monitor is stopped in the tap.
    bool WaitHeld()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_cv.wait_for(lock, std::chrono::milliseconds(kSerialPortWaitMs), [this] { return m_bHeld; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_bHold = false;
        m_cv.notify_all();
    }
    QByteArray Bytes() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_bytes;
    }
    int Chunks() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_nChunks;
    }

private:
    void OnBytes(const char* data, qsizetype size)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_bytes.append(data, size);
        ++m_nChunks;
        if (m_bHold) {
            m_bHeld = true;
            m_cv.notify_all();
            m_cv.wait(lock, [this] { return !m_bHold; });
        }
    }

    mutable std::mutex m_lock;
    std::condition_variable m_cv;
    QByteArray m_bytes;
    int m_nChunks = 0;
    bool m_bHold = false;
    bool m_bHeld = false;
};

// The owner window: records each message as the main frame does.
class Owner : public QObject, public ISerialPortEvents
{
public:
    void OnSerialNotification(int message, CSerialPort* port) override
    {
        port->RecordNotification(message);
        messages.append(message);
    }
    QList<int> messages;
};

bool OpenOnPty(CSerialPort& port, const PtyPair& pty, QObject* owner = nullptr,
               int mask = CSerialPort::kDefaultEventMask)
{
    return port.OpenPort(owner, pty.SlavePath(), 9600, 'N', 8, 1, mask, CSerialPort::kDefaultWriteBufferSize);
}

QByteArray Pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

termios MasterSettings(const PtyPair& pty)
{
    termios tio {};
    ::tcgetattr(pty.MasterFd(), &tio);   // a master reports its slave's settings
    return tio;
}

// A port running on a pty, its owner window and its tap (declared so that the port
// goes first and the pty last).
struct RunningPort
{
    PtyPair pty;
    Owner owner;
    Tap tap;
    CSerialPort port;

    bool Start(int mask = CSerialPort::kDefaultEventMask)
    {
        tap.Attach(port);
        return pty.Open() && OpenOnPty(port, pty, &owner, mask) && port.StartPortThread() == 1;
    }
    // The monitor stays in the hand-over of these bytes until tap.Release().
    bool HoldMonitorWith(const QByteArray& bytes)
    {
        tap.Hold();
        return pty.WriteToMaster(bytes) && tap.WaitHeld();
    }
};

} // namespace

class TestSerialPort : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void openConfiguresTheLine_data();
    void openConfiguresTheLine();
    void bytesReachTheParserInOrder();
    void notificationsFollowTheMask();
    void notificationFlags_data();
    void notificationFlags();
    void queuedTextsAreWritten_data();
    void queuedTextsAreWritten();
    void sendingKeepsReceivedBytes();
    void fullQueueDropsTheOldest();
    void suspendedPortDropsWhatArrives();
    void vanishedDeviceClosesThePort();
    void openFailuresLeaveThePortClosed_data();
    void openFailuresLeaveThePortClosed();
    void reopenMovesToTheNewDevice();
    void destroyedReceiversMissPendingNotifications();
};

void TestSerialPort::openConfiguresTheLine_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<char>("parity");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<int>("parityCode");
    QTest::addColumn<uint>("parityFlags");
    QTest::addColumn<uint>("sizeFlag");

    QTest::newRow("9600 N 8 1") << 9600 << 'N' << 8 << 1 << 0 << 0u << uint(CS8);
    QTest::newRow("115200 O 7 2") << 115200 << 'O' << 7 << 2 << 1 << uint(PARENB | PARODD) << uint(CS7);
    QTest::newRow("921600 E 8 1") << 921600 << 'E' << 8 << 1 << 2 << uint(PARENB) << uint(CS8);
    QTest::newRow("300 mark 6 1") << 300 << 'M' << 6 << 1 << 3 << uint(PARENB | PARODD | CMSPAR) << uint(CS6);
    QTest::newRow("2400 space, lower case") << 2400 << 's' << 8 << 2 << 4 << uint(PARENB | CMSPAR) << uint(CS8);
    QTest::newRow("28800 has no code") << 28800 << 'N' << 8 << 1 << 0 << 0u << uint(CS8);
}

void TestSerialPort::openConfiguresTheLine()
{
    QFETCH(int, baud);
    QFETCH(char, parity);
    QFETCH(int, dataBits);
    QFETCH(int, stopBits);
    QFETCH(int, parityCode);
    QFETCH(uint, parityFlags);
    QFETCH(uint, sizeFlag);

    ScriptedUi ui;
    PtyPair pty;
    QVERIFY(pty.Open());
    CSerialPort port;
    SerialDcb fresh;
    port.GetDcb(fresh);
    QCOMPARE(fresh.BaudRate, 9600);
    QCOMPARE(fresh.ByteSize, quint8(8));

    // the pty has no modem lines: raising DTR and RTS fails and the open still succeeds
    QVERIFY(port.OpenPort(nullptr, pty.SlavePath(), baud, parity, dataBits, stopBits, CSerialPort::kDefaultEventMask,
                          CSerialPort::kDefaultWriteBufferSize));
    QVERIFY(port.IsOpen());
    QVERIFY(port.IsConfigured());
    QVERIFY(!port.IsRunning());
    QVERIFY(ui.Lines(vx::OUTPUT_DESIGN).isEmpty());
    QCOMPARE(port.m_strDevicePath, pty.SlavePath());
    QCOMPARE(port.m_nBaudRate, baud);
    QCOMPARE(port.m_cParity, char(QChar::fromLatin1(parity).toUpper().toLatin1()));
    QCOMPARE(port.m_rateStats.Capacity(), 20);

    SerialDcb dcb;
    port.GetDcb(dcb);
    QCOMPARE(dcb.BaudRate, baud);
    QCOMPARE(int(dcb.ByteSize), dataBits);
    QCOMPARE(int(dcb.Parity), parityCode);
    QCOMPARE(int(dcb.StopBits), stopBits == 2 ? 2 : 0);

    // a pty always answers 8 data bits without parity; the other settings stay as asked
    const termios tio = MasterSettings(pty);
    QCOMPARE(uint(tio.c_cflag & (PARODD | CMSPAR)), parityFlags & ~uint(PARENB));
    QVERIFY(uint(tio.c_cflag & CSIZE) == sizeFlag || uint(tio.c_cflag & CSIZE) == uint(CS8));
    QCOMPARE(bool(tio.c_cflag & CSTOPB), stopBits == 2);
    QVERIFY(tio.c_cflag & CREAD);
    QVERIFY(tio.c_cflag & CLOCAL);
    QVERIFY(!(tio.c_cflag & CRTSCTS));
    QCOMPARE(uint(tio.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR)), 0u);
    QCOMPARE(uint(tio.c_lflag & (ICANON | ECHO | ISIG)), 0u);
    QCOMPARE(uint(tio.c_oflag & OPOST), 0u);
    if (baud == 28800)
        QCOMPARE(uint(tio.c_cflag & CBAUD), uint(kBaudOther));
    else if (baud == 115200)
        QCOMPARE(cfgetospeed(&tio), speed_t(B115200));
    else if (baud == 9600)
        QCOMPARE(cfgetospeed(&tio), speed_t(B9600));
}

void TestSerialPort::bytesReachTheParserInOrder()
{
    ScriptedUi ui;
    RunningPort r;
    QVERIFY(r.Start());
    auto& [pty, owner, tap, port] = r;
    QVERIFY(port.IsRunning());
    QVERIFY(port.IsThreadAlive());

    // pieces of every size, some waited for so that the port reads them on their own
    const QByteArray all = Pattern(9000);
    const int pieces[] = {1, 1, 2, 3, 5, 8, 13, 100, 1000, 4096, 4097, 1};
    QByteArray sent;
    int offset = 0;
    int i = 0;
    for (int size : pieces) {
        const QByteArray piece = all.mid(offset, size);
        offset += int(piece.size());
        QVERIFY(pty.WriteToMaster(piece));
        sent += piece;
        if (i++ % 2 == 0)
            QTRY_COMPARE_WITH_TIMEOUT(tap.Bytes().size(), sent.size(), kSerialPortWaitMs);
    }
    QTRY_COMPARE_WITH_TIMEOUT(tap.Bytes().size(), sent.size(), kSerialPortWaitMs);
    QCOMPARE(tap.Bytes(), sent);
    QVERIFY(tap.Chunks() > 1);

    // the owner heard of received characters; the pty shows no CTS
    QTRY_VERIFY_WITH_TIMEOUT(port.GetNotificationFlag(6) == 1, kSerialPortWaitMs);
    QVERIFY(owner.messages.contains(WM_SERIAL_RXCHAR));
    QVERIFY(!owner.messages.contains(WM_SERIAL_CTS));
    QCOMPARE(port.GetNotificationFlag(1), quint8(0));
    QVERIFY(ui.Lines(vx::OUTPUT_DESIGN).isEmpty());
}

void TestSerialPort::notificationsFollowTheMask()
{
    RunningPort r;
    const int every = CSerialPort::EV_RXCHAR | CSerialPort::EV_RXFLAG | CSerialPort::EV_TXEMPTY | CSerialPort::EV_CTS
        | CSerialPort::EV_DSR | CSerialPort::EV_ERR | CSerialPort::EV_RING;
    QVERIFY(r.Start(every));
    auto& [pty, owner, tap, port] = r;
    QVERIFY(pty.WriteToMaster("x"));
    QTRY_VERIFY_WITH_TIMEOUT(!owner.messages.isEmpty(), kSerialPortWaitMs);

    // one event raises every watched kind in a fixed order; CTS and DSR only while the
    // modem shows them, and a pty shows neither
    const QList<int> expected = {WM_SERIAL_RXCHAR, WM_SERIAL_RXFLAG, WM_SERIAL_TXEMPTY, WM_SERIAL_ERR, WM_SERIAL_RING};
    QCOMPARE(owner.messages.mid(0, expected.size()), expected);
    for (int flag : {3, 4, 6, 7, 8})
        QCOMPARE(port.GetNotificationFlag(flag), quint8(1));
    for (int flag : {0, 1, 2, 5, 9})
        QCOMPARE(port.GetNotificationFlag(flag), quint8(0));
}

void TestSerialPort::notificationFlags_data()
{
    QTest::addColumn<int>("message");
    QTest::addColumn<int>("flag");
    QTest::newRow("CTS") << WM_SERIAL_CTS << 1;
    QTest::newRow("DSR has none") << WM_SERIAL_DSR << -1;
    QTest::newRow("line error") << WM_SERIAL_ERR << 3;
    QTest::newRow("ring") << WM_SERIAL_RING << 4;
    QTest::newRow("WM_USER+6 has none") << 0x0400 + 6 << -1;
    QTest::newRow("received character") << WM_SERIAL_RXCHAR << 6;
    QTest::newRow("event character") << WM_SERIAL_RXFLAG << 7;
    QTest::newRow("transmit buffer empty") << WM_SERIAL_TXEMPTY << 8;
    QTest::newRow("WM_USER+29") << WM_SERIAL_EXTRA << 9;
}

void TestSerialPort::notificationFlags()
{
    QFETCH(int, message);
    QFETCH(int, flag);
    QCOMPARE(CSerialPort::NotificationFlagIndex(message), flag);
    CSerialPort port;
    port.RecordNotification(message);
    port.RecordNotification(message);   // nothing clears a flag or counts
    for (int i = 0; i < CSerialPort::kNotificationFlagCount; ++i)
        QCOMPARE(port.GetNotificationFlag(i), quint8(i == flag ? 1 : 0));
}

void TestSerialPort::queuedTextsAreWritten_data()
{
    QTest::addColumn<QList<QByteArray>>("texts");
    QTest::addColumn<bool>("lineFeed");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("one command") << QList<QByteArray>{"RUN"} << true << QByteArray("RUN\n");
    QTest::newRow("two back to back keep their order")
        << QList<QByteArray>{"FIRST", "SECOND"} << true << QByteArray("FIRST\nSECOND\n");
    QTest::newRow("without line feed") << QList<QByteArray>{"AB", "CD"} << false << QByteArray("ABCD");
    QTest::newRow("a zero byte ends the text") << QList<QByteArray>{QByteArray("AB\0CD", 5)} << true << QByteArray("AB\n");
    QTest::newRow("1022 bytes fit") << QList<QByteArray>{Pattern(1022)} << true << Pattern(1022) + '\n';
    QTest::newRow("1023 bytes fit") << QList<QByteArray>{Pattern(1023)} << true << Pattern(1023) + '\n';
    QTest::newRow("2000 bytes are cut") << QList<QByteArray>{Pattern(2000)} << true << Pattern(1023) + '\n';
    QTest::newRow("2000 bytes without line feed") << QList<QByteArray>{Pattern(2000)} << false << Pattern(1024);
}

void TestSerialPort::queuedTextsAreWritten()
{
    QFETCH(QList<QByteArray>, texts);
    QFETCH(bool, lineFeed);
    QFETCH(QByteArray, expected);

    PtyPair pty;
    QVERIFY(pty.Open());
    CSerialPort port;
    QVERIFY(!port.QueueSend(QByteArray("never opened"), true));
    QVERIFY(OpenOnPty(port, pty));
    QCOMPARE(port.StartPortThread(), 1);
    for (const QByteArray& text : texts)
        QVERIFY(port.QueueSend(text, lineFeed));
    const QByteArray got = pty.ReadFromMaster(expected.size(), kSerialPortWaitMs);
    QCOMPARE(got, expected);
    QVERIFY(pty.ReadFromMaster(50).isEmpty());   // and nothing more
}

void TestSerialPort::sendingKeepsReceivedBytes()
{
    RunningPort r;
    QVERIFY(r.Start());
    auto& [pty, owner, tap, port] = r;

    // the monitor is busy with the first bytes while more arrive and a command is queued:
    // the command goes out before the waiting bytes are read, and they must survive it
    QVERIFY(r.HoldMonitorWith("first,"));
    QVERIFY(pty.WriteToMaster("waiting,"));
    QVERIFY(port.QueueSend(QByteArray("CMD"), true));
    tap.Release();
    QCOMPARE(pty.ReadFromMaster(4, kSerialPortWaitMs), QByteArray("CMD\n"));
    QVERIFY(pty.WriteToMaster("after\n"));
    QTRY_COMPARE_WITH_TIMEOUT(tap.Bytes(), QByteArray("first,waiting,after\n"), kSerialPortWaitMs);
}

void TestSerialPort::fullQueueDropsTheOldest()
{
    RunningPort r;
    QVERIFY(r.Start());
    auto& [pty, owner, tap, port] = r;

    QVERIFY(r.HoldMonitorWith("x"));
    const int queued = CSerialPort::kMaxQueuedTexts + 4;
    for (int i = 0; i < queued; ++i)
        QVERIFY(port.QueueSend(QByteArray::number(i), true));
    tap.Release();

    QByteArray expected;
    for (int i = queued - CSerialPort::kMaxQueuedTexts; i < queued; ++i)
        expected += QByteArray::number(i) + '\n';
    QCOMPARE(pty.ReadFromMaster(expected.size(), kSerialPortWaitMs), expected);
    QVERIFY(pty.ReadFromMaster(50).isEmpty());
}

void TestSerialPort::suspendedPortDropsWhatArrives()
{
    RunningPort r;
    QVERIFY(r.Start());
    auto& [pty, owner, tap, port] = r;
    QVERIFY(pty.WriteToMaster("before\n"));
    QTRY_COMPARE_WITH_TIMEOUT(tap.Bytes(), QByteArray("before\n"), kSerialPortWaitMs);

    QCOMPARE(port.SuspendMonitor(), 1);
    QVERIFY(!port.IsRunning());
    QVERIFY(port.IsThreadAlive());
    QVERIFY(port.IsConfigured());   // the panel shows it paused
    QVERIFY(port.QueueSend(QByteArray("HELD"), true));
    QVERIFY(pty.WriteToMaster("while halted\n"));
    QTRY_COMPARE_WITH_TIMEOUT(port.GetDroppedByteCount(), qint64(13), kSerialPortWaitMs);
    QVERIFY(pty.ReadFromMaster(50).isEmpty());   // nothing is written while halted

    QCOMPARE(port.ResumeMonitor(), 1);
    QVERIFY(port.IsRunning());
    QCOMPARE(pty.ReadFromMaster(5, kSerialPortWaitMs), QByteArray("HELD\n"));
    QVERIFY(pty.WriteToMaster("after\n"));
    QTRY_COMPARE_WITH_TIMEOUT(tap.Bytes(), QByteArray("before\nafter\n"), kSerialPortWaitMs);

    // suspending twice or resuming twice changes nothing more
    QCOMPARE(port.SuspendMonitor(), 1);
    QCOMPARE(port.SuspendMonitor(), 1);
    QCOMPARE(port.ResumeMonitor(), 1);
    QCOMPARE(port.ResumeMonitor(), 1);
    QVERIFY(pty.WriteToMaster("again\n"));
    QTRY_COMPARE_WITH_TIMEOUT(tap.Bytes(), QByteArray("before\nafter\nagain\n"), kSerialPortWaitMs);
}

void TestSerialPort::vanishedDeviceClosesThePort()
{
    ScriptedUi ui;
    auto r = std::make_unique<RunningPort>();
    QVERIFY(r->Start());
    PtyPair& pty = r->pty;
    Tap& tap = r->tap;
    CSerialPort* port = &r->port;
    const QString path = pty.SlavePath();

    // the device goes away in the middle of a burst
    QVERIFY(pty.WriteToMaster(Pattern(3000)));
    QTRY_VERIFY_WITH_TIMEOUT(tap.Bytes().size() > 0, kSerialPortWaitMs);
    QVERIFY(pty.WriteToMaster(Pattern(3000)));
    pty.CloseMaster();
    pty.CloseSlave();

    QTRY_VERIFY_WITH_TIMEOUT(!port->IsThreadAlive(), kSerialPortWaitMs);
    QVERIFY(!port->IsOpen());
    QVERIFY(!port->IsConfigured());
    QVERIFY(!port->IsRunning());
    QVERIFY(port->GetFailureText().contains(path));
    const QStringList lines = ui.Lines(vx::OUTPUT_DESIGN);
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines[0].contains(path));
    QVERIFY2(lines[0].contains(QStringLiteral("went away")), qPrintable(lines[0]));

    // the closed port queues nothing, starts no thread, and resuming does not make it run
    QVERIFY(!port->QueueSend(QByteArray("CMD"), true));
    QCOMPARE(port->StartPortThread(), 0);
    QCOMPARE(port->ResumeMonitor(), 1);
    QVERIFY(!port->IsRunning());
    QCOMPARE(ui.Lines(vx::OUTPUT_DESIGN).size(), 1);
    r.reset();   // ends without hanging
}

void TestSerialPort::openFailuresLeaveThePortClosed_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing device") << "missing" << "could not be opened";
    QTest::newRow("not a serial device") << "/dev/null" << "not a serial device";
    QTest::newRow("unknown parity") << "parity" << "parity";
    QTest::newRow("three stop bits") << "stop" << "stop bits";
    QTest::newRow("port in use") << "in use" << "another program";
    QTest::newRow("no permission") << "permission" << "dialout";
}

void TestSerialPort::openFailuresLeaveThePortClosed()
{
    QFETCH(QString, setup);
    QFETCH(QString, reason);

    ScriptedUi ui;
    PtyPair pty;
    QVERIFY(pty.Open());
    QTemporaryDir dir;
    CSerialPort holder;
    QString path = pty.SlavePath();
    char parity = 'N';
    int stopBits = 1;
    if (setup == QLatin1String("missing")) {
        path = dir.filePath(QStringLiteral("ttyMissing0"));
    } else if (setup == QLatin1String("/dev/null")) {
        path = setup;
    } else if (setup == QLatin1String("parity")) {
        parity = 'X';
    } else if (setup == QLatin1String("stop")) {
        stopBits = 3;
    } else if (setup == QLatin1String("in use")) {
        QVERIFY(OpenOnPty(holder, pty));
        ui.Clear();
    } else if (setup == QLatin1String("permission")) {
        if (::geteuid() == 0) {
            QVERIFY(vx::SerialDevice::DescribeError(EACCES).contains(reason));
            QSKIP("root opens any file; only the hint's text was checked");
        }
        path = dir.filePath(QStringLiteral("ttyLocked0"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::Permissions()));
    }

    CSerialPort port;
    QVERIFY(!port.OpenPort(nullptr, path, 9600, parity, 8, stopBits));
    QVERIFY(!port.IsOpen());
    QVERIFY(!port.IsConfigured());
    QCOMPARE(port.StartPortThread(), 0);
    QVERIFY(!port.IsThreadAlive());
    QVERIFY(!port.IsRunning());
    QVERIFY(!port.QueueSend(QByteArray("CMD"), true));
    QCOMPARE(port.m_strDevicePath, path);   // kept for the project

    const QStringList lines = ui.Lines(vx::OUTPUT_DESIGN);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(path), qPrintable(lines[0]));
    QVERIFY2(lines[0].contains(reason), qPrintable(lines[0]));
    QCOMPARE(port.GetFailureText(), lines[0]);

    if (setup == QLatin1String("in use")) {
        // the first port is unharmed and the device is free again once it closes
        QVERIFY(holder.IsOpen());
        holder.ClosePort();
        QVERIFY(OpenOnPty(port, pty));
        QVERIFY(port.GetFailureText().isEmpty());
    }
}

void TestSerialPort::reopenMovesToTheNewDevice()
{
    PtyPair first;
    PtyPair second;
    QVERIFY(first.Open());
    QVERIFY(second.Open());
    Tap tap;   // outlives the port, whose monitor hands bytes to it until the port goes
    CSerialPort port;
    tap.Attach(port);
    QVERIFY(OpenOnPty(port, first));
    QCOMPARE(port.StartPortThread(), 1);
    QVERIFY(first.WriteToMaster("one\n"));
    QTRY_COMPARE_WITH_TIMEOUT(tap.Bytes(), QByteArray("one\n"), kSerialPortWaitMs);

    // reopening ends the monitor; the caller starts a new one
    QVERIFY(port.OpenPort(nullptr, second.SlavePath(), 19200, 'E', 7, 1));
    QVERIFY(!port.IsThreadAlive());
    QCOMPARE(port.StartPortThread(), 1);
    QVERIFY(second.WriteToMaster("two\n"));
    QTRY_COMPARE_WITH_TIMEOUT(tap.Bytes(), QByteArray("one\ntwo\n"), kSerialPortWaitMs);
    QVERIFY(port.QueueSend(QByteArray("CMD"), true));
    QCOMPARE(second.ReadFromMaster(4, kSerialPortWaitMs), QByteArray("CMD\n"));
    QVERIFY(first.ReadFromMaster(50).isEmpty());

    // the first device is free again
    CSerialPort other;
    QVERIFY(OpenOnPty(other, first));
}

void TestSerialPort::destroyedReceiversMissPendingNotifications()
{
    // the port goes while a call to its owner is queued
    auto r = std::make_unique<RunningPort>();
    QVERIFY(r->Start());
    QVERIFY(r->HoldMonitorWith("x"));   // the notification is posted before the hand-over
    r->tap.Release();
    r.reset();
    QCoreApplication::sendPostedEvents();

    // the owner goes while a call to it is queued; the port goes on
    RunningPort s;
    QVERIFY(s.Start());
    auto* owner = new Owner;
    QVERIFY(s.port.OpenPort(owner, s.pty.SlavePath(), 9600, 'N', 8, 1));
    QCOMPARE(s.port.StartPortThread(), 1);
    QVERIFY(s.HoldMonitorWith("y"));
    s.tap.Release();
    delete owner;
    QCoreApplication::sendPostedEvents();
    QVERIFY(s.pty.WriteToMaster("z"));
    QTRY_COMPARE_WITH_TIMEOUT(s.tap.Bytes(), QByteArray("yz"), kSerialPortWaitMs);
}

QTEST_GUILESS_MAIN(TestSerialPort)
#include "tst_thread_serialport.moc"
