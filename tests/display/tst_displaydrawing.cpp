// Graphics and output windows drawn into images, checked at computed pixels:
// gradient panels, ellipses, PNG alpha, the four-way pad per pressed direction,
// the slider thumb, the switch in both states and the button faces.

#include "display/Graphic.h"
#include "display/GraphicButton.h"
#include "display/OutputWindow.h"
#include "display/OutputWindowArt.h"
#include "display/SliderControl.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Pixels that a drawing must leave alone are compared with this blue, and it is also the lower
// layer in the alpha test. A new test should use other colours for its shapes.
const QColor kBackground(0, 0, 255);

QImage DisplayDrawingCanvas(int w = 400, int h = 400)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(kBackground);
    return image;
}

// Colours within a small tolerance per channel (gradient and blend rounding).
bool Near(QColor a, QColor b, int tolerance = 3)
{
    // The largest difference allowed counts for each channel by itself, and alpha is left out.
    // With the default of 3, (100,50,20) matches (103,47,20) but not (104,50,20).
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

// A macro rather than a function, so that a failure is reported at the calling line and leaves the
// test itself. Both arguments appear more than once in it, so they must have no side effects.
#define QVERIFY_NEAR(actual, expected)                                                                                 \
    QVERIFY2(Near(actual, expected), qPrintable(QStringLiteral("%1 is not near %2").arg((actual).name(), (expected).name())))

QImage Draw(const CGraphic& g, int dx = 0, int dy = 0)
{
    QImage image = DisplayDrawingCanvas();
    QPainter p(&image);
    g.Draw(p, dx, dy);
    return image;
}

QImage Draw(const COutputWindow& w, const OutputWindowArt& art)
{
    // Larger than the default canvas because the command window reaches 428 in both directions and
    // would be cut off at 400.
    QImage image = DisplayDrawingCanvas(700, 500);
    QPainter p(&image);
    w.Draw(p, art, 0, 0);
    return image;
}

// A strip of square cells, cell i filled with colours[i].
QImage Strip(int cell, const QList<QColor>& colours)
{
    QImage strip(cell * int(colours.size()), cell, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&strip);
    for (int i = 0; i < colours.size(); ++i)
        p.fillRect(QRect(i * cell, 0, cell, cell), colours[i]);
    return strip;
}

QColor Cell(int i)
{
    // Hue steps by 23 and brightness by 13, so neighbouring cells differ clearly: cell 0 has hue 0
    // and value 60, cell 1 has hue 23 and value 73. The trip through rgb() matters, since QColor
    // treats an HSV colour and an RGB colour as unequal even when they look the same, and
    // pixelColor returns RGB.
    return QColor(QColor::fromHsv((i * 23) % 360, 255, 60 + (i * 13) % 190).rgb());
}

QList<QColor> Cells(int n)
{
    QList<QColor> colours;
    for (int i = 0; i < n; ++i)
        colours.append(Cell(i));
    return colours;
}

CGraphic* Shape(CGraphic& g, qint32 kind, const RECT& r, COLORREF fill)
{
    g.m_nKind = kind;
    // The line width is 0, so a rectangle gets no outline unless a test styles it again. SetStyle
    // also leaves the graphic ready to draw, which setting the fields alone does not do.
    g.SetStyle(r, fill, vx::Rgb(0, 0, 0), 0, false);
    return &g;
}

} // namespace

// Each test draws into a new image and samples pixels at places worked out from the rectangle, so
// no window is shown and no reference pictures are needed. Where a picture is chosen from a strip,
// the colour of the sampled pixel tells which cell was drawn.
class TestDisplayDrawing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gradientPanelEdges_data();
    void gradientPanelEdges();
    void raisedPanel();
    void outlineAndScroll();
    void ellipseFill();
    void pngAlphaOverBackground_data();
    void pngAlphaOverBackground();
    void unreadyGraphicDrawsNothing();
    void selectedGraphicShowsItsHandles();
    void fourWayPadPerDirection_data();
    void fourWayPadPerDirection();
    void sliderThumb_data();
    void sliderThumb();
    void switchImages_data();
    void switchImages();
    void buttonFaces();
    void imageButtonFaces();
    void commandWindowFillsWhileNonZero();
};

void TestDisplayDrawing::gradientPanelEdges_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("twoColour");
    QTest::newRow("auto, top to bottom") << true << false;
    QTest::newRow("auto, left to right") << false << false;
    QTest::newRow("two colours, top to bottom") << true << true;
}

