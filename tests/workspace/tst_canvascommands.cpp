// The canvas-wide, display tab, source and target, and project commands, each run
// through the frame's command registry on a project with one component of every
// family, a UDP source with a template and a UDP target with a command: what the
// command changes, and what its element shows, in design mode and while live.

#include "LifecycleRig.h"
#include "ScriptedUi.h"
#include "SharedFrame.h"
#include "WidgetTesting.h"
#include "charts/Chart.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "document/LiveRunControl.h"
#include "document/bvxlinkDoc.h"
#include "links/DataSourceMgr.h"
#include "links/DataTargetMgr.h"
#include "model/DisplayTab.h"
#include "model/DisplayTabMgr.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"
#include "model/UDPTargetCommand.h"
#include "dialogs/model/dlgMoveControlView.h"
#include "dialogs/model/dlgProjectInfo.h"
#include "dialogs/model/dlgTabProperties.h"
#include "workspace/MainFrame.h"
#include "workspace/OutputWnd.h"
#include "workspace/RibbonBar.h"
#include "workspace/RibbonControls.h"
#include "workspace/bvxlinkView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <map>
#include <utility>

namespace {

// A new project on the program's one frame: "Main View" and "Pumps" (id 5), an input window,
// an output window, a chart and a graphic on the main view, a UDP source shown with
// its selected template "Temp", a UDP target shown with its selected command "Pump On".
struct CommandRig : ProjectOnSharedFrame
{
    // Order matters here. The project is filled first, then the main view is activated, the live
    // system is started if asked for, and the modified flag, recorded messages and status line are
    // reset last. That way a case sees only what its own preparation and command leave behind.
    explicit CommandRig(bool live)
    {
        CDisplayTabMgr& tabs = frame.Core().m_displayTabMgr;
        main = tabs.ResolveTab(0);
        // The cases refer to this tab by its literal id 5 and to the main view by id 0, so
        // changing either id means changing the expectations in the table as well.
        pumps = tabs.AddTab(5, QStringLiteral("Pumps"), 0xFFFFFF);
        CSystem& system = doc.System();
        input = new CUDPGauge;
        input->id = 11;
        input->m_nKind = INPUTWIN_VALUE;
        input->m_rcWindow = RECT{40, 80, 200, 130};
        system.m_listInputWindows.AddTail(input);
        output = new COutputWindow;
        output->id = 12;
        output->m_nKind = OUTPUTWIN_BUTTON;
        // The left edge, 240, differs from the input window's 40, so the "align left" case has a
        // real difference to remove.
        output->m_rect = RECT{240, 80, 340, 120};
        system.m_listOutputWindows.AddTail(output);
        chart = new CChart;
        chart->id = 13;
        system.m_listCharts.AddTail(chart);
        graphic = new CGraphic;
        graphic->id = 14;
        graphic->SetStyle(RECT{40, 200, 140, 260}, 0x00FF00, 0, 1, false);
        system.m_graphicMgr.m_graphics.AddTail(graphic);

        UdpSourceSettings sourceSettings;
        // The port is asked for at run time, here and for the target below, so no fixed port
        // number is built into the rig.
        sourceSettings.port = LifecycleRig::FreeUdpPort();
        source = frame.Core().AddUDPSource(sourceSettings);
        sensor = source->Source()->AddSensor(0, QStringLiteral("Temp"));
        sensor->AddElement(0, QStringLiteral("a"));
        // Selecting the sensor and then its source is what gives the sensor commands something to
        // act on. The "none selected" case undoes the sensor selection and expects its command to
        // be disabled.
        source->SelectSensorItem(sensor, true, true);
        frame.Core().SelectSource(source->id, true);
        UdpTargetSettings targetSettings;
        targetSettings.port = LifecycleRig::FreeUdpPort();
        target = frame.Core().AddUDPTarget(targetSettings);
        command = new CUDPTargetCommand;
        command->id = 21;
        command->m_strName = QStringLiteral("Pump On");
        target->AddCommand(command);
        // The target side mirrors the source: a selected command within a selected target. The
        // cases for no selected command clear the inner selection only.
        target->SelectCommand(command, true, true);
        frame.Core().SelectTarget(target->id, true);

        // Activating a tab loads its stored colour, grid and scroll position into the display.
        // Cases that write to a tab's fields directly activate it again for the same reason.
        frame.View()->ActivateTab(main);
        if (live)
            frame.Commands().Execute(CLiveRunControl::ID_BUTTON_STARTSIM);
        // "save, nothing changed" expects a disabled command, and the undo, restore and cancelled
        // rename cases expect an unmodified project, so building the rig must not count as a
        // change.
        doc.SetModifiedFlag(false);
        // Several cases look at the first recorded message or expect exactly one, so anything
        // recorded during setup would shift their results.
        ui.Clear();
        // SaysLive() searches the current status text, so a message left over from starting the
        // live system could be taken for a refusal by the command under test.
        frame.statusBar()->clearMessage();
    }
    CSystem& System() { return doc.System(); }
    CDisplay& Display() { return frame.View()->Display(); }
    CDisplayTabMgr& Tabs() { return frame.Core().m_displayTabMgr; }
    // Callers use the result without a null check, so the id has to belong to a ribbon element of
    // type T.
    template <typename T> T* Ribbon(int id) { return frame.RibbonBar()->FindByIDAs<T>(id); }
    // A line of the "System Design Actions" tab of the activity log.
    bool Logged(const QString& text) const
    {
        // The whole line must match, including case and the trailing dots, so rewording a log
        // message breaks the cases that look for it.
        const QListWidget* list = frame.OutputPane()->List(vx::OUTPUT_DESIGN);
        return !list->findItems(text, Qt::MatchExactly).isEmpty();
    }
    // The status line says the live system keeps a command from acting.
    bool SaysLive() const { return frame.statusBar()->currentMessage().contains(QStringLiteral("live")); }
    // The canvas's last hit is the tab: its menu was opened there.
    void HitTab(CDisplayTab* tab)
    {
        // Sets what a click on the tab would leave in the view. The switch and delete commands act
        // on this hit and not on the current tab: "switch to view" hits Pumps while Main View is
        // still the active one.
        frame.View()->Hit().m_nType = CDisplayTabMgr::HIT_TAB;
        frame.View()->Hit().m_pObject = tab;
    }

