// The component catalogue and the factory: the built-in entries and custom gauge
// entries, the drop point's grid, and every template's defaults, size, names and
// numbering; gallery entries whose file is gone or damaged are refused.

#include "ChartTesting.h"
#include "LifecycleRig.h"
#include "ProjectTesting.h"
#include "charts/Chart.h"
#include "charts/ChartKinds.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "document/ComponentFactory.h"
#include "model/ComponentRecords.h"
#include "model/CustomGaugeFolder.h"
#include "model/DisplayTabMgr.h"
#include "model/OutputTemplate.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Drop point for most factory tests. Both values are multiples of four, so they already lie on the
// drop grid.
constexpr int kX0 = 400;
constexpr int kY0 = 300;

// Halves are whole-number divisions. A 180 by 28 window gives left 400 - 90 = 310 and top 300 - 14
// = 286.
QRect CentredAt(int w, int h)
{
    return QRect(kX0 - w / 2, kY0 - h / 2, w, h);
}

// Built from width and height because QRect's own right() and bottom() lie one pixel inside the
// edges a RECT stores.
QRect ToQRect(const RECT& rc)
{
    return QRect(rc.left, rc.top, rc.Width(), rc.Height());
}

// Compares the name exactly, case included, and returns the first match, or null if there is none.
// Most callers dereference the result directly, so they must pass a name that is in the catalogue.
COutputTemplate* ComponentFactoryEntry(CSystem& system, const QString& name)
{
    for (COutputTemplate* entry : system.m_listOutputTemplates.Items<COutputTemplate>())
        if (entry->m_strName == name)
            return entry;
    return nullptr;
}

// What a placed component shows as its place and its caption.
struct Placed
{
    QRect rect;
    QString label;
    qint32 kind = -1;
};

// The casts are unchecked, so category must be the component's real family. Input windows and
// charts take their caption from the title, graphics and output windows from the name; any
// category not listed is read as an output window.
Placed Describe(CNode* component, qint32 category)
{
    switch (category) {
    case COMPONENT_INPUT_WINDOW: {
        auto* w = static_cast<CUDPGauge*>(component);
        return {ToQRect(w->m_rcWindow), w->m_strTitle, w->m_nKind};
    }
    case COMPONENT_CHART: {
        auto* c = static_cast<CChart*>(component);
        return {ToQRect(c->m_rcChart), c->m_strTitle, c->m_nKind};
    }
    case COMPONENT_GRAPHIC: {
        auto* g = static_cast<CGraphic*>(component);
        return {ToQRect(g->m_rect), g->m_strName, g->m_nKind};
    }
    default: {
        auto* o = static_cast<COutputWindow*>(component);
        return {ToQRect(o->m_rect), o->m_strName, o->m_nKind};
    }
    }
}

} // namespace

// Tests take an entry from the catalogue, hand it to the factory with a drop point, and read the
// resulting component back from its family's list. Dialogs and messages run through the fixture's
// ui: file names are queued before a drop that asks for one, and messages are counted afterwards.
// Gallery tests first write a gauge file and rebuild the catalogue, since that is when files
// become entries. The last test carries the charts through save, reopen and drawing in a second
// document.
class TestComponentFactory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void catalogueHoldsTheBuiltInsInOrder_data();
    void catalogueHoldsTheBuiltInsInOrder();
    void rebuildingKeepsOneSetAndTheScalePresets();
    void customGaugeFilesBecomeEntries();
    void findTemplateByNameIgnoresCase();

    void dropPointIsCutToTheGrid_data();
    void dropPointIsCutToTheGrid();
    void everyTemplateMakesItsComponent_data();
    void everyTemplateMakesItsComponent();
    void circularFacesAndVariants();
    void outputWindowsAreNumbered();
    void cancelledImageChoicesMakeNothing();
    void galleryEntriesAreReadOrRefused_data();
    void galleryEntriesAreReadOrRefused();
    void galleryElementNamesOnlyASourceOfThisProject_data();
    void galleryElementNamesOnlyASourceOfThisProject();
    void everyChartKindReopensDrawn();

private:
    std::unique_ptr<DocFixture> m_f;
    std::unique_ptr<QTemporaryDir> m_dir;
    CSystem& System() { return m_f->doc->System(); }
    // Made on demand from the current fixture, without a view. The factory refers to the frame and
    // System of m_f, so it must not outlive the test.
    CComponentFactory Factory() { return CComponentFactory(m_f->frame, System(), nullptr); }
    QString WritePicture(const QString& name, int w, int h);
};

