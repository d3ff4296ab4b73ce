#include "charts/ChartStretchColBar.h"

#include "charts/Chart.h"
#include "charts/ChartKinds.h"

// ---------------------------------------------------------------------------
// The kind's entry

namespace {

bool CopyStretchColBar(CChart& d, const CChart& s)
{
    if (d.m_pHelper)
        return false;
    auto* bar = new CChartStretchColBar;
    d.ReplaceHelper(bar);
    if (auto* from = s.HelperAs<CChartStretchColBar>()) {
        bar->m_nOrientation = from->m_nOrientation;
        bar->m_nSourceId = from->m_nSourceId;
        bar->m_nSensorId = from->m_nSensorId;
        bar->m_nElement = from->m_nElement;
        d.SetRange(s.m_dYMin, s.m_dYMax, s.m_dMajorStep, s.m_dMinorStep);
    }
    d.Rescale();
    return true;
}

} // namespace

extern const ChartKindEntry kStretchColBarKind{CHART_STRETCHCOLBAR, nullptr, false, nullptr, nullptr, &CopyStretchColBar};
