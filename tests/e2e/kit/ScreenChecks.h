#pragma once
// Places on a screenshot of the main window, computed from the program's own
// layout: the canvas view is found by the status overlay's title strips, the
// overlay's panels, buttons and lamps come from CStatusOverlay's layout for the
// view's width, and pictures (lamps, run buttons, ribbon icons) are compared on
// their opaque pixels only, so the background under them does not matter.

#include "canvas/StatusOverlay.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

namespace xkit {

// The canvas view in root coordinates: the status overlay's top-left corner and the
// view's width (the view reaches the window's right edge). Null when not found.
QRect FindCanvasView(const QImage& screen, const QRect& window);

// The overlay laid out headless for the view's width (no frame: nothing live).
struct OverlayLayout
{
    explicit OverlayLayout(int width);
    CStatusOverlay overlay;
};

// A picture of one of the program's image lists, as the program draws it.
QImage ListPicture(int list, int index);
// An icon file rendered at the size the ribbon shows it.
QImage IconPicture(const QString& svgPath, int size);
// True when every opaque pixel of the picture is on the screen at the position.
bool PictureAt(const QImage& screen, const QImage& picture, QPoint at);
// The top-left corner of the first place in the area showing the picture; null when none.
QPoint FindPicture(const QImage& screen, const QImage& picture, const QRect& area);

// The colour at a point, and whether each channel is within the tolerance of the expected one.
bool ColourNear(const QImage& screen, QPoint at, QRgb expected, int tolerance = 0);
QString Describe(const QImage& screen, QPoint at);

} // namespace xkit
