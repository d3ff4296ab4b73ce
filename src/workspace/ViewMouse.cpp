// The canvas's mouse: selecting, moving, resizing, the rubber band, panel drags,
// the connector drag, panning, live presses of output windows and double clicks.

#include "workspace/bvxlinkView.h"

#include "canvas/CanvasInteraction.h"
#include "charts/Chart.h"
#include "charts/ChartHelper.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "document/PropertiesApply.h"
#include "links/DataSourceBase.h"
#include "links/DataSourceMgr.h"
#include "links/DataTargetBase.h"
#include "links/DataTargetMgr.h"
#include "links/UDPSource.h"
#include "model/BVComponent.h"
#include "model/DisplayTab.h"
#include "model/DisplayTabMgr.h"
#include "dialogs/model/dlgBVComponent.h"
#include "model/System.h"
#include "workspace/MainFrame.h"
#include "workspace/RibbonBar.h"

#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QWheelEvent>
#include <cstdlib>
#include <optional>

namespace {

const char* const kLiveDoubleClickHint = "The system is live: stop it to open this element's properties.";
const char* const kLiveRibbonMovedHint = "The system is live: the ribbon moved from \"%1\" to \"%2\" for the element pressed.";

constexpr int kHandleFirst = 126;   // graphic corner handles 126..129
// Chart corner hits run 26..29; the hit type less 26 is the corner number HeldChartCorner and
// SetCorner receive.
constexpr int kChartHandleFirst = 26;
// The chart option bit that pins a chart in place.
constexpr qint32 kChartPinned = 1;
constexpr int kColumnSourcesTargets = 2;

bool IsGraphicHit(int type)
{
    return type == CDisplay::HIT_GRAPHIC || (type >= kHandleFirst && type <= kHandleFirst + 3);
}

bool IsChartHit(int type)
{
    return type == CDisplay::HIT_CHART || (type >= kChartHandleFirst && type <= kChartHandleFirst + 3);
}

// Kinds a live press acts on; the others are selected and dragged as in design.
bool IsLiveKind(qint32 kind)
{
    switch (kind) {
    case OUTPUTWIN_BUTTON:
    case OUTPUTWIN_IMAGEBUTTON:
    case OUTPUTWIN_DATAMARKER:
    case OUTPUTWIN_FOURWAY:
    case OUTPUTWIN_SLIDER:
    case OUTPUTWIN_SWITCH: return true;
    default: return false;
    }
}

// A chart's corner dragged further than the longest side a component may have
// stops there: a larger chart would be saved and then refused on opening.
POINT HeldChartCorner(const RECT& r, int corner, POINT at)
{
    // Corners run clockwise from the top left: 0 and 3 move the left edge, 0 and 1 the top edge,
    // and the opposite edges stay put.
    const bool movesLeft = corner == 0 || corner == 3;
    const bool movesTop = corner == 0 || corner == 1;
    // The limit is measured from the edge that stays. With r.right at 500, a dragged left edge
    // stops at 500 - kMaxPixelSide; a dragged right edge stops at r.left + kMaxPixelSide.
    at.x = movesLeft ? qMax(at.x, r.right - vx::kMaxPixelSide) : qMin(at.x, r.left + vx::kMaxPixelSide);
    at.y = movesTop ? qMax(at.y, r.bottom - vx::kMaxPixelSide) : qMin(at.y, r.top + vx::kMaxPixelSide);
    return at;
}

// Only Shift is passed on to the display's hit tests; Ctrl is dropped here and added by
// HelperFlags for chart helpers.
unsigned Flags(Qt::KeyboardModifiers keys)
{
    return (keys & Qt::ShiftModifier) ? CDisplay::MK_SHIFT : 0u;
}

// The flags a chart helper receives: buttons held and Shift and Ctrl.
constexpr unsigned kMkLButton = 0x1, kMkRButton = 0x2, kMkControl = 0x8;
unsigned HelperFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers keys)
{
    // The bits add up: the left button held with Ctrl gives 0x1 | 0x8 = 0x9.
    unsigned flags = Flags(keys);
    if (keys & Qt::ControlModifier)
        flags |= kMkControl;
    if (buttons & Qt::LeftButton)
        flags |= kMkLButton;
    if (buttons & Qt::RightButton)
        flags |= kMkRButton;
    return flags;
}

// A graphic's width over height as a drag of its bottom-right handle keeps it.
double AspectRatio(const CGraphic& g)
{
    // Rectangles and ellipses use their own frame, other kinds the image's rectangle unless that
    // is empty. A frame of 200 by 100 gives 2.0; one without height gives 0.0 instead of a
    // division by zero.
    const bool shape = g.m_nKind == GRAPHIC_RECTANGLE || g.m_nKind == GRAPHIC_ELLIPSE;
    const RECT& r = shape || g.m_rcImage.IsEmpty() ? g.m_rect : g.m_rcImage;
    return r.Height() > 0 ? double(r.Width()) / r.Height() : 0.0;
}

} // namespace

