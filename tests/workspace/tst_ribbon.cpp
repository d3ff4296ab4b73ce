// The ribbon as the user meets it: the description file, command states, the colour
// galleries, the contextual categories and the number edits.

#include "LifecycleRig.h"
#include "ScriptedUi.h"
#include "WorkspaceTesting.h"
#include "document/LiveRunControl.h"
#include "document/bvxlinkDoc.h"
#include "model/System.h"
#include "workspace/MainFrame.h"
#include "workspace/OutputWnd.h"
#include "workspace/RibbonBar.h"
#include "workspace/RibbonControls.h"
#include "workspace/SourcePane.h"
#include "workspace/bvxlinkView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// The greys of a picture's pixels, darkest first.
QList<int> RibbonSortedGreys(const QImage& picture)
{
    // Sorting lets callers read three facts from one list: the darkest grey at index 0, the
    // lightest at the end and the median at size / 2. An empty picture gives an empty list, for
    // which QList::value returns 0.
    QList<int> greys;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            greys << qGray(picture.pixel(x, y));
    std::sort(greys.begin(), greys.end());
    return greys;
}

// One expected row of the description. Each id may stand in the table just once: the test compares
// the table's size with the number of ids in the description, and a doubled row would hide an id
// that has no row.
struct NamedCommand
{
    int id;
    // UTF-8 text exactly as the description holds it, with its ampersands for mnemonics and a tab
    // before a shown shortcut. It is an empty string for a command without a label.
    const char* label;
};

// Every command the ribbon's categories and the frame's plain commands carry, with its label.
const NamedCommand kRibbonCommands[] = {
    {57607, "Print"}, {57608, "&Quick Print"}, {57609, "Print Pre&view"}, {57616, "Recent File 1"},
    {57617, "Recent File 2"}, {57618, "Recent File 3"}, {57619, "Recent File 4"}, {57665, "E&xit"}, {32906, "New"},
    {1081, "Open..."}, {1105, "Save"}, {32860, "Save As..."}, {32771, "Run"}, {33168, "Demo Mode"}, {1078, "Exit"},
    {1050, "Receive Sensor Data"}, {1051, "Send Sensor Data to Brenvix"}, {1052, "Send Command Data"},
    {32778, "Receive Brenvix Output"}, {32905, "Project Info"}, {33244, "Create Standalone Console"},
    {32797, "Online Help"}, {1160, "About Varnhold Vistrel"}, {32798, "About Varnhold Systems"},
    {32799, "Check for Updates"}, {32781, "New UDP Source"}, {33207, "New COM Source"}, {33208, "New CSV Source"},
    {32831, "Edit Data Source"}, {33211, "Delete Data Source"}, {33258, "Reset Source"},
    {32832, "Import Sensor Info"}, {33245, "Export Sensor Info"}, {33216, "Arrange Sources"}, {32826, "Add Sensor"},
    {32827, "Edit Sensor"}, {32829, "Delete Sensor"}, {32830, "Show Activity"}, {32822, "New UDP Target"},
    {32920, "Edit Data Target"}, {33205, "Delete Data Target"}, {33217, "Arrange Targets"},
    {32783, "Import Commands"}, {33110, "Add Command"}, {33112, "Edit Command"}, {32921, "Delete Command"},
    {32828, "Show Activity"}, {33107, "Font"}, {33108, "Font Size"}, {33068, "Bold"}, {33114, "Precision"},
    {33103, "Background"}, {32795, "Value Color"}, {32850, "Circle Gauge Background"},
    {32851, "Circle Gauge Border"}, {32852, "Circular Scale Type:"}, {32853, "Show Tick Values"},
    {33166, "Black Rect Back"}, {32787, "Show BVX ID"}, {1094, "Show Sensor ID"}, {32789, "Show Suffix"},
    {32786, "Show Title"}, {33104, "Show Outline"}, {33102, "Transparent"}, {33167, "Show Sensor Names"},
    {32881, "Snap Value Windows"}, {32791, "Disconnect Sensor Input"}, {32792, "Disconnect BVX Input"},
    {32856, "Precision"}, {32857, "Value Color"}, {33257, "Background"}, {32845, "Show Title"},
    {32837, "Show BVX Output ID"}, {32838, "Show BVX Output Name"}, {32839, "Cmd Name"}, {32840, "Cmd ID Int"},
    {32841, "Cmd ID Ext"}, {32842, "Cmd Data Index"}, {32843, "Target Port"}, {32846, "Test Command"},
    {32844, "Clear Command"}, {33051, ""}, {33052, ""}, {33053, ""}, {33054, ""}, {33055, ""}, {33056, ""},
    {33057, "Font"}, {33234, "Font Size"}, {33235, "Text Color"}, {33243, "Bold"}, {32812, "Fill Color"},
    {33221, "Border Color"}, {33096, "Border Width"}, {33223, "Auto-Gradient Fill"}, {33222, "Transparent"},
    {33236, "x"}, {33237, "y"}, {33239, "width"}, {33240, "height"}, {33241, "Maintain Aspect Ratio"},
    {33233, "Lock in Place"}, {33238, "% Size"}, {32800, ""}, {32801, ""}, {32803, ""}, {32802, ""}, {32804, ""},
    {32805, ""}, {32806, ""}, {32807, ""}, {32808, ""}, {32809, ""}, {32810, ""}, {32815, "Reset Chart Data"},
    {32813, "Background Color"}, {33198, "Plot Area Color"}, {33155, "Gridlines Color"}, {32834, "Show Gridlines X"},
    {32835, "Show Gridlines Y"}, {33199, "Duration:"}, {33156, "Title Font"}, {33158, "Font Size"},
    {32833, "Show Title"}, {1137, "Bold"}, {33164, "Title Text Color"}, {33157, "Legend Font"}, {33159, "Font Size"},
    {33160, "Show Legend"}, {33161, "Bold"}, {33165, "Legend Text Color"}, {33196, ""}, {33197, ""}, {33195, ""},
    {33188, "Scale Font"}, {33189, "Font Size"}, {33190, "Show Scale Labels"}, {33162, "Bold"},
    {33192, "Scale Text Color"}, {33191, "Precision"}, {32911, "Background"}, {32910, "Grid"}, {32913, "Grid Color"},
    {33154, "Grid Spacing"}, {32914, "Restore Defaults"}, {33120, "Center View"}, {1138, "Lock Controls in Place"},
    {32816, "Show Live Status Bar"}, {32817, "Show Sensor Components"}, {33246, "Show Control Components"},
    {33252, "Show Graphics Pane"}, {33253, "Show Custom Gauges Pane"}, {32819, "Show Data Sources Pane"},
    {32821, "Show Data Targets Pane"}, {32876, "Show System Tree Pane"}, {32858, ""}, {32859, ""}, {32869, ""},
    {32861, ""}, {32862, ""}, {32811, ""}, {32863, ""}, {32864, ""}, {32818, "Show"}, {32868, "Clear All Logs"},
    {32882, "Clear Design Log"}, {32866, "Clear Commands Log"}, {33173, "Clear Brenvix Log"},
    {215, "Office 2007 (&Blue Style)"}, {216, "Office 2007 (B&lack Style)"}, {217, "Office 2007 (&Silver Style)"},
    {218, "Office 2007 (&Aqua Style)"}, {219, "Win&dows 7"}, {57634, "&Copy"}, {57637, "&Paste"},
    {57643, "&Undo\tCtrl+Z"}, {57603, "&Save\tCtrl+S"}, {149, "Output"},
};

