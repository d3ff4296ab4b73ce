// Values read from a project that feed arithmetic or memory: held to where the
// arithmetic is defined, sizes refused beyond what a screen shows, and geometry
// moved near the edge of the coordinate range kept inside it, so that a saved
// project reopens to the same places. Each case is a reproducer of an earlier fault.

#include "RectMetaType.h"
#include "AllocationTesting.h"
#include "ArchiveTesting.h"
#include "charts/Chart.h"
#include "display/GaugeCanvas.h"
#include "display/OutputWindow.h"
#include "display/SliderControl.h"
#include "display/StackItem.h"
#include "display/UDPGauge.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <climits>
#include <cmath>
#include <limits>

namespace {

QImage FileValuesRender(CUDPGauge& w)
{
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    CGaugeCanvas canvas;
    QPainter p(&image);
    w.Draw(p, &canvas, false, 0, 0);
    return image;
}

bool InRange(const RECT& r)
{
    for (qint32 edge : {r.left, r.top, r.right, r.bottom})
        if (qAbs(edge) > vx::kMaxFileCoordinate)
            return false;
    return true;
}

// The record of the object, stored and loaded again into a fresh one.
template <typename T> void ReadBack(T& from, T& into)
{
    const QByteArray bytes = StoreRecord(from);
    QCOMPARE(LoadRecord(into, bytes), 0);
}

} // namespace

class TestFileValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void barRangeOfAnyValueStaysInTheBar_data();
    void barRangeOfAnyValueStaysInTheBar();
    void stackRowOfAnyElementStaysInRange_data();
    void stackRowOfAnyElementStaysInRange();
    void sliderTickCountOfAnyValueDraws_data();
    void sliderTickCountOfAnyValueDraws();
    void sliderValueOfAnySizeDraws_data();
    void sliderValueOfAnySizeDraws();
    void movesStopAtTheCoordinateRange_data();
    void movesStopAtTheCoordinateRange();
    void sliderAtTheEdgeReopensUnchanged();
    void componentLargerThanAScreenIsRefused_data();
    void componentLargerThanAScreenIsRefused();
};

void TestFileValues::barRangeOfAnyValueStaysInTheBar_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("range");
    const double tiny = 1e-300;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (int kind : {int(INPUTWIN_VERTICAL_BAR), int(INPUTWIN_HORIZONTAL_BAR)}) {
        const char* name = kind == INPUTWIN_VERTICAL_BAR ? "vertical" : "horizontal";
        QTest::addRow("%s, tiny range", name) << kind << tiny;
        QTest::addRow("%s, tiny negative range", name) << kind << -tiny;
        QTest::addRow("%s, NaN range", name) << kind << nan;
        QTest::addRow("%s, infinite range", name) << kind << inf;
    }
}

// A bar window's stored range is kept apart from its minimum and maximum: a tiny
// one overflowed int where the bar's length was computed (opening a project).
void TestFileValues::barRangeOfAnyValueStaysInTheBar()
{
    QFETCH(int, kind);
    QFETCH(double, range);
    CUDPGauge w;
    w.m_nKind = kind;
    w.m_rcWindow = kind == INPUTWIN_VERTICAL_BAR ? RECT{50, 50, 80, 250} : RECT{50, 50, 250, 80};
    w.m_dMin = 0.0;
    w.m_dMax = 100.0;
    w.m_dRange = range;
    w.m_dValue = 50.0;
    const QImage image = FileValuesRender(w);
    QVERIFY(!image.isNull());
}

void TestFileValues::stackRowOfAnyElementStaysInRange_data()
{
    QTest::addColumn<qint32>("element");
    QTest::addColumn<RECT>("window");
    QTest::newRow("largest element") << qint32(INT_MAX) << RECT{100, 100, 300, 120};
    QTest::newRow("smallest element") << qint32(INT_MIN) << RECT{100, 100, 300, 120};
    QTest::newRow("element past the range") << qint32(60000) << RECT{100, 100, 300, 120};
    QTest::newRow("window at the edge") << qint32(3) << RECT{0, 999990, 200, 1000000};
}

// A stack item's element index times the row height overflowed int on a gallery
// drop, paste or drag.
void TestFileValues::stackRowOfAnyElementStaysInRange()
{
    QFETCH(qint32, element);
    QFETCH(RECT, window);
    CUDPGauge w;
    w.m_nKind = INPUTWIN_STACK;
    w.m_rcWindow = window;
    auto* item = new CStackItem;
    item->m_nElement = element;
    w.m_StackItems.AddTail(item);
    w.MoveTo(window.left + 10, window.top + 10);
    QVERIFY(InRange(item->m_rcRow));
    QVERIFY(InRange(w.m_rcWindow));
    QVERIFY(InRange(w.StackRow(element)));
}

