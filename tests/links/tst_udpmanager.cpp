/*
 * Runs the link manager over real loopback sockets and checks what it sends, what it accepts and
 * how it measures the message rate. A Link joins a manager to a companion socket on ephemeral
 * ports; Open must succeed before either side is used. Arriving datagrams reach the tests through
 * the notifier's handler, which runs while the event loop turns, so results are awaited with the
 * QTRY macros and not read directly after a send. The data functions give exact bytes with the
 * outcome for each, and the rate test replaces the system clock by a manual one.
 */
#include "ClockScope.h"
#include "LinkTesting.h"
#include "links/UDPManager.h"
#include "platform/Clock.h"
#include "platform/UdpSocket.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <thread>

namespace {
using linktest::Loopback;
using linktest::OtherLoopback;
using linktest::Sentence;
constexpr int UdpManagerPatience = 10000;   // ms; only ever waited in full when something is broken

// The outcome of one ReceiveLinkMessage call. Rejected datagrams are stored too, with ok false, so
// the length of the list counts notifications and not valid sentences.
struct Received
{
    bool ok = false;
    QString text, keyword;
    QStringList fields;
};

// The manager with its link on ephemeral loopback ports and a companion socket.
struct Link
{
    CUDPManager m;
    vx::UdpSocket companion;
    QList<Received> received;

    // With notify, every arriving datagram is read on this thread by the notifier's handler.
    bool Open(bool notify = true)
    {
        // The companion is bound first because its ephemeral port has to be known before it can
        // become the manager's send port.
        if (!companion.Open() || !companion.Bind(0, Loopback))
            return false;
        // Port 0 lets the system pick a free port, so a test does not depend on 27019 being
        // unused. GetReceiveLocalPort tells which one it was.
        m.m_nReceivePort = 0;
        m.m_nSendPort = companion.LocalPort();
        m.m_ulLinkAddress = Loopback;
        // Ports and address must be set by now: this call takes them over into the send and
        // receive addresses.
        m.CreateLinkSockets();
        // Stays empty without notify, which suits tests that only send. The handler below captures
        // this, so a Link must stay where it was opened.
        std::function<void()> handler;
        if (notify)
            handler = [this] {
                Received r;
                // The result is kept and not checked here, since a QVERIFY inside the handler
                // would only leave the handler and not the test.
                r.ok = m.ReceiveLinkMessage(r.text, r.keyword, r.fields);
                received.append(r);
            };
        return m.UDP_BindSocket(handler) && m.GetReceiveLocalPort() != 0;
    }
    qint64 SendToLink(const QByteArray& datagram)
    {
        // Goes out from the companion's own loopback address, which is also the link address, so
        // the manager does not take it for a foreign sender.
        return companion.SendTo(datagram.constData(), datagram.size(), Loopback, m.GetReceiveLocalPort());
    }
    QByteArray CompanionReceive()
    {
        char buf[2048];
        vx::UdpSocket::Datagram d;
        // A datagram that fails to come gives a readable marker in place of an empty array, so the
        // failed comparison shows that nothing arrived.
        if (companion.Receive(buf, sizeof buf, d, UdpManagerPatience) != vx::UdpSocket::RecvStatus::Datagram)
            return QByteArray("<nothing>");
        return QByteArray(buf, d.size);
    }
};

// Ties a keyword to the member function that sends it, so one test body serves the whole table.
// Each is expected to send "$KEYWORD,0.000000*hh" and a line feed.
struct FixedSend
{
    const char* keyword;
    qint64 (CUDPManager::*send)();
};
const FixedSend FixedSends[] = {
    {"BVX_QUERYPRESENT", &CUDPManager::SendQueryPresent},
    {"VHSENDER_STOPPING", &CUDPManager::SendSenderStopping},
    {"BVX_QUERYINPUTS", &CUDPManager::SendQueryInputs},
    {"BVX_QUERYOUTPUTS", &CUDPManager::SendQueryOutputs},
    {"BVX_QUERYINOUT", &CUDPManager::SendQueryInOut},
    {"VHSENDER_STARTSIM", &CUDPManager::SendSenderStartSim},
};
} // namespace

class TestUdpManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults();
    void appendChecksum_data();
    void appendChecksum();
    void fixedSentences_data();
    void fixedSentences();
    void sentencesFromTwoThreads();
    void readLinkConfig_data();
    void readLinkConfig();
    void configFromTheCurrentDirectory();
    void foreignLinkAddressCannotBeBound();
    void receive_data();
    void receive();
    void garbageDoesNoHarm();
    void foreignSenderIsDropped();
    void notificationUnreadOrShutDown();
    void linkRate();
};

void TestUdpManager::defaults()
{
    CUDPManager m;
    QCOMPARE(m.m_nReceivePort, 27019);
    QCOMPARE(m.m_nSendPort, 27020);
    QCOMPARE(m.m_ulLinkAddress, Loopback);
    QVERIFY(m.m_bSendSensorData && m.m_bReceiveSensorData);
    QVERIFY(!m.m_bReuseSet && !m.m_bBound && !m.m_bNotifying);
    QCOMPARE(m.m_nTextSize, 1024);
    QVERIFY(m.m_targets.IsEmpty() && m.m_sources.IsEmpty());
    QVERIFY(m.m_pSystem == nullptr);
    // The answer comes from the configured numbers: 27019 counts as taken although no socket is
    // open yet, while the send port 27020, on which the manager does not listen, stays available.
    QVERIFY(!m.IsPortFree(27019));
    QVERIFY(m.IsPortFree(27020));

    // sending before the link exists fails quietly
    QCOMPARE(m.SendQueryPresent(), qint64(-1));
    QString text, keyword;
    QStringList fields;
    QVERIFY(!m.ReceiveLinkMessage(text, keyword, fields));
}

// The checksum is the XOR of the bytes between the dollar sign and the first asterisk, written as
// two lower-case hex digits and followed by a line feed.
void TestUdpManager::appendChecksum_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("expected");

    // 'A' is 0x41 and 'B' is 0x42; their XOR is 0x03, which must keep its leading zero.
    QTest::newRow("leading zero digit") << QByteArray("$AB*") << true << QByteArray("$AB*03\n");
    QTest::newRow("lower-case digits") << QByteArray("$z*") << true << QByteArray("$z*7a\n");
    QTest::newRow("sentence") << QByteArray("$VHRAW,12,3.500000*") << true << Sentence("VHRAW,12,3.500000");
    // Only "K,a" is summed. Everything behind the first asterisk, here "b*old", gives way to the
    // digits.
    QTest::newRow("first asterisk; the rest replaced") << QByteArray("$K,a*b*old") << true << Sentence("K,a");
    // XOR over no bytes is 0, so this is a valid sentence and not an error.
    QTest::newRow("nothing between") << QByteArray("$*") << true << QByteArray("$*00\n");
    // Without an asterisk there is no place for the digits: the call fails and the text has to
    // come back unchanged.
    QTest::newRow("no asterisk") << QByteArray("$BVX_SIM,1") << false << QByteArray("$BVX_SIM,1");
    QTest::newRow("empty") << QByteArray() << false << QByteArray();
}

void TestUdpManager::appendChecksum()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(QByteArray, expected);

    // the in-place form, in a buffer with room to spare and in one cut at the sentence
    char buffer[64] = {};
    std::memcpy(buffer, text.constData(), size_t(text.size()));
    // The last argument is the capacity of the buffer. The result is the new length, or -1 on
    // failure.
    const int n = CUDPManager::AppendChecksum(buffer, int(text.size()), int(sizeof buffer));
    QCOMPARE(n >= 0, ok);
    if (ok) {
        QCOMPARE(QByteArray(buffer, n), expected);
        // The buffer already holds the finished sentence, but the original length is passed again,
        // so the same work is repeated with one byte too few. "$AB*" grows from 4 to 7 bytes, and
        // a capacity of 6 must be refused.
        QCOMPARE(CUDPManager::AppendChecksum(buffer, int(text.size()), int(expected.size()) - 1), -1);
    }

    // This form rewrites text itself, so it has to come after the checks above, which still need
    // the original length.
    QCOMPARE(CUDPManager::AppendChecksum(text), ok);
    QCOMPARE(text, expected);
}

void TestUdpManager::fixedSentences_data()
{
    QTest::addColumn<int>("index");
    // The column holds an index because an int needs no metatype registration, unlike a pointer to
    // member.
    for (int i = 0; i < int(std::size(FixedSends)); ++i)
        QTest::newRow(FixedSends[i].keyword) << i;
}

