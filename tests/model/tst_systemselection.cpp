// Selection lists, rubber band, alignment and snap links of the system model.

#include "RectMetaType.h"
#include "charts/Chart.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "model/ConnectionGroup.h"
#include "model/System.h"
#include "model/SystemTreeItem.h"

#include <QtTest>

namespace {

// The id is drawn from the list the window is about to join, and the window goes to the tail.
// Creation order is therefore list order until a selection moves something, which the order checks
// below count on.
CUDPGauge* AddWindow(CSystem& s, const RECT& rc, qint32 kind = INPUTWIN_VALUE, qint32 tab = 0)
{
    auto* w = new CUDPGauge;
    w->id = s.m_listInputWindows.GetUniqueRandomId(32000);
    w->m_nKind = kind;
    w->m_nTabId = tab;
    w->m_rcWindow = rc;
    s.m_listInputWindows.AddTail(w);
    return w;
}

COutputWindow* AddOutput(CSystem& s, const RECT& rc, qint32 tab = 0)
{
    auto* w = new COutputWindow;
    w->id = s.m_listOutputWindows.GetUniqueRandomId(32000);
    w->m_rect = rc;
    w->m_nTabId = tab;
    s.m_listOutputWindows.AddTail(w);
    return w;
}

// The chart and bitmap rectangles start out equal. The alignment rows read back only m_rcChart.
CChart* AddChart(CSystem& s, const RECT& rc, qint32 tab = 0)
{
    auto* c = new CChart;
    c->id = s.m_listCharts.GetUniqueRandomId(32000);
    c->m_rcChart = rc;
    c->m_rcBitmap = rc;
    c->SetTabId(tab);
    s.m_listCharts.AddTail(c);
    return c;
}

CGraphic* AddGraphic(CSystem& s, const RECT& rc, bool locked = false, qint32 tab = 0)
{
    auto* g = new CGraphic;
    g->id = s.m_graphicMgr.m_graphics.GetUniqueRandomId(32000);
    g->m_rect = rc;
    g->m_nTabId = tab;
    g->m_bLocked = locked;
    s.m_graphicMgr.m_graphics.AddTail(g);
    return g;
}

// Turns a position and size into edges: Box(100, 0, 50, 50) has right 150 and bottom 50. The
// tables give sizes, while the model compares edges.
RECT Box(qint32 x, qint32 y, qint32 w, qint32 h)
{
    return RECT{x, y, x + w, y + h};
}

// Sides count from 1 but the array from 0, so side 3 is element 2. Side 1 is left, 2 top, 3 right
// and 4 bottom, and a result of 0 means the side has no link. A side outside 1 to 4 would read
// past the array.
int LinkedId(const CUDPGauge* w, int side)
{
    return w->m_SideLinks[side - 1].m_nLinkedId;
}

} // namespace

// Each slot builds its own CSystem on the stack, so no selection, group or id carries over and the
// slots can run in any order. A slot ending in _data fills the table for the slot of the same
// name, which then runs once per row.
class TestSystemSelection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rubberBand_data();
    void rubberBand();
    void rubberBandCountsAndOrder();
    void selectKeepsOrderAndMarks();
    void exclusiveAndDeselect();
    void selectOnTab();
    void boundsWhenEmpty();
    void align_data();
    void align();
    void snapDistance_data();
    void snapDistance();
    void canSnapAndJoin();
    void snapToNeighbourNeedsALinkedWindow();
    void unsnapMiddleOfChain();
    void unsnapResolvesIdsAndStrayLinks();
    void snappingOff();
    void connectionGroupSelection();
};

