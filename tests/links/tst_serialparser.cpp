// The serial stream parser, fed directly (the test plays the monitor thread): text
// lines and byte-positioned packets, keys, headers, values, bounds, the raw-row ring
// and the message rate; every capture split at every byte gives the same result.

#include "ClockScope.h"
#include "TraceCapture.h"
#include "display/UDPGauge.h"
#include "links/SerialPort.h"
#include "model/CircularTextBuffer.h"
#include "model/ExtraInfoPackage.h"
#include "model/Subscriber.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Clock.h"

#include <QtTest>
#include <cstring>
#include <memory>

namespace {

// Returns the ring's rows oldest first. The visitor puts each slot in front of those already
// collected, which turns the ring's newest-first walk into arrival order, the order in which the
// tests list their expected rows. A ring that has wrapped yields at most kRowCount rows.
QStringList RingRows(const CCircularTextBuffer& ring)
{
    QStringList rows;
    ring.ForEachNewest(CCircularTextBuffer::kRowCount, [&rows](const CCircularTextBuffer::Slot& slot, int) {
        // The explicit length keeps zero bytes inside a row, and Latin-1 maps each byte to one
        // character, so binary packets can be compared byte for byte.
        rows.prepend(QString::fromLatin1(slot.m_bytes, slot.m_nLength));
    });
    return rows;
}

// The bytes of a literal, zero bytes included.
template <size_t N> QByteArray Bytes(const char (&text)[N])
{
    // N counts the literal's terminating zero, hence the minus one. Building the array from the
    // bare pointer would stop at the first zero byte of a packet.
    return QByteArray(text, qsizetype(N - 1));
}

template <size_t N> QString Latin1(const char (&text)[N])
{
    return QString::fromLatin1(text, qsizetype(N - 1));
}

// Gives the four raw bytes of a float as a packet carries them, low byte first: 1.5f becomes 00 00
// C0 3F.
QByteArray Float(float v)
{
    QByteArray bytes(4, '\0');
    std::memcpy(bytes.data(), &v, 4);   // the tests run on little-endian machines
    return bytes;
}

// A port with templates whose every value goes to one scroll window, in arrival order.
struct ParserBench
{
    // Settings as words: "text" or "packet", "header=TEXT", "hlen=N", "numeric",
    // "len=N", "off=N", "n=N", "w=N".
    void Configure(const QString& settings)
    {
        for (const QString& word : settings.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString key = word.section(QLatin1Char('='), 0, 0);
            // Takes all that follows the first equals sign, so a word with nothing after it still
            // selects its setting, with an empty value.
            const QString value = word.section(QLatin1Char('='), 1);
            if (key == QLatin1String("text"))
                port.m_bTextMode = true;
            else if (key == QLatin1String("packet"))
                port.m_bTextMode = false;
            else if (key == QLatin1String("numeric"))
                port.m_bKeyIsExternalId = true;
            else if (key == QLatin1String("header"))
                header = value, useHeader = true;
            else if (key == QLatin1String("hlen"))
                headerLength = value.toInt();
            else if (key == QLatin1String("len"))
                port.SetPacketLength(value.toInt());
            else if (key == QLatin1String("off"))
                port.m_nValueOffset = value.toInt();
            else if (key == QLatin1String("n"))
                port.m_nValuesPerPacket = value.toInt();
            else if (key == QLatin1String("w"))
                port.m_nValueWidth = value.toInt();
        }
        // Applied after the loop because the text and its length are separate words that may come
        // in either order. Without a header word SetHeader is not called at all; without hlen the
        // length is that of the text.
        if (useHeader)
            port.SetHeader(header, headerLength < 0 ? int(header.size()) : headerLength);
    }
    // Templates as "IDTEXT:externalId:elements".
    void AddTemplates(const QStringList& specs)
    {
        for (const QString& spec : specs) {
            // The whole spec only serves as the sensor's name. AddSensor has already given the
            // item an external id of its own, so both matching keys are overwritten from the spec
            // here.
            CUDPSourceSensorItem* item = port.AddSensor(0, spec);
            item->m_strExtName = spec.section(QLatin1Char(':'), 0, 0);
            item->m_nExternalId = spec.section(QLatin1Char(':'), 1, 1).toInt();
            const int elements = spec.section(QLatin1Char(':'), 2, 2).toInt();
            for (int i = 0; i < elements; ++i)
                item->AddElement(i, QStringLiteral("v%1").arg(i));
            // One subscription per element, all to the same log: a matched message of a
            // two-element template adds two rows, and Values() shows them in element order.
            for (int i = 0; i < elements; ++i)
                item->Subscribe(SUBSCRIBER_INPUT_WINDOW, log.id, i, &log, false);
        }
    }
    // Parses on the calling thread, so the results can be read as soon as it returns. Bytes of an
    // unfinished message stay in the port for the next call.
    void Feed(const QByteArray& bytes) { port.ReadIncoming(bytes.constData(), bytes.size()); }

