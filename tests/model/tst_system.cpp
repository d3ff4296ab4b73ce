/*
 * Exercises the system object that holds the windows, charts, groups and sensor catalogue: its
 * record, its clock, its simulation sender and the operations on its lists. The record tests
 * assemble bytes with Head() and Catalogue() and check both the fields and the number of bytes
 * left unread. The timing tests replace the process-wide clock with a manual one, so elapsed times
 * are exact. For the sender, the start event has to be created before the thread is launched, and
 * the thread launched before it can be started. The remaining tests fill the lists directly and
 * check counts, links and clean-up.
 */
#include "ArchiveTesting.h"
#include "ByteBuilder.h"
#include "ClockScope.h"
#include "ModelTesting.h"
#include "charts/Chart.h"
#include "charts/ChartTrace.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/SliderControl.h"
#include "display/UDPGauge.h"
#include "model/CompanionIODescriptor.h"
#include "model/ConnectionGroup.h"
#include "model/ModelLock.h"
#include "model/Sensor.h"
#include "model/SensorDataLogger.h"
#include "model/System.h"
#include "platform/AutoResetEvent.h"
#include "platform/Clock.h"
#include "platform/StartResult.h"
#include "visuals/ThermalView.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <thread>

namespace {
// The head of a system record up to and including the five counts.
ByteBuilder Head(qint32 version, qint32 inputs, qint32 outputs, qint32 graphicsCount, qint32 charts, qint32 groups)
{
    // The two flags are the control lock, set, and the demo mode, clear; being different, they
    // would show a swap. The graphics record, the groups and the catalogue must be appended in
    // that order by the caller.
    ByteBuilder b;
    b.i32(version).b(true).b(false).str("Plant").str("Line 4");
    b.i32(inputs).i32(outputs).i32(graphicsCount).i32(charts).i32(groups);
    return b;
}

// An empty catalogue record, or one with a single sensor of id 77.
QByteArray Catalogue(bool withSensor)
{
    // The leading 5 ends up in the catalogue's m_nValue, which versionRules() uses to tell whether
    // a catalogue was read. A sensor is its id, three texts and four words.
    ByteBuilder b;
    b.i32(5).str("cat").str("");
    if (!withSensor)
        return b.i32(0);
    return b.i32(1).i32(77).str("").str("").str("").i32(0).i32(0).i32(0).i32(0);
}

// The window stays in the system's list; tests use the pointer to set it up and do not delete it.
CUDPGauge* AddInputWindow(CSystem& s, qint32 kind)
{
    return AddComponent<CUDPGauge>(s.m_listInputWindows, kind);
}

CChart* AddChart(CSystem& s, qint32 kind)
{
    return AddComponent<CChart>(s.m_listCharts, kind);
}

// SetHelper() hands the view to the chart and also sets the view's m_pChart, which the camera
// search test checks.
CThermalView* AddThermalChart(CSystem& s, qint32 camera)
{
    auto* view = new CThermalView;
    view->m_nCameraId = camera;
    AddChart(s, CHART_THERMAL)->SetHelper(view);
    return view;
}
} // namespace

// Each slot works on its own CSystem. What they do share is the process-wide clock, so a slot that
// replaces it has to put it back.
class TestSystem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults();
    void newSystemRecordBytes();
    void versionRules_data();
    void versionRules();
    void graphicsCountIsIgnored();
    void groupsAndCatalogueRoundTrip();
    void damagedCounts();
    void truncatedRecordThrows();
    void formatElapsed_data();
    void formatElapsed();
    void clock();
    void clockAcrossTheTickWrap();
    void simulationSenderSlot();
    void simulationSenderStartsPausesAndStops();
    void addOutputWindow_data();
    void addOutputWindow();
    void deleteOutputWindow();
    void counters();
    void unbindSensorItem();
    void findThermalViewByCamera();
    void smallOperations();
    void insertDataMarker();
    void deleteAllComponents();
};