void TestUdpManager::fixedSentences()
{
    QFETCH(int, index);
    const FixedSend& f = FixedSends[index];
    Link link;
    // No notifier is needed: the test only sends, and the companion reads with a blocking call.
    QVERIFY(link.Open(false));
    QCOMPARE(link.m.m_sendAddress.port, link.companion.LocalPort());
    QCOMPARE(link.m.m_sendAddress.address, Loopback);

    // The value is always printed with six decimals, and the sending function returns the byte
    // count of the whole sentence, line feed included.
    const QByteArray expected = Sentence(QByteArray(f.keyword) + ",0.000000");
    QCOMPARE((link.m.*f.send)(), qint64(expected.size()));
    QCOMPARE(link.CompanionReceive(), expected);

    // once the link is closed the send fails and nothing arrives
    link.m.Shutdown(true);
    QVERIFY(!link.m.IsLinkOpen());
    QCOMPARE((link.m.*f.send)(), qint64(-1));
}

// Two threads send 40 sentences each through one manager. Each of the 80 datagrams must then
// arrive whole, with no text of one thread mixed into a sentence of the other.
void TestUdpManager::sentencesFromTwoThreads()
{
    // the simulation sender sends through the link while the user-interface thread does
    Link link;
    QVERIFY(link.Open(false));
    // Nothing is read until both threads have finished, so all 80 datagrams must fit into the
    // companion's receive buffer. A much larger number could overflow it, and the reads would then
    // time out.
    constexpr int Each = 40;
    std::atomic<int> failures {0};
    std::thread sender([&] {
        for (int i = 0; i < Each; ++i) {
            // The running number makes each of these sentences different, so a lost or repeated
            // one shows in the size of the set below.
            QByteArray s = "$VHRAW," + QByteArray::number(i) + ",1.500000*";
            CUDPManager::AppendChecksum(s);
            int error = 0;
            if (link.m.SendSentence(s, &error) != s.size() || error != 0)
                ++failures;
        }
    });
    // Failures are counted and not asserted here: an assertion would return while the thread is
    // still joinable, and the std::thread destructor would end the program.
    for (int i = 0; i < Each; ++i)
        if (link.m.SendQueryInputs() < 0)
            ++failures;
    sender.join();
    QCOMPARE(failures.load(), 0);

    QSet<QByteArray> seen;
    for (int i = 0; i < 2 * Each; ++i) {
        const QByteArray d = link.CompanionReceive();
        // The text between '$' and '*' is wrapped into a sentence again and compared with the
        // whole datagram. The "<nothing>" marker has no asterisk, so star is -1 and the check
        // fails before mid() is used.
        const qsizetype star = d.indexOf('*');
        QVERIFY2(star > 0 && d == Sentence(d.mid(1, star - 1)), d.constData());
        seen.insert(d);
    }
    QCOMPARE(seen.size(), Each + 1);   // every $VHRAW distinct, the queries all alike
}

