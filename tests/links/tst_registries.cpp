// The source and target registries, their forwarded operations, and the shared
// bases of every source and target kind.

#include "ModelTesting.h"
#include "SourceTesting.h"
#include "ThreadTesting.h"
#include "charts/Chart.h"
#include "charts/ChartCondition.h"
#include "charts/ChartTrace.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "links/DataSourceMgr.h"
#include "links/DataTargetMgr.h"
#include "model/SensorDataLogger.h"
#include "model/Subscriber.h"
#include "model/System.h"
#include "model/SystemTreeItem.h"
#include "model/UDPSourceSensorItem.h"
#include "model/UDPTargetCommand.h"
#include "platform/Clock.h"
#include "platform/MyThread.h"
#include "platform/StartResult.h"

#include <QtTest>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// The worker comes back only if the holder accepted it, so null means a failed launch and callers
// check for it. A launched worker does not run yet: tests start it through the holder or through
// an entry's ResumeReceiving.
CMyThread* Launch(CThreadHolder& holder)
{
    auto* worker = new IdleWorker;
    return holder.Launch(worker) ? worker : nullptr;
}

// A target kind that keeps the base's send.
class QuietTarget : public CDataTargetBase
{
public:
    // Answers a known kind, so an entry of TARGET_COM forwards to it and a send result of 0 comes
    // from the base, not from an entry that refuses the kind.
    int Kind() const override { return TARGET_COM; }
};

// The id set here belongs to the source itself; the registry entry gets its own through AddSource.
// Tests pass the same number to both. The caller keeps ownership and hands the registry a raw
// pointer.
std::unique_ptr<TestSource> NamedSource(qint32 kind, qint32 id, const QString& name)
{
    auto source = std::make_unique<TestSource>(kind);
    source->id = id;
    source->m_strName = name;
    return source;
}

} // namespace

// Each slot builds its managers, sources, targets and windows as locals, so slots do not depend on
// one another or on their order. Many checks run twice: once through a registry entry, which
// forwards by its own kind, and once on the source or target itself. Many operations answer 0
// whether or not they did something, so those tests look at counts and pointers afterwards. Locals
// go in reverse order of declaration, which matters where a target still lists a window.
class TestRegistries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this after each test function and data row, also after a failed check.
    // receiveRate installs a clock that lives on its stack; left in place, that pointer would
    // dangle for the next test.
    void cleanup() { vx::SetClock(nullptr); }
    void entryIds();
    void lookupsIgnoreIdsOfZeroAndBelow();
    void sourceCombos();
    void sensorAndElementCombos();
    void targetCombo();
    void forwardedSourceOperations_data();
    void forwardedSourceOperations();
    void receivingOnAThread();
    void resetDataStopsTheLiveSystem();
    void forwardedTargetOperations_data();
    void forwardedTargetOperations();
    void comTargetByPort();
    void pauseAndResumeAllSenders();
    void unsubscribeConsumer();
    void prefix_data();
    void prefix();
    void movePanel_data();
    void movePanel();
    void sensorLookups();
    void sensorSelection();
    void deleteSensorItemUnbinds();
    void receiveRate();
    void attachAndDetachWindows();
    void commandsAndTheirWindows();
    void deletedTargetUnbindsItsWindows();
};

// A given id is kept as it is, while 0 asks the registry to draw a free one. Sources and targets
// follow the same rule.
void TestRegistries::entryIds()
{
    CDataSourceMgr sources;
    QCOMPARE(sources.AddSource(57, SOURCE_UDP, nullptr)->id, 57);
    // The set starts with the given id, so a draw that repeated 57 would leave the final count
    // short.
    QSet<qint32> ids{57};
    for (int i = 0; i < 200; ++i) {
        CDataSourceVL* entry = sources.AddSource(0, SOURCE_CSV, nullptr);
        QVERIFY(entry->id >= 1 && entry->id <= 31999);
        // An entry carries its id in two fields, and a drawn id has to reach both.
        QCOMPARE(entry->m_nSourceId, entry->id);
        QCOMPARE(entry->m_nKind, qint32(SOURCE_CSV));
        ids.insert(entry->id);
    }
    // One given id and 200 drawn ones make 201 only if no two are equal.
    QCOMPARE(ids.size(), 201);

    CDataTargetMgr targets;
    CDataTargetVL* named = targets.AddTarget(57, TARGET_COM, nullptr);
    QCOMPARE(named->id, 57);
    QCOMPARE(named->m_nTargetId, 57);
    CDataTargetVL* drawn = targets.AddTarget(0, TARGET_UDP, nullptr);
    // The drawn target id has to avoid the 57 already taken in this registry.
    QVERIFY(drawn->id >= 1 && drawn->id <= 31999 && drawn->id != 57);
    QCOMPARE(targets.GetCount(), 2);
    targets.RemoveEntry(named);
    QCOMPARE(targets.GetCount(), 1);
    // The result is the number of entries deleted: two were added and one removed, which leaves 1.
    QCOMPARE(targets.DeleteAll(), 1);
}

// The entries with ids 0 and -5 really are in the list, so a null answer shows that the key is
// refused, not that nothing matched.
void TestRegistries::lookupsIgnoreIdsOfZeroAndBelow()
{
    CDataSourceMgr sources;
    CDataSourceVL* zero = sources.AddSource(5, SOURCE_UDP, nullptr);
    // Written after the add, because passing 0 to AddSource would draw an id instead.
    zero->id = 0;   // a loaded source may carry 0
    sources.AddSource(-5, SOURCE_UDP, nullptr);
    QVERIFY(!sources.FindById(0));
    QVERIFY(!sources.FindById(-5));
    CDataSourceVL* seven = sources.AddSource(7, SOURCE_UDP, nullptr);
    // The two unusable entries were added earlier and must not stop the search for a valid id.
    QCOMPARE(sources.FindById(7), seven);

    CDataTargetMgr targets;
    targets.AddTarget(3, TARGET_UDP, nullptr)->id = 0;
    QVERIFY(!targets.FindById(0));
    QVERIFY(!targets.FindById(-1));
}

