// The canvas-wide commands: background, grid and their defaults, centring, locks,
// snapping, the live status bar, the tab and background menus' view properties and
// tab switch, and (from the system model) alignment, select all, copy and paste.

#include "workspace/MainFrame.h"

#include "display/Graphic.h"
#include "document/bvxlinkDoc.h"
#include "model/DisplayTab.h"
#include "model/DisplayTabMgr.h"
#include "model/System.h"
#include "dialogs/model/dlgMoveControlView.h"
#include "dialogs/model/dlgTabProperties.h"
#include "platform/Logging.h"
#include "platform/UiServices.h"
#include "workspace/CommandRegistry.h"
#include "workspace/RibbonBar.h"
#include "workspace/RibbonControls.h"
#include "workspace/bvxlinkView.h"

#include <QSettings>
#include <functional>
#include <utility>

namespace {

// These numbers are the keys in the command table and, for the ribbon controls read below, also
// the ids by which the ribbon finds them, so the two uses must stay equal.
enum EnvironmentCommand : int {
    ID_BUTTON_COLORBACKGROUND = 32911,
    ID_BUTTON_SHOWGRID = 32910,
    ID_BUTTON_COLORGRID = 32913,
    ID_SPIN_GRIDWIDTH = 33154,
    ID_BUTTON_RESTOREDEFAULTCLR = 32914,
    ID_BUTTON_CENTERVIEW = 33120,
    ID_CHECK_LOCK_CONTROLS = 1138,
    ID_CHECK_SHOWDISPLAYSTATUS = 32816,
    ID_MENU_VIEWPROPERTIES = 33227,
    ID_MENU_SWITCHTABVIEW = 33226,
    ID_MENU_LOCKALLOBJECTS = 33229,
    ID_CHECK_WINDOWSNAPPING = 32881,
    ID_EDIT_COPY = 57634,
    ID_MENU_COPY = 33249,
    ID_EDIT_PASTE = 57637,
    ID_MENU_PASTE = 33224,
    ID_MENU_SELECTALL = 33228,
    ID_BUTTON_ARRANGESOURCES = 33216,
    ID_BUTTON_ARRANGETARGETS = 33217,
    ID_MENU_SAVECHARTTOGALLERY = 33254,
    ID_MENU_SAVEINPUTTOGALLERY = 33255,
    ID_MENU_SAVEGRAPHICTOGALLERY = 33256,
};

// The align and distribute buttons with the mode each asks of the system model.
constexpr std::pair<int, int> kAlignButtons[] = {
    {32858, 1}, {32859, 2}, {32869, 3}, {32861, 4}, {32862, 5}, {32811, 6},
};
// Modes 7 and 8 continue the numbering of the align buttons because both sets go through
// AlignSelection.
constexpr std::pair<int, int> kDistributeButtons[] = {{32863, 7}, {32864, 8}};

constexpr int kDefaultGridSpacing = 16;
constexpr COLORREF kDefaultBackground = 0xFFFFFF;

const QString kGridWidthKey = QStringLiteral("General/GridWidth");

// A COLORREF as the log shows it: hexadecimal, no prefix, no leading zeros.
QString ColourText(COLORREF colour)
{
    // QString::number writes lower-case digits, hence toUpper(): 0x00FF0A gives FF0A.
    return QString::number(colour, 16).toUpper();
}

} // namespace