// Gauge files get a subfolder of the temporary directory, while WritePicture saves beside it, so
// test pictures never lie among the gauge files. The folder starts without files, which gives the
// catalogue its built-in entries alone.
void TestComponentFactory::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    vx::SetCustomGaugesFolder(m_dir->filePath(QStringLiteral("Custom Gauges")));
    m_f = std::make_unique<DocFixture>();
    m_f->doc->OnNewDocument();
    System().BuildComponentCatalogue();
}

// The document is destroyed before the folder setting is cleared and the directory removed, the
// reverse of init.
void TestComponentFactory::cleanup()
{
    m_f.reset();
    vx::SetCustomGaugesFolder(QString());
    m_dir.reset();
}

// A plain red picture whose file format follows from the name's extension. Its size matters: image
// components take their width and height from it.
QString TestComponentFactory::WritePicture(const QString& name, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = m_dir->filePath(name);
    image.save(path);
    return path;
}

// Rows sample positions from 0 to 31, so an entry inserted, removed or moved in between shifts at
// least the last one.
void TestComponentFactory::catalogueHoldsTheBuiltInsInOrder_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("subtype");
    QTest::addColumn<int>("image");
    QTest::newRow("first") << 0 << "Bordered Gauge" << 70 << 0 << 0;
    QTest::newRow("first chart") << 3 << "Custom Gauge" << 31 << 12 << 47;
    // Stretch Column and Stretch Bar both make kind 15; the name and the picture number tell the
    // entries apart.
    QTest::newRow("stretch bar shares its subtype") << 8 << "Stretch Bar" << 31 << 15 << 34;
    QTest::newRow("extended pitch/roll") << 15 << "PitchRoll Extended" << 70 << 7 << 21;
    QTest::newRow("first graphic") << 20 << "Rectangle" << 25 << 0 << 54;
    QTest::newRow("image shares its picture") << 27 << "Custom Image Button" << 72 << 6 << 57;
    QTest::newRow("small pad") << 29 << "Small 4-Way Controller" << 72 << 3 << 58;
    QTest::newRow("last") << 31 << "Vertical Slider" << 72 << 8 << 62;
}

void TestComponentFactory::catalogueHoldsTheBuiltInsInOrder()
{
    QFETCH(int, row);
    // Checked before the row is read, so that every index up to 31 is known to exist.
    QCOMPARE(System().m_listOutputTemplates.GetCount(), 32);
    const COutputTemplate* entry = System().m_listOutputTemplates.AtAs<COutputTemplate>(row);
    QTEST(entry->m_strName, "name");
    QTEST(int(entry->m_nCategory), "category");
    QTEST(int(entry->Subtype()), "subtype");
    QTEST(int(entry->m_nImage), "image");
    // An empty source file marks a built-in entry; entries from gauge files carry their path here.
    QVERIFY(entry->m_strSourceFile.isEmpty());
}

// init has already built the catalogue once. The second build must replace the set: appending
// would give 64 entries, and likewise double the 17 presets.
void TestComponentFactory::rebuildingKeepsOneSetAndTheScalePresets()
{
    System().BuildComponentCatalogue();
    QCOMPARE(System().m_listOutputTemplates.GetCount(), 32);
    QCOMPARE(System().m_nPresetCount, 17);
    QCOMPARE(System().m_scalePresets[9].strName, QStringLiteral("0-240 TrueAirSpeed Knots"));
    QCOMPARE(System().m_scalePresets[9].dMin, 20.0);
    QCOMPARE(System().m_scalePresets[16].strName, QStringLiteral("SemiCirc Gas (0-100% Full)"));
}