// The accelerators of the frame that reach the view.
const QPair<const char*, int> kAccelerators[] = {{"Ctrl+C", 57634},   {"Ctrl+Ins", 57634}, {"Ctrl+V", 57637},
                                                 {"Shift+Ins", 57637}, {"Ctrl+Z", 57643},   {"Alt+Backspace", 57643},
                                                 {"Ctrl+P", 57607},    {"Ctrl+N", 32906},   {"Ctrl+O", 1081},
                                                 {"Ctrl+S", 57603}};

// Reads the list as flat triples of red, green and blue, so {255, 255, 255, 248, 248, 255} gives
// two opaque colours. The length must be a multiple of three: otherwise the iterator steps over
// end() and reads past the list.
QList<QRgb> Ramp(std::initializer_list<int> rgb)
{
    QList<QRgb> out;
    for (auto it = rgb.begin(); it != rgb.end(); it += 3)
        out << qRgb(it[0], it[1], it[2]);
    return out;
}

CRibbonColorButton* ColourButton(CMainFrame& frame, int id)
{
    return frame.RibbonBar()->FindByIDAs<CRibbonColorButton>(id);
}

} // namespace

// Qt Test runs the slots in the order they are declared; a slot whose name ends in _data fills the
// rows for the test of the same name. Tests that need a window build their own frame or rig, so
// handlers added to one registry do not reach the next test.
class TestRibbon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // the description lives in the library's resources
    void initTestCase() { Q_INIT_RESOURCE(resources); }
    // Qt Test calls this before each test and before each data row. Looks write "ApplicationLook"
    // to the settings, and looksAreStored needs that key to be absent when its frame starts,
    // whatever ran earlier.
    void init() { QSettings().clear(); }
    void descriptionNamesEveryCommandOnce();
    void elementsWithoutAHandlerAreDisabled();
    void everyAcceleratorIsBound();
    void acceleratorsFollowTheProjectInEveryCategory();
    void recentEntriesShowFileNames();
    void categoriesInOrder();
    void colourRampsAndGroups_data();
    void colourRampsAndGroups();
    void showContextCategory();
    void numberEditReadsLikeTheCLibrary_data();
    void numberEditReadsLikeTheCLibrary();
    void spinButtonsKeepTheRange();
    void runExitAndDemoInDesignAndLiveMode();
    void statusPaneFollowsTheLiveSystem();
    void sendCommandDataFollowsRunAndStop();
    void paneTogglesAndTheirFlags();
    void logClearCommands();
    void looksAreStored();
    void ribbonTextStaysDarkInEveryLook();
    void ribbonControlsFollowEachLookAtOnce();
    void disabledButtonsLookDisabledInEveryLook();
    void ribbonFaceFollowsTheLook_data();
    void ribbonFaceFollowsTheLook();
    void everyCategoryFitsASmallScreen();
    void panelHitTests();
    void contextMenusRouteLikeTheRibbon();
};

// Checks the description against the table in both directions. Each row must be found once with
// its label and an existing icon; the equal sizes then show that the description has no id the
// table lacks.
void TestRibbon::descriptionNamesEveryCommandOnce()
{
    CRibbonDescription description;
    QString error;
    QVERIFY2(description.Load(QStringLiteral(":/vistrel/ribbon.json"), &error), qPrintable(error));
    // A command shown in a second place must appear in this list a single time, as the count below
    // demands exactly one. The repeated places are counted apart at the end.
    const QList<int> ids = description.CommandIds();
    for (const NamedCommand& c : kRibbonCommands) {
        QCOMPARE(ids.count(c.id), 1);
        const RibbonElement* e = description.FindDefinition(c.id);
        // A command placed in a category takes its label from its element. One without an element
        // is looked up among the plain commands, and an id found in neither place yields an empty
        // label.
        const QString label = e ? e->m_strLabel : [&] {
            for (const RibbonCommand& command : description.m_commands)
                if (command.m_nID == c.id)
                    return command.m_strLabel;
            return QString();
        }();
        QCOMPARE(label, QString::fromUtf8(c.label));
        if (e)
            QVERIFY2(QFile::exists(QStringLiteral(":/vistrel/") + e->m_strIcon), qPrintable(e->m_strIcon));
    }
    // With every row already found once, equal sizes leave no room for an extra id. A command
    // added to ribbon.json therefore needs its row in the table as well.
    QCOMPARE(ids.size(), int(std::size(kRibbonCommands)));
    // a second place names its id and may carry its own label
    int repeats = 0;
    for (const RibbonCategory& c : description.m_categories)
        for (const RibbonPanel& p : c.m_panels)
            for (const RibbonElement& e : p.m_elements)
                if (e.m_bRepeat) {
                    ++repeats;
                    // A repeated element carries just a reference, so the element it refers to
                    // must exist under the same id.
                    QVERIFY(description.FindDefinition(e.m_nID));
                }
    QCOMPARE(repeats, 9);   // "Pause Commands", the File panel on "File", "Help and About" on "Help"
}

// Walks the ribbon of a bare frame, where some commands have no handler, then registers handlers
// for one of them to see how availability and precedence follow the registry.
void TestRibbon::elementsWithoutAHandlerAreDisabled()
{
    CMainFrame frame;
    CMyRibbonBar* ribbon = frame.RibbonBar();
    ribbon->UpdateStates(frame.Commands(), true);
    int disabled = 0;
    for (int id : ribbon->CommandIds()) {
        const bool handled = frame.Commands().HasHandler(id);
        if (!handled) {
            QVERIFY2(!ribbon->Action(id)->isEnabled(), qPrintable(QString::number(id)));
            // A command can have several widgets, and a widget may be unusable through its own
            // state, its parent's or that of an ancestor below the ribbon. Any one of the three is
            // accepted.
            for (QWidget* place : ribbon->Elements(id))
                QVERIFY(!place->isEnabled() || !place->parentWidget()->isEnabled() || !place->isEnabledTo(ribbon));
            ++disabled;
        }
    }
    // Without this the loop would also pass on a frame where every command had a handler, having
    // checked nothing.
    QVERIFY(disabled > 0);
    // a command of a handler that arrives later becomes available at once
    QVERIFY(!ribbon->Action(32815)->isEnabled());
    int resets = 0;
    // No update pass is called between adding the handler and the next check, so the registration
    // itself must enable the action.
    frame.Commands().Add(CCommandRegistry::View, 32815, [&resets] { ++resets; });
    QVERIFY(ribbon->Action(32815)->isEnabled());
    ribbon->FindByIDAs<QToolButton>(32815)->click();
    QCOMPARE(resets, 1);
    // the view's handler wins over the frame's
    int frameClears = 0;
    frame.Commands().Add(CCommandRegistry::Frame, 32815, [&frameClears] { ++frameClears; });
    // Both handlers are now registered for 32815. One Execute must take resets from 1 to 2 and
    // leave frameClears at 0, although the frame's handler was added last.
    frame.Commands().Execute(32815);
    QCOMPARE(resets, 2);
    QCOMPARE(frameClears, 0);
}

