/*
 * Builds small models that hold ids but no links, runs RelinkAfterLoad once on each and checks the
 * pointers and subscriptions it leaves. Sources go into the lists of their managers, and charts
 * and windows into the lists of the document's system. Re-linking then has to register the sources
 * and connect the users to their templates. Each test mixes entries that can be resolved with ones
 * that cannot. The subscriber total of a template shows that the latter added nothing.
 */
#include "ModelTesting.h"
#include "ProjectTesting.h"
#include "charts/Chart.h"
#include "charts/ChartCondition.h"
#include "charts/ChartHistogram.h"
#include "charts/ChartStretchColBar.h"
#include "charts/ChartTrace.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "model/ConnectionGroup.h"
#include "model/Subscriber.h"
#include "visuals/ChartIMUGestures.h"

#include <QtTest>

// The re-linking of a loaded model: the model is built here as a load leaves it
// (ids only, no pointers, no subscriptions) and RelinkAfterLoad is run on it.
class TestRelink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sourceSavedWithIdZeroTakesItsListedId();
    void bridgesAndSwitchesOnEveryKindSubscribe_data();
    void bridgesAndSwitchesOnEveryKindSubscribe();
    void conditionTestsSubscribeWithTheirIdAsChannel();
    void traceRules();
    void helperCharts();
    void inputWindowKinds();
    void groupsAndSideLinks();
    void outputWindowTargetsAndSlots();
};

namespace {

// A source of the kind with one template "$S" (external id 7, elements 0..3).
CDataSourceBase* AddSource(DocFixture& f, qint32 kind, qint32 id, bool keyIsExternalId = false)
{
    // The source is placed in the list of its own manager and not in the data source manager, so
    // the entries found through FindDataSource after re-linking are made by it.
    CMainFrameCore& frame = f.frame;
    CDataSourceBase* source = nullptr;
    switch (kind) {
    case SOURCE_UDP: {
        auto* s = new CUDPSource;
        frame.m_udpManager.m_sources.AddTail(s);
        source = s;
        break;
    }
    case SOURCE_SERIAL: {
        auto* s = new CSerialPort;
        // The path names no device, so the tests do not depend on hardware. The CSV source below
        // has a missing file for the same reason.
        s->m_strDevicePath = QStringLiteral("/nonexistent-vistrel/ttyRL0");
        frame.m_serialPortMgr.AddPort(s);
        source = s;
        break;
    }
    // Any kind other than UDP and serial ends up as a CSV source, so a new kind needs a case of
    // its own.
    default: {
        auto* s = new CCSVSource;
        s->SetFile(QStringLiteral("/nonexistent-vistrel/r.csv"), QStringLiteral("r.csv"));
        frame.m_csvSourceMgr.m_sources.AddTail(s);
        source = s;
        break;
    }
    }
    source->id = id;
    // The flag decides how the template is found: by its external id when set, by its ID text
    // otherwise. The two tests with both sorts of source rest on this.
    source->m_bKeyIsExternalId = keyIsExternalId;
    CUDPSourceSensorItem* item = source->AddSensor(0, QStringLiteral("S"));
    item->m_strExtName = QStringLiteral("$S");
    item->m_nExternalId = 7;
    for (int e = 0; e < 4; ++e)
        item->AddElement(e, QStringLiteral("e%1").arg(e));
    return source;
}

CUDPSourceSensorItem* TemplateOf(CDataSourceBase* source)
{
    return source->GetFirstSensorNode();
}

CChart* AddChart(CSystem& system, qint32 kind, CChartHelper* helper = nullptr)
{
    // The chart is 200 pixels wide and high. The frame and handle positions expected in the tests
    // are worked out from this rectangle, so changing it changes them too.
    auto* chart = AddComponent<CChart>(system.m_listCharts, kind);
    chart->m_rcChart = RECT{100, 50, 300, 250};
    chart->m_rcPlot = RECT{0, 0, 180, 160};
    // A null helper is allowed and leaves a plain chart.
    chart->SetHelper(helper);
    return chart;
}

} // namespace