void CbvxlinkView::ShowRibbonContext(int hitType)
{
    // Hit types without a case, such as the corner handles, keep -1, and then only the
    // ShowContextCategory(-1) call below runs.
    int category = -1;
    switch (hitType) {
    case CDisplay::HIT_GRAPHIC: category = 5; break;
    case CDisplay::HIT_CHART: category = 6; break;
    case CDisplay::HIT_INPUT_WINDOW: category = 3; break;
    case CDisplay::HIT_OUTPUT_WINDOW: category = 4; break;
    case CDisplay::HIT_SOURCE_PANEL:
    case 75:
    case CDisplay::HIT_TARGET_PANEL:
    case 80: category = kColumnSourcesTargets; break;
    case CDisplay::HIT_NONE: category = 7; break;
    default: break;
    }
    CMyRibbonBar* ribbon = m_pMainFrame->RibbonBar();
    // Read before the categories change, so that the hint can name where the ribbon came from.
    // Without a ribbon it is -1 and no hint is shown.
    const int before = ribbon ? ribbon->ActiveCategory() : -1;
    m_pMainFrame->ShowContextCategory(-1);
    if (category >= 0)
        m_pMainFrame->ShowContextCategory(category);
    // while live a press works the panel: a move of the ribbon is easily missed, and the
    // next click where "Run" was would land on another tab's control
    if (ribbon && before >= 0 && ribbon->ActiveCategory() != before && LiveRuns())
        ShowLiveHint(QString::fromLatin1(kLiveRibbonMovedHint)
                         .arg(ribbon->CategoryName(before), ribbon->CategoryName(ribbon->ActiveCategory())));
}

void CbvxlinkView::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(p, event->modifiers());
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(p, event->modifiers());
    else
        QWidget::mousePressEvent(event);
}

void CbvxlinkView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const unsigned flags = HelperFlags(event->buttons(), event->modifiers());
    // While a helper holds the press, it gets the moves even when the pointer has left the chart,
    // and the canvas drags nothing. OnCanvas is asked before the pointer is used, because the
    // chart may be gone by now.
    if (m_pChartCapture && OnCanvas(m_pChartCapture) && (event->buttons() & Qt::LeftButton)) {
        CChart& chart = *m_pChartCapture;
        if (chart.m_pHelper && chart.m_pHelper->OnMouseMove(ChartPoint(chart, p), flags))
            AfterChartHelper(chart);
        return;
    }
    // With both buttons held the left one wins; the hover handling runs only when neither is down.
    if (event->buttons() & Qt::LeftButton)
        OnLeftDrag(p, event->modifiers());
    else if (event->buttons() & Qt::RightButton)
        OnRightDrag(p);
    else
        HoverChartHelper(p, flags);
}

void CbvxlinkView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton && m_pChartCapture) {
        CChart* chart = m_pChartCapture;
        // Capture and pressed element are cleared before the helper is called: AfterChartHelper
        // may open what the helper asks for, and mouse events arriving meanwhile must not find the
        // old press.
        m_pChartCapture = nullptr;
        m_hit.Reset();
        if (OnCanvas(chart) && chart->m_pHelper) {
            // Qt leaves the released button out of buttons(), so the helper does not see the left
            // button flag on this call.
            chart->m_pHelper->OnMouseUp(ChartPoint(*chart, p), HelperFlags(event->buttons(), event->modifiers()));
            AfterChartHelper(*chart);
        }
        // A captured press is used up here even if its chart has gone; the canvas's own release
        // handling does not run for it.
        return;
    }
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(p, event->modifiers());
    else if (event->button() == Qt::RightButton)
        OnRButtonUp(p);
    else
        QWidget::mouseReleaseEvent(event);
}

// Qt sends press, release, double click, release: the second press arrives here and not in
// mousePressEvent, while its release takes the usual way through mouseReleaseEvent.
void CbvxlinkView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    // A chart's helper is asked first; only when it declines does the double click go on to open
    // properties.
    if (CChart* chart = HelperChartAt(p)) {
        if (chart->m_pHelper->OnDoubleClick(ChartPoint(*chart, p), HelperFlags(event->buttons(), event->modifiers()))) {
            AfterChartHelper(*chart);
            return;
        }
    }
    OnLButtonDblClk(p);
}

void CbvxlinkView::wheelEvent(QWheelEvent* event)
{
    const QPoint p = event->position().toPoint();
    CChart* chart = HelperChartAt(p);
    if (chart && chart->m_pHelper->OnWheel(ChartPoint(*chart, p), event->angleDelta().y(),
                                           HelperFlags(event->buttons(), event->modifiers()))) {
        AfterChartHelper(*chart);
        event->accept();
        return;
    }
    // A wheel turn no helper takes goes to QWidget, whose default ignores the event so that the
    // parent widget can have it.
    QWidget::wheelEvent(event);
}

void CbvxlinkView::leaveEvent(QEvent* event)
{
    // The helper is told that the pointer has left, but only if its chart still exists; the hover
    // pointer is cleared in either case.
    if (m_pChartHover && OnCanvas(m_pChartHover) && m_pChartHover->m_pHelper) {
        m_pChartHover->m_pHelper->OnMouseLeave();
        AfterChartHelper(*m_pChartHover);
    }
    m_pChartHover = nullptr;
    QWidget::leaveEvent(event);
}

// Finds the chart under the pointer that has a helper, or null. Corner handles and other elements
// do not count, since only HIT_CHART is accepted.
CChart* CbvxlinkView::HelperChartAt(const QPoint& p)
{
    if (!m_display.m_rcCanvas.PtInRect(p.x(), p.y()))
        return nullptr;
    // A record of its own keeps this test from overwriting m_hit, which holds the element pressed
    // while a drag is under way.
    HitRecord probe;
    probe.m_nType = CDisplay::HIT_NONE;
    const int type = m_display.HitTest(p.x() - m_display.m_rcCanvas.left - m_display.m_ptScroll.x,
                                       p.y() - m_display.m_rcCanvas.top - m_display.m_ptScroll.y, &probe);
    auto* chart = type == CDisplay::HIT_CHART ? static_cast<CChart*>(probe.m_pObject) : nullptr;
    return chart && chart->m_pHelper ? chart : nullptr;
}

