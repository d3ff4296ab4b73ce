// The canvas hit tests: which panel, window, chart or graphic lies under a point.

#include "canvas/Display.h"

#include "charts/Chart.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "links/FrameLinks.h"
#include "model/BVComponent.h"
#include "model/HitRecord.h"
#include "model/System.h"

namespace {

// Visits the list from its tail (the element drawn on top first) until visit says stop.
template <typename T, typename Visit> bool FromTail(const CNodeList& list, Visit visit)
{
    // The visitor must not unlink or free the node it is given, since node->prev is read after it
    // returns. T must be the type the list really holds, because the cast is unchecked.
    for (const CNodeList::Node* node = list.Tail(); node; node = node->prev)
        if (visit(static_cast<T*>(node->object)))
            return true;
    return false;
}

bool InPanel(const RECT& panel, const RECT& rows, int x, int y)
{
    return panel.PtInRect(x, y) || rows.PtInRect(x, y);
}

// The answer of a framed element: outer and inner frame, four handle squares.
int FramedHitTest(const RECT& rect, const RECT& outer, const RECT& inner, const RECT (&handles)[4], int x, int y)
{
    // For a graphic at 100,100 to 200,200 the outer frame is 95 to 205 and the inner one 105 to
    // 195. The point (97, 98) lies in the top-left square and gives 2, (102, 150) lies on the
    // border and gives 1, and (97, 150) passes the outer frame but misses both squares and the
    // rectangle, so it gives 0.
    if (!outer.PtInRect(x, y))
        return 0;
    if (inner.PtInRect(x, y))
        return 1;
    // Handles are tried only in the bands left and right of the inner frame. Their array order is
    // top-left, top-right, bottom-right, bottom-left, so the left band looks at 0 and 3 and the
    // right band at 1 and 2.
    if (x < inner.left) {
        if (handles[0].PtInRect(x, y))
            return 2;
        if (handles[3].PtInRect(x, y))
            return 5;
    } else if (x >= inner.right) {
        if (handles[1].PtInRect(x, y))
            return 3;
        if (handles[2].PtInRect(x, y))
            return 4;
    }
    // Between the frames but on no handle, only points within the element's own rectangle count as
    // its body.
    return rect.PtInRect(x, y) ? 1 : 0;
}

// A processing component is hit on its box and on the rows reaching out of it.
bool ComponentContains(const CBVComponent& component, int x, int y)
{
    if (component.m_rect.PtInRect(x, y))
        return true;
    for (const CBVInput* input : component.m_inputs.Items<CBVInput>())
        if (input->m_rect.PtInRect(x, y))
            return true;
    for (const CBVOutput* output : component.m_outputs.Items<CBVOutput>())
        if (output->m_rect.PtInRect(x, y))
            return true;
    return false;
}

// The half-width of 5 matches the inflation in GraphicHitTest: a larger square would be cut off by
// the outer frame test.
RECT Square(int x, int y)
{
    return RECT{x - 5, y - 5, x + 5, y + 5};
}

} // namespace

int CDisplay::GraphicHitTest(const CGraphic& graphic, int x, int y)
{
    const RECT& r = graphic.m_rect;
    const RECT handles[4] = {Square(r.left, r.top), Square(r.right, r.top), Square(r.right, r.bottom),
                             Square(r.left, r.bottom)};
    return FramedHitTest(r, r.Inflated(5), r.Inflated(-5), handles, x, y);
}

int CDisplay::ChartHitTest(const CChart& chart, int x, int y)
{
    return FramedHitTest(chart.m_rcChart, chart.m_rcOuterFrame, chart.m_rcInnerFrame, chart.m_rcHandles, x, y);
}

