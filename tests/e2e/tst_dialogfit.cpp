// Every property dialog and wizard on a real display (an X server of its own, the
// xcb platform, the default font): each is opened the way the program opens it,
// every page of a wizard shown, a screenshot of it saved into the test's folder
// ("dialog-shots"), and no label, check box, radio button, push button, group
// title, spin box, line edit or combo box may be narrower or lower than its text.
// Every element's dialog (charts and special views too), every wizard, and the
// dialogs opened from other dialogs are seen.

#include "ProjectTesting.h"
#include "charts/Chart.h"
#include "charts/ChartCSVDataSet.h"
#include "charts/ChartCondition.h"
#include "charts/ChartKinds.h"
#include "dialogs/charts/dlgChartCondition.h"
#include "dialogs/charts/dlgChartConditionAction.h"
#include "dialogs/charts/dlgChartConditionTest.h"
#include "dialogs/charts/dlgChartProperties.h"
#include "dialogs/charts/dlgPropsChartStretch.h"
#include "dialogs/charts/dlgTimeline.h"
#include "display/GaugeThresholds.h"
#include "dialogs/display/dlgStackItem.h"
#include "dialogs/display/dlgRange.h"
#include "dialogs/display/dlgThreshold.h"
#include "dialogs/display/dlgOutputWinFourWay.h"
#include "dialogs/display/dlgPropsOutputWindow.h"
#include "dialogs/display/dlgSwitchProps.h"
#include "dialogs/document/dlgWizConsoleBase.h"
#include "dialogs/links/dlgCommandElement.h"
#include "dialogs/links/dlgSensorDataLog.h"
#include "dialogs/links/dlgSensorProps.h"
#include "model/BVComponent.h"
#include "model/UDPSourceSensorItem.h"
#include "model/UDPTargetCommand.h"
#include "dialogs/model/dlgBVComponent.h"
#include "dialogs/model/dlgMoveControlView.h"
#include "visuals/ChartMap.h"
#include "dialogs/visuals/dlgChartMap.h"
#include "dialogs/visuals/dlgChooseDataSource.h"
#include "dialogs/visuals/dlgPathScale.h"
#include "dialogs/visuals/dlgRotation.h"
#include "dialogs/visuals/dlgSaveCustomGauge.h"
#include "ScriptedUi.h"
#include "WorkspaceTesting.h"
#include "XSession.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "dialogs/display/DialogFit.h"
#include "document/ComponentFactory.h"
#include "dialogs/links/dlgWizCOMSource.h"
#include "dialogs/links/dlgWizUDPSource.h"
#include "dialogs/links/dlgWizUDPTarget.h"
#include "dialogs/links/wizCommandBuilder.h"
#include "model/DisplayTabMgr.h"
#include "model/OutputTemplate.h"
#include "model/System.h"
#include "dialogs/model/dlgProjectInfo.h"
#include "dialogs/model/dlgTabProperties.h"
#include "workspace/MainFrame.h"
#include "workspace/SourceTargetEditing.h"
#include "workspace/bvxlinkView.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// What one opened dialog showed: a screenshot per page and the texts that were cut.
struct Seen
{
    // One label for each page shown, in order, with or without cut text.
    QStringList pages;
    // One entry per cut text, prefixed with the label of its page, so a failure message says where
    // to look.
    QStringList cut;
    // Stays false when no modal dialog came up. The tests check it before `cut`, because a dialog
    // that never opened also leaves `cut` empty and would pass.
    bool opened = false;
};

QString ShotFolder()
{
    // Resolved against the working directory of the run, not the place of the binary. mkpath also
    // succeeds when the folder exists, so each screenshot can ask for it again.
    const QString folder = QDir::current().filePath(QStringLiteral("dialog-shots"));
    QDir().mkpath(folder);
    return folder;
}

