#pragma once
// The helper of a stretch column (or bar) chart: the current value of one sensor
// element, drawn as a single column across the chart's scale. The value
// distribution writes the value; drawing reads it.

#include "charts/ChartHelper.h"

#include <QtGlobal>

class CDataSourceVL;

class CChartStretchColBar : public CChartHelper
{
public:
    CChartStretchColBar() = default;

    double m_dValue = 0.0;
    qint32 m_nOrientation = 0;   // 0 vertical column, 1 horizontal bar
    qint32 m_nSourceId = 0;
    qint32 m_nSensorId = 0;
    qint32 m_nElement = 0;
    CDataSourceVL* m_pSourceEntry = nullptr;   // run time
};
