// The canvas's keys, typed characters, the Delete question and the context menus.

#include "workspace/bvxlinkView.h"

#include "canvas/CanvasInteraction.h"
#include "charts/Chart.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "model/DisplayTab.h"
#include "model/DisplayTabMgr.h"
#include "model/System.h"
#include "platform/UiServices.h"
#include "workspace/MainFrame.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

namespace {

// Distance one arrow key press moves the selection along one axis: Left gives dx = -2 and dy = 0.
constexpr int kNudge = 2;

// Menu items whose state depends on the canvas besides their command's own rule.
enum : int {
    // These values are compared with the data of the menu's actions in CreateCanvasMenu, and some
    // are passed to the command registry, so they must stay equal to the ids used there.
    ID_REMOVE_FROM_GROUP = 32878,
    ID_SELECT_GROUP = 32880,
    ID_LOCK_IN_PLACE = 33230,
    ID_SWITCH_TO_VIEW = 33214,
    ID_SWITCH_TO_TAB_VIEW = 33226,
    ID_LOCK_ALL = 33229,
    ID_SELECT_ALL = 33228,
    ID_PASTE_BACKGROUND = 33224,
    ID_PASTE_CHART = 33250,
    ID_TEST_COMMAND = 1092,
    ID_CLEAR_COMMAND = 1144,
    ID_EDIT_CUT = 57635,
    ID_EDIT_COPY = 57634,
    ID_EDIT_PASTE = 57637,
};

// Windows key code of a Qt key as the live pads read them (arrows 0x25..0x28,
// letters and digits as themselves).
int VirtualKey(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Left: return COutputWindow::kKeyLeft;
    case Qt::Key_Up: return COutputWindow::kKeyUp;
    // The codes run Left, Up, Right, Down from 0x25, so Right is Left + 2 = 0x27 and Down is Up +
    // 2 = 0x28.
    case Qt::Key_Right: return COutputWindow::kKeyLeft + 2;
    case Qt::Key_Down: return COutputWindow::kKeyUp + 2;
    // Qt codes below 0x100 are the character itself, so the A key passes as 0x41. Keys such as F1
    // have Qt codes far above that and take the platform's own code instead.
    default: return event.key() < 0x100 ? event.key() : int(event.nativeVirtualKey());
    }
}

// Counts what lies on one tab over four lists, selected or not; each comparison adds 0 or 1.
int CountTabComponents(const CSystem& s, qint32 tabId)
{
    int n = 0;
    for (const CUDPGauge* w : s.m_listInputWindows.Items<CUDPGauge>())
        n += w->m_nTabId == tabId;
    for (const COutputWindow* w : s.m_listOutputWindows.Items<COutputWindow>())
        n += w->m_nTabId == tabId;
    for (const CChart* c : s.m_listCharts.Items<CChart>())
        n += c->TabId() == tabId;
    for (const CGraphic* g : s.m_graphicMgr.m_graphics.Items<CGraphic>())
        n += g->m_nTabId == tabId;
    return n;
}

} // namespace

// Without a system the key goes to the base class. While live it can only reach the output
// windows, and the return after that keeps Delete, the arrows and typing from editing a running
// system.
void CbvxlinkView::keyPressEvent(QKeyEvent* event)
{
    CSystem* system = m_pMainFrame->Core().m_pSystem;
    if (!system) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (LiveRuns()) {
        // The repeat argument is 1 for the first press and 2 for the repeats of a held key.
        if (COutputWindow::LiveKeyDown(system->m_listOutputWindows, VirtualKey(*event), event->isAutoRepeat() ? 2 : 1,
                                       int(event->nativeScanCode())))
            RenderAndPresent();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        m_pMainFrame->Commands().Execute(ID_SELECT_ALL);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        CancelGesture();
        return;
    }
    int dx = 0;
    int dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -kNudge; break;
    case Qt::Key_Right: dx = kNudge; break;
    case Qt::Key_Up: dy = -kNudge; break;
    case Qt::Key_Down: dy = kNudge; break;
    case Qt::Key_Delete: DeleteSelection(); return;
    // Any other key is treated as typed text; the return skips the nudge below, which is meant for
    // the arrows.
    default: OnChar(event->text()); return;
    }
    // Noted so that an arrow key with nothing selected does not mark the document as modified.
    const bool any = !system->m_listSelectedInputWindows.IsEmpty() || !system->m_listSelectedOutputWindows.IsEmpty()
                     || !system->m_listSelectedCharts.IsEmpty() || !system->m_graphicMgr.m_selection.IsEmpty();
    canvas::MoveSelection(*system, dx, dy);
    SyncGraphicRibbon();
    // a nudged panel must be saved like a dragged one
    if (any)
        m_pMainFrame->SetDocumentModified();
    RedrawAll();
}

