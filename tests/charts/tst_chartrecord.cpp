#include "AllocationTesting.h"
#include "ArchiveTesting.h"
#include "ByteBuilder.h"
#include "ChartTesting.h"
#include "charts/Chart.h"
#include "charts/ChartHistogram.h"
#include "charts/ChartScale.h"
#include "charts/ChartTrace.h"

#include <QtTest>
#include <limits>

using namespace charttest;

namespace {

struct TraceBytes
{
    qint32 id = 5;
    qint32 capacity = 10000;
    QString firstName = QStringLiteral("$T0");
    QString name = QStringLiteral("$T0");
};

// One stored trace: pen width 3, pen style 2 (dots), draw style 2 (markers).
ByteBuilder Trace(const TraceBytes& t = {})
{
    ByteBuilder b;
    b.i32(t.id).i32(101).i32(7).i32(10).str(t.firstName);   // id, source, sensor, external id, name
    b.i32(1).i32(1).i32(0).i32(0x0000FF);                   // element, column width, reserved, colour
    b.str(QStringLiteral("e1")).str(t.name);                // legend text, name again
    b.b(true).b(false);                                     // in legend, min/max lines
    b.i32(3).i32(2).i32(2).i32(60).i32(t.capacity);         // pen width, pen style, draw style, reserved, capacity
    return b;
}

struct ChartBytes
{
    qint32 kind = CHART_LINE;
    qint32 traceCount = 2;
    QByteArray traces = Trace().bytes(Trace({9, 100, QStringLiteral("$T1"), QStringLiteral("$T1")}));
};

// A line chart with its ten reserved pairs all different, so their order shows.
ByteBuilder Chart(const ChartBytes& c = {})
{
    ByteBuilder b;
    b.i32(4242);                                        // id
    b.i32(0).i32(0).i32(300).i32(200);                  // bitmap rectangle
    b.i32(10).i32(20).i32(310).i32(220);                // chart rectangle
    b.i32(1).i32(2).i32(3).i32(4);                      // reserved rectangle
    b.str(QStringLiteral("Engine")).str(QStringLiteral("Altitude"));
    b.i32(0xF4F4F4).i32(0x111111).i32(0x222222);       // background, axis text, title colours
    b.i32(0x333333).i32(0x444444).i32(0xFFFFFF);       // legend text, axis label, plot background
    b.i32(14).i32(12).i32(15).i32(11);                  // title, axis, legend, axis label font sizes
    b.i32(1).i32(0).i32(1);                             // legend position, reserved ints
    b.i32(c.kind).i32(2);                               // kind, decimals
    const qint32 reservedB[10] = {0x10, 0x20, 0x30, 300, 400, 500, 600, 700, 800, 77};
    for (int i = 0; i < 10; ++i)
        b.i32(reservedB[i]).i32(1000 + i);              // (B[i], A[i])
    b.b(true).b(false).b(true).b(false).b(false).b(true);
    b.str(QStringLiteral("Arial")).str(QStringLiteral("Verdana")).str(QStringLiteral("Arial"))
        .str(QStringLiteral("Courier"));
    // y minimum, maximum, major, minor, x scale, y scale, y span, reserved, time span:
    // the scales are those of a chart not yet bound to a view
    b.f64(-10.0).f64(90.0).f64(10.0).f64(5.0).f64(0.0).f64(0.0).f64(100.0).f64(0.5).f64(20000.0);
    b.i32(12).b(true).b(false);                         // flags, time labels, y labels
    b.i32(c.traceCount).bytes(c.traces);
    return b;
}

} // namespace

class TestChartRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordLoadsEveryField();
    void recordRoundTripsByteForByte();
    void traceKeepsTheSecondName();
    void truncatedRecordsThrow();
    void damagedCountsAndCapacities_data();
    void damagedCountsAndCapacities();
    void traceStorageGrowsAsSamplesArrive();
    void kindsWithoutAHelperLoadAsPlainCharts();
    void storedGridColourComesFromTheColour();
    void boundChartRoundTrips();
    void copySettings();
    void fontSizesOfAnyValueStayDrawable();
};

