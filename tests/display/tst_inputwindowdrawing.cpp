// Input windows drawn into a QImage, checked at the pixels their geometry fixes:
// needle ends, bar fills, band colours, lamp colours, the attitude horizon and
// ladder, the 3-D axes. Glyph pixels are never compared.

#include "PixelTesting.h"
#include "display/GaugeCanvas.h"
#include "display/GaugeThresholds.h"
#include "drawing/ImageLists.h"
#include "display/StackItem.h"
#include "display/UDPGauge.h"
#include "model/CircularTextBuffer.h"
#include "model/SensorDataLogger.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Color.h"

#include <QFile>
#include <QImage>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QPainter>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr COLORREF kNeedle = 0x0000FF;   // red
const QColor kWhite(255, 255, 255);
const QColor kSky = vx::ToQColor(0xFF901E);
const QColor kGround = vx::ToQColor(0x2D52A0);

QImage InputWindowDrawingRender(CUDPGauge& w, int width = 400, int height = 400)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    CGaugeCanvas canvas;
    QPainter p(&image);
    w.Draw(p, &canvas, false, 0, 0);
    return image;
}

// A plain window with nothing around it that could overlap the checked pixels.
void Quiet(CUDPGauge& w)
{
    w.m_bShowTitle = false;
    w.m_bShowCompanionId = false;
    w.m_bShowCompanionName = false;
    w.m_bShowSensorId = false;
    w.m_bShowSensorName = false;
    w.m_bShowValue = false;
}

// A canvas that draws the picture strips and says whether the system runs.
class StripCanvas : public CGaugeCanvas
{
public:
    explicit StripCanvas(bool live) : m_live(live) {}
    void DrawListImage(QPainter& painter, int list, int index, int x, int y, int w, int h) const override
    {
        if (w < 0 || h < 0)
            vx::DrawListImage(painter, list, index, x, y);
        else
            vx::DrawListImage(painter, list, index, x, y, w, h);
    }
    bool IsLive() const override { return m_live; }

private:
    bool m_live;
};

// Pixels of the image that are not white outside the rectangle.
int PaintedOutside(const QImage& image, const RECT& rc)
{
    int outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!(x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom) && image.pixelColor(x, y) != kWhite)
                ++outside;
    return outside;
}

// Mostly the needle's colour: an anti-aliased line may blend with white at its edge.
bool IsNeedle(const QColor& c)
{
    return c.red() > 200 && c.green() < 160 && c.blue() < 160;
}

} // namespace

class TestInputWindowDrawing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dialTextStandsOutFromItsFace_data();
    void dialTextStandsOutFromItsFace();
    void needleEnds_data();
    void needleEnds();
    void clampedNeedle();
    void verticalBar_data();
    void verticalBar();
    void horizontalBar_data();
    void horizontalBar();
    void rangedBandColours_data();
    void rangedBandColours();
    void onOffLamp_data();
    void onOffLamp();
    void attitudeHorizon_data();
    void attitudeHorizon();
    void extendedHorizon_data();
    void extendedHorizon();
    void attitudeDrawsInsideItsWindow_data();
    void attitudeDrawsInsideItsWindow();
    void narrowExtendedAttitude_data();
    void narrowExtendedAttitude();
    void attitudeOfAnyValue_data();
    void attitudeOfAnyValue();
    void stackedRowsFollowOneAnother_data();
    void stackedRowsFollowOneAnother();
    void orientationFront();
    void dataLogDrawsInsideItsWindow_data();
    void dataLogDrawsInsideItsWindow();
    void reopenedDataLogShowsItsFile();
    void dataLogTextEndsLeftOfItsMarks_data();
    void dataLogTextEndsLeftOfItsMarks();
    void scrollRowsEndAtTheWindow_data();
    void scrollRowsEndAtTheWindow();
    void nullCanvasDrawsNothing();
};

void TestInputWindowDrawing::needleEnds_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("degrees");   // the needle's angle as the dial turns it
    // sweep 270 from -45 degrees: minimum lower left, middle straight up, maximum lower right
    QTest::newRow("minimum") << 0.0 << 100.0 << 0.0 << -45.0;
    QTest::newRow("middle") << 0.0 << 100.0 << 50.0 << 90.0;
    QTest::newRow("maximum") << 0.0 << 100.0 << 100.0 << 225.0;
    QTest::newRow("zero range: at the minimum") << 5.0 << 5.0 << 9.0 << -45.0;
}