// Rows are sorted by kind and labelled with a kind prefix and the source's name. The argument is
// the id of the entry to preselect, and the result gives its row index or -1.
void TestRegistries::sourceCombos()
{
    CDataSourceMgr sources;
    // An empty registry gives an empty list, and asking it for the selected item gives null
    // instead of reading a row.
    QCOMPARE(sources.FillSourceCombo(1).rows.size(), 0);
    QVERIFY(!sources.FillSourceCombo(1).SelectedItem());

    auto bench = NamedSource(SOURCE_UDP, 10, QStringLiteral("Bench"));
    auto run = NamedSource(SOURCE_CSV, 20, QStringLiteral("Run1"));
    auto port = NamedSource(SOURCE_SERIAL, 30, QStringLiteral("COM Port 3"));
    CDataSourceVL* benchEntry = sources.AddSource(10, SOURCE_UDP, bench.get());
    CDataSourceVL* runEntry = sources.AddSource(20, SOURCE_CSV, run.get());
    sources.AddSource(30, SOURCE_SERIAL, port.get());
    // It shares the Bench source, yet its row text is empty: the entry's kind decides the label,
    // and the source's name is not used for an unknown kind. The row is still listed, after the
    // known kinds.
    sources.AddSource(40, 9, bench.get());   // a kind no source has

    // one order everywhere, the system tree's and a reopened project's: UDP, serial,
    // CSV (the lists followed the order of creation, the tree the kinds)
    const ComboRows all = sources.FillSourceCombo(20);
    QCOMPARE(all.rows.size(), 4);
    QCOMPARE(all.rows[0].text, QStringLiteral("UDP: Bench"));
    QCOMPARE(all.rows[1].text, QStringLiteral("COM: COM Port 3"));
    QCOMPARE(all.rows[2].text, QStringLiteral("CSV: Run1"));
    QCOMPARE(all.rows[3].text, QString());
    QCOMPARE(all.rows[0].item, static_cast<void*>(benchEntry));
    // Entry 20 was added second but sorts third, so the index is 2. It counts rows as shown, not
    // the order of adding.
    QCOMPARE(all.selected, 2);
    QCOMPARE(all.Selected<CDataSourceVL>(), runEntry);

    // An id that is not there selects nothing; it does not fall back to the first row.
    const ComboRows none = sources.FillSourceCombo(99);
    QCOMPARE(none.selected, -1);
    QVERIFY(!none.SelectedItem());

    // The index counts within the filtered list, so Run1 is row 0 here and was row 2 above.
    const ComboRows csv = sources.FillCSVSourceCombo(20);
    QCOMPARE(csv.rows.size(), 1);
    QCOMPARE(csv.rows[0].text, QStringLiteral("CSV: Run1"));
    QCOMPARE(csv.Selected<CDataSourceVL>(), runEntry);
    // Entry 10 exists but is a UDP source, so the filter leaves it out and there is nothing to
    // select.
    QCOMPARE(sources.FillCSVSourceCombo(10).selected, -1);
}

// Sensors are preselected by item id, elements by their index in the sensor. Both lists take a
// null parent as empty.
void TestRegistries::sensorAndElementCombos()
{
    CDataSourceMgr sources;
    auto source = NamedSource(SOURCE_UDP, 10, QStringLiteral("Bench"));
    CUDPSourceSensorItem* engine = source->AddSensor(4, QStringLiteral("Engine"));
    // Only this sensor gets an external id; the other keeps 0, which shows in its label.
    engine->m_nExternalId = 7;
    CUDPSourceSensorItem* wheel = source->AddSensor(5, QStringLiteral("Wheel"));
    for (int i = 0; i < 3; ++i)
        wheel->AddElement(i, QStringLiteral("w%1").arg(i));
    CDataSourceVL* entry = sources.AddSource(10, SOURCE_UDP, source.get());

    const ComboRows sensors = CDataSourceMgr::FillSensorItemCombo(entry, 5);
    QCOMPARE(sensors.rows.size(), 2);
    // The number in the label is the external id, 7 and 0, although the items' own ids are 4 and
    // 5.
    QCOMPARE(sensors.rows[0].text, QStringLiteral("(id: 7) Engine"));
    QCOMPARE(sensors.rows[1].text, QStringLiteral("(id: 0) Wheel"));
    QCOMPARE(sensors.Selected<CUDPSourceSensorItem>(), wheel);
    QCOMPARE(CDataSourceMgr::FillSensorItemCombo(entry, 7).selected, -1);   // the id, not the external id
    QCOMPARE(CDataSourceMgr::FillSensorItemCombo(nullptr, 5).rows.size(), 0);

    const ComboRows elements = CDataSourceMgr::FillElementCombo(wheel, 1);
    QCOMPARE(elements.rows.size(), 3);
    QCOMPARE(elements.rows[2].text, QStringLiteral("w2"));
    // The row item points into the sensor's own element array, so it is good only as long as the
    // sensor is.
    QCOMPARE(elements.Selected<CUDPSourceSensorItemElement>(), &wheel->m_elements[1]);
    // With three elements the valid indexes are 0 to 2. Both 3, one past the end, and -1 must
    // select nothing.
    QCOMPARE(CDataSourceMgr::FillElementCombo(wheel, 3).selected, -1);
    QCOMPARE(CDataSourceMgr::FillElementCombo(wheel, -1).selected, -1);
    QCOMPARE(CDataSourceMgr::FillElementCombo(nullptr, 0).rows.size(), 0);
}

// Target rows use the same prefix and name pattern as source rows, and the preselected row is
// found by entry id.
void TestRegistries::targetCombo()
{
    CDataTargetMgr targets;
    TestTarget udp(TARGET_UDP);
    udp.m_strName = QStringLiteral("Rover");
    TestTarget com(TARGET_COM, 3);
    com.m_strName = QStringLiteral("COM Port 3");
    targets.AddTarget(8, TARGET_UDP, &udp);
    CDataTargetVL* comEntry = targets.AddTarget(9, TARGET_COM, &com);
    // The key 9 is the entry's id; the same target answers port 3, which plays no part here.
    const ComboRows rows = targets.FillTargetCombo(9);
    QCOMPARE(rows.rows.size(), 2);
    QCOMPARE(rows.rows[0].text, QStringLiteral("UDP: Rover"));
    QCOMPARE(rows.rows[1].text, QStringLiteral("COM: COM Port 3"));
    QCOMPARE(rows.Selected<CDataTargetVL>(), comEntry);
    // No entry has id 0, so the combo opens without a selection.
    QVERIFY(!targets.FillTargetCombo(0).SelectedItem());
}

// The last two rows use kinds no source has and run the same calls, expecting the entry to do
// nothing.
void TestRegistries::forwardedSourceOperations_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("forwards");
    QTest::newRow("UDP") << int(SOURCE_UDP) << true;
    QTest::newRow("serial") << int(SOURCE_SERIAL) << true;
    QTest::newRow("CSV") << int(SOURCE_CSV) << true;
    QTest::newRow("kind 3") << 3 << false;
    QTest::newRow("kind -1") << -1 << false;
}

