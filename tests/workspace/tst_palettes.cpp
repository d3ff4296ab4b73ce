// The component palettes: their contents by family, the custom gauges palette and
// its icons, and a drop through the real widgets (a synthesized drop event carrying
// the palette's own drag data) placing the component at the grid-cut point; the
// project then saves and reopens with it.

#include "ScriptedUi.h"
#include "WorkspaceTesting.h"
#include "charts/Chart.h"
#include "display/Graphic.h"
#include "display/UDPGauge.h"
#include "display/OutputWindow.h"
#include "document/LiveRunControl.h"
#include "document/bvxlinkDoc.h"
#include "model/CustomGaugeFolder.h"
#include "model/OutputTemplate.h"
#include "model/System.h"
#include "workspace/ComponentPalette.h"
#include "workspace/MainFrame.h"
#include "workspace/bvxlinkView.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QStatusBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Workspace = WorkspaceRig;

// Texts in row order, so a test can compare the sequence as well as the content.
QStringList Names(const CListModels& list)
{
    QStringList names;
    for (int i = 0; i < list.count(); ++i)
        names << list.item(i)->text();
    return names;
}

// The row of the first entry with exactly this text, or -1 when there is none. Names yields one
// text per row, so its index is the row.
int RowOf(const CListModels& list, const QString& name)
{
    return Names(list).indexOf(name);
}

// The drag data the palette itself hands to a drag of that row.
std::unique_ptr<QMimeData> DragData(CListModels& list, int row)
{
    // The model builds the data, so the tests need not know its format. Qt hands the new object to
    // the caller, hence the unique_ptr; it has to outlive the events that point to it.
    return std::unique_ptr<QMimeData>(list.model()->mimeData({list.model()->index(row, 0)}));
}

// Enter, move and drop at a view point, as a drag from the palette delivers them.
bool DropOn(CbvxlinkView& view, const QMimeData& data, QPoint at)
{
    // sendEvent delivers directly, without a drag loop or a real mouse. A refused enter ends the
    // sequence, as a real drag would get no drop from that widget either.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &drop);
    // True means that the view took the drop, not that a component was placed: while live it also
    // takes entries it then declines with a message.
    return drop.isAccepted();
}

// The one component a drop on the pane's family made, by its rectangle.
QRect PlacedRect(CSystem& system, int pane)
{
    // Only two families are told apart: the graphics pane reads the graphics list, any other pane
    // the input windows. Command windows and charts are not looked up here.
    const bool graphic = pane == CMainFrame::ID_CHECK_SHOWGRAPHICSPANE;
    const CNodeList& list = graphic ? system.m_graphicMgr.m_graphics : system.m_listInputWindows;
    // None or several give an empty rectangle, so the caller's comparison fails instead of picking
    // one of them.
    if (list.GetCount() != 1)
        return QRect();
    const RECT rc = graphic ? list.FirstAs<CGraphic>()->m_rect : list.FirstAs<CUDPGauge>()->m_rcWindow;
    return QRect(rc.left, rc.top, rc.Width(), rc.Height());
}

// Turns a view point into a model point by taking off the canvas origin and the scroll, then cuts
// it to the 4-unit grid. With both at zero, (243, 199) becomes (240, 196), since 243 / 4 is 60 and
// 199 / 4 is 49. Integer division rounds toward zero, so the cut goes left and up only for points
// at or beyond the origin.
QPoint ExpectedCentre(CbvxlinkView& view, QPoint at)
{
    const RECT& canvas = view.Display().m_rcCanvas;
    const POINT scroll = view.Display().m_ptScroll;
    return QPoint((at.x() - canvas.left - scroll.x) / 4 * 4, (at.y() - canvas.top - scroll.y) / 4 * 4);
}

} // namespace

// Qt Test runs initTestCase once, and init and cleanup around every test function and every data
// row. Each run therefore starts with a custom gauges folder of its own.
class TestPalettes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void palettesShowTheirFamilies();
    void customGaugesAreListedOnceWithTheirIcons();
    void missingIconIsLoggedOnce();
    void missingIconsMakeOneLine_data();
    void missingIconsMakeOneLine();
    void dropPlacesAtTheGridAndTheProjectKeepsIt_data();
    void dropPlacesAtTheGridAndTheProjectKeepsIt();
    void foreignDragsAreRefused();
    void dropWhileLivePlacesOrSaysWhy();
    void chartsAreOfferedOnlyWhenAProjectCanHoldThem();

