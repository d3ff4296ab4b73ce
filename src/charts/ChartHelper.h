#pragma once
// Base of the object that a chart of a helper kind (thermal view, histogram,
// custom gauge, timeline...) owns and that holds the kind's own model.

class CChart;

class CChartHelper
{
public:
    CChartHelper() = default;
    virtual ~CChartHelper() = default;
    CChartHelper(const CChartHelper&) = delete;
    CChartHelper& operator=(const CChartHelper&) = delete;

    // Called by CChart::Reset for the kinds whose helper keeps a position in its data.
    virtual void Reset() {}

    CChart* m_pChart = nullptr;   // back pointer, set by the chart that owns the helper
};