void TestDisplayDrawing::gradientPanelEdges()
{
    QFETCH(bool, vertical);
    QFETCH(bool, twoColour);
    CGraphic g;
    g.m_bGradientVertical = vertical;
    // The two modes are set as opposites, so a row tests either the automatic second colour or
    // m_crSecond, never a mix of both.
    g.m_bAutoGradient = !twoColour;
    g.m_bTwoColourGradient = twoColour;
    g.m_crSecond = vx::Rgb(250, 250, 0);
    Shape(g, GRAPHIC_RECTANGLE, RECT{50, 60, 250, 160}, vx::Rgb(100, 50, 20));
    const QImage image = Draw(g);
    const QColor first(100, 50, 20);
    // The automatic end colour is the fill lightened by 35 percent and cut to whole numbers: 100
    // becomes 135, 50 becomes 67 (from 67.5) and 20 becomes 27.
    const QColor last = twoColour ? QColor(250, 250, 0) : QColor(135, 67, 27);
    if (vertical) {
        QVERIFY_NEAR(image.pixelColor(150, 60), first);
        // The right and bottom of the rectangle are exclusive: with bottom 160 the last filled row
        // is 159, and row 160 still shows the background.
        QVERIFY_NEAR(image.pixelColor(150, 159), last);
        QCOMPARE(image.pixelColor(150, 160), kBackground);
    } else {
        QVERIFY_NEAR(image.pixelColor(50, 100), first);
        QVERIFY_NEAR(image.pixelColor(249, 100), last);
        QCOMPARE(image.pixelColor(250, 100), kBackground);
    }
    QCOMPARE(image.pixelColor(49, 100), kBackground);
    QCOMPARE(image.pixelColor(150, 59), kBackground);
}

// The panel look takes precedence over the fill colour: the face is light grey, not (100,50,20),
// with white on the top and left edges and dark grey on the right and bottom.
void TestDisplayDrawing::raisedPanel()
{
    CGraphic g;
    g.m_bPanelLook = true;
    Shape(g, GRAPHIC_RECTANGLE, RECT{50, 60, 250, 160}, vx::Rgb(100, 50, 20));
    const QImage image = Draw(g);
    QCOMPARE(image.pixelColor(150, 60), QColor(255, 255, 255));   // top edge
    QCOMPARE(image.pixelColor(50, 100), QColor(255, 255, 255));   // left edge
    QCOMPARE(image.pixelColor(249, 100), QColor(0x30, 0x30, 0x30));
    QCOMPARE(image.pixelColor(150, 159), QColor(0x30, 0x30, 0x30));
    QCOMPARE(image.pixelColor(150, 100), QColor(0xF0, 0xF0, 0xF0));
}

void TestDisplayDrawing::outlineAndScroll()
{
    CGraphic g;
    // Without the gradient the fill has one colour, so the pixels can be compared exactly.
    g.m_bAutoGradient = false;
    Shape(g, GRAPHIC_RECTANGLE, RECT{50, 60, 150, 160}, vx::Rgb(0, 200, 0));
    QImage image = Draw(g, 40, 20);
    QCOMPARE(image.pixelColor(95, 85), QColor(0, 200, 0));   // moved by the scroll offset
    QCOMPARE(image.pixelColor(91, 81), QColor(0, 200, 0));   // line width 0: no outline
    g.m_crLine = vx::Rgb(255, 0, 0);
    // The graphic's own rectangle and colours are passed back in, so the line width is the one
    // value that really changes, while the pen is made anew with the red set just above.
    g.SetStyle(g.m_rect, g.m_crFill, g.m_crLine, 1, false);
    image = Draw(g);
    QCOMPARE(image.pixelColor(100, 60), QColor(255, 0, 0));
    QCOMPARE(image.pixelColor(100, 160), QColor(255, 0, 0));   // the outline runs on the bottom edge
    // The border switch is read while drawing; unlike a new line colour or width it needs no
    // rebuilt pen.
    g.m_bShowBorder = false;
    image = Draw(g);
    QCOMPARE(image.pixelColor(100, 60), QColor(0, 200, 0));
}