// Turns a view point into a chart point. With the canvas at left 10, a scroll of -30 and a chart
// at left 50, a pointer x of 100 becomes 90 on the canvas, 120 in the model and 70 in the chart.
QPoint CbvxlinkView::ChartPoint(const CChart& chart, const QPoint& p) const
{
    // the helper works in the chart's own coordinates, as the hit test places charts
    return QPoint(p.x() - m_display.m_rcCanvas.left - m_display.m_ptScroll.x - chart.m_rcChart.left,
                  p.y() - m_display.m_rcCanvas.top - m_display.m_ptScroll.y - chart.m_rcChart.top);
}

// Compares addresses and never looks into the chart passed, so a pointer to a deleted chart may be
// handed in. It answers false for null and without a system.
bool CbvxlinkView::OnCanvas(const CChart* chart) const
{
    // a captured or hovered chart may have been deleted since (a key, a companion command)
    const CSystem* system = m_pMainFrame->Core().m_pSystem;
    if (!system || !chart)
        return false;
    for (const CChart* c : system->m_listCharts.Items<CChart>())
        if (c == chart)
            return true;
    return false;
}

// Common end of the helper calls. Opening a request can delete the chart, so a caller that still
// needs it afterwards has to ask OnCanvas again.
void CbvxlinkView::AfterChartHelper(CChart& chart)
{
    chart.MarkChanged();
    if (chart.m_pHelper) {
        // Zero means that the helper asks for nothing.
        if (const int request = chart.m_pHelper->TakeRequest()) {
            OpenChartRequest(chart, request);
            if (!OnCanvas(&chart))
                return;
        }
    }
    RedrawAll();
}

void CbvxlinkView::HoverChartHelper(const QPoint& p, unsigned flags)
{
    CChart* chart = HelperChartAt(p);
    // The chart left behind hears of it before the new one gets its first move.
    if (m_pChartHover && m_pChartHover != chart && OnCanvas(m_pChartHover) && m_pChartHover->m_pHelper) {
        CChart* left = m_pChartHover;
        // Cleared before the calls below, since AfterChartHelper can open a request and new mouse
        // events must not tell the same helper twice that it was left.
        m_pChartHover = nullptr;
        left->m_pHelper->OnMouseLeave();
        AfterChartHelper(*left);
    }
    // Remembered even if the helper has no use for the move, so that it is told later when the
    // pointer leaves.
    m_pChartHover = chart;
    if (chart && chart->m_pHelper->OnMouseMove(ChartPoint(*chart, p), flags))
        AfterChartHelper(*chart);
}

// False means only that the helper has no entries here, and OnRButtonUp then shows the chart's
// usual menu. A menu closed without a choice still returns true, so no second menu follows.
bool CbvxlinkView::ChartHelperMenu(CChart& chart, const QPoint& p)
{
    // Worked out before the menu opens: the command applies to the point that was clicked, not to
    // where the entry was picked.
    const QPoint at = ChartPoint(chart, p);
    const std::vector<ChartMenuItem> items = chart.m_pHelper->ContextMenuAt(at);
    if (items.empty())
        return false;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("ChartHelperMenu"));
    for (const ChartMenuItem& item : items) {
        if (item.separator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(item.text);
        action->setData(item.id);
        action->setEnabled(item.enabled);
        action->setCheckable(item.checkable);
        action->setChecked(item.checked);
    }
    // the entry that triggered, also by a shortcut or a test, not only exec's answer
    std::optional<int> chosen;
    connect(&menu, &QMenu::triggered, this, [&chosen](QAction* action) { chosen = action->data().toInt(); });
    menu.exec(mapToGlobal(p));
    // An optional lets any id count as a choice, 0 included. The chart and its helper are checked
    // again because either may have gone while the menu was open.
    if (chosen && OnCanvas(&chart) && chart.m_pHelper) {
        chart.m_pHelper->OnMenuCommand(*chosen, at);
        AfterChartHelper(chart);
    }
    return true;
}

