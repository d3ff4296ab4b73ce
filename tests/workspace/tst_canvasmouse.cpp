// The canvas view driven by mouse and key events: selection rules, a drag to a
// computed grid place, the click that is no move, the lock, resizing, the rubber
// band, Delete with its question, nudging, typed text and the context menus.

#include "ScriptedUi.h"
#include "SharedFrame.h"
#include "ThreadTesting.h"
#include "charts/Chart.h"
#include "charts/ChartHelper.h"
#include "WidgetTesting.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "links/COMTarget.h"
#include "links/DataTargetMgr.h"
#include "links/UDPTarget.h"
#include "model/ModelLock.h"
#include "model/UDPTargetCommand.h"
#include "platform/UdpSocket.h"
#include "document/bvxlinkDoc.h"
#include "model/BVComponent.h"
#include "model/ConnectionGroup.h"
#include "model/DisplayTabMgr.h"
#include "model/System.h"
#include "dialogs/model/dlgBVComponent.h"
#include "workspace/MainFrame.h"
#include "workspace/OutputWnd.h"
#include "workspace/RibbonBar.h"
#include "workspace/RibbonControls.h"
#include "workspace/bvxlinkView.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTimer>
#include <QWheelEvent>
#include <cstring>
#include <QtTest>

namespace {

// A RECT holds its right and bottom edges, not a size: Box(100, 100, 80, 40) is {100, 100, 180,
// 140}. Since the tests compare whole rectangles, a match proves both the place and the size.
RECT Box(qint32 x, qint32 y, qint32 w, qint32 h)
{
    return RECT{x, y, x + w, y + h};
}

// A new project on the program's one frame, one tab and a laid-out canvas; the
// scene's elements are named so that table rows can speak of them.
struct CanvasMouseRig
{
    // The order of these members matters, since they are initialised from top to bottom: doc is
    // built on the frame's core, system refers into doc, and view comes from the frame.
    CMainFrame& frame = SharedFrame::Get();
    ScriptedUi ui;
    CbvxlinkDoc doc{frame.Core()};
    CSystem& system = doc.System();
    CbvxlinkView* view = frame.View();
    // The keys are the names used in the table rows, and the map does not own the elements.
    // Selected() only compares these pointers with the selection lists and does not read through
    // them.
    QMap<QString, CNode*> named;

    CanvasMouseRig()
    {
        SharedFrame::Reset(frame);
        frame.SetDocument(&doc);
        frame.Core().m_displayTabMgr.AddTab(CDisplayTabMgr::kDefaultTabRequest, QStringLiteral("Main View"), 0xFFFFFF);
        // The canvas must be large enough for the points the tests use, which reach (700, 400) in
        // model coordinates. The size is set before the layout so that the layout works with it.
        view->resize(900, 600);
        view->OnInitialUpdate();
        view->LayoutCanvas();
        // Cleared last, after the tab and the layout are in place, so that IsModified() in a test
        // speaks only of what that test did.
        doc.SetModifiedFlag(false);
    }
    ~CanvasMouseRig()
    {
        // This body runs before the members are destroyed, so the shared frame lets go of the
        // document while doc still exists.
        SharedFrame::EndRow(frame);
        frame.SetDocument(nullptr);
    }

    // Puts a window straight into the model without any event, so it is neither selected nor
    // recorded as a user's change. The tab id stays as constructed; a test that needs another tab
    // sets it afterwards, as selectionKeys() does.
    CUDPGauge* Window(const QString& name, const RECT& rc, qint32 kind = INPUTWIN_CIRCULAR)
    {
        auto* w = new CUDPGauge;
        w->id = system.m_listInputWindows.GetUniqueRandomId(32000);
        w->m_nKind = kind;
        w->m_rcWindow = rc;
        system.m_listInputWindows.AddTail(w);
        named[name] = w;
        return w;
    }
    COutputWindow* Output(const QString& name, const RECT& rc)
    {
        auto* w = new COutputWindow;
        w->id = system.m_listOutputWindows.GetUniqueRandomId(32000);
        w->m_nKind = OUTPUTWIN_COMMAND;
        w->m_rect = rc;
        system.m_listOutputWindows.AddTail(w);
        named[name] = w;
        return w;
    }
    // Unlike the other makers this one sets the tab id itself. A null helper leaves the chart with
    // whatever helper it has; a helper passed in is not deleted by the tests.
    CChart* Chart(const QString& name, const RECT& rc, CChartHelper* helper)
    {
        auto* c = new CChart;
        c->id = system.m_listCharts.GetUniqueRandomId(32000);
        c->SetKind(CHART_LINE);
        c->m_rcChart = rc;
        // Has to follow the assignment of m_rcChart, as the frame rectangles are derived from it.
        c->UpdateFrameRects();
        c->SetTabId(view->Display().CurrentTabId());
        if (helper)
            c->ReplaceHelper(helper);
        system.m_listCharts.AddTail(c);
        named[name] = c;
        return c;
    }
    CGraphic* Graphic(const QString& name, const RECT& rc, qint32 kind = GRAPHIC_RECTANGLE)
    {
        auto* g = new CGraphic;
        g->id = system.m_graphicMgr.m_graphics.GetUniqueRandomId(32000);
        g->m_nKind = kind;
        // Goes through the setter and not the bare field, because a graphic also carries handle
        // rectangles that have to agree with its bounds.
        g->SetBounds(rc);
        system.m_graphicMgr.m_graphics.AddTail(g);
        named[name] = g;
        return g;
    }

