/*
 * Turns two drag points into a rubber-band rectangle or a connector line, and remembers hit and
 * hover results. SetDragPoint supplies the points; DrawDragLine strokes the path from
 * DragLinePath, which recomputes m_route for elbow and Bezier styles.
 */
#include "model/HitRecord.h"

#include <QPainter>
#include <algorithm>

void ConnectorRoute::Compute(qint32 a, qint32 b, qint32 c, qint32 d)
{
    Clear();
    m_ptEnd = POINT{c, d};
    m_points[0] = POINT{a, b};
    m_bUpward = d < b;
    if (d == b || c == a) {
        m_points[1] = POINT{c, d};
        m_nCount = 2;
    } else if (c > a) {
        qint32 g = a + (c - a) / 2;
        // Below a gap of 24 the lower clamp bound would exceed the upper one, which std::clamp
        // forbids.
        if (c - a > 2 * kStep - 1)
            g = std::clamp(g, a + kStep, c - kStep);
        m_points[1] = POINT{g, b};
        m_points[2] = POINT{g, d};
        m_points[3] = POINT{c, d};
        m_nCount = 4;
    } else {
        // The end lies to the left, so the route loops round: (100, 0) to (0, 50) runs via (112,
        // 0), (112, 25), (50, 25), (-12, 25) and (-12, 50). The middle point is where two Bezier
        // curves join.
        const qint32 m = qint32((d - b) * 0.5 + b);
        const qint32 x = qint32((a - c) * 0.5 + c);
        m_points[1] = POINT{a + kStep, b};
        m_points[2] = POINT{a + kStep, m};
        m_points[3] = POINT{x, m};
        m_points[4] = POINT{c - kStep, m};
        m_points[5] = POINT{c - kStep, d};
        m_points[6] = POINT{c, d};
        m_nCount = 7;
    }
}

void HitRecord::SetDragPoint(qint32 x, qint32 y)
{
    // The flag is not cleared here; until the caller does so, each call moves the start again.
    if (m_bDragStart)
        m_ptDragStart = POINT{x, y};
    else
        m_ptDragEnd = POINT{x, y};
}

void HitRecord::GetDragRect(RECT& out) const
{
    out.left = std::min(m_ptDragStart.x, m_ptDragEnd.x);
    out.right = std::max(m_ptDragStart.x, m_ptDragEnd.x);
    out.top = std::min(m_ptDragStart.y, m_ptDragEnd.y);
    out.bottom = std::max(m_ptDragStart.y, m_ptDragEnd.y);
}

void HitRecord::SavePrevious()
{
    m_pPrevObject = m_pObject;
    m_nPrevType = m_nType;
}

void HitRecord::SetHover(qint32 type, void* object)
{
    m_nHoverType = type;
    m_pHoverObject = object;
}

QPainterPath HitRecord::DragLinePath(int style)
{
    const POINT s = m_ptDragStart;
    const POINT e = m_ptDragEnd;
    QPainterPath path(QPointF(s.x, s.y));
    if (style != StyleElbow && style != StyleBezier) {
        path.lineTo(e.x - 4, e.y);
        return path;
    }
    m_route.Compute(s.x, s.y, e.x, e.y);
    const POINT* p = m_route.m_points;
    const int n = m_route.m_nCount;
    // Counts of 4 and 7 give the start plus one or two whole cubics; a two-point route falls
    // through to a straight line.
    if (style == StyleBezier && n >= 3) {
        // consecutive cubic curves: two control points and an end point each
        for (int i = 1; i + 2 < n; i += 3)
            path.cubicTo(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, p[i + 2].x, p[i + 2].y);
    } else {
        for (int i = 1; i < n; ++i)
            path.lineTo(p[i].x, p[i].y);
    }
    return path;
}

void HitRecord::DrawDragLine(QPainter& painter, int style, const QList<QImage>& imageList)
{
    painter.save();
    // A brush would fill the open path as if it were closed.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(DragLinePath(style));
    if (imageList.size() > 1)
        painter.drawImage(QPoint(m_ptDragEnd.x - 10, m_ptDragEnd.y - 8), imageList.at(1));
    if (imageList.size() > 4)
        painter.drawImage(QPoint(m_ptDragStart.x - 8, m_ptDragStart.y - 8), imageList.at(4));
    painter.restore();
}
