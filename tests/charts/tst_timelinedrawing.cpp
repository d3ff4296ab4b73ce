// The CSV timeline's picture, checked at computed places: the ticks of the bar, the
// play-head after a step, the status fill for a row of unusual length, and the
// dataset strips shown or not, the play-head's row label clear of the buttons and
// of the bookmarks' labels, and the status line clear of the strips.

#include "ChartTesting.h"
#include "TimelineRig.h"
#include "charts/ChartKinds.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

class tst_TimelineDrawing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ticks_data();
    void ticks();
    void playHeadFollowsStep();
    void statusFill_data();
    void statusFill();
    void stripsShownOrNot_data();
    void stripsShownOrNot();
    void rowLabelClearOfButtons_data();
    void rowLabelClearOfButtons();
    void rowLabelClearOfBookmarks_data();
    void rowLabelClearOfBookmarks();
    void statusLineBelowStrips_data();
    void statusLineBelowStrips();
};

namespace {

QImage Draw(CChartCSVTimeline& t, bool dynamic)
{
    QImage image(TimelineRig::kWidth, TimelineRig::kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    t.DrawStatic(p);
    if (dynamic)
        t.DrawDynamic(p);
    return image;
}

// 400 rows with a header, the replay thread started and the timeline bound to it.
bool StartBoundReplay(TimelineRig& rig)
{
    rig.Write(TimelineRows(400, "\n", true));
    rig.source->m_bHeaderRow = true;
    if (!rig.Start())
        return false;
    rig.Timeline().BindSource(TimelineRig::kSourceId);
    return true;
}

bool IsBlack(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y) == QColor(0, 0, 0);
}

} // namespace

void tst_TimelineDrawing::ticks_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("inner");
    QTest::newRow("10 s of rows: a tick each second") << 1000 << true;
    QTest::newRow("no rows: a span of 0, only the end ticks") << 0 << false;
}

void tst_TimelineDrawing::ticks()
{
    QFETCH(int, rows);
    QFETCH(bool, inner);
    TimelineRig rig;
    rig.Write(TimelineRows(rows));
    CChartCSVTimeline& t = rig.Timeline();
    t.BindSource(TimelineRig::kSourceId);
    const QImage image = Draw(t, false);
    const int y = t.m_nBarY - 3;
    QVERIFY(IsBlack(image, t.m_nBarLeft, y));
    QVERIFY(IsBlack(image, t.m_nBarRight, y));
    const int width = t.m_nBarRight - t.m_nBarLeft;
    for (int k = 1; k < 10; ++k) {
        const int x = t.m_nBarLeft + int(k * (width / 10.0));
        QCOMPARE(IsBlack(image, x, y), inner);
        QVERIFY(!IsBlack(image, x + 3, y));   // between two ticks: the face
    }
}

void tst_TimelineDrawing::playHeadFollowsStep()
{
    TimelineRig rig;
    QVERIFY(StartBoundReplay(rig));
    CChartCSVTimeline& t = rig.Timeline();
    QVERIFY(t.StepTo(100));
    const QImage image = Draw(t, true);
    const int x = t.m_nBarLeft + (t.m_nBarRight - t.m_nBarLeft) / 4;
    const QColor head = image.pixelColor(x, t.m_nBarY - 10);
    QVERIFY2(head.red() > 180 && head.green() < 80 && head.blue() < 80, qPrintable(head.name()));
    const QColor before = image.pixelColor(x - 20, t.m_nBarY - 10);
    QVERIFY2(!(before.red() > 180 && before.green() < 80), qPrintable(before.name()));
}

void tst_TimelineDrawing::statusFill_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("filled");
    QTest::newRow("a quarter of the average") << 10 << true;
    QTest::newRow("the average") << 40 << false;
    QTest::newRow("twice the average") << 80 << true;
}

void tst_TimelineDrawing::statusFill()
{
    QFETCH(int, length);
    QFETCH(bool, filled);
    TimelineRig rig;
    CChartCSVTimeline& t = rig.Timeline();
    t.m_nAverageLineLength = 40;
    t.m_strStatusText = QString(length, QLatin1Char('x'));
    const QImage image = Draw(t, true);
    // the middle of its top edge, clear of the texts
    const QColor edge = image.pixelColor((t.m_rcStatus.left + t.m_rcStatus.right) / 2, t.m_rcStatus.top + 1);
    QVERIFY2((edge == QColor(0xFF, 0xCC, 0xCC)) == filled, qPrintable(edge.name()));
    // the start time, partly under the fill, shows over it
    int ink = 0;
    for (int y = t.m_rcStatus.top; y < t.m_nBarY + 26; ++y)
        for (int x = t.m_rcStatus.left; x < t.m_nBarLeft + 100; ++x)
            ink += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    QVERIFY2(ink > 5, qPrintable(QString::number(ink)));
}

