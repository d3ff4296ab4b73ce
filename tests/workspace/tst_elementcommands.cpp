// The element commands of the canvas (input windows, output windows, charts and
// graphics) run through the frame's command registry on a project with two of each
// family: what each does to the selection, and the state its element shows with and
// without a selection, in design and in live mode.

#include "ArchiveTesting.h"
#include "PixelTesting.h"
#include "ScriptedUi.h"
#include "ThreadTesting.h"
#include "canvas/Display.h"
#include "charts/Chart.h"
#include "charts/ChartTrace.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "document/ElementCommands.h"
#include "document/bvxlinkDoc.h"
#include "links/UDPTarget.h"
#include "model/ConnectionGroup.h"
#include "model/DisplayTabMgr.h"
#include "model/System.h"
#include "model/UDPTargetCommand.h"
#include "platform/UdpSocket.h"
#include "visuals/ChartCustomGauge.h"
#include "workspace/MainFrame.h"
#include "workspace/OutputWnd.h"
#include "workspace/RibbonBar.h"
#include "workspace/RibbonControls.h"
#include "workspace/bvxlinkView.h"

#include <QComboBox>
#include <QListWidget>
#include <QtTest>
#include <functional>

namespace {

// Runs element commands by numeric id through the frame's command registry and compares the
// outcome in the model, the ribbon state, the log and the drawn canvas. Each test builds a fresh
// ElementCommandsRig around the one shared frame, so projects start out alike while the window is
// made once. The larger cases are rows of static tables: a data function passes just the row
// index, and the test body looks the row up again. Their usual order is select, draw, run, then
// compare. Questions are answered through the scripted UI, so an answer must be pushed before the
// command that asks.
enum Family { Inputs, Outputs, Charts, Graphics };

// One frame for the whole run: making one costs far more than a project does.
CMainFrame* g_frame = nullptr;

// The frame with a new project: two input windows (circular, value), two output
// windows (the first bound to a UDP target's command), two line charts, a
// rectangle and a text graphic.
struct ElementCommandsRig
{
    ElementCommandsRig()
    {
        doc.SetView(frame.View(), frame.View());
        frame.SetDocument(&doc);
        frame.Core().m_displayTabMgr.AddTab(CDisplayTabMgr::kDefaultTabRequest, QStringLiteral("Main View"), 0xFFFFFF);
        CSystem& s = doc.System();

        circle = AddInput(INPUTWIN_CIRCULAR, 100);
        value = AddInput(INPUTWIN_VALUE, 300);
        // The id is set to something other than zero so that "Disconnect BVX" has something to
        // forget: inputWindowMenu finds the command enabled, runs it, and then expects 0 here and
        // the command disabled.
        circle->m_nCompanionInputId = 5;

        output = s.AddOutputWindow(frame.View(), 100, 500, OUTPUTWIN_BUTTON, 0, QStringLiteral("Button"));
        output2 = s.AddOutputWindow(frame.View(), 300, 500, OUTPUTWIN_COMMAND, 0, QStringLiteral("Command"));
        UdpTargetSettings settings;
        settings.port = 9;
        targetEntry = frame.Core().AddUDPTarget(settings);
        command = targetEntry->Target()->AddCommand(1, QStringLiteral("go"), QStringLiteral("GO"));
        // Binding takes two steps: the window is given its command, and the entry then lists the
        // window among those bound to its target. Tests that rebind or clear the window count on
        // both having been done.
        output->SetTargetCommand(command->id, command);
        targetEntry->AttachOutputWindow(output);

        chart = AddChart(RECT{500, 100, 800, 300});
        chart2 = AddChart(RECT{500, 350, 800, 550});

        // The rectangle goes in before the text, so it starts at the head of the graphics list and
        // the text at its tail. graphicOrderAndDeletion moves it to the tail and back again.
        rect = AddGraphic(GRAPHIC_RECTANGLE, RECT{10, 40, 210, 140});
        text = AddGraphic(GRAPHIC_TEXT, RECT{10, 200, 110, 240});
        // Cleared last, after everything that might mark the document as changed, so that a later
        // IsModified check speaks for the command under test and not for this set-up.
        doc.SetModifiedFlag(false);
    }
    // The frame outlives the rig but the document does not. The document is closed and the frame's
    // pointer to it cleared while it still exists; otherwise the frame would be left pointing at a
    // destroyed document when the next rig starts.
    ~ElementCommandsRig()
    {
        doc.OnCloseDocument();
        frame.SetDocument(nullptr);
    }


    // The id is drawn from the list before the window joins it, so it is unique among the windows
    // already there. Each window is 128 by 128 with its top at 100: x = 300 gives {300, 100, 428,
    // 228}. The rig passes the window to the project's list and does not delete it itself.
    CUDPGauge* AddInput(qint32 kind, int x)
    {
        auto* w = new CUDPGauge;
        w->id = doc.System().m_listInputWindows.GetUniqueRandomId();
        w->m_nKind = kind;
        w->m_rcWindow = RECT{x, 100, x + 128, 228};
        w->CreateOwnedObjects();
        doc.System().m_listInputWindows.AddTail(w);
        return w;
    }
    // Both charts start as line charts. That matters to the duration command, which is enabled
    // only when the first selected chart is of that kind; chartDurationAndLegend changes the
    // second chart to see the other case.
    CChart* AddChart(const RECT& rc)
    {
        auto* c = new CChart;
        c->id = doc.System().m_listCharts.GetUniqueRandomId();
        c->SetKind(CHART_LINE);
        c->SetRange(0.0, 100.0, 10.0, 5.0);
        c->Create(frame.View(), &doc.System(), rc);
        doc.System().m_listCharts.AddTail(c);
        return c;
    }
    // New graphics join the tail of the list, which is the end drawn last. The numberEdits rows
    // that leave the line width alone expect to read back the 1 passed to SetStyle here, so
    // changing it changes their expected values.
    CGraphic* AddGraphic(qint32 kind, const RECT& rc)
    {
        auto* g = new CGraphic;
        g->id = doc.System().m_graphicMgr.m_graphics.GetUniqueRandomId();
        g->m_nKind = kind;
        g->SetStyle(rc, 0x00FF00, 0x0000FF, 1, false);
        doc.System().m_graphicMgr.m_graphics.AddTail(g);
        return g;
    }

    // Both elements of the family selected, the first named first.
    void Select(Family family)
    {
        // This appends and does not clear, so a caller that wants just one family runs
        // SelectNothing first. Selections of other families stay as they are, which
        // idSwitchesReachCustomGauges uses to have a chart and input windows selected together.
        CSystem& s = doc.System();
        switch (family) {
        case Inputs: s.m_listSelectedInputWindows.AddTail(circle), s.m_listSelectedInputWindows.AddTail(value); break;
        case Outputs: s.m_listSelectedOutputWindows.AddTail(output), s.m_listSelectedOutputWindows.AddTail(output2); break;
        case Charts: s.m_listSelectedCharts.AddTail(chart), s.m_listSelectedCharts.AddTail(chart2); break;
        case Graphics: s.m_graphicMgr.m_selection.AddTail(rect), s.m_graphicMgr.m_selection.AddTail(text); break;
        }
    }
    // Empties the four selection lists only. The elements themselves stay in the project's own
    // lists, so the rig's pointers remain usable and the same elements can be selected again.
    void SelectNothing()
    {
        CSystem& s = doc.System();
        s.m_listSelectedInputWindows.RemoveAll();
        s.m_listSelectedOutputWindows.RemoveAll();
        s.m_listSelectedCharts.RemoveAll();
        s.m_graphicMgr.m_selection.RemoveAll();
    }