void TestSystemSelection::rubberBand_data()
{
    QTest::addColumn<RECT>("band");
    QTest::addColumn<int>("count");
    // the scene: a window at (0,0), an output at (200,0), a chart at (0,200), a
    // graphic at (200,200), a locked graphic at (400,0), a window on tab 2 at (0,0)
    QTest::newRow("5 wide selects nothing") << Box(0, 0, 5, 100) << 0;
    QTest::newRow("5 high selects nothing") << Box(0, 0, 100, 5) << 0;
    // The band has to be more than 5 in both directions, so 6 x 6 is the smallest square that
    // selects.
    QTest::newRow("6 x 6 touches the window") << Box(0, 0, 6, 6) << 1;
    // The band starts at x = 100, exactly where the window ends. Right and bottom edges are
    // exclusive, so sharing that coordinate is not an overlap.
    QTest::newRow("edge only: right edge is outside") << Box(100, 0, 50, 50) << 0;
    // The band spans x 50 to 250 and y 10 to 30, cutting the window (0 to 100) and the output (200
    // to 300). Touching is enough; neither has to lie inside the band.
    QTest::newRow("window and output") << Box(50, 10, 200, 20) << 2;
    QTest::newRow("chart and graphic") << Box(10, 210, 300, 20) << 2;
    // The band covers x 390 to 490, where only the locked graphic stands, so a count of 0 can come
    // only from the lock.
    QTest::newRow("locked graphic left out") << Box(390, 0, 100, 100) << 0;
    QTest::newRow("everything but the locked") << Box(0, 0, 600, 600) << 4;
}

void TestSystemSelection::rubberBand()
{
    QFETCH(RECT, band);
    QFETCH(int, count);
    CSystem s;
    CUDPGauge* w = AddWindow(s, Box(0, 0, 100, 100));
    AddOutput(s, Box(200, 0, 100, 40));
    AddChart(s, Box(0, 200, 100, 100));
    AddGraphic(s, Box(200, 200, 100, 100));
    CGraphic* locked = AddGraphic(s, Box(400, 0, 100, 100), true);
    // Has the same rectangle as w but is on tab 2, so only the tab argument of SelectInRect keeps
    // it out.
    CUDPGauge* other = AddWindow(s, Box(0, 0, 100, 100), INPUTWIN_VALUE, 2);
    QCOMPARE(s.SelectInRect(band, 0), count);
    // Adds up the four selection lists, so that the returned count is checked against what was
    // really selected and not just against the table.
    const int selected = s.m_listSelectedInputWindows.GetCount() + s.m_listSelectedOutputWindows.GetCount()
                         + s.m_listSelectedCharts.GetCount() + s.m_graphicMgr.m_selection.GetCount();
    QCOMPARE(selected, count);
    // Holds for rows that select the window and for rows that don't: the mark on the object and
    // its place in the selection list must agree.
    QCOMPARE(w->m_bSelected, s.m_listSelectedInputWindows.Contains(w));
    QVERIFY(!locked->m_bSelected);
    QVERIFY(!other->m_bSelected);
}

void TestSystemSelection::rubberBandCountsAndOrder()
{
    CSystem s;
    CUDPGauge* a = AddWindow(s, Box(0, 0, 50, 50));
    CUDPGauge* b = AddWindow(s, Box(100, 0, 50, 50));
    // Lies outside the band but is added after b, so b can end up last in the list only if
    // selecting moves it there.
    AddWindow(s, Box(300, 0, 50, 50));
    COutputWindow* o = AddOutput(s, Box(0, 100, 50, 50));
    s.SelectInputWindow(a, true, false);
    s.SelectOutputWindow(o, true, false);
    // an already selected input window is not counted, an output window is
    QCOMPARE(s.SelectInRect(Box(0, 0, 200, 200), 0), 2 + 0);
    QCOMPARE(s.m_listSelectedInputWindows.GetCount(), 2);
    // Selecting moves a window to the tail of the owning list. b was added before the third window
    // and still ends behind it.
    QCOMPARE(s.m_listInputWindows.Last(), static_cast<CNode*>(b));
    QVERIFY(b->m_bSelected);
}

