// The dynamic map on the canvas: what it draws (checked at computed pixels) and
// what the mouse does to it through the chart helper's entry points.

#include "ChartTesting.h"
#include "PixelTesting.h"
#include "ScriptedUi.h"
#include "display/PictureFile.h"
#include "visuals/ChartMap.h"

#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr COLORREF kWorldColour = 0x205020;   // the picture's one colour
constexpr COLORREF kCorridor = vx::Rgb(110, 157, 198);
constexpr unsigned kLeft = 0x1;
constexpr unsigned kShift = 0x4;
constexpr unsigned kControl = 0x8;

// A map on a 400 x 300 chart whose plot is (20, 20, 380, 280) and whose world is a
// one-coloured picture of 1000 x 800, at scale 1 focused on (500, 400): world point
// (x, y) is drawn at canvas (x - 300, y - 250).
struct CanvasRig
{
    CanvasRig()
    {
        map = static_cast<CChartMap*>(CreateMapHelper(chart, RECT{0, 0, 400, 300}));
        charttest::MakeBareChart(chart, CHART_MAP, RECT{0, 0, 400, 300}, 0, 100);
        chart.m_rcPlot = RECT{20, 20, 380, 280};
        map->LayoutIn(chart.m_rcBitmap);
    }
    void LoadPicture()
    {
        QImage picture(1000, 800, QImage::Format_RGB32);
        picture.fill(vx::ToQColor(kWorldColour));
        const QString file = dir.filePath(QStringLiteral("world.png"));
        QVERIFY(picture.save(file));
        QVERIFY(map->SetWorldImage(file));
        map->WaitForWorldPicture();
    }
    QImage Static()
    {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        map->DrawStatic(p);
        return image;
    }
    QImage Whole()
    {
        QImage image = Static();
        QPainter p(&image);
        map->DrawDynamic(p);
        return image;
    }
    static QPoint Canvas(int wx, int wy) { return QPoint(wx - 300, wy - 250); }
    // A plain path through (350, 300), (650, 300) and (650, 480) with one object.
    CChartMapPath* AddObjectPath()
    {
        auto* path = new CChartMapPath;
        path->id = 5;
        path->m_bShowCoords = false;
        path->m_bShowOuterLine = path->m_bShowInnerLine = path->m_bShowBisectors = false;
        for (const QPoint& w : {QPoint(350, 300), QPoint(650, 300), QPoint(650, 480)})
            path->AddCoord(0, float(w.x()), float(w.y()), QString(), 0, 4);
        map->m_paths.AddTail(path);
        path->UpdateGeometry();
        map->UpdateCoordinatePositions();
        path->LoadObjects(1, 101, 0.0);
        return path;
    }

    QTemporaryDir dir;
    CChart chart;
    CChartMap* map = nullptr;
};

} // namespace

class TestChartMapCanvas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pictureFillsThePlot();
    void noPictureDrawsNoPaths();
    void corridorAndSelection();
    void backgroundSwitchedOff();
    void objectsAreDrawnAtTheirRingPositions();
    void objectLabelsKeepOffThePathInformation();
    void undecodablePictureIsRefused();
    void worldPictureArrivesLater();
    void laterChoiceReplacesADecode_data();
    void worldPastTheBudgetDecodedWholeIsRefused_data();
    void worldPastTheBudgetDecodedWholeIsRefused();
    void laterChoiceReplacesADecode();
    void wideWorldPictureIsTaken_data();
    void wideWorldPictureIsTaken();
    void shiftClicksLayDownAndCloseAPath();
    void answeringNoLeavesThePathOpen();
    void dragPansOrMoves_data();
    void dragPansOrMoves();
    void rightClickAwayGivesUpThePath();
    void pathMenuCommands();
    void dragStepsDrawWhatAWholeRedrawDraws_data();
    void dragStepsDrawWhatAWholeRedrawDraws();
};

