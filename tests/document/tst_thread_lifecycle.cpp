/*
 * Runs the main frame's commands for data sources and targets without a window and checks what
 * each one leaves behind. Every test builds its own LifecycleRig, calls the frame, then compares
 * the managers' counts, the panel rectangles, the log lines, the message boxes asked and the hook
 * calls recorded. Answers to message boxes are scripted, so they must be queued before the command
 * that asks. The sources and targets run real threads, so several checks on a thread's state wait
 * with a timeout, and consumers are wired into the model under the model lock.
 */
#include "LifecycleRig.h"
#include "PtyPair.h"
#include "charts/Chart.h"
#include "charts/ChartCondition.h"
#include "charts/ChartHistogram.h"
#include "charts/ChartTrace.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "links/COMTarget.h"
#include "links/CSVSource.h"
#include "links/DataReceiver.h"
#include "links/UDPSource.h"
#include "links/UDPTarget.h"
#include "model/BVComponent.h"
#include "model/ModelLock.h"
#include "model/Subscriber.h"
#include "model/UDPSourceSensorItem.h"

#include <QtTest>

namespace {
// Milliseconds, as the QTRY macros take them. They return as soon as the condition holds, so only
// a failing check costs the full 20 seconds.
constexpr int kLifecycleWait = 20000;

// Answers the retry prompt after the port's holder has let it go.
class ReleasingUi : public ScriptedUi
{
public:
    // Closes the holder before the scripted answer is returned, so the port is already free when
    // the caller acts on a "yes" and tries again.
    int MessageBox(const QString& text, const QString& caption, unsigned flags) override
    {
        if (m_pHolder)
            m_pHolder->Close();
        return ScriptedUi::MessageBox(text, caption, flags);
    }
    // Borrowed from the test, which must keep the socket alive while prompts can appear. Null
    // leaves the port taken.
    vx::UdpSocket* m_pHolder = nullptr;
};

// Passes a null entry on as a null source, so a lookup can be chained without a check of its own.
CDataSourceBase* SourceOf(CDataSourceVL* entry)
{
    return entry ? entry->Source() : nullptr;
}

// Gives the template two elements, "a" at index 0 and "b" at index 1; the consumer test relies on
// that order when it expects an input named "b".
CUDPSourceSensorItem* LifecycleAddTemplate(CDataSourceVL* entry, const QString& idText)
{
    SensorSettings settings;
    settings.name = idText;
    settings.idText = idText;
    settings.elementNames = {QStringLiteral("a"), QStringLiteral("b")};
    return CMainFrameCore::Instance()->AddSensorToSource(entry, settings);
}
} // namespace

// Qt Test calls each private slot as a test, apart from those ending in _data, which fill the
// table for the slot of the same name. That slot then runs once per row, with a new rig each time.
class TestLifecycle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newUdpSourcesStackTheirPanelsAndLogTheStart();
    void creationsNeedADocumentAndAnAcceptedDialog();
    void udpSourceNumbersCanRepeat();
    void takenPortOffersOneRetry_data();
    void takenPortOffersOneRetry();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void deletingASourceReleasesEveryConsumer_data();
    void deletingASourceReleasesEveryConsumer();
    void serialSourceComesWithItsTarget();
    void serialPortThatDoesNotOpenIsReported();
    void targetsHangFromTheRightEdge();
    void deletingTargets();
    void resetSourcePrefersTheCsvSource();
    void pauseAndResumeLogEverySource();
    void togglesFlipEveryUdpThread();
    void selectionMovesTheSourceToTheEnd();
    void templatesAndElements();
};

// Panels are 360 wide and 42 high with a gap of 2, so each one starts 44 below the last: the first
// spans 32 to 74, the second 76 to 118.
void TestLifecycle::newUdpSourcesStackTheirPanelsAndLogTheStart()
{
    LifecycleRig rig;
    const int port = LifecycleRig::FreeUdpPort();
    CDataSourceVL* first = rig.AddUdpSource(port);
    CDataSourceVL* second = rig.AddCsvSource();
    QVERIFY(first && second);

    QCOMPARE(first->m_nKind, qint32(SOURCE_UDP));
    auto* udp = static_cast<CUDPSource*>(first->Source());
    // The entry and the source it wraps share one id, so either can be found from the other's
    // number.
    QCOMPARE(udp->id, first->id);
    QCOMPARE(udp->m_strName, QString("UDPSource1"));
    QCOMPARE(udp->m_rcPanel, (RECT{0, 32, 360, 74}));
    QCOMPARE(second->Source()->m_rcPanel, (RECT{0, 76, 360, 118}));
    // their raw feeds open on a double click, not over the canvas
    QVERIFY(!udp->GetShowActivity());
    QVERIFY(!second->Source()->GetShowActivity());
    QCOMPARE(second->Source()->m_strName, QString("CSVSource1"));
    QCOMPARE(rig.frame.m_udpManager.m_sources.GetCount(), 1);
    QCOMPARE(rig.frame.m_csvSourceMgr.GetCount(), 1);
    QVERIFY(udp->m_bBound);
    QVERIFY(udp->IsReceiving());
    QVERIFY(second->Source()->IsReceiving());
    // The whole log is compared, so this also proves that creating the CSV source writes no start
    // line.
    QCOMPARE(rig.Lines(), QStringList{QString("Attempting to start UDPSource1, on port %1 [SUCCESS]").arg(port)});
    QCOMPARE(rig.frame.ShownSource(), second);
    // One call per creation: a source that is added marks the document and refreshes the tree
    // exactly once.
    QCOMPARE(rig.hooks.Count("SetDocumentModified"), 2);
    QCOMPARE(rig.hooks.Count("RefreshTree"), 2);
    QVERIFY(rig.ui.Messages().isEmpty());
}