    // Executes the command without asking first whether it is enabled. everyCommand depends on
    // this: it runs commands whose state is disabled and still expects true, with the project left
    // unchanged.
    bool Run(int id) { return frame.Commands().Execute(id); }
    CCmdUI State(int id) { return frame.Commands().Update(id); }
    CSystem& System() { return doc.System(); }
    template <typename T> T* Control(int id) { return frame.RibbonBar()->FindByIDAs<T>(id); }
    // Neither this nor EditText checks the control for null, so the id must be that of a number
    // edit on the ribbon. The tests run the command afterwards to have the typed text applied.
    void Type(int id, const QString& text) { Control<CRibbonNumberEdit>(id)->SetEditText(text); }
    QString EditText(int id) { return Control<CRibbonNumberEdit>(id)->GetEditText(); }
    QString LastLogLine() const
    {
        // Item 0 is taken as the newest line. The log belongs to the shared frame and so outlives
        // each rig, which means lines from earlier tests may stand below it. An empty log gives an
        // empty string.
        QListWidget* list = frame.OutputPane()->List(1);
        return list->count() ? list->item(0)->text() : QString();
    }
    // What a save would write: unchanged bytes mean an unchanged model.
    QByteArray Fingerprint() { return StoreRecord(doc.System()); }
    // A design-time frame of the canvas, which keeps a picture of each element.
    void DrawCanvas() { frame.View()->Display().Render(); }
    // The canvas as the next design-time frame draws it, against a one-pass render of
    // the same state (a command must not leave an element's picture showing what it
    // changed); empty when they agree.
    QString CanvasAgainstOnePass()
    {
        // A stale picture can be found only if DrawCanvas ran before the command: the element then
        // already has a picture, and this render shows whether the command caused it to be
        // renewed.
        CDisplay& display = frame.View()->Display();
        display.Render();
        // A deep copy is needed because the one-pass render is read back through the same
        // ObjectLayer call. Without it, both sides of the comparison could end up showing the
        // second render.
        const QImage shown = display.ObjectLayer().copy();
        display.RenderOnePass();
        return CanvasDifferences(shown, display.ObjectLayer());
    }

    ScriptedUi ui;
    // Members are initialised in the order they are declared, so the frame reference has to stand
    // before the document, whose initialiser calls frame.Core(). Moving it below would use the
    // reference before it is bound.
    CMainFrame& frame = *g_frame;
    CbvxlinkDoc doc{frame.Core()};
    // These are plain pointers to elements held by the project or the frame's core, not owned
    // here. After a delete command the tests use them only to ask whether a list still contains
    // them, and do not read through them.
    CUDPGauge* circle = nullptr;
    CUDPGauge* value = nullptr;
    COutputWindow* output = nullptr;
    COutputWindow* output2 = nullptr;
    CDataTargetVL* targetEntry = nullptr;
    CUDPTargetCommand* command = nullptr;
    CChart* chart = nullptr;
    CChart* chart2 = nullptr;
    CGraphic* rect = nullptr;
    CGraphic* text = nullptr;
};

// One command id: its family and whether its element is enabled with nothing
// selected and with the rig's two elements of its family selected.
struct CommandRow
{
    const char* name;
    int id;
    Family family;
    // Some commands, such as the properties and delete entries, stay enabled with nothing
    // selected. Running them must then still leave the project's stored bytes as they were.
    bool enabledWithout;
    bool enabledWith;
};

// everyCommand tests each row under its own family, while liveModeShowsTheSameStates reads the
// whole table under each of the four families. A new row is therefore also checked with selections
// it has nothing to do with.
const CommandRow kElementCommandsCommands[] = {
    // input windows
    {"value font", 33107, Inputs, false, true},
    {"value font size", 33108, Inputs, false, true},
    {"bold", 33068, Inputs, false, true},
    {"precision", 33114, Inputs, false, true},
    {"value background", 33103, Inputs, false, true},
    {"value colour", 32795, Inputs, false, true},
    {"circle face", 32850, Inputs, false, true},
    {"circle border", 32851, Inputs, false, true},
    {"scale type", 32852, Inputs, false, true},
    {"tick values", 32853, Inputs, false, true},
    {"black rect", 33166, Inputs, false, true},
    {"show BVX id", 32787, Inputs, false, true},
    {"show sensor id", 1094, Inputs, false, true},
    {"show suffix", 32789, Inputs, false, true},
    {"show title", 32786, Inputs, false, true},
    {"show outline", 33104, Inputs, false, true},
    {"transparent", 33102, Inputs, false, true},
    {"sensor names", 33167, Inputs, false, true},
    {"disconnect sensor", 32791, Inputs, false, true},
    {"disconnect BVX", 32792, Inputs, false, true},
    {"input properties", 1143, Inputs, true, true},
    {"input unsubscribe", 32820, Inputs, true, true},
    {"input delete", 1073, Inputs, true, true},
    {"remove from group", 32878, Inputs, true, true},
    {"select group", 32880, Inputs, true, true},
    // output windows
    {"output precision", 32856, Outputs, false, true},
    {"output value colour", 32857, Outputs, false, true},
    {"output background", 33257, Outputs, false, true},
    {"output title", 32845, Outputs, false, true},
    {"output BVX id", 32837, Outputs, false, true},
    {"output BVX name", 32838, Outputs, false, true},
    {"cmd name", 32839, Outputs, false, true},
    {"cmd id int", 32840, Outputs, false, true},
    {"cmd id ext", 32841, Outputs, false, true},
    {"cmd index", 32842, Outputs, false, true},
    {"target port", 32843, Outputs, false, true},
    {"test command", 32846, Outputs, false, true},
    {"clear command", 32844, Outputs, false, true},
    {"output properties", 1107, Outputs, true, true},
    {"menu test command", 1092, Outputs, true, true},
    {"menu clear command", 1144, Outputs, true, true},
    {"output delete", 1070, Outputs, true, true},
    // charts
    {"reset chart", 32815, Charts, false, true},
    {"chart background", 32813, Charts, false, true},
    {"plot area", 33198, Charts, false, true},
    {"gridlines colour", 33155, Charts, false, true},
    {"gridlines x", 32834, Charts, false, true},
    {"gridlines y", 32835, Charts, false, true},
    {"duration", 33199, Charts, false, true},
    {"title font", 33156, Charts, true, true},
    {"title size", 33158, Charts, false, true},
    {"show chart title", 32833, Charts, false, true},
    {"bold title", 1137, Charts, false, true},
    {"title colour", 33164, Charts, true, true},
    {"legend font", 33157, Charts, true, true},
    {"legend size", 33159, Charts, false, true},
    {"show legend", 33160, Charts, false, true},
    {"bold legend", 33161, Charts, false, true},
    {"legend colour", 33165, Charts, true, true},
    {"legend top", 33196, Charts, false, true},
    {"legend middle", 33197, Charts, false, true},
    {"legend bottom", 33195, Charts, false, true},
    {"scale font", 33188, Charts, true, true},
    {"scale size", 33189, Charts, true, true},
    {"scale labels", 33190, Charts, false, true},
    {"bold scale", 33162, Charts, false, true},
    {"scale colour", 33192, Charts, false, true},
    {"scale precision", 33191, Charts, false, true},
    {"chart properties", 32823, Charts, true, true},
    {"chart unsubscribe", 32824, Charts, true, true},
    {"chart delete", 32825, Charts, true, true},
    {"chart paste", 33250, Charts, true, true},
    // graphics (the rectangle first: "Bold" wants a text first)
    {"text left", 33051, Graphics, false, true},
    {"text hcentre", 33052, Graphics, false, true},
    {"text right", 33053, Graphics, false, true},
    {"text top", 33054, Graphics, false, true},
    {"text vcentre", 33055, Graphics, false, true},
    {"text bottom", 33056, Graphics, false, true},
    {"graphic font", 33057, Graphics, false, true},
    {"graphic font size", 33234, Graphics, false, true},
    {"graphic text colour", 33235, Graphics, false, true},
    {"graphic bold", 33243, Graphics, false, false},
    {"fill colour", 32812, Graphics, false, true},
    {"border colour", 33221, Graphics, false, true},
    {"border width", 33096, Graphics, false, true},
    {"auto gradient", 33223, Graphics, false, true},
    {"graphic transparent", 33222, Graphics, false, true},
    {"x", 33236, Graphics, false, true},
    {"y", 33237, Graphics, false, true},
    {"width", 33239, Graphics, false, true},
    {"height", 33240, Graphics, false, true},
    {"aspect ratio", 33241, Graphics, false, true},
    {"lock in place", 33233, Graphics, false, true},
    {"percent size", 33238, Graphics, false, true},
    {"align left", 32800, Graphics, false, true},
    {"align right", 32801, Graphics, false, true},
    {"align bottom", 32802, Graphics, false, true},
    {"align top", 32803, Graphics, false, true},
    {"align centre v", 32804, Graphics, false, true},
    {"align centre h", 32805, Graphics, false, true},
    {"distribute v", 32806, Graphics, false, true},
    {"distribute h", 32807, Graphics, false, true},
    {"same width", 32808, Graphics, false, true},
    {"same height", 32809, Graphics, false, true},
    {"same size", 32810, Graphics, false, true},
    {"graphic properties", 33073, Graphics, true, true},
    {"bring to front", 33232, Graphics, true, true},
    {"send to back", 33093, Graphics, true, true},
    {"graphic delete", 33074, Graphics, true, true},
    {"menu lock", 33230, Graphics, false, true},
};

} // namespace

