#pragma once
// Integer points and rectangles as our records store them: a rectangle is its
// left, top, right and bottom edges (right and bottom exclusive), not a size.

#include <QPoint>
#include <QRect>
#include <QtGlobal>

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
    // Puts the top-left corner at (x, y), keeping the size.
    void MoveTo(qint32 x, qint32 y)
    {
        right = x + Width();
        bottom = y + Height();
        left = x;
        top = y;
    }
    void Offset(qint32 dx, qint32 dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    // Grows every side by d (shrinks for negative d).
    RECT Inflated(qint32 d) const { return RECT{left - d, top - d, right + d, bottom + d}; }
    QRect ToQRect() const { return QRect(left, top, Width(), Height()); }
};

// The four 10 x 10 handle squares straddling the corners between an outer and an
// inner frame: top-left, top-right, bottom-right, bottom-left.
inline void CornerHandles(const RECT& outer, const RECT& inner, RECT (&handles)[4])
{
    handles[0] = RECT{outer.left, outer.top, inner.left, inner.top};
    handles[1] = RECT{inner.right, outer.top, outer.right, inner.top};
    handles[2] = RECT{inner.right, inner.bottom, outer.right, outer.bottom};
    handles[3] = RECT{outer.left, inner.bottom, inner.left, outer.bottom};
}
