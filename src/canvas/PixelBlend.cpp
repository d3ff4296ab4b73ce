#include "canvas/PixelBlend.h"

#include "drawing/PaintBits.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vx {

namespace {

// The bounds of the cells added, in cells.
struct CellBounds
{
    int left = INT_MAX;
    int right = -1;
    int top = -1;
    int bottom = -1;
    void Add(int cx, int cy)
    {
        left = std::min(left, cx);
        right = std::max(right, cx);
        if (top < 0)
            top = cy;
        bottom = cy;
    }
    QRect Rect(int cell) const
    {
        return top < 0 ? QRect() : QRect(left * cell, top * cell, (right - left + 1) * cell, (bottom - top + 1) * cell);
    }
};

// What the pixel work asks of an image, asked once.
struct Plane
{
    const uchar* bits;
    qsizetype stride;
    QRect rect;
    qsizetype depth;   // bytes a pixel
};

Plane PlaneOf(const QImage& image)
{
    return Plane{image.constBits(), image.bytesPerLine(), image.rect(), image.depth() / 8};
}

// The rows of `from` in src placed with its top-left corner at `to` in dst, cut to
// both images (keeping the two corners together): where each image's first row
// starts; no rows when nothing is left.
struct Rows
{
    const uchar* s = nullptr;
    qsizetype srcStride = 0;
    uchar* d = nullptr;
    qsizetype dstStride = 0;
    int width = 0;   // pixels
    int height = 0;
    size_t bytes = 0;
};

Rows RowsOf(uchar* dstBits, const Plane& dst, const QPoint& to, const Plane& src, const QRect& from)
{
    const QPoint shift = to - from.topLeft();
    const QRect r = Meet(Meet(from, src.rect), dst.rect.translated(-shift));
    if (r.isEmpty())
        return Rows();
    Rows rows;
    rows.srcStride = src.stride;
    rows.dstStride = dst.stride;
    rows.s = src.bits + r.top() * src.stride + r.left() * src.depth;
    rows.d = dstBits + (r.top() + shift.y()) * dst.stride + (r.left() + shift.x()) * src.depth;
    rows.width = r.width();
    rows.height = r.height();
    rows.bytes = size_t(r.width()) * size_t(src.depth);
    return rows;
}

// Moves rows placed in a layer's read-only view to its memory for writing: asking for
// that may copy a shared layer, and the copy is laid out anew (its own stride).
void MoveTo(Rows& rows, const Plane& view, QImage& dst, uchar* bits)
{
    const qsizetype offset = rows.d - view.bits;
    const qsizetype stride = dst.bytesPerLine();
    rows.d = bits + (stride == view.stride ? offset : offset / view.stride * stride + offset % view.stride);
    rows.dstStride = stride;
}

Rows RowsOf(QImage& dst, const QPoint& to, const QImage& src, const QRect& from)
{
    // placed by the read-only view; the layer's memory is asked for writing only when
    // something is left (that may copy a shared image)
    const Plane plane = PlaneOf(dst);
    Rows rows = RowsOf(const_cast<uchar*>(plane.bits), plane, to, PlaneOf(src), from);
    if (rows.height > 0)
        MoveTo(rows, plane, dst, dst.bits());
    return rows;
}

void BlendRows(const Rows& rows)
{
    BlendRect(reinterpret_cast<quint32*>(rows.d), rows.dstStride / qsizetype(sizeof(quint32)),
              reinterpret_cast<const quint32*>(rows.s), rows.srcStride / qsizetype(sizeof(quint32)), rows.width,
              rows.height);
}

void CopyRows(const Rows& rows)
{
    const uchar* s = rows.s;
    uchar* d = rows.d;
    for (int y = 0; y < rows.height; ++y, d += rows.dstStride, s += rows.srcStride)
        std::memcpy(d, s, rows.bytes);
}

// Asks for every row's first and last bytes in both images ahead of their use.
void FetchRows(const Rows& rows)
{
    const uchar* s = rows.s;
    const uchar* d = rows.d;
    const size_t last = rows.bytes - 1;
    for (int y = 0; y < rows.height; ++y, d += rows.dstStride, s += rows.srcStride) {
        __builtin_prefetch(s);
        __builtin_prefetch(s + last);
        __builtin_prefetch(d);
        __builtin_prefetch(d + last);
    }
}

} // namespace

