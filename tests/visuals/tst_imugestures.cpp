// The IMU gesture view: its record pinned byte by byte, its copy, and its picture
// (bars, bands, markers, zero lines, the gesture box) checked at computed places.
// VISTREL_CHART_PICTURES=<dir> keeps the pictures.

#include "ArchiveTesting.h"
#include "ByteBuilder.h"
#include "ChartTesting.h"
#include "ClockScope.h"
#include "PixelTesting.h"
#include "charts/Chart.h"
#include "charts/ChartKinds.h"
#include "visuals/ChartIMUGestures.h"

#include <QDir>
#include <QPainter>
#include <QtTest>

using namespace charttest;

namespace {

// Red, green and blue are equal here, so the grey reads the same in COLORREF and QColor order, and
// a pixel of this colour means nothing was painted there.
constexpr COLORREF kCanvas = 0xC8C8C8;
// The border lets a test see paint that strays outside the chart, and every sampled chart position
// has to be shifted by it.
constexpr int kMargin = 40;

// The parts of a record that single tests vary. Left at its defaults it gives the clean record
// that stored bytes are compared with.
struct GestureBytes
{
    // One length per sensor group, in the order accelerometer, gyroscope, magnetometer. Each group
    // has three windows, so 5 sizes window 0 and 9 sizes window 8.
    qint32 lengths[3] = {5, 7, 9};
    qint32 reservedInt = 3;
    COLORREF reservedFill = 0;   // what the reserved blocks hold (0 as written)
    // Minimum and maximum per group. The gyroscope pair is lopsided on purpose of its span: 30 -
    // (-90) = 120, which a mix-up of sign or order would not give.
    float ranges[3][2] = {{-20.0f, 20.0f}, {-90.0f, 30.0f}, {-180.0f, 180.0f}};
};

// Gives the range text as the record stores it, so -180 becomes "-180.00".
QString Fixed2(float v)
{
    return QString::asprintf("%0.2f", double(v));
}

// A gesture record with every stored field off its default.
ByteBuilder Record(const GestureBytes& g = {})
{
    ByteBuilder b;
    b.i32(g.lengths[0]).i32(g.lengths[1]).i32(g.lengths[2]).i32(g.reservedInt);
    // The reserved block runs from here through the strings: six integers, ten doubles, one
    // integer, ten flags and ten strings. A fill of 7 becomes 7, 7.0, true and "x", so each type
    // carries something other than zero.
    for (int i = 0; i < 6; ++i)
        b.i32(qint32(g.reservedFill));
    for (int i = 0; i < 10; ++i)
        b.f64(double(g.reservedFill));
    b.i32(qint32(g.reservedFill));
    for (int i = 0; i < 10; ++i)
        b.b(g.reservedFill != 0);
    for (int i = 0; i < 10; ++i)
        b.str(g.reservedFill ? QStringLiteral("x") : QString());
    b.f32(1.5f).i32(480).i32(4).i32(-30).i32(CChartIMUGestures::ModeLearn);   // zoom, width, title offset, mode
    const char* names[3] = {"Acc", "Gyr", "Mag"};
    // The colours are stored as floats. The largest, 0xFF0000 = 16711680, is below 2^24, so the
    // conversion loses nothing and an exact comparison holds.
    const float colours[3] = {float(0x0000FF), float(0x00FF00), float(0xFF0000)};
    for (int g2 = 0; g2 < 3; ++g2) {
        const float lo = g.ranges[g2][0], hi = g.ranges[g2][1];
        // The span and both texts are stored beside the limits they derive from, so they are
        // computed here to agree with whatever range a test sets.
        b.f32(lo).f32(hi).f32(hi - lo).str(Fixed2(lo)).str(Fixed2(hi)).f32(colours[g2]);
        b.str(QString::fromLatin1(names[g2]));
    }
    b.f64(750.0).b(false).i32(0);                          // hold-off, magnetometer y and z, reserved
    // Nine different values, 11 to 19, so an index read from the wrong slot shows up: element 3
    // must come back as 14.
    for (int e = 0; e < 9; ++e)
        b.i32(11 + e);                                     // element indices
    b.i32(21).i32(22).i32(31).i32(32).i32(33).i32(34);     // sources, templates
    b.i32(480).i32(4).i32(-30);                            // width and title offset again
    // The view rectangle is a square whose side is the stored width, not the chart's height.
    b.i32(0).i32(0).i32(480).i32(480);                     // view rectangle
    return b;
}

// The chart as the canvas draws it: the cached picture, then what moves, on a grey
// canvas with a margin around the chart.
QImage IMUGesturesOnCanvas(CChart& chart, const QString& name)
{
    QImage canvas(chart.m_rcChart.Width() + 2 * kMargin, chart.m_rcChart.Height() + 2 * kMargin, QImage::Format_RGB32);
    canvas.fill(vx::ToQColor(kCanvas));
    QPainter p(&canvas);
    // Moves the chart's top left corner to (kMargin, kMargin) wherever its rectangle lies, so
    // chart point (x, y) is found at canvas (kMargin + x, kMargin + y).
    const int dx = kMargin - chart.m_rcChart.left, dy = kMargin - chart.m_rcChart.top;
    chart.DrawStaticOn(p, dx, dy);
    chart.DrawDynamicOn(p, dx, dy);
    p.end();
    // With the variable unset the string is empty and no file is written. The result of saving is
    // not checked, so a folder that cannot be written does not fail a test.
    const QString dir = qEnvironmentVariable("VISTREL_CHART_PICTURES");
    if (!dir.isEmpty())
        canvas.save(QDir(dir).filePath(name + QStringLiteral(".png")));
    return canvas;
}

// A gesture chart 512 x 400 as the palette makes it, with one-sample windows.
CChartIMUGestures* MakeGestures(CChart& chart)
{
    const RECT rc{0, 0, 512, 400};
    // The kind is set before the helper is created and before the chart gets its view.
    chart.SetKind(CHART_IMUGESTURES);
    auto* imu = static_cast<CChartIMUGestures*>(chart.CreateIMUGestures(rc));
    chart.Create(StandInView(), nullptr, rc);
    // With one sample per window the smoothed value is simply the latest sample, which lets the
    // tests compute marker positions and trigger a swing with two samples.
    imu->SetWindowLengths(1, 1, 1);
    return imu;
}

} // namespace