    // The view's point of a model point (no scroll).
    QPoint At(int x, int y) const
    {
        // Model points count from the canvas corner, mouse events from the view's corner. With a
        // canvas starting at (10, 30), At(110, 110) would be (120, 140).
        const RECT& rc = view->Display().m_rcCanvas;
        return QPoint(x + rc.left, y + rc.top);
    }
    // Names of the selected elements, sorted, space separated.
    QString Selected() const
    {
        // Looks in the three selection lists for input windows, output windows and graphics. A
        // chart put in the map is not reported here, so the chart tests read m_bSelected instead.
        // Sorting lets a row write its expected names in one fixed order.
        QStringList names;
        for (auto it = named.begin(); it != named.end(); ++it) {
            CNode* n = it.value();
            if (system.m_listSelectedInputWindows.Contains(n) || system.m_listSelectedOutputWindows.Contains(n)
                || system.m_graphicMgr.m_selection.Contains(n))
                names << it.key();
        }
        names.sort();
        return names.join(QLatin1Char(' '));
    }
    void Select(const QString& names)
    {
        // Skipping empty parts makes an empty string select nothing; without it the split would
        // yield one empty name. Each call adds to the selection, so "a b" leaves both selected.
        for (const QString& name : names.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // The lists decide which type the node is cast to, and whatever is in neither window
            // list is taken for a graphic. So only names of windows, output windows and graphics
            // that the test has made may be passed.
            CNode* n = named.value(name);
            if (system.m_listInputWindows.Contains(n))
                system.SelectInputWindow(static_cast<CUDPGauge*>(n), true, false);
            else if (system.m_listOutputWindows.Contains(n))
                system.SelectOutputWindow(static_cast<COutputWindow*>(n), true, false);
            else
                system.m_graphicMgr.Select(static_cast<CGraphic*>(n), true, false, false);
        }
    }
    QStringList DesignLog() const
    {
        QStringList lines;
        // Reads the lines from the list widget in the output pane, so the tests see what a user
        // would see there.
        const QListWidget* list = frame.OutputPane()->List(1);
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines;
    }
    // Press, moves and release of the left button.
    void Drag(const QList<QPoint>& points, Qt::KeyboardModifiers keys = {})
    {
        // With a single point this is a plain click, a press and a release with no move between.
        // With more, the last point gets a move first and then the release, so the release brings
        // no new position.
        QTest::mousePress(view, Qt::LeftButton, keys, points.first());
        for (int i = 1; i < points.size(); ++i)
            Move(points[i], Qt::LeftButton, keys);
        QTest::mouseRelease(view, Qt::LeftButton, keys, points.last());
    }
    void Move(const QPoint& p, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys = {})
    {
        // Built by hand so that the held buttons and keys travel with the move. A move names no
        // causing button, hence NoButton, and the view learns of the drag from the buttons held.
        // sendEvent() delivers at once, so the event may live on the stack.
        QMouseEvent move(QEvent::MouseMove, QPointF(p), view->mapToGlobal(QPointF(p)), Qt::NoButton, buttons, keys);
        QCoreApplication::sendEvent(view, &move);
    }
};

// A chart helper that writes down what the view hands it.
class RecordingHelper : public CChartHelper
{
public:
    QStringList events;
    // The answer given to every mouse event. True claims the event for the helper, false leaves it
    // to the view; it also decides whether the context menu has any items.
    bool take = true;
    // Handed to Request() when a menu command arrives; a test sets a number here to see how the
    // view deals with it.
    int requestOnMenu = 0;

    bool OnMouseDown(const QPoint& at, unsigned flags) override { return Note("down", at, flags); }
    bool OnMouseMove(const QPoint& at, unsigned flags) override { return Note("move", at, flags); }
    bool OnMouseUp(const QPoint& at, unsigned flags) override { return Note("up", at, flags); }
    bool OnDoubleClick(const QPoint& at, unsigned flags) override { return Note("double", at, flags); }
    // The delta is joined to the word, so one notch at (100, 100) without keys is written as
    // "wheel120 100,100 0".
    bool OnWheel(const QPoint& at, int delta, unsigned flags) override { return Note("wheel" + QString::number(delta), at, flags); }
    void OnMouseLeave() override { events << QStringLiteral("leave"); }
    std::vector<ChartMenuItem> ContextMenuAt(const QPoint& at) override
    {
        // Written down before the helper decides, so the log shows that it was asked even when it
        // offers no items.
        events << QStringLiteral("menu %1,%2").arg(at.x()).arg(at.y());
        if (!take)
            return {};
        // One item of each sort the view has to carry over: an enabled one, a separator and a
        // disabled one.
        ChartMenuItem first{7, QStringLiteral("First")};
        ChartMenuItem line;
        line.separator = true;
        ChartMenuItem off{8, QStringLiteral("Off")};
        off.enabled = false;
        return {first, line, off};
    }
    void OnMenuCommand(int id, const QPoint& at) override
    {
        events << QStringLiteral("command %1 %2,%3").arg(id).arg(at.x()).arg(at.y());
        Request(requestOnMenu);
    }

private:
    bool Note(const QString& what, const QPoint& at, unsigned flags)
    {
        // Each entry reads "what x,y flags", with the point as the view passed it. In the flags
        // the tests expect 1 for the left button, 4 for Shift and 8 for Ctrl, so a Shift drag
        // shows 5.
        events << QStringLiteral("%1 %2,%3 %4").arg(what).arg(at.x()).arg(at.y()).arg(flags);
        return take;
    }
};

// Closes the next popup menu and remembers its name.
class PopupCatcher : public QObject
{
public:
    PopupCatcher()
    {
        // The tests read the name straight after the mouse release without waiting. That works
        // because the timer can still fire in the event loop of the open menu, and closing the
        // menu is what lets the release return.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                // Read before close(), while the menu is sure to exist. No action is triggered, so
                // a caught menu has no effect on the model.
                m_name = menu->objectName();
                menu->close();
            }
        });
        m_timer.start(5);
    }
    // Stays empty when no menu has opened, which is what rows with an empty menu name compare
    // against.
    QString m_name;

private:
    QTimer m_timer;
};

} // namespace

// Qt Test runs a slot with a _data partner once for each row, and every run builds its own
// CanvasMouseRig. Only the frame is shared between runs; it is given up in cleanupTestCase(),
// after the last test.
class TestCanvasMouse : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanupTestCase() { SharedFrame::Release(); }
    void clickSelects_data();
    void clickSelects();
    void dragMovesTheSelectionToTheGrid();
    void clickIsNoMove_data();
    void clickIsNoMove();
    void lockAllObjects();
    void resizeGraphicByItsHandle();
    void rubberBand_data();
    void rubberBand();
    void snapWhileDragging();
    void deleteAsks_data();
    void deleteAsks();
    void arrowKeysNudge_data();
    void arrowKeysNudge();
    void typedCharacters_data();
    void typedCharacters();
    void selectionKeys_data();
    void selectionKeys();
    void rightClickMenus_data();
    void rightClickMenus();
    void menuItemsFollowTheirCommands();
    void ribbonShowsTheClickedElement();
    void doubleClickOnASerialTargetsBarClosesItsList();
    void chartHelperTakesTheMouse();
    void chartHelperDeclinesThePress();
    void chartHelperMenu();
    void liveSwitchClicksToggleAndSendOnce();
    void liveDoubleClickThatOpensNothingSaysWhy_data();
    void liveDoubleClickThatOpensNothingSaysWhy();
    void doubleClickOpensAProcessingComponent_data();
    void doubleClickOpensAProcessingComponent();
};

