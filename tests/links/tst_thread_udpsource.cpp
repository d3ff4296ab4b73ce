// A UDP source's receiver with real datagrams over loopback: text rows in every key
// mode, binary records, beacons, thermal frames, system commands with their effects,
// the row log, pausing, stopping and malformed datagrams. Also built and run under
// ThreadSanitizer.

#include "ArchiveTesting.h"
#include "ByteBuilder.h"
#include "ThreadTesting.h"
#include "UdpSourceTesting.h"
#include "charts/Chart.h"
#include "links/UDPManager.h"
#include "platform/Numbers.h"
#include "visuals/ThermalView.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Each test sends real datagrams from the test thread to a receiver thread, then waits for state
// the receiver publishes: counters, the ring of raw rows, template texts or calls recorded by the
// rig. Settings, templates and subscriptions are in place before the start, since the first
// datagram is already handled by them. Sync sends a numbered SYNC row through the same socket, so
// earlier datagrams are done when it returns, but that row also counts and shows in the ring.
// Model data shared with the receiver is touched under the model lock. Commands take effect in
// this thread's event loop, so a test must let it turn to see them.
constexpr int kThreadUdpSourceWait = 20000;

// A binary record: id byte, three spare bytes, eight floats.
QByteArray Record(quint8 id, float a, float b)
{
    // This comes to 1 + 3 + 4 + 4 + 24 = 36 bytes, the stride the binary rows use. The first float
    // lies at offset 4, their value offset; the last 24 bytes are the six floats no test reads.
    return ByteBuilder().u8(id).zeros(3).f32(a).f32(b).zeros(24).data();
}

// The head is six bytes, two characters and the camera id, followed by one byte per cell. A cell
// holds its index modulo 200, so cell 9 reads 9 and a test can tell where a value came from.
QByteArray ThermalFrame(qint32 camera, int cells = 4800)
{
    QByteArray frame = ByteBuilder().u8('$').u8('t').i32(camera).data();
    for (int k = 0; k < cells; ++k)
        frame.append(char(k % 200));
    return frame;
}

} // namespace

// Qt Test calls each private slot as a test. A slot ending in _data fills a table, and the test of
// the same name then runs once for each row of it, here with a new rig each time.
class TestThreadUdpSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textRows_data();
    void textRows();
    void binaryRecords_data();
    void binaryRecords();
    void beaconsAndThermalFrames();
    void thermalFramesShowInTheRate();
    void systemCommands_data();
    void systemCommands();
    void commandFloodIsBoundedAndDrawnOnce();
    void shapeAndMoveCommands();
    void shapesStopAtTheCap();
    void pausedSourceTakesOnlyCommands();
    void commandsOnlyFromTheSourceAddress();
    void rowLog();
    void managerStartsAndStopsReceivers();
    void malformedDatagrams();
    void burstOfMixedDatagramsIsHandledInOrder();
};

// The expectations refer to the four templates textRows builds: TEMP with external id 7, HDR 9,
// QUIET 3 and ZERO 0. An empty "matched" means that no template may count the row.
void TestThreadUdpSource::textRows_data()
{
    QTest::addColumn<bool>("integerIds");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QString>("matched");        // ID text of the template that counts the row
    QTest::addColumn<QStringList>("texts");      // its value texts afterwards
    QTest::addColumn<bool>("distributed");

    // The text every element holds before a row arrives, so an element still reading it was not
    // written.
    const QStringList old{"old", "old"};
    // each row is the first datagram after the start: it is handled like any other
    QTest::newRow("text key") << false << "" << QByteArray("TEMP,1.5,2.5") << "TEMP" << QStringList{"1.5", "2.5"} << true;
    // Keys are compared without regard to case. The single value field fills element 0 and leaves
    // element 1 as it was.
    QTest::newRow("text key in other case, fewer fields")
        << false << "" << QByteArray("temp,1.5") << "TEMP" << QStringList{"1.5", "old"} << true;
    QTest::newRow("more fields than elements")
        << false << "" << QByteArray("TEMP,1,2,3,4") << "TEMP" << QStringList{"1", "2"} << true;
    QTest::newRow("no subscribers: counted, values kept") << false << "" << QByteArray("QUIET,1,2") << "QUIET" << old << false;
    QTest::newRow("unknown key") << false << "" << QByteArray("NOPE,1") << "" << QStringList{} << false;
    // The last field runs to the end of the datagram, line end included; nothing is trimmed from
    // the stored text.
    QTest::newRow("trailing CR LF stays in the last text")
        << false << "" << QByteArray("TEMP,1,2\r\n") << "TEMP" << QStringList{"1", "2\r\n"} << true;
    // With text keys the prefix is itself the key field, so the values start right after it: 3.5
    // goes to element 0 and 4.5 to element 1.
    QTest::newRow("text key with prefix selects the prefix's template")
        << false << "HDR" << QByteArray("hdr,3.5,4.5") << "HDR" << QStringList{"3.5", "4.5"} << true;
    QTest::newRow("prefix differs") << false << "HDR" << QByteArray("TEMP,1,2") << "" << QStringList{} << false;
    QTest::newRow("integer key") << true << "" << QByteArray("7,1.5,2.5") << "TEMP" << QStringList{"1.5", "2.5"} << true;
    // With integer keys the prefix and the key are separate fields, so the values start at the
    // third field, unlike in the text mode above.
    QTest::newRow("integer key after the prefix")
        << true << "HDR" << QByteArray("HDR,7,1.5,2.5") << "TEMP" << QStringList{"1.5", "2.5"} << true;
    QTest::newRow("integer key of letters goes by ID text")
        << true << "HDR" << QByteArray("HDR,temp,9") << "TEMP" << QStringList{"9", "old"} << true;
    // ZERO does have external id 0, yet a key of 0 must not select it by number. The text "0"
    // equals no ID text either, so nothing matches.
    QTest::newRow("integer key 0 goes by ID text only") << true << "" << QByteArray("0,5") << "" << QStringList{} << false;
    // The datagram ends with the prefix, so there is no key field to look up. It still counts as a
    // row and goes into the ring.
    QTest::newRow("integer key missing") << true << "HDR" << QByteArray("HDR") << "" << QStringList{} << false;
}

