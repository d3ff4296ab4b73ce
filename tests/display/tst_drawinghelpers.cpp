// The drawing helpers, fonts, arcs and picture strips: exact pixels where the
// rules give numbers, never glyph pixels.

#include "AllocationTesting.h"
#include "PixelTesting.h"
#include "drawing/Arc.h"
#include "drawing/FontSet.h"
#include "display/GaugeCanvas.h"
#include "drawing/ImageLists.h"
#include "drawing/TGraphics.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QtTest>

namespace {

// Makes an RGB32 image, which has no alpha of its own, so two canvases compare equal when their
// colours do. The fill is a COLORREF and goes through vx::ToQColor, so the callers can give the
// same kind of value to the canvas, the drawing call and the expected pixel.
QImage DrawingHelpersCanvas(int w, int h, COLORREF fill = 0xFFFFFF)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(vx::ToQColor(fill));
    return image;
}

// Compares channel by channel, so an error in one channel cannot be made up by another. The
// default tolerance of 1 takes in the rounding of a blend: half black over white may come out as
// 127 or 128.
bool Near(COLORREF a, COLORREF b, int tolerance = 1)
{
    return qAbs(vx::RedOf(a) - vx::RedOf(b)) <= tolerance && qAbs(vx::GreenOf(a) - vx::GreenOf(b)) <= tolerance
        && qAbs(vx::BlueOf(a) - vx::BlueOf(b)) <= tolerance;
}

// Runs the rasterizer with the tag 7 and returns the points in the order they were written. A
// point tagged with anything but 7 makes the result an empty list, so a comparison with expected
// points fails on a wrong tag as well as on a wrong place. The buffers hold 64 entries, so a
// segment given here must not produce more points than that.
QList<POINT> Segment(int x1, int y1, int x2, int y2)
{
    POINT positions[64];
    quint16 indexes[64];
    const int n = CTGraphics::RasterizeSegment(7, indexes, positions, 0, x1, y1, x2, y2);
    QList<POINT> out;
    for (int i = 0; i < n; ++i) {
        out << positions[i];
        if (indexes[i] != 7)
            return {};
    }
    return out;
}

// The smallest rectangle holding every pixel that is not white.
QRect DrawingHelpersInkBox(const QImage& image)
{
    // Starts as a null rectangle. Uniting a null rectangle with another gives the other, so the
    // first inked pixel becomes the box and later ones extend it. An image that stayed white
    // returns the null rectangle, and the text tests rely on its isEmpty() to tell that nothing
    // was drawn.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The text drawn in the rectangle by `draw`, on its own white image.
template <typename Draw>
QRect DrawingHelpersTextInk(const QFont& font, Draw draw)
{
    // The rectangles the text tests pass must lie within 240 by 80, or ink would be cut by the
    // image's edge instead of by the text rectangle. The widest one used spans x 20 to 219 and y
    // 10 to 59.
    QImage image = DrawingHelpersCanvas(240, 80);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    draw(p);
    // Painting is finished before the pixels are looked at.
    p.end();
    return DrawingHelpersInkBox(image);
}

// Looks at alpha and not at colour, unlike the ink box above: a white picture on a transparent
// cell counts as ink here. It returns at the first pixel that is not fully transparent.
bool HasInk(const QImage& cell)
{
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x)
            if (qAlpha(cell.pixel(x, y)) != 0)
                return true;
    return false;
}

} // namespace

// Qt Test calls the private slots one by one. A slot whose name ends in _data fills a table first,
// and the slot of the same name without the ending then runs once for each row. The class has no
// fields, so tests pass nothing to each other through the object; each builds its own images and
// fonts.
class TestDrawingHelpers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void gradientEndColours_data();
    void gradientEndColours();
    void bandedGradientSplits();
    void gradientWorksOutOnlyWhatShows_data();
    void gradientWorksOutOnlyWhatShows();
    void fadeRect();
    void alphaBlend_data();
    void alphaBlend();
    void imageWithinRegion_data();
    void imageWithinRegion();
    void frames();
    void focusRectTwiceRestores();
    void textFlags_data();
    void textFlags();
    void laidTextDrawsWherePlainTextDid_data();
    void laidTextDrawsWherePlainTextDid();
    void laidTextFollowsFontAndText();
    void composedTextDrawsThePixelsOfPlainText_data();
    void composedTextDrawsThePixelsOfPlainText();
    void textOnAnyLayerDrawsThePixelsOfPlainText();
    void textAdvanceIsTheFontMetricsAdvance();
    void solidPolylineCoversWhatThePainterCovers();
    void solidGridLinesDrawWhatThePainterDraws();
    void solidPolylineCutDrawsWhatTheWholeDrawsThere();
    void solidPolylineLeavesOtherPensToThePainter_data();
    void solidPolylineLeavesOtherPensToThePainter();
    void smoothLineEnds();
    void wuLine();
    void smoothEllipseAndArcStayInside();
    void rasterize();
    void arcCentre();
    void fontSet();
    void imageLists_data();
    void imageLists();
    void scaledListImageDrawsAsPlainScaledDraw_data();
    void scaledListImageDrawsAsPlainScaledDraw();
};

void TestDrawingHelpers::gradientEndColours_data()
{
    // QFETCH finds a column by this name and this type, so a column and its fetch in the test must
    // be changed together.
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("side");
    // a small rectangle is filled whole, a large one from one stretched line
    QTest::newRow("horizontal") << false << 100;
    QTest::newRow("vertical") << true << 100;
    QTest::newRow("horizontal, large") << false << 400;
    QTest::newRow("vertical, large") << true << 400;
}

// Checks the fill at its first and last line, along the axis where the colour must stay constant,
// and just outside two corners. The exact colours follow from integer arithmetic, so no tolerance
// is used.
void TestDrawingHelpers::gradientEndColours()
{
    QFETCH(bool, vertical);
    QFETCH(int, side);
    // Twenty pixels more than the side leave a margin of ten on each edge, where the fill must not
    // reach.
    QImage image = DrawingHelpersCanvas(side + 20, side + 20);
    const COLORREF start = vx::Rgb(200, 0, 100);
    const COLORREF end = vx::Rgb(0, 100, 200);
    {
        // The painter lives in a block of its own, so that it has ended before the image is read.
        // The other tests with such a block do the same.
        QPainter p(&image);
        QVERIFY(CTGraphics::GradientFillRect(p, RECT{10, 10, 10 + side, 10 + side}, start, end, vertical));
        // Left and right are both 5, so the rectangle has no width. The false return tells the
        // caller that nothing was filled.
        QVERIFY(!CTGraphics::GradientFillRect(p, RECT{5, 5, 5, 50}, start, end, vertical));
    }
    QCOMPARE(At(image, 10, 10), start);
    // the last line is (side - 1) / side of the way to the end colour
    const int last = 9 + side;
    // For a side of 100, n is 99: red is 200 - 200 * 99 / 100 = 2, green 99 and blue 199. For 400,
    // n is 399 and red is 200 - 199 = 1, as the division drops the fraction. The end colour itself
    // would belong to the line just after the last one, which is outside the rectangle.
    const int n = side - 1;
    const COLORREF expected = vx::Rgb(200 - 200 * n / side, 100 * n / side, 100 + 100 * n / side);
    QCOMPARE(vertical ? At(image, side / 2, last) : At(image, last, side / 2), expected);
    // along the other axis the colour does not change
    QCOMPARE(vertical ? At(image, last, 10) : At(image, 10, last), start);
    // One pixel before the top left corner and one past the last line: left and top belong to the
    // rectangle, right and bottom do not.
    QCOMPARE(At(image, 9, 9), COLORREF(0xFFFFFF));
    QCOMPARE(At(image, last + 1, last + 1), COLORREF(0xFFFFFF));
}