// With an unknown kind the entry must answer an empty value and leave the source as it was. The
// source pointer is set in both cases, so the kind alone decides, and each expected value that
// differs is chosen by the forwards flag.
void TestRegistries::forwardedSourceOperations()
{
    QFETCH(int, kind);
    QFETCH(bool, forwards);
    CSystem system;
    auto source = NamedSource(kind, 10, QStringLiteral("Bench"));
    source->m_pSystem = &system;
    SystemTreeItem tree;
    source->m_pTreeItem = &tree;
    // The rectangle is 360 wide and 42 high; the move below has to keep both.
    source->m_rcPanel = RECT{100, 32, 460, 74};
    source->SetPrefix(QStringLiteral("$VH"), 3);
    CUDPSourceSensorItem* first = source->AddSensor(4, QStringLiteral("A"));
    // Differs from the item's id 4, so a lookup that mixed up the two ids would fail below.
    first->m_nExternalId = 12;
    source->AddSensor(5, QStringLiteral("B"));
    CDataSourceMgr sources;
    CDataSourceVL* entry = sources.AddSource(10, kind, source.get());

    QCOMPARE(entry->GetName(), forwards ? QStringLiteral("Bench") : QString());
    QCOMPARE(entry->HasPrefix(), forwards);
    QString prefix;
    // The return value is the prefix length. An entry that does not forward answers 0 and leaves
    // the output string as it was, here empty.
    QCOMPARE(entry->GetPrefix(prefix), forwards ? 3 : 0);
    QCOMPARE(prefix, forwards ? QStringLiteral("$VH") : QString());
    QCOMPARE(entry->GetShowActivity(), forwards);
    entry->SetShowActivity(false);
    // The source starts with activity shown, so it still shows it exactly when the call was not
    // passed on.
    QCOMPARE(source->GetShowActivity(), !forwards);
    entry->SetSelected(true);
    QCOMPARE(source->m_bSelected, forwards);
    QCOMPARE(tree.m_bHighlighted, forwards);
    entry->MovePanel(19, 200);
    // An x of 19 snaps to the left edge, 0. Right becomes 0 + 360 and bottom 200 + 42 = 242. For
    // an unknown kind the rectangle stays.
    QCOMPARE(source->m_rcPanel, forwards ? (RECT{0, 200, 360, 242}) : (RECT{100, 32, 460, 74}));
    QVERIFY(!entry->OnPanelClick());
    QCOMPARE(entry->GetSensorItemCount(), forwards ? 2 : 0);
    QCOMPARE(entry->GetFirstSensorNode(), forwards ? first : nullptr);
    QCOMPARE(entry->FindSensorItemById(5) != nullptr, forwards);
    QCOMPARE(entry->FindSensorItemByExtId(12), forwards ? first : nullptr);
    // The second argument selects, the third clears the earlier selection first.
    entry->SelectSensorItem(first, true, true);
    QCOMPARE(source->GetSelectedSensorCount(), forwards ? 1 : 0);
    QCOMPARE(entry->GetSelectedSensorCount(), forwards ? 1 : 0);
    QCOMPARE(entry->GetFirstSelectedSensor(), forwards ? first : nullptr);
    QCOMPARE(entry->ClearSensorSelection(), forwards ? 1 : 0);
    // The 3 is only the test source's answer and adds no templates: the last check still counts 2
    // - 1 = 1 after the delete. m_strImported tells whether the call arrived.
    QCOMPARE(entry->ImportSensorItems(QStringLiteral("sensors.csv")), forwards ? 3 : 0);
    QCOMPARE(source->m_strImported.isEmpty(), !forwards);
    // without a thread
    QCOMPARE(entry->ResumeReceiving(), forwards ? int(START_NOTHREAD) : 0);
    QCOMPARE(entry->PauseReceiving(), 0);
    QVERIFY(!entry->IsReceiving());
    QCOMPARE(entry->ResetData(), 0);
    // The answer is 0 for known and unknown kinds alike, so the count below tells whether the item
    // went. This comes last because the earlier checks still use the pointer.
    QCOMPARE(entry->DeleteSensorItem(first), 0);
    QCOMPARE(source->GetSensorItemCount(), forwards ? 1 : 2);
}

// Takes one worker through its states: launched but idle, receiving, paused, receiving again, and
// at last asked to stop by a second resume.
void TestRegistries::receivingOnAThread()
{
    TestSource source(SOURCE_CSV);
    CDataSourceMgr sources;
    CDataSourceVL* entry = sources.AddSource(10, SOURCE_CSV, &source);
    QVERIFY(Launch(source.m_thread));
    QVERIFY(!entry->IsReceiving());
    // Nothing is running yet, so there is nothing to pause and the answer is 0. The same call
    // answers 1 once the thread receives.
    QCOMPARE(entry->PauseReceiving(), 0);
    QCOMPARE(entry->ResumeReceiving(), int(START_SUCCESS));
    QVERIFY(entry->IsReceiving());
    QCOMPARE(entry->PauseReceiving(), 1);
    QVERIFY(!entry->IsReceiving());
    // Pausing keeps the thread for a later resume; it is not a stop.
    QVERIFY(source.m_thread.GetThread()->IsPaused());
    QCOMPARE(entry->ResumeReceiving(), int(START_SUCCESS));
    // a second start on a running thread stops it
    QCOMPARE(entry->ResumeReceiving(), int(START_ISACTIVE));
    QVERIFY(source.m_thread.GetThread()->IsStopRequested());
    QVERIFY(!entry->IsReceiving());
}