// Two ways to be turned down: the trailing false stands for a dialog that was not accepted, and a
// null m_pSystem for a frame with no document. Both must return null and leave nothing registered.
void TestLifecycle::creationsNeedADocumentAndAnAcceptedDialog()
{
    LifecycleRig rig;
    QCOMPARE(rig.frame.AddUDPSource(UdpSourceSettings(), false), nullptr);
    QCOMPARE(rig.frame.AddCSVSource(CsvSourceSettings(), false), nullptr);
    QCOMPARE(rig.frame.ConnectCOMSource(SerialSourceSettings(), false), nullptr);
    QCOMPARE(rig.frame.AddUDPTarget(UdpTargetSettings(), false), nullptr);
    // Only the frame's pointer is cleared; the rig's own system object stays as it was.
    rig.frame.m_pSystem = nullptr;
    QCOMPARE(rig.AddUdpSource(), nullptr);
    QCOMPARE(rig.AddUdpTarget(LifecycleRig::FreeUdpPort()), nullptr);
    QCOMPARE(rig.frame.CreateCOMTargetForPort(nullptr, 0), nullptr);
    QCOMPARE(rig.frame.m_dataSourceMgr.GetCount(), 0);
    QCOMPARE(rig.frame.m_dataTargetMgr.GetCount(), 0);
    QCOMPARE(rig.frame.m_udpManager.m_sources.GetCount(), 0);
    // Catches a creation that returns null but has already marked the document, refreshed a view
    // or written to the log on the way.
    QVERIFY(rig.hooks.m_calls.isEmpty());
    QVERIFY(rig.Lines().isEmpty());
}

// The result fits numbering by how many UDP sources exist: two are made, one is deleted, one
// remains, so the next becomes number 2 again. Names are therefore not unique, and code that must
// tell sources apart needs the id.
void TestLifecycle::udpSourceNumbersCanRepeat()
{
    LifecycleRig rig;
    CDataSourceVL* first = rig.AddUdpSource();
    CDataSourceVL* second = rig.AddUdpSource();
    QCOMPARE(second->GetName(), QString("UDPSource2"));
    // Queued first because the delete asks its question before it returns.
    rig.ui.PushAnswer(vx::IDYES);
    QVERIFY(rig.frame.DeleteDataSource(first));
    CDataSourceVL* third = rig.AddUdpSource();
    QCOMPARE(third->GetName(), QString("UDPSource2"));   // the same number as the remaining one
    QCOMPARE(second->GetName(), QString("UDPSource2"));
    // the new panel takes a free place in the sources' column, clear of the remaining one
    QCOMPARE(third->Source()->m_rcPanel.left, 0);
    QVERIFY(!third->Source()->m_rcPanel.ToQRect().intersects(second->Source()->m_rcPanel.ToQRect()));
}

// Each string in "results" is the ending of one start attempt, so the length of the list also says
// how many attempts are expected. Cancel is expected to act like no.
void TestLifecycle::takenPortOffersOneRetry_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("releaseFirst");
    QTest::addColumn<QStringList>("results");   // the start lines' endings
    QTest::addColumn<bool>("receiving");
    QTest::newRow("no") << int(vx::IDNO) << false << QStringList{"[ISACTIVE]"} << false;
    QTest::newRow("cancel") << int(vx::IDCANCEL) << false << QStringList{"[ISACTIVE]"} << false;
    QTest::newRow("yes, still taken") << int(vx::IDYES) << false << QStringList{"[ISACTIVE]", "[ISACTIVE]"} << false;
    QTest::newRow("yes, released") << int(vx::IDYES) << true << QStringList{"[ISACTIVE]", "[SUCCESS]"} << true;
}

