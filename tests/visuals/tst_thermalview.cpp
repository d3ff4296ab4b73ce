// The thermal view: palette, bin values, frames in each mode, the layout, finding
// the cell under a point (centre lines included), the hover text and highlights,
// and the picture of a known frame checked at computed cells.
// VISTREL_CHART_PICTURES=<dir> keeps the pictures.

#include "ChartTesting.h"
#include "PixelTesting.h"
#include "charts/Chart.h"
#include "charts/ChartDrawKit.h"
#include "charts/ChartKinds.h"
#include "drawing/FontSet.h"
#include "visuals/ThermalView.h"

#include <QDir>
#include <QFontMetrics>
#include <QPainter>
#include <QtTest>
#include <functional>

using namespace charttest;

namespace {

// The chart lies away from the canvas origin, so hover points are moved by it.
constexpr RECT kChartRect{100, 50, 940, 650};

QByteArray Frame(qint32 camera, const std::function<quint8(int column, int row)>& byteAt)
{
    QByteArray d("$t");
    d.append(reinterpret_cast<const char*>(&camera), 4);
    for (int r = 0; r < CThermalView::kRows; ++r)
        for (int c = 0; c < CThermalView::kColumns; ++c)
            d.append(char(byteAt(c, r)));
    return d;
}

CThermalView* MakeThermal(CChart& chart)
{
    chart.SetKind(CHART_THERMAL);
    chart.m_strTitle = QStringLiteral("Thermal View (CamID: 1)");
    auto* view = static_cast<CThermalView*>(chart.CreateThermalView(kChartRect));
    chart.Create(StandInView(), nullptr, kChartRect);
    return view;
}

QImage ThermalViewOnCanvas(CChart& chart, const QString& name)
{
    QImage canvas(1000, 700, QImage::Format_RGB32);
    canvas.fill(Qt::gray);
    QPainter p(&canvas);
    chart.DrawStaticOn(p, 0, 0);
    chart.DrawDynamicOn(p, 0, 0);
    p.end();
    const QString dir = qEnvironmentVariable("VISTREL_CHART_PICTURES");
    if (!dir.isEmpty())
        canvas.save(QDir(dir).filePath(name + QStringLiteral(".png")));
    return canvas;
}

// The canvas point at the centre of a cell.
QPoint CellCentre(int column, int row)
{
    return QPoint(kChartRect.left + 10 + column * 8 + 4, kChartRect.top + 28 + row * 8 + 4);
}

} // namespace

class TestThermalView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void paletteKeyEntries_data();
    void paletteKeyEntries();
    void binValues_data();
    void binValues();
    void frameOfFortiesFillsOneBin();
    void modesStoreFrameValues_data();
    void modesStoreFrameValues();
    void shortDatagramCountsMissingCellsAsZero();
    void layoutOfTheDefaultCellSize();
    void findCell_data();
    void findCell();
    void hoverCell_data();
    void hoverCell();
    void movingOverCellsLeavesOneHighlighted();
    void leavingClearsHoverAndHighlight();
    void frameIsDrawnWithPaletteColours();
    void hoverIsDrawn();
    void colourBarLabelsDoNotOverlap();
    void kindIsRegistered();
};

void TestThermalView::paletteKeyEntries_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::newRow("0") << 0 << 0 << 0 << 0;
    QTest::newRow("10 halfway to violet") << 10 << 50 << 0 << 50;
    QTest::newRow("19") << 19 << 95 << 0 << 95;
    QTest::newRow("20") << 20 << 100 << 0 << 100;
    QTest::newRow("40") << 40 << 80 << 50 << 190;
    QTest::newRow("65") << 65 << 0 << 170 << 170;
    QTest::newRow("70") << 70 << 0 << 180 << 0;
    QTest::newRow("80") << 80 << 255 << 220 << 0;
    QTest::newRow("200") << 200 << 255 << 0 << 0;
    QTest::newRow("255") << 255 << 255 << 255 << 255;
}

