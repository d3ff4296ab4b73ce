/*
 * Checks chart sample storage, the routing of values to traces, demo traces, frame geometry and
 * hit testing through Qt Test. A ChartTrace is a bounded store: pushing past its capacity drops
 * the oldest sample, while its running count goes on. A CChart keeps data traces and demo traces
 * in separate lists, and the tests pin which operations touch which list. Values reach data traces
 * through AddValue, while DemoTick fills the demo ones. The geometry tests set the chart rectangle
 * and compare the frames, handles and hit codes derived from it. Each test builds its own chart,
 * so none depends on the order of the slots.
 */
#include "ChartTesting.h"
#include "charts/Chart.h"
#include "charts/ChartTrace.h"
#include "model/System.h"
#include "platform/Clock.h"

#include <QtTest>

namespace {
// Appends straight to the given list, bypassing CChart::AddTrace, so the test itself decides
// whether the trace counts as data or demo. The new trace is never deleted by the tests.
ChartTrace* AddTrace(CNodeList& list, qint32 source, qint32 key, const QString& name, qint32 element, int capacity)
{
    auto* t = new ChartTrace;
    t->id = list.GetUniqueRandomId(32000);
    t->m_nSourceId = source;
    t->m_nSensorKey = key;
    t->m_strName = name;
    t->m_nElement = element;
    // Without a capacity a trace takes no samples: Push returns 0 and stores nothing.
    t->SetCapacity(capacity);
    list.AddTail(t);
    return t;
}
} // namespace

// Slots named with a _data suffix supply rows to the slot of the same name, which Qt Test then
// runs once for each row.
class TestChart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tracePushPastCapacity();
    void traceOfCapacityOne();
    void tracePen();
    void addValueFindsTheTrace();
    void deleteAllTracesKeepsDemoTraces();
    void resetEmptiesSamples();
    void moveToAndFrames();
    void addTraceSortsDataFromDemo();
    void createAddsDemoTracesOnce_data();
    void createAddsDemoTracesOnce();
    void demoTicksStayInTheMiddleHalf();
    void resetDemoEmptiesDemoTraces();
    void hitTest_data();
    void hitTest();
};

// Four pushes into a capacity of 3 leave m_nCount at 4 but Held() at 3. The remaining samples are
// shifted so that index 0 is the oldest, in the values and times alike, and the sum becomes -2 + 7
// + 1 = 6.
void TestChart::tracePushPastCapacity()
{
    ChartTrace t;
    QCOMPARE(t.SetCapacity(3), 3);
    t.Push(5.0, 1.0);
    t.Push(-2.0, 2.0);
    t.Push(7.0, 3.0);
    QCOMPARE(t.Push(1.0, 4.0), 4);   // drops 5.0
    QCOMPARE(t.m_nCount, 4);
    QCOMPARE(t.Held(), 3);
    QCOMPARE(t.m_values, (std::vector<double>{-2.0, 7.0, 1.0}));
    QCOMPARE(t.m_times, (std::vector<double>{2.0, 3.0, 4.0}));
    QCOMPARE(t.m_dSum, 6.0);        // only the samples held
    QCOMPARE(t.m_dMax, 7.0);
    QCOMPARE(t.m_dMin, -2.0);
    t.Push(9.0, 5.0);
    QCOMPARE(t.m_values[size_t(t.Held() - 1)], 9.0);   // newest at min(count, capacity) - 1
    // Releasing the buffers also takes the capacity to 0, so the trace needs SetCapacity again
    // before it can store anything.
    t.ReleaseBuffers();
    QCOMPARE(t.m_nCapacity, 0);
    QCOMPARE(t.Push(1.0, 1.0), 0);   // nothing to push into
}

// With room for one sample, each push replaces the previous one. The sum follows the held sample
// (5.0), whereas the minimum stays at the 1.0 pushed first, so sum and extremes cover different
// sets of samples.
void TestChart::traceOfCapacityOne()
{
    ChartTrace t;
    t.SetCapacity(1);
    for (int i = 1; i <= 5; ++i)
        t.Push(double(i), double(i));
    QCOMPARE(t.m_values, std::vector<double>{5.0});
    QCOMPARE(t.m_dSum, 5.0);
    QCOMPARE(t.m_dMin, 1.0);   // the dropped samples still count
    QCOMPARE(t.m_nCount, 5);
}