    QStringList Values() const { return RingRows(*log.m_pScrollBuffer); }
    QStringList Messages() const { return RingRows(port.m_rawRows); }
    // Messages matched per template, in the port's sensor order. This tells apart two templates
    // whose values would look the same in the shared log.
    QList<int> ReceivedRows() const
    {
        QList<int> counts;
        for (CUDPSourceSensorItem* item : port.m_sensors.Items<CUDPSourceSensorItem>())
            counts.append(item->m_nReceivedRows.load());
        return counts;
    }

    // Makes the gauge a scroll window with its own buffer. This has to be done before the first
    // Feed or Values(), since Values() dereferences the buffer without a check.
    ParserBench()
    {
        log.id = 900;
        log.m_nKind = INPUTWIN_SCROLL;
        log.m_pScrollBuffer = new CCircularTextBuffer;
    }

    CUDPGauge log;   // outlives the port's subscribers
    CSerialPort port;
    QString header;
    bool useHeader = false;
    // Negative means that no hlen word was given. Zero cannot serve for that, because a header
    // length of 0 is a setting under test.
    int headerLength = -1;
};

// Everything a capture leaves behind.
struct Outcome
{
    QStringList values;
    QStringList messages;
    QList<int> received;
    qint64 overflows = 0;
    // The defaulted comparison covers every field, so a field added to Outcome takes part in the
    // split tests without further work.
    bool operator==(const Outcome&) const = default;
};

// Feeds the capture in the given pieces to a fresh bench.
Outcome Run(const QString& settings, const QStringList& templates, const QList<QByteArray>& pieces)
{
    // A new bench for each run, so held bytes, counters and rows of one run cannot leak into the
    // next.
    ParserBench b;
    b.Configure(settings);
    b.AddTemplates(templates);
    for (const QByteArray& piece : pieces)
        b.Feed(piece);
    return Outcome{b.Values(), b.Messages(), b.ReceivedRows(), b.port.GetOverflowCount()};
}

// Text for a failure message only. The three strings go through a single arg call, so a percent
// sign with a digit in one of them is not taken for the place of the next.
QString Describe(const Outcome& o)
{
    QStringList received;
    for (int n : o.received)
        received.append(QString::number(n));
    return QStringLiteral("values [%1] messages [%2] received [%3] overflows %4")
        .arg(o.values.join(QLatin1Char('|')), o.messages.join(QLatin1Char('|')).toHtmlEscaped(),
             received.join(QLatin1Char(',')))
        .arg(o.overflows);
}

} // namespace

// Qt Test calls a slot ending in _data once to fill the table, then the slot of the same name
// without the suffix once per row.
class TestSerialParser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void splitAnywhereGivesTheSameResult_data();
    void splitAnywhereGivesTheSameResult();
    void boundsAreKept_data();
    void boundsAreKept();
    void packetsFeedTheFirstPackage();
    void hiddenTerminalKeepsNoRows();
    void templatesWithoutSubscribersOnlyCount();
    void messageRate();
    void headerPacketsTraceTheirValues();
    void switchingFramingDropsHeldBytes();
};