void TestSystem::defaults()
{
    CSystem s;
    QCOMPARE(s.GetVersion(), 300);
    QCOMPARE(s.m_strName, QStringLiteral("Untitled"));
    QCOMPARE(s.m_nRefreshPeriod, 30);
    QCOMPARE(s.m_nPresetCount, 11);
    QCOMPARE(s.m_nDefaultOutputWidth, 100);
    QCOMPARE(s.m_nDefaultOutputHeight, 40);
    QCOMPARE(s.GetDefaultComponentSize(), QSize(128, 128));
    QVERIFY(s.m_bReceiveCompanionOutputs && s.m_bWindowSnapping && s.m_bCompanionEnabled);
    QVERIFY(!s.m_bLockControls && !s.m_bDemoMode && !s.m_bCompanionPresent && !s.m_bSimulating);
    QCOMPARE(s.m_printInfo.m_dPrintScale, 1.0);
    QVERIFY(!s.m_printInfo.m_bCentreVertically && s.m_printInfo.m_bMarginsUnequal);
    // The clipboard points back to its system, a link that must also survive
    // DeleteAllComponents().
    QCOMPARE(s.m_clipboard.m_pSystem, &s);
    QVERIFY(s.m_clipboard.IsEmpty());
    QVERIFY(!s.GetSimulationSender() && !s.SenderStartEvent());
    // Compares addresses: the sender lock is the model lock itself, not a second lock, so taking
    // it also holds off other users of the model lock.
    QCOMPARE(&CSystem::SenderLock(), &vx::ModelLock());
}

void TestSystem::newSystemRecordBytes()
{
    CSystem s;
    const QByteArray bytes = StoreRecord(s);
    const QByteArray expected = ByteBuilder()
        .i32(300).b(false).b(false).str("Untitled").str("")
        .i32(0).i32(0).i32(0).i32(0).i32(0)
        .i32(0)                                  // graphics record: its count
        .i32(0).str("").str("").i32(0);          // stored sensor catalogue
    QCOMPARE(bytes, expected);

    CSystem back;
    // A name other than the default shows that loading really replaces it.
    back.m_strName = QStringLiteral("other");
    QCOMPARE(LoadRecord(back, bytes), 0);
    QCOMPARE(back.m_strName, QStringLiteral("Untitled"));
}

void TestSystem::versionRules_data()
{
    QTest::addColumn<qint32>("version");
    QTest::addColumn<bool>("hasCatalogue");
    QTest::newRow("0") << 0 << false;
    QTest::newRow("11") << 11 << false;
    // 299 and 300 sit on either side of the limit: the catalogue belongs to the record from
    // version 300 on.
    QTest::newRow("299") << 299 << false;
    QTest::newRow("300") << 300 << true;
}

void TestSystem::versionRules()
{
    QFETCH(qint32, version);
    QFETCH(bool, hasCatalogue);
    // The catalogue bytes are appended for each version. Below 300 they must stay unread, so the
    // number of bytes left over equals their length. The zero before them is the count of the
    // graphics record.
    const QByteArray withCatalogue = Head(version, 0, 0, 0, 0, 0).i32(0).bytes(Catalogue(true));
    CSystem s;
    s.m_sensorsMgr.m_nValue = -3;   // what a version below 300 must leave alone
    const qint64 left = LoadRecord(s, withCatalogue);
    QCOMPARE(s.GetVersion(), version);
    QVERIFY(s.m_bLockControls);
    QVERIFY(!s.m_bDemoMode);
    QCOMPARE(s.m_strDescription, QStringLiteral("Line 4"));
    QCOMPARE(left, hasCatalogue ? 0 : qint64(Catalogue(true).size()));
    QCOMPARE(s.m_sensorsMgr.m_sensors.GetCount(), hasCatalogue ? 1 : 0);
    QCOMPARE(s.m_sensorsMgr.m_nValue, hasCatalogue ? 5 : -3);

    // storing follows the version held
    const QByteArray stored = StoreRecord(s);
    // A system loaded from an older version is stored in that version's form, without a catalogue,
    // and is not raised to 300.
    QCOMPARE(stored.size(), hasCatalogue ? withCatalogue.size() : withCatalogue.size() - Catalogue(true).size());
}

void TestSystem::graphicsCountIsIgnored()
{
    // field 8 says 5, the graphics record holds none: nothing is read for field 8
    CSystem s;
    // After the head come the graphics record's own count of 0, the group id 9 and the catalogue.
    // If the 5 were obeyed, the group id would be taken for graphics data and the check below
    // would fail.
    QCOMPARE(LoadRecord(s, Head(300, 0, 0, 5, 0, 1).i32(0).i32(9).bytes(Catalogue(false))), 0);
    QCOMPARE(s.m_graphicMgr.GetCount(), 0);
    QCOMPARE(s.m_listConnectionGroups.FirstAs<CConnectionGroup>()->id, 9);
}