class TestIMUGestures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // a machine that has been up a while, past the first hold-off
        m_clock = std::make_unique<vx::ManualClock>(qint64(1000000) * 1000000);
        // The clock is installed as a raw pointer, so the object behind it must live until another
        // clock or null replaces it. Its start is in nanoseconds: 10^12 ns is 1000 seconds.
        vx::SetClock(m_clock.get());
    }
    // Uninstalls the clock before the next init() replaces, and so destroys, the object it points
    // to.
    void cleanup() { vx::SetClock(nullptr); }
    void recordReadsEveryField();
    void recordRoundTripIsByteExact();
    void reservedItemsAreDroppedAndWrittenAsZeros();
    void truncatedRecordThrows();
    // Qt Test runs a slot ending in _data first and then calls the slot of the same name once per
    // row, so the two names must stay in step.
    void damagedWindowLengthIsRefused_data();
    void damagedWindowLengthIsRefused();
    void newHelperRecordReadsBack();
    void windowLengthsAndZeroSpanNeverDivideByZero_data();
    void windowLengthsAndZeroSpanNeverDivideByZero();
    void copyCarriesSettingsAndResetsGestureState();
    void layoutPlacesModeBox();
    void barGeometry_data();
    void barGeometry();
    void barsStayBetweenTheirEnds();
    void flingDrawsGestureBox();
    void holdOffEndsAcrossTheTickWrap();
    void hiddenMagnetometerAxesDrawOneBar();
    void kindIsRegisteredAndStored();

private:
    std::unique_ptr<vx::ManualClock> m_clock;
};

