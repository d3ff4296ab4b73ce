#include "charts/Chart.h"
#include "charts/ChartTrace.h"
#include "model/System.h"
#include "platform/Clock.h"

#include <QtTest>

namespace {
ChartTrace* AddTrace(CNodeList& list, qint32 source, qint32 key, const QString& name, qint32 element, int capacity)
{
    auto* t = new ChartTrace;
    t->id = list.GetUniqueRandomId(32000);
    t->m_nSourceId = source;
    t->m_nSensorKey = key;
    t->m_strName = name;
    t->m_nElement = element;
    t->SetCapacity(capacity);
    list.AddTail(t);
    return t;
}
} // namespace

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
};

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
    t.ReleaseBuffers();
    QCOMPARE(t.m_nCapacity, 0);
    QCOMPARE(t.Push(1.0, 1.0), 0);   // nothing to push into
}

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
    QCOMPARE(chart.AddValue(5, 0, QStringLiteral("speed"), 0, 4.0), 1);
    QCOMPARE(byName->m_nCount, 2);
    QCOMPARE(second->m_nCount, 0);
    // no match: dropped
    QCOMPARE(chart.AddValue(5, 77, QString(), 2, 1.0), 0);
    QCOMPARE(chart.AddValue(6, 77, QString(), 1, 1.0), 0);
    QCOMPARE(byKey->m_nCount, 1);
}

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
    QCOMPARE(chart.m_nReservedB[CChart::kTabIdSlot], 42);
}

QTEST_GUILESS_MAIN(TestChart)
#include "tst_chart.moc"
