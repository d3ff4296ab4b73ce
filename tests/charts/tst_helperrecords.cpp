// The records of the chart helpers (histogram, stretch column bar, data analyzer),
// pinned byte by byte, and whole charts of those kinds read back and stored again.

#include "ArchiveTesting.h"
#include "ByteBuilder.h"
#include "charts/Chart.h"
#include "charts/ChartDataAnalyzer.h"
#include "charts/ChartHistogram.h"
#include "charts/ChartKinds.h"
#include "charts/ChartStretchColBar.h"

#include <QtTest>

namespace {

struct HistogramBytes
{
    qint32 bins = 3;
    qint32 decimals = 1;
    qint32 minor = 2;       // loading makes it anew from the step
    qint32 firstSpare = 5;  // loading keeps the second copy
};

// A histogram of three bins over -1.5 .. 1.5 with every setting off its default.
ByteBuilder Histogram(const HistogramBytes& h = {})
{
    ByteBuilder b;
    b.i32(h.bins).i32(h.decimals).i32(80).i32(20).i32(h.minor).i32(h.firstSpare);   // bins, decimals, top, step, minor, spare
    b.f64(-1.5).f64(1.5);                                              // range
    b.str(QStringLiteral("ra")).str(QStringLiteral("rb"));
    b.i32(5);                                                          // spare again
    b.i32(2).i32(3).i32(0x010203);                                     // column pen style, width, colour
    b.i32(0x112233).i32(0x445566).i32(0x778899);                       // column fill, chart frame, peak fill
    b.b(true).b(true).b(false);                                        // reserved flags 1-3
    b.b(false).b(true).b(false);                                       // highlight peak, reserved 4, show counts
    b.i32(41).i32(7).i32(12).i32(42).i32(3);   // reserved B, source, sensor, reserved A, element
    b.str(QStringLiteral("rc")).str(QStringLiteral("Bins")).str(QStringLiteral("Count"));
    b.b(false).b(true).b(false).b(true).b(false).b(true);   // x title, y title, plot frame, chart frame, totals, reserved 5
    b.zeros(4 * 4 + 3 + 3 * 8).str(QString()).str(QString()).zeros(32).zeros(6 * 4);
    for (int i = 0; i < std::min(h.bins, 201); ++i) {
        b.str(QStringLiteral("i%1").arg(i)).str(QStringLiteral("lo%1").arg(i)).str(QStringLiteral("hi%1").arg(i))
            .str(QStringLiteral("r%1").arg(i));
        b.zeros(4 * 4 + 3);
    }
    return b;
}

// A horizontal bar with its value, fonts, title place and styles off their defaults.
ByteBuilder StretchBar()
{
    ByteBuilder b;
    b.i32(77);                                             // demo period
    b.b(false).b(true).b(true).b(false).b(true).b(false);  // axis label, scale labels, value italic, value, scale bold, scale italic
    b.i32(1).i32(8).i32(3).i32(-2).i32(30).i32(400).i32(2);   // orientation, divisions, offsets, value font height, weight, decimals
    b.i32(2).i32(0).i32(14);                              // title positions, scale font height
    b.i32(7).i32(12).i32(4).i32(99).i32(0x128);           // source, sensor, element, reserved, title format
    b.f32(12.5f).f64(42.25);                              // division height, value
    b.i32(0x0000FF).i32(5).i32(0x00FF00);                 // scale label, reserved, value colours
    b.str(QStringLiteral("Depth")).str(QStringLiteral("Verdana")).str(QStringLiteral("Courier"));
    b.b(false).i32(0x111111).i32(1).i32(2);               // column outline: shown, colour, style, width
    b.b(true).i32(0x222222).i32(0).i32(3);                // track outline
    b.b(true).i32(0x333333).i32(2).i32(1);                // chart outline
    b.b(false).i32(0x444444).i32(3).i32(4);               // grid lines
    b.b(true).b(true).i32(0x555555);                      // chart fill
    b.b(false).b(false).i32(0x666666);                    // column fill
    b.b(true).b(false).i32(0x777777);                     // track fill
    b.zeros(5 * 4 + 5 * 8 + 4 + 5);
    return b;
}

// A chart record of the kind up to its traces (none), as the project stores it.
ByteBuilder ChartHead(qint32 kind)
{
    ByteBuilder b;
    b.i32(321).zeros(16).i32(10).i32(20).i32(310).i32(220).zeros(16);
    b.str(QStringLiteral("Tank")).str(QString());
    b.i32(0xF4F4F4).i32(0).i32(0).i32(0).i32(0).i32(0xD2D2D2);
    b.i32(14).i32(12).i32(14).i32(12).i32(0).i32(0).i32(1);
    b.i32(kind).i32(0);
    for (int i = 0; i < 10; ++i)
        b.i32(i < 3 ? 0xE4 : 0).i32(0);
    b.b(true).b(false).b(false).b(false).b(false).b(true);
    for (int i = 0; i < 4; ++i)
        b.str(QStringLiteral("Arial"));
    b.f64(0.0).f64(100.0).f64(10.0).f64(1.0).f64(0.0).f64(0.0).f64(100.0).f64(0.0).f64(10000.0);
    b.i32(12).b(true).b(true);
    b.i32(0);   // no data traces
    return b;
}

} // namespace

class TestHelperRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void histogramReadsEveryField();
    void histogramRoundTrip();
    void histogramBinCountOutsideRangeIsDamage_data();
    void histogramBinCountOutsideRangeIsDamage();
    void stretchBarReadsEveryField();
    void stretchBarRoundTrip();
    void dataAnalyzerRecordIsSixtyNineZeros();
    void truncatedRecordsThrow_data();
    void truncatedRecordsThrow();
    void chartsOfTheseKindsRoundTrip_data();
    void chartsOfTheseKindsRoundTrip();
    void copySettingsCopiesTheHelper();
};

void TestHelperRecords::histogramReadsEveryField()
{
    CChartHistogram h;
    h.m_nLabelMode = HISTO_LABEL_RANGE;
    HistogramBytes b;
    b.minor = 7;
    b.firstSpare = 4;
    QCOMPARE(LoadRecord(h, Histogram(b)), 0);
    QCOMPARE(h.m_nBinCount, 3);
    QCOMPARE(h.m_nLabelDecimals, 1);
    QCOMPARE(h.m_nYAxisTop, 80);
    QCOMPARE(h.m_nGridStep, 20);
    QCOMPARE(h.m_nMinorStep, 2);   // made again from the step
    QCOMPARE(h.m_nSpare, 5);       // the second copy
    QCOMPARE(h.m_dRangeMin, -1.5);
    QCOMPARE(h.m_dRangeMax, 1.5);
    QCOMPARE(h.m_nColumnPenStyle, 2);
    QCOMPARE(h.m_crPeakFill, COLORREF(0x778899));
    QVERIFY(!h.m_bHighlightPeak);
    QVERIFY(!h.m_bShowCounts);
    QCOMPARE(h.m_nSourceId, 7);
    QCOMPARE(h.m_nSensorId, 12);
    QCOMPARE(h.m_nElement, 3);
    QCOMPARE(h.m_strXAxisTitle, QStringLiteral("Bins"));
    QCOMPARE(h.m_strYAxisTitle, QStringLiteral("Count"));
    QVERIFY(!h.m_bShowXAxisTitle);
    QVERIFY(!h.m_bPlotFrame);
    QVERIFY(!h.m_bShowTotals);
    QCOMPARE(h.m_bins[1].m_dLower, -0.5);
    QCOMPARE(h.m_bins[2].m_strLabels[3], QStringLiteral("r2"));
    // the label mode is not stored: a loaded histogram labels bins by index
    QCOMPARE(h.m_nLabelMode, qint32(HISTO_LABEL_INDEX));
}

void TestHelperRecords::histogramRoundTrip()
{
    CChartHistogram h;
    LoadRecord(h, Histogram());
    h.AddValue(0.2);   // counts are not stored
    QCOMPARE(StoreRecord(h), Histogram().data());
}

void TestHelperRecords::histogramBinCountOutsideRangeIsDamage_data()
{
    QTest::addColumn<qint32>("bins");
    QTest::addColumn<bool>("loads");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("negative") << -3 << false;
    QTest::newRow("one") << 1 << true;
    QTest::newRow("two hundred") << 200 << true;
    QTest::newRow("two hundred and one") << 201 << false;
    QTest::newRow("huge") << 0x7FFFFFFF << false;
}

void TestHelperRecords::histogramBinCountOutsideRangeIsDamage()
{
    QFETCH(qint32, bins);
    QFETCH(bool, loads);
    CChartHistogram h;
    HistogramBytes b;
    b.bins = bins;
    try {
        QCOMPARE(LoadRecord(h, Histogram(b)), 0);
        QVERIFY(loads);
        QCOMPARE(h.m_nBinCount, bins);
    } catch (const CArchiveException& e) {
        QVERIFY2(!loads, qPrintable(e.Message()));
        QVERIFY(e.Message().contains(QStringLiteral("bins")));
    }
}

void TestHelperRecords::stretchBarReadsEveryField()
{
    CChartStretchColBar bar;
    QCOMPARE(LoadRecord(bar, StretchBar()), 0);
    QCOMPARE(bar.m_nDemoPeriod, 77);
    QVERIFY(!bar.m_bShowAxisLabel);
    QVERIFY(bar.m_bValueItalic);
    QVERIFY(!bar.m_bShowValue);
    QVERIFY(bar.m_bScaleBold);
    QCOMPARE(bar.m_nOrientation, 1);
    QCOMPARE(bar.m_nDivisions, 8);
    QCOMPARE(bar.m_nTitleOffsetY, -2);
    QCOMPARE(bar.m_nValueFontHeight, 30);
    QCOMPARE(bar.m_nTitleVPos, 2);
    QCOMPARE(bar.m_nTitleHPos, 0);
    QCOMPARE(bar.m_nScaleFontHeight, 14);
    QCOMPARE(bar.m_nElement, 4);
    QCOMPARE(bar.m_nTitleFormat, 0x128);
    QCOMPARE(bar.m_fDivisionHeight, 12.5f);
    QCOMPARE(bar.m_dValue.load(), 42.25);
    QCOMPARE(bar.m_crValue, COLORREF(0x00FF00));
    QCOMPARE(bar.m_strAxisLabel, QStringLiteral("Depth"));
    QCOMPARE(bar.m_strScaleFace, QStringLiteral("Courier"));
    QCOMPARE(bar.m_column, (ChartLineStyle{false, 1, 2, 0x111111}));
    QCOMPARE(bar.m_grid, (ChartLineStyle{false, 3, 4, 0x444444}));
    QCOMPARE(bar.m_chartFill, (ChartFillStyle{true, true, 0x555555}));
    QCOMPARE(bar.m_trackFill, (ChartFillStyle{true, false, 0x777777}));
    QVERIFY(bar.m_scaleFont.bold());
    QCOMPARE(bar.m_scaleFont.pixelSize(), 14);
}

