#pragma once
// A coloured range band of a custom gauge: a circle of a radius around the gauge's
// centre, drawn between its start and end points. The gauge fills, archives and draws it.

#include "model/NodeList.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QPen>
#include <QString>

class CArc : public CNode
{
public:
    CArc() = default;

    // The bounding square of side 2 x radius around (x, y), kept both as the RECT and
    // as the four ints.
    void SetCentre(int x, int y);
    // The width, and the pen made anew: solid in the arc's colour, flat ends, mitred joins.
    void SetWidth(qint32 width);

    QPen m_pen;                 // made by the gauge: solid, flat ends, mitred joins
    RECT m_rcBounds;
    double m_dStartValue = 0.0;
    double m_dStopValue = 0.0;
    qint32 m_nPenWidth = 1;
    COLORREF m_crColour = 0;
    float m_fRadius = 80.0f;
    QString m_strLabel;
    qint32 m_nLeft = 0;
    qint32 m_nTop = 0;
    qint32 m_nRight = 0;
    qint32 m_nBottom = 0;
    POINT m_ptStart;            // relative to the gauge
    POINT m_ptEnd;
    bool m_bShown = false;
    float m_fRadiusFraction = 0.0f;   // of the gauge's radius
    qint32 m_nReserved[2] = {0, 0};   // carried raw by the gauge's record
};