// The press is offered in a fixed order: the overlay's buttons, the tab strip, then whatever the
// display's hit test finds. On a chart the helper comes before selection. The first taker ends the
// search, so moving a step changes which one wins where they overlap.
void CbvxlinkView::OnLButtonDown(const QPoint& p, Qt::KeyboardModifiers keys)
{
    // OnLeftDrag measures from this point whether a source panel has been dragged far enough to
    // move.
    m_ptButtonDown = p;
    m_bMoving = false;
    m_bMoved = false;
    const bool shift = keys & Qt::ShiftModifier;
    if (m_overlay.m_bShown) {
        HitRecord overlayHit;
        // -2 starts the demo mode, 1 and -1 start the system; any other answer lets the press fall
        // through to the canvas below.
        const int button = m_overlay.HitTest(p.x(), p.y(), overlayHit);
        if (button == -2) {
            m_runControl.OnDemoMode();
            return;
        }
        if (button == 1 || button == -1) {
            m_runControl.OnStartSim();
            RedrawAll();
            return;
        }
    }
    CMainFrameCore& core = m_pMainFrame->Core();
    if (m_display.m_rcCanvas.PtInRect(p.x(), p.y())) {
        CDisplayTabMgr& tabs = core.m_displayTabMgr;
        HitRecord tabHit;
        // The strip is tested in canvas coordinates without the scroll offset, as it does not
        // scroll with the elements.
        const int strip = tabs.HitTest(p.x() - m_display.m_rcCanvas.left, p.y() - m_display.m_rcCanvas.top, tabHit);
        if (strip == CDisplayTabMgr::HIT_TAB) {
            auto* tab = static_cast<CDisplayTab*>(tabHit.m_pObject);
            // A click on the current tab skips the activation and only redraws.
            if (tab && tab->id != tabs.m_nCurrentTabId)
                ActivateTab(tab);
            RedrawAll();
            return;
        }
        if (tabHit.m_nType == CDisplayTabMgr::HIT_NEWTAB) {
            // The number comes from the tabs present: with two tabs the new one is called "New
            // View 3".
            const QString name = QStringLiteral("New View %1").arg(tabs.m_tabs.GetCount() + 1);
            // If no tab could be added, the document is not marked as modified and the tree is
            // left alone.
            if (CDisplayTab* tab = tabs.AddTab(0, name, m_display.m_crBackground)) {
                ActivateTab(tab);
                m_pMainFrame->SetDocumentModified();
                core.Hooks().RefreshTree();
            }
            RedrawAll();
            return;
        }
    }
    CSystem* system = core.m_pSystem;
    // The result stays in m_hit, from where the moves and the release learn what was pressed. A
    // type of 0 ends the press at once, while HIT_NONE, the empty canvas, goes on to start a
    // rubber band.
    const int type = m_display.HitTestClick(Flags(keys), p.x(), p.y(), m_hit);
    if (type == 0 || !system) {
        RedrawAll();
        return;
    }
    ShowRibbonContext(type);
    void* object = m_hit.m_pObject;
    if (type == CDisplay::HIT_NONE) {
        system->DeselectAll();
        const POINT start = canvas::SnapToGrid(m_display.m_rcCanvas, p.x(), p.y());
        m_hit.m_bRubberBand = true;
        // Start and end are equal, so the band begins without any area; OnLeftDrag moves only its
        // end.
        m_hit.m_ptDragStart = start;
        m_hit.m_ptDragEnd = start;
    } else if (object && type == CDisplay::HIT_OUTPUT_WINDOW && LiveRuns()
               && IsLiveKind(static_cast<COutputWindow*>(object)->m_nKind)) {
        PressLiveWindow(static_cast<COutputWindow*>(object), p, false);
    } else if (object && (type == CDisplay::HIT_SOURCE_PANEL || type == CDisplay::HIT_TARGET_PANEL)) {
        const bool source = type == CDisplay::HIT_SOURCE_PANEL;
        const qint32 id = static_cast<CNode*>(object)->id;
        if (source) {
            core.SelectSource(id, !shift);
            // The cast gives null for a source that is missing or not a UDP one, and then no log
            // button is looked for.
            auto* udp = dynamic_cast<CUDPSource*>(static_cast<CDataSourceVL*>(object)->Source());
            // Panels lie at canvas points, so the scroll offset is not taken off here.
            const QPoint at(p.x() - m_display.m_rcCanvas.left, p.y() - m_display.m_rcCanvas.top);
            if (udp && udp->HitTestLogButton(at))
                udp->m_bLogRows = !udp->m_bLogRows;
        } else {
            core.SelectTarget(id, !shift);
        }
        core.Hooks().RefreshTree();
    } else if (object) {
        // a chart's helper may take the press (a corner button, a control of its own)
        auto* chart = static_cast<CChart*>(object);
        // The cast above holds only for HIT_CHART, which is why the type is tested before the
        // pointer is used. Once the helper takes the press, the capture sends it the moves and the
        // release, and the chart is neither selected nor dragged.
        if (type == CDisplay::HIT_CHART && PressChartHelper(chart, p, HelperFlags(Qt::LeftButton, keys))) {
            m_pChartCapture = chart;
            AfterChartHelper(*chart);
            return;
        }
        SelectOnPress(type, object, shift);
    }
    RedrawAll();
}

// True when the helper took the press; false, also without a helper, lets OnLButtonDown select the
// chart.
bool CbvxlinkView::PressChartHelper(CChart* chart, const QPoint& p, unsigned flags)
{
    if (!chart->m_pHelper)
        return false;
    // the helper works in the chart's own coordinates, as the hit test places charts
    const QPoint at(p.x() - m_display.m_rcCanvas.left - m_display.m_ptScroll.x - chart->m_rcChart.left,
                    p.y() - m_display.m_rcCanvas.top - m_display.m_ptScroll.y - chart->m_rcChart.top);
    return chart->m_pHelper->OnMouseDown(at, flags);
}