// Compares by containment, since one action can carry several keys: Ctrl+C and Ctrl+Ins both
// belong to 57634.
void TestRibbon::everyAcceleratorIsBound()
{
    CMainFrame frame;
    for (const auto& [keys, id] : kAccelerators) {
        QAction* action = frame.RibbonBar()->Action(id);
        QVERIFY2(action, keys);
        // PortableText reads the key names in their fixed English form, so "Ctrl+Ins" parses alike
        // under any system language.
        QVERIFY2(action->shortcuts().contains(QKeySequence(QString::fromLatin1(keys), QKeySequence::PortableText)),
                 keys);
        // Window context lets the key work from any widget of the active window, such as the
        // canvas, and not just while the ribbon has the focus.
        QCOMPARE(action->shortcutContext(), Qt::WindowShortcut);
        // A QAction's shortcut is live only once the action has been added to a widget, so setting
        // the key sequence alone would not be enough.
        QVERIFY(action->associatedObjects().contains(frame.RibbonBar()));
    }
}

// Ctrl+S did nothing after a change made while a chart's options showed: the update
// pass looked only at the shown category's elements, so the key's action kept the
// state it had when the project was unchanged.
void TestRibbon::acceleratorsFollowTheProjectInEveryCategory()
{
    WorkspaceRig w;
    QAction* save = w.frame.RibbonBar()->Action(57603);   // Ctrl+S
    QVERIFY(save);
    w.frame.UpdateCommandStates();
    QVERIFY(!save->isEnabled());
    w.frame.ShowContextCategory(6);
    QCOMPARE(w.frame.RibbonBar()->ActiveCategory(), 6);
    w.doc.SetModifiedFlag(true);
    w.frame.UpdateCommandStates();
    QVERIFY(save->isEnabled());
    // The way back matters too: an action that was enabled once and then left alone would pass the
    // check above.
    w.doc.SetModifiedFlag(false);
    w.frame.UpdateCommandStates();
    QVERIFY(!save->isEnabled());
}

// The File tab's recent entries read "Recent File 1" whatever file they open.
void TestRibbon::recentEntriesShowFileNames()
{
    // The text is an ampersand and the position counted from one, then the file name without its
    // folder: "/tmp/a/first.bvxl" at index 0 becomes "&1 first.bvxl", where the digit is the
    // mnemonic.
    CMainFrame frame;
    frame.SetRecentFiles({QStringLiteral("/tmp/a/first.bvxl"), QStringLiteral("/tmp/b/second.bvxl")});
    auto* first = frame.RibbonBar()->FindByIDAs<QToolButton>(57616);
    auto* second = frame.RibbonBar()->FindByIDAs<QToolButton>(57617);
    QVERIFY(first && second);
    QCOMPARE(first->text(), QStringLiteral("&1 first.bvxl"));
    QCOMPARE(second->text(), QStringLiteral("&2 second.bvxl"));
    // The same button is read again with no update pass between, so setting the list must replace
    // the text at once.
    frame.SetRecentFiles({QStringLiteral("/tmp/c/third.bvxl")});
    QCOMPARE(first->text(), QStringLiteral("&1 third.bvxl"));
}

void TestRibbon::categoriesInOrder()
{
    // Other tests use these positions as bare numbers: 1 for Home, 2 for the sources and targets,
    // 5 for Graphics, 6 for Chart Options and 7 for View. Moving a category means changing those
    // numbers as well.
    CMainFrame frame;
    const QStringList expected = {"File",    "Home",          "Data Sources and Command Targets",
                                  "Sensor Data Windows", "Command Windows", "Graphics",
                                  "Chart Options", "View",    "Help"};
    QCOMPARE(frame.RibbonBar()->CategoryCount(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(frame.RibbonBar()->CategoryName(i), expected[i]);
        // A new frame shows the contextual categories too; "Graphics" gets hidden later by
        // ShowContextCategory(-1).
        QVERIFY(frame.RibbonBar()->IsCategoryVisible(i));
    }
    QCOMPARE(frame.RibbonBar()->ActiveCategory(), 1);
}

void TestRibbon::colourRampsAndGroups_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // Tells whether the palette ends with the entry for other colours. Among these rows it is
    // false for the view background alone.
    QTest::addColumn<bool>("more");
    QTest::newRow("view background") << 32911 << "Gray Background" << "Color Background" << false;
    QTest::newRow("chart background") << 32813 << "Gray Background" << "Color Background" << true;
    // True on a new frame. Showing the Graphics category rebuilds this button without the entry,
    // which showContextCategory checks.
    QTest::newRow("graphic fill") << 32812 << "Gray Background" << "Color Background" << true;
    QTest::newRow("graphic border") << 33221 << "Gray Background" << "Color Background" << true;
    QTest::newRow("graphic text") << 33235 << "Gray Background" << "Color Background" << true;
    QTest::newRow("plot area") << 33198 << "Gray Background" << "Color Background" << true;
    QTest::newRow("scale labels") << 33192 << "Gray Labels" << "Color Labels" << true;
    QTest::newRow("gridlines") << 33155 << "Gray Gridlines" << "Color Gridlines" << true;
    QTest::newRow("title") << 33164 << "Gray Title" << "Color Title" << true;
    QTest::newRow("legend") << 33165 << "Gray Legend Text" << "Color Legend Text" << true;
    QTest::newRow("value text") << 32795 << "Gray Value Text" << "Color Value Text" << true;
    QTest::newRow("output value text") << 32857 << "Gray Background" << "Color Background" << true;
    QTest::newRow("value background") << 33103 << "Gray Background" << "Color Background" << true;
}