// The source reaches the system through m_pSystem: a reset stops the system's simulation sender
// and empties the chart traces as well as the source's own raw rows.
void TestRegistries::resetDataStopsTheLiveSystem()
{
    CSystem system;
    CChart* chart = AddComponent<CChart>(system.m_listCharts, CHART_LINE);
    auto* trace = new ChartTrace;
    trace->SetCapacity(4);
    // One point gives the reset something to remove; an empty trace would pass the later check
    // without a reset.
    trace->Push(1.0, 1.0);
    chart->m_dataTraces.AddTail(trace);
    TestSource source;
    source.m_pSystem = &system;
    source.m_rawRows.AddText(QStringLiteral("row"));
    QCOMPARE(source.ResetData(), 0);   // no thread: nothing happens
    QCOMPARE(source.m_rawRows.GetCount(), qint64(1));

    // A launched worker is enough for the reset to act; it is not started here.
    QVERIFY(Launch(source.m_thread));
    auto* sender = new IdleWorker;
    QVERIFY(system.LaunchSimulationSender(sender));
    QCOMPARE(system.StartSimulationSender(), int(START_SUCCESS));
    // The answer is 0 as it was without a thread, so only the side effects below show that the
    // reset took place.
    QCOMPARE(source.ResetData(), 0);
    QVERIFY(sender->IsStopRequested());
    QCOMPARE(source.m_rawRows.GetCount(), qint64(0));
    QCOMPARE(trace->m_nCount, 0);
    // The reset only asked the sender to stop. This call finishes the job before the locals go
    // away.
    system.StopSimulationSender();
}

// The kinds 2 and -1 belong to no target and must leave the target alone.
void TestRegistries::forwardedTargetOperations_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("forwards");
    QTest::newRow("UDP") << int(TARGET_UDP) << true;
    QTest::newRow("COM") << int(TARGET_COM) << true;
    QTest::newRow("kind 2") << 2 << false;
    QTest::newRow("kind -1") << -1 << false;
}

// Follows a command and a window through an entry. For an unknown kind the target has to stay
// unchanged, although the entry holds a pointer to it.
void TestRegistries::forwardedTargetOperations()
{
    QFETCH(int, kind);
    QFETCH(bool, forwards);
    TestTarget target(kind);
    target.id = 8;
    SystemTreeItem tree;
    target.m_pTreeItem = &tree;
    CDataTargetMgr targets;
    CDataTargetVL* entry = targets.AddTarget(8, kind, &target);

    // The unique_ptr owns the command until a target takes it, so the rows that do not forward
    // free it as well.
    auto command = std::make_unique<CUDPTargetCommand>();
    command->id = entry->NewCommandId();
    QCOMPARE(command->id != 0, forwards);
    if (!forwards)
        command->id = 12;
    // Stays valid in both cases: either the target or the unique_ptr keeps the command alive to
    // the end of the test.
    CUDPTargetCommand* cmd = command.get();
    entry->AddCommand(cmd);
    if (forwards)
        command.release();   // the target owns it now
    QCOMPARE(entry->GetCommandCount(), forwards ? 1 : 0);
    QCOMPARE(target.GetCommandCount(), forwards ? 1 : 0);
    QCOMPARE(entry->FindCommandById(cmd->id), forwards ? cmd : nullptr);
    entry->SelectCommand(cmd, true, false);
    QCOMPARE(cmd->m_bSelected, forwards);
    QCOMPARE(entry->GetSelectedCommandCount(), forwards ? 1 : 0);
    QCOMPARE(entry->GetFirstSelectedCommand(), forwards ? cmd : nullptr);
    QCOMPARE(entry->ClearCommandSelection(), forwards ? 1 : 0);
    // Holds for both kinds of row: the selection was either cleared just now or never made.
    QVERIFY(!cmd->m_bSelected);

    COutputWindow window;
    window.id = 30;
    // The result is the number of windows bound to the target afterwards, here 1.
    QCOMPARE(entry->AttachOutputWindow(&window), forwards ? 1 : 0);
    QCOMPARE(window.m_pTarget, forwards ? static_cast<CDataTargetBase*>(&target) : nullptr);
    QCOMPARE(window.m_nTargetId, forwards ? 8 : 0);
    window.SetTargetCommand(cmd->id, cmd);
    // Counts the windows that used the command and were let go. The window leaves the target's
    // list too, so the list is empty afterwards.
    QCOMPARE(entry->DetachCommandWindows(cmd), forwards ? 1 : 0);
    QCOMPARE(target.m_boundWindows.GetCount(), 0);
    entry->AddOutputWindow(&window);
    QCOMPARE(target.m_boundWindows.GetCount(), forwards ? 1 : 0);
    // The window is declared after the target and so is destroyed first. The target's destructor
    // unbinds the windows it still lists and would otherwise reach a dead one.
    target.m_boundWindows.RemoveAll();

    cmd->m_strText = QStringLiteral("GO");
    QCOMPARE(entry->BuildCommandText(*cmd) > 0, forwards);
    // Building the text moves the target's sequence on by one, from 0 to 1, so even a text that is
    // never sent uses up a number.
    QCOMPARE(target.m_nSequence, forwards ? 1 : 0);
    QCOMPARE(entry->SendCommand(*cmd), forwards ? 1 : 0);
    QCOMPARE(entry->GetShowActivity(), forwards);
    entry->SetShowActivity(false);
    QCOMPARE(target.GetShowActivity(), !forwards);
    entry->SetSelected(true);
    QCOMPARE(target.m_bSelected, forwards);
    QCOMPARE(tree.m_bHighlighted, forwards);

    // a kind that keeps the base's send sends nothing
    QuietTarget quiet;
    CDataTargetVL* quietEntry = targets.AddTarget(9, TARGET_COM, &quiet);
    QCOMPARE(quietEntry->SendCommand(*cmd), 0);
}

// A match needs an entry of kind TARGET_COM whose target answers the port. The decoys are added
// ahead of the entries they imitate, so a search that checks the port alone would find them first.
void TestRegistries::comTargetByPort()
{
    CDataTargetMgr targets;
    TestTarget udp(TARGET_UDP, 4);   // not a serial target, whatever it answers
    TestTarget com4(TARGET_COM, 4);
    TestTarget com9(TARGET_COM, 9);
    TestTarget stray(TARGET_COM, 9);
    targets.AddTarget(1, TARGET_UDP, &udp);
    // Answers port 9 and comes before com9, so only the check of the entry's kind leads to the
    // right one.
    targets.AddTarget(2, 7, &stray);   // an entry of another kind is never found
    CDataTargetVL* four = targets.AddTarget(3, TARGET_COM, &com4);
    CDataTargetVL* nine = targets.AddTarget(4, TARGET_COM, &com9);
    // The searches for 5 and 0 match nothing and have to get past this entry, which has no target
    // to ask.
    targets.AddTarget(5, TARGET_COM, nullptr);
    QCOMPARE(targets.FindCOMTargetByPort(4), four);
    QCOMPARE(targets.FindCOMTargetByPort(9), nine);
    QVERIFY(!targets.FindCOMTargetByPort(5));
    QVERIFY(!targets.FindCOMTargetByPort(0));
}

