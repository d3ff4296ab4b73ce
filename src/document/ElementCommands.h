#pragma once
// What the canvas's element commands do to the selected input windows, output
// windows, charts and graphics, without any widget: the ribbon and the context
// menus (src/workspace/*Commands.cpp) read their controls and call these. Questions
// and refusals go through the user-interface services; every removal goes through
// CMainFrameCore::DeleteElement or the source registry, so that no source or target
// thread of any kind keeps a pointer to what is gone.

#include "model/NodeList.h"
#include "platform/Color.h"

#include <QString>

class CGraphicMgr;
class CMainFrameCore;
class CSystem;
class CUDPGauge;
class COutputWindow;
struct ScalePreset;

// The first-selected toggle: the new state is the opposite of the first selected
// object's; the first and every other selected object that `follows` accepts take
// it. False (nothing changed) with nothing selected.
template <typename T, typename Get, typename Set, typename Follows>
bool ToggleFirstSelected(const CNodeList& selection, Get get, Set set, Follows follows)
{
    T* first = selection.FirstAs<T>();
    if (!first)
        return false;
    const bool state = !get(*first);
    for (T* item : selection.Items<T>())
        if (item == first || follows(*item))
            set(*item, state);
    return true;
}

template <typename T, typename Get, typename Set>
bool ToggleFirstSelected(const CNodeList& selection, Get get, Set set)
{
    return ToggleFirstSelected<T>(selection, get, set, [](const T&) { return true; });
}

// The same for a bool member.
template <typename T> bool ToggleFirstSelected(const CNodeList& selection, bool T::*flag)
{
    return ToggleFirstSelected<T>(selection, [flag](const T& t) { return t.*flag; },
                                  [flag](T& t, bool on) { t.*flag = on; });
}

// The same for one bit of a flag word.
template <typename T, typename Word>
bool ToggleFirstSelectedBit(const CNodeList& selection, Word T::*word, Word bit)
{
    return ToggleFirstSelected<T>(selection, [word, bit](const T& t) { return (t.*word & bit) != 0; },
                                  [word, bit](T& t, bool on) { t.*word = on ? (t.*word | bit) : (t.*word & ~bit); });
}

// Runs fn on every selected object; returns how many.
template <typename T, typename Fn> int ForEachSelected(const CNodeList& selection, Fn fn)
{
    int n = 0;
    for (T* item : selection.Items<T>()) {
        fn(*item);
        ++n;
    }
    return n;
}

// ---- Input windows ----------------------------------------------------------
// The value font size; a ranged-value window's height follows its new font.
int SetInputWindowFontSize(CSystem& system, int size);
// Decimals 0 to 6 for every selected window; false (nothing changed) outside.
bool SetInputWindowDecimals(CSystem& system, int decimals);
// A circular window's face (every selected kind-0 window) and border (every
// selected kind-0 window of face style 0).
int SetCircleFace(CSystem& system, int face);
int SetCircleBorder(CSystem& system, int border);
// The preset on every selected circular window of the same sweep; every other one
// is told why and skipped. Returns how many took it.
int ApplyScalePresetToSelection(CSystem& system, const ScalePreset& preset);
// "Show BVX ID" (companion) or "Show Sensor ID" (sensor) on the selected custom gauge
// charts: the first's flag inverted and given to every selected one. False when the
// first selected chart is no custom gauge chart.
bool ToggleCustomGaugeIdFlag(CSystem& system, bool companion);
// Every selected window lets go of its sensor: every source kind drops its
// subscriptions to it and the binding is cleared. Returns how many windows.
int DisconnectSensorInputs(CMainFrameCore& core);
// Every selected window forgets its companion input. Returns how many.
int DisconnectCompanionInputs(CSystem& system);
// The first selected window's question and unsubscribe. True when it unsubscribed.
bool UnsubscribeInputWindow(CMainFrameCore& core);
// Every selected input window after the Delete key's question. Returns how many went.
int DeleteSelectedInputWindows(CMainFrameCore& core);
// The first selected window leaves its group and snap links and moves 20 pixels
// right and down. False without a selected window.
bool RemoveFromConnectionGroup(CSystem& system);
// The selection becomes the first selected window's connection group. Returns the
// number of input windows selected afterwards.
int SelectConnectionGroup(CSystem& system);

// ---- Output windows ---------------------------------------------------------
// The window leaves the target it is bound to, through that target's own detach
// (whatever its kind). False when it was bound to none.
bool DetachOutputWindowFromTarget(CMainFrameCore& core, COutputWindow& window);
// The test send of the first selected window: its command goes out now (a paused
// sender or no live system) or with the sender's next pass (only marked active).
// True when the canvas should be rendered and presented.
bool TestSendOutputWindow(CMainFrameCore& core);
// After the question: every selected window bound to a target is detached from it.
// Returns how many were detached; -1 when the question was not answered Yes.
int ClearOutputWindowCommands(CMainFrameCore& core);
// The first selected window after its question. True when deleted.
bool DeleteFirstOutputWindow(CMainFrameCore& core);

// ---- Charts -----------------------------------------------------------------
// Duration item 0..8 gives every selected chart its time span; false outside.
bool SetChartDuration(CSystem& system, int item);
constexpr int kChartDurationItems = 9;
double ChartDurationMs(int item);
// Scale decimals 0 to 5; false (nothing changed) outside.
bool SetChartDecimals(CSystem& system, int decimals);
// The first selected chart after its question (or the notice that it has no trace).
// True when it unsubscribed.
bool UnsubscribeChart(CMainFrameCore& core);
bool DeleteFirstChart(CMainFrameCore& core);

// ---- Graphics ---------------------------------------------------------------
// The y edit shows the top edge less this; the y command adds it back.
constexpr int kGraphicYOffset = 30;
// Every selected graphic's right edge at left + w; with the aspect flag its height
// keeps the ratio (a graphic without width keeps its height). Returns how many.
int SetGraphicsWidth(CGraphicMgr& graphics, int width);
// The bottom at top + h; with the aspect flag the width keeps the ratio (a graphic
// without height keeps its width).
int SetGraphicsHeight(CGraphicMgr& graphics, int height);
int MoveGraphicsLeftTo(CGraphicMgr& graphics, int left);
// The top edge at n + kGraphicYOffset.
int MoveGraphicsTopTo(CGraphicMgr& graphics, int n);
// 0 to 10: every selected graphic's border width (0 hides the border). 11 to 20 are
// taken but change nothing; false (nothing at all) outside 0 to 20.
bool SetGraphicsLineWidth(CGraphicMgr& graphics, int width);
// The first selected graphic to the tail (drawn last) or the head of the list.
// False when it was there already or nothing is selected.
bool BringFirstGraphicToFront(CGraphicMgr& graphics);
bool SendFirstGraphicToBack(CGraphicMgr& graphics);
// After the question ("a graphic shape" / "%d graphic shapes"): every selected
// graphic. Returns how many went.
int DeleteSelectedGraphics(CMainFrameCore& core);