private:
    // A member, so that the directory lasts as long as the settings path points to it.
    QTemporaryDir m_settingsDir;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPalettes::initTestCase()
{
    // Done before the first frame exists, to keep the tests out of the user's own settings. On
    // Windows and macOS setPath has no effect on the native format; there the names set below keep
    // the entries apart.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QCoreApplication::setOrganizationName(QStringLiteral("Varnhold Systems Test"));
    QCoreApplication::setApplicationName(QStringLiteral("Palettes Test"));
}

void TestPalettes::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Only the path is set here; the folder itself is not created by this function.
    vx::SetCustomGaugesFolder(m_dir->filePath(QStringLiteral("Custom Gauges")));
}

void TestPalettes::cleanup()
{
    // The folder setting is process-wide, so it is released before the directory behind it is
    // deleted.
    vx::SetCustomGaugesFolder(QString());
    m_dir.reset();
}

void TestPalettes::palettesShowTheirFamilies()
{
    Workspace w;
    CListModels* sensors = w.frame.Palette(CMainFrame::ID_CHECK_PANE_COMPONENTS);
    QCOMPARE(sensors->objectName(), QStringLiteral("c1044"));
    // A fixed count: adding or removing a component of this family means changing it here and in
    // the custom gauge test.
    QCOMPARE(sensors->count(), 27);
    // the charts first, then the chart kinds the catalogue does not list, then the
    // input windows, each in catalogue order
    QCOMPARE(Names(*sensors).mid(0, 2), QStringList({"Custom Gauge", "Line Chart"}));
    QCOMPARE(Names(*sensors).mid(5, 3), QStringList({"Stretch Bar", "Data Analyzer", "Conditions Test"}));
    // Rows 8 to 13: five chart kinds, then "Bordered Gauge" as the first of the input windows.
    QCOMPARE(Names(*sensors).mid(8, 6), QStringList({"Dynamic Map", "IMU Gestures", "3D Mesh Orientation",
                                                      "Thermal View", "CSV TimeLine", "Bordered Gauge"}));
    QCOMPARE(Names(*sensors).last(), QStringLiteral("Data Scroll"));
    QCOMPARE(w.frame.Palette(CMainFrame::ID_CHECK_SHOWCOMMANDPANE)->count(), 8);
    QCOMPARE(Names(*w.frame.Palette(CMainFrame::ID_CHECK_SHOWGRAPHICSPANE)),
             QStringList({"Rectangle", "Circle", "Text", "Image"}));
    // Empty because init points to a fresh folder for this test.
    QCOMPARE(w.frame.Palette(CMainFrame::ID_CHECK_SHOWCUSTOMMODELS)->count(), 0);
    // The list inside the pane is the very widget Palette returns, so the counts above describe
    // what the user sees.
    QCOMPARE(w.frame.Pane(CMainFrame::ID_CHECK_SHOWCUSTOMMODELS)->findChild<CListModels*>(),
             w.frame.Palette(CMainFrame::ID_CHECK_SHOWCUSTOMMODELS));
    // every item shows a picture
    QVERIFY(!sensors->item(0)->icon().isNull());
}

void TestPalettes::customGaugesAreListedOnceWithTheirIcons()
{
    Workspace w;
    CSystem& system = w.doc.System();
    auto* window = new CUDPGauge;
    window->m_nKind = INPUTWIN_TEXT;
    window->m_rcWindow = RECT{0, 0, 180, 28};
    // The window is never added to the system's list, so the test has to own it.
    std::unique_ptr<CUDPGauge> keep(window);
    // The name is appended without a separator, which relies on CustomGaugesFolder ending in one
    // although init sets it without.
    const QString path = vx::CustomGaugesFolder() + QStringLiteral("Tank.vlcg");
    QVERIFY(system.WriteCustomGaugeFile(window, COMPONENT_INPUT_WINDOW, path, QString()));
    QVERIFY(system.RenderCustomGaugeIcon(window, COMPONENT_INPUT_WINDOW, path, QStringLiteral("Tank"), nullptr));
    // Run twice on purpose: filling the palettes again must replace the entries, not append a
    // second "Tank".
    w.frame.InitializeWorkspace();
    w.frame.InitializeWorkspace();
    CListModels* custom = w.frame.Palette(CMainFrame::ID_CHECK_SHOWCUSTOMMODELS);
    QCOMPARE(Names(*custom), QStringList({"Tank"}));
    // an entry with an icon is listed in the custom palette only
    QCOMPARE(w.frame.Palette(CMainFrame::ID_CHECK_PANE_COMPONENTS)->count(), 27);
    COutputTemplate entry;
    // The entry read back from the row must still carry the full path and the from-file subtype,
    // as the name alone would not lead to the gauge file.
    QVERIFY(custom->EntryAt(0, entry));
    QCOMPARE(entry.m_strSourceFile, path);
    QCOMPARE(entry.Subtype(), COMPONENT_FROM_FILE);
}