void TestChartRecord::recordLoadsEveryField()
{
    CChart chart;
    QCOMPARE(LoadRecord(chart, Chart()), 0);
    QCOMPARE(chart.id, 4242);
    QCOMPARE(chart.m_rcChart, (RECT{10, 20, 310, 220}));
    QCOMPARE(chart.m_rcReserved, (RECT{1, 2, 3, 4}));
    QCOMPARE(chart.m_strTitle, QStringLiteral("Engine"));
    QCOMPARE(chart.m_crLegendText, COLORREF(0x333333));
    QCOMPARE(chart.m_nLegendFontSize, 15);
    QCOMPARE(chart.m_nAxisLabelFontSize, 11);
    QCOMPARE(chart.m_nLegendPosition, 1);
    QCOMPARE(chart.m_nKind, qint32(CHART_LINE));
    for (int i = 0; i < 10; ++i)
        QCOMPARE(chart.m_nReservedA[i], 1000 + i);
    QCOMPARE(chart.m_nReservedB[5], 500);
    QCOMPARE(chart.TabId(), 77);
    QCOMPARE(chart.m_crGrid, COLORREF(0x302010));   // red, green, blue from B 0-2
    QVERIFY(chart.m_bAxisBold);
    QVERIFY(chart.m_bAxisLabelVertical);
    QCOMPARE(chart.m_strLegendFace, QStringLiteral("Verdana"));
    QCOMPARE(chart.m_strAxisLabelFace, QStringLiteral("Courier"));
    QCOMPARE(chart.m_dYMin, -10.0);
    QCOMPARE(chart.m_dYSpan, 100.0);
    QCOMPARE(chart.m_dReserved, 0.5);
    QCOMPARE(chart.m_dTimeSpan, 20000.0);
    QVERIFY(chart.m_bShowTimeLabels);
    QVERIFY(!chart.m_bShowYLabels);
    QVERIFY(chart.m_bShowTitle);   // not stored

    QCOMPARE(chart.m_dataTraces.GetCount(), 2);
    QVERIFY(chart.m_demoTraces.IsEmpty());
    auto* t = chart.m_dataTraces.FirstAs<ChartTrace>();
    QCOMPARE(t->id, 5);
    QCOMPARE(t->m_nSourceId, 101);
    QCOMPARE(t->m_nSensorId, 7);
    QCOMPARE(t->m_nSensorKey, 10);
    QCOMPARE(t->m_strLegend, QStringLiteral("e1"));
    QVERIFY(t->m_bInLegend);
    QCOMPARE(t->m_nDrawStyle, 2);
    // the stored pen settings stay, but the pen is solid and 1 px wide
    QCOMPARE(t->m_nPenWidth, 3);
    QCOMPARE(t->m_nPenStyle, 2);
    QCOMPARE(t->m_pen.width(), 1);
    QCOMPARE(t->m_pen.style(), Qt::SolidLine);
    QCOMPARE(t->m_pen.color(), QColor(255, 0, 0));
    // no samples: the capacity as stored, the arrays empty until samples arrive
    QCOMPARE(t->m_nCapacity, 10000);
    QCOMPARE(t->m_nCount, 0);
    QVERIFY(t->m_values.empty());
    QCOMPARE(chart.m_dataTraces.GetAt(1)->id, 9);
}

void TestChartRecord::recordRoundTripsByteForByte()
{
    const QByteArray bytes = Chart();
    CChart chart;
    LoadRecord(chart, bytes);
    QCOMPARE(StoreRecord(chart), bytes);

    ChartBytes none;
    none.traceCount = 0;
    none.traces.clear();
    CChart empty;
    LoadRecord(empty, Chart(none));
    QCOMPARE(StoreRecord(empty), Chart(none).data());
}

void TestChartRecord::traceKeepsTheSecondName()
{
    ChartBytes c;
    c.traceCount = 1;
    c.traces = Trace({5, 10, QStringLiteral("old"), QStringLiteral("Kept")});
    CChart chart;
    LoadRecord(chart, Chart(c));
    QCOMPARE(chart.m_dataTraces.FirstAs<ChartTrace>()->m_strName, QStringLiteral("Kept"));
}

void TestChartRecord::truncatedRecordsThrow()
{
    const QByteArray bytes = Chart();
    QCOMPARE(FirstCutThatLoads(bytes, [](const QByteArray& cut) {
                 CChart chart;
                 LoadRecord(chart, cut);
             }),
             qint64(-1));
}

