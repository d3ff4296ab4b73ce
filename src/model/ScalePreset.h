#pragma once
// One circular-gauge scale preset offered by the ribbon.

#include <QString>

struct ScalePreset
{
    qint32 nId = 0;
    bool bClamp = false;
    double dMin = 0.0;
    double dMax = 0.0;
    double dValue = 0.0;   // given to the gauge when the preset is applied
    float fSweep = 0.0f;   // degrees
    QString strName;
    qint32 nStartAngleCode = 0;   // 0: -90 degrees, 1: -45, 2: 0, 3: +90
};
