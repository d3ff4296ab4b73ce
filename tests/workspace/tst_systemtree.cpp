// The system tree through its widget: structure and texts of a whole project,
// activation of each item, and rebuilds after changes.

#include "LifecycleRig.h"
#include "ModelTesting.h"
#include "charts/Chart.h"
#include "charts/ChartTrace.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "links/COMTarget.h"
#include "model/DisplayTab.h"
#include "links/CSVSource.h"
#include "links/SerialPort.h"
#include "links/UDPSource.h"
#include "links/UDPTarget.h"
#include "model/ModelLock.h"
#include "model/Subscriber.h"
#include "model/UDPSourceSensorItem.h"
#include "model/UDPTargetCommand.h"
#include "workspace/PaneHooks.h"
#include "workspace/PaneSystem.h"
#include "workspace/SourcePane.h"
#include "workspace/TargetPane.h"

#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The tree as indented lines ("text" two spaces deeper per level).
QStringList Dump(const CTreeSystem* tree)
{
    QStringList lines;
    // The lambda calls itself, so it needs a named std::function captured by reference; an auto
    // lambda could not refer to itself. It writes the parent before its children, so the lines
    // come out in display order. A child at depth 2 gets four leading spaces.
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        lines << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return lines;
}

// Matches the whole label at any depth, so a template is found as "[ID: 11] Temp" and not as
// "Temp". If several items share a text, the first match is returned; with no match the result is
// nullptr, which the tests use to prove that an item has gone.
QTreeWidgetItem* SystemTreeFind(const CTreeSystem* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}

// The model lock is held until the template is complete, with its external name and one element at
// index 0. Both texts show up in the tree: the external name in "Sensor ID: 11 (ExtName: Temp)",
// and the element name "v0" as the label of the window subscribed to the template.
CUDPSourceSensorItem* AddTemplate(CDataSourceBase* source, qint32 id, const QString& name)
{
    vx::ModelLocker lock(vx::ModelLock());
    CUDPSourceSensorItem* item = source->AddSensor(id, name);
    item->m_strExtName = name;
    item->AddElement(0, QStringLiteral("v0"));
    return item;
}