void TestChartRecord::damagedCountsAndCapacities_data()
{
    QTest::addColumn<qint32>("traceCount");
    QTest::addColumn<qint32>("capacity");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<qint32>("loadedCapacity");

    QTest::newRow("negative trace count") << -1 << 100 << false << 0;
    QTest::newRow("more traces than bytes") << 3 << 100 << false << 0;
    QTest::newRow("huge trace count") << 0x7FFFFFFF << 100 << false << 0;
    // beyond the cap a capacity is damage: refused rather than cut, which would
    // save back different
    QTest::newRow("capacity past 32-bit bytes") << 1 << 268435456 << false << 0;
    QTest::newRow("largest capacity") << 1 << 0x7FFFFFFF << false << 0;
    QTest::newRow("one past the cap") << 1 << CChart::kMaxTraceCapacity + 1 << false << 0;
    QTest::newRow("negative capacity") << 1 << -5 << false << 0;
    QTest::newRow("no capacity") << 1 << 0 << true << 0;
    QTest::newRow("capacity at the cap") << 1 << CChart::kMaxTraceCapacity << true << CChart::kMaxTraceCapacity;
}

void TestChartRecord::damagedCountsAndCapacities()
{
    QFETCH(qint32, traceCount);
    QFETCH(qint32, capacity);
    QFETCH(bool, loads);
    QFETCH(qint32, loadedCapacity);
    ChartBytes c;
    c.traceCount = traceCount;
    TraceBytes t;
    t.capacity = capacity;
    c.traces = Trace(t);
    CChart chart;
    try {
        LoadRecord(chart, Chart(c));
        QVERIFY(loads);
        auto* trace = chart.m_dataTraces.FirstAs<ChartTrace>();
        QCOMPARE(trace->m_nCapacity, loadedCapacity);
        QCOMPARE(trace->Push(1.0, 1.0), loadedCapacity > 0 ? 1 : 0);
    } catch (const CArchiveException& e) {
        QVERIFY2(!loads, qPrintable(e.Message()));
        QVERIFY(e.Message().contains(QStringLiteral("chart trace")));
    }
}

// A 57-byte trace record of the largest capacity allocated its arrays at load, so a
// 2 MB file of them could ask for hundreds of gigabytes.
void TestChartRecord::traceStorageGrowsAsSamplesArrive()
{
    ChartBytes c;
    c.traceCount = 200;
    QByteArray traces;
    for (int i = 0; i < c.traceCount; ++i) {
        TraceBytes t;
        t.id = 100 + i;
        t.capacity = CChart::kMaxTraceCapacity;
        traces += Trace(t).data();
    }
    c.traces = traces;
    const QByteArray bytes = Chart(c);
    CChart chart;
    const size_t largest = allocationtest::LargestAllocation([&] { LoadRecord(chart, bytes); });
    QVERIFY2(largest < 1024 * 1024, qPrintable(QString::number(largest)));
    QCOMPARE(chart.m_dataTraces.GetCount(), 200);
    auto* trace = chart.m_dataTraces.FirstAs<ChartTrace>();
    QVERIFY(trace->m_values.empty());
    for (int i = 0; i < 3; ++i)
        trace->Push(double(i), double(i));
    QCOMPARE(trace->m_values, (std::vector<double>{0.0, 1.0, 2.0}));
    QCOMPARE(trace->m_times.size(), size_t(3));
    QCOMPARE(StoreRecord(chart).toHex(), bytes.toHex());
}

void TestChartRecord::kindsWithoutAHelperLoadAsPlainCharts()
{
    // kinds of this version without a stored helper, and one it does not know: the
    // record ends after the traces, the chart keeps no helper, saves back the same
    // bytes and copies without one
    for (qint32 kind : std::initializer_list<qint32>{CHART_DATAANALYZER, CHART_SCALEDMAP, CHART_SCALEDMANIFEST,
                                                     CHART_SCALEDORIENTATION, 99, CHART_LINE, CHART_BAR}) {
        ChartBytes c;
        c.kind = kind;
        const QByteArray bytes = Chart(c);
        CChart chart;
        QCOMPARE(LoadRecord(chart, bytes), 0);
        QCOMPARE(chart.m_nKind, kind);
        QVERIFY(!chart.m_pHelper);
        QCOMPARE(chart.m_dataTraces.GetCount(), 2);
        QCOMPARE(StoreRecord(chart).toHex(), bytes.toHex());
        CChart copy;
        copy.CopySettings(true, chart);
        QCOMPARE(copy.m_nKind, kind);
        QVERIFY(!copy.m_pHelper);
    }
}

