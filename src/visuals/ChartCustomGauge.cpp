#include "visuals/ChartCustomGauge.h"

#include "charts/Chart.h"
#include "charts/ChartKinds.h"

// ---------------------------------------------------------------------------
// The kind's entry

namespace {

bool CopyCustomGauge(CChart& d, const CChart& s)
{
    if (d.m_pHelper)
        return false;
    auto* gauge = static_cast<CChartCustomGauge*>(d.CreateCustomGauge());
    if (auto* from = s.HelperAs<CChartCustomGauge>()) {
        gauge->m_dScaleMin = from->m_dScaleMin;
        gauge->m_dScaleMax = from->m_dScaleMax;
        gauge->m_dScaleAngle = from->m_dScaleAngle;
        gauge->m_nCompanionInputId = from->m_nCompanionInputId;
    }
    d.SetRange(0.0, 360.0, 10.0, 5.0);
    d.Rescale();
    return true;
}

} // namespace

extern const ChartKindEntry kCustomGaugeKind{CHART_CUSTOMGAUGE, nullptr, false, nullptr, nullptr, &CopyCustomGauge};
