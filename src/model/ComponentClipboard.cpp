/*
 * Duplicates the selected components of the system model and later hands the duplicates to the
 * model on a chosen tab. Copying clones each component through its archive record and then sets up
 * the run-time parts that the clone needs. Pasting sends the four lists through one shared move
 * step, which gives new ids and passes ownership to the model, and then logs and selects the
 * arrivals. The system pointer must be set first, since selecting for copy and pasting both return
 * early without it. A second paste needs a fresh copy, because the first one empties the lists.
 */
#include "model/ComponentClipboard.h"

#include "charts/Chart.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "model/ComponentRecords.h"
#include "model/ModelLock.h"
#include "model/OutputTemplate.h"
#include "model/System.h"

namespace {

// Charts go to the plain overload below, because a non-template function wins over a template that
// matches equally well.
template <typename T> void SetTab(T* component, qint32 tabId)
{
    component->m_nTabId = tabId;
}
void SetTab(CChart* chart, qint32 tabId)
{
    chart->SetTabId(tabId);
}

// A title of the default form "<kind> (ID: n)" names the copy's own id, not the
// original's; any other title stays as the user wrote it.
void Retitle(QString& title, qint32 oldId, qint32 newId)
{
    // With old id 12 and new id 345, "Speed (ID: 12)" becomes "Speed (ID: 345)". The opening "
    // (ID: " is part of the match, so old id 2 does not match a title ending in "(ID: 12)".
    const QString oldEnd = QStringLiteral(" (ID: %1)").arg(oldId);
    if (title.endsWith(oldEnd))
        title = title.left(title.size() - oldEnd.size()) + QStringLiteral(" (ID: %1)").arg(newId);
}
// Fallback for the families without a title to correct; the overloads for CUDPGauge and CChart
// must be declared before MoveInto and win over it.
template <typename T> void Retitle(T*, qint32, qint32) {}
void Retitle(CUDPGauge* window, qint32 oldId, qint32 newId)
{
    Retitle(window->m_strTitle, oldId, newId);
}
void Retitle(CChart* chart, qint32 oldId, qint32 newId)
{
    Retitle(chart->m_strTitle, oldId, newId);
}

// Takes the copies out of the clipboard's list into the model's, each with a fresh
// id there and the tab, after place() has moved it.
template <typename T>
QList<T*> MoveInto(CNodeList& from, CNodeList& to, qint32 tabId, const std::function<void(T*)>& place)
{
    QList<T*> moved;
    for (T* component : from.Items<T>()) {
        // Until AddTail the copy is not in the model's list, so it is moved and given its tab
        // before the lock is taken.
        place(component);
        SetTab(component, tabId);
        // One lock spans drawing the id and appending, so the target list cannot change in between
        // under the same lock. Each copy is appended before the next id is drawn, which lets that
        // draw take it into account.
        vx::ModelLocker lock(vx::ModelLock());
        // Kept because the title still names this id once the new one is assigned.
        const qint32 oldId = component->id;
        component->id = to.GetUniqueRandomId(32000);
        Retitle(component, oldId, component->id);
        to.AddTail(component);
        moved.append(component);
    }
    // Drops only the list nodes. The components now belong to the model, so DeleteAll here would
    // destroy what was just pasted.
    from.RemoveAll();
    return moved;
}

} // namespace

CComponentClipboard::~CComponentClipboard()
{
    // Frees copies that were never pasted; after a paste the lists are empty, so nothing in the
    // model is touched.
    Clear();
}

void CComponentClipboard::Clear()
{
    m_inputWindows.DeleteAll();
    m_outputWindows.DeleteAll();
    m_charts.DeleteAll();
    m_graphics.DeleteAll();
}

bool CComponentClipboard::IsEmpty() const
{
    return m_inputWindows.IsEmpty() && m_charts.IsEmpty() && m_outputWindows.IsEmpty() && m_graphics.IsEmpty();
}

void CComponentClipboard::Copy(qint32 type, CNode* component)
{
    // Null for a null component, a type outside the four families or a record that cannot be
    // written; the clipboard then stays as it was.
    std::unique_ptr<CNode> copy = vx::CopyComponent(component, type);
    if (!copy)
        return;
    switch (type) {
    case COMPONENT_INPUT_WINDOW:
        m_inputWindows.AddTail(copy.release());
        break;
    case COMPONENT_CHART: {
        auto* source = static_cast<CChart*>(component);
        auto* chart = static_cast<CChart*>(copy.release());
        // The view and rectangle come from the original, the system from this clipboard.
        chart->Create(source->m_pView, m_pSystem, source->m_rcChart);
        chart->CreateFonts();
        m_charts.AddTail(chart);
        break;
    }
    case COMPONENT_OUTPUT_WINDOW: {
        auto* window = static_cast<COutputWindow*>(copy.release());
        window->m_pView = static_cast<COutputWindow*>(component)->m_pView;
        m_outputWindows.AddTail(window);
        break;
    }
    // Only graphics get here, since CopyComponent has already returned null for types outside the
    // four families.
    default: {
        auto* graphic = static_cast<CGraphic*>(copy.release());
        graphic->RecreateGdiObjects();
        m_graphics.AddTail(graphic);
        break;
    }
    }
}

