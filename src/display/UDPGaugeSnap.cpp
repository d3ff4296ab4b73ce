// Side links of value windows snapped edge to edge.

#include "display/UDPGauge.h"

namespace {

// Both bounds are strict: with x = 100 and d = 10, y passes from 91 to 109. A d of 0 or less
// matches nothing, not even equal values.
bool Within(qint32 x, qint32 y, qint32 d)
{
    return x - d < y && y < x + d;
}

} // namespace

// Touching edges alone are not enough: the tops must line up too for sides 1 and 3, the lefts for
// sides 2 and 4.
bool CUDPGauge::IsWithinSnapDistance(int side, const CUDPGauge& other, qint32 d) const
{
    const RECT& a = m_rcWindow;
    const RECT& b = other.m_rcWindow;
    switch (side) {
    case 1: return Within(a.left, b.right, d) && Within(a.top, b.top, d);
    case 2: return Within(a.top, b.bottom, d) && Within(a.left, b.left, d);
    case 3: return Within(a.right, b.left, d) && Within(a.top, b.top, d);
    case 4: return Within(a.bottom, b.top, d) && Within(a.left, b.left, d);
    default: return false;
    }
}

void CUDPGauge::LinkSide(int side, CUDPGauge* other)
{
    if (side < 1 || side > kSideCount || !other)
        return;
    // Sides count from 1 and slots from 0, so side 3 is kept in slot 2.
    m_SideLinks[side - 1] = GaugeSideLink{side, other->id, other};
    const int back = OppositeSide(side);
    other->m_SideLinks[back - 1] = GaugeSideLink{back, id, this};
}

bool CUDPGauge::HasSnapLinks() const
{
    for (const GaugeSideLink& link : m_SideLinks)
        if (link.m_nLinkedId > 0 || link.m_pLinked)
            return true;
    return false;
}