// A press on an unselected element without Shift starts a new selection. On a selected one without
// Shift the selection stays, so that several elements can be dragged together. The caller has
// checked that a system and an object exist.
void CbvxlinkView::SelectOnPress(int type, void* object, bool shift)
{
    CSystem& system = *m_pMainFrame->Core().m_pSystem;
    if (IsGraphicHit(type)) {
        auto* g = static_cast<CGraphic*>(object);
        const bool clear = !g->m_bSelected && !shift;
        if (clear)
            system.DeselectAll();
        system.m_graphicMgr.Select(g, true, clear, !g->m_bLocked);
        // Taken once at the press, so that the bottom-right handle keeps the ratio the graphic had
        // before the drag instead of one that drifts with each rounded step.
        m_dStartRatio = AspectRatio(*g);
        SyncGraphicRibbon();
    } else if (IsChartHit(type)) {
        auto* chart = static_cast<CChart*>(object);
        if (!shift && !chart->m_bSelected)
            system.DeselectAll();
        // Shift on a selected chart leaves it selected; only input and output windows are taken
        // out of the selection that way.
        system.SelectChart(chart, true, false);
        SyncChartRibbon();
    } else if (type == CDisplay::HIT_INPUT_WINDOW) {
        auto* w = static_cast<CUDPGauge*>(object);
        if (!w->m_bSelected && !shift) {
            system.DeselectAll();
            system.SelectConnectionGroup(w);
            system.SelectInputWindow(w, true, true);
        } else if (!w->m_bSelected) {
            // This branch is reached with Shift held, as the one before took the other case: the
            // window joins the selection.
            system.SelectInputWindow(w, true, false);
        } else if (shift) {
            system.SelectInputWindow(w, false, false);
        }
        SyncInputWindowRibbon();
    } else if (type == CDisplay::HIT_OUTPUT_WINDOW) {
        auto* w = static_cast<COutputWindow*>(object);
        if (!w->m_bSelected && !shift) {
            system.DeselectAll();
            system.SelectOutputWindow(w, true, true);
        } else if (!w->m_bSelected) {
            system.SelectOutputWindow(w, true, false);
        } else if (shift) {
            system.SelectOutputWindow(w, false, false);
        }
        SyncOutputWindowRibbon();
    }
}

// Returns whether the window wants a redraw. The double click handler takes that as a sign that
// the window used the press, and shows its hint otherwise.
bool CbvxlinkView::PressLiveWindow(COutputWindow* window, const QPoint& p, bool doubleClick)
{
    CSystem* system = m_pMainFrame->Core().m_pSystem;
    // the windows lie at model points: the canvas point less the scroll offset
    const qint32 x = p.x() - m_display.m_rcCanvas.left - m_display.m_ptScroll.x;
    const qint32 y = p.y() - m_display.m_rcCanvas.top - m_display.m_ptScroll.y;
    const LiveAction action = doubleClick ? window->LiveDoubleClick(x, y) : window->LiveButtonDown(system, x, y);
    if (action.clearSelections && system)
        system->DeselectAll();
    if (action.redraw)
        RenderAndPresent();
    SyncOutputWindowRibbon();
    return action.redraw;
}

void CbvxlinkView::ShowLiveDoubleClickHint()
{
    ShowLiveHint(QString::fromLatin1(kLiveDoubleClickHint));
}

