#pragma once
// Pixels of rendered images as the COLORREF values the drawing code speaks.

#include "platform/Color.h"

#include <QImage>

inline COLORREF At(const QImage& image, int x, int y)
{
    return vx::FromQColor(image.pixelColor(x, y));
}

// Pixels of the rectangle (cut to the image) whose grey is below the level: text and lines
// on the light faces the drawing uses.
inline int DarkPixels(const QImage& image, const QRect& area, int below = 128)
{
    const QRect r = area & image.rect();
    int dark = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            dark += qGray(image.pixel(x, y)) < below ? 1 : 0;
    return dark;
}

inline int DarkPixels(const QImage& image, int below = 128)
{
    return DarkPixels(image, image.rect(), below);
}
