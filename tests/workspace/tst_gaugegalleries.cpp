// The "Circle Gauge Background" and "Circle Gauge Border" galleries as the user
// meets them: clicking a dial on the canvas fills them from that dial (its face
// style's faces, its face and bezel selected and shown on the buttons), and an item
// picked in the opened gallery changes every selected circular window, which the
// canvas then draws with the new face or bezel. While live, a press on a command
// window brings "Command Windows" forward and the status line says so.

#include "ScriptedUi.h"
#include "SharedFrame.h"
#include "ThreadTesting.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "document/bvxlinkDoc.h"
#include "drawing/ImageLists.h"
#include "model/DisplayTabMgr.h"
#include "model/System.h"
#include "workspace/InputWindowCommands.h"
#include "workspace/MainFrame.h"
#include "workspace/RibbonBar.h"
#include "workspace/RibbonControls.h"
#include "workspace/bvxlinkView.h"

#include <QApplication>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <cmath>

namespace {

constexpr int kFaceGallery = 32850;
constexpr int kBorderGallery = 32851;
constexpr int kDialSide = 128;

// A project on the shared frame, shown, with one tab and dials placed as the
// palette places them.
struct GalleryRig
{
    CMainFrame& frame = SharedFrame::Get();
    ScriptedUi ui;
    CbvxlinkDoc doc{frame.Core()};
    CSystem& system = doc.System();
    CbvxlinkView* view = frame.View();

    GalleryRig()
    {
        SharedFrame::Reset(frame);
        frame.SetDocument(&doc);
        frame.Core().m_displayTabMgr.AddTab(CDisplayTabMgr::kDefaultTabRequest, QStringLiteral("Main View"), 0xFFFFFF);
        frame.resize(1400, 900);
        frame.show();
        view->OnInitialUpdate();
        view->LayoutCanvas();
    }
    ~GalleryRig()
    {
        SharedFrame::EndRow(frame);
        frame.SetDocument(nullptr);
    }

    // A dial of face style 0 (bordered), 1 (simple) or 2 (semicircle) at the model point.
    CUDPGauge* Dial(int x, int y, qint32 faceStyle, int face, int border)
    {
        auto* w = new CUDPGauge;
        w->id = system.m_listInputWindows.GetUniqueRandomId(32000);
        w->m_nKind = INPUTWIN_CIRCULAR;
        w->m_nSubKind = 1;
        w->m_nFaceStyle = faceStyle;
        w->m_rcWindow = RECT{x, y, x + kDialSide, y + (faceStyle == 2 ? 68 : kDialSide)};
        w->m_ptCentre = POINT{x + kDialSide / 2, faceStyle == 2 ? y + 68 : y + kDialSide / 2};
        w->SetBackgroundImage(face);
        w->m_nBorderImage = border;
        w->m_bShowValue = false;
        // no tick numbers over the face: the canvas shows the face's own pixels
        w->m_nFlags &= ~CUDPGauge::kFlagTickNumbers;
        system.m_listInputWindows.AddTail(w);
        return w;
    }
    CUDPGauge* ValueWindow(int x, int y)
    {
        auto* w = new CUDPGauge;
        w->id = system.m_listInputWindows.GetUniqueRandomId(32000);
        w->m_nKind = INPUTWIN_VALUE;
        w->m_rcWindow = RECT{x, y, x + 100, y + 40};
        w->m_ptCentre = POINT{x + 50, y + 20};
        system.m_listInputWindows.AddTail(w);
        return w;
    }

    // The view's point of a model point (no scroll).
    QPoint At(POINT p) const
    {
        const RECT& rc = view->Display().m_rcCanvas;
        return QPoint(p.x + rc.left, p.y + rc.top);
    }
    // A left click on the window's body, Shift adding it to the selection.
    void Click(const CUDPGauge& w, Qt::KeyboardModifiers keys = {})
    {
        const QPoint at = At(POINT{w.m_rcWindow.left + 6, w.m_rcWindow.top + 6});
        QTest::mousePress(view, Qt::LeftButton, keys, at);
        QTest::mouseRelease(view, Qt::LeftButton, keys, at);
        frame.UpdateCommandStates();
    }
    CRibbonGallery* Gallery(int id) const { return frame.RibbonBar()->FindByIDAs<CRibbonGallery>(id); }