void TestLifecycle::takenPortOffersOneRetry()
{
    QFETCH(int, answer);
    QFETCH(bool, releaseFirst);
    QFETCH(QStringList, results);
    QFETCH(bool, receiving);

    // the holder shares nothing: with address reuse the system would let the source in
    vx::UdpSocket holder;
    // Binding to port 0 lets the system pick a free port, which is why the number can only be read
    // back afterwards.
    QVERIFY(holder.Open() && holder.SetReuseAddress() && holder.Bind(0));
    const int port = holder.LocalPort();

    // made before the rig, so that it outlives the receiver thread writing through it
    ReleasingUi ui;
    LifecycleRig rig;
    vx::SetUi(&ui);   // replaces the rig's scripted answers
    ui.m_pHolder = releaseFirst ? &holder : nullptr;
    // A single answer is queued because a single prompt is expected, even in the row where the
    // second attempt fails too.
    ui.PushAnswer(answer);
    CDataSourceVL* entry = rig.AddUdpSource(port);
    QVERIFY(entry);
    QCOMPARE(ui.Messages().size(), 1);
    QCOMPARE(ui.Messages().at(0).text, QString("Port unavailable. Attempt to restart port?"));
    QCOMPARE(ui.Messages().at(0).flags & vx::MB_TYPEMASK, unsigned(vx::MB_YESNOCANCEL));

    // For "yes, released" this builds two lines: "Attempting to start" ending in [ISACTIVE], then
    // "Second attempt to start" ending in [SUCCESS]. Rows with one result expect no second line.
    QStringList expected{QString("Attempting to start UDPSource1, on port %1 %2").arg(port).arg(results.at(0))};
    if (results.size() > 1)
        expected << QString("Second attempt to start UDPSource1, on port %1 %2").arg(port).arg(results.at(1));
    QStringList lines = ui.Lines(vx::OUTPUT_DESIGN);
    // The receiver thread writes this line itself, so its place among the others depends on
    // timing. It is taken out to leave an order that can be compared.
    lines.removeAll(QStringLiteral("MSG 104: Entering Receiver thread - success."));
    QCOMPARE(lines, expected);
    QCOMPARE(entry->IsReceiving(), receiving);
    // the source is kept either way, as the user made it
    QCOMPARE(rig.frame.m_dataSourceMgr.GetCount(), 1);
}

void TestLifecycle::deleteAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("no") << int(vx::IDNO);
    QTest::newRow("cancel") << int(vx::IDCANCEL);
    QTest::newRow("yes") << int(vx::IDYES);
}

// Anything but yes must leave both sources, their managers and the document's modified mark
// untouched.
void TestLifecycle::deleteAsksFirst()
{
    QFETCH(int, answer);
    LifecycleRig rig;
    CDataSourceVL* udp = rig.AddUdpSource();
    CDataSourceVL* csv = rig.AddCsvSource();
    // Drops the calls made while the sources were created, so the count of 2 or 0 below belongs to
    // the deletions alone.
    rig.hooks.Clear();
    // Two deletions follow and each asks once, so the same answer is queued twice.
    rig.ui.PushAnswer(answer);
    rig.ui.PushAnswer(answer);
    const bool yes = answer == vx::IDYES;

    QCOMPARE(rig.frame.DeleteDataSource(udp), yes);
    QCOMPARE(rig.frame.DeleteDataSource(csv), yes);
    QCOMPARE(rig.ui.Messages().size(), 2);
    QCOMPARE(rig.ui.Messages().at(0).text, QString("Are you sure you want to delete the UDPSource1 UDP data source?"));
    QCOMPARE(rig.ui.Messages().at(1).text, QString("Are you sure you want to delete the CSVSource1 CSV data source?"));
    QCOMPARE(rig.ui.Messages().at(0).flags & vx::MB_TYPEMASK, unsigned(vx::MB_YESNOCANCEL));
    QCOMPARE(rig.frame.m_dataSourceMgr.GetCount(), yes ? 0 : 2);
    QCOMPARE(rig.frame.m_udpManager.m_sources.GetCount(), yes ? 0 : 1);
    QCOMPARE(rig.frame.m_csvSourceMgr.GetCount(), yes ? 0 : 1);
    QCOMPARE(rig.hooks.Count("SetDocumentModified"), yes ? 2 : 0);
    // The CSV source was added last and is the one shown; a refused delete must not change that.
    QCOMPARE(rig.frame.ShownSource(), yes ? nullptr : csv);
    // The pane must have been handed null as well, or it would go on pointing at an entry that has
    // been removed.
    if (yes)
        QCOMPARE(rig.hooks.m_pShownSource, nullptr);
}

void TestLifecycle::deletingASourceReleasesEveryConsumer_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("UDP") << int(SOURCE_UDP);
    QTest::newRow("CSV") << int(SOURCE_CSV);
    QTest::newRow("serial") << int(SOURCE_SERIAL);
}