void TestComponentFactory::customGaugeFilesBecomeEntries()
{
    const QString folder = vx::CustomGaugesFolder();
    auto* chart = new CChart;
    chart->SetKind(CHART_LINE);
    chart->m_rcChart = RECT{0, 0, 200, 100};
    // This chart is never added to the System's list, so the test owns it and frees it even when a
    // check returns early.
    std::unique_ptr<CChart> keep(chart);
    QVERIFY(System().WriteCustomGaugeFile(chart, 31, folder + QStringLiteral("Boiler.vlcg"), QStringLiteral("hot")));
    // Written without a component, under category 1.
    QVERIFY(System().WriteCustomGaugeFile(nullptr, 1, folder + QStringLiteral("Processing.vlcg"), QString()));
    QFile foreign(folder + QStringLiteral("Foreign.vlcg"));
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.write("not a gauge");
    foreign.close();

    // Expected are the 32 built-ins plus Boiler and Processing, 34 in all. The foreign file adds
    // nothing and does not stop the others from being listed.
    System().BuildComponentCatalogue();
    // a processing component (category 1) is listed; an unreadable head is not
    QCOMPARE(System().m_listOutputTemplates.GetCount(), 34);
    COutputTemplate* boiler = ComponentFactoryEntry(System(), QStringLiteral("Boiler"));
    QVERIFY(boiler);
    // The subtype says that the component comes from a file, in place of the chart's own kind. The
    // picture is number 47, the one the built-in Custom Gauge uses.
    QCOMPARE(boiler->Subtype(), COMPONENT_FROM_FILE);
    QCOMPARE(boiler->m_nImage, 47);
    QCOMPARE(boiler->m_nCategory, 31);
    QCOMPARE(boiler->m_strSourceFile, folder + QStringLiteral("Boiler.vlcg"));
    QVERIFY(boiler->m_strIconFile.isEmpty());

    // Rendering writes the icon next to the gauge file, with the extension changed to bmp. The
    // entry learns of it at the next build, and is looked up again because a pointer from the
    // earlier build need not still be valid.
    QVERIFY(System().RenderCustomGaugeIcon(chart, 31, boiler->m_strSourceFile, QStringLiteral("Boiler"), nullptr));
    System().BuildComponentCatalogue();
    QCOMPARE(ComponentFactoryEntry(System(), QStringLiteral("Boiler"))->m_strIconFile, folder + QStringLiteral("Boiler.bmp"));
}

// The text compared is the gauge file's path, not its display name. An empty text must find
// nothing even though built-in entries have an empty path, and a path with something added must
// not match on its beginning.
void TestComponentFactory::findTemplateByNameIgnoresCase()
{
    const QString path = vx::CustomGaugesFolder() + QStringLiteral("Boiler.vlcg");
    System().AddCustomGaugeTemplate(path, QStringLiteral("Boiler"), 70);
    QVERIFY(System().FindTemplateByName(path.toUpper()));
    QVERIFY(!System().FindTemplateByName(QString()));
    QVERIFY(!System().FindTemplateByName(path + QStringLiteral(".old")));
}

// The expected point is the drop minus the canvas origin minus the scroll position, with each
// coordinate then cut to a multiple of four.
void TestComponentFactory::dropPointIsCutToTheGrid_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRect>("canvas");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("on the grid") << QPoint(400, 300) << QRect(0, 0, 800, 600) << QPoint(0, 0) << QPoint(400, 300);
    QTest::newRow("cut down") << QPoint(403, 307) << QRect(0, 0, 800, 600) << QPoint(0, 0) << QPoint(400, 304);
    QTest::newRow("canvas below the overlay") << QPoint(103, 162) << QRect(0, 62, 800, 600) << QPoint(0, 0)
                                              << QPoint(100, 100);
    // A scroll position is negative once scrolled: x is 103 + 40 = 143, cut to 140, and y is 162 -
    // 62 + 20 = 120, already on the grid.
    QTest::newRow("scrolled") << QPoint(103, 162) << QRect(0, 62, 800, 600) << QPoint(-40, -20) << QPoint(140, 120);
    // x is 5 - 10 = -5, which becomes -4, not -8; y is 65 - 62 = 3, which becomes 0. Rounding down
    // would move negative points the other way.
    QTest::newRow("left of the origin cuts toward zero") << QPoint(5, 65) << QRect(10, 62, 800, 600) << QPoint(0, 0)
                                                         << QPoint(-4, 0);
}

void TestComponentFactory::dropPointIsCutToTheGrid()
{
    QFETCH(QPoint, at);
    QFETCH(QRect, canvas);
    QFETCH(QPoint, scroll);
    QFETCH(QPoint, expected);
    // QRect's right() and bottom() name the last pixel inside, so one is added for the RECT's
    // outer edges: a canvas 800 wide from 0 has right() 799 and gives 800.
    const RECT rc{canvas.left(), canvas.top(), canvas.right() + 1, canvas.bottom() + 1};
    const POINT p = CComponentFactory::DropPoint(at.x(), at.y(), rc, POINT{scroll.x(), scroll.y()});
    QCOMPARE(QPoint(p.x, p.y), expected);
}

