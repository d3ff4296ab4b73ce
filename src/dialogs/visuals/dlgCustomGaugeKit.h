#pragma once
// What the custom gauge designer's files share: turning the scale to a new start angle.

#include "visuals/ChartCustomGauge.h"

namespace vx::gaugedesigner {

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
