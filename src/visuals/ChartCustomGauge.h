#pragma once
// The gauge object of a custom gauge chart: its value, needle and scale, and
// the companion input whose name it can show.

#include "charts/ChartHelper.h"

#include <QtGlobal>

struct CompanionIODescriptor;

class CChartCustomGauge : public CChartHelper
{
public:
    CChartCustomGauge() = default;

    void SetCompanionInput(CompanionIODescriptor* descriptor) { m_pCompanionInput = descriptor; }
    // The value and its needle angle over the scale; an empty scale leaves the needle at 0.
    void SetValue(double value)
    {
        m_dValue = value;
        const double span = m_dScaleMax - m_dScaleMin;
        m_dNeedleAngle = span != 0.0 ? (value - m_dScaleMin) / span * m_dScaleAngle : 0.0;
    }

    double m_dValue = 0.0;
    double m_dNeedleAngle = 0.0;
    double m_dScaleMin = 0.0;
    double m_dScaleMax = 0.0;
    double m_dScaleAngle = 0.0;
    qint32 m_nCompanionInputId = 0;
    CompanionIODescriptor* m_pCompanionInput = nullptr;   // run time
    // The id lines the input-window switches also turn on and off.
    bool m_bShowCompanionId = false;
    bool m_bShowSensorId = false;
};
