#include "ChartTesting.h"
#include "charts/Chart.h"
#include "charts/ChartTrace.h"
#include "model/System.h"

#include <QFontMetrics>
#include <QPainter>
#include <QtTest>
#include <cmath>

using namespace charttest;

namespace {

const QColor kWhite(255, 255, 255);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);

// The plot of a bare 400 x 300 chart: (14, 10, 390, 280), 376 x 270 pixels.
const RECT kBare{0, 0, 400, 300};

} // namespace

class TestChartRender : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layout_data();
    void layout();
    void noViewNoLayout();
    void scalesFollowThePlot();
    void lineTraceThroughKnownPoints();
    void lineTraceStylesStayInThePlot();
    void samplesAheadOfTheClockStayInThePlot();
    void valueLabelsKeepApart_data();
    void valueLabelsKeepApart();
    void secondLinesAndGrid();
    void timeTextKeepsOffTheTitle_data();
    void timeTextKeepsOffTheTitle();
    void secondLabelsKeepApart_data();
    void secondLabelsKeepApart();
    void secondLabelsFollowTheClock();
    void columnsAboveAndBelowZero();
    void barsAboveAndBelowZero();
    void degenerateRangesDrawNoGrid_data();
    void degenerateRangesDrawNoGrid();
    void hugeValuesStayDrawable();
    void drawCopiesToTheCanvasWithHandles();
    void legendHitMarksHover();
};

void TestChartRender::layout_data()
{
    QTest::addColumn<qint32>("kind");
    QTest::addColumn<bool>("title");
    QTest::addColumn<bool>("yLabels");
    QTest::addColumn<qint32>("flags");

    QTest::newRow("line, wide labels") << qint32(CHART_LINE) << true << true << qint32(12);
    QTest::newRow("line, narrow labels") << qint32(CHART_LINE) << true << true << qint32(8);
    QTest::newRow("column, labels hidden") << qint32(CHART_COLUMN) << true << false << qint32(12);
    QTest::newRow("bar, no title") << qint32(CHART_BAR) << false << true << qint32(12);
    QTest::newRow("histogram") << qint32(CHART_HISTOGRAM) << true << true << qint32(12);
    QTest::newRow("histogram, labels hidden") << qint32(CHART_HISTOGRAM) << false << false << qint32(12);
}

void TestChartRender::layout()
{
    QFETCH(qint32, kind);
    QFETCH(bool, title);
    QFETCH(bool, yLabels);
    QFETCH(qint32, flags);

    CChart chart;
    chart.SetKind(kind);
    if (kind == CHART_HISTOGRAM)
        chart.CreateHistogram(10, 0.0, 100.0);   // the histogram lays its plot out itself
    chart.m_bShowTitle = title;
    chart.m_bShowYLabels = yLabels;
    chart.m_nFlags = flags;
    chart.SetRange(0.0, 100.0, 10.0, 5.0);
    chart.Create(StandInView(), nullptr, RECT{50, 60, 350, 260});   // 300 x 200
    chart.Rescale();

    const int titleHeight = QFontMetrics(chart.m_titleFont).height() + 16;
    QCOMPARE(chart.m_rcTitle, (RECT{0, 0, 300, titleHeight}));
    const int h = title ? titleHeight : 10;
    QCOMPARE(chart.m_rcBitmap, (RECT{0, 0, 300, 200}));

    RECT column;
    RECT plot;
    if (yLabels && (flags & CHART_FLAG_WIDE_LABELS)) {
        const QFontMetrics axis(chart.m_axisFont);
        const int labelWidth = axis.horizontalAdvance(QStringLiteral("100.00")) + 8;
        const int labelHeight = axis.height() + 8;
        QCOMPARE(chart.m_rcYLabelSize, (RECT{-4, -4, labelWidth - 4, labelHeight - 4}));
        column = RECT{4, h, 4 + labelWidth, 180 + labelHeight / 2};
        plot = RECT{column.right + 4, h, 290, 180};
    } else if (yLabels) {
        column = RECT{4, h, 14, 180};   // label width 10, height as last measured (none)
        plot = RECT{18, h, 290, 180};
    } else {
        column = RECT{4, h, 14, 180};
        plot = RECT{14, h, 290, 180};
    }
    if (kind == CHART_HISTOGRAM) {
        column.right = 40;
        plot = RECT{44, h, 290, 164};
    }
    QCOMPARE(chart.m_rcYLabels, column);
    QCOMPARE(chart.m_rcPlot, plot);
    QCOMPARE(chart.m_dXScale, plot.Width() / 10000.0);
    QCOMPARE(chart.m_dYScale, plot.Height() / 100.0);
    // frames follow the chart rectangle
    QCOMPARE(chart.m_rcInnerFrame, (RECT{55, 65, 345, 255}));
    QCOMPARE(chart.Bitmap().size(), QSize(300, 200));
}