// A source saved with id 0 gets a free id when it is listed, but users that stored 0 are not led
// to it.
void TestRelink::sourceSavedWithIdZeroTakesItsListedId()
{
    DocFixture f;
    CDataSourceBase* zero = AddSource(f, SOURCE_UDP, 0);
    CDataSourceBase* named = AddSource(f, SOURCE_CSV, 12);
    auto* window = AddComponent<CUDPGauge>(f.doc->System().m_listInputWindows, INPUTWIN_VALUE);
    window->m_nSourceId = 0;   // names the source saved with id 0
    window->m_nSensorItemId = TemplateOf(zero)->id;
    f.doc->RelinkAfterLoad();
    // The new id has to lie in the valid range and differ from 12, which the second source already
    // holds.
    QVERIFY(zero->id >= 1 && zero->id <= 31999);
    QVERIFY(zero->id != 12);
    QCOMPARE(f.frame.FindDataSource(zero->id)->Source(), zero);
    QCOMPARE(TemplateOf(zero)->m_nSourceId, zero->id);   // rows reach charts by it
    QCOMPARE(f.frame.FindDataSource(12)->Source(), named);
    // The source without an id was added first and must stay first, even though its id is given
    // during re-linking.
    QCOMPARE(f.frame.m_dataSourceMgr.m_entries.FirstAs<CDataSourceVL>()->Source(), zero);   // list order kept
    QCOMPARE(window->m_pSensorItem, nullptr);   // ids of 0 are never found
    QCOMPARE(TemplateOf(zero)->GetSubscriberCount(), 0);
}

void TestRelink::bridgesAndSwitchesOnEveryKindSubscribe_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("keyIsExternalId");
    QTest::newRow("UDP by name") << int(SOURCE_UDP) << false;
    QTest::newRow("UDP by key") << int(SOURCE_UDP) << true;
    QTest::newRow("serial by key") << int(SOURCE_SERIAL) << true;
    QTest::newRow("serial by name") << int(SOURCE_SERIAL) << false;
    QTest::newRow("CSV by name") << int(SOURCE_CSV) << false;
}

// The same four windows are tried on every row of the table, so the way of finding the template is
// the one thing that changes between rows.
void TestRelink::bridgesAndSwitchesOnEveryKindSubscribe()
{
    QFETCH(int, kind);
    QFETCH(bool, keyIsExternalId);
    DocFixture f;
    CDataSourceBase* source = AddSource(f, kind, 40, keyIsExternalId);
    CUDPSourceSensorItem* item = TemplateOf(source);
    item->m_nExternalId = 7;
    CSystem& system = f.doc->System();
    auto* bridge = AddComponent<COutputWindow>(system.m_listOutputWindows, OUTPUTWIN_BRIDGE);
    auto* sw = AddComponent<COutputWindow>(system.m_listOutputWindows, OUTPUTWIN_SWITCH);
    auto* unbound = AddComponent<COutputWindow>(system.m_listOutputWindows, OUTPUTWIN_SWITCH);
    auto* button = AddComponent<COutputWindow>(system.m_listOutputWindows, OUTPUTWIN_BUTTON);
    // All four get the same binding, with both the external id and the text matching the template.
    // Whether a window subscribes is then decided by its kind and its element alone.
    for (COutputWindow* w : {bridge, sw, unbound, button}) {
        w->m_nSourceId = 40;
        w->m_nSensorExtId = 7;
        w->m_strSensorText = QStringLiteral("$s");   // ID texts match ignoring case
        w->m_nElementIndex = 2;
    }
    // A switch that names no element must not be bound, although its source and template can be
    // found.
    unbound->m_nElementIndex = -1;
    f.doc->RelinkAfterLoad();
    QVERIFY(item->FindSubscriber(SUBSCRIBER_OUTPUT_WINDOW, bridge->id, 2));
    QVERIFY(item->FindSubscriber(SUBSCRIBER_OUTPUT_WINDOW, sw->id, 2));
    QCOMPARE(bridge->m_pSensor, item);
    QCOMPARE(bridge->m_strElementName, QStringLiteral("e2"));
    QCOMPARE(unbound->m_pSensor, nullptr);
    QCOMPARE(button->m_pSensor, nullptr);   // only bridges and switches
    // One subscription each for the bridge and the bound switch. A third would mean that the
    // button or the unbound switch had been linked too.
    QCOMPARE(item->GetSubscriberCount(), 2);
}