    // Plain pointers for the cases to reach the rig's objects. Where a command deletes an object,
    // the verification reads list counts or message texts and leaves the pointer alone.
    CDisplayTab* main = nullptr;
    CDisplayTab* pumps = nullptr;
    CUDPGauge* input = nullptr;
    COutputWindow* output = nullptr;
    CChart* chart = nullptr;
    CGraphic* graphic = nullptr;
    CDataSourceVL* source = nullptr;
    CUDPSourceSensorItem* sensor = nullptr;
    CDataTargetVL* target = nullptr;
    CUDPTargetCommand* command = nullptr;
};

// The answer to the dialog the command opens; set up only when the command runs, so
// that no answer is left waiting for a dialog that never comes.
std::function<void()> g_pendingAnswer;

// Answers the next modal dialog of the type with the script.
template <typename T> void Answer(std::function<void(T&)> script)
{
    // Only one answer can be pending; a second call replaces the first. The script is captured by
    // value because it runs later, from everyCommand(), when the caller's argument is gone.
    g_pendingAnswer = [script] { WhenModalShows<T>(script); };
}
void CancelNextDialog()
{
    // QDialog as the type accepts whichever dialog the command opens, as these cases only need it
    // to appear and be dismissed.
    Answer<QDialog>([](QDialog& dialog) { dialog.reject(); });
}
// "Tab View Change": the tab of that name, then OK.
void ChooseTab(const QString& name)
{
    Answer<CdlgMoveControlView>([name](CdlgMoveControlView& dlg) {
        auto* list = FindControl<QComboBox>(dlg, "c1022");
        // findText() gives -1 for a name that is not listed, and the box then has no current
        // entry, so the name must match the tab's exactly.
        const int index = list->findText(name);
        list->setCurrentIndex(index);
        // Setting the index from code does not emit activated(), which Qt sends only for a choice
        // made by the user, so the signal is raised by hand for any handler the dialog has on it.
        Q_EMIT list->activated(index);
        ClickControl(dlg, "c1");
    });
}

// "Project Information": the name typed, then the button.
void RenameProject(const QString& name, const char* button)
{
    // The name is typed whichever button follows, so with "c2" the case shows that typed text is
    // dropped on Cancel, and with "c1" that it is taken over.
    Answer<CdlgProjectInfo>([name, button](CdlgProjectInfo& dlg) {
        FindControl<QLineEdit>(dlg, "c1001")->setText(name);
        ClickControl(dlg, button);
    });
}

// Unset means the case makes no claim about a check mark, and both check mark comparisons are
// skipped. Off and On give the state expected before the command runs.
enum Check { Unset = -1, Off = 0, On = 1 };

// One row of the table. everyCommand() runs prepare, compares the enabled and checked state with
// the fields here, and only for an enabled command executes it and calls verify.
struct Case
{
    int id;
    // Both flags describe the state after prepare has run. Enabled while live does not mean the
    // command acts: copy and paste stay enabled, then refuse and explain themselves in the status
    // line.
    bool enabledInDesign;
    bool enabledLive;
    // A value other than Unset also promises a toggle: after the command, the element must show
    // the opposite state.
    Check checked;   // what the element shows before the command
    // May also leave a dialog answer pending or queue a message box answer. Neither is used up
    // until the command executes.
    std::function<void(CommandRig&)> prepare;
    std::function<void(CommandRig&)> verify;   // after the command, when it was enabled
};

// Built on the first call and kept for the whole run, so references into it stay valid. The name
// is both key and row label: it must be unique, since a map silently drops a second entry with the
// same key, and the rows run in alphabetical order.
const std::map<QString, Case>& Cases()
{
    // A callable that does nothing rather than an empty std::function, because everyCommand()
    // calls prepare and verify without testing them, and calling an empty one throws.
    static const auto nothing = [](CommandRig&) {};
    static const std::map<QString, Case> cases{
        {"background colour",
         {32911, true, true, Unset,
          [](CommandRig& r) { r.Ribbon<CRibbonColorButton>(32911)->SetColor(QColor(0x66, 0x99, 0x33)); },
          [](CommandRig& r) {
              // COLORREF keeps red in the lowest byte, so the button's red 66, green 99, blue 33
              // reads 0x339966, and the log line prints the digits in that same order.
              QCOMPARE(r.Display().m_crBackground, COLORREF(0x339966));
              QCOMPARE(r.main->m_crBackground, COLORREF(0x339966));
              QVERIFY(r.Logged("Changing display background color to 339966..."));
              QVERIFY(r.doc.IsModified());
          }}},
        {"grid", {32910, true, true, On, nothing, [](CommandRig& r) {
                      // The grid starts out shown. The command has to hide it both in the display,
                      // which draws it, and in the tab, which brings it back on its next
                      // activation.
                      QVERIFY(!r.Display().m_bShowGrid);
                      QVERIFY(!r.main->m_extraData.m_bShowGrid);
                      QVERIFY(r.doc.IsModified());
                  }}},
        {"grid colour",
         {32913, true, true, Unset, [](CommandRig& r) { r.Ribbon<CRibbonColorButton>(32913)->SetColor(Qt::red); },
          [](CommandRig& r) {
              QCOMPARE(r.Display().m_crGrid, COLORREF(0xFF));
              QCOMPARE(r.main->m_extraData.m_crGrid, COLORREF(0xFF));
              // Pure red is 0x0000FF as a COLORREF, and the log writes it without leading zeros,
              // hence just FF.
              QVERIFY(r.Logged("Changing display grid color to FF..."));
          }}},
        {"grid colour, grid hidden",
         {32913, false, false, Unset, [](CommandRig& r) { r.frame.Commands().Execute(32910); }, nothing}},
        {"grid spacing",
         {33154, true, true, Unset, [](CommandRig& r) { r.Ribbon<CRibbonNumberEdit>(33154)->SetEditText("40"); },
          [](CommandRig& r) {
              // One entry reaches three places: the tab's own spacing, the display's working value
              // and the saved setting.
              QCOMPARE(r.main->m_extraData.m_nGridSpacing, 40);
              QCOMPARE(r.Display().m_nGridWidth, 40);
              QCOMPARE(QSettings().value("General/GridWidth").toInt(), 40);
          }}},
        {"grid spacing, no number",
         {33154, true, true, Unset, [](CommandRig& r) { r.Ribbon<CRibbonNumberEdit>(33154)->SetEditText("x4"); },
          [](CommandRig& r) {
              // "x4" is not read as 4. Text that is no number gives a spacing of 0, and the edit
              // field is rewritten to show the value in use.
              QCOMPARE(r.main->m_extraData.m_nGridSpacing, 0);
              QCOMPARE(r.Ribbon<CRibbonNumberEdit>(33154)->GetEditText(), QStringLiteral("0"));
          }}},
        {"grid spacing, grid hidden",
         {33154, false, false, Unset, [](CommandRig& r) { r.frame.Commands().Execute(32910); }, nothing}},
        {"restore defaults",
         {32914, true, true, Unset,
          [](CommandRig& r) {
              // The odd colour and spacing are stored in the tab and carried to the display by the
              // activation, so the defaults expected below, such as a grid width of 16, differ
              // from what was there before.
              r.main->m_crBackground = 0x808080;
              r.main->m_extraData.m_nGridSpacing = 30;
              r.frame.View()->ActivateTab(r.main);
          },
          [](CommandRig& r) {
              // the background layer takes the tab's colour again: the button shows the default
              QCOMPARE(r.Ribbon<CRibbonColorButton>(32911)->GetColor(), QColor(Qt::white));
              QCOMPARE(r.Display().m_crGrid, COLORREF(0xF0F0F0));
              QCOMPARE(r.Display().m_nGridWidth, 16);
              // the tab keeps its own, for its next activation
              QCOMPARE(r.main->m_crBackground, COLORREF(0x808080));
              QCOMPARE(r.main->m_extraData.m_nGridSpacing, 30);
              QVERIFY(!r.doc.IsModified());
              // Activating the tab again loads its untouched spacing of 30 over the default 16,
              // which shows that the command changed the display only.
              r.frame.View()->ActivateTab(r.main);
              QCOMPARE(r.Display().m_nGridWidth, 30);
          }}},
        {"centre view, not scrolled", {33120, false, false, Unset, nothing, nothing}},
        {"centre view",
         {33120, true, true, Unset,
          [](CommandRig& r) {
              // The command is enabled only for a scrolled view, as the case before this one
              // shows. The offset is set in the tab and reaches the display through the
              // activation.
              r.main->m_extraData.m_ptScroll = POINT{30, 40};
              r.frame.View()->ActivateTab(r.main);
          },
          [](CommandRig& r) {
              QCOMPARE(r.Display().m_ptScroll.x, 0);
              QCOMPARE(r.main->m_extraData.m_ptScroll.y, 0);
          }}},
        {"lock controls", {1138, true, true, Off, nothing, [](CommandRig& r) { QVERIFY(r.System().m_bLockControls); }}},
        {"lock all objects",
         {33229, true, true, Unset, nothing, [](CommandRig& r) { QVERIFY(r.System().m_bLockControls); }}},
        {"live status bar",
         {32816, true, true, On, nothing, [](CommandRig& r) { QVERIFY(!r.frame.View()->Overlay().m_bShown); }}},
        {"window snapping",
         {32881, true, true, On, nothing, [](CommandRig& r) { QVERIFY(!r.System().m_bWindowSnapping); }}},
        {"align, one component selected",
         {32858, false, false, Unset, [](CommandRig& r) { r.System().SelectInputWindow(r.input, true, false); },
          nothing}},
        {"align left",
         {32858, true, true, Unset,
          [](CommandRig& r) {
              // Two selected components are enough, one from each family; the case above has one
              // and expects the command to be disabled.
              r.System().SelectInputWindow(r.input, true, false);
              r.System().SelectOutputWindow(r.output, true, false);
          },
          [](CommandRig& r) { QCOMPARE(r.output->m_rect.left, r.input->m_rcWindow.left); }}},
        {"distribute, two input windows and an output window",
         {32863, true, true, Unset,
          [](CommandRig& r) {
              // A third window, so that two input windows and one output window are selected. With
              // an empty verification, the case checks only that the command is enabled and that
              // executing it succeeds.
              auto* second = new CUDPGauge;
              second->id = 15;
              second->m_nKind = INPUTWIN_VALUE;
              second->m_rcWindow = RECT{40, 300, 200, 350};
              r.System().m_listInputWindows.AddTail(second);
              r.System().SelectInputWindow(r.input, true, false);
              r.System().SelectInputWindow(second, true, false);
              r.System().SelectOutputWindow(r.output, true, false);
          },
          nothing}},
        {"distribute, one window of each family",
         {32864, false, false, Unset,
          [](CommandRig& r) {
              // Two selected windows, enough for aligning, do not enable this distribute command.
              r.System().SelectInputWindow(r.input, true, false);
              r.System().SelectOutputWindow(r.output, true, false);
          },
          nothing}},
        {"copy",
         {57634, true, true, Unset,
          [](CommandRig& r) {
              r.System().SelectInputWindow(r.input, true, false);
              r.System().m_graphicMgr.Select(r.graphic, true, false, false);
          },
          [](CommandRig& r) {
              // nothing is copied while the live system writes, and the status line says why
              const int expected = r.frame.View()->IsLive() ? 0 : 1;
              // One input window and one graphic were selected, so each clipboard list holds one
              // entry in design mode and none while live.
              QCOMPARE(r.System().m_clipboard.m_inputWindows.GetCount(), expected);
              QCOMPARE(r.System().m_clipboard.m_graphics.GetCount(), expected);
              // Compared as equal, not just required while live: in design mode the status line
              // must not speak of the live system either.
              QCOMPARE(r.SaysLive(), r.frame.View()->IsLive());
          }}},
        {"paste",
         {33224, true, true, Unset,
          [](CommandRig& r) {
              r.input->m_strTitle = QStringLiteral("Gauge (ID: 11)");
              r.System().SelectInputWindow(r.input, true, false);
              // The clipboard is filled directly and not through the copy command, which refuses
              // while live. The live row therefore tests the refusal to paste, not an empty
              // clipboard.
              r.System().m_clipboard.CopySelection();
              // Switching to Pumps before pasting separates the current tab from the original's:
              // the copy must land on tab 5 although its source lies on tab 0.
              r.frame.View()->ActivateTab(r.pumps);
          },
          [](CommandRig& r) {
              const bool live = r.frame.View()->IsLive();
              QCOMPARE(r.System().m_listInputWindows.GetCount(), live ? 1 : 2);
              QCOMPARE(r.SaysLive(), live);
              if (live)
                  return;
              // A pasted window is appended, so the copy is the last in the list, behind the
              // original.
              const auto* copy = static_cast<CUDPGauge*>(r.System().m_listInputWindows.Last());
              QCOMPARE(copy->m_nTabId, 5);
              // a default title names the copy's own id
              QVERIFY(copy->id != 11);
              QCOMPARE(copy->m_strTitle, QStringLiteral("Gauge (ID: %1)").arg(copy->id));
              QCOMPARE(r.input->m_strTitle, QStringLiteral("Gauge (ID: 11)"));
          }}},
        {"paste keeps a title of the user's",
         {33224, true, true, Unset,
          [](CommandRig& r) {
              // The 7 is not this window's own id, 11, so the text is not a default title,
              // although it has the same form, and must not be renumbered.
              r.input->m_strTitle = QStringLiteral("Boiler (ID: 7)");
              r.System().SelectInputWindow(r.input, true, false);
              r.System().m_clipboard.CopySelection();
          },
          [](CommandRig& r) {
              // While live nothing is pasted, so the last window is then the original itself, with
              // the same title.
              QCOMPARE(static_cast<CUDPGauge*>(r.System().m_listInputWindows.Last())->m_strTitle,
                       QStringLiteral("Boiler (ID: 7)"));
          }}},
        {"select all objects",
         {33228, true, true, Unset, [](CommandRig& r) { r.chart->SetTabId(5); },
          [](CommandRig& r) {
              // Only components on the current tab are selected. The chart was moved to tab 5
              // beforehand while Main View stayed active.
              QCOMPARE(r.System().m_listSelectedInputWindows.GetCount(), 1);
              QCOMPARE(r.System().m_listSelectedOutputWindows.GetCount(), 1);
              QCOMPARE(r.System().m_graphicMgr.m_selection.GetCount(), 1);
              // the chart is on another tab
              QCOMPARE(r.System().m_listSelectedCharts.GetCount(), 0);
          }}},
        {"switch to view",
         {33214, true, true, Unset, [](CommandRig& r) { r.HitTab(r.pumps); },
          [](CommandRig& r) { QCOMPARE(r.Tabs().m_nCurrentTabId, 5); }}},
        {"delete view",
         {33213, true, true, Unset,
          [](CommandRig& r) {
              // One component of every family is moved to the tab, so deleting it must empty all
              // four lists. The tab is also made current, so the program has to fall back to the
              // main view, id 0.
              r.input->m_nTabId = r.output->m_nTabId = r.graphic->m_nTabId = 5;
              r.chart->SetTabId(5);
              r.frame.View()->ActivateTab(r.pumps);
              r.HitTab(r.pumps);
              r.ui.PushAnswer(vx::IDYES);
          },
          [](CommandRig& r) {
              QCOMPARE(r.Tabs().m_tabs.GetCount(), 1);
              QCOMPARE(r.Tabs().m_nCurrentTabId, 0);
              QCOMPARE(r.System().m_listInputWindows.GetCount(), 0);
              QCOMPARE(r.System().m_listOutputWindows.GetCount(), 0);
              QCOMPARE(r.System().m_listCharts.GetCount(), 0);
              QCOMPARE(r.System().m_graphicMgr.m_graphics.GetCount(), 0);
              QVERIFY(r.doc.IsModified());
          }}},
        {"delete view, No",
         {33213, true, true, Unset,
          [](CommandRig& r) {
              // The tab is only hit here, not activated. Answering No has to leave both the tab
              // and the window on it in place.
              r.input->m_nTabId = 5;
              r.HitTab(r.pumps);
              r.ui.PushAnswer(vx::IDNO);
          },
          [](CommandRig& r) {
              QCOMPARE(r.Tabs().m_tabs.GetCount(), 2);
              QCOMPARE(r.System().m_listInputWindows.GetCount(), 1);
          }}},
        {"delete the primary view",
         {33213, true, true, Unset, [](CommandRig& r) { r.HitTab(r.main); },
          [](CommandRig& r) {
              // The command is enabled even for the main view; the refusal comes when it runs, as
              // a single message and with both tabs kept.
              QCOMPARE(r.Tabs().m_tabs.GetCount(), 2);
              QCOMPARE(r.ui.Messages().size(), 1);
              QVERIFY(r.ui.Messages().first().text.startsWith("The primary view cannot be deleted."));
          }}},
        {"move input window to tab",
         {33219, true, true, Unset,
          [](CommandRig& r) {
              // The components are put straight into the selection lists. The chart is included
              // because this command moves the other selected components along with the input
              // windows.
              r.System().m_listSelectedInputWindows.AddTail(r.input);
              r.System().m_listSelectedCharts.AddTail(r.chart);
              ChooseTab("Pumps");
          },
          [](CommandRig& r) {
              QCOMPARE(r.input->m_nTabId, 5);
              QCOMPARE(r.chart->TabId(), 5);
              // The output window was not selected, so it stays on the main view.
              QCOMPARE(r.output->m_nTabId, 0);
          }}},
        {"move output window to tab",
         {33220, true, true, Unset,
          [](CommandRig& r) {
              r.System().m_listSelectedOutputWindows.AddTail(r.output);
              ChooseTab("Pumps");
          },
          [](CommandRig& r) { QCOMPARE(r.output->m_nTabId, 5); }}},
        {"move chart to tab",
         {33218, true, true, Unset,
          [](CommandRig& r) {
              r.System().m_listSelectedCharts.AddTail(r.chart);
              ChooseTab("Pumps");
          },
          [](CommandRig& r) {
              QCOMPARE(r.chart->TabId(), 5);
              QCOMPARE(r.graphic->m_nTabId, 0);
          }}},
        {"move to tab without a selection",
         {33219, true, true, Unset, nothing, [](CommandRig& r) { QCOMPARE(r.input->m_nTabId, 0); }}},
        {"view properties",
         {33227, true, true, Unset,
          [](CommandRig& r) {
              // The dialog opens for the main view, as no other tab has been activated or hit.
              Answer<CdlgTabProperties>([](CdlgTabProperties& dlg) {
                  FindControl<QLineEdit>(dlg, "c1001")->setText("Renamed");
                  dlg.SetChosenColor(0x202020);
                  ClickControl(dlg, "c1");
              });
          },
          [](CommandRig& r) {
              QCOMPARE(r.main->m_strName, QStringLiteral("Renamed"));
              // The log line gives the old name first, then the new one.
              QVERIFY(r.Logged("Renamed the Main View view to Renamed."));
              QCOMPARE(r.Display().m_crBackground, COLORREF(0x202020));
              // no picture was chosen: nothing is said of one
              QVERIFY(!r.Logged("Changed background image file to ."));
              QVERIFY(r.doc.IsModified());
          }}},
        {"switch tab view",
         {33226, true, true, Unset, [](CommandRig&) { ChooseTab("Pumps"); },
          [](CommandRig& r) { QCOMPARE(r.Tabs().m_nCurrentTabId, 5); }}},
        {"new UDP source", {32781, true, false, Unset, [](CommandRig&) { CancelNextDialog(); }, nothing}},
        {"add new UDP source", {32872, true, false, Unset, [](CommandRig&) { CancelNextDialog(); }, nothing}},
        {"new UDP target", {32822, true, false, Unset, [](CommandRig&) { CancelNextDialog(); }, nothing}},
        {"add new UDP target", {32874, true, false, Unset, [](CommandRig&) { CancelNextDialog(); }, nothing}},
        {"edit data source", {32831, true, true, Unset, [](CommandRig&) { CancelNextDialog(); }, nothing}},
        {"source properties", {33300, true, true, Unset, [](CommandRig&) { CancelNextDialog(); }, nothing}},
        {"edit data target", {32920, true, true, Unset, [](CommandRig&) { CancelNextDialog(); }, nothing}},
        {"target properties", {33204, true, true, Unset, [](CommandRig&) { CancelNextDialog(); }, nothing}},
        {"add sensor", {32826, true, true, Unset, [](CommandRig&) { CancelNextDialog(); }, nothing}},
        {"edit sensor",
         {32827, true, true, Unset, [](CommandRig&) { CancelNextDialog(); },
          [](CommandRig& r) { QCOMPARE(r.sensor->m_strName, QStringLiteral("Temp")); }}},
        {"edit sensor, none selected",
         {32827, false, false, Unset, [](CommandRig& r) { r.source->ClearSensorSelection(); }, nothing}},
        {"delete sensor",
         {32829, true, true, Unset, [](CommandRig& r) { r.ui.PushAnswer(vx::IDYES); },
          [](CommandRig& r) {
              QCOMPARE(r.source->GetSensorItemCount(), 0);
              // The question names the sensor, so its text also shows that the right item was
              // about to be deleted.
              QCOMPARE(r.ui.Messages().first().text,
                       QStringLiteral("Are you sure you want to delete the Temp sensor item?"));
          }}},
        {"delete sensor, Cancel",
         {32829, true, true, Unset, nothing, [](CommandRig& r) { QCOMPARE(r.source->GetSensorItemCount(), 1); }}},
        {"export sensors, no sensors",
         {33245, false, false, Unset, [](CommandRig& r) { r.source->DeleteSensorItem(r.sensor); }, nothing}},
        // (a new panel's raw feed starts closed: opened first, the command closes it)
        {"show source activity",
         {32830, true, true, On, [](CommandRig& r) { r.source->SetShowActivity(true); },
          [](CommandRig& r) { QVERIFY(!r.source->GetShowActivity()); }}},
        {"show target activity",
         {32828, true, true, On, [](CommandRig& r) { r.target->SetShowActivity(true); },
          [](CommandRig& r) { QVERIFY(!r.target->GetShowActivity()); }}},
        {"add command", {33110, true, true, Unset, [](CommandRig&) { CancelNextDialog(); }, [](CommandRig& r) {
                             // The rig starts with one command, so a count of 1 means that the
                             // cancelled dialog added nothing.
                             QCOMPARE(r.target->GetCommandCount(), 1);
                         }}},
        {"edit command",
         {33112, true, true, Unset, [](CommandRig&) { CancelNextDialog(); },
          [](CommandRig& r) { QCOMPARE(r.command->m_strName, QStringLiteral("Pump On")); }}},
        {"edit command, none selected",
         {33112, false, false, Unset, [](CommandRig& r) { r.target->ClearCommandSelection(); }, nothing}},
        {"delete command",
         {32921, true, true, Unset, [](CommandRig& r) { r.ui.PushAnswer(vx::IDYES); },
          [](CommandRig& r) {
              QCOMPARE(r.target->GetCommandCount(), 0);
              QCOMPARE(r.ui.Messages().first().text, QStringLiteral("Are you sure you want to delete the Pump On command?"));
          }}},
        {"delete command, none selected",
         {32921, false, false, Unset, [](CommandRig& r) { r.target->ClearCommandSelection(); }, nothing}},
        {"save, nothing changed", {1105, false, false, Unset, nothing, nothing}},
        {"save asks first",
         {1105, true, true, Unset,
          [](CommandRig& r) {
              // Only the modified flag enables saving; the case above has it cleared and expects a
              // disabled command. The queued No answers the question that comes first.
              r.doc.SetModifiedFlag(true);
              r.ui.PushAnswer(vx::IDNO);
          },
          [](CommandRig& r) {
              QCOMPARE(r.ui.Messages().size(), 1);
              QVERIFY(r.ui.Messages().first().text.startsWith("Save changes to"));
          }}},
        {"project information",
         {32905, true, true, Unset,
          [](CommandRig&) { RenameProject("Rig 2", "c1"); },
          [](CommandRig& r) {
              QCOMPARE(r.System().m_strName, QStringLiteral("Rig 2"));
              QVERIFY(r.doc.IsModified());
          }}},
        {"project information, Cancel",
         {32905, true, true, Unset,
          [](CommandRig&) { RenameProject("Rig 2", "c2"); },
          [](CommandRig& r) {
              // "Untitled" is the name the new project starts with, so the typed "Rig 2" has not
              // been taken over.
              QCOMPARE(r.System().m_strName, QStringLiteral("Untitled"));
              QVERIFY(!r.doc.IsModified());
          }}},
        {"online help",
         {32797, true, true, Unset, nothing,
          [](CommandRig& r) { QCOMPARE(r.ui.OpenedUrls(), QStringList{vx::HelpPageUrl("default")}); }}},
        {"about the maker",
         {32798, true, true, Unset, nothing, [](CommandRig& r) {
              QCOMPARE(r.ui.OpenedUrls().size(), 1);
              QVERIFY(r.ui.OpenedUrls().first().endsWith("/default.php"));
          }}},
        {"undo", {57643, true, true, Unset, nothing, [](CommandRig& r) { QVERIFY(!r.doc.IsModified()); }}},
    };
    return cases;
}

} // namespace