void TestHelperRecords::stretchBarRoundTrip()
{
    CChartStretchColBar bar;
    LoadRecord(bar, StretchBar());
    QCOMPARE(StoreRecord(bar), StretchBar().data());
}

void TestHelperRecords::dataAnalyzerRecordIsSixtyNineZeros()
{
    CChartDataAnalyzer analyzer;
    const QByteArray stored = StoreRecord(analyzer);
    QCOMPARE(stored, QByteArray(69, '\0'));
    QCOMPARE(LoadRecord(analyzer, QByteArray(69, '\x01')), 0);   // whatever the reserved items hold
}

void TestHelperRecords::truncatedRecordsThrow_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint32>("kind");
    QTest::newRow("histogram") << Histogram().data() << qint32(CHART_HISTOGRAM);
    QTest::newRow("stretch bar") << StretchBar().data() << qint32(CHART_STRETCHCOLBAR);
    QTest::newRow("data analyzer") << QByteArray(69, '\0') << qint32(CHART_ANALYZER);
    QTest::newRow("dynamic map: three zeros") << QByteArray(12, '\0') << qint32(CHART_MAP);
}

void TestHelperRecords::truncatedRecordsThrow()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint32, kind);
    const QByteArray full = ChartHead(kind).data() + bytes;
    const qint64 cut = FirstCutThatLoads(full, [](const QByteArray& prefix) {
        CChart chart;
        LoadRecord(chart, prefix);
    });
    QCOMPARE(cut, -1);
}

void TestHelperRecords::chartsOfTheseKindsRoundTrip_data()
{
    truncatedRecordsThrow_data();
}

void TestHelperRecords::chartsOfTheseKindsRoundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint32, kind);
    const QByteArray full = ChartHead(kind).data() + bytes;
    CChart chart;
    QCOMPARE(LoadRecord(chart, full), 0);
    QVERIFY(chart.m_pHelper);
    QCOMPARE(chart.m_pHelper->m_pChart, &chart);
    QCOMPARE(StoreRecord(chart), full);
}

void TestHelperRecords::copySettingsCopiesTheHelper()
{
    CChart source;
    LoadRecord(source, ChartHead(CHART_HISTOGRAM).data() + Histogram().data());
    CChart copy;
    copy.CopySettings(true, source);
    auto* h = copy.HelperAs<CChartHistogram>();
    QVERIFY(h);
    QCOMPARE(h->m_nBinCount, 3);
    QCOMPARE(h->m_crPeakFill, COLORREF(0x778899));
    QCOMPARE(h->m_bins[0].m_strLabels[1], QStringLiteral("lo0"));
    copy.id = source.id;   // a copy gets its own id on pasting
    QCOMPARE(StoreRecord(copy), StoreRecord(source));

    CChart bar;
    LoadRecord(bar, ChartHead(CHART_STRETCHCOLBAR).data() + StretchBar().data());
    CChart barCopy;
    barCopy.CopySettings(true, bar);
    QVERIFY(barCopy.HelperAs<CChartStretchColBar>());
    // the demo period is drawn anew for the copy; the rest is the same
    barCopy.HelperAs<CChartStretchColBar>()->m_nDemoPeriod = 77;
    barCopy.id = bar.id;
    // and the copy is laid out in its own plot, which sets its division height
    barCopy.HelperAs<CChartStretchColBar>()->m_fDivisionHeight = 12.5f;
    QCOMPARE(StoreRecord(barCopy), StoreRecord(bar));

    CChart analyzer;
    LoadRecord(analyzer, ChartHead(CHART_ANALYZER).data() + QByteArray(69, '\0'));
    CChart analyzerCopy;
    analyzerCopy.CopySettings(true, analyzer);
    QVERIFY(analyzerCopy.HelperAs<CChartDataAnalyzer>());
    analyzerCopy.id = analyzer.id;
    analyzerCopy.m_crPlotBackground = analyzer.m_crPlotBackground;   // the chart's copy leaves it; the analyzer has no plot
    QCOMPARE(StoreRecord(analyzerCopy), StoreRecord(analyzer));
}

QTEST_GUILESS_MAIN(TestHelperRecords)
#include "tst_helperrecords.moc"
