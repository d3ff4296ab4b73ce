#pragma once
// Pixels of rendered images as the COLORREF values the drawing code speaks.

#include "platform/Color.h"

#include <QImage>

inline COLORREF At(const QImage& image, int x, int y)
{
    return vx::FromQColor(image.pixelColor(x, y));
}
