#include "drawing/Arc.h"

void CArc::SetCentre(int x, int y)
{
    m_nLeft = int(float(x) - m_fRadius);
    m_nTop = int(float(y) - m_fRadius);
    m_nRight = int(float(x) + m_fRadius);
    m_nBottom = int(float(y) + m_fRadius);
    m_rcBounds = RECT{m_nLeft, m_nTop, m_nRight, m_nBottom};
}

void CArc::SetWidth(qint32 width)
{
    m_nPenWidth = width;
    m_pen = QPen(vx::ToQColor(m_crColour), qBound(0, width, 1000), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}