void TestChartMapCanvas::pictureFillsThePlot()
{
    CanvasRig rig;
    rig.LoadPicture();
    QCOMPARE(rig.map->m_fScaleWorld, 1.0f);
    QCOMPARE(QPointF(rig.map->m_fFocusX, rig.map->m_fFocusY), QPointF(500, 400));
    const QImage image = rig.Static();
    for (const QPoint& at : {QPoint(25, 25), QPoint(200, 150), QPoint(370, 270)})
        QCOMPARE(At(image, at.x(), at.y()), kWorldColour);
    // outside the plot: the chart's background
    QCOMPARE(At(image, 10, 150), rig.chart.m_crBackground);
}

void TestChartMapCanvas::noPictureDrawsNoPaths()
{
    CanvasRig rig;
    auto* path = new CChartMapPath;
    path->id = 1;
    for (const QPoint& w : {QPoint(6000, 300), QPoint(6100, 300), QPoint(6100, 400)})
        path->AddCoord(0, float(w.x()), float(w.y()), QString(), 0, 4);
    rig.map->m_paths.AddTail(path);
    path->UpdateGeometry();
    rig.map->UpdateCoordinatePositions();
    const QImage image = rig.Whole();
    // the plot stays white everywhere
    for (int y = 25; y < 275; y += 10)
        for (int x = 25; x < 375; x += 10)
            QCOMPARE(At(image, x, y), COLORREF(0xFFFFFF));
}

void TestChartMapCanvas::corridorAndSelection()
{
    CanvasRig rig;
    rig.LoadPicture();
    auto* path = new CChartMapPath;
    path->id = 5;
    path->m_bShowCoordIds = path->m_bShowCoordPositions = false;
    for (const QPoint& w : {QPoint(400, 300), QPoint(600, 300), QPoint(600, 500), QPoint(400, 500)})
        path->AddCoord(0, float(w.x()), float(w.y()), QString(), 0, 4);
    rig.map->m_paths.AddTail(path);
    path->UpdateGeometry();
    rig.map->UpdateCoordinatePositions();
    // inside the first segment's corridor, off its lines; and the square's middle
    const QPoint corridor = CanvasRig::Canvas(500, 306);
    const QPoint middle = CanvasRig::Canvas(500, 400);
    QImage image = rig.Static();
    QCOMPARE(At(image, corridor.x(), corridor.y()), kCorridor);
    QCOMPARE(At(image, middle.x(), middle.y()), kWorldColour);

    // a click on the corridor selects the path and that segment, drawn yellow
    QVERIFY(rig.map->OnMouseDown(corridor, kLeft));
    QCOMPARE(rig.map->SelectedPath(), path);
    image = rig.Static();
    QCOMPARE(At(image, corridor.x(), corridor.y()), vx::Rgb(255, 255, 0));
    const QPoint other = CanvasRig::Canvas(594, 400);   // the second segment stays in its colour
    QCOMPARE(At(image, other.x(), other.y()), kCorridor);
}

void TestChartMapCanvas::backgroundSwitchedOff()
{
    CanvasRig rig;
    rig.LoadPicture();
    rig.map->m_bShowBackground = false;
    rig.map->MarkForRender();
    const QImage image = rig.Static();
    QCOMPARE(At(image, 200, 150), vx::Rgb(248, 248, 255));
}

void TestChartMapCanvas::objectsAreDrawnAtTheirRingPositions()
{
    CanvasRig rig;
    rig.LoadPicture();
    CChartMapPath* path = rig.AddObjectPath();
    path->m_objects.FirstAs<CChartMapPathObject>()->m_nPosition = 100;
    const QPoint world(path->m_ringX[100], path->m_ringY[100]);
    QCOMPARE(world, QPoint(451, 300));
    const QImage before = rig.Static();
    const QImage image = rig.Whole();
    // the arrow picture over the red square: green around the white arrow, which
    // points right (heading 0) through the centre; behind its tail, on the centre line
    const QPoint rim = CanvasRig::Canvas(world.x() - 9, world.y());
    const QColor green = image.pixelColor(rim);
    QVERIFY2(green.green() > 2 * green.red() && green.green() > 2 * green.blue(), qPrintable(green.name()));
    QCOMPARE(At(before, rim.x(), rim.y()), kCorridor);
    const QPoint centre = CanvasRig::Canvas(world.x(), world.y());
    QCOMPARE(At(image, centre.x(), centre.y()), COLORREF(0xFFFFFF));
    // an object outside the ring is not drawn
    path->m_objects.FirstAs<CChartMapPathObject>()->m_nPosition = path->RingCount();
    QCOMPARE(rig.Whole(), before);
}

