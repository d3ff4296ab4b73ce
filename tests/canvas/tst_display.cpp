// The canvas renderer: grid lines where the rules put them, scrolling, frames,
// sizing, tab filtering of drawn objects, panel colours, the tab strip and the
// locked notice. Pixels are checked at computed places, never glyphs.

#include "PixelTesting.h"
#include "canvas/Display.h"
#include "canvas/ElementPicture.h"
#include "canvas/PanelPainter.h"
#include "drawing/FontSet.h"
#include "display/Graphic.h"
#include "display/UDPGauge.h"
#include "links/COMTarget.h"
#include "links/FrameLinks.h"
#include "links/UDPSource.h"
#include "links/UDPTarget.h"
#include "model/DisplayTab.h"
#include "model/HitRecord.h"
#include "model/System.h"

#include <QPainter>
#include <QtTest>

#include <memory>

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kGrid = 0xF0F0F0;

// A frame with one white tab (id 0, current) and a renderer on a canvas of the size.
struct DisplayRig
{
    // Members are destroyed in reverse order. The display was given pointers to the frame, fonts
    // and hit record, so it is declared last and goes first.
    CFrameLinks frame;
    CSystem system;
    CFontSet fonts;
    HitRecord hit;
    CDisplay display;

    explicit DisplayRig(int w = 600, int h = 400)
    {
        frame.m_pSystem = &system;
        frame.m_displayTabMgr.AddTab(CDisplayTabMgr::kDefaultTabRequest, QStringLiteral("Main View"), kWhite);
        // Initialize binds the renderer and must precede Resize, which does nothing on an unbound
        // display. The canvas starts at y 62 in the window, while the layers count their pixels
        // from 0.
        display.Initialize(&frame, &fonts, &hit, RECT{0, 62, w, 62 + h});
        display.Resize(RECT{0, 62, w, 62 + h});
    }
    // The body runs before the members are destroyed, so both managers are emptied while the
    // system and the display still exist.
    ~DisplayRig()
    {
        frame.m_dataSourceMgr.DeleteAll();
        frame.m_dataTargetMgr.DeleteAll();
    }
};

// Every column (row) of a line of the background that carries the grid colour.
QList<int> GridColumns(const QImage& image, int row)
{
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x)
        if (At(image, x, row) == kGrid)
            columns << x;
    return columns;
}

// Works out the line positions from the rule alone, as a reference for what GridColumns reads from
// the picture. For origin 300 and step 12 the list holds 300 and 312, and also 299 and 359 as the
// second pixels of heavy lines.
QList<int> ExpectedLines(int origin, int step, int extent)
{
    // lines at origin + k * step (the heavy ones, every fifth, also cover the pixel
    // before them); none at 0 unless the origin lies at or before the edge
    const auto lineAt = [origin](int x, int every) {
        // The % operator keeps the sign of the left operand, so pixels before the origin need the
        // extra addition: for x 7, origin 300 and step 12, -293 % 12 is -5, and adding 12 gives 7.
        return ((x - origin) % every + every) % every == 0 && (x > 0 || origin <= 0);
    };
    QList<int> lines;
    for (int p = 0; p < extent; ++p)
        if (lineAt(p, step) || lineAt(p, 5 * step) || lineAt(p + 1, 5 * step))
            lines << p;
    return lines;
}

// A row of the background crossing no horizontal grid line.
int QuietRow(int originY, int step)
{
    // The distance past the nearest earlier line must lie between 2 and step - 2, which also
    // avoids the extra pixel before a heavy line. The step must therefore be at least 4, or no row
    // qualifies. With origin 200 and step 12, row 1 has distance 5 and is taken.
    for (int y = 1;; ++y)
        if (((y - originY) % step + step) % step > 1 && ((y + 1 - originY) % step + step) % step > 1)
            return y;
}

} // namespace