// Several tests of one condition can watch the same template, so each subscribes with its own id
// as the channel, which tells the incoming values apart.
void TestRelink::conditionTestsSubscribeWithTheirIdAsChannel()
{
    DocFixture f;
    CDataSourceBase* source = AddSource(f, SOURCE_SERIAL, 9);
    CUDPSourceSensorItem* item = TemplateOf(source);
    auto* condition = new CChartCondition;
    for (qint32 testId : {5, 6}) {
        auto* test = new CChartConditionTest;
        test->id = testId;
        test->m_connection.m_nSourceId = 9;
        test->m_connection.m_nSensorItemId = item->id;
        // Test 5 watches element 0 and test 6 watches element 1, which gives the two subscriptions
        // looked up below.
        test->m_connection.m_nElement = testId == 5 ? 0 : 1;
        test->m_nOperator = CONDITION_GREATER;
        test->m_dThreshold = 1.0;
        condition->m_tests.AddTail(test);
    }
    auto* gone = new CChartConditionTest;   // names a template that is not there
    gone->id = 8;
    // The source exists and just the template is missing, so the failure lies in the second step
    // of the lookup.
    gone->m_connection.m_nSourceId = 9;
    gone->m_connection.m_nSensorItemId = 999;
    condition->m_tests.AddTail(gone);
    CChart* chart = AddChart(f.doc->System(), CHART_CONDITION, condition);
    f.doc->RelinkAfterLoad();
    auto* first = condition->m_tests.FindAs<CChartConditionTest>(5);
    QCOMPARE(first->m_connection.m_pSourceEntry, f.frame.FindDataSource(9));
    QCOMPARE(first->m_connection.m_pSensorItem, item);
    QCOMPARE(gone->m_connection.m_pSensorItem, nullptr);
    QCOMPARE(item->FindSubscriber(SUBSCRIBER_CHART, chart->id, 0)->m_nChannel, 5);
    QCOMPARE(item->FindSubscriber(SUBSCRIBER_CHART, chart->id, 1)->m_nChannel, 6);
    // The inner frame lies 5 pixels inside the chart on each side, so 100, 50, 300, 250 becomes
    // 105, 55, 295, 245.
    QCOMPARE(chart->m_rcInnerFrame, (RECT{105, 55, 295, 245}));
    // a reopened monitor is fed again
    item->SetValueTexts({QStringLiteral("$S"), QStringLiteral("2"), QStringLiteral("3")}, 1);
    item->DistributeValues(false);
    QVERIFY(first->m_bSatisfied);
    QVERIFY(condition->m_tests.FindAs<CChartConditionTest>(6)->m_bSatisfied);
}