void tst_TimelineDrawing::stripsShownOrNot_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("shown") << true;
    QTest::newRow("hidden") << false;
}

void tst_TimelineDrawing::stripsShownOrNot()
{
    QFETCH(bool, shown);
    TimelineRig rig;
    CChartCSVTimeline& t = rig.Timeline();
    rig.chart.m_rcBitmap = RECT{0, 0, TimelineRig::kWidth, 260};
    t.LayoutIn(rig.chart.m_rcBitmap);
    CChartCSVDataSet* d = t.AddDataSet(QStringLiteral("Level"), 2);
    t.m_bShowDataSets = shown;
    QImage image(TimelineRig::kWidth, 260, QImage::Format_RGB32);
    QPainter p(&image);
    t.DrawInto(p);
    p.end();
    const QPoint inside(d->m_rcPlot.left + 30, d->m_rcPlot.top + d->m_rcPlot.Height() * 3 / 4);
    QCOMPARE(image.pixelColor(inside) == QColor(0x2E, 0x34, 0x3F), shown);
}

void tst_TimelineDrawing::rowLabelClearOfButtons_data()
{
    QTest::addColumn<int>("row");
    QTest::newRow("first row") << 0;
    QTest::newRow("a few rows in") << 4;
    QTest::newRow("a quarter") << 100;
    QTest::newRow("last row") << 399;
}

// The "Row: N" label and the play-head ran over the Reset and "<" buttons at the
// first rows: wherever the replay stands, they stay clear of every button.
void tst_TimelineDrawing::rowLabelClearOfButtons()
{
    QFETCH(int, row);
    TimelineRig rig;
    QVERIFY(StartBoundReplay(rig));
    CChartCSVTimeline& t = rig.Timeline();
    if (row > 0)
        QVERIFY(t.StepTo(row));
    Draw(t, true);
    for (const RECT& button : t.m_rcButtons) {
        QVERIFY2(!button.ToQRect().intersects(t.m_rcRowLabel.ToQRect()), "the row label runs over a button");
        QVERIFY2(!button.ToQRect().intersects(t.m_rcPlayHead.ToQRect()), "the play-head runs over a button");
    }
}

void tst_TimelineDrawing::rowLabelClearOfBookmarks_data()
{
    QTest::addColumn<int>("row");
    QTest::newRow("on the first marker") << 1;
    QTest::newRow("on a marker mid-way") << 100;
    QTest::newRow("just past a marker") << 104;
    QTest::newRow("between two close markers") << 201;
    QTest::newRow("clear of every marker") << 300;
    QTest::newRow("last row") << 399;
}

// Standing on a bookmark, the play-head's "Row: N" ran over the bookmark's "Marker N"
// and "Line: N": it moves beside them, staying near the play-head.
void tst_TimelineDrawing::rowLabelClearOfBookmarks()
{
    QFETCH(int, row);
    TimelineRig rig;
    QVERIFY(StartBoundReplay(rig));
    CChartCSVTimeline& t = rig.Timeline();
    for (int marked : {1, 100, 198, 205, 399})
        t.AddBookmark(marked, QStringLiteral("Marker %1").arg(marked));
    t.LayoutIn(RECT{0, 0, TimelineRig::kWidth, TimelineRig::kHeight});
    QVERIFY(t.StepTo(row));
    Draw(t, true);
    const QRect label = t.m_rcRowLabel.ToQRect();
    for (const CChartCSVBookmark* b : t.m_bookmarks.Items<CChartCSVBookmark>())
        QVERIFY2(!label.intersects(t.BookmarkLabels(*b).ToQRect()),
                 qPrintable(QStringLiteral("the row label runs over the labels of %1").arg(b->m_strName)));
    for (const RECT& button : t.m_rcButtons)
        QVERIFY2(!button.ToQRect().intersects(label), "the row label runs over a button");
    QVERIFY(QRect(0, 0, TimelineRig::kWidth, TimelineRig::kHeight).contains(label));
    const int playHead = (t.m_rcPlayHead.left + t.m_rcPlayHead.right) / 2;
    QVERIFY2(std::abs(label.center().x() - playHead) <= 110, qPrintable(QString::number(label.center().x() - playHead)));
    // the label's text is drawn where the label stands
    const QImage image = Draw(t, true);
    int ink = 0;
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x)
            ink += qGray(image.pixel(x, y)) < 60 ? 1 : 0;
    QVERIFY(ink > 5);
}