// Most tests follow one path: change the model or the display, call RenderBackground, Render or
// Present as needed, then read pixels from the layer that step fills. Grid and tab colour are read
// from the background layer, elements and panels from the object layer, tab strip and notice from
// the present buffer. Layer coordinates start at the canvas corner, not at the window's.
class TestDisplay : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A picture is measured by what it paints: its image holds every painted pixel and
    // nothing around them, whatever lies outside the window and however the rows widen.
    void pictureHoldsWhatIsPainted_data()
    {
        QTest::addColumn<QList<QRect>>("painted");   // window coordinates
        QTest::addColumn<QRect>("bounds");           // null: nothing painted
        const QRect window(0, 0, 80, 40);
        QTest::newRow("nothing") << QList<QRect>() << QRect();
        QTest::newRow("the window itself") << QList<QRect>{window} << window;
        // The pixel lies 170 columns beyond the window's last column, so measuring cannot be
        // limited to the window.
        QTest::newRow("one pixel far right") << QList<QRect>{QRect(250, 39, 1, 1)} << QRect(250, 39, 1, 1);
        // The left edge comes from the second rectangle, the top from the first, and the right
        // from the third: 60 + 150 - 1 = 209. QRect built from two points includes both.
        QTest::newRow("rows widen further down")
            << QList<QRect>{QRect(10, -30, 20, 2), QRect(-200, 10, 5, 1), QRect(60, 30, 150, 1)}
            << QRect(QPoint(-200, -30), QPoint(209, 30));
        QTest::newRow("clear rows between and below")
            << QList<QRect>{QRect(5, -60, 3, 3), QRect(5, 20, 3, 3), QRect(-3, 70, 1, 1)}
            << QRect(QPoint(-3, -60), QPoint(7, 70));
        QTest::newRow("only left of the window") << QList<QRect>{QRect(-256, 0, 1, 40)} << QRect(-256, 0, 1, 40);
        // the measuring memory is kept, and left clear, between pictures
        QTest::newRow("nothing, after the others") << QList<QRect>() << QRect();
    }

    void pictureHoldsWhatIsPainted()
    {
        QFETCH(QList<QRect>, painted);
        QFETCH(QRect, bounds);
        CFontSet fonts;
        QImage image;
        QPoint offset;
        QRect area;
        QRect moving;
        // The callback receives a shift and must add it to its window coordinates, since the
        // picture may be painted at another origin while it is measured and drawn.
        MeasurePicture(image, offset, area, moving, 80, 40, fonts, [&](QPainter& painter, int x, int y) {
            for (const QRect& r : painted)
                painter.fillRect(r.translated(x, y), QColor(200, 30, 30, 128));
        });
        // With nothing painted there is no image at all, and the area falls back to the plain
        // window.
        if (bounds.isNull()) {
            QVERIFY(image.isNull());
            QCOMPARE(area, QRect(0, 0, 80, 40));
            return;
        }
        // The offset is the window position of the image's first pixel, so a window point becomes
        // an image pixel by subtracting it.
        QCOMPARE(QRect(offset, image.size()), bounds);
        // The area always includes the window, even when the paint lies wholly outside it.
        QCOMPARE(area, bounds | QRect(0, 0, 80, 40));
        // every painted rectangle lies in the image, and its corners are painted
        for (const QRect& r : painted)
            for (const QPoint& corner : {r.topLeft(), r.bottomRight()})
                QVERIFY(qAlpha(image.pixel(corner - offset)) != 0);
    }

    void gridLines_data();
    void gridLines();
    void scrollMovesGridAndElements();
    void gridWidthBelowOne_data();
    void gridWidthBelowOne();
    void hiddenGridAndTabColour();
    void rectFrameCorners_data();
    void rectFrameCorners();
    void resizeWithZeroSideChangesNothing_data();
    void resizeWithZeroSideChangesNothing();
    void drawnObjectsOnTabZeroOnly();
    void graphicChangedWithoutAMarkIsRendered();
    void inputWindowsOfTheCurrentTab();
    void panels();
    void panelStatusLineTextsKeepApart_data();
    void panelStatusLineTextsKeepApart();
    void tabStripAndLockedNotice();
    void presentCallsTheView();
    void printFitsThePage();
};

void TestDisplay::gridLines_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("grid");
    QTest::newRow("12 on 600x400") << 600 << 400 << 12;
    // Odd sizes check that the centre is rounded down: 333 / 2 gives 166 and 217 / 2 gives 108.
    QTest::newRow("16 on 333x217") << 333 << 217 << 16;
    QTest::newRow("7 on 100x90") << 100 << 90 << 7;
}