// Sets up one sender for each state the mass calls can meet: running, already paused, asked to
// stop, absent, and under an unknown kind. The two calls go through the registry entries, not
// through the holders.
void TestRegistries::pauseAndResumeAllSenders()
{
    TestTarget running(TARGET_UDP);
    TestTarget paused(TARGET_COM);
    TestTarget stopping(TARGET_UDP);
    TestTarget idle(TARGET_UDP);        // no sender
    TestTarget otherKind(TARGET_UDP);   // registered under a kind no target has
    CMyThread* a = Launch(running.m_sender);
    CMyThread* b = Launch(paused.m_sender);
    CMyThread* c = Launch(stopping.m_sender);
    CMyThread* d = Launch(otherKind.m_sender);
    QVERIFY(a && b && c && d);
    running.m_sender.Start();
    paused.m_sender.Start();
    // Paused on its own before the mass pause. ResumeAllSenders starts it all the same, so an
    // earlier single pause does not outlast a mass pause and resume.
    paused.m_sender.Pause();
    stopping.m_sender.Start();
    otherKind.m_sender.Start();

    CDataTargetMgr targets;
    targets.AddTarget(1, TARGET_UDP, &running);
    targets.AddTarget(2, TARGET_COM, &paused);
    targets.AddTarget(3, TARGET_UDP, &stopping);
    // A target without a sender must be passed over; the 0 results below cover this entry too.
    targets.AddTarget(4, TARGET_UDP, &idle);
    // Kind 6 keeps both mass calls away, so this sender runs throughout.
    targets.AddTarget(5, 6, &otherKind);

    QCOMPARE(targets.PauseAllSenders(), 0);
    QVERIFY(a->IsPaused() && !a->IsRunning());
    QVERIFY(b->IsPaused());
    QVERIFY(otherKind.m_sender.GetThread()->IsRunning());
    // By now this sender is paused. The stop request has to win over the resume that follows.
    c->RequestStop();

    QCOMPARE(targets.ResumeAllSenders(), 0);
    QVERIFY(a->IsRunning());
    QVERIFY(b->IsRunning());
    QVERIFY(!c->IsRunning());   // asked to stop: stays down
    QVERIFY(d->IsRunning());
}

// A consumer is taken off the sensors of every source the registry can reach, and its own binding
// is cleared. Subscriptions match by consumer type and id together, so other consumers on the same
// sensor stay.
void TestRegistries::unsubscribeConsumer()
{
    CSystem system;
    auto udp = NamedSource(SOURCE_UDP, 10, QStringLiteral("U"));
    auto serial = NamedSource(SOURCE_SERIAL, 20, QStringLiteral("S"));
    auto stray = NamedSource(SOURCE_CSV, 30, QStringLiteral("X"));
    CUDPSourceSensorItem* a = udp->AddSensor(0, QStringLiteral("a"));
    CUDPSourceSensorItem* b = serial->AddSensor(0, QStringLiteral("b"));
    CUDPSourceSensorItem* c = serial->AddSensor(0, QStringLiteral("c"));
    CUDPSourceSensorItem* x = stray->AddSensor(0, QStringLiteral("x"));
    CDataSourceMgr sources;
    sources.AddSource(10, SOURCE_UDP, udp.get());
    sources.AddSource(20, SOURCE_SERIAL, serial.get());
    // Kind 5 is no source kind, so the registry does not look into this source and its sensor
    // keeps its subscribers.
    sources.AddSource(30, 5, stray.get());

    CUDPGauge* gauge = AddComponent<CUDPGauge>(system.m_listInputWindows, INPUTWIN_CIRCULAR);
    CUDPGauge* otherGauge = AddComponent<CUDPGauge>(system.m_listInputWindows, INPUTWIN_CIRCULAR);
    CChart* chart = AddComponent<CChart>(system.m_listCharts, CHART_LINE);
    chart->m_dataTraces.AddTail(new ChartTrace);
    auto* bridge = new COutputWindow;
    bridge->id = gauge->id;   // ids of different lists may be equal
    system.m_listOutputWindows.AddTail(bridge);
    // Each sensor gets five subscriptions: two slots of one gauge, one of the other gauge, the
    // chart and the bridge. The sensor x comes last, so the gauges end up bound to it.
    for (CUDPSourceSensorItem* item : {a, b, c, x}) {
        item->Subscribe(SUBSCRIBER_INPUT_WINDOW, gauge->id, 0, gauge, true);
        item->Subscribe(SUBSCRIBER_INPUT_WINDOW, gauge->id, 1, gauge, false);
        item->Subscribe(SUBSCRIBER_INPUT_WINDOW, otherGauge->id, 0, otherGauge, true);
        item->Subscribe(SUBSCRIBER_CHART, chart->id, 0, chart, true);
        item->Subscribe(SUBSCRIBER_OUTPUT_WINDOW, bridge->id, 0, bridge, true);
    }

    QCOMPARE(sources.UnsubscribeConsumer(gauge, SUBSCRIBER_INPUT_WINDOW), 0);
    for (CUDPSourceSensorItem* item : {a, b, c}) {
        QVERIFY(!item->FindSubscriber(SUBSCRIBER_INPUT_WINDOW, gauge->id, 0));
        QVERIFY(!item->FindSubscriber(SUBSCRIBER_INPUT_WINDOW, gauge->id, 1));
        // Both slots of the gauge are gone, 5 - 2 = 3. The bridge has the same id but another
        // type, and it is still counted.
        QCOMPARE(item->GetSubscriberCount(), 3);
    }
    QCOMPARE(x->GetSubscriberCount(), 5);   // not reached through its entry
    // The gauge's own pointer is cleared even though x, which the registry does not reach, still
    // lists the gauge.
    QVERIFY(!gauge->m_pSensorItem);
    QCOMPARE(gauge->m_strSensorName, QStringLiteral("(no sensor attached)"));
    QCOMPARE(otherGauge->m_pSensorItem, x);

    sources.UnsubscribeConsumer(chart, SUBSCRIBER_CHART);
    // Unsubscribing a chart also removes its traces, including the one added by hand above.
    QCOMPARE(chart->m_dataTraces.GetCount(), 0);
    sources.UnsubscribeConsumer(bridge, SUBSCRIBER_OUTPUT_WINDOW);
    QVERIFY(!bridge->m_pSensor);
    // After the chart and the bridge have left, 3 - 2 = 1; the other gauge remains, as the next
    // check shows on b.
    QCOMPARE(a->GetSubscriberCount(), 1);
    QCOMPARE(b->FindSubscriber(SUBSCRIBER_INPUT_WINDOW, otherGauge->id, 0)->m_pConsumer, otherGauge);
}