// Qt Test calls a slot whose name ends in _data before the slot it is named after, and then runs
// that slot once per row. The first and last slots run once each, around all the others.
class TestElementCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyCommand_data();
    void everyCommand();
    void liveModeShowsTheSameStates();
    void toggles_data();
    void toggles();
    void colours_data();
    void colours();
    void numberEdits_data();
    void numberEdits();
    void chartDurationAndLegend();
    void scalePresetsKeepTheirSweep_data();
    void scalePresetsKeepTheirSweep();
    void idSwitchesReachCustomGauges();
    void graphicAspectRatio_data();
    void graphicAspectRatio();
    void graphicOrderAndDeletion();
    void inputWindowMenu();
    void outputWindowClearAndDelete();
    void outputWindowTestSend_data();
    void outputWindowTestSend();
    void rebindingLeavesTheOldTarget();
    void chartUnsubscribeAndDelete();

private:
    // The directory lives as long as the test object, so it is still there when cleanupTestCase
    // deletes the frame, and it is removed after that.
    QTemporaryDir m_settingsDir;
};

void TestElementCommands::initTestCase()
{
    // The path and names are set before the frame is made, because a QSettings object takes them
    // up when it is constructed. Settings opened while the frame is being built would otherwise go
    // by the previous names.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QCoreApplication::setOrganizationName(QStringLiteral("Varnhold Systems Test"));
    QCoreApplication::setApplicationName(QStringLiteral("Element Commands Test"));
    g_frame = new CMainFrame;
    // a canvas that draws: commands are checked against what it shows
    g_frame->View()->resize(1000, 700);
    // The frame is not shown, and a hidden widget gets its resize event only when it is shown. The
    // layout is therefore run by hand, so that the canvas takes the new size before the first test
    // draws.
    g_frame->View()->LayoutCanvas();
}

void TestElementCommands::cleanupTestCase()
{
    // By now the last rig has detached its document, so the frame is destroyed without one.
    // Clearing the pointer makes a later use fail at once instead of reading freed memory.
    delete g_frame;
    g_frame = nullptr;
}

void TestElementCommands::everyCommand_data()
{
    // The index stands in for the row, so the row struct does not have to be a type that Qt Test
    // can carry in a column. The toggles, colours and number edits are passed in the same way.
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(kElementCommandsCommands)); ++i)
        QTest::newRow(kElementCommandsCommands[i].name) << i;
}

// Every id has a handler; with nothing selected it changes nothing and shows its
// rule's state; with its family selected it is enabled as its rule says.
void TestElementCommands::everyCommand()
{
    QFETCH(int, row);
    const CommandRow& c = kElementCommandsCommands[row];
    ElementCommandsRig rig;
    QVERIFY(rig.frame.Commands().HasHandler(c.id));
    QCOMPARE(rig.State(c.id).m_bEnabled, c.enabledWithout);
    const QByteArray before = rig.Fingerprint();
    // Yes is the answer that would let a deletion go ahead, so an unchanged fingerprint means more
    // than it would after No. A command that asks nothing simply leaves the answer unused.
    rig.ui.PushAnswer(vx::IDYES);
    QVERIFY(rig.Run(c.id));
    QCOMPARE(rig.Fingerprint(), before);
    // With the family selected only the state is read and the command is not run again. What the
    // commands do to a selection is left to the tests further down.
    rig.Select(c.family);
    QCOMPARE(rig.State(c.id).m_bEnabled, c.enabledWith);
}

void TestElementCommands::liveModeShowsTheSameStates()
{
    ElementCommandsRig rig;
    for (Family family : {Inputs, Outputs, Charts, Graphics}) {
        // Select only appends, so without this the previous family would still be selected on the
        // next pass and the states would belong to a mixture.
        rig.SelectNothing();
        rig.Select(family);
        // The states are added in table order, so design[i] belongs to row i of the table when the
        // live states are compared below.
        QList<CCmdUI> design;
        for (const CommandRow& c : kElementCommandsCommands)
            design << rig.State(c.id);
        // The same command both starts and stops the live run. It has to be run a second time at
        // the end of each pass, or the next family's design states would be read in live mode.
        QVERIFY(rig.Run(CLiveRunControl::ID_BUTTON_STARTSIM));
        QVERIFY(rig.frame.View()->IsLive());
        for (int i = 0; i < int(std::size(kElementCommandsCommands)); ++i) {
            const CCmdUI live = rig.State(kElementCommandsCommands[i].id);
            QVERIFY2(live.m_bEnabled == design[i].m_bEnabled && live.m_bChecked == design[i].m_bChecked,
                     kElementCommandsCommands[i].name);
        }
        QVERIFY(rig.Run(CLiveRunControl::ID_BUTTON_STARTSIM));
        QVERIFY(!rig.frame.View()->IsLive());
    }
}

// ---- toggles ----------------------------------------------------------------