int CComponentClipboard::CopySelection()
{
    // Runs before the system check, so a call without a system still empties the clipboard.
    Clear();
    if (!m_pSystem)
        return 0;
    const auto copyAll = [this](const CNodeList& selection, qint32 type) {
        for (CNode* component : selection.Items<CNode>())
            Copy(type, component);
    };
    copyAll(m_pSystem->m_listSelectedInputWindows, COMPONENT_INPUT_WINDOW);
    copyAll(m_pSystem->m_listSelectedOutputWindows, COMPONENT_OUTPUT_WINDOW);
    copyAll(m_pSystem->m_listSelectedCharts, COMPONENT_CHART);
    copyAll(m_pSystem->m_graphicMgr.m_selection, COMPONENT_GRAPHIC);
    // Counts the copies made, not the components selected: with three windows and two charts
    // selected and one window not copied, the result is 4.
    return m_inputWindows.GetCount() + m_outputWindows.GetCount() + m_charts.GetCount() + m_graphics.GetCount();
}

CPastedComponents CComponentClipboard::Paste(qint32 tabId, const std::function<void(const QString&)>& log)
{
    CPastedComponents pasted;
    if (!m_pSystem)
        return pasted;
    CSystem& system = *m_pSystem;
    constexpr int d = kPasteOffset;
    // The default log argument is an empty std::function, and calling that would throw
    // std::bad_function_call.
    const auto say = [&log](const QString& text) {
        if (log)
            log(text);
    };

    // A window at left 100, top 60 arrives at 140, 100. MoveInto finishes the whole family before
    // the lines are logged and the selection changes.
    pasted.inputWindows = MoveInto<CUDPGauge>(m_inputWindows, system.m_listInputWindows, tabId, [](CUDPGauge* w) {
        w->MoveTo(w->m_rcWindow.left + d, w->m_rcWindow.top + d);
    });
    for (CUDPGauge* window : pasted.inputWindows)
        say(QStringLiteral("Added sensor window: %1").arg(window->m_strSensorName));
    // Runs even when no input window was pasted, so pasting a single chart also clears this
    // family's selection; the other families do the same.
    system.DeselectInputWindows();
    for (CUDPGauge* window : pasted.inputWindows)
        system.SelectInputWindow(window, true, false);

    pasted.outputWindows = MoveInto<COutputWindow>(m_outputWindows, system.m_listOutputWindows, tabId,
                                                   [](COutputWindow* w) { w->MoveTo(w->m_rect.left + d, w->m_rect.top + d); });
    for (COutputWindow* window : pasted.outputWindows)
        say(QStringLiteral("Added output control: %1").arg(window->m_strTypeName));
    system.DeselectOutputWindows();
    for (COutputWindow* window : pasted.outputWindows)
        system.SelectOutputWindow(window, true, false);

    pasted.charts = MoveInto<CChart>(m_charts, system.m_listCharts, tabId, [](CChart* chart) {
        // The order matters: the bitmap rectangle takes its corner from the chart rectangle
        // already shifted, and the frame rectangles are updated after both.
        chart->m_rcChart.Offset(d, d);
        chart->m_rcBitmap.MoveTo(chart->m_rcChart.left, chart->m_rcChart.top);
        chart->UpdateFrameRects();
    });
    // MoveInto has already corrected the title, so a default title is logged with the new id.
    for (CChart* chart : pasted.charts)
        say(QStringLiteral("Added chart: %1").arg(chart->m_strTitle));
    system.DeselectCharts();
    for (CChart* chart : pasted.charts)
        system.SelectChart(chart, true, false);

    pasted.graphics = MoveInto<CGraphic>(m_graphics, system.m_graphicMgr.m_graphics, tabId, [](CGraphic* graphic) {
        // The handles are updated after the shift so that they follow the new rectangle.
        graphic->m_rect.Offset(d, d);
        graphic->UpdateHandles();
    });
    for (CGraphic* graphic : pasted.graphics)
        say(QStringLiteral("Added graphic: %1").arg(graphic->m_strName));
    system.m_graphicMgr.ClearSelection();
    for (CGraphic* graphic : pasted.graphics)
        system.m_graphicMgr.Select(graphic, true, false, true);
    return pasted;
}