void TestSerialParser::parse_data()
{
    // Column names and types must match the QFETCH lines in parse(), which look the columns up by
    // name at run time.
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("templates");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("messages");

    // ID text t1, external id 7, two elements. The first field of a line is the key, and the
    // fields after it fill the elements in order.
    const QStringList t1{"t1:7:2"};
    QTest::newRow("line, ID text in any case")
        << "text" << t1 << QByteArray("T1,1.5,2.5\n") << QStringList{"1.5", "2.5"} << QStringList{"T1,1.5,2.5"};
    QTest::newRow("short lines are messages of their own")
        << "text" << t1 << QByteArray("ab\n1\r\nT1,3,4\n") << QStringList{"3", "4"}
        << QStringList{"ab", "1\r", "T1,3,4"};
    QTest::newRow("empty lines are no messages")
        << "text" << t1 << QByteArray("\n\nT1,5,6\n\n") << QStringList{"5", "6"} << QStringList{"T1,5,6"};
    QTest::newRow("carriage return stays in the last field")
        << "text" << t1 << QByteArray("t1,1,2\r\n") << QStringList{"1", "2\r"} << QStringList{"t1,1,2\r"};
    QTest::newRow("quoted field with a comma")
        << "text" << t1 << QByteArray("T1,\"1,5\",2\n") << QStringList{"1,5", "2"} << QStringList{"T1,\"1,5\",2"};
    // The length 8 is needed because the literal holds a zero byte. Parsing sees only "T1,1", so
    // the second element gets no field, while the raw row keeps all seven bytes before the line
    // feed.
    QTest::newRow("a zero byte ends the line's text")
        << "text" << t1 << QByteArray("T1,1\0,9\n", 8) << QStringList{"1", ""} << QStringList{QString::fromLatin1("T1,1\0,9", 7)};
    QTest::newRow("unknown key is dropped, next line matches")
        << "text" << t1 << QByteArray("zz,1\nT1,8,9\n") << QStringList{"8", "9"} << QStringList{"zz,1", "T1,8,9"};
    QTest::newRow("element count caps the values")
        << "text" << QStringList{"k:1:2"} << QByteArray("k,1,2,3,4\n") << QStringList{"1", "2"} << QStringList{"k,1,2,3,4"};
    // An element without a field keeps the value it had, here the empty text of a new template,
    // yet its subscriber still gets a row.
    QTest::newRow("fewer fields than elements")
        << "text" << QStringList{"k:1:3"} << QByteArray("k,1\n") << QStringList{"1", "", ""} << QStringList{"k,1"};
    QTest::newRow("numeric key, leading blanks skipped")
        << "text numeric" << t1 << QByteArray("  7,1,2\n") << QStringList{"1", "2"} << QStringList{"  7,1,2"};
    // The key "abc" reads as 0 and so matches the template with external id 0. That one has a
    // single element, so the field "2" goes nowhere.
    QTest::newRow("numeric key: no number is 0")
        << "text numeric" << QStringList{"zero:0:1", "t1:7:2"} << QByteArray("abc,1,2\n") << QStringList{"1"}
        << QStringList{"abc,1,2"};
    QTest::newRow("numeric keys never fall back to the ID text")
        << "text numeric" << QStringList{"t1:7:2"} << QByteArray("t1,1,2\n") << QStringList{} << QStringList{"t1,1,2"};
    // With a header the first field must equal it, in any case, the second is the key and values
    // start at the third. All three lines show up as messages although only the first delivers a
    // value.
    QTest::newRow("header: key after it, other first fields and the header alone dropped")
        << "text numeric header=$GP" << QStringList{"x:7:1"} << QByteArray("$gp,7,3.0\nXX,7,4.0\n$GP\n")
        << QStringList{"3.0"} << QStringList{"$gp,7,3.0", "XX,7,4.0", "$GP"};
    QTest::newRow("garbage line, then resynchronised")
        << "text" << t1 << QByteArray("\x01\xFF\x80#junk,,\nT1,1,2\n") << QStringList{"1", "2"}
        << QStringList{QString::fromLatin1("\x01\xFF\x80#junk,,"), "T1,1,2"};

    const QStringList ab{"AB:0:2"};
    // Values are signed 16-bit, low byte first: FF 7F is 32767 and gives 10.000, 01 80 is -32767
    // and gives -10.000. Two key bytes and two values of two bytes make the length 6.
    QTest::newRow("packet of 16-bit values, scaled")
        << "packet len=6 off=2 n=2 w=2" << ab << QByteArray("AB\xFF\x7F\x01\x80") << QStringList{"10.000", "-10.000"}
        << QStringList{QString::fromLatin1("AB\xFF\x7F\x01\x80")};
    QTest::newRow("packet of floats")
        << "packet len=10 off=2 n=2 w=4" << ab << QByteArray("AB") + Float(1.5f) + Float(-2.25f)
        << QStringList{"1.500", "-2.250"} << QStringList{QString::fromLatin1(QByteArray("AB") + Float(1.5f) + Float(-2.25f))};
    // Four bytes are read despite w=3, which is why the packet needs 2 + 4 = 6 bytes.
    QTest::newRow("any width but 2 is a float")
        << "packet len=6 off=2 n=1 w=3" << QStringList{"AB:0:1"} << QByteArray("AB") + Float(0.125f)
        << QStringList{"0.125"} << QStringList{QString::fromLatin1(QByteArray("AB") + Float(0.125f))};
    // The literal is written in two parts because a hex escape runs on over any following hex
    // digits: "\x00AB" would be one escape. Bytes 00 40 are 16384, about half of full scale, hence
    // 5.000.
    QTest::newRow("two packets back to back, unknown key dropped")
        << "packet len=4 off=2 n=1 w=2" << QStringList{"AB:0:1"} << QByteArray("XY\x00\x00" "AB\x00\x40", 8)
        << QStringList{"5.000"} << QStringList{QString::fromLatin1("XY\0\0", 4), QString::fromLatin1("AB\0\x40", 4)};
    // All nine bytes form one message. Its line feed stays in the raw row, unlike that of a text
    // line, which is cut off.
    QTest::newRow("dollar message ends at its line feed, not at the length")
        << "packet len=4 off=2 n=1 w=2" << QStringList{"$A:0:1"} << QByteArray("$A\xFF\x7Fzzzz\n")
        << QStringList{"10.000"} << QStringList{QString::fromLatin1("$A\xFF\x7Fzzzz\n")};
    QTest::newRow("dollar message shorter than the length is dropped")
        << "packet len=10 off=2 n=1 w=2" << QStringList{"$A:0:1"} << QByteArray("$A\n") << QStringList{}
        << QStringList{"$A\n"};
    // Three values from offset 2 would need eight bytes and the message has four. Only the first
    // is read; the other two elements report their unchanged empty text.
    QTest::newRow("values past the message are not read")
        << "packet len=4 off=2 n=3 w=2" << QStringList{"AB:0:3"} << QByteArray("AB\xFF\x7F")
        << QStringList{"10.000", "", ""} << QStringList{QString::fromLatin1("AB\xFF\x7F")};
    // Each byte is a whole message that matches the key, and with n=0 nothing is read from it, so
    // each one adds one row with the element's unchanged text.
    QTest::newRow("packet length 0 completes with every byte")
        << "packet len=0 n=0" << QStringList{"A:0:1"} << QByteArray("AA") << QStringList{"", ""} << QStringList{"A", "A"};
    QTest::newRow("header packet with header length 0 goes to the empty ID text")
        << "packet header= hlen=0 len=4 off=0" << QStringList{":0:2"} << QByteArray("\xFF\x7F\x01\x80")
        << QStringList{"10.000", "-10.000"} << QStringList{QString::fromLatin1("\xFF\x7F\x01\x80")};
    // Lower-case "hd" is refused here, whereas a text header matches in any case. The refused
    // packet still takes up its six bytes, so the next one starts in the right place.
    QTest::newRow("header packet compares its bytes exactly")
        << "packet header=HD hlen=2 len=6 off=2" << QStringList{"HD:0:2"}
        << QByteArray("hd\x00\x40\x00\x40" "HD\xFF\x7F\x01\x80", 12) << QStringList{"10.000", "-10.000"}
        << QStringList{QString::fromLatin1("hd\0\x40\0\x40", 6), QString::fromLatin1("HD\xFF\x7F\x01\x80")};
    QTest::newRow("header packet without its template is dropped")
        << "packet header=HD hlen=2 len=6 off=2" << QStringList{"AB:0:2"} << QByteArray("HD\xFF\x7F\x01\x80")
        << QStringList{} << QStringList{QString::fromLatin1("HD\xFF\x7F\x01\x80")};
}

