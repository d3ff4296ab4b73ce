/*
 * Scales the colour channels independently and drops fractions: 101 times 0.5 gives 50.
 */
#include "platform/Color.h"

#include <algorithm>

namespace vx {

COLORREF ScaleColor(COLORREF c, double factor)
{
    auto scale = [factor](int v) { return int(std::clamp(double(v) * factor, 0.0, 255.0)); };
    return Rgb(scale(RedOf(c)), scale(GreenOf(c)), scale(BlueOf(c)));
}

} // namespace vx
