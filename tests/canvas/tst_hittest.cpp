// Canvas hit tests: the order of kinds in design and live mode, the element on
// top winning within a list, tab filtering, handles, grab offsets, the canvas
// border and the selection kept with Shift.

#include "canvas/Display.h"
#include "charts/Chart.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "links/FrameLinks.h"
#include "links/UDPSource.h"
#include "links/UDPTarget.h"
#include "model/BVComponent.h"
#include "model/DisplayTab.h"
#include "model/HitRecord.h"
#include "model/System.h"
#include "platform/MyThread.h"

#include <QtTest>

#include <memory>

namespace {

// A worker that ends at once; the system model then counts as live while its running flag is set.
class FinishedSender : public CMyThread
{
protected:
    int Run() override { return 0; }
};

// The canvas starts 62 px down the view; one white tab, current.
struct HitTestRig
{
    CFrameLinks frame;
    CSystem system;
    CFontSet fonts;
    HitRecord hit;
    CDisplay display;
    // The rig owns both link objects, and the managers get raw pointers to them. The destructor's
    // body runs before the members go, so it empties the managers while the objects still exist.
    std::unique_ptr<CUDPSource> source;
    std::unique_ptr<CUDPTarget> target;

    HitTestRig()
    {
        frame.m_pSystem = &system;
        frame.m_displayTabMgr.AddTab(CDisplayTabMgr::kDefaultTabRequest, QStringLiteral("Main View"), 0xFFFFFF);
        // The canvas covers view rows 62 to 562, so it is 800 x 500 with its own origin at the top
        // left. Element rectangles are in canvas coordinates, while the hit tests take view
        // coordinates.
        display.Initialize(&frame, &fonts, &hit, RECT{0, 62, 800, 562});
        display.Resize(RECT{0, 62, 800, 562});
    }
    ~HitTestRig()
    {
        frame.m_dataSourceMgr.DeleteAll();
        frame.m_dataTargetMgr.DeleteAll();
        system.StopSimulationSender();
    }
    CUDPGauge* Input(const RECT& r, qint32 tab = 0)
    {
        auto* w = new CUDPGauge;
        w->m_rcWindow = r;
        w->m_nTabId = tab;
        // Appending decides the stacking within a list: of two windows that overlap, the one added
        // later answers the click.
        system.m_listInputWindows.AddTail(w);
        return w;
    }
    COutputWindow* Output(const RECT& r)
    {
        auto* w = new COutputWindow;
        w->m_rect = r;
        system.m_listOutputWindows.AddTail(w);
        return w;
    }
    CChart* Chart(const RECT& r)
    {
        auto* c = new CChart;
        c->m_rcChart = r;
        // The rectangle was written as a bare field, so the chart's frame rectangles must be
        // brought up to date after it, not before.
        c->UpdateFrameRects();
        system.m_listCharts.AddTail(c);
        return c;
    }
    CBVComponent* Component(const RECT& r)
    {
        auto* c = new CBVComponent;
        c->m_rect = r;
        system.m_listComponents.AddTail(c);
        return c;
    }
    CGraphic* Graphic(const RECT& r)
    {
        auto* g = new CGraphic;
        g->m_rect = r;
        system.m_graphicMgr.m_graphics.AddTail(g);
        return g;
    }
    void Panels()
    {
        source = std::make_unique<CUDPSource>();
        // Like the windows, panels are placed in canvas coordinates. The two leave columns 360 to
        // 400 free between them, and their ids, 5 and 6, let a test find the manager's entry.
        source->m_rcPanel = RECT{0, 32, 360, 74};
        source->SetShowActivity(false);
        frame.m_dataSourceMgr.AddSource(5, SOURCE_UDP, source.get());
        target = std::make_unique<CUDPTarget>();
        target->m_rcPanel = RECT{400, 32, 760, 74};
        frame.m_dataTargetMgr.AddTarget(6, TARGET_UDP, target.get());
    }
    void GoLive()
    {
        system.CreateSenderEvent();
        auto* sender = new FinishedSender;
        QVERIFY(system.LaunchSimulationSender(sender));
        // Run() returns at once, so the flag is raised by hand after the launch. The check below
        // then confirms that the system counts as live before anything is clicked.
        sender->SetRunning();
        QVERIFY(system.SimulationSenderRuns());
    }
    // A click at a model point (no scroll): the view point is 62 px lower.
    int Click(int x, int y, unsigned flags = 0) { return display.HitTestClick(flags, x, y + 62, hit); }
};

} // namespace