// Six traces cover the rules for two sources, one searched by name and one by key. A trace
// subscribes when its source is found, the field that source goes by is filled in and an element
// is set.
void TestRelink::traceRules()
{
    DocFixture f;
    CDataSourceBase* byName = AddSource(f, SOURCE_UDP, 30);
    CDataSourceBase* byKey = AddSource(f, SOURCE_CSV, 31, true);
    CChart* chart = AddChart(f.doc->System(), CHART_LINE);
    const auto addTrace = [chart](qint32 sourceId, qint32 key, const QString& name, qint32 element) {
        auto* t = new ChartTrace;
        t->m_nSourceId = sourceId;
        t->m_nSensorKey = key;
        t->m_strName = name;
        t->m_nElement = element;
        chart->m_dataTraces.AddTail(t);
        return t;
    };
    ChartTrace* named = addTrace(30, 7, QStringLiteral("$S"), 0);
    // The key 7 would match, but this source is searched by name, so the empty name leaves the
    // trace without a subscription.
    ChartTrace* emptyName = addTrace(30, 7, QString(), 1);
    ChartTrace* noElement = addTrace(30, 0, QStringLiteral("$S"), -1);
    // The reverse case: the name is empty, yet the key 7 is enough because this source goes by
    // keys.
    ChartTrace* keyed = addTrace(31, 7, QString(), 2);
    // The name matches the template, but a source that goes by keys does not fall back on it when
    // the key is 0.
    ChartTrace* zeroKey = addTrace(31, 0, QStringLiteral("$S"), 3);
    ChartTrace* noSource = addTrace(0, 7, QStringLiteral("$S"), 0);
    f.doc->RelinkAfterLoad();
    QVERIFY(TemplateOf(byName)->FindSubscriber(SUBSCRIBER_CHART, chart->id, 0));
    QVERIFY(!TemplateOf(byName)->FindSubscriber(SUBSCRIBER_CHART, chart->id, 1));   // empty name
    QCOMPARE(TemplateOf(byName)->GetSubscriberCount(), 1);                          // element -1: none
    QVERIFY(TemplateOf(byKey)->FindSubscriber(SUBSCRIBER_CHART, chart->id, 2));
    QCOMPARE(TemplateOf(byKey)->GetSubscriberCount(), 1);                           // key 0: none
    // The link to the source is set whether or not the trace could subscribe, so the traces
    // without name or element have it as well.
    for (ChartTrace* t : {named, emptyName, noElement})
        QCOMPARE(t->m_pSourceEntry, f.frame.FindDataSource(30));
    for (ChartTrace* t : {keyed, zeroKey})
        QCOMPARE(t->m_pSourceEntry, f.frame.FindDataSource(31));
    QCOMPARE(noSource->m_pSourceEntry, nullptr);
    QCOMPARE(chart->m_pSystem, &f.doc->System());
    QCOMPARE(f.doc->System().m_nActiveDataElements, 6);   // every trace counts
}

// These charts keep their binding in the helper instead of in traces, so re-linking has to handle
// each helper type on its own.
void TestRelink::helperCharts()
{
    DocFixture f;
    CDataSourceBase* source = AddSource(f, SOURCE_UDP, 50);
    CUDPSourceSensorItem* item = TemplateOf(source);
    CSystem& system = f.doc->System();
    auto* histogram = new CChartHistogram;
    histogram->m_nSourceId = 50;
    histogram->m_nSensorId = item->id;
    histogram->m_nElement = 3;
    CChart* h = AddChart(system, CHART_HISTOGRAM, histogram);
    auto* bar = new CChartStretchColBar;
    bar->m_nSourceId = 50;
    bar->m_nSensorId = item->id;
    bar->m_nElement = 2;
    CChart* b = AddChart(system, CHART_STRETCHCOLBAR, bar);
    auto* imu = new CChartIMUGestures;
    imu->m_nSourceId = 50;
    // All three groups point to the same template, so their subscriptions have to be kept apart by
    // element and channel.
    for (int g = 0; g < 3; ++g)
        imu->m_nTemplateIds[g] = item->id;
    imu->m_nElements[3] = 1;   // the gyroscope's x element
    CChart* i = AddChart(system, CHART_IMUGESTURES, imu);
    CChart* bare = AddChart(system, CHART_HISTOGRAM);   // no helper: a plain chart
    f.doc->RelinkAfterLoad();
    QCOMPARE(histogram->m_pSourceEntry, f.frame.FindDataSource(50));
    QVERIFY(item->FindSubscriber(SUBSCRIBER_CHART, h->id, 3));
    QCOMPARE(bar->m_pSourceEntry, f.frame.FindDataSource(50));
    QVERIFY(item->FindSubscriber(SUBSCRIBER_CHART, b->id, 2));   // the bar takes its stored element
    // The channel holds the sensor group, which lets the chart tell a gyroscope value from the
    // others when it arrives.
    QCOMPARE(item->FindSubscriber(SUBSCRIBER_CHART, i->id, 1)->m_nChannel, qint32(GESTURE_GYRO));
    // The histogram and the bar take one each, which leaves three for the three template ids of
    // the gesture chart.
    QCOMPARE(item->GetSubscriberCount(), 5);
    // laid out, frames and handles around the chart
    // a bound histogram lays its plot out in its own bitmap, under the title
    QCOMPARE(h->m_rcPlot, (RECT{44, 50, 280, 210}));
    // The handle is a square of 10 pixels centred on the chart's lower right corner at (300, 250).
    QCOMPARE(h->m_rcHandles[2], (RECT{295, 245, 305, 255}));
    QCOMPARE(bare->m_pSystem, &system);
    QVERIFY(bare->IsCreated());
}

