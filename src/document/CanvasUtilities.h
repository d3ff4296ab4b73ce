#pragma once
// Small operations of the design canvas that the ribbon and the menus share:
// arranging the source and target panels, moving the selection to a tab, and
// the selection tests of the ribbon's update rules.

#include "platform/Geometry.h"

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
// registry order, keeping its size; a place that a target panel covers (a narrow
// canvas) is passed over. Returns how many were placed.
int ArrangeSourcePanels(CMainFrameCore& frame);
// Every UDP and serial target's panel at x (canvas width - 360), likewise, passing
// over the places of source panels.
int ArrangeTargetPanels(CMainFrameCore& frame, int canvasWidth);

// The first place of a panel of the rectangle's size at its left edge, from its top
// down in steps of the pitch, that overlaps no source or target panel except the
// one whose panel rectangle is `self` (null: none is left out).
RECT FreePanelPlace(const CMainFrameCore& frame, RECT wanted, int pitch, const RECT* self = nullptr);
// A new panel's place (its raw feed closed): FreePanelPlace when that covers no
// element of any tab (panels are drawn on every tab, an element's titles and labels
// beside it count) nor another panel's open feed; else the first such place from the
// wanted top down, a pitch at a time, each row from the wanted left in steps of `step`
// pixels (right for a positive step) while the panel stays within 0..rightEdge; at the
// latest below everything drawn.
RECT FreeNewPanelPlace(const CMainFrameCore& frame, RECT wanted, int pitch, int step, int rightEdge);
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