// Each test builds its own rig, so no selection, scroll or hit record carries over. Answers used
// here: 70 input, 72 output, 31 chart, 90 processing component, 25 graphic, 73 source panel, 77
// target panel, -1 for a canvas point with nothing on it and 0 for a point off the canvas.
class TestHitTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void order_data();
    void order();
    void topmostWins();
    void otherTabsAreNotHit();
    void graphicHandles_data();
    void graphicHandles();
    void chartCorners();
    void grabOffsetsAndScroll();
    void outsideTheCanvas();
    void shiftKeepsSelection();
    void moveUsesOwnRecord();
};

void TestHitTest::order_data()
{
    // Everything overlaps at (200, 200); the row names what lies there.
    QTest::addColumn<QString>("present");   // letters: P panels, I input, O output, C chart, B processing component, G graphic
    QTest::addColumn<bool>("live");
    QTest::addColumn<int>("expected");
    QTest::newRow("design: input first") << "IOCG" << false << 70;
    QTest::newRow("design: output before chart") << "OCG" << false << 72;
    QTest::newRow("design: chart before graphic") << "CG" << false << 31;
    QTest::newRow("design: chart before processing component") << "CBG" << false << 31;
    QTest::newRow("design: processing component before graphic") << "BG" << false << 90;
    QTest::newRow("design: graphic") << "G" << false << 25;
    QTest::newRow("design: nothing") << "" << false << -1;
    // Going live swaps the first two kinds: the same four letters that gave 70 in design now give
    // 72.
    QTest::newRow("live: output first") << "IOCG" << true << 72;
    QTest::newRow("live: input before chart") << "ICG" << true << 70;
    QTest::newRow("live: chart") << "CG" << true << 31;
    QTest::newRow("live: processing component") << "BG" << true << 90;
    QTest::newRow("live: graphics are not hit") << "G" << true << -1;
    QTest::newRow("panels first in design") << "PIOCG" << false << 73;
    QTest::newRow("panels first live") << "PIOCG" << true << 73;
}

void TestHitTest::order()
{
    QFETCH(QString, present);
    QFETCH(bool, live);
    QFETCH(int, expected);
    HitTestRig rig;
    // All kinds share this rectangle, so only their rank can decide. Output is added before input
    // and still wins in the live rows, which shows that the order of adding does not count between
    // kinds.
    const RECT r{150, 150, 250, 250};
    if (present.contains(QLatin1Char('G')))
        rig.Graphic(r);
    if (present.contains(QLatin1Char('B')))
        rig.Component(r);
    if (present.contains(QLatin1Char('C')))
        rig.Chart(r);
    if (present.contains(QLatin1Char('O')))
        rig.Output(r);
    if (present.contains(QLatin1Char('I')))
        rig.Input(r);
    if (present.contains(QLatin1Char('P'))) {
        rig.Panels();
        // Panels() puts the source panel at rows 32 to 74, clear of the click at (200, 200). It is
        // moved over that point after being registered; the target panel stays where it was.
        rig.source->m_rcPanel = RECT{100, 180, 460, 222};
    }
    if (live)
        rig.GoLive();
    QCOMPARE(rig.Click(200, 200), expected);
    QCOMPARE(rig.hit.m_nPrevType, expected);
    if (expected == 73) {
        // For a panel the record holds the manager's entry, not the source object itself; for a
        // window it holds the window.
        QCOMPARE(rig.hit.m_pObject, rig.frame.m_dataSourceMgr.FindById(5));
        // the target panel answers where no source panel lies
        QCOMPARE(rig.Click(500, 50 - 62 + 62), 77);
    }
}

