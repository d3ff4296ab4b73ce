// The display tabs' menu commands: "Delete View" and "Switch to View" on the tab
// under the pointer, and every family's "Move to Tab View...".

#include "workspace/MainFrame.h"

#include "charts/Chart.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "model/DisplayTab.h"
#include "model/DisplayTabMgr.h"
#include "model/System.h"
#include "dialogs/model/dlgMoveControlView.h"
#include "platform/UiServices.h"
#include "workspace/CommandRegistry.h"
#include "workspace/bvxlinkView.h"

#include <QList>
#include <optional>

namespace {

enum TabCommand : int {
    ID_MENU_DELETEVIEW = 33213,
    ID_MENU_SWITCHTOVIEW = 33214,
    ID_MENU_MOVECHARTTOTAB = 33218,
    ID_MENU_MOVEINPUTTOTAB = 33219,
    ID_MENU_MOVEOUTPUTTOTAB = 33220,
};

// Every element of one kind placed on the tab, collected before any is deleted.
template <typename T, typename TabOf> QList<CNode*> OnTab(const CNodeList& list, qint32 tabId, TabOf tabOf)
{
    QList<CNode*> found;
    for (T* element : list.Items<T>())
        if (tabOf(*element) == tabId)
            found.append(element);
    return found;
}

template <typename T, typename TabOf> std::optional<qint32> FirstTabOf(const CNodeList& selection, TabOf tabOf)
{
    const T* first = selection.FirstAs<T>();
    return first ? std::optional<qint32>(tabOf(*first)) : std::nullopt;
}

} // namespace

// The tab the menu was opened on: the one under the right click, else the one the
// last hit test found, else the current one.
CDisplayTab* CMainFrame::MenuTab() const
{
    CDisplayTabMgr& tabs = const_cast<CMainFrameCore&>(m_core).m_displayTabMgr;
    if (CDisplayTab* clicked = m_pView->MenuTab(); clicked && tabs.m_tabs.Contains(clicked))
        return clicked;
    const HitRecord& hit = m_pView->Hit();
    auto* hitTab = static_cast<CDisplayTab*>(hit.m_pObject);
    if (hit.m_nType == CDisplayTabMgr::HIT_TAB && tabs.m_tabs.Contains(hitTab))
        return hitTab;
    return tabs.ResolveTab(tabs.m_nCurrentTabId);
}

bool CMainFrame::DeleteDisplayTab(CDisplayTab* tab)
{
    CDisplayTabMgr& tabs = m_core.m_displayTabMgr;
    CSystem* system = m_core.m_pSystem;
    if (!tab || !system || !tabs.m_tabs.Contains(tab))
        return false;
    if (tab->id == 0) {
        vx::MessageBox(QStringLiteral("The primary view cannot be deleted. At least one view must be present in each "
                                      "project."),
                       vx::MB_OK | vx::MB_ICONWARNING);
        return false;
    }
    const QString question = QStringLiteral("Are you sure you want to delete the %1 view? All gauges and output "
                                            "windows on this view page will be deleted as well. No data sources or "
                                            "targets will be deleted.")
                                 .arg(tab->m_strName);
    if (vx::MessageBox(question, vx::MB_YESNOCANCEL | vx::MB_ICONQUESTION) != vx::IDYES)
        return false;

    // every element goes through the one delete routine, graphics included, so no
    // graphic is kept with the id of a tab that no longer exists
    const qint32 id = tab->id;
    const QString name = tab->m_strName;
    const auto remove = [this](qint32 type, const QList<CNode*>& elements) {
        for (CNode* element : elements)
            m_core.DeleteElement(type, element);
    };
    remove(CMainFrameCore::ELEMENT_INPUT_WINDOW,
           OnTab<CUDPGauge>(system->m_listInputWindows, id, [](const CUDPGauge& w) { return w.m_nTabId; }));
    remove(CMainFrameCore::ELEMENT_OUTPUT_WINDOW,
           OnTab<COutputWindow>(system->m_listOutputWindows, id, [](const COutputWindow& w) { return w.m_nTabId; }));
    remove(CMainFrameCore::ELEMENT_CHART, OnTab<CChart>(system->m_listCharts, id, [](const CChart& c) { return c.TabId(); }));
    remove(CMainFrameCore::ELEMENT_GRAPHIC,
           OnTab<CGraphic>(system->m_graphicMgr.m_graphics, id, [](const CGraphic& g) { return g.m_nTabId; }));
    tabs.DeleteBackgroundImage(tab);
    tabs.m_nCurrentTabId = 0;
    tabs.m_tabs.RemoveAndDelete(tab);
    SetDocumentModified();
    m_pView->LogDesignAction(QStringLiteral("Deleted the %1 view.").arg(name));
    m_core.Hooks().RefreshTree();
    if (CDisplayTab* first = tabs.ResolveTab(0))
        m_pView->ActivateTab(first);
    else
        m_pView->RedrawAll();
    return true;
}

bool CMainFrame::MoveSelectionToTabWithDialog(qint32 preselectedTabId)
{
    CDisplayTabMgr& tabs = m_core.m_displayTabMgr;
    CSystem* system = m_core.m_pSystem;
    if (!system)
        return false;
    CdlgMoveControlView dlg(tabs, preselectedTabId, this);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // a preselection no tab has any more moves nothing out of sight
    const CDisplayTab* tab = tabs.m_tabs.FindAs<CDisplayTab>(dlg.SelectedTabId());
    if (!tab && dlg.SelectedTabId() == 0)
        tab = tabs.ResolveTab(0);
    if (!tab)
        return false;
    SetDocumentModified();
    m_pView->MoveSelectionToTab(tab->id);
    return true;
}

void CMainFrame::RegisterTabCommands()
{
    using R = CCommandRegistry;
    m_commands.Add(R::View, ID_MENU_DELETEVIEW, [this] { DeleteDisplayTab(MenuTab()); });
    m_commands.Add(R::View, ID_MENU_SWITCHTOVIEW, [this] {
        CDisplayTab* tab = MenuTab();
        if (tab && tab->id != m_core.m_displayTabMgr.m_nCurrentTabId)
            m_pView->ActivateTab(tab);
    });

    // each family's item starts from its first selected element's tab; nothing without one
    const auto moveFrom = [this](auto firstTabId) {
        return [this, firstTabId] {
            if (CSystem* system = m_core.m_pSystem)
                if (const std::optional<qint32> tabId = firstTabId(*system))
                    MoveSelectionToTabWithDialog(*tabId);
        };
    };
    m_commands.Add(R::View, ID_MENU_MOVECHARTTOTAB, moveFrom([](const CSystem& s) {
        return FirstTabOf<CChart>(s.m_listSelectedCharts, [](const CChart& c) { return c.TabId(); });
    }));
    m_commands.Add(R::View, ID_MENU_MOVEINPUTTOTAB, moveFrom([](const CSystem& s) {
        return FirstTabOf<CUDPGauge>(s.m_listSelectedInputWindows, [](const CUDPGauge& w) { return w.m_nTabId; });
    }));
    m_commands.Add(R::View, ID_MENU_MOVEOUTPUTTOTAB, moveFrom([](const CSystem& s) {
        return FirstTabOf<COutputWindow>(s.m_listSelectedOutputWindows,
                                         [](const COutputWindow& w) { return w.m_nTabId; });
    }));
}
