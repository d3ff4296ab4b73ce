#pragma once
// What the custom gauge designer's files share: turning the scale to a new start angle,
// the boxes of the range-arc rows.

#include "visuals/ChartCustomGauge.h"

namespace vx::gaugedesigner {

// The boxes of range-arc row n: Start, Stop, Width, Radius, then the colour button.
inline constexpr int kArcBoxes[CChartCustomGauge::kRangeArcs][5] = {
    {1253, 1264, 1268, 1272, 1257}, {1258, 1265, 1269, 1273, 1261},
    {1259, 1266, 1270, 1274, 1262}, {1260, 1267, 1271, 1275, 1263}};
// the Width spin's bound; a typed width of 1 (the arcs' default) is taken too
inline constexpr int kArcWidthMax = 100;

// The scale starts at another angle. The major ticks keep the start angle they were
// made with, so they are made anew to turn with the axis and the arcs.
inline void TurnScale(CChartCustomGauge& g, float startAngle)
{
    g.m_fStartAngle = startAngle;
    g.SetMajorDivisions(g.m_nMajorDivisions);
    g.UpdateScaleGeometry();
    g.UpdateRangeArcs();
}

} // namespace vx::gaugedesigner