void TestUdpManager::readLinkConfig_data()
{
    QTest::addColumn<QByteArray>("content");   // null: no file
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("sendPort");

    // before each read: 10.9.9.9, send port 27555, so "kept" shows
    const QString kept = QStringLiteral("10.9.9.9");
    const QByteArray longText(300, 'x');
    QTest::newRow("comment, address, port") << QByteArray("# companion\n10.0.0.5\n27100\n") << "10.0.0.5" << 27100;
    QTest::newRow("comments between, CR LF") << QByteArray("#a\r\n192.168.1.20\r\n# port next\r\n65535\r\n") << "192.168.1.20" << 65535;
    QTest::newRow("port with text after it") << QByteArray("10.0.0.5\n27100 send port\n") << "10.0.0.5" << 27100;
    // Blanks around the address are dropped, and a last line without a line feed still counts.
    QTest::newRow("address with blanks") << QByteArray("  10.0.0.7\t\n27101") << "10.0.0.7" << 27101;
    QTest::newRow("port 0") << QByteArray("10.0.0.5\n0\n") << "10.0.0.5" << 27018;
    QTest::newRow("port 70000") << QByteArray("10.0.0.5\n70000\n") << "10.0.0.5" << 27018;
    QTest::newRow("port not a number") << QByteArray("10.0.0.5\nport\n") << "10.0.0.5" << 27018;
    QTest::newRow("negative port") << QByteArray("10.0.0.5\n-5\n") << "10.0.0.5" << 27018;
    QTest::newRow("no port line") << QByteArray("10.0.0.5\n# only a comment\n") << "10.0.0.5" << 27555;
    QTest::newRow("comments only") << QByteArray("# one\n#two\n") << kept << 27555;
    // An empty but non-null array creates an empty file; the null array in the next row creates
    // none. Both must leave the settings alone.
    QTest::newRow("empty file") << QByteArray("") << kept << 27555;
    QTest::newRow("missing file") << QByteArray() << kept << 27555;
    // An unusable address does not stop the reading: in this row and the next four the port line
    // is still taken.
    QTest::newRow("invalid address") << QByteArray("10.0.0.500\n27100\n") << "127.0.0.1" << 27100;
    QTest::newRow("any address") << QByteArray("0.0.0.0\n27100\n") << "127.0.0.1" << 27100;
    QTest::newRow("host name") << QByteArray("localhost\n27100\n") << "127.0.0.1" << 27100;
    QTest::newRow("short form") << QByteArray("10.5\n27100\n") << "127.0.0.1" << 27100;
    // Only '#' lines are skipped. The blank line is used up as a bad address, which leaves 27100
    // as the port.
    QTest::newRow("blank line is the address line") << QByteArray("\n27100\n") << "127.0.0.1" << 27100;
    // If the tail of the long line were read as a line of its own, the x's would become the
    // address and the result would be 127.0.0.1.
    QTest::newRow("over-long comment is one line") << "#" + longText + "\n10.0.0.5\n27100\n" << "10.0.0.5" << 27100;
    QTest::newRow("over-long address line") << "10.0.0.5" + longText + "\n27100\n" << "127.0.0.1" << 27100;
    QTest::newRow("over-long port line") << "10.0.0.5\n27100" + longText + "\n" << "10.0.0.5" << 27100;
    // The digits form one address line that is not valid, and since no port line follows, 27555
    // stays.
    QTest::newRow("huge line without end") << QByteArray(200000, '7') << "127.0.0.1" << 27555;
    // The explicit length of 15 keeps the zero byte and what follows it, which a plain C string
    // would cut off.
    QTest::newRow("binary bytes") << QByteArray("10.0.0.5\0zz\n\xff\xfe\n", 15) << "127.0.0.1" << 27018;
}

void TestUdpManager::readLinkConfig()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, address);
    QFETCH(int, sendPort);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("udp.conf"));
    // The file object lives only in this block, so its data is flushed and the file closed before
    // the manager opens it.
    if (!content.isNull()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(content), content.size());
    }
    CUDPManager m;
    m.m_ulLinkAddress = QHostAddress(QStringLiteral("10.9.9.9")).toIPv4Address();
    m.m_nSendPort = 27555;
    m.ReadLinkConfig(path);
    QCOMPARE(QHostAddress(m.m_ulLinkAddress).toString(), address);
    QCOMPARE(m.m_nSendPort, sendPort);
    // The file has no entry for the receive port, so it stays at its default in every row.
    QCOMPARE(m.m_nReceivePort, 27019);

    // the sockets take the configured address and ports
    m.CreateLinkSockets();
    // UDP_BindSocket is not called here, so the address need not belong to this machine.
    QCOMPARE(m.m_sendAddress.port, quint16(sendPort));
    QCOMPARE(m.m_sendAddress.address, m.m_ulLinkAddress);
    QCOMPARE(m.m_receiveAddress.port, quint16(27019));
    QCOMPARE(m.m_receiveAddress.address, m.m_ulLinkAddress);
}