void TestHitTest::topmostWins()
{
    HitTestRig rig;
    // The two windows share the square from 150 to 200: (175, 175) lies in both, (120, 120) only
    // in the first.
    CUDPGauge* below = rig.Input(RECT{100, 100, 200, 200});
    CUDPGauge* above = rig.Input(RECT{150, 150, 250, 250});
    QCOMPARE(rig.Click(175, 175), 70);
    QCOMPARE(rig.hit.m_pObject, above);   // drawn last, so on top
    QCOMPARE(rig.Click(120, 120), 70);
    QCOMPARE(rig.hit.m_pObject, below);
    // a panel drawn later covers an earlier one
    rig.Panels();
    auto second = std::make_unique<CUDPSource>();
    // Rows 40 to 74 belong to both source panels, so the click at row 50 must choose between them
    // and finds the later entry, id 9.
    second->m_rcPanel = RECT{0, 40, 360, 82};
    rig.frame.m_dataSourceMgr.AddSource(9, SOURCE_UDP, second.get());
    QCOMPARE(rig.Click(10, 50 - 62 + 62), 73);
    QCOMPARE(rig.hit.m_pObject, rig.frame.m_dataSourceMgr.FindById(9));
}

void TestHitTest::otherTabsAreNotHit()
{
    HitTestRig rig;
    // No tab 44 exists yet, so the click misses. The same click hits once that tab has been added,
    // made current and rendered.
    rig.Input(RECT{100, 100, 200, 200}, 44);
    QCOMPARE(rig.Click(150, 150), -1);
    CDisplayTab* other = rig.frame.m_displayTabMgr.AddTab(44, QStringLiteral("Other"), 0xFFFFFF);
    rig.frame.m_displayTabMgr.m_nCurrentTabId = other->id;
    rig.display.Render();
    QCOMPARE(rig.Click(150, 150), 70);
}

void TestHitTest::graphicHandles_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("type");
    // The graphic spans 100 to 200 both ways, and its handles reach outside the corners: (97, 97)
    // is 3 pixels out. For handles the click type is the answer plus 124, so 2 gives 126 and 5
    // gives 129; the body's 1 gives 25 and a miss's 0 gives -1.
    QTest::newRow("top-left handle") << 97 << 97 << 2 << 126;
    QTest::newRow("bottom-left handle") << 96 << 204 << 5 << 129;
    QTest::newRow("top-right handle") << 203 << 97 << 3 << 127;
    QTest::newRow("bottom-right handle") << 203 << 203 << 4 << 128;
    QTest::newRow("body") << 150 << 150 << 1 << 25;
    QTest::newRow("edge band inside") << 150 << 102 << 1 << 25;
    // As far out as the right-hand handles, but halfway down the side: between the corners the
    // margin belongs to nothing.
    QTest::newRow("right of the inner frame, outside") << 203 << 150 << 0 << -1;
    QTest::newRow("outside the outer frame") << 90 << 150 << 0 << -1;
}

void TestHitTest::graphicHandles()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, answer);
    QFETCH(int, type);
    HitTestRig rig;
    CGraphic* graphic = rig.Graphic(RECT{100, 100, 200, 200});
    // Asked directly, the graphic takes canvas coordinates; Click() adds the 62 rows and goes
    // through the whole search.
    QCOMPARE(CDisplay::GraphicHitTest(*graphic, x, y), answer);
    QCOMPARE(rig.Click(x, y), type);   // selected or not
}

void TestHitTest::chartCorners()
{
    HitTestRig rig;
    rig.Chart(RECT{300, 300, 400, 380});
    // Corner types run clockwise from the top left, 26 to 29. Each of these points lies 2 or 3
    // pixels outside the chart's rectangle.
    QCOMPARE(rig.Click(297, 297), 26);
    QCOMPARE(rig.Click(402, 297), 27);
    QCOMPARE(rig.Click(402, 382), 28);
    QCOMPARE(rig.Click(297, 382), 29);
    QCOMPARE(rig.Click(350, 340), 31);
}