void TestPalettes::missingIconIsLoggedOnce()
{
    Workspace w;
    CSystem& system = w.doc.System();
    const QString path = vx::CustomGaugesFolder() + QStringLiteral("Gone.vlcg");
    QVERIFY(system.WriteCustomGaugeFile(nullptr, COMPONENT_GRAPHIC, path, QString()));
    QVERIFY(system.RenderCustomGaugeIcon(nullptr, COMPONENT_GRAPHIC, path, QStringLiteral("Gone"), nullptr));
    // The catalogue is built while the icon still exists and the bitmap is removed afterwards. The
    // pane refresh is thus the step that finds it missing, with a message different from the one
    // the catalogue build writes.
    system.BuildComponentCatalogue();
    QVERIFY(QFile::remove(vx::CustomGaugesFolder() + QStringLiteral("Gone.bmp")));
    // Drops what the preparation wrote, so the count below covers the two refreshes only.
    w.ui.Clear();
    w.frame.RefreshComponentPanes(&system);
    w.frame.RefreshComponentPanes(&system);
    QCOMPARE(w.frame.Palette(CMainFrame::ID_CHECK_SHOWCUSTOMMODELS)->count(), 0);
    QCOMPARE(w.ui.Lines(vx::OUTPUT_DESIGN).size(), 1);
    QVERIFY(w.ui.Lines(vx::OUTPUT_DESIGN).first().startsWith(QStringLiteral("Cannot find the icon bitmap file")));
    QVERIFY(w.ui.Messages().isEmpty());
}

void TestPalettes::missingIconsMakeOneLine_data()
{
    // The single file and the seven files need different wording, but either way one line.
    QTest::addColumn<int>("files");
    QTest::addColumn<QString>("line");   // its start
    QTest::newRow("one") << 1 << "Missing a bitmap icon file for this control: ";
    QTest::newRow("many") << 7 << "Missing a bitmap icon file for 7 controls, the first: ";
}

// A gallery folder of many files without icons wrote one line per file.
void TestPalettes::missingIconsMakeOneLine()
{
    QFETCH(int, files);
    QFETCH(QString, line);
    Workspace w;
    CSystem& system = w.doc.System();
    // Only the gauge files are written and no icon is rendered, so each of them lacks its bitmap:
    // Bare0 to Bare6 in the second row.
    for (int i = 0; i < files; ++i)
        QVERIFY(system.WriteCustomGaugeFile(nullptr, COMPONENT_GRAPHIC,
                                            vx::CustomGaugesFolder() + QStringLiteral("Bare%1.vlcg").arg(i), QString()));
    w.ui.Clear();
    system.BuildComponentCatalogue();
    const QStringList lines = w.ui.Lines(vx::OUTPUT_DESIGN);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(line), qPrintable(lines.first()));
    // With several files the line names just the first, so both data rows end in the same file
    // name.
    QVERIFY(lines.first().endsWith(QStringLiteral("Bare0.bmp")));
    // told once: the next rebuild is silent
    system.BuildComponentCatalogue();
    QCOMPARE(w.ui.Lines(vx::OUTPUT_DESIGN).size(), 1);
}