namespace {

// A flag of the first or second selected element of a family.
using Flag = std::function<bool(ElementCommandsRig&, bool second)>;
// What the second element does when the toggle runs: it takes the first's new state, inverts its
// own, or is left alone. From a first set and a second clear, Follows ends with both clear, while
// OwnState ends with the first clear and the second set.
enum Follow { Follows, OwnState, FirstOnly };

// Builds a reader from pointers to members: one picks the rig's element, the other the bool inside
// it. Given m_bShowTitle with chart and chart2, a call with second = true reads
// r.chart2->m_bShowTitle. The capture is by value because the reader is used long after this
// function has returned.
template <typename T> Flag FlagOf(bool T::*flag, T* ElementCommandsRig::*first, T* ElementCommandsRig::*second)
{
    return [=](ElementCommandsRig& r, bool two) { return (r.*(two ? second : first))->*flag; };
}
// In these four helpers the elements are named in the same order in which Select adds them.
// "First" therefore means the first selected element, the one whose state the button shows;
// swapping a pair would break the toggles test.
Flag InputFlag(bool CUDPGauge::*flag) { return FlagOf(flag, &ElementCommandsRig::circle, &ElementCommandsRig::value); }
Flag OutputFlag(bool COutputWindow::*flag) { return FlagOf(flag, &ElementCommandsRig::output, &ElementCommandsRig::output2); }
Flag ChartFlag(bool CChart::*flag) { return FlagOf(flag, &ElementCommandsRig::chart, &ElementCommandsRig::chart2); }
Flag GraphicFlag(bool CGraphic::*flag) { return FlagOf(flag, &ElementCommandsRig::rect, &ElementCommandsRig::text); }

// The flag is read from the model and not from the button, so that toggles can check the two
// against each other. Follow tells it what to expect of the second element.
struct ToggleRow
{
    const char* name;
    int id;
    Family family;
    Flag flag;
    Follow follow;
};

// The table is built on the first call and kept for the rest of the run, so the reference a test
// holds to a row stays valid. Rows for a bit in m_nFlags use a lambda, because a pointer to member
// can name a whole bool but not a single bit. Two commands, 33233 and 33230, act on the same
// m_bLocked flag and each have a row.
const std::vector<ToggleRow>& Toggles()
{
    static const std::vector<ToggleRow> rows = {
        {"input bold swaps each", 33068, Inputs, InputFlag(&CUDPGauge::m_bBold), OwnState},
        {"black rect, circular only", 33166, Inputs, InputFlag(&CUDPGauge::m_bBlackPlate), FirstOnly},
        {"tick values, circular only", 32853, Inputs,
         [](ElementCommandsRig& r, bool two) { return ((two ? r.value : r.circle)->m_nFlags & CUDPGauge::kFlagTickNumbers) != 0; },
         FirstOnly},
        {"show BVX id", 32787, Inputs, InputFlag(&CUDPGauge::m_bShowCompanionId), Follows},
        {"show sensor id", 1094, Inputs, InputFlag(&CUDPGauge::m_bShowSensorId), Follows},
        {"suffix, first only", 32789, Inputs, InputFlag(&CUDPGauge::m_bShowUnits), FirstOnly},
        {"input title", 32786, Inputs, InputFlag(&CUDPGauge::m_bShowTitle), Follows},
        {"outline", 33104, Inputs, InputFlag(&CUDPGauge::m_bShowOutline), Follows},
        {"input transparent", 33102, Inputs, InputFlag(&CUDPGauge::m_bTransparent), Follows},
        {"sensor names", 33167, Inputs, InputFlag(&CUDPGauge::m_bShowSensorName), Follows},
        {"output title", 32845, Outputs, OutputFlag(&COutputWindow::m_bShowTitle), Follows},
        {"output BVX id", 32837, Outputs, OutputFlag(&COutputWindow::m_bShowCompanionId), Follows},
        {"output BVX name", 32838, Outputs, OutputFlag(&COutputWindow::m_bShowCompanionName), Follows},
        {"cmd name", 32839, Outputs, OutputFlag(&COutputWindow::m_bShowCommand), Follows},
        {"cmd id int", 32840, Outputs, OutputFlag(&COutputWindow::m_bShowIntCommandId), Follows},
        {"cmd id ext", 32841, Outputs, OutputFlag(&COutputWindow::m_bShowExtCommandId), Follows},
        {"cmd index", 32842, Outputs, OutputFlag(&COutputWindow::m_bShowValueIndex), Follows},
        {"target port", 32843, Outputs, OutputFlag(&COutputWindow::m_bShowPort), Follows},
        {"gridlines x", 32834, Charts, ChartFlag(&CChart::m_bShowTimeLabels), Follows},
        {"gridlines y", 32835, Charts, ChartFlag(&CChart::m_bShowYLabels), Follows},
        {"chart title", 32833, Charts, ChartFlag(&CChart::m_bShowTitle), Follows},
        {"bold title", 1137, Charts, ChartFlag(&CChart::m_bTitleBold), Follows},
        {"bold legend", 33161, Charts, ChartFlag(&CChart::m_bLegendBold), Follows},
        {"bold scale", 33162, Charts, ChartFlag(&CChart::m_bAxisBold), Follows},
        {"show legend", 33160, Charts,
         [](ElementCommandsRig& r, bool two) { return ((two ? r.chart2 : r.chart)->m_nFlags & CHART_FLAG_LEGEND) != 0; }, Follows},
        {"scale labels", 33190, Charts,
         [](ElementCommandsRig& r, bool two) { return ((two ? r.chart2 : r.chart)->m_nFlags & CHART_FLAG_WIDE_LABELS) != 0; },
         Follows},
        {"auto gradient", 33223, Graphics, GraphicFlag(&CGraphic::m_bAutoGradient), Follows},
        {"graphic transparent", 33222, Graphics, GraphicFlag(&CGraphic::m_bTransparent), Follows},
        {"lock in place", 33233, Graphics, GraphicFlag(&CGraphic::m_bLocked), Follows},
        {"menu lock", 33230, Graphics, GraphicFlag(&CGraphic::m_bLocked), Follows},
    };
    return rows;
}

// Makes the two elements' flags differ (first set, second clear) through the
// flag's own reading: each toggle runs until the state is reached.
void SetDifferent(ElementCommandsRig& r, const ToggleRow& t)
{
    // one run on the first alone, then on the second alone, as needed
    CSystem& s = r.System();
    // Selects the whole family, cuts the selection down to one element and runs the toggle on that
    // one alone, so the other element's flag is not touched.
    const auto runOn = [&](bool second) {
        r.SelectNothing();
        r.Select(t.family);
        CNodeList* list = t.family == Inputs    ? &s.m_listSelectedInputWindows
                          : t.family == Outputs ? &s.m_listSelectedOutputWindows
                          : t.family == Charts  ? &s.m_listSelectedCharts
                                                : &s.m_graphicMgr.m_selection;
        // The node is fetched before the list is emptied, as GetAt would find nothing afterwards.
        // RemoveAll drops the entry but not the element, which is why it can be added again.
        CNode* keep = second ? list->GetAt(1) : list->GetAt(0);
        list->RemoveAll();
        list->AddTail(keep);
        r.Run(t.id);
    };
    if (!t.flag(r, false))
        runOn(false);
    // The second input window is a value window, and commands 33166 and 32853 act on circular ones
    // only. Running them on it would not clear its flag, so it keeps the state it was created
    // with, and toggles reads that state instead of assuming it.
    if (t.flag(r, true) && !(t.family == Inputs && (t.id == 33166 || t.id == 32853)))
        runOn(true);
    // The selection is left empty, so the caller's Select gives exactly the two elements in their
    // usual order.
    r.SelectNothing();
}

} // namespace

void TestElementCommands::toggles_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(Toggles().size()); ++i)
        QTest::newRow(Toggles()[i].name) << i;
}

// The first's state inverted; the second follows, keeps its own inversion, or stays.
void TestElementCommands::toggles()
{
    QFETCH(int, row);
    const ToggleRow& t = Toggles()[row];
    ElementCommandsRig rig;
    SetDifferent(rig, t);
    // Makes sure the preparation worked. If the first flag were clear already, finding it clear
    // after the command would prove nothing.
    QVERIFY(t.flag(rig, false));
    // Read and kept, not assumed to be clear: for the toggles that act on circular windows only,
    // SetDifferent does not force the second flag.
    const bool second = t.flag(rig, true);
    // SetDifferent may have run the same command and marked the document as changed. The flag is
    // cleared so that the check further down answers for the one run under test.
    rig.doc.SetModifiedFlag(false);
    rig.Select(t.family);
    rig.DrawCanvas();
    // The button is checked although the second element may be clear, because it goes by the first
    // selected element.
    QVERIFY(rig.State(t.id).m_bChecked);
    QVERIFY(rig.Run(t.id));
    QVERIFY(!t.flag(rig, false));
    // For the OwnState row the second flag starts clear, so it must end set although the first has
    // just been cleared. A FirstOnly row must find the second flag exactly as it was before the
    // run.
    switch (t.follow) {
    case Follows: QVERIFY(!t.flag(rig, true)); break;
    case OwnState: QCOMPARE(t.flag(rig, true), !second); break;
    case FirstOnly: QCOMPARE(t.flag(rig, true), second); break;
    }
    QVERIFY(!rig.State(t.id).m_bChecked);
    QVERIFY(rig.doc.IsModified());
    const QString canvas = rig.CanvasAgainstOnePass();
    QVERIFY2(canvas.isEmpty(), qPrintable(canvas));
}

