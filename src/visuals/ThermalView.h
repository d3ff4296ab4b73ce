#pragma once
// The helper of a thermal chart: the grid of a thermal camera's latest frame.
// Frames are routed to the newest thermal chart whose camera id they carry.

#include "charts/ChartHelper.h"

#include <QtGlobal>

class CThermalView : public CChartHelper
{
public:
    CThermalView() = default;

    qint32 m_nCameraId = 1;
};