// A project with every source and target kind, and components on two tabs.
struct Project
{
    Project()
        : sourcePane(rig.frame), targetPane(rig.frame), systemPane(rig.frame),
          hooks(&rig.hooks, &sourcePane, &targetPane, &systemPane)
    {
        // The panes' hooks wrap the rig's own and go in before anything is added, so that changes
        // made through the core from here on can reach the panes.
        rig.frame.SetHooks(&hooks);
        rig.system.m_strName = QStringLiteral("Rig");
        tabA = rig.frame.m_displayTabMgr.AddTab(1001, QStringLiteral("A"), 0)->id;
        tabB = rig.frame.m_displayTabMgr.AddTab(1002, QStringLiteral("B"), 0)->id;
        rig.frame.m_displayTabMgr.m_nCurrentTabId = tabA;

        udp = rig.AddUdpSource(LifecycleRig::FreeUdpPort());
        // activation() counts on this source being the one the source pane already shows, so check
        // its chartStays rule before changing the order in which sources are added.
        csv = rig.AddCsvSource();
        port->id = 301;
        port->m_strName = QStringLiteral("Bench COM");
        // The manager gets a bare pointer while the fixture's unique_ptr keeps ownership of the
        // port. That is why the entry is kept in serial: the destructor has to take it out again.
        serial = rig.frame.m_dataSourceMgr.AddSource(port->id, SOURCE_SERIAL, port.get());
        rig.frame.m_dataSourceMgr.AddSource(302, SOURCE_UDP, nullptr);   // no object: not listed
        udpTemplate = AddTemplate(udp->Source(), 11, QStringLiteral("Temp"));
        csvTemplate = AddTemplate(csv->Source(), 12, QStringLiteral("Row"));
        serialTemplate = AddTemplate(port.get(), 13, QStringLiteral("Volts"));

        udpTarget = rig.AddUdpTarget(LifecycleRig::FreeUdpPort());
        udpTarget->Target()->m_strName = QStringLiteral("Out");
        command = udpTarget->Target()->AddCommand(21, QStringLiteral("Go"), QStringLiteral("GO"));
        comTarget->id = 303;
        comTarget->m_strName = QStringLiteral("COM Out");
        comTarget->AddCommand(22, QStringLiteral("Ping"), QStringLiteral("P"));
        rig.frame.m_dataTargetMgr.AddTarget(comTarget->id, TARGET_COM, comTarget.get());

        // Taken only after the AddTemplate calls, which lock for themselves, and held to the end
        // of the constructor, over the components, their subscriptions and the graphic.
        vx::ModelLocker lock(vx::ModelLock());
        bound = AddComponent<CUDPGauge>(rig.system.m_listInputWindows, INPUTWIN_VALUE);
        bound->m_strTitle = QStringLiteral("Temperature");
        bound->m_nTabId = tabA;
        // The only link made between this window and a sensor. The expected tree shows it from
        // both ends: the window under template 11, and the sensor line under "Temperature".
        udpTemplate->Subscribe(SUBSCRIBER_INPUT_WINDOW, bound->id, 0, bound, true);
        unbound = AddComponent<CUDPGauge>(rig.system.m_listInputWindows, INPUTWIN_CIRCULAR);
        unbound->m_strTitle = QStringLiteral("Spare");
        unbound->m_nTabId = tabB;
        button = AddComponent<COutputWindow>(rig.system.m_listOutputWindows, OUTPUTWIN_COMMAND);
        button->m_strName = QStringLiteral("Start");
        button->m_nTabId = tabB;
        // The command and the target id are set separately. The button's line in the tree uses
        // both: "CMD: Go" from the command, and the number after "ID UDP Tgt:" from m_nTargetId's
        // value, the target entry's id.
        button->SetTargetCommand(command->id, command);
        button->m_nTargetId = udpTarget->id;
        chart = AddComponent<CChart>(rig.system.m_listCharts, 8);
        chart->m_strTitle = QStringLiteral("Trend");
        chart->SetTabId(tabB);
        auto* trace = new ChartTrace;
        trace->m_strName = QStringLiteral("Temp");
        chart->m_dataTraces.AddTail(trace);
        udpTemplate->Subscribe(SUBSCRIBER_CHART, chart->id, 0, chart, false);
        // a processing-component input is not listed under the template
        udpTemplate->Subscribe(SUBSCRIBER_COMPONENT_INPUT, 5, 0, nullptr, false);
        graphic = new CGraphic;
        graphic->id = 901;
        rig.system.m_graphicMgr.m_graphics.AddTail(graphic);
        graphic->m_strName = QStringLiteral("Frame");
        graphic->m_nTabId = tabB;
    }
    // Runs before any member is destroyed. The port, the COM target and the hooks all go before
    // the rig, which was declared first, so the frame must let go of all three here or it would be
    // left with dangling pointers.
    ~Project()
    {
        // The constructor did not keep the entry returned for the COM target, so it is found again
        // by the target object it points to.
        for (CDataTargetVL* entry : rig.frame.m_dataTargetMgr.m_entries.Items<CDataTargetVL>())
            if (entry->m_pTarget == comTarget.get())
                rig.frame.m_dataTargetMgr.RemoveEntry(entry);
        rig.frame.m_dataSourceMgr.RemoveEntry(serial);
        rig.frame.SetHooks(&rig.hooks);
    }

    CTreeSystem* Tree() const { return systemPane.Tree(); }
    // Making an item current stands in for a user's selection and is what sets off activation. Qt
    // reports only a change of current item, so activating the same item twice in a row does
    // nothing the second time. A failed lookup records a test failure but returns from this helper
    // only, not from the calling test.
    void Activate(const QString& text)
    {
        QTreeWidgetItem* item = SystemTreeFind(Tree(), text);
        QVERIFY2(item, qPrintable(text));
        Tree()->setCurrentItem(item);
    }