// Shows each page in turn (a wizard's `turn` shows page i and says false past the
// last), takes its picture from the screen, notes what is cut, then rejects.
void Inspect(QDialog& dialog, const QString& name, Seen& seen, const std::function<bool(QDialog&, int)>& turn)
{
    // Set before the wait, since a failing QVERIFY returns from here at once: OpenAndInspect must
    // still know that the timer has done its work and been handed to deleteLater.
    seen.opened = true;
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The bound only stops a `turn` that never says false; a wizard with more than 16 pages would
    // be seen in part.
    for (int page = 0; page < 16; ++page) {
        // Called for page 0 too, so a wizard's first picture is of the page `turn` chooses,
        // whatever page it opened on.
        if (turn && !turn(dialog, page))
            break;
        // the fitter runs on the page turn after the events of the turn
        QTest::qWait(50);
        // A dialog without `turn` keeps its plain name. With one, pages count from 1: "New COM
        // Source" gives "New COM Source page 1" for page 0.
        const QString label = page == 0 && !turn ? name : QStringLiteral("%1 page %2").arg(name).arg(page + 1);
        // Window 0 is the whole screen, so the grab takes what is really displayed there, title
        // bar and borders included, and also anything lying over the dialog.
        const QImage shot = dialog.screen()->grabWindow(0, dialog.frameGeometry().x(), dialog.frameGeometry().y(),
                                                        dialog.frameGeometry().width(),
                                                        dialog.frameGeometry().height())
                                .toImage();
        // replace() changes the string in place, so it works on a copy and `label` keeps its
        // spaces for the messages. "New COM Source page 2" is saved as
        // "New-COM-Source-page-2.png", over the picture of an earlier run.
        shot.save(QDir(ShotFolder()).filePath(QString(label).replace(QLatin1Char(' '), QLatin1Char('-')) + ".png"));
        seen.pages << label;
        for (const QString& line : vx::CutTexts(dialog))
            seen.cut << QStringLiteral("%1: %2").arg(label, line);
        if (!turn)
            break;
    }
    // Ends the dialog's exec(), which lets the blocked `open` in OpenAndInspect return. Without it
    // the test would hang on the modal dialog.
    dialog.reject();
}

// Runs `open` (which shows a modal dialog) and inspects the dialog once it shows.
Seen OpenAndInspect(const QString& name, const std::function<void()>& open,
                    const std::function<bool(QDialog&, int)>& turn = {})
{
    // `open` blocks in the dialog's exec() until the dialog closes, so the inspection has to be
    // started beforehand: the timer fires inside the dialog's own event loop, and Inspect closes
    // the dialog from there.
    Seen seen;
    auto* timer = new QTimer;
    timer->setInterval(20);
    // `seen` can be taken by reference because the timer ends before this function returns, on
    // either path. The name and `turn` are copied into the handler.
    QObject::connect(timer, &QTimer::timeout, [timer, name, &seen, turn] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // No modal window yet, one that is not a QDialog, or one not shown so far: the next tick,
        // 20 ms later, looks again.
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before Inspect, whose waits run the event loop: a timer still ticking would find
        // the same dialog and inspect it a second time from within the first.
        timer->stop();
        // The timer is emitting the signal being handled, so it can't be deleted outright here.
        timer->deleteLater();
        Inspect(*dialog, name, seen, turn);
    });
    timer->start();
    open();
    // `open` returned without a dialog being seen, so the timer is still running. Deleting it also
    // drops the connection, which would otherwise write to a `seen` that is gone.
    if (!seen.opened)
        delete timer;
    return seen;
}

// The frame shown on the display, as the user has it.
struct Workspace : WorkspaceRig
{
    Workspace()
    {
        // Sized before it is shown, so the dialogs get a parent window of the same requested size
        // in every run.
        frame.resize(1400, 900);
        frame.show();
    }
};

} // namespace

