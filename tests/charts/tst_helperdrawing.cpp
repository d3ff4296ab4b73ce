// The pictures of the histogram, the stretch column bar (both ways) and the data
// analyzer, checked at computed places; scales no chart can draw (a step of 0 or
// less, an empty or reversed range) draw no grid and end. VISTREL_CHART_PICTURES=<dir>
// keeps the pictures.

#include "ChartTesting.h"
#include "charts/Chart.h"
#include "charts/ChartDataAnalyzer.h"
#include "charts/ChartDrawKit.h"
#include "drawing/FontSet.h"
#include "charts/ChartHistogram.h"
#include "charts/ChartStretchColBar.h"
#include "model/ModelLock.h"

#include <QDir>
#include <QFontMetrics>
#include <QPainter>
#include <QtTest>

using namespace charttest;

namespace {

// The chart copied onto a grey canvas of its own size plus a margin of 40 around it.
QImage OnCanvas(CChart& chart, const QString& name)
{
    chart.Render();
    QImage canvas(chart.m_rcChart.Width() + 80, chart.m_rcChart.Height() + 80, QImage::Format_RGB32);
    canvas.fill(QColor(200, 200, 200));
    QPainter p(&canvas);
    chart.Draw(p, 40 - chart.m_rcChart.left, 40 - chart.m_rcChart.top);
    p.end();
    const QString dir = qEnvironmentVariable("VISTREL_CHART_PICTURES");
    if (!dir.isEmpty())
        canvas.save(QDir(dir).filePath(name + QStringLiteral(".png")));
    return canvas;
}

QColor At(const QImage& image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

void MakeStretch(CChart& chart, bool horizontal)
{
    const RECT rc = horizontal ? RECT{0, 0, 300, 80} : RECT{0, 0, 80, 300};
    chart.SetKind(CHART_STRETCHCOLBAR);
    chart.m_crPlotBackground = 0xD2D2D2;
    chart.CreateStretchColBar(horizontal, rc, 0, 100, 10);
    chart.Create(StandInView(), nullptr, rc);
    chart.m_nDecimals = 0;
    chart.SetRange(0, 100, 10, 1);
    chart.m_strTitle = QStringLiteral("Tank");
    chart.Resize();
    chart.Rescale();
}

} // namespace

class TestHelperDrawing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void histogramColumnsAndPeak();
    void stretchColumnHeight_data();
    void stretchColumnHeight();
    void stretchColumnStaysInItsTrack();
    void stretchTitleLiesAboveTheChart();
    void unusableScalesEnd_data();
    void unusableScalesEnd();
    void analyzerNamesItself();
    void analyzerShowsWhatAnswersClicks_data();
    void analyzerShowsWhatAnswersClicks();
    void histogramLabelsThinOutToWhatFits();
};

void TestHelperDrawing::histogramColumnsAndPeak()
{
    CChart chart;
    chart.m_strTitle = QStringLiteral("Histogram (ID: 1)");
    chart.CreateHistogram(10, 0.0, 100.0);
    chart.SetKind(CHART_HISTOGRAM);
    chart.Create(StandInView(), nullptr, RECT{0, 0, 300, 220});
    auto* h = chart.HelperAs<CChartHistogram>();
    h->Layout();
    for (int i = 0; i < 25; ++i)
        h->AddValue(15.0);   // bin 1, the peak
    for (int i = 0; i < 10; ++i)
        h->AddValue(75.0);   // bin 7
    const QImage image = OnCanvas(chart, QStringLiteral("histogram"));
    const RECT& P = chart.m_rcPlot;
    const int o = 40;
    const auto columnTop = [&](int count) { return int(P.bottom - count / 50.0 * P.Height()); };
    const int mid1 = o + (h->m_bins[1].m_rcColumn.left + h->m_bins[1].m_rcColumn.right) / 2;
    const int mid7 = o + (h->m_bins[7].m_rcColumn.left + h->m_bins[7].m_rcColumn.right) / 2;
    // the peak in its own colour, half-way up its column; the other in the column colour
    QCOMPARE(At(image, mid1, o + (columnTop(25) + P.bottom) / 2), vx::ToQColor(h->m_crPeakFill));
    QCOMPARE(At(image, mid7, o + (columnTop(10) + P.bottom) / 2), vx::ToQColor(h->m_crColumnFill));
    // nothing of a column above its top
    QVERIFY(At(image, mid7, o + columnTop(10) - 20) != vx::ToQColor(h->m_crColumnFill));
    // an empty bin shows no column
    const int mid4 = o + (h->m_bins[4].m_rcColumn.left + h->m_bins[4].m_rcColumn.right) / 2;
    QVERIFY(At(image, mid4, o + P.bottom - 3) != vx::ToQColor(h->m_crColumnFill));
}