    // Declaration order matters here: the panes take rig.frame and the hooks take the panes'
    // addresses, so the rig comes first and the hooks last. Destruction runs the other way round.
    LifecycleRig rig;
    std::unique_ptr<CSerialPort> port = std::make_unique<CSerialPort>();
    std::unique_ptr<CCOMTarget> comTarget = std::make_unique<CCOMTarget>();
    CPaneUDPSource sourcePane;
    CPaneUDPTarget targetPane;
    CPaneSystem systemPane;
    CPaneHooks hooks;
    qint32 tabA = 0;
    qint32 tabB = 0;
    // Plain handles to what the constructor created, for the tests to reach; the destructor
    // deletes none of them.
    CDataSourceVL* udp = nullptr;
    CDataSourceVL* csv = nullptr;
    CDataSourceVL* serial = nullptr;
    CDataTargetVL* udpTarget = nullptr;
    CUDPSourceSensorItem* udpTemplate = nullptr;
    CUDPSourceSensorItem* csvTemplate = nullptr;
    CUDPSourceSensorItem* serialTemplate = nullptr;
    CUDPTargetCommand* command = nullptr;
    CUDPGauge* bound = nullptr;
    CUDPGauge* unbound = nullptr;
    COutputWindow* button = nullptr;
    CChart* chart = nullptr;
    CGraphic* graphic = nullptr;
};

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". The class has no members, so tests that need a project build a new one, and
// nothing selected or deleted in one test or row carries over to the next.
class TestSystemTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyProjectShowsTheGroupsOnly();
    void wholeProject();
    void activation_data();
    void activation();
    void groupsSelectSourcesAndTargets();
    void highlightFollowsActivationAndClears();
    void menusByType_data();
    void menusByType();
    void rightClickActivatesAndAsksForTheMenu_data();
    void rightClickActivatesAndAsksForTheMenu();
    void rebuildAfterAddRenameDelete();
};

void TestSystemTree::emptyProjectShowsTheGroupsOnly()
{
    LifecycleRig rig;
    CPaneSystem pane(rig.frame);
    const QStringList expected = {
        "System: 'Untitled'", "  Data Sources", "    UDP Ports", "    COM Ports", "    CSV Files",
        "  Data Targets", "    UDP Command Targets", "    COM Command Targets", "  Input Windows (Sensor Data)",
        "  Output Windows (Commands)", "  Charts", "  Graphic Objects (Shapes/Txt/Imgs)"};
    // RefreshTree has not been called yet, so this also checks that a new pane comes up with its
    // tree already built.
    QCOMPARE(Dump(pane.Tree()), expected);

    rig.frame.m_pSystem = nullptr;   // no project: no tree
    pane.RefreshTree();
    QCOMPARE(pane.Tree()->topLevelItemCount(), 0);
    // Put back before the pane and the rig are torn down, so that their destructors find the frame
    // as the rig set it up.
    rig.frame.m_pSystem = &rig.system;
}

void TestSystemTree::wholeProject()
{
    Project p;
    p.systemPane.RefreshTree();
    // Component ids are handed out at run time, so the expected labels are built from the actual
    // ids instead of fixed numbers.
    const QString b = QString::number(p.bound->id);
    const QString c = QString::number(p.chart->id);
    const QStringList expected = {
        "System: 'Rig'",
        "  Data Sources",
        "    UDP Ports",
        "      UDPSource1",
        "        [ID: 11] Temp",
        "          [InputWinID: " + b + "] v0",   // the window's sensor name: its element's
        "          [ChartID: " + c + "] Trend",
        "    COM Ports",
        "      Bench COM",
        "        [ID: 13] Volts",
        "    CSV Files",
        "      CSVSource1",
        "        [ID: 12] Row",
        "  Data Targets",
        "    UDP Command Targets",
        "      Out",
        "        [ID: 21] Go",
        "    COM Command Targets",
        "      COM Out",
        "        [ID: 22] Ping",
        "  Input Windows (Sensor Data)",
        "    Temperature",
        "      Sensor ID: 11 (ExtName: Temp)",
        "    Spare",
        "  Output Windows (Commands)",
        "    Start",
        "      CMD: Go (ID UDP Tgt: " + QString::number(p.udpTarget->id) + ")",
        "  Charts",
        "    Trend",
        "      Sensor: Temp (item: 0)",
        "  Graphic Objects (Shapes/Txt/Imgs)",
        "    Frame",
    };
    // The whole list is compared, so an extra line, a missing one, a wrong order or a wrong depth
    // fails just as a wrong text does.
    QCOMPARE(Dump(p.Tree()), expected);

    // icons: bound and unbound windows, running sources
    QCOMPARE(SystemTreeFind(p.Tree(), "Temperature")->data(0, kTreeImageRole).toInt(), 14);
    // The image number is read from the item's data, so no icon has to be drawn for this check.
    QCOMPARE(SystemTreeFind(p.Tree(), "Spare")->data(0, kTreeImageRole).toInt(), 13);
    QCOMPARE(SystemTreeFind(p.Tree(), "UDPSource1")->data(0, kTreeImageRole).toInt(), 43);
    QCOMPARE(SystemTreeFind(p.Tree(), "Bench COM")->data(0, kTreeImageRole).toInt(), 41);
    QCOMPARE(SystemTreeFind(p.Tree(), "Trend")->data(0, kTreeImageRole).toInt(), 92);
    QCOMPARE(SystemTreeFind(p.Tree(), "Frame")->data(0, kTreeImageRole).toInt(), 95);
    // the tree never hands the model objects pointers to its records
    QVERIFY(!p.bound->m_pTreeItem);
    QVERIFY(!p.udp->Source()->m_pTreeItem);
}

