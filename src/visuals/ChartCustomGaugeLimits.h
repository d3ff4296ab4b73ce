#pragma once
// Limits shared by the custom gauge's settings, its record and its drawing.

#include "platform/Geometry.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace vx::customgauge {

// More major or minor divisions than this cannot be told apart on any dial; a
// record with more is damaged.
constexpr qint32 kMaxDivisions = 1000;

// A length, radius, angle or place the gauge works out from others and stores: kept
// within what the record's reader takes back, so a gauge that loaded (whatever a
// damaged file held) saves to a file that loads again.
inline float StoredFloat(double v)
{
    if (std::isnan(v))
        return 0.0f;
    return float(std::clamp(v, -double(vx::kMaxFileCoordinate), double(vx::kMaxFileCoordinate)));
}

inline qint32 StoredInt(double v)
{
    return qint32(StoredFloat(v));
}

} // namespace vx::customgauge
