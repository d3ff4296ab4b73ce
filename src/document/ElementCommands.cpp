/*
 * Carries out the editing commands on the selected input windows, output windows, charts and
 * graphics. Some commands run over a whole selection, others take only its first element; the
 * return value is a count or a yes or no accordingly. Commands that ask the user do so through
 * AskYes before they change anything. Sizes typed for graphics pass through HeldSide and
 * Proportional. Where bindings or element lists change here, the model lock is often held, because
 * data threads work on the same elements.
 */
#include "document/ElementCommands.h"

#include "charts/Chart.h"
#include "display/Graphic.h"
#include "display/GraphicMgr.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "document/MainFrameCore.h"
#include "links/COMTarget.h"
#include "links/DataSender.h"
#include "links/UDPTarget.h"
#include "model/ModelLock.h"
#include "model/ScalePreset.h"
#include "model/UDPSourceSensorItem.h"
#include "model/UDPTargetCommand.h"
#include "model/Subscriber.h"
#include "model/System.h"
#include "platform/Logging.h"
#include "platform/UiServices.h"
#include "visuals/ChartCustomGauge.h"

#include <QFontMetrics>
#include <cmath>
#include <vector>

namespace {

const QString kCaption = QStringLiteral("Varnhold Vistrel");

// No and Cancel count alike, so a caller needs to tell only "go on" from "stop".
bool AskYes(const QString& question)
{
    return vx::MessageBox(question, vx::MB_YESNOCANCEL | vx::MB_ICONQUESTION, kCaption) == vx::IDYES;
}

// A side set from a size box: no longer than any component may be (the limit a
// project is opened with), so that the edges stay inside the coordinate range and
// the project reopens as it was saved.
qint32 HeldSide(qint64 side)
{
    // The argument has 64 bits so that a large value is clamped before it is narrowed to 32.
    // Negative sides pass as well, down to minus the limit.
    return qint32(qBound(-qint64(vx::kMaxPixelSide), side, qint64(vx::kMaxPixelSide)));
}

// new = a × b / c in single precision, truncated toward zero and held like a side;
// c is never 0 here.
qint32 Proportional(qint32 a, qint32 b, qint32 c)
{
    // In float the product of two large sides cannot wrap round as a 32-bit one would. 100 × 50 /
    // 30 gives 166.67 and so 166. The bound is applied while the value is still a float, since
    // converting one outside the integer's range is undefined.
    const float side = float(a) * float(b) / float(c);
    return HeldSide(qint64(qBound(-float(vx::kMaxPixelSide), side, float(vx::kMaxPixelSide))));
}

} // namespace

// ---- Input windows ----------------------------------------------------------

int SetInputWindowFontSize(CSystem& system, int size)
{
    // The font has to be recreated before its height is measured, or the window would be fitted to
    // the old size. Only the ranged value kind changes its height: a font 20 high gives a window
    // of 32, with the top edge staying where it is.
    return ForEachSelected<CUDPGauge>(system.m_listSelectedInputWindows, [size](CUDPGauge& w) {
        w.m_nFontSize = size;
        w.CreateValueFont();
        if (w.m_nKind == INPUTWIN_RANGED_VALUE) {
            const int height = QFontMetrics(w.m_fontValue).height();
            w.m_rcWindow.bottom = w.m_rcWindow.top + height + 12;
            w.MoveTo(w.m_rcWindow.left, w.m_rcWindow.top);
        }
    });
}

bool SetInputWindowDecimals(CSystem& system, int decimals)
{
    // Checked before any window is touched, so a refused number leaves the whole selection as it
    // was. True means that the number was acceptable, even when nothing was selected.
    if (decimals < 0 || decimals > 6)
        return false;
    ForEachSelected<CUDPGauge>(system.m_listSelectedInputWindows, [decimals](CUDPGauge& w) { w.m_nDecimals = decimals; });
    return true;
}

int SetCircleFace(CSystem& system, int face)
{
    int n = 0;
    for (CUDPGauge* w : system.m_listSelectedInputWindows.Items<CUDPGauge>())
        if (w->m_nKind == INPUTWIN_CIRCULAR) {
            w->SetBackgroundImage(face);
            ++n;
        }
    return n;
}