    // Opens the gallery as a click on its button does and clicks item `index` in
    // the palette shown. False when the palette did not show the item.
    bool Pick(int id, int index)
    {
        CRibbonGallery* gallery = Gallery(id);
        if (!gallery || !gallery->isEnabled())
            return false;
        bool clicked = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            poll.stop();
            if (auto* item = menu->findChild<QToolButton*>(QStringLiteral("galleryItem%1").arg(index))) {
                QTest::mouseClick(item, Qt::LeftButton);
                clicked = true;
            }
            menu->close();
        });
        poll.start(5);
        QTest::mouseClick(gallery, Qt::LeftButton);
        // the palette is closed once the click returns
        return clicked && !poll.isActive();
    }
};

// How many of seven points on the upper half circle of `radius` around the dial's
// centre the canvas shows as the 128-pixel cell shows them (the cell is drawn with
// its centre on the dial's; the needle may cover one point).
int PointsShowingCell(const QImage& canvas, QPoint centre, const QImage& cell, int radius, QList<QPoint>* points = nullptr)
{
    int matching = 0;
    for (int k = 1; k <= 7; ++k) {
        const double a = M_PI + k * M_PI / 8;
        const QPoint d(qRound(radius * std::cos(a)), qRound(radius * std::sin(a)));
        const QColor want = cell.pixelColor(QPoint(kDialSide / 2, kDialSide / 2) + d);
        const QColor got = canvas.pixelColor(centre + d);
        if (points)
            points->append(d);
        if (qAbs(want.red() - got.red()) <= 12 && qAbs(want.green() - got.green()) <= 12
            && qAbs(want.blue() - got.blue()) <= 12)
            ++matching;
    }
    return matching;
}

bool SamePicture(const QIcon& icon, const QImage& picture)
{
    return icon.pixmap(picture.size()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied)
           == picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

class TestGaugeGalleries : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanupTestCase() { SharedFrame::Release(); }
    void galleriesFollowTheClickedDial_data();
    void galleriesFollowTheClickedDial();
    void pickedItemChangesTheSelectedDials_data();
    void pickedItemChangesTheSelectedDials();
    void livePressThatMovesTheRibbonSaysSo_data();
    void livePressThatMovesTheRibbonSaysSo();
};

void TestGaugeGalleries::galleriesFollowTheClickedDial_data()
{
    QTest::addColumn<int>("faceStyle");
    QTest::addColumn<int>("face");
    QTest::addColumn<int>("border");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("items");
    QTest::newRow("bordered") << 0 << 5 << 3 << "Bordered" << vx::ImageList(vx::IMAGES_FACES_BORDERED).size();
    QTest::newRow("simple") << 1 << 2 << -1 << "Non-Bordered" << 13;
    QTest::newRow("semicircle") << 2 << 0 << -1 << "Non-Bordered" << 13;
}

