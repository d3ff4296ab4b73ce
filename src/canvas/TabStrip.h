#pragma once
// The strip of display tabs across the top of the canvas, with the new-tab button.
// Also records the rectangles the tab manager's hit test uses.

#include "platform/Geometry.h"

class CDisplayTabMgr;
class CFontSet;
class QPainter;

namespace vx {

void DrawTabStrip(QPainter& painter, CDisplayTabMgr& tabs, const RECT& canvas, const CFontSet& fonts);
// Where DrawTabStrip paints (it lays the strip out first): a present elsewhere
// leaves it alone.
RECT TabStripArea(CDisplayTabMgr& tabs, const RECT& canvas);

} // namespace vx
