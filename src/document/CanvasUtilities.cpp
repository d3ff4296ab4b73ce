#include "document/CanvasUtilities.h"

#include "charts/Chart.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "document/MainFrameCore.h"
#include "links/DataSourceBase.h"
#include "links/DataSourceMgr.h"
#include "links/DataTargetBase.h"
#include "links/DataTargetMgr.h"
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

int ArrangeSourcePanels(CMainFrameCore& frame)
{
    int placed = 0;
    for (CDataSourceVL* entry : frame.m_dataSourceMgr.m_entries.Items<CDataSourceVL>()) {
        CDataSourceBase* source = entry->Source();
        if (!source)
            continue;
        source->m_rcPanel.MoveTo(kSourcePanelLeft, kArrangeTop + placed * kArrangePitch);
        ++placed;
    }
    return placed;
}

int ArrangeTargetPanels(CMainFrameCore& frame, int canvasWidth)
{
    int placed = 0;
    for (CDataTargetVL* entry : frame.m_dataTargetMgr.m_entries.Items<CDataTargetVL>()) {
        CDataTargetBase* target = entry->Target();
        if (!target)
            continue;
        target->m_rcPanel.MoveTo(canvasWidth - kTargetPanelInset, kArrangeTop + placed * kArrangePitch);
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