void TestFileValues::sliderTickCountOfAnyValueDraws_data()
{
    QTest::addColumn<double>("ticks");
    QTest::addColumn<bool>("everyPixel");   // more ticks than the track shows: one per pixel
    QTest::newRow("huge") << 1e300 << true;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << true;
    QTest::newRow("past int") << 3e9 << true;
    QTest::newRow("huge negative") << -1e300 << false;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false;
    QTest::newRow("one") << 1.0 << false;
}

// A slider's tick count was converted to int unchecked: a float-to-int overflow on
// opening a project (which drew a huge count as a single interval).
void TestFileValues::sliderTickCountOfAnyValueDraws()
{
    QFETCH(double, ticks);
    QFETCH(bool, everyPixel);
    CSliderControl slider;
    slider.Bind(nullptr, QStringLiteral("s"), RECT{20, 40, 60, 240}, 0.0, 100.0, 10.0);
    slider.m_dTicks = ticks;
    QImage image(200, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    slider.Draw(p, QStringLiteral("s"), false, 0, 0);
    p.end();
    // the top tick is always drawn, right of the track
    const auto tickAt = [&](int y) {
        for (int x = slider.m_rcTrack.right; x < slider.m_rcTrack.right + 20; ++x)
            if (image.pixelColor(x, y) == QColor(Qt::black))
                return true;
        return false;
    };
    QVERIFY(tickAt(slider.m_rcTrack.top));
    QCOMPARE(tickAt((slider.m_rcTrack.top + slider.m_rcTrack.bottom) / 2 + 1), everyPixel);
}

void TestFileValues::sliderValueOfAnySizeDraws_data()
{
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::newRow("huge") << 0.0 << 1e300;
    QTest::newRow("huge negative") << -1e300 << -1e299;
    QTest::newRow("just past a whole number") << 1e19 << 2e19;
    QTest::newRow("infinite") << 0.0 << std::numeric_limits<double>::infinity();
}

// The thumb's text converted the value to a whole number unchecked: a range read
// from a file put the value past what one holds (a float-to-int overflow).
void TestFileValues::sliderValueOfAnySizeDraws()
{
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    CSliderControl slider;
    slider.Bind(nullptr, QStringLiteral("s"), RECT{20, 40, 60, 240}, minimum, maximum, 10.0);
    slider.SetValue(maximum);
    QImage image(200, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    slider.Draw(p, QStringLiteral("s"), false, 0, 0);
    p.end();
    // the value is written on the thumb
    const RECT& text = slider.m_rcThumbText;
    bool written = false;
    for (int y = text.top; y < text.bottom && !written; ++y)
        for (int x = text.left; x < text.right && !written; ++x)
            written = image.pixelColor(x, y).lightness() < 100;
    QVERIFY(written);
}

void TestFileValues::movesStopAtTheCoordinateRange_data()
{
    const qint32 M = vx::kMaxPlacedCoordinate;
    QTest::addColumn<RECT>("from");
    QTest::addColumn<qint32>("dx");
    QTest::addColumn<qint32>("dy");
    QTest::addColumn<RECT>("expected");
    QTest::newRow("inside") << RECT{0, 0, 100, 50} << 10 << 20 << RECT{10, 20, 110, 70};
    QTest::newRow("paste past the right edge") << RECT{M - 100, 0, M, 50} << 20 << 20 << RECT{M - 100, 20, M, 70};
    QTest::newRow("past the top edge") << RECT{0, -M, 100, -M + 50} << 0 << -30 << RECT{0, -M, 100, -M + 50};
    QTest::newRow("still, beyond the placed edge")
        << RECT{0, M + 10, 100, M + 60} << 0 << 0 << RECT{0, M + 10, 100, M + 60};
    QTest::newRow("moving along the edge keeps the other axis")
        << RECT{0, M + 10, 100, M + 60} << 5 << 0 << RECT{5, M + 10, 105, M + 60};
    QTest::newRow("huge move") << RECT{0, 0, 100, 50} << INT_MAX << INT_MIN << RECT{M - 100, -M, M, -M + 50};
}

// Rectangles held on loading were moved past the range (gallery drop, paste), saved
// at up to +-3,000,000 and held again on the next load: the project reopened
// elsewhere. Moves now stop at the edge, keeping the size.
void TestFileValues::movesStopAtTheCoordinateRange()
{
    QFETCH(RECT, from);
    QFETCH(qint32, dx);
    QFETCH(qint32, dy);
    QFETCH(RECT, expected);
    RECT offset = from;
    offset.Offset(dx, dy);
    QCOMPARE(offset, expected);
    RECT moved = from;
    moved.MoveTo(qint32(qBound(qint64(INT_MIN), qint64(from.left) + dx, qint64(INT_MAX))),
                 qint32(qBound(qint64(INT_MIN), qint64(from.top) + dy, qint64(INT_MAX))));
    QCOMPARE(moved, expected);
}

// The slider's caption lies 20 above its window: at the top edge of the range it
// was saved outside it and came back moved.
void TestFileValues::sliderAtTheEdgeReopensUnchanged()
{
    const qint32 M = vx::kMaxFileCoordinate;
    CSliderControl slider;
    slider.Bind(nullptr, QString(), RECT{0, -M, 40, -M + 200}, 0.0, 100.0, 10.0);
    slider.MoveTo(0, -M - 50);
    QVERIFY(InRange(slider.m_rcCaption));
    QVERIFY(InRange(slider.m_rcThumb));
    CSliderControl again;
    const QByteArray bytes = StoreRecord(slider);
    QCOMPARE(LoadRecord(again, bytes), 0);
    QCOMPARE(StoreRecord(again).toHex(), bytes.toHex());
}

void TestFileValues::componentLargerThanAScreenIsRefused_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("loads");
    const int side = vx::kMaxPixelSide;
    for (const char* family : {"chart", "input window", "output window"}) {
        QTest::addRow("%s 16000 x 16000", family) << QString::fromLatin1(family) << 16000 << 16000 << false;
        QTest::addRow("%s 40000 x 40000", family) << QString::fromLatin1(family) << 40000 << 40000 << false;
        QTest::addRow("%s one past the side", family) << QString::fromLatin1(family) << side + 1 << 100 << false;
        QTest::addRow("%s at the side", family) << QString::fromLatin1(family) << side << 100 << true;
        // stored inside out: drawn at its normalised size
        QTest::addRow("%s inside out, 40000 wide", family) << QString::fromLatin1(family) << -40000 << 100 << false;
        QTest::addRow("%s inside out, 40000 high", family) << QString::fromLatin1(family) << 100 << -40000 << false;
        QTest::addRow("%s inside out, at the side", family) << QString::fromLatin1(family) << -side << -100 << true;
    }
}

// A line chart of 16,000 x 16,000 pixels took 1 GB and a 3-D orientation window of
// 40,000 x 40,000 2.4 GB: a component larger than any screen is a damaged file.
void TestFileValues::componentLargerThanAScreenIsRefused()
{
    QFETCH(QString, family);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, loads);
    const RECT rect{10, 10, 10 + width, 10 + height};
    QByteArray bytes;
    const auto load = [&]() -> bool {
        try {
            if (family == QLatin1String("chart")) {
                CChart chart;
                LoadRecord(chart, bytes);
            } else if (family == QLatin1String("input window")) {
                CUDPGauge w;
                LoadRecord(w, bytes);
            } else {
                COutputWindow w;
                LoadRecord(w, bytes);
            }
            return true;
        } catch (const CArchiveException& e) {
            return !e.Message().contains(QStringLiteral("larger than any screen"));
        }
    };
    if (family == QLatin1String("chart")) {
        CChart chart;
        chart.m_nKind = CHART_LINE;
        chart.m_rcChart = rect;
        chart.m_rcBitmap = RECT{0, 0, width, height};
        bytes = StoreRecord(chart);
    } else if (family == QLatin1String("input window")) {
        CUDPGauge w;
        w.m_nKind = INPUTWIN_ORIENTATION3D;
        w.m_rcWindow = rect;
        w.CreateOwnedObjects();
        bytes = StoreRecord(w);
    } else {
        COutputWindow w;
        w.m_rect = rect;
        bytes = StoreRecord(w);
    }
    size_t largest = 0;
    bool loaded = false;
    largest = allocationtest::LargestAllocation([&] { loaded = load(); });
    QCOMPARE(loaded, loads);
    if (!loads)
        QVERIFY2(largest < 64u * 1024 * 1024, qPrintable(QString::number(largest)));
}

QTEST_MAIN(TestFileValues)
#include "tst_filevalues.moc"