void TestSerialParser::parse()
{
    QFETCH(QString, settings);
    QFETCH(QStringList, templates);
    QFETCH(QByteArray, input);
    QFETCH(QStringList, values);
    QFETCH(QStringList, messages);

    const Outcome o = Run(settings, templates, {input});
    QCOMPARE(o.values, values);
    QCOMPARE(o.messages, messages);
    // No row of this table may lose bytes; inputs that overflow the buffer belong to
    // boundsAreKept.
    QCOMPARE(o.overflows, qint64(0));
}

void TestSerialParser::splitAnywhereGivesTheSameResult_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("templates");
    QTest::addColumn<QByteArray>("capture");

    // The cuts of this capture fall between carriage return and line feed, inside the quoted
    // field, inside garbage and next to an empty line.
    QTest::newRow("text capture with garbage")
        << "text" << QStringList{"t1:7:2", "t2:8:3"}
        << QByteArray("T1,1.5,2.5\r\n\x02\x03noise\nT2,1,2,3\n\nab\n\xFFxx\nt1,\"4,5\",6\nT2,7\n");
    QTest::newRow("text capture with a header and numeric keys")
        << "text numeric header=$VH" << QStringList{"a:1:1", "b:2:2"}
        << QByteArray("$VH,1,10\n$vh,2,20,21\nxx,1,0\n$VH\n$VH,2,30,31\n");
    // Four packets of six bytes make 24. The third has an unknown key and must neither deliver
    // values nor shift the fourth.
    QTest::newRow("fixed packets")
        << "packet len=6 off=2 n=2 w=2" << QStringList{"AB:0:2", "CD:0:2"}
        << QByteArray("AB\xFF\x7F\x01\x80" "CD\x00\x40\x00\xC0" "ZZ\x01\x02\x03\x04" "AB\x00\x00\x00\x00", 24);
    // The lone "$" message is only two bytes with its line feed, below the length of 6, and is
    // dropped. "$A####" is long enough, so its # bytes are read as ordinary values.
    QTest::newRow("dollar packets with garbage")
        << "packet len=6 off=2 n=2 w=2" << QStringList{"$A:0:2", "$B:0:2"}
        << Bytes("$A\xFF\x7F\x01\x80\n$B\x00\x40\x00\xC0\n$\n$A####\n$B\x01\x00\x02\x00\n");
    QTest::newRow("float packets")
        << "packet len=10 off=2 n=2 w=4" << QStringList{"AB:0:2"}
        << QByteArray("AB") + Float(1.5f) + Float(2.5f) + QByteArray("AB") + Float(-3.0f) + Float(1e6f);
    QTest::newRow("header packets")
        << "packet header=HD hlen=2 len=6 off=2" << QStringList{"HD:0:2"}
        << QByteArray("HD\xFF\x7F\x01\x80" "xx\x01\x01\x01\x01" "HD\x00\x40\x00\xC0", 18);
}