// Takes a point in scrolled coordinates (M). On a miss the record is left untouched, so callers
// set it to HIT_NONE first; otherwise an earlier hit would be returned as a new one.
int CDisplay::HitTest(int x, int y, HitRecord* given)
{
    HitRecord* record = given ? given : m_pHitRecord;
    if (!record)
        return HIT_NONE;
    HitRecord& hit = *record;
    // Returns true so that it can end a condition chain: it runs only once the tests before it
    // have passed, and its result stops the list walk.
    const auto take = [&hit](int type, void* object) {
        hit.m_nType = type;
        hit.m_pObject = object;
        return true;
    };
    if (!m_pFrame)
        return hit.m_nType;
    // Panels do not scroll, so the offset the callers took off is added back. With a scroll of
    // -30, canvas point 100 arrives here as 130 and becomes 100 again.
    const int px = x + m_ptScroll.x;
    const int py = y + m_ptScroll.y;
    if (FromTail<CDataSourceVL>(m_pFrame->m_dataSourceMgr.m_entries, [&](CDataSourceVL* entry) {
            const CDataSourceBase* source = entry->Source();
            return source && InPanel(source->m_rcPanel, source->m_rcRows, px, py) && take(HIT_SOURCE_PANEL, entry);
        }))
        return hit.m_nType;
    if (FromTail<CDataTargetVL>(m_pFrame->m_dataTargetMgr.m_entries, [&](CDataTargetVL* entry) {
            const CDataTargetBase* target = entry->Target();
            return target && InPanel(target->m_rcPanel, target->m_rcRows, px, py) && take(HIT_TARGET_PANEL, entry);
        }))
        return hit.m_nType;
    // Panels come from the frame and are tested before this, so they can be hit even when there is
    // no system.
    CSystem* system = System();
    if (!system)
        return hit.m_nType;

    const auto inputs = [&] {
        return FromTail<CUDPGauge>(system->m_listInputWindows, [&](CUDPGauge* w) {
            return IsOnCurrentTab(w->m_nTabId) && w->m_rcWindow.PtInRect(x, y) && take(HIT_INPUT_WINDOW, w);
        });
    };
    const auto outputs = [&] {
        return FromTail<COutputWindow>(system->m_listOutputWindows, [&](COutputWindow* w) {
            return IsOnCurrentTab(w->m_nTabId) && w->m_rect.PtInRect(x, y) && take(HIT_OUTPUT_WINDOW, w);
        });
    };
    const auto charts = [&] {
        return FromTail<CChart>(system->m_listCharts, [&](CChart* chart) {
            if (!IsOnCurrentTab(chart->TabId()))
                return false;
            // Indexed by the answer of ChartHitTest: 1 gives the body type, 2 to 5 give 26 to 29
            // for the handles. Slot 0 is never taken, as an answer of 0 means no hit.
            static constexpr int kTypes[6] = {0, HIT_CHART, 26, 27, 28, 29};
            const int answer = ChartHitTest(*chart, x, y);
            return answer > 0 && take(kTypes[answer], chart);
        });
    };
    const auto graphics = [&] {
        return FromTail<CGraphic>(system->m_graphicMgr.m_graphics, [&](CGraphic* graphic) {
            if (!IsOnCurrentTab(graphic->m_nTabId))
                return false;
            static constexpr int kTypes[6] = {0, HIT_GRAPHIC, 126, 127, 128, 129};
            const int answer = GraphicHitTest(*graphic, x, y);
            return answer > 0 && take(kTypes[answer], graphic);
        });
    };
    const auto components = [&] {
        return FromTail<CBVComponent>(system->m_listComponents, [&](CBVComponent* component) {
            return IsOnCurrentTab(component->m_nTabId) && ComponentContains(*component, x, y)
                && take(HIT_PROCESSING_COMPONENT, component);
        });
    };
    // The first family with a hit ends the chain, so the order here decides which of two
    // overlapping elements wins. The hit is already in the record, so the chain's own value is
    // dropped.
    if (system->SimulationSenderRuns())
        (void)(outputs() || inputs() || charts() || components());   // graphics are not live
    else
        (void)(inputs() || outputs() || charts() || components() || graphics());
    return hit.m_nType;
}