// Each kind of window treats a missing template or element in its own way. The windows share one
// template, so the final count covers them together.
void TestRelink::inputWindowKinds()
{
    DocFixture f;
    CDataSourceBase* source = AddSource(f, SOURCE_UDP, 60);
    CUDPSourceSensorItem* item = TemplateOf(source);
    CSystem& system = f.doc->System();
    // Pitch, roll and the first extra binding use elements 0, 1 and 2 and arrive on channels 0, 1
    // and 2.
    auto* pitchRoll = AddComponent<CUDPGauge>(system.m_listInputWindows, INPUTWIN_PITCHROLL);
    pitchRoll->m_nSourceId = 60;
    pitchRoll->m_nSensorItemId = item->id;
    pitchRoll->m_nElement = 0;
    pitchRoll->m_nRollSensorItemId = item->id;
    pitchRoll->m_nRollElement = 1;
    pitchRoll->m_nSubKind = 1;
    pitchRoll->m_Bindings[0].m_nSensorItemId = item->id;
    pitchRoll->m_Bindings[0].m_nElement = 2;
    pitchRoll->m_Bindings[1].m_nSensorItemId = 999;   // not found: left as it is
    pitchRoll->m_Bindings[1].m_nElement = 3;
    auto* orientation = AddComponent<CUDPGauge>(system.m_listInputWindows, INPUTWIN_ORIENTATION3D);
    orientation->m_nSourceId = 60;
    orientation->m_Bindings[0].m_nSensorItemId = item->id;
    orientation->m_Bindings[0].m_nElement = 1;
    // The same missing template leads to another result than in the pitch/roll window: there the
    // element 3 is kept, here it is reset to -1.
    orientation->m_Bindings[1].m_nSensorItemId = 999;   // gone: element -1
    orientation->m_Bindings[1].m_nElement = 2;
    orientation->m_Bindings[2].m_nSensorItemId = item->id;
    orientation->m_Bindings[2].m_nElement = -1;         // bound, not subscribed
    auto* stack = AddComponent<CUDPGauge>(system.m_listInputWindows, INPUTWIN_STACK);
    stack->m_nSourceId = 60;
    stack->m_nSensorItemId = item->id;
    // The stacked window shows its rows and not a single element, so -1 must not keep it from
    // subscribing. The dial below has the same -1 and is not subscribed.
    stack->m_nElement = -1;
    stack->AddStackItem(0);
    auto* dial = AddComponent<CUDPGauge>(system.m_listInputWindows, INPUTWIN_CIRCULAR);
    dial->m_nSourceId = 60;
    dial->m_nSensorItemId = item->id;
    dial->m_nElement = -1;
    f.doc->RelinkAfterLoad();

    QCOMPARE(item->FindSubscriber(SUBSCRIBER_INPUT_WINDOW, pitchRoll->id, 0)->m_nChannel, 0);
    QCOMPARE(item->FindSubscriber(SUBSCRIBER_INPUT_WINDOW, pitchRoll->id, 1)->m_nChannel, 1);
    QCOMPARE(item->FindSubscriber(SUBSCRIBER_INPUT_WINDOW, pitchRoll->id, 2)->m_nChannel, 2);
    QCOMPARE(pitchRoll->m_pSensorItem, item);
    QCOMPARE(pitchRoll->m_pRollSensorItem, item);
    QCOMPARE(pitchRoll->m_Bindings[1].m_nElement, 3);

    // In this kind the channel of the first binding is 0, not 2, since no pitch and roll channels
    // come before it.
    QCOMPARE(item->FindSubscriber(SUBSCRIBER_INPUT_WINDOW, orientation->id, 1)->m_nChannel, 0);
    QCOMPARE(orientation->m_Bindings[1].m_nElement, -1);
    QCOMPARE(orientation->m_Bindings[1].m_pSensorItem, nullptr);
    QCOMPARE(orientation->m_Bindings[2].m_pSensorItem, item);

    // the stacked window subscribes without binding (its rows stay) whatever its element
    QVERIFY(item->FindSubscriber(SUBSCRIBER_INPUT_WINDOW, stack->id, -1));
    // The row added before re-linking has to survive, which would fail if the window were bound
    // afresh and its rows rebuilt.
    QCOMPARE(stack->m_StackItems.GetCount(), 1);
    QCOMPARE(stack->m_pSensorItem, item);
    QCOMPARE(dial->m_pSensorItem, item);   // bound, not subscribed: element -1
    // Three from the pitch/roll window, one from the orientation window and one from the stack.
    QCOMPARE(item->GetSubscriberCount(), 5);
}