// Runs once per button. It first pins the frame's five ramps to literal colours, then checks that
// the button offers them in the order grey, green, blue, yellow, red, and last looks at the menu
// built from them.
void TestRibbon::colourRampsAndGroups()
{
    QFETCH(int, id);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, more);
    CMainFrame frame;
    const QList<QRgb> gray = Ramp({255, 255, 255, 248, 248, 255, 248, 248, 248, 244, 244, 244, 240, 240, 240, 234,
                                   234, 234, 228, 228, 228, 210, 210, 210, 192, 192, 192, 164, 164, 164, 119, 136,
                                   153, 128, 128, 128, 92,  92,  92,  47,  79,  79,  48,  48,  48,  0,   0,   0});
    const QList<QRgb> green = Ramp({204, 255, 229, 153, 255, 204, 102, 255, 178, 51, 255, 153, 0, 255, 128, 0, 204,
                                    102, 0, 153, 76, 0, 102, 51});
    const QList<QRgb> blue = Ramp({204, 229, 255, 153, 204, 255, 102, 178, 255, 51, 153, 255, 0, 128, 255, 0, 102,
                                   204, 0, 76, 153, 0, 51, 102});
    const QList<QRgb> yellow = Ramp({255, 255, 204, 255, 255, 153, 255, 255, 102, 255, 255, 51, 255, 255, 0, 204,
                                     204, 0, 153, 153, 0, 102, 102, 0});
    const QList<QRgb> red = Ramp({255, 204, 204, 255, 153, 153, 255, 102, 102, 255, 51, 51, 255, 0, 0, 204, 0, 0,
                                  153, 0, 0, 102, 0, 0});
    QCOMPARE(frame.ColorRamp(CMainFrame::GrayRamp), gray);
    QCOMPARE(frame.ColorRamp(CMainFrame::GreenRamp), green);
    QCOMPARE(frame.ColorRamp(CMainFrame::BlueRamp), blue);
    QCOMPARE(frame.ColorRamp(CMainFrame::YellowRamp), yellow);
    QCOMPARE(frame.ColorRamp(CMainFrame::RedRamp), red);

    CRibbonColorButton* button = ColourButton(frame, id);
    QVERIFY(button);
    const auto& groups = button->Groups();
    QCOMPARE(groups.size(), 5);
    QCOMPARE(groups[0].m_strLabel, first);
    QCOMPARE(groups[0].m_colors, gray);
    QCOMPARE(groups[1].m_strLabel, second);
    QCOMPARE(groups[1].m_colors, green);
    // The last three groups continue the coloured block under the second heading, so the blue one
    // has an empty label.
    QCOMPARE(groups[2].m_strLabel, QString());
    QCOMPARE(groups[2].m_colors, blue);
    QCOMPARE(groups[3].m_colors, yellow);
    QCOMPARE(groups[4].m_colors, red);
    // The grey ramp has 16 colours and each of the other four has 8, so the sum is 16 + 4 * 8 =
    // 48.
    QCOMPARE(button->ColorCount(), 48);
    QCOMPARE(button->HasOtherButton(), more);
    if (more)
        QCOMPARE(button->OtherButtonLabel(), QString("&More Colors..."));
    QVERIFY(!button->IsAutomaticShown());
    QVERIFY(!button->HasDefaultCommand());
    // the palette as the user opens it: two labelled groups, the entry for other colours
    QMenu* palette = button->Palette();
    QStringList labels;
    // The headings are found by object name, so a group with an empty label must not create a
    // label widget of that name; five labels would otherwise come back in place of two.
    for (QLabel* label : palette->findChildren<QLabel*>(QStringLiteral("colorGroupLabel")))
        labels << label->text();
    QCOMPARE(labels, QStringList({first, second}));
    QStringList entries;
    // Actions without text are skipped, so what remains are the entries a user can read.
    for (QAction* a : palette->actions())
        if (!a->text().isEmpty())
            entries << a->text();
    QCOMPARE(entries, more ? QStringList({"&More Colors..."}) : QStringList());
}

void TestRibbon::showContextCategory()
{
    CMainFrame frame;
    CMyRibbonBar* ribbon = frame.RibbonBar();
    // -1 stands for no context: "Graphics" disappears, "Chart Options" stays visible and Home
    // remains the active category.
    frame.ShowContextCategory(-1);
    QVERIFY(!ribbon->IsCategoryVisible(5));
    QVERIFY(ribbon->IsCategoryVisible(6));
    QCOMPARE(ribbon->ActiveCategory(), 1);

    frame.ShowContextCategory(6);
    QCOMPARE(ribbon->ActiveCategory(), 6);
    frame.ShowContextCategory(42);   // no such category: nothing changes
    QCOMPARE(ribbon->ActiveCategory(), 6);

    // The button already has its five groups from the frame's start, and each round adds them
    // anew. If the old ones were kept, the count would read 10 after the first round and 15 after
    // the second.
    for (int round = 0; round < 2; ++round) {
        frame.ShowContextCategory(5);
        QVERIFY(ribbon->IsCategoryVisible(5));
        QCOMPARE(ribbon->ActiveCategory(), 5);
        QCOMPARE(ribbon->CategoryName(5), QString("Graphics"));
        CRibbonColorButton* fill = ColourButton(frame, 32812);
        QCOMPARE(fill->text(), QString("Fill Color"));
        QCOMPARE(fill->Groups().size(), 5);   // removed before they are added again
        QCOMPARE(fill->Groups()[0].m_strLabel, QString("Gray Background"));
        QCOMPARE(fill->Groups()[0].m_colors, frame.ColorRamp(CMainFrame::GrayRamp));
        QCOMPARE(fill->Groups()[1].m_strLabel, QString("Color Background"));
        QCOMPARE(fill->Groups()[1].m_colors, frame.ColorRamp(CMainFrame::GreenRamp));
        QCOMPARE(fill->Groups()[2].m_colors, frame.ColorRamp(CMainFrame::BlueRamp));
        QCOMPARE(fill->Groups()[4].m_colors, frame.ColorRamp(CMainFrame::RedRamp));
        // The frame starts with this entry on the fill button, so its absence here comes from
        // showing the category.
        QVERIFY(!fill->HasOtherButton());
        QVERIFY(!fill->IsAutomaticShown());
    }
    // the other buttons keep their entry for other colours
    QVERIFY(ColourButton(frame, 33221)->HasOtherButton());
}

// The rows follow C's integer parsing: skip blanks, take one optional sign, read digits and stop
// at the first character that is none. Without a digit the result is 0.
void TestRibbon::numberEditReadsLikeTheCLibrary_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("removeCommas");
    QTest::addColumn<int>("value");
    QTest::newRow("digits") << "42" << false << 42;
    QTest::newRow("leading blanks") << "  \t17" << false << 17;
    QTest::newRow("plus sign") << "+8" << false << 8;
    QTest::newRow("minus sign") << "-30" << false << -30;
    QTest::newRow("stops at a letter") << "12abc" << false << 12;
    QTest::newRow("stops at a point") << "3.9" << false << 3;
    QTest::newRow("no digit") << "abc" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
    QTest::newRow("blank inside") << "1 2" << false << 1;
    QTest::newRow("comma ends it") << "1,200" << false << 1;
    // With removeCommas set, "1,200" becomes "1200" before it is read and gives 1200. The row
    // above shows the same text stopping at the comma with 1.
    QTest::newRow("width edit drops commas") << "1,200" << true << 1200;
    // Larger than an int can hold, so the result is clamped to INT_MAX and does not wrap round;
    // the next row does the same at INT_MIN.
    QTest::newRow("past the int range") << "99999999999" << false << INT_MAX;
    QTest::newRow("below the int range") << "-99999999999" << false << INT_MIN;
}

void TestRibbon::numberEditReadsLikeTheCLibrary()
{
    QFETCH(QString, text);
    QFETCH(bool, removeCommas);
    QFETCH(int, value);
    QCOMPARE(CRibbonNumberEdit::ReadInteger(text, removeCommas), value);
}

// Uses the precision edit, which starts at 2 and ranges from 0 to 5, to step past both ends and
// then to run its command from the keyboard.
void TestRibbon::spinButtonsKeepTheRange()
{
    CMainFrame frame;
    auto* precision = frame.RibbonBar()->FindByIDAs<CRibbonNumberEdit>(33114);
    QVERIFY(precision);
    QCOMPARE(precision->GetEditText(), QString("2"));
    QCOMPARE(precision->Min(), 0);
    QCOMPARE(precision->Max(), 5);
    precision->SetEditText("5");
    // 5 + 1 would leave the range, so the text must stay at the maximum.
    precision->Spin(1);
    QCOMPARE(precision->GetEditText(), QString("5"));
    // Text that holds no number, followed by a step down, must end at the minimum: neither "x" nor
    // "-1" may remain in the edit.
    precision->SetEditText("x");
    precision->Spin(-1);
    QCOMPARE(precision->GetEditText(), QString("0"));
    auto* grid = frame.RibbonBar()->FindByIDAs<CRibbonNumberEdit>(33154);
    QCOMPARE(grid->GetEditText(), QString("16"));
    // Enter runs the edit's command
    int applied = 0;
    frame.Commands().Add(CCommandRegistry::View, 33114, [&applied] { ++applied; });
    // The key goes to the inner line edit, as that is the widget with the focus while the user
    // types.
    QTest::keyClick(precision->Edit(), Qt::Key_Return);
    QCOMPARE(applied, 1);
}