void TestSystemSelection::selectKeepsOrderAndMarks()
{
    CSystem s;
    CUDPGauge* a = AddWindow(s, Box(0, 0, 10, 10));
    CUDPGauge* b = AddWindow(s, Box(0, 0, 10, 10));
    CUDPGauge* c = AddWindow(s, Box(0, 0, 10, 10));
    // Stands in for the window's entry in the tree, which has to be highlighted and cleared
    // together with m_bSelected.
    SystemTreeItem item;
    a->m_pTreeItem = &item;
    s.SelectInputWindow(a, true, false);
    QVERIFY(a->m_bSelected && item.m_bHighlighted);
    QCOMPARE(s.m_listInputWindows.IndexOf(a), 2);   // drawn last
    s.SelectInputWindow(b, true, false);
    s.SelectInputWindow(a, true, false);            // again: nothing changes
    // The order is now c, a, b. Had the second selection of a counted, the list would hold three
    // entries or a would have moved behind b.
    QCOMPARE(s.m_listSelectedInputWindows.GetCount(), 2);
    QCOMPARE(s.m_listSelectedInputWindows.First(), static_cast<CNode*>(a));
    QCOMPARE(s.m_listInputWindows.Last(), static_cast<CNode*>(b));
    s.SelectInputWindow(a, false, false);
    QVERIFY(!a->m_bSelected && !item.m_bHighlighted);
    QCOMPARE(s.m_listSelectedInputWindows.GetCount(), 1);
    s.SelectInputWindow(nullptr, true, false);
    QCOMPARE(s.m_listSelectedInputWindows.GetCount(), 1);
    // a window the model does not own is never adopted by the owning list
    CUDPGauge stray;
    s.SelectInputWindow(&stray, true, false);
    QCOMPARE(s.m_listInputWindows.GetCount(), 3);
    // Taken out again before the slot ends: stray is declared after s and so is destroyed first,
    // and a selection list must not keep a pointer to it.
    s.SelectInputWindow(&stray, false, false);
    QVERIFY(c);
}

void TestSystemSelection::exclusiveAndDeselect()
{
    CSystem s;
    CChart* chart = AddChart(s, Box(0, 0, 50, 50));
    CChart* chart2 = AddChart(s, Box(0, 0, 50, 50));
    CUDPGauge* w = AddWindow(s, Box(0, 0, 10, 10));
    COutputWindow* o = AddOutput(s, Box(0, 0, 10, 10));
    CGraphic* g = AddGraphic(s, Box(0, 0, 10, 10));
    CNode p1;
    CNode p2;
    p1.id = 1;
    p2.id = 2;
    s.SelectChart(chart, true, false);
    s.SelectComponent(&p1, true, false);
    // The last argument makes the selection exclusive, but only within its own kind: p1 is dropped
    // while the chart selected earlier stays.
    s.SelectComponent(&p2, true, true);
    QCOMPARE(s.m_listSelectedComponents.GetCount(), 1);
    QVERIFY(s.m_listComponents.IsEmpty());   // never adopted
    QCOMPARE(s.m_listSelectedCharts.GetCount(), 1);
    s.SelectChart(chart2, true, true);
    QVERIFY(!chart->m_bSelected && chart2->m_bSelected);
    QVERIFY(!s.HasMultipleSelection());
    s.SelectInputWindow(w, true, false);
    // One chart and one window are enough, so the check looks across kinds and not for two entries
    // in a single list.
    QVERIFY(s.HasMultipleSelection());
    s.SelectOutputWindow(o, true, false);
    s.m_graphicMgr.Select(g, true, false, false);
    s.DeselectAll();
    QVERIFY(!chart2->m_bSelected && !w->m_bSelected && !o->m_bSelected && !g->m_bSelected);
    QVERIFY(!s.HasMultipleSelection());
    // p1 and p2 live on the stack and are destroyed before s, so the list of selected components
    // has to be empty by then.
    QVERIFY(s.m_listSelectedComponents.IsEmpty());
}

void TestSystemSelection::selectOnTab()
{
    CSystem s;
    AddWindow(s, Box(0, 0, 10, 10), INPUTWIN_VALUE, 1);
    CUDPGauge* off = AddWindow(s, Box(0, 0, 10, 10), INPUTWIN_VALUE, 2);
    AddWindow(s, Box(0, 0, 10, 10), INPUTWIN_VALUE, 1);
    AddOutput(s, Box(0, 0, 10, 10), 1);
    AddChart(s, Box(0, 0, 10, 10), 2);
    AddGraphic(s, Box(0, 0, 10, 10), false, 1);
    AddGraphic(s, Box(0, 0, 10, 10), true, 1);
    QCOMPARE(s.SelectInputWindowsOnTab(1), 2);
    // The second call returns 2 again because windows that are already selected are counted here,
    // unlike in SelectInRect.
    QCOMPARE(s.SelectInputWindowsOnTab(1), 2);
    QVERIFY(!off->m_bSelected);
    QCOMPARE(s.SelectOutputWindowsOnTab(1), 1);
    QCOMPARE(s.SelectChartsOnTab(1), 0);
    QCOMPARE(s.SelectGraphicsOnTab(1), 2);   // locked ones too: this is select-all
}

