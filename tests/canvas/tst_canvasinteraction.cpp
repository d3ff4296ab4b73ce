// What drags, resizes and nudges do to the model: grid rounding, the chart's
// size limit, group moves, side snapping with its beeps and the text fit.

#include "RectMetaType.h"
#include "canvas/CanvasInteraction.h"
#include "canvas/Display.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "model/ConnectionGroup.h"
#include "model/System.h"

#include <QtTest>

namespace {

// RECT stores edges, not sizes, so the far sides are computed here: Box(200, 200, 60, 30) ends at
// x 260 and y 230, the edges the snapping rows count from.
RECT Box(qint32 x, qint32 y, qint32 w, qint32 h)
{
    return RECT{x, y, x + w, y + h};
}

// Appends a gauge to the system's window list and hands back the raw pointer for later checks; the
// tests never delete it. The default kind is the one the snapping tests rely on.
CUDPGauge* AddWindow(CSystem& s, const RECT& rc, qint32 kind = INPUTWIN_VALUE)
{
    auto* w = new CUDPGauge;
    w->id = s.m_listInputWindows.GetUniqueRandomId(32000);
    w->m_nKind = kind;
    w->m_rcWindow = rc;
    s.m_listInputWindows.AddTail(w);
    return w;
}

} // namespace

// The canvas functions are called directly, with no renderer or mouse events. A test that needs
// windows builds its own CSystem, so groups and selections never carry over from one row or test
// to the next.
class TestCanvasInteraction : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void snapToGrid_data();
    void snapToGrid();
    void chartCornerLimit_data();
    void chartCornerLimit();
    void dragMovesTheSelectionByOneDelta();
    void groupMovesTogether();
    void sideSnapping_data();
    void sideSnapping();
    void snapLinksFurtherNeighbours();
    void graphicCornerKeepsAspect();
    void textFitsTheWidth();
};

void TestCanvasInteraction::snapToGrid_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QPoint>("expected");
    // canvas at (0, 62)
    QTest::newRow("on the grid") << 8 << 70 << QPoint(8, 8);
    // Relative to the canvas this point is (9, 1). With steps of 4, 9 falls back to 8 and 1 to 0.
    QTest::newRow("below half") << 9 << 63 << QPoint(8, 0);
    QTest::newRow("half rounds up") << 10 << 64 << QPoint(12, 4);
    QTest::newRow("above half") << 11 << 65 << QPoint(12, 4);
    // Both offsets are -2, half a step below zero. Half goes towards the larger value, so the
    // result is 0 and not -4.
    QTest::newRow("left of the canvas, half up") << -2 << 60 << QPoint(0, 0);
    // Both offsets are -3 and must land on -4. Integer division that truncates towards zero would
    // give a different answer here than right of the canvas.
    QTest::newRow("left of the canvas") << -3 << 59 << QPoint(-4, -4);
}

void TestCanvasInteraction::snapToGrid()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QPoint, expected);
    const POINT p = canvas::SnapToGrid(RECT{0, 62, 800, 600}, x, y);
    QCOMPARE(QPoint(p.x, p.y), expected);
}

void TestCanvasInteraction::chartCornerLimit_data()
{
    // Corners count clockwise from the top left, 0 to 3. A corner is measured against the edges
    // opposite to it, which stay where they are.
    QTest::addColumn<int>("corner");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("fits");
    // the chart spans (100, 100) to (300, 300)
    QTest::newRow("top-left, 37 left of the right edge") << 0 << 263 << 100 << true;
    // 300 - 264 leaves exactly 36, which is refused; the row above leaves 37 and passes. The
    // remaining side must therefore be larger than 36.
    QTest::newRow("top-left, 36 left of the right edge") << 0 << 264 << 100 << false;
    QTest::newRow("top-left, top 36 above the bottom") << 0 << 100 << 264 << false;
    QTest::newRow("top-right, 37 right of the left edge") << 1 << 137 << 100 << true;
    QTest::newRow("top-right, 36 right of the left edge") << 1 << 136 << 100 << false;
    QTest::newRow("bottom-right, both fine") << 2 << 400 << 400 << true;
    QTest::newRow("bottom-right, bottom too close") << 2 << 400 << 136 << false;
    QTest::newRow("bottom-left, left too close") << 3 << 264 << 400 << false;
    // The left edge moves out to 0, and the bottom stays 137 - 100 = 37 below the top, just
    // enough.
    QTest::newRow("bottom-left, fine") << 3 << 0 << 137 << true;
    QTest::newRow("no corner 4") << 4 << 0 << 0 << false;
}

void TestCanvasInteraction::chartCornerLimit()
{
    QFETCH(int, corner);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, fits);
    QCOMPARE(canvas::ChartCornerFits(RECT{100, 100, 300, 300}, corner, x, y), fits);
}