void TestRibbon::runExitAndDemoInDesignAndLiveMode()
{
    // Declared outside the frame's block so that it outlives the frame, whose core holds a plain
    // pointer to it.
    CSystem system;
    {
        CMainFrame frame;
        frame.Core().m_pSystem = &system;
        CMyRibbonBar* ribbon = frame.RibbonBar();
        QAction* run = ribbon->Action(CLiveRunControl::ID_BUTTON_STARTSIM);
        QAction* exit = ribbon->Action(CLiveRunControl::ID_BUTTON_EXITLIVELINK);
        QAction* demo = ribbon->Action(CLiveRunControl::ID_BUTTON_DEMOMODE);
        // Design mode comes first. The second round enters live mode by clicking Run, so both
        // rounds use one frame and the demo state must be off again when the first one ends.
        for (bool live : {false, true}) {
            if (live)
                ribbon->FindByIDAs<QToolButton>(CLiveRunControl::ID_BUTTON_STARTSIM)->click();
            QCOMPARE(frame.View()->IsLive(), live);
            frame.UpdateCommandStates();
            QVERIFY(run->isEnabled());
            QVERIFY(exit->isEnabled());
            QVERIFY(demo->isEnabled());
            QVERIFY(!demo->isChecked());
            // A click on the button must reach the system's flag, the action and the button's own
            // check mark. The trigger that follows goes through the action and switches demo mode
            // off for the next round.
            ribbon->FindByIDAs<QToolButton>(CLiveRunControl::ID_BUTTON_DEMOMODE)->click();
            QVERIFY(system.m_bDemoMode);
            QVERIFY(demo->isChecked());
            QVERIFY(ribbon->FindByIDAs<QToolButton>(CLiveRunControl::ID_BUTTON_DEMOMODE)->isChecked());
            demo->trigger();
            QVERIFY(!demo->isChecked());
        }
        // The sender is stopped while the frame still exists. Then the core's pointer is cleared,
        // so that the frame's destruction at the end of the block cannot reach the system through
        // it.
        system.StopSimulationSender();
        frame.Core().m_pSystem = nullptr;
    }
}

void TestRibbon::statusPaneFollowsTheLiveSystem()
{
    ScriptedUi ui;
    CMainFrame frame;
    {
        // The inner block destroys the document before the frame whose core and view it uses. The
        // document is closed and taken from the frame just before that, so the frame keeps no
        // dangling pointer.
        CbvxlinkDoc doc(frame.Core());
        doc.SetView(frame.View(), frame.View());
        frame.SetDocument(&doc);
        doc.OnNewDocument();
        frame.UpdateCommandStates();
        QCOMPARE(frame.StatusPane(120)->text(), QString("System is NOT live"));
        // The second pane must show the very path the document holds, so the expected text is
        // built from m_strWorkingDir and works on any machine.
        QCOMPARE(frame.StatusPane(121)->text(), QString("Working Dir: %1").arg(doc.m_strWorkingDir));
        frame.Commands().Execute(CLiveRunControl::ID_BUTTON_STARTSIM);   // the pass runs after the command
        QCOMPARE(frame.StatusPane(120)->text(), QString("System is live"));
        // The command is a toggle: the first run starts the live system and the second one stops
        // it.
        frame.Commands().Execute(CLiveRunControl::ID_BUTTON_STARTSIM);
        QCOMPARE(frame.StatusPane(120)->text(), QString("System is NOT live"));
        doc.OnCloseDocument();
        frame.SetDocument(nullptr);
    }
}

// "Run" and then "Run" again (stop) pause the shown target's sender, as a stopped
// system sends no commands: "Send Command Data" then reads unchecked, and checking
// it sends again while the system stays stopped.
void TestRibbon::sendCommandDataFollowsRunAndStop()
{
    WorkspaceRig w;
    UdpTargetSettings settings;
    // A port that is free at the moment keeps the target from clashing with other programs or with
    // tests running side by side.
    settings.port = LifecycleRig::FreeUdpPort();
    CDataTargetVL* target = w.frame.Core().AddUDPTarget(settings);
    QVERIFY(target);
    QCOMPARE(w.frame.Core().ShownTarget(), target);
    // The same thread object is watched through the whole test, so running and paused must be
    // states of one sender and not the result of ending it and starting another.
    const CMyThread* sender = target->Target()->m_sender.GetThread();
    QVERIFY(sender);
    CMyRibbonBar* ribbon = w.frame.RibbonBar();
    auto* box = ribbon->FindByIDAs<QCheckBox>(CLiveRunControl::IDC_CHECK_SENDCOMMANDS);
    auto* run = ribbon->FindByIDAs<QToolButton>(CLiveRunControl::ID_BUTTON_STARTSIM);
    QVERIFY(box && run);
    // The check box is brought up to date by the update pass, so the pass runs before each
    // reading. The result is false for a disabled box as well as for an unchecked one.
    const auto shownChecked = [&] {
        w.frame.UpdateCommandStates();
        return box->isEnabled() && box->isChecked();
    };
    QVERIFY(sender->IsRunning());
    QVERIFY(shownChecked());
    run->click();
    QVERIFY(w.frame.View()->IsLive());
    QVERIFY(sender->IsRunning());
    QVERIFY(shownChecked());
    run->click();
    QVERIFY(!w.frame.View()->IsLive());
    QVERIFY(sender->IsPaused());
    QVERIFY(!shownChecked());
    // Checking the box resumes the paused sender, yet the view must not go live: sending and live
    // mode are separate states once the system has stopped.
    box->click();
    QVERIFY(!w.frame.View()->IsLive());
    QVERIFY(sender->IsRunning());
    QVERIFY(shownChecked());
}

// Runs each pane's command twice, from shown to hidden and back, and compares the stored flag with
// the widget each time. The last part goes the other way, from the widget to the flag.
void TestRibbon::paneTogglesAndTheirFlags()
{
    CMainFrame frame;
    const QList<QPair<int, QString>> panes = {
        {32817, "Sensor Components"},    {33246, "Command Components"},  {33252, "Graphics Components"},
        {33253, "My Gauges and Charts"}, {32819, "Selected Data Source"}, {32821, "Selected Data Target"},
        {32876, "System Tree View"},     {32818, "Output"}};
    for (const auto& [id, title] : panes) {
        QDockWidget* pane = frame.Pane(id);
        QVERIFY(pane);
        QCOMPARE(pane->windowTitle(), title);
        QVERIFY(frame.PaneFlag(id));
        QAction* toggle = frame.RibbonBar()->Action(id);
        frame.UpdateCommandStates();
        QVERIFY(toggle->isChecked() || frame.RibbonBar()->ActiveCategory() != 7);
        frame.Commands().Execute(id);
        QVERIFY(!frame.PaneFlag(id));
        QVERIFY(pane->isHidden());
        frame.Commands().Execute(id);
        QVERIFY(frame.PaneFlag(id));
        QVERIFY(!pane->isHidden());
        // The output pane holds the logs and is left out of the empty-state check.
        if (id != 32818) {
            // never a blank grey area: the pane says what it will show
            auto* empty = pane->findChild<QLabel*>(QStringLiteral("emptyState"));
            QVERIFY(empty);
            QVERIFY(!empty->text().isEmpty());
        }
    }
    QCOMPARE(frame.Pane(32819)->findChild<QLabel*>(QStringLiteral("emptyState"))->text(),
             QString("No source selected"));
    // the flag follows a pane the user closed on its own
    frame.RibbonBar()->SetActiveCategory(7);
    // Hiding the widget directly goes round the command, as closing a pane by its own button does.
    // The flag and the check box catch up in the next update pass.
    frame.Pane(32876)->hide();
    frame.UpdateCommandStates();
    QVERIFY(!frame.PaneFlag(32876));
    QVERIFY(!frame.RibbonBar()->FindByIDAs<QCheckBox>(32876)->isChecked());
}