// Puts the handlers into the View table, which is searched first. The lambdas outlive this call,
// so what they capture by reference must be objects that live as long as the registrations, such
// as the display and the tab manager, and not locals. The view pointer is read once here: it must
// be set before the call, and a later change of m_pView would not reach the handlers.
void CMainFrame::RegisterEnvironmentCommands()
{
    using R = CCommandRegistry;
    CbvxlinkView* view = m_pView;
    CDisplay& display = view->Display();
    CDisplayTabMgr& tabs = m_core.m_displayTabMgr;
    // Looks the tab up at every call, so a handler works on the tab that is current when it runs.
    // The result can be null, which each user has to check.
    const auto currentTab = [&tabs] { return tabs.ResolveTab(tabs.m_nCurrentTabId); };
    // The button's colour goes into the renderer and the current tab, with its log line.
    const auto applyColour = [this, currentTab](int id, const QString& what, COLORREF& shown,
                                                auto tabColour) -> bool {
        auto* button = m_wndRibbonBar->FindByIDAs<CRibbonColorButton>(id);
        if (!button)
            return false;
        const COLORREF colour = vx::FromQColor(button->GetColor());
        // This is a reference to the renderer's own field, so the canvas takes the colour even
        // when there is no current tab.
        shown = colour;
        // The callers' lambdas spell out COLORREF& as return type so that the assignment reaches
        // the field inside the tab.
        if (CDisplayTab* tab = currentTab())
            tabColour(*tab) = colour;
        WriteOutput(vx::OUTPUT_DESIGN, QStringLiteral("Changing display %1 color to %2...").arg(what, ColourText(colour)));
        SetDocumentModified();
        return true;
    };
    // Grid colour and grid spacing can be changed only while the renderer shows the grid.
    const auto gridShown = [&display](CCmdUI& ui) { ui.Enable(display.m_bShowGrid); };

    m_commands.Add(R::View, ID_BUTTON_COLORBACKGROUND, [=, &display] {
        // False means the ribbon has no such button: nothing was changed, so nothing is drawn.
        if (!applyColour(ID_BUTTON_COLORBACKGROUND, QStringLiteral("background"), display.m_crBackground,
                         [](CDisplayTab& tab) -> COLORREF& { return tab.m_crBackground; }))
            return;
        // The background is rendered before the picture that shows it; the other handlers that
        // change background or grid keep this order.
        view->RenderBackground();
        view->RenderAndPresent();
    });
    m_commands.Add(R::View, ID_BUTTON_SHOWGRID, [=, this, &display] {
        if (CDisplayTab* tab = currentTab()) {
            // The tab's flag is flipped and the renderer copies the result, instead of each
            // flipping its own. The two therefore agree afterwards even if they differed before.
            tab->m_extraData.m_bShowGrid = !tab->m_extraData.m_bShowGrid;
            display.m_bShowGrid = tab->m_extraData.m_bShowGrid;
            SetDocumentModified();
        }
        view->RenderBackground();
        view->RedrawAll();
    }, [&display](CCmdUI& ui) { ui.SetCheck(display.m_bShowGrid); });
    m_commands.Add(R::View, ID_BUTTON_COLORGRID, [=, &display] {
        if (!applyColour(ID_BUTTON_COLORGRID, QStringLiteral("grid"), display.m_crGrid,
                         [](CDisplayTab& tab) -> COLORREF& { return tab.m_extraData.m_crGrid; }))
            return;
        view->RenderBackground();
        view->RedrawAll();
    }, gridShown);
    m_commands.Add(R::View, ID_SPIN_GRIDWIDTH, [=, this, &display] {
        auto* edit = m_wndRibbonBar->FindByIDAs<CRibbonNumberEdit>(ID_SPIN_GRIDWIDTH);
        if (!edit)
            return;
        const int n = CRibbonNumberEdit::ReadInteger(edit->GetEditText());
        qCDebug(lcWorkspace, "CSpin: pos: %d, min: %d, max %d", n, edit->Min(), edit->Max());
        if (CDisplayTab* tab = currentTab()) {
            tab->m_extraData.m_nGridSpacing = n;
            display.SetGridWidth(n);
            SetDocumentModified();
        }
        // Replaces the typed text with the number as it was read, so the edit shows the value in
        // use.
        edit->SetEditText(QString::number(n));
        // The spacing is also an application setting, kept outside the document, so it is stored
        // even when no tab took it.
        QSettings().setValue(kGridWidthKey, n);
        view->RenderBackground();
        view->RenderAndPresent();
    }, gridShown);
    // the renderer only: the tab keeps its own settings for its next activation
    m_commands.Add(R::View, ID_BUTTON_RESTOREDEFAULTCLR, [=, this, &display] {
        // Each default depends on its ribbon control being found, so the renderer and the control
        // change together or not at all.
        if (auto* grid = m_wndRibbonBar->FindByIDAs<CRibbonColorButton>(ID_BUTTON_COLORGRID)) {
            display.m_crGrid = CDisplay::kDefaultGridColour;
            grid->SetColor(vx::ToQColor(CDisplay::kDefaultGridColour));
        }
        if (auto* background = m_wndRibbonBar->FindByIDAs<CRibbonColorButton>(ID_BUTTON_COLORBACKGROUND)) {
            display.m_crBackground = kDefaultBackground;
            background->SetColor(vx::ToQColor(kDefaultBackground));
        }
        if (auto* spacing = m_wndRibbonBar->FindByIDAs<CRibbonNumberEdit>(ID_SPIN_GRIDWIDTH)) {
            display.SetGridWidth(kDefaultGridSpacing);
            spacing->SetEditText(QString::number(kDefaultGridSpacing));
        }
        // Written whether or not the edit exists. The document is not marked modified, since no
        // tab data changes here.
        QSettings().setValue(kGridWidthKey, kDefaultGridSpacing);
        view->RenderBackground();
        vx::Ui().PlaySound(QStringLiteral(":/vistrel/sounds/restore.wav"));
        view->RedrawAll();
    });
    // Available only while the canvas is scrolled: an offset of (0, 15) enables the button, (0, 0)
    // disables it.
    m_commands.Add(R::View, ID_BUTTON_CENTERVIEW, [=, &display] {
        CDisplayTab* tab = currentTab();
        if (!tab)
            return;
        // The tab and the renderer each hold a scroll position. Resetting just the renderer would
        // leave the old offset in the tab for its next activation.
        tab->m_extraData.m_ptScroll = POINT{0, 0};
        display.m_ptScroll = POINT{0, 0};
        view->RenderBackground();
        view->RedrawAll();
    }, [&display](CCmdUI& ui) { ui.Enable(display.m_ptScroll.x != 0 || display.m_ptScroll.y != 0); });

    // Shared by the ribbon check and the menu item, so both flip the same flag. Without a system
    // model it does nothing.
    const auto toggleLock = [this] {
        if (CSystem* system = m_core.m_pSystem)
            system->m_bLockControls = !system->m_bLockControls;
    };
    m_commands.Add(R::View, ID_CHECK_LOCK_CONTROLS, [=] {
        toggleLock();
        view->RedrawAll();
    }, [this](CCmdUI& ui) { ui.SetCheck(m_core.m_pSystem && m_core.m_pSystem->m_bLockControls); });
    // Has no update rule, so it shows enabled and without a check mark; the state of the shared
    // flag is seen on the ribbon check.
    m_commands.Add(R::View, ID_MENU_LOCKALLOBJECTS, [=, this] {
        toggleLock();
        view->RenderBackground();
        view->RedrawAll();
        // repaint() redraws the frame at once instead of waiting for the event loop.
        repaint();
    });
    m_commands.Add(R::View, ID_CHECK_SHOWDISPLAYSTATUS, [view] { view->ShowOverlay(!view->Overlay().m_bShown); },
                   [view](CCmdUI& ui) { ui.SetCheck(view->Overlay().m_bShown); });

    m_commands.Add(R::View, ID_CHECK_WINDOWSNAPPING, [this, view] {
        // The new value comes from the model's flag and not from the check box, which takes its
        // state from the update rule.
        if (CSystem* system = m_core.m_pSystem)
            system->SetWindowSnapping(!system->m_bWindowSnapping);
        view->RedrawAll();
    }, [this](CCmdUI& ui) { ui.SetCheck(m_core.m_pSystem && m_core.m_pSystem->m_bWindowSnapping); });

    // mixed selections: every selected component counts for aligning; distributing
    // takes the windows of exactly one family
    const auto align = [this, view](int mode) {
        // The mode is copied into the returned handler, because the loop variables below are gone
        // by the time a button is pressed.
        return [this, view, mode] {
            if (CSystem* system = m_core.m_pSystem)
                system->AlignSelection(mode);
            view->RedrawAll();
        };
    };
    for (const auto& [id, mode] : kAlignButtons)
        m_commands.Add(R::View, id, align(mode),
                       [this](CCmdUI& ui) { ui.Enable(m_core.m_pSystem && m_core.m_pSystem->HasMultipleSelection()); });
    for (const auto& [id, mode] : kDistributeButtons)
        m_commands.Add(R::View, id, align(mode), [this](CCmdUI& ui) {
            // Comparing the two conditions with != is an exclusive or. Three input windows and one
            // output window enable the button; two of each, or one of each, do not. Selected
            // charts and graphics are not counted.
            const CSystem* system = m_core.m_pSystem;
            ui.Enable(system
                      && (system->m_listSelectedInputWindows.GetCount() > 1)
                             != (system->m_listSelectedOutputWindows.GetCount() > 1));
        });

    // the clipboard stays as it is while the live system writes, and the status line says why
    const auto refusedWhileLive = [view](const CSystem& system) {
        // A true result tells the caller to stop; the hint is shown only in that case.
        if (!system.SimulationSenderRuns())
            return false;
        view->ShowLiveHint(QStringLiteral("The system is live: stop it to copy or paste elements."));
        return true;
    };
    const auto copy = [this, refusedWhileLive] {
        // The null test has to come first, because refusedWhileLive takes a reference.
        if (CSystem* system = m_core.m_pSystem; system && !refusedWhileLive(*system))
            system->m_clipboard.CopySelection();
    };
    const auto paste = [this, view, &tabs, refusedWhileLive] {
        CSystem* system = m_core.m_pSystem;
        // Paste needs a document as well. The live test stands last, since it dereferences the
        // system and may show the hint.
        if (!m_pDoc || !system || refusedWhileLive(*system))
            return;
        // The paste goes to the tab that is current now, and the lines the document reports
        // through the callback go to the design log.
        m_pDoc->PasteComponents(tabs.m_nCurrentTabId, [view](const QString& line) { view->LogDesignAction(line); });
        view->RedrawAll();
        m_core.Hooks().RefreshTree();
    };
    // The edit command and the menu item have separate ids but run the same code, so a change to
    // copying affects both.
    for (int id : {int(ID_EDIT_COPY), int(ID_MENU_COPY)})
        m_commands.Add(R::View, id, copy);
    for (int id : {int(ID_EDIT_PASTE), int(ID_MENU_PASTE)})
        m_commands.Add(R::View, id, paste);
    m_commands.Add(R::View, ID_MENU_SELECTALL, [this, view, &tabs] {
        CSystem* system = m_core.m_pSystem;
        if (!system)
            return;
        const qint32 tabId = tabs.m_nCurrentTabId;
        // Must come before the four calls below: they cover only the current tab, and elements
        // selected on another tab would otherwise stay in the selection.
        system->DeselectAll();
        system->SelectOutputWindowsOnTab(tabId);
        system->SelectChartsOnTab(tabId);
        system->SelectInputWindowsOnTab(tabId);
        system->SelectGraphicsOnTab(tabId);
        view->RenderBackground();
        view->RedrawAll();
        repaint();
    });

    m_commands.Add(R::View, ID_MENU_VIEWPROPERTIES, [=, this, &tabs, &display] {
        CDisplayTab* tab = currentTab();
        if (!tab)
            return;
        // A copy, because the dialog edits the tab itself and the former name is needed for the
        // log line.
        const QString oldName = tab->m_strName;
        CdlgTabProperties dlg(*tab, tab->m_pBackgroundGraphic, this);
        if (dlg.exec() != QDialog::Accepted)
            return;
        if (tab->m_strName != oldName)
            view->LogDesignAction(QStringLiteral("Renamed the %1 view to %2.").arg(oldName, tab->m_strName));
        // The dialog has written the colour into the tab; the renderer draws from its own copy.
        display.m_crBackground = tab->m_crBackground;
        // Null when the tab has no picture yet, which counts as different below, so a first
        // picture is loaded. Used only before SetBackgroundImage, which may put another graphic in
        // its place.
        const CGraphic* old = tab->m_pBackgroundGraphic;
        // only a picture other than the one in use is loaded again, and only that is logged
        if (dlg.UseImage() && !dlg.ImagePath().isEmpty() && (!old || old->m_strImagePath != dlg.ImagePath())) {
            tabs.SetBackgroundImage(tab, dlg.ImagePath(), dlg.ImageTitle(), dlg.ImageExtension());
            // Read again after the load: the log names the path the tab now holds, and stays
            // silent if it has no picture.
            if (const CGraphic* now = tab->m_pBackgroundGraphic)
                view->LogDesignAction(QStringLiteral("Changed background image file to %1.").arg(now->m_strImagePath));
        }
        view->RenderBackground();
        view->RedrawAll();
        // a renamed or recoloured view is a change to save, whether or not a picture was chosen
        SetDocumentModified();
        m_core.Hooks().RefreshTree();
    });
    m_commands.Add(R::View, ID_MENU_SWITCHTABVIEW, [=, this, &tabs] {
        CdlgMoveControlView dlg(tabs, tabs.m_nCurrentTabId, this);
        if (dlg.exec() != QDialog::Accepted)
            return;
        // The chosen id is looked up once more; if it names no tab, the current one stays active.
        if (CDisplayTab* tab = tabs.ResolveTab(dlg.SelectedTabId()))
            view->ActivateTab(tab);
    });

    m_commands.Add(R::View, ID_BUTTON_ARRANGESOURCES, [view] { view->ArrangeSourcePanels(); });
    m_commands.Add(R::View, ID_BUTTON_ARRANGETARGETS, [view] { view->ArrangeTargetPanels(); });
    // the first selected element of the family goes to the custom gallery; nothing without one
    const auto addSave = [this, view](int id, int category, std::function<CNode*(CSystem&)> first) {
        // Both the handler and the update rule call this, so the command is enabled exactly when
        // there is an element to save. The selection is read at each call, not at registration.
        const auto element = [this, first]() -> CNode* { return m_core.m_pSystem ? first(*m_core.m_pSystem) : nullptr; };
        m_commands.Add(R::View, id, [view, element, category] {
            if (CNode* e = element())
                view->SaveCustomGauge(e, category);
        }, [element](CCmdUI& ui) { ui.Enable(element() != nullptr); });
    };
    // The three commands differ in id, category number and selection list; the list of graphics
    // belongs to the graphic manager, the other two to the system.
    addSave(ID_MENU_SAVECHARTTOGALLERY, 31, [](CSystem& s) { return s.m_listSelectedCharts.First(); });
    addSave(ID_MENU_SAVEINPUTTOGALLERY, 70, [](CSystem& s) { return s.m_listSelectedInputWindows.First(); });
    addSave(ID_MENU_SAVEGRAPHICTOGALLERY, 25, [](CSystem& s) { return s.m_graphicMgr.m_selection.First(); });
}
