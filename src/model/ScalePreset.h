#pragma once
// One circular-gauge scale preset offered by the ribbon.

#include <QString>

struct ScalePreset
{
    qint32 nId = 0;   // the tick-number overlay, equal to the preset's position
    bool bClamp = false;
    double dMin = 0.0;
    double dMax = 0.0;
    double dValue = 0.0;   // given to the gauge when the preset is applied
    float fSweep = 0.0f;   // degrees
    QString strName;
    qint32 nStartAngleCode = 0;   // 0: -90 degrees, 1: -45, 2: 0, 3: +90
};

namespace vx {

constexpr int kStandardScalePresets = 17;

// The presets every system model starts with, in the ribbon's order; out must hold
// kStandardScalePresets records.
inline void FillStandardScalePresets(ScalePreset* out)
{
    struct Row
    {
        const char* name;
        double min, max;
        float sweep;
        qint32 start;
        bool clamp;
    };
    static const Row rows[kStandardScalePresets] = {
        {"NESW", 0, 360, 360, 3, false},
        {"Chron-12", 0, 12, 360, 3, false},
        {"360 Degrees", 0, 360, 360, 3, false},
        {"0 to 10", 0, 10, 360, 3, false},
        {"0 to 100", 0, 100, 360, 3, false},
        {"Partial -1 to 1", -1, 1, 270, 1, true},
        {"Partial 0 to 100", 0, 100, 270, 1, true},
        {"Partial 0 to 120", 0, 120, 270, 1, true},
        {"Partial 0 to 240", 0, 240, 270, 1, true},
        {"0-240 TrueAirSpeed Knots", 20, 240, 320, 3, true},
        {"0-1000", 0, 1000, 330, 3, true},
        {"0-10,000", 0, 10000, 330, 3, true},
        {"SemiCirc -1 to 1", -1, 1, 180, 2, true},
        {"SemiCirc 0 to 10", 0, 10, 180, 2, true},
        {"SemiCirc 0 to 100", 0, 100, 180, 2, true},
        {"SemiCirc -90 to 90", -90, 90, 180, 2, true},
        {"SemiCirc Gas (0-100% Full)", 0, 100, 180, 2, true},
    };
    for (int i = 0; i < kStandardScalePresets; ++i) {
        const Row& r = rows[i];
        out[i] = ScalePreset{i, r.clamp, r.min, r.max, 0.0, r.sweep, QString::fromLatin1(r.name), r.start};
    }
}

} // namespace vx