// One row for each of the 32 built-in entries. Input windows, charts and graphics are centred on
// the drop point; output windows have fixed offsets of their own, written out in their rows.
void TestComponentFactory::everyTemplateMakesItsComponent_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QRect>("rect");     // empty: centred on the drop point, size measured
    QTest::addColumn<QString>("label");  // %1: the component's id
    // The entry's name serves twice, as the row's tag and as the text the test looks up.
    const auto row = [](const char* entry, int category, int kind, QRect rect, const char* label) {
        QTest::newRow(entry) << QString::fromLatin1(entry) << category << kind << rect << QString::fromLatin1(label);
    };
    row("Bordered Gauge", 70, 0, CentredAt(128, 128), "Gauge (ID: %1)");
    row("Simple Gauge", 70, 0, CentredAt(128, 128), "Gauge (ID: %1)");
    row("SemiCircle Gauge", 70, 0, CentredAt(128, 68), "Gauge (ID: %1)");
    row("Custom Gauge", 31, 12, CentredAt(200, 200), "Custom Gauge (ID: %1)");
    row("Line Chart", 31, 8, CentredAt(300, 200), "Line Chart");
    row("Column Chart", 31, 9, CentredAt(300, 200), "Column Chart");
    row("Histogram", 31, 11, CentredAt(300, 220), "Histogram (ID: %1)");
    row("Stretch Column", 31, 15, CentredAt(80, 300), "Stretch ColBar (ID: %1)");
    row("Stretch Bar", 31, 15, CentredAt(300, 80), "Stretch ColBar (ID: %1)");
    row("Stacked Values", 70, 6, CentredAt(160, 32), "Gauge (ID: %1)");
    row("Data Log", 70, 10, CentredAt(160, 60), "Data Logger (ID: %1)");
    row("Vertical Chart", 70, 1, CentredAt(40, 128), "Gauge (ID: %1)");
    row("Horizontal Chart", 70, 2, CentredAt(128, 40), "Gauge (ID: %1)");
    row("Snap Values", 70, 3, CentredAt(128, 72), "Gauge (ID: %1)");
    row("PitchRoll", 70, 7, CentredAt(128, 128), "Gauge (ID: %1)");
    row("PitchRoll Extended", 70, 7, CentredAt(200, 300), "Gauge (ID: %1)");
    row("Text Value", 70, 28, CentredAt(180, 28), "Gauge (ID: %1)");
    row("3D Orientation", 70, 8, CentredAt(200, 200), "Gauge (ID: %1)");
    row("Ranged Value", 70, 9, CentredAt(180, 28), "Gauge (ID: %1)");
    row("Data Scroll", 70, 5, CentredAt(170, 240), "Gauge (ID: %1)");
    row("Rectangle", 25, 0, CentredAt(240, 140), "Rectangle");
    row("Circle", 25, 1, CentredAt(240, 140), "Ellipse");
    // The null rectangle tells the test that the size depends on the text's measurement and cannot
    // be written down here.
    row("Text", 25, 2, QRect(), "Text");
    // Size and caption both come from the picture the test queues: 60 by 30 pixels, named
    // picture.png.
    row("Image", 25, 3, CentredAt(60, 30), "picture.png");
    // Not centred: the window starts 60 left of the drop point but is 100 wide, so it runs from
    // 340 to 440 around a drop at 400.
    row("Command", 72, 1, QRect(kX0 - 60, kY0 - 20, 100, 40), "CmdWin1");
    row("Command Button", 72, 2, QRect(kX0 - 60, kY0 - 15, 110, 28), "Btn 1");
    row("Data Marker", 72, 200, QRect(kX0 - 70, kY0 - 20, 110, 28), "Btn 1");
    // The button's offset of 60 and 15 and half the 60 by 30 picture are both taken off: left is
    // 400 - 60 - 30 = 310 and top is 300 - 15 - 15 = 270.
    row("Custom Image Button", 72, 6, QRect(kX0 - 60 - 30, kY0 - 15 - 15, 60, 30), "ImgBtn1");
    row("Big 4-Way Controller", 72, 3, QRect(kX0 - 128, kY0 - 128, 256, 256), "4Way1");
    row("Small 4-Way Controller", 72, 3, QRect(kX0 - 64, kY0 - 64, 128, 128), "4Way1");
    row("Smart Switch", 72, 5, QRect(kX0 - 64, kY0 - 24, 128, 48), "Switch 1");
    row("Vertical Slider", 72, 8, QRect(kX0 - 20, kY0 - 90, 40, 180), "Slider1");
}