// The scene: windows a (100,100) and b (300,100), output o (300,300), locked
// graphic g (100,300), each 80 x 40; the background elsewhere.
void TestCanvasMouse::clickSelects_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("click");   // an element's name or "background"
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QString>("after");
    QTest::newRow("click selects alone") << "b o" << "a" << false << "a";
    // The press must not narrow the selection, or a group could not be dragged by one of its
    // members.
    QTest::newRow("click on a selected one keeps the group") << "a b" << "a" << false << "a b";
    QTest::newRow("shift adds") << "b" << "a" << true << "a b";
    QTest::newRow("shift on a selected one removes it") << "a b" << "a" << true << "b";
    QTest::newRow("output window alone") << "a" << "o" << false << "o";
    QTest::newRow("shift adds an output window") << "a" << "o" << true << "a o";
    // The lock keeps a graphic from being resized and from being caught by a rubber band, but a
    // click still selects it.
    QTest::newRow("a locked graphic is still selected") << "a" << "g" << false << "g";
    QTest::newRow("background clears") << "a b o" << "background" << false << "";
}

void TestCanvasMouse::clickSelects()
{
    QFETCH(QString, before);
    QFETCH(QString, click);
    QFETCH(bool, shift);
    QFETCH(QString, after);
    CanvasMouseRig rig;
    rig.Window("a", Box(100, 100, 80, 40));
    rig.Window("b", Box(300, 100, 80, 40));
    rig.Output("o", Box(300, 300, 80, 40));
    rig.Graphic("g", Box(100, 300, 80, 40))->m_bLocked = true;
    rig.Select(before);
    // The starting value serves the background rows: (600, 200) lies outside all four boxes, the
    // farthest right of which ends at x = 380.
    QPoint at = rig.At(600, 200);
    // "background" is no key of the map, so the lookup gives null and the point above stays in
    // use.
    if (CNode* n = rig.named.value(click)) {
        Q_UNUSED(n);
        // The windows are hit 10 px inside their corner. For g the point is its centre, 100 + 40
        // and 300 + 20, well away from the corner handles.
        const QMap<QString, QPoint> places{{"a", {110, 110}}, {"b", {310, 110}}, {"o", {310, 310}}, {"g", {140, 320}}};
        at = rig.At(places[click].x(), places[click].y());
    }
    rig.Drag({at}, shift ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(rig.Selected(), after);
    // A click must leave no trace of a move in the design log, whatever it does to the selection.
    QVERIFY(!rig.DesignLog().contains(QStringLiteral("Moved Objects")));
}

void TestCanvasMouse::dragMovesTheSelectionToTheGrid()
{
    CanvasMouseRig rig;
    CUDPGauge* a = rig.Window("a", Box(100, 100, 80, 40));
    COutputWindow* o = rig.Output("o", Box(300, 100, 80, 40));
    rig.Select("a o");
    // grabbed 10, 10 inside a; the first move only arms the drag
    const QPoint release(157, rig.At(0, 201).y());
    // Three points are needed: the press, the move that arms the drag, and the move that carries
    // the elements to their place.
    rig.Drag({rig.At(110, 110), rig.At(130, 150), release});
    // the pointer rounds to (156, 200) on the canvas; less the grab offset
    QCOMPARE(a->m_rcWindow, Box(146, 190, 80, 40));
    // a lands at 156 - 10 = 146 and 200 - 10 = 190. The output window started 200 to the right of
    // a and keeps that distance: 146 + 200 = 346.
    QCOMPARE(o->m_rect, Box(346, 190, 80, 40));
    // One line for the whole drag, not one for each element or each move.
    QCOMPARE(rig.DesignLog().count(QStringLiteral("Moved Objects")), 1);
    QVERIFY(rig.doc.IsModified());
    QCOMPARE(rig.Selected(), QStringLiteral("a o"));
}

void TestCanvasMouse::clickIsNoMove_data()
{
    QTest::addColumn<int>("moves");
    QTest::newRow("click") << 0;
    QTest::newRow("one move only arms") << 1;
}

void TestCanvasMouse::clickIsNoMove()
{
    QFETCH(int, moves);
    CanvasMouseRig rig;
    CUDPGauge* a = rig.Window("a", Box(100, 100, 80, 40));
    // Starts with the press alone. The single extra point of the second row is 60 and 80 px away,
    // so what keeps a in place there is the number of moves and not a short distance. The release
    // at that far point must not move it either.
    QList<QPoint> points{rig.At(110, 110)};
    for (int i = 0; i < moves; ++i)
        points << rig.At(170, 190);
    rig.Drag(points);
    QCOMPARE(a->m_rcWindow, Box(100, 100, 80, 40));
    QVERIFY(!rig.DesignLog().contains(QStringLiteral("Moved Objects")));
    QVERIFY(!rig.doc.IsModified());
    // Nothing was selected before, so the press itself selected the window, and that did not mark
    // the document as modified.
    QCOMPARE(rig.Selected(), QStringLiteral("a"));
}

void TestCanvasMouse::lockAllObjects()
{
    CanvasMouseRig rig;
    CUDPGauge* a = rig.Window("a", Box(100, 100, 80, 40));
    CGraphic* g = rig.Graphic("g", Box(300, 300, 80, 40));
    // This lock sits on the system and covers all elements, unlike m_bLocked, which belongs to one
    // graphic.
    rig.system.m_bLockControls = true;
    // The gesture has as many points as the drag that does move things in
    // dragMovesTheSelectionToTheGrid(), so only the lock can be what holds a in place.
    rig.Drag({rig.At(110, 110), rig.At(150, 150), rig.At(200, 200)});
    QCOMPARE(a->m_rcWindow, Box(100, 100, 80, 40));
    QCOMPARE(rig.Selected(), QStringLiteral("a"));
    // The corner is at 300 + 80 = 380 and 300 + 40 = 340. Two points are enough because a handle
    // acts on the first move.
    rig.Drag({rig.At(380, 340), rig.At(420, 400)});   // g's bottom-right handle
    QCOMPARE(g->m_rect, Box(300, 300, 80, 40));
    QCOMPARE(rig.Selected(), QStringLiteral("g"));
    QVERIFY(!rig.doc.IsModified());
}

void TestCanvasMouse::resizeGraphicByItsHandle()
{
    CanvasMouseRig rig;
    CGraphic* g = rig.Graphic("g", Box(100, 300, 100, 60));
    // the bottom-right handle square straddles (200, 360); handles act on the first move
    rig.Drag({rig.At(201, 361), QPoint(250, rig.At(0, 401).y())});
    // The top-left corner stays at (100, 300) while the right and bottom edges follow the pointer
    // onto the grid, giving 252 and 400. Written as a plain RECT since the edges are what matters
    // here.
    QCOMPARE(g->m_rect, (RECT{100, 300, 252, 400}));
    // The handles must move along with the bounds, or the next press would look for them at the
    // old size. This square starts 5 px left of the new right edge.
    QCOMPARE(g->m_rcHandles[2].left, 252 - 5);
    QCOMPARE(rig.DesignLog().count(QStringLiteral("Moved Objects")), 1);
    // a locked graphic keeps its size
    g->m_bLocked = true;
    // Pressed on the corner where the first drag left it, so the same gesture would resize g again
    // if it were not locked.
    rig.Drag({rig.At(252, 400), rig.At(300, 460)});
    QCOMPARE(g->m_rect, (RECT{100, 300, 252, 400}));
}

void TestCanvasMouse::rubberBand_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QString>("after");
    // a at (100,100) 80x40, b at (300,100), locked graphic g at (100,300)
    QTest::newRow("4 wide selects nothing") << QPoint(96, 40) << QPoint(100, 200) << "";
    // The band covers x from 96 to 104, only the first 4 px of a, so touching an element is enough
    // and it need not be enclosed. The row before ends at x = 100, just at that edge, and selects
    // nothing.
    QTest::newRow("8 wide over a's left edge") << QPoint(96, 40) << QPoint(104, 200) << "a";
    // Drawn from right to left, so the band has to be put in order before it is compared. It spans
    // x 120 to 400 and y 120 to 130, which crosses both windows.
    QTest::newRow("backwards over both") << QPoint(400, 120) << QPoint(120, 130) << "a b";
    // The band encloses g completely, so its place cannot be the reason it is missing.
    QTest::newRow("the locked graphic is left out") << QPoint(40, 280) << QPoint(400, 400) << "";
}