void TestInputWindowDrawing::needleEnds()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, value);
    QFETCH(double, degrees);
    CUDPGauge w;
    Quiet(w);
    w.m_nFaceStyle = 1;
    w.m_rcWindow = RECT{100, 100, 300, 300};
    w.m_ptCentre = POINT{200, 200};
    w.m_dMin = min;
    w.m_dMax = max;
    w.m_dRange = max - min;
    w.m_fSweep = 270.0f;
    w.m_nStartAngleCode = 1;
    w.m_crText = kNeedle;
    w.m_dValue = value;
    const double a = degrees * 0.0174532925;
    const POINT expected{qint32(200 - 50 * std::cos(a)), qint32(200 - 50 * std::sin(a))};
    QCOMPARE(w.NeedleEnd(POINT{200, 200}, value), expected);
    const QImage image = InputWindowDrawingRender(w);
    // near the end, half way and past the end of the needle
    const auto at = [&](double f) {
        return image.pixelColor(int(std::lround(200 + f * (expected.x - 200))), int(std::lround(200 + f * (expected.y - 200))));
    };
    QVERIFY2(IsNeedle(at(0.9)), qPrintable(at(0.9).name()));
    QVERIFY2(IsNeedle(at(0.5)), qPrintable(at(0.5).name()));
    QCOMPARE(at(1.3), kWhite);
}

void TestInputWindowDrawing::clampedNeedle()
{
    CUDPGauge w;
    w.m_dMin = 0.0;
    w.m_dMax = 100.0;
    w.m_dRange = 100.0;
    w.m_fSweep = 360.0f;
    w.m_nStartAngleCode = 3;
    // the minimum points up, the quarter value right
    QCOMPARE(w.NeedleEnd(POINT{0, 0}, 0.0), (POINT{0, -50}));
    QCOMPARE(w.NeedleEnd(POINT{0, 0}, 25.0), (POINT{50, 0}));
    w.m_fSweep = 270.0f;
    const POINT unclamped = w.NeedleEnd(POINT{0, 0}, 150.0);
    w.m_bClamp = true;
    QCOMPARE(w.NeedleEnd(POINT{0, 0}, 150.0), w.NeedleEnd(POINT{0, 0}, 100.0));
    QVERIFY(!(unclamped == w.NeedleEnd(POINT{0, 0}, 100.0)));
    QCOMPARE(w.m_fDegreesPerUnit, 2.7f);
}

void TestInputWindowDrawing::verticalBar_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("fill");
    QTest::addColumn<int>("barTop");       // first row of the bar colour
    QTest::addColumn<QColor>("colour");
    const QColor indicator = vx::ToQColor(0xC80000);
    const QColor outOfRange = vx::ToQColor(0x0000CC);
    QTest::newRow("a quarter") << 25.0 << true << 200 << indicator;
    QTest::newRow("at the minimum: bottom line, out of range") << 0.0 << true << 249 << outOfRange;
    QTest::newRow("above the maximum: from the top line") << 150.0 << true << 51 << outOfRange;
    QTest::newRow("no fill: one line") << 25.0 << false << 200 << indicator;
}

void TestInputWindowDrawing::verticalBar()
{
    QFETCH(double, value);
    QFETCH(bool, fill);
    QFETCH(int, barTop);
    QFETCH(QColor, colour);
    CUDPGauge w;
    Quiet(w);
    w.m_nKind = INPUTWIN_VERTICAL_BAR;
    w.m_rcWindow = RECT{50, 50, 80, 250};
    w.m_dMin = 0.0;
    w.m_dMax = 100.0;
    w.m_dRange = 100.0;
    w.m_bFill = fill;
    w.m_dValue = value;
    const QImage image = InputWindowDrawingRender(w);
    QCOMPARE(image.pixelColor(65, barTop), colour);
    QCOMPARE(image.pixelColor(65, barTop - 1), barTop > 51 ? kWhite : QColor(Qt::black));
    if (fill && barTop < 248)
        QCOMPARE(image.pixelColor(65, 248), colour);
    if (!fill)
        QCOMPARE(image.pixelColor(65, barTop + 1), kWhite);
}