// One frame and one set of placed elements serve all the tests. Qt Test runs initTestCase first,
// and each "_data" function before the test it feeds, so the rows can be built from what
// initTestCase placed.
class TestDialogFit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void elementDialogs_data();
    void elementDialogs();
    void wizardsAndSourceDialogs_data();
    void wizardsAndSourceDialogs();
    void innerDialogs_data();
    void innerDialogs();

private:
    // A member so that the picture file lasts as long as the elements made from it; the folder is
    // removed with the test object.
    QTemporaryDir m_pictures;
    // Made in initTestCase rather than with the test object, so that the platform is checked
    // before any window exists.
    std::unique_ptr<Workspace> m_w;
    // The placed elements by palette name. The pointers are used only while m_w lives. A QMap
    // iterates in key order, so the rows and firstOf go by name and not by order of placing.
    QMap<QString, CNode*> m_elements;
    // Has the same keys as m_elements and tells which class a CNode may be cast to. The casts are
    // unchecked, so both maps must be filled together.
    QMap<QString, qint32> m_categories;
};

void TestDialogFit::initTestCase()
{
    // A failure here stops the run before any test: text widths measured on another platform would
    // say nothing about the real display.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_w = std::make_unique<Workspace>();
    CSystem& system = m_w->doc.System();
    CComponentFactory factory(m_w->frame.Core(), system, m_w->frame.View());
    // the picture an image or an image button is placed with, chosen through a file chooser
    QVERIFY(m_pictures.isValid());
    const QString picture = m_pictures.filePath(QStringLiteral("panel.png"));
    QImage art(64, 48, QImage::Format_RGB32);
    art.fill(QColor(40, 120, 200));
    QVERIFY(art.save(picture));
    // Each element made moves the next one 10 to the right at the same height: 150, 160, 170. They
    // overlap, but no two are placed at the same point. An entry that makes nothing uses up no
    // place.
    int x = 150;
    for (COutputTemplate* entry : system.m_listOutputTemplates.Items<COutputTemplate>()) {
        // the gallery's own gauges open the custom gauge's dialog, seen with its entry
        if (entry->IsCustom())
            continue;
        // The name has to be ready before AddComponent is called, as the file is asked for during
        // the placing.
        if (entry->m_strName == QLatin1String("Image") || entry->m_strName == QLatin1String("Custom Image Button"))
            m_w->ui.PushFileName(picture);
        // Filled in by AddComponent; the tests choose the selection call and the cast by it.
        qint32 category = 0;
        CNode* made = factory.AddComponent(x, 300, *entry, &category);
        if (!made)
            continue;
        m_elements[entry->m_strName] = made;
        m_categories[entry->m_strName] = category;
        x += 10;
    }
    // the chart kinds the palette offers beyond the catalogue
    for (const ChartKindEntry* kind : ChartKindEntries()) {
        // A kind without a label can't be picked from the palette, and the null pointer would give
        // the entry no name to be kept under.
        if (!kind->paletteLabel)
            continue;
        // Stands in for the catalogue entry such a kind lacks, so that it is placed through the
        // same factory call. Only the element made is kept; the entry ends with this pass of the
        // loop.
        const COutputTemplate entry(kind->kind, QString::fromLatin1(kind->paletteLabel), COMPONENT_CHART,
                                    kind->paletteImage);
        qint32 category = 0;
        if (CNode* made = factory.AddComponent(x, 300, entry, &category)) {
            m_elements[entry.m_strName] = made;
            m_categories[entry.m_strName] = category;
            x += 10;
        }
    }
    // Entries that made nothing were passed over silently above, so a broken factory would leave
    // few rows and a test that passes. At least 21 elements are demanded.
    QVERIFY(m_elements.size() > 20);
    // These two depend on the picture file and are the likeliest to drop out unnoticed, so they
    // are asked for by name.
    QVERIFY(m_elements.contains(QStringLiteral("Image")));
    QVERIFY(m_elements.contains(QStringLiteral("Custom Image Button")));
}