// One data-driven test: each entry of Cases() becomes two rows, one in design mode and one live,
// and each row builds a rig of its own.
class TestCanvasCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // The frame shared by all rows is released here, while the application object and the
    // temporary settings folder still exist.
    void cleanupTestCase() { SharedFrame::Release(); }
    void everyCommand_data();
    void everyCommand();

private:
    // Removed along with this object, so the folder lasts through every row and the cleanup.
    QTemporaryDir m_settingsDir;
};

// Runs once before the first row and so before the first rig. A new path applies only to QSettings
// objects created afterwards.
void TestCanvasCommands::initTestCase()
{
    // a profile of our own, never the user's
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    // A QSettings created without arguments finds its profile by these two names. Where native
    // settings are not files, as in the Windows registry, the path above has no effect and the
    // names alone keep the profile apart.
    QCoreApplication::setOrganizationName(QStringLiteral("Varnhold Systems Test"));
    QCoreApplication::setApplicationName(QStringLiteral("Canvas Commands Test"));
}

void TestCanvasCommands::everyCommand_data()
{
    // A row carries only the case's name, and everyCommand() looks the rest up, as a Case with its
    // functions is not a type Qt Test can take as a column without further registration.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("live");
    for (const auto& [name, c] : Cases())
        for (bool live : {false, true})
            QTest::addRow("%s, %s", qPrintable(name), live ? "live" : "design") << name << live;
}