void TestComponentFactory::everyTemplateMakesItsComponent()
{
    QFETCH(QString, entry);
    QFETCH(int, category);
    QFETCH(QRect, rect);
    QFETCH(QString, label);
    COutputTemplate* t = ComponentFactoryEntry(System(), entry);
    QVERIFY(t);
    // Queued for every row so that the body stays the same. Entries that ask for a picture take
    // it; for the rest it has no effect on the result.
    m_f->ui.PushFileName(WritePicture(QStringLiteral("picture.png"), 60, 30));
    // An unusual tab number shows that the component takes the current tab and not some default.
    m_f->frame.m_displayTabMgr.m_nCurrentTabId = 7;
    m_f->doc->SetModifiedFlag(false);

    CComponentFactory factory = Factory();
    // Starts at a value no category in the table has, so the comparison below proves that the
    // factory filled it in.
    qint32 family = 0;
    CNode* made = factory.AddComponent(kX0, kY0, *t, &family);
    QVERIFY(made);
    QCOMPARE(family, category);
    const Placed placed = Describe(made, category);
    QTEST(int(placed.kind), "kind");
    // With a measured size, the rectangle is held against one of the same size centred on the drop
    // point, so its position is checked and its size is not.
    if (rect.isNull())
        QCOMPARE(placed.rect, CentredAt(placed.rect.width(), placed.rect.height()));
    else
        QCOMPARE(placed.rect, rect);
    // The id is known only after the drop, so it is put into the label here. Labels without a
    // placeholder are compared as they are, since arg() would warn about the missing marker.
    QCOMPARE(placed.label, label.contains(QLatin1String("%1")) ? label.arg(made->id) : label);
    QVERIFY(made->id >= 1 && made->id < 32000);

    // on the current tab, in its family's list, the document modified
    QVERIFY(vx::FamilyList(System(), category).Contains(made));
    qint32 tab = 0;
    switch (category) {
    case COMPONENT_CHART: tab = static_cast<CChart*>(made)->TabId(); break;
    case COMPONENT_INPUT_WINDOW: tab = static_cast<CUDPGauge*>(made)->m_nTabId; break;
    case COMPONENT_GRAPHIC: tab = static_cast<CGraphic*>(made)->m_nTabId; break;
    default: tab = static_cast<COutputWindow*>(made)->m_nTabId; break;
    }
    QCOMPARE(tab, 7);
    QVERIFY(m_f->hooks.Count("SetDocumentModified") >= 1);
}

// Entries that share a kind are told apart by further fields the factory sets: face style, border
// picture, scale and sub-kind. Kinds that need a helper object must have it as soon as they are
// placed.
void TestComponentFactory::circularFacesAndVariants()
{
    CComponentFactory factory = Factory();
    const auto window = [&](const char* name) {
        return static_cast<CUDPGauge*>(factory.AddComponent(kX0, kY0, *ComponentFactoryEntry(System(), QString::fromLatin1(name))));
    };
    CUDPGauge* bordered = window("Bordered Gauge");
    QCOMPARE(bordered->m_nFaceStyle, 0);
    QCOMPARE(bordered->m_nBorderImage, 0);
    // a new dial has numbers on its scale, not the compass ("NESW")
    QCOMPARE(bordered->m_fSweep, 270.0f);   // "Partial 0 to 100"
    QCOMPARE(bordered->m_dMin, 0.0);
    QCOMPARE(bordered->m_dMax, 100.0);
    CUDPGauge* semi = window("SemiCircle Gauge");
    QCOMPARE(semi->m_nFaceStyle, 2);
    QCOMPARE(semi->m_nBorderImage, -1);
    QCOMPARE(semi->m_fSweep, 180.0f);   // "SemiCirc -1 to 1"
    // The window is 68 high, so the dial's centre lies on its lower edge, leaving the upper half
    // to be shown.
    QCOMPARE(semi->m_ptCentre.y, semi->m_rcWindow.top + 68);
    CUDPGauge* extended = window("PitchRoll Extended");
    // Kind 7 is shared with the plain PitchRoll. The sub-kind marks the extended form, which also
    // labels its third binding.
    QCOMPARE(extended->m_nSubKind, 1);
    QCOMPARE(extended->m_Bindings[2].m_strLabel, QStringLiteral("Alt"));
    CUDPGauge* ranged = window("Ranged Value");
    QVERIFY(ranged->m_pThreshold);
    QCOMPARE(ranged->m_nDecimals, 1);
    QVERIFY(window("Data Scroll")->m_pScrollBuffer);
    QVERIFY(m_f->ui.HasLine(vx::OUTPUT_DESIGN, QStringLiteral("Added component: (no sensor attached)")));
}