void TestDisplay::gridLines()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, grid);
    DisplayRig rig(width, height);
    // The background is read straight afterwards, so the setter itself has to redraw it.
    rig.display.SetGridWidth(grid);
    const QImage& bg = rig.display.BackgroundLayer();
    QCOMPARE(bg.size(), QSize(width, height));
    // The grid grows outwards from the middle of the canvas, not from its corner.
    const int cx = width / 2;
    const int cy = height / 2;
    QCOMPARE(GridColumns(bg, QuietRow(cy, grid)), ExpectedLines(cx, grid, width));
    // A quarter turn followed by a horizontal mirror swaps x and y. GridColumns can then read a
    // column of the background as if it were a row, which checks the horizontal lines with the
    // same helper.
    const QImage turned = bg.transformed(QTransform().rotate(90)).mirrored(true, false);
    QCOMPARE(GridColumns(turned, QuietRow(cx, grid)), ExpectedLines(cy, grid, height));
    if (width == 600 && grid == 12) {
        // the Part's numbers: light at 300 +- 12k, heavy (2 px) at 300 +- 60k
        QCOMPARE(At(bg, 312, 7), kGrid);
        // A light line is one pixel wide, so the pixel after 312 is already white, as is 311
        // before it.
        QCOMPARE(At(bg, 313, 7), kWhite);
        QCOMPARE(At(bg, 360, 7), kGrid);
        QCOMPARE(At(bg, 359, 7), kGrid);
        QCOMPARE(At(bg, 311, 7), kWhite);
        QCOMPARE(At(bg, 7, 212), kGrid);
        QCOMPARE(At(bg, 7, 140), kGrid);
        // The heavy line at 200 - 60 = 140 also covers the pixel above it.
        QCOMPARE(At(bg, 7, 139), kGrid);
    }
}

void TestDisplay::scrollMovesGridAndElements()
{
    DisplayRig rig;
    rig.frame.m_drawnObjects.AddDrawnObject(5, 100, 100, 40, 20);
    rig.display.RenderBackground();
    rig.display.Render();
    QCOMPARE(At(rig.display.ObjectLayer(), 100, 100), COLORREF(0));   // outline corner
    // ScrollBy takes a pointer position and scrolls by its distance from this one: 230 - 200 = 30
    // and 190 - 200 = -10.
    rig.display.m_ptLastMouse = POINT{200, 200};
    rig.display.ScrollBy(230, 190);
    QCOMPARE(rig.display.m_ptScroll, (POINT{30, -10}));
    // The new position is remembered, so the next call counts only the movement since this one.
    QCOMPARE(rig.display.m_ptLastMouse, (POINT{230, 190}));
    rig.display.RenderBackground();
    rig.display.Render();
    const QImage& bg = rig.display.BackgroundLayer();
    // The origin of the grid moves with the scroll, from (300, 200) to (330, 190).
    QCOMPARE(GridColumns(bg, QuietRow(190, 12)), ExpectedLines(330, 12, 600));
    QCOMPARE(At(bg, 330, QuietRow(190, 12)), kGrid);
    const QImage& objects = rig.display.ObjectLayer();
    QCOMPARE(At(objects, 130, 90), COLORREF(0));
    // The far corner of the object: 100 + 30 + 40 - 1 = 169 and 100 - 10 + 20 - 1 = 109.
    QCOMPARE(At(objects, 169, 109), COLORREF(0));
    QCOMPARE(At(objects, 100, 100) == COLORREF(0), false);
}

void TestDisplay::gridWidthBelowOne_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("throughSetter");
    QTest::newRow("setter 0") << 0 << true;
    QTest::newRow("setter -12") << -12 << true;
    QTest::newRow("member 0 (as loaded)") << 0 << false;
    // The smallest int has no positive counterpart, so negating it overflows; the renderer has to
    // cope without taking an absolute value.
    QTest::newRow("member minimum int") << int(INT_MIN) << false;
}