// The "selected" column holds keys that activation() translates into fixture members. For example,
// "Spare" must end with the unbound window selected and the current tab moved from A to B.
void TestSystemTree::activation_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("selected");   // what ends selected
    QTest::addColumn<int>("tab");            // 1: tab A, 2: tab B, 0: unchanged (A)
    // Tab A is current from the start, so this row cannot tell a switch from no change; the rows
    // for tab B prove the switching.
    QTest::newRow("input window on A") << "Temperature" << "input" << 1;
    QTest::newRow("input window on B") << "Spare" << "unbound" << 2;
    QTest::newRow("output window") << "Start" << "output" << 2;
    QTest::newRow("chart") << "Trend" << "chart" << 2;
    QTest::newRow("graphic") << "Frame" << "graphic" << 2;
    QTest::newRow("UDP source") << "UDPSource1" << "udp" << 0;
    QTest::newRow("CSV source") << "CSVSource1" << "csv" << 0;
    QTest::newRow("UDP template") << "[ID: 11] Temp" << "udpTemplate" << 0;
    QTest::newRow("serial template") << "[ID: 13] Volts" << "serialTemplate" << 0;
    QTest::newRow("CSV template") << "[ID: 12] Row" << "csvTemplate" << 0;
    QTest::newRow("UDP target") << "Out" << "udpTarget" << 0;
    QTest::newRow("sub-item selects nothing") << "Sensor: Temp (item: 0)" << "" << 0;
}

void TestSystemTree::activation()
{
    QFETCH(QString, item);
    QFETCH(QString, selected);
    QFETCH(int, tab);
    Project p;
    p.systemPane.RefreshTree();
    // something selected beforehand, which a component activation clears
    p.rig.system.m_listSelectedCharts.AddTail(p.chart);
    // The selection is kept in two places, the system's list and the chart's own flag, so both are
    // set to give a consistent starting state.
    p.chart->m_bSelected = true;
    p.Activate(item);

    // These comparisons run for every row, so each row checks that its own object was selected and
    // also that the others were not.
    QCOMPARE(p.bound->m_bSelected, selected == "input");
    QCOMPARE(p.unbound->m_bSelected, selected == "unbound");
    QCOMPARE(p.button->m_bSelected, selected == "output");
    QCOMPARE(p.graphic->m_bSelected, selected == "graphic");
    // activating the source the pane already shows, a target or a sub-item leaves the
    // component selection alone
    const bool chartStays = selected == "chart" || selected == "" || selected == "csv" || selected == "udpTarget";
    // With "UDPSource1" the source pane has to move away from the CSV source, so the chart loses
    // its selection and false is expected. With "CSVSource1" the pane stays where it is, and so
    // does the chart's selection.
    QCOMPARE(p.chart->m_bSelected, chartStays);
    QCOMPARE(p.udpTemplate->m_bSelected, selected == "udpTemplate");
    QCOMPARE(p.serialTemplate->m_bSelected, selected == "serialTemplate");
    QCOMPARE(p.csvTemplate->m_bSelected, selected == "csvTemplate");
    if (selected == "udp" || selected == "csv") {
        CDataSourceVL* entry = selected == "udp" ? p.udp : p.csv;
        QVERIFY(entry->Source()->m_bSelected);
        QCOMPARE(p.sourcePane.CurrentSource(), entry);
    }
    if (selected == "udpTarget")
        QCOMPARE(p.targetPane.CurrentTarget(), p.udpTarget);
    // 0 and 1 both lead to tab A: 1 because the component lives there, 0 because the activation
    // must not switch tabs.
    const qint32 expectedTab = tab == 2 ? p.tabB : p.tabA;
    QCOMPARE(p.rig.frame.m_displayTabMgr.m_nCurrentTabId, expectedTab);
}

