#pragma once
// Integer points and rectangles as our records store them: a rectangle is its
// left, top, right and bottom edges (right and bottom exclusive), not a size.

#include <QPoint>
#include <QRect>
#include <QtGlobal>

namespace vx {
// Every edge and point of what a project places lies within +-kMaxFileCoordinate:
// loading holds edges read to it, so sizes and moves computed from them stay inside
// int. Moves stop kMaxPlacedCoordinate from the origin, so that the frames, handles,
// captions and rows laid out around what was moved (tens of pixels) stay inside the
// range too, and a saved project reopens to the same geometry.
constexpr qint32 kMaxFileCoordinate = 1'000'000;
constexpr qint32 kMaxPlacedCoordinate = kMaxFileCoordinate - 10'000;
// No side of a component or picture is longer: more than any screen shows, and
// what its drawing buffers may cost (8,192 x 8,192 x 4 bytes).
constexpr qint32 kMaxPixelSide = 8192;

inline qint32 HoldCoordinate(qint64 v)
{
    return qint32(qBound(qint64(-kMaxFileCoordinate), v, qint64(kMaxFileCoordinate)));
}

// The span [a, b] (either order) after a move: shifted by the least amount that
// puts it within +-kMaxPlacedCoordinate; a span wider than that is cut to the range.
inline void HoldMovedSpan(qint64 a, qint64 b, qint32& outA, qint32& outB)
{
    const qint64 low = qMin(a, b);
    const qint64 high = qMax(a, b);
    qint64 shift = 0;
    if (high > kMaxPlacedCoordinate)
        shift = qMax(qint64(kMaxPlacedCoordinate) - high, -kMaxPlacedCoordinate - low);
    else if (low < -kMaxPlacedCoordinate)
        shift = qMin(-kMaxPlacedCoordinate - low, qint64(kMaxPlacedCoordinate) - high);
    outA = HoldCoordinate(a + shift);
    outB = HoldCoordinate(b + shift);
}
} // namespace vx

struct POINT
{
    qint32 x = 0;
    qint32 y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

struct RECT
{
    qint32 left = 0;
    qint32 top = 0;
    qint32 right = 0;
    qint32 bottom = 0;

    friend bool operator==(const RECT&, const RECT&) = default;

    qint32 Width() const { return right - left; }
    qint32 Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    // Left and top edges inside, right and bottom edges outside.
    bool PtInRect(qint32 x, qint32 y) const { return x >= left && x < right && y >= top && y < bottom; }
    // Puts the top-left corner at (x, y), keeping the size; a move that would leave
    // the coordinate range stops at its edge (a paste or drop near the edge). An
    // axis that does not move is left as it is.
    void MoveTo(qint32 x, qint32 y)
    {
        if (x != left)
            vx::HoldMovedSpan(x, qint64(x) + right - left, left, right);
        if (y != top)
            vx::HoldMovedSpan(y, qint64(y) + bottom - top, top, bottom);
    }
    void Offset(qint32 dx, qint32 dy)
    {
        if (dx != 0)
            vx::HoldMovedSpan(qint64(left) + dx, qint64(right) + dx, left, right);
        if (dy != 0)
            vx::HoldMovedSpan(qint64(top) + dy, qint64(bottom) + dy, top, bottom);
    }
    // Grows every side by d (shrinks for negative d).
    RECT Inflated(qint32 d) const { return RECT{left - d, top - d, right + d, bottom + d}; }
    QRect ToQRect() const { return QRect(left, top, Width(), Height()); }
};

namespace vx {
// The rectangle with each edge held to the coordinate range.
inline RECT HeldRect(qint64 left, qint64 top, qint64 right, qint64 bottom)
{
    return RECT{HoldCoordinate(left), HoldCoordinate(top), HoldCoordinate(right), HoldCoordinate(bottom)};
}
} // namespace vx

// The four 10 x 10 handle squares straddling the corners between an outer and an
// inner frame: top-left, top-right, bottom-right, bottom-left.
inline void CornerHandles(const RECT& outer, const RECT& inner, RECT (&handles)[4])
{
    handles[0] = RECT{outer.left, outer.top, inner.left, inner.top};
    handles[1] = RECT{inner.right, outer.top, outer.right, inner.top};
    handles[2] = RECT{inner.right, inner.bottom, outer.right, outer.bottom};
    handles[3] = RECT{outer.left, inner.bottom, inner.left, outer.bottom};
}