// Hangs one consumer of each kind on a template, deletes the source, and checks that each consumer
// survives with its links to the source cleared. It runs for all three source kinds, because the
// release must not depend on the kind.
void TestLifecycle::deletingASourceReleasesEveryConsumer()
{
    QFETCH(int, kind);
    LifecycleRig rig;
    PtyPair pty;
    CDataSourceVL* entry = nullptr;
    if (kind == SOURCE_UDP) {
        entry = rig.AddUdpSource();
    } else if (kind == SOURCE_CSV) {
        entry = rig.AddCsvSource();
    } else {
        QVERIFY(pty.Open());
        SerialSourceSettings settings;
        settings.devicePath = pty.SlavePath();
        entry = rig.frame.ConnectCOMSource(settings);
    }
    QVERIFY(entry);
    CUDPSourceSensorItem* item = LifecycleAddTemplate(entry, "T1");
    QVERIFY(item);
    CSystem& system = rig.system;

    // one consumer of every kind, and charts that only know the entry
    auto* gauge = new CUDPGauge;
    auto* output = new COutputWindow;
    auto* chart = new CChart;
    auto* histogram = new CChart;
    auto* condition = new CChart;
    CBVInput input;
    {
        // The source was started when it was created, so the shared lists and subscriptions are
        // changed under the lock. The scope ends before the delete is called.
        vx::ModelLocker lock(vx::ModelLock());
        gauge->id = 101;
        gauge->m_nKind = INPUTWIN_VALUE;
        system.m_listInputWindows.AddTail(gauge);
        output->id = 102;
        system.m_listOutputWindows.AddTail(output);
        chart->id = 103;
        // A trace holds the entry directly, so clearing the template's subscribers would not be
        // enough to release it.
        auto* trace = new ChartTrace;
        trace->m_pSourceEntry = entry;
        chart->m_dataTraces.AddTail(trace);
        system.m_listCharts.AddTail(chart);
        histogram->id = 104;
        histogram->SetHelper(new CChartHistogram);
        // The histogram and the condition chart are never subscribed here. Only a pass over the
        // system's charts can find these pointers and clear them.
        histogram->HelperAs<CChartHistogram>()->m_pSourceEntry = entry;
        system.m_listCharts.AddTail(histogram);
        condition->id = 105;
        condition->SetHelper(new CChartCondition);
        auto* test = new CChartConditionTest;
        test->m_connection.m_pSourceEntry = entry;
        test->m_connection.m_pSensorItem = item;
        condition->HelperAs<CChartCondition>()->m_tests.AddTail(test);
        system.m_listCharts.AddTail(condition);

        item->Subscribe(SUBSCRIBER_INPUT_WINDOW, gauge->id, 0, gauge, true);
        // The window keeps ids beside its pointer. Deleting the source must reset the source id to
        // 0 too, not only the pointer.
        gauge->m_nSourceId = entry->id;
        gauge->m_nSensorItemId = item->id;
        item->Subscribe(SUBSCRIBER_OUTPUT_WINDOW, output->id, 1, output, true);
        output->m_nSourceId = entry->id;
        QVERIFY(CMainFrameCore::SubscribeChartToSensor(entry, chart, item->id));
        item->SubscribeComponentInput(7, 0, 1, &input);
    }
    // Confirms that the links were really made; without this the null checks after the delete
    // could pass on consumers that were never connected.
    QCOMPARE(gauge->m_pSensorItem, item);
    QCOMPARE(output->m_pSensor, item);
    // The input takes its name from the subscribed element, the second of "a" and "b". The name
    // becomes empty again when the source goes.
    QCOMPARE(input.m_strName, QString("b"));

    rig.ui.PushAnswer(vx::IDYES);
    QVERIFY(rig.frame.DeleteDataSource(entry));
    QCOMPARE(rig.frame.m_dataSourceMgr.GetCount(), 0);

    QCOMPARE(gauge->m_pSensorItem, nullptr);
    QCOMPARE(gauge->m_nSourceId, 0);
    QCOMPARE(output->m_pSensor, nullptr);
    QCOMPARE(output->m_nSourceId, 0);
    // A trace has no use without its source and is removed from the chart, while the histogram and
    // the condition test stay and only lose their pointers.
    QCOMPARE(chart->m_dataTraces.GetCount(), 0);
    QCOMPARE(histogram->HelperAs<CChartHistogram>()->m_pSourceEntry, nullptr);
    const auto* test = condition->HelperAs<CChartCondition>()->m_tests.FirstAs<CChartConditionTest>();
    QCOMPARE(test->m_connection.m_pSourceEntry, nullptr);
    QCOMPARE(test->m_connection.m_pSensorItem, nullptr);
    QVERIFY(input.m_strName.isEmpty());
    // A serial source brings a COM target along, so deleting the source must empty the target
    // managers and the target pane as well.
    if (kind == SOURCE_SERIAL) {
        QCOMPARE(rig.frame.m_serialPortMgr.GetCount(), 0);
        QCOMPARE(rig.frame.m_comTargetsMgr.GetCount(), 0);
        QCOMPARE(rig.frame.m_dataTargetMgr.GetCount(), 0);
        QCOMPARE(rig.frame.ShownTarget(), nullptr);
    }
    // a chart still in the model can be fed without touching anything freed
    vx::ModelLocker lock(vx::ModelLock());
    system.ResetChartData();
}