void TestSystemTree::groupsSelectSourcesAndTargets()
{
    Project p;
    p.systemPane.RefreshTree();
    p.Activate("Data Sources");
    QVERIFY(p.udp->Source()->m_bSelected && p.csv->Source()->m_bSelected && p.port->m_bSelected);
    // A group selects several sources at once, so the pane must show no single one as current.
    QVERIFY(!p.sourcePane.CurrentSource());
    p.Activate("COM Ports");
    // A narrower group replaces the earlier selection instead of adding to it: of the three
    // sources selected above, only the serial port is left.
    QVERIFY(!p.udp->Source()->m_bSelected && !p.csv->Source()->m_bSelected && p.port->m_bSelected);
    p.Activate("Data Targets");
    QVERIFY(p.udpTarget->Target()->m_bSelected && p.comTarget->m_bSelected);
    QVERIFY(!p.targetPane.CurrentTarget());
    p.Activate("UDP Command Targets");
    QVERIFY(p.udpTarget->Target()->m_bSelected && !p.comTarget->m_bSelected);
}

void TestSystemTree::highlightFollowsActivationAndClears()
{
    Project p;
    p.systemPane.RefreshTree();
    p.Activate("Temperature");
    // This pointer is read again after the next activation, which holds only as long as activating
    // an item does not rebuild the tree.
    QTreeWidgetItem* item = SystemTreeFind(p.Tree(), "Temperature");
    QCOMPARE(item->background(0).color(), QColor::fromRgb(kTreeHighlight));
    QCOMPARE(item->foreground(0).color(), QColor(Qt::white));
    // a sub-item clears every visible highlight
    p.Activate("Sensor ID: 11 (ExtName: Temp)");
    QCOMPARE(item->background(0).color(), QColor(Qt::white));
    // the canvas's selection shows by lookup, and a background click clears it
    p.Tree()->HighlightObject(p.button, TREE_OUTPUT_WINDOW, true);
    // Nothing was activated here: the item was found from the object pointer and its type alone.
    QCOMPARE(SystemTreeFind(p.Tree(), "Start")->background(0).color(), QColor::fromRgb(kTreeHighlight));
    p.Tree()->SetHighlight(nullptr, true);
    QCOMPARE(SystemTreeFind(p.Tree(), "Start")->background(0).color(), QColor(Qt::white));
}

void TestSystemTree::menusByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("menu");
    QTest::addColumn<QString>("title");
    QTest::newRow("graphic") << int(TREE_GRAPHIC) << 388 << "Graphic Element";
    QTest::newRow("chart") << int(TREE_CHART) << 474 << "Dynamic Chart Props";
    QTest::newRow("root") << int(TREE_ROOT) << 404 << "UDP Sources";
    QTest::newRow("UDP ports") << int(TREE_UDP_PORTS) << 404 << "UDP Sources";
    QTest::newRow("UDP targets") << int(TREE_UDP_TARGETS) << 1129 << "UDP Targets";
    QTest::newRow("input window") << int(TREE_INPUT_WINDOW) << 319 << "Input Window Properties";
    QTest::newRow("output window") << int(TREE_OUTPUT_WINDOW) << 472 << "Output Window Properties";
    QTest::newRow("UDP target") << int(TREE_UDP_TARGET) << 431 << "UDP Target";
    // Types without a menu give 0 and no title.
    QTest::newRow("source: none") << int(TREE_SOURCE) << 0 << "";
    QTest::newRow("sub-item: none") << int(TREE_CHART_TRACE) << 0 << "";
}

