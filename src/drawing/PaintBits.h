#pragma once
// Small drawing steps the display elements share: fills, 3-D frames, gradients,
// ellipses and text placed by draw-text flags, all in whole pixels on rectangles
// whose right and bottom edges lie outside.

#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QString>

class QImage;
class QPainter;

namespace vx {

// Draw-text flags as element records keep them.
enum DrawTextFlags : qint32 {
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_NOCLIP = 0x100,
    DT_WORD_ELLIPSIS = 0x40000,
};

void FillRect(QPainter& painter, const RECT& r, COLORREF colour);
// One-pixel frame: top and left edges in topLeft, bottom and right in bottomRight.
void Draw3dFrame(QPainter& painter, const RECT& r, COLORREF topLeft, COLORREF bottomRight);
// From first to second colour, top to bottom when vertical, else left to right.
void GradientFillRect(QPainter& painter, const RECT& r, COLORREF first, COLORREF second, bool vertical);
// The ellipse inside r with the painter's pen and brush.
void DrawEllipse(QPainter& painter, const RECT& r);
// The text in r by the flags, with the painter's font and pen.
void DrawText(QPainter& painter, const RECT& r, const QString& text, qint32 flags);
// Text with its top-left corner at (x, y), not clipped.
void DrawTextAt(QPainter& painter, qint32 x, qint32 y, const QString& text);
// Cell index of a strip of square cells (cell size = the strip's height), its
// top-left corner at (x, y); an index beyond the strip draws nothing. False then.
bool DrawStripCell(QPainter& painter, const QImage& strip, int index, qint32 x, qint32 y);
// A solid outline of the width just inside r.
void DrawRectFrame(QPainter& painter, const RECT& r, int width, COLORREF colour);
// Rows of w premultiplied pixels, h of them, blended over others (source over), each
// channel rounded as the raster engine rounds; each image at its own stride (in pixels).
void BlendRect(quint32* d, qsizetype dstStride, const quint32* s, qsizetype srcStride, int w, int h);

} // namespace vx