void TestDisplay::gridWidthBelowOne()
{
    QFETCH(int, width);
    QFETCH(bool, throughSetter);
    DisplayRig rig(120, 80);
    if (throughSetter) {
        // The return value is 0, yet the width is stored as 1 and the background is redrawn with
        // it.
        QCOMPARE(rig.display.SetGridWidth(width), 0);
        QCOMPARE(rig.display.m_nGridWidth, 1);
    } else {
        // Writing the member skips the setter's correction, so RenderBackground must handle the
        // value by itself.
        rig.display.m_nGridWidth = width;
        rig.display.RenderBackground();
    }
    // width 1: every line is a grid line
    const QImage& bg = rig.display.BackgroundLayer();
    for (int y = 1; y < 80; y += 13)
        for (int x = 1; x < 120; x += 7)
            QCOMPARE(At(bg, x, y), kGrid);
}

void TestDisplay::hiddenGridAndTabColour()
{
    DisplayRig rig(200, 100);
    rig.frame.m_displayTabMgr.ResolveTab(0)->m_crBackground = vx::Rgb(10, 20, 30);
    rig.display.m_bShowGrid = false;
    rig.display.RenderBackground();
    // RenderBackground also copies the current tab's colour into the display's own member.
    QCOMPARE(rig.display.m_crBackground, COLORREF(vx::Rgb(10, 20, 30)));
    // (100, 50) is the centre of this canvas, where two heavy lines would cross if the grid were
    // shown.
    QCOMPARE(At(rig.display.BackgroundLayer(), 100, 50), COLORREF(vx::Rgb(10, 20, 30)));
    QCOMPARE(At(rig.display.BackgroundLayer(), 101, 51), COLORREF(vx::Rgb(10, 20, 30)));
    // the object layer carries the sunken edge
    rig.display.Render();
    // The edge is dark at the top left and white at the bottom right.
    QCOMPARE(At(rig.display.ObjectLayer(), 0, 0), COLORREF(0xA0A0A0));
    QCOMPARE(At(rig.display.ObjectLayer(), 199, 99), COLORREF(0xFFFFFF));
}

void TestDisplay::rectFrameCorners_data()
{
    QTest::addColumn<int>("penWidth");
    QTest::newRow("1") << 1;
    QTest::newRow("3") << 3;
}

void TestDisplay::rectFrameCorners()
{
    QFETCH(int, penWidth);
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    const COLORREF red = vx::Rgb(255, 0, 0);
    {
        // The inner scope ends the painter, so drawing is complete before the pixels are read.
        QPainter p(&image);
        CDisplay::DrawRectFrame(p, RECT{10, 12, 40, 50}, penWidth, red);
    }
    QCOMPARE(At(image, 10, 12), red);
    // Right and bottom of a RECT are exclusive: the edge 40 puts the last frame column at 39, and
    // 50 puts the last row at 49.
    QCOMPARE(At(image, 39, 12), red);
    QCOMPARE(At(image, 39, 49), red);
    QCOMPARE(At(image, 10, 49), red);
    QCOMPARE(At(image, 25, 12), red);
    QCOMPARE(At(image, 10, 30), red);
    QCOMPARE(At(image, 25, 30), kWhite);
    // Only the thin pen is held to exact edges: the pixels just outside and just inside the frame
    // must stay white. How a wider pen spreads is left open.
    if (penWidth == 1) {
        QCOMPARE(At(image, 40, 12), kWhite);
        QCOMPARE(At(image, 10, 50), kWhite);
        QCOMPARE(At(image, 11, 13), kWhite);
    }
}

void TestDisplay::resizeWithZeroSideChangesNothing_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::newRow("zero width") << 0 << 300;
    QTest::newRow("zero height") << 300 << 0;
    // A width of -10 puts the right edge at -5, left of the left edge at 5.
    QTest::newRow("inverted") << -10 << 50;
}