// The path's information lies over the objects, as on the still picture: an object's
// label that would fall on it is left out, one elsewhere is drawn.
void TestChartMapCanvas::objectLabelsKeepOffThePathInformation()
{
    CanvasRig rig;
    rig.LoadPicture();
    CChartMapPath* path = rig.AddObjectPath();
    auto* object = path->m_objects.FirstAs<CChartMapPathObject>();
    const QImage before = rig.Static();
    // ink in the first part of the label's cell, right of the arrow picture
    const auto labelInked = [&](qint32 position) {
        object->m_nPosition = position;
        const QImage image = rig.Whole();
        const QPoint at = CanvasRig::Canvas(path->m_ringX[size_t(position)] + 14, path->m_ringY[size_t(position)]);
        for (int y = at.y() + 2; y < at.y() + 12; ++y)
            for (int x = at.x(); x < at.x() + 30; ++x)
                if (image.pixel(x, y) != before.pixel(x, y))
                    return true;
        return false;
    };
    // at the first coordinate the label would lie on "Path: ... (ID: 5)" and the lines under it
    QVERIFY(!labelInked(0));
    QVERIFY(labelInked(400));
}

void TestChartMapCanvas::undecodablePictureIsRefused()
{
    ScriptedUi ui;
    CanvasRig rig;
    QFile file(rig.dir.filePath(QStringLiteral("broken.png")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\x89PNG\r\n\x1a\n not really");
    file.close();
    QVERIFY(!rig.map->SetWorldImage(file.fileName()));
    QCOMPARE(ui.Messages().size(), 1);
    QVERIFY(rig.map->m_worldPicture.isNull());
    QCOMPARE(rig.map->m_fWorldWidth, CChartMap::kDefaultWorldWidth);
}

// The picture is decoded on a thread of its own: the call returns before it, the plot
// says it is loading meanwhile, and the picture shows once the event loop hands it
// over. A map deleted while it loads stops the read.
void TestChartMapCanvas::worldPictureArrivesLater()
{
    CanvasRig rig;
    QImage picture(1000, 800, QImage::Format_RGB32);
    picture.fill(vx::ToQColor(kWorldColour));
    const QString file = rig.dir.filePath(QStringLiteral("world.png"));
    QVERIFY(picture.save(file));
    QVERIFY(rig.map->SetWorldImage(file));
    QVERIFY(rig.map->IsLoadingWorld());
    QVERIFY(rig.map->m_worldPicture.isNull());
    QCOMPARE(rig.map->m_fWorldWidth, CChartMap::kDefaultWorldWidth);
    QVERIFY(At(rig.Static(), 200, 150) != kWorldColour);
    QTRY_VERIFY(!rig.map->IsLoadingWorld());
    QCOMPARE(rig.map->m_worldPicture.size(), QSize(1000, 800));
    QCOMPARE(QPointF(rig.map->m_fWorldWidth, rig.map->m_fWorldHeight), QPointF(1000, 800));
    QCOMPARE(At(rig.Static(), 200, 150), kWorldColour);

    for (int i = 0; i < 3; ++i) {
        CanvasRig gone;
        QVERIFY(gone.map->SetWorldImage(file));
    }
    QTest::qWait(20);   // nothing of the maps that went arrives
}

void TestChartMapCanvas::laterChoiceReplacesADecode_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("BMP, then PNG") << "a.bmp" << "b.png";
    QTest::newRow("PNG, then BMP") << "a.png" << "b.bmp";
}

// A picture chosen while another decodes takes its place at once: the first one's
// decode is left to end by itself and never shows, and only the second arrives.
void TestChartMapCanvas::laterChoiceReplacesADecode()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    CanvasRig rig;
    QImage picture(1000, 800, QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    QVERIFY(picture.save(rig.dir.filePath(first)));
    picture = QImage(900, 700, QImage::Format_RGB32);
    picture.fill(vx::ToQColor(kWorldColour));
    QVERIFY(picture.save(rig.dir.filePath(second)));
    QVERIFY(rig.map->SetWorldImage(rig.dir.filePath(first)));
    QVERIFY(rig.map->SetWorldImage(rig.dir.filePath(second)));
    QTRY_VERIFY(!rig.map->IsLoadingWorld());
    QCOMPARE(rig.map->m_worldPicture.size(), QSize(900, 700));
    QCOMPARE(QPointF(rig.map->m_fWorldWidth, rig.map->m_fWorldHeight), QPointF(900, 700));
    QTest::qWait(20);
    QCOMPARE(rig.map->m_worldPicture.size(), QSize(900, 700));
    QCOMPARE(At(rig.Static(), 200, 150), kWorldColour);
}

void TestChartMapCanvas::worldPastTheBudgetDecodedWholeIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    QTest::newRow("BMP") << "w.bmp" << false;
    QTest::newRow("PNG") << "w.png" << true;
}