// Tab 1 is the design log, 2 the commands log and 3 the Brenvix log. Each clear command runs while
// another tab still has text, which shows that it empties its own tab alone.
void TestRibbon::logClearCommands()
{
    CMainFrame frame;
    COutputWnd* log = frame.OutputPane();
    for (int tab = 1; tab <= 3; ++tab)
        frame.WriteOutput(tab, QStringLiteral("line"));
    frame.Commands().Execute(32866);
    QCOMPARE(log->List(2)->count(), 0);
    QVERIFY(log->List(1)->count() > 0);
    frame.Commands().Execute(32882);
    QCOMPARE(log->List(1)->count(), 0);
    // Two entries are expected although the loop wrote one line to this tab; the exact count shows
    // that the two clears before it left the tab untouched.
    QCOMPARE(log->List(3)->count(), 2);
    frame.Commands().Execute(33173);
    QCOMPARE(log->List(3)->count(), 0);
    // Tab 1 gets text again, so "Clear All Logs" meets one filled list and two empty ones.
    frame.WriteOutput(1, QStringLiteral("again"));
    frame.Commands().Execute(32868);
    for (int tab = 1; tab <= 3; ++tab)
        QCOMPARE(log->List(tab)->count(), 0);
}

// Follows a look from the command to the ribbon, the settings and the check marks. A new frame has
// look 218 and stores nothing until a look is chosen.
void TestRibbon::looksAreStored()
{
    CMainFrame frame;
    QCOMPARE(frame.ApplicationLook(), 218);
    QVERIFY(!frame.RibbonBar()->IsWindows7Look());
    QVERIFY(!QSettings().contains(QStringLiteral("ApplicationLook")));   // not read back or written at start
    frame.Commands().Execute(219);
    QVERIFY(frame.RibbonBar()->IsWindows7Look());
    QCOMPARE(QSettings().value(QStringLiteral("ApplicationLook")).toInt(), 219);
    frame.Commands().Execute(218);
    QVERIFY(!frame.RibbonBar()->IsWindows7Look());
    QCOMPARE(QSettings().value(QStringLiteral("ApplicationLook")).toInt(), 218);
    // The look's check marks are read with "View" active and after an update pass. The looks
    // exclude one another, so 218 must be checked and 219 must not.
    frame.RibbonBar()->SetActiveCategory(7);
    frame.UpdateCommandStates();
    QVERIFY(frame.RibbonBar()->Action(218)->isChecked());
    QVERIFY(!frame.RibbonBar()->Action(219)->isChecked());
}

// The Black look's light text on the ribbon's light face was unreadable, and back
// in the Blue look the ribbon kept it until a restart.
void TestRibbon::ribbonTextStaysDarkInEveryLook()
{
    CMainFrame frame;
    frame.resize(1200, 800);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // the contrast of the button's label row (below its icon) on the ribbon's face,
    // whatever the glyphs: its darkest pixel against its lightest
    const auto labelContrast = [&frame] {
        auto* button = frame.RibbonBar()->FindByIDAs<QToolButton>(32906);   // "New"
        // the ribbon as drawn, with its own face behind the button
        const QRect place(button->mapTo(frame.RibbonBar(), QPoint(0, 0)), button->size());
        const QImage picture = frame.RibbonBar()->grab(place).toImage();
        int darkest = 255, lightest = 0;
        // Starts at half the button's height, so the icon above cannot add its own dark and light
        // pixels to the result.
        for (int y = picture.height() / 2; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                darkest = qMin(darkest, qGray(picture.pixel(x, y)));
                lightest = qMax(lightest, qGray(picture.pixel(x, y)));
            }
        // Dark text of grey 40 on a face of 230 gives 190, while text close to its ground gives a
        // value near 0. The limit of 80 below lies between such cases.
        return lightest - darkest;
    };
    // Black is followed once by Blue and once by Aqua, so the change back from dark to light is
    // covered as well as the dark look itself.
    for (int look : {216, 215, 216, 218}) {
        frame.Commands().Execute(look);
        QTest::qWait(50);   // the palette change reaches the widgets through posted events
        QVERIFY2(labelContrast() > 80, qPrintable(QStringLiteral("look %1").arg(look)));
    }
}

// Each look restyled the ribbon with the palette of the look before it: back in the
// Blue look from the Black one, its check boxes and number edits stayed black.
void TestRibbon::ribbonControlsFollowEachLookAtOnce()
{
    CMainFrame frame;
    frame.resize(1200, 800);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    CMyRibbonBar* ribbon = frame.RibbonBar();
    // the median grey of a control's inner area as the ribbon draws it (its frame left
    // out): the fill, whatever mark or text lies on it
    const auto innerGrey = [ribbon](QWidget* control, QRect inner) {
        // The rectangle arrives in the control's own coordinates, but the grab is made from the
        // ribbon, so its corner is moved there. It is passed by value, which leaves the caller's
        // rectangle alone.
        inner.moveTopLeft(control->mapTo(ribbon, inner.topLeft()));
        const QList<int> greys = RibbonSortedGreys(ribbon->grab(inner.adjusted(2, 2, -2, -2)).toImage());
        // The median stays on the fill as long as a tick or digits cover less than half of the
        // area. Of 81 pixels with 30 dark ones, index 40 still falls on the light fill.
        return greys.value(greys.size() / 2);
    };
    auto* box = ribbon->FindByIDAs<QCheckBox>(1050);   // "Receive Sensor Data", Home
    auto* spacing = ribbon->FindByIDAs<CRibbonNumberEdit>(33154);   // "Grid Spacing", View
    QVERIFY(box && spacing);
    QStyleOptionButton option;
    // The style works out the indicator's place from the option's rectangle, so the option must
    // first take over the box's geometry and state.
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    // Finds a category by one of its commands, so this test does not depend on the order of the
    // tabs. It returns -1 when no category has the id, which the check below rejects.
    const auto categoryOf = [ribbon](int id) {
        for (int i = 0; i < ribbon->CategoryCount(); ++i)
            if (ribbon->CategoryIds(i).contains(id))
                return i;
        return -1;
    };
    const int home = categoryOf(1050);
    const int view = categoryOf(33154);
    QVERIFY(home >= 0 && view >= 0);
    // whatever the ribbon's face, its boxes and edits stay light
    for (int look : {216, 215, 217, 216, 218, 219, 216, 215}) {
        frame.Commands().Execute(look);
        QTest::qWait(50);   // the palette change reaches the widgets through posted events
        // A control on a page that is not showing cannot be read from a picture of the ribbon, so
        // its category is made active before each measurement.
        ribbon->SetActiveCategory(home);
        QVERIFY2(innerGrey(box, indicator) > 200, qPrintable(QStringLiteral("box, look %1").arg(look)));
        ribbon->SetActiveCategory(view);
        QVERIFY2(innerGrey(spacing->Edit(), spacing->Edit()->rect()) > 200,
                 qPrintable(QStringLiteral("edit, look %1").arg(look)));
    }
}