void TestChartRender::noViewNoLayout()
{
    CChart chart;
    chart.SetKind(CHART_LINE);
    chart.Create(nullptr, nullptr, RECT{0, 0, 300, 200});
    QCOMPARE(chart.m_rcPlot, RECT{});
    QVERIFY(chart.Bitmap().isNull());
    QCOMPARE(chart.Render(), 0);
    QImage canvas(10, 10, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    QCOMPARE(chart.Draw(p, 0, 0), 0);
    QCOMPARE(chart.m_demoTraces.GetCount(), 3);   // bound all the same
}

void TestChartRender::scalesFollowThePlot()
{
    CChart chart;
    MakeBareChart(chart, CHART_LINE, kBare, 0.0, 270.0);
    QCOMPARE(chart.m_rcPlot, (RECT{14, 10, 390, 280}));
    chart.m_dTimeSpan = 3760.0;
    chart.Rescale();
    QCOMPARE(chart.m_dXScale, 0.1);
    QCOMPARE(chart.m_dYScale, 1.0);
    // a corner drag lays the chart out again at its new size
    chart.SetCorner(2, 500, 400);
    QCOMPARE(chart.m_rcBitmap, (RECT{0, 0, 500, 400}));
    QCOMPARE(chart.m_rcPlot, (RECT{14, 10, 490, 380}));
    QCOMPARE(chart.m_rcHandles[2], (RECT{495, 395, 505, 405}));
    // moving keeps the size
    chart.MoveTo(100, 50);
    QCOMPARE(chart.m_rcChart, (RECT{100, 50, 600, 450}));
}

void TestChartRender::lineTraceThroughKnownPoints()
{
    CSystem system;
    system.m_dElapsed = 3760.0;   // not live: the chart's time is the stored time
    CChart chart;
    MakeBareChart(chart, CHART_LINE, kBare, 0.0, 270.0, &system);
    chart.m_dTimeSpan = 3760.0;   // 0.1 px per ms, 1 px per unit
    chart.Rescale();
    // oldest first: (50 at 0 ms) -> x 14; (100 at 1760 ms) -> x 190; newest 200 -> the right edge
    AddDataTrace(chart, 1, 1, 0x0000FF, 10, {{50.0, 0.0}, {100.0, 1760.0}, {200.0, 3760.0}});
    chart.Render();
    const QImage& img = chart.Bitmap();

    // newest at (390, 80), then (190, 180), then (14, 230)
    QCOMPARE(PixelAt(img, 290, 130), kRed);
    QCOMPARE(PixelAt(img, 340, 105), kRed);
    QCOMPARE(PixelAt(img, 102, 205), kRed);
    QCOMPARE(PixelAt(img, 190, 180), kRed);
    // off the line: the plot background
    QCOMPARE(PixelAt(img, 290, 100), kWhite);
    QCOMPARE(PixelAt(img, 102, 180), kWhite);
    QCOMPARE(PixelAt(img, 200, 250), kWhite);
    // the plot's frame and the chart's frame (right and bottom one pixel inside)
    QCOMPARE(PixelAt(img, 14, 150), QColor(Qt::black));
    QCOMPARE(PixelAt(img, 200, 0), QColor(Qt::black));
    QCOMPARE(PixelAt(img, 398, 150), QColor(Qt::black));
    QCOMPARE(PixelAt(img, 399, 150), QColor(0xF4, 0xF4, 0xF4));

    // a new sample moves the line: the newest value is drawn at the right edge
    system.m_dElapsed = 3860.0;
    chart.AddValue(1, 1, QString(), 0, 20.0);
    chart.Render();
    // from (390, 260) up to the former newest sample, now at (380, 80)
    QCOMPARE(PixelAt(img, 385, 170), kRed);
    QCOMPARE(PixelAt(img, 386, 80), kWhite);
    QCOMPARE(PixelAt(img, 380, 80), kRed);
}

void TestChartRender::lineTraceStylesStayInThePlot()
{
    // a sample older than the span is drawn at the left edge and ends the walk
    for (qint32 style : {TRACE_POLYLINE, TRACE_DOTS, TRACE_MARKERS, TRACE_STEMS}) {
        CSystem system;
        system.m_dElapsed = 100000.0;
        CChart chart;
        MakeBareChart(chart, CHART_LINE, kBare, 0.0, 270.0, &system);
        ChartTrace* trace =
            AddDataTrace(chart, 1, 1, 0x0000FF, 10, {{135.0, 0.0}, {135.0, 50000.0}, {135.0, 99000.0}, {135.0, 100000.0}});
        trace->m_nDrawStyle = style;
        chart.Render();
        const QImage& img = chart.Bitmap();
        QCOMPARE(PixelAt(img, 10, 145), QColor(0xF4, 0xF4, 0xF4));   // left of the plot
        QCOMPARE(PixelAt(img, 16, 145), kRed);                        // the sample at the edge
    }
}

// A trace fed from a replay carries the file's own times, which may run ahead of the
// chart's clock: its line ran past the plot's right edge to the chart's frame.
void TestChartRender::samplesAheadOfTheClockStayInThePlot()
{
    for (qint32 style : {TRACE_POLYLINE, TRACE_DOTS, TRACE_MARKERS, TRACE_STEMS}) {
        CSystem system;
        system.m_dElapsed = 3760.0;
        CChart chart;
        MakeBareChart(chart, CHART_LINE, kBare, 0.0, 270.0, &system);
        chart.m_dTimeSpan = 3760.0;   // 0.1 px per ms
        chart.Rescale();
        // the two older samples lie 5 and 10 seconds ahead of the clock
        ChartTrace* trace = AddDataTrace(chart, 1, 1, 0x0000FF, 10, {{50.0, 13760.0}, {100.0, 8760.0}, {200.0, 9000.0}});
        trace->m_nDrawStyle = style;
        chart.Render();
        const QImage& img = chart.Bitmap();
        // right of the newest sample's column (390), up to the chart's frame (399), nothing of the trace
        for (int x = chart.m_rcPlot.right + 1; x < img.width() - 1; ++x)
            for (int y = 0; y < img.height(); ++y)
                QVERIFY2(PixelAt(img, x, y) != kRed, qPrintable(QStringLiteral("style %1 at %2, %3").arg(style).arg(x).arg(y)));
    }
}

void TestChartRender::valueLabelsKeepApart_data()
{
    QTest::addColumn<int>("height");   // of the chart
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("labels");   // value labels drawn
    // a dropped chart's 140-pixel plot with the range 0 to 300 and the default step
    QTest::newRow("31 steps in 140 px") << 170 << 300.0 << 10.0 << -1;
    QTest::newRow("roomy steps: every one labelled") << 310 << 100.0 << 25.0 << 5;
    QTest::newRow("49 steps in 40 px") << 70 << 49.0 << 1.0 << -1;
}

// With a tall range and a small step the value axis wrote a number at every grid
// line, one over the other: numbers thin out to what the axis holds.
void TestChartRender::valueLabelsKeepApart()
{
    QFETCH(int, height);
    QFETCH(double, maximum);
    QFETCH(double, step);
    QFETCH(int, labels);
    CChart chart;
    MakeBareChart(chart, CHART_LINE, RECT{0, 0, 300, height}, 0.0, maximum);
    chart.m_bShowYLabels = true;
    chart.m_nFlags = CHART_FLAG_WIDE_LABELS;
    chart.SetRange(0.0, maximum, step, 5.0);
    chart.m_crAxisText = 0x0000FF;   // red
    chart.Resize();
    chart.Rescale();
    chart.Render();
    const QImage& img = chart.Bitmap();
    // the rows of the label column holding text, as runs apart from one another
    int runs = 0;
    int run = 0;
    int longest = 0;
    bool before = false;
    for (int y = 0; y < img.height(); ++y) {
        bool any = false;
        for (int x = chart.m_rcYLabels.left; x < chart.m_rcYLabels.right; ++x) {
            const QColor c = PixelAt(img, x, y);
            any = any || (c.red() > 150 && c.blue() < 120);
        }
        if (any && !before)
            ++runs;
        run = any ? run + 1 : 0;
        longest = qMax(longest, run);
        before = any;
    }
    // no two numbers touch: each run is one line of text
    QVERIFY2(longest <= QFontMetrics(chart.m_axisFont).height(), qPrintable(QString::number(longest)));
    QVERIFY(runs >= 2);   // the bottom's and at least one more
    if (labels > 0)
        QCOMPARE(runs, labels);
}

void TestChartRender::secondLinesAndGrid()
{
    CSystem system;
    system.m_dElapsed = 2500.0;
    CChart chart;
    MakeBareChart(chart, CHART_LINE, kBare, 0.0, 270.0, &system);
    chart.m_dTimeSpan = 3720.0;   // 0.1 px per ms over the 372 px plot: a second is 100 px
    chart.m_bShowTimeLabels = true;
    chart.m_bShowYLabels = true;
    chart.SetRange(0.0, 270.0, 90.0, 10.0);   // grid every 90 px up from the bottom
    chart.Rescale();
    QCOMPARE(chart.m_rcPlot, (RECT{18, 10, 390, 280}));   // narrow label column
    chart.Render();
    const QImage& img = chart.Bitmap();
    const QColor grid(0xE4, 0xE4, 0xE4);
    // second lines: 2 s at 390 - 500 ms x 0.1 = 340, then every 100 px while right of the plot's left
    for (int x : {340, 240, 140, 40})
        QCOMPARE(PixelAt(img, x, 150), grid);
    QCOMPARE(PixelAt(img, 290, 150), kWhite);
    // horizontal grid lines at 190 and 100 (not at the top edge, 10)
    QCOMPARE(PixelAt(img, 290, 190), grid);
    QCOMPARE(PixelAt(img, 290, 100), grid);
    QCOMPARE(PixelAt(img, 290, 145), kWhite);
}

void TestChartRender::timeTextKeepsOffTheTitle_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("timeShown");
    QTest::newRow("wide: beside the title") << 600 << true;
    QTest::newRow("narrow: left out") << 240 << false;
}