void TestCanvasMouse::rubberBand()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QString, after);
    CanvasMouseRig rig;
    rig.Window("a", Box(100, 100, 80, 40));
    rig.Window("b", Box(300, 100, 80, 40));
    rig.Graphic("g", Box(100, 300, 80, 40))->m_bLocked = true;
    // b starts out selected, so the rows that expect an empty result also prove that a band
    // catching nothing clears the old selection.
    rig.Select("b");
    // The point between is halfway across at the starting height, so the band sees two moves. For
    // the row from (96, 40) to (104, 200) it is (100, 40).
    rig.Drag({rig.At(from.x(), from.y()), rig.At((from.x() + to.x()) / 2, from.y()), rig.At(to.x(), to.y())});
    QCOMPARE(rig.Selected(), after);
    QVERIFY(!rig.DesignLog().contains(QStringLiteral("Moved Objects")));
}

void TestCanvasMouse::snapWhileDragging()
{
    CanvasMouseRig rig;
    CUDPGauge* still = rig.Window("still", Box(200, 200, 60, 32), INPUTWIN_VALUE);
    CUDPGauge* w = rig.Window("w", Box(400, 200, 60, 32), INPUTWIN_VALUE);
    // grab w at its top-left + (4, 4); drop its left edge 8 right of still's right edge
    rig.Drag({rig.At(404, 204), rig.At(380, 204), rig.At(272, 204)});
    // The pointer ends at 272, less the grab offset of 4 is 268, which leaves a gap of 8 to the
    // right edge of still at 260. The snap closes the gap and w stands flush at 260.
    QCOMPARE(w->m_rcWindow, Box(260, 200, 60, 32));
    // The first half is needed because two windows without a group would also compare equal.
    QVERIFY(w->m_pGroup && w->m_pGroup == still->m_pGroup);
    QCOMPARE(rig.Selected(), QString());   // a snap ends the drag and clears the selection
    // with Shift the window leaves its group and moves alone
    rig.Drag({rig.At(264, 204), rig.At(300, 260), rig.At(400, 304)}, Qt::ShiftModifier);
    QCOMPARE(w->m_pGroup, nullptr);
    QCOMPARE(still->m_rcWindow, Box(200, 200, 60, 32));
    // With w gone only one window was left, and a group of one is dissolved, not kept in the list.
    QVERIFY(rig.system.m_listConnectionGroups.IsEmpty());
}

void TestCanvasMouse::deleteAsks_data()
{
    QTest::addColumn<QString>("selected");
    // What the scripted message box will return. It is queued in every row, even in the last one,
    // where no question comes to use it.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");   // empty: none asked
    QTest::addColumn<int>("windowsLeft");   // of a, b and o
    QTest::newRow("one, yes") << "a" << int(vx::IDYES) << "Are you sure you want to delete this item?" << 2;
    // Input and output windows are counted together in the question, and both go: 3 - 2 = 1 is
    // left.
    QTest::newRow("two, yes") << "a o" << int(vx::IDYES) << "Are you sure you want to delete these 2 items?" << 1;
    QTest::newRow("two, no") << "a o" << int(vx::IDNO) << "Are you sure you want to delete these 2 items?" << 3;
    QTest::newRow("one, cancel") << "a" << int(vx::IDCANCEL) << "Are you sure you want to delete this item?" << 3;
    QTest::newRow("only a graphic: nothing asked") << "g" << int(vx::IDYES) << "" << 3;
}

void TestCanvasMouse::deleteAsks()
{
    QFETCH(QString, selected);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(int, windowsLeft);
    CanvasMouseRig rig;
    rig.Window("a", Box(100, 100, 80, 40));
    rig.Window("b", Box(300, 100, 80, 40));
    rig.Output("o", Box(300, 300, 80, 40));
    rig.Graphic("g", Box(100, 300, 80, 40));
    rig.Select(selected);
    // Queued before the key is sent, since the question comes up while the key press is still
    // being handled.
    rig.ui.PushAnswer(answer);
    QTest::keyClick(rig.view, Qt::Key_Delete);
    const QList<ShownMessage> shown = rig.ui.Messages();
    QCOMPARE(shown.size(), question.isEmpty() ? 0 : 1);
    if (!question.isEmpty()) {
        QCOMPARE(shown[0].text, question);
        // The mask picks out the bits for the set of buttons, so an icon or default button in the
        // flags does not disturb the comparison.
        QCOMPARE(shown[0].flags & vx::MB_TYPEMASK, unsigned(vx::MB_YESNOCANCEL));
    }
    QCOMPARE(rig.system.m_listInputWindows.GetCount() + rig.system.m_listOutputWindows.GetCount(), windowsLeft);
    QCOMPARE(rig.system.m_graphicMgr.GetCount(), 1);   // never by this key
    // The document counts as changed only when something was really deleted. The graphic row
    // answers yes too, but as nothing was asked it must stay unmodified.
    QCOMPARE(rig.doc.IsModified(), answer == vx::IDYES && !question.isEmpty());
    // every element that went left a line
    const QStringList deleted = rig.ui.Lines(vx::OUTPUT_DESIGN).filter(QRegularExpression(QStringLiteral("^Deleted ")));
    // Three windows at the start less those left is the number deleted, so a refused question must
    // leave no such line at all.
    QCOMPARE(deleted.size(), 3 - windowsLeft);
}