void BlendOver(QImage& dst, const QPoint& at, const QImage& src, const QRect& source)
{
    BlendRows(RowsOf(dst, at, src, source));
}

void RunAll(QImage& dst, const std::vector<PixelRun>& runs)
{
    struct Work
    {
        Rows rows;
        bool blend;
    };
    thread_local std::vector<Work> work;
    work.clear();
    if (runs.empty())
        return;
    // placed by the read-only view, as RowsOf does; the layer's memory is asked for
    // writing only when something is left
    const Plane to = PlaneOf(dst);
    uchar* const view = const_cast<uchar*>(to.bits);
    // (runs come layer by layer)
    const QImage* last = nullptr;
    Plane from{};
    for (const PixelRun& run : runs) {
        if (run.src != last) {
            last = run.src;
            from = PlaneOf(*run.src);
        }
        const Rows rows = RowsOf(view, to, run.to, from, run.from);
        if (rows.height > 0)
            work.push_back(Work{rows, run.blend});
    }
    if (work.empty())
        return;
    uchar* const bits = dst.bits();
    for (Work& w : work)
        MoveTo(w.rows, to, dst, bits);
    // each run's rows are a few dozen bytes at a stride of a whole layer: fetched one
    // run ahead, the wait for memory overlaps the work on the run before
    FetchRows(work[0].rows);
    for (size_t i = 0; i < work.size(); ++i) {
        if (i + 1 < work.size())
            FetchRows(work[i + 1].rows);
        if (work[i].blend)
            BlendRows(work[i].rows);
        else
            CopyRows(work[i].rows);
    }
}

namespace {

// Whether any pixel of the cell (x0..x1 - 1, y0..y1 - 1) is not fully transparent,
// and whether all are fully opaque.
inline void CellAlpha(const quint32* bits, qsizetype stride, int x0, int x1, int y0, int y1, bool& any, bool& all)
{
#if defined(__SSE2__)
    if (x1 - x0 == 8) {
        // every pixel of the cell OR-ed and AND-ed together, in registers; then the
        // alpha bytes alone (the fourth of each pixel)
        const __m128i zero = _mm_setzero_si128();
        const __m128i ones = _mm_set1_epi32(-1);
        __m128i or0 = zero, or1 = zero, and0 = ones, and1 = ones;
        const quint32* line = bits + y0 * stride + x0;
        for (int y = y0; y < y1; ++y, line += stride) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 4));
            or0 = _mm_or_si128(or0, a);
            or1 = _mm_or_si128(or1, b);
            and0 = _mm_and_si128(and0, a);
            and1 = _mm_and_si128(and1, b);
        }
        constexpr int kAlpha = 0x8888;
        any = (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(or0, or1), zero)) & kAlpha) != kAlpha;
        all = (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(and0, and1), ones)) & kAlpha) == kAlpha;
        return;
    }
#endif
    quint32 orAll = 0;
    quint32 andAll = ~0u;
    for (int y = y0; y < y1; ++y) {
        const quint32* line = bits + y * stride;
        for (int x = x0; x < x1; ++x) {
            orAll |= line[x];
            andAll &= line[x];
        }
    }
    any = (orAll >> 24) != 0;
    all = (andAll >> 24) == 0xFFu;
}