void TestDrawingHelpers::bandedGradientSplits()
{
    QImage image = DrawingHelpersCanvas(140, 20);
    {
        QPainter p(&image);
        CTGraphics::DrawBandedGradient(p, RECT{20, 0, 120, 20}, false, 0.19, 0.82);
    }
    QCOMPARE(At(image, 20, 5), COLORREF(0xEAEAEA));
    QCOMPARE(At(image, 20 + 19, 5), COLORREF(0xF8F8F8));
    QCOMPARE(At(image, 20 + 82, 5), COLORREF(0xF0F0F0));
    // The pixel before the first split has not reached the split's colour yet. Together with the
    // check at 19 this pins the split to one exact pixel.
    QVERIFY(At(image, 20 + 18, 5) != COLORREF(0xF8F8F8));
}

void TestDrawingHelpers::gradientWorksOutOnlyWhatShows_data()
{
    QTest::addColumn<bool>("vertical");
    // A null rectangle stands for a painter without a clip; the test asks isNull() before it sets
    // one.
    QTest::addColumn<QRect>("clip");
    QTest::newRow("horizontal") << false << QRect();
    QTest::newRow("vertical") << true << QRect();
    QTest::newRow("horizontal, clipped") << false << QRect(30, 3, 50, 9);
    QTest::newRow("vertical, clipped") << true << QRect(2, 40, 9, 300);
}

// A panel read from a file may be two million pixels wide: its title's gradient made a
// line of every one of its colours on each frame (seconds a frame in a checked build).
// Only what the painter shows is worked out, each pixel as the whole gives it.
void TestDrawingHelpers::gradientWorksOutOnlyWhatShows()
{
    QFETCH(bool, vertical);
    QFETCH(QRect, clip);
    // Large enough that a line holding a four-byte colour for each pixel would take 8,000,000
    // bytes, far over the limit checked below. It is still small enough for int: the largest
    // product formed is 200 times about one million.
    const int n = 2'000'000;
    // (300 across: the whole view is drawn from one stretched line, a clipped part filled whole)
    const RECT huge = vertical ? RECT{0, -1'000'000, 300, 1'000'000} : RECT{-1'000'000, 0, 1'000'000, 300};
    const COLORREF start = vx::Rgb(200, 0, 100);
    const COLORREF end = vx::Rgb(0, 100, 200);
    // Made before the measured lambda starts. Its pixels take 480,000 bytes, so inside the lambda
    // they would break the 64 KiB limit by themselves.
    QImage image = vertical ? DrawingHelpersCanvas(300, 400) : DrawingHelpersCanvas(400, 300);
    const size_t largest = allocationtest::LargestAllocation([&] {
        QPainter p(&image);
        // Moves the painter 3 pixels along the gradient's axis, so a fill that took device
        // positions for logical ones would be off by three lines.
        p.translate(vertical ? 0 : 3, vertical ? 3 : 0);
        if (!clip.isNull())
            p.setClipRect(clip);
        // A failing QVERIFY returns from the lambda and not from the test, so the checks below
        // still run; the failure is recorded all the same.
        QVERIFY(CTGraphics::GradientFillRect(p, huge, start, end, vertical));
    });
    QVERIFY2(largest < 64 * 1024, qPrintable(QString::number(largest)));
    // line i of the whole is i / n of the way from the start colour to the end
    const auto expected = [&](int i) { return vx::Rgb(200 - 200 * i / n, 100 * i / n, 100 + 100 * i / n); };
    for (const int at : {0, 37, 141, 396}) {
        const int i = at - 3 + 1'000'000;
        const QPoint pixel = vertical ? QPoint(5, at) : QPoint(at, 5);
        // The clip was set after the translation, so it is in logical coordinates and has to be
        // moved by 3 to compare with device pixels. The horizontal clip then covers x 33 to 82,
        // which shows position 37 and hides 0, 141 and 396; the vertical one covers y 43 to 342
        // and shows 141 alone.
        const bool shown = clip.isNull() || clip.translated(vertical ? 0 : 3, vertical ? 3 : 0).contains(pixel);
        QCOMPARE(At(image, pixel.x(), pixel.y()), shown ? expected(i) : COLORREF(0xFFFFFF));
    }
}

void TestDrawingHelpers::fadeRect()
{
    // Black ground under a white fade: the red channel then reads directly as the strength of the
    // fade at that pixel.
    QImage image = DrawingHelpersCanvas(40, 40, 0);
    const QImage before = image;
    {
        QPainter p(&image);
        // A rectangle without width, and below it one without height, gives 0 and must leave the
        // image as it was.
        QCOMPARE(CTGraphics::DrawFadeRect(p, RECT{5, 5, 5, 30}, 0xFFFFFF, true, true), 0);
        QCOMPARE(CTGraphics::DrawFadeRect(p, RECT{5, 5, 30, 5}, 0xFFFFFF, true, true), 0);
    }
    QCOMPARE(image, before);
    {
        QPainter p(&image);
        QCOMPARE(CTGraphics::DrawFadeRect(p, RECT{0, 0, 40, 40}, 0xFFFFFF, true, true), 1);
    }
    // reverse: opaque at the top, about a quarter strength; nothing at the bottom
    const int top = vx::RedOf(At(image, 20, 0));
    // Full white at a quarter strength would be about 64. The range allows for rounding and for
    // how the first row samples the fade.
    QVERIFY2(top >= 55 && top <= 66, qPrintable(QString::number(top)));
    QVERIFY(vx::RedOf(At(image, 20, 39)) <= 1);
    // With the two ends checked, this makes sure that the strength really falls on the way down.
    QVERIFY(vx::RedOf(At(image, 20, 10)) > vx::RedOf(At(image, 20, 30)));
}

void TestDrawingHelpers::alphaBlend_data()
{
    QTest::addColumn<QRgb>("source");
    QTest::addColumn<int>("constant");
    QTest::addColumn<bool>("perPixel");
    QTest::addColumn<COLORREF>("expected");
    // white background throughout
    QTest::newRow("constant half of black") << qRgb(0, 0, 0) << 128 << false << vx::Rgb(127, 127, 127);
    // With a constant of 0 the black source must leave no trace on the white ground.
    QTest::newRow("constant zero") << qRgb(0, 0, 0) << 0 << false << COLORREF(0xFFFFFF);
    QTest::newRow("constant full red") << qRgb(255, 0, 0) << 255 << false << vx::Rgb(255, 0, 0);
    QTest::newRow("per pixel transparent") << qRgba(0, 0, 0, 0) << 255 << true << COLORREF(0xFFFFFF);
    QTest::newRow("per pixel opaque blue") << qRgba(0, 0, 255, 255) << 255 << true << vx::Rgb(0, 0, 255);
    // Black at alpha 128 leaves 255 - 128 = 127 of the white. The constant of 128 in the first row
    // gives the same result by the other route.
    QTest::newRow("per pixel half black") << qRgba(0, 0, 0, 128) << 255 << true << vx::Rgb(127, 127, 127);
    // The source has alpha 0, yet the result is solid black: without the per-pixel flag the
    // constant alone decides, and 255 is full strength.
    QTest::newRow("alpha ignored without per pixel") << qRgba(0, 0, 0, 0) << 255 << false << COLORREF(0);
}

void TestDrawingHelpers::alphaBlend()
{
    QFETCH(QRgb, source);
    QFETCH(int, constant);
    QFETCH(bool, perPixel);
    QFETCH(COLORREF, expected);
    QImage src(4, 4, QImage::Format_ARGB32_Premultiplied);
    // fill() with a QRgb stores the number as the raw pixel, with no conversion to the
    // premultiplied format. A colour in the table must therefore already be premultiplied, with no
    // channel larger than its alpha, as the rows above are.
    src.fill(source);
    QImage image = DrawingHelpersCanvas(10, 10);
    {
        QPainter p(&image);
        // The target covers 2 to 5 on both axes, so the pixels at (1, 1) and (6, 6) checked below
        // are the nearest diagonal neighbours outside it.
        CTGraphics::AlphaBlend(p, QRect(2, 2, 4, 4), src, src.rect(), constant, perPixel);
    }
    QVERIFY2(Near(At(image, 3, 3), expected), qPrintable(QString::number(At(image, 3, 3), 16)));
    QCOMPARE(At(image, 1, 1), COLORREF(0xFFFFFF));
    QCOMPARE(At(image, 6, 6), COLORREF(0xFFFFFF));
}