void TestCanvasMouse::arrowKeysNudge_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QPoint>("topLeft");
    // One key press moves the selection by 2 px, so left turns x = 100 into 98 and leaves y alone.
    QTest::newRow("left") << int(Qt::Key_Left) << true << QPoint(98, 100);
    QTest::newRow("right") << int(Qt::Key_Right) << true << QPoint(102, 100);
    QTest::newRow("up") << int(Qt::Key_Up) << true << QPoint(100, 98);
    QTest::newRow("down") << int(Qt::Key_Down) << true << QPoint(100, 102);
    QTest::newRow("nothing selected") << int(Qt::Key_Down) << false << QPoint(100, 100);
}

void TestCanvasMouse::arrowKeysNudge()
{
    QFETCH(int, key);
    QFETCH(bool, selected);
    QFETCH(QPoint, topLeft);
    CanvasMouseRig rig;
    CUDPGauge* a = rig.Window("a", Box(100, 100, 80, 40));
    // Placed on exactly the same rectangle as the window, so that one expected corner serves for
    // both.
    CGraphic* g = rig.Graphic("g", Box(100, 100, 80, 40));
    if (selected)
        rig.Select("a g");
    QTest::keyClick(rig.view, Qt::Key(key));
    QCOMPARE(QPoint(a->m_rcWindow.left, a->m_rcWindow.top), topLeft);
    QCOMPARE(QPoint(g->m_rect.left, g->m_rect.top), topLeft);
    // A key that found nothing to move must not mark the document as modified.
    QCOMPARE(rig.doc.IsModified(), selected);
}

void TestCanvasMouse::typedCharacters_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::newRow("text graphic") << int(GRAPHIC_TEXT) << "ab 1" << "Tab 1";
    // A tab and an escape character arrive as text, and neither may end up in the graphic.
    QTest::newRow("control characters are dropped") << int(GRAPHIC_TEXT) << "\t\x1b" << "T";
    QTest::newRow("a rectangle takes no text") << int(GRAPHIC_RECTANGLE) << "ab" << "T";
}

void TestCanvasMouse::typedCharacters()
{
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    CanvasMouseRig rig;
    CGraphic* g = rig.Graphic("g", Box(100, 100, 80, 40), kind);
    // Starts with one letter, so the rows show that typed text is appended and that dropped input
    // leaves the old text whole.
    g->m_strText = QStringLiteral("T");
    rig.Select("g");
    for (const QChar c : typed) {
        // The key code is 0 and only the event's text holds the character. So the escape character
        // here is not the Escape key, which would clear the selection.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(rig.view, &press);
    }
    QCOMPARE(g->m_strText, text);
}

// The scene: windows a and b, output o and graphic g on the current tab, window x on
// another tab; the band runs from (60, 80) to (420, 360). Ctrl+A and Escape did
// nothing on the canvas.
void TestCanvasMouse::selectionKeys_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("band");   // Escape comes while a rubber band over a, b and o is drawn
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("after");
    QTest::newRow("Ctrl+A selects the tab's elements") << "" << false << int(Qt::Key_A) << int(Qt::ControlModifier)
                                                        << "a b g o";
    QTest::newRow("a alone types nothing and selects nothing") << "" << false << int(Qt::Key_A) << 0 << "";
    QTest::newRow("Escape clears the selection") << "a g o" << false << int(Qt::Key_Escape) << 0 << "";
    QTest::newRow("Escape ends a rubber band") << "" << true << int(Qt::Key_Escape) << 0 << "";
    // The counterpart to the row before: with a key that does not end the band the same moves do
    // select, so the empty result there is due to Escape.
    QTest::newRow("without Escape the band selects") << "" << true << int(Qt::Key_Shift) << 0 << "a b o";
}

void TestCanvasMouse::selectionKeys()
{
    QFETCH(QString, before);
    QFETCH(bool, band);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, after);
    CanvasMouseRig rig;
    rig.Window("a", Box(100, 100, 80, 40));
    rig.Window("b", Box(300, 100, 80, 40));
    rig.Output("o", Box(300, 300, 80, 40));
    rig.Graphic("g", Box(600, 300, 80, 40));   // outside the band
    CUDPGauge* x = rig.Window("x", Box(500, 100, 80, 40));
    // Any tab other than the current one will do. Ctrl+A must leave this window out, which is why
    // no row expects x.
    x->m_nTabId = rig.view->Display().CurrentTabId() + 1;
    rig.Select(before);
    const QPoint start = rig.At(60, 80);
    const QPoint end = rig.At(420, 360);
    if (band) {
        // Drag() cannot be used here, as the key has to arrive while the button is still held and
        // the band is drawn.
        QTest::mousePress(rig.view, Qt::LeftButton, {}, start);
        rig.Move(rig.At(200, 200), Qt::LeftButton);
        rig.Move(end, Qt::LeftButton);
    }
    QTest::keyClick(rig.view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (band) {
        // The button is still down after the key, so this move and the release check that an ended
        // band does not start again. In the row without Escape the band grows to (424, 364), still
        // short of g at x = 600.
        rig.Move(end + QPoint(4, 4), Qt::LeftButton);
        QTest::mouseRelease(rig.view, Qt::LeftButton, {}, end + QPoint(4, 4));
    }
    QCOMPARE(rig.Selected(), after);
}

void TestCanvasMouse::rightClickMenus_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<QString>("menu");   // empty: none
    QTest::addColumn<QString>("after");
    // The menu's object name ends in the number that CreateCanvasMenu() takes, which tells the
    // menus apart.
    QTest::newRow("input window") << QPoint(110, 110) << QPoint(110, 110) << "CanvasMenu319" << "a";
    QTest::newRow("output window") << QPoint(310, 310) << QPoint(310, 310) << "CanvasMenu472" << "o";
    QTest::newRow("graphic") << QPoint(110, 310) << QPoint(110, 310) << "CanvasMenu388" << "g";
    QTest::newRow("background") << QPoint(600, 200) << QPoint(600, 200) << "CanvasMenu449" << "";
    // Up to 4 px on either axis the press and release still count as a click. The next row goes
    // one pixel further and gets no menu.
    QTest::newRow("background, 4 px drag") << QPoint(600, 200) << QPoint(604, 196) << "CanvasMenu449" << "";
    QTest::newRow("background, 5 px drag") << QPoint(600, 200) << QPoint(605, 200) << "" << "";
}

void TestCanvasMouse::rightClickMenus()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    QFETCH(QString, menu);
    QFETCH(QString, after);
    CanvasMouseRig rig;
    rig.Window("a", Box(100, 100, 80, 40));
    rig.Output("o", Box(300, 300, 80, 40));
    rig.Graphic("g", Box(100, 300, 80, 40));
    // Must exist before the release, which does not return until the menu it opens is closed.
    PopupCatcher catcher;
    const QPoint down = rig.At(press.x(), press.y());
    const QPoint up = rig.At(release.x(), release.y());
    QTest::mousePress(rig.view, Qt::RightButton, Qt::NoModifier, down);
    // No move is sent for a click in place, so those rows consist of a bare press and release.
    if (up != down)
        rig.Move(up, Qt::RightButton);
    QTest::mouseRelease(rig.view, Qt::RightButton, Qt::NoModifier, up);
    QCOMPARE(catcher.m_name, menu);
    // A right click also selects the element under it, while one on the background leaves nothing
    // selected.
    QCOMPARE(rig.Selected(), after);
}