void TestDisplay::resizeWithZeroSideChangesNothing()
{
    QFETCH(int, w);
    QFETCH(int, h);
    DisplayRig rig(200, 100);
    // A QImage copy shares its pixels until one side is written to, so this keeps the old picture
    // even if the layer is painted again.
    const QImage before = rig.display.ObjectLayer();
    const RECT canvas = rig.display.m_rcCanvas;
    // The rectangle also has a different origin, so a partly applied resize would show in
    // m_rcCanvas.
    QCOMPARE(rig.display.Resize(RECT{5, 5, 5 + w, 5 + h}), 0);
    QCOMPARE(rig.display.m_rcCanvas, canvas);
    // The buffer rectangle has the canvas size but starts at (0, 0), not at y 62.
    QCOMPARE(rig.display.m_rcBuffer, (RECT{0, 0, 200, 100}));
    QCOMPARE(rig.display.ObjectLayer(), before);
    QCOMPARE(rig.display.BackgroundLayer().size(), QSize(200, 100));
    // unbound: nothing either
    CDisplay unbound;
    QCOMPARE(unbound.Resize(RECT{0, 0, 100, 100}), 0);
    QVERIFY(unbound.ObjectLayer().isNull());
}

void TestDisplay::drawnObjectsOnTabZeroOnly()
{
    DisplayRig rig(300, 200);
    CDisplayTab* second = rig.frame.m_displayTabMgr.AddTab(77, QStringLiteral("Second"), kWhite);
    QVERIFY(rig.display.AddDrawnObject(0, 50, 60, 30, 30));
    rig.display.Render();
    QCOMPARE(At(rig.display.ObjectLayer(), 50, 60), COLORREF(0));
    // The current tab is switched by its id alone; the next render has to look it up again.
    rig.frame.m_displayTabMgr.m_nCurrentTabId = second->id;
    rig.display.RenderBackground();
    rig.display.Render();
    QCOMPARE(rig.display.CurrentTabId(), 77);
    QVERIFY(At(rig.display.ObjectLayer(), 50, 60) != COLORREF(0));
    // the first tab, by its id 0 or by the "none chosen" 0, shows them again
    rig.frame.m_displayTabMgr.m_nCurrentTabId = 0;
    rig.display.Render();
    QCOMPARE(At(rig.display.ObjectLayer(), 50, 60), COLORREF(0));
    // A horizontal move requested with these arguments reports 0.
    QCOMPARE(rig.display.MoveDrawnObject(0, 5, 0), 0);
}

// A design-time frame keeps the base layer while the graphics it shows are as they
// were; a command that changes one without marking anything is shown all the same.
void TestDisplay::graphicChangedWithoutAMarkIsRendered()
{
    DisplayRig rig(300, 200);
    auto* graphic = new CGraphic;
    // Gradient and border are switched off so that the middle of the graphic is exactly the fill
    // colour.
    graphic->m_bAutoGradient = false;
    graphic->m_bShowBorder = false;
    graphic->SetStyle(RECT{40, 50, 100, 90}, 0x0000C0, 0, 1, false);
    rig.system.m_graphicMgr.m_graphics.AddTail(graphic);
    // (70, 70) is the centre of the first rectangle, which spans 40 to 100 and 50 to 90.
    const auto middle = [&] { return At(rig.display.ObjectLayer(), 70, 70); };
    rig.display.Render();
    QCOMPARE(middle(), COLORREF(0x0000C0));
    // Nothing has changed since the last frame, so a reused base layer must give the same pixel.
    rig.display.Render();
    QCOMPARE(middle(), COLORREF(0x0000C0));
    graphic->SetFillColor(0x00C000);
    rig.display.Render();
    QCOMPARE(middle(), COLORREF(0x00C000));
    // The graphic moves 100 pixels to the right. Its old place must be cleared, and its new centre
    // is (170, 70).
    graphic->SetStyle(RECT{140, 50, 200, 90}, 0x00C000, 0, 1, false);
    rig.display.Render();
    QVERIFY(middle() != COLORREF(0x00C000));
    QCOMPARE(At(rig.display.ObjectLayer(), 170, 70), COLORREF(0x00C000));
    // and one taken off the list
    rig.system.m_graphicMgr.m_graphics.RemoveAll();
    // The list has let go of the graphic without freeing it, so the test does. The next Render
    // runs after that and must notice the absence from the list without following the old pointer.
    delete graphic;
    rig.display.Render();
    QVERIFY(At(rig.display.ObjectLayer(), 170, 70) != COLORREF(0x00C000));
}