void CbvxlinkView::OnLeftDrag(const QPoint& p, Qt::KeyboardModifiers keys)
{
    CSystem* system = m_pMainFrame->Core().m_pSystem;
    // Snapping the pointer makes the elements move in grid steps.
    const POINT grid = canvas::SnapToGrid(m_display.m_rcCanvas, p.x(), p.y());
    if (m_hit.m_bRubberBand) {
        m_hit.m_ptDragEnd = grid;
        m_display.Present();
        return;
    }
    const int type = m_hit.m_nPrevType;
    void* object = m_hit.m_pPrevObject;
    // Locked controls stop the dragging of elements and panels alike; the rubber band, handled
    // above, still works.
    if (!system || !object || system->m_bLockControls)
        return;
    if (type == CDisplay::HIT_GRAPHIC || type == CDisplay::HIT_CHART || type == CDisplay::HIT_INPUT_WINDOW
        || type == CDisplay::HIT_OUTPUT_WINDOW) {
        // The first move after the press only arms the drag, so a click with a slight tremor
        // leaves the element in place. Corner handles and panels do not pass through this.
        if (!m_bMoving) {
            m_bMoving = true;
            return;
        }
    }
    const POINT scroll = m_display.m_ptScroll;
    // model point of the pointer, and the top-left the grabbed object goes to
    const POINT at{grid.x - scroll.x, grid.y - scroll.y};
    // The grab offset keeps the element from jumping to the pointer. With the grid point at 120, a
    // scroll of -30 and a grab offset of 12, the model point is 150 and the left edge goes to 138.
    const POINT to{at.x - m_hit.m_ptGrabOffset.x, at.y - m_hit.m_ptGrabOffset.y};
    // The flag is set but never cleared here: an element dragged away and back again still counts
    // as moved.
    const auto moved = [this](POINT delta) { m_bMoved = m_bMoved || delta.x != 0 || delta.y != 0; };

    if (type == CDisplay::HIT_GRAPHIC) {
        if (!static_cast<CGraphic*>(object)->m_bLocked) {
            moved(canvas::MoveDragged(*system, object, type, to));
            SyncGraphicRibbon();
        }
    } else if (type >= kChartHandleFirst && type <= kChartHandleFirst + 3) {
        auto* chart = static_cast<CChart*>(object);
        const int corner = type - kChartHandleFirst;
        const POINT held = HeldChartCorner(chart->m_rcChart, corner, at);
        // A corner that would not fit leaves the chart as it is, and the drag goes on with the
        // next move.
        if (canvas::ChartCornerFits(chart->m_rcChart, corner, held.x, held.y)) {
            const RECT before = chart->m_rcChart;
            chart->SetCorner(corner, held.x, held.y);
            // A corner drag has no offset to report, so 1 stands for a changed frame and 0 for an
            // unchanged one.
            moved(POINT{chart->m_rcChart == before ? 0 : 1, 0});
        }
    } else if (type == CDisplay::HIT_CHART) {
        if (!(static_cast<CChart*>(object)->m_nFlags & kChartPinned))
            moved(canvas::MoveDragged(*system, object, type, to));
    } else if (type == CDisplay::HIT_INPUT_WINDOW) {
        auto* w = static_cast<CUDPGauge*>(object);
        // The old position is kept because MoveWithGroup tells only whether it moved the group,
        // not how far.
        const POINT from{w->m_rcWindow.left, w->m_rcWindow.top};
        bool withGroup = false;
        // A value window with snap links takes its group along. Shift cuts the links first and
        // moves the window by itself, which is also what happens when MoveWithGroup returns false.
        if (w->m_nKind == INPUTWIN_VALUE && w->HasSnapLinks()) {
            if (keys & Qt::ShiftModifier)
                system->UnsnapWindow(w);
            else
                withGroup = canvas::MoveWithGroup(w, to);
        }
        if (!withGroup)
            canvas::MoveDragged(*system, w, type, to);
        moved(POINT{w->m_rcWindow.left - from.x, w->m_rcWindow.top - from.y});
        auto* only = system->m_listSelectedInputWindows.FirstAs<CUDPGauge>();
        // Snapping is tried only for a value window that is the single input window selected.
        if (system->m_bWindowSnapping && system->m_listSelectedInputWindows.GetCount() == 1 && only
            && only->m_nKind == INPUTWIN_VALUE) {
            const auto beep = [this] { m_pMainFrame->Beep(200, 20); };
            if (canvas::SnapValueWindow(*system, only, canvas::kSnapDistance, beep)) {
                m_bMoved = true;
                system->DeselectAll();
                // The snap ends the drag: without a pressed element, the next moves cannot pull
                // the window away from where it has just snapped.
                m_hit.Reset();
            }
        }
    } else if (type == CDisplay::HIT_OUTPUT_WINDOW) {
        auto* w = static_cast<COutputWindow*>(object);
        // While live no output window is moved. A slider follows the pointer, the others ignore
        // the drag, and the return skips the general redraw.
        if (LiveRuns()) {
            if (w->m_nKind == OUTPUTWIN_SLIDER) {
                const LiveAction action = w->LiveMouseMove(at.x, at.y);
                if (action.redraw)
                    RenderAndPresent();
            }
            return;
        }
        moved(canvas::MoveDragged(*system, object, type, to));
    } else if (type == CDisplay::HIT_SOURCE_PANEL || type == CDisplay::HIT_TARGET_PANEL) {
        // panels lie at canvas points, their grab offset too
        const POINT panel{grid.x - m_hit.m_ptGrabOffset.x, grid.y - m_hit.m_ptGrabOffset.y};
        if (type == CDisplay::HIT_SOURCE_PANEL) {
            // A source panel stays until the pointer is at least 5 pixels from the press point in
            // x or y, so a plain click does not shift it.
            if (std::abs(p.x() - m_ptButtonDown.x()) <= 4 && std::abs(p.y() - m_ptButtonDown.y()) < 5)
                return;
            if (CDataSourceBase* source = static_cast<CDataSourceVL*>(object)->Source()) {
                source->MovePanel(panel.x, panel.y);
                m_bMoved = true;
            }
        } else if (CDataTargetBase* target = static_cast<CDataTargetVL*>(object)->Target()) {
            // A target panel near the left edge sticks to it: an x of 19 becomes 0, an x of 20
            // stays 20.
            target->m_rcPanel.MoveTo(panel.x < 20 ? 0 : panel.x, panel.y);
            m_bMoved = true;
        }
    } else if (type >= kHandleFirst && type <= kHandleFirst + 3) {
        auto* g = static_cast<CGraphic*>(object);
        if (g->m_bLocked)
            return;
        const RECT before = g->m_rect;
        const int corner = type - kHandleFirst;
        // Only the bottom-right handle works with the ratio noted at the press and with Shift; the
        // other three place their corner directly.
        if (corner == 2)
            canvas::DragGraphicCorner(*g, at.x, at.y, keys & Qt::ShiftModifier, m_dStartRatio);
        else
            g->SetCorner(corner, at.x, at.y);
        // The handles are brought up to date with the new frame before the redraw.
        g->UpdateHandles();
        moved(POINT{g->m_rect == before ? 0 : 1, 0});
        SyncGraphicRibbon();
    } else {
        return;
    }
    RedrawAll();
}