// Ends the gesture and drops the selection. What the drag has already moved keeps its new place,
// as nothing here puts it back.
void CbvxlinkView::CancelGesture()
{
    // a band or a drag under way ends here: later moves find no pressed element
    m_hit.Reset();
    m_bMoving = false;
    // With this cleared, the button release that follows does not log a move.
    m_bMoved = false;
    if (CSystem* system = m_pMainFrame->Core().m_pSystem)
        system->DeselectAll();
    SyncGraphicRibbon();
    RedrawAll();
}

void CbvxlinkView::keyReleaseEvent(QKeyEvent* event)
{
    CSystem* system = m_pMainFrame->Core().m_pSystem;
    // A held key makes Qt send release events between its repeats; passed on, they would look like
    // the key being let go.
    if (!system || !LiveRuns() || event->isAutoRepeat()) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    if (COutputWindow::LiveKeyUp(system->m_listOutputWindows, VirtualKey(*event), 1, int(event->nativeScanCode())))
        RenderAndPresent();
}

void CbvxlinkView::OnChar(const QString& text)
{
    CSystem* system = m_pMainFrame->Core().m_pSystem;
    auto* g = system ? system->m_graphicMgr.m_selection.FirstAs<CGraphic>() : nullptr;
    if (!g || g->m_nKind != GRAPHIC_TEXT || text.isEmpty())
        return;
    // One unprintable character refuses the whole text, so Backspace, Tab and Enter, which arrive
    // as control characters, are not added to the graphic.
    for (const QChar c : text)
        if (!c.isPrint())
            return;
    g->m_strText += text;
    m_pMainFrame->SetDocumentModified();
    RedrawAll();
}

void CbvxlinkView::DeleteSelection()
{
    CMainFrameCore& core = m_pMainFrame->Core();
    CSystem* system = core.m_pSystem;
    if (!system)
        return;
    const int n = system->m_listSelectedInputWindows.GetCount() + system->m_listSelectedCharts.GetCount()
                  + system->m_listSelectedOutputWindows.GetCount();
    if (n == 0)
        return;
    const QString question = n == 1 ? QStringLiteral("Are you sure you want to delete this item?")
                                    : QStringLiteral("Are you sure you want to delete these %1 items?").arg(n);
    // The box offers No and Cancel too; anything but Yes leaves selection and document as they
    // are.
    if (vx::MessageBox(question, vx::MB_YESNOCANCEL | vx::MB_ICONQUESTION) != vx::IDYES)
        return;
    // The document counts as modified only when something was really deleted, while the tree and
    // the view are refreshed either way.
    if (core.DeleteSelectedElements(false) > 0)
        m_pMainFrame->SetDocumentModified();
    core.Hooks().RefreshTree();
    RedrawAll();
}