void TestUdpManager::configFromTheCurrentDirectory()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile f(dir.filePath(QStringLiteral("udp.conf")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("10.0.0.9\n27222\n");
    // Writes are buffered, so the file must be closed before ReadLinkConfig opens it through its
    // default name.
    f.close();
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    CUDPManager m;
    m.ReadLinkConfig();
    // The current directory belongs to the whole process. It is put back before the comparisons,
    // since a failed one returns at once and would leave later tests in a deleted directory.
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(QHostAddress(m.m_ulLinkAddress).toString(), QStringLiteral("10.0.0.9"));
    QCOMPARE(m.m_nSendPort, 27222);
}

void TestUdpManager::foreignLinkAddressCannotBeBound()
{
    // a companion elsewhere: we send there, but cannot listen on its address
    QFile nonlocal(QStringLiteral("/proc/sys/net/ipv4/ip_nonlocal_bind"));
    // Where this file does not exist the test simply goes on; a value other than "0" would let the
    // bind succeed and make the checks meaningless.
    if (nonlocal.open(QIODevice::ReadOnly) && nonlocal.readAll().trimmed() != "0")
        QSKIP("this machine lets sockets bind to addresses it does not have");
    CUDPManager m;
    m.m_ulLinkAddress = QHostAddress(QStringLiteral("192.0.2.1")).toIPv4Address();   // documentation range
    m.m_nReceivePort = 0;
    // Creating the sockets succeeds even for such an address; the bind is the step that fails.
    QCOMPARE(m.CreateLinkSockets(), 0);
    QVERIFY(!m.UDP_BindSocket([] {}));
    // The steps are flagged separately: the reuse option is in place, but after the failed bind
    // the link is neither bound nor notifying.
    QVERIFY(m.m_bReuseSet);
    QVERIFY(!m.m_bBound);
    QVERIFY(!m.m_bNotifying);
}

// The keyword is the text before the first comma, with its dollar sign, and the fields run from
// there to the next asterisk. Callers must be ready for true with an empty keyword.
void TestUdpManager::receive_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("counted");   // in the link rate by the manager itself

    const QStringList none;
    QTest::newRow("counts") << Sentence("BVX_COUNTIO,3,4") << true << "$BVX_COUNTIO" << QStringList {"3", "4"} << 0;
    QTest::newRow("quoted comma") << Sentence("BVX_ODETAIL,7,\"Valve, main\",2.9") << true << "$BVX_ODETAIL"
                                  << QStringList {"7", "Valve, main", "2.9"} << 0;
    QTest::newRow("doubled quote") << Sentence("BVX_IDETAIL,1,\"say \"\"hi\"\"\",0") << true << "$BVX_IDETAIL"
                                   << QStringList {"1", "say \"hi\"", "0"} << 0;
    // An empty field between commas is kept, but a trailing comma adds none, so ",,5," behind K
    // gives two fields.
    QTest::newRow("empty fields") << Sentence("K,,5,") << true << "$K" << QStringList {"", "5"} << 0;
    QTest::newRow("wrong checksum is not checked") << QByteArray("$BVX_SIM,1,a,2.5*zz\n") << true << "$BVX_SIM"
                                                  << QStringList {"1", "a", "2.5"} << 0;
    QTest::newRow("Latin-1 text") << Sentence("K,caf\xe9") << true << "$K" << QStringList {QStringLiteral("caf") + QChar(0xE9)} << 0;
    // With no asterisk to end them, the fields run to the end of the datagram, and the line feed
    // stays in the last one.
    QTest::newRow("no asterisk") << QByteArray("$BVX_OUT,0,12,1.5\n") << true << "$BVX_OUT"
                                 << QStringList {"0", "12", "1.5\n"} << 0;
    QTest::newRow("no comma") << Sentence("BVX_PRESENT") << true << "" << none << 0;
    // The asterisk is searched for behind the first comma, so an earlier one belongs to the
    // keyword.
    QTest::newRow("asterisk before the comma") << QByteArray("$K*1,2\n") << true << "$K*1" << QStringList {"2\n"} << 0;
    QTest::newRow("short text without dollar") << QByteArray("O,5\n") << true << "O" << QStringList {"5\n"} << 0;
    // 38 letters and ",1" make 40 bytes, the longest text accepted without a dollar sign. One byte
    // more, in the next row, is refused and counted in the link rate instead.
    QTest::newRow("40 bytes without dollar") << QByteArray(38, 'a') + ",1" << true << QString(38, u'a') << QStringList {"1"} << 0;
    QTest::newRow("41 bytes without dollar") << QByteArray(39, 'a') + ",1" << false << "" << none << 1;
    QTest::newRow("50 bytes without dollar") << QByteArray(50, 'x') << false << "" << none << 1;
    // "$BIG," takes 5 bytes, so 1019 more fill the limit of 1024 exactly. The next row is one byte
    // over and is refused without being counted.
    QTest::newRow("1024 bytes") << "$BIG," + QByteArray(1019, 'y') << true << "$BIG" << QStringList {QString(1019, u'y')} << 0;
    QTest::newRow("over 1024 bytes") << "$BIG," + QByteArray(1020, 'y') << false << "" << none << 0;
    // UDP delivers a datagram without data too: the handler still runs, but there is no message to
    // return.
    QTest::newRow("empty datagram") << QByteArray("") << false << "" << none << 0;
}