void TestSystem::groupsAndCatalogueRoundTrip()
{
    // counts of 0 before the groups: the group records and the catalogue are read from the right place
    const QByteArray bytes = Head(300, 0, 0, 0, 0, 3).i32(0).i32(11).i32(22).i32(33).bytes(Catalogue(true));
    CSystem s;
    QCOMPARE(LoadRecord(s, bytes), 0);
    QList<qint32> ids;
    for (CConnectionGroup* g : s.m_listConnectionGroups.Items<CConnectionGroup>()) {
        ids << g->id;
        QCOMPARE(g->m_members.GetCount(), 0);   // windows add themselves when re-linked
    }
    QCOMPARE(ids, QList<qint32>({11, 22, 33}));
    QCOMPARE(s.m_sensorsMgr.m_sensors.FirstAs<CSensor>()->id, 77);
    // Storing gives back the same bytes, so the groups keep their order and the catalogue its
    // contents.
    QCOMPARE(StoreRecord(s), bytes);

    // loading appends: the catalogue of two loads is saved twice
    QCOMPARE(LoadRecord(s, bytes), 0);
    // Three groups from each load make 6. Code that reloads into a used system has to empty it
    // first, and DeleteAllComponents() does not empty the catalogue.
    QCOMPARE(s.m_listConnectionGroups.GetCount(), 6);
    QCOMPARE(s.m_sensorsMgr.m_sensors.GetCount(), 2);
}

void TestSystem::damagedCounts()
{
    // counts of 0 or less read no records
    CSystem s;
    QCOMPARE(LoadRecord(s, Head(300, -4, -1, 0, -9, -2).i32(0).bytes(Catalogue(false))), 0);
    // a count the rest of the file cannot hold is refused before anything is made
    QVERIFY_THROWS_EXCEPTION(CArchiveException, LoadRecord(s, Head(300, 0, 0, 0, 0, 30000).i32(0).i32(1)));
    // At 4 bytes a group this count stands for 8,000,000,000 bytes, more than 32 bits can hold, so
    // the size check must not wrap round.
    QVERIFY_THROWS_EXCEPTION(CArchiveException, LoadRecord(s, Head(300, 0, 0, 0, 0, 2000000000).zeros(64)));
    QCOMPARE(s.m_listConnectionGroups.GetCount(), 0);
    // an input window of a kind that does not exist is a damaged file
    QByteArray unknownKind = Head(300, 1, 0, 0, 0, 0).zeros(200).data();
    // The window record starts 200 bytes before the end. The fields ahead of its kind add up to 4
    // + 7 + 8 + 16 + 20 + 40 = 95 bytes, so this is the low byte of the kind; with the zeros after
    // it the kind reads as 11.
    const int kindAt = unknownKind.size() - 200 + 4 + 7 + 8 + 16 + 5 * 4 + 10 * 4;
    unknownKind[kindAt] = char(11);
    QVERIFY_THROWS_EXCEPTION(CArchiveException, LoadRecord(s, unknownKind));
    // The refused window must not be left behind in the list.
    QCOMPARE(s.m_listInputWindows.GetCount(), 0);
}

void TestSystem::truncatedRecordThrows()
{
    const QByteArray full = Head(300, 0, 0, 0, 0, 3).i32(0).i32(11).i32(22).i32(33).bytes(Catalogue(true));
    QCOMPARE(FirstCutThatLoads(full, [](const QByteArray& cut) { CSystem s; LoadRecord(s, cut); }), -1);

    // what was read before the failure stays in its lists
    CSystem s;
    // Three bytes short, the cut falls in the last word of the catalogue's sensor, after the
    // groups have been read. Whoever catches the exception is left with a partly filled system.
    QVERIFY_THROWS_EXCEPTION(CArchiveException, LoadRecord(s, full.left(full.size() - 3)));
    QCOMPARE(s.m_listConnectionGroups.GetCount(), 3);
}

void TestSystem::formatElapsed_data()
{
    QTest::addColumn<double>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "00:00:00";
    // The fields are minutes, seconds and the last two digits of the milliseconds: 75,250 ms is 1
    // minute, 15 seconds and 250 % 100 = 50.
    QTest::newRow("75,250 ms") << 75250.0 << "01:15:50";
    QTest::newRow("3,723,456 ms") << 3723456.0 << "62:03:56";
    // The fraction is cut off, not rounded: 999.9 becomes 999 and the seconds stay at 0.
    QTest::newRow("fraction") << 999.9 << "00:00:99";
    // Minutes do not roll over into hours and may take more than two digits: 71582 minutes leave
    // 47,295 ms, shown as 47 and 95.
    QTest::newRow("whole tick range") << 4294967295.0 << "71582:47:95";
    // a time read from a file: held where it still converts to whole numbers
    QTest::newRow("stored 1.7e295") << 1.66667e295 << "16666666666:40:00";
    QTest::newRow("stored NaN") << std::nan("") << "00:00:00";
}