void TestDialogFit::cleanupTestCase()
{
    // Leaves the pointers in m_elements dangling, which is harmless only because no test runs
    // after this.
    m_w.reset();
}

void TestDialogFit::elementDialogs_data()
{
    QTest::addColumn<QString>("entry");
    // A row per placed element, so that a cut text in one dialog doesn't keep the others from
    // being seen.
    for (const QString& name : m_elements.keys())
        QTest::newRow(name.toUtf8()) << name;
}

// DoProperties is told only the type of element, not which one, so the element has to be selected
// first and its type has to match the selection.
void TestDialogFit::elementDialogs()
{
    QFETCH(QString, entry);
    CSystem& system = m_w->doc.System();
    CNode* element = m_elements.value(entry);
    int type = 0;
    // Clears what the previous row selected, so that the dialog is for this row's element alone.
    system.DeselectAll();
    switch (m_categories.value(entry)) {
    case COMPONENT_INPUT_WINDOW:
        system.SelectInputWindow(static_cast<CUDPGauge*>(element), true, true);
        type = CMainFrameCore::ELEMENT_INPUT_WINDOW;
        break;
    case COMPONENT_OUTPUT_WINDOW:
        system.SelectOutputWindow(static_cast<COutputWindow*>(element), true, true);
        type = CMainFrameCore::ELEMENT_OUTPUT_WINDOW;
        break;
    case COMPONENT_GRAPHIC:
        system.m_graphicMgr.Select(static_cast<CGraphic*>(element), true, true, false);
        type = CMainFrameCore::ELEMENT_GRAPHIC;
        break;
    case COMPONENT_CHART:
        // the orientation mesh says in the activity log that it has no dialog yet
        if (static_cast<CChart*>(element)->m_nKind == CHART_IMU)
            QSKIP("no dialog of its own yet");
        system.SelectChart(static_cast<CChart*>(element), true, true);
        type = CMainFrameCore::ELEMENT_CHART;
        break;
    // QSKIP returns from the test, so DoProperties is never reached with `type` still 0.
    default: QSKIP("no dialog");
    }
    const Seen seen = OpenAndInspect(entry, [&] { m_w->frame.View()->DoProperties(type); });
    QVERIFY2(seen.opened, "no dialog showed");
    QVERIFY2(seen.cut.isEmpty(), qPrintable(seen.cut.join(QLatin1Char('\n'))));
}

