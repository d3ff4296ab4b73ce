/*
 * Keeps a text box's rectangle, the geometry derived from it and its archive record. Moving the
 * box or a corner changes m_rcWindow first and then runs UpdateLayout, which rebuilds the inner
 * and outer rectangles and the handles. Code that sets m_rcWindow directly must call UpdateLayout
 * itself, or these go stale.
 */
#include "display/ValueWindow.h"

#include "model/RecordLists.h"
#include "platform/Archive.h"

CValueWindow::CValueWindow()
{
    m_nWord2 = kHitBody;
}

void CValueWindow::MoveTo(qint32 x, qint32 y)
{
    m_rcWindow.MoveTo(x, y);
    UpdateLayout();
}

int CValueWindow::SetCorner(int corner, qint32 x, qint32 y)
{
    // Each corner is tested against the opposite edges drawn in by 16. With right at 200, corner 0
    // takes x up to 183, and a point failing on either axis moves nothing.
    const RECT g = m_rcWindow.Inflated(-16);
    RECT& w = m_rcWindow;
    switch (corner) {
    case 0:
        if (x < g.right && y < g.bottom) {
            w.left = x;
            w.top = y;
        }
        break;
    case 1:
        if (x > g.left && y < g.bottom) {
            w.right = x;
            w.top = y;
        }
        break;
    case 2:
        if (x > g.left && y > g.top) {
            w.right = x;
            w.bottom = y;
        }
        break;
    case 3:
        if (x < g.right && y > g.top) {
            w.left = x;
            w.bottom = y;
        }
        break;
    default:
        break;
    }
    UpdateLayout();
    return 0;
}

void CValueWindow::UpdateLayout()
{
    m_rcInner = m_rcWindow.Inflated(-5);
    m_rcOuter = m_rcWindow.Inflated(5);
    const RECT& o = m_rcOuter;
    const RECT& i = m_rcInner;
    // Each handle fills the square between outer and inner corner: a window left of 100 gives a
    // first handle from 95 to 105.
    m_rcHandles[0] = RECT{o.left, o.top, i.left, i.top};
    m_rcHandles[1] = RECT{i.right, o.top, o.right, i.top};
    m_rcHandles[2] = RECT{i.right, i.bottom, o.right, o.bottom};
    m_rcHandles[3] = RECT{o.left, i.bottom, i.left, o.bottom};
}

void CValueWindow::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The record has no field names, so the reading branch must take the same fields in
        // exactly this order.
        ar << id << m_nReserved1 << m_nReserved2 << m_nReserved3 << m_bReserved1 << m_strText << m_bReserved3
           << m_nReserved6 << m_bReserved4 << m_bReserved5 << m_bReserved6 << m_bReserved2 << m_nReserved4
           << m_nReserved7 << m_nFontSize << m_nReserved5 << m_nReserved8 << m_strReserved1;
        vx::WriteRect(ar, m_rcWindow);
        ar << m_strFontFace;
        for (const RECT& h : m_rcHandles)
            vx::WriteRect(ar, h);
        vx::WriteRect(ar, m_rcInner);
        vx::WriteRect(ar, m_rcOuter);
        return;
    }
    // the id is taken only once the whole record has been read
    const qint32 newId = ar.ReadInt();
    ar >> m_nReserved1 >> m_nReserved2 >> m_nReserved3 >> m_bReserved1 >> m_strText >> m_bReserved3 >> m_nReserved6
        >> m_bReserved4 >> m_bReserved5 >> m_bReserved6 >> m_bReserved2 >> m_nReserved4 >> m_nReserved7 >> m_nFontSize
        >> m_nReserved5 >> m_nReserved8 >> m_strReserved1;
    // The derived rectangles come from the record as stored; UpdateLayout is not run on them.
    m_rcWindow = vx::ReadRect(ar);
    ar >> m_strFontFace;
    for (RECT& h : m_rcHandles)
        h = vx::ReadRect(ar);
    m_rcInner = vx::ReadRect(ar);
    m_rcOuter = vx::ReadRect(ar);
    id = newId;
}