void TestDisplay::panels()
{
    DisplayRig rig(900, 500);
    auto sourceOwner = std::make_unique<CUDPSource>();
    CUDPSource* source = sourceOwner.get();
    source->m_strName = QStringLiteral("Probe");
    source->m_rcPanel = RECT{0, 32, 360, 74};
    // The activity flag decides whether the list below the panel is open: closed for this source,
    // open for the UDP target further down.
    source->m_bShowActivity = false;
    source->m_bSelected = true;
    rig.frame.m_dataSourceMgr.AddSource(11, SOURCE_UDP, source);
    auto targetOwner = std::make_unique<CUDPTarget>();
    CUDPTarget* target = targetOwner.get();
    target->m_rcPanel = RECT{500, 32, 860, 74};
    target->m_bShowActivity = true;
    rig.frame.m_dataTargetMgr.AddTarget(12, TARGET_UDP, target);
    auto comOwner = std::make_unique<CCOMTarget>();
    CCOMTarget* com = comOwner.get();
    com->m_rcPanel = RECT{500, 300, 860, 342};
    com->m_bShowActivity = false;
    com->m_bSelected = true;
    rig.frame.m_dataTargetMgr.AddTarget(13, TARGET_COM, com);
    // panels stay put while the tab scrolls
    rig.display.m_ptScroll = POINT{40, 40};
    rig.display.Render();
    const QImage& img = rig.display.ObjectLayer();
    QCOMPARE(At(img, 2, 21 + 32), COLORREF(vx::Rgb(46, 52, 63)));             // body below the title band
    // The title band fades across the panel's 360 pixels from a lighter grey to the body colour.
    // At x 2 the integer divisions give 0, so the starting colour (147, 150, 159) is expected.
    QCOMPARE(At(img, 2, 32 + 1), COLORREF(vx::Rgb(147 - 101 * 2 / 360, 150 - 98 * 2 / 360, 159 - 96 * 2 / 360)));
    // The selection bar lies outside the panel, here 3 pixels past its right edge at 360.
    QCOMPARE(At(img, 363, 50), COLORREF(vx::Rgb(110, 157, 198)));             // selection bar
    QCOMPARE(At(img, 10, 32), COLORREF(0));                                   // outline
    QCOMPARE(At(img, 100, 200) == COLORREF(vx::Rgb(176, 180, 190)), false);   // closed list
    QCOMPARE(At(img, 600, 21 + 32), COLORREF(vx::Rgb(46, 52, 63)));
    QCOMPARE(At(img, 510, 200), COLORREF(vx::Rgb(176, 180, 190)));            // open list of the target
    // The rows begin at the panel's bottom edge, 74. Their rectangle keeps its full height of
    // 1404, although the canvas is only 500 high.
    QCOMPARE(target->m_rcRows, (RECT{500, 74, 860, 74 + 1404}));
    QCOMPARE(At(img, 494, 320), COLORREF(CCOMTarget::kMarkerColor));          // marker 8 px left
    // This panel lies within the area of the open list above, so it has to be painted after that
    // list to be visible.
    QCOMPARE(At(img, 700, 300 + 25), COLORREF(CCOMTarget::kPanelColor));
}

void TestDisplay::tabStripAndLockedNotice()
{
    DisplayRig rig(600, 300);
    rig.display.Present();
    const QImage& present = rig.display.PresentBuffer();
    // The strip is shaded: the pixel near its top is lighter than the one near its bottom.
    QCOMPARE(At(present, 3, 5), COLORREF(0xFFF8F8));
    QCOMPARE(At(present, 3, 25), COLORREF(0xD2D2D2));
    // one tab centred: 300 - 55 .. 300 + 55; the new-tab button 12 px after it
    const CDisplayTabMgr& tabs = rig.frame.m_displayTabMgr;
    QCOMPARE(tabs.ResolveTab(0)->m_rcTab, (RECT{245, 0, 355, 28}));
    // The button starts at 355 + 12 = 367 and is 64 pixels wide.
    QCOMPARE(tabs.m_rcNewTabButton, (RECT{367, 1, 431, 25}));
    QVERIFY(At(present, 300, 8) != COLORREF(0xFFF8F8));

    // Counts the pixels in which the presented canvas differs from the object layer, in a band
    // below the tab strip. Whatever Present adds there shows up as ink, so no letter shapes need
    // to be known.
    const auto noticeInk = [&] {
        int ink = 0;
        for (int y = 34; y < 54; ++y)
            for (int x = 100; x < 500; ++x)
                ink += At(rig.display.PresentBuffer(), x, y) != At(rig.display.ObjectLayer(), x, y);
        return ink;
    };
    QCOMPARE(noticeInk(), 0);
    // Only Present follows, without a Render, so the notice belongs to the present step and never
    // enters the object layer.
    rig.system.m_bLockControls = true;
    rig.display.Present();
    QVERIFY(noticeInk() > 0);
}