void TestSystemSelection::boundsWhenEmpty()
{
    CSystem s;
    CUDPGauge* w = AddWindow(s, Box(50, 60, 10, 10));
    // With nothing selected the bounds are the starting values of a minimum and maximum search:
    // left and top very large, right and bottom very negative. Callers must not take them for
    // coordinates.
    QCOMPARE(s.GetSelectionLeft(), 1000000);
    QCOMPARE(s.GetSelectionTop(), 1000000);
    QCOMPARE(s.GetSelectionRight(), -100000);
    QCOMPARE(s.GetSelectionBottom(), -1000000);
    // Mode 1 moves things to the smallest left, which is 1000000 here. The window is not selected
    // and has to stay at (50, 60).
    QCOMPARE(s.AlignSelection(1), 0);
    QCOMPARE(w->m_rcWindow, Box(50, 60, 10, 10));
}

// The selection: input windows, output windows and a chart, each by its top-left
// and size; expected top-lefts after the mode in the same order.
using Places = QList<QPoint>;

void TestSystemSelection::align_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<Places>("inputs");
    QTest::addColumn<QSize>("inputSize");
    QTest::addColumn<Places>("outputs");
    QTest::addColumn<QPoint>("chart");   // (-1,-1): no chart
    QTest::addColumn<Places>("expected");
    const QPoint none(-1, -1);
    // The smallest left of the whole selection is the chart's 20, so the window moves from 50 to
    // 20 and keeps its top.
    QTest::newRow("1 left: window 50, chart 20")
        << 1 << Places{{50, 30}} << QSize(40, 40) << Places{} << QPoint(20, 80) << Places{{20, 30}, {20, 80}};
    // The right edges are 120 and 300. Both left edges become 300, so even the window that reached
    // furthest right moves, by its full width.
    QTest::newRow("2 right: left edges to the largest right")
        << 2 << Places{{20, 0}, {200, 50}} << QSize(100, 40) << Places{} << none << Places{{300, 0}, {300, 50}};
    QTest::newRow("3 top") << 3 << Places{{0, 30}} << QSize(40, 40) << Places{{100, 10}} << QPoint(200, 50)
                           << Places{{0, 10}, {100, 10}, {200, 10}};
    // The bottoms are 70 and 50, so both top edges go to 70.
    QTest::newRow("4 bottom: top edges to the largest bottom")
        << 4 << Places{{0, 30}} << QSize(40, 40) << Places{{100, 10}} << none << Places{{0, 70}, {100, 70}};
    // t 0, b 150 (the chart counts): y = 75; the chart stays
    QTest::newRow("5 vertical centre, chart stays")
        << 5 << Places{{0, 0}} << QSize(40, 40) << Places{{100, 20}} << QPoint(200, 50)
        << Places{{0, 75}, {100, 75}, {200, 50}};
    // l 10, r 111: x = 10 + 50.5 = 60
    QTest::newRow("6 horizontal centre truncated")
        << 6 << Places{{10, 0}, {71, 50}} << QSize(40, 40) << Places{} << none << Places{{60, 0}, {60, 50}};
    // The span 0 to 400 less the heights 3 x 40 leaves 280, or 140 for each of the two gaps. The
    // first top is 0 + 20, and each step adds 40 + 140 + 20 = 200, giving 20, 220 and 420. Windows
    // are placed by their old tops, not in the order selected, so the one at 100 gets 220.
    QTest::newRow("7 distribute vertically: the worked numbers")
        << 7 << Places{{0, 100}, {0, 0}, {0, 360}} << QSize(40, 40) << Places{} << none
        << Places{{0, 220}, {0, 20}, {0, 420}};
    // l 0, r 400, W 120: free 280, gap 140; lefts 20, 220, 420; outputs stay
    QTest::newRow("8 distribute horizontally, outputs stay")
        << 8 << Places{{360, 0}, {0, 0}, {100, 0}} << QSize(40, 40) << Places{{50, 300}} << none
        << Places{{420, 0}, {20, 0}, {220, 0}, {50, 300}};
    // free 10 - 80 = -70 raised to n = 2: gap 2
    QTest::newRow("7 overlapping windows: free raised to n")
        << 7 << Places{{0, 0}, {0, 10}} << QSize(40, 40) << Places{} << none << Places{{0, 20}, {0, 82}};
    // A single window leaves no gap to share out, yet it still gets the starting offset: 30 + 20 =
    // 50.
    QTest::newRow("7 one window") << 7 << Places{{0, 30}} << QSize(40, 40) << Places{} << none << Places{{0, 50}};
    QTest::newRow("9 does nothing") << 9 << Places{{5, 5}} << QSize(40, 40) << Places{} << none << Places{{5, 5}};
}