// ---- colours ----------------------------------------------------------------

namespace {

using Colour = std::function<COLORREF(ElementCommandsRig&, bool second)>;

// The log text is a pattern in which %1 stands for the colour in hexadecimal. It is compared in
// full, so the capitals and closing dots in the table have to match what the command writes.
struct ColourRow
{
    const char* name;
    int id;
    Family family;
    Colour colour;
    const char* log;
};

// The counterpart of FlagOf for colours, with the element pair spelled out in each row. Keep the
// pair in Select's order, since the test reads one colour through each pointer.
template <typename T> Colour ColourOf(COLORREF T::*member, T* ElementCommandsRig::*first, T* ElementCommandsRig::*second)
{
    return [=](ElementCommandsRig& r, bool two) { return (r.*(two ? second : first))->*member; };
}

const std::vector<ColourRow>& ColourRows()
{
    static const std::vector<ColourRow> rows = {
        {"value background", 33103, Inputs, ColourOf(&CUDPGauge::m_crBackground, &ElementCommandsRig::circle, &ElementCommandsRig::value),
         "Changing background value color to %1..."},
        {"value colour", 32795, Inputs, ColourOf(&CUDPGauge::m_crText, &ElementCommandsRig::circle, &ElementCommandsRig::value),
         "Changing input window value color to %1..."},
        {"output value", 32857, Outputs, ColourOf(&COutputWindow::m_crText, &ElementCommandsRig::output, &ElementCommandsRig::output2),
         "Changing output window value color to %1..."},
        {"output background", 33257, Outputs, ColourOf(&COutputWindow::m_crBack, &ElementCommandsRig::output, &ElementCommandsRig::output2),
         "Changing control background color to %1..."},
        {"chart background", 32813, Charts, ColourOf(&CChart::m_crBackground, &ElementCommandsRig::chart, &ElementCommandsRig::chart2),
         "Changing chart background color to %1..."},
        {"plot area", 33198, Charts, ColourOf(&CChart::m_crPlotBackground, &ElementCommandsRig::chart, &ElementCommandsRig::chart2),
         "Changing chart plot area color to %1..."},
        {"gridlines", 33155, Charts, ColourOf(&CChart::m_crGrid, &ElementCommandsRig::chart, &ElementCommandsRig::chart2),
         "Changing chart gridline color to %1..."},
        {"title", 33164, Charts, ColourOf(&CChart::m_crTitle, &ElementCommandsRig::chart, &ElementCommandsRig::chart2),
         "Changing chart title color to %1..."},
        {"legend", 33165, Charts, ColourOf(&CChart::m_crLegendText, &ElementCommandsRig::chart, &ElementCommandsRig::chart2),
         "Changing chart legend color to %1..."},
        {"scale", 33192, Charts, ColourOf(&CChart::m_crAxisText, &ElementCommandsRig::chart, &ElementCommandsRig::chart2),
         "Changing chart scale color to %1..."},
        {"graphic text", 33235, Graphics, ColourOf(&CGraphic::m_crText, &ElementCommandsRig::rect, &ElementCommandsRig::text),
         "Changing graphic title color to %1..."},
        {"fill", 32812, Graphics, ColourOf(&CGraphic::m_crFill, &ElementCommandsRig::rect, &ElementCommandsRig::text),
         "Changing background color to %1..."},
        {"border", 33221, Graphics, ColourOf(&CGraphic::m_crLine, &ElementCommandsRig::rect, &ElementCommandsRig::text),
         "Changing Border color to %1..."},
    };
    return rows;
}

} // namespace

void TestElementCommands::colours_data()
{
    QTest::addColumn<int>("row");
    // The size is cast to int because the loop counter and the test column are both int; the row
    // is later fetched with that same type.
    for (int i = 0; i < int(ColourRows().size()); ++i)
        QTest::newRow(ColourRows()[i].name) << i;
}

// The button's colour into both, logged as 0x00BBGGRR in hexadecimal, the document modified.
void TestElementCommands::colours()
{
    QFETCH(int, row);
    const ColourRow& c = ColourRows()[row];
    ElementCommandsRig rig;
    rig.Select(c.family);
    rig.DrawCanvas();
    // The button is part of the shared frame's ribbon and not of the rig's project, so each row
    // sets the colour itself and does not rely on what an earlier one left there.
    rig.Control<CRibbonColorButton>(c.id)->SetColor(QColor(0x12, 0x34, 0x56));
    QVERIFY(rig.Run(c.id));
    // QColor takes red, green, blue, while a COLORREF holds red in its lowest byte. Red 0x12,
    // green 0x34 and blue 0x56 therefore become 0x563412. The three bytes all differ, so a swapped
    // channel would show.
    QCOMPARE(c.colour(rig, false), COLORREF(0x563412));
    QCOMPARE(c.colour(rig, true), COLORREF(0x563412));
    QCOMPARE(rig.LastLogLine(), QString::fromLatin1(c.log).arg(QStringLiteral("563412")));
    QVERIFY(rig.doc.IsModified());
    const QString canvas = rig.CanvasAgainstOnePass();
    QVERIFY2(canvas.isEmpty(), qPrintable(canvas));
}

// ---- number edits -------------------------------------------------------------

namespace {

using Number = std::function<int(ElementCommandsRig&)>;

// Some rows read the second element, such as r.value, r.output2 or r.chart2, which shows that the
// command reaches further than the first one selected. The typed and shown texts are kept apart
// because a command may rewrite the edit: " 20x" comes back as "20".
struct NumberRow
{
    const char* name;
    int id;
    Family family;
    const char* typed;
    Number read;        // the first selected element's value
    int expected;
    const char* shown;  // the edit's text afterwards
};

// The limits differ by family. Input windows take a precision of 6 and refuse 7, charts take 5 and
// refuse 6, and the output window row stores 9. A refused number stays visible in the edit while
// the model keeps its old value, as with 7 typed and 2 kept.
const std::vector<NumberRow>& NumberRows()
{
    // The rig's rectangle is {10, 40, 210, 140}, so it starts 200 wide and 100 high. These are the
    // figures to compare with in the rows: "percent size" still expects a width of 200 after 50
    // was typed.
    const auto width = [](ElementCommandsRig& r) { return int(r.rect->m_rect.right - r.rect->m_rect.left); };
    const auto height = [](ElementCommandsRig& r) { return int(r.rect->m_rect.bottom - r.rect->m_rect.top); };
    const auto lineWidth = [](ElementCommandsRig& r) { return int(r.rect->m_nLineWidth); };
    // The expected values show how text is read: leading blanks are skipped and reading stops at
    // the first character that is no digit. So " 20x" gives 20, "abc" gives 0, and "1,200" gives a
    // height of 1, while the width command drops the comma first and gets 1200. The y edit differs
    // from the model by 30: 70 typed puts the top at 100.
    static const std::vector<NumberRow> rows = {
        {"input font size", 33108, Inputs, "24", [](ElementCommandsRig& r) { return int(r.value->m_nFontSize); }, 24, "24"},
        {"input precision 6 taken", 33114, Inputs, "6", [](ElementCommandsRig& r) { return int(r.circle->m_nDecimals); }, 6, "6"},
        {"input precision 7 refused", 33114, Inputs, "7", [](ElementCommandsRig& r) { return int(r.circle->m_nDecimals); }, 2, "7"},
        {"input precision -1 refused", 33114, Inputs, "-1", [](ElementCommandsRig& r) { return int(r.circle->m_nDecimals); }, 2, "-1"},
        {"input precision text reads 0", 33114, Inputs, "abc", [](ElementCommandsRig& r) { return int(r.circle->m_nDecimals); }, 0, "0"},
        {"output precision 9 stored", 32856, Outputs, "9", [](ElementCommandsRig& r) { return int(r.output2->m_nDecimals); }, 9, "9"},
        {"chart title size", 33158, Charts, " 20x", [](ElementCommandsRig& r) { return int(r.chart2->m_nTitleFontSize); }, 20, "20"},
        {"chart legend size", 33159, Charts, "18", [](ElementCommandsRig& r) { return int(r.chart->m_nLegendFontSize); }, 18, "18"},
        {"chart scale size", 33189, Charts, "16", [](ElementCommandsRig& r) { return int(r.chart->m_nAxisFontSize); }, 16, "16"},
        {"chart precision 5", 33191, Charts, "5", [](ElementCommandsRig& r) { return int(r.chart->m_nDecimals); }, 5, "5"},
        {"chart precision 6 refused", 33191, Charts, "6", [](ElementCommandsRig& r) { return int(r.chart->m_nDecimals); }, 2, "6"},
        {"graphic font size", 33234, Graphics, "30", [](ElementCommandsRig& r) { return int(r.text->m_nTextSize); }, 30, "30"},
        {"line width 0 hides the border", 33096, Graphics, "0", lineWidth, 0, "0"},
        {"line width 15 shown only", 33096, Graphics, "15", lineWidth, 1, "15"},
        {"line width 25 nothing", 33096, Graphics, "25", lineWidth, 1, "25"},
        {"x", 33236, Graphics, "70", [](ElementCommandsRig& r) { return int(r.rect->m_rect.left); }, 70, "70"},
        {"y adds the offset", 33237, Graphics, "70", [](ElementCommandsRig& r) { return int(r.rect->m_rect.top); }, 100, "70"},
        {"width drops commas", 33239, Graphics, "1,200", width, 1200, "1200"},
        {"height keeps commas", 33240, Graphics, "1,200", height, 1, "1"},
        {"percent size does nothing", 33238, Graphics, "50", width, 200, "50"},
    };
    return rows;
}

} // namespace