void TestHitTest::grabOffsetsAndScroll()
{
    HitTestRig rig;
    rig.Panels();
    rig.Input(RECT{100, 100, 200, 200});
    rig.display.m_ptScroll = POINT{30, -10};
    // the window lies at 130..230 x 90..190 on the canvas
    QCOMPARE(rig.display.HitTestClick(0, 140, 100 + 62, rig.hit), 70);
    // The offset is measured from the scrolled corner: 140 - 130 and 100 - 90. The last mouse
    // position stays in view coordinates, with the 62 rows still in it.
    QCOMPARE(rig.hit.m_ptGrabOffset, (POINT{10, 10}));
    QCOMPARE(rig.display.m_ptLastMouse, (POINT{140, 162}));
    // panels do not scroll
    QCOMPARE(rig.display.HitTestClick(0, 12, 40 + 62, rig.hit), 73);
    // Measured from the unscrolled panel: 12 - 0 and 40 - 32. Had the panel scrolled by 30, its
    // left edge would lie right of this point and the click would miss.
    QCOMPARE(rig.hit.m_ptGrabOffset, (POINT{12, 8}));
    QCOMPARE(rig.display.HitTestClick(0, 410, 35 + 62, rig.hit), 77);
    QCOMPARE(rig.hit.m_ptGrabOffset, (POINT{10, 3}));
}

void TestHitTest::outsideTheCanvas()
{
    HitTestRig rig;
    // The window fills the whole canvas, so only the border check can turn these points away.
    rig.Input(RECT{0, 0, 800, 500});
    // Stale values are planted so that the clearing shows; the pointer only has to be non-null.
    rig.hit.m_nType = 70;
    rig.hit.m_pObject = &rig;
    QCOMPARE(rig.display.HitTestClick(0, 400, 30, rig.hit), 0);   // in the overlay strip
    QCOMPARE(rig.hit.m_nType, 0);
    QVERIFY(!rig.hit.m_pObject);
    QCOMPARE(rig.display.HitTestRButtonDown(0, 900, 100, rig.hit), 0);
    QCOMPARE(rig.display.HitTestMove(900, 100), 0);
}

void TestHitTest::shiftKeepsSelection()
{
    HitTestRig rig;
    CUDPGauge* w = rig.Input(RECT{100, 100, 200, 200});
    // Selection is kept in two places, the window's flag and the list, so both are set here and
    // both are checked at the end.
    w->m_bSelected = true;
    rig.system.m_listSelectedInputWindows.AddTail(w);
    QCOMPARE(rig.display.HitTestRButtonDown(CDisplay::MK_SHIFT, 10, 400, rig.hit), -1);
    QCOMPARE(rig.system.m_listSelectedInputWindows.GetCount(), 1);
    // Releasing the button clears nothing even without Shift; only the press on empty canvas does.
    QCOMPARE(rig.display.HitTestRButtonUp(0, 10, 400, rig.hit), -1);
    QCOMPARE(rig.system.m_listSelectedInputWindows.GetCount(), 1);
    QCOMPARE(rig.display.HitTestRButtonDown(0, 10, 400, rig.hit), -1);
    QCOMPARE(rig.system.m_listSelectedInputWindows.GetCount(), 0);
    QVERIFY(!w->m_bSelected);
}

void TestHitTest::moveUsesOwnRecord()
{
    HitTestRig rig;
    CUDPGauge* w = rig.Input(RECT{100, 100, 200, 200});
    // No record is passed here: the answer arrives in the one handed to Initialize(), and a later
    // miss empties its object.
    QCOMPARE(rig.display.HitTestMove(150, 150 + 62), 70);
    QCOMPARE(rig.hit.m_pObject, w);
    QCOMPARE(rig.display.HitTestMove(500, 400 + 62), -1);
    QVERIFY(!rig.hit.m_pObject);
}

QTEST_MAIN(TestHitTest)
#include "tst_hittest.moc"