void TestDisplay::presentCallsTheView()
{
    DisplayRig rig(100, 100);
    int presented = 0;
    // The handler is set after the rig is built, so only the two calls below are counted.
    rig.display.SetPresentHandler([&] { ++presented; });
    rig.display.Present();
    rig.display.Present();
    QCOMPARE(presented, 2);
}

void TestDisplay::printFitsThePage()
{
    DisplayRig rig(400, 200);
    // A strong colour tells the printed canvas from the white paper.
    rig.frame.m_displayTabMgr.ResolveTab(0)->m_crBackground = vx::Rgb(0, 200, 0);
    rig.display.m_bShowGrid = false;
    rig.display.RenderBackground();
    rig.display.Render();
    rig.display.Present();
    // (the window's tab strip is drawn over the presented canvas only)
    const QImage presented = rig.display.PresentBuffer().copy();
    QVERIFY(presented != rig.display.ObjectLayer());
    // equal margins: the canvas takes the printable width
    PrintPage page;
    page.physicalWidth = 1000;
    page.physicalHeight = 1400;
    page.physicalOffsetX = 100;
    // Offsets of 100 with a printable 800 x 1200 leave 100 on the far sides too: 100 + 800 + 100 =
    // 1000 and 100 + 1200 + 100 = 1400.
    page.physicalOffsetY = 100;
    page.resolutionX = 800;
    page.resolutionY = 1200;
    page.sizeMmX = 200;
    page.sizeMmY = 300;
    QImage paper(1000, 1400, QImage::Format_RGB32);
    paper.fill(Qt::white);
    {
        QPainter p(&paper);
        rig.display.DrawForPrint(p, page);
    }
    const CSystemPrintInfo& info = rig.system.m_printInfo;
    // The printable width of 800 over the canvas width of 400.
    QCOMPARE(info.m_dPrintScale, 2.0);
    QVERIFY(!info.m_bMarginsUnequal);
    QCOMPARE(info.m_nResolutionX, 800);
    // 800 pixels over 200 mm.
    QCOMPARE(info.m_dPixelsPerMmX, 4.0);
    // half an inch down: 1200 px over 300 mm (11.81 in) gives 50 px
    const int top = int(1200 / (300 * 0.0393701) * 0.5);
    // The canvas is 200 * 2.0 = 400 pixels high on paper. 200 below its top is its middle, and 420
    // below is already past its end.
    QCOMPARE(At(paper, 400, top + 200), COLORREF(vx::Rgb(0, 200, 0)));
    QCOMPARE(At(paper, 400, top + 420), COLORREF(0xFFFFFF));
    // printing leaves what the window shows as it was
    QCOMPARE(rig.display.PresentBuffer(), presented);
    // a page without a printable area prints nothing
    PrintPage empty;
    QImage blank(100, 100, QImage::Format_RGB32);
    blank.fill(Qt::white);
    {
        QPainter p(&blank);
        rig.display.DrawForPrint(p, empty);
    }
    QCOMPARE(At(blank, 50, 50), COLORREF(0xFFFFFF));
}