void TestGaugeGalleries::galleriesFollowTheClickedDial()
{
    QFETCH(int, faceStyle);
    QFETCH(int, face);
    QFETCH(int, border);
    QFETCH(QString, group);
    QFETCH(int, items);
    GalleryRig rig;
    // another bordered dial first shows its own face and bezel on the buttons
    CUDPGauge* before = rig.Dial(40, 60, 0, 8, 11);
    CUDPGauge* dial = rig.Dial(300, 60, faceStyle, face, border);
    rig.view->RedrawAll();
    rig.Click(*before);
    CRibbonGallery* faces = rig.Gallery(kFaceGallery);
    CRibbonGallery* borders = rig.Gallery(kBorderGallery);
    QVERIFY(faces && borders);
    QCOMPARE(borders->GetSelectedItem(), 11);
    const QImage borderShown = borders->icon().pixmap(32).toImage();

    rig.Click(*dial);
    QCOMPARE(rig.frame.RibbonBar()->ActiveCategory(), 3);   // "Sensor Data Windows"
    QCOMPARE(faces->GroupLabels(), QStringList{group});
    QCOMPARE(faces->ItemCount(), items);
    QCOMPARE(faces->GetSelectedItem(), face);
    QVERIFY(SamePicture(faces->icon(), CircleFacePictures(faceStyle == 0, 32).at(face)));
    // the palette shows the dial's faces with its own face checked
    QMenu* palette = faces->Palette();
    for (int i = 0; i < items; ++i) {
        auto* item = palette->findChild<QToolButton*>(QStringLiteral("galleryItem%1").arg(i));
        QVERIFY2(item, qPrintable(QString::number(i)));
        QCOMPARE(item->isChecked(), i == face);
        QVERIFY(SamePicture(item->icon(), CircleFacePictures(faceStyle == 0, CRibbonGallery::kItemSize).at(i)));
    }
    QVERIFY(!palette->findChild<QToolButton*>(QStringLiteral("galleryItem%1").arg(items)));
    if (faceStyle == 0) {
        QCOMPARE(borders->GetSelectedItem(), border);
        QVERIFY(SamePicture(borders->icon(), CircleBorderPictures(32).at(border)));
    } else {
        // a dial without a bezel leaves the border gallery as it was
        QCOMPARE(borders->GetSelectedItem(), 11);
        QCOMPARE(borders->icon().pixmap(32).toImage(), borderShown);
        QVERIFY(!borders->isEnabled());
    }
}

// Two bordered dials, a simple dial and a value window selected; the item is picked
// in the opened gallery. The canvas shows the picked picture on the first dial.
void TestGaugeGalleries::pickedItemChangesTheSelectedDials_data()
{
    QTest::addColumn<int>("gallery");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("list");     // the image strip the canvas draws the item from
    QTest::addColumn<int>("radius");   // where on the dial that picture shows
    QTest::newRow("dark face") << kFaceGallery << 5 << int(vx::IMAGES_FACES_BORDERED) << 24;
    QTest::newRow("light face") << kFaceGallery << 14 << int(vx::IMAGES_FACES_BORDERED) << 24;
    QTest::newRow("bezel") << kBorderGallery << 12 << int(vx::IMAGES_BEZELS) << 58;
}