void TestCanvasMouse::menuItemsFollowTheirCommands()
{
    CanvasMouseRig rig;
    CUDPGauge* a = rig.Window("a", Box(100, 100, 80, 40), INPUTWIN_VALUE);
    // Stands directly against a, whose right edge is at 100 + 80 = 180.
    CUDPGauge* b = rig.Window("b", Box(180, 100, 80, 40), INPUTWIN_VALUE);
    int properties = 0;
    CCommandRegistry& commands = rig.frame.Commands();
    // The handler counts its calls in a local variable, while the registry belongs to the shared
    // frame and outlives this test. That is why the handlers are removed again at the end.
    commands.Add(CCommandRegistry::View, 1143, [&properties] { ++properties; });
    commands.Add(CCommandRegistry::View, 32878, [] {});
    // Makes sure that this command has no handler, whatever was registered before, so its item has
    // to be disabled.
    commands.Remove(CCommandRegistry::View, 33219);
    rig.Select("a");
    const auto states = [&rig] {
        std::unique_ptr<QMenu> menu(rig.view->CreateCanvasMenu(319));
        // Emitted by hand to have the items brought up to date without putting a menu on the
        // screen. Each call makes a new menu, owned and deleted here.
        Q_EMIT menu->aboutToShow();
        QMap<int, bool> enabled;
        // The map is keyed by the command number in the action's data. An action without one falls
        // under 0, which none of the checks reads.
        for (QAction* action : menu->actions())
            enabled[action->data().toInt()] = action->isEnabled();
        return enabled;
    };
    QMap<int, bool> enabled = states();
    QVERIFY(enabled[1143]);
    QVERIFY(!enabled[33219]);   // no handler
    QVERIFY(!enabled[32878]);   // a handler, but no group
    // Nothing but the group changes between the two calls of states(), so the difference in 32878
    // comes from it alone.
    rig.system.JoinConnectionGroup(b, a, 1);
    enabled = states();
    QVERIFY(enabled[32878]);
    QVERIFY(enabled[32880]);   // "Select Connection Group" once there is a group
    // an item runs its command through the registry
    std::unique_ptr<QMenu> menu(rig.view->CreateCanvasMenu(319));
    menu->actions().first()->trigger();
    QCOMPARE(properties, 1);
    // An unknown menu number gives null and not an empty menu.
    QCOMPARE(rig.view->CreateCanvasMenu(12345), nullptr);
    commands.Remove(CCommandRegistry::View, 1143);
    commands.Remove(CCommandRegistry::View, 32878);
}

void TestCanvasMouse::ribbonShowsTheClickedElement()
{
    CanvasMouseRig rig;
    CGraphic* g = rig.Graphic("g", Box(40, 100, 120, 50));
    g->m_nLineWidth = 3;
    g->m_crFill = vx::Rgb(10, 20, 30);
    COutputWindow* o = rig.Output("o", Box(300, 300, 80, 40));
    o->m_nDecimals = 4;
    CMyRibbonBar* bar = rig.frame.RibbonBar();
    // A missing control gives a readable word instead of a null access, so the comparison fails
    // with a clear text.
    const auto text = [bar](int id) {
        auto* edit = bar->FindByIDAs<CRibbonNumberEdit>(id);
        return edit ? edit->GetEditText() : QStringLiteral("missing");
    };
    rig.Drag({rig.At(60, 120)});
    QCOMPARE(text(33236), QStringLiteral("40"));
    QCOMPARE(text(33237), QStringLiteral("70"));   // the y edit reads 30 above the top
    QCOMPARE(text(33239), QStringLiteral("120"));
    QCOMPARE(text(33240), QStringLiteral("50"));
    QCOMPARE(text(33096), QStringLiteral("3"));
    auto* fill = bar->FindByIDAs<CRibbonColorButton>(32812);
    QVERIFY(fill);
    QCOMPARE(fill->GetColor(), QColor(10, 20, 30));
    // Clicking another kind of element must refill the ribbon: the edit now shows the output
    // window's decimals.
    rig.Drag({rig.At(310, 310)});
    QCOMPARE(text(32856), QStringLiteral("4"));
}

// The target pane shows UDP targets only, so a double click on a serial target's
// top bar toggled the pane's target (or nothing) instead of the panel clicked.
void TestCanvasMouse::doubleClickOnASerialTargetsBarClosesItsList()
{
    CanvasMouseRig r;
    auto* target = new CCOMTarget;
    target->id = 77;
    // Given as edges, so the panel is 360 wide and 42 high.
    target->m_rcPanel = RECT{400, 100, 760, 142};
    target->m_pSystem = &r.system;
    r.frame.Core().m_comTargetsMgr.AddTarget(target);
    // The serial target is entered under the same id in both managers. The returned entry is the
    // one that carries the state of the activity list.
    CDataTargetVL* entry = r.frame.Core().m_dataTargetMgr.AddTarget(target->id, TARGET_COM, target);
    QVERIFY(entry);
    QVERIFY(entry->GetShowActivity());
    r.view->RedrawAll();
    // x = 580 is the middle between 400 and 760, and y = 104 is 4 px below the panel's top, so the
    // click falls on its top bar. The second double click opens the list again, which shows a
    // toggle and not a one-way close.
    QTest::mouseDClick(r.view, Qt::LeftButton, {}, r.At(580, 104));
    QVERIFY(!entry->GetShowActivity());
    QTest::mouseDClick(r.view, Qt::LeftButton, {}, r.At(580, 104));
    QVERIFY(entry->GetShowActivity());
}