void TestDialogFit::wizardsAndSourceDialogs_data()
{
    QTest::addColumn<QString>("which");
    // The names are matched again by the chain of comparisons in the test. A name added here
    // without a branch there opens nothing and fails with "no dialog showed".
    for (const char* name : {"New UDP Source", "New COM Source", "New UDP Target", "New CSV Source", "Command Builder",
                             "Sensor", "Configure Source", "Project Info", "Tab Properties"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestDialogFit::wizardsAndSourceDialogs()
{
    QFETCH(QString, which);
    CMainFrameCore& core = m_w->frame.Core();
    QWidget* parent = &m_w->frame;
    // Static because the test function runs once per row: the first row to run makes the pair and
    // the later ones reuse it, so any single row can also be run alone.
    static CDataSourceVL* source = nullptr;
    static CDataTargetVL* target = nullptr;
    if (!source) {
        UdpSourceSettings s;
        s.name = QStringLiteral("Bench");
        s.port = 0;
        source = core.AddUDPSource(s);
        UdpTargetSettings t;
        t.name = QStringLiteral("Rig");
        t.port = 47399;
        target = core.AddUDPTarget(t);
    }
    QVERIFY(source && target);

    // Turns a function that shows page p into the `turn` Inspect expects. With a count of 3 it
    // shows pages 0, 1 and 2, then says false for 3, which ends the loop. `show` is copied, since
    // the returned function outlives this call.
    const auto pages = [](int count, const std::function<void(QDialog&, int)>& show) {
        return [count, show](QDialog& d, int page) {
            if (page >= count)
                return false;
            show(d, page);
            return true;
        };
    };
    Seen seen;
    if (which == QLatin1String("New UDP Source")) {
        // ShowPage counts from 1 in this wizard, while Inspect counts from 0.
        seen = OpenAndInspect(which, [&] { OpenNewUdpSource(core, parent); },
                              pages(2, [](QDialog& d, int p) { static_cast<CdlgWizUDPSourceBase&>(d).ShowPage(p + 1); }));
    } else if (which == QLatin1String("New COM Source")) {
        // The three pages seen are steps 1, 2 and 5: p = 0 and 1 give p + 1, and p = 2 jumps to 5.
        seen = OpenAndInspect(which, [&] { OpenNewComSource(core, parent); }, pages(3, [](QDialog& d, int p) {
                                  static_cast<CdlgWizCOMSourceBase&>(d).GoToStep(p == 2 ? 5 : p + 1);
                              }));
    } else if (which == QLatin1String("New UDP Target")) {
        seen = OpenAndInspect(which, [&] { OpenNewUdpTarget(core, parent); },
                              pages(2, [](QDialog& d, int p) { static_cast<CdlgWizUDPTargetBase&>(d).ShowPage(p + 1); }));
    } else if (which == QLatin1String("New CSV Source")) {
        // No `turn` is given, so only the page it opens on is seen.
        seen = OpenAndInspect(which, [&] { OpenNewCsvSource(core, parent); });
    } else if (which == QLatin1String("Command Builder")) {
        // Unlike in the UDP wizards, ShowPage counts from 0 here, so p is passed as it is. The
        // page count comes from the wizard itself, and pages added to it are seen too, up to
        // Inspect's limit of 16.
        seen = OpenAndInspect(which, [&] { OpenNewCommandBuilder(core, target, parent); },
                              pages(CWizCommandBuilder::PAGE_COUNT,
                                    [](QDialog& d, int p) { static_cast<CWizCommandBuilder&>(d).ShowPage(p); }));
    } else if (which == QLatin1String("Sensor")) {
        seen = OpenAndInspect(which, [&] { OpenSensorDialog(core, source, nullptr, parent); });
    } else if (which == QLatin1String("Configure Source")) {
        seen = OpenAndInspect(which, [&] { OpenConfigureSource(core, source, parent); });
    } else if (which == QLatin1String("Project Info")) {
        // The dialog is built inside the function and lives on its stack; exec() returns once
        // Inspect has rejected it.
        seen = OpenAndInspect(which, [&] {
            CdlgProjectInfo dialog(m_w->doc.System(), parent);
            dialog.exec();
        });
    } else if (which == QLatin1String("Tab Properties")) {
        CDisplayTab* tab = core.m_displayTabMgr.m_tabs.FirstAs<CDisplayTab>();
        QVERIFY(tab);
        seen = OpenAndInspect(which, [&] {
            CdlgTabProperties dialog(*tab, nullptr, parent);
            dialog.exec();
        });
    }
    QVERIFY2(seen.opened, "no dialog showed");
    QVERIFY2(seen.cut.isEmpty(), qPrintable(seen.cut.join(QLatin1Char('\n'))));
}

void TestDialogFit::innerDialogs_data()
{
    QTest::addColumn<QString>("which");
    // Each name needs its branch in innerDialogs, as with the wizards; one without a branch fails
    // as not opened.
    for (const char* name : {"Stack Row", "Threshold", "Range", "Four-Way Command", "Slider Control", "Button Marker",
                             "Command Element", "Sensor Element", "Sensor Data Log", "Component", "Move To Tab",
                             "Console", "Chart Add Data", "Chart Font", "Data Analysis", "Condition Test",
                             "Condition Action", "Condition Monitor", "Bookmark", "Timeline Dataset",
                             "Choose Data Source", "Save Custom Gauge", "Path Scale", "Rotation", "Map Path"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// The dialogs opened from other dialogs and from menus, each made as its opener makes it.
void TestDialogFit::innerDialogs()
{
    QFETCH(QString, which);
    CMainFrameCore& core = m_w->frame.Core();
    CSystem& system = m_w->doc.System();
    QWidget* parent = &m_w->frame;
    // Each branch builds its own dialog and hands it over here. None of them has pages to turn, so
    // one screenshot is taken under the row's name.
    const auto show = [&](QDialog& dialog) { return OpenAndInspect(which, [&] { dialog.exec(); }); };
    // Finds the first placed window of a kind, in name order. The kind is compared only for input
    // and output windows; any other category gives null, whatever was placed.
    const auto firstOf = [&](int category, int kind) -> CNode* {
        for (auto it = m_elements.cbegin(); it != m_elements.cend(); ++it) {
            // Checked before the casts below, which are valid only for an element of that
            // category.
            if (m_categories.value(it.key()) != category)
                continue;
            if (category == COMPONENT_INPUT_WINDOW && static_cast<CUDPGauge*>(it.value())->m_nKind == kind)
                return it.value();
            if (category == COMPONENT_OUTPUT_WINDOW && static_cast<COutputWindow*>(it.value())->m_nKind == kind)
                return it.value();
        }
        return nullptr;
    };
    Seen seen;
    if (which == QLatin1String("Stack Row")) {
        CdlgStackItem dialog(QStringLiteral("Groundspeed"), StackRowSettings{}, parent);
        seen = show(dialog);
    } else if (which == QLatin1String("Threshold")) {
        CdlgThreshold dialog(42.5, parent);
        seen = show(dialog);
    } else if (which == QLatin1String("Range")) {
        CRange range;
        range.m_strName = QStringLiteral("Caution");
        range.m_dLower = 80;
        range.m_dUpper = 120;
        CdlgRange dialog(range, parent);
        seen = show(dialog);
    } else if (which == QLatin1String("Four-Way Command")) {
        // Casting a null pointer leaves it null, so the QVERIFY after it catches a palette that
        // placed no such window before it is dereferenced.
        auto* window = static_cast<COutputWindow*>(firstOf(COMPONENT_OUTPUT_WINDOW, OUTPUTWIN_FOURWAY));
        QVERIFY(window);
        CdlgOutputWinFourWayCmd dialog(*window, 0, nullptr, parent);
        seen = show(dialog);
    } else if (which == QLatin1String("Slider Control")) {
        auto* window = static_cast<COutputWindow*>(firstOf(COMPONENT_OUTPUT_WINDOW, OUTPUTWIN_SLIDER));
        QVERIFY(window);
        CdlgSliderControl dialog(*window, core.m_dataTargetMgr, parent);
        seen = show(dialog);
    } else if (which == QLatin1String("Button Marker")) {
        auto* window = static_cast<COutputWindow*>(firstOf(COMPONENT_OUTPUT_WINDOW, OUTPUTWIN_BUTTON));
        QVERIFY(window);
        CdlgPropertiesButtonMarker dialog(*window, parent);
        seen = show(dialog);
    } else if (which == QLatin1String("Command Element")) {
        // The objects a dialog edits are declared before it here and in the branches below. Locals
        // are destroyed in reverse order, so the dialog goes first and never holds a reference or
        // pointer to something gone.
        CUDPTargetCommandElement element;
        CdlgCommandElement dialog(element, 1, &system, parent);
        seen = show(dialog);
    } else if (which == QLatin1String("Sensor Element")) {
        CUDPSourceSensorItemElement element;
        element.m_strName = QStringLiteral("EngineTemp");
        CdlgSensorSubItem dialog(element, parent);
        seen = show(dialog);
    } else if (which == QLatin1String("Sensor Data Log")) {
        auto* window = static_cast<CUDPGauge*>(firstOf(COMPONENT_INPUT_WINDOW, INPUTWIN_DATALOG));
        QVERIFY(window);
        CdlgSensorDataLog dialog(*window, core.m_dataSourceMgr, parent);
        seen = show(dialog);
    } else if (which == QLatin1String("Component")) {
        CBVComponent component;
        CdlgBVComponent dialog(component, parent);
        seen = show(dialog);
    } else if (which == QLatin1String("Move To Tab")) {
        CdlgMoveControlView dialog(core.m_displayTabMgr, core.m_displayTabMgr.m_nCurrentTabId, parent);
        seen = show(dialog);
    } else if (which == QLatin1String("Console")) {
        CdlgWizConsoleBase dialog(m_w->doc, m_w->frame.View()->Display(), parent);
        seen = show(dialog);
    } else if (which == QLatin1String("Chart Add Data")) {
        props::ChartTraceChoice trace;
        CdlgChartAddData dialog(core.m_dataSourceMgr, trace, parent);
        seen = show(dialog);
    } else if (which == QLatin1String("Chart Font")) {
        CdlgChartFont dialog(QFont(QStringLiteral("Arial"), 10), 0x000000, parent);
        seen = show(dialog);
    } else if (which == QLatin1String("Data Analysis")) {
        CdlgChartDataAnalysis dialog(parent);
        seen = show(dialog);
    } else if (which == QLatin1String("Condition Test")) {
        CChartConditionTest test;
        CdlgChartConditionTest dialog(test, core.m_dataSourceMgr, parent);
        seen = show(dialog);
    } else if (which == QLatin1String("Condition Action")) {
        CChartConditionAction action;
        CdlgChartConditionAction dialog(action, core.m_dataTargetMgr, parent);
        seen = show(dialog);
    } else if (which == QLatin1String("Condition Monitor")) {
        CdlgChartCondition dialog(nullptr, core.m_dataSourceMgr, core.m_dataTargetMgr, parent);
        seen = show(dialog);
    } else if (which == QLatin1String("Bookmark")) {
        CChartCSVBookmark bookmark;
        CdlgBookmark dialog(&bookmark, parent, 399);   // as a new one: its row is chosen too
        seen = show(dialog);
    } else if (which == QLatin1String("Timeline Dataset")) {
        CChartCSVDataSet dataSet;
        CdlgTimelineDataset dialog(&dataSet, parent);
        seen = show(dialog);
    } else if (which == QLatin1String("Choose Data Source")) {
        GaugeBinding binding;
        CdlgChooseDataSource dialog(core, &binding, parent);
        seen = show(dialog);
    } else if (which == QLatin1String("Save Custom Gauge")) {
        CdlgSaveCustomGauge dialog(QStringLiteral("Oil pressure"), QStringLiteral("Half dial, red above 80"), parent);
        seen = show(dialog);
    } else if (which == QLatin1String("Path Scale")) {
        CdlgPathScale dialog(1.5f, parent);
        seen = show(dialog);
    } else if (which == QLatin1String("Rotation")) {
        CdlgRotation dialog(90, parent);
        seen = show(dialog);
    } else if (which == QLatin1String("Map Path")) {
        CChartMap map;
        CChartMapPath path;
        CdlgChartMapPath dialog(&map, &path, parent);
        seen = show(dialog);
    }
    // Also catches a row name that matched no branch, since `seen` is then still as it was
    // declared.
    QVERIFY2(seen.opened, "no dialog showed");
    QVERIFY2(seen.cut.isEmpty(), qPrintable(seen.cut.join(QLatin1Char('\n'))));
}

// The test object is made inside the function, so it exists only once RunOnVirtualDisplay calls
// it. qExec's result, 0 when nothing failed, is passed back as the function's result.
int main(int argc, char** argv)
{
    return xkit::RunOnVirtualDisplay(argc, argv, [&] {
        TestDialogFit test;
        return QTest::qExec(&test, argc, argv);
    });
}

#include "tst_dialogfit.moc"