// Each row gives the text and length passed in, then the bytes, the stored length and the text
// expected back.
void TestRegistries::prefix_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("field");   // the 32-byte field up to its last non-zero byte
    QTest::addColumn<int>("storedLength");
    QTest::addColumn<QString>("read");
    QTest::newRow("plain") << "$GPS" << 4 << QByteArray("$GPS") << 4 << "$GPS";
    QTest::newRow("cut at the length") << "$GPS" << 2 << QByteArray("$G") << 2 << "$G";
    // A length beyond the text is cut back to the text, from 5 to 2. The 31-byte limit of the
    // field does not change the stored length in the same way.
    QTest::newRow("length past the text") << "AB" << 5 << QByteArray("AB") << 5 << "AB";
    // The micro sign fits into one Latin-1 byte, B5. The euro sign has no Latin-1 code and becomes
    // a question mark, so it also reads back as one.
    QTest::newRow("latin-1") << QStringLiteral(u"\u00B5V\u20AC") << 3 << QByteArray("\xB5V?") << 3
                             << QStringLiteral(u"\u00B5V?");
    // text and length are kept as given; only the bytes compared are cut
    QTest::newRow("longer than 31 bytes") << QString(40, QLatin1Char('p')) << 40 << QByteArray(31, 'p') << 40
                                          << QString(31, QLatin1Char('p'));
    // No byte is copied, but the prefix still counts as set and reads back as empty text.
    QTest::newRow("negative length") << "X" << -4 << QByteArray() << -4 << "";
}

// Checks the prefix in its three forms: the byte field, the stored length and the text as given.
void TestRegistries::prefix()
{
    QFETCH(QString, text);
    QFETCH(int, length);
    QFETCH(QByteArray, field);
    QFETCH(int, storedLength);
    QFETCH(QString, read);
    TestSource source;
    QString out = QStringLiteral("untouched");
    // Without a prefix the answer is 0 and the output string is not even cleared, so a caller must
    // go by the return value.
    QCOMPARE(source.GetPrefix(out), 0);   // off
    QCOMPARE(out, QStringLiteral("untouched"));
    // Fills the field with a visible byte, so any byte SetPrefix forgets to clear shows up in the
    // loop below.
    std::memset(source.m_szPrefix, 'z', sizeof(source.m_szPrefix));
    source.SetPrefix(text, length);
    QVERIFY(source.HasPrefix());
    QCOMPARE(source.m_nPrefixLength, storedLength);
    QCOMPARE(QByteArray(source.m_szPrefix, field.size()), field);
    for (int i = field.size(); i < CDataSourceBase::kPrefixBytes; ++i)
        QCOMPARE(source.m_szPrefix[i], '\0');
    // The result is the number of characters read back, not the stored length: 31 against 40 in
    // the long row.
    QCOMPARE(source.GetPrefix(out), int(read.size()));
    QCOMPARE(out, read);
    QCOMPARE(source.m_strPrefix, text);
}

// Positions below 20 snap to the left edge, and 20 itself is the first that stays.
void TestRegistries::movePanel_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("left");
    QTest::newRow("19 goes to the edge") << 19 << 0;
    QTest::newRow("20 stays") << 20 << 20;
    QTest::newRow("negative goes to the edge") << -50 << 0;
}

void TestRegistries::movePanel()
{
    QFETCH(int, x);
    QFETCH(int, left);
    TestSource source;
    source.m_rcPanel = RECT{0, 32, 360, 74};
    source.MovePanel(x, 76);
    // Width 360 and height 74 - 32 = 42 are kept, so bottom is 76 + 42 = 118. Only x snaps; y is
    // taken as given.
    QCOMPARE(source.m_rcPanel, (RECT{left, 76, left + 360, 118}));
}

// Covers the keys a sensor can be found by: its item id, its external id and its external name.
void TestRegistries::sensorLookups()
{
    CSystem system;
    TestSource source;
    // Set before the sensors are added, because AddSensor writes the source's id and system into
    // the new item.
    source.id = 44;
    source.m_pSystem = &system;
    CUDPSourceSensorItem* named = source.AddSensor(57, QStringLiteral("Named"));
    QCOMPARE(named->id, 57);
    QCOMPARE(named->m_nSourceId, 44);
    QCOMPARE(named->m_pSystem, &system);
    QSet<qint32> ids{57};
    for (int i = 0; i < 100; ++i)
        ids.insert(source.AddSensor(0, QString())->id);
    // The given 57 and 100 drawn ids are all different, and the next check makes sure that none of
    // them is 0.
    QCOMPARE(ids.size(), 101);
    QVERIFY(!ids.contains(0));

    named->m_strExtName = QStringLiteral("Gps1");
    named->m_nExternalId = 3;
    // The search goes by m_strExtName, not by the name Named, and ignores case. The whole name has
    // to match, so "gps" finds nothing.
    QCOMPARE(source.FindSensorByName(QStringLiteral("gPS1")), named);
    QVERIFY(!source.FindSensorByName(QStringLiteral("gps")));
    QCOMPARE(source.FindSensorByExternalId(3), named);
    QCOMPARE(source.FindSensorItemById(57), named);
    // a template whose external id is 0 is found by key 0
    QVERIFY(source.FindSensorByExternalId(0));
    QCOMPARE(source.GetFirstSensorNode(), named);
}

// Selecting keeps three things in step: the source's list of selected sensors, the flag on the
// item and the highlight in the tree.
void TestRegistries::sensorSelection()
{
    TestSource source;
    CUDPSourceSensorItem* a = source.AddSensor(1, QStringLiteral("a"));
    // Gets no tree item, so selecting and clearing it has to work without one.
    CUDPSourceSensorItem* b = source.AddSensor(2, QStringLiteral("b"));
    SystemTreeItem treeA;
    a->m_pTreeItem = &treeA;
    source.SelectSensorItem(a, true, false);
    // Selecting the same sensor again must not list it twice.
    source.SelectSensorItem(a, true, false);
    QCOMPARE(source.GetSelectedSensorCount(), 1);
    QVERIFY(a->m_bSelected && treeA.m_bHighlighted);
    // Clearing first takes a out of the list and removes its flag and tree highlight before b goes
    // in.
    source.SelectSensorItem(b, true, true);   // clear first
    QCOMPARE(source.GetSelectedSensorCount(), 1);
    QCOMPARE(source.GetFirstSelectedSensor(), b);
    QVERIFY(!a->m_bSelected && !treeA.m_bHighlighted);
    source.SelectSensorItem(b, false, false);
    QCOMPARE(source.GetSelectedSensorCount(), 0);
    QVERIFY(!b->m_bSelected);
}