void TestThreadUdpSource::textRows()
{
    QFETCH(bool, integerIds);
    QFETCH(QString, prefix);
    QFETCH(QByteArray, row);
    QFETCH(QString, matched);
    QFETCH(QStringList, texts);
    QFETCH(bool, distributed);

    UdpSourceRig rig;
    CUDPSource& s = *rig.source;
    s.m_bCommaDelimited = true;
    s.m_bKeyIsExternalId = integerIds;
    if (!prefix.isEmpty())
        s.SetPrefix(prefix, int(prefix.size()));
    CUDPSourceSensorItem* temp = rig.AddTemplate(QStringLiteral("TEMP"), 7);
    CUDPSourceSensorItem* hdr = rig.AddTemplate(QStringLiteral("HDR"), 9);
    CUDPSourceSensorItem* quiet = rig.AddTemplate(QStringLiteral("QUIET"), 3);
    rig.AddTemplate(QStringLiteral("ZERO"), 0);
    // TEMP is watched at element 0 and HDR at element 1, while QUIET and ZERO get no window. The
    // value checks at the end depend on this choice of elements.
    CUDPGauge* tempWindow = rig.Subscribe(temp, 0);
    CUDPGauge* hdrWindow = rig.Subscribe(hdr, 1);
    QVERIFY(rig.Start());

    QVERIFY(rig.Send(row));
    // Waits on the ring instead of calling Sync: a SYNC row would become the latest row and raise
    // the row count to 2.
    QVERIFY(QTest::qWaitFor([&] { return rig.source->m_rawRows.GetCount() == 1; }, kThreadUdpSourceWait));
    qint32 mark = -1;
    QCOMPARE(rig.LatestRow(&mark), row);
    // The mark word says whether the row was handed on to subscribers, not whether it matched:
    // QUIET counts its row and the mark is still 0.
    QCOMPARE(mark, distributed ? 1 : 0);
    QCOMPARE(s.GetReceiver()->GetRowCount(), 1);

    // Checks every template, not just the expected one, so a row that also reached a second
    // template fails.
    for (CUDPSourceSensorItem* item : s.m_sensors.Items<CUDPSourceSensorItem>()) {
        const bool isMatched = item->m_strExtName == matched;
        QCOMPARE(item->m_nReceivedRows.load(), isMatched ? 1 : 0);
        QCOMPARE(UdpSourceRig::Texts(item), isMatched ? texts : (QStringList{"old", "old"}));
    }
    if (matched == QLatin1String("TEMP"))
        QCOMPARE(UdpSourceRig::Value(tempWindow), vx::ToDouble(texts.first()));
    // This window is subscribed to element 1, so "hdr,3.5,4.5" must show 4.5 in it.
    if (matched == QLatin1String("HDR"))
        QCOMPARE(UdpSourceRig::Value(hdrWindow), vx::ToDouble(texts.at(1)));
    Q_UNUSED(quiet);
}

// Offsets in the table are in bytes. The first offset counts from the start of the datagram, and 3
// skips the "BIN" header; the value offset counts from the start of a record.
void TestThreadUdpSource::binaryRecords_data()
{
    QTest::addColumn<bool>("multiSensor");
    QTest::addColumn<int>("firstOffset");
    QTest::addColumn<int>("stride");
    QTest::addColumn<int>("valueOffset");
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QStringList>("negTexts");    // template with external id -1
    QTest::addColumn<QStringList>("fiveTexts");   // template with external id 5
    QTest::addColumn<bool>("activity");
    QTest::addColumn<int>("dropped");

    const QStringList old{"old", "old"};
    // Binary floats are stored as texts with six decimals, so 1.5 reads "1.500000".
    const QStringList neg{"1.500000", "-2.000000"};
    const QStringList five{"3.000000", "4.000000"};
    // 3 + 36 + 36 = 75 bytes, with records starting at 3 and 39.
    const QByteArray two = "BIN" + Record(0xFF, 1.5f, -2.0f) + Record(5, 3.0f, 4.0f);
    QTest::newRow("id byte 0xFF is -1") << false << 3 << 36 << 4 << "BIN" + Record(0xFF, 1.5f, -2.0f) << neg << old << true << 0;
    // The second record is ignored, not dropped: the dropped count stays 0.
    QTest::newRow("one record without multi-sensor") << false << 3 << 36 << 4 << two << neg << old << true << 0;
    QTest::newRow("multi-sensor reads both") << true << 3 << 36 << 4 << two << neg << five << true << 0;
    // The datagram is 3 + 10 = 13 bytes. The first value ends at 3 + 4 + 4 = 11 and would fit, the
    // second ends at 15 and does not. The record is dropped whole, so neither element changes.
    QTest::newRow("record cut short is dropped")
        << false << 3 << 36 << 4 << "BIN" + Record(5, 3.0f, 4.0f).left(10) << old << old << true << 1;
    // The second record starts at 39 and has bytes up to 50, but its second value would end at 39
    // + 4 + 8 = 51.
    QTest::newRow("last record cut short, the first kept")
        << true << 3 << 36 << 4 << "BIN" + Record(0xFF, 1.5f, -2.0f) + Record(5, 3.0f, 4.0f).left(11) << neg << old << true << 1;
    // A wrong header stops the record reading and the activity notice, but the datagram is still
    // counted as a row and kept in the ring.
    QTest::newRow("header differs") << true << 3 << 36 << 4 << "BIX" + Record(0xFF, 1.5f, -2.0f) << old << old << false << 0;
    QTest::newRow("header case matters") << true << 3 << 36 << 4 << "bin" + Record(0xFF, 1.5f, -2.0f) << old << old << false << 0;
    QTest::newRow("shorter than the header") << true << 3 << 36 << 4 << QByteArray("BI") << old << old << false << 0;
    // A step of 0 would come back to the same record without end, so reading stops after the first
    // one even with multi-sensor on.
    QTest::newRow("stride 0 reads one record") << true << 3 << 0 << 4 << two << neg << old << true << 0;
    QTest::newRow("negative stride reads one record") << true << 3 << -36 << 4 << two << neg << old << true << 0;
    // A negative start is counted as one dropped record, whereas a start beyond the end of the
    // datagram, two rows below, counts as none because no record begins there.
    QTest::newRow("negative first offset reads nothing") << true << -1 << 36 << 4 << two << old << old << true << 1;
    QTest::newRow("negative value offset reads nothing") << true << 3 << 36 << -4 << two << old << old << true << 1;
    QTest::newRow("huge first offset reads nothing") << true << INT_MAX << 36 << 4 << two << old << old << true << 0;
    // The record itself starts inside the datagram, so it counts as dropped. Adding 3 to INT_MAX
    // does not fit an int, so the bounds check must not rely on a plain int sum.
    QTest::newRow("huge value offset drops the record") << false << 3 << 36 << INT_MAX << two << old << old << true << 1;
    // The first record is read as usual. The next start, 3 + INT_MAX, lies past the end as well as
    // past the range of int, and must end the loop without counting a drop.
    QTest::newRow("huge stride ends the datagram") << true << 3 << INT_MAX << 4 << two << neg << old << true << 0;
}

