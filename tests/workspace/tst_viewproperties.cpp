// The canvas view's properties dispatch: each output-window kind opens its own
// dialog on the first selected window and OK reaches the window; kinds without a
// dialog show none; the element types whose dialogs live elsewhere answer with a
// message; the counts are taken again after every dialog.

#include "ScriptedUi.h"
#include "WidgetTesting.h"
#include "charts/Chart.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "links/UDPTarget.h"
#include "model/System.h"
#include "model/UDPTargetCommand.h"
#include "workspace/MainFrame.h"
#include "workspace/bvxlinkView.h"

#include <QDialog>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Gives a test one selected output window already bound to a registered target, so DoProperties
// has something to act on. Each test row builds its own rig, so edits made through one dialog
// can't carry over to the next row.
struct ViewPropertiesRig
{
    ScriptedUi ui;
    CSystem system;
    CMainFrame frame;
    COutputWindow* window = nullptr;
    // Members are destroyed in reverse order: the target goes first, then the frame, and the
    // system last.
    CUDPTarget target;

    explicit ViewPropertiesRig(int kind)
    {
        // The frame only borrows the system through this pointer; the rig owns it.
        frame.Core().m_pSystem = &system;
        target.id = 40;
        CUDPTargetCommand* go = target.AddCommand(501, QStringLiteral("go"), QStringLiteral("GO"));
        frame.Core().m_dataTargetMgr.AddTarget(40, TARGET_UDP, &target);
        window = new COutputWindow;
        window->id = 77;
        window->m_nKind = kind;
        window->m_strName = QStringLiteral("old");
        // Must match the id the target was registered under above, just as 501 must match the
        // added command.
        window->m_nTargetId = 40;
        window->SetTargetCommand(501, go);
        system.m_listOutputWindows.AddTail(window);
        // The window goes in both lists: the system's full list and the selection that the
        // properties call works from.
        system.m_listSelectedOutputWindows.AddTail(window);
    }
    // The body runs before any member is destroyed, so the manager is emptied while the target it
    // was given still exists, and the frame drops its pointer before the system goes.
    ~ViewPropertiesRig()
    {
        frame.Core().m_dataTargetMgr.DeleteAll();
        frame.Core().m_pSystem = nullptr;
    }
};

} // namespace

// Qt Test pairs each slot with the _data slot of the same name and runs it once per row.
class TestViewProperties : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void outputWindowKinds_data();
    void outputWindowKinds();
    void typesWithoutTheirDialogsYet_data();
    void typesWithoutTheirDialogsYet();
    void inputWindowOpensItsDialog();

private:
    // Lives as long as the test object, and its folder is removed with it.
    QTemporaryDir m_settingsDir;
};

void TestViewProperties::initTestCase()
{
    // Has to come before any QSettings object is created, since existing ones keep their path.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QCoreApplication::setOrganizationName(QStringLiteral("Varnhold Systems Test"));
    QCoreApplication::setApplicationName(QStringLiteral("View Properties Test"));
}

void TestViewProperties::outputWindowKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("dialog");   // empty: none opens
    QTest::addColumn<QString>("title");    // the title edit
    QTest::newRow("command") << int(OUTPUTWIN_COMMAND) << "dlgPropsOutputWindow" << "c1001";
    QTest::newRow("button") << int(OUTPUTWIN_BUTTON) << "dlgPropsOutputWindow" << "c1001";
    QTest::newRow("four-way") << int(OUTPUTWIN_FOURWAY) << "dlgOutputWinFourWay" << "c1001";
    QTest::newRow("switch") << int(OUTPUTWIN_SWITCH) << "dlgSwitchProps" << "c1001";
    QTest::newRow("image button") << int(OUTPUTWIN_IMAGEBUTTON) << "dlgCustomButton" << "c1188";
    QTest::newRow("slider") << int(OUTPUTWIN_SLIDER) << "dlgSliderControl" << "c1001";
    QTest::newRow("data marker") << int(OUTPUTWIN_DATAMARKER) << "dlgPropertiesButtonMarker" << "c1188";
    // Two empty strings: no script is armed, and the name must still be "old" afterwards.
    QTest::newRow("bridge: none") << int(OUTPUTWIN_BRIDGE) << "" << "";
}