// The tinted looks gave disabled controls the same ink as enabled ones: "Pause
// Incoming" without a source looked as usable as "New" beside it.
void TestRibbon::disabledButtonsLookDisabledInEveryLook()
{
    WorkspaceRig rig;
    CMainFrame& frame = rig.frame;
    frame.resize(1200, 800);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // how far the button's ink lies from its face: the face is the median grey of its
    // inner area, the ink the grey farthest from it
    const auto inkContrast = [](QWidget* button) {
        const QList<int> greys = RibbonSortedGreys(button->grab(button->rect().adjusted(3, 3, -3, -3)).toImage());
        const int face = greys.value(greys.size() / 2);
        // Takes the larger distance, so it works for dark ink on a light face and for light ink on
        // a dark one. With a face of 230, a darkest grey of 40 and a lightest of 240, the result
        // is max(190, 10) = 190.
        return qMax(face - greys.value(0), greys.value(greys.size() - 1) - face);
    };
    auto* pane = frame.findChild<CPaneUDPSource*>();
    QVERIFY(pane);
    // Both buttons are found by object name in the same pane, so they share its style and differ
    // in their enabled state.
    auto* enabled = pane->findChild<QPushButton*>(QStringLiteral("c1055"));    // "New"
    auto* disabled = pane->findChild<QPushButton*>(QStringLiteral("c1032"));   // "Pause Incoming", no source
    QVERIFY(enabled && disabled);
    for (int look : {215, 216, 217, 218, 219}) {
        frame.Commands().Execute(look);
        QTest::qWait(300);   // the pane's idle update and the palette change are posted
        // Checked anew for each look: if an update had enabled the second button, the comparison
        // below would say nothing about disabled ink.
        QVERIFY(enabled->isEnabled() && !disabled->isEnabled());
        const int usable = inkContrast(enabled);
        const int unusable = inkContrast(disabled);
        // Integer form of "less than three quarters": with 160 for the enabled button, the
        // disabled one must stay below 120.
        QVERIFY2(unusable * 4 < usable * 3, qPrintable(QStringLiteral("look %1: enabled %2, disabled %3")
                                                           .arg(look).arg(usable).arg(unusable)));
    }
}

void TestRibbon::ribbonFaceFollowsTheLook_data()
{
    // The look applied first, so that the tested one is reached by a change. It is chosen with a
    // different face: Aqua and Windows 7 share one colour, which is why the Windows 7 row starts
    // from Blue.
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("look");
    QTest::addColumn<QColor>("face");   // the ribbon's ground beside its tabs
    QTest::addColumn<bool>("darkPage");
    QTest::newRow("Blue") << 216 << 215 << QColor(0xbf, 0xd7, 0xf3) << false;
    QTest::newRow("Black") << 218 << 216 << QColor(0x2b, 0x2c, 0x30) << true;
    QTest::newRow("Silver") << 216 << 217 << QColor(0xdf, 0xe2, 0xe7) << false;
    QTest::newRow("Aqua") << 216 << 218 << QColor(0xdf, 0xe9, 0xf5) << false;
    QTest::newRow("Windows 7") << 215 << 219 << QColor(0xdf, 0xe9, 0xf5) << false;
    // 212 lies outside the five looks 215 to 219. Running it after Black must leave the ribbon as
    // it was, so the row expects Black's face and a dark page.
    QTest::newRow("style unchanged keeps Black") << 216 << 212 << QColor(0x2b, 0x2c, 0x30) << true;
}

// The Black and Blue looks changed only the panes: the ribbon stayed light.
void TestRibbon::ribbonFaceFollowsTheLook()
{
    QFETCH(int, before);
    QFETCH(int, look);
    QFETCH(QColor, face);
    QFETCH(bool, darkPage);
    CMainFrame frame;
    frame.resize(1400, 800);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    CMyRibbonBar* ribbon = frame.RibbonBar();
    auto* tabs = ribbon->findChild<QTabBar*>(QStringLiteral("RibbonTabs"));
    auto* pages = ribbon->findChild<QWidget*>(QStringLiteral("RibbonPages"));
    QVERIFY(tabs && pages);
    frame.Commands().Execute(before);
    frame.Commands().Execute(look);
    QTest::qWait(50);   // the palette change reaches the widgets through posted events
    const QImage shot = ribbon->grab().toImage();
    // right of the last tab, and right of Home's last panel in the page's middle
    const QPoint ground(ribbon->width() - 6, tabs->geometry().center().y());
    const QPoint page(ribbon->width() - 6, pages->geometry().center().y());
    // Guards the measurement: if the last tab came within 10 pixels of the point, the colour read
    // there could belong to the tab.
    QVERIFY(tabs->tabRect(tabs->count() - 1).right() < ground.x() - 10);
    QCOMPARE(shot.pixelColor(ground), face);
    const int grey = qGray(shot.pixel(page));
    // The tab row's ground must match its colour exactly, but the page is held to a range: below
    // 110 when dark, above 180 when light. Greys between the two fail either way.
    QVERIFY2(darkPage ? grey < 110 : grey > 180, qPrintable(QString::number(grey)));
}

// At 1280 x 800 four categories lay past the window's right edge: their panels were
// reachable only through a thin scroll bar under the ribbon. Every tab, and every
// category's panels, lie inside the window.
void TestRibbon::everyCategoryFitsASmallScreen()
{
    CMainFrame frame;
    frame.resize(1280, 800);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // The window system may apply the size late, so this waits for it. It also fails if the
    // frame's minimum size is larger than the small screen.
    QTRY_COMPARE(frame.size(), QSize(1280, 800));
    CMyRibbonBar* ribbon = frame.RibbonBar();
    ribbon->ShowContextCategories(5);   // "Graphics" too
    auto* tabs = ribbon->findChild<QTabBar*>(QStringLiteral("RibbonTabs"));
    QVERIFY(tabs);
    const QRect window = frame.rect();
    for (int i = 0; i < ribbon->CategoryCount(); ++i) {
        QVERIFY(ribbon->SetActiveCategory(i));
        // Lets the layout of the newly shown page finish; positions read earlier could be those
        // from before the switch.
        QApplication::processEvents();
        // Tab rectangles are relative to the tab bar, so the corner is mapped to the frame before
        // it is compared with the window's area.
        const QRect tab(tabs->mapTo(&frame, tabs->tabRect(i).topLeft()), tabs->tabRect(i).size());
        QVERIFY2(window.contains(tab), qPrintable(ribbon->CategoryName(i)));
        // every panel of the category shows whole, without scrolling
        const auto panels = ribbon->findChild<QWidget*>(QStringLiteral("RibbonCategory%1").arg(i))
                                ->findChildren<QWidget*>(QStringLiteral("RibbonPanel"), Qt::FindDirectChildrenOnly);
        // An empty list would let the loop below pass without checking a single panel.
        QVERIFY(!panels.isEmpty());
        for (QWidget* panel : panels) {
            const QString name = ribbon->CategoryName(i) + " / " + panel->accessibleName();
            const QRect place(panel->mapTo(&frame, QPoint(0, 0)), panel->size());
            QVERIFY2(panel->isVisible() && window.contains(place), qPrintable(name));
            // a folded panel opens its elements below its button
            auto* fold = panel->findChild<QToolButton*>(QStringLiteral("RibbonPanelFold"));
            if (!fold || !fold->isVisible())
                continue;
            bool opened = false;
            // The click can stay inside the menu's own event loop until the menu closes, so the
            // test cannot look at the menu after the click. The timer keeps firing in that loop,
            // examines the open menu and closes it, which lets the click return.
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                    auto* body = menu->findChild<QWidget*>(QStringLiteral("RibbonPanelBody"));
                    // An open menu is not enough: the panel's body must be visible in it and must
                    // contain widgets.
                    opened = body && body->isVisible() && !body->findChildren<QWidget*>().isEmpty();
                    menu->close();
                }
            });
            poll.start(5);
            QTest::mouseClick(fold, Qt::LeftButton);
            QVERIFY2(opened, qPrintable(name));
        }
    }
}