void TestDrawingHelpers::imageWithinRegion_data()
{
    QTest::addColumn<QRegion>("region");
    QTest::addColumn<int>("scale");
    QTest::addColumn<bool>("eventClip");
    // a live frame's update: hundreds of small rectangles; a whole repaint: a few large ones
    QRegion cells;
    // Rows are 8 high and every second one starts 8 further right. Widths run through 8, 16 and 24
    // while the step is 16, so some cells stand alone, some touch and some overlap: the cell at 32
    // is 24 wide and runs into the one at 48. The offsets 10 and 20 are where the test puts the
    // image. The last cells of some rows reach beyond the image's 300 columns.
    for (int y = 0; y < 200; y += 8)
        for (int x = (y / 8) % 2 * 8; x < 300; x += 16)
            cells += QRect(x + 10, y + 20, 8 + (x / 16) % 3 * 8, 8);
    // Cutting a hole from the middle leaves four rectangles: the band above, the parts left and
    // right of the hole, and the band below. That is just enough for the rectCount() check in the
    // test.
    const QRegion holed = QRegion(QRect(10, 20, 300, 200)) - QRegion(QRect(100, 80, 60, 40));
    // one part large enough for a clip of its own among the small ones
    // (first, as a region's rectangles come top to bottom)
    const QRegion mixed = QRegion(10, 20, 300, 100) + (cells & QRect(0, 120, 400, 100));
    QTest::newRow("many small, in a paint event") << cells << 1 << true;
    QTest::newRow("many small, unclipped painter") << cells << 1 << false;
    QTest::newRow("few large, in a paint event") << holed << 1 << true;
    QTest::newRow("small and large, in a paint event") << mixed << 1 << true;
    QTest::newRow("many small, scaled painter") << cells << 2 << true;
    QTest::newRow("few large, scaled painter") << holed << 2 << false;
}

// Draws an image through a region and compares the whole target with a model worked out pixel by
// pixel: the image's colour inside both the region and the image, the green ground elsewhere.
void TestDrawingHelpers::imageWithinRegion()
{
    QFETCH(QRegion, region);
    QFETCH(int, scale);
    QFETCH(bool, eventClip);
    // Guards the table: a region of a few rectangles would not tell the two ways of drawing apart
    // from a plain clipped draw.
    QVERIFY(region.rectCount() > 3);
    // Starts as true, so the check at the end passes only if the painter itself reported that no
    // clip was left on.
    bool clipped = true;
    // every pixel its own colour, so that a part from the wrong place shows
    QImage image(300, 200, QImage::Format_RGB32);
    // Red repeats after 256 columns, so blue changes there from 128 to 192: columns 0 and 256
    // share red 0 but differ in blue. Green is y and stays below 200, so no pixel of the image can
    // be mistaken for the ground, whose green is 255.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y, 128 + x / 256 * 64));
    const QPoint at(10, 20);
    QImage target = DrawingHelpersCanvas(340 * scale, 240 * scale, 0x00FF00);
    // Takes logical coordinates to device ones, the same scale the painter gets. At scale 2 the
    // region's 8 by 8 cell at (10, 20) becomes 16 by 16 at (20, 40).
    QTransform device;
    device.scale(scale, scale);
    // as a paint event gives it: the region as the engine's own clip, in device pixels
    if (eventClip)
        target.paintEngine()->setSystemClip(device.map(region));
    {
        QPainter p(&target);
        p.scale(scale, scale);
        p.setClipRect(0, 0, 5, 5);   // a clip left before is not kept
        CTGraphics::DrawImageWithin(p, at, image, region);
        // Has to be read while the painter still exists; it is checked after the pixels.
        clipped = p.hasClipping();
    }
    // Takes the engine's clip off again once the painter has ended, so it does not outlive the
    // draw it was set for.
    target.paintEngine()->setSystemClip(QRegion());
    int checked = 0;
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) {
            // Integer division leads each device pixel back to the logical one it came from. At
            // scale 2 the device columns 20 and 21 both belong to logical column 10.
            const QPoint logical(x / scale, y / scale);
            // (the region reaches past the image's right edge: only the image is drawn)
            const bool drawn = region.contains(logical) && QRect(at, image.size()).contains(logical);
            // The image lies with its corner at (10, 20), so the logical point (10, 20) must show
            // the image's pixel (0, 0).
            const QRgb expected = drawn ? image.pixel(logical - at) : qRgb(0, 255, 0);
            if (target.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("(%1, %2): %3 for %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(target.pixel(x, y), 0, 16)
                                     .arg(expected, 0, 16)));
            ++checked;
        }
    // Confirms that the comparison went over the full target and was not passed by loops that
    // never ran.
    QCOMPARE(checked, target.width() * target.height());
    QVERIFY(!clipped);
}

void TestDrawingHelpers::frames()
{
    QImage image = DrawingHelpersCanvas(20, 20);
    {
        QPainter p(&image);
        // The first colour goes to the top and left edges, the second to the right and bottom.
        // Right and bottom are 12 and exclusive, so the last column and row drawn are 11. Where
        // two edges meet, the second colour wins, as the checks at (11, 2) and (2, 11) show.
        CTGraphics::Draw3dRect(p, RECT{2, 2, 12, 12}, 0x5C5C5C, 0xEAEAEA);
    }
    QCOMPARE(At(image, 2, 2), COLORREF(0x5C5C5C));
    QCOMPARE(At(image, 10, 2), COLORREF(0x5C5C5C));
    QCOMPARE(At(image, 11, 2), COLORREF(0xEAEAEA));   // the right edge runs the full height
    QCOMPARE(At(image, 2, 11), COLORREF(0xEAEAEA));   // the bottom edge the full width
    QCOMPARE(At(image, 11, 11), COLORREF(0xEAEAEA));
    QCOMPARE(At(image, 5, 5), COLORREF(0xFFFFFF));
    // The first pixel past the exclusive corner stays as it was.
    QCOMPARE(At(image, 12, 12), COLORREF(0xFFFFFF));

    QImage sunken = DrawingHelpersCanvas(20, 20);
    {
        QPainter p(&sunken);
        // The edge is two pixels deep, an outer and an inner ring, each with one colour at the top
        // left and another at the bottom right. The pixel in the middle shows that the inside is
        // not filled.
        CTGraphics::DrawSunkenEdge(p, RECT{0, 0, 20, 20});
    }
    QCOMPARE(At(sunken, 0, 0), COLORREF(0xA0A0A0));
    QCOMPARE(At(sunken, 1, 1), COLORREF(0x696969));
    QCOMPARE(At(sunken, 19, 19), COLORREF(0xFFFFFF));
    QCOMPARE(At(sunken, 18, 18), COLORREF(0xE3E3E3));
    QCOMPARE(At(sunken, 10, 10), COLORREF(0xFFFFFF));
}

void TestDrawingHelpers::focusRectTwiceRestores()
{
    QImage image = DrawingHelpersCanvas(30, 30, vx::Rgb(10, 200, 30));
    const QImage before = image;
    {
        QPainter p(&image);
        CTGraphics::DrawFocusRect(p, RECT{3, 3, 25, 20});
    }
    QVERIFY(image != before);
    // The ground (10, 200, 30) inverted: 255 - 10 = 245, 255 - 200 = 55 and 255 - 30 = 225.
    QCOMPARE(At(image, 3, 3), COLORREF(vx::Rgb(245, 55, 225)));   // exclusive-or with white
    QCOMPARE(At(image, 10, 10), COLORREF(vx::Rgb(10, 200, 30)));
    {
        QPainter p(&image);
        // The same rectangle again. Inverting a pixel twice gives back its first value, so a
        // caller can remove the frame by drawing it once more, provided the pixels under it have
        // not changed in between.
        CTGraphics::DrawFocusRect(p, RECT{3, 3, 25, 20});
    }
    QCOMPARE(image, before);
}