void TestThermalView::paletteKeyEntries()
{
    QFETCH(int, index);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    CThermalView view;
    QCOMPARE(view.m_red[index], red);
    QCOMPARE(view.m_green[index], green);
    QCOMPARE(view.m_blue[index], blue);
    QCOMPARE(view.PaletteColour(index), vx::Rgb(red, green, blue));
}

void TestThermalView::binValues_data()
{
    QTest::addColumn<int>("bin");
    QTest::addColumn<int>("value");
    QTest::newRow("0") << 0 << 50;
    QTest::newRow("99") << 99 << 149;
    QTest::newRow("100") << 100 << 150;
    QTest::newRow("101") << 101 << 152;
    QTest::newRow("255") << 255 << 460;
}

void TestThermalView::binValues()
{
    QFETCH(int, bin);
    QFETCH(int, value);
    CThermalView view;
    QCOMPARE(view.m_binValues[bin], value);
    QCOMPARE(view.m_pHistogram[bin].m_nValue, value);
    // a temperature finds its way back to its bin
    QCOMPARE(view.BinOf(value), bin);
}

void TestThermalView::frameOfFortiesFillsOneBin()
{
    CThermalView view;
    const QByteArray forties = Frame(1, [](int, int) { return quint8(40); });
    view.SetFrame(forties.constData(), forties.size());
    QCOMPARE(view.m_pHistogram[40].m_nCount, 4800);
    QCOMPARE(view.m_pHistogram[39].m_nCount, 0);
    QCOMPARE(view.m_nLargestBinCount, 4800);
    QCOMPARE(view.m_frameValues[4799], 40);
    QCOMPARE(view.CellAt(79, 59).m_nValue, 90);   // bin 40 stands for 90
    const QByteArray ramp = Frame(1, [](int c, int) { return quint8(c); });
    view.SetFrame(ramp.constData(), ramp.size());
    QCOMPARE(view.m_pHistogram[40].m_nCount, 60);
    QCOMPARE(view.m_nLargestBinCount, 60);
}

void TestThermalView::modesStoreFrameValues_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("cell");
    QTest::newRow("as received") << int(THERMAL_RAW) << 200 << 200 << 200;
    QTest::newRow("plus 50") << int(THERMAL_OFFSET) << 255 << 305 << 305;
    QTest::newRow("histogram, low bin") << int(THERMAL_HISTOGRAM) << 7 << 7 << 57;
    QTest::newRow("histogram, high bin") << int(THERMAL_HISTOGRAM) << 200 << 200 << 350;
}

void TestThermalView::modesStoreFrameValues()
{
    QFETCH(int, mode);
    QFETCH(int, byte);
    QFETCH(int, stored);
    QFETCH(int, cell);
    CThermalView view;
    view.SetMode(mode);
    const QByteArray frame = Frame(1, [byte](int, int) { return quint8(byte); });
    view.SetFrame(frame.constData(), frame.size());
    QCOMPARE(view.m_frameValues[123], stored);
    QCOMPARE(view.CellAt(43, 1).m_nValue, cell);
}

void TestThermalView::shortDatagramCountsMissingCellsAsZero()
{
    CThermalView view;
    const QByteArray full = Frame(1, [](int, int) { return quint8(9); });
    view.SetFrame(full.constData(), 6 + 100);
    QCOMPARE(view.m_frameValues[99], 9);
    QCOMPARE(view.m_frameValues[100], 0);
    QCOMPARE(view.m_pHistogram[0].m_nCount, 4700);
    view.SetFrame(full.constData(), 3);
    QCOMPARE(view.m_pHistogram[0].m_nCount, 4800);
}

