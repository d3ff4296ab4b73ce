// The component palettes in their docking panes, filled from the system model's
// catalogue.

#include "model/OutputTemplate.h"
#include "model/System.h"
#include "workspace/ComponentPalette.h"
#include "workspace/MainFrame.h"

#include <QDockWidget>
#include <QStackedLayout>

void CMainFrame::CreatePalettes()
{
    // pane toggle id -> list control id
    const std::pair<int, int> lists[] = {{ID_CHECK_PANE_COMPONENTS, 1044},
                                         {ID_CHECK_SHOWCOMMANDPANE, 1212},
                                         {ID_CHECK_SHOWGRAPHICSPANE, 1205},
                                         {ID_CHECK_SHOWCUSTOMMODELS, 1249}};
    for (const auto& [toggleId, controlId] : lists) {
        // the pane's "nothing yet" text stays for an empty palette
        QDockWidget* pane = m_panes[toggleId];
        QWidget* placeholder = pane->widget();
        auto* page = new QWidget(pane);
        auto* stack = new QStackedLayout(page);
        auto* list = new CListModels(controlId, page);
        stack->addWidget(placeholder);
        stack->addWidget(list);
        pane->setWidget(page);
        m_palettes[toggleId] = list;
    }
}

CListModels* CMainFrame::Palette(int toggleId) const
{
    const auto it = m_palettes.find(toggleId);
    return it == m_palettes.end() ? nullptr : it->second;
}

void CMainFrame::InitializeWorkspace()
{
    CSystem* system = m_core.m_pSystem;
    if (!system)
        return;
    system->BuildComponentCatalogue();
    RefreshComponentPanes(system);
}

int CMainFrame::RefreshComponentPanes(CSystem* system)
{
    if (!system || m_palettes.empty())
        return 0;
    const CNodeList& catalogue = system->m_listOutputTemplates;
    Palette(ID_CHECK_PANE_COMPONENTS)->FillCategory(catalogue, COMPONENT_CHART, true);
    // the chart kinds the catalogue does not list follow its charts
    Palette(ID_CHECK_PANE_COMPONENTS)->AddChartKinds();
    Palette(ID_CHECK_PANE_COMPONENTS)->FillCategory(catalogue, COMPONENT_INPUT_WINDOW, false);
    Palette(ID_CHECK_SHOWCOMMANDPANE)->FillCategory(catalogue, COMPONENT_OUTPUT_WINDOW, true);
    Palette(ID_CHECK_SHOWGRAPHICSPANE)->FillCategory(catalogue, COMPONENT_GRAPHIC, true);
    Palette(ID_CHECK_SHOWCUSTOMMODELS)->FillCustomGauges(catalogue);
    for (const auto& [id, list] : m_palettes) {
        // page 0 is the pane's "nothing yet" text, page 1 the list
        if (auto* stack = qobject_cast<QStackedLayout*>(list->parentWidget()->layout()))
            stack->setCurrentIndex(list->count() > 0 ? 1 : 0);
        list->viewport()->update();
    }
    return 0;
}