// Groups are joined by id, and the links between neighbouring windows are resolved for windows
// that belong to a group.
void TestRelink::groupsAndSideLinks()
{
    DocFixture f;
    CSystem& system = f.doc->System();
    auto* group = new CConnectionGroup;
    group->id = 4;
    system.m_listConnectionGroups.AddTail(group);
    auto* a = AddComponent<CUDPGauge>(system.m_listInputWindows, INPUTWIN_VALUE);
    auto* b = AddComponent<CUDPGauge>(system.m_listInputWindows, INPUTWIN_RANGED_VALUE);
    auto* lost = AddComponent<CUDPGauge>(system.m_listInputWindows, INPUTWIN_VALUE);
    auto* dial = AddComponent<CUDPGauge>(system.m_listInputWindows, INPUTWIN_CIRCULAR);
    a->m_nGroupId = b->m_nGroupId = dial->m_nGroupId = 4;
    lost->m_nGroupId = 5;   // no such group
    // The link holds a side number, the id of the neighbour and a pointer that is still null. In
    // each link here the side number is the index plus one.
    a->m_SideLinks[2] = GaugeSideLink{3, b->id, nullptr};
    a->m_SideLinks[1] = GaugeSideLink{2, 31999, nullptr};   // no such window
    b->m_SideLinks[0] = GaugeSideLink{1, a->id, nullptr};
    lost->m_SideLinks[0] = GaugeSideLink{1, a->id, nullptr};
    f.doc->RelinkAfterLoad();
    // Three windows name group 4, but the dial is turned away, which leaves the two value windows.
    QCOMPARE(group->m_members.GetCount(), 2);
    QCOMPARE(a->m_pGroup, group);
    QCOMPARE(b->m_pGroup, group);
    QCOMPARE(dial->m_pGroup, nullptr);   // only value windows are grouped
    QCOMPARE(lost->m_pGroup, nullptr);
    QCOMPARE(a->m_SideLinks[2].m_pLinked, b);
    QCOMPARE(a->m_SideLinks[1].m_pLinked, nullptr);
    QCOMPARE(b->m_SideLinks[0].m_pLinked, a);
    // The window it names does exist, and b resolves the very same link. What is missing here is
    // the group.
    QCOMPARE(lost->m_SideLinks[0].m_pLinked, nullptr);
}