void TestHelperDrawing::stretchColumnHeight_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<double>("value");
    QTest::newRow("column at 25") << false << 25.0;
    QTest::newRow("column at 80") << false << 80.0;
    QTest::newRow("bar at 25") << true << 25.0;
    QTest::newRow("bar at 60") << true << 60.0;
}

void TestHelperDrawing::stretchColumnHeight()
{
    QFETCH(bool, horizontal);
    QFETCH(double, value);
    CChart chart;
    MakeStretch(chart, horizontal);
    auto* bar = chart.HelperAs<CChartStretchColBar>();
    bar->m_dValue = value;
    const QImage image = OnCanvas(chart, QStringLiteral("stretch-%1-%2").arg(horizontal ? "bar" : "column").arg(value));
    const RECT& P = chart.m_rcPlot;
    const QColor fill = vx::ToQColor(bar->m_columnFill.colour);
    const int o = 40;
    if (!horizontal) {
        const int top = int(P.bottom - value * P.Height() / 100.0);
        const int x = o + P.left + P.Width() / 3;
        QCOMPARE(At(image, x, o + top + 3), fill);
        QCOMPARE(At(image, x, o + P.bottom - 3), fill);
        QVERIFY(At(image, x, o + top - 3) != fill);
    } else {
        const int right = int(P.left + value * P.Width() / 100.0);
        const int y = o + P.top + P.Height() / 3;
        QCOMPARE(At(image, o + right - 3, y), fill);
        QCOMPARE(At(image, o + P.left + 3, y), fill);
        QVERIFY(At(image, o + right + 3, y) != fill);
    }
}

void TestHelperDrawing::stretchColumnStaysInItsTrack()
{
    CChart chart;
    MakeStretch(chart, false);
    auto* bar = chart.HelperAs<CChartStretchColBar>();
    bar->m_dValue = 250.0;   // far above the scale
    const QImage image = OnCanvas(chart, QStringLiteral("stretch-above-scale"));
    const RECT& P = chart.m_rcPlot;
    const QColor fill = vx::ToQColor(bar->m_columnFill.colour);
    QCOMPARE(At(image, 40 + P.left + 5, 40 + P.top + 3), fill);
    // above the chart the canvas shows, not the column
    QVERIFY(At(image, 40 + P.left + 5, 40 - 3) != fill);
    QCOMPARE(bar->ColumnRect(250.0).top, P.top);
    QCOMPARE(bar->ColumnRect(-50.0).Height(), 0);
}

void TestHelperDrawing::stretchTitleLiesAboveTheChart()
{
    CChart chart;
    MakeStretch(chart, true);
    auto* bar = chart.HelperAs<CChartStretchColBar>();
    bar->PlaceTitle();
    // top, centred: the title's rectangle is the chart's, 24 pixels higher
    QCOMPARE(bar->m_rcTitle.top, -24);
    QCOMPARE(bar->m_nTitleFormat, 0x121);
    bar->m_nTitleVPos = 2;
    bar->m_nTitleHPos = 0;
    bar->PlaceTitle();
    QCOMPARE(bar->m_rcTitle.left, -64);
    QCOMPARE(bar->m_rcTitle.bottom, chart.m_rcChart.Height() + 4);
    QCOMPARE(bar->m_nTitleFormat, 0x128);
    bar->m_nTitleVPos = 0;
    bar->m_nTitleHPos = 1;
    // the title's text shows above the chart on the canvas
    const QImage image = OnCanvas(chart, QStringLiteral("stretch-bar-title"));
    bool ink = false;
    for (int x = 40; x < 40 + chart.m_rcChart.Width(); ++x)
        for (int y = 16; y < 40; ++y)
            ink = ink || At(image, x, y) != QColor(200, 200, 200);
    QVERIFY(ink);
}

void TestHelperDrawing::unusableScalesEnd_data()
{
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("step");
    QTest::newRow("zero step") << 0.0 << 100.0 << 0.0;
    QTest::newRow("negative step") << 0.0 << 100.0 << -10.0;
    QTest::newRow("empty range") << 50.0 << 50.0 << 10.0;
    QTest::newRow("reversed range") << 100.0 << 0.0 << 10.0;
    QTest::newRow("tiny step") << 0.0 << 100.0 << 1e-12;
}

void TestHelperDrawing::unusableScalesEnd()
{
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, step);
    for (bool horizontal : {false, true}) {
        CChart chart;
        MakeStretch(chart, horizontal);
        chart.SetRange(minimum, maximum, step, step);
        chart.HelperAs<CChartStretchColBar>()->m_dValue = 40.0;
        OnCanvas(chart, QStringLiteral("stretch-unusable"));   // ends, whatever it shows
    }
    // a histogram whose stored axis cannot grow or be drawn
    CChart histogram;
    histogram.CreateHistogram(10, 0.0, 100.0);
    histogram.SetKind(CHART_HISTOGRAM);
    histogram.Create(StandInView(), nullptr, RECT{0, 0, 300, 220});
    auto* h = histogram.HelperAs<CChartHistogram>();
    h->SetAxis(step > 0 ? 50 : 0, qint32(step));
    h->Layout();
    h->AddValue(5.0);
    OnCanvas(histogram, QStringLiteral("histogram-unusable"));
}