void TestSystem::formatElapsed()
{
    QFETCH(double, ms);
    QFETCH(QString, text);
    // The static form takes the time as an argument and the member form reads m_dElapsed; both
    // have to give the same text.
    QCOMPARE(CSystem::FormatElapsed(ms), text);
    CSystem s;
    s.m_dElapsed = ms;
    QCOMPARE(s.FormatElapsed(), text);
}

void TestSystem::clock()
{
    // The clock counts nanoseconds, so this is 5000 ms. It is declared before the guard, so it
    // still exists when the guard is destroyed.
    vx::ManualClock manual(qint64(5000) * 1000000);
    ClockScope guard(&manual);
    CSystem s;
    s.StartClock();
    QCOMPARE(s.m_dStartTime.load(), 5000.0);
    manual.AdvanceMs(1500);
    // The elapsed time is a stored value: although 1500 ms have passed, it stays 0 until
    // UpdateElapsed() works it out from the clock and the start time.
    QCOMPARE(s.GetElapsedMs(), 0.0);
    s.UpdateElapsed();
    QCOMPARE(s.GetElapsedMs(), 1500.0);
    QCOMPARE(s.GetRunTimeMs(), 1500.0);   // not live: the stored time
    manual.AdvanceMs(100);
    QCOMPARE(s.GetRunTimeMs(), 1500.0);
    // Clears the stored time but not the start time, so the next UpdateElapsed() counts from 5000
    // again and does not begin a new run.
    s.ResetElapsed();
    QCOMPARE(s.GetElapsedMs(), 0.0);
    QCOMPARE(s.m_dStartTime.load(), 5000.0);

    // loading zeroes the elapsed time and keeps the start time
    s.UpdateElapsed();
    // The clock now stands at 6600 ms, so the update has set the elapsed time to 1600. The record
    // carries no elapsed time; loading must clear it by itself.
    LoadRecord(s, StoreRecord(s));
    QCOMPARE(s.GetElapsedMs(), 0.0);
    QCOMPARE(s.m_dStartTime.load(), 5000.0);
}

void TestSystem::simulationSenderSlot()
{
    CSystem s;
    s.m_dElapsed = 42.0;
    // Without a launched thread the start is refused before the elapsed time is reset, so a failed
    // start does not lose the time shown.
    QCOMPARE(s.StartSimulationSender(), int(START_NOTHREAD));
    QCOMPARE(s.GetElapsedMs(), 42.0);   // nothing changed
    QVERIFY(!s.SimulationSenderRuns());
    s.CreateSenderEvent();
    QVERIFY(s.SenderStartEvent());
    QVERIFY(!s.SenderStartEvent()->IsSet());
    // Stopping works without a sender too and still removes the start event, so a later launch
    // needs CreateSenderEvent() again.
    s.StopSimulationSender();
    QVERIFY(!s.SenderStartEvent());
}

