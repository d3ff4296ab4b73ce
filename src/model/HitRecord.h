#pragma once
// The canvas's hit and drag record: what the last hit tests found, the drag in
// progress and the route of a connector line being dragged.

#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QImage>
#include <QList>
#include <QPainterPath>

class QPainter;

// Elbow route of a connector from a start point to an end point.
struct ConnectorRoute
{
    static constexpr int kMaxPoints = 7;
    // Steps out this far from each end before turning.
    static constexpr int kStep = 12;

    POINT m_ptEnd;
    POINT m_points[kMaxPoints];   // m_points[0] is the start
    qint32 m_nCount = 0;
    qint32 m_nSettings[4] = {1, 0, 1, 0};
    bool m_bUpward = false;       // the end lies above the start

    void Clear() { *this = ConnectorRoute(); }
    // Computes the route from (a, b) to (c, d).
    void Compute(qint32 a, qint32 b, qint32 c, qint32 d);
};

class HitRecord
{
public:
    enum DragStyle { StyleStraight = 0, StyleElbow = 1, StyleBezier = 2 };

    HitRecord() = default;

    // Back to the state of a new record.
    void Reset() { *this = HitRecord(); }
    // Stores the point as drag start while the drag-start flag is set, else as drag end.
    void SetDragPoint(qint32 x, qint32 y);
    // Normalised rectangle between drag start and drag end (rubber band).
    void GetDragRect(RECT& out) const;
    void SavePrevious();
    void SetHover(qint32 type, void* object);

    // The outline DrawDragLine strokes, from drag start to drag end.
    QPainterPath DragLinePath(int style);
    // Draws the line being dragged with the painter's pen, then image 1 of the
    // image list at the end and image 4 at the start (when the list has them).
    void DrawDragLine(QPainter& painter, int style, const QList<QImage>& imageList);

    template <typename T> T* ObjectAs() const { return static_cast<T*>(m_pObject); }

    // The object of a hit is whatever its type code says it is.
    void* m_pObject = nullptr;
    qint32 m_nType = 0;
    void* m_pPrevObject = nullptr;
    qint32 m_nPrevType = 0;
    POINT m_ptGrabOffset;
    qint32 m_nHoverType = 0;
    void* m_pHoverObject = nullptr;
    bool m_bFlag1 = false;
    bool m_bDragStart = false;
    POINT m_ptDragStart;
    POINT m_ptDragEnd;
    bool m_bDragging = false;
    ConnectorRoute m_route;
    COLORREF m_crColour = 0x99FFFF;
    qint32 m_nWords[4] = {0, 0, 0, 0};
    // What the canvas draws over its buffer while the mouse drags: a line from the
    // drag start (of this kind of object) to the drag end, or a rubber band.
    bool m_bDragLine = false;
    qint32 m_nDragKind = 0;
    bool m_bRubberBand = false;
};