// The order is fixed: build the rig, prepare, read the command's state, arm the dialog answer,
// execute, verify, then read the check mark again.
void TestCanvasCommands::everyCommand()
{
    QFETCH(QString, name);
    QFETCH(bool, live);
    const Case& c = Cases().at(name);
    CommandRig rig(live);
    // Makes sure the start command really took effect; otherwise a live row would quietly run in
    // design mode.
    QCOMPARE(rig.frame.View()->IsLive(), live);
    // Must come before Update(), since what it selects, hides or modifies decides whether the
    // command is enabled.
    c.prepare(rig);
    const CCmdUI state = rig.frame.Commands().Update(c.id);
    QCOMPARE(state.m_bEnabled, live ? c.enabledLive : c.enabledInDesign);
    if (c.checked != Unset)
        QCOMPARE(state.m_bChecked, c.checked == On);
    // Taken out before the early return below, so an answer prepared for a command that turns out
    // to be disabled is dropped here and cannot reach the next row.
    const std::function<void()> answer = std::exchange(g_pendingAnswer, {});
    if (!state.m_bEnabled)
        return;
    // Armed before Execute() because a modal dialog holds that call until it is closed, leaving no
    // later chance to answer it.
    if (answer)
        answer();
    // Success means that the command was carried out by its handler, not that anything changed:
    // copy and paste return true while live too, although they refuse.
    QVERIFY(rig.frame.Commands().Execute(c.id));
    c.verify(rig);
    // The toggle must have flipped. "lock controls" starts Off, so the element must now be
    // checked; "grid" starts On, so it must now be unchecked.
    if (c.checked != Unset)
        QCOMPARE(rig.frame.Commands().Update(c.id).m_bChecked, c.checked != On);
}

QTEST_MAIN(TestCanvasCommands)
#include "tst_canvascommands.moc"