void TestThreadUdpSource::binaryRecords()
{
    QFETCH(bool, multiSensor);
    QFETCH(int, firstOffset);
    QFETCH(int, stride);
    QFETCH(int, valueOffset);
    QFETCH(QByteArray, datagram);
    QFETCH(QStringList, negTexts);
    QFETCH(QStringList, fiveTexts);
    QFETCH(bool, activity);
    QFETCH(int, dropped);

    UdpSourceRig rig;
    CUDPSource& s = *rig.source;
    // Selects the reading of binary records; the text tests set this to true.
    s.m_bCommaDelimited = false;
    s.SetPrefix(QStringLiteral("BIN"), 3);
    s.m_bMultiSensor = multiSensor;
    s.m_bKeyIsExternalId = true;
    s.m_nFirstRecordOffset = firstOffset;
    s.m_nRecordStride = stride;
    s.m_nValueOffset = valueOffset;
    CUDPSourceSensorItem* negative = rig.AddTemplate(QStringLiteral("NEG"), -1);
    CUDPSourceSensorItem* fifth = rig.AddTemplate(QStringLiteral("FIVE"), 5);
    // The NEG window watches element 0, which is why a match must show 1.5 in it.
    CUDPGauge* window = rig.Subscribe(negative, 0);
    rig.Subscribe(fifth, 1);
    QVERIFY(rig.Start());

    QVERIFY(rig.Send(datagram));
    QVERIFY(rig.Sync());
    // Gives notices posted to this thread a turn before the activity count is compared with 0;
    // otherwise that count could be 0 merely because nothing had been delivered yet.
    QCoreApplication::processEvents();
    QCOMPARE(UdpSourceRig::Texts(negative), negTexts);
    QCOMPARE(UdpSourceRig::Texts(fifth), fiveTexts);
    if (negTexts.first() != QLatin1String("old"))
        QCOMPARE(UdpSourceRig::Value(window), 1.5);
    QCOMPARE(s.GetReceiver()->GetDroppedRecordCount(), qint64(dropped));
    QCOMPARE(s.GetReceiver()->GetRowCount(), 2);   // the datagram and the sync row
    if (activity)
        QTRY_VERIFY_WITH_TIMEOUT(rig.frame.SensorActivityDelivered() > 0, kThreadUdpSourceWait);
    else
        QCOMPARE(rig.frame.SensorActivityDelivered(), 0);
    // binary datagrams go into the ring unmarked
    QCOMPARE(rig.source->m_rawRows.GetCount(), 2);
}

void TestThreadUdpSource::beaconsAndThermalFrames()
{
    UdpSourceRig rig;
    rig.source->m_bCommaDelimited = true;
    // an address text naming another machine changes nothing for rows and frames
    rig.source->m_strIPAddress = QStringLiteral("10.9.9.9");
    // The view is found through its chart, and the camera id it carries decides which frames it
    // takes: here those of camera 4.
    auto* chart = new CChart;
    chart->m_nKind = CHART_THERMAL;
    auto* view = new CThermalView;
    view->m_nCameraId = 4;
    chart->SetHelper(view);
    {
        vx::ModelLocker lock(vx::ModelLock());
        chart->id = 50;
        rig.system.m_listCharts.AddTail(chart);
    }
    QVERIFY(rig.Start());

    QVERIFY(rig.Send("$sn beacon"));
    QVERIFY(rig.Sync());
    // a beacon is neither counted nor kept
    QCOMPARE(rig.source->m_rawRows.GetCount(), 1);
    QCOMPARE(rig.source->GetReceiver()->GetRowCount(), 1);

    // a frame for a camera without a view is still shown in the ring, not counted
    const QByteArray stray = ThermalFrame(3);
    QVERIFY(rig.Send(stray));
    QVERIFY(rig.Sync());
    // The ring now holds SYNC, the frame and SYNC, three entries, while the row count goes from 1
    // to 2 because of the second SYNC alone.
    QCOMPARE(rig.source->m_rawRows.GetCount(), 3);
    QCOMPARE(rig.source->GetReceiver()->GetRowCount(), 2);

    QVERIFY(rig.Send(ThermalFrame(4)));
    QVERIFY(rig.Send("$t"));   // a frame that is all head: its cells count as 0
    // A short frame after a full one shows whether earlier cells linger: cell 10 held 10 in the
    // full frame and must read 0 after these ten cells, while cell 9 still reads 9.
    QVERIFY(rig.Send(ThermalFrame(4, 10)));
    QVERIFY(rig.Sync());
    // The receiver writes the view from its own thread. The lock is declared after the rig, so it
    // is released before the rig is torn down.
    vx::ModelLocker lock(vx::ModelLock());
    QCOMPARE(view->m_frameValues[9], 9);
    QCOMPARE(view->m_frameValues[10], 0);
    QCOMPARE(view->m_frameSender[4], quint8(127));
    QCOMPARE(view->m_frameSender[7], quint8(1));
}