// The chart's time text was drawn over its centred title.
void TestChartRender::timeTextKeepsOffTheTitle()
{
    QFETCH(int, width);
    QFETCH(bool, timeShown);
    CSystem system;
    system.m_dElapsed = 61500.0;
    CChart chart;
    MakeBareChart(chart, CHART_LINE, RECT{0, 0, width, 220}, 0.0, 100.0, &system);
    chart.m_bShowTitle = true;
    chart.m_strTitle = QStringLiteral("Airspeed and Pitch");
    chart.m_crTitle = 0xFF0000;      // blue
    chart.m_crAxisText = 0x0000FF;   // red
    chart.Resize();
    chart.Rescale();
    chart.Render();
    const QImage& img = chart.Bitmap();
    const QFontMetrics title(chart.m_titleFont);
    const int titleWidth = title.horizontalAdvance(chart.m_strTitle);
    const int titleLeft = (width - titleWidth) / 2;
    const auto reddish = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = qMax(0, y0); y < qMin(img.height(), y1); ++y)
            for (int x = qMax(0, x0); x < qMin(img.width(), x1); ++x) {
                const QColor c = PixelAt(img, x, y);
                n += c.red() > 150 && c.blue() < 120 ? 1 : 0;
            }
        return n;
    };
    // nothing of the time text across the title's columns, anywhere in the header
    QCOMPARE(reddish(titleLeft - 2, 0, titleLeft + titleWidth + 2, chart.m_rcPlot.top), 0);
    QCOMPARE(reddish(0, 0, width, chart.m_rcPlot.top) > 0, timeShown);
}

