#pragma once
// What a drag, a resize or a key does to the elements of the system model, kept
// apart from the view's event handlers so that it runs without widgets.

#include "platform/Geometry.h"

#include <functional>

class CChart;
class CGraphic;
class CSystem;
class CUDPGauge;

namespace canvas {

constexpr int kGrid = 4;
// A chart stays larger than this while a corner is dragged.
constexpr int kMinChartSize = 36;
constexpr int kSnapDistance = 16;

// The point relative to the canvas origin, each coordinate rounded to the nearest
// multiple of 4, halves up.
POINT SnapToGrid(const RECT& canvas, int x, int y);

// Whether moving the chart's corner (0 top-left .. 3 bottom-left) to (x, y)
// keeps it larger than kMinChartSize both ways.
bool ChartCornerFits(const RECT& chart, int corner, int x, int y);

// Top-left corner of an element of a canvas hit type (25, 31, 70, 72).
POINT TopLeftOf(int type, const void* object);

// Moves the element of the hit type so that its top-left lies at `to`, and every
// other selected input window, output window, chart and graphic by the same
// delta. Returns the delta.
POINT MoveDragged(CSystem& system, void* object, int type, POINT to);

// Every selected input window, output window, chart and graphic by (dx, dy).
// `except` (one of them) stays where it is.
void MoveSelection(CSystem& system, int dx, int dy, const void* except = nullptr);

// A snapped value window moves with the other members of its group by the delta
// that brings its top-left to `to`. False (nothing moved) for a window without a group.
bool MoveWithGroup(CUDPGauge* window, POINT to);

// Snaps the value window to the first other window it can meet on a side within
// d (tried right, left, top, bottom for each), joins that window's group and
// links the other sides to neighbours within d; beep() sounds for each link.
// Returns the snapped side, 0 when none.
int SnapValueWindow(CSystem& system, CUDPGauge* window, int d, const std::function<void()>& beep);

// The bottom-right handle of a graphic dragged to (x, y): with keepAspect the
// graphic keeps its ratio (rectangle and ellipse their own at the start of the
// drag, others their picture's); a single-line text graphic takes the largest
// font (200 down to 6) whose text is narrower than it and its height; any other
// graphic's corner follows the point.
void DragGraphicCorner(CGraphic& graphic, int x, int y, bool keepAspect, double startRatio);

} // namespace canvas
