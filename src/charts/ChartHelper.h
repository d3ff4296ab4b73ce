#pragma once
// Base of the object that a chart of a helper kind (thermal view, histogram,
// custom gauge, timeline...) owns and that holds the kind's own model.

#include "platform/Geometry.h"

class CChart;
class QPainter;

class CChartHelper
{
public:
    CChartHelper() = default;
    virtual ~CChartHelper() = default;
    CChartHelper(const CChartHelper&) = delete;
    CChartHelper& operator=(const CChartHelper&) = delete;

    // Called by CChart::Reset for the kinds whose helper keeps a position in its data.
    virtual void Reset() {}
    // Lays the kind out in the chart's bitmap rectangle (0, 0, width, height); called
    // by CChart::Resize.
    virtual void LayoutIn(const RECT& /*bitmap*/) {}
    // Paints the whole chart bitmap for the kinds that draw at render time, or
    // draws over the canvas copy under the chart for the kinds that draw live.
    // Origin: the chart's top-left corner.
    virtual void DrawInto(QPainter& /*painter*/) {}

    CChart* m_pChart = nullptr;   // back pointer, set by the chart that owns the helper
};