void TestSerialParser::splitAnywhereGivesTheSameResult()
{
    QFETCH(QString, settings);
    QFETCH(QStringList, templates);
    QFETCH(QByteArray, capture);

    const Outcome whole = Run(settings, templates, {capture});
    // An empty reference would let every comparison below pass with nothing parsed.
    QVERIFY(!whole.messages.isEmpty());
    QVERIFY(!whole.values.isEmpty());
    // From 1 to size - 1, so both pieces hold at least one byte.
    for (qsizetype cut = 1; cut < capture.size(); ++cut) {
        const Outcome split = Run(settings, templates, {capture.left(cut), capture.mid(cut)});
        QVERIFY2(split == whole, qPrintable(QStringLiteral("cut at %1: %2 / whole: %3")
                                                .arg(cut)
                                                .arg(Describe(split), Describe(whole))));
    }
    // One byte per call cuts the capture at every place at once, which also covers messages spread
    // over more than two reads.
    QList<QByteArray> bytes;
    for (char c : capture)
        bytes.append(QByteArray(1, c));
    QCOMPARE(Run(settings, templates, bytes), whole);
}

void TestSerialParser::boundsAreKept_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("messages");
    // The number of times the buffer overflowed, not the number of bytes lost.
    QTest::addColumn<qint64>("overflows");
    // How many of the template's 50 elements the input overwrites.
    QTest::addColumn<int>("valueCount");

    // Five bytes of key and first value plus 1018 digits make 1023, the longest line that
    // completes.
    const QByteArray line1023 = "T1,1," + QByteArray(1018, '7');
    QTest::newRow("line of 1023 bytes completes")
        << "text" << line1023 + "\n" << QStringList{QString::fromLatin1(line1023)} << qint64(0) << 2;
    // A single overflow is counted for some 3000 bytes, because the rest of the line is skipped up
    // to its line feed. The short line after it is parsed normally.
    QTest::newRow("line of 1024 bytes is dropped up to its line feed")
        << "text" << QByteArray("T1,") + QByteArray(3000, '7') + "\nT1,1,2\n" << QStringList{"T1,1,2"} << qint64(1) << 2;
    QTest::newRow("packet length 1023 fits")
        << "packet len=1023 off=2 n=2 w=2" << QByteArray("T1") + QByteArray(1021, '\0') << QStringList{"T1" + QString(1021, QChar(0))}
        << qint64(0) << 2;
    // A packet has no line feed to wait for, so filling starts again after each overflow: 3002
    // bytes fill the buffer twice but not a third time.
    QTest::newRow("packet length 1024 never completes")
        << "packet len=1024 off=2 n=2 w=2" << QByteArray("T1") + QByteArray(3000, '\0') << QStringList{} << qint64(2) << 0;
    // The message completes and is shown, but no value is read from an offset outside it; the same
    // holds for the negative offset below.
    QTest::newRow("offset beyond the buffer")
        << "packet len=8 off=5000 n=2 w=2" << QByteArray("T1\1\2\3\4\5\6") << QStringList{QString::fromLatin1("T1\1\2\3\4\5\6")}
        << qint64(0) << 0;
    QTest::newRow("negative offset")
        << "packet len=8 off=-4 n=2 w=2" << QByteArray("T1\1\2\3\4\5\6") << QStringList{QString::fromLatin1("T1\1\2\3\4\5\6")}
        << qint64(0) << 0;
    // After the overlong message the parser must be ready at once for a fixed-length packet, here
    // "T1" with two values. Bytes() keeps that packet's zero bytes.
    QTest::newRow("overlong dollar message is dropped up to its line feed")
        << "packet len=6 off=2 n=2 w=2" << QByteArray("$") + QByteArray(2000, '#') + Bytes("\nT1\x01\x00\x02\x00")
        << QStringList{QString::fromLatin1("T1\x01\0\x02\0", 6)} << qint64(1) << 2;
    // The packet has room for (202 - 2) / 2 = 100 values and the setting asks for 1024, but a
    // template holds no more than 50 elements.
    QTest::newRow("more values than elements are clamped to 50")
        << "packet len=202 off=2 n=1024 w=2" << QByteArray("T1") + QByteArray(200, '\x01')
        << QStringList{QString::fromLatin1(QByteArray("T1") + QByteArray(200, '\x01'))} << qint64(0) << 50;
}