void TestInputWindowDrawing::horizontalBar_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<int>("barEnd");   // first column after the bar
    QTest::addColumn<QColor>("colour");
    QTest::newRow("three quarters") << 75.0 << 0.0 << 100.0 << 200 << vx::ToQColor(0xC80000);
    QTest::newRow("zero range: at the minimum") << 3.0 << 3.0 << 3.0 << 51 << vx::ToQColor(0x0000CC);
}

void TestInputWindowDrawing::horizontalBar()
{
    QFETCH(double, value);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(int, barEnd);
    QFETCH(QColor, colour);
    CUDPGauge w;
    Quiet(w);
    w.m_nKind = INPUTWIN_HORIZONTAL_BAR;
    w.m_rcWindow = RECT{50, 50, 250, 80};
    w.m_crBackground = 0x00FF00;
    w.m_dMin = min;
    w.m_dMax = max;
    w.m_dRange = max - min;
    w.m_dValue = value;
    const QImage image = InputWindowDrawingRender(w);
    QCOMPARE(image.pixelColor(barEnd - 1, 54), colour);
    QCOMPARE(image.pixelColor(barEnd + 1, 54), QColor(0, 255, 0));
}

void TestInputWindowDrawing::rangedBandColours_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<COLORREF>("colour");
    QTest::newRow("below the first") << 3.0 << true << COLORREF(0xDEC4B0);
    QTest::newRow("on a threshold: the band below") << 10.0 << true << COLORREF(0xDEC4B0);
    QTest::newRow("between") << 15.0 << true << COLORREF(0xF4D5C2);
    QTest::newRow("above the last") << 20.5 << true << COLORREF(0xDEC4B0);
    QTest::newRow("NaN: no band, nothing drawn") << qQNaN() << false << COLORREF(0);
}

void TestInputWindowDrawing::rangedBandColours()
{
    QFETCH(double, value);
    QFETCH(bool, drawn);
    QFETCH(COLORREF, colour);
    CUDPGauge w;
    Quiet(w);
    w.m_nKind = INPUTWIN_RANGED_VALUE;
    w.CreateOwnedObjects();
    w.m_pThreshold->m_bColorText = false;   // the band colours the background
    w.m_pThreshold->m_thresholds.FirstAs<CThreshold>()->m_dValue = 10.0;
    w.m_pThreshold->AddThreshold(20.0);
    w.m_pThreshold->Sort();
    w.m_pThreshold->BuildRanges();
    w.m_pThreshold->AlternateColors();
    w.m_crOutline = 0x000000;
    w.m_rcWindow = RECT{100, 100, 200, 140};
    w.m_dValue = value;
    const QImage image = InputWindowDrawingRender(w);
    QCOMPARE(image.pixelColor(103, 103), drawn ? vx::ToQColor(colour) : kWhite);
    QCOMPARE(image.pixelColor(100, 120), drawn ? QColor(Qt::black) : kWhite);   // the outline
}

void TestInputWindowDrawing::onOffLamp_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("on");
    QTest::newRow("0 is off") << 0.0 << false;
    QTest::newRow("-0.0 is off") << -0.0 << false;
    QTest::newRow("0.0001 is on") << 0.0001 << true;
    QTest::newRow("NaN is on") << qQNaN() << true;
}

void TestInputWindowDrawing::onOffLamp()
{
    QFETCH(double, value);
    QFETCH(bool, on);
    CUDPGauge w;
    Quiet(w);
    w.m_nKind = INPUTWIN_ONOFF;
    w.m_rcWindow = RECT{100, 100, 200, 140};
    w.m_dValue = value;
    const QImage image = InputWindowDrawingRender(w);
    QCOMPARE(image.pixelColor(103, 103), vx::ToQColor(on ? 0x99FF99 : 0x6666FF));
}

void TestInputWindowDrawing::attitudeHorizon_data()
{
    QTest::addColumn<double>("pitch");
    QTest::addColumn<double>("roll");
    QTest::newRow("level") << 0.0 << 0.0;
    QTest::newRow("pitch 20") << 20.0 << 0.0;
    QTest::newRow("pitch -20") << -20.0 << 0.0;
    QTest::newRow("roll 90") << 0.0 << 90.0;
    QTest::newRow("pitch 20, roll 90") << 20.0 << 90.0;
}