void TestThermalView::layoutOfTheDefaultCellSize()
{
    CChart chart;
    CThermalView* view = MakeThermal(chart);
    QCOMPARE(view->m_rcGrid, (RECT{10, 28, 650, 508}));
    QCOMPARE(view->m_rcColourBar, (RECT{654, 28, 814, 540}));
    QCOMPARE(view->m_fBinStep, 2.0f);
    QCOMPARE(view->m_rcHoverText, (RECT{10, 508, 650, 588}));
    QCOMPARE(chart.m_rcTitle, (RECT{0, 0, 840, 28}));
    QCOMPARE(view->m_pHistogram[0].m_rect, (RECT{684, 538, 714, 540}));
    QCOMPARE(view->m_pHistogram[255].m_rect, (RECT{684, 28, 714, 30}));
    QCOMPARE(view->m_pHistogram[80].m_crColor, COLORREF(vx::Rgb(255, 220, 0)));
    QCOMPARE(view->CellAt(79, 59).m_rect, (RECT{642, 500, 650, 508}));
    QCOMPARE(view->CellAt(5, 3).m_nIndex, 245);
}

void TestThermalView::findCell_data()
{
    QTest::addColumn<QPoint>("at");   // chart coordinates
    QTest::addColumn<int>("column");  // -1: none
    QTest::addColumn<int>("row");
    QTest::newRow("top-left cell") << QPoint(14, 32) << 0 << 0;
    QTest::newRow("grid's top-left corner") << QPoint(10, 28) << 0 << 0;
    QTest::newRow("bottom-right cell") << QPoint(649, 507) << 79 << 59;
    QTest::newRow("top-right cell") << QPoint(649, 28) << 79 << 0;
    QTest::newRow("bottom-left cell") << QPoint(10, 507) << 0 << 59;
    QTest::newRow("vertical centre line") << QPoint(330, 100) << 40 << 9;
    QTest::newRow("horizontal centre line") << QPoint(100, 268) << 11 << 30;
    QTest::newRow("both centre lines") << QPoint(330, 268) << 40 << 30;
    QTest::newRow("right of the grid") << QPoint(650, 100) << -1 << -1;
    QTest::newRow("below the grid") << QPoint(100, 508) << -1 << -1;
    QTest::newRow("left of the grid") << QPoint(9, 100) << -1 << -1;
    QTest::newRow("above the grid") << QPoint(100, 27) << -1 << -1;
}

void TestThermalView::findCell()
{
    QFETCH(QPoint, at);
    QFETCH(int, column);
    QFETCH(int, row);
    CChart chart;
    CThermalView* view = MakeThermal(chart);
    const CThermalCell* cell = view->FindCell(at.x(), at.y());
    if (column < 0) {
        QVERIFY(!cell);
        return;
    }
    QVERIFY(cell);
    QCOMPARE(cell->m_nColumn, column);
    QCOMPARE(cell->m_nRow, row);
    QCOMPARE(cell->m_nIndex, row * 80 + column);
}

void TestThermalView::hoverCell_data()
{
    QTest::addColumn<int>("byte");     // every cell's byte; -1: no frame yet
    QTest::addColumn<QPoint>("at");    // chart coordinates
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bin");      // -1: none highlighted
    QTest::newRow("no frame yet") << -1 << QPoint(10 + 5 * 8 + 1, 28 + 3 * 8 + 1)
                                  << QStringLiteral("Cell (5, 3) T = 0, index: 245") << -1;
    QTest::newRow("byte 40") << 40 << QPoint(14, 32) << QStringLiteral("Cell (0, 0) T = 90, index: 0") << 40;
    QTest::newRow("byte 200") << 200 << QPoint(649, 507) << QStringLiteral("Cell (79, 59) T = 350, index: 4799")
                              << 200;
    QTest::newRow("byte 0") << 0 << QPoint(330, 268) << QStringLiteral("Cell (40, 30) T = 50, index: 2440") << 0;
    QTest::newRow("outside") << 40 << QPoint(650, 100) << QString() << -1;
}