void TestSystemSelection::align()
{
    QFETCH(int, mode);
    QFETCH(Places, inputs);
    QFETCH(QSize, inputSize);
    QFETCH(Places, outputs);
    QFETCH(QPoint, chart);
    QFETCH(Places, expected);
    CSystem s;
    // Points into the model's objects, so the same entries show the new places after aligning.
    // Inputs, outputs and chart are added in the order of the expected list; the model's own lists
    // can't serve, as selecting reorders them.
    QList<const RECT*> rects;
    QList<QSize> sizes;
    for (const QPoint& p : inputs) {
        CUDPGauge* w = AddWindow(s, Box(p.x(), p.y(), inputSize.width(), inputSize.height()));
        s.SelectInputWindow(w, true, false);
        rects << &w->m_rcWindow;
    }
    for (const QPoint& p : outputs) {
        COutputWindow* w = AddOutput(s, Box(p.x(), p.y(), 40, 40));
        s.SelectOutputWindow(w, true, false);
        rects << &w->m_rect;
    }
    if (chart.x() >= 0) {
        CChart* c = AddChart(s, Box(chart.x(), chart.y(), 100, 100));
        s.SelectChart(c, true, false);
        rects << &c->m_rcChart;
    }
    // Sizes are recorded before aligning, because a mode may move a rectangle but must not resize
    // it.
    for (const RECT* r : rects)
        sizes << QSize(r->Width(), r->Height());
    QCOMPARE(s.AlignSelection(mode), 0);
    // Checked before the loop: a failing QCOMPARE leaves the slot, so expected[i] is not read
    // beyond its end.
    QCOMPARE(rects.size(), expected.size());
    for (int i = 0; i < rects.size(); ++i) {
        QCOMPARE(QPoint(rects[i]->left, rects[i]->top), expected[i]);
        QCOMPARE(QSize(rects[i]->Width(), rects[i]->Height()), sizes[i]);
    }
}

void TestSystemSelection::snapDistance_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<RECT>("a");
    QTest::addColumn<int>("distance");
    QTest::addColumn<bool>("within");
    // B stands at (100, 100), 50 x 30: right 150, bottom 130
    QTest::newRow("1: gap 3, distance 4") << 1 << Box(153, 100, 50, 30) << 4 << true;
    // The gap is 153 - 150 = 3 and has to be smaller than the distance, so 3 against 3 fails.
    QTest::newRow("1: gap 3, distance 3") << 1 << Box(153, 100, 50, 30) << 3 << false;
    // 147 - 150 = -3: an overlap counts by its size, just like a gap.
    QTest::newRow("1: overlap 3, distance 4") << 1 << Box(147, 100, 50, 30) << 4 << true;
    // The edges meet exactly, but the tops must also lie closer than the distance, and 4 is not
    // below 4.
    QTest::newRow("1: tops 4 apart, distance 4") << 1 << Box(150, 104, 50, 30) << 4 << false;
    // Side 3 sets the right edge of a, 47 + 50 = 97, against B's left at 100.
    QTest::newRow("3: gap 3, distance 4") << 3 << Box(47, 102, 50, 30) << 4 << true;
    QTest::newRow("3: gap 3, distance 3") << 3 << Box(47, 100, 50, 30) << 3 << false;
    QTest::newRow("2: below, lefts 2 apart") << 2 << Box(102, 131, 50, 30) << 4 << true;
    QTest::newRow("2: below, lefts 5 apart") << 2 << Box(105, 131, 50, 30) << 4 << false;
    QTest::newRow("4: above, gap 1") << 4 << Box(100, 69, 50, 30) << 4 << true;
    QTest::newRow("4: above, gap 16 at 16") << 4 << Box(100, 54, 50, 30) << 16 << false;
    // This place would fit side 1 perfectly, so only the side number can be the reason for the
    // refusal.
    QTest::newRow("side 0") << 0 << Box(150, 100, 50, 30) << 16 << false;
    QTest::newRow("side 5") << 5 << Box(150, 100, 50, 30) << 16 << false;
}