// What a right drag does depends on where it began: on the empty canvas it scrolls, on a graphic
// it draws a connector line, elsewhere it does nothing.
void CbvxlinkView::OnRightDrag(const QPoint& p)
{
    CMainFrameCore& core = m_pMainFrame->Core();
    CSystem* system = core.m_pSystem;
    if (!system)
        return;
    const POINT canvasPoint{p.x() - m_display.m_rcCanvas.left, p.y() - m_display.m_rcCanvas.top};
    if (m_hit.m_bDragLine) {
        void* hoverObject = m_hit.m_pHoverObject;
        const int hoverType = m_hit.m_nHoverType;
        m_display.HitTestMove(p.x(), p.y());
        if (m_hit.m_pObject != hoverObject && m_hit.m_nType != hoverType) {
            m_hit.SetHover(m_hit.m_nType, m_hit.m_pObject);
            RenderBuffers();
        }
        if (m_hit.m_nDragKind == CGraphic::kComponentType) {
            // The output window under the pointer is selected to show where the line would end;
            // over anything else that selection is cleared again.
            if (m_hit.m_nType == CDisplay::HIT_OUTPUT_WINDOW)
                system->SelectOutputWindow(m_hit.ObjectAs<COutputWindow>(), true, true);
            else
                system->DeselectOutputWindows();
        }
        m_hit.SetDragPoint(canvasPoint.x, canvasPoint.y);
        m_display.Present();
        return;
    }
    if (m_hit.m_nPrevType == CDisplay::HIT_NONE) {
        m_display.ScrollBy(p.x(), p.y());
        // The current tab keeps a scroll position of its own, which has to follow the display's.
        if (CDisplayTab* tab = m_display.CurrentTab())
            tab->m_extraData.m_ptScroll = m_display.m_ptScroll;
        m_display.RenderBackground();
        RedrawAll();
    } else if (m_hit.m_nPrevType == CDisplay::HIT_GRAPHIC && m_hit.m_pPrevObject) {
        // The test works on a copy, so that m_hit still names the graphic where the drag began.
        HitRecord probe = m_hit;
        m_display.HitTest(canvasPoint.x - m_display.m_ptScroll.x, canvasPoint.y - m_display.m_ptScroll.y, &probe);
        // No line starts while the pointer is over a graphic or one of its handles.
        if (IsGraphicHit(probe.m_nType))
            return;
        const RECT& r = static_cast<CGraphic*>(m_hit.m_pPrevObject)->m_rect;
        // The line is drawn in canvas coordinates, so the scroll is added to the model centre:
        // edges at 100 and 200 with a scroll of -30 give 120.
        const POINT centre{(r.left + r.right) / 2 + m_display.m_ptScroll.x, (r.top + r.bottom) / 2 + m_display.m_ptScroll.y};
        m_hit.m_bDragLine = true;
        m_hit.m_nDragKind = CGraphic::kComponentType;
        m_hit.m_ptDragStart = centre;
        m_hit.m_ptDragEnd = centre;
        RedrawAll();
    }
}

// Ends what OnLButtonDown began: a live press, a rubber band, a click on the empty canvas or a
// drag. Whichever it was, m_hit is reset at the end, so the next press starts afresh.
void CbvxlinkView::OnLButtonUp(const QPoint& p, Qt::KeyboardModifiers keys)
{
    Q_UNUSED(p);
    m_bMoving = false;
    CMainFrameCore& core = m_pMainFrame->Core();
    CSystem* system = core.m_pSystem;
    bool logMove = false;
    if (m_hit.m_nType == CDisplay::HIT_OUTPUT_WINDOW && m_hit.m_pObject && LiveRuns()) {
        auto* w = m_hit.ObjectAs<COutputWindow>();
        // A four-way pad gets the release even when it does not report itself as pressed.
        if (w->IsPressed() || w->m_nKind == OUTPUTWIN_FOURWAY)
            w->LiveButtonUp();
    } else if (m_hit.m_bRubberBand && system) {
        RECT band;
        m_hit.GetDragRect(band);
        const POINT scroll = m_display.m_ptScroll;
        // With Ctrl but not Shift, a band that overlaps a graphic also brings up the graphics'
        // ribbon category. The selection below is made the same way with or without the keys.
        if ((keys & Qt::ControlModifier) && !(keys & Qt::ShiftModifier)) {
            for (const CGraphic* g : system->m_graphicMgr.m_graphics.Items<CGraphic>()) {
                // The band is still in canvas coordinates here, so a copy of the graphic's frame
                // is shifted to match. Frames that merely touch the band's edge do not count.
                RECT shown = g->m_rect;
                shown.Offset(scroll.x, scroll.y);
                if (shown.left < band.right && band.left < shown.right && shown.top < band.bottom
                    && band.top < shown.bottom) {
                    ShowRibbonContext(CDisplay::HIT_GRAPHIC);
                    break;
                }
            }
        }
        system->DeselectAll();
        // From here on the band is in model coordinates: a canvas x of 90 with a scroll of -30
        // becomes 120.
        band.Offset(-scroll.x, -scroll.y);
        system->SelectInRect(band, m_display.CurrentTabId());
        SyncOutputWindowRibbon();
        SyncInputWindowRibbon();
        SyncChartRibbon();
        core.Hooks().RefreshTree();
    } else if (m_hit.m_nType == CDisplay::HIT_NONE && system) {
        system->DeselectAll();
    } else {
        // a click without movement is no move
        logMove = m_bMoved;
    }
    m_bMoved = false;
    m_hit.Reset();
    RedrawAll();
    // Written from the copy, since m_bMoved has been cleared by now.
    if (logMove)
        LogDesignAction(QStringLiteral("Moved Objects"));
}