void TestThermalView::hoverCell()
{
    QFETCH(int, byte);
    QFETCH(QPoint, at);
    QFETCH(QString, text);
    QFETCH(int, bin);
    CChart chart;
    CThermalView* view = MakeThermal(chart);
    if (byte >= 0) {
        const QByteArray frame = Frame(1, [byte](int, int) { return quint8(byte); });
        view->SetFrame(frame.constData(), frame.size());
    }
    view->HoverCell(kChartRect.left + at.x(), kChartRect.top + at.y());
    QCOMPARE(view->HoverText(), text);
    for (int i = 0; i < CThermalView::kBins; ++i)
        QCOMPARE(view->m_pHistogram[i].m_bHighlighted, i == bin);
    QCOMPARE(view->m_highlighted.size(), size_t(text.isEmpty() ? 0 : 1));
}

void TestThermalView::movingOverCellsLeavesOneHighlighted()
{
    CChart chart;
    CThermalView* view = MakeThermal(chart);
    for (const QPoint& p : {CellCentre(1, 1), CellCentre(2, 1), CellCentre(2, 1), CellCentre(70, 50)})
        view->HoverCell(p.x(), p.y());
    QCOMPARE(view->m_highlighted.size(), size_t(1));
    QCOMPARE(view->m_highlighted.front()->m_nIndex, 50 * 80 + 70);
    QVERIFY(view->CellAt(70, 50).m_bHighlighted);
    QVERIFY(!view->CellAt(1, 1).m_bHighlighted);
}

void TestThermalView::leavingClearsHoverAndHighlight()
{
    CChart chart;
    CThermalView* view = MakeThermal(chart);
    // a drag over the view is the canvas's, not a hover
    QVERIFY(!view->OnMouseMove(QPoint(14, 32), 0x0001));
    QVERIFY(view->HoverText().isEmpty());
    QVERIFY(view->OnMouseMove(QPoint(14, 32), 0));
    QVERIFY(!view->HoverText().isEmpty());
    // the same cell again changes nothing
    QVERIFY(!view->OnMouseMove(QPoint(15, 33), 0));
    view->OnMouseLeave();
    QVERIFY(view->HoverText().isEmpty());
    QVERIFY(view->m_highlighted.empty());
    QVERIFY(!view->CellAt(0, 0).m_bHighlighted);
}

void TestThermalView::frameIsDrawnWithPaletteColours()
{
    CChart chart;
    CThermalView* view = MakeThermal(chart);
    // a known pattern: each cell's byte from its column and row
    const auto byteAt = [](int c, int r) { return quint8((c * 3 + r * 7) % 256); };
    const QByteArray frame = Frame(1, byteAt);
    view->SetFrame(frame.constData(), frame.size());
    const QImage picture = ThermalViewOnCanvas(chart, QStringLiteral("thermal-pattern"));
    for (const QPoint& cell : {QPoint(0, 0), QPoint(79, 0), QPoint(0, 59), QPoint(79, 59), QPoint(40, 30),
                               QPoint(13, 44), QPoint(66, 7)}) {
        const QPoint at = CellCentre(cell.x(), cell.y());
        // every pixel of the cell, corners included
        for (const QPoint& d : {QPoint(0, 0), QPoint(-4, -4), QPoint(3, 3)})
            QCOMPARE(At(picture, at.x() + d.x(), at.y() + d.y()), view->PaletteColour(byteAt(cell.x(), cell.y())));
    }
    // the colour bar: bin i in palette colour i, from the bottom up
    for (int bin : {0, 40, 80, 200, 255}) {
        const RECT& r = view->m_pHistogram[bin].m_rect;
        QCOMPARE(At(picture, kChartRect.left + (r.left + r.right) / 2, kChartRect.top + r.top),
                 view->PaletteColour(bin));
    }
}