// A world whose reader cannot shrink it while decoding (BMP, GIF) would be held whole:
// past the picture budget it is refused from its header, where a PNG is read shrunk.
void TestChartMapCanvas::worldPastTheBudgetDecodedWholeIsRefused()
{
    QFETCH(QString, name);
    QFETCH(bool, taken);
    ScriptedUi ui;
    const qint64 previous = vx::SetPictureBudgetBytes(200000);   // 300 x 300 needs 360,000
    const auto restore = qScopeGuard([previous] { vx::SetPictureBudgetBytes(previous); });
    CanvasRig rig;
    QImage picture(300, 300, QImage::Format_RGB32);
    picture.fill(vx::ToQColor(kWorldColour));
    QVERIFY(picture.save(rig.dir.filePath(name)));
    QCOMPARE(rig.map->SetWorldImage(rig.dir.filePath(name)), taken);
    rig.map->WaitForWorldPicture();
    QCOMPARE(ui.Messages().size(), taken ? 0 : 1);
    QCOMPARE(rig.map->m_worldPicture.isNull(), !taken);
    if (taken)
        QCOMPARE(QPointF(rig.map->m_fWorldWidth, rig.map->m_fWorldHeight), QPointF(300, 300));
}

void TestChartMapCanvas::wideWorldPictureIsTaken_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("PNG") << QStringLiteral("wide.png");
    QTest::newRow("JPEG") << QStringLiteral("wide.jpg");
}

// A world picture may have sides longer than a picture graphic's (a site map).
void TestChartMapCanvas::wideWorldPictureIsTaken()
{
    QFETCH(QString, name);
    ScriptedUi ui;
    CanvasRig rig;
    QImage picture(9000, 40, QImage::Format_RGB32);
    picture.fill(vx::ToQColor(kWorldColour));
    const QString file = rig.dir.filePath(name);
    QVERIFY(picture.save(file));
    QVERIFY(rig.map->SetWorldImage(file));
    rig.map->WaitForWorldPicture();
    QCOMPARE(rig.map->m_worldPicture.size(), QSize(9000, 40));
    QCOMPARE(rig.map->m_fWorldWidth, 9000.0f);
    QVERIFY(ui.Messages().isEmpty());
}