void TestUdpManager::receive()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, ok);
    QFETCH(QString, keyword);
    QFETCH(QStringList, fields);
    QFETCH(int, counted);

    Link link;
    QVERIFY(link.Open());
    QVERIFY(link.m.m_bNotifying);
    QCOMPARE(link.SendToLink(datagram), datagram.size());
    QTRY_COMPARE_WITH_TIMEOUT(link.received.size(), 1, UdpManagerPatience);

    const Received& r = link.received.first();
    QCOMPARE(r.ok, ok);
    QCOMPARE(r.keyword, keyword);
    QCOMPARE(r.fields, fields);
    // For a datagram over the limit the content of text is left open.
    if (datagram.size() <= 1024)
        QCOMPARE(r.text, QString::fromLatin1(datagram));   // the whole sentence, checksum and all
    QCOMPARE(link.m.m_nLinkCount, counted);
    QCOMPARE(link.m.m_nForeignDropped, qint64(0));
}

void TestUdpManager::garbageDoesNoHarm()
{
    Link link;
    QVERIFY(link.Open());
    // Short pieces that end or break off where the parser expects more: a lone dollar sign,
    // separators without text, an open quote, asterisks before commas.
    QList<QByteArray> junk {QByteArray(1024, '\0'), "$", "$,", "$*", ",*", "\"", "$K,\"open", "$K,\"a\"", "*,,,"};
    auto* rng = QRandomGenerator::global();
    for (int i = 0; i < 40; ++i) {
        // The upper bound is exclusive, so lengths run from 1 to 1024 and stay within the accepted
        // size.
        QByteArray d(int(rng->bounded(1, 1025)), Qt::Uninitialized);
        for (char& c : d)
            c = char(rng->bounded(256));
        // Every second one gets a dollar sign, because random text of more than 40 bytes without
        // it would be refused before its fields are split.
        if (i % 2)
            d[0] = '$';
        junk.append(d);
    }
    for (const QByteArray& d : junk) {
        // Datagrams go one at a time, so none is lost in a full buffer. What was parsed does not
        // matter, only that each leads to one notification.
        link.received.clear();
        QCOMPARE(link.SendToLink(d), d.size());
        QTRY_COMPARE_WITH_TIMEOUT(link.received.size(), 1, UdpManagerPatience);
    }
    // still working afterwards
    link.received.clear();
    link.SendToLink(Sentence("BVX_ENABLED,0"));
    QTRY_COMPARE_WITH_TIMEOUT(link.received.size(), 1, UdpManagerPatience);
    QCOMPARE(link.received.first().keyword, QStringLiteral("$BVX_ENABLED"));
}

void TestUdpManager::foreignSenderIsDropped()
{
    Link link;
    QVERIFY(link.Open());
    vx::UdpSocket stranger;
    if (!stranger.Open() || !stranger.Bind(0, OtherLoopback))
        QSKIP("cannot bind to 127.0.0.2 here");
    const QByteArray s = Sentence("VHVL3,cmdsim,start");
    QCOMPARE(stranger.SendTo(s.constData(), s.size(), Loopback, link.m.GetReceiveLocalPort()), s.size());
    QTRY_COMPARE_WITH_TIMEOUT(link.received.size(), 1, UdpManagerPatience);
    // The handler is told about a dropped datagram as well; it just gets false and empty results.
    QVERIFY(!link.received[0].ok);
    QVERIFY(link.received[0].keyword.isEmpty() && link.received[0].fields.isEmpty());
    QCOMPARE(link.m.m_nForeignDropped, qint64(1));

    // a long non-sentence from a stranger is not even counted in the rate
    QCOMPARE(stranger.SendTo(QByteArray(60, 'x'), QHostAddress(QHostAddress::LocalHost), link.m.GetReceiveLocalPort()), 60);
    // The list is not cleared in this test, so the expected sizes climb from 1 to 3.
    QTRY_COMPARE_WITH_TIMEOUT(link.received.size(), 2, UdpManagerPatience);
    QCOMPARE(link.m.m_nForeignDropped, qint64(2));
    // The same kind of text from the companion would count as 1, so the sender has to be checked
    // before the rate is touched.
    QCOMPARE(link.m.m_nLinkCount, 0);

    // the companion itself still gets through
    QCOMPARE(link.SendToLink(s), s.size());
    QTRY_COMPARE_WITH_TIMEOUT(link.received.size(), 3, UdpManagerPatience);
    QVERIFY(link.received[2].ok);
    QCOMPARE(link.received[2].fields, (QStringList {"cmdsim", "start"}));
}