void TestGaugeGalleries::pickedItemChangesTheSelectedDials()
{
    QFETCH(int, gallery);
    QFETCH(int, item);
    QFETCH(int, list);
    QFETCH(int, radius);
    GalleryRig rig;
    CUDPGauge* first = rig.Dial(40, 60, 0, 1, 0);
    CUDPGauge* second = rig.Dial(260, 60, 0, 1, 0);
    CUDPGauge* simple = rig.Dial(480, 60, 1, 0, -1);
    CUDPGauge* value = rig.ValueWindow(40, 300);
    const COLORREF valueInk = value->m_crText;
    rig.view->RedrawAll();
    rig.Click(*first);
    rig.Click(*second, Qt::ShiftModifier);
    rig.Click(*simple, Qt::ShiftModifier);
    rig.Click(*value, Qt::ShiftModifier);
    QCOMPARE(rig.system.m_listSelectedInputWindows.GetCount(), 4);
    rig.frame.UpdateCommandStates();

    const QPoint centre = rig.At(first->m_ptCentre);
    const QImage& oldCell = vx::ImageList(list).at(gallery == kFaceGallery ? first->m_nFaceImage : first->m_nBorderImage);
    const QImage& newCell = vx::ImageList(list).at(item);
    QList<QPoint> points;
    QVERIFY(PointsShowingCell(rig.view->grab().toImage(), centre, oldCell, radius, &points) >= 6);
    // the two pictures tell apart where the canvas is looked at
    int differing = 0;
    for (const QPoint& d : points) {
        const QPoint at = QPoint(kDialSide / 2, kDialSide / 2) + d;
        const QColor a = oldCell.pixelColor(at), b = newCell.pixelColor(at);
        differing += qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) > 60;
    }
    QVERIFY(differing >= 4);

    QVERIFY(rig.Pick(gallery, item));
    QTRY_VERIFY(PointsShowingCell(rig.view->grab().toImage(), centre, newCell, radius) >= 6);
    QVERIFY(rig.doc.IsModified());
    if (gallery == kFaceGallery) {
        for (CUDPGauge* w : {first, second, simple})
            QCOMPARE(w->m_nFaceImage, item);
        // the ink follows the face: light on a dark face
        const COLORREF ink = vx::IsDarkDialFace(true, item) ? 0xFFFFFF : 0x000000;
        QCOMPARE(first->m_crText, ink);
        QCOMPARE(second->m_crText, ink);
        QCOMPARE(value->m_crText, valueInk);
        QCOMPARE(rig.Gallery(gallery)->GetSelectedItem(), item);
        QVERIFY(SamePicture(rig.Gallery(gallery)->icon(), CircleFacePictures(true, 32).at(item)));
    } else {
        QCOMPARE(first->m_nBorderImage, item);
        QCOMPARE(second->m_nBorderImage, item);
        QCOMPARE(simple->m_nBorderImage, -1);   // no bezel on a simple dial
        QVERIFY(SamePicture(rig.Gallery(gallery)->icon(), CircleBorderPictures(32).at(item)));
    }
}

void TestGaugeGalleries::livePressThatMovesTheRibbonSaysSo_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<int>("shownBefore");
    QTest::addColumn<bool>("told");
    QTest::newRow("live, from Home") << true << 1 << true;
    QTest::newRow("live, already on Command Windows") << true << 4 << false;
    QTest::newRow("design") << false << 1 << false;
}

// While live, a press on a command button moved the ribbon off Home without a word:
// the next click where "Run" had been landed on another tab's control. The move
// stays (the ribbon follows what is clicked) and the status line names both tabs.
void TestGaugeGalleries::livePressThatMovesTheRibbonSaysSo()
{
    QFETCH(bool, live);
    QFETCH(int, shownBefore);
    QFETCH(bool, told);
    GalleryRig rig;
    auto* button = new COutputWindow;
    button->id = rig.system.m_listOutputWindows.GetUniqueRandomId(32000);
    button->m_nKind = OUTPUTWIN_BUTTON;
    button->m_rect = RECT{100, 100, 260, 160};
    rig.system.m_listOutputWindows.AddTail(button);
    rig.view->RedrawAll();
    if (live) {
        rig.system.LaunchSimulationSender(new IdleWorker);
        rig.system.StartSimulationSender();
        QVERIFY(rig.system.SimulationSenderRuns());
    }
    CMyRibbonBar* ribbon = rig.frame.RibbonBar();
    QVERIFY(ribbon->SetActiveCategory(shownBefore));
    QStatusBar* status = rig.frame.statusBar();
    status->clearMessage();

    const QPoint at = rig.At(POINT{180, 130});
    QTest::mousePress(rig.view, Qt::LeftButton, {}, at);
    QTest::mouseRelease(rig.view, Qt::LeftButton, {}, at);
    QCOMPARE(ribbon->ActiveCategory(), 4);   // "Command Windows"
    const QString said = status->currentMessage();
    if (told) {
        QVERIFY2(said.contains(QStringLiteral("\"Home\"")) && said.contains(QStringLiteral("\"Command Windows\"")),
                 qPrintable(said));
    } else {
        QVERIFY2(!said.contains(QStringLiteral("ribbon")), qPrintable(said));
    }
    if (live)
        rig.system.StopSimulationSender();
}

QTEST_MAIN(TestGaugeGalleries)
#include "tst_gaugegalleries.moc"