void TestChartRender::secondLabelsKeepApart_data()
{
    QTest::addColumn<double>("span");   // ms across the plot
    QTest::newRow("a second is 100 px") << 3720.0;
    QTest::newRow("a second is 12 px") << 31000.0;
    QTest::newRow("a second is 2 px") << 186000.0;
}

// The seconds' labels under the plot ran together when seconds lay closer than a
// label is wide: between two labels there is always a column free of text.
void TestChartRender::secondLabelsKeepApart()
{
    QFETCH(double, span);
    CSystem system;
    system.m_dElapsed = 250000.0;
    CChart chart;
    MakeBareChart(chart, CHART_LINE, kBare, 0.0, 270.0, &system);
    chart.m_dTimeSpan = span;
    chart.m_bShowTimeLabels = true;
    chart.m_crAxisText = 0x0000FF;   // red
    chart.Rescale();
    chart.Render();
    const QImage& img = chart.Bitmap();
    const int labelHeight = QFontMetrics(chart.m_axisFont).height();
    const int widest = QFontMetrics(chart.m_axisFont).horizontalAdvance(QStringLiteral("250 secs."));
    // the columns of the label row holding text
    QList<bool> inked;
    for (int x = 0; x < img.width(); ++x) {
        bool any = false;
        for (int y = chart.m_rcPlot.bottom + 2; y < qMin(img.height(), chart.m_rcPlot.bottom + 2 + labelHeight); ++y) {
            const QColor c = PixelAt(img, x, y);
            any = any || (c.red() > 150 && c.blue() < 120);
        }
        inked << any;
    }
    // runs of text separated by gaps of at least 4 free columns are labels: none is
    // wider than the widest label
    int run = 0, gap = 4, longest = 0, labels = 0;
    for (bool any : inked) {
        if (any) {
            if (gap >= 4) {
                run = 0;
                ++labels;
            }
            run += gap < 4 ? gap : 0;
            ++run;
            gap = 0;
            longest = qMax(longest, run);
        } else {
            ++gap;
        }
    }
    QVERIFY(labels >= 1);
    QVERIFY2(longest <= widest + 2, qPrintable(QStringLiteral("%1 > %2").arg(longest).arg(widest)));
    // the last label ends inside the chart
    QVERIFY(!inked.last());
}