void TestDisplay::inputWindowsOfTheCurrentTab()
{
    DisplayRig rig;
    const auto addBar = [&rig](qint32 id, qint32 tab, qint32 top) {
        auto* bar = new CUDPGauge;
        bar->id = id;
        bar->m_nKind = INPUTWIN_HORIZONTAL_BAR;
        bar->m_nTabId = tab;
        // Without title and ids the bar has the window to itself, so its length can be worked out
        // from the window's width.
        bar->m_bShowTitle = bar->m_bShowCompanionId = bar->m_bShowSensorId = false;
        bar->m_rcWindow = RECT{50, top, 250, top + 30};
        bar->m_dMin = 0.0;
        bar->m_dMax = 100.0;
        // The range is stored separately from the limits and must equal their difference for the
        // bar to be in scale.
        bar->m_dRange = 100.0;
        bar->m_dValue = 75.0;
        rig.system.m_listInputWindows.AddTail(bar);
    };
    addBar(1, 0, 50);
    addBar(2, 99, 150);   // on another tab: not drawn
    rig.display.Render();
    const QImage& layer = rig.display.ObjectLayer();
    // Window rectangles are in tab coordinates, so the scroll is added to find them on the layer.
    const POINT s = rig.display.m_ptScroll;
    // (75 - 0) / 100 of 200 pixels is 150, so the fill runs from 50 up to 200; 199 is coloured and
    // 201 is not.
    QCOMPARE(At(layer, s.x + 199, s.y + 54), COLORREF(0xC80000));   // three quarters of 200 pixels
    QCOMPARE(At(layer, s.x + 201, s.y + 54), kWhite);
    // The same spot in the other tab's bar, 100 pixels lower, must not carry the fill colour.
    QVERIFY(At(layer, s.x + 199, s.y + 154) != COLORREF(0xC80000));
}

QTEST_MAIN(TestDisplay)
// A paused CSV source's "[PAUSED] 10.4 rows/sec" ran into its "[1 sensors]": the
// middle text of a panel's status line keeps off the texts beside it.
void TestDisplay::panelStatusLineTextsKeepApart_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("centre");
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("centred");
    QTest::newRow("short: centred") << "ID: 18034" << "[1 sensors]" << "[ON] 0.0 rows/sec" << true;
    QTest::newRow("long state") << "ID: 18034" << "[1 sensors]" << "[PAUSED] 10.4 rows/sec" << false;
    // The outer texts leave too little space here, so the middle text may be shortened, and its
    // rectangle has to match the shortened text.
    QTest::newRow("no room: cut") << "ID: 1803418034" << "[12 sensors]" << "[PAUSED] 100000.4 rows/sec" << false;
}

// Calls the layout function by itself, without a rig or any painting, and checks the rectangles it
// returns.
void TestDisplay::panelStatusLineTextsKeepApart()
{
    QFETCH(QString, left);
    QFETCH(QString, centre);
    QFETCH(QString, right);
    QFETCH(bool, centred);
    QFont font(QStringLiteral("Arial"));
    // A size in pixels keeps the measured widths independent of the screen's resolution.
    font.setPixelSize(12);
    font.setBold(true);
    const QFontMetrics metrics(font);
    // 4 pixels are kept free on both sides of the 300: 4 + 292 + 4.
    const QRect line(4, 20, 292, 20);   // a 300-pixel panel's status line
    const vx::InfoLineRects at = vx::LayOutInfoLine(metrics, line, left, centre, right);
    QVERIFY(!at.centre.intersects(at.left));
    QVERIFY(!at.centre.intersects(at.right));
    QVERIFY(at.centre.left() >= line.left() && at.centre.right() <= line.right());
    // The rectangle fits the text that will really be drawn, not the one passed in.
    QCOMPARE(at.centre.width(), metrics.horizontalAdvance(at.centreText));
    // One pixel of difference still counts as centred, because an odd and an even width cannot
    // share an exact middle.
    QCOMPARE(at.centre.center().x() == line.center().x() || qAbs(at.centre.center().x() - line.center().x()) <= 1,
             centred);
    // Shortening is allowed only when the gap between the outer texts, less 12 pixels, is narrower
    // than the full text.
    if (!centred && metrics.horizontalAdvance(centre) <= at.right.left() - at.left.right() - 12)
        QCOMPARE(at.centreText, centre);   // whole while the gap holds it
}

#include "tst_display.moc"