void TestChartMapCanvas::shiftClicksLayDownAndCloseAPath()
{
    ScriptedUi ui;
    CanvasRig rig;
    rig.LoadPicture();
    for (const QPoint& w : {QPoint(400, 300), QPoint(600, 300), QPoint(500, 450)})
        QVERIFY(rig.map->OnMouseDown(CanvasRig::Canvas(w.x(), w.y()), kLeft | kShift));
    QVERIFY(rig.map->m_pConstruction);
    CChartMapPath* path = rig.map->m_pConstruction;
    QCOMPARE(path->m_coords.GetCount(), 3);
    QCOMPARE(path->m_polygons.GetCount(), 0);
    QCOMPARE(path->m_coords.FirstAs<CChartMapCoord>()->m_strName, QStringLiteral("400, 300"));
    ui.PushAnswer(vx::IDYES);   // close
    ui.PushAnswer(vx::IDYES);   // load objects
    QVERIFY(rig.map->OnMouseDown(CanvasRig::Canvas(401, 301), kLeft | kShift));
    QCOMPARE(ui.Messages().first().text, QStringLiteral("Do you want to close this path at world point: 401, 301?"));
    QCOMPARE(ui.Messages().last().text, QStringLiteral("Load Path Objects?"));
    QVERIFY(!rig.map->m_pConstruction);
    QCOMPARE(path->m_strName, QStringLiteral("Path 1"));
    QCOMPARE(path->m_polygons.GetCount(), 3);
    QVERIFY(path->RingCount() > 0);
    QCOMPARE(path->m_objects.GetCount(), 200);
    QCOMPARE(path->m_objects.FirstAs<CChartMapPathObject>()->id, 101);
    // without a length, every object sits on the first one's position
    for (const CChartMapPathObject* o : path->m_objects.Items<CChartMapPathObject>())
        QCOMPARE(o->m_nPosition, 0);
}

void TestChartMapCanvas::answeringNoLeavesThePathOpen()
{
    ScriptedUi ui;
    CanvasRig rig;
    rig.LoadPicture();
    for (const QPoint& w : {QPoint(400, 300), QPoint(600, 300)})
        rig.map->OnMouseDown(CanvasRig::Canvas(w.x(), w.y()), kLeft | kShift);
    ui.PushAnswer(vx::IDNO);
    rig.map->OnMouseDown(CanvasRig::Canvas(600, 300), kLeft | kShift);
    QVERIFY(rig.map->m_pConstruction);
    QCOMPARE(rig.map->m_pConstruction->m_coords.GetCount(), 2);
    QVERIFY(rig.map->m_pConstruction->m_coords.AtAs<CChartMapCoord>(1)->m_bSelected);
}

void TestChartMapCanvas::dragPansOrMoves_data()
{
    QTest::addColumn<QPoint>("press");     // world point pressed
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<QPointF>("focus");    // afterwards
    QTest::addColumn<QPointF>("first");    // the path's first coordinate afterwards
    // a drag of (+30, -20) canvas pixels at scale 1
    QTest::newRow("background pans") << QPoint(640, 470) << 0u << QPointF(470, 420) << QPointF(400, 300);
    QTest::newRow("a path moves") << QPoint(500, 300) << 0u << QPointF(500, 400) << QPointF(430, 280);
    QTest::newRow("with Ctrl every selected path moves") << QPoint(500, 300) << kControl << QPointF(500, 400)
                                                          << QPointF(430, 280);
    QTest::newRow("a selected coordinate moves alone") << QPoint(401, 301) << 0u << QPointF(500, 400)
                                                       << QPointF(430, 280);
}

void TestChartMapCanvas::dragPansOrMoves()
{
    QFETCH(QPoint, press);
    QFETCH(unsigned, flags);
    QFETCH(QPointF, focus);
    QFETCH(QPointF, first);
    CanvasRig rig;
    rig.LoadPicture();
    auto* path = new CChartMapPath;
    path->id = 5;
    for (const QPoint& w : {QPoint(400, 300), QPoint(600, 300), QPoint(600, 500)})
        path->AddCoord(0, float(w.x()), float(w.y()), QString(), 0, 4);
    rig.map->m_paths.AddTail(path);
    path->UpdateGeometry();
    rig.map->UpdateCoordinatePositions();
    const QPoint at = CanvasRig::Canvas(press.x(), press.y());
    QVERIFY(rig.map->OnMouseDown(at, kLeft | flags));
    QVERIFY(rig.map->OnMouseMove(at + QPoint(15, -10), kLeft | flags));
    QVERIFY(rig.map->OnMouseMove(at + QPoint(30, -20), kLeft | flags));
    QVERIFY(rig.map->OnMouseUp(at + QPoint(30, -20), flags));
    QCOMPARE(QPointF(rig.map->m_fFocusX, rig.map->m_fFocusY), focus);
    const auto* c = path->m_coords.FirstAs<CChartMapCoord>();
    QCOMPARE(QPointF(c->m_fX, c->m_fY), first);
    // the second coordinate moved only when the whole path did
    const auto* second = path->m_coords.AtAs<CChartMapCoord>(1);
    const bool whole = QTest::currentDataTag() == QByteArray("a path moves")
                       || QTest::currentDataTag() == QByteArray("with Ctrl every selected path moves");
    QCOMPARE(QPointF(second->m_fX, second->m_fY), whole ? QPointF(630, 280) : QPointF(600, 300));
    // hovering without the button does nothing
    QVERIFY(!rig.map->OnMouseMove(at, 0));
}