void TestViewProperties::outputWindowKinds()
{
    QFETCH(int, kind);
    QFETCH(QString, dialog);
    QFETCH(QString, title);
    ViewPropertiesRig rig(kind);
    rig.ui.PushAnswer(vx::IDYES);   // the image button's missing faces
    QString shown;
    // Armed before DoProperties, because a modal dialog holds that call until it closes; the
    // callback fills shown from inside it.
    if (!dialog.isEmpty())   // a kind without a dialog would leave the script waiting
        WhenModalShows<QDialog>([&](QDialog& d) {
            shown = d.objectName();
            FindControl<QLineEdit>(d, title.toLatin1().constData())->setText(QStringLiteral("new"));
            ClickControl(d, "c1");
        });
    // No real count can be -1, so a value of zero or more afterwards proves a recount, even for
    // the bridge row.
    rig.system.m_nActiveCommands = -1;
    rig.frame.View()->DoProperties(CMainFrameCore::ELEMENT_OUTPUT_WINDOW);
    QCOMPARE(shown, dialog);
    QCOMPARE(rig.window->m_strName, dialog.isEmpty() ? QStringLiteral("old") : QStringLiteral("new"));
    QVERIFY(rig.system.m_nActiveCommands >= 0);   // counted again
    // The cast gives both sides of the comparison the same pointer type.
    if (!dialog.isEmpty() && kind != OUTPUTWIN_DATAMARKER)
        QCOMPARE(rig.window->m_pTarget, static_cast<CCommandTarget*>(&rig.target));
}

void TestViewProperties::typesWithoutTheirDialogsYet_data()
{
    QTest::addColumn<int>("chartKind");   // -1: an input window
    QTest::addColumn<QString>("message");
    QTest::newRow("data analyzer chart") << int(CHART_DATAANALYZER)
                                         << "TBD - bvxlinkView::DoProperties - OUTPUTWIN_TYPE_CHART_DATAANALYZER";
    QTest::newRow("IMU chart") << int(CHART_IMU) << "TBD - bvxlinkView::DoProperties - OUTPUTWIN_TYPE_CHART_IMU";
}

void TestViewProperties::typesWithoutTheirDialogsYet()
{
    QFETCH(int, chartKind);
    QFETCH(QString, message);
    // The kind is a filler here; the element type passed to DoProperties selects the chart.
    ViewPropertiesRig rig(OUTPUTWIN_COMMAND);
    auto* chart = new CChart;
    chart->SetKind(chartKind);
    rig.system.m_listCharts.AddTail(chart);
    rig.system.m_listSelectedCharts.AddTail(chart);
    rig.frame.View()->DoProperties(CMainFrameCore::ELEMENT_CHART);
    // A failed comparison leaves the function, so constFirst below is never reached with an empty
    // list.
    QCOMPARE(rig.ui.Messages().size(), 1);
    QCOMPARE(rig.ui.Messages().constFirst().text, message);
}

void TestViewProperties::inputWindowOpensItsDialog()
{
    ViewPropertiesRig rig(OUTPUTWIN_COMMAND);
    auto* gauge = new CUDPGauge;
    gauge->m_nKind = INPUTWIN_VALUE;
    rig.system.m_listInputWindows.AddTail(gauge);
    rig.system.m_listSelectedInputWindows.AddTail(gauge);
    bool shown = false;
    WhenModalShows<QDialog>([&](QDialog& d) {
        shown = true;
        // Cancelling is enough here: the selection has to be emptied even when nothing was
        // accepted.
        d.reject();
    });
    rig.frame.View()->DoProperties(CMainFrameCore::ELEMENT_INPUT_WINDOW);
    QVERIFY(shown);
    QCOMPARE(rig.ui.Messages().size(), 0);
    QCOMPARE(rig.system.m_listSelectedInputWindows.GetCount(), 0);   // cleared after the dialog
}

// Supplies main and the application object the widgets need; the moc include follows because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestViewProperties)
#include "tst_viewproperties.moc"