// A camera's frames used to leave the source at "0.0 dg/sec" while they arrived.
void TestThreadUdpSource::thermalFramesShowInTheRate()
{
    UdpSourceRig rig;
    QVERIFY(rig.Start());
    const QByteArray frame = ThermalFrame(4);
    // The comma expression sends another frame at each poll before reading the rate, so frames
    // keep arriving until the rate has been worked out.
    QTRY_VERIFY_WITH_TIMEOUT((rig.Send(frame), rig.source->m_dMessagesPerSecond.load() > 0.0), kThreadUdpSourceWait);
    QCOMPARE(rig.source->GetReceiver()->GetRowCount(), 0);   // still no row
}

// "lines" is the output text in order, and "calls" the recorded calls in order. The rows with a
// stopped system end with RenderAndPresent; the two rows with a live one expect no such call.
void TestThreadUdpSource::systemCommands_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<bool>("live");
    QTest::addColumn<bool>("dataLogWindow");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("calls");

    const QStringList render{"RenderAndPresent"};
    QTest::newRow("start while stopped") << QByteArray("$VHVL3,start") << false << false
                                         << QStringList{"System Cmd: start", "Starting Sim"}
                                         << QStringList{"ToggleLiveSystem", "RenderAndPresent"};
    QTest::newRow("start while live") << QByteArray("$VHVL3,start") << true << false
                                      << QStringList{"System Cmd: start", "Sim is already running!"} << QStringList{};
    QTest::newRow("stop while live") << QByteArray("$VHVL3,stop") << true << false
                                     << QStringList{"System Cmd: stop", "Stopping Sim"} << QStringList{"ToggleLiveSystem"};
    // Both the key and the command word are matched without regard to case, but the output repeats
    // the word as it was sent.
    QTest::newRow("stop while stopped, other case") << QByteArray("$vhvl3,STOP") << false << false
                                                    << QStringList{"System Cmd: STOP", "Sim is already stopped!"} << render;
    QTest::newRow("sync without a word")
        << QByteArray("$VHVL3,sync") << false << false
        << QStringList{"System Cmd: sync", "Synchronization word needed. Add a comma separated word after \"sync\""}
        << render;
    QTest::newRow("sync without data loggers")
        << QByteArray("$VHVL3,sync,M1") << false << false
        << QStringList{"System Cmd: sync", "No data logger components to insert \"M1\" into!"} << render;
    // The window makes the source see a data logger component, so the message about having none
    // does not come; it is not actively logging, so the count is 0.
    QTest::newRow("sync with a data-log window")
        << QByteArray("$VHVL3,sync,M1") << false << true
        << QStringList{"System Cmd: sync", "M1 inserted into 0 active Data Logger component files..."} << render;
    QTest::newRow("action") << QByteArray("$VHVL3,action") << false << false << QStringList{"System Cmd: action"}
                            << QStringList{"Beep 700 100", "RenderAndPresent"};
    QTest::newRow("text") << QByteArray("$VHVL3,text") << false << false << QStringList{"System Cmd: text"} << render;
    QTest::newRow("unknown word") << QByteArray("$VHVL3,jump,1") << false << false << QStringList{"System Cmd: jump"}
                                  << render;
    // Without a word after the key, the output shows the whole datagram instead.
    QTest::newRow("no command") << QByteArray("$VHVL3") << false << false
                                << QStringList{"System Input (no command): $VHVL3"} << render;
}

void TestThreadUdpSource::systemCommands()
{
    QFETCH(QByteArray, command);
    QFETCH(bool, live);
    QFETCH(bool, dataLogWindow);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, calls);

    UdpSourceRig rig;
    // The system counts as live while a simulation sender runs. Its event is created before the
    // worker is launched, and the worker is started last.
    if (live) {
        rig.system.CreateSenderEvent();
        QVERIFY(rig.system.LaunchSimulationSender(new IdleWorker));
        QCOMPARE(rig.system.StartSimulationSender(), int(START_SUCCESS));
    }
    if (dataLogWindow) {
        auto* window = new CUDPGauge;
        window->m_nKind = INPUTWIN_DATALOG;
        window->id = 77;
        // The list is shared model data, so even this append before the receiver starts is made
        // under the model lock.
        vx::ModelLocker lock(vx::ModelLock());
        rig.system.m_listInputWindows.AddTail(window);
    }
    QVERIFY(rig.Start());

    QVERIFY(rig.Send(command));
    QTRY_COMPARE_WITH_TIMEOUT(rig.Lines(), lines, kThreadUdpSourceWait);
    // the redraw follows at the event loop's next turn
    QTRY_COMPARE_WITH_TIMEOUT(rig.Calls(), calls, kThreadUdpSourceWait);
    // while running, the command's text and then the datagram go into the ring
    QTRY_COMPARE_WITH_TIMEOUT(rig.source->m_rawRows.GetCount(), qint64(2), kThreadUdpSourceWait);
    // Both entries of the ring come from one datagram. The datagram itself goes in second, so it
    // is the latest, and neither entry counts as a row.
    QCOMPARE(rig.LatestRow(), command);
    QCOMPARE(rig.source->GetReceiver()->GetRowCount(), 0);
    // Ends the idle worker of the live rows. The call is made for the other rows too, where no
    // worker was launched.
    rig.system.StopSimulationSender();
}

namespace {

// Counts the lines of one logging category's debug output while it lives.
class TraceCounter
{
public:
    // Both texts are kept as pointers, not copied, so they must outlive the counter; string
    // literals do.
    TraceCounter(const char* category, const char* text) : m_category(category), m_text(text)
    {
        // Set before the handler is installed and cleared after it is removed, so the handler has
        // a counter to write to for as long as it is installed.
        s_self = this;
        // This replaces the filter rules set earlier by code, and the destructor sets an empty
        // rule string; it does not bring back what was there before.
        QLoggingCategory::setFilterRules(QStringLiteral("%1.debug=true").arg(QLatin1String(category)));
        m_previous = qInstallMessageHandler(&Handle);
    }
    ~TraceCounter()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
        s_self = nullptr;
    }
    int Count() const { return m_nCount.load(); }

private:
    // Qt takes a plain function as message handler, so the counter is reached through the static
    // pointer, which allows one counter at a time. Messages are not passed on to the previous
    // handler while a counter lives.
    static void Handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (s_self && context.category && qstrcmp(context.category, s_self->m_category) == 0 &&
            message.contains(QLatin1String(s_self->m_text)))
            ++s_self->m_nCount;
    }
    static inline TraceCounter* s_self = nullptr;
    const char* m_category;
    const char* m_text;
    QtMessageHandler m_previous = nullptr;
    // Atomic because the handler runs in whichever thread logs the message, while the test reads
    // the count in its own.
    std::atomic<int> m_nCount{0};
};

} // namespace