void TestDrawingHelpers::textFlags_data()
{
    // The rows show how the bits add up: 0x20 asks for a single line, 0x100 turns clipping off, 1
    // centres, 2 aligns right, 4 centres vertically, 8 aligns to the bottom and 0x10 wraps words.
    // So 0x125 is 0x25 with clipping off.
    QTest::addColumn<unsigned>("format");
    QTest::addColumn<int>("flags");
    QTest::newRow("centred single line, no clip")
        << 0x121u << int(Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip);
    QTest::newRow("centred both ways, no clip")
        << 0x125u << int(Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip);
    QTest::newRow("right single line, no clip")
        << 0x122u << int(Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip);
    QTest::newRow("centred both ways, clipped") << 0x25u << int(Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine);
    // Bit 4 without 0x20 has no effect on the vertical place: the text stays at the top while the
    // horizontal centring still holds.
    QTest::newRow("vertical centring needs a single line") << 0x5u << int(Qt::AlignHCenter | Qt::AlignTop);
    QTest::newRow("word break") << 0x10u << int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    QTest::newRow("bottom") << 0x28u << int(Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine);
}

void TestDrawingHelpers::textFlags()
{
    QFETCH(unsigned, format);
    QFETCH(int, flags);
    QCOMPARE(CTGraphics::TextFlags(format), flags);
}

void TestDrawingHelpers::laidTextDrawsWherePlainTextDid_data()
{
    QTest::addColumn<unsigned>("format");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("text");
    // Tells whether DrawLaidText is expected to take the text. False marks the texts that need
    // more than one line.
    QTest::addColumn<bool>("laid");
    const QRect wide(20, 10, 200, 50);
    const QRect narrow(90, 10, 40, 30);   // narrower than the text: drawText clips unless told not to
    const QString value = QStringLiteral("-123.45 g");
    QTest::newRow("left top") << 0x20u << wide << value << true;
    QTest::newRow("centre top") << 0x21u << wide << value << true;
    QTest::newRow("right top") << 0x22u << wide << value << true;
    QTest::newRow("left middle") << 0x24u << wide << value << true;
    QTest::newRow("centre middle") << 0x25u << wide << value << true;
    QTest::newRow("right middle") << 0x26u << wide << value << true;
    QTest::newRow("left bottom") << 0x28u << wide << value << true;
    QTest::newRow("right bottom") << 0x2Au << wide << value << true;
    QTest::newRow("several lines allowed, one given") << 0x1u << wide << value << true;
    QTest::newRow("word break, fits") << 0x12u << wide << value << true;
    QTest::newRow("ellipsis, fits") << 0x8025u << wide << value << true;
    QTest::newRow("clipped at both ends") << 0x25u << narrow << value << true;
    QTest::newRow("clipped left-aligned") << 0x24u << narrow << value << true;
    QTest::newRow("not clipped") << 0x125u << narrow << value << true;
    // The space offers a place to break and the rectangle is 40 wide, so the text goes onto two
    // lines. The value used above has no such room for a break in the wide rectangle, where it
    // fits.
    QTest::newRow("word break, breaks") << 0x10u << narrow << QStringLiteral("left right") << false;
    QTest::newRow("two lines") << 0x0u << wide << QStringLiteral("top\nbottom") << false;
}

