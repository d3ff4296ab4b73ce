#include "document/CanvasUtilities.h"

#include "charts/Chart.h"
#include "display/Graphic.h"
#include "display/GraphicMgr.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "document/MainFrameCore.h"
#include "links/DataSourceBase.h"
#include "links/DataSourceMgr.h"
#include "links/DataTargetBase.h"
#include "links/DataTargetMgr.h"
#include "model/BVComponent.h"
#include "model/ModelLock.h"
#include "model/System.h"

#include <QList>
#include <initializer_list>

namespace {

bool AnySelectedOfKind(const CSystem& system, std::initializer_list<qint32> kinds)
{
    for (CUDPGauge* window : system.m_listSelectedInputWindows.Items<CUDPGauge>())
        for (qint32 kind : kinds)
            if (window->m_nKind == kind)
                return true;
    return false;
}

} // namespace

namespace canvas {

namespace {

bool Overlap(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Every panel on the canvas but the one at `self`.
QList<RECT> OtherPanels(const CMainFrameCore& frame, const RECT* self)
{
    QList<RECT> panels;
    for (CDataSourceVL* entry : frame.m_dataSourceMgr.m_entries.Items<CDataSourceVL>())
        if (const CDataSourceBase* source = entry->Source(); source && &source->m_rcPanel != self)
            panels << source->m_rcPanel;
    for (CDataTargetVL* entry : frame.m_dataTargetMgr.m_entries.Items<CDataTargetVL>())
        if (const CDataTargetBase* target = entry->Target(); target && &target->m_rcPanel != self)
            panels << target->m_rcPanel;
    return panels;
}

// Moves the rectangle down by the pitch until it overlaps none of the panels.
RECT FirstFree(RECT wanted, int pitch, const QList<RECT>& panels)
{
    // a bounded walk: a canvas never holds that many panels
    for (int step = 0; step < 4096; ++step) {
        bool free = true;
        for (const RECT& panel : panels)
            if (!panel.IsEmpty() && Overlap(panel, wanted)) {
                free = false;
                break;
            }
        if (free)
            break;
        wanted.Offset(0, qMax(1, pitch));
    }
    return wanted;
}

} // namespace

RECT FreePanelPlace(const CMainFrameCore& frame, RECT wanted, int pitch, const RECT* self)
{
    return FirstFree(wanted, pitch, OtherPanels(frame, self));
}

namespace {

// What an element paints beside its rectangle: a title up to 42 pixels above, scale
// numbers beside and under it, binding labels ("[BVX ID: 0]", "[SRC ID: 1]") to its
// left.
constexpr int kLabelsAbove = 44;
constexpr int kLabelsLeft = 110;
constexpr int kLabelsRight = 44;
constexpr int kLabelsBelow = 44;
// Room kept between a new panel and a graphic.
constexpr int kPanelGap = 6;
// A raw feed's length below its panel while it is open.
constexpr int kFeedLength = 1404;

// Where every element of every tab paints: a new panel is drawn over them all.
QList<RECT> Elements(const CMainFrameCore& frame)
{
    QList<RECT> taken;
    const CSystem* system = frame.m_pSystem;
    if (!system)
        return taken;
    vx::ModelLocker lock(vx::ModelLock());
    const auto take = [&](const RECT& at) {
        if (!at.IsEmpty())
            taken << RECT{at.left - kLabelsLeft, at.top - kLabelsAbove, at.right + kLabelsRight,
                          at.bottom + kLabelsBelow};
    };
    for (CUDPGauge* window : system->m_listInputWindows.Items<CUDPGauge>())
        take(window->m_rcWindow);
    for (COutputWindow* window : system->m_listOutputWindows.Items<COutputWindow>())
        take(window->m_rect);
    for (CChart* chart : system->m_listCharts.Items<CChart>())
        take(chart->m_rcChart);
    for (CGraphic* graphic : system->m_graphicMgr.m_graphics.Items<CGraphic>())
        if (!graphic->m_rect.IsEmpty())
            taken << graphic->m_rect.Inflated(kPanelGap);
    for (CBVComponent* component : system->m_listComponents.Items<CBVComponent>())
        if (!component->m_rect.IsEmpty())
            taken << component->m_rect.Inflated(kPanelGap);
    return taken;
}

// Every panel with its raw feed while that is open.
QList<RECT> PanelsAndFeeds(const CMainFrameCore& frame)
{
    QList<RECT> taken;
    const auto take = [&](RECT panel, bool feedOpen) {
        if (panel.IsEmpty())
            return;
        if (feedOpen)
            panel.bottom += kFeedLength;
        // panels stack 2 pixels apart
        taken << panel.Inflated(1);
    };
    for (CDataSourceVL* entry : frame.m_dataSourceMgr.m_entries.Items<CDataSourceVL>())
        if (const CDataSourceBase* source = entry->Source())
            take(source->m_rcPanel, source->GetShowActivity());
    for (CDataTargetVL* entry : frame.m_dataTargetMgr.m_entries.Items<CDataTargetVL>())
        if (const CDataTargetBase* target = entry->Target())
            take(target->m_rcPanel, target->GetShowActivity());
    return taken;
}

bool CoversNone(const RECT& r, const QList<RECT>& taken)
{
    for (const RECT& t : taken)
        if (!t.IsEmpty() && Overlap(t, r))
            return false;
    return true;
}

} // namespace

RECT FreeNewPanelPlace(const CMainFrameCore& frame, RECT wanted, int pitch, int step, int rightEdge)
{
    if (wanted.Width() <= 0 || wanted.Height() <= 0)
        return wanted;
    QList<RECT> taken = Elements(frame);
    taken += PanelsAndFeeds(frame);
    // the stack's next place when nothing is in its way there
    if (const RECT stacked = FreePanelPlace(frame, wanted, pitch); CoversNone(stacked, taken))
        return stacked;
    // below everything drawn every place is free: the walk ends there at the latest
    qint32 lowest = wanted.top;
    for (const RECT& t : taken)
        lowest = qMax(lowest, t.bottom);
    const qint32 width = wanted.Width();
    const qint32 right = qMax(rightEdge, wanted.right);
    const int down = qMax(1, pitch);
    // near the top first, each row from the wanted side across
    for (qint32 top = wanted.top; top <= lowest; top += down) {
        for (qint32 left = wanted.left; left >= 0 && left + width <= right; left += step) {
            RECT panel = wanted;
            panel.MoveTo(left, top);
            if (CoversNone(panel, taken))
                return panel;
            if (step == 0)
                break;
        }
    }
    RECT below = wanted;
    below.MoveTo(wanted.left, lowest + kPanelGap);
    return below;
}

int ArrangeSourcePanels(CMainFrameCore& frame)
{
    // the targets stay; the sources stack around them
    QList<RECT> taken;
    for (CDataTargetVL* entry : frame.m_dataTargetMgr.m_entries.Items<CDataTargetVL>())
        if (const CDataTargetBase* target = entry->Target())
            taken << target->m_rcPanel;
    int placed = 0;
    int top = kArrangeTop;
    for (CDataSourceVL* entry : frame.m_dataSourceMgr.m_entries.Items<CDataSourceVL>()) {
        CDataSourceBase* source = entry->Source();
        if (!source)
            continue;
        RECT panel = source->m_rcPanel;
        panel.MoveTo(kSourcePanelLeft, top);
        panel = FirstFree(panel, kArrangePitch, taken);
        source->m_rcPanel.MoveTo(panel.left, panel.top);
        taken << panel;
        top = panel.top + kArrangePitch;
        ++placed;
    }
    return placed;
}

int ArrangeTargetPanels(CMainFrameCore& frame, int canvasWidth)
{
    QList<RECT> taken;
    for (CDataSourceVL* entry : frame.m_dataSourceMgr.m_entries.Items<CDataSourceVL>())
        if (const CDataSourceBase* source = entry->Source())
            taken << source->m_rcPanel;
    int placed = 0;
    int top = kArrangeTop;
    for (CDataTargetVL* entry : frame.m_dataTargetMgr.m_entries.Items<CDataTargetVL>()) {
        CDataTargetBase* target = entry->Target();
        if (!target)
            continue;
        RECT panel = target->m_rcPanel;
        panel.MoveTo(canvasWidth - kTargetPanelInset, top);
        panel = FirstFree(panel, kArrangePitch, taken);
        target->m_rcPanel = panel;
        taken << panel;
        top = panel.top + kArrangePitch;
        ++placed;
    }
    return placed;
}

int MoveSelectionToTab(CSystem& system, qint32 tabId)
{
    vx::ModelLocker lock(vx::ModelLock());
    int moved = 0;
    for (CChart* chart : system.m_listSelectedCharts.Items<CChart>()) {
        chart->SetTabId(tabId);
        ++moved;
    }
    for (CUDPGauge* window : system.m_listSelectedInputWindows.Items<CUDPGauge>()) {
        window->m_nTabId = tabId;
        ++moved;
    }
    for (COutputWindow* window : system.m_listSelectedOutputWindows.Items<COutputWindow>()) {
        window->m_nTabId = tabId;
        ++moved;
    }
    return moved;
}

bool SelectionHasCircularGauge(const CSystem& system)
{
    return AnySelectedOfKind(system, {INPUTWIN_CIRCULAR});
}

bool SelectionHasTextValue(const CSystem& system)
{
    return AnySelectedOfKind(system, {INPUTWIN_TEXT});
}

bool SelectionHasValueOrRanged(const CSystem& system)
{
    return AnySelectedOfKind(system, {INPUTWIN_VALUE, INPUTWIN_RANGED_VALUE});
}

} // namespace canvas

bool MoveToHead(CNodeList& list, CNode* object)
{
    if (!object || !list.FindById(object->id))
        return false;
    // the list has no insert at the head: take every other object off and back
    vx::ModelLocker lock(vx::ModelLock());
    CNode* found = list.FindById(object->id);
    QList<CNode*> rest;
    for (CNode* node : list.Items<CNode>())
        if (node != found)
            rest.append(node);
    list.RemoveAll();
    list.AddTail(object);
    for (CNode* node : rest)
        list.AddTail(node);
    return true;
}
