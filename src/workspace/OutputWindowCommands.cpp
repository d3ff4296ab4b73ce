/*
 * Binds the ribbon and menu commands for the selected output windows to changes in the model.
 * Number, colour and toggle commands are described by small lambdas or member pointers, and the
 * CSelectionCommands base applies them. Testing, clearing and deleting go through functions that
 * take the core, followed by a redraw of the view. A test also starts a short timer that releases
 * the pressed button later, so it has to cope with a model that changed in the meantime.
 */
#include "workspace/OutputWindowCommands.h"

#include "display/OutputWindow.h"
#include "document/ElementCommands.h"
#include "model/ModelLock.h"
#include "model/System.h"
#include "workspace/ElementCommandKit.h"
#include "workspace/MainFrame.h"
#include "workspace/bvxlinkView.h"

#include <QTimer>

namespace {

enum OutputWindowCommand : int {
    ID_SPIN_PRECISION_OUTPUT = 32856,
    ID_BUTTON_CLR_VALUETEXT_OUTPUT = 32857,
    ID_BUTTON_CLR_BUTTON_BACK = 33257,
    ID_CHECK_OWSHOW_TITLE = 32845,
    ID_CHECK_OWSHOW_BVXID = 32837,
    ID_CHECK_OWSHOW_BVXNAME = 32838,
    ID_CHECK_OWSHOW_CMDNAME = 32839,
    ID_CHECK_OWSHOW_CMDIDIN = 32840,
    ID_CHECK_OWSHOW_CMDIDEX = 32841,
    ID_CHECK_OWSHOW_CMDINDEX = 32842,
    ID_CHECK_OWSHOW_UDPPORT = 32843,
    ID_BUTTON_OW_TESTCOMMAND = 32846,
    ID_BUTTON_OW_CLEARCOMMAND = 32844,
    ID_MENU_OUTPUT_PROPERTIES = 1107,
    ID_MENU_OUTPUT_TESTCOMMAND = 1092,
    ID_MENU_OUTPUT_CLEARCOMMAND = 1144,
    ID_MENU_OUTPUT_DELETE = 1070,
};

// Returns the system's own list, not a copy. The base receives this function instead of a list, so
// the selection can be taken from the system at hand.
CNodeList& OutputWindowSelection(CSystem& system)
{
    return system.m_listSelectedOutputWindows;
}

class OutputWindowCommands : public CSelectionCommands<COutputWindow>
{
public:
    explicit OutputWindowCommands(CMainFrame& frame) : CSelectionCommands(frame, OutputWindowSelection) {}

    void Register();

private:
    // Looks at command slot 0 of the first selected window only. If the first has no command and
    // the second has one, Test and Clear stay disabled.
    bool FirstHasCommand() const { return First() && First()->GetCommand(0); }
    void TestCommand()
    {
        if (!AnySelected())
            return;
        // The id is kept for the timer, not the pointer, because the window can be deleted before
        // the delay is over.
        const qint32 id = First()->id;
        if (!TestSendOutputWindow(m_frame.Core()))
            return;
        m_frame.View()->RenderAndPresent();
        // the test press shows for a moment; a button left drawn pressed looks stuck
        QTimer::singleShot(kTestPressMs, m_frame.View(), [this, id] {
            // The view is the timer's context object, so Qt does not call this once the view is
            // gone. The document may have been closed as well, hence the new lookup of both system
            // and window.
            CSystem* system = m_frame.Core().m_pSystem;
            auto* w = system ? system->m_listOutputWindows.FindAs<COutputWindow>(id) : nullptr;
            if (!w || !w->IsButtonKind())
                return;
            {
                // The flag is written under the model lock, and the braces release the lock before
                // the view is drawn.
                vx::ModelLocker lock(vx::ModelLock());
                w->m_bPressed = false;
            }
            m_frame.View()->RenderAndPresent();
        });
    }
    static constexpr int kTestPressMs = 150;
    // Redraws even with nothing selected, which is why the menu handler tests the selection before
    // calling it.
    void ClearCommand()
    {
        if (AnySelected())
            ClearOutputWindowCommands(m_frame.Core());
        m_frame.View()->RedrawAll();
    }
};

void OutputWindowCommands::Register()
{
    const auto anySelected = WhenSelected();

    // any number is taken; only the spin buttons keep to the edit's range
    AddNumber(ID_SPIN_PRECISION_OUTPUT, [](CSystem& system, int n) {
        // Every selected window gets the same value: windows with 2 and 5 decimals both have 3
        // after 3 is entered.
        ForEachSelected<COutputWindow>(system.m_listSelectedOutputWindows, [n](COutputWindow& w) { w.m_nDecimals = n; });
        return true;
    }, anySelected);

    AddColour(ID_BUTTON_CLR_VALUETEXT_OUTPUT, [](COutputWindow& w, COLORREF c) { w.m_crText = c; },
              "Changing output window value color to %X...", anySelected);
    AddColour(ID_BUTTON_CLR_BUTTON_BACK,
              [](COutputWindow& w, COLORREF c) {
                  // The colour is stored first so that the rebuild works with the new value; the
                  // text colour above needs no rebuild.
                  w.m_crBack = c;
                  w.RebuildGdiObjects();
              },
              "Changing control background color to %X...", anySelected);

    AddToggle(ID_CHECK_OWSHOW_TITLE, &COutputWindow::m_bShowTitle);
    AddToggle(ID_CHECK_OWSHOW_BVXID, &COutputWindow::m_bShowCompanionId);
    AddToggle(ID_CHECK_OWSHOW_BVXNAME, &COutputWindow::m_bShowCompanionName);
    AddToggle(ID_CHECK_OWSHOW_CMDNAME, &COutputWindow::m_bShowCommand);
    AddToggle(ID_CHECK_OWSHOW_CMDIDIN, &COutputWindow::m_bShowIntCommandId);
    AddToggle(ID_CHECK_OWSHOW_CMDIDEX, &COutputWindow::m_bShowExtCommandId);
    AddToggle(ID_CHECK_OWSHOW_CMDINDEX, &COutputWindow::m_bShowValueIndex);
    AddToggle(ID_CHECK_OWSHOW_UDPPORT, &COutputWindow::m_bShowPort);

    const auto withCommand = EnableWhen([this] { return FirstHasCommand(); });
    Add(ID_BUTTON_OW_TESTCOMMAND, [this] { TestCommand(); }, withCommand);
    Add(ID_BUTTON_OW_CLEARCOMMAND, [this] { ClearCommand(); }, withCommand);

    // The menu entries are added without an enable handler, so those that need a selection test it
    // when they run.
    Add(ID_MENU_OUTPUT_PROPERTIES, [this] { m_frame.View()->DoProperties(CMainFrameCore::ELEMENT_OUTPUT_WINDOW); });
    Add(ID_MENU_OUTPUT_TESTCOMMAND, [this] { TestCommand(); });
    Add(ID_MENU_OUTPUT_CLEARCOMMAND, [this] {
        if (AnySelected())
            ClearCommand();
    });
    Add(ID_MENU_OUTPUT_DELETE, [this] {
        if (AnySelected())
            DeleteFirstOutputWindow(m_frame.Core());
        m_frame.View()->RedrawAll();
    });
}

} // namespace

// The command class is local to this source file, so other code can reach it only through this
// function.
void RegisterOutputWindowCommands(CMainFrame& frame)
{
    CSelectionCommands<COutputWindow>::RegisterFamily<OutputWindowCommands>(frame);
}