// The labels are laid out once and kept: one chart drawn as its clock runs puts each
// label at its second line every time, where a chart drawn once would.
void TestChartRender::secondLabelsFollowTheClock()
{
    CSystem system;
    CChart chart;
    MakeBareChart(chart, CHART_LINE, kBare, 0.0, 270.0, &system);
    chart.m_dTimeSpan = 3720.0;   // a second is 100 px of the 372 px plot
    chart.m_bShowTimeLabels = true;
    chart.m_bShowYLabels = true;
    chart.m_crAxisText = 0x0000FF;   // red
    chart.SetRange(0.0, 270.0, 90.0, 10.0);
    chart.Rescale();
    QCOMPARE(chart.m_rcPlot.right, 390);
    const int top = chart.m_rcPlot.bottom + 2;
    const int bottom = top + QFontMetrics(chart.m_axisFont).height();
    for (double elapsed : {2500.0, 2800.0, 2950.0, 2500.0, 3300.0}) {
        system.m_dElapsed = elapsed;
        chart.Render();
        const QImage& img = chart.Bitmap();
        const auto inked = [&](int x0, int x1) {
            for (int y = top; y < bottom; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const QColor c = PixelAt(img, x, y);
                    if (c.red() > 150 && c.blue() < 120)
                        return true;
                }
            return false;
        };
        // the lines of the whole seconds from 0 on, each labelled 2 px right of it
        const double ms = std::fmod(elapsed, 1000.0);
        int second = int(elapsed / 1000.0);
        for (int x = int(390 - ms / 10.0); second >= 0 && x - 4 > chart.m_rcPlot.left; x -= 100, --second) {
            if (x >= 300)
                continue;   // the last label may be left out at the edge
            const QString at = QStringLiteral("clock %1, line at %2").arg(elapsed).arg(x);
            QVERIFY2(!inked(x - 4, x + 1), qPrintable(at));
            QVERIFY2(inked(x + 2, x + 6), qPrintable(at));
        }
    }
}