namespace {
// Waits on its start event, then passes while running, like the simulation sender.
class ParkedSender : public CMyThread
{
public:
    // Atomic because the test thread reads it while the sender thread counts it up.
    std::atomic<int> passes{0};

protected:
    int Run() override
    {
        // The outer loop parks the thread until it is started. A pause ends the inner loop and
        // brings it back to waiting, while a false result from WaitForStart() ends the thread.
        while (!IsStopRequested()) {
            if (!WaitForStart())
                break;
            while (IsRunning()) {
                ++passes;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return 0;
    }
};
} // namespace

void TestSystem::simulationSenderStartsPausesAndStops()
{
    // 7,000,000,000 ns, so the start time checked below is 7000 ms.
    vx::ManualClock clock(7'000'000'000LL);
    vx::SetClock(&clock);
    CSystem s;
    // The event has to exist before the launch, because the new thread goes straight to waiting
    // for its start.
    s.CreateSenderEvent();
    auto* sender = new ParkedSender;
    QVERIFY(s.LaunchSimulationSender(sender));
    QCOMPARE(s.GetSimulationSender(), sender);
    // A stale time, so the 0 expected after the start proves that starting resets it.
    s.m_dElapsed = 99.0;
    QCOMPARE(s.ResumeSimulationSender(), 0);   // not paused
    QCOMPARE(s.StartSimulationSender(), int(START_SUCCESS));
    QCOMPARE(s.GetElapsedMs(), 0.0);
    QCOMPARE(s.m_dStartTime.load(), 7000.0);
    QVERIFY(s.SimulationSenderRuns());
    // The passes are counted on another thread, which needs a moment to wake up; hence the wait
    // with a time limit in place of a direct check.
    QTRY_VERIFY_WITH_TIMEOUT(sender->passes > 0, 10000);
    clock.AdvanceMs(250);
    QCOMPARE(s.GetRunTimeMs(), 250.0);   // live: the clock, not the stored time

    sender->Pause();
    QVERIFY(!s.SimulationSenderRuns());
    // Resuming returns 1 when it woke a paused sender and 0, as above, when there was nothing to
    // resume.
    QCOMPARE(s.ResumeSimulationSender(), 1);
    QVERIFY(s.SimulationSenderRuns());

    QCOMPARE(s.StartSimulationSender(), int(START_ISACTIVE));   // running: only asked to stop
    // Checked before StopSimulationSender(), after which the system no longer holds the sender.
    QVERIFY(sender->IsStopRequested());
    s.StopSimulationSender();
    QVERIFY(!s.GetSimulationSender());
    QVERIFY(!s.SenderStartEvent());
    // The clock is a local variable, so the process-wide setting must let go of it before the
    // function returns.
    vx::SetClock(nullptr);
}

void TestSystem::clockAcrossTheTickWrap()
{
    // started 1 s before the 32-bit millisecond tick wraps, read 2.5 s later
    vx::ManualClock manual((qint64(1) << 32) * 1000000 - qint64(1000) * 1000000);
    ClockScope guard(&manual);
    CSystem s;
    s.CreateSenderEvent();
    // A running sender is needed here because GetRunTimeMs() reads the clock only while one runs;
    // otherwise it returns the stored time.
    auto* sender = new ParkedSender;
    QVERIFY(s.LaunchSimulationSender(sender));
    QCOMPARE(s.StartSimulationSender(), int(START_SUCCESS));
    manual.AdvanceMs(2500);
    QCOMPARE(s.GetRunTimeMs(), 2500.0);   // live rows are stamped with it
    s.UpdateElapsed();
    QCOMPARE(s.GetElapsedMs(), 2500.0);
    // 2500 ms is 2 seconds, and the last two digits of the remaining 500 ms are 00.
    QCOMPARE(s.FormatElapsed(), QStringLiteral("00:02:00"));
    s.StopSimulationSender();
}

void TestSystem::addOutputWindow_data()
{
    QTest::addColumn<qint32>("kind");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRect>("rect");   // left, top, right, bottom in a QRect's four ints
    // Taken from the corner points, the sizes are 100 x 40 for command and bridge, matching the
    // system's default output size, 110 x 28 for button and data marker, 128 x 48 for the switch
    // and 40 x 180 for the slider.
    QTest::newRow("command") << 1 << QPoint(0, 0) << QRect(QPoint(0, 0), QPoint(100, 40));
    QTest::newRow("bridge") << 4 << QPoint(5, 6) << QRect(QPoint(5, 6), QPoint(105, 46));
    QTest::newRow("button") << 2 << QPoint(10, 20) << QRect(QPoint(10, 20), QPoint(120, 48));
    QTest::newRow("data marker") << 200 << QPoint(1, 2) << QRect(QPoint(1, 2), QPoint(111, 30));
    QTest::newRow("switch") << 5 << QPoint(10, 20) << QRect(QPoint(10, 20), QPoint(138, 68));
    QTest::newRow("slider") << 8 << QPoint(10, 20) << QRect(QPoint(10, 20), QPoint(50, 200));
    // The four-way pad gets no rectangle at all: the requested position (10, 20) is not applied to
    // it.
    QTest::newRow("four-way") << 3 << QPoint(10, 20) << QRect(QPoint(0, 0), QPoint(0, 0));
}

void TestSystem::addOutputWindow()
{
    QFETCH(qint32, kind);
    QFETCH(QPoint, at);
    QFETCH(QRect, rect);
    CSystem s;
    CbvxlinkView* view = Fake<CbvxlinkView>(0);
    // 17 is the companion output id and the text is the type name, both checked below. The view is
    // needed for its address alone.
    COutputWindow* w = s.AddOutputWindow(view, at.x(), at.y(), kind, 17, QStringLiteral("Smart Switch"));
    QVERIFY(w);
    QCOMPARE(s.m_listOutputWindows.Last(), w);
    QVERIFY(w->id >= 1 && w->id <= 31999);
    QCOMPARE(w->m_nKind, kind);
    QCOMPARE(w->m_nCompanionOutputId, 17);
    QCOMPARE(w->m_strTypeName, QStringLiteral("Smart Switch"));
    QCOMPARE(w->m_pView, view);
    // Reads the corners back as the points they were built from. A QRect counts its right and
    // bottom edges as inside, so width() and height() would be one too large.
    const RECT expected{rect.topLeft().x(), rect.topLeft().y(), rect.bottomRight().x(), rect.bottomRight().y()};
    QCOMPARE(w->m_rect, expected);
    // Kind 8 alone comes with a slider control, which points back to its window and covers the
    // same rectangle.
    QCOMPARE(w->m_pSlider != nullptr, kind == 8);
    if (w->m_pSlider) {
        QCOMPARE(w->m_pSlider->m_pOwner, w);
        QCOMPARE(w->m_pSlider->m_dMin, 0.0);
        QCOMPARE(w->m_pSlider->m_dMax, 100.0);
        QCOMPARE(w->m_pSlider->m_dTicks, 10.0);
        QCOMPARE(w->m_pSlider->m_dValue, 0.0);
        QCOMPARE(w->m_pSlider->m_strCaption, QString());
        QCOMPARE(w->m_pSlider->m_rcWindow, expected);
    }
    // a second window gets an id of its own
    COutputWindow* w2 = s.AddOutputWindow(view, 0, 0, kind, 0, QString());
    QVERIFY(w2->id != w->id);
}

void TestSystem::deleteOutputWindow()
{
    CSystem s;
    COutputWindow* a = s.AddOutputWindow(nullptr, 0, 0, 1, 0, QString());
    COutputWindow* b = s.AddOutputWindow(nullptr, 0, 0, 8, 0, QString());
    // The window is in two lists at once. Deleting it must also take it out of the selection, or a
    // dangling pointer would stay there.
    s.m_listSelectedOutputWindows.AddTail(b);
    QCOMPARE(s.DeleteOutputWindow(b), 0);
    QCOMPARE(s.m_listSelectedOutputWindows.GetCount(), 0);
    QCOMPARE(s.m_listOutputWindows.GetCount(), 1);
    QCOMPARE(s.m_listOutputWindows.First(), a);
    // A null window is accepted and changes nothing. The result is 0 here as well, so it does not
    // tell whether a window was deleted.
    QCOMPARE(s.DeleteOutputWindow(nullptr), 0);
    QCOMPARE(s.m_listOutputWindows.GetCount(), 1);
}

void TestSystem::counters()
{
    CSystem s;
    CUDPGauge* stack = AddInputWindow(s, INPUTWIN_STACK);
    stack->AddStackItem(0);
    stack->AddStackItem(1);
    stack->AddStackItem(2);
    CUDPGauge* bound = AddInputWindow(s, INPUTWIN_VALUE);
    bound->m_pSensorItem = Fake<CUDPSourceSensorItem>(1);
    AddInputWindow(s, INPUTWIN_VALUE);   // unbound
    CChart* chart = AddChart(s, CHART_LINE);
    chart->m_dataTraces.AddTail(new ChartTrace);
    chart->m_dataTraces.AddTail(new ChartTrace);
    chart->m_demoTraces.AddTail(new ChartTrace);   // not counted

    QCOMPARE(s.CountInputWindowsOfKind(INPUTWIN_VALUE), 2);
    QCOMPARE(s.CountInputWindowsOfKind(INPUTWIN_DATALOG), 0);
    // The stack counts once for each of its three items, the bound value window once, the unbound
    // one not at all and the chart once for each data trace: 3 + 1 + 2 = 6. The call also keeps
    // the total in m_nActiveDataElements.
    QCOMPARE(s.CountActiveDataElements(), 3 + 1 + 2);
    QCOMPARE(s.m_nActiveDataElements, 6);

    COutputWindow* pad = s.AddOutputWindow(nullptr, 0, 0, OUTPUTWIN_FOURWAY, 0, QString());
    pad->m_Slots[0].nCommandId = 5;
    COutputWindow* sw = s.AddOutputWindow(nullptr, 0, 0, OUTPUTWIN_SWITCH, 0, QString());
    sw->m_Slots[1].nCommandId = 6;   // only the first slot counts
    COutputWindow* cmd = s.AddOutputWindow(nullptr, 0, 0, OUTPUTWIN_COMMAND, 0, QString());
    cmd->SetTargetCommand(9, Fake<CUDPTargetCommand>(2));
    s.AddOutputWindow(nullptr, 0, 0, OUTPUTWIN_COMMAND, 0, QString());
    QCOMPARE(s.CountOutputWindowsOfKind(OUTPUTWIN_COMMAND), 2);
    // The pad counts through the command in its first slot and the first command window through
    // its target. The switch, with just its second slot set, and the command window without a
    // target add nothing.
    QCOMPARE(s.CountActiveCommands(), 2);
    QCOMPARE(s.m_nActiveCommands, 2);
}

void TestSystem::unbindSensorItem()
{
    CSystem s;
    CUDPGauge* a = AddInputWindow(s, INPUTWIN_STACK);
    a->m_nSourceId = 5;
    a->m_nSensorItemId = 9;
    a->m_nTabId = 3;
    a->AddStackItem(0);
    CUDPGauge* other = AddInputWindow(s, INPUTWIN_VALUE);
    other->m_nSourceId = 6;   // same template id, other source
    other->m_nSensorItemId = 9;
    other->m_strSensorName = QStringLiteral("kept");
    // Source id and template id must both match, so the window with source 6 keeps its binding.
    // The result is the number of windows detached.
    QCOMPARE(s.UnbindSensorItem(5, 9), 1);
    QCOMPARE(a->m_nSourceId, 0);
    QCOMPARE(a->m_nSensorItemId, 0);
    QCOMPARE(a->m_StackItems.GetCount(), 0);
    QCOMPARE(a->m_strSensorName, QStringLiteral("(no sensor attached)"));
    QCOMPARE(a->m_nTabId, 0);   // a detached window moves to the main tab
    QCOMPARE(other->m_strSensorName, QStringLiteral("kept"));
}

void TestSystem::findThermalViewByCamera()
{
    CSystem s;
    QVERIFY(!CThermalView::FindByCamera(s, 1));
    CThermalView* older = AddThermalChart(s, 4);
    AddChart(s, CHART_THERMAL);   // no thermal view: skipped
    CThermalView* other = AddThermalChart(s, 2);
    CThermalView* newer = AddThermalChart(s, 4);
    auto* wrongKind = new CThermalView;
    wrongKind->m_nCameraId = 4;
    // This view has the right camera and is added last, but its chart is not a thermal one, so the
    // search has to pass over it.
    AddChart(s, CHART_LINE)->SetHelper(wrongKind);
    // When two thermal charts show the same camera, the one added later wins.
    QCOMPARE(CThermalView::FindByCamera(s, 4), newer);
    QCOMPARE(CThermalView::FindByCamera(s, 2), other);
    QCOMPARE(CThermalView::FindByCamera(s, 9), nullptr);
    QVERIFY(older != newer);
    // Index 3 counts from 0: older, the chart without a view, other, newer.
    QCOMPARE(newer->m_pChart, s.m_listCharts.AtAs<CChart>(3));
}

void TestSystem::smallOperations()
{
    CSystem s;
    CUDPGauge* w = AddInputWindow(s, INPUTWIN_VALUE);
    s.SetNoSource(w);
    // This text differs from the "(no sensor attached)" that unbinding leaves, so the two states
    // can be told apart.
    QCOMPARE(w->m_strSensorName, QStringLiteral("no source"));

    CChart* chart = AddChart(s, CHART_LINE);
    auto* trace = new ChartTrace;
    trace->SetCapacity(4);
    trace->Push(1.0, 1.0);
    chart->m_dataTraces.AddTail(trace);
    // Empties the samples but keeps the trace itself, which is why it can still be read on the
    // next line.
    s.ResetChartData();
    QCOMPARE(trace->m_nCount, 0);
}

void TestSystem::insertDataMarker()
{
    // Declared before the system so that it is destroyed after it: the loggers have closed their
    // files by the time the folder is removed.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CSystem s;
    QCOMPARE(s.InsertDataMarker(QStringLiteral("none yet")), 0);
    // Builds a log window and links window and logger to each other. The writing flag is set after
    // Open(), so it holds the wanted value whatever opening does to it.
    auto addLog = [&](const QString& name, bool open, bool writing) {
        CUDPGauge* w = AddInputWindow(s, INPUTWIN_DATALOG);
        w->m_pLogger = new CSensorDataLogger;
        w->m_pLogger->m_pWindow = w;
        if (open)
            w->m_pLogger->Open(dir.filePath(name), name, QStringLiteral("csv"));
        w->m_pLogger->m_bWritingEnabled = writing;
        return w->m_pLogger;
    };
    CSensorDataLogger* writing = addLog(QStringLiteral("a.csv"), true, true);
    CSensorDataLogger* paused = addLog(QStringLiteral("b.csv"), true, false);
    CSensorDataLogger* closed = addLog(QStringLiteral("c.csv"), false, true);
    AddInputWindow(s, INPUTWIN_DATALOG);   // no logger
    // A logger takes the marker when it is both open and writing; the other combinations and the
    // window without a logger are passed over. The result is the number of loggers marked, and the
    // text waits in the logger as pending.
    QCOMPARE(s.InsertDataMarker(QStringLiteral("Valve opened")), 1);
    QVERIFY(writing->IsMarkerPending());
    QCOMPARE(writing->MarkerText(), QStringLiteral("Valve opened"));
    QVERIFY(!paused->IsMarkerPending());
    QVERIFY(!closed->IsMarkerPending());
    // the windows close and delete their loggers when they go
}

void TestSystem::deleteAllComponents()
{
    CSystem s;
    CUDPGauge* w = AddInputWindow(s, INPUTWIN_VALUE);
    // Most components here are put in an owning list and in a selection as well. Clearing has to
    // empty both but delete each object once.
    s.m_listSelectedInputWindows.AddTail(w);
    auto* group = new CConnectionGroup;
    group->id = 1;
    group->AddMember(w);
    s.m_listConnectionGroups.AddTail(group);
    s.m_listSelectedCharts.AddTail(AddChart(s, CHART_LINE));
    // Asks for companion output 3 before that output exists. AddCompanionOutput() below has to
    // find this waiting window and link it.
    COutputWindow* o = s.AddOutputWindow(nullptr, 0, 0, 8, 3, QString());
    s.m_listSelectedOutputWindows.AddTail(o);
    auto* graphic = new CGraphic;
    s.m_graphicMgr.m_graphics.AddTail(graphic);
    s.m_graphicMgr.Select(graphic, true, false, false);
    s.m_clipboard.m_charts.AddTail(new CChart);
    s.m_clipboard.m_graphics.AddTail(new CGraphic);
    auto* component = new CNode;
    s.m_listComponents.AddTail(component);
    s.m_listSelectedComponents.AddTail(component);
    s.m_listOutputTemplates.AddTail(new CNode);
    s.AddCompanionInput(1, QStringLiteral("in"), 0);
    s.AddCompanionOutput(3, QStringLiteral("out"), 0);
    QCOMPARE(o->m_pCompanionOutput, s.m_listCompanionOutputs.First());
    s.m_sensorsMgr.m_sensors.AddTail(new CSensor);

    s.DeleteAllComponents();
    // Goes through owning lists and selections alike, since a selection left filled would point to
    // deleted objects.
    for (const CNodeList* list :
         {&s.m_listInputWindows, &s.m_listSelectedInputWindows, &s.m_listOutputWindows, &s.m_listSelectedOutputWindows,
          &s.m_listCharts, &s.m_listSelectedCharts, &s.m_listConnectionGroups, &s.m_listComponents,
          &s.m_listSelectedComponents, &s.m_listOutputTemplates, &s.m_listCompanionInputs, &s.m_listCompanionOutputs,
          &s.m_graphicMgr.m_graphics, &s.m_graphicMgr.m_selection})
        QCOMPARE(list->GetCount(), 0);
    QVERIFY(s.m_clipboard.IsEmpty());
    QCOMPARE(s.m_clipboard.m_pSystem, &s);
    QCOMPARE(s.m_sensorsMgr.m_sensors.GetCount(), 1);   // the catalogue is not a component
}

// The windows and charts made here are model objects, so a QCoreApplication without a GUI is
// enough to run them.
QTEST_GUILESS_MAIN(TestSystem)
#include "tst_system.moc"