// Live clicks on a switch bound to a UDP target with its sender running: each click
// toggles it and one datagram, the command of the state it enters, reaches the peer.
// Every click used to send the zero state's command twice and never toggle.
void TestCanvasMouse::liveSwitchClicksToggleAndSendOnce()
{
    vx::UdpSocket peer;
    // Port 0 lets the system choose a free port, which is read back below for the target's
    // settings. The test therefore does not depend on a particular port being unused.
    QVERIFY(peer.Open() && peer.Bind(QHostAddress::LocalHost, 0));
    CanvasMouseRig r;
    UdpTargetSettings settings;
    settings.port = peer.LocalPort();
    CDataTargetVL* entry = r.frame.Core().AddUDPTarget(settings);
    QVERIFY(entry && entry->Target());
    CDataTargetBase* target = entry->Target();
    // The sender starts on its own thread, so the test polls for it, for at most 10 seconds,
    // before it goes on.
    QTRY_VERIFY_WITH_TIMEOUT(target->m_sender.IsRunning(), 10000);
    COutputWindow* sw = r.Output(QStringLiteral("switch"), Box(100, 100, 128, 48));
    CUDPTargetCommand* on = target->AddCommand(0, QStringLiteral("on"), QStringLiteral("ON"));
    CUDPTargetCommand* off = target->AddCommand(0, QStringLiteral("off"), QStringLiteral("OFF"));
    {
        // The target's sender is already running at this point, so the window's kind, the command
        // texts and the slots are changed as one step under the model lock.
        vx::ModelLocker lock(vx::ModelLock());
        sw->m_nKind = OUTPUTWIN_SWITCH;
        for (CUDPTargetCommand* c : {on, off})
            target->BuildCommandText(*c);
        // Slot 0 holds the command for entering the zero state and slot 1 the one for leaving it.
        // The switch starts at zero, so the first click has to send ON.
        sw->m_Slots[0].nAction = SLOT_COMMAND;
        sw->m_Slots[0].pCommand = off;
        sw->m_Slots[1].nAction = SLOT_COMMAND;
        sw->m_Slots[1].pCommand = on;
    }
    entry->AttachOutputWindow(sw);
    r.view->RedrawAll();
    // The view treats clicks as operation, not editing, only while the simulation sender runs. An
    // idle worker is enough for that.
    r.system.LaunchSimulationSender(new IdleWorker);
    r.system.StartSimulationSender();
    QVERIFY(r.system.SimulationSenderRuns());

    // Returns the text of one datagram up to its first zero byte, or an empty array when nothing
    // arrives within the time given.
    const auto next = [&peer](int waitMs) {
        char buffer[600] = {};
        vx::UdpSocket::Datagram info;
        return peer.Receive(buffer, sizeof buffer, info, waitMs) == vx::UdpSocket::RecvStatus::Datagram
                   ? QByteArray(buffer, int(info.size)).left(int(strnlen(buffer, sizeof buffer)))
                   : QByteArray();
    };
    for (const QByteArray& expected : {QByteArray("ON"), QByteArray("OFF"), QByteArray("ON")}) {
        QTest::mouseClick(r.view, Qt::LeftButton, {}, r.At(120, 124));
        // Only the start is compared, so whatever the target appends to the command does not
        // matter.
        QVERIFY2(next(10000).startsWith(expected), expected.constData());
        QCOMPARE(sw->SwitchIsZero(), expected == "OFF");
        // several of the sender's 10 ms passes: nothing more comes
        QCOMPARE(next(150), QByteArray());
    }
    // Stopped before the rig goes out of scope, so that the sender does not run on while the
    // document is torn down.
    r.system.StopSimulationSender();
}

void TestCanvasMouse::liveDoubleClickThatOpensNothingSaysWhy_data()
{
    QTest::addColumn<bool>("dataLog");   // else a command window
    QTest::newRow("data log window") << true;
    QTest::newRow("command window") << false;
}

// Live, a double click on a data log window did nothing while a chart opened its
// dialog: what opens nothing live says why on the status line, and opens no dialog.
void TestCanvasMouse::liveDoubleClickThatOpensNothingSaysWhy()
{
    QFETCH(bool, dataLog);
    CanvasMouseRig r;
    if (dataLog)
        r.Window(QStringLiteral("log"), Box(100, 100, 200, 120), INPUTWIN_DATALOG);
    else
        r.Output(QStringLiteral("command"), Box(100, 100, 200, 120));
    r.view->RedrawAll();
    QStatusBar* bar = r.frame.statusBar();

    r.system.LaunchSimulationSender(new IdleWorker);
    r.system.StartSimulationSender();
    QVERIFY(r.system.SimulationSenderRuns());
    bool dialogShown = false;
    QTimer guard;
    // Closes any modal dialog that does appear. Without it the dialog's own event loop would hold
    // the double click and the test would hang instead of failing.
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialogShown = true;
            modal->close();
        }
    });
    guard.start(50);
    QTest::mouseDClick(r.view, Qt::LeftButton, {}, r.At(150, 150));
    // Leaves the guard, which ticks every 50 ms, time for two looks, so a dialog opened without
    // blocking would be noticed as well.
    QTest::qWait(120);
    QVERIFY(!dialogShown);
    // The message itself is given as the failure text, so a wrong one can be read in the test's
    // output.
    QVERIFY2(bar->currentMessage().contains(QStringLiteral("live")), qPrintable(bar->currentMessage()));
    r.system.StopSimulationSender();
}

void TestCanvasMouse::doubleClickOpensAProcessingComponent_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("opens");
    QTest::newRow("its box") << QPoint(360, 240) << true;
    // The rows stand outside the component's own box: the input covers x 260 to 300 and the box
    // only begins at 300. The hit test therefore has to look at the rows too.
    QTest::newRow("an input row") << QPoint(270, 218) << true;
    QTest::newRow("an output row") << QPoint(440, 218) << true;
    QTest::newRow("beside it") << QPoint(600, 400) << false;
}

// No hit test found processing components: a double click on one did nothing.
void TestCanvasMouse::doubleClickOpensAProcessingComponent()
{
    QFETCH(QPoint, at);
    QFETCH(bool, opens);
    CanvasMouseRig r;
    auto* component = new CBVComponent;
    component->id = 5150;
    component->m_strName = QStringLiteral("Mixer");
    component->m_rect = Box(300, 200, 120, 80);
    // Placed on the tab being shown, so that the component is on the canvas when the click comes.
    component->m_nTabId = r.frame.Core().m_displayTabMgr.m_nCurrentTabId;
    auto* input = new CBVInput;
    input->m_rect = Box(260, 210, 40, 16);
    component->m_inputs.AddTail(input);
    auto* output = new CBVOutput;
    output->m_rect = Box(420, 210, 40, 16);
    component->m_outputs.AddTail(output);
    r.system.m_listComponents.AddTail(component);
    r.view->RedrawAll();

    // answers whatever modal dialog shows, noting the component dialog's name field
    QString shown;
    QTimer answer;
    answer.setInterval(10);
    // A modal dialog holds the double click until it is closed, so the answer has to come from a
    // timer. The name is read before close(), which counts as cancelling.
    QObject::connect(&answer, &QTimer::timeout, [&shown] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto* dialog = qobject_cast<CdlgBVComponent*>(modal))
            shown = FindControl<QLineEdit>(*dialog, "c1001")->text();
        else
            shown = QStringLiteral("another dialog");
        modal->close();
    });
    answer.start();
    QTest::mouseDClick(r.view, Qt::LeftButton, {}, r.At(at.x(), at.y()));
    // When no dialog came up the string was not touched and equals an empty one. Any other dialog
    // would leave its own text and fail every row.
    QCOMPARE(shown, opens ? QStringLiteral("Mixer") : QString());
    // The double click also selects the component, and one beside it leaves it unselected.
    QCOMPARE(r.system.m_listSelectedComponents.Contains(component), opens);
    QCOMPARE(r.doc.IsModified(), false);   // cancelled: nothing changed
}

