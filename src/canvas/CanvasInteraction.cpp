/*
 * Turns pointer positions into changes of the model's rectangles and keeps no state between calls.
 * A move works on the difference between the target and the element's current top-left:
 * MoveDragged applies it to the grabbed element, then passes it to MoveSelection, which skips that
 * element so that it does not move twice. The moving and snapping functions take the model lock
 * around their writes; MoveDragged calls MoveSelection while holding it, so the lock must let the
 * same thread in again.
 */
#include "canvas/CanvasInteraction.h"

#include "canvas/Display.h"
#include "charts/Chart.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "model/ConnectionGroup.h"
#include "model/ModelLock.h"
#include "model/System.h"

#include <cmath>
#include <cstdlib>

namespace canvas {

namespace {

int Round4(int v)
{
    // Floor steps evenly across zero, where a plain cast would round towards it: 6 becomes 8, -6
    // becomes -4 and -7 becomes -8.
    return int(std::floor(v / double(kGrid) + 0.5)) * kGrid;
}

void MoveChartBy(CChart* chart, int dx, int dy)
{
    chart->MoveTo(chart->m_rcChart.left + dx, chart->m_rcChart.top + dy);
    // the helper kinds lay out their frames from the first pass
    if (chart->m_nKind > 15)
        chart->UpdateFrameRects();
}

void MoveGraphicBy(CGraphic* graphic, int dx, int dy)
{
    RECT r = graphic->m_rect;
    r.Offset(dx, dy);
    graphic->SetBounds(r);
}

} // namespace

POINT SnapToGrid(const RECT& canvas, int x, int y)
{
    return POINT{Round4(x - canvas.left), Round4(y - canvas.top)};
}

bool ChartCornerFits(const RECT& r, int corner, int x, int y)
{
    constexpr int m = kMinChartSize - kGrid;   // the tests read "x + 4 < right - 32"
    const bool movesLeft = corner == 0 || corner == 3;
    const bool movesTop = corner == 0 || corner == 1;
    // With right = 100 a left corner may go up to x = 63, since 63 + 4 < 68, which leaves 37
    // pixels; x = 64 is refused.
    const bool xFits = movesLeft ? x + kGrid < r.right - m : r.left + m < x - kGrid;
    const bool yFits = movesTop ? y + kGrid < r.bottom - m : r.top + m < y - kGrid;
    return corner >= 0 && corner <= 3 && xFits && yFits;
}

// type has to name the object's real class, since the void pointer is cast without a check. An
// unlisted type gives (0, 0).
POINT TopLeftOf(int type, const void* object)
{
    switch (type) {
    case CDisplay::HIT_GRAPHIC: {
        const RECT& r = static_cast<const CGraphic*>(object)->m_rect;
        return POINT{r.left, r.top};
    }
    case CDisplay::HIT_CHART: {
        const RECT& r = static_cast<const CChart*>(object)->m_rcChart;
        return POINT{r.left, r.top};
    }
    case CDisplay::HIT_INPUT_WINDOW: {
        const RECT& r = static_cast<const CUDPGauge*>(object)->m_rcWindow;
        return POINT{r.left, r.top};
    }
    case CDisplay::HIT_OUTPUT_WINDOW: {
        const RECT& r = static_cast<const COutputWindow*>(object)->m_rect;
        return POINT{r.left, r.top};
    }
    default: return POINT{};
    }
}

void MoveSelection(CSystem& system, int dx, int dy, const void* except)
{
    if (dx == 0 && dy == 0)
        return;
    vx::ModelLocker lock(vx::ModelLock());
    for (CUDPGauge* w : system.m_listSelectedInputWindows.Items<CUDPGauge>())
        if (w != except)
            w->MoveTo(w->m_rcWindow.left + dx, w->m_rcWindow.top + dy);
    for (COutputWindow* w : system.m_listSelectedOutputWindows.Items<COutputWindow>())
        if (w != except)
            w->MoveTo(w->m_rect.left + dx, w->m_rect.top + dy);
    for (CChart* c : system.m_listSelectedCharts.Items<CChart>())
        if (c != except)
            MoveChartBy(c, dx, dy);
    for (CGraphic* g : system.m_graphicMgr.m_selection.Items<CGraphic>())
        if (g != except)
            MoveGraphicBy(g, dx, dy);
}

POINT MoveDragged(CSystem& system, void* object, int type, POINT to)
{
    if (!object)
        return POINT{};
    const POINT from = TopLeftOf(type, object);
    const POINT delta{to.x - from.x, to.y - from.y};
    if (delta.x == 0 && delta.y == 0)
        return delta;
    vx::ModelLocker lock(vx::ModelLock());
    switch (type) {
    case CDisplay::HIT_GRAPHIC: MoveGraphicBy(static_cast<CGraphic*>(object), delta.x, delta.y); break;
    case CDisplay::HIT_CHART: MoveChartBy(static_cast<CChart*>(object), delta.x, delta.y); break;
    case CDisplay::HIT_INPUT_WINDOW: static_cast<CUDPGauge*>(object)->MoveTo(to.x, to.y); break;
    case CDisplay::HIT_OUTPUT_WINDOW: static_cast<COutputWindow*>(object)->MoveTo(to.x, to.y); break;
    default: return POINT{};
    }
    MoveSelection(system, delta.x, delta.y, object);
    return delta;
}

bool MoveWithGroup(CUDPGauge* window, POINT to)
{
    if (!window || !window->m_pGroup)
        return false;
    // Taken before the loop: once the window itself has moved as a member, its rectangle would
    // give a zero delta to the members after it.
    const int dx = to.x - window->m_rcWindow.left;
    const int dy = to.y - window->m_rcWindow.top;
    vx::ModelLocker lock(vx::ModelLock());
    for (CUDPGauge* member : window->m_pGroup->m_members.Items<CUDPGauge>())
        member->MoveTo(member->m_rcWindow.left + dx, member->m_rcWindow.top + dy);
    return true;
}

int SnapValueWindow(CSystem& system, CUDPGauge* w, int d, const std::function<void()>& beep)
{
    if (!w)
        return 0;
    // Strictly less: with d = 16, edges 15 pixels apart meet and edges 16 apart do not.
    const auto near = [d](int a, int b) { return std::abs(a - b) < d; };
    vx::ModelLocker lock(vx::ModelLock());
    for (CUDPGauge* p : system.m_listInputWindows.Items<CUDPGauge>()) {
        if (p == w)
            continue;
        const RECT& a = w->m_rcWindow;
        const RECT& b = p->m_rcWindow;
        int side = 0;
        POINT to;
        // A second pair of edges must be near as well, so that the windows line up. `to` closes
        // the gap exactly: with w 80 wide and b.left = 300, side 3 puts w's left at 220.
        if (system.CanSnap(w, p, 3) && near(a.right, b.left) && near(a.top, b.top)) {
            side = 3;
            to = POINT{b.left - a.Width(), b.top};
        } else if (system.CanSnap(w, p, 1) && near(a.left, b.right) && near(a.top, b.top)) {
            side = 1;
            to = POINT{b.right, b.top};
        } else if (system.CanSnap(w, p, 2) && near(a.top, b.bottom) && near(a.left, b.left)) {
            side = 2;
            to = POINT{b.left, b.bottom};
        } else if (system.CanSnap(w, p, 4) && near(a.bottom, b.top) && near(a.left, b.left)) {
            side = 4;
            to = POINT{b.left, b.top - a.Height()};
        }
        if (!side)
            continue;
        w->MoveTo(to.x, to.y);
        if (beep)
            beep();
        system.JoinConnectionGroup(w, p, side);
        // Runs after the move, so the other sides are tested from the new place. beep comes last
        // in the condition, so neighbours are linked even when it is empty.
        for (int other = 1; other <= CUDPGauge::kSideCount; ++other)
            if (other != side && system.SnapToNeighbour(w, other, d) && beep)
                beep();
        return side;
    }
    return 0;
}

void DragGraphicCorner(CGraphic& g, int x, int y, bool keepAspect, double startRatio)
{
    RECT r = g.m_rect;
    if (keepAspect && startRatio > 0.0) {
        // The axis with the smaller signed move leads and the other follows the ratio: a 200 x 100
        // graphic at the origin with ratio 2, dragged to (260, 110), gets bottom 110 and right
        // 220.
        if (y - r.bottom < x - r.right) {
            r.bottom = y;
            r.right = r.left + int(r.Height() * startRatio);
        } else {
            r.right = x;
            r.bottom = r.top + int(r.Width() / startRatio);
        }
        g.SetBounds(r);
        return;
    }
    r.right = x;
    r.bottom = y;
    if (g.m_nKind == GRAPHIC_TEXT && !g.m_bMultiLine && !g.m_strText.isEmpty()) {
        // Stays 6 when the text is too wide even at the smallest size.
        int fitted = 6;
        for (int h = 200; h >= 6; --h)
            if (g.MeasureText(h).Width() < r.Width()) {
                fitted = h;
                break;
            }
        g.SetFontSize(fitted);
        g.CreateTextFont();
        // The font replaces y as the source of the height: top 50 with font 20 gives bottom 69.
        r.bottom = r.top + fitted - 1;
    }
    g.SetBounds(r);
}

} // namespace canvas