void TestChartMapCanvas::rightClickAwayGivesUpThePath()
{
    CanvasRig rig;
    rig.LoadPicture();
    rig.map->OnMouseDown(CanvasRig::Canvas(400, 300), kLeft | kShift);
    QVERIFY(rig.map->m_pConstruction);
    QVERIFY(!rig.map->PathMenuWanted(CanvasRig::Canvas(650, 480)));
    QVERIFY(!rig.map->m_pConstruction);
    QCOMPARE(rig.map->m_paths.GetCount(), 1);   // kept, open
}

void TestChartMapCanvas::pathMenuCommands()
{
    ScriptedUi ui;
    CanvasRig rig;
    rig.LoadPicture();
    auto* path = new CChartMapPath;
    path->id = 5;
    path->m_strName = QStringLiteral("Loop");
    for (const QPoint& w : {QPoint(400, 300), QPoint(600, 300), QPoint(600, 500)})
        path->AddCoord(0, float(w.x()), float(w.y()), QString(), 0, 4);
    rig.map->m_paths.AddTail(path);
    path->UpdateGeometry();
    rig.map->UpdateCoordinatePositions();
    // nothing without a selected path
    QVERIFY(!rig.map->RunPathCommand(CChartMap::ID_PATH_OFFSET));
    // on the centre line: the corridor of an acute corner is narrower than the width
    rig.map->OnMouseDown(CanvasRig::Canvas(500, 300), kLeft);
    QVERIFY(rig.map->PathMenuWanted(CanvasRig::Canvas(500, 300)));

    // the selected segment gets a midpoint
    QVERIFY(rig.map->RunPathCommand(CChartMap::ID_PATH_INSERTMIDPOINT));
    QCOMPARE(path->m_coords.GetCount(), 4);
    QCOMPARE(path->m_coords.AtAs<CChartMapCoord>(1)->m_fX, 500.0f);
    QCOMPARE(path->m_polygons.GetCount(), 4);
    // the polygons were made anew: no segment is selected now
    QVERIFY(!rig.map->RunPathCommand(CChartMap::ID_PATH_INSERTMIDPOINT));
    QCOMPARE(ui.Messages().last().text,
             QStringLiteral("Please select two coordinates from the current path to insert midpoint(s)."));
    QVERIFY(rig.map->RunPathCommand(CChartMap::ID_PATH_OFFSET));
    QCOMPARE(path->m_coords.FirstAs<CChartMapCoord>()->m_fX, 390.0f);
    QVERIFY(!rig.map->RunPathCommand(CChartMap::ID_PATH_MOVE));
    QVERIFY(!rig.map->RunPathCommand(CChartMap::ID_PATH_MOVETO));
    // the dialogs' commands leave a request for the workspace
    QVERIFY(rig.map->RunPathCommand(CChartMap::ID_PATH_SCALE));
    QCOMPARE(rig.map->TakeRequest(), int(CChartMap::ID_PATH_SCALE));
    // the menu: the two moving entries shown disabled
    const std::vector<ChartMenuItem> items = rig.map->ContextMenuAt(CanvasRig::Canvas(490, 300));
    QVERIFY(!items.empty());
    QCOMPARE(items.front().text, QStringLiteral("Path Properties..."));
    for (const ChartMenuItem& item : items)
        QCOMPARE(item.enabled, item.id != CChartMap::ID_PATH_MOVE && item.id != CChartMap::ID_PATH_MOVETO);
    // export asks for a file
    const QString file = rig.dir.filePath(QStringLiteral("loop.cpe"));
    ui.PushFileName(file);
    QVERIFY(rig.map->RunPathCommand(CChartMap::ID_PATH_EXPORT));
    QVERIFY(QFile::exists(file));
    QVERIFY(rig.map->RunPathCommand(CChartMap::ID_PATH_CENTER));
    ui.PushAnswer(vx::IDNO);
    QVERIFY(!rig.map->RunPathCommand(CChartMap::ID_PATH_DELETE));
    QCOMPARE(rig.map->m_paths.GetCount(), 1);
    ui.PushAnswer(vx::IDYES);
    QVERIFY(rig.map->RunPathCommand(CChartMap::ID_PATH_DELETE));
    QCOMPARE(ui.Messages().last().text, QStringLiteral("Are you sure you want to delete the Loop path?"));
    QCOMPARE(rig.map->m_paths.GetCount(), 0);
}