// Follows a serial port through its whole life: connecting makes both a source and a target on the
// same port object, reconfiguring keeps that object, and deleting the source removes both.
void TestLifecycle::serialSourceComesWithItsTarget()
{
    LifecycleRig rig;
    rig.hooks.m_nRightEdge = 900;
    // Takes the first place in the column, so the port's panel is expected in the second, at top
    // 76. It also has to survive the port's deletion at the end.
    CDataSourceVL* udp = rig.AddUdpSource();
    QVERIFY(udp);
    PtyPair pty;
    QVERIFY(pty.Open());
    SerialSourceSettings settings;
    settings.devicePath = pty.SlavePath();
    settings.portNumber = "3";
    // Settings arrive as the dialog's text: "19200 baud" must give the number 19200, and "Even"
    // the single letter E.
    settings.baudRate = "19200 baud";
    settings.parity = "Even";
    CDataSourceVL* entry = rig.frame.ConnectCOMSource(settings);
    QVERIFY(entry);
    QCOMPARE(entry->m_nKind, qint32(SOURCE_SERIAL));
    auto* port = static_cast<CSerialPort*>(entry->Source());
    QCOMPARE(port->m_strName, QString("COM Port 3"));
    QCOMPARE(port->m_nBaudRate, 19200);
    QCOMPARE(port->m_cParity, 'E');
    QCOMPARE(port->m_rcPanel.top, 76);
    QTRY_VERIFY_WITH_TIMEOUT(port->IsRunning(), kLifecycleWait);
    QCOMPARE(rig.frame.m_serialPortMgr.GetCount(), 1);

    QCOMPARE(rig.frame.m_dataTargetMgr.GetCount(), 1);
    auto* targetEntry = rig.frame.m_dataTargetMgr.m_entries.FirstAs<CDataTargetVL>();
    QCOMPARE(targetEntry->m_nKind, qint32(TARGET_COM));
    auto* target = static_cast<CCOMTarget*>(targetEntry->Target());
    QCOMPARE(target->m_strName, QString("COM Port 3"));
    QCOMPARE(target->GetPort(), port);
    QCOMPARE(target->m_nPortId, port->id);
    // The right side lies 10 past the edge reported by the hooks and the panel is 360 wide: 900 +
    // 10 = 910, and 910 - 360 = 550.
    QCOMPARE(target->m_rcPanel, (RECT{550, 32, 910, 74}));
    QVERIFY(!port->GetShowActivity());
    QVERIFY(!target->GetShowActivity());
    QTRY_VERIFY_WITH_TIMEOUT(target->m_sender.GetThread()->IsRunning(), kLifecycleWait);

    // reconfiguring keeps the port object and what hangs on it
    CUDPSourceSensorItem* item = LifecycleAddTemplate(entry, "S1");
    settings.baudRate = "38400";
    // A dialog that was not accepted returns null and must not apply any of the new settings, so
    // the rate stays at 19200.
    QCOMPARE(rig.frame.ReconfigureCOMSource(port, settings, false), nullptr);
    QCOMPARE(port->m_nBaudRate, 19200);
    QCOMPARE(rig.frame.ReconfigureCOMSource(port, settings), port);
    QCOMPARE(port->m_nBaudRate, 38400);
    // The template and the target both refer to this port, so replacing the object instead of
    // changing it would break them.
    QCOMPARE(port->FindSensorItemById(item->id), item);
    QCOMPARE(target->GetPort(), port);
    QTRY_VERIFY_WITH_TIMEOUT(port->IsRunning(), kLifecycleWait);
    QCOMPARE(port->m_rcPanel.top, 76);

    // deleted together with its target
    rig.ui.PushAnswer(vx::IDYES);
    QVERIFY(rig.frame.DeleteDataSource(entry));
    QCOMPARE(rig.ui.Messages().last().text, QString("Are you sure you want to delete the COM Port 3 COM data source?"));
    QCOMPARE(rig.frame.m_dataTargetMgr.GetCount(), 0);
    QCOMPARE(rig.frame.m_comTargetsMgr.GetCount(), 0);
    // Only the UDP source made at the start is left.
    QCOMPARE(rig.frame.m_dataSourceMgr.GetCount(), 1);
}