// Whether the two images differ within columns x0..x1 - 1 of rows y0..y1 - 1.
inline bool CellDiffers(const quint32* a, qsizetype strideA, const quint32* b, qsizetype strideB, int x0, int x1,
                        int y0, int y1)
{
#if defined(__SSE2__)
    if (x1 - x0 == 8) {
        __m128i d = _mm_setzero_si128();
        const quint32* la = a + y0 * strideA + x0;
        const quint32* lb = b + y0 * strideB + x0;
        for (int y = y0; y < y1; ++y, la += strideA, lb += strideB) {
            d = _mm_or_si128(d, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(la)),
                                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(lb))));
            d = _mm_or_si128(d, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(la + 4)),
                                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(lb + 4))));
        }
        return _mm_movemask_epi8(_mm_cmpeq_epi8(d, _mm_setzero_si128())) != 0xFFFF;
    }
#endif
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (a[y * strideA + x] != b[y * strideB + x])
                return true;
    return false;
}

} // namespace

QRect MarkPaintedCells(const QImage& image, int cell, std::vector<bool>& cells, int& columns,
                       std::vector<bool>* opaque, QRect* opaqueBounds)
{
    if (opaqueBounds)
        *opaqueBounds = QRect();
    const int w = image.width();
    const int h = image.height();
    columns = (w + cell - 1) / cell;
    const int rows = (h + cell - 1) / cell;
    cells.assign(size_t(columns) * size_t(rows), false);
    if (opaque)
        opaque->assign(cells.size(), false);
    if (w <= 0 || h <= 0)
        return QRect();
    CellBounds painted;
    CellBounds solid;
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(quint32));
    const auto* bits = reinterpret_cast<const quint32*>(image.constBits());
    for (int cy = 0; cy < rows; ++cy) {
        const int y0 = cy * cell;
        const int y1 = std::min(h, y0 + cell);
        for (int cx = 0; cx < columns; ++cx) {
            const int x0 = cx * cell;
            bool any = false;
            bool all = true;
            CellAlpha(bits, stride, x0, std::min(w, x0 + cell), y0, y1, any, all);
            if (!any)
                continue;
            const size_t index = size_t(cy) * size_t(columns) + size_t(cx);
            cells[index] = true;
            painted.Add(cx, cy);
            if (opaque && all) {
                (*opaque)[index] = true;
                solid.Add(cx, cy);
            }
        }
    }
    if (opaqueBounds)
        *opaqueBounds = solid.Rect(cell) & image.rect();
    return painted.Rect(cell) & image.rect();
}

QRect BoundsOfCells(const std::vector<bool>& cells, int columns, int cell, const QSize& size)
{
    CellBounds found;
    const int rows = columns > 0 ? int(cells.size()) / columns : 0;
    for (int cy = 0; cy < rows; ++cy)
        for (int cx = 0; cx < columns; ++cx)
            if (cells[size_t(cy) * size_t(columns) + size_t(cx)])
                found.Add(cx, cy);
    return found.Rect(cell) & QRect(QPoint(0, 0), size);
}