void TestInputWindowDrawing::attitudeHorizon()
{
    QFETCH(double, pitch);
    QFETCH(double, roll);
    CUDPGauge w;
    Quiet(w);
    w.m_nKind = INPUTWIN_PITCHROLL;
    w.m_rcWindow = RECT{100, 100, 300, 300};   // centre (200, 200), radius 100
    w.m_dValue = pitch;
    w.m_dRoll = roll;
    const QImage image = InputWindowDrawingRender(w);
    const int zero = 200 - int(pitch);   // the zero bar: one pixel per degree, the horizon stays
    if (roll == 0.0) {
        QCOMPARE(image.pixelColor(140, 160), kSky);
        QCOMPARE(image.pixelColor(140, 240), kGround);
        QCOMPARE(image.pixelColor(230, zero), kWhite);
        QCOMPARE(image.pixelColor(230, zero + 8), zero + 8 < 200 ? kSky : kGround);
    } else {
        // rolled 90 degrees: the sky is the left half, the ladder stands upright
        QCOMPARE(image.pixelColor(140, 230), kSky);
        QCOMPARE(image.pixelColor(260, 230), kGround);
        // the rotated ends are truncated, so the bar may lean by one pixel
        bool bar = false;
        for (int x = 199 - int(pitch); x <= 201 - int(pitch); ++x) {
            const QColor c = image.pixelColor(x, 230);
            bar = bar || (c.red() > 200 && c.green() > 200 && c.blue() > 200);
        }
        QVERIFY(bar);
    }
}

void TestInputWindowDrawing::attitudeDrawsInsideItsWindow_data()
{
    QTest::addColumn<int>("subKind");
    QTest::addColumn<int>("size");
    QTest::addColumn<double>("pitch");
    QTest::addColumn<double>("roll");
    QTest::newRow("palette size, level") << 0 << 128 << 0.0 << 0.0;
    QTest::newRow("palette size, long readouts") << 0 << 128 << -45.5 << -179.9;
    QTest::newRow("large, rolled") << 0 << 200 << 20.0 << 90.0;
    QTest::newRow("extended") << 1 << 256 << -45.5 << -179.9;
}

// The roll and pitch readouts were drawn beside the ball, over the neighbouring
// window (and outside what a live frame repaints): nothing leaves the window.
void TestInputWindowDrawing::attitudeDrawsInsideItsWindow()
{
    QFETCH(int, subKind);
    QFETCH(int, size);
    QFETCH(double, pitch);
    QFETCH(double, roll);
    CUDPGauge w;
    Quiet(w);
    w.m_nKind = INPUTWIN_PITCHROLL;
    w.m_nSubKind = subKind;
    const RECT rc{100, 100, 100 + size, 100 + size};
    w.m_rcWindow = rc;
    w.m_dValue = pitch;
    w.m_dRoll = roll;
    const QImage image = InputWindowDrawingRender(w, 500, 500);
    QCOMPARE(PaintedOutside(image, rc), 0);
}

// A gallery file can give the extended attitude view a window narrower than its
// heading mark (3 pixels): the mark's bounds were crossed (a Qt assertion in builds
// that keep them). It draws, within its window, at every width.
void TestInputWindowDrawing::narrowExtendedAttitude_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("roll");
    for (int width = 0; width <= 3; ++width)
        for (const double roll : {0.0, 90.0, -135.0})
            QTest::newRow(qPrintable(QStringLiteral("%1 px, roll %2").arg(width).arg(roll))) << width << roll;
}

void TestInputWindowDrawing::narrowExtendedAttitude()
{
    QFETCH(int, width);
    QFETCH(double, roll);
    CUDPGauge w;
    Quiet(w);
    w.m_nKind = INPUTWIN_PITCHROLL;
    w.m_nSubKind = 1;
    const RECT rc{100, 100, 100 + width, 356};
    w.m_rcWindow = rc;
    w.m_dValue = 10.0;
    w.m_dRoll = roll;
    const QImage image = InputWindowDrawingRender(w, 300, 400);
    QCOMPARE(PaintedOutside(image, rc), 0);
    int painted = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        painted += width > 0 && image.pixelColor(rc.left, y) != kWhite;
    QCOMPARE(painted > 0, width > 0);
}