// Places two sources at known rectangles to test hit testing, then uses the same pair for the
// commands that depend on the selected source and on the shown one.
void TestRibbon::panelHitTests()
{
    ScriptedUi ui;
    CSystem system;
    {
        CMainFrame frame;
        frame.Core().m_pSystem = &system;
        QCOMPARE(frame.HitTestDataSource(10, 10), nullptr);
        UdpSourceSettings settings;
        CDataSourceVL* first = frame.Core().AddUDPSource(settings);
        CDataSourceVL* second = frame.Core().AddUDPSource(settings);
        QVERIFY(first && second);
        CDataSourceBase* a = first->Source();
        CDataSourceBase* b = second->Source();
        // The top bar, with the feed's rows directly below it. The second source is shifted by 100
        // across and 20 down, so the two bars overlap from x 100 to 200 and from y 20 to 40.
        a->m_rcPanel = RECT{0, 0, 200, 40};
        a->m_rcRows = RECT{0, 40, 200, 140};
        b->m_rcPanel = RECT{100, 20, 300, 60};
        b->m_rcRows = RECT{100, 60, 300, 160};
        a->SetShowActivity(false);
        b->SetShowActivity(false);
        QCOMPARE(frame.HitTestDataSource(10, 10), first);     // the top bar
        QCOMPARE(frame.HitTestDataSource(10, 80), nullptr);   // where the closed feed would be
        a->SetShowActivity(true);
        // The same point as before, now inside the open feed: y 80 lies between 40 and 140. Just
        // the activity flag changed, so the rows count as a hit only while the feed is shown.
        QCOMPARE(frame.HitTestDataSource(10, 80), first);
        // (150, 30) lies in both top bars, 0 to 200 by 0 to 40 and 100 to 300 by 20 to 60. The
        // source added last wins.
        QCOMPARE(frame.HitTestDataSource(150, 30), second);   // overlapping: the later one
        QCOMPARE(frame.FindDataSource(a->id), first);
        QCOMPARE(frame.FindDataSource(0), nullptr);
        QCOMPARE(frame.HitTestDataTarget(150, 30), nullptr);

        // "Reset Source" counts selected UDP and CSV sources only
        frame.RibbonBar()->SetActiveCategory(2);
        frame.UpdateCommandStates();
        QVERIFY(!frame.RibbonBar()->Action(CMainFrame::ID_BUTTON_RESETDATA)->isEnabled());
        // Setting the field directly notifies nobody, so an update pass must follow before the
        // action is read.
        b->m_bSelected = true;
        frame.UpdateCommandStates();
        QVERIFY(frame.RibbonBar()->Action(CMainFrame::ID_BUTTON_RESETDATA)->isEnabled());
        // "Show Activity" follows the source the pane shows
        frame.Core().ShowSource(first);
        frame.UpdateCommandStates();
        QAction* activity = frame.RibbonBar()->Action(CMainFrame::ID_CHECK_RBN_SHOWSRCAVTIVITY);
        QVERIFY(activity->isEnabled());
        QVERIFY(activity->isChecked());
        // The click must switch off the source's own flag, set to true above, and the action must
        // follow without a separate update pass.
        frame.RibbonBar()->FindByIDAs<QCheckBox>(CMainFrame::ID_CHECK_RBN_SHOWSRCAVTIVITY)->click();
        QVERIFY(!a->GetShowActivity());
        QVERIFY(!activity->isChecked());
        frame.Core().ShowSource(nullptr);
        frame.UpdateCommandStates();
        QVERIFY(!activity->isEnabled());

        // The UDP manager is shut down before the sources are deleted, and the system's sender
        // stops before the core lets go of the system. After DeleteAll the pointers first, second,
        // a and b must not be used.
        frame.Core().m_udpManager.Shutdown(false);
        frame.Core().m_dataSourceMgr.DeleteAll();
        system.StopSimulationSender();
        frame.Core().m_pSystem = nullptr;
    }
}

void TestRibbon::contextMenusRouteLikeTheRibbon()
{
    CMainFrame frame;
    // The menu has the frame as its parent and a unique_ptr as its owner. Declared after the
    // frame, it is destroyed first and leaves the frame's children, so it is not deleted twice.
    std::unique_ptr<QMenu> menu(frame.CreateContextMenu(404, &frame));
    QVERIFY(menu);
    QCOMPARE(menu->title(), QString("UDP Sources"));
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions()[0]->text(), QString("Add New UDP Source..."));
    QCOMPARE(menu->actions()[1]->text(), QString("Pause / Unpause Data Receiving"));
    // The menu is never opened here, so the signal that makes it bring its items up to date is
    // sent by hand.
    Q_EMIT menu->aboutToShow();
    QVERIFY(!menu->actions()[0]->isEnabled());   // its dialog is not built yet
    QVERIFY(menu->actions()[1]->isEnabled());
    int pauses = 0;
    // The handler is registered for the view, which goes before the frame's as it does for a
    // ribbon button. Triggering the menu item must therefore raise the count to 1.
    frame.Commands().Add(CCommandRegistry::View, CMainFrame::ID_PAUSE_RECEIVING, [&pauses] { ++pauses; });
    menu->actions()[1]->trigger();
    QCOMPARE(pauses, 1);
    QCOMPARE(frame.CreateContextMenu(12345, &frame), nullptr);
    // the source menu's properties item has an id of its own, apart from "Clear All Logs"
    std::unique_ptr<QMenu> source(frame.CreateContextMenu(403, &frame));
    // Each item keeps its command id in the action's data, so the id can be compared without
    // running the command.
    const int own = source->actions()[0]->data().toInt();
    QVERIFY(own != CMainFrame::ID_BUTTON_CLEARFEEDBACKALL);
    QVERIFY(!frame.RibbonBar()->Action(own));
}

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestRibbon)
#include "tst_ribbon.moc"