int SetCircleBorder(CSystem& system, int border)
{
    int n = 0;
    // The border image is set only on circular windows with face style 0; others are passed over
    // and not counted.
    for (CUDPGauge* w : system.m_listSelectedInputWindows.Items<CUDPGauge>())
        if (w->m_nKind == INPUTWIN_CIRCULAR && w->m_nFaceStyle == 0) {
            w->m_nBorderImage = border;
            ++n;
        }
    return n;
}

int ApplyScalePresetToSelection(CSystem& system, const ScalePreset& preset)
{
    int n = 0;
    for (CUDPGauge* w : system.m_listSelectedInputWindows.Items<CUDPGauge>()) {
        if (w->m_nKind != INPUTWIN_CIRCULAR)
            continue;
        // Only a sweep of 180 on one side and not on the other is a clash. A preset of 270 goes
        // onto a gauge of 360, but 180 onto 270 and 360 onto 180 are refused. A refusal skips that
        // gauge alone: the rest still get the preset, so the count can be lower than the number of
        // circular gauges selected.
        if (preset.fSweep != w->m_fSweep) {
            if (preset.fSweep == 180.0f) {
                vx::MessageBox(QStringLiteral("The scale selected is designed for semi-circle gauges, and incompatible "
                                              "with the current circular gauge type. Please select a different full or "
                                              "partial scale"),
                               vx::MB_OK | vx::MB_ICONERROR);
                continue;
            }
            if (w->m_fSweep == 180.0f) {
                vx::MessageBox(QStringLiteral("The scale selected is designed for full circle gauges, and incompatible "
                                              "with the current semi-circle gauge type. Please select a semi-circle scale"),
                               vx::MB_OK | vx::MB_ICONERROR);
                continue;
            }
        }
        w->ApplyScalePreset(preset);
        ++n;
    }
    return n;
}

bool ToggleCustomGaugeIdFlag(CSystem& system, bool companion)
{
    const auto gaugeOf = [](const CChart& chart) {
        return chart.HelperAs<CChartCustomGauge>();
    };
    auto* first = system.m_listSelectedCharts.FirstAs<CChart>();
    // The lambda below that reads the flag uses the helper without a null test, so the first chart
    // must be known to have a custom gauge. The last lambda lets other charts in a mixed selection
    // be told apart.
    if (!first || !gaugeOf(*first))
        return false;
    // A pointer to the member lets the same reading and writing code serve both flags.
    bool CChartCustomGauge::*flag = companion ? &CChartCustomGauge::m_bShowCompanionBinding : &CChartCustomGauge::m_bShowSourceBinding;
    return ToggleFirstSelected<CChart>(
        system.m_listSelectedCharts, [&](const CChart& c) { return gaugeOf(c)->*flag; },
        [&](CChart& c, bool on) { gaugeOf(c)->*flag = on; }, [&](const CChart& c) { return gaugeOf(c) != nullptr; });
}

int DisconnectSensorInputs(CMainFrameCore& core)
{
    // every source kind lets go, not only UDP: a serial or CSV thread must not go
    // on feeding a window whose binding is cleared
    return ForEachSelected<CUDPGauge>(core.m_pSystem->m_listSelectedInputWindows, [&core](CUDPGauge& w) {
        core.m_dataSourceMgr.UnsubscribeConsumer(&w, SUBSCRIBER_INPUT_WINDOW);
    });
}

int DisconnectCompanionInputs(CSystem& system)
{
    // The id and the pointer are cleared under one lock, so nobody else holding it finds one
    // without the other.
    vx::ModelLocker lock(vx::ModelLock());
    return ForEachSelected<CUDPGauge>(system.m_listSelectedInputWindows, [](CUDPGauge& w) {
        w.m_nCompanionInputId = 0;
        w.m_pCompanionInput = nullptr;
    });
}