void TestDisplayDrawing::ellipseFill()
{
    CGraphic g;
    // The odd size, 201 by 101, gives the ellipse an exact middle pixel at (200,150) and puts its
    // left end on (100,150).
    Shape(g, GRAPHIC_ELLIPSE, RECT{100, 100, 301, 201}, vx::Rgb(255, 255, 0));
    g.m_crLine = vx::Rgb(255, 0, 0);
    // m_crLine was written directly, so the pen has to be rebuilt before the red can show.
    g.RecreatePenAndBrush();
    QImage image = Draw(g);
    QCOMPARE(image.pixelColor(200, 150), QColor(255, 255, 0));   // inside
    QCOMPARE(image.pixelColor(102, 102), kBackground);            // the corner stays
    // line width 0 and filled: still a one-pixel outline at the left end
    QCOMPARE(image.pixelColor(100, 150), QColor(255, 0, 0));
    g.m_bTransparent = true;
    image = Draw(g);
    QCOMPARE(image.pixelColor(200, 150), kBackground);
    QCOMPARE(image.pixelColor(100, 150), kBackground);   // transparent, line width 0: nothing
}

void TestDisplayDrawing::pngAlphaOverBackground_data()
{
    QTest::addColumn<int>("alpha");
    QTest::newRow("clear") << 0;
    QTest::newRow("half") << 128;
    QTest::newRow("opaque") << 255;
}

void TestDisplayDrawing::pngAlphaOverBackground()
{
    QFETCH(int, alpha);
    QTemporaryDir dir;
    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(QColor(255, 0, 0, alpha));
    QVERIFY(picture.save(dir.filePath("a.png")));
    CGraphic g;
    g.m_nKind = GRAPHIC_IMAGE;
    // A return value of 1 means that the picture was loaded.
    QCOMPARE(g.LoadImageFile(dir.filePath("a.png"), "a", "png"), 1);
    g.SetBounds(RECT{30, 40, 130, 90});   // a PNG keeps its own size
    g.RecreateGdiObjects();
    const QImage image = Draw(g);
    // Ordinary blending of red over blue. For alpha 128 it gives 128 red and 127 blue; 0 gives
    // pure background and 255 pure red.
    const QColor expected(255 * alpha / 255, 0, 255 * (255 - alpha) / 255);
    QVERIFY_NEAR(image.pixelColor(35, 45), expected);
    // The picture is 20 pixels wide and starts at 30, so it ends at 50. The point at 60 is inside
    // the bounds, which run to 130, yet stays blue because the picture is not stretched.
    QCOMPARE(image.pixelColor(60, 45), kBackground);   // beyond its natural width
}

void TestDisplayDrawing::unreadyGraphicDrawsNothing()
{
    CGraphic g;
    // The fields are set directly, without SetStyle or RecreateGdiObjects, so the graphic has
    // valid values but is not ready, and drawing has to skip it.
    g.m_rect = RECT{0, 0, 100, 100};
    g.m_crFill = vx::Rgb(255, 255, 255);
    QCOMPARE(Draw(g).pixelColor(50, 50), kBackground);
}

void TestDisplayDrawing::selectedGraphicShowsItsHandles()
{
    // The strip has to be long enough to contain both icon indexes used below, as every icon is
    // recognised by the colour of its cell.
    const QImage icons = Strip(16, Cells(101));
    for (qint32 kind : {GRAPHIC_RECTANGLE, GRAPHIC_TEXT}) {
        CGraphic g;
        Shape(g, kind, RECT{100, 100, 200, 200}, vx::Rgb(255, 255, 255));
        g.m_bSelected = true;
        QImage image = DisplayDrawingCanvas();
        QPainter p(&image);
        g.Draw(p, 10, 0, icons);
        // The painter has to let go of the image before its pixels are read.
        p.end();
        // The offset of 10 moves the shape's left edge to 110, and the handle begins 5 pixels
        // further left. The sample is one pixel inside it, above the shape's top at 100.
        QCOMPARE(image.pixelColor(105 + 1, 96), Cell(CGraphic::kHandleIcon));   // top-left square
        // the bottom-right square, beyond the shape drawn over it: the text-size icon for text
        QCOMPARE(image.pixelColor(212, 202),
                 Cell(kind == GRAPHIC_TEXT ? CGraphic::kTextSizeIcon : CGraphic::kHandleIcon));
    }
}

void TestDisplayDrawing::fourWayPadPerDirection_data()
{
    QTest::addColumn<bool>("big");
    QTest::addColumn<int>("direction");
    // Direction 0 stands for no direction pressed and has its own picture, so each size needs five
    // rows.
    for (int direction = 0; direction <= 4; ++direction) {
        QTest::addRow("small %d", direction) << false << direction;
        QTest::addRow("big %d", direction) << true << direction;
    }
}