// The dragged window's own displacement is worked out once and then applied to the other selected
// objects, whatever their type.
void TestCanvasInteraction::dragMovesTheSelectionByOneDelta()
{
    CSystem s;
    CUDPGauge* dragged = AddWindow(s, Box(100, 100, 80, 40), INPUTWIN_CIRCULAR);
    CUDPGauge* other = AddWindow(s, Box(300, 20, 80, 40), INPUTWIN_CIRCULAR);
    CUDPGauge* unselected = AddWindow(s, Box(0, 0, 80, 40), INPUTWIN_CIRCULAR);
    auto* output = new COutputWindow;
    output->m_rect = Box(50, 300, 100, 40);
    s.m_listOutputWindows.AddTail(output);
    auto* graphic = new CGraphic;
    graphic->SetBounds(Box(400, 400, 60, 60));
    s.m_graphicMgr.m_graphics.AddTail(graphic);
    // These calls have to add to the selection, not replace it, because the checks below expect
    // four objects to move.
    s.SelectInputWindow(dragged, true, false);
    s.SelectInputWindow(other, true, false);
    s.SelectOutputWindow(output, true, false);
    s.m_graphicMgr.Select(graphic, true, false, false);
    // The point is the new top-left corner of the dragged window, not a distance: from (100, 100)
    // to (120, 96) gives the delta (20, -4).
    const POINT delta = canvas::MoveDragged(s, dragged, CDisplay::HIT_INPUT_WINDOW, POINT{120, 96});
    QCOMPARE(QPoint(delta.x, delta.y), QPoint(20, -4));
    QCOMPARE(dragged->m_rcWindow, Box(120, 96, 80, 40));
    QCOMPARE(other->m_rcWindow, Box(320, 16, 80, 40));
    QCOMPARE(output->m_rect, Box(70, 296, 100, 40));
    QCOMPARE(graphic->m_rect, Box(420, 396, 60, 60));
    QCOMPARE(graphic->m_rcHandles[0].left, 420 - 5);   // the handles follow
    QCOMPARE(unselected->m_rcWindow, Box(0, 0, 80, 40));
    // Unlike MoveDragged, this takes the distance itself: 120 - 2 = 118 for the window and 420 - 2
    // = 418 for the graphic.
    canvas::MoveSelection(s, -2, 0);
    QCOMPARE(dragged->m_rcWindow.left, 118);
    QCOMPARE(graphic->m_rect.left, 418);
}

void TestCanvasInteraction::groupMovesTogether()
{
    CSystem s;
    CUDPGauge* a = AddWindow(s, Box(0, 0, 50, 30));
    CUDPGauge* b = AddWindow(s, Box(50, 0, 50, 30));
    CUDPGauge* loose = AddWindow(s, Box(0, 100, 50, 30));
    // A window without a group is refused with false and left in place for the caller to move; its
    // rectangle is checked at the end.
    QVERIFY(!canvas::MoveWithGroup(loose, POINT{10, 10}));
    s.JoinConnectionGroup(b, a, 1);
    // b goes from (50, 0) to (58, 8), so a must shift by the same (8, 8) and the two stay edge to
    // edge.
    QVERIFY(canvas::MoveWithGroup(b, POINT{58, 8}));
    QCOMPARE(a->m_rcWindow, Box(8, 8, 50, 30));
    QCOMPARE(b->m_rcWindow, Box(58, 8, 50, 30));
    QCOMPARE(loose->m_rcWindow, Box(0, 100, 50, 30));
}

void TestCanvasInteraction::sideSnapping_data()
{
    QTest::addColumn<RECT>("moving");
    // The side names the moving window's edge that touches: 1 left, 2 top, 3 right, 4 bottom, and
    // 0 for no snap.
    QTest::addColumn<int>("side");
    QTest::addColumn<QPoint>("placed");
    // the still window stands at (200, 200), 60 x 30
    QTest::newRow("left edge 10 right of its right edge") << Box(270, 204, 60, 30) << 1 << QPoint(260, 200);
    // The right edge is at 185, 15 short of 200, and still snaps. The left becomes 200 - 60 = 140,
    // and the top is aligned from 190 to 200.
    QTest::newRow("right edge 15 left of its left edge") << Box(125, 190, 60, 30) << 3 << QPoint(140, 200);
    QTest::newRow("16 away does not snap") << Box(276, 200, 60, 30) << 0 << QPoint(276, 200);
    QTest::newRow("below it") << Box(205, 240, 60, 30) << 2 << QPoint(200, 230);
    QTest::newRow("above it") << Box(195, 165, 60, 30) << 4 << QPoint(200, 170);
    // The edges are only 10 apart, but the tops differ by 16. Both distances must be within the
    // limit.
    QTest::newRow("tops 16 apart") << Box(270, 216, 60, 30) << 0 << QPoint(270, 216);
}

