// The one way a placed element leaves the project. Receiver threads of every
// source kind and the target senders hold pointers to the elements they feed or
// send for, so every reference goes before the element does, all under the model
// lock that those threads take to reach them.

#include "document/MainFrameCore.h"

#include "charts/Chart.h"
#include "charts/ChartCSVTimeline.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "links/CSVSource.h"
#include "model/BVComponent.h"
#include "model/CommandTarget.h"
#include "model/ConnectionGroup.h"
#include "model/ModelLock.h"
#include "model/Subscriber.h"
#include "model/System.h"
#include "platform/UiServices.h"

namespace {

// Every deletion leaves a line in the activity log, named as the canvas shows the element.
void Logged(const QString& line)
{
    vx::WriteOutput(vx::OUTPUT_DESIGN, line);
}

} // namespace

bool CMainFrameCore::DeleteElement(qint32 type, CNode* element)
{
    if (!element || !m_pSystem)
        return false;
    CSystem& system = *m_pSystem;
    vx::ModelLocker lock(vx::ModelLock());
    switch (type) {
    case ELEMENT_INPUT_WINDOW: {
        auto* window = static_cast<CUDPGauge*>(element);
        if (!system.m_listInputWindows.Contains(window))
            return false;
        Logged(QStringLiteral("Deleted sensor window: %1").arg(window->m_strTitle));
        m_dataSourceMgr.UnsubscribeConsumer(window, SUBSCRIBER_INPUT_WINDOW);
        system.UnsnapWindow(window);
        system.m_listSelectedInputWindows.Remove(window);
        system.m_listInputWindows.RemoveAndDelete(window);
        return true;
    }
    case ELEMENT_OUTPUT_WINDOW: {
        auto* window = static_cast<COutputWindow*>(element);
        if (!system.m_listOutputWindows.Contains(window))
            return false;
        Logged(QStringLiteral("Deleted output control: %1").arg(window->m_strName));
        m_dataSourceMgr.UnsubscribeConsumer(window, SUBSCRIBER_OUTPUT_WINDOW);
        system.DeleteOutputWindow(window);   // detaches it from its target first
        return true;
    }
    case ELEMENT_CHART: {
        auto* chart = static_cast<CChart*>(element);
        if (!system.m_listCharts.Contains(chart))
            return false;
        Logged(QStringLiteral("Deleted chart: %1").arg(chart->m_strTitle));
        m_dataSourceMgr.UnsubscribeConsumer(chart, SUBSCRIBER_CHART);
        if (auto* timeline = chart->HelperAs<CChartCSVTimeline>())
            for (CDataSourceVL* entry : m_dataSourceMgr.m_entries.Items<CDataSourceVL>())
                if (auto* csv = dynamic_cast<CCSVSource*>(entry->Source()); csv && csv->m_pTimeline == timeline)
                    csv->m_pTimeline = nullptr;
        system.m_listSelectedCharts.Remove(chart);
        system.m_listCharts.RemoveAndDelete(chart);
        return true;
    }
    case ELEMENT_GRAPHIC: {
        auto* graphic = static_cast<CGraphic*>(element);
        if (!system.m_graphicMgr.m_graphics.Contains(graphic))
            return false;
        Logged(QStringLiteral("Deleted graphic: %1").arg(graphic->m_strName));
        system.m_graphicMgr.DeleteGraphic(graphic);
        return true;
    }
    default:
        return false;
    }
}

int CMainFrameCore::DeleteSelectedElements(bool graphicsToo)
{
    if (!m_pSystem)
        return 0;
    CSystem& system = *m_pSystem;
    vx::ModelLocker lock(vx::ModelLock());
    int n = 0;
    const auto take = [&](CNodeList& selection, qint32 type) {
        // the selection shrinks as each element goes
        while (CNode* element = selection.First())
            if (DeleteElement(type, element))
                ++n;
            else
                selection.Remove(element);
    };
    take(system.m_listSelectedInputWindows, ELEMENT_INPUT_WINDOW);
    take(system.m_listSelectedCharts, ELEMENT_CHART);
    take(system.m_listSelectedOutputWindows, ELEMENT_OUTPUT_WINDOW);
    if (graphicsToo)
        take(system.m_graphicMgr.m_selection, ELEMENT_GRAPHIC);
    return n;
}