void TestElementCommands::numberEdits_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(NumberRows().size()); ++i)
        QTest::newRow(NumberRows()[i].name) << i;
}

void TestElementCommands::numberEdits()
{
    QFETCH(int, row);
    const NumberRow& n = NumberRows()[row];
    ElementCommandsRig rig;
    rig.Select(n.family);
    rig.DrawCanvas();
    rig.Type(n.id, QString::fromLatin1(n.typed));
    QVERIFY(rig.Run(n.id));
    // The model and the edit are checked separately because they are allowed to disagree. After a
    // line width of 15 the edit shows 15 while the model still holds 1.
    QCOMPARE(n.read(rig), n.expected);
    QCOMPARE(rig.EditText(n.id), QString::fromLatin1(n.shown));
    // This comparison is made for refused numbers as well: whether or not the command changed
    // anything, the next frame has to match the one-pass render.
    const QString canvas = rig.CanvasAgainstOnePass();
    QVERIFY2(canvas.isEmpty(), qPrintable(canvas));
}

void TestElementCommands::chartDurationAndLegend()
{
    ElementCommandsRig rig;
    rig.chart2->SetKind(CHART_COLUMN);
    rig.Select(Charts);
    auto* duration = rig.Control<QComboBox>(33199);
    QVERIFY(duration);
    // every selected chart takes the span, whatever its kind
    duration->setCurrentIndex(3);
    // Both spans are set to a value the chosen entry does not give, so the 10000.0 read afterwards
    // must have come from the command. Index 3 of the list is the entry for that span.
    rig.chart->m_dTimeSpan = rig.chart2->m_dTimeSpan = 1.0;
    QVERIFY(rig.Run(33199));
    QCOMPARE(rig.chart->m_dTimeSpan, 10000.0);
    QCOMPARE(rig.chart2->m_dTimeSpan, 10000.0);
    // Index -1 means that no entry is chosen. The command still reports success, and the span set
    // by the previous run has to stay.
    duration->setCurrentIndex(-1);
    QVERIFY(rig.Run(33199));
    QCOMPARE(rig.chart->m_dTimeSpan, 10000.0);
    // enabled only for a line chart first
    rig.SelectNothing();
    rig.System().m_listSelectedCharts.AddTail(rig.chart2);
    QVERIFY(!rig.State(33199).m_bEnabled);

    rig.Select(Charts);
    // The stored positions are 0 for top, 1 for middle and 2 for bottom. Top comes last, so all
    // three steps differ from the one before and a command that did nothing would be noticed after
    // the first.
    for (const auto& [id, position] : {std::pair{33197, 1}, {33195, 2}, {33196, 0}}) {
        QVERIFY(rig.Run(id));
        QCOMPARE(rig.chart2->m_nLegendPosition, position);
        QVERIFY(rig.State(id).m_bChecked);
    }
    rig.chart->m_nDecimals = 2;
    QVERIFY(rig.Run(32815));   // reset keeps the settings
    QCOMPARE(rig.chart->m_nDecimals, 2);
}

void TestElementCommands::scalePresetsKeepTheirSweep_data()
{
    // The columns are float and Qt Test checks the type of each value streamed into a row, so the
    // numbers need their f suffix: a plain 360.0 is a double and would be rejected.
    QTest::addColumn<float>("gaugeSweep");
    QTest::addColumn<float>("presetSweep");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QString>("message");
    QTest::newRow("semicircle preset on a full gauge")
        << 360.0f << 180.0f << false
        << "The scale selected is designed for semi-circle gauges, and incompatible with the current circular gauge "
           "type. Please select a different full or partial scale";
    QTest::newRow("full preset on a semicircle")
        << 180.0f << 360.0f << false
        << "The scale selected is designed for full circle gauges, and incompatible with the current semi-circle "
           "gauge type. Please select a semi-circle scale";
    // A sweep of 270 is neither a semicircle nor a full circle. It is accepted on a full gauge
    // without any message, hence the empty string.
    QTest::newRow("partial preset on a full gauge") << 360.0f << 270.0f << true << QString();
}

void TestElementCommands::scalePresetsKeepTheirSweep()
{
    QFETCH(float, gaugeSweep);
    QFETCH(float, presetSweep);
    QFETCH(bool, applied);
    QFETCH(QString, message);
    ElementCommandsRig rig;
    auto* combo = rig.Control<QComboBox>(32852);
    QVERIFY(combo && combo->count() > 0);
    // Looks for the first preset slot with the wanted sweep. The slot number is then used as the
    // combo index, which works only as long as the combo lists the presets in slot order. The
    // exact float comparison is fine for whole numbers such as 180 and 270.
    int item = -1;
    for (int i = 0; i < CSystem::kScalePresetSlots && item < 0; ++i)
        if (rig.System().m_scalePresets[i].fSweep == presetSweep)
            item = i;
    QVERIFY(item >= 0 && item < combo->count());
    combo->setCurrentIndex(item);
    rig.circle->m_fSweep = gaugeSweep;
    // A marker value: applying a preset replaces the maximum, so a maximum that is still 12345.0
    // afterwards means the preset was refused.
    rig.circle->m_dMax = 12345.0;
    rig.Select(Inputs);
    QVERIFY(rig.Run(32852));
    QCOMPARE(rig.circle->m_dMax != 12345.0, applied);
    const QList<ShownMessage> shown = rig.ui.Messages();
    // A refused preset must give exactly one message, and an accepted one must give none. Checking
    // the size first also keeps first() below from being called on an empty list.
    QCOMPARE(shown.size(), applied ? 0 : 1);
    if (!applied)
        QCOMPARE(shown.first().text, message);
}