void TestSerialParser::boundsAreKept()
{
    QFETCH(QString, settings);
    QFETCH(QByteArray, input);
    QFETCH(QStringList, messages);
    QFETCH(qint64, overflows);
    QFETCH(int, valueCount);

    ParserBench b;
    b.Configure(settings);
    // Built by hand rather than through AddTemplates, because the test needs the item itself to
    // look at its elements after the feed.
    CUDPSourceSensorItem* item = b.port.AddSensor(0, QStringLiteral("T1"));
    item->m_strExtName = QStringLiteral("T1");
    for (int i = 0; i < CUDPSourceSensorItem::kMaxElements; ++i)
        item->AddElement(i, QStringLiteral("v%1").arg(i));
    // One subscription is enough to have the values stored; without a subscriber the elements
    // would keep their text and the count below would be 0.
    item->Subscribe(SUBSCRIBER_INPUT_WINDOW, b.log.id, 0, &b.log, false);
    // Marks every element, so that any that still reads "old" afterwards was not written. No input
    // here produces that text.
    for (int i = 0; i < CUDPSourceSensorItem::kMaxElements; ++i)
        item->m_elements[i].m_strValue = QStringLiteral("old");

    b.Feed(input);
    QCOMPARE(b.Messages(), messages);
    QCOMPARE(b.port.GetOverflowCount(), overflows);

    // the same in pieces of every size around the buffer's end
    const QStringList values = b.Values();
    // 1022, 1023 and 1024 end a read just before, at and just past the longest message that fits;
    // 1 and 7 reach the limit in many small steps.
    for (qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(1022), qsizetype(1023), qsizetype(1024)}) {
        QList<QByteArray> pieces;
        for (qsizetype at = 0; at < input.size(); at += piece)
            pieces.append(input.mid(at, piece));
        // Runs on benches of its own, so the elements counted below still hold only what the
        // single feed wrote.
        const Outcome split = Run(settings, {"T1:0:50"}, pieces);
        QCOMPARE(split.messages, messages);
        QCOMPARE(split.overflows, overflows);
    }
    int fresh = 0;
    for (int i = 0; i < CUDPSourceSensorItem::kMaxElements; ++i)
        fresh += item->m_elements[i].m_strValue != QLatin1String("old") ? 1 : 0;
    QCOMPARE(fresh, valueCount);
}