void CbvxlinkView::OnLButtonDblClk(const QPoint& p)
{
    CMainFrameCore& core = m_pMainFrame->Core();
    if (m_display.m_rcCanvas.PtInRect(p.x(), p.y())) {
        HitRecord tabHit;
        if (core.m_displayTabMgr.HitTest(p.x() - m_display.m_rcCanvas.left, p.y() - m_display.m_rcCanvas.top, tabHit)
            == CDisplayTabMgr::HIT_TAB) {
            // the first click made the tab current: its "View Properties..." command
            m_pMainFrame->Commands().Execute(33227);
            RedrawAll();
            return;
        }
    }
    // The flags are 0, so Shift makes no difference to a double click on an element.
    const int type = m_display.HitTestClick(0, p.x(), p.y(), m_hit);
    void* object = m_hit.m_pObject;
    if (!object || type <= 0)
        return;
    // while live a double click opens what stays safe to edit (charts, most input
    // windows), presses what is pressed; whatever else it would open says so
    switch (type) {
    case CDisplay::HIT_INPUT_WINDOW:
        // a data log keeps its file open while live: its dialog would close it
        if (LiveRuns() && static_cast<CUDPGauge*>(object)->m_nKind == INPUTWIN_DATALOG)
            ShowLiveDoubleClickHint();
        else
            DoProperties(type);
        break;
    case CDisplay::HIT_GRAPHIC:
    case CDisplay::HIT_CHART: DoProperties(type); break;
    case CDisplay::HIT_OUTPUT_WINDOW:
        // While live the double click works as another press; the hint appears only when the
        // window made no use of it.
        if (!LiveRuns())
            DoProperties(type);
        else if (!PressLiveWindow(static_cast<COutputWindow*>(object), p, true))
            ShowLiveDoubleClickHint();
        break;
    case CDisplay::HIT_PROCESSING_COMPONENT: {
        auto* component = static_cast<CBVComponent*>(object);
        if (core.m_pSystem)
            core.m_pSystem->SelectComponent(component, true, true);
        props::FinishProperties(core, EditProcessingComponent(this, core, *component));
        break;
    }
    case CDisplay::HIT_SOURCE_PANEL:
        // The command takes no argument, so the source has to be selected before it runs.
        core.SelectSource(static_cast<CNode*>(object)->id, true);
        m_pMainFrame->Commands().Execute(CMainFrame::ID_CHECK_RBN_SHOWSRCAVTIVITY);
        break;
    case CDisplay::HIT_TARGET_PANEL: {
        // the panel clicked opens or closes, also a serial target's, which the target
        // pane (UDP targets only) never shows
        auto* entry = static_cast<CDataTargetVL*>(object);
        core.SelectTarget(entry->id, true);
        // If the pane shows this target, the command is run instead of switching the entry behind
        // it; any other target is switched directly.
        if (core.ShownTarget() == entry) {
            m_pMainFrame->Commands().Execute(CMainFrame::ID_CHECK_SHOWACTIVITY_UDPT);
        } else {
            entry->SetShowActivity(!entry->GetShowActivity());
            RenderAndPresent();
        }
        break;
    }
    default: break;
    }
    RedrawAll();
}

void CbvxlinkView::OnRButtonDown(const QPoint& p, Qt::KeyboardModifiers keys)
{
    // OnRButtonUp compares the release with this point to tell a click from a scroll.
    m_ptButtonDown = p;
    m_display.HitTestRButtonDown(Flags(keys), p.x(), p.y(), m_hit);
    RedrawAll();
}

// Selects what lies under the pointer and then picks its menu; menu stays 0 when there is none to
// show.
void CbvxlinkView::OnRButtonUp(const QPoint& p)
{
    CMainFrameCore& core = m_pMainFrame->Core();
    CSystem* system = core.m_pSystem;
    int menu = 0;
    if (m_display.m_rcCanvas.PtInRect(p.x(), p.y())) {
        HitRecord tabHit;
        const int strip = core.m_displayTabMgr.HitTest(p.x() - m_display.m_rcCanvas.left,
                                                       p.y() - m_display.m_rcCanvas.top, tabHit);
        // The button that adds a tab has no menu of its own.
        if (tabHit.m_nType == CDisplayTabMgr::HIT_NEWTAB)
            return;
        if (strip == CDisplayTabMgr::HIT_TAB) {
            // the menu's commands act on this tab, not on the current one
            m_pMenuTab = static_cast<CDisplayTab*>(tabHit.m_pObject);
            ShowContextMenu(442, mapToGlobal(p));
            // ShowContextMenu returns after the menu has closed, so the pointer is needed no
            // longer and must not outlive its tab.
            m_pMenuTab = nullptr;
            return;
        }
    }
    const int type = m_display.HitTestRButtonUp(0, p.x(), p.y(), m_hit);
    void* object = m_hit.m_pObject;
    if (system && object && IsGraphicHit(type)) {
        auto* g = static_cast<CGraphic*>(object);
        system->m_graphicMgr.Select(g, true, true, !g->m_bLocked);
        menu = 388;
    } else if (system && object && type == CDisplay::HIT_CHART) {
        auto* chart = static_cast<CChart*>(object);
        system->SelectChart(chart, true, false);
        system->DeselectInputWindows();
        SyncChartRibbon();
        // a helper's own menu (a map's paths) takes the place of the chart's
        if (chart->m_pHelper) {
            // Redrawn before the menu opens, as the menu holds this method until it closes and the
            // new selection should already be visible.
            RedrawAll();
            if (ChartHelperMenu(*chart, p))
                return;
        }
        menu = 474;
    } else if (system && object && type == CDisplay::HIT_INPUT_WINDOW) {
        system->SelectInputWindow(static_cast<CUDPGauge*>(object), true, false);
        system->DeselectOutputWindows();
        menu = 319;
    } else if (system && object && type == CDisplay::HIT_OUTPUT_WINDOW) {
        system->SelectOutputWindow(static_cast<COutputWindow*>(object), true, false);
        system->DeselectInputWindows();
        menu = 472;
    } else if (type == CDisplay::HIT_NONE) {
        // Up to 4 pixels of travel in each direction still count as a click and open the canvas
        // menu; with 5 or more the right button has scrolled, and no menu follows.
        if (std::abs(p.x() - m_ptButtonDown.x()) <= 4 && std::abs(p.y() - m_ptButtonDown.y()) <= 4)
            menu = 449;
    }
    RedrawAll();
    if (menu)
        ShowContextMenu(menu, mapToGlobal(p));
}