void TestSystemSelection::snapDistance()
{
    QFETCH(int, side);
    QFETCH(RECT, a);
    QFETCH(int, distance);
    QFETCH(bool, within);
    CUDPGauge wa;
    CUDPGauge wb;
    wa.m_rcWindow = a;
    wb.m_rcWindow = Box(100, 100, 50, 30);
    // The side belongs to the window the method is called on; wb takes part with its opposite
    // side.
    QCOMPARE(wa.IsWithinSnapDistance(side, wb, distance), within);
}

void TestSystemSelection::canSnapAndJoin()
{
    CSystem s;
    CUDPGauge* a = AddWindow(s, Box(0, 0, 50, 30));
    CUDPGauge* b = AddWindow(s, Box(50, 0, 50, 30));
    CUDPGauge* c = AddWindow(s, Box(100, 0, 50, 30));
    CUDPGauge* dial = AddWindow(s, Box(0, 100, 50, 30), INPUTWIN_CIRCULAR);
    QVERIFY(!s.CanSnap(a, dial, 3));
    QVERIFY(s.CanSnap(b, a, 1));
    // Side 1 is b's left. The call writes both ends of the link, b's side 1 and a's side 3, and
    // makes a group since neither window has one.
    CConnectionGroup* group = s.JoinConnectionGroup(b, a, 1);
    QVERIFY(group);
    QCOMPARE(s.m_listConnectionGroups.GetCount(), 1);
    QCOMPARE(group->m_members.GetCount(), 2);
    QCOMPARE(b->m_nGroupId, group->id);
    QCOMPARE(LinkedId(b, 1), a->id);
    QCOMPARE(LinkedId(a, 3), b->id);
    QCOMPARE(a->m_SideLinks[2].m_nSide, 3);
    QVERIFY(!s.CanSnap(b, a, 1));      // b's left is taken
    QVERIFY(!s.CanSnap(c, a, 1));      // a's right is taken
    // b already belongs to a group, so c is added to that one and no second group appears.
    QCOMPARE(s.JoinConnectionGroup(c, b, 1), group);
    QCOMPARE(group->m_members.GetCount(), 3);
    QCOMPARE(c->m_pGroup, group);
}

void TestSystemSelection::snapToNeighbourNeedsALinkedWindow()
{
    CSystem s;
    CUDPGauge* a = AddWindow(s, Box(0, 0, 50, 30));
    CUDPGauge* lone = AddWindow(s, Box(0, 32, 50, 30));
    // The gap of 32 - 30 = 2 is well within 16, so distance is not what prevents the snap.
    QCOMPARE(s.SnapToNeighbour(a, 4, 16), nullptr);   // lone has no link yet
    CUDPGauge* right = AddWindow(s, Box(100, 32, 50, 30));
    s.JoinConnectionGroup(right, lone, 1);   // far apart, linked anyway
    QCOMPARE(s.SnapToNeighbour(a, 4, 16), lone);
    QCOMPARE(LinkedId(a, 4), lone->id);
    QCOMPARE(LinkedId(lone, 2), a->id);
    QCOMPARE(a->m_pGroup, nullptr);           // no group joined
}

void TestSystemSelection::unsnapMiddleOfChain()
{
    CSystem s;
    CUDPGauge* a = AddWindow(s, Box(0, 0, 50, 30));
    CUDPGauge* b = AddWindow(s, Box(50, 0, 50, 30));
    CUDPGauge* c = AddWindow(s, Box(100, 0, 50, 30));
    s.JoinConnectionGroup(b, a, 1);
    s.JoinConnectionGroup(c, b, 1);
    // b holds both links of the chain. Without it a and c are linked to nothing, so they leave too
    // and the empty group is deleted.
    s.UnsnapWindow(b);
    for (const CUDPGauge* w : {a, b, c}) {
        QVERIFY(!w->HasSnapLinks());
        QCOMPARE(w->m_pGroup, nullptr);
        QCOMPARE(w->m_nGroupId, 0);
    }
    QVERIFY(s.m_listConnectionGroups.IsEmpty());

    // an end window leaves; the other two keep their link and their group
    s.JoinConnectionGroup(b, a, 1);
    s.JoinConnectionGroup(c, b, 1);
    s.UnsnapWindow(c);
    QCOMPARE(LinkedId(a, 3), b->id);
    QCOMPARE(LinkedId(b, 3), 0);
    QCOMPARE(s.m_listConnectionGroups.GetCount(), 1);
    QCOMPARE(s.m_listConnectionGroups.FirstAs<CConnectionGroup>()->m_members.GetCount(), 2);
    s.UnsnapWindow(nullptr);
}