void TestIMUGestures::recordReadsEveryField()
{
    CChartIMUGestures imu;
    QCOMPARE(LoadRecord(imu, Record()), 0);
    QCOMPARE(imu.m_nWindowLengths[0], 5);
    QCOMPARE(imu.m_nWindowLengths[2], 9);
    // The lengths must also size the sample windows, not just fill the fields; the first and last
    // windows stand for the outer groups.
    QCOMPARE(imu.m_windows[0].Capacity(), 5);
    QCOMPARE(imu.m_windows[8].Capacity(), 9);
    QCOMPARE(imu.m_fZoom, 1.5f);
    QCOMPARE(imu.m_nViewWidth, 480);
    QCOMPARE(imu.m_nTitleOffsetY, -30);
    QCOMPARE(imu.m_nMode, qint32(CChartIMUGestures::ModeLearn));
    QCOMPARE(imu.m_fRangeMin[1], -90.0f);
    QCOMPARE(imu.m_fRangeMax[1], 30.0f);
    QCOMPARE(imu.m_fSpan[1], 120.0f);
    QCOMPARE(imu.m_strMinText[2], QStringLiteral("-180.00"));
    QCOMPARE(imu.m_strGroupNames[1], QStringLiteral("Gyr"));
    QCOMPARE(imu.m_fMarkerColour[2], float(0xFF0000));
    QCOMPARE(imu.m_dHoldOff, 750.0);
    QVERIFY(!imu.m_bMagYZShown);
    QCOMPARE(imu.m_nElements[0], 11);
    QCOMPARE(imu.m_nElements[8], 19);
    QCOMPARE(imu.m_nSourceId, 21);
    QCOMPARE(imu.m_nPositionSourceId, 22);
    QCOMPARE(imu.m_nTemplateIds[0], 31);
    QCOMPARE(imu.m_nTemplateIds[2], 33);
    QCOMPARE(imu.m_nPositionTemplateId, 34);
    QCOMPARE(imu.m_rcView, (RECT{0, 0, 480, 480}));
}

void TestIMUGestures::recordRoundTripIsByteExact()
{
    CChartIMUGestures imu;
    LoadRecord(imu, Record());
    // Comparing whole records catches a field written in another order or width than it was read,
    // which comparing fields alone would miss.
    QCOMPARE(StoreRecord(imu), Record().data());
}

void TestIMUGestures::reservedItemsAreDroppedAndWrittenAsZeros()
{
    GestureBytes dirty;
    dirty.reservedFill = 7;
    CChartIMUGestures imu;
    // The filled strings take more bytes than empty ones, so loading has to parse the reserved
    // items; skipping a fixed number of bytes would misplace everything after them.
    QCOMPARE(LoadRecord(imu, Record(dirty)), 0);
    QCOMPARE(StoreRecord(imu), Record().data());
}

void TestIMUGestures::truncatedRecordThrows()
{
    const QByteArray full = Record();
    QCOMPARE(FirstCutThatLoads(full, [](const QByteArray& bytes) {
                 // A new helper for each cut keeps a partly loaded one from influencing the next
                 // attempt.
                 CChartIMUGestures imu;
                 LoadRecord(imu, bytes);
             }),
             qint64(-1));
}

void TestIMUGestures::damagedWindowLengthIsRefused_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<qint32>("length");
    QTest::newRow("accelerometer 0") << 0 << 0;
    QTest::newRow("gyroscope negative") << 1 << -5;
    // This fits in a qint32 and is positive, so only an upper limit can refuse it.
    QTest::newRow("magnetometer two billion") << 2 << 2000000000;
}

void TestIMUGestures::damagedWindowLengthIsRefused()
{
    QFETCH(int, group);
    QFETCH(qint32, length);
    GestureBytes g;
    g.lengths[group] = length;
    CChartIMUGestures imu;
    // A bad length in a record is an error, while the same kind of value given to SetWindowLengths
    // is raised to at least 1. Only one group is damaged, so the other two cannot be the cause.
    QVERIFY_THROWS_EXCEPTION(CArchiveException, LoadRecord(imu, Record(g)));
}

void TestIMUGestures::newHelperRecordReadsBack()
{
    CChartIMUGestures made;
    made.SetWindowLengths(25, 25, 25);
    const QByteArray bytes = StoreRecord(made);
    CChartIMUGestures read;
    QCOMPARE(LoadRecord(read, bytes), 0);
    QCOMPARE(StoreRecord(read), bytes);
    // A new helper holds 3 here, the same number the hand-built record uses for its reserved
    // integer.
    QCOMPARE(read.m_nReservedA, 3);
    QCOMPARE(read.m_strMaxText[0], QStringLiteral("40.00"));
}

void TestIMUGestures::windowLengthsAndZeroSpanNeverDivideByZero_data()
{
    QTest::addColumn<qint32>("length");
    QTest::addColumn<float>("minimum");
    QTest::addColumn<float>("maximum");
    QTest::newRow("length 0") << 0 << -40.0f << 40.0f;
    QTest::newRow("length -3") << -3 << -40.0f << 40.0f;
    // Equal limits make the divisor of the bar position zero; the next row makes it negative.
    QTest::newRow("span 0") << 10 << 5.0f << 5.0f;
    QTest::newRow("reversed") << 10 << 40.0f << -40.0f;
}