void TestChartRender::columnsAboveAndBelowZero()
{
    CChart chart;
    // y span 270 over 270 px: 1 px per unit, zero at y 145
    MakeBareChart(chart, CHART_COLUMN, kBare, -135.0, 135.0);
    ChartTrace* up = AddDataTrace(chart, 1, 1, 0x0000FF, 100, {{20.0, 0.0}});
    ChartTrace* down = AddDataTrace(chart, 1, 2, 0x00FF00, 100, {{-20.0, 0.0}});
    chart.Render();
    const QImage& img = chart.Bitmap();

    // width (376 - 28) / 2 - 8 = 166 from x 28: columns 36..194 and 202..360
    QCOMPARE(up->m_nColumnWidth, 166);
    QCOMPARE(up->m_rcColumn, (RECT{36, 125, 194, 145}));
    QCOMPARE(down->m_rcColumn, (RECT{202, 145, 360, 165}));
    QCOMPARE(PixelAt(img, 100, 135), kRed);
    QCOMPARE(PixelAt(img, 100, 155), kWhite);
    QCOMPARE(PixelAt(img, 280, 155), kGreen);
    QCOMPARE(PixelAt(img, 280, 100), kWhite);
    QCOMPARE(PixelAt(img, 280, 170), kWhite);

    // a range starting at 0: columns stand on the plot's bottom, negative ones are not drawn
    CChart positive;
    MakeBareChart(positive, CHART_COLUMN, kBare, 0.0, 270.0);
    ChartTrace* tall = AddDataTrace(positive, 1, 1, 0x0000FF, 100, {{100.0, 0.0}});
    ChartTrace* none = AddDataTrace(positive, 1, 2, 0x00FF00, 100, {{-5.0, 0.0}});
    positive.Render();
    QCOMPARE(tall->m_rcColumn, (RECT{36, 180, 194, 280}));
    QCOMPARE(none->m_rcColumn, RECT{});
    QCOMPARE(PixelAt(positive.Bitmap(), 100, 270), kRed);
    QCOMPARE(PixelAt(positive.Bitmap(), 280, 275), kWhite);
}

void TestChartRender::barsAboveAndBelowZero()
{
    CChart chart;
    MakeBareChart(chart, CHART_BAR, kBare, -135.0, 135.0);
    ChartTrace* up = AddDataTrace(chart, 1, 1, 0x0000FF, 100, {{20.0, 0.0}});
    ChartTrace* down = AddDataTrace(chart, 1, 2, 0xFF0000, 100, {{-20.0, 0.0}});
    ChartTrace* empty = AddDataTrace(chart, 1, 3, 0x00FF00, 100);
    chart.Render();
    const QImage& img = chart.Bitmap();

    // width (376 - 26) / 3 - 2 = 114 from x 24: bars 26..138, 140..252, 254..366
    QCOMPARE(up->m_rcColumn, (RECT{26, 125, 138, 280}));   // from the value down to the plot's bottom
    QCOMPARE(down->m_rcColumn, (RECT{140, 145, 252, 165}));   // from the zero line down by 20
    QCOMPARE(empty->m_rcColumn, (RECT{254, 145, 366, 280}));  // no sample: value 0
    QCOMPARE(PixelAt(img, 80, 130), kRed);
    QCOMPARE(PixelAt(img, 80, 200), kRed);
    QCOMPARE(PixelAt(img, 200, 155), kBlue);
    QCOMPARE(PixelAt(img, 200, 140), kWhite);
    QCOMPARE(PixelAt(img, 200, 200), kWhite);
}

void TestChartRender::degenerateRangesDrawNoGrid_data()
{
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("step");

    QTest::newRow("zero step") << 0.0 << 100.0 << 0.0;
    QTest::newRow("negative step") << 0.0 << 100.0 << -10.0;
    QTest::newRow("empty span") << 50.0 << 50.0 << 10.0;
    QTest::newRow("inverted span") << 100.0 << 0.0 << 10.0;
    QTest::newRow("tiny step") << 0.0 << 100.0 << 1e-300;
}

void TestChartRender::degenerateRangesDrawNoGrid()
{
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, step);
    CChart chart;
    MakeBareChart(chart, CHART_LINE, kBare, minimum, maximum);
    chart.m_bShowYLabels = true;
    chart.m_nFlags = CHART_FLAG_WIDE_LABELS;
    chart.SetRange(minimum, maximum, step, step);
    chart.Rescale();
    AddDataTrace(chart, 1, 1, 0x0000FF, 10, {{1.0, 0.0}, {2.0, 0.0}});
    QCOMPARE(chart.Render(), 0);   // returns: no endless grid loop
    if (step <= 0.0 || maximum <= minimum) {
        // no grid line anywhere along the plot's middle column
        const RECT& plot = chart.m_rcPlot;
        const QColor grid = vx::ToQColor(chart.m_crGrid);
        for (int y = plot.top + 1; y < plot.bottom - 1; ++y)
            QVERIFY(PixelAt(chart.Bitmap(), plot.left + 100, y) != grid);
    }
}