// Q_OBJECT is used in a source file here, so the generated moc file has to be included after the
// class. The test bodies that follow are ordinary member definitions and may stand below it.
QTEST_MAIN(TestCanvasMouse)
#include "tst_canvasmouse.moc"

void TestCanvasMouse::chartHelperTakesTheMouse()
{
    CanvasMouseRig rig;
    auto* helper = new RecordingHelper;
    CChart* chart = rig.Chart("c", Box(400, 100, 200, 150), helper);
    // press, a drag that leaves the chart and the release all go to the helper, in the
    // chart's own coordinates; the chart is neither selected nor moved
    rig.Drag({rig.At(450, 150), rig.At(460, 170), rig.At(700, 400)}, Qt::ShiftModifier);
    // The chart's corner is at (400, 100), so (450, 150) becomes 50,50. The point (700, 400)
    // becomes 300,300, outside the 200 x 150 chart, and still arrives because the press captured
    // the mouse. The flags go from 5 to 4 when the left button is released and Shift stays down.
    QCOMPARE(helper->events, QStringList({"down 50,50 5", "move 60,70 5", "move 300,300 5", "up 300,300 4"}));
    QCOMPARE(chart->m_rcChart, Box(400, 100, 200, 150));
    QVERIFY(!chart->m_bSelected);
    helper->events.clear();
    // hover: moves without a button go to the chart under the pointer, then the leave
    rig.Move(rig.At(410, 110), Qt::NoButton);
    rig.Move(rig.At(420, 130), Qt::NoButton, Qt::ControlModifier);
    rig.Move(rig.At(700, 400), Qt::NoButton);
    // Without a button there is no capture, so the move to (700, 400) is not passed on; the chart
    // gets a leave instead.
    QCOMPARE(helper->events, QStringList({"move 10,10 0", "move 20,30 8", "leave"}));
    helper->events.clear();
    rig.Move(rig.At(410, 110), Qt::NoButton);
    // The pointer may also leave the whole view without another move, and the chart under it has
    // to be told then as well.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(rig.view, &leave);
    QCOMPARE(helper->events, QStringList({"move 10,10 0", "leave"}));
    helper->events.clear();
    // a taken double click opens no properties; the wheel over the chart
    QTest::mouseDClick(rig.view, Qt::LeftButton, Qt::NoModifier, rig.At(500, 200));
    // Looked for anywhere in the log, because mouseDClick() also sends presses and releases that
    // the helper writes down.
    QVERIFY(helper->events.contains("double 100,100 1"));
    QVERIFY(rig.ui.Messages().isEmpty());
    // An angle delta of 120 is one notch of an ordinary wheel. Position is given both in the view
    // and on the screen, as for the moves.
    QWheelEvent wheel(QPointF(rig.At(500, 200)), rig.view->mapToGlobal(QPointF(rig.At(500, 200))), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(rig.view, &wheel);
    QCOMPARE(helper->events.last(), QString("wheel120 100,100 0"));
    // a chart deleted while captured is never called again
    helper->events.clear();
    QTest::mousePress(rig.view, Qt::LeftButton, Qt::NoModifier, rig.At(450, 150));
    // RemoveAll() only takes the chart out of the list, so the test deletes it itself. The map is
    // emptied as well, to leave no pointer to it.
    rig.system.m_listCharts.RemoveAll();
    rig.named.clear();
    delete chart;
    // Nothing is compared afterwards: the check is that the move and release run through without
    // reaching the deleted chart. The log cannot be read here, as the helper is not to be used
    // once its chart is gone.
    rig.Move(rig.At(460, 160), Qt::LeftButton);
    QTest::mouseRelease(rig.view, Qt::LeftButton, Qt::NoModifier, rig.At(460, 160));
}

void TestCanvasMouse::chartHelperDeclinesThePress()
{
    CanvasMouseRig rig;
    auto* helper = new RecordingHelper;
    helper->take = false;
    CChart* chart = rig.Chart("c", Box(400, 100, 200, 150), helper);
    rig.Drag({rig.At(450, 150), rig.At(470, 150), rig.At(490, 150)});
    QVERIFY(chart->m_bSelected);
    // Only the direction is checked, since the exact place depends on the grid.
    QVERIFY(chart->m_rcChart.left > 400);   // dragged as any chart
    QCOMPARE(helper->events.first(), QString("down 50,50 1"));
    // a right click with no menu of the helper's shows the chart's own menu
    PopupCatcher catcher;
    // The drag of 40 px put the chart at about x 440 to 640, so (550, 150) still lies on it.
    QTest::mouseClick(rig.view, Qt::RightButton, Qt::NoModifier, rig.At(550, 150));
    QCOMPARE(catcher.m_name, QString("CanvasMenu474"));
}

void TestCanvasMouse::chartHelperMenu()
{
    CanvasMouseRig rig;
    auto* helper = new RecordingHelper;
    rig.Chart("c", Box(400, 100, 200, 150), helper);
    QStringList shown;
    QTimer pick;
    // Reads the whole menu first, then triggers its first item as a user would, and closes it so
    // that the right click can return.
    connect(&pick, &QTimer::timeout, &pick, [&shown] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            shown << (action->isSeparator() ? QStringLiteral("-") : action->text() + (action->isEnabled() ? "" : " (off)"));
        menu->actions().first()->trigger();
        menu->close();
    });
    pick.start(5);
    QTest::mouseClick(rig.view, Qt::RightButton, Qt::NoModifier, rig.At(430, 120));
    QCOMPARE(shown, QStringList({"First", "-", "Off (off)"}));
    // The command comes with the point where the menu was asked for, 430 - 400 and 120 - 100, and
    // carries the id of the item chosen.
    QCOMPARE(helper->events, QStringList({"menu 30,20", "command 7 30,20"}));
    // a request the kind does not know opens nothing and changes nothing
    helper->requestOnMenu = 99;
    helper->events.clear();
    shown.clear();
    QTest::mouseClick(rig.view, Qt::RightButton, Qt::NoModifier, rig.At(430, 120));
    // The command still reached the helper, so the unknown request was really made and not skipped
    // on the way.
    QCOMPARE(helper->events.last(), QString("command 7 30,20"));
    QVERIFY(!rig.doc.IsModified());
}
