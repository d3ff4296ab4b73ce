// The canvas view: grid width from the profile and the tab, the split between
// overlay and canvas, narrow sizes, hiding the overlay, tab activation, painting
// what was rendered, and the design-action log line.

#include "PixelTesting.h"
#include "links/DataSender.h"
#include "WorkspaceTesting.h"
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
#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A simulation sender whose loop begins only when its gate opens, as a thread just
// made may take a moment to.
class CanvasViewGatedSender : public CDataSender
{
public:
    int Run() override
    {
        while (!m_bOpen.load() && !IsStopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return IsStopRequested() ? 0 : CDataSender::Run();
    }
    std::atomic<bool> m_bOpen{false};
};

} // namespace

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
    void statusPanelFollowsTheStartingSender();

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
    frame.resize(1600, 1000);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    view->LayoutCanvas();
    view->RedrawAll();
    const QImage shot = view->grab().toImage();
    // the overlay's title band, the gap, the canvas colour below the tab strip
    QCOMPARE(At(shot, 10, 8), COLORREF(CStatusOverlay::kTop));
    // the frame's docks decide the view's size: a block in the middle of the canvas
    // below the strip is the tab's colour but for the grid lines crossing it
    QVERIFY(shot.width() > 40 && shot.height() > 120);
    const int cx = shot.width() / 2;
    const int cy = 62 + (shot.height() - 62) / 2;
    int canvasColoured = 0;
    for (int y = cy; y < cy + 8; ++y)
        for (int x = cx; x < cx + 8; ++x)
            canvasColoured += At(shot, x, y) == COLORREF(vx::Rgb(250, 240, 200)) ? 1 : 0;
    QVERIFY2(canvasColoured >= 40, qPrintable(QString::number(canvasColoured)));
    QCOMPARE(At(shot, 3, 62 + 5), COLORREF(0xFFF8F8));
}

void TestCanvasView::designActionsAreLogged()
{
    CMainFrame frame;
    frame.View()->LogDesignAction(QStringLiteral("Added component: Gauge"));
    QCOMPARE(frame.OutputPane()->List(1)->item(0)->text(), QStringLiteral("Added component: Gauge"));
}

// A project just made or opened drew the status panel before its simulation sender
// had begun its loop, and in design nothing drew it again: "Not-INIT n: 0" beside a
// dark lamp stayed until the user happened to click the canvas.
void TestCanvasView::statusPanelFollowsTheStartingSender()
{
    WorkspaceRig w;
    CanvasViewGatedSender* sender = new CanvasViewGatedSender;
    const auto openGate = qScopeGuard([&sender] {   // never left waiting at the end
        if (sender)
            sender->m_bOpen = true;
    });
    CbvxlinkView* view = w.frame.View();
    view->resize(900, 600);
    view->LayoutCanvas();
    const auto senderLine = [view] {
        for (const QString& text : view->Overlay().RenderedTexts())
            if (text.contains(QLatin1String(" n: ")))
                return text;
        return QString();
    };
    CSystem& system = w.doc.System();
    sender->SetOwnerAndView(&w.frame, view);
    sender->SetSystem(&system);
    const bool launched = system.LaunchSimulationSender(sender);
    if (!launched)
        sender = nullptr;   // deleted by the failed launch
    QVERIFY(launched);
    view->RenderAndPresent();
    QCOMPARE(senderLine(), QStringLiteral("Not-INIT n: 0"));
    sender->m_bOpen = true;
    QTRY_COMPARE(senderLine(), QStringLiteral("Ready n: 0"));   // with no other redraw
}

QTEST_MAIN(TestCanvasView)
#include "tst_canvasview.moc"