// All output windows share one running number, whatever their kind, while marker texts count
// markers alone. The drops here are therefore ow1 to ow6, and their order decides the expected
// names.
void TestComponentFactory::outputWindowsAreNumbered()
{
    CComponentFactory factory = Factory();
    const auto drop = [&](const char* name) {
        return static_cast<COutputWindow*>(factory.AddComponent(kX0, kY0, *ComponentFactoryEntry(System(), QString::fromLatin1(name))));
    };
    COutputWindow* first = drop("Command");
    COutputWindow* marker = drop("Data Marker");
    COutputWindow* marker2 = drop("Data Marker");
    QCOMPARE(first->m_strTypeName, QStringLiteral("ow1 Command"));
    QCOMPARE(marker->m_strTypeName, QStringLiteral("ow2 Data Marker"));
    // This is the second marker but the third output window, so its name ends in 3 while its
    // marker text ends in 2.
    QCOMPARE(marker2->m_strName, QStringLiteral("Btn 3"));
    QCOMPARE(marker->m_strMarkerText, QStringLiteral("SYNC1"));
    QCOMPARE(marker2->m_strMarkerText, QStringLiteral("SYNC2"));
    QCOMPARE(marker2->m_crBack, COLORREF(0xF0F0F0));
    COutputWindow* pad = drop("Big 4-Way Controller");
    // Both pads are kind 3; this flag, besides the size, separates the big one from the small one.
    QVERIFY(pad->m_nFlags & OWF_BIGPAD);
    QVERIFY(!(drop("Small 4-Way Controller")->m_nFlags & OWF_BIGPAD));
    COutputWindow* sw = drop("Smart Switch");
    QCOMPARE(sw->m_Slots[1].strCaption, QStringLiteral("ON - tbd"));
    QVERIFY(m_f->ui.HasLine(vx::OUTPUT_DESIGN, QStringLiteral("Added default command component: ow1 Command to system")));
    QVERIFY(m_f->ui.HasLine(vx::OUTPUT_DESIGN,
                            QStringLiteral("Added sensor-to-command component (Switch): ow6 Smart Switch to system")));
}

// A drop can end without a component, and then no list may have grown. Cancelling is silent; a
// failed load is reported.
void TestComponentFactory::cancelledImageChoicesMakeNothing()
{
    CComponentFactory factory = Factory();
    // no file name queued: the chooser is cancelled
    QVERIFY(!factory.AddComponent(kX0, kY0, *ComponentFactoryEntry(System(), QStringLiteral("Image"))));
    QVERIFY(!factory.AddComponent(kX0, kY0, *ComponentFactoryEntry(System(), QStringLiteral("Custom Image Button"))));
    QCOMPARE(System().m_graphicMgr.GetCount(), 0);
    QCOMPARE(System().m_listOutputWindows.GetCount(), 0);
    // a picture that does not load is told and places nothing
    m_f->ui.PushFileName(m_dir->filePath(QStringLiteral("missing.png")));
    QVERIFY(!factory.AddComponent(kX0, kY0, *ComponentFactoryEntry(System(), QStringLiteral("Image"))));
    // One message in total: the two cancelled choices before this drop added none.
    QCOMPARE(m_f->ui.Messages().size(), 1);
    QVERIFY(m_f->ui.Messages().first().text.startsWith(QStringLiteral("Error: Could not load")));
}