void TestCanvasInteraction::sideSnapping()
{
    QFETCH(RECT, moving);
    QFETCH(int, side);
    QFETCH(QPoint, placed);
    CSystem s;
    CUDPGauge* still = AddWindow(s, Box(200, 200, 60, 30));
    CUDPGauge* w = AddWindow(s, moving);
    AddWindow(s, Box(200, 400, 60, 30), INPUTWIN_CIRCULAR);   // never snaps
    int beeps = 0;
    QCOMPARE(canvas::SnapValueWindow(s, w, canvas::kSnapDistance, [&beeps] { ++beeps; }), side);
    QCOMPARE(QPoint(w->m_rcWindow.left, w->m_rcWindow.top), placed);
    QCOMPARE(QSize(w->m_rcWindow.Width(), w->m_rcWindow.Height()), QSize(60, 30));
    QCOMPARE(beeps, side ? 1 : 0);
    // A snap between two loose windows creates one group holding both; without a snap no group may
    // appear.
    QCOMPARE(s.m_listConnectionGroups.GetCount(), side ? 1 : 0);
    if (side) {
        // Sides are numbered from 1 and the link array from 0, hence side - 1.
        QCOMPARE(w->m_SideLinks[side - 1].m_pLinked, still);
        QCOMPARE(w->m_pGroup, still->m_pGroup);
    }
}

void TestCanvasInteraction::snapLinksFurtherNeighbours()
{
    // a and b are snapped side by side; c comes under a, then d under b and right of c
    CSystem s;
    CUDPGauge* a = AddWindow(s, Box(0, 0, 60, 30));
    CUDPGauge* b = AddWindow(s, Box(60, 0, 60, 30));
    s.JoinConnectionGroup(b, a, 1);
    // c starts 3 right of and 3 below the spot under a, so it snaps to (0, 30).
    CUDPGauge* c = AddWindow(s, Box(3, 33, 60, 30));
    int beeps = 0;
    // c snaps under a (side 2); no other side of c finds a neighbour: one beep
    QCOMPARE(canvas::SnapValueWindow(s, c, canvas::kSnapDistance, [&beeps] { ++beeps; }), 2);
    QCOMPARE(beeps, 1);
    QCOMPARE(c->m_pGroup, a->m_pGroup);
    // c joins the group a and b already have instead of starting a second one.
    QCOMPARE(a->m_pGroup->m_members.GetCount(), 3);
    // d comes right of c and under b: snaps to c (right) and links up to b: two beeps
    CUDPGauge* d = AddWindow(s, Box(62, 31, 60, 30));
    beeps = 0;
    // Two sides of d end up linked, so the test leaves open which of them is returned.
    QVERIFY(canvas::SnapValueWindow(s, d, canvas::kSnapDistance, [&beeps] { ++beeps; }) != 0);
    QCOMPARE(beeps, 2);
    // c's right edge gives the left of 60, and b's bottom edge gives the top of 30.
    QCOMPARE(d->m_rcWindow, Box(60, 30, 60, 30));
    QCOMPARE(d->m_SideLinks[1].m_pLinked, b);
    QCOMPARE(d->m_SideLinks[0].m_pLinked, c);
}

void TestCanvasInteraction::graphicCornerKeepsAspect()
{
    CGraphic g;
    g.SetBounds(Box(0, 0, 200, 100));
    // rightward more than downward: the bottom follows, the right is derived
    canvas::DragGraphicCorner(g, 300, 120, true, 2.0);
    // The pointer moved 100 right but only 20 down. The bottom takes 120, and the right becomes
    // 120 * 2.0 = 240.
    QCOMPARE(g.m_rect, Box(0, 0, 240, 120));
    // downward more: the right follows, the bottom is derived
    canvas::DragGraphicCorner(g, 260, 400, true, 2.0);
    // Starting from 240 x 120 the pointer is 20 further right and 280 further down. The right
    // takes 260, and the bottom becomes 260 / 2.0 = 130.
    QCOMPARE(g.m_rect, Box(0, 0, 260, 130));
    canvas::DragGraphicCorner(g, 100, 50, false, 2.0);
    QCOMPARE(g.m_rect, Box(0, 0, 100, 50));
}

void TestCanvasInteraction::textFitsTheWidth()
{
    CGraphic g;
    g.m_nKind = GRAPHIC_TEXT;
    g.m_strText = QStringLiteral("Pressure");
    g.SetBounds(Box(10, 10, 50, 20));
    g.CreateTextFont();
    // Only the pointer's x counts for single-line text: 210 - 10 gives a width of 200, and the y
    // of 300 is replaced by a height taken from the font size.
    canvas::DragGraphicCorner(g, 210, 300, false, 0.0);
    const int size = g.m_nTextSize;
    QVERIFY(size >= 6 && size < 200);
    // Together with the next check this pins the largest size that fits: this one stays below 200
    // pixels, and one size more would reach it.
    QVERIFY(g.MeasureText(size).Width() < 200);
    QVERIFY(size == 200 || g.MeasureText(size + 1).Width() >= 200);
    QCOMPARE(g.m_rect, Box(10, 10, 200, size - 1));
    // a multiline text follows the pointer
    g.m_bMultiLine = true;
    canvas::DragGraphicCorner(g, 100, 100, false, 0.0);
    QCOMPARE(g.m_rect, Box(10, 10, 90, 90));
    QCOMPARE(g.m_nTextSize, size);
}

// The class is declared in a .cpp file, so its moc output has to be included here for the test
// slots to be found.
QTEST_MAIN(TestCanvasInteraction)
#include "tst_canvasinteraction.moc"