void TestSystemTree::menusByType()
{
    QFETCH(int, type);
    QFETCH(int, menu);
    QFETCH(QString, title);
    QString actual;
    // MenuOf is called on the class, so this test needs neither a project nor a widget; the title
    // comes back through the pointer.
    QCOMPARE(CTreeSystem::MenuOf(type, &actual), menu);
    QCOMPARE(actual, title);
}

void TestSystemTree::rightClickActivatesAndAsksForTheMenu_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("menu");   // 0: none asked for
    // MenuOf gives 0 for TREE_SOURCE, yet a UDP source must ask for 403 and a CSV source for
    // nothing, so for sources the item type alone does not settle the menu.
    QTest::newRow("UDP source") << "UDPSource1" << 403;
    QTest::newRow("CSV source") << "CSVSource1" << 0;
    QTest::newRow("output window") << "Start" << 472;
    QTest::newRow("COM Ports group") << "COM Ports" << 0;
}

void TestSystemTree::rightClickActivatesAndAsksForTheMenu()
{
    QFETCH(QString, item);
    QFETCH(int, menu);
    Project p;
    // The pane gets a real size and is shown so that the items are laid out; the click position
    // below is taken from an item's rectangle.
    p.systemPane.resize(400, 600);
    p.systemPane.show();
    p.systemPane.RefreshTree();
    QSignalSpy menus(p.Tree(), &CTreeSystem::ContextMenuRequested);
    QTreeWidgetItem* target = SystemTreeFind(p.Tree(), item);
    QVERIFY(target);
    // visualItemRect answers in viewport coordinates, so the item has to be scrolled into view for
    // its centre to be a point that can be clicked.
    p.Tree()->scrollToItem(target);
    const QPoint at = p.Tree()->visualItemRect(target).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, p.Tree()->viewport()->mapToGlobal(at));
    // Scroll areas receive their mouse and context menu events through the viewport, so the event
    // goes there. sendEvent delivers it before returning, so the spy can be read at once without
    // running an event loop.
    QCoreApplication::sendEvent(p.Tree()->viewport(), &event);
    QCOMPARE(menus.count(), menu ? 1 : 0);
    if (menu)
        QCOMPARE(menus.first().at(0).toInt(), menu);
    // activated as a selection would be
    QVERIFY(CTreeSystem::RecordOf(target)->m_bHighlighted);
}

void TestSystemTree::rebuildAfterAddRenameDelete()
{
    Project p;
    p.systemPane.RefreshTree();
    // the core's operations refresh the tree through the hooks
    QVERIFY(p.rig.AddCsvSource());
    // There is no RefreshTree call before this lookup, so adding the source must have refreshed
    // the tree by itself. The number follows on from the fixture's CSVSource1.
    QVERIFY(SystemTreeFind(p.Tree(), "CSVSource2"));
    // Writing the name directly goes past the core's operations, so the tree has to be refreshed
    // by hand here.
    p.csv->Source()->m_strName = QStringLiteral("Replay");
    p.systemPane.RefreshTree();
    QVERIFY(SystemTreeFind(p.Tree(), "Replay"));
    QVERIFY(!SystemTreeFind(p.Tree(), "CSVSource1"));
    // The answer is queued first because the deletion asks for confirmation while it runs.
    p.rig.ui.PushAnswer(vx::IDYES);
    QVERIFY(p.rig.frame.DeleteDataSource(p.udp));
    // Again without a manual refresh. Items are looked up afresh by text each time, because a
    // rebuild can replace the ones found before.
    QVERIFY(!SystemTreeFind(p.Tree(), "UDPSource1"));
    QVERIFY(!SystemTreeFind(p.Tree(), "[ID: 11] Temp"));
    // the window it fed lost its sensor line
    QCOMPARE(SystemTreeFind(p.Tree(), "Temperature")->childCount(), 0);
}

// Supplies main() with the application object that widgets need. Q_OBJECT is used in a .cpp, so
// the moc output has to be included below, after the class definition.
QTEST_MAIN(TestSystemTree)
#include "tst_systemtree.moc"