void TestIMUGestures::windowLengthsAndZeroSpanNeverDivideByZero()
{
    QFETCH(qint32, length);
    QFETCH(float, minimum);
    QFETCH(float, maximum);
    CChart chart;
    CChartIMUGestures* imu = MakeGestures(chart);
    imu->m_fRangeMin[0] = minimum;
    imu->m_fRangeMax[0] = maximum;
    imu->SetWindowLengths(length, length, length);
    QVERIFY(imu->m_nWindowLengths[0] >= 1);
    QCOMPARE(imu->m_windows[0].Capacity(), imu->m_nWindowLengths[0]);
    imu->AddAccelSample(3.0f, 1.0f, 2.0f);
    // In the rows with a ten-sample window only one sample is present, and dividing by the
    // capacity would give 0.3 instead of 3.
    QCOMPARE(imu->Smoothed(0), 3.0f);
    QVERIFY(std::isfinite(imu->BarY(0, 3.0, 400)));
    // drawing such a group ends normally
    const QImage picture = IMUGesturesOnCanvas(chart, QStringLiteral("gestures-degenerate"));
    QVERIFY(!picture.isNull());
}

void TestIMUGestures::copyCarriesSettingsAndResetsGestureState()
{
    CChart source;
    CChartIMUGestures* from = MakeGestures(source);
    LoadRecord(*from, Record());
    // Puts a sample into the source's window, so the empty window expected in the copy shows that
    // samples stay behind while the capacity is carried over.
    from->AddAccelSample(-20.0f, 0.0f, 0.0f);
    QVERIFY(from->m_bNegativeSwing || from->m_nMode != CChartIMUGestures::ModeRecognize);

    CChart copy;
    copy.SetKind(CHART_IMUGESTURES);
    copy.Create(StandInView(), nullptr, RECT{0, 0, 512, 400});
    copy.CopySettings(true, source);
    auto* to = copy.HelperAs<CChartIMUGestures>();
    QVERIFY(to);
    QCOMPARE(to->m_nSourceId, 21);
    QCOMPARE(to->m_nTemplateIds[1], 32);
    QCOMPARE(to->m_nElements[3], 14);
    QCOMPARE(to->m_nMode, qint32(CChartIMUGestures::ModeLearn));
    QCOMPARE(to->m_fRangeMin[2], -180.0f);
    QCOMPARE(to->m_windows[0].Capacity(), 5);
    QCOMPARE(to->m_windows[0].Count(), 0);
    QCOMPARE(to->m_dLastGestureTime, 0.0);
    QVERIFY(!to->m_bNegativeSwing);
}

void TestIMUGestures::layoutPlacesModeBox()
{
    CChart chart;
    CChartIMUGestures* imu = MakeGestures(chart);
    QCOMPARE(imu->m_nViewWidth, 512);
    QCOMPARE(imu->m_rcView, (RECT{0, 0, 512, 512}));
    QCOMPARE(imu->m_rcModeBox, (RECT{10, 160, 110, 266}));
    // The buttons sit 4 inside the box, are 30 high and start 34 apart, at 164, 198 and 232. The
    // last ends at 262, which leaves the same 4 above the box's bottom.
    QCOMPARE(imu->m_rcModeButtons[0], (RECT{14, 164, 106, 194}));
    QCOMPARE(imu->m_rcModeButtons[1], (RECT{14, 198, 106, 228}));
    QCOMPARE(imu->m_rcModeButtons[2], (RECT{14, 232, 106, 262}));
}