void TestComponentFactory::galleryEntriesAreReadOrRefused_data()
{
    QTest::addColumn<QString>("damage");   // "", "vanished", "truncated", "foreign"
    QTest::addColumn<bool>("placed");
    QTest::newRow("read and centred") << "" << true;
    QTest::newRow("file vanished") << "vanished" << false;
    QTest::newRow("truncated") << "truncated" << false;
    QTest::newRow("foreign") << "foreign" << false;
}

void TestComponentFactory::galleryEntriesAreReadOrRefused()
{
    QFETCH(QString, damage);
    QFETCH(bool, placed);
    CComponentFactory factory = Factory();
    // Placed well away from the later drop point, so a gauge that kept its saved position would be
    // noticed.
    auto* source = static_cast<CUDPGauge*>(factory.AddComponent(40, 40, *ComponentFactoryEntry(System(), QStringLiteral("Text Value"))));
    const QString path = vx::CustomGaugesFolder() + QStringLiteral("Tank.vlcg");
    QVERIFY(System().WriteCustomGaugeFile(source, 70, path, QStringLiteral("level")));
    // The build runs while the file is still intact. Damage comes afterwards, so the entry exists
    // and the factory itself has to meet the bad file at the drop.
    System().BuildComponentCatalogue();
    COutputTemplate* entry = ComponentFactoryEntry(System(), QStringLiteral("Tank"));
    QVERIFY(entry);
    QFile file(path);
    if (damage == QLatin1String("vanished")) {
        QVERIFY(file.remove());
    } else if (damage == QLatin1String("truncated")) {
        // Cuts the end off and leaves the beginning, so recognising the start of the file is not
        // enough to accept it.
        QVERIFY(file.resize(file.size() - 20));
    } else if (damage == QLatin1String("foreign")) {
        // Opening for writing empties the file first, so nothing of the gauge is left behind the
        // 64 bytes.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64, 'x'));
        file.close();
    }
    // Forgets messages from the setup, so the count below belongs to this drop alone.
    m_f->ui.Clear();
    const int before = System().m_listInputWindows.GetCount();
    auto* made = static_cast<CUDPGauge*>(factory.AddComponent(kX0, kY0, *entry));
    // A refusal has three signs that must agree: a null result, an unchanged list and exactly one
    // message. A success has a component, one more window and no message.
    QCOMPARE(made != nullptr, placed);
    QCOMPARE(System().m_listInputWindows.GetCount(), before + (placed ? 1 : 0));
    QCOMPARE(m_f->ui.Messages().size(), placed ? 0 : 1);
    if (placed) {
        // The saved size of 180 by 28 is kept, but the position is new: left 310 and top 286
        // around this drop point.
        QCOMPARE(ToQRect(made->m_rcWindow), CentredAt(180, 28));
        // The file carries the source's record, so the placed gauge must be given an id of its own
        // while the source still exists.
        QVERIFY(made->id != source->id);
        QCOMPARE(made->m_nKind, INPUTWIN_TEXT);
    }
}

void TestComponentFactory::galleryElementNamesOnlyASourceOfThisProject_data()
{
    QTest::addColumn<bool>("sourceHere");
    QTest::newRow("saved in another project") << false;
    QTest::newRow("a source of this project") << true;
}

// A gallery gauge placed in a new project showed the old project's "[SRC ID: ...]".
void TestComponentFactory::galleryElementNamesOnlyASourceOfThisProject()
{
    QFETCH(bool, sourceHere);
    // Stands for a source of another project: this new document has no source with that id unless
    // the branch below replaces it.
    qint32 sourceId = 4242;
    if (sourceHere) {
        UdpSourceSettings settings;
        // Asks for an unused port, so the test does not depend on which ports are taken on the
        // machine.
        settings.port = LifecycleRig::FreeUdpPort();
        CDataSourceVL* entry = m_f->frame.AddUDPSource(settings);
        QVERIFY(entry);
        sourceId = entry->id;
    }
    CComponentFactory factory = Factory();
    auto* saved = static_cast<CUDPGauge*>(factory.AddComponent(40, 40, *ComponentFactoryEntry(System(), QStringLiteral("Text Value"))));
    // Set before the file is written, so the id travels in the gauge file.
    saved->m_nSourceId = sourceId;
    const QString path = vx::CustomGaugesFolder() + QStringLiteral("Level.vlcg");
    QVERIFY(System().WriteCustomGaugeFile(saved, 70, path, QString()));
    System().BuildComponentCatalogue();
    auto* made = static_cast<CUDPGauge*>(factory.AddComponent(kX0, kY0, *ComponentFactoryEntry(System(), QStringLiteral("Level"))));
    QVERIFY(made);
    // An id that belongs to a source here is kept. Any other is set to 0 on placing, so the gauge
    // does not name a source this project lacks.
    QCOMPARE(made->m_nSourceId, sourceHere ? sourceId : 0);
}