// Many objects hold a raw pointer to a sensor, and each one left behind would dangle after the
// delete. The test ties one sensor to every kind of holder it sets up and expects all of them to
// let go.
void TestRegistries::deleteSensorItemUnbinds()
{
    CSystem system;
    TestSource source;
    source.id = 10;
    source.m_pSystem = &system;
    CUDPSourceSensorItem* item = source.AddSensor(4, QStringLiteral("Engine"));
    item->AddElement(0, QStringLiteral("rpm"));
    CUDPSourceSensorItem* kept = source.AddSensor(5, QStringLiteral("Other"));
    // Selected first, so that the delete also has to take the item out of the selection list.
    source.SelectSensorItem(item, true, false);

    CUDPGauge* gauge = AddComponent<CUDPGauge>(system.m_listInputWindows, INPUTWIN_CIRCULAR);
    gauge->m_nSourceId = 10;
    gauge->m_nSensorItemId = 4;
    item->Subscribe(SUBSCRIBER_INPUT_WINDOW, gauge->id, 0, gauge, true);
    CUDPGauge* stack = AddComponent<CUDPGauge>(system.m_listInputWindows, INPUTWIN_STACK);
    item->Subscribe(SUBSCRIBER_INPUT_WINDOW, stack->id, 0, stack, true);
    CUDPGauge* pitch = AddComponent<CUDPGauge>(system.m_listInputWindows, INPUTWIN_PITCHROLL);
    // Set directly and not through Subscribe, so the sensor's subscriber list does not lead to
    // these pointers. The delete has to search the windows themselves.
    pitch->m_pRollSensorItem = item;
    pitch->m_Bindings[1].m_pSensorItem = item;
    pitch->m_pSensorItem = kept;
    CUDPGauge* log = AddComponent<CUDPGauge>(system.m_listInputWindows, INPUTWIN_DATALOG);
    log->m_pLogger = new CSensorDataLogger;
    auto* column = new CSensorDataLoggerItem;
    // A data log refers to the sensor from its columns, one level below the window, again without
    // a subscription.
    column->m_pSensor = item;
    log->m_pLogger->m_items.AddTail(column);
    auto* bridge = new COutputWindow;
    system.m_listOutputWindows.AddTail(bridge);
    item->Subscribe(SUBSCRIBER_OUTPUT_WINDOW, 1, 0, bridge, true);
    CChart* chart = AddComponent<CChart>(system.m_listCharts, CHART_CONDITION);
    auto* condition = new CChartCondition;
    auto* test = new CChartConditionTest;
    // The deepest holder: the chart's helper has tests, and each test has a connection with its
    // own sensor pointer.
    test->m_connection.m_pSensorItem = item;
    condition->m_tests.AddTail(test);
    chart->SetHelper(condition);

    TestSource elsewhere;   // a template of another source is not deleted here
    // Has the same id 4 as the sensor deleted below, so a delete that matched by id alone would
    // remove the wrong one from this source.
    CUDPSourceSensorItem* foreign = elsewhere.AddSensor(4, QString());
    QCOMPARE(source.DeleteSensorItem(foreign), 0);
    QCOMPARE(elsewhere.GetSensorItemCount(), 1);

    QCOMPARE(source.DeleteSensorItem(item), 0);
    QCOMPARE(source.GetSensorItemCount(), 1);
    QCOMPARE(source.GetSelectedSensorCount(), 0);
    QVERIFY(!source.FindSensorItemById(4));
    QCOMPARE(gauge->m_strSensorName, QStringLiteral("(no sensor attached)"));
    QVERIFY(!gauge->m_pSensorItem);
    QVERIFY(!stack->m_pSensorItem);
    // The stack keeps its row and only the row's pointer is cleared; FirstAs still finds it.
    QVERIFY(!stack->m_StackItems.FirstAs<CStackItem>()->m_pSensorItem);
    QVERIFY(!pitch->m_pRollSensorItem);
    QVERIFY(!pitch->m_Bindings[1].m_pSensorItem);
    // Only pointers to the deleted sensor are cleared; the same window keeps its binding to the
    // other one.
    QCOMPARE(pitch->m_pSensorItem, kept);
    QVERIFY(!column->m_pSensor);
    QVERIFY(!bridge->m_pSensor);
    QVERIFY(!test->m_connection.m_pSensorItem);

    QCOMPARE(source.DeleteAllSensors(), 0);
    QCOMPARE(source.GetSensorItemCount(), 0);
}

// The rate is counted in windows of half a second and changes only when a window closes. Time
// comes from a manual clock, so the figures are exact and the test does not wait.
void TestRegistries::receiveRate()
{
    vx::ManualClock clock(0);
    vx::SetClock(&clock);
    TestSource source;
    // Puts the start of the first window at the clock's own zero.
    source.m_dRateWindowStart = 0.0;
    source.UpdateRate(1);
    source.UpdateRate(1);
    // Two rows have been counted, but no time has passed, so the window is open and the figure is
    // still 0.
    QCOMPARE(double(source.m_dMessagesPerSecond), 0.0);
    clock.AdvanceMs(500);
    source.UpdateRate(2);   // closes a window of 4
    // The closing call's own rows count too: 1 + 1 + 2 = 4 rows in 0.5 s give 8 per second.
    QCOMPARE(double(source.m_dMessagesPerSecond), 8.0);
    clock.AdvanceMs(500);
    source.UpdateRate(0);   // and one of 0
    // The earlier window still has weight: 4 rows over two windows, 1 s in all, give 4 per second
    // instead of a drop to 0.
    QCOMPARE(double(source.m_dMessagesPerSecond), 4.0);
    source.UpdateRate(3);   // an open window does not count yet
    QCOMPARE(double(source.m_dMessagesPerSecond), 4.0);
    // a panel shows the rate only while rows come and the source runs: the last
    // figure stayed on a paused source, and after its rows had stopped
    QCOMPARE(source.ShownRate(true), 4.0);
    QCOMPARE(source.ShownRate(false), 0.0);
    // One millisecond beyond the quiet limit since the last rows, the shown rate is 0 although the
    // source still counts as running.
    clock.AdvanceMs(CDataSourceBase::kRateQuietMs + 1);
    QCOMPARE(source.ShownRate(true), 0.0);
    source.UpdateRate(1);
    // Compared with the field and not with a number, because the call above may also have closed a
    // window and changed the figure.
    QCOMPARE(source.ShownRate(true), double(source.m_dMessagesPerSecond));

    // a target's panel rate counts what its transport sent, folded in once per pass;
    // it read "0.0 dg/sec" while commands went out
    TestTarget target;
    for (int i = 0; i < 6; ++i)
        target.CountSent();
    target.UpdateSendRate();
    QCOMPARE(target.m_dDatagramsPerSecond.load(), 0.0);   // its window is still open
    clock.AdvanceMs(500);
    target.UpdateSendRate();
    // Six sends in a window of half a second give 6 / 0.5 = 12.
    QCOMPARE(target.m_dDatagramsPerSecond.load(), 12.0);
}