void TestIMUGestures::barGeometry_data()
{
    // chart 400 high: baseline 360, bar height 320; the accelerometer spans -40..40,
    // the gyroscope -60..60 and the magnetometer -360..0 (zero at the top)
    QTest::addColumn<int>("x");
    // A value v lies at 360 - (v - min) / span x 320. The bars of a group start 26 apart and the
    // groups 100 apart; adding 8 samples a column inside the bar.
    QTest::addColumn<int>("y");
    QTest::addColumn<COLORREF>("colour");
    // accelerometer x: samples -20 then 20 -> band 280..120, marker at 120
    QTest::newRow("ax marker") << 150 + 8 << 119 << COLORREF(0x0000FF);
    QTest::newRow("ax band below the marker") << 150 + 8 << 250 << COLORREF(0xEAEAEA);
    QTest::newRow("ax zero line") << 150 + 8 << 200 << COLORREF(0);
    QTest::newRow("ax below the band") << 150 + 8 << 300 << kCanvas;
    QTest::newRow("ax bottom end") << 150 + 8 << 360 << COLORREF(0);
    QTest::newRow("ax top end") << 150 + 8 << 40 << COLORREF(0);
    // accelerometer y: 10 both times -> marker at 160, no band
    QTest::newRow("ay marker") << 176 + 8 << 160 << COLORREF(0x0000FF);
    QTest::newRow("ay no band") << 176 + 8 << 180 << kCanvas;
    // gyroscope x: 30 -> 360 - 90/120 x 320 = 120
    QTest::newRow("gx marker") << 250 + 8 << 121 << COLORREF(0xFF0000);
    QTest::newRow("gx zero line") << 250 + 8 << 200 << COLORREF(0);
    // magnetometer z: -180 -> 200; its zero line is the top end
    QTest::newRow("mz marker") << 402 + 8 << 200 << COLORREF(0x00FF00);
    QTest::newRow("mz zero line") << 402 + 8 << 40 << COLORREF(0);
    // Column 170 lies between the first two accelerometer bars, at the height of their zero lines,
    // so those lines must not run across the gap.
    QTest::newRow("between bars") << 150 + 20 << 200 << kCanvas;
}

void TestIMUGestures::barGeometry()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(COLORREF, colour);
    CChart chart;
    CChartIMUGestures* imu = MakeGestures(chart);
    imu->m_nMode = CChartIMUGestures::ModeNormal;
    imu->AddAccelSample(-20.0f, 10.0f, 0.0f);
    // The window now holds only 20, yet the band must still reach down to the earlier -20: the
    // extremes outlast the window.
    imu->AddAccelSample(20.0f, 10.0f, 0.0f);
    imu->AddGyroSample(30.0f, 0.0f, 0.0f);
    imu->AddMagSample(-90.0f, -90.0f, -180.0f);
    const QImage picture = IMUGesturesOnCanvas(chart, QStringLiteral("gestures-bars"));
    QCOMPARE(At(picture, kMargin + x, kMargin + y), colour);
}

// Values far past the range drew the marker and band above the top end and below
// the bottom one, over the range texts and group names. They stop at the ends.
void TestIMUGestures::barsStayBetweenTheirEnds()
{
    CChart chart;
    CChartIMUGestures* imu = MakeGestures(chart);
    imu->m_nMode = CChartIMUGestures::ModeNormal;
    // Without a limit these would land at 360 - 140/80 x 320 = -200 and 360 + 60/80 x 320 = 600,
    // both off the canvas. Finding the marker at the ends is therefore what proves the clamping.
    imu->AddAccelSample(100.0f, -100.0f, 0.0f);
    const QImage picture = IMUGesturesOnCanvas(chart, QStringLiteral("gestures-beyond"));
    const QColor marker = vx::ToQColor(0x0000FF);
    // Counts marker-coloured rows in one column, in chart coordinates, with `to` excluded. `from`
    // may go down to -kMargin, the canvas's top row.
    const auto markerRows = [&](int x, int from, int to) {
        int n = 0;
        for (int y = from; y < to; ++y)
            n += QColor(picture.pixel(kMargin + x, kMargin + y)) == marker ? 1 : 0;
        return n;
    };
    // ax past the top end (40), ay past the bottom end (360)
    QCOMPARE(markerRows(150 + 8, -kMargin, 39), 0);
    QVERIFY(markerRows(150 + 8, 39, 46) > 0);
    QCOMPARE(markerRows(176 + 8, 362, 400 + kMargin), 0);
    QVERIFY(markerRows(176 + 8, 354, 362) > 0);
}