// A failed open must leave nothing half made: one error box, a null result, and no entry in the
// source, port or target managers.
void TestLifecycle::serialPortThatDoesNotOpenIsReported()
{
    LifecycleRig rig;
    SerialSourceSettings settings;
    // A path inside the rig's own directory where nothing was created, so the open fails the same
    // way on any machine.
    settings.devicePath = rig.dir.filePath("no-such-device");
    QCOMPARE(rig.frame.ConnectCOMSource(settings), nullptr);
    QCOMPARE(rig.ui.Messages().size(), 1);
    QVERIFY(rig.ui.Messages().at(0).text.startsWith("There is an error connecting to this port."));
    QCOMPARE(rig.ui.Messages().at(0).flags & vx::MB_ICONMASK, unsigned(vx::MB_ICONERROR));
    QCOMPARE(rig.frame.m_dataSourceMgr.GetCount(), 0);
    QCOMPARE(rig.frame.m_serialPortMgr.GetCount(), 0);
    QCOMPARE(rig.frame.m_dataTargetMgr.GetCount(), 0);
}

// Each target reads the right edge when it is created: the first keeps the rig's initial value and
// the second uses 800. Changing the edge later does not move the first panel.
void TestLifecycle::targetsHangFromTheRightEdge()
{
    LifecycleRig rig;
    CDataTargetVL* first = rig.AddUdpTarget(LifecycleRig::FreeUdpPort());
    rig.hooks.m_nRightEdge = 800;
    CDataTargetVL* second = rig.AddUdpTarget(LifecycleRig::FreeUdpPort());
    QVERIFY(first && second);
    QCOMPARE(first->Target()->m_rcPanel, (RECT{674, 32, 1034, 74}));
    // 800 + 10 = 810 on the right, less 360 gives 450 on the left. The top is one step of 44 below
    // the first panel.
    QCOMPARE(second->Target()->m_rcPanel, (RECT{450, 76, 810, 118}));
    QVERIFY(!first->Target()->GetShowActivity());
    QCOMPARE(first->Target()->m_strName, QString("untitled"));
    QCOMPARE(rig.frame.m_udpManager.m_targets.GetCount(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(first->Target()->m_sender.GetThread()->IsRunning(), kLifecycleWait);
    QCOMPARE(rig.frame.ShownTarget(), second);
}

// The delete command takes no argument and acts on the target shown in the pane, so the selection
// made beforehand decides which one goes.
void TestLifecycle::deletingTargets()
{
    LifecycleRig rig;
    const int port = LifecycleRig::FreeUdpPort();
    CDataTargetVL* first = rig.AddUdpTarget(port);
    CDataTargetVL* second = rig.AddUdpTarget(LifecycleRig::FreeUdpPort());
    auto* window = new COutputWindow;
    {
        vx::ModelLocker lock(vx::ModelLock());
        window->id = 5;
        rig.system.m_listOutputWindows.AddTail(window);
        first->Target()->AttachOutputWindow(window);
    }
    // Creating the second target had made it the shown one.
    rig.frame.SelectTarget(first->id, true);
    QCOMPARE(rig.frame.ShownTarget(), first);

    rig.ui.PushAnswer(vx::IDNO);
    QVERIFY(!rig.frame.OnDeleteUDPTarget());
    QCOMPARE(rig.frame.m_dataTargetMgr.GetCount(), 2);
    QCOMPARE(window->m_pTarget, first->Target());

    // one of two: the pane shows the other
    rig.ui.PushAnswer(vx::IDYES);
    QVERIFY(rig.frame.OnDeleteUDPTarget());
    QCOMPARE(rig.ui.Messages().last().text,
             QString("You are about to permanently delete the untitled UDP Target using port %1. Do you want to "
                     "continue?")
                 .arg(port));
    // The window outlives its target, so both the pointer and the stored id must be cleared.
    QCOMPARE(window->m_pTarget, nullptr);
    QCOMPARE(window->m_nTargetId, 0);
    QCOMPARE(rig.frame.ShownTarget(), second);
    QCOMPARE(rig.hooks.m_pShownTarget, second);

    // the only one: the pane shows nothing
    rig.ui.PushAnswer(vx::IDYES);
    QVERIFY(rig.frame.OnDeleteUDPTarget());
    QCOMPARE(rig.frame.ShownTarget(), nullptr);
    QCOMPARE(rig.hooks.m_pShownTarget, nullptr);
    QCOMPARE(rig.frame.m_udpManager.m_targets.GetCount(), 0);
    QVERIFY(!rig.frame.OnDeleteUDPTarget());   // nothing shown: nothing asked
    // One question for the no and one for each yes; the last call had no target to ask about.
    QCOMPARE(rig.ui.Messages().size(), 3);
}

// With a UDP and a CSV source both selected, the reset clears only the CSV source and sets the
// elapsed time back to zero.
void TestLifecycle::resetSourcePrefersTheCsvSource()
{
    LifecycleRig rig;
    CDataSourceVL* udp = rig.AddUdpSource();
    CDataSourceVL* csv = rig.AddCsvSource();
    // One raw row in each source, so the row counts show which of them a reset has reached. The 3
    // is the length of "row".
    for (CDataSourceVL* entry : {udp, csv})
        entry->Source()->m_rawRows.AddRaw(0, "row", 3);
    rig.system.m_dElapsed = 500.0;

    rig.frame.OnResetData();   // nothing selected: nothing happens
    QCOMPARE(csv->Source()->m_rawRows.GetCount(), 1);
    QCOMPARE(rig.system.GetElapsedMs(), 500.0);

    rig.frame.SelectSource(udp->id, true);
    // Passing true replaces the selection and false adds to it, so both sources are selected from
    // here on.
    rig.frame.SelectSource(csv->id, false);
    rig.hooks.Clear();
    rig.frame.OnResetData();
    QCOMPARE(csv->Source()->m_rawRows.GetCount(), 0);
    QCOMPARE(udp->Source()->m_rawRows.GetCount(), 1);
    QCOMPARE(rig.system.GetElapsedMs(), 0.0);
    // Compares order as well as content: the document is marked before the picture is drawn again.
    QCOMPARE(rig.hooks.m_calls, (QStringList{"SetDocumentModified", "RenderAndPresent"}));

    rig.frame.OnResetAllSources();
    QCOMPARE(udp->Source()->m_rawRows.GetCount(), 0);
    // The receiver keeps a row count of its own, which must be cleared along with the source's
    // rows.
    QCOMPARE(static_cast<CUDPSource*>(udp->Source())->GetReceiver()->GetRowCount(), 0);
}

void TestLifecycle::pauseAndResumeLogEverySource()
{
    LifecycleRig rig;
    CDataSourceVL* udp = rig.AddUdpSource();
    CDataSourceVL* csv = rig.AddCsvSource();
    PtyPair pty;
    QVERIFY(pty.Open());
    SerialSourceSettings settings;
    settings.devicePath = pty.SlavePath();
    settings.portNumber = "4";
    CDataSourceVL* serial = rig.frame.ConnectCOMSource(settings);
    QVERIFY(serial);
    // Removes the start lines so that only the pause lines are compared.
    rig.ui.Clear();

    rig.frame.PauseAllSources();
    // One line per source, in the order the sources were added. The texts are compared exactly,
    // including the spelling "UnPausing" that only the UDP line uses.
    QCOMPARE(rig.Lines(), (QStringList{"Pausing UDP receiver source: UDPSource1", "Pausing CSV receiver source: CSVSource1",
                                       "Pausing COM receiver source: COM Port 4"}));
    // There is no waiting here: the sources must have stopped receiving by the time the pause
    // command returns.
    for (CDataSourceVL* entry : {udp, csv, serial})
        QVERIFY(!entry->IsReceiving());
    QVERIFY(udp->Source()->m_thread.GetThread()->IsPaused());

    rig.ui.Clear();
    // Changed on the source while it is paused. Resuming has to hand the new rate to the receiver,
    // which is checked at the end.
    static_cast<CCSVSource*>(csv->Source())->m_nSampleRate = 7;
    rig.frame.ResumeAllSources();
    QCOMPARE(rig.Lines(), (QStringList{"UnPausing UDP receiver source: UDPSource1",
                                       "Unpausing CSV receiver source: CSVSource1",
                                       "Unpausing COM receiver source: COM Port 4"}));
    for (CDataSourceVL* entry : {udp, csv, serial})
        QTRY_VERIFY_WITH_TIMEOUT(entry->IsReceiving(), kLifecycleWait);
    QCOMPARE(static_cast<CCSVSource*>(csv->Source())->GetReceiver()->GetSampleRate(), 7);
}

// One command both pauses and resumes. Each toggle must reach its own side only, so the sender
// keeps running while the receivers are paused.
void TestLifecycle::togglesFlipEveryUdpThread()
{
    LifecycleRig rig;
    CDataSourceVL* source = rig.AddUdpSource();
    CDataTargetVL* target = rig.AddUdpTarget(LifecycleRig::FreeUdpPort());
    CMyThread* receiver = source->Source()->m_thread.GetThread();
    CMyThread* sender = target->Target()->m_sender.GetThread();
    QVERIFY(receiver->IsRunning() && sender->IsRunning());

    rig.frame.OnPauseUnpauseReceiving();
    QVERIFY(receiver->IsPaused() && !receiver->IsRunning());
    QVERIFY(sender->IsRunning());
    rig.frame.OnPauseUnpauseSending();
    QVERIFY(sender->IsPaused());
    rig.frame.OnPauseUnpauseReceiving();
    rig.frame.OnPauseUnpauseSending();
    QVERIFY(receiver->IsRunning() && sender->IsRunning());
    // Two toggles for receiving and two for sending, each redrawing once.
    QCOMPARE(rig.hooks.Count("RedrawAll"), 4);
}

// Selecting a source also moves its entry to the end of the list, so the list order changes from
// a, b, c to b, c, a.
void TestLifecycle::selectionMovesTheSourceToTheEnd()
{
    LifecycleRig rig;
    CDataSourceVL* a = rig.AddUdpSource();
    CDataSourceVL* b = rig.AddCsvSource();
    CDataSourceVL* c = rig.AddUdpSource();
    rig.frame.SelectSource(a->id, true);
    QCOMPARE(rig.frame.m_dataSourceMgr.m_entries.Last(), a);
    QCOMPARE(rig.frame.ShownSource(), a);
    rig.frame.SelectSource(c->id, true);
    QVERIFY(!a->Source()->m_bSelected);
    QVERIFY(c->Source()->m_bSelected);
    // Selects by kind: both UDP sources become selected together and the CSV source between them
    // is left alone.
    rig.frame.SelectSourcesOfKind(SOURCE_UDP, true, true);
    QVERIFY(a->Source()->m_bSelected && c->Source()->m_bSelected);
    QVERIFY(!b->Source()->m_bSelected);
    rig.frame.DeselectAllSources();
    QVERIFY(!a->Source()->m_bSelected && !c->Source()->m_bSelected);
    // An unknown id must be ignored, leaving the pane on the source shown before.
    rig.frame.SelectSource(9999999, true);   // no such entry
    QCOMPARE(rig.frame.ShownSource(), c);
}

void TestLifecycle::templatesAndElements()
{
    LifecycleRig rig;
    CDataSourceVL* entry = rig.AddUdpSource();
    SensorSettings settings;
    settings.name = "Temp";
    // Turned down at the dialog: null comes back and the source gains no template.
    QCOMPARE(rig.frame.AddSensorToSource(entry, settings, false), nullptr);
    QCOMPARE(SourceOf(entry)->GetSensorItemCount(), 0);

    settings.idText = "TMP";
    settings.externalId = 12;
    settings.elementNames = {"inside", "outside"};
    CUDPSourceSensorItem* item = rig.frame.AddSensorToSource(entry, settings);
    QVERIFY(item);
    QVERIFY(item->id >= 1 && item->id <= 31999);
    QCOMPARE(item->m_nSourceId, entry->id);
    QCOMPARE(item->m_strExtName, QString("TMP"));
    QCOMPARE(item->m_nExternalId, 12);
    QCOMPARE(item->m_nElementCount, 2);
    QCOMPARE(SourceOf(entry)->FindSensorItemById(item->id), item);

    CUDPSourceSensorItemElement* element = rig.frame.AddSensorElement(item, SensorElementSettings());
    QVERIFY(element);
    // With no name given, the element is called "val" plus its number. Numbers count from 0, so
    // after "inside" and "outside" the next is 2.
    QCOMPARE(element->m_strName, QString("val2"));
    QCOMPARE(element->m_nNumber, 2);
    QCOMPARE(item->m_nElementCount, 3);
    QCOMPARE(rig.frame.AddSensorElement(item, SensorElementSettings(), false), nullptr);
    QCOMPARE(item->m_nElementCount, 3);

    {
        vx::ModelLocker lock(vx::ModelLock());
        // Uses the current count as the next number, which keeps the numbers without gaps up to
        // the limit of 50.
        while (item->m_nElementCount < CUDPSourceSensorItem::kMaxElements)
            item->AddElement(item->m_nElementCount, "x");
    }
    // A full template refuses another element even though the dialog was accepted.
    QCOMPARE(rig.frame.AddSensorElement(item, SensorElementSettings()), nullptr);
    QCOMPARE(item->m_nElementCount, 50);

    CChart chart;
    chart.id = 44;
    // The source has a single template, so the next id matches none and no subscription is made.
    QCOMPARE(CMainFrameCore::SubscribeChartToSensor(entry, &chart, item->id + 1), nullptr);
    CSubscriber* s = CMainFrameCore::SubscribeChartToSensor(entry, &chart, item->id);
    QVERIFY(s);
    QCOMPARE(s->m_nCategory, qint32(SUBSCRIBER_CHART));
    QCOMPARE(s->m_nConsumerId, 44);
    QCOMPARE(s->m_nElement, 0);
    vx::ModelLocker lock(vx::ModelLock());
    // The chart lives on the stack and is destroyed before the rig, so its subscription must go
    // first or the template would keep a pointer to a dead chart.
    item->RemoveSubscribersOf(SUBSCRIBER_CHART, &chart);
}

// Starts the tests on a core application, without a GUI. The include after it is needed because
// the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestLifecycle)
#include "tst_thread_lifecycle.moc"