// Output windows find their target first and then the commands of their slots within it. Which
// slots are looked at depends on the kind of window.
void TestRelink::outputWindowTargetsAndSlots()
{
    DocFixture f;
    auto* target = new CUDPTarget;
    target->id = 70;
    target->m_strIPAddress = QStringLiteral("127.0.0.1");
    target->m_nPort = 9;
    projecttest::AddCommands(*target, 1, 5);
    f.frame.m_udpManager.m_targets.AddTail(target);
    CSystem& system = f.doc->System();
    auto* pad = AddComponent<COutputWindow>(system.m_listOutputWindows, OUTPUTWIN_FOURWAY);
    auto* sw = AddComponent<COutputWindow>(system.m_listOutputWindows, OUTPUTWIN_SWITCH);
    auto* button = AddComponent<COutputWindow>(system.m_listOutputWindows, OUTPUTWIN_BUTTON);
    auto* stray = AddComponent<COutputWindow>(system.m_listOutputWindows, OUTPUTWIN_BUTTON);
    for (COutputWindow* w : {pad, sw, button})
        w->m_nTargetId = 70;
    stray->m_nTargetId = 71;
    // The command number would be valid on target 70, but without its own target the window gets
    // no command either.
    stray->m_nCommandId = 1;
    // Slot i asks for command i + 1 and companion output 90 + i. The value index 4 and the custom
    // action act as marks: where they are still there afterwards, the slot was not touched.
    for (int i = 0; i < COutputWindow::kSlotCount; ++i) {
        for (COutputWindow* w : {pad, sw}) {
            OutputCommandSlot& slot = w->m_Slots[i];
            slot.nCommandId = i + 1;
            slot.nValueIndex = 4;
            slot.nCompanionOutputId = 90 + i;
            slot.nAction = SLOT_CUSTOM;
        }
    }
    pad->m_Slots[3].nCommandId = 0;    // an empty direction stays empty
    pad->m_Slots[4].nCommandId = 99;   // no such command
    button->m_nCommandId = 3;
    // The view is set before re-linking, because that is when the windows receive it.
    f.doc->SetView(Fake<CbvxlinkView>(1), nullptr);
    f.doc->RelinkAfterLoad();

    QCOMPARE(pad->m_pTarget, target);
    QCOMPARE(pad->m_pView, Fake<CbvxlinkView>(1));
    // The pad, the switch and the button are bound to target 70, while the stray button names 71
    // and stays out.
    QCOMPARE(target->m_boundWindows.GetCount(), 3);
    // the centre is not touched, the directions are resolved
    QCOMPARE(pad->m_Slots[0].pCommand, nullptr);
    QCOMPARE(pad->m_Slots[0].nValueIndex, 4);
    QCOMPARE(pad->m_Slots[1].pCommand, target->FindCommandById(2));
    // Resolving a command resets the value index to -1 and the action to the plain command, but
    // keeps the companion output.
    QCOMPARE(pad->m_Slots[1].nValueIndex, -1);
    QCOMPARE(pad->m_Slots[1].nAction, qint32(SLOT_COMMAND));
    QCOMPARE(pad->m_Slots[1].nCompanionOutputId, 91);   // still found by the companion's outputs
    // With command id 0 nothing is looked up, so the old index 4 is still in place.
    QCOMPARE(pad->m_Slots[3].nValueIndex, 4);
    QCOMPARE(pad->m_Slots[4].pCommand, nullptr);
    // The id is kept although the command was not found, so the stored choice is not lost by
    // re-linking.
    QCOMPARE(pad->m_Slots[4].nCommandId, 99);
    // a switch uses its first two slots only
    QCOMPARE(sw->m_Slots[0].pCommand, target->FindCommandById(1));
    QCOMPARE(sw->m_Slots[1].pCommand, target->FindCommandById(2));
    QCOMPARE(sw->m_Slots[2].pCommand, nullptr);
    // The third slot still has its custom action, which shows that the switch stopped after two
    // slots.
    QCOMPARE(sw->m_Slots[2].nAction, qint32(SLOT_CUSTOM));
    QCOMPARE(button->m_pCommand, target->FindCommandById(3));
    QCOMPARE(stray->m_pTarget, nullptr);
    QCOMPARE(stray->m_pCommand, nullptr);
    QCOMPARE(system.m_nActiveCommands, 3);
    QVERIFY(target->m_sender.GetThread());
}

QTEST_GUILESS_MAIN(TestRelink)
#include "tst_relink.moc"
