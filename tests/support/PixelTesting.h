#pragma once
// Pixels of rendered images as the COLORREF values the drawing code speaks.

#include "platform/Color.h"

#include <QImage>
#include <QString>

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

// Largest difference of a channel on an edge pixel between the canvas drawn from its
// cached pictures and a one-pass render (text and line antialiasing blended through a
// picture rather than straight onto the canvas).
constexpr int kCanvasEdgeTolerance = 24;

// Where the two object layers differ beyond what antialiasing explains: pixels
// whose 3 x 3 neighbourhood is flat in the one-pass picture must be equal, the
// others within the tolerance. Empty when they agree.
inline QString CanvasDifferences(const QImage& live, const QImage& full)
{
    if (live.size() != full.size())
        return QStringLiteral("sizes differ");
    int flat = 0;
    int edge = 0;
    QString first;
    for (int y = 1; y + 1 < full.height(); ++y) {
        for (int x = 1; x + 1 < full.width(); ++x) {
            const QRgb a = live.pixel(x, y);
            const QRgb b = full.pixel(x, y);
            if (a == b)
                continue;
            bool isFlat = true;
            for (int dy = -1; dy <= 1 && isFlat; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (full.pixel(x + dx, y + dy) != b) {
                        isFlat = false;
                        break;
                    }
            const int d = qMax(qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b))), qAbs(qBlue(a) - qBlue(b)));
            if (isFlat || d > kCanvasEdgeTolerance) {
                ++(isFlat ? flat : edge);
                if (first.isEmpty())
                    first = QStringLiteral("first at (%1, %2): live %3, one pass %4")
                                .arg(x)
                                .arg(y)
                                .arg(a & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                                .arg(b & 0xFFFFFF, 6, 16, QLatin1Char('0'));
            }
        }
    }
    if (flat == 0 && edge == 0)
        return QString();
    return QStringLiteral("%1 flat and %2 edge pixels differ; %3").arg(flat).arg(edge).arg(first);
}