void TestSerialParser::packetsFeedTheFirstPackage()
{
    // packets without a header mark the first package; lines and header packets do not
    ParserBench b;
    // No template is added: completing a packet is enough to mark the package, whether or not its
    // key is known.
    b.Configure(QStringLiteral("packet len=4"));
    auto* package = b.port.m_packages.FirstAs<CExtraInfoPackage>();
    QVERIFY(package);
    QCOMPARE(package->m_nValues[0], 4);   // the packet length is stored there
    QCOMPARE(package->m_nValues[1], 0);
    b.Feed("ABCD");
    QCOMPARE(package->m_nValues[1], 2);

    ParserBench lines;
    // A bench that is not configured reads text lines.
    lines.Feed("AB,1\n");
    QCOMPARE(lines.port.m_packages.FirstAs<CExtraInfoPackage>()->m_nValues[1], 0);
}

void TestSerialParser::hiddenTerminalKeepsNoRows()
{
    ParserBench b;
    b.AddTemplates({"t1:7:2"});
    // Hiding the terminal stops only the raw rows. Parsing and delivery go on, as the values
    // checked below show.
    b.port.SetShowActivity(false);
    b.Feed("T1,1,2\nzz\n");
    QCOMPARE(b.port.m_rawRows.GetCount(), qint64(0));
    QCOMPARE(b.Values(), (QStringList{"1", "2"}));
    b.port.SetShowActivity(true);
    b.Feed("zz\n");
    QCOMPARE(b.Messages(), QStringList{"zz"});   // dropped messages are shown too
}