void TestInputWindowDrawing::attitudeOfAnyValue_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("subKind");
    QTest::addColumn<double>("value");
    const struct
    {
        const char* name;
        int kind;
        int subKind;
    } kinds[] = {{"pitch/roll", INPUTWIN_PITCHROLL, 0},
                 {"extended", INPUTWIN_PITCHROLL, 1},
                 {"3-D", INPUTWIN_ORIENTATION3D, 0}};
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* name;
        double value;
    } values[] = {{"NaN", std::numeric_limits<double>::quiet_NaN()}, {"+inf", inf}, {"-inf", -inf},
                  {"1e300", 1e300}, {"-1e300", -1e300}, {"3e9", 3e9}};
    for (const auto& k : kinds)
        for (const auto& v : values)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(k.name), QLatin1String(v.name))))
                << k.kind << k.subKind << v.value;
}

// A sender can put any number in a row ("nan", "1e300"): the attitude views turned
// and placed their parts by it unchecked (undefined behaviour, a ladder at the
// integer minimum). Each draws inside its window; a roll no angle has is level.
void TestInputWindowDrawing::attitudeOfAnyValue()
{
    QFETCH(int, kind);
    QFETCH(int, subKind);
    QFETCH(double, value);
    CUDPGauge w;
    Quiet(w);
    w.m_nKind = kind;
    w.m_nSubKind = subKind;
    const RECT rc{100, 100, 356, 356};
    w.m_rcWindow = rc;
    w.m_dValue = value;
    w.m_dRoll = value;
    for (CGaugeChannelBinding& b : w.m_Bindings)
        b.m_dValue = value;
    const QImage image = InputWindowDrawingRender(w, 500, 500);
    QCOMPARE(PaintedOutside(image, rc), 0);
    if (kind == INPUTWIN_PITCHROLL && subKind == 0 && !std::isfinite(value)) {
        // level: sky above the centre line on the left, ground below it
        QCOMPARE(image.pixelColor(150, 200), kSky);
        QCOMPARE(image.pixelColor(150, 260), kGround);
    }
    if (kind == INPUTWIN_PITCHROLL && subKind == 1) {
        // the tape is placed by the heading held in bounds, but the heading box reads
        // the value itself
        const double held = std::isnan(value) ? 0.0 : std::clamp(value, -1.0e6, 1.0e6);
        for (CGaugeChannelBinding& b : w.m_Bindings)
            b.m_dValue = held;
        const QImage heldImage = InputWindowDrawingRender(w, 500, 500);
        const QRect box(rc.left + 76, rc.top + 25, 48, 14);
        QVERIFY(image.copy(box) != heldImage.copy(box));
    }
}

void TestInputWindowDrawing::dataLogDrawsInsideItsWindow_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<bool>("writing");
    QTest::newRow("live and writing") << true << true;
    QTest::newRow("live, not writing") << true << false;
    QTest::newRow("not live") << false << true;
}

// The data log's activity marks sat half across its right edge, over the border and
// the neighbour: all of the window stays inside its rectangle, marks included.
void TestInputWindowDrawing::dataLogDrawsInsideItsWindow()
{
    QFETCH(bool, live);
    QFETCH(bool, writing);
    CUDPGauge w;
    Quiet(w);
    w.m_nKind = INPUTWIN_DATALOG;
    const RECT rc{100, 100, 260, 160};   // the palette's size
    w.m_rcWindow = rc;
    w.CreateOwnedObjects();
    QVERIFY(w.m_pLogger);
    w.m_pLogger->m_bFileOpen = true;
    w.m_pLogger->m_bWritingEnabled = writing;
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    const StripCanvas canvas(live);
    {
        QPainter p(&image);
        w.Draw(p, &canvas, false, 0, 0);
    }
    QCOMPARE(PaintedOutside(image, rc), 0);
    // the marks are drawn: the top right corner inside the frame is not plain background
    QVERIFY(DarkPixels(image, QRect(rc.right - 28, rc.top + 3, 24, 24), 250) > 0);
}