bool UnsubscribeInputWindow(CMainFrameCore& core)
{
    auto* w = core.m_pSystem->m_listSelectedInputWindows.FirstAs<CUDPGauge>();
    if (!w)
        return false;
    CDataSourceVL* entry = core.FindDataSource(w->m_nSourceId);
    if (!entry) {
        vx::MessageBox(QStringLiteral("There is no input data source to remove from the %1 Gauge.").arg(w->m_strSensorName),
                       vx::MB_OK | vx::MB_ICONINFORMATION, kCaption);
        return false;
    }
    CDataSourceBase* source = entry->Source();
    if (!source) {
        vx::MessageBox(QStringLiteral("There is no input data source to remove from this Gauge."), vx::MB_OK);
        return false;
    }
    // The sensor is looked up only to name it in the question. When the source no longer has it,
    // the binding can still be removed, with the general wording.
    const CUDPSourceSensorItem* item = source->FindSensorByExternalId(w->m_nSensorExtId);
    const QString question =
        item ? QStringLiteral("Are you sure you want to remove the [%1] sensor input from this Gauge?").arg(item->m_strName)
             : QStringLiteral("Are you sure you want to remove the input from this Gauge?");
    if (!AskYes(question))
        return false;
    core.m_dataSourceMgr.UnsubscribeConsumer(w, SUBSCRIBER_INPUT_WINDOW);
    // Reset after the window has been unsubscribed, so that the last reading does not stay behind
    // as if it were current.
    w->m_dValue = 0.0;
    core.Hooks().SetDocumentModified();
    return true;
}

int DeleteSelectedInputWindows(CMainFrameCore& core)
{
    CNodeList& selection = core.m_pSystem->m_listSelectedInputWindows;
    const int count = selection.GetCount();
    if (count == 0)
        return 0;
    const QString question = count == 1 ? QStringLiteral("Are you sure you want to delete this item?")
                                        : QStringLiteral("Are you sure you want to delete these %1 items?").arg(count);
    // Asked before the lock is taken, so the model is not held by this function while the box
    // waits for an answer.
    if (!AskYes(question))
        return 0;
    int n = 0;
    vx::ModelLocker lock(vx::ModelLock());
    // The loop takes the first window again and again instead of walking the list, because
    // deleting changes the list. It relies on a successful DeleteElement to take the window out of
    // the selection; a window that could not be deleted is removed by hand, or the loop would meet
    // it for ever. Only real deletions are counted.
    while (auto* w = selection.FirstAs<CUDPGauge>()) {
        core.m_pSystem->SetNoSource(w);
        if (core.DeleteElement(CMainFrameCore::ELEMENT_INPUT_WINDOW, w))
            ++n;
        else
            selection.Remove(w);
    }
    return n;
}

bool RemoveFromConnectionGroup(CSystem& system)
{
    auto* w = system.m_listSelectedInputWindows.FirstAs<CUDPGauge>();
    if (!w)
        return false;
    vx::ModelLocker lock(vx::ModelLock());
    system.UnsnapWindow(w);
    // The shift sets the window visibly apart from its former neighbours: one at 100, 50 goes to
    // 120, 70.
    w->MoveTo(w->m_rcWindow.left + 20, w->m_rcWindow.top + 20);
    return true;
}

int SelectConnectionGroup(CSystem& system)
{
    auto* w = system.m_listSelectedInputWindows.FirstAs<CUDPGauge>();
    if (!w)
        return 0;
    system.SelectConnectionGroup(w);
    // This is the size of the whole selection after the call, the window it started from included
    // if it is still selected.
    return system.m_listSelectedInputWindows.GetCount();
}

// ---- Output windows ---------------------------------------------------------

bool DetachOutputWindowFromTarget(CMainFrameCore& core, COutputWindow& window)
{
    // the registry's entry names the kind; the target the window points at lets go
    // too, should the entry be gone or name another one
    vx::ModelLocker lock(vx::ModelLock());
    bool bound = false;
    if (CDataTargetVL* entry = core.FindDataTarget(window.m_nTargetId))
        if (CDataTargetBase* target = entry->Target()) {
            // Worked out before the detach, which may remove the very links that are tested here.
            bound = target->m_boundWindows.Contains(&window) || window.m_pTarget == target;
            target->DetachOutputWindow(&window);
        }
    // The pointer is read afresh after the first detach. If that has cleared it, nothing is left
    // to do; if it names another target, that one lets go of the window too.
    if (CCommandTarget* target = window.m_pTarget) {
        bound = true;
        target->DetachOutputWindow(&window);
    }
    return bound;
}