// A flood of commands while the live system is stopped queued every one of them, and
// each redrew the whole canvas: memory grew and the user interface froze until the
// backlog had drained.
void TestThreadUdpSource::commandFloodIsBoundedAndDrawnOnce()
{
    constexpr int kBurst = 200;
    // Must be larger than the queue's cap, or nothing would be dropped and the checks below would
    // not hold.
    constexpr int kFlood = 2000;
    const int cap = CFrameLinks::kMaxQueuedCommands;
    // Declared before the rig, so it is destroyed after it and still catches what is logged while
    // the rig is taken down.
    TraceCounter drops("vistrel.links", "further commands are dropped");
    UdpSourceRig rig;
    QVERIFY(rig.Start());
    // The receiver has read a datagram once the frame counts it queued or dropped; the
    // user-interface thread (this one) handles none meanwhile. Sent in bursts that the
    // socket holds whole.
    const auto seen = [&] { return qint64(rig.frame.QueuedCommands()) + rig.frame.DroppedCommands(); };
    // Sends the given number of commands and returns true once the frame has accounted for exactly
    // that many. 2000 commands go out as ten bursts of 200, and the last burst may be shorter.
    const auto flood = [&](int count) {
        const qint64 target = seen() + count;
        for (int sent = 0; sent < count; sent += kBurst) {
            const qint64 reached = seen() + qMin(kBurst, count - sent);
            for (int i = 0; i < qMin(kBurst, count - sent); ++i)
                if (!rig.Send("$VHVL3,text"))
                    return false;
            QDeadlineTimer deadline(kThreadUdpSourceWait);
            // Sleeps instead of using a Qt wait: qWait would turn the event loop, run the queued
            // commands and draw, which would spoil both the count and the test.
            while (seen() < reached && !deadline.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return seen() == target;
    };

    QVERIFY(flood(kFlood));
    QCOMPARE(rig.frame.QueuedCommands(), cap);
    QCOMPARE(rig.frame.DroppedCommands(), qint64(kFlood - cap));
    // One trace for the whole overflow, not one for each dropped command.
    QCOMPARE(drops.Count(), 1);
    QCOMPARE(rig.hooks.Count("RenderAndPresent"), 0);

    // one turn of the event loop runs what waits; the canvas is drawn once for all
    QTRY_COMPARE_WITH_TIMEOUT(rig.hooks.Count("RenderAndPresent"), 1, kThreadUdpSourceWait);
    QCOMPARE(rig.frame.QueuedCommands(), 0);
    QCOMPARE(rig.Lines().size(), cap);
    // Leaves several refresh periods for a second redraw to show up, so the count of 1 below means
    // that none was pending.
    QTest::qWait(3 * rig.system.m_nRefreshPeriod);
    QCOMPARE(rig.hooks.Count("RenderAndPresent"), 1);

    // the next flood is a new burst: taken again, and traced again when it overflows
    QVERIFY(flood(cap + 1));
    QCOMPARE(rig.frame.DroppedCommands(), qint64(kFlood - cap + 1));
    QCOMPARE(drops.Count(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(rig.hooks.Count("RenderAndPresent"), 2, kThreadUdpSourceWait);
    // Dropped commands leave no output line, so two floods give twice the cap.
    QCOMPARE(rig.Lines().size(), 2 * cap);
}

void TestThreadUdpSource::shapeAndMoveCommands()
{
    UdpSourceRig rig;
    QVERIFY(rig.Start());
    // The line count is the total since the rig started, and each command adds one line even when
    // it is refused. The numbers passed must therefore rise by one with each call.
    const auto command = [&](const QByteArray& text, int lineCount) {
        if (!rig.Send(text))
            return false;
        return QTest::qWaitFor([&] { return rig.Lines().size() == lineCount; }, kThreadUdpSourceWait);
    };

    QVERIFY(command("$VHVL3,shape,r,5,10,20,30,40", 1));
    CDeviceDrawnObject* five = rig.display.FindDrawnObject(5);
    QVERIFY(five);
    // The last four fields are left, top, width and height: 10 + 30 gives right 40, and 20 + 40
    // gives bottom 60.
    QVERIFY(five->m_rect == (RECT{10, 20, 40, 60}));

    QVERIFY(command("$VHVL3,shape,r,5,0,0,1,1", 2));   // the id is taken: a beep, nothing else
    QCOMPARE(rig.Calls().count(QStringLiteral("Beep 800 10")), 1);
    QVERIFY(five->m_rect == (RECT{10, 20, 40, 60}));

    QVERIFY(command("$VHVL3,shape,r,6,1,2,3", 3));     // seven fields
    QVERIFY(command("$VHVL3,shape,e,7,1,2,3,4", 4));   // not a rectangle
    QCOMPARE(rig.display.GetDrawnObjectCount(), 1);

    QVERIFY(command("$VHVL3,move,5,3,-4", 5));
    // A move shifts by the given amounts and keeps the size: left 10 + 3 = 13, top 20 - 4 = 16,
    // right 43, bottom 56.
    QVERIFY(five->m_rect == (RECT{13, 16, 43, 56}));
    // An unknown id still gives its output line but moves nothing.
    QVERIFY(command("$VHVL3,move,99,1,1", 6));
    QVERIFY(command("$VHVL3,move,5,1", 7));   // too few fields
    QVERIFY(five->m_rect == (RECT{13, 16, 43, 56}));

    QVERIFY(command("$VHVL3,shape,R,0,1,1,2,2", 8));   // id 0 draws a new one
    QCOMPARE(rig.display.GetDrawnObjectCount(), 2);
    // Still the one beep for the taken id 5: neither the malformed commands nor the repeated use
    // of id 0 adds another.
    QCOMPARE(rig.Calls().count(QStringLiteral("Beep 800 10")), 1);
}

void TestThreadUdpSource::shapesStopAtTheCap()
{
    // a peer that keeps sending shapes fills the list to its cap and no further
    UdpSourceRig rig;
    QVERIFY(rig.Start());
    // Goes 200 shapes beyond the cap, so the count below can stop at the cap only by refusing
    // shapes.
    const int total = CDrawnObjectList::kMaxObjects + 200;
    for (int i = 0; i < total; ++i) {
        QVERIFY(rig.Send("$VHVL3,shape,r,0,1,2,3,4"));
        if (i % 100 == 99)   // stay within the socket's buffer
            QVERIFY(QTest::qWaitFor([&] { return rig.Lines().size() == i + 1; }, kThreadUdpSourceWait));
    }
    // Refused shapes print their line as well, so the number of lines tells when all commands have
    // been handled.
    QVERIFY(QTest::qWaitFor([&] { return rig.Lines().size() == total; }, kThreadUdpSourceWait));
    QCOMPARE(rig.display.GetDrawnObjectCount(), CDrawnObjectList::kMaxObjects);
    // The cap limits the shapes present at one time, not the number ever drawn: after clearing,
    // the next one is accepted.
    rig.display.DeleteDrawnObjects();
    QVERIFY(rig.Send("$VHVL3,shape,r,0,1,2,3,4"));
    QVERIFY(QTest::qWaitFor([&] { return rig.display.GetDrawnObjectCount() == 1; }, kThreadUdpSourceWait));
}

void TestThreadUdpSource::pausedSourceTakesOnlyCommands()
{
    UdpSourceRig rig;
    rig.source->m_bCommaDelimited = true;
    CUDPSourceSensorItem* temp = rig.AddTemplate(QStringLiteral("TEMP"), 7);
    rig.Subscribe(temp, 0);
    // never released: the receiver reads its socket but does not run
    rig.source->StartReceiverThread(&rig.frame);
    QVERIFY(rig.Send("TEMP,1,2"));
    // Sent after the row on purpose: once this command shows its effect, the receiver has also
    // dealt with the row before it.
    QVERIFY(rig.Send("$VHVL3,start"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.Calls(), (QStringList{"ToggleLiveSystem", "RenderAndPresent"}), kThreadUdpSourceWait);

    // From here on the receiver runs, and the SYNC row that follows is the first one it counts.
    QCOMPARE(rig.source->m_thread.Start(), int(START_SUCCESS));
    QVERIFY(rig.Sync());
    QCOMPARE(rig.source->PauseReceiving(), 1);
    // The status is checked right after the pause, before anything else is sent.
    QVERIFY(rig.source->GetStatusText().startsWith(QStringLiteral("[PAUSED] ")));
    QVERIFY(rig.Send("TEMP,3,4"));
    QVERIFY(rig.Send("$VHVL3,action"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.Calls().contains(QStringLiteral("Beep 700 100")), kThreadUdpSourceWait);

    // neither row reached the template; the paused command's text is in the ring
    QCOMPARE(UdpSourceRig::Texts(temp), (QStringList{"old", "old"}));
    QCOMPARE(temp->m_nReceivedRows.load(), 0);
    // The single row is the SYNC sent while running; the rows from before the start and from the
    // pause are not in the count.
    QCOMPARE(rig.source->GetReceiver()->GetRowCount(), 1);
    QCOMPARE(rig.LatestRow(), QByteArray("$VHVL3,action"));

    QCOMPARE(rig.source->ResumeReceiving(), int(START_SUCCESS));
    QVERIFY(rig.Send("TEMP,5,6"));
    QVERIFY(rig.Sync());
    QCOMPARE(UdpSourceRig::Texts(temp), (QStringList{"5", "6"}));
}

void TestThreadUdpSource::commandsOnlyFromTheSourceAddress()
{
    UdpSourceRig rig;
    rig.source->m_bCommaDelimited = true;
    CUDPSourceSensorItem* temp = rig.AddTemplate(QStringLiteral("TEMP"), 7);
    rig.Subscribe(temp, 0);
    vx::UdpSocket foreign;
    if (!foreign.Open() || !foreign.Bind(QHostAddress(QStringLiteral("127.0.0.2")), 0))
        QSKIP("this machine cannot send from 127.0.0.2");
    QVERIFY(rig.Start());

    QVERIFY(rig.Send("$VHVL3,action", &foreign));
    QVERIFY(rig.Send("TEMP,4,5", &foreign));   // data rows come from anywhere
    // Comes last and from the accepted address, so its line shows that the two foreign datagrams
    // before it have been handled. The exact comparison of lines then shows that the foreign
    // command printed nothing.
    QVERIFY(rig.Send("$VHVL3,text"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.Lines(), QStringList{"System Cmd: text"}, kThreadUdpSourceWait);
    QVERIFY(!rig.Calls().contains(QStringLiteral("Beep 700 100")));
    QCOMPARE(rig.source->GetReceiver()->GetForeignCommandCount(), qint64(1));
    QCOMPARE(UdpSourceRig::Texts(temp), (QStringList{"4", "5"}));

    // an address text of 0.0.0.0 takes commands from any sender
    auto settingsOwned = std::make_unique<CUDPSource>();
    CUDPSource& settings = *settingsOwned;
    settings.m_strIPAddress = QStringLiteral("0.0.0.0");
    settings.m_bCommaDelimited = true;
    // Applied while the receiver is running, so the new address has to take effect for the next
    // command without a restart.
    rig.source->CopySettingsFrom(settings);
    QVERIFY(rig.Send("$VHVL3,action", &foreign));
    QTRY_VERIFY_WITH_TIMEOUT(rig.Calls().contains(QStringLiteral("Beep 700 100")), kThreadUdpSourceWait);
}

void TestThreadUdpSource::rowLog()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString previous = QDir::currentPath();
    // The log is opened by a bare file name and so lands in the current directory; the temporary
    // one keeps it out of the caller's.
    QVERIFY(QDir::setCurrent(dir.path()));
    const QString path = dir.filePath(QStringLiteral("VLWriteTest.csv"));
    {
        QFile stale(path);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        // Left over from an earlier pass, this text must be gone from the log, which shows that
        // the first opening truncates the file.
        stale.write("stale rows\r\n");
    }
    {
        UdpSourceRig rig;
        rig.source->m_bCommaDelimited = true;
        rig.AddTemplate(QStringLiteral("TEMP"), 7);
        rig.source->ToggleLogRows();
        QVERIFY(rig.Start());
        QVERIFY(rig.Send("TEMP,1,2"));
        // The row is logged byte for byte, with its quotes and the comma inside them, followed by
        // CR LF.
        QVERIFY(rig.Send("A,\"b,c\""));
        QVERIFY(rig.Sync());
        rig.source->ToggleLogRows();   // off: the next row closes the log
        // Switching the log off does not close it by itself; the receiver does so when it handles
        // this row, which is why the file is read after the sync.
        QVERIFY(rig.Send("TEMP,3,4"));
        QVERIFY(rig.Sync());
        QCOMPARE(rig.source->GetReceiver()->GetLogFileName(), QStringLiteral("VLWriteTest.csv"));
        QFile log(path);
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(log.readAll(), QByteArray("TEMP,1,2\r\nA,\"b,c\"\r\nSYNC1\r\n"));
        log.close();

        // on again within the pass: the file of this pass is appended to
        rig.source->ToggleLogRows();
        QVERIFY(rig.Send("TEMP,5"));
        QVERIFY(rig.Sync());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // TEMP,3,4 and SYNC2 came while the log was off and are missing, though the sync numbers
        // keep counting.
        QCOMPARE(log.readAll(), QByteArray("TEMP,1,2\r\nA,\"b,c\"\r\nSYNC1\r\nTEMP,5\r\nSYNC3\r\n"));
        log.close();

        // a new pass makes the file anew (the paused receiver has seen the pause once it
        // took a command)
        rig.source->PauseReceiving();
        QVERIFY(rig.Send("$VHVL3,text"));
        QVERIFY(QTest::qWaitFor([&] { return rig.LatestRow() == "$VHVL3,text"; }, kThreadUdpSourceWait));
        QCOMPARE(rig.source->ResumeReceiving(), int(START_SUCCESS));
        QVERIFY(rig.Send("TEMP,6"));
        QVERIFY(rig.Sync());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The command sent during the pause is not in the log, and the rows of the first pass are
        // gone.
        QCOMPARE(log.readAll(), QByteArray("TEMP,6\r\nSYNC4\r\n"));
    }
    // Done after the rig's block has closed, so the receiver is gone before the directory changes
    // back and the temporary one is removed.
    QVERIFY(QDir::setCurrent(previous));
}

void TestThreadUdpSource::managerStartsAndStopsReceivers()
{
    UdpSourceRig rig;
    CUDPManager manager;
    QList<CUDPSource*> sources;
    for (int i = 0; i < 2; ++i) {
        auto* s = new CUDPSource;
        s->id = 20 + i;
        s->m_bCommaDelimited = true;
        // Port 0 lets the system pick a free port, so the two sources cannot collide; the test
        // reads the real one back with LocalPort.
        s->CreateSocket(QStringLiteral("127.0.0.1"), 0);
        CUDPSourceSensorItem* item = s->AddSensor(0, QStringLiteral("T"));
        item->m_strExtName = QStringLiteral("T");
        item->AddElement(0, QStringLiteral("v"));
        manager.m_sources.AddTail(s);
        sources << s;
    }
    QCOMPARE(manager.StartSourceReceivers(&rig.system, &rig.frame), 2);
    for (CUDPSource* s : sources) {
        // Neither pointer was set when the sources were built; starting the receivers hands the
        // system down to each source and its sensor nodes.
        QCOMPARE(s->m_pSystem, &rig.system);
        QCOMPARE(s->GetFirstSensorNode()->m_pSystem, &rig.system);
        QVERIFY(s->IsReceiving());
        const QByteArray row = "T," + QByteArray::number(s->id);
        QVERIFY(rig.sender.SendTo(row.constData(), row.size(), 0x7F000001, s->Socket().LocalPort()) == row.size());
        QVERIFY(QTest::qWaitFor([&] { return s->GetFirstSensorNode()->m_nReceivedRows.load() == 1; }, kThreadUdpSourceWait));
    }
    // Stopping removes the receiver and closes the socket as well, but the sources stay in the
    // manager until Shutdown empties the list.
    QCOMPARE(manager.StopAllSources(), 0);
    for (CUDPSource* s : sources) {
        QCOMPARE(s->GetReceiver(), nullptr);
        QVERIFY(!s->Socket().IsOpen());
        QCOMPARE(s->GetPanelState(), CUDPSource::PANEL_OFF);
    }
    QCOMPARE(CMyThread::OrphanCount(), 0);
    manager.Shutdown(false);
    QCOMPARE(manager.m_sources.GetCount(), 0);
}

void TestThreadUdpSource::malformedDatagrams()
{
    // a project whose binary settings are damaged: offsets and stride at the extremes
    UdpSourceRig rig;
    {
        auto damagedOwned = std::make_unique<CUDPSource>();
        CUDPSource& damaged = *damagedOwned;
        damaged.id = 11;
        damaged.SetPrefix(QString(), 0);
        damaged.m_bMultiSensor = true;
        damaged.m_nFirstRecordOffset = INT_MAX;
        // INT_MIN is the one int whose negation does not fit an int, so it also catches code that
        // would turn the stride positive.
        damaged.m_nRecordStride = INT_MIN;
        damaged.m_nValueOffset = INT_MAX;
        CUDPSourceSensorItem* item = damaged.AddSensor(0, QStringLiteral("T"));
        item->m_nExternalId = -1;
        for (int i = 0; i < CUDPSourceSensorItem::kMaxElements; ++i)
            item->AddElement(i, QStringLiteral("v"));
        // The settings are stored and loaded back, so the extreme numbers reach the source the way
        // a project file would bring them.
        const QByteArray bytes = StoreRecord(damaged);
        rig.source = std::make_unique<CUDPSource>();
        // The rig's own source has been replaced, so the new one is given the system and frame
        // again before its record is loaded.
        rig.source->m_pSystem = &rig.system;
        rig.source->m_pMainFrame = &rig.frame;
        QCOMPARE(LoadRecord(*rig.source, bytes), 0);
        // The loaded source has a socket of its own, so the rig must learn its port or Send would
        // go to the former one. A port other than 0 shows that loading opened the socket.
        rig.port = rig.source->Socket().LocalPort();
        QVERIFY(rig.port != 0);
        rig.Subscribe(rig.source->GetFirstSensorNode(), 0);
    }
    QVERIFY(rig.Start());

    QByteArray garbage(CDataReceiver::kBufferSize, '\0');
    // A fixed formula instead of random bytes, so a failure can be repeated with the same
    // datagram.
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919) >> 3);
    QVERIFY(rig.Send(QByteArray()));
    QVERIFY(rig.Send(garbage));
    QVERIFY(rig.Send(QByteArray(1, '\0')));
    QVERIFY(rig.Send(QByteArray(CDataReceiver::kBufferSize + 100, 'x')));   // longer than any datagram taken
    QVERIFY(rig.Send(QByteArray(1, char(0xFF))));
    QVERIFY(rig.Sync());
    // With a first offset of INT_MAX no record begins inside these datagrams, so nothing is
    // counted as dropped.
    QCOMPARE(rig.source->GetReceiver()->GetDroppedRecordCount(), qint64(0));
    {
        // The receiver is running and reads these fields, so all three are changed under one lock
        // and no datagram is handled with a mixture.
        vx::ModelLocker lock(vx::ModelLock());
        rig.source->m_nFirstRecordOffset = 0;
        rig.source->m_nRecordStride = 1;
        rig.source->m_nValueOffset = 0;
    }
    // every byte a record of id -1 with 50 values: only the first fits
    QVERIFY(rig.Send(QByteArray(200, char(0xFF))));
    QVERIFY(rig.Sync());
    QCOMPARE(rig.source->GetReceiver()->GetOversizeCount(), qint64(1));
    QCOMPARE(rig.source->GetReceiver()->GetDroppedRecordCount(), qint64(199));
    QCOMPARE(rig.source->GetFirstSensorNode()->m_nReceivedRows.load(), 1);
}

void TestThreadUdpSource::burstOfMixedDatagramsIsHandledInOrder()
{
    UdpSourceRig rig;
    CUDPSource& s = *rig.source;
    s.m_bCommaDelimited = true;
    CUDPSourceSensorItem* temp = rig.AddTemplate(QStringLiteral("TEMP"), 7);
    CUDPGauge* window = rig.Subscribe(temp, 0);
    QVERIFY(rig.Start());
    // Makes sure the receiver is up before the lock is taken. It uses SYNC1, so the row closing
    // the burst is SYNC2.
    QVERIFY(rig.Sync());

    // While the test holds the model lock the receiver stops at its first row, so the
    // rest of the burst queues in the socket and is drained many batches at a time.
    constexpr int kBurst = 100;
    QList<QByteArray> shown;   // what the ring must show, oldest first
    int rows = 0;
    {
        vx::ModelLocker lock(vx::ModelLock());
        for (int i = 0; i < kBurst; ++i) {
            QByteArray datagram;
            // Each of the five kinds comes 100 / 5 = 20 times, in turn, so a wrong order or a lost
            // datagram changes the ring.
            switch (i % 5) {
            case 0: datagram = "TEMP," + QByteArray::number(i) + ",x"; break;   // a row for the window
            case 1: datagram = "NOPE," + QByteArray::number(i); break;          // no template: shown only
            case 2: break;                                                      // empty: dropped
            case 3: datagram = QByteArray(CDataReceiver::kBufferSize + 1, 'x'); break;   // oversize: dropped
            case 4: datagram = "$sn beacon"; break;                              // traced only
            }
            QVERIFY(rig.Send(datagram));
            // The first two kinds reach the ring and count as rows, which gives 40 of each; the
            // other three kinds do neither.
            if (i % 5 < 2) {
                shown << datagram;
                ++rows;
            }
        }
    }
    // Outside the lock's block on purpose: the receiver needs the model lock to get on, so waiting
    // for it while holding the lock would not end.
    QVERIFY(rig.Sync());

    QList<QByteArray> ring;
    QList<qint32> marks;
    // The visit goes from the newest slot backwards, so prepending puts the oldest first. One slot
    // more than the 40 shown is asked for, to take in SYNC2.
    s.m_rawRows.ForEachNewest(int(shown.size()) + 1, [&](const CCircularTextBuffer::Slot& slot, int) {
        // The slot's bytes are copied, because the ring goes on using its slots after the visit.
        ring.prepend(QByteArray(slot.m_bytes, slot.m_nLength));
        marks.prepend(slot.m_nMarkWord);
    });
    QCOMPARE(ring.takeLast(), QByteArray("SYNC2"));
    marks.removeLast();
    QCOMPARE(ring, shown);
    for (int k = 0; k < marks.size(); ++k)
        QCOMPARE(marks[k], k % 2 == 0 ? 1 : 0);   // the TEMP rows were distributed
    QCOMPARE(s.GetReceiver()->GetOversizeCount(), qint64(kBurst / 5));
    // 40 rows of the burst plus SYNC1 and SYNC2 make 42; the dropped datagrams and the beacons add
    // none.
    QCOMPARE(s.GetReceiver()->GetRowCount(), rows + 2);   // and the two SYNC rows
    QCOMPARE(temp->m_nReceivedRows.load(), kBurst / 5);
    // The last TEMP row has i = 95, the largest multiple of 5 below 100, so "95" and "x" must be
    // what remains.
    QCOMPARE(UdpSourceRig::Texts(temp), (QStringList{QString::number(kBurst - 5), "x"}));
    QCOMPARE(UdpSourceRig::Value(window), double(kBurst - 5));
}

// Runs the tests with a QCoreApplication, so no display is needed, yet there is an event loop for
// the queued commands.
QTEST_GUILESS_MAIN(TestThreadUdpSource)
#include "tst_thread_udpsource.moc"
