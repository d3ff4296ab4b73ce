// The canvas view: grid width from the profile and the tab, the split between
// overlay and canvas, narrow sizes, hiding the overlay, tab activation, painting
// what was rendered, and the design-action log line.

#include "PixelTesting.h"
#include "model/DisplayTab.h"
#include "model/System.h"
#include "workspace/MainFrame.h"
#include "workspace/bvxlinkView.h"
#include "workspace/OutputWnd.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QResizeEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestCanvasView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void gridWidthFromProfileAndTab_data();
    void gridWidthFromProfileAndTab();
    void layoutSplitsOverlayAndCanvas();
    void narrowSizesKeepTheLayout();
    void hidingTheOverlayMovesTheCanvas();
    void activateTabTakesItsSettings();
    void paintShowsTheRenderedBuffers();
    void designActionsAreLogged();

private:
    QTemporaryDir m_settingsDir;
};

void TestCanvasView::initTestCase()
{
    // a profile of our own, never the user's
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QCoreApplication::setOrganizationName(QStringLiteral("Varnhold Systems Test"));
    QCoreApplication::setApplicationName(QStringLiteral("Canvas View Test"));
}

void TestCanvasView::gridWidthFromProfileAndTab_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("tabGrid");   // 0: no tab
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("storedInTab");
    QTest::newRow("profile 8, no tab") << 8 << 0 << 8 << 0;
    QTest::newRow("tab 8 raised to 12") << 20 << 8 << 12 << 12;
    QTest::newRow("tab 16 wins") << 8 << 16 << 16 << 16;
    QTest::newRow("damaged profile") << -3 << 0 << 1 << 0;
}

void TestCanvasView::gridWidthFromProfileAndTab()
{
    QFETCH(int, profile);
    QFETCH(int, tabGrid);
    QFETCH(int, expected);
    QFETCH(int, storedInTab);
    QSettings().setValue(QStringLiteral("General/GridWidth"), profile);
    CMainFrame frame;
    CDisplayTab* tab = nullptr;
    if (tabGrid) {
        tab = frame.Core().m_displayTabMgr.AddTab(CDisplayTabMgr::kDefaultTabRequest, QStringLiteral("Main View"),
                                                  0xFFFFFF);
        tab->m_extraData.m_nGridSpacing = tabGrid;
    }
    frame.View()->OnInitialUpdate();
    QCOMPARE(frame.View()->Display().m_nGridWidth, expected);
    if (tab)
        QCOMPARE(tab->m_extraData.m_nGridSpacing, storedInTab);
    QSettings().remove(QStringLiteral("General/GridWidth"));
}

void TestCanvasView::layoutSplitsOverlayAndCanvas()
{
    CMainFrame frame;
    CbvxlinkView* view = frame.View();
    QCOMPARE(GetCanvasView(&frame), view);
    view->resize(900, 600);
    view->LayoutCanvas();
    QCOMPARE(view->Display().m_rcCanvas, (RECT{0, 62, 900, 600}));
    QCOMPARE(view->Overlay().Rect(), (RECT{0, 0, 900, 60}));
    QCOMPARE(view->Display().PresentBuffer().size(), QSize(900, 538));
    QCOMPARE(view->Overlay().Buffer().size(), QSize(900, 60));
}

void TestCanvasView::narrowSizesKeepTheLayout()
{
    CMainFrame frame;
    CbvxlinkView* view = frame.View();
    view->setMinimumSize(0, 0);
    view->resize(700, 500);
    view->LayoutCanvas();
    const RECT canvas = view->Display().m_rcCanvas;
    // a hidden widget takes the size at once and gets its resize event when shown: send it now
    const auto resizeTo = [view](int w, int h) {
        const QSize old = view->size();
        view->resize(w, h);
        QResizeEvent event(QSize(w, h), old);
        QCoreApplication::sendEvent(view, &event);
    };
    resizeTo(90, 500);
    QCOMPARE(view->Display().m_rcCanvas, canvas);
    resizeTo(640, 480);
    QCOMPARE(view->Display().m_rcCanvas, (RECT{0, 62, 640, 480}));
}

void TestCanvasView::hidingTheOverlayMovesTheCanvas()
{
    CMainFrame frame;
    CbvxlinkView* view = frame.View();
    view->resize(800, 500);
    view->LayoutCanvas();
    QCOMPARE(view->Display().m_rcCanvas.top, 62);
    view->ShowOverlay(false);
    QCOMPARE(view->Display().m_rcCanvas.top, 0);
    view->ShowOverlay(true);
    QCOMPARE(view->Display().m_rcCanvas.top, 62);
}

void TestCanvasView::activateTabTakesItsSettings()
{
    CMainFrame frame;
    CbvxlinkView* view = frame.View();
    view->resize(800, 500);
    CDisplayTabMgr& tabs = frame.Core().m_displayTabMgr;
    tabs.AddTab(CDisplayTabMgr::kDefaultTabRequest, QStringLiteral("Main View"), 0xFFFFFF);
    CDisplayTab* second = tabs.AddTab(31, QStringLiteral("Second"), vx::Rgb(200, 220, 240));
    second->m_extraData.m_ptScroll = POINT{24, -12};
    second->m_extraData.m_nGridSpacing = 20;
    second->m_extraData.m_bShowGrid = false;
    view->LayoutCanvas();
    view->ActivateTab(second);
    QCOMPARE(tabs.m_nCurrentTabId, 31);
    QCOMPARE(view->Display().m_ptScroll, (POINT{24, -12}));
    QCOMPARE(view->Display().m_nGridWidth, 20);
    QVERIFY(!view->Display().m_bShowGrid);
    QCOMPARE(At(view->Display().BackgroundLayer(), 400, 250), COLORREF(vx::Rgb(200, 220, 240)));
}

void TestCanvasView::paintShowsTheRenderedBuffers()
{
    CMainFrame frame;
    CbvxlinkView* view = frame.View();
    frame.Core().m_displayTabMgr.AddTab(CDisplayTabMgr::kDefaultTabRequest, QStringLiteral("Main View"),
                                        vx::Rgb(250, 240, 200));
    view->resize(800, 500);
    view->LayoutCanvas();
    view->RedrawAll();
    const QImage shot = view->grab().toImage();
    // the overlay's title band, the gap, the canvas colour below the tab strip
    QCOMPARE(At(shot, 10, 8), COLORREF(CStatusOverlay::kTop));
    QCOMPARE(At(shot, 403, 62 + 305), COLORREF(vx::Rgb(250, 240, 200)));
    QCOMPARE(At(shot, 3, 62 + 5), COLORREF(0xFFF8F8));
}

void TestCanvasView::designActionsAreLogged()
{
    CMainFrame frame;
    frame.View()->LogDesignAction(QStringLiteral("Added component: Gauge"));
    QCOMPARE(frame.OutputPane()->List(1)->item(0)->text(), QStringLiteral("Added component: Gauge"));
}

QTEST_MAIN(TestCanvasView)
#include "tst_canvasview.moc"