// Binding goes both ways: the target lists the window, and the window points to the target and its
// commands. Attach and detach have to keep the two sides in step.
void TestRegistries::attachAndDetachWindows()
{
    TestTarget target;
    target.id = 8;
    CUDPTargetCommand* cmd = target.AddCommand(0, QStringLiteral("a"), QStringLiteral("A"));
    COutputWindow window;
    window.id = 30;
    QCOMPARE(target.AttachOutputWindow(&window), 1);
    // A window with an id is recognised and listed once, so the count stays at 1.
    QCOMPARE(target.AttachOutputWindow(&window), 1);
    COutputWindow unnamed;   // id 0: appended each time
    QCOMPARE(target.AttachOutputWindow(&unnamed), 2);
    QCOMPARE(target.AttachOutputWindow(&unnamed), 3);
    QCOMPARE(unnamed.m_pTarget, &target);

    // Gives the window each kind of tie to the target: a direct command, a value index and a
    // command in a slot.
    window.SetTargetCommand(cmd->id, cmd);
    window.m_nValueIndex = 3;
    window.m_Slots[2].pCommand = cmd;
    window.m_Slots[2].strCaption = QStringLiteral("Up");
    QCOMPARE(target.DetachOutputWindow(&window), 0);
    QVERIFY(!window.m_pTarget);
    QCOMPARE(window.m_nTargetId, 0);
    QVERIFY(!window.m_pCommand);
    QCOMPARE(window.m_nCommandId, 0);
    // The value index goes back to -1, not 0, since 0 would name a first value.
    QCOMPARE(window.m_nValueIndex, -1);
    QVERIFY(!window.m_Slots[2].pCommand);
    // Only the link is dropped. The caption belongs to the window and is kept.
    QCOMPARE(window.m_Slots[2].strCaption, QStringLiteral("Up"));
    // Three entries less this window leave the two of the unnamed one.
    QCOMPARE(target.m_boundWindows.GetCount(), 2);
    QCOMPARE(target.DetachOutputWindow(nullptr), -1);

    // detaching from a target the window has since left keeps its new binding
    TestTarget other;
    other.AttachOutputWindow(&window);
    // Only puts the window into the list and leaves its m_pTarget at the other target, which sets
    // up the outdated entry the next call removes.
    target.AddOutputWindow(&window);
    target.DetachOutputWindow(&window);
    QCOMPARE(window.m_pTarget, &other);
    other.DetachOutputWindow(&window);
    // The unnamed window is still listed twice and is destroyed before the target, so the list is
    // emptied first.
    target.m_boundWindows.RemoveAll();
}

// Deleting a command must release the windows that use it, wherever they keep it, and leave
// windows with other commands alone.
void TestRegistries::commandsAndTheirWindows()
{
    TestTarget target;
    CUDPTargetCommand* used = target.AddCommand(0, QStringLiteral("u"), QStringLiteral("U"));
    CUDPTargetCommand* spare = target.AddCommand(0, QStringLiteral("s"), QStringLiteral("S"));
    QVERIFY(used->id != spare->id);
    // As with sensors, 0 draws an id and any other number is taken as given.
    QCOMPARE(target.AddCommand(77, QStringLiteral("n"), QStringLiteral("N"))->id, 77);
    QCOMPARE(target.FindCommandById(77)->m_strText, QStringLiteral("N"));

    COutputWindow pad;   // a four-way pad holds its commands in slots 1 to 4
    pad.id = 1;
    pad.m_nKind = OUTPUTWIN_FOURWAY;
    // The pad's command sits in a slot and m_pCommand is left unset, so the delete has to look
    // through the slots as well.
    pad.m_Slots[3].pCommand = used;
    COutputWindow button;
    button.id = 2;
    button.SetTargetCommand(spare->id, spare);
    target.AttachOutputWindow(&pad);
    target.AttachOutputWindow(&button);

    // Selected first, so that the delete also has to drop the command from the selection.
    target.SelectCommand(used, true, false);
    QCOMPARE(target.DeleteCommand(used), 0);
    QVERIFY(!pad.m_Slots[3].pCommand);
    // The pad loses its target too, not just the one slot, and leaves the target's list; only the
    // button is still bound.
    QVERIFY(!pad.m_pTarget);
    QCOMPARE(button.m_pCommand, spare);
    QCOMPARE(target.m_boundWindows.GetCount(), 1);
    QCOMPARE(target.GetSelectedCommandCount(), 0);
    QCOMPARE(target.GetCommandCount(), 2);
    // The button is destroyed before the target, so it must be off the list by then.
    target.DetachOutputWindow(&button);
}

// The target is on the heap so that it can go while the window is still alive to be checked.
void TestRegistries::deletedTargetUnbindsItsWindows()
{
    auto target = std::make_unique<TestTarget>();
    CUDPTargetCommand* cmd = target->AddCommand(0, QStringLiteral("a"), QStringLiteral("A"));
    COutputWindow window;
    window.id = 4;
    target->AttachOutputWindow(&window);
    window.SetTargetCommand(cmd->id, cmd);
    // The sender is running when the target is deleted, so the destructor has to deal with a live
    // thread as well as with the bound window.
    QVERIFY(Launch(target->m_sender));
    target->m_sender.Start();
    target.reset();
    QVERIFY(!window.m_pTarget);
    QVERIFY(!window.m_pCommand);
}

// Runs on a QCoreApplication without a GUI, so nothing in these tests may create a widget.
QTEST_GUILESS_MAIN(TestRegistries)
#include "tst_registries.moc"