bool TestSendOutputWindow(CMainFrameCore& core)
{
    // False covers both "nothing to test" and "left to the running sender"; true means that the
    // manual path was taken to its end, even if the send was refused and the reason written to the
    // output.
    auto* w = core.m_pSystem->m_listSelectedOutputWindows.FirstAs<COutputWindow>();
    if (!w || !w->m_pTarget)
        return false;
    auto* target = dynamic_cast<CDataTargetBase*>(w->m_pTarget);
    if (!target)
        return false;
    qCDebug(lcWorkspace) << "pWindow->SetFlag(true)";
    const CMyThread* sender = target->m_sender.GetThread();
    // only a sender that runs and sends takes the press with its next pass; a paused
    // one (the system paused) would keep it until the next Run
    const bool sendingSender = sender && sender->IsRunning() && target->m_bSendEnabled;
    // Every condition must hold: a thread that exists and runs, sending enabled on the target, and
    // the system's own sender running. Otherwise the press might wait with nobody to pick it up,
    // and the command is handled here.
    if (sendingSender && core.m_pSystem->SimulationSenderRuns()) {
        w->SetActive(true);
        qCDebug(lcWorkspace) << "pUDPTarget IS NOT PAUSED";
        return false;
    }
    qCDebug(lcWorkspace) << "pUDPTarget IS PAUSED or System not writing, so calling DoCommand manually...";
    // These kinds carry a pressed state, which is set before the command text is built. Other
    // kinds send their present value without it.
    if (w->m_nKind == OUTPUTWIN_BUTTON || w->m_nKind == OUTPUTWIN_IMAGEBUTTON || w->m_nKind == OUTPUTWIN_DATAMARKER) {
        w->SetActive(true);
        w->m_bPressed = true;
    }
    CUDPTargetCommand* command = w->GetCommand(0);
    if (!command)
        return false;
    {
        // The value goes in first because the text is built from the command afterwards, and one
        // lock covers both so that another holder cannot change the value in between. The block
        // ends before the send, which therefore does not run under this lock.
        vx::ModelLocker lock(vx::ModelLock());
        // a value index outside the command's slots stores nothing
        command->SetArrivedValue(w->m_nValueIndex, float(w->m_dValue));
        target->BuildCommandText(*command);
    }
    // sent now, whatever the sender's state, or the user is told why not
    QString reason;
    if (!target->SendWindowCommandNow(*w, &reason))
        vx::WriteOutput(vx::OUTPUT_DESIGN, QStringLiteral("Test Command: not sent: %1.").arg(reason));
    return true;
}

int ClearOutputWindowCommands(CMainFrameCore& core)
{
    CNodeList& selection = core.m_pSystem->m_listSelectedOutputWindows;
    if (selection.GetCount() == 0)
        return 0;
    // Declining gives -1, to be told from 0, which means that nothing was selected or that no
    // selected window was bound to a target.
    if (!AskYes(QStringLiteral("Are you sure you want to remove any commands from the selected output window(s)?")))
        return -1;
    int n = 0;
    for (COutputWindow* w : selection.Items<COutputWindow>())
        if (DetachOutputWindowFromTarget(core, *w))
            ++n;
    return n;
}

bool DeleteFirstOutputWindow(CMainFrameCore& core)
{
    auto* w = core.m_pSystem->m_listSelectedOutputWindows.FirstAs<COutputWindow>();
    if (!w || !AskYes(QStringLiteral("Are you sure you want to delete this output window?")))
        return false;
    // Looked up before the detach, while the window's target id is still in place; the entry is
    // needed afterwards to show the target again.
    CDataTargetVL* entry = core.FindDataTarget(w->m_nTargetId);
    DetachOutputWindowFromTarget(core, *w);
    if (entry)
        core.ShowTarget(entry, true);
    if (!core.DeleteElement(CMainFrameCore::ELEMENT_OUTPUT_WINDOW, w))
        return false;
    core.Hooks().RefreshTree();
    core.Hooks().SetDocumentModified();
    return true;
}

// ---- Charts -----------------------------------------------------------------