// Every chart the palette makes, saved and opened again in a view, is bound to it
// and draws its picture (a reopened monitor or gesture view once stayed blank).
void TestComponentFactory::everyChartKindReopensDrawn()
{
    // Both documents get a view, unlike in the other tests, because reopened charts must come out
    // created and able to draw.
    m_f->doc->SetView(charttest::StandInView(), nullptr);
    CComponentFactory factory(m_f->frame, System(), charttest::StandInView());
    // the catalogue's charts and the kinds the palette adds beside them
    std::vector<COutputTemplate> entries;
    // Entries are copied by value, so those made for the extra kinds below can stand in the same
    // list.
    for (COutputTemplate* t : System().m_listOutputTemplates.Items<COutputTemplate>())
        entries.push_back(*t);
    // Kinds without a palette label are passed over, since the palette does not offer them as
    // extra entries.
    for (const ChartKindEntry* kind : ChartKindEntries())
        if (kind->paletteLabel)
            entries.emplace_back(kind->kind, QString::fromLatin1(kind->paletteLabel), COMPONENT_CHART, kind->paletteImage);
    QStringList kinds;
    for (const COutputTemplate& t : entries) {
        // A name is queued before each drop because some entries ask for a picture; without one
        // their chooser would count as cancelled.
        m_f->ui.PushFileName(WritePicture(QStringLiteral("picture.png"), 60, 30));
        qint32 family = 0;
        CNode* made = factory.AddComponent(kX0, kY0, t, &family);
        // Every entry is dropped, but just the charts are noted, in the order they were placed.
        if (made && family == COMPONENT_CHART)
            kinds << QString::number(static_cast<CChart*>(made)->m_nKind);
    }
    // Guards against an empty pass: with too few charts placed, the loop over the reopened ones
    // would prove little.
    QVERIFY2(kinds.size() >= 12, qPrintable(kinds.join(QLatin1Char(' '))));
    const QString path = m_dir->filePath(QStringLiteral("charts.bvxl"));
    QVERIFY(m_f->doc->OnSaveDocument(path));

    // A second, separate document, so what is checked below comes from the saved file and not from
    // the charts still in memory.
    DocFixture g;
    g.doc->SetView(charttest::StandInView(), nullptr);
    QVERIFY(g.doc->OnOpenDocument(path));
    QStringList reopened;
    for (CChart* chart : g.doc->System().m_listCharts.Items<CChart>()) {
        const QString kind = QString::number(chart->m_nKind);
        reopened << kind;
        QVERIFY2(chart->IsCreated(), qPrintable(kind));
        // A new canvas for each chart. They were all dropped at the same point, so on a shared one
        // an earlier chart's picture would hide a blank one.
        QImage canvas(2000, 1400, QImage::Format_ARGB32_Premultiplied);
        // A colour charts are unlikely to use marks the pixels that nothing has painted.
        canvas.fill(QColor(0xFF, 0x00, 0xFF));
        QPainter p(&canvas);
        chart->DrawStaticOn(p, 0, 0);
        chart->DrawDynamicOn(p, 0, 0);
        // Painting is finished before the pixels are read.
        p.end();
        // Cut to the canvas, because pixel() must not be asked for a point outside the image.
        const QRect area = ToQRect(chart->m_rcChart).intersected(canvas.rect());
        int drawn = 0;
        // Every second pixel in both directions is enough: an area of 300 by 200 gives 150 times
        // 100, or 15000 samples, of which more than 50 must differ from the background.
        for (int y = area.top(); y <= area.bottom(); y += 2)
            for (int x = area.left(); x <= area.right(); x += 2)
                drawn += canvas.pixel(x, y) != 0xFFFF00FFu ? 1 : 0;
        QVERIFY2(drawn > 50, qPrintable(kind));
    }
    // Compares kinds in order, so a chart lost, added or moved by saving and loading is noticed
    // even if those present all draw.
    QCOMPARE(reopened, kinds);
}

QTEST_MAIN(TestComponentFactory)
#include "tst_componentfactory.moc"