void tst_TimelineDrawing::statusLineBelowStrips_data()
{
    QTest::addColumn<int>("strips");
    QTest::addColumn<int>("grown");   // a strip made taller by its "+" button
    QTest::newRow("one strip") << 1 << 0;
    QTest::newRow("two strips") << 2 << 0;
    QTest::newRow("one strip grown") << 1 << 30;
}

// The strips hang under the bar at fixed places: at the height the palette drops a
// timeline with, the first one covered the status line ("Current time", the rows).
void tst_TimelineDrawing::statusLineBelowStrips()
{
    QFETCH(int, strips);
    QFETCH(int, grown);
    CChart chart;
    chart.id = 9;
    chart.SetKind(CHART_CSVTIMELINE);
    ChartPlacement at;
    at.x0 = 500;
    at.y0 = 300;
    at.view = charttest::StandInView();
    FindChartKind(CHART_CSVTIMELINE)->place(chart, at);
    auto& t = *chart.HelperAs<CChartCSVTimeline>();
    const RECT dropped = chart.m_rcChart;
    // as the properties dialog adds them, then confirmed
    CChartCSVTimeline working;
    working.CopyFrom(t);
    for (int i = 0; i < strips; ++i)
        working.AddDataSet(QStringLiteral("View %1").arg(i + 1), i + 1);
    t.CopyFrom(working);
    t.PlaceDataSets();
    for (int g = 0; g < grown; g += 10)
        t.ResizeDataSet(static_cast<CChartCSVDataSet*>(t.m_datasets.First()), +10);

    // the chart grew down only; the status strip is its last 18 rows, under the last strip
    QCOMPARE(chart.m_rcChart.left, dropped.left);
    QCOMPARE(chart.m_rcChart.top, dropped.top);
    QCOMPARE(chart.m_rcChart.right, dropped.right);
    const int h = chart.m_rcChart.Height();
    QVERIFY(h > dropped.Height());
    QCOMPARE(chart.m_rcBitmap.Height(), h);
    QCOMPARE(t.m_rcStatusStrip.bottom, h);
    QCOMPARE(t.m_rcStatusStrip.top, h - 18);
    // the strips stand under the bar and its times, along it, one under the other
    const CChartCSVDataSet* above = nullptr;
    for (const CChartCSVDataSet* d : t.m_datasets.Items<CChartCSVDataSet>()) {
        QCOMPARE(d->m_rcPlot.top, above ? above->m_rcPlot.bottom + t.m_nDataSetGap : t.m_rcBarHit.bottom + 40);
        QCOMPARE(d->m_rcPlot.left, t.m_nBarLeft);
        QCOMPARE(d->m_rcPlot.right, t.m_nBarRight);
        above = d;
    }
    const auto* last = static_cast<const CChartCSVDataSet*>(t.m_datasets.Last());
    QVERIFY(last->m_rcPlot.bottom <= t.m_rcStatusStrip.top);

    QImage image(chart.m_rcChart.Width(), h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    t.DrawInto(p);
    p.end();
    // no run of a strip's face in the status strip's rows (an edge of a text's glyph
    // may blend to the same colour, one pixel at a time)
    const QColor face(0x2E, 0x34, 0x3F);
    const QPoint inside(last->m_rcPlot.left + 30, last->m_rcPlot.top + last->m_rcPlot.Height() * 3 / 4);
    QCOMPARE(image.pixelColor(inside), face);
    for (int y = t.m_rcStatusStrip.top; y < t.m_rcStatusStrip.bottom; ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = image.pixelColor(x, y) == face ? run + 1 : 0;
            QVERIFY2(run < 4, qPrintable(QStringLiteral("a strip's face at (%1, %2)").arg(x).arg(y)));
        }
    }

    // removing strips leaves the size the user has
    while (auto* d = static_cast<CChartCSVDataSet*>(t.m_datasets.First()))
        t.RemoveDataSet(d);
    QVERIFY(!t.FitDataSets());
    QCOMPARE(chart.m_rcChart.Height(), h);
}

QTEST_MAIN(tst_TimelineDrawing)
#include "tst_timelinedrawing.moc"