double ChartDurationMs(int item)
{
    static constexpr double spans[kChartDurationItems] = {1000, 2000, 5000, 10000, 15000, 20000, 25000, 30000, 60000};
    // Item 3 gives 10000, ten seconds; an item outside the table gives 0.0 instead of reading past
    // its end.
    return item >= 0 && item < kChartDurationItems ? spans[item] : 0.0;
}

bool SetChartDuration(CSystem& system, int item)
{
    // Refused here so that the 0.0 which ChartDurationMs gives for an unknown item never becomes a
    // chart's time span.
    if (item < 0 || item >= kChartDurationItems)
        return false;
    ForEachSelected<CChart>(system.m_listSelectedCharts, [item](CChart& c) {
        c.m_dTimeSpan = ChartDurationMs(item);
        c.Rescale();
    });
    return true;
}

bool SetChartDecimals(CSystem& system, int decimals)
{
    // Charts take up to 5 decimals, one fewer than input windows.
    if (decimals < 0 || decimals > 5)
        return false;
    ForEachSelected<CChart>(system.m_listSelectedCharts, [decimals](CChart& c) { c.m_nDecimals = decimals; });
    return true;
}

bool UnsubscribeChart(CMainFrameCore& core)
{
    auto* chart = core.m_pSystem->m_listSelectedCharts.FirstAs<CChart>();
    if (!chart)
        return false;
    // Becomes true only when the user agreed and the chart was unsubscribed. A chart without
    // traces gets a notice in place of the question.
    bool done = false;
    if (chart->m_dataTraces.GetCount() == 0) {
        vx::MessageBox(QStringLiteral("This chart does not currently subscribe to any sensor data."),
                       vx::MB_OK | vx::MB_ICONINFORMATION, kCaption);
    } else if (AskYes(QStringLiteral("Are you sure you want to unsubscribe this chart from its associated sensor data?"))) {
        // every source kind, so that no serial or CSV thread feeds the traces after
        core.m_dataSourceMgr.UnsubscribeConsumer(chart, SUBSCRIBER_CHART);
        done = true;
    }
    core.Hooks().RefreshTree();
    core.Hooks().SetDocumentModified();
    return done;
}

bool DeleteFirstChart(CMainFrameCore& core)
{
    auto* chart = core.m_pSystem->m_listSelectedCharts.FirstAs<CChart>();
    if (!chart || !AskYes(QStringLiteral("Are you sure you want to delete this chart?")))
        return false;
    {
        vx::ModelLocker lock(vx::ModelLock());
        // Every selected chart is deselected, though only the first is deleted. The selection is
        // emptied beforehand so that it cannot keep a pointer to the deleted chart; the local
        // pointer was taken earlier and does not depend on it.
        for (CChart* c : core.m_pSystem->m_listSelectedCharts.Items<CChart>())
            c->m_bSelected = false;
        core.m_pSystem->m_listSelectedCharts.RemoveAll();
        if (!core.DeleteElement(CMainFrameCore::ELEMENT_CHART, chart))
            return false;
    }
    core.Hooks().RefreshTree();
    return true;
}

// ---- Graphics ---------------------------------------------------------------

int SetGraphicsWidth(CGraphicMgr& graphics, int typed)
{
    const qint32 width = HeldSide(typed);
    const bool keep = graphics.m_bKeepAspect;
    return ForEachSelected<CGraphic>(graphics.m_selection, [width, keep](CGraphic& g) {
        RECT& r = g.m_rect;
        // Must be read before the right edge moves, as the ratio comes from the old width. With
        // the aspect kept, a graphic of 200 by 100 set to 300 becomes 150 high; left and top stay
        // in place.
        const qint32 oldWidth = r.right - r.left;
        r.right = r.left + width;
        // a graphic without width has no ratio to keep
        if (keep && oldWidth != 0)
            r.bottom = r.top + Proportional(width, r.bottom - r.top, oldWidth);
        g.UpdateHandles();
    });
}