QRect MarkDifferingCells(const QImage& a, const QImage& b, int cell, const QRect& within, std::vector<bool>& cells,
                         std::vector<bool>* painted, std::vector<bool>* opaque)
{
    cells.clear();
    const QRect r = within & a.rect() & b.rect();
    if (r.isEmpty())
        return QRect();
    const int left = r.left() / cell;
    const int top = r.top() / cell;
    const int across = r.right() / cell - left + 1;
    const int down = r.bottom() / cell - top + 1;
    const int columns = (a.width() + cell - 1) / cell;
    thread_local std::vector<unsigned char> differs;
    differs.assign(size_t(across) * size_t(down), 0);
    const qsizetype strideA = a.bytesPerLine() / qsizetype(sizeof(quint32));
    const qsizetype strideB = b.bytesPerLine() / qsizetype(sizeof(quint32));
    const auto* bitsA = reinterpret_cast<const quint32*>(a.constBits());
    const auto* bitsB = reinterpret_cast<const quint32*>(b.constBits());
    const size_t bytes = size_t(r.width()) * sizeof(quint32);
    const auto rowEqual = [&](int y) {
        return std::memcmp(bitsA + y * strideA + r.left(), bitsB + y * strideB + r.left(), bytes) == 0;
    };
    // band by band of cell rows, as the images lie in memory: rows that are equal all
    // along cost one compare each, and no cell looks at them
    for (int cy = 0; cy < down; ++cy) {
        const int y0 = std::max(r.top(), (top + cy) * cell);
        const int y1 = std::min(r.bottom() + 1, (top + cy + 1) * cell);
        int first = y0;
        while (first < y1 && rowEqual(first))
            ++first;
        if (first == y1)
            continue;
        int last = y1 - 1;
        while (last > first && rowEqual(last))
            --last;
        unsigned char* row = differs.data() + size_t(cy) * size_t(across);
        for (int cx = 0; cx < across; ++cx) {
            const int x0 = std::max(r.left(), (left + cx) * cell);
            const int x1 = std::min(r.right() + 1, (left + cx + 1) * cell);
            if (!CellDiffers(bitsA, strideA, bitsB, strideB, x0, x1, first, last + 1))
                continue;
            row[cx] = 1;
            if (!painted)
                continue;
            // the whole cell of `a` marked anew
            const int gx = left + cx;
            const int gy = top + cy;
            bool any = false;
            bool all = true;
            CellAlpha(bitsA, strideA, gx * cell, std::min(a.width(), gx * cell + cell), gy * cell,
                      std::min(a.height(), gy * cell + cell), any, all);
            const size_t index = size_t(gy) * size_t(columns) + size_t(gx);
            (*painted)[index] = any;
            if (opaque)
                (*opaque)[index] = any && all;
        }
    }
    CellBounds found;
    for (int cy = 0; cy < down; ++cy)
        for (int cx = 0; cx < across; ++cx)
            if (differs[size_t(cy) * size_t(across) + size_t(cx)])
                found.Add(cx, cy);
    if (found.top < 0)
        return QRect();
    const int foundColumns = found.right - found.left + 1;
    cells.resize(size_t(foundColumns) * size_t(found.bottom - found.top + 1));
    for (int cy = found.top; cy <= found.bottom; ++cy)
        for (int cx = found.left; cx <= found.right; ++cx)
            cells[size_t(cy - found.top) * size_t(foundColumns) + size_t(cx - found.left)] =
                differs[size_t(cy) * size_t(across) + size_t(cx)] != 0;
    return found.Rect(cell).translated(left * cell, top * cell) & a.rect();
}

// Copies src into dst, reusing dst's memory when the sizes agree (no fresh pages
// every frame).
void CopyInto(QImage& dst, const QImage& src)
{
    if (dst.size() != src.size() || dst.format() != src.format()) {
        dst = src.copy();
        return;
    }
    std::memcpy(dst.bits(), src.constBits(), size_t(src.sizeInBytes()));
}

void ClearRect(QImage& image, const QRect& area)
{
    const QRect r = area & image.rect();
    if (r.isEmpty())
        return;
    const size_t bytes = size_t(r.width()) * sizeof(QRgb);
    const qsizetype stride = image.bytesPerLine();
    uchar* line = image.bits() + r.top() * stride + size_t(r.left()) * sizeof(QRgb);
    for (int y = r.top(); y <= r.bottom(); ++y, line += stride)
        std::memset(line, 0, bytes);
}

// Copies the rectangle `from` of src into dst with its top-left corner at `to` (same
// pixel depth), cut to both images.
void CopyRect(QImage& dst, const QPoint& to, const QImage& src, const QRect& from)
{
    CopyRows(RowsOf(dst, to, src, from));
}

// Copies the rectangles of the region from src into dst (same size and format).
void CopyRegion(QImage& dst, const QImage& src, const QRegion& region)
{
    for (const QRect& r : region)
        CopyRect(dst, r.topLeft(), src, r);
}

} // namespace vx