void TestIMUGestures::flingDrawsGestureBox()
{
    CChart chart;
    CChartIMUGestures* imu = MakeGestures(chart);
    const QImage before = IMUGesturesOnCanvas(chart, QStringLiteral("gestures-rest"));
    // the box (8, 266, 100 x 30) is not filled before a gesture
    QCOMPARE(At(before, kMargin + 9, kMargin + 267), kCanvas);
    // Takes the change left from setting up the chart, so that the one expected below comes from
    // the samples.
    QVERIFY(chart.TakeChanged());
    imu->AddAccelSample(-9.0f, 0.0f, 0.0f);
    // The order of the swing names the gesture: negative then positive is left, positive then
    // negative is right.
    imu->AddAccelSample(9.0f, 0.0f, 0.0f);
    QCOMPARE(imu->m_strGesture, QStringLiteral("Fling Left"));
    QVERIFY(chart.TakeChanged());
    const QImage after = IMUGesturesOnCanvas(chart, QStringLiteral("gestures-fling-left"));
    QCOMPARE(At(after, kMargin + 9, kMargin + 267), COLORREF(0x66FFFF));
    QCOMPARE(At(after, kMargin + 106, kMargin + 294), COLORREF(0x66FFFF));
    // The box ends at x = 108, so this pixel just beyond it must stay canvas.
    QCOMPARE(At(after, kMargin + 109, kMargin + 267), kCanvas);
}

void TestIMUGestures::holdOffEndsAcrossTheTickWrap()
{
    // a gesture 100 ms before the 32-bit millisecond tick wraps
    vx::ManualClock clock((qint64(1) << 32) * 1000000 - qint64(100) * 1000000);
    vx::SetClock(&clock);
    CChart chart;
    CChartIMUGestures* imu = MakeGestures(chart);
    imu->AddAccelSample(-9.0f, 0.0f, 0.0f);
    imu->AddAccelSample(9.0f, 0.0f, 0.0f);
    QCOMPARE(imu->m_strGesture, QStringLiteral("Fling Left"));
    QCOMPARE(imu->m_crGesture, COLORREF(0x66FFFF));

    // within the hold-off, past the wrap: nothing new
    clock.AdvanceMs(300);
    // The tick now reads 200 after starting at 2^32 - 100. Only a difference taken modulo 2^32
    // gives the true 300 ms; a plain comparison would see time running backwards.
    imu->AddAccelSample(-9.0f, 0.0f, 0.0f);
    QCOMPARE(imu->m_strGesture, QStringLiteral("Fling Left"));
    QCOMPARE(imu->m_crGesture, COLORREF(0x66FFFF));

    // the hold-off has passed: the box goes white and the next gesture counts
    clock.AdvanceMs(300);
    // 600 ms have passed since the gesture, so the hold-off must end somewhere between 300 and 600
    // ms.
    imu->AddAccelSample(9.0f, 0.0f, 0.0f);
    imu->AddAccelSample(-9.0f, 0.0f, 0.0f);
    QCOMPARE(imu->m_strGesture, QStringLiteral("Fling Right"));
    clock.AdvanceMs(600);
    imu->AddAccelSample(0.0f, 0.0f, 0.0f);
    QCOMPARE(imu->m_crGesture, COLORREF(0xFFFFFF));
    // The member clock goes back in before the local one is destroyed at the end of this function.
    vx::SetClock(m_clock.get());
}

void TestIMUGestures::hiddenMagnetometerAxesDrawOneBar()
{
    CChart chart;
    CChartIMUGestures* imu = MakeGestures(chart);
    const QImage shown = IMUGesturesOnCanvas(chart, QStringLiteral("gestures-mag-shown"));
    // The bottom end line is drawn even without samples, so a black pixel at y = 360 tells whether
    // a bar exists.
    QCOMPARE(At(shown, kMargin + 376 + 8, kMargin + 360), COLORREF(0));
    imu->m_bMagYZShown = false;
    // Writing the field directly leaves the cached picture as it was; without this call the old
    // bars could be drawn again.
    chart.InvalidateStatic();
    const QImage hidden = IMUGesturesOnCanvas(chart, QStringLiteral("gestures-mag-hidden"));
    QCOMPARE(At(hidden, kMargin + 350 + 8, kMargin + 360), COLORREF(0));
    QCOMPARE(At(hidden, kMargin + 376 + 8, kMargin + 360), kCanvas);
    QCOMPARE(At(hidden, kMargin + 402 + 8, kMargin + 360), kCanvas);
}

void TestIMUGestures::kindIsRegisteredAndStored()
{
    const ChartKindEntry* entry = FindChartKind(CHART_IMUGESTURES);
    // QVERIFY returns from the test on null, so the entry is not dereferenced below.
    QVERIFY(entry);
    QCOMPARE(QString::fromLatin1(entry->paletteLabel), QStringLiteral("IMU Gestures"));
}

// The Q_OBJECT class is defined in this source file, so the moc output has to be included after it
// for the program to link.
QTEST_MAIN(TestIMUGestures)
#include "tst_imugestures.moc"