void TestElementCommands::idSwitchesReachCustomGauges()
{
    ElementCommandsRig rig;
    rig.chart->SetKind(CHART_CUSTOMGAUGE);
    auto* gauge = static_cast<CChartCustomGauge*>(rig.chart->CreateCustomGauge());
    QVERIFY(gauge);
    // The chart goes onto its own selection list, and Select then adds the two input windows to
    // theirs. One command run therefore meets both kinds of element at once.
    rig.System().m_listSelectedCharts.AddTail(rig.chart);
    rig.Select(Inputs);
    // The three states are read beforehand, so the test holds whatever defaults a new window or
    // gauge has.
    const bool windowBefore = rig.circle->m_bShowSensorId;
    const bool sourceBefore = gauge->m_bShowSourceBinding;
    const bool companionBefore = gauge->m_bShowCompanionBinding;
    QVERIFY(rig.Run(1094));
    QCOMPARE(rig.circle->m_bShowSensorId, !windowBefore);
    QCOMPARE(gauge->m_bShowSourceBinding, !sourceBefore);
    QVERIFY(rig.Run(32787));
    QCOMPARE(gauge->m_bShowCompanionBinding, !companionBefore);
    // the charts follow with no window selected, too
    rig.System().m_listSelectedInputWindows.RemoveAll();
    // This is the second run of the same switch, so the gauge's flag goes back to what it was
    // before the first one, now with no input window left to lead it.
    QVERIFY(rig.Run(32787));
    QCOMPARE(gauge->m_bShowCompanionBinding, companionBefore);
}

void TestElementCommands::graphicAspectRatio_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QRect>("before");   // left, top, width, height
    QTest::addColumn<int>("typed");
    QTest::addColumn<QSize>("after");
    // A graphic of 200 by 100 has a ratio of 2 to 1. Typing a width of 100 halves the height to
    // 50, and in the next row a height of 50 halves the width to 100.
    QTest::newRow("width keeps the ratio") << 33239 << QRect(10, 40, 200, 100) << 100 << QSize(100, 50);
    QTest::newRow("height keeps the ratio") << 33240 << QRect(10, 40, 200, 100) << 50 << QSize(100, 50);
    // The starting width is 0, so there is no ratio to scale the height by. The typed 80 becomes
    // the width and the height stays 100. The last row is the same case with the sides exchanged.
    QTest::newRow("width of a flat graphic") << 33239 << QRect(10, 40, 0, 100) << 80 << QSize(80, 100);
    QTest::newRow("height of a thin graphic") << 33240 << QRect(10, 40, 200, 0) << 60 << QSize(200, 60);
}

// With the aspect flag a graphic keeps its ratio; one with no side to divide by
// keeps its other side.
void TestElementCommands::graphicAspectRatio()
{
    QFETCH(int, id);
    QFETCH(QRect, before);
    QFETCH(int, typed);
    QFETCH(QSize, after);
    ElementCommandsRig rig;
    // The right and bottom edges are worked out from width and height. QRect::right() is left +
    // width - 1 for historical reasons and would make the graphic one unit too narrow.
    rig.rect->m_rect = RECT{before.left(), before.top(), before.left() + before.width(), before.top() + before.height()};
    rig.System().m_graphicMgr.m_selection.AddTail(rig.rect);
    // The flag belongs to the graphics manager and not to the single graphic. It is part of the
    // rig's new project, so one run of the switch is expected to turn it on.
    QVERIFY(rig.Run(33241));
    QVERIFY(rig.System().m_graphicMgr.m_bKeepAspect);
    QVERIFY(rig.State(33241).m_bChecked);
    rig.Type(id, QString::number(typed));
    QVERIFY(rig.Run(id));
    QCOMPARE(int(rig.rect->m_rect.left), before.left());
    QCOMPARE(int(rig.rect->m_rect.top), before.top());
    QCOMPARE(QSize(rig.rect->m_rect.right - rig.rect->m_rect.left, rig.rect->m_rect.bottom - rig.rect->m_rect.top), after);
}

void TestElementCommands::graphicOrderAndDeletion()
{
    ElementCommandsRig rig;
    CGraphicMgr& m = rig.System().m_graphicMgr;
    m.m_selection.AddTail(rig.rect);
    QVERIFY(rig.Run(33232));
    // The tail of the list is the front of the picture, since it is drawn last. "Bring to front"
    // moves the rectangle there, and "Send to back" further down moves it to the head.
    QCOMPARE(m.m_graphics.Last(), rig.rect);
    const QByteArray before = rig.Fingerprint();
    QVERIFY(rig.Run(33232));   // already drawn last
    QCOMPARE(rig.Fingerprint(), before);
    QVERIFY(rig.Run(33093));
    QCOMPARE(m.m_graphics.First(), rig.rect);
    QCOMPARE(m.m_graphics.Last(), rig.text);

    // one question naming the count; No keeps them
    CGraphic* third = rig.AddGraphic(GRAPHIC_ELLIPSE, RECT{300, 40, 400, 90});
    // The rectangle is still selected from the steps above, so these two make three, the number
    // the question has to name.
    m.m_selection.AddTail(rig.text);
    m.m_selection.AddTail(third);
    rig.ui.PushAnswer(vx::IDNO);
    QVERIFY(rig.Run(33074));
    QCOMPARE(m.GetCount(), 3);
    rig.ui.PushAnswer(vx::IDYES);
    QVERIFY(rig.Run(33074));
    QCOMPARE(m.GetCount(), 0);
    QCOMPARE(m.m_selection.GetCount(), 0);
    const QList<ShownMessage> shown = rig.ui.Messages();
    // One question for each run, however many graphics are selected: the first was answered with
    // No and the second with Yes.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].text, QStringLiteral("You are about to delete 3 graphic shapes. Continue?"));
    QVERIFY(rig.doc.IsModified());
}

void TestElementCommands::inputWindowMenu()
{
    ElementCommandsRig rig;
    CSystem& s = rig.System();
    // a group of two: "Select Connection Group" selects both, "Remove" takes one out and moves it
    auto* group = new CConnectionGroup;
    group->id = 9;
    s.m_listConnectionGroups.AddTail(group);
    group->AddMember(rig.circle);
    group->AddMember(rig.value);
    // The value window is linked to the circular one at one side. When the circular window leaves
    // the group this link has to go as well, or the remaining member would still point at a window
    // outside its group.
    rig.value->m_SideLinks[0].m_pLinked = rig.circle;
    // Just one of the two members is selected by hand, so a count of 2 after the command shows
    // that it brought in the rest of the group.
    s.m_listSelectedInputWindows.AddTail(rig.circle);
    QVERIFY(rig.Run(32880));
    QCOMPARE(s.m_listSelectedInputWindows.GetCount(), 2);
    // A copy, not a reference, because the next command moves the window. Both windows are
    // selected at this point, yet only the first leaves the group: one member remains, and the
    // circular window is shifted by 20 to the right and 20 down.
    const RECT was = rig.circle->m_rcWindow;
    QVERIFY(rig.Run(32878));
    QVERIFY(!rig.circle->m_pGroup);
    QVERIFY(!rig.value->m_SideLinks[0].m_pLinked);
    QCOMPARE(group->m_members.GetCount(), 1);
    QCOMPARE(int(rig.circle->m_rcWindow.left), int(was.left + 20));
    QCOMPARE(int(rig.circle->m_rcWindow.top), int(was.top + 20));

    // "Disconnect BVX Input" forgets the companion input of every selected window
    QVERIFY(rig.State(32792).m_bEnabled);
    // The rig gave the circular window the companion id 5. The command sets it to 0, and with no
    // companion input left in the selection its own state turns to disabled.
    QVERIFY(rig.Run(32792));
    QCOMPARE(rig.circle->m_nCompanionInputId, 0);
    QVERIFY(!rig.State(32792).m_bEnabled);

    // "Delete" asks as the Delete key does
    rig.ui.PushAnswer(vx::IDNO);
    QVERIFY(rig.Run(1073));
    QCOMPARE(s.m_listInputWindows.GetCount(), 2);
    rig.ui.PushAnswer(vx::IDYES);
    QVERIFY(rig.Run(1073));
    QCOMPARE(s.m_listInputWindows.GetCount(), 0);
    QCOMPARE(s.m_listSelectedInputWindows.GetCount(), 0);
    // Message 0 is the question from the run answered with No. Its being the first message also
    // shows that the group and disconnect commands above asked nothing.
    QCOMPARE(rig.ui.Messages()[0].text, QStringLiteral("Are you sure you want to delete these 2 items?"));
}

