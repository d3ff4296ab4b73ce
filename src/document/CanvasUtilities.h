#pragma once
// Small operations of the design canvas that the ribbon and the menus share:
// arranging the source and target panels, moving the selection to a tab, and
// the selection tests of the ribbon's update rules.

#include <QtGlobal>

class CMainFrameCore;
class CNode;
class CNodeList;
class CSystem;

namespace canvas {

constexpr int kArrangeTop = 32;
constexpr int kArrangePitch = 48;
constexpr int kSourcePanelLeft = 4;
constexpr int kTargetPanelInset = 360;

// Every UDP, serial and CSV source's panel at x 4, from y 32 down, 48 apart, in
// registry order, keeping its size. Returns how many were placed.
int ArrangeSourcePanels(CMainFrameCore& frame);
// Every UDP and serial target's panel at x (canvas width - 360), likewise.
int ArrangeTargetPanels(CMainFrameCore& frame, int canvasWidth);
// Every selected chart, input window and output window goes to the tab; selected
// graphics stay where they are. Returns how many moved.
int MoveSelectionToTab(CSystem& system, qint32 tabId);

// The ribbon's tests over the selected input windows.
bool SelectionHasCircularGauge(const CSystem& system);
bool SelectionHasTextValue(const CSystem& system);
bool SelectionHasValueOrRanged(const CSystem& system);

} // namespace canvas

// Puts the object at the head of the list (drawn first, so behind the others) when
// the list holds it; false otherwise. The "Send To Back" command.
bool MoveToHead(CNodeList& list, CNode* object);