void TestChartRecord::storedGridColourComesFromTheColour()
{
    CChart chart;
    chart.SetKind(CHART_BAR);
    chart.m_crGrid = 0xABCDEF;
    chart.m_nReservedB[0] = 999;
    CChart loaded;
    LoadRecord(loaded, StoreRecord(chart));
    QCOMPARE(loaded.m_nReservedB[0], 0xEF);
    QCOMPARE(loaded.m_nReservedB[1], 0xCD);
    QCOMPARE(loaded.m_nReservedB[2], 0xAB);
    QCOMPARE(loaded.m_crGrid, COLORREF(0xABCDEF));
    QVERIFY(loaded.m_dataTraces.IsEmpty());
}

void TestChartRecord::boundChartRoundTrips()
{
    // a chart laid out in a view stores its scales; bound again after loading, it
    // works them out the same and stores the same bytes
    CChart chart;
    MakeBareChart(chart, CHART_COLUMN, RECT{0, 0, 300, 200}, 0.0, 100.0);
    AddDataTrace(chart, 3, 4, 0x00FF00, 100, {{5.0, 1.0}});
    QVERIFY(chart.m_dXScale > 0.0);
    chart.Render();   // a column chart's render gives its traces their column width
    const QByteArray bytes = StoreRecord(chart);
    CChart loaded;
    LoadRecord(loaded, bytes);
    QCOMPARE(loaded.m_dXScale, 0.0);   // no view yet
    loaded.m_bShowTitle = false;   // not stored: the view settings of the session
    loaded.Create(StandInView(), nullptr, loaded.m_rcChart);
    loaded.Render();
    QCOMPARE(loaded.m_demoTraces.GetCount(), 5);   // demo traces are never stored
    QCOMPARE(StoreRecord(loaded), bytes);
}

void TestChartRecord::copySettings()
{
    CChart source;
    LoadRecord(source, Chart());
    source.m_bShowTitle = false;
    source.m_crPlotBackground = 0x123456;
    CChart copy;
    copy.CopySettings(true, source);
    QCOMPARE(copy.m_strTitle, QStringLiteral("Engine"));
    QCOMPARE(copy.m_rcChart, source.m_rcChart);
    QCOMPARE(copy.m_crGrid, COLORREF(0x302010));
    QCOMPARE(copy.m_nReservedB[0], 0x10);
    QCOMPARE(copy.m_nReservedB[9], 77);
    QCOMPARE(copy.m_nReservedA[4], 1004);
    QVERIFY(!copy.m_bShowTitle);
    QCOMPARE(copy.m_dTimeSpan, 20000.0);
    QCOMPARE(copy.m_strLegendFace, QStringLiteral("Verdana"));
    QCOMPARE(copy.m_crPlotBackground, COLORREF(0xFFFFFF));   // not among the copied settings
    QVERIFY(copy.m_dataTraces.IsEmpty());                    // traces are not copied
    QVERIFY(!copy.m_pHelper);

    // the other way round, and a histogram's helper comes along
    CChart histogram;
    histogram.SetKind(CHART_HISTOGRAM);
    histogram.CreateHistogram(4, 0.0, 8.0);
    CChart target;
    histogram.CopySettings(false, target);
    auto* bins = target.HelperAs<CChartHistogram>();
    QVERIFY(bins);
    QCOMPARE(bins->m_pChart, &target);
    QCOMPARE(bins->m_nBinCount, 4);
    QCOMPARE(bins->m_dRangeMax, 8.0);
}

// A damaged file can hold any font size; the chart's and a scale tick's fonts
// are made from it all the same (at most 400 pixels), and the size is kept.
void TestChartRecord::fontSizesOfAnyValueStayDrawable()
{
    CChart chart;
    LoadRecord(chart, Chart());
    chart.m_nTitleFontSize = std::numeric_limits<qint32>::min();
    chart.m_nAxisFontSize = std::numeric_limits<qint32>::max();
    chart.m_nLegendFontSize = -12;
    chart.CreateFonts();
    QCOMPARE(chart.m_titleFont.pixelSize(), 400);
    QCOMPARE(chart.m_axisFont.pixelSize(), 400);
    QCOMPARE(chart.m_legendFont.pixelSize(), 12);
    QCOMPARE(chart.m_nTitleFontSize, std::numeric_limits<qint32>::min());

    CChartMajorTick tick;
    tick.m_nFontSize = std::numeric_limits<qint32>::min();
    tick.CreateLabelFont();
    QCOMPARE(tick.m_labelFont.pixelSize(), 400);
}

QTEST_MAIN(TestChartRecord)
#include "tst_chartrecord.moc"