// The laid-out line lands on the pixels where drawText's line lands (its ink box,
// clipped as drawText clips); what one line cannot show is left to drawText.
void TestDrawingHelpers::laidTextDrawsWherePlainTextDid()
{
    QFETCH(unsigned, format);
    QFETCH(QRect, rect);
    QFETCH(QString, text);
    QFETCH(bool, laid);
    CFontSet fonts;
    fonts.CreateFonts();
    const int flags = CTGraphics::TextFlags(format);
    for (const int slot : {CFontSet::FONT_14, CFontSet::FONT_20_BOLD}) {
        const QFont& font = fonts.Font(slot);
        // The reference: drawText with the same font, rectangle and flags. Comparing ink boxes
        // checks the place and the clipping without fixing any glyph's shape.
        const QRect plain = DrawingHelpersTextInk(font, [&](QPainter& p) { p.drawText(rect, flags, text); });
        // Without ink in the reference, a draw that shows nothing would pass as equal.
        QVERIFY(!plain.isEmpty());
        // Set from inside the lambda, because the helper returns the ink box and not the result of
        // the draw.
        bool drew = false;
        const QRect direct = DrawingHelpersTextInk(font, [&](QPainter& p) { drew = CTGraphics::DrawLaidText(p, rect, flags, text); });
        QCOMPARE(drew, laid);
        if (laid)
            QCOMPARE(direct, plain);
        else
            QVERIFY(direct.isEmpty());
        // QRect::right() and bottom() name the last pixel inside, while a RECT's right and bottom
        // are one past it. The wide rectangle ends at x 219, so its RECT has right 220.
        const RECT r{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
        // DrawText must give the reference in both cases, whether the text can be laid out as one
        // line or not.
        QCOMPARE(DrawingHelpersTextInk(font, [&](QPainter& p) { CTGraphics::DrawText(p, text, r, format); }), plain);
    }
}

// A changed text or font is laid out anew, never drawn from the layout of the old one.
void TestDrawingHelpers::laidTextFollowsFontAndText()
{
    CFontSet fonts;
    fonts.CreateFonts();
    const QRect rect(20, 10, 200, 50);
    const int flags = CTGraphics::TextFlags(0x25);
    // The steps change one thing at a time: first the font with the same text, then the text with
    // the same font, and last both back to the first pair. The last step would show a layout of
    // the larger font kept by mistake for the small one.
    const struct
    {
        int slot;
        QString text;
    } steps[] = {{CFontSet::FONT_12, QStringLiteral("12.5")}, {CFontSet::FONT_36_BOLD, QStringLiteral("12.5")},
                 {CFontSet::FONT_36_BOLD, QStringLiteral("12.50001")}, {CFontSet::FONT_12, QStringLiteral("12.5")}};
    QRect previous;
    for (const auto& step : steps) {
        const QFont& font = fonts.Font(step.slot);
        const QRect plain = DrawingHelpersTextInk(font, [&](QPainter& p) { p.drawText(rect, flags, step.text); });
        QVERIFY(plain != previous);   // each step shows differently, so a stale layout would show
        previous = plain;
        // the first draw of a text may be a plain one; the next are from its layout
        for (int draw = 0; draw < 3; ++draw) {
            const QRect shown = DrawingHelpersTextInk(
                font, [&](QPainter& p) { CTGraphics::DrawTextLine(p, rect, flags, step.text); });
            QCOMPARE(shown, plain);
        }
    }
}

void TestDrawingHelpers::composedTextDrawsThePixelsOfPlainText_data()
{
    QTest::addColumn<QString>("text");
    // When false, the test accepts a refusal as well as an exact draw, since whether a pair is
    // placed otherwise depends on the font.
    QTest::addColumn<bool>("always");   // digits, signs and points: no font pairs them
    for (const char* text : {"0123456789", "-1234.5", "+0.001", "-0", "98765.4321", "12,345.6"})
        QTest::newRow(text) << QString::fromUtf8(text) << true;
    for (const char* text : {"Pitch: -12.3", "Roll: 45.0", "P: 3.5\u00B0", "Y: -179.9\u00B0", "1013.2 hPa", "12.5 V",
                             "-3.75 mA", "250 km/h", "37.5 \u00B0C", "88 %", "4.2 \u00B5s", "Off (bar)", "On"})
        QTest::newRow(text) << QString::fromUtf8(text) << false;
}

// A value drawn from its characters' glyphs shows exactly the pixels drawText shows,
// in every font of the windows, left, centred and right, clipped or not; a text
// with a pair the font places otherwise is not drawn at all (drawText then draws it).
void TestDrawingHelpers::composedTextDrawsThePixelsOfPlainText()
{
    QFETCH(QString, text);
    QFETCH(bool, always);
    const CGaugeCanvas canvas;
    const QRect rects[] = {QRect(7, 9, 220, 31), QRect(40, 20, 30, 17)};   // wide; narrower than the text: clipped
    const int aligns[] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignCenter, Qt::AlignRight | Qt::AlignTop,
                          Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip};
    // Draws on a transparent image with alpha, so the comparison covers the coverage of the
    // glyphs' soft edges as well as their colour.
    const auto draw = [](const QFont& font, auto paint) {
        QImage image(240, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setFont(font);
        p.setPen(QColor(20, 200, 90));
        paint(p);
        p.end();
        return image;
    };
    // What an image looks like when nothing was painted on it. A refused draw must leave exactly
    // this, or the caller's drawText would paint over the remains.
    const QImage empty = draw(QFont(), [](QPainter&) {});
    for (int slot = 0; slot <= 12; ++slot) {
        if (slot == 7 || slot == 8)
            continue;   // the vertical ones draw no values
        const QFont font = canvas.Font(slot);
        for (const QRect& rect : rects) {
            for (const int align : aligns) {
                const int flags = align | Qt::TextSingleLine;
                const QImage plain = draw(font, [&](QPainter& p) { p.drawText(rect, flags, text); });
                bool drew = false;
                const QImage mine
                    = draw(font, [&](QPainter& p) { drew = CTGraphics::DrawComposedText(p, rect, flags, text); });
                // A refusal is a failure only for the texts made of digits, signs and points.
                QVERIFY(drew || !always);
                // A draw that reports success is held to the whole reference image and one that
                // reports refusal to the empty one, so a half-finished draw fails either way.
                QVERIFY2(mine == (drew ? plain : empty),
                         qPrintable(QStringLiteral("slot %1 flags %2").arg(slot).arg(flags, 0, 16)));
            }
        }
    }
}

// Values and laid-out lines drawn again and again (from images of their glyphs after
// the first draw) set drawText's own pixels on an opaque layer, a clear one and one
// painted half through, at places between pixels, moved by the painter and cut by
// its clip.
void TestDrawingHelpers::textOnAnyLayerDrawsThePixelsOfPlainText()
{
    const CGaugeCanvas canvas;
    const struct
    {
        QImage::Format format;
        QColor ground;
    } layers[] = {{QImage::Format_RGB32, QColor(250, 250, 240)},
                  {QImage::Format_RGB32, QColor(30, 60, 90)},
                  {QImage::Format_ARGB32_Premultiplied, Qt::transparent},
                  {QImage::Format_ARGB32_Premultiplied, QColor(200, 100, 0, 120)}};
    const QString texts[] = {QStringLiteral("-1234.5"), QStringLiteral("98.6 \u00B0C"), QStringLiteral("Time: 00:12:34")};
    // centred between pixels; from the left, cut by the rectangle and the clip
    const struct
    {
        QRect rect;
        int flags;
    } places[] = {{QRect(7, 9, 201, 30), Qt::AlignCenter}, {QRect(122, 20, 81, 17), Qt::AlignLeft | Qt::AlignVCenter}};
    for (const auto& layer : layers)
        for (const int slot : {0, 3, 10})
            for (const QString& text : texts)
                for (const auto& place : places)
                    for (const QPointF& shift : {QPointF(0, 0), QPointF(3, -2)}) {
                        // The reference and the tested draw go through one lambda, so they differ
                        // in the text call alone and share ground, font, pen, shift and clip.
                        const QRect& rect = place.rect;
                        const auto draw = [&](auto paint) {
                            QImage image(240, 60, layer.format);
                            image.fill(layer.ground);
                            QPainter p(&image);
                            p.setFont(canvas.Font(slot));
                            p.setPen(QColor(20, 200, 90));
                            p.translate(shift);
                            // Set after the translation, so the clip moves with the text. It ends
                            // at x 159 in logical coordinates, and the second place runs from 122
                            // to 202, so that place is cut by the clip when the text is long
                            // enough.
                            p.setClipRect(QRect(10, 5, 150, 40));
                            paint(p);
                            p.end();
                            return image;
                        };
                        const int flags = place.flags | Qt::TextSingleLine;
                        bool fromImages = false;
                        const QImage plain = draw([&](QPainter& p) {
                            // Asked with the painter fully set up, as the answer is about this
                            // painter's state. The check below makes the test fail instead of
                            // quietly comparing a case that does not use glyph images.
                            fromImages = CTGraphics::DrawsFromGlyphImages(p);
                            p.drawText(rect, flags, text);
                        });
                        // (here, where text is not corrected for gamma, from glyph images)
                        QVERIFY(fromImages);
                        // Each round uses a new image but the same text and font, so whatever the
                        // first round keeps is what the later ones may draw from. All three are
                        // held to the same reference.
                        for (int round = 0; round < 3; ++round) {
                            const QImage mine
                                = draw([&](QPainter& p) { CTGraphics::DrawTextLine(p, rect, flags, text); });
                            QVERIFY2(mine == plain, qPrintable(QStringLiteral("format %1, slot %2, %3, %4 wide")
                                                                   .arg(int(layer.format))
                                                                   .arg(slot)
                                                                   .arg(text)
                                                                   .arg(rect.width())));
                        }
                    }
}

// A width measured from the characters' own advances is the one QFontMetrics gives,
// kerned pairs and texts that are not composed included.
void TestDrawingHelpers::textAdvanceIsTheFontMetricsAdvance()
{
    const CGaugeCanvas canvas;
    QList<QFont> fonts;
    for (int slot = 0; slot <= 12; ++slot)
        fonts << canvas.Font(slot);
    // Adds Arial at further pixel sizes, each in normal and in bold. The list takes its copy
    // before setBold(true), so the first of the two stays normal.
    for (int size : {9, 12, 14, 23}) {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(size);
        fonts << font;
        font.setBold(true);
        fonts << font;
    }
    const char* texts[] = {"Time: 00:12:34", "Time: 01:59:99", "17 secs.", "-1234.5", "AVAWAY To", "WAVE Ty.",
                           "1013.2 hPa", "37.5 \u00B0C", " lead", "trail ", "x", "Tab\there", "f\u00E9te",
                           "Time: 00:00:00", "Ti", "AV", "Running: 1234, 12.5 dg/sec", "To: Yes, Wa Ve", "ffi fl",
                           "  two  spaces  ", "Ty\u00B0AV\u00B5T"};
    for (const QFont& font : fonts)
        for (const char* text : texts) {
            const QString s = QString::fromUtf8(text);
            // Compared exactly: a width one pixel off would already move text that is centred or
            // aligned right by it.
            QCOMPARE(CTGraphics::TextAdvance(font, s), QFontMetrics(font).horizontalAdvance(s));
        }
}

// A trace's polyline written straight into the image: the line the painter's own
// polyline draws, to a pixel (a diagonal's steps may round the other way, and the
// painter leaves out some pixels where two segments meet), with every end drawn.
void TestDrawingHelpers::solidPolylineCoversWhatThePainterCovers()
{
    const QRgb ink = qRgb(200, 20, 40);
    // A fixed seed makes the same 300 polylines on each run, so the round number in a failure
    // message is enough to find the shape again.
    quint32 seed = 12345;
    // Returns a number from 0 to n - 1 and moves the seed on. The low eight bits are dropped
    // because those of such a generator repeat after few steps. The seed is unsigned, so its
    // overflow simply wraps.
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % quint32(n));
    };
    for (int round = 0; round < 300; ++round) {
        QPolygon points;
        int x = 90;
        points << QPoint(x, 5 + next(70));
        for (int k = 0; k < 8; ++k) {
            // Goes left by one column in about two cases of three and by 1 to 20 otherwise. The
            // clamp to 2 below keeps long walks on the image, and two points per column give the
            // upright strokes of a dense trace.
            x -= next(3) == 0 ? 1 + next(20) : 1;   // columns side by side, and gaps
            points << QPoint(std::max(x, 2), 5 + next(70)) << QPoint(std::max(x, 2), 5 + next(70));
        }
        QImage direct(100, 80, QImage::Format_RGB32);
        direct.fill(Qt::white);
        QImage painted = direct;
        {
            QPainter p(&direct);
            p.translate(3, -2);   // a whole-pixel shift, as a chart's corner on the canvas
            // In logical coordinates. Moved by (3, -2) it is exactly the image's 100 by 80, so the
            // clip cuts nothing and the direct path is tried with clipping switched on.
            p.setClipRect(QRect(-3, 2, 100, 80));
            p.setPen(QPen(QColor(ink), 1));
            QVERIFY(CTGraphics::DrawSolidPolyline(p, points));
        }
        {
            QPainter p(&painted);
            p.translate(3, -2);
            p.setPen(QPen(QColor(ink), 1));
            p.drawPolyline(points);
        }
        // Holds for the direct drawing alone, with the same shift as the painter's. The points lie
        // at x 2 to 90 and y 5 to 74, so after the shift they are still on the image.
        for (const QPoint& pt : points)
            QVERIFY(direct.pixel(pt + QPoint(3, -2)) == ink);
        // each pixel one of them sets, the other sets there or beside it
        const auto near = [ink](const QImage& image, int px, int py) {
            for (const QPoint& d : {QPoint(0, 0), QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)}) {
                const QPoint at(px + d.x(), py + d.y());
                if (image.rect().contains(at) && image.pixel(at) == ink)
                    return true;
            }
            return false;
        };
        // Checks both ways. One direction alone would pass a direct line that draws too much, the
        // other one that leaves parts out.
        for (int py = 0; py < direct.height(); ++py)
            for (int px = 0; px < direct.width(); ++px) {
                if (painted.pixel(px, py) == ink)
                    QVERIFY2(near(direct, px, py), qPrintable(QStringLiteral("round %1: (%2, %3) left out").arg(round).arg(px).arg(py)));
                if (direct.pixel(px, py) == ink)
                    QVERIFY2(near(painted, px, py), qPrintable(QStringLiteral("round %1: (%2, %3) stray").arg(round).arg(px).arg(py)));
            }
    }
}