void TestHelperDrawing::analyzerNamesItself()
{
    CChart chart;
    chart.SetKind(CHART_ANALYZER);
    chart.CreateDataAnalyzer(RECT{0, 0, 600, 400});
    chart.Create(StandInView(), nullptr, RECT{0, 0, 600, 400});
    const QImage image = OnCanvas(chart, QStringLiteral("analyzer"));
    // ink in the middle band, none near the top of the plain area
    bool ink = false;
    for (int x = 200; x < 480; ++x)
        ink = ink || At(image, x, 240) != At(image, 60, 240);
    QVERIFY(ink);
}

void TestHelperDrawing::analyzerShowsWhatAnswersClicks_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("as made") << 600;
    // narrower than its caption: the caption ran over the neighbours
    QTest::newRow("narrow") << 90;
}

// The analyzer's rectangle answered double clicks but was drawn transparent: the
// charts under it showed through and their clicks went to it. It now shows its whole
// rectangle, and nothing of it lies outside.
void TestHelperDrawing::analyzerShowsWhatAnswersClicks()
{
    QFETCH(int, width);
    CChart chart;
    chart.SetKind(CHART_ANALYZER);
    chart.CreateDataAnalyzer(RECT{0, 0, width, 400});
    chart.Create(StandInView(), nullptr, RECT{0, 0, width, 400});
    const QImage image = OnCanvas(chart, QStringLiteral("analyzer-%1").arg(width));
    const QColor canvas(200, 200, 200);
    const int o = 40;
    // filled inside, framed at the edges
    QCOMPARE(At(image, o + width / 2, o + 30), vx::ToQColor(chart.m_crBackground));
    QCOMPARE(At(image, o + 5, o + 370), vx::ToQColor(chart.m_crBackground));
    for (const QPoint& edge : {QPoint(o, o + 100), QPoint(o + width - 1, o + 100), QPoint(o + width / 2, o),
                               QPoint(o + width / 2, o + 399)})
        QVERIFY2(At(image, edge.x(), edge.y()) != vx::ToQColor(chart.m_crBackground) && At(image, edge.x(), edge.y()) != canvas,
                 qPrintable(QStringLiteral("no frame at %1, %2").arg(edge.x()).arg(edge.y())));
    // nothing beside it, the caption's line included
    for (int y = o + 180; y < o + 220; ++y) {
        for (int x = 0; x < o; ++x)
            QCOMPARE(At(image, x, y), canvas);
        for (int x = o + width; x < image.width(); ++x)
            QCOMPARE(At(image, x, y), canvas);
    }
}

// After a reopen the histogram's axis reached 180 in steps of 10 within a plot of
// 80 pixels: nineteen numbers ran into one grey block. Every number now stands
// apart: the ink left of the plot comes in runs no taller than one line of text.
void TestHelperDrawing::histogramLabelsThinOutToWhatFits()
{
    CChart chart;
    chart.m_strTitle = QStringLiteral("Histogram (ID: 1)");
    chart.CreateHistogram(10, 0.0, 100.0);
    chart.SetKind(CHART_HISTOGRAM);
    chart.Create(StandInView(), nullptr, RECT{0, 0, 300, 160});
    auto* h = chart.HelperAs<CChartHistogram>();
    h->Layout();
    for (int i = 0; i < 180; ++i)
        h->AddValue(15.0);
    const QImage image = OnCanvas(chart, QStringLiteral("histogram-crowded"));
    const RECT& P = chart.m_rcPlot;
    const int o = 40;
    QVERIFY2(h->m_nYAxisTop / qMax(1, h->m_nGridStep) * QFontMetrics(chartkit::Font(CFontSet::FONT_14)).height() > P.Height(),
             "the labels would all fit: nothing to thin out");
    const int lineHeight = QFontMetrics(chartkit::Font(CFontSet::FONT_14)).height();
    const QColor plain = At(image, o + 2, o + P.bottom + 4);
    int run = 0;
    int longest = 0;
    int runs = 0;
    for (int y = o + P.top - 12; y <= o + P.bottom + 12; ++y) {
        bool ink = false;
        for (int x = o + P.left - 20; x < o + P.left - 4 && !ink; ++x)
            ink = At(image, x, y) != plain;
        run = ink ? run + 1 : 0;
        runs += run == 1 ? 1 : 0;
        longest = qMax(longest, run);
    }
    QVERIFY2(longest <= lineHeight, qPrintable(QStringLiteral("labels run together over %1 rows").arg(longest)));
    QVERIFY(runs >= 2);   // 0 and at least one more
}

QTEST_MAIN(TestHelperDrawing)
#include "tst_helperdrawing.moc"