void TestSerialParser::templatesWithoutSubscribersOnlyCount()
{
    // A bare port instead of a bench, since the bench's AddTemplates would subscribe the log.
    CSerialPort port;
    CUDPSourceSensorItem* item = port.AddSensor(0, QStringLiteral("Engine"));
    QCOMPARE(item->m_nExternalId, item->id);   // a serial template's external id is its id
    item->m_strExtName = QStringLiteral("E");
    item->AddElement(0, QStringLiteral("rpm"));
    item->m_elements[0].m_strValue = QStringLiteral("kept");
    const QByteArray line = "E,900\nE,901\n";
    port.ReadIncoming(line.constData(), line.size());
    // Both lines are counted as received although neither value is stored, so the counter does not
    // depend on anyone listening.
    QCOMPARE(item->m_nReceivedRows.load(), 2);
    QCOMPARE(item->m_elements[0].m_strValue, QStringLiteral("kept"));
}

void TestSerialParser::messageRate()
{
    vx::ManualClock clock;
    // Set before the bench is built and, being destroyed in reverse order, kept until after the
    // bench is gone.
    ClockScope scope(&clock);
    ParserBench b;
    b.Feed("a\nb\nc\n");
    // Three messages have completed but no time has passed, so there is no finished window to
    // compute a rate from.
    QCOMPARE(b.port.m_dMessagesPerSecond.load(), 0.0);
    clock.AdvanceMs(500);
    b.Feed("d\n");   // closes the first 500 ms window with four messages
    // The message that closes the window counts in it: 4 messages in 0.5 s are 8 per second.
    QCOMPARE(b.port.m_dMessagesPerSecond.load(), 8.0);
    clock.AdvanceMs(5000);
    QCOMPARE(b.port.m_dMessagesPerSecond.load(), 8.0);   // kept until a message completes
    // Without a line feed no message completes, so even new bytes leave the old rate standing.
    b.Feed("partial");
    QCOMPARE(b.port.m_dMessagesPerSecond.load(), 8.0);
}

void TestSerialParser::headerPacketsTraceTheirValues()
{
    // Must exist before the feed in order to catch the lines traced during parsing.
    TraceCapture trace;
    ParserBench b;
    b.Configure(QStringLiteral("packet header=HD hlen=2 len=6 off=2"));
    b.AddTemplates({"HD:0:2"});
    b.Feed("HD\xFF\x7F\x01\x80");
    // The trace carries the element index and two decimals, where the scroll window gets three. On
    // failure the captured lines are printed.
    QVERIFY2(trace.Has(QStringLiteral("0: [ 10.00 mv ]")), qPrintable(trace.Lines().join(QLatin1Char('|'))));
    QVERIFY(trace.Has(QStringLiteral("1: [ -10.00 mv ]")));
}

void TestSerialParser::switchingFramingDropsHeldBytes()
{
    ParserBench b;
    b.AddTemplates({"AB:0:1"});
    // No line feed, so the port is left holding an unfinished text line when the framing changes.
    b.Feed("AB,half a line");
    b.Configure(QStringLiteral("packet len=4 off=2 n=1 w=2"));
    b.Feed(QByteArray("AB\x00\x40", 4));
    // Had the held text survived the switch, the first four-byte packet would have been "AB,h",
    // giving a wrong value and extra raw rows.
    QCOMPARE(b.Values(), QStringList{"5.000"});
    QCOMPARE(b.Messages(), QStringList{QString::fromLatin1("AB\0\x40", 4)});
}

// Runs the tests under QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_GUILESS_MAIN(TestSerialParser)
#include "tst_serialparser.moc"