// After a reopen the logger's file is opened only when logging starts: the window
// read "No valid file" until Run. Until then it shows the file it will write to,
// drawn as it is once that file is open; a file that fails to open still reads
// "No valid file".
void TestInputWindowDrawing::reopenedDataLogShowsItsFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.csv"));
    {
        QFile empty(path);
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    CUDPGauge w;
    Quiet(w);
    w.m_nKind = INPUTWIN_DATALOG;
    w.m_rcWindow = RECT{100, 100, 260, 160};
    w.CreateOwnedObjects();
    CSensorDataLogger& log = *w.m_pLogger;
    // as a project read leaves it: the file named, not opened
    log.m_strFilePath = path;
    log.m_strFileTitle = QStringLiteral("log");
    log.m_strFileExt = QStringLiteral("csv");
    const StripCanvas canvas(false);
    const auto drawn = [&] {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        w.Draw(p, &canvas, false, 0, 0);
        return image;
    };
    const QImage reopened = drawn();
    QVERIFY(w.StartLogging());
    const QImage open = drawn();
    QVERIFY(reopened == open);

    log.Open(dir.filePath(QStringLiteral("missing/log.csv")), QStringLiteral("log"), QStringLiteral("csv"));
    QVERIFY(!log.m_bFileOpen);
    QVERIFY(drawn() != open);
}

void TestInputWindowDrawing::dataLogTextEndsLeftOfItsMarks_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("bytes");   // written to the log's file so far
    QTest::newRow("palette size, long figures") << 60 << "log" << 1234567890 << 0;
    QTest::newRow("palette size, the figures as a user sees them") << 60 << "log" << 222 << 18234;
    QTest::newRow("palette size, long file name") << 60 << "a_rather_long_recording_name" << 12 << 0;
    QTest::newRow("tall window") << 120 << "a_rather_long_recording_name" << 1234567890 << 0;
}

// The "Rows: N, Pos: P" figure (and a long file name) ran on into the status marks
// at the window's right edge, and then was cut short of them: the marks keep to the
// first line's row, whose file name ends left of them, and the figures keep the
// window's width. A canvas that draws no marks leaves that corner to the text alone.
void TestInputWindowDrawing::dataLogTextEndsLeftOfItsMarks()
{
    QFETCH(int, height);
    QFETCH(QString, title);
    QFETCH(int, rows);
    QFETCH(int, bytes);
    CUDPGauge w;
    Quiet(w);
    w.m_nKind = INPUTWIN_DATALOG;
    w.m_bShowOutline = false;
    const RECT rc{100, 100, 260, 100 + height};
    w.m_rcWindow = rc;
    w.CreateOwnedObjects();
    CSensorDataLogger& log = *w.m_pLogger;
    log.m_bFileOpen = true;
    log.m_bWritingEnabled = true;
    log.m_strFileTitle = title;
    log.m_strFileExt = QStringLiteral("csv");
    log.m_nRowsWritten = rows;
    QTemporaryDir dir;
    if (bytes > 0) {
        log.m_file.setFileName(dir.filePath(QStringLiteral("log.csv")));
        QVERIFY(log.m_file.open(QIODevice::WriteOnly));
        QVERIFY(log.m_file.write(QByteArray(bytes, 'x')) == bytes);
    }
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    const CGaugeCanvas canvas;   // draws no marks
    {
        QPainter p(&image);
        w.Draw(p, &canvas, false, 0, 0);
    }
    const QColor background = vx::ToQColor(w.m_crBackground);
    const auto inked = [&](const QRect& area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += image.pixelColor(x, y) != background ? 1 : 0;
        return n;
    };
    constexpr int kMark = 18;
    const int marksLeft = rc.right - 2 * kMark - 5;
    // the three lines stand 20 pixels apart from the top; the marks sit side by side
    // in the top right corner, in the first line's row
    const QRect lines(rc.left + 2, rc.top + 2, rc.right - rc.left - 4, 58);
    const QRect marks(marksLeft, rc.top + 2, rc.right - 3 - marksLeft, kMark);
    QVERIFY(inked(lines.intersected(QRect(rc.left, rc.top, marksLeft - rc.left, height))) > 0);   // text is drawn
    QCOMPARE(inked(marks.adjusted(-1, 0, 0, 0)), 0);
    QCOMPARE(PaintedOutside(image, rc), 0);
    // "Rows: N, Pos: P" keeps the whole width: where it fits it is drawn whole, its
    // ink reaching as far right as its width (it was cut to "Rows: 222, Pos: 1...")
    const QString figures = QStringLiteral("Rows: %1, Pos: %2").arg(rows).arg(qint32(log.GetFilePosition()));
    const int width = QFontMetrics(canvas.Font(3)).horizontalAdvance(figures);
    const int lineLeft = rc.left + 6;
    if (lineLeft + width <= rc.right - 2) {
        const QRect third(lineLeft, rc.top + 42, width, 18);
        QVERIFY(inked(QRect(third.right() - 8, third.top(), 8, third.height())) > 0);
    }
}

