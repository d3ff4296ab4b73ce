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

// Every element of every tab: a new panel's feed is drawn over them.
QList<RECT> Elements(const CMainFrameCore& frame)
{
    QList<RECT> taken;
    const CSystem* system = frame.m_pSystem;
    if (!system)
        return taken;
    vx::ModelLocker lock(vx::ModelLock());
    for (CUDPGauge* window : system->m_listInputWindows.Items<CUDPGauge>())
        taken << window->m_rcWindow;
    for (COutputWindow* window : system->m_listOutputWindows.Items<COutputWindow>())
        taken << window->m_rect;
    for (CChart* chart : system->m_listCharts.Items<CChart>())
        taken << chart->m_rcChart;
    for (CGraphic* graphic : system->m_graphicMgr.m_graphics.Items<CGraphic>())
        taken << graphic->m_rect;
    for (CBVComponent* component : system->m_listComponents.Items<CBVComponent>())
        taken << component->m_rect;
    return taken;
}

bool CoversNone(const RECT& r, const QList<RECT>& taken)
{
    for (const RECT& t : taken)
        if (!t.IsEmpty() && Overlap(t, r))
            return false;
    return true;
}

RECT WithFeed(RECT panel)
{
    panel.bottom += kNewFeedReach;
    return panel;
}

} // namespace

RECT FreeNewPanelPlace(const CMainFrameCore& frame, RECT wanted, int pitch, int step, int rightEdge)
{
    constexpr int kRowsTried = 8;
    const RECT stacked = FreePanelPlace(frame, wanted, pitch);
    const QList<RECT> elements = Elements(frame);
    if (CoversNone(WithFeed(stacked), elements) || step == 0 || wanted.Width() <= 0)
        return stacked;
    const QList<RECT> panels = OtherPanels(frame, nullptr);
    const qint32 width = wanted.Width();
    // near the top first: a place far down the canvas is out of sight
    for (int row = 0; row < kRowsTried; ++row) {
        for (qint32 left = wanted.left; left >= 0 && left + width <= qMax(rightEdge, wanted.right); left += step) {
            RECT panel = wanted;
            panel.MoveTo(left, wanted.top + row * pitch);
            if (CoversNone(panel, panels) && CoversNone(WithFeed(panel), elements))
                return panel;
        }
    }
    return stacked;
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