void TestThermalView::hoverIsDrawn()
{
    CChart chart;
    CThermalView* view = MakeThermal(chart);
    const QByteArray frame = Frame(1, [](int, int) { return quint8(40); });
    view->SetFrame(frame.constData(), frame.size());
    const QPoint centre = CellCentre(20, 10);
    const QImage before = ThermalViewOnCanvas(chart, QStringLiteral("thermal-before-hover"));
    const RECT& bin = view->m_pHistogram[40].m_rect;
    const QPoint marker(kChartRect.left + bin.left - 15, kChartRect.top + bin.top + 1);
    QCOMPARE(At(before, centre.x() - 4, centre.y() - 4), view->PaletteColour(40));
    QCOMPARE(At(before, marker.x(), marker.y()), COLORREF(0xF0F0F0));

    view->HoverCell(centre.x(), centre.y());
    const QImage after = ThermalViewOnCanvas(chart, QStringLiteral("thermal-hover"));
    // the cell's edge in the highlight colour, its inside and its neighbours as they were
    QCOMPARE(At(after, centre.x() - 4, centre.y() - 4), COLORREF(0x00FF00));
    QCOMPARE(At(after, centre.x() + 3, centre.y() + 3), COLORREF(0x00FF00));
    QCOMPARE(At(after, centre.x(), centre.y()), view->PaletteColour(40));
    QCOMPARE(At(after, centre.x() + 5, centre.y()), view->PaletteColour(40));
    // the bin of the cell's temperature is marked beside the colour bar
    QCOMPARE(At(after, marker.x(), marker.y()), COLORREF(0));
    // the hover text is written below the grid, where nothing was before
    const QRect hoverLine(kChartRect.left + 10, kChartRect.top + 508 + 6, 300, 14);
    int dark = 0;
    for (int y = hoverLine.top(); y <= hoverLine.bottom(); ++y)
        for (int x = hoverLine.left(); x <= hoverLine.right(); ++x) {
            QCOMPARE(At(before, x, y), COLORREF(0xF0F0F0));
            dark += qGray(after.pixel(x, y)) < 128 ? 1 : 0;
        }
    QVERIFY(dark > 50);
}

// The labels beside the colour bar, every 50 bins and at the top: a label that
// would run into the top one (450 beside 460) is left out; the others stay.
void TestThermalView::colourBarLabelsDoNotOverlap()
{
    CChart chart;
    CThermalView* view = MakeThermal(chart);
    const QImage picture = ThermalViewOnCanvas(chart, QStringLiteral("thermal-labels"));
    const int lineHeight = QFontMetrics(chartkit::Font(CFontSet::FONT_12)).height();
    const RECT& top = view->m_pHistogram[CThermalView::kBins - 1].m_rect;
    const int left = kChartRect.left + view->m_pHistogram[0].m_rect.right + 6;
    const auto inkInRows = [&](int from, int to) {
        int dark = 0;
        for (int y = kChartRect.top + from; y < kChartRect.top + to; ++y)
            for (int x = left; x < left + 40; ++x)
                dark += qGray(picture.pixel(x, y)) < 128 ? 1 : 0;
        return dark;
    };
    const int topLabel = top.top - 2;
    QVERIFY(inkInRows(topLabel, topLabel + lineHeight) > 10);
    // below the top label down to where the 450 label would end: nothing
    const int bottom450 = view->m_pHistogram[250].m_rect.bottom - 8 + lineHeight;
    QVERIFY(bottom450 > topLabel + lineHeight);
    QCOMPARE(inkInRows(topLabel + lineHeight, bottom450), 0);
    // the 350 label below is still there
    const int at350 = view->m_pHistogram[200].m_rect.bottom - 8;
    QVERIFY(inkInRows(at350, at350 + lineHeight) > 10);
}

void TestThermalView::kindIsRegistered()
{
    const ChartKindEntry* entry = FindChartKind(CHART_THERMAL);
    QVERIFY(entry);
    QCOMPARE(QString::fromLatin1(entry->paletteLabel), QStringLiteral("Thermal View"));
}

QTEST_MAIN(TestThermalView)
#include "tst_thermalview.moc"