void TestDisplayDrawing::fourWayPadPerDirection()
{
    QFETCH(bool, big);
    QFETCH(int, direction);
    OutputWindowArt art = OutputWindowArt::Default();
    // The cells are as large as the pads, 128 and 256 pixels, so cell number and direction match
    // directly.
    art.smallPad = Strip(128, Cells(5));
    art.bigPad = Strip(256, Cells(5));
    COutputWindow w;
    w.m_nKind = OUTPUTWIN_FOURWAY;
    w.m_nFlags = big ? quint32(OWF_BIGPAD) : 0u;
    w.m_rect = big ? RECT{100, 100, 356, 356} : RECT{100, 100, 228, 228};
    w.m_bShowTitle = false;
    w.PressDirection(direction);
    const QImage image = Draw(w, art);
    // a small pad sits 16 pixels right of the window's left edge
    const int left = big ? 100 : 116;
    // One pixel inside the pad the colour has to be that of the pressed direction, and one pixel
    // left of it the background, which fixes the left edge exactly.
    QCOMPARE(image.pixelColor(left + 1, 101), Cell(direction));
    QCOMPARE(image.pixelColor(left - 1, 101), kBackground);
}

void TestDisplayDrawing::sliderThumb_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("centre");
    // window (0, 0, 40, 180) at (200, 100): track from y 126 to 254
    QTest::newRow("minimum") << 0.0 << 254;
    // The track is 128 pixels long and runs upwards, so half the range lies 64 above the bottom:
    // 254 - 64 = 190.
    QTest::newRow("middle") << 50.0 << 190;
    QTest::newRow("maximum") << 100.0 << 126;
}

void TestDisplayDrawing::sliderThumb()
{
    QFETCH(double, value);
    QFETCH(int, centre);
    COutputWindow w;
    w.m_nKind = OUTPUTWIN_SLIDER;
    w.m_rect = RECT{200, 100, 240, 280};
    w.m_pSlider = new CSliderControl;
    // Bind supplies the rectangle and the range of 0 to 100, so it has to come before SetValue,
    // which places the thumb by them.
    w.m_pSlider->Bind(&w, QString(), w.m_rect, 0.0, 100.0, 10.0);
    w.m_pSlider->SetValue(value);
    const QImage image = Draw(w, OutputWindowArt::Default());
    const QColor thumb(0xFF, 0x99, 0x99);
    QCOMPARE(image.pixelColor(201, centre), thumb);
    // The thumb reaches about 9 pixels either way from its centre, so 8 away is still thumb and 12
    // away is not.
    QCOMPARE(image.pixelColor(201, centre - 8), thumb);
    QVERIFY(image.pixelColor(201, centre - 12) != thumb);
    QVERIFY(image.pixelColor(201, centre + 12) != thumb);
    // a tick at the end of the track away from the thumb, in the text colour
    QCOMPARE(image.pixelColor(230, value == 100.0 ? 254 : 126), QColor(0, 0, 0));
    QCOMPARE(image.pixelColor(215, value == 100.0 ? 200 : 130), QColor(0xC0, 0xC0, 0xC0));
}

void TestDisplayDrawing::switchImages_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<int>("image");
    QTest::newRow("zero") << 0.0 << false << 13;
    QTest::newRow("non-zero") << 2.0 << false << 14;
    // Pressing alone is enough for the second picture, even while the value is still 0.
    QTest::newRow("pressed") << 0.0 << true << 14;
}

void TestDisplayDrawing::switchImages()
{
    QFETCH(double, value);
    QFETCH(bool, pressed);
    QFETCH(int, image);
    OutputWindowArt art = OutputWindowArt::Default();
    // Fifteen cells are the fewest that contain pictures 13 and 14. Each is 128 pixels high while
    // the window is only 48, so a picture drawn at full size would show below the window.
    art.switchImages = Strip(128, Cells(15));
    COutputWindow w;
    w.m_nKind = OUTPUTWIN_SWITCH;
    w.m_rect = RECT{200, 200, 328, 248};
    w.m_dValue = value;
    w.m_bPressed = pressed;
    w.m_bSelected = true;
    const QImage drawn = Draw(w, art);
    // the picture stands in the window, left of the captions, where clicks reach it
    QCOMPARE(drawn.pixelColor(220, 224), Cell(image));
    QCOMPARE(drawn.pixelColor(220, 246), Cell(image));
    // nothing of it hangs below the window (the full cell reached down to 328)
    QVERIFY(drawn.pixelColor(220, 260) != Cell(image));
    QVERIFY(drawn.pixelColor(220, 320) != Cell(image));
    // the selection fill shows only in the zero state
    const QColor selection(0x33, 0x99, 0xFF);
    // One comparison covers both directions: the pixel just outside the corner must have the
    // selection colour with picture 13 and must not have it with picture 14.
    QCOMPARE(drawn.pixelColor(199, 199) == selection, image == 13);
}