void TestElementCommands::outputWindowClearAndDelete()
{
    ElementCommandsRig rig;
    CSystem& s = rig.System();
    CDataTargetBase* target = rig.targetEntry->Target();
    rig.targetEntry->AttachOutputWindow(rig.output2);
    rig.output2->SetTargetCommand(rig.command->id, rig.command);
    COutputWindow* third = s.AddOutputWindow(rig.frame.View(), 500, 500, OUTPUTWIN_COMMAND, 0, QStringLiteral("c"));
    rig.Select(Outputs);
    // The third window was never attached to a target. It is selected along with the others so
    // that the command also meets a window with nothing to unbind, and the target's count of bound
    // windows is 2 and not 3.
    s.m_listSelectedOutputWindows.AddTail(third);
    rig.ui.PushAnswer(vx::IDNO);
    QVERIFY(rig.Run(32844));
    // After No both windows must still be bound. Without this check, a command that cleared them
    // before asking would go unnoticed.
    QCOMPARE(target->m_boundWindows.GetCount(), 2);
    rig.ui.PushAnswer(vx::IDYES);
    QVERIFY(rig.Run(32844));
    QCOMPARE(target->m_boundWindows.GetCount(), 0);
    QVERIFY(!rig.output->m_pTarget && !rig.output->GetCommand(0));
    QVERIFY(!rig.output2->m_pTarget);

    // deleting a bound window unbinds it first
    rig.targetEntry->AttachOutputWindow(rig.output);
    rig.ui.PushAnswer(vx::IDYES);
    QVERIFY(rig.Run(1070));
    // The pointer is only looked up in the list and not followed, because the window it referred
    // to has just been deleted.
    QVERIFY(!s.m_listOutputWindows.Contains(rig.output));
    QCOMPARE(target->m_boundWindows.GetCount(), 0);
    QCOMPARE(rig.ui.Messages().last().text, QStringLiteral("Are you sure you want to delete this output window?"));
    QVERIFY(rig.doc.IsModified());
}

void TestElementCommands::outputWindowTestSend_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("no live system") << "idle";
    QTest::newRow("system paused") << "paused";
    QTest::newRow("live") << "live";
}

// The command goes out when "Test Command" is pressed, once, whatever the system
// does: paused, it went out only with the next Run, and the button stayed drawn
// pressed. A button shows pressed for a moment.
void TestElementCommands::outputWindowTestSend()
{
    QFETCH(QString, state);
    vx::UdpSocket receiver;
    // Port 0 lets the system choose a free port, and LocalPort reads the choice back for the
    // target's settings. A fixed number could clash with another program or with a second run of
    // the tests.
    QVERIFY(receiver.Open() && receiver.Bind(QHostAddress::LocalHost, 0));
    ElementCommandsRig rig;
    UdpTargetSettings settings;
    settings.port = receiver.LocalPort();
    CDataTargetVL* entry = rig.frame.Core().AddUDPTarget(settings);
    QVERIFY(entry);
    CUDPTargetCommand* command = entry->Target()->AddCommand(3, QStringLiteral("ping"), QStringLiteral("PING"));
    entry->Target()->BuildCommandText(*command);   // as the command builder leaves it
    rig.output->SetTargetCommand(command->id, command);
    rig.output->m_nSendMode = SENDMODE_COMMAND;
    entry->AttachOutputWindow(rig.output);
    QCOMPARE(rig.targetEntry->Target()->m_boundWindows.GetCount(), 0);   // left its first target
    CThreadHolder& sender = entry->Target()->m_sender;
    // The sender works on a thread of its own that may take a moment to start. Waiting here means
    // that the pause below, and the test command after it, act on a sender that is already
    // running.
    QTRY_VERIFY_WITH_TIMEOUT(sender.IsRunning(), 10000);
    // The idle worker takes the place of a real simulation sender: the system counts as live
    // without any simulation traffic of its own. In the idle case no sender is launched at all.
    if (state != QLatin1String("idle")) {
        rig.System().LaunchSimulationSender(new IdleWorker);
        rig.System().StartSimulationSender();
    }
    if (state == QLatin1String("paused")) {
        // Both threads are paused, the system's simulation sender and the target's own. The
        // command therefore has to go out while neither of them is working.
        rig.System().m_simulationSender.Pause();
        sender.Pause();
    }
    rig.Select(Outputs);
    QVERIFY(rig.State(32846).m_bEnabled);
    QVERIFY(rig.Run(32846));
    char buffer[600] = {};
    vx::UdpSocket::Datagram info;
    // the bound only ends a wait that would otherwise hang a broken build
    QCOMPARE(receiver.Receive(buffer, sizeof buffer, info, 10000), vx::UdpSocket::RecvStatus::Datagram);
    QVERIFY(QByteArray(buffer, int(info.size)).contains("PING"));
    // The pressed state is checked at once only in the idle and paused cases. All three cases then
    // have to see the button come up again.
    if (state != QLatin1String("live"))
        QVERIFY(rig.output->m_bPressed);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.output->m_bPressed, 5000);   // and then up again
    // a sender let go again sends it no second time
    if (state == QLatin1String("paused"))
        sender.Resume();
    // Here the timeout is the result wanted: a datagram arriving within these 150 milliseconds
    // would mean that the command had been sent twice.
    QCOMPARE(receiver.Receive(buffer, sizeof buffer, info, 150), vx::UdpSocket::RecvStatus::Timeout);
    rig.System().StopSimulationSender();
}

void TestElementCommands::rebindingLeavesTheOldTarget()
{
    ElementCommandsRig rig;
    UdpTargetSettings settings;
    // The port is the same as that of the rig's own target, so the two entries can be told apart
    // by their id but not by their port.
    settings.port = 9;
    CDataTargetVL* other = rig.frame.Core().AddUDPTarget(settings);
    // No detach is called first. Attaching alone has to take the window off the old target's list,
    // so that it is bound to one target at a time and its stored target id follows.
    other->AttachOutputWindow(rig.output);
    QCOMPARE(rig.targetEntry->Target()->m_boundWindows.GetCount(), 0);
    QCOMPARE(other->Target()->m_boundWindows.GetCount(), 1);
    QCOMPARE(rig.output->m_nTargetId, other->m_nTargetId);
}

void TestElementCommands::chartUnsubscribeAndDelete()
{
    ElementCommandsRig rig;
    rig.Select(Charts);
    QVERIFY(rig.Run(32824));   // no trace: a notice only
    QCOMPARE(rig.ui.Messages().last().text, QStringLiteral("This chart does not currently subscribe to any sensor data."));
    ChartTraceSpec spec;
    spec.sourceId = 1;
    spec.externalId = 2;
    spec.capacity = 10;
    // Only the first selected chart gets a trace. The command that had merely shown a notice
    // before now asks its question and removes the trace after Yes.
    rig.chart->AddTrace(spec);
    rig.ui.PushAnswer(vx::IDYES);
    QVERIFY(rig.Run(32824));
    QCOMPARE(rig.chart->m_dataTraces.GetCount(), 0);

    rig.ui.PushAnswer(vx::IDYES);
    QVERIFY(rig.Run(32825));
    QVERIFY(!rig.System().m_listCharts.Contains(rig.chart));
    // Both charts were selected, and the question speaks of one. After the deletion the selection
    // must be empty all the same, so that no entry for the deleted chart stays behind.
    QCOMPARE(rig.System().m_listSelectedCharts.GetCount(), 0);
    QCOMPARE(rig.ui.Messages().last().text, QStringLiteral("Are you sure you want to delete this chart?"));
}

// The macro supplies a main function with an application object, which has to exist before
// initTestCase can make any widget. The generated moc file is included after it because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestElementCommands)
#include "tst_elementcommands.moc"
