#pragma once
// The live canvas's pixel work on its layers, without a painter: copying rectangles
// between layers, blending a cached
// picture or moving layer (premultiplied ARGB) over the canvas, and finding which
// cells of a layer hold a painted pixel. A live frame blends hundreds of small
// rectangles; through QPainter each costs a state set-up larger than its pixels.
// The blend gives exactly what QPainter's source-over gives (same rounding).

#include <QImage>
#include <QRect>
#include <QRegion>

#include <algorithm>

#include <vector>

namespace vx {

// The intersection of two rectangles, as QRect's & gives it, inline: the live
// canvas takes thousands a frame.
inline QRect Meet(const QRect& a, const QRect& b)
{
    const int l = a.left() > b.left() ? a.left() : b.left();
    const int t = a.top() > b.top() ? a.top() : b.top();
    const int r = a.right() < b.right() ? a.right() : b.right();
    const int bt = a.bottom() < b.bottom() ? a.bottom() : b.bottom();
    if (a.isEmpty() || b.isEmpty() || l > r || t > bt)
        return QRect();
    return QRect(QPoint(l, t), QPoint(r, bt));
}

// Blends `source` of `src` (Format_ARGB32_Premultiplied) source-over onto `dst`
// (Format_RGB32 or Format_ARGB32_Premultiplied) with its top-left at `at`. The
// rectangle is cut to both images; nothing else clips it.
void BlendOver(QImage& dst, const QPoint& at, const QImage& src, const QRect& source);

// Marks in `cells` (row by row, `columns` a row) which cells of `cell` x `cell`
// pixels of the image (32-bit) hold a pixel that is not fully transparent, and in
// `opaque` (when given) which hold only fully opaque pixels, their bounds in
// `opaqueBounds`; returns the bounds of the painted cells. Bounds are cut to the image.
QRect MarkPaintedCells(const QImage& image, int cell, std::vector<bool>& cells, int& columns,
                       std::vector<bool>* opaque = nullptr, QRect* opaqueBounds = nullptr);

// Which cells of `cell` x `cell` pixels (counted from the images' corner) hold a
// pixel where the two images (same size, 32-bit) differ within `within` (outside it
// they are taken as equal). Returns the bounds of those cells cut to the image, and
// in `cells` (row by row over the bounds, as many a row as the bounds hold) which of
// them differ; empty when the images are equal there.
// With `painted` (and `opaque`): marks of `b`'s cells as MarkPaintedCells makes them,
// over all of the image; the cells found differing are marked anew from `a`, so that
// they then hold `a`'s marks (equal cells hold equal pixels).
QRect MarkDifferingCells(const QImage& a, const QImage& b, int cell, const QRect& within, std::vector<bool>& cells,
                         std::vector<bool>* painted = nullptr, std::vector<bool>* opaque = nullptr);

// The bounds of the set cells (row by row, `columns` a row, of `cell` pixels), cut
// to an image of the size.
QRect BoundsOfCells(const std::vector<bool>& cells, int columns, int cell, const QSize& size);

// Copies src into dst, reusing dst's memory when the sizes agree (no fresh pages
// every frame).
void CopyInto(QImage& dst, const QImage& src);

// Copies the rectangle `from` of src into dst with its top-left corner at `to` (same
// pixel depth), cut to both images.
void CopyRect(QImage& dst, const QPoint& to, const QImage& src, const QRect& from);

// Copies the rectangles of the region from src into dst (same size and format).
void CopyRegion(QImage& dst, const QImage& src, const QRegion& region);

// A copy (CopyRect) or blend (BlendOver) of a layer's rectangle, its top-left corner
// placed at `to`. A live frame's many small ones are run together in order: the rows
// of the next are fetched while one is worked, as they lie scattered over large layers.
struct PixelRun
{
    const QImage* src;
    QPoint to;
    QRect from;
    bool blend;
};
void RunAll(QImage& dst, const std::vector<PixelRun>& runs);

// Makes the rectangle of a 32-bit image all zero (fully transparent), cut to the image.
void ClearRect(QImage& image, const QRect& area);

// The rectangle of the cells `from` to `to` (of `cell` pixels) in row `cy` of the
// rectangle's cells, counted from its corner, cut to the rectangle.
inline QRect CellRun(const QRect& rect, int cell, int from, int to, int cy)
{
    const int top = rect.top() + cy * cell;
    return QRect(QPoint(rect.left() + from * cell, top),
                 QPoint(std::min(rect.right(), rect.left() + to * cell + cell - 1), std::min(rect.bottom(), top + cell - 1)));
}

} // namespace vx
