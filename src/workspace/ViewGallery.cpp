// Saving to the custom gallery and the canvas utilities the commands call.

#include "document/CanvasUtilities.h"
#include "document/CustomGallery.h"
#include "model/System.h"
#include "dialogs/visuals/dlgSaveCustomGauge.h"
#include "workspace/MainFrame.h"
#include "workspace/bvxlinkView.h"

// False stands alike for no system, no component, a cancelled dialog and a failed save; catalogue
// and panes are touched only after a successful save.
bool CbvxlinkView::SaveCustomGauge(CNode* component, int category)
{
    CSystem* system = m_pMainFrame->Core().m_pSystem;
    if (!system || !component)
        return false;
    CdlgSaveCustomGauge dialog(QString(), QString(), this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (!gallery::SaveComponent(*system, component, category, dialog.Name(), dialog.Description(), this))
        return false;
    // The catalogue is rebuilt before the panes are refreshed, so a refresh that reads it finds
    // the new entry.
    system->BuildComponentCatalogue();
    m_pMainFrame->RefreshComponentPanes(system);
    return true;
}

void CbvxlinkView::ArrangeSourcePanels()
{
    canvas::ArrangeSourcePanels(m_pMainFrame->Core());
    RedrawAll();
}

void CbvxlinkView::ArrangeTargetPanels()
{
    canvas::ArrangeTargetPanels(m_pMainFrame->Core(), m_display.m_rcCanvas.Width());
    RedrawAll();
}

void CbvxlinkView::MoveSelectionToTab(qint32 tabId)
{
    // Without a system nothing is moved, but the view is still redrawn.
    if (CSystem* system = m_pMainFrame->Core().m_pSystem)
        canvas::MoveSelectionToTab(*system, tabId);
    RedrawAll();
}

bool CbvxlinkView::SelectionHasCircularGauge() const
{
    // This query and the two below answer false without a system: && stops before the null pointer
    // is dereferenced.
    const CSystem* system = m_pMainFrame->Core().m_pSystem;
    return system && canvas::SelectionHasCircularGauge(*system);
}

bool CbvxlinkView::SelectionHasTextValue() const
{
    const CSystem* system = m_pMainFrame->Core().m_pSystem;
    return system && canvas::SelectionHasTextValue(*system);
}

bool CbvxlinkView::SelectionHasValueOrRanged() const
{
    const CSystem* system = m_pMainFrame->Core().m_pSystem;
    return system && canvas::SelectionHasValueOrRanged(*system);
}