// A chart's time grid: upright and level lines, on the pixels the painter's own lines take.
void TestDrawingHelpers::solidGridLinesDrawWhatThePainterDraws()
{
    // Each direction is given both forwards and backwards, and the last line is a single point,
    // which must still set its pixel.
    const QList<QLine> lines{QLine(10, 5, 10, 60), QLine(33, 60, 33, 5), QLine(2, 2, 70, 2), QLine(70, 40, 4, 40),
                             QLine(50, 50, 50, 50)};
    QImage direct(80, 70, QImage::Format_RGB32);
    direct.fill(Qt::white);
    QImage painted = direct;
    // Both images go through the same set-up, and only the drawing call differs.
    for (QImage* image : {&direct, &painted}) {
        QPainter p(image);
        p.translate(2, 3);
        p.setPen(QPen(QColor(90, 90, 200), 1));
        if (image == &direct)
            QVERIFY(CTGraphics::DrawSolidLines(p, lines.constData(), int(lines.size())));
        else
            p.drawLines(lines.constData(), int(lines.size()));
    }
    QCOMPARE(direct, painted);
    // a frame around a rectangle, as a chart draws its border and plot
    const QPolygon frame{QPoint(4, 6), QPoint(60, 6), QPoint(60, 50), QPoint(4, 50), QPoint(4, 6)};
    // Paints over the grid lines from above. The two images were equal before, so a difference
    // after this loop comes from the frame.
    for (QImage* image : {&direct, &painted}) {
        QPainter p(image);
        p.translate(1, 2);
        p.setPen(QPen(QColor(20, 20, 20), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        if (image == &direct)
            QVERIFY(CTGraphics::DrawSolidPolyline(p, frame));
        else
            p.drawPolyline(frame);
    }
    QCOMPARE(direct, painted);
}

// A repaint of part of a trace (a clip, the image's edge) sets the pixels the whole
// trace sets there, and nothing beside them.
void TestDrawingHelpers::solidPolylineCutDrawsWhatTheWholeDrawsThere()
{
    // Leaves the 100 by 80 image on the left at x -15 and at the bottom at y 90, so even the
    // unclipped draw is cut by the image's edge.
    const QPolygon points{QPoint(95, 4), QPoint(60, 70), QPoint(59, 10), QPoint(59, 60), QPoint(20, 33),
                          QPoint(-15, 50), QPoint(5, 90)};
    const QRgb ink = qRgb(0, 80, 200);
    // Fills the image itself, as a new QImage holds undefined pixels. A null clip means none is
    // set.
    const auto draw = [&](QImage& image, const QRect& clip) {
        image.fill(Qt::white);
        QPainter p(&image);
        p.translate(1, -1);
        if (!clip.isNull())
            p.setClipRect(clip);
        p.setPen(QPen(QColor(ink), 1));
        return CTGraphics::DrawSolidPolyline(p, points);
    };
    QImage whole(100, 80, QImage::Format_RGB32);
    QVERIFY(draw(whole, QRect()));
    for (const QRect& clip : {QRect(10, 10, 40, 30), QRect(55, 0, 10, 80), QRect(-5, 60, 200, 40), QRect(0, 0, 100, 80)}) {
        QImage cut(100, 80, QImage::Format_RGB32);
        QVERIFY(draw(cut, clip));
        // The painter's shift of (1, -1) applies to the clip too: the first clip covers x 11 to 50
        // and y 9 to 38 of the image. The part beyond the image is cut off.
        const QRect shown = clip.translated(1, -1) & cut.rect();
        for (int y = 0; y < cut.height(); ++y)
            for (int x = 0; x < cut.width(); ++x) {
                const QRgb expected = shown.contains(x, y) ? whole.pixel(x, y) : qRgb(255, 255, 255);
                QVERIFY2(cut.pixel(x, y) == expected, qPrintable(QStringLiteral("(%1, %2) within %3,%4 %5x%6")
                                                                     .arg(x).arg(y).arg(clip.x()).arg(clip.y())
                                                                     .arg(clip.width()).arg(clip.height())));
            }
    }
}

void TestDrawingHelpers::solidPolylineLeavesOtherPensToThePainter_data()
{
    // The word selects one branch of the test below, so a new row needs a branch that compares
    // with the same word.
    QTest::addColumn<QString>("what");
    QTest::newRow("antialiased") << QStringLiteral("antialiased");
    QTest::newRow("dashed pen") << QStringLiteral("dashed");
    QTest::newRow("wide pen") << QStringLiteral("wide");
    QTest::newRow("translucent pen") << QStringLiteral("translucent");
    QTest::newRow("scaled") << QStringLiteral("scaled");
    QTest::newRow("half-pixel shift") << QStringLiteral("half");
    QTest::newRow("clip of two rectangles") << QStringLiteral("clip");
    QTest::newRow("another composition") << QStringLiteral("xor");
}

// Each row changes one property of the pen or painter that the direct path does not handle. The
// polyline must then be refused with nothing painted, so that the caller can hand it to the
// painter.
void TestDrawingHelpers::solidPolylineLeavesOtherPensToThePainter()
{
    QFETCH(QString, what);
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QImage before = image;
    QPolygon points{QPoint(10, 10), QPoint(10, 40), QPoint(40, 20)};
    QPainter p(&image);
    QPen pen(Qt::red, 1);
    if (what == QLatin1String("antialiased"))
        p.setRenderHint(QPainter::Antialiasing);
    else if (what == QLatin1String("dashed"))
        pen.setStyle(Qt::DashLine);
    else if (what == QLatin1String("wide"))
        pen.setWidth(2);
    else if (what == QLatin1String("translucent"))
        pen.setColor(QColor(255, 0, 0, 128));
    else if (what == QLatin1String("scaled"))
        p.scale(1.5, 1.5);
    else if (what == QLatin1String("half"))
        p.translate(0.5, 0);
    else if (what == QLatin1String("clip"))
        p.setClipRegion(QRegion(0, 0, 30, 60) + QRegion(35, 0, 20, 60));
    else if (what == QLatin1String("xor"))
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // Set after the branches, because some of them change the pen; an earlier setPen would have
    // given the painter a copy without the change.
    p.setPen(pen);
    QVERIFY(!CTGraphics::DrawSolidPolyline(p, points));
    p.end();
    // Refusal alone is not enough: a pixel set before the refusal would stay under what the
    // painter draws afterwards.
    QCOMPARE(image, before);
}

void TestDrawingHelpers::smoothLineEnds()
{
    const COLORREF red = vx::Rgb(255, 0, 0);
    // A flat line and a steep one, each in both directions, so that either axis can be the longer
    // one and either end the first.
    for (const QList<int>& line : QList<QList<int>>{{2, 3, 30, 12}, {30, 12, 2, 3}, {5, 2, 9, 28}, {9, 28, 5, 2}}) {
        QImage image = DrawingHelpersCanvas(40, 40);
        CTGraphics::DrawSmoothLine(image, line[0], line[1], line[2], line[3], red);
        QCOMPARE(At(image, line[0], line[1]), red);
        QCOMPARE(At(image, line[2], line[3]), red);
    }
    QImage one = DrawingHelpersCanvas(10, 10);
    CTGraphics::DrawSmoothLine(one, 4, 4, 4, 4, red);
    QCOMPARE(At(one, 4, 4), red);
    // Paints the single pixel back to white. If the image then equals a fresh canvas, a line of no
    // length touched that pixel and no other.
    one.setPixel(4, 4, qRgb(255, 255, 255));
    QCOMPARE(one, DrawingHelpersCanvas(10, 10));
    // a line leaving the image draws what lies inside and nothing else
    QImage edge = DrawingHelpersCanvas(10, 10);
    CTGraphics::DrawSmoothLine(edge, -20, -5, 30, 15, red);
}

// Checks that a line does not depend on which end comes first, that its ends have the full colour,
// and that level, upright and diagonal lines have no softened pixels.
void TestDrawingHelpers::wuLine()
{
    const COLORREF blue = vx::Rgb(0, 0, 255);
    QImage down = DrawingHelpersCanvas(40, 40);
    QImage up = DrawingHelpersCanvas(40, 40);
    CTGraphics::DrawWuLine(down, 3, 4, 31, 17, blue);
    CTGraphics::DrawWuLine(up, 31, 17, 3, 4, blue);
    QCOMPARE(down, up);
    QCOMPARE(At(down, 3, 4), blue);
    QCOMPARE(At(down, 31, 17), blue);

    // straight lines are solid
    for (const QList<int>& line : QList<QList<int>>{{2, 5, 20, 5}, {7, 2, 7, 20}, {2, 2, 15, 15}, {15, 2, 2, 15}}) {
        QImage image = DrawingHelpersCanvas(30, 30);
        CTGraphics::DrawWuLine(image, line[0], line[1], line[2], line[3], blue);
        // The number of steps along the longer axis, which must not be 0 as it is divided by
        // below. In these lines the other axis moves by the same number or not at all, so the
        // points are exact: from (15, 2) to (2, 15) there are 13 steps, and the first leads to
        // (14, 3).
        const int n = qMax(qAbs(line[2] - line[0]), qAbs(line[3] - line[1]));
        for (int i = 0; i <= n; ++i) {
            const int x = line[0] + (line[2] - line[0]) * i / n;
            const int y = line[1] + (line[3] - line[1]) * i / n;
            QCOMPARE(At(image, x, y), blue);
        }
    }
}

void TestDrawingHelpers::smoothEllipseAndArcStayInside()
{
    const COLORREF ink = vx::Rgb(0, 0, 0);
    QImage image = DrawingHelpersCanvas(60, 60);
    CTGraphics::DrawSmoothEllipse(image, 10, 10, 50, 40, ink);
    // the outline passes the ends of both axes; the centre stays clear
    QVERIFY(At(image, 30, 10) != COLORREF(0xFFFFFF) || At(image, 30, 11) != COLORREF(0xFFFFFF));
    // The box from (10, 10) to (50, 40) has its centre at (30, 25). Either the outermost pixel or
    // the one inside it may carry the outline, as the box does not say on which of the two it
    // falls.
    QVERIFY(At(image, 50, 25) != COLORREF(0xFFFFFF) || At(image, 49, 25) != COLORREF(0xFFFFFF));
    QCOMPARE(At(image, 30, 25), COLORREF(0xFFFFFF));
    // degenerate and off-image shapes draw without touching memory outside
    CTGraphics::DrawSmoothEllipse(image, 10, 10, 10, 40, ink);
    CTGraphics::DrawSmoothEllipse(image, -100, -100, 200, 300, ink);
    QImage arc = DrawingHelpersCanvas(60, 60);
    CTGraphics::DrawSmoothArc(arc, 10, 10, 50, 50, 0.0f, 90.0f, ink);
    // 0..90 degrees is the lower right quarter on the screen
    bool lowerRight = false;
    bool upperLeft = false;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if (At(arc, x, y) != COLORREF(0xFFFFFF)) {
                // The arc's centre is (30, 30). The upper left part ends one pixel earlier, at 28,
                // so soft pixels around the centre lines do not count against it.
                lowerRight = lowerRight || (x >= 30 && y >= 30);
                upperLeft = upperLeft || (x < 29 && y < 29);
            }
    QVERIFY(lowerRight);
    QVERIFY(!upperLeft);
    CTGraphics::DrawSmoothArc(arc, 10, 10, 50, 50, -30.0f, 1.0e9f, ink);   // ends however far the end lies
}

// The rasterizer gives the points strictly between the two ends, in the direction of travel: from
// 0 to 5 these are 1 to 4, and backwards 4 to 1. Equal or diagonally adjacent ends have nothing
// between them.
void TestDrawingHelpers::rasterize()
{
    const QList<POINT> forward = Segment(0, 0, 5, 0);
    QCOMPARE(forward, (QList<POINT>{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    const QList<POINT> backward = Segment(5, 0, 0, 0);
    QCOMPARE(backward, (QList<POINT>{{4, 0}, {3, 0}, {2, 0}, {1, 0}}));
    QCOMPARE(Segment(0, 5, 0, 0), (QList<POINT>{{0, 4}, {0, 3}, {0, 2}, {0, 1}}));
    QVERIFY(Segment(3, 3, 3, 3).isEmpty());
    QVERIFY(Segment(3, 3, 4, 4).isEmpty());

    const POINT points[3] = {{0, 0}, {4, 0}, {4, 3}};
    POINT positions[16];
    quint16 indexes[16];
    // Three points make two segments. The first has (1, 0), (2, 0) and (3, 0) between its ends and
    // the second (4, 1) and (4, 2), which makes 5; the corner itself is not among them.
    QCOMPARE(CTGraphics::RasterizePolyline(indexes, positions, points, 3), 5);
    QCOMPARE(positions[2], (POINT{3, 0}));
    // The tag is the number of the segment a point lies on, so it changes from 0 to 1 between
    // entries 2 and 3.
    QCOMPARE(indexes[2], quint16(0));
    QCOMPARE(positions[3], (POINT{4, 1}));
    QCOMPARE(indexes[3], quint16(1));
    // One point makes no segment, and below it a missing position buffer must give 0 as well.
    QCOMPARE(CTGraphics::RasterizePolyline(indexes, positions, points, 1), 0);
    QCOMPARE(CTGraphics::RasterizePolyline(indexes, nullptr, points, 3), 0);
}

void TestDrawingHelpers::arcCentre()
{
    CArc arc;
    arc.SetCentre(100, 50);
    // A new arc reaches 80 pixels from its centre to each side: 100 - 80 = 20 and 100 + 80 = 180
    // across, 50 - 80 = -30 and 50 + 80 = 130 down. The separate edge fields must follow the
    // bounds when the centre is set.
    QCOMPARE(arc.m_rcBounds, (RECT{20, -30, 180, 130}));
    QCOMPARE(arc.m_nLeft, 20);
    QCOMPARE(arc.m_nBottom, 130);
}

void TestDrawingHelpers::fontSet()
{
    CFontSet fonts;
    QCOMPARE(fonts.GetFontCount(), 0);
    QCOMPARE(fonts.CreateFonts(), 0);
    // A second call must succeed too and must not add a second set, so the count below is 13 and
    // not 26.
    QCOMPARE(fonts.CreateFonts(), 0);
    QCOMPARE(fonts.GetFontCount(), 13);
    QCOMPARE(fonts.Font(CFontSet::FONT_12_BOLD).weight(), QFont::Bold);
    QCOMPARE(fonts.Font(CFontSet::FONT_14_HEAVY).weight(), QFont::Black);
    QCOMPARE(fonts.Font(CFontSet::FONT_12).weight(), QFont::Normal);
    QCOMPARE(fonts.Font(CFontSet::FONT_12).family(), QStringLiteral("Arial"));
    // cells grow with the slot's height
    QVERIFY(fonts.Font(CFontSet::FONT_36_BOLD).pixelSize() > fonts.Font(CFontSet::FONT_24_BOLD).pixelSize());
    QCOMPARE(fonts.Font(CFontSet::FONT_12).pixelSize(), 11);
    QVERIFY(CFontSet::IsVertical(7) && CFontSet::IsVertical(8) && !CFontSet::IsVertical(2));
    // The fonts keep the name Arial, and Qt's substitution table says which family stands in for
    // it. The name is put in lower case so that its spelling there does not matter.
    QCOMPARE(QFont::substitute(QStringLiteral("Arial")).toLower(), QStringLiteral("liberation sans"));
    QCOMPARE(fonts.DeleteFonts(), 0);
    QCOMPARE(fonts.GetFontCount(), 0);

    // vertical text runs upwards from its start: ink only above the start point
    QImage image = DrawingHelpersCanvas(40, 120);
    {
        QPainter p(&image);
        p.setPen(Qt::black);
        CFontSet::DrawVerticalText(p, fonts.Font(CFontSet::FONT_12_BOLD_VERTICAL), 20, 100, QStringLiteral("WWWW"));
    }
    bool above = false;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 40; ++x)
            if (At(image, x, y) != COLORREF(0xFFFFFF)) {
                // One pixel of room is left below the start at y 100, and in the next check to the
                // right of x 20, for soft edges.
                QVERIFY(y <= 101);
                QVERIFY(x <= 21);
                // Ink more than 20 pixels above the start shows that the text runs upwards and is
                // not just a short mark near the start point.
                above = above || y < 80;
            }
    QVERIFY(above);
}

void TestDrawingHelpers::imageLists_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<int>("cell");
    // A lower limit and not the exact count, so a list may grow without a change here.
    QTest::addColumn<int>("minimumCount");
    QTest::newRow("16") << 337 << 16 << 102;
    QTest::newRow("24") << 535 << 24 << 20;
    QTest::newRow("32") << 467 << 32 << 11;
    QTest::newRow("run") << 410 << 24 << 13;
    // Ten lists that share the same cell size and minimum; the list's number serves as the row's
    // name.
    for (int list : {375, 441, 382, 394, 395, 381, 392, 393, 408, 475})
        QTest::newRow(qPrintable(QString::number(list))) << list << 128 << 20;
    QTest::newRow("256") << 411 << 256 << 6;
}

void TestDrawingHelpers::imageLists()
{
    QFETCH(int, list);
    QFETCH(int, cell);
    QFETCH(int, minimumCount);
    const QList<QImage>& images = vx::ImageList(list);
    // Has to hold before the lamps are read further down: the list they are in needs at least 102
    // cells, so the indexes 47 to 50 exist.
    QVERIFY(images.size() >= minimumCount);
    QCOMPARE(vx::ImageListCellWidth(list), cell);
    for (int i = 0; i < images.size(); ++i) {
        QCOMPARE(images[i].size(), QSize(cell, cell));
        QVERIFY2(HasInk(images[i]), qPrintable(QStringLiteral("cell %1 is blank").arg(i)));
    }
    // the lamps tell their states apart
    if (list == 337) {
        // The middle of a 16 by 16 cell. A set keeps equal colours once, so four entries mean that
        // the four lamps all differ there.
        const QPoint centre(8, 8);
        QSet<QRgb> lamps;
        for (int lamp : {47, 48, 49, 50})
            lamps.insert(images[lamp].pixel(centre));
        QCOMPARE(lamps.size(), 4);
    }
    // A number that belongs to no list gives an empty list, so a caller can test for that before
    // taking an index.
    QVERIFY(vx::ImageList(12345).isEmpty());
}

void TestDrawingHelpers::scaledListImageDrawsAsPlainScaledDraw_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<bool>("smooth");
    QTest::addColumn<QImage::Format>("format");
    const auto layer = QImage::Format_ARGB32_Premultiplied;
    // The column holds int, and Qt Test checks the type of each value given to a row, so the list
    // constant is converted first.
    QTest::newRow("tick strip, shifted") << int(vx::IMAGES_TICKS_LIGHT) << 22 << QSize(128, 10)
                                         << QTransform::fromTranslate(7, 5) << false << layer;
    QTest::newRow("backdrop halved") << int(vx::IMAGES_256) << 5 << QSize(256, 128) << QTransform() << false << layer;
    QTest::newRow("lamp grown, smooth") << int(vx::IMAGES_16) << 47 << QSize(40, 28) << QTransform() << true << layer;
    QTest::newRow("painter scales") << int(vx::IMAGES_TICKS_LIGHT) << 22 << QSize(128, 10)
                                    << QTransform::fromScale(1.5, 2) << false << layer;
    QTest::newRow("half-pixel shift") << int(vx::IMAGES_16) << 47 << QSize(40, 28)
                                      << QTransform::fromTranslate(0.5, 0.5) << true << layer;
    QTest::newRow("opaque image") << int(vx::IMAGES_16) << 47 << QSize(40, 28) << QTransform() << false
                                  << QImage::Format_RGB32;
}

void TestDrawingHelpers::scaledListImageDrawsAsPlainScaledDraw()
{
    QFETCH(int, list);
    QFETCH(int, index);
    QFETCH(QSize, size);
    QFETCH(QTransform, transform);
    QFETCH(bool, smooth);
    QFETCH(QImage::Format, format);
    // Draws on a coloured ground with the row's format, transform and smoothing, so the reference
    // and the tested call differ only in how the image reaches the painter.
    const auto draw = [&](auto paint) {
        QImage image(420, 300, format);
        image.fill(QColor(40, 160, 90));
        QPainter p(&image);
        p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        p.setTransform(transform);
        paint(p);
        return image;
    };
    const QImage expected =
        draw([&](QPainter& p) { p.drawImage(QRect(QPoint(13, 21), size), vx::ImageList(list)[index]); });
    // the second draw takes what the first kept
    for (int round = 0; round < 2; ++round) {
        const QImage drawn = draw([&](QPainter& p) {
            vx::DrawListImage(p, list, index, 13, 21, size.width(), size.height());
        });
        QVERIFY2(drawn == expected, qPrintable(QStringLiteral("round %1").arg(round)));
    }
    // another cell at the same size is not taken for it
    const QImage other = draw([&](QPainter& p) { vx::DrawListImage(p, list, index + 1, 13, 21, size.width(), size.height()); });
    const QImage otherExpected =
        draw([&](QPainter& p) { p.drawImage(QRect(QPoint(13, 21), size), vx::ImageList(list)[index + 1]); });
    QVERIFY(other == otherExpected);
}

// Supplies main() with the application object that fonts and text drawing need. The include below
// it brings in the moc output, which a Q_OBJECT class declared in a .cpp file has to include
// itself.
QTEST_MAIN(TestDrawingHelpers)
#include "tst_drawinghelpers.moc"
