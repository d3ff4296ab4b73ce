// Room for a new element dropped onto the canvas: it moves aside from the windows,
// charts and panels already there, as far as what each paints beside itself reaches
// (its title and binding labels as much as its frame), and from what it paints itself.

#include "canvas/Display.h"
#include "canvas/LiveCompositor.h"
#include "charts/Chart.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "links/DataSourceBase.h"
#include "links/DataSourceMgr.h"
#include "links/DataTargetBase.h"
#include "links/DataTargetMgr.h"
#include "links/FrameLinks.h"
#include "model/ModelLock.h"
#include "model/System.h"

#include <algorithm>
#include <vector>

QRect CDisplay::PaintedArea(CNode& element)
{
    return m_pCompositor->PaintedArea(element);
}

namespace {

constexpr int kGap = 8;
// At most this many edges are tried each way: a crowded tab costs no more than this.
constexpr size_t kMaxEdges = 256;

// Where an area may start, going right or down from `from`: there, and just past each
// area's far edge that lies ahead; nearest first.
std::vector<int> Starts(int from, int limit, const std::vector<QRect>& taken, int (*farEdge)(const QRect&))
{
    std::vector<int> starts{from};
    for (const QRect& r : taken)
        if (const int at = farEdge(r) + 1 + kGap; at > from && at <= limit)
            starts.push_back(at);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    if (starts.size() > kMaxEdges)
        starts.resize(kMaxEdges);
    return starts;
}

} // namespace

bool CDisplay::MakeRoomFor(CNode& element)
{
    CSystem* system = System();
    if (!system)
        return false;
    const QRect own = PaintedArea(element);
    if (own.isEmpty())
        return false;
    // what every other window and chart paints, titles and labels beside it included,
    // and the source and target panels (which stay put on the screen)
    std::vector<QRect> taken;
    const auto take = [&](CNode* other, qint32 tab) {
        if (other != &element && IsOnCurrentTab(tab))
            if (const QRect area = PaintedArea(*other); !area.isEmpty())
                taken.push_back(area);
    };
    for (CUDPGauge* w : system->m_listInputWindows.Items<CUDPGauge>())
        take(w, w->m_nTabId);
    for (COutputWindow* w : system->m_listOutputWindows.Items<COutputWindow>())
        take(w, w->m_nTabId);
    for (CChart* c : system->m_listCharts.Items<CChart>())
        take(c, c->TabId());
    if (m_pFrame) {
        const QPoint scroll(m_ptScroll.x, m_ptScroll.y);
        const auto panel = [&](const RECT& rc, const RECT& rows, bool feed) {
            QRect area = rc.ToQRect();
            if (feed && !rows.IsEmpty())
                area |= rows.ToQRect();
            taken.push_back(area.adjusted(-4, -4, 4, 4).translated(-scroll));
        };
        for (const CDataSourceVL* entry : m_pFrame->m_dataSourceMgr.m_entries.Items<CDataSourceVL>())
            if (const CDataSourceBase* source = entry->Source())
                panel(source->m_rcPanel, source->m_rcRows, source->GetShowActivity());
        for (const CDataTargetVL* entry : m_pFrame->m_dataTargetMgr.m_entries.Items<CDataTargetVL>())
            if (const CDataTargetBase* target = entry->Target())
                panel(target->m_rcPanel, target->m_rcRows, target->GetShowActivity());
    }
    const auto isFree = [&](const QRect& area) {
        const QRect at = area.adjusted(-kGap, -kGap, kGap, kGap);
        return std::none_of(taken.begin(), taken.end(), [&](const QRect& r) { return r.intersects(at); });
    };
    if (isFree(own))
        return false;

    // the nearest free place going right, then a row down: rows start where the drop
    // was or just under any area (not only under the last one in the way, which
    // skipped rows with room), places in a row where it was or just right of an area.
    // A free place out of sight would look to the user as if the drop was lost: with
    // none in view the window stays where it was put.
    constexpr int kMustShow = 32;
    const int visibleRight = m_rcCanvas.Width() - m_ptScroll.x;
    const int visibleBottom = m_rcCanvas.Height() - m_ptScroll.y;
    const auto right = [](const QRect& r) { return r.right(); };
    const auto bottom = [](const QRect& r) { return r.bottom(); };
    const std::vector<int> columns = Starts(own.left(), visibleRight - own.width() + 1, taken, right);
    const std::vector<int> rows = Starts(own.top(), visibleBottom - kMustShow, taken, bottom);
    QPoint shift;
    const bool found = [&] {
        for (int y : rows)
            for (int x : columns)
                if (isFree(own.translated(x - own.left(), y - own.top()))) {
                    shift = QPoint(x - own.left(), y - own.top());
                    return true;
                }
        return false;
    }();
    if (!found || own.top() + shift.y() > visibleBottom - kMustShow)
        return false;
    vx::ModelLocker lock(vx::ModelLock());
    if (auto* window = dynamic_cast<CUDPGauge*>(&element)) {
        window->MoveTo(window->m_rcWindow.left + shift.x(), window->m_rcWindow.top + shift.y());
        window->InvalidateStatic();
    } else if (auto* window = dynamic_cast<COutputWindow*>(&element)) {
        window->MoveTo(window->m_rect.left + shift.x(), window->m_rect.top + shift.y());
        window->InvalidateStatic();
    } else if (auto* chart = dynamic_cast<CChart*>(&element)) {
        chart->MoveTo(chart->m_rcChart.left + shift.x(), chart->m_rcChart.top + shift.y());
        chart->UpdateFrameRects();   // as a paste does: every kind lays out its frames anew
        chart->InvalidateStatic();
    }
    return true;
}