int SetGraphicsHeight(CGraphicMgr& graphics, int typed)
{
    const qint32 height = HeldSide(typed);
    const bool keep = graphics.m_bKeepAspect;
    return ForEachSelected<CGraphic>(graphics.m_selection, [height, keep](CGraphic& g) {
        // A copy, not a reference: the new corner is worked out from the old edges, whatever
        // SetCorner then does to the graphic.
        const RECT r = g.m_rect;
        const qint32 oldHeight = r.bottom - r.top;
        const qint32 right = keep && oldHeight != 0 ? r.left + Proportional(height, r.right - r.left, oldHeight) : r.right;
        // Corner 2 is the one at the right and bottom, so the left and top edges stay. With the
        // aspect kept, 200 by 100 set to a height of 50 becomes 100 wide.
        g.SetCorner(2, right, r.top + height);
    });
}

int MoveGraphicsLeftTo(CGraphicMgr& graphics, int left)
{
    return ForEachSelected<CGraphic>(graphics.m_selection, [left](CGraphic& g) {
        // The right edge must move first, while the old left edge is still there to give the
        // distance. Edges 10 and 60 moved to 100 become 100 and 150; in the other order the
        // distance would be 0 and the width would change.
        g.m_rect.right += left - g.m_rect.left;
        g.m_rect.left = left;
        g.UpdateHandles();
    });
}

int MoveGraphicsTopTo(CGraphicMgr& graphics, int n)
{
    // The number given is counted from kGraphicYOffset, while the rectangle holds the sum. As with
    // the left edge, the far edge is moved first to keep the height.
    const int top = n + kGraphicYOffset;
    return ForEachSelected<CGraphic>(graphics.m_selection, [top](CGraphic& g) {
        g.m_rect.bottom += top - g.m_rect.top;
        g.m_rect.top = top;
        g.UpdateHandles();
    });
}

bool SetGraphicsLineWidth(CGraphicMgr& graphics, int width)
{
    if (width < 0 || width > 20)
        return false;
    // Widths from 11 to 20 are accepted but leave the graphics as they are. Width 0 is applied too
    // and switches the border off. The pen is made again after the width is stored.
    if (width <= 10)
        ForEachSelected<CGraphic>(graphics.m_selection, [width](CGraphic& g) {
            g.m_nLineWidth = width;
            g.RecreatePenAndBrush();
            g.m_bShowBorder = width != 0;
        });
    return true;
}

bool BringFirstGraphicToFront(CGraphicMgr& graphics)
{
    CNode* first = graphics.m_selection.First();
    // The front is the tail of the list. False tells the caller that the order has not changed:
    // nothing selected, already in front, or not in this list.
    if (!first || graphics.m_graphics.Last() == first || !graphics.m_graphics.Contains(first))
        return false;
    vx::ModelLocker lock(vx::ModelLock());
    return graphics.m_graphics.MoveToTail(first);
}

bool SendFirstGraphicToBack(CGraphicMgr& graphics)
{
    CNode* first = graphics.m_selection.First();
    if (!first || graphics.m_graphics.First() == first || !graphics.m_graphics.Contains(first))
        return false;
    vx::ModelLocker lock(vx::ModelLock());
    // every other graphic goes behind it in its own order
    std::vector<CNode*> others;
    // Collected first, because MoveToTail reorders the very list that is being walked.
    for (CNode* g : graphics.m_graphics.Items<CNode>())
        if (g != first)
            others.push_back(g);
    // With A, B, C, D and C selected, moving A, B and D to the tail in turn leaves C, A, B, D: C
    // is at the back and the others keep their order.
    for (CNode* g : others)
        graphics.m_graphics.MoveToTail(g);
    return true;
}

int DeleteSelectedGraphics(CMainFrameCore& core)
{
    CNodeList& selection = core.m_pSystem->m_graphicMgr.m_selection;
    const int count = selection.GetCount();
    if (count == 0)
        return 0;
    const QString question = count == 1
                                 ? QStringLiteral("You are about to delete a graphic shape. Continue?")
                                 : QStringLiteral("You are about to delete %1 graphic shapes. Continue?").arg(count);
    if (!AskYes(question))
        return 0;
    int n = 0;
    vx::ModelLocker lock(vx::ModelLock());
    // Ends only when the selection is empty, so each pass must shorten it: a deletion is relied on
    // to do so, and a graphic that stays is taken out by hand and not counted.
    while (CNode* g = selection.First())
        if (core.DeleteElement(CMainFrameCore::ELEMENT_GRAPHIC, g))
            ++n;
        else
            selection.Remove(g);
    return n;
}