void TestUdpManager::notificationUnreadOrShutDown()
{
    // a handler that reads nothing: each datagram is reported once, then discarded
    {
        CUDPManager m;
        m.m_nReceivePort = 0;
        m.CreateLinkSockets();
        int calls = 0;
        QVERIFY(m.UDP_BindSocket([&calls] { ++calls; }));
        vx::UdpSocket tx;
        QVERIFY(tx.Open());
        // The literal is 8 bytes long. Its sum of 00 is not the right one, which does not matter
        // as nobody reads it.
        QCOMPARE(tx.SendTo("$A,1*00\n", 8, Loopback, m.GetReceiveLocalPort()), 8);
        QCOMPARE(tx.SendTo("$B,2*00\n", 8, Loopback, m.GetReceiveLocalPort()), 8);
        QTRY_COMPARE_WITH_TIMEOUT(calls, 2, UdpManagerPatience);
        QTest::qWait(100);   // a notifier that kept firing would be seen here
        QCOMPARE(calls, 2);
    }
    // a handler that closes the link while it is being notified
    {
        Link link;
        QVERIFY(link.Open(false));
        int calls = 0;
        // The link is set up again so that a handler of the test's own can be given. SendToLink
        // asks for the port at each call and so follows any change.
        link.m.CreateLinkSockets();
        // The shutdown happens while the notifier is still calling this handler, so the notifier
        // must outlive the call.
        QVERIFY(link.m.UDP_BindSocket([&] {
            ++calls;
            link.m.Shutdown(true);
        }));
        QCOMPARE(link.SendToLink(Sentence("BVX_SHUTDOWN,0")), qint64(Sentence("BVX_SHUTDOWN,0").size()));
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, UdpManagerPatience);
        QVERIFY(!link.m.IsLinkOpen());
        QVERIFY(!link.m.m_bNotifying && !link.m.m_bReuseSet && !link.m.m_bBound);
        QTest::qWait(50);   // the notifier's deferred deletion runs
        QCOMPARE(calls, 1);
    }
}

void TestUdpManager::linkRate()
{
    // The manual clock counts nanoseconds, hence the factor of a million; the tick it yields is a
    // 32-bit count of milliseconds.
    vx::ManualClock clock((qint64(0xFFFFFFFFu) - 999) * 1000000);   // the tick wraps 1 s from now
    ClockScope scope(&clock);
    CUDPManager m;
    m.ResetLinkRate();
    QCOMPARE(m.m_dLinkWindowStart, double(0xFFFFFFFFu - 999));

    m.CountLinkRate();   // no time has passed: no rate yet, and no division by zero
    QCOMPARE(m.m_nLinkCount, 1);
    QCOMPARE(m.m_dLinkRate, 0.0);
    clock.AdvanceMs(500);
    m.CountLinkRate();
    QCOMPARE(m.m_dLinkRate, 4.0);   // 2 in 500 ms
    // The tick is now 500 and the window began at 4294966296. Only a difference taken modulo 2^32
    // gives the 1500 ms used below; a plain one would be negative.
    clock.AdvanceMs(1000);          // across the wrap
    m.CountLinkRate();
    QCOMPARE(m.m_dLinkRate, 2.0);   // 3 in 1500 ms
    QCOMPARE(m.m_nLinkCount, 3);
    clock.AdvanceMs(500);
    m.CountLinkRate();              // 4 in 2000 ms: the window closes
    QCOMPARE(m.m_dLinkRate, 2.0);
    // Closing the window clears the count and moves the start to now, while the last rate stays
    // readable until the next message.
    QCOMPARE(m.m_nLinkCount, 0);
    QCOMPARE(m.m_dLinkWindowStart, double(clock.TickMs()));
    clock.AdvanceMs(250);
    m.CountLinkRate();
    QCOMPARE(m.m_dLinkRate, 4.0);   // 1 in 250 ms of the new window
}

// The notifier needs an event loop but no display, so a core application is enough.
QTEST_GUILESS_MAIN(TestUdpManager)
#include "tst_udpmanager.moc"