void TestPalettes::dropPlacesAtTheGridAndTheProjectKeepsIt_data()
{
    // The size is what the component gets by default when dropped. The test needs it to work out
    // the corner, because the drop point marks the centre.
    QTest::addColumn<int>("pane");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QSize>("size");
    QTest::newRow("rectangle") << int(CMainFrame::ID_CHECK_SHOWGRAPHICSPANE) << "Rectangle" << QPoint(243, 199)
                               << QSize(240, 140);
    QTest::newRow("bordered gauge") << int(CMainFrame::ID_CHECK_PANE_COMPONENTS) << "Bordered Gauge"
                                    << QPoint(181, 197) << QSize(128, 128);
}

void TestPalettes::dropPlacesAtTheGridAndTheProjectKeepsIt()
{
    QFETCH(int, pane);
    QFETCH(QString, entry);
    QFETCH(QPoint, at);
    QFETCH(QSize, size);
    const QString project = m_dir->filePath(QStringLiteral("dropped.bvxl"));
    // Kept outside the block, which destroys the first workspace. The reopened project can then
    // get the rectangle from the saved file only.
    QRect placed;
    {
        Workspace w;
        w.frame.resize(1200, 800);
        CbvxlinkView& view = *w.frame.View();
        view.resize(900, 700);
        CListModels* list = w.frame.Palette(pane);
        const int row = RowOf(*list, entry);
        QVERIFY(row >= 0);
        std::unique_ptr<QMimeData> data = DragData(*list, row);
        QVERIFY(data && data->hasFormat(palette::MimeType()));
        QVERIFY(DropOn(view, *data, at));

        const QPoint centre = ExpectedCentre(view, at);
        // Half the size is taken off the centre: a 240 by 140 rectangle centred on (240, 196) has
        // its corner at (120, 126).
        placed = QRect(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
        QCOMPARE(PlacedRect(w.doc.System(), pane), placed);
        QVERIFY(w.doc.IsModified());
        QVERIFY(w.doc.OnSaveDocument(project));
    }
    Workspace reopened;
    QVERIFY(reopened.doc.OnOpenDocument(project));
    QCOMPARE(PlacedRect(reopened.doc.System(), pane), placed);
}

void TestPalettes::foreignDragsAreRefused()
{
    Workspace w;
    CbvxlinkView& view = *w.frame.View();
    QMimeData text;
    // The text names a real palette entry, yet it is refused: the drag's format counts, not its
    // wording.
    text.setText(QStringLiteral("Rectangle"));
    QVERIFY(!DropOn(view, text, QPoint(200, 200)));
    QMimeData broken;
    // The right format with a word where the second line should hold a number. DropOn returns
    // false whether the view refuses at the enter or at the drop.
    broken.setData(palette::MimeType(), QByteArray("25\nzero\n54\nRectangle\n"));
    QVERIFY(!DropOn(view, broken, QPoint(200, 200)));
    QCOMPARE(w.doc.System().m_graphicMgr.GetCount(), 0);
}

// While live a drop did nothing and said nothing. It places the element as in
// design; an entry that first asks for a picture is refused, and the status line says why.
void TestPalettes::dropWhileLivePlacesOrSaysWhy()
{
    Workspace w;
    w.frame.resize(1200, 800);
    CbvxlinkView& view = *w.frame.View();
    view.resize(900, 700);
    CSystem& system = w.doc.System();
    // This command toggles: the same call at the end of the test stops the run.
    w.frame.Commands().Execute(CLiveRunControl::ID_BUTTON_STARTSIM);
    QVERIFY(view.IsLive());
    QVERIFY(system.SimulationSenderRuns());
    // The repeated "Command Button" shows that a second drop works after the first has changed the
    // live project.
    const struct
    {
        int pane;
        const char* entry;
        bool placed;
    } drops[] = {
        {CMainFrame::ID_CHECK_SHOWCOMMANDPANE, "Command Button", true},
        {CMainFrame::ID_CHECK_SHOWCOMMANDPANE, "Command Button", true},
        {CMainFrame::ID_CHECK_SHOWCOMMANDPANE, "Data Marker", true},
        {CMainFrame::ID_CHECK_PANE_COMPONENTS, "Simple Gauge", true},
        {CMainFrame::ID_CHECK_SHOWCOMMANDPANE, "Custom Image Button", false},
        {CMainFrame::ID_CHECK_SHOWGRAPHICSPANE, "Image", false},
    };
    // Sums three lists, so a component that lands in the wrong family still shows. Charts are not
    // counted, and no row of the table drops one.
    const auto count = [&system] {
        return system.m_listOutputWindows.GetCount() + system.m_listInputWindows.GetCount()
               + system.m_graphicMgr.GetCount();
    };
    // points inside the canvas as it is laid out now, one a little right of the other
    const RECT& canvas = view.Display().m_rcCanvas;
    int x = canvas.left + 60;
    for (const auto& drop : drops) {
        const QString name = QString::fromLatin1(drop.entry);
        // Whatever is read after the drop must come from this drop, not from the row before.
        w.frame.statusBar()->clearMessage();
        CListModels* list = w.frame.Palette(drop.pane);
        const int row = RowOf(*list, name);
        QVERIFY2(row >= 0, drop.entry);
        std::unique_ptr<QMimeData> data = DragData(*list, row);
        const int before = count();
        // Expected to hold for the refused entries as well: the view accepts the drop and then
        // explains why nothing was placed.
        QVERIFY2(DropOn(view, *data, QPoint(x, (canvas.top + canvas.bottom) / 2)), drop.entry);
        // Four grid steps, so successive components do not get the same centre.
        x += 16;
        QCOMPARE(count(), before + (drop.placed ? 1 : 0));
        const QString said = w.frame.statusBar()->currentMessage();
        // Holds in two cases only: placed without a word, or not placed with a message.
        QVERIFY2(drop.placed == said.isEmpty(), qPrintable(said));
        if (!drop.placed)
            QVERIFY2(said.contains(name) && said.contains(QStringLiteral("live")), qPrintable(said));
    }
    // Together with the two counts below this accounts for the four rows marked as placed: two
    // buttons, one marker and one input window.
    QCOMPARE(system.CountOutputWindowsOfKind(OUTPUTWIN_BUTTON), 2);
    QCOMPARE(system.CountOutputWindowsOfKind(OUTPUTWIN_DATAMARKER), 1);
    QCOMPARE(system.m_listInputWindows.GetCount(), 1);
    // nothing asked for a picture or shown a box
    QVERIFY(w.ui.Messages().isEmpty());
    w.frame.Commands().Execute(CLiveRunControl::ID_BUTTON_STARTSIM);
    QVERIFY(!system.SimulationSenderRuns());
}

// A chart of a kind the project file cannot hold yet made the project unsavable:
// such an entry shows disabled with its reason, and every entry offered can be
// dropped and saved. The charts' own answer decides, so storable kinds come back.
void TestPalettes::chartsAreOfferedOnlyWhenAProjectCanHoldThem()
{
    Workspace w;
    w.frame.resize(1200, 800);
    CbvxlinkView& view = *w.frame.View();
    view.resize(900, 700);
    CListModels* list = w.frame.Palette(CMainFrame::ID_CHECK_PANE_COMPONENTS);
    int offered = 0;
    for (int row = 0; row < list->count(); ++row) {
        COutputTemplate entry;
        QVERIFY(list->EntryAt(row, entry));
        // The pane also lists input windows; only the chart entries are examined and dropped.
        if (entry.m_nCategory != COMPONENT_CHART)
            continue;
        // every chart kind can be saved, so every one is offered
        const QListWidgetItem* item = list->item(row);
        QVERIFY(item->flags() & Qt::ItemIsEnabled);
        QVERIFY(item->flags() & Qt::ItemIsDragEnabled);
        // A disabled entry would give its reason here, so an empty tip belongs to an offered one.
        QVERIFY(item->toolTip().isEmpty());
        std::unique_ptr<QMimeData> data = DragData(*list, row);
        // The x runs 40, 50, 60 and so on, which gives each chart its own drop point.
        QVERIFY2(DropOn(view, *data, QPoint(40 + 10 * offered, 200)), qPrintable(entry.m_strName));
        ++offered;
    }
    QVERIFY(offered > 0);
    // The drop's return value does not prove that anything was placed; this count does, one chart
    // per accepted drop.
    QCOMPARE(w.doc.System().m_listCharts.GetCount(), offered);
    // A single save with one chart of every listed kind: it succeeds only if the project file can
    // hold them all.
    QVERIFY(w.doc.OnSaveDocument(m_dir->filePath(QStringLiteral("charts.bvxl"))));
    QVERIFY(w.ui.Messages().isEmpty());
}

QTEST_MAIN(TestPalettes)
#include "tst_palettes.moc"