// Width and style are set before SetColor because it builds the pen from those fields. A COLORREF
// keeps red in its low byte, so 0x0000FF becomes QColor(255, 0, 0). Pen style 2 maps to
// Qt::DotLine, whose own enum value is 3, so the numbers cannot simply be cast.
void TestChart::tracePen()
{
    ChartTrace t;
    t.m_nPenWidth = 3;
    t.m_nPenStyle = 2;
    t.SetColor(0x0000FF);
    QCOMPARE(t.m_pen.color(), QColor(255, 0, 0));
    QCOMPARE(t.m_pen.width(), 3);
    QCOMPARE(t.m_pen.style(), Qt::DotLine);
    t.SetPen(0, 1, 0x00FF00);
    QCOMPARE(t.m_pen.style(), Qt::SolidLine);
    QCOMPARE(t.m_crColour, COLORREF(0x00FF00));
}

// Source and element must match in every case; the trace is then found by key, or by name when the
// key is 0 or -1. AddValue returns 1 for a stored sample and 0 for a dropped one.
void TestChart::addValueFindsTheTrace()
{
    CSystem system;
    CChart chart;
    chart.m_pSystem = &system;
    system.m_dElapsed = 1234.0;   // not live: samples take the stored time
    ChartTrace* byKey = AddTrace(chart.m_dataTraces, 5, 77, QStringLiteral("Temp"), 1, 10);
    ChartTrace* byName = AddTrace(chart.m_dataTraces, 5, 0, QStringLiteral("Speed"), 0, 10);
    ChartTrace* second = AddTrace(chart.m_dataTraces, 5, 0, QStringLiteral("speed"), 0, 10);

    QCOMPARE(chart.AddValue(5, 77, QString(), 1, 2.5), 1);
    QCOMPARE(byKey->m_nCount, 1);
    QCOMPARE(byKey->m_times[0], 1234.0);
    // key 0 or -1: by name ignoring case; only the first of two matching traces
    QCOMPARE(chart.AddValue(5, -1, QStringLiteral("SPEED"), 0, 3.0), 1);
    // The result is still 1 although the trace now has two samples, so it is not the trace's
    // count.
    QCOMPARE(chart.AddValue(5, 0, QStringLiteral("speed"), 0, 4.0), 1);
    QCOMPARE(byName->m_nCount, 2);
    QCOMPARE(second->m_nCount, 0);
    // no match: dropped
    QCOMPARE(chart.AddValue(5, 77, QString(), 2, 1.0), 0);
    // Here the key and element match but the source does not, which is enough to drop the value.
    QCOMPARE(chart.AddValue(6, 77, QString(), 1, 1.0), 0);
    QCOMPARE(byKey->m_nCount, 1);
}

// Clearing the data traces must leave the demo list alone, since Create fills that list
// separately.
void TestChart::deleteAllTracesKeepsDemoTraces()
{
    CChart chart;
    AddTrace(chart.m_dataTraces, 1, 1, QString(), 0, 4);
    AddTrace(chart.m_dataTraces, 1, 2, QString(), 0, 4);
    AddTrace(chart.m_demoTraces, -100, 0, QStringLiteral("demo1"), 0, 4);
    QCOMPARE(chart.DeleteAllTraces(), 0);
    QCOMPARE(chart.m_dataTraces.GetCount(), 0);
    QCOMPARE(chart.m_demoTraces.GetCount(), 1);
}

// Reset clears the samples, sum and extremes but keeps the capacity, so a trace can take new
// values without being sized again. The maximum returns to its sentinel kResetMaximum.
void TestChart::resetEmptiesSamples()
{
    CChart chart;
    ChartTrace* data = AddTrace(chart.m_dataTraces, 1, 1, QString(), 0, 4);
    ChartTrace* demo = AddTrace(chart.m_demoTraces, -100, 0, QString(), 0, 4);
    data->Push(3.0, 1.0);
    demo->Push(3.0, 1.0);
    QCOMPARE(chart.Reset(), 0);
    QCOMPARE(data->m_nCount, 0);
    QCOMPARE(data->m_dSum, 0.0);
    QCOMPARE(data->m_dMax, ChartTrace::kResetMaximum);
    QCOMPARE(data->m_nCapacity, 4);
    QCOMPARE(demo->m_nCount, 1);   // demo traces are not reset here
}