void TestDisplayDrawing::buttonFaces()
{
    COutputWindow w;
    w.m_nKind = OUTPUTWIN_BUTTON;
    w.m_rect = RECT{100, 100, 210, 128};
    w.m_crBack = vx::Rgb(100, 100, 100);
    // An empty name keeps caption text away from the sampled pixels.
    w.m_strName = QString();
    const OutputWindowArt art = OutputWindowArt::Default();
    QImage image = Draw(w, art);
    // The edges are the back colour shifted by 40 in each channel: 100 + 40 = 140 for the lit one
    // and 100 - 40 = 60 for the shaded one.
    QCOMPARE(image.pixelColor(150, 100), QColor(140, 140, 140));   // lit top edge
    QCOMPARE(image.pixelColor(150, 127), QColor(60, 60, 60));      // shaded bottom edge
    QCOMPARE(image.pixelColor(150, 110), QColor(100, 100, 100));
    w.m_bPressed = true;
    image = Draw(w, art);
    QCOMPARE(image.pixelColor(100, 110), kBackground);             // moved by (1, 1)
    // Column 210 lies outside the button at rest, whose last column is 209. The shift by one
    // brings the button there, and pressing lightens it from 100 to 130.
    QCOMPARE(image.pixelColor(210, 110), QColor(130, 130, 130));
}

void TestDisplayDrawing::imageButtonFaces()
{
    QTemporaryDir dir;
    QImage up(30, 20, QImage::Format_ARGB32);
    up.fill(QColor(0, 255, 0));
    QVERIFY(up.save(dir.filePath("up.png")));
    COutputWindow w;
    w.m_nKind = OUTPUTWIN_IMAGEBUTTON;
    w.m_rect = RECT{100, 100, 200, 150};
    w.m_pImageButton = new CGraphicButton;
    QCOMPARE(w.m_pImageButton->LoadNormalImage(dir.filePath("up.png"), "up", "png"), 1);
    const OutputWindowArt art = OutputWindowArt::Default();
    QImage image = Draw(w, art);
    QCOMPARE(image.pixelColor(105, 105), QColor(0, 255, 0));
    // The face is 30 pixels wide from x 100, so 140 is past its end although the window goes on to
    // 200.
    QCOMPARE(image.pixelColor(140, 105), kBackground);   // a PNG face keeps its own size
    // the pressed face is missing: a plain push button in its place
    w.m_bPressed = true;
    image = Draw(w, art);
    // The middle of the window, well beyond the 30 by 20 picture, shows that the push button fills
    // the whole window.
    QCOMPARE(image.pixelColor(150, 125), QColor(0xF0, 0xF0, 0xF0));
}

void TestDisplayDrawing::commandWindowFillsWhileNonZero()
{
    COutputWindow w;
    w.m_nKind = OUTPUTWIN_COMMAND;
    w.m_rect = RECT{300, 300, 428, 428};
    w.m_bShowTitle = false;
    const OutputWindowArt art = OutputWindowArt::Default();
    QImage image = Draw(w, art);
    QCOMPARE(image.pixelColor(305, 305), QColor(255, 255, 255));
    QCOMPARE(image.pixelColor(300, 305), QColor(0, 0, 0));   // framed with the pen
    // The same pixel turns from white to green through the value alone; the window is not pressed
    // or rebuilt in between.
    w.m_dValue = 1.0;
    image = Draw(w, art);
    QCOMPARE(image.pixelColor(305, 305), QColor(0, 255, 0));
    w.m_nKind = OUTPUTWIN_NONE;
    QCOMPARE(Draw(w, art).pixelColor(305, 305), kBackground);   // kind 0 draws nothing
}

QTEST_MAIN(TestDisplayDrawing)
#include "tst_displaydrawing.moc"