void TestInputWindowDrawing::scrollRowsEndAtTheWindow_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::newRow("a long row") << QByteArray(3000, 'W');
    QTest::newRow("a long row after bytes that show nothing")
        << QByteArray(500, '\xAD') + QByteArray(300, '\x01') + QByteArray(3000, 'W');
}

// A row longer than the window ran on over the neighbour, outside what a live frame
// repaints: it ends at the window, and what the window can show of it shows.
void TestInputWindowDrawing::scrollRowsEndAtTheWindow()
{
    QFETCH(QByteArray, row);
    CUDPGauge w;
    Quiet(w);
    w.m_nKind = INPUTWIN_SCROLL;
    w.m_bFill = false;
    const RECT rc{100, 100, 220, 160};
    w.m_rcWindow = rc;
    w.CreateOwnedObjects();
    QVERIFY(w.m_pScrollBuffer);
    w.m_pScrollBuffer->AddRaw(0, row.constData(), int(row.size()));
    const QImage image = InputWindowDrawingRender(w);
    QCOMPARE(PaintedOutside(image, rc), 0);
    // the newest row, the top one, is written up to the window's inner edge
    QVERIFY(DarkPixels(image, QRect(rc.right - 20, rc.top + 4, 16, 14)) > 0);
}

void TestInputWindowDrawing::stackedRowsFollowOneAnother_data()
{
    QTest::addColumn<QList<int>>("elements");
    QTest::addColumn<bool>("sensorName");
    QTest::newRow("elements in order") << QList<int>{0, 1, 2} << false;
    QTest::newRow("elements with gaps") << QList<int>{0, 2, 5, 6} << false;
    QTest::newRow("gaps, sensor name shown") << QList<int>{1, 4} << true;
}

// Rows were placed by their element's index (a gap for every element left out),
// rows made before the template was known showed no name, and the sensor strip
// covered the title.
void TestInputWindowDrawing::stackedRowsFollowOneAnother()
{
    QFETCH(QList<int>, elements);
    QFETCH(bool, sensorName);
    CUDPSourceSensorItem sensor;
    sensor.m_strName = QStringLiteral("Flight");
    for (int i = 0; i < 8; ++i)
        sensor.AddElement(i, QStringLiteral("Element %1").arg(i));
    CUDPGauge w;
    Quiet(w);
    w.m_nKind = INPUTWIN_STACK;
    w.m_rcWindow = RECT{100, 100, 300, 120};
    for (int e : elements)
        w.AddStackItem(e);   // no template yet: the rows have no labels of their own
    w.m_pSensorItem = &sensor;
    w.m_bShowTitle = true;
    w.m_strTitle = QStringLiteral("Flight Values");
    w.m_bShowSensorName = sensorName;
    const int rows = int(elements.size());
    QCOMPARE(w.m_rcWindow.bottom, 100 + 20 * rows);
    const QImage image = InputWindowDrawingRender(w, 400, 400);
    const auto dark = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        return n;
    };
    for (int k = 0; k < rows; ++k) {
        const int top = 100 + 20 * k;
        QCOMPARE(image.pixelColor(299, top + 10), QColor(Qt::black));   // the row's right edge
        QVERIFY2(dark(106, top + 3, 190, top + 17) > 0, qPrintable(QStringLiteral("row %1 has no name").arg(k)));
    }
    // nothing below the last row
    QCOMPARE(dark(100, 100 + 20 * rows + 1, 300, 400), 0);
    // the title stands clear above the rows, and above the sensor strip when shown
    const int titleBottom = sensorName ? 80 : 100;
    QVERIFY(dark(100, titleBottom - 26, 300, titleBottom) > 0);
    if (sensorName)
        QCOMPARE(image.pixelColor(102, 82), vx::ToQColor(0x3F342E));   // the strip's own colour
}