int CDisplay::HitTestMove(int x, int y)
{
    // Outside the canvas the record keeps its last contents and the result is 0, which differs
    // from HIT_NONE for an empty spot inside.
    if (!m_rcCanvas.PtInRect(x, y) || !m_pHitRecord)
        return 0;
    m_pHitRecord->m_pObject = nullptr;
    m_pHitRecord->m_nType = HIT_NONE;
    const int px = x - m_rcCanvas.left;
    const int py = y - m_rcCanvas.top;
    return HitTest(px - m_ptScroll.x, py - m_ptScroll.y, m_pHitRecord);
}

// Panels are measured from the canvas point and everything else from the scrolled point, matching
// the coordinates each was hit in. A window whose left edge is 100, hit at mx 130, gets an x
// offset of 30.
void CDisplay::SetGrabOffset(HitRecord& record, int px, int py, int mx, int my) const
{
    const auto from = [&](int left, int top, bool panel) {
        record.m_ptGrabOffset = panel ? POINT{px - left, py - top} : POINT{mx - left, my - top};
    };
    switch (record.m_nType) {
    case HIT_GRAPHIC: {
        const RECT& r = static_cast<CGraphic*>(record.m_pObject)->m_rect;
        from(r.left, r.top, false);
        break;
    }
    case HIT_CHART: {
        const RECT& r = static_cast<CChart*>(record.m_pObject)->m_rcChart;
        from(r.left, r.top, false);
        break;
    }
    case HIT_INPUT_WINDOW: {
        const RECT& r = static_cast<CUDPGauge*>(record.m_pObject)->m_rcWindow;
        from(r.left, r.top, false);
        break;
    }
    case HIT_OUTPUT_WINDOW: {
        const RECT& r = static_cast<COutputWindow*>(record.m_pObject)->m_rect;
        from(r.left, r.top, false);
        break;
    }
    case HIT_SOURCE_PANEL:
        if (const CDataSourceBase* source = static_cast<CDataSourceVL*>(record.m_pObject)->Source())
            from(source->m_rcPanel.left, source->m_rcPanel.top, true);
        break;
    case HIT_PROCESSING_COMPONENT: {
        const RECT& r = static_cast<CBVComponent*>(record.m_pObject)->m_rect;
        from(r.left, r.top, false);
        break;
    }
    case HIT_TARGET_PANEL:
        if (const CDataTargetBase* target = static_cast<CDataTargetVL*>(record.m_pObject)->Target())
            from(target->m_rcPanel.left, target->m_rcPanel.top, true);
        break;
    // Handle hits (26 to 29, 126 to 129) and misses end here and leave the offset as it was.
    default: break;
    }
}

// Shared by the button handlers. Outside the canvas the record is still reset, but the last mouse
// point and the selection stay as they are.
int CDisplay::RunHitTest(int x, int y, HitRecord& record, bool clearSelection, unsigned flags)
{
    record.Reset();
    if (!m_rcCanvas.PtInRect(x, y))
        return 0;
    m_ptLastMouse = POINT{x, y};
    const int px = x - m_rcCanvas.left;
    const int py = y - m_rcCanvas.top;
    record.m_pObject = nullptr;
    record.m_nType = HIT_NONE;
    // Runs before the hit test, so the selection is cleared even when the point hits nothing.
    if (clearSelection && !(flags & MK_SHIFT))
        if (CSystem* system = System())
            system->DeselectAll();
    const int mx = px - m_ptScroll.x;
    const int my = py - m_ptScroll.y;
    HitTest(mx, my, &record);
    // Must follow HitTest, so that the hit just found is the one saved.
    record.SavePrevious();
    SetGrabOffset(record, px, py, mx, my);
    return record.m_nType;
}

// The flags have no effect here, since RunHitTest reads them only when asked to clear the
// selection.
int CDisplay::HitTestClick(unsigned flags, int x, int y, HitRecord& record)
{
    return RunHitTest(x, y, record, false, flags);
}

int CDisplay::HitTestRButtonDown(unsigned flags, int x, int y, HitRecord& record)
{
    return RunHitTest(x, y, record, true, flags);
}

int CDisplay::HitTestRButtonUp(unsigned flags, int x, int y, HitRecord& record)
{
    return RunHitTest(x, y, record, false, flags);
}