// MoveTo keeps the size, here 300 x 200, and shifts chart and bitmap together. The inner and outer
// frames lie 5 pixels inside and outside the chart edge. The handles are 10 pixel squares centred
// on the corners, clockwise from the top left: corner (310, 20) gives {305, 15, 315, 25}.
void TestChart::moveToAndFrames()
{
    CChart chart;
    chart.m_rcChart = RECT{100, 100, 400, 300};
    chart.m_rcBitmap = RECT{100, 100, 400, 300};
    chart.MoveTo(10, 20);
    QCOMPARE(chart.m_rcChart, (RECT{10, 20, 310, 220}));
    QCOMPARE(chart.m_rcBitmap, (RECT{10, 20, 310, 220}));
    QCOMPARE(chart.m_rcInnerFrame, (RECT{15, 25, 305, 215}));
    QCOMPARE(chart.m_rcOuterFrame, (RECT{5, 15, 315, 225}));
    QCOMPARE(chart.m_rcHandles[0], (RECT{5, 15, 15, 25}));
    QCOMPARE(chart.m_rcHandles[1], (RECT{305, 15, 315, 25}));
    QCOMPARE(chart.m_rcHandles[2], (RECT{305, 215, 315, 225}));
    QCOMPARE(chart.m_rcHandles[3], (RECT{5, 215, 15, 225}));
    chart.SetTabId(42);
    QCOMPARE(chart.TabId(), 42);
    // The tab id lives in a slot of the m_nReservedB array, so other uses of that array must keep
    // clear of kTabIdSlot.
    QCOMPARE(chart.m_nReservedB[CChart::kTabIdSlot], 42);
}

// A trace goes to the demo list when it has the demo source id and no sensor; setting a sensor id
// sends the otherwise equal spec to the data list.
void TestChart::addTraceSortsDataFromDemo()
{
    CChart chart;
    chart.SetKind(CHART_COLUMN);
    ChartTraceSpec demo;
    demo.sourceId = CChart::kDemoSourceId;
    demo.capacity = 5;
    demo.colour = 0x00FF00;
    ChartTrace* d = chart.AddTrace(demo);
    ChartTraceSpec data = demo;
    data.sensorId = 3;   // a sensor makes it a data trace even with the demo source id
    ChartTrace* t = chart.AddTrace(data);
    QCOMPARE(chart.m_demoTraces.GetCount(), 1);
    QCOMPARE(chart.m_dataTraces.GetCount(), 1);
    QVERIFY(d->id >= 1 && d->id <= 31999);
    // The spec sets no column width in this test, so 20 is what a column chart's trace gets by
    // default.
    QCOMPARE(t->m_nColumnWidth, 20);
    QCOMPARE(t->m_nCapacity, 5);
    QCOMPARE(t->m_pen.color(), QColor(0, 255, 0));
    QCOMPARE(t->m_pen.width(), 1);
}

// The chart kind decides how many demo traces Create makes and how many samples each can hold.
void TestChart::createAddsDemoTracesOnce_data()
{
    QTest::addColumn<qint32>("kind");
    QTest::addColumn<int>("traces");
    QTest::addColumn<int>("capacity");

    QTest::newRow("line") << qint32(CHART_LINE) << 3 << 2000;
    QTest::newRow("column") << qint32(CHART_COLUMN) << 5 << 100;
    QTest::newRow("bar") << qint32(CHART_BAR) << 5 << 100;
    QTest::newRow("stretch bar: none") << qint32(CHART_STRETCHCOLBAR) << 0 << 0;
}

// Create may run more than once on the same chart, so it must not append another demo set.
void TestChart::createAddsDemoTracesOnce()
{
    QFETCH(qint32, kind);
    QFETCH(int, traces);
    QFETCH(int, capacity);
    CSystem system;
    CChart chart;
    chart.SetKind(kind);
    const RECT rc{0, 0, 300, 200};
    chart.Create(charttest::StandInView(), &system, rc);
    chart.Create(charttest::StandInView(), &system, rc);   // a second bind adds no second set
    QCOMPARE(chart.m_demoTraces.GetCount(), traces);
    // Demo traces are numbered from 1 in list order, unlike the random ids AddTrace gives.
    int id = 1;
    for (ChartTrace* t : chart.m_demoTraces.Items<ChartTrace>()) {
        QCOMPARE(t->id, id++);
        QCOMPARE(t->m_nCapacity, capacity);
        QCOMPARE(t->m_nSourceId, CChart::kDemoSourceId);
        QVERIFY(t->m_bInLegend);
        QVERIFY(t->m_nDemoPeriod >= 2 && t->m_nDemoPeriod < 241);
    }
    // The stretch bar row has no demo traces, hence no first trace to look at. In the other rows
    // the first one is red, as the low byte of a COLORREF is red.
    if (traces > 0)
        QCOMPARE(chart.m_demoTraces.FirstAs<ChartTrace>()->m_crColour, COLORREF(0x0000FF));
    QVERIFY(chart.m_dataTraces.IsEmpty());
}