void TestInputWindowDrawing::extendedHorizon_data()
{
    QTest::addColumn<double>("pitch");
    QTest::newRow("level") << 0.0;
    QTest::newRow("pitch 20") << 20.0;
    QTest::newRow("pitch -20") << -20.0;
}

void TestInputWindowDrawing::extendedHorizon()
{
    QFETCH(double, pitch);
    CUDPGauge w;
    Quiet(w);
    w.m_nKind = INPUTWIN_PITCHROLL;
    w.m_nSubKind = 1;
    w.m_rcWindow = RECT{100, 100, 356, 356};   // centre (228, 228)
    w.m_dValue = pitch;
    const QImage image = InputWindowDrawingRender(w, 500, 500);
    QCOMPARE(image.pixelColor(296, 160), kSky);
    QCOMPARE(image.pixelColor(296, 300), kGround);
    const int zero = 228 - int(pitch);
    QCOMPARE(image.pixelColor(255, zero), kWhite);
    QCOMPARE(image.pixelColor(255, zero - 12), zero - 12 < 228 ? kSky : kGround);
}

void TestInputWindowDrawing::orientationFront()
{
    CUDPGauge w;
    Quiet(w);
    w.m_nKind = INPUTWIN_ORIENTATION3D;
    w.m_nStartAngleCode = 3;   // front
    w.m_rcWindow = RECT{100, 100, 260, 260};   // centre (180, 180)
    const QImage image = InputWindowDrawingRender(w);
    const QColor up = image.pixelColor(180, 150);
    const QColor right = image.pixelColor(210, 180);
    QVERIFY2(up.blue() > 200 && up.red() < 100 && up.green() < 100, qPrintable(up.name()));   // the blue axis up
    QVERIFY2(right.red() > 200 && right.green() < 100 && right.blue() < 100, qPrintable(right.name()));
    QVERIFY(image.pixelColor(180, 120).lightness() < 128);   // the nose, up
    // drawn again at a new size: the face fills the new window and nothing lies past it
    w.m_rcWindow = RECT{100, 100, 200, 180};
    w.m_crBackground = 0xC0C0C0;
    const QImage resized = InputWindowDrawingRender(w);
    QCOMPARE(resized.pixelColor(197, 177), vx::ToQColor(0xC0C0C0));
    QCOMPARE(PaintedOutside(resized, w.m_rcWindow), 0);
}

void TestInputWindowDrawing::nullCanvasDrawsNothing()
{
    CUDPGauge w;
    w.m_rcWindow = RECT{0, 0, 50, 50};
    w.m_nKind = INPUTWIN_ONOFF;
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    w.Draw(p, nullptr, false, 0, 0);
    p.end();
    QCOMPARE(image.pixelColor(10, 10), kWhite);
}

void TestInputWindowDrawing::dialTextStandsOutFromItsFace_data()
{
    QTest::addColumn<int>("faceStyle");   // 0 bordered, 1 simple
    QTest::addColumn<int>("face");
    for (int style : {0, 1})
        for (int face = 0; face < 13; ++face)
            QTest::newRow(qPrintable(QStringLiteral("%1 face %2").arg(style == 0 ? "bordered" : "simple").arg(face)))
                << style << face;
}

// A new simple gauge drew dark grey numbers and a black needle on a dark face: the
// face's art is light exactly where the window writes its text and needle dark.
void TestInputWindowDrawing::dialTextStandsOutFromItsFace()
{
    QFETCH(int, faceStyle);
    QFETCH(int, face);
    CUDPGauge w;
    Quiet(w);
    w.m_nKind = INPUTWIN_CIRCULAR;
    w.m_nFaceStyle = faceStyle;
    w.SetBackgroundImage(face);
    const QImage& cell =
        vx::ImageList(faceStyle == 0 ? vx::IMAGES_FACES_BORDERED : vx::IMAGES_FACES_SIMPLE).at(face);
    // inside the face, between its centre and its ticks, above the needle's pivot
    const QColor faceColour = cell.pixelColor(64, 36);
    const QColor text = vx::ToQColor(w.m_crText);
    QVERIFY2(std::abs(faceColour.lightness() - text.lightness()) >= 100,
             qPrintable(QStringLiteral("face %1, text %2").arg(faceColour.lightness()).arg(text.lightness())));
}

QTEST_MAIN(TestInputWindowDrawing)
#include "tst_inputwindowdrawing.moc"