void TestChartMapCanvas::dragStepsDrawWhatAWholeRedrawDraws_data()
{
    QTest::addColumn<QPoint>("press");   // world point pressed
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<QPoint>("step");    // canvas pixels per move, ten moves
    QTest::newRow("pan within the drawn scene") << QPoint(640, 470) << 0u << QPoint(7, -3);
    QTest::newRow("pan out of the drawn scene") << QPoint(640, 470) << 0u << QPoint(-30, 25);
    QTest::newRow("a path moves") << QPoint(500, 300) << 0u << QPoint(6, 4);
    QTest::newRow("with Ctrl every selected path moves") << QPoint(500, 300) << kControl << QPoint(-5, 3);
    QTest::newRow("a selected coordinate moves") << QPoint(401, 301) << 0u << QPoint(4, 4);
}

void TestChartMapCanvas::dragStepsDrawWhatAWholeRedrawDraws()
{
    QFETCH(QPoint, press);
    QFETCH(unsigned, flags);
    QFETCH(QPoint, step);
    CanvasRig rig;
    // a grid on the picture, so that a picture drawn in the wrong place shows
    QImage picture(1000, 800, QImage::Format_RGB32);
    picture.fill(vx::ToQColor(kWorldColour));
    {
        QPainter p(&picture);
        p.setPen(Qt::white);
        for (int x = 0; x < 1000; x += 37)
            p.drawLine(x, 0, x, 799);
        for (int y = 0; y < 800; y += 29)
            p.drawLine(0, y, 999, y);
    }
    const QString file = rig.dir.filePath(QStringLiteral("grid.png"));
    QVERIFY(picture.save(file));
    QVERIFY(rig.map->SetWorldImage(file));
    rig.map->WaitForWorldPicture();
    // two paths: the one dragged and one that stays, apart (while it moves, a path is
    // drawn over the others)
    const auto addPath = [&](qint32 id, std::initializer_list<QPoint> points) {
        auto* path = new CChartMapPath;
        path->id = id;
        for (const QPoint& w : points)
            path->AddCoord(0, float(w.x()), float(w.y()), QString(), 0, 4);
        rig.map->m_paths.AddTail(path);
        path->UpdateGeometry();
    };
    addPath(5, {QPoint(400, 300), QPoint(600, 300), QPoint(600, 500)});
    addPath(6, {QPoint(330, 450), QPoint(500, 620), QPoint(330, 620)});
    rig.map->UpdateCoordinatePositions();
    QPoint at = CanvasRig::Canvas(press.x(), press.y());
    QVERIFY(rig.map->OnMouseDown(at, kLeft | flags));
    for (int i = 0; i < 10; ++i) {
        at += step;
        QVERIFY(rig.map->OnMouseMove(at, kLeft | flags));
        const QImage drawn = rig.Static();
        // everything drawn anew in one pass, the drag still on
        rig.map->MarkForRender();
        QCOMPARE(rig.Static(), drawn);
    }
    // after the release the moved paths are drawn with the rest: the same picture
    const QImage dragged = rig.Static();
    QVERIFY(rig.map->OnMouseUp(at, flags));
    QCOMPARE(rig.Static(), dragged);
}

QTEST_MAIN(TestChartMapCanvas)
#include "tst_chartmapcanvas.moc"