void TestChartRender::hugeValuesStayDrawable()
{
    CSystem system;
    system.m_dElapsed = 1e300;
    CChart chart;
    MakeBareChart(chart, CHART_LINE, kBare, 0.0, 100.0, &system);
    chart.m_bShowTimeLabels = true;
    AddDataTrace(chart, 1, 1, 0x0000FF, 10,
                 {{1e308, 0.0}, {-1e308, 1e300}, {std::numeric_limits<double>::quiet_NaN(), 5.0}, {3.0, 1e300}});
    QCOMPARE(chart.Render(), 0);
    CChart columns;
    MakeBareChart(columns, CHART_COLUMN, kBare, -1.0, 1.0);
    AddDataTrace(columns, 1, 1, 0x0000FF, 10, {{1e308, 0.0}});
    AddDataTrace(columns, 1, 2, 0x0000FF, 10, {{-1e308, 0.0}});
    QCOMPARE(columns.Render(), 0);
}

void TestChartRender::drawCopiesToTheCanvasWithHandles()
{
    CChart chart;
    MakeBareChart(chart, CHART_BAR, RECT{0, 0, 100, 80}, 0.0, 100.0);
    chart.MoveTo(40, 30);
    chart.m_crPlotBackground = 0x00FFFF;   // yellow
    chart.Render();
    QImage canvas(300, 200, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        chart.Draw(p, 10, 5);   // scrolled
    }
    // the bitmap at the chart's place plus the offset: frame, then the plot
    QCOMPARE(PixelAt(canvas, 50 + 30, 35), QColor(Qt::black));
    QCOMPARE(PixelAt(canvas, 50 + 40, 35 + 40), QColor(255, 255, 0));
    QCOMPARE(PixelAt(canvas, 45, 35 + 40), QColor(Qt::white));   // left of the chart: no handles
    QCOMPARE(PixelAt(canvas, 50 + 100, 35 + 40), QColor(Qt::white));

    chart.m_bSelected = true;
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        chart.Draw(p, 10, 5);
    }
    // a handle mark outside the top-left corner (its inner half lies under the bitmap)
    QCOMPARE(PixelAt(canvas, 50 - 5, 35 - 5), QColor(0, 0, 128));
    QCOMPARE(PixelAt(canvas, 50 + 100 + 4, 35 + 80 + 4), QColor(0, 0, 128));
    QCOMPARE(PixelAt(canvas, 50 - 3, 35 - 3), QColor(Qt::white));
}

void TestChartRender::legendHitMarksHover()
{
    CSystem system;
    CChart chart;
    MakeBareChart(chart, CHART_LINE, kBare, 0.0, 100.0, &system);
    chart.m_nFlags = CHART_FLAG_LEGEND;
    ChartTrace* trace = AddDataTrace(chart, 1, 1, 0x0000FF, 10);
    trace->m_bInLegend = true;
    chart.Render();
    const RECT legend = trace->m_rcLegend;
    const int u = QFontMetrics(chart.m_legendFont).height();
    QCOMPARE(legend, (RECT{14 + u + 4, 20, 14 + u + 68, 20 + u + 4}));   // at the top of the plot
    QCOMPARE(PixelAt(chart.Bitmap(), legend.left - u + 3, legend.top + 5), kRed);   // its colour square
    chart.MoveTo(100, 100);
    QCOMPARE(chart.HitTest(100 + legend.left + 1, 100 + legend.top + 1), int(CHART_HIT_BODY));
    QVERIFY(trace->m_bHover);
    QCOMPARE(chart.HitTest(100 + 200, 100 + 200), int(CHART_HIT_BODY));
    QVERIFY(!trace->m_bHover);
}

QTEST_MAIN(TestChartRender)
#include "tst_chartrender.moc"