// Returns null when the main frame has no menu for the id. The states are worked out each time the
// menu is about to show, not here, because selection, clipboard and tabs can change between the
// two.
QMenu* CbvxlinkView::CreateCanvasMenu(int menuId)
{
    QMenu* menu = m_pMainFrame->CreateContextMenu(menuId, this);
    if (!menu)
        return nullptr;
    menu->setObjectName(QStringLiteral("CanvasMenu%1").arg(menuId));
    // after the command rules (connected first): the canvas can only take away
    connect(menu, &QMenu::aboutToShow, menu, [this, menu, menuId] {
        CMainFrameCore& core = m_pMainFrame->Core();
        const CSystem* system = core.m_pSystem;
        const CDisplayTabMgr& tabs = core.m_displayTabMgr;
        const qint32 tabId = m_display.CurrentTabId();
        for (QAction* action : menu->actions()) {
            const int id = action->data().toInt();
            const auto limit = [action](bool allowed) { action->setEnabled(action->isEnabled() && allowed); };
            const auto check = [action](bool checked) {
                action->setCheckable(true);
                action->setChecked(checked);
            };
            if (!system) {
                action->setEnabled(false);
                continue;
            }
            // The menu ids are those OnRButtonUp picks: 319 for input windows, 388 for graphics,
            // 442 for a tab, 449 for the empty canvas, 472 for output windows and 474 for charts.
            // A command id counts only together with its menu.
            if (menuId == 319 && (id == ID_REMOVE_FROM_GROUP || id == ID_SELECT_GROUP)) {
                const auto* w = system->m_listSelectedInputWindows.FirstAs<CUDPGauge>();
                limit(w && w->m_pGroup);
            } else if (menuId == 388 && id == ID_LOCK_IN_PLACE) {
                const auto* g = system->m_graphicMgr.m_selection.FirstAs<CGraphic>();
                limit(g != nullptr);
                check(g && g->m_bLocked);
            } else if (menuId == 442 && id == ID_SWITCH_TO_VIEW) {
                // m_pMenuTab is the tab that was right-clicked, set by OnRButtonUp while the menu
                // is up; the item stays enabled only if that is not the current tab.
                limit(m_pMenuTab != tabs.ResolveTab(tabs.m_nCurrentTabId));
            } else if (menuId == 449 && id == ID_SWITCH_TO_TAB_VIEW) {
                limit(tabs.m_tabs.GetCount() >= 2);
            } else if (menuId == 449 && id == ID_LOCK_ALL) {
                limit(CountTabComponents(*system, tabId) > 0);
                check(system->m_bLockControls);
            } else if (menuId == 449 && id == ID_SELECT_ALL) {
                limit(CountTabComponents(*system, tabId) > 0);
            } else if ((menuId == 449 && id == ID_PASTE_BACKGROUND) || (menuId == 474 && id == ID_PASTE_CHART)) {
                limit(!system->m_clipboard.IsEmpty());
            } else if (menuId == 472 && (id == ID_TEST_COMMAND || id == ID_CLEAR_COMMAND)) {
                const auto* w = system->m_listSelectedOutputWindows.FirstAs<COutputWindow>();
                // Either one is enough: a command attached to the window, or the custom send mode
                // without one.
                limit(w && (w->m_pCommand || w->m_nSendMode == SENDMODE_CUSTOM));
            }
        }
    });
    return menu;
}

void CbvxlinkView::ShowContextMenu(int menuId, const QPoint& globalPos)
{
    QMenu* menu = CreateCanvasMenu(menuId);
    if (!menu)
        return;
    menu->exec(globalPos);
    // exec returns once the menu has closed; deleteLater keeps the object until control is back in
    // the event loop, so slots still returning through it do not meet a freed menu.
    menu->deleteLater();
}

void CbvxlinkView::contextMenuEvent(QContextMenuEvent* event)
{
    // the right button shows its own menus on release
    if (event->reason() != QContextMenuEvent::Keyboard)
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("CanvasMenu119"));
    const struct
    {
        int id;
        const char* label;
    } items[] = {{ID_EDIT_CUT, "Cu&t\tCtrl+X"}, {ID_EDIT_COPY, "&Copy\tCtrl+C"}, {ID_EDIT_PASTE, "&Paste\tCtrl+V"}};
    CCommandRegistry& commands = m_pMainFrame->Commands();
    for (const auto& item : items) {
        QAction* action = menu.addAction(QString::fromLatin1(item.label));
        // Asked once is enough here, since this menu is built anew for each request from the
        // keyboard.
        action->setEnabled(commands.Update(item.id).m_bEnabled);
        const int id = item.id;
        connect(action, &QAction::triggered, this, [&commands, id] { commands.Execute(id); });
    }
    menu.exec(event->globalPos());
}