void TestSystemSelection::unsnapResolvesIdsAndStrayLinks()
{
    CSystem s;
    CUDPGauge* a = AddWindow(s, Box(0, 0, 50, 30));
    CUDPGauge* b = AddWindow(s, Box(50, 0, 50, 30));
    CUDPGauge* c = AddWindow(s, Box(0, 30, 50, 30));
    // as read from a file before the pointers are resolved
    a->m_SideLinks[2] = GaugeSideLink{3, b->id, nullptr};
    b->m_SideLinks[0] = GaugeSideLink{1, a->id, nullptr};
    // a one-way link from a damaged file
    c->m_SideLinks[1] = GaugeSideLink{2, a->id, a};
    // a knows b only by id, so b has to be looked up before its link back can be cleared. a has no
    // link to c at all, so c's is found only by going through the other windows.
    s.UnsnapWindow(a);
    QCOMPARE(LinkedId(b, 1), 0);
    QCOMPARE(c->m_SideLinks[1].m_pLinked, nullptr);
    // a dangling id resolves to no neighbour
    a->m_SideLinks[0] = GaugeSideLink{1, s.m_listInputWindows.GetUniqueRandomId(32000), nullptr};
    s.UnsnapWindow(a);
    QVERIFY(!a->HasSnapLinks());
}

void TestSystemSelection::snappingOff()
{
    CSystem s;
    CUDPGauge* a = AddWindow(s, Box(0, 0, 50, 30));
    CUDPGauge* b = AddWindow(s, Box(50, 0, 50, 30));
    CUDPGauge* c = AddWindow(s, Box(0, 100, 50, 30));
    CUDPGauge* d = AddWindow(s, Box(50, 100, 50, 30));
    s.JoinConnectionGroup(b, a, 1);
    s.JoinConnectionGroup(d, c, 1);
    QCOMPARE(s.m_listConnectionGroups.GetCount(), 2);
    // Returns the previous setting: true here, as snapping is on in a new system, and false when
    // it is switched on again below.
    QCOMPARE(s.SetWindowSnapping(false), true);
    QVERIFY(s.m_listConnectionGroups.IsEmpty());
    for (const CUDPGauge* w : {a, b, c, d}) {
        QVERIFY(!w->HasSnapLinks());
        QCOMPARE(w->m_pGroup, nullptr);
        // Clearing a link resets the neighbour but keeps the side number, so element 0 still says
        // side 1.
        for (int side = 1; side <= 4; ++side)
            QCOMPARE(w->m_SideLinks[side - 1].m_nSide, side);
    }
    QCOMPARE(s.SetWindowSnapping(true), false);
    // Switching snapping on again does not bring back the old groups or links.
    QVERIFY(s.m_listConnectionGroups.IsEmpty());
    QVERIFY(!a->HasSnapLinks());
}

void TestSystemSelection::connectionGroupSelection()
{
    CSystem s;
    CUDPGauge* a = AddWindow(s, Box(0, 0, 50, 30));
    CUDPGauge* b = AddWindow(s, Box(50, 0, 50, 30));
    CUDPGauge* loose = AddWindow(s, Box(0, 100, 50, 30));
    CChart* chart = AddChart(s, Box(0, 200, 50, 50));
    s.SelectChart(chart, true, false);
    // A window without a group gives nullptr and leaves the current selection alone, so the chart
    // stays selected.
    QCOMPARE(s.SelectConnectionGroup(loose), nullptr);
    QVERIFY(chart->m_bSelected);
    CConnectionGroup* group = s.JoinConnectionGroup(b, a, 1);
    QCOMPARE(s.SelectConnectionGroup(a), group);
    // Selecting a group replaces the selection across kinds, unlike the exclusive component
    // selection above, which left the chart selected.
    QVERIFY(!chart->m_bSelected);
    QVERIFY(a->m_bSelected && b->m_bSelected && !loose->m_bSelected);
    // the group is drawn last
    QCOMPARE(s.m_listInputWindows.First(), static_cast<CNode*>(loose));
}

// Runs the slots with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestSystemSelection)
#include "tst_systemselection.moc"