// For the range 0 to 100 the demo wave is centred on 50 and swings at most 25 either way, which
// gives the limits 25 and 75.
void TestChart::demoTicksStayInTheMiddleHalf()
{
    CSystem system;
    system.m_bDemoMode = true;
    CChart chart;
    chart.SetKind(CHART_LINE);
    chart.SetRange(0.0, 100.0, 10.0, 5.0);
    chart.Create(charttest::StandInView(), &system, RECT{0, 0, 300, 200});
    for (int i = 0; i < 500; ++i) {
        // Samples are stamped with this stored time, so tick 499 carries 10 * 499 = 4990.
        system.m_dElapsed = 10.0 * i;
        chart.DemoTick();
    }
    QCOMPARE(chart.m_nDemoTick, 500);
    for (ChartTrace* t : chart.m_demoTraces.Items<ChartTrace>()) {
        QCOMPARE(t->m_nCount, 500);
        QVERIFY(t->m_dMin >= 25.0 && t->m_dMax <= 75.0);
        QCOMPARE(t->m_times[499], 4990.0);
        QCOMPARE(t->m_values[0], 50.0);   // tick 0: the sine's zero
    }
    // the demo traces are drawn in demo mode, and animate: the render changes with the ticks
    chart.Render();
    // The deep copy keeps the first picture separate from the chart's bitmap, so the next Render
    // cannot alter what it is compared with.
    const QImage first = chart.Bitmap().copy();
    for (int i = 0; i < 7; ++i)
        chart.DemoTick();
    chart.Render();
    QVERIFY(chart.Bitmap() != first);
}

// Create accepts a null view and a null system here. ResetDemo empties the demo samples but does
// not rewind the tick counter, which stays at 1 after the single tick.
void TestChart::resetDemoEmptiesDemoTraces()
{
    CChart chart;
    chart.SetKind(CHART_BAR);
    chart.Create(nullptr, nullptr, RECT{0, 0, 100, 100});
    chart.DemoTick();
    chart.ResetDemo();
    for (ChartTrace* t : chart.m_demoTraces.Items<ChartTrace>())
        QCOMPARE(t->m_nCount, 0);
    QCOMPARE(chart.m_nDemoTick, 1);
}

// Handles extend 5 pixels either side of a corner and win over the body. Away from them, only
// points inside the chart rectangle hit: (97, 200) lies within the outer frame, whose left edge is
// 95, yet hits nothing.
void TestChart::hitTest_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("hit");

    // chart (100, 100, 400, 300)
    QTest::newRow("centre") << QPoint(250, 200) << int(CHART_HIT_BODY);
    QTest::newRow("3 px inside the left edge") << QPoint(103, 200) << int(CHART_HIT_BODY);
    QTest::newRow("3 px outside the left edge") << QPoint(97, 200) << int(CHART_HIT_NONE);
    QTest::newRow("3 px inside the right edge") << QPoint(396, 200) << int(CHART_HIT_BODY);
    QTest::newRow("top-left handle") << QPoint(97, 97) << int(CHART_HIT_TOPLEFT);
    QTest::newRow("top-right handle") << QPoint(402, 98) << int(CHART_HIT_TOPRIGHT);
    QTest::newRow("bottom-right handle") << QPoint(404, 304) << int(CHART_HIT_BOTTOMRIGHT);
    QTest::newRow("bottom-left handle") << QPoint(104, 304) << int(CHART_HIT_BOTTOMLEFT);
    QTest::newRow("top band between handles") << QPoint(250, 102) << int(CHART_HIT_BODY);
    QTest::newRow("outside the outer frame") << QPoint(406, 200) << int(CHART_HIT_NONE);
}

// Writing m_rcChart directly does not derive the frames and handles, so UpdateFrameRects must run
// before HitTest.
void TestChart::hitTest()
{
    QFETCH(QPoint, point);
    QFETCH(int, hit);
    CChart chart;
    chart.m_rcChart = RECT{100, 100, 400, 300};
    chart.UpdateFrameRects();
    QCOMPARE(chart.HitTest(point.x(), point.y()), hit);
}

// The tests render charts, so they run under the main macro that can create a GUI application.
QTEST_MAIN(TestChart)
#include "tst_chart.moc"
