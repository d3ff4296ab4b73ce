#include "drawing/Arc.h"

#include <algorithm>
#include <cmath>

namespace {

// An edge of the bounding square: worked out in double, then held where every
// placed coordinate lies, so a damaged radius can neither overflow nor leave int.
qint32 Edge(int centre, double offset)
{
    const double edge = double(centre) + offset;
    if (std::isnan(edge))
        return centre;
    return qint32(std::clamp(edge, double(-vx::kMaxFileCoordinate), double(vx::kMaxFileCoordinate)));
}

} // namespace

void CArc::SetCentre(int x, int y)
{
    const double r = double(m_fRadius);
    m_nLeft = Edge(x, -r);
    m_nTop = Edge(y, -r);
    m_nRight = Edge(x, r);
    m_nBottom = Edge(y, r);
    m_rcBounds = RECT{m_nLeft, m_nTop, m_nRight, m_nBottom};
}

void CArc::SetWidth(qint32 width)
{
    m_nPenWidth = width;
    m_pen = QPen(vx::ToQColor(m_crColour), qBound(0, width, 1000), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}
