/*
 * Owns the graphics in one list and refers to the selected ones in a second list, on which the
 * text, alignment and sizing commands work. Selection is recorded twice, in m_selection and in
 * each graphic's m_bSelected, and the two have to change together. Since the selection holds plain
 * pointers, a graphic leaves it before it is deleted. The arrangement commands first measure the
 * selection and then pass each new rectangle to the graphic's SetBounds.
 */
#include "display/GraphicMgr.h"

#include "display/Graphic.h"
#include "model/RecordLists.h"
#include "platform/Logging.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Bounds of the selected graphics, from the starting values the arrangement
// commands have always used.
struct SelectionBounds
{
    qint32 left = 1000000;
    qint32 right = -100000;
    qint32 top = 1000000;
    qint32 bottom = -1000000;
};

SelectionBounds BoundsOf(const CNodeList& selection)
{
    // An empty selection returns the starting values unchanged, with left greater than right, so
    // the result means something only when at least one graphic is selected.
    SelectionBounds b;
    for (const CGraphic* g : selection.Items<CGraphic>()) {
        b.left = std::min(b.left, g->m_rect.left);
        b.right = std::max(b.right, g->m_rect.right);
        b.top = std::min(b.top, g->m_rect.top);
        b.bottom = std::max(b.bottom, g->m_rect.bottom);
    }
    return b;
}

void MoveGraphicTo(CGraphic* g, qint32 x, qint32 y)
{
    RECT r = g->m_rect;
    r.MoveTo(x, y);
    g->SetBounds(r);
}

} // namespace

CGraphicMgr::~CGraphicMgr()
{
    DeleteAll();
}

void CGraphicMgr::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        vx::WriteCountedRecords<CGraphic>(ar, m_graphics);
        return;
    }
    // The count is read with kMaxGraphics as its limit before any record. Each graphic has its
    // drawing objects recreated before it joins the list.
    const qint32 count = ar.ReadCount(kMaxGraphics, 4, "graphic");
    vx::ReadRecords<CGraphic>(ar, count, [this](CGraphic* graphic) {
        graphic->RecreateGdiObjects();
        m_graphics.AddTail(graphic);
    });
}

int CGraphicMgr::Select(CGraphic* graphic, bool select, bool clearFirst, bool bringToFront)
{
    // Clearing comes before the null test, so a null graphic with clearFirst set simply deselects
    // everything.
    if (clearFirst)
        ClearSelection();
    if (!graphic)
        return 0;
    if (select) {
        m_selection.AddTailOnce(graphic);
        graphic->m_bSelected = true;
        if (bringToFront)
            m_graphics.MoveToTail(graphic);
    } else {
        m_selection.Remove(graphic);
        graphic->m_bSelected = false;
    }
    return 0;
}

void CGraphicMgr::ClearSelection()
{
    // The flags are reset while the list still names the graphics; after RemoveAll there would be
    // no record of which ones to reset.
    for (CGraphic* graphic : m_selection.Items<CGraphic>())
        graphic->m_bSelected = false;
    m_selection.RemoveAll();
}

void CGraphicMgr::DeleteAll()
{
    m_selection.RemoveAll();
    m_graphics.DeleteAll();
}

int CGraphicMgr::DeleteGraphic(CGraphic* graphic)
{
    if (graphic) {
        vx::Trace(lcDisplay, vx::Format("\nAbout to delete [%s], with ID: %d\n", graphic->m_strText.toUtf8().constData(),
                                        graphic->id));
        // The trace above reads the graphic's text and id, and the selection still points to it,
        // so both steps have to come before the delete.
        m_selection.Remove(graphic);
        m_graphics.RemoveAndDelete(graphic);
    }
    return m_graphics.GetCount();
}

void CGraphicMgr::ClearSelectedText()
{
    for (CGraphic* graphic : m_selection.Items<CGraphic>())
        graphic->m_strText.clear();
}

void CGraphicMgr::SetTextAlignment(qint32 horizontal, qint32 vertical)
{
    for (CGraphic* graphic : m_selection.Items<CGraphic>())
        graphic->SetTextAlignment(horizontal, vertical);
}

int CGraphicMgr::AlignSelected(int mode)
{
    // The bounds are taken once, before anything moves. Measured inside the loop, they would shift
    // with each graphic already placed.
    const SelectionBounds b = BoundsOf(m_selection);
    for (CGraphic* g : m_selection.Items<CGraphic>()) {
        const RECT& r = g->m_rect;
        switch (mode) {
        case ALIGN_LEFT:
            MoveGraphicTo(g, b.left, r.top);
            break;
        case ALIGN_RIGHT:
            // With a common right edge of 300, a graphic 80 wide gets its left edge at 220.
            MoveGraphicTo(g, b.right - r.Width(), r.top);
            break;
        case ALIGN_TOP:
            MoveGraphicTo(g, r.left, b.top);
            break;
        case ALIGN_BOTTOM:
            MoveGraphicTo(g, r.left, b.bottom - r.Height());
            break;
        case ALIGN_VCENTER:
            // the top edges go to the centre line, as the command has always done
            MoveGraphicTo(g, r.left, qint32(float(b.bottom - b.top) * 0.5f + float(b.top)));
            break;
        case ALIGN_HCENTER:
            // Here the left edges go to the centre line: bounds of 100 to 300 give 200 * 0.5 + 100
            // = 200 as every graphic's left.
            MoveGraphicTo(g, qint32(float(b.right - b.left) * 0.5f + float(b.left)), r.top);
            break;
        default:
            break;
        }
    }
    // The two distribute modes fall through the loop's default, because spacing depends on the
    // whole selection and not on one graphic at a time.
    if (mode == DISTRIBUTE_VERT || mode == DISTRIBUTE_HORZ)
        Distribute(mode == DISTRIBUTE_VERT);
    return 0;
}

void CGraphicMgr::Distribute(bool vertical)
{
    const int n = m_selection.GetCount();
    if (n < 2)
        return;   // one graphic has nothing to be spaced from
    const SelectionBounds b = BoundsOf(m_selection);
    std::vector<CGraphic*> order;
    qint64 total = 0;
    for (CGraphic* g : m_selection.Items<CGraphic>()) {
        order.push_back(g);
        total += vertical ? g->m_rect.Height() : g->m_rect.Width();
    }
    // Graphics are spaced in the order they lie on the canvas, not the order of selection; a
    // stable sort keeps selection order for equal edges.
    std::stable_sort(order.begin(), order.end(), [vertical](const CGraphic* a, const CGraphic* c) {
        return vertical ? a->m_rect.top < c->m_rect.top : a->m_rect.left < c->m_rect.left;
    });
    const qint64 first = vertical ? b.top : b.left;
    const qint64 last = vertical ? b.bottom : b.right;
    // Three graphics 20 high between 0 and 100 leave 40 free, a gap of 20 and tops at 0, 40 and
    // 80. When the graphics don't fit, the minimum of n keeps the gap positive: 2 for two
    // graphics, 1 for more, and the row then runs past the old bounds.
    const qint64 space = std::max<qint64>(last - total - first, n);
    const qint32 gap = qint32(std::trunc(double(space) / double(n - 1)));
    qint32 at = qint32(first);
    for (CGraphic* g : order) {
        if (vertical) {
            MoveGraphicTo(g, g->m_rect.left, at);
            // The edge is read after the move, so the next position follows from where this
            // graphic now lies.
            at = g->m_rect.bottom + gap;
        } else {
            MoveGraphicTo(g, at, g->m_rect.top);
            at = g->m_rect.right + gap;
        }
    }
}

int CGraphicMgr::MakeSame(bool width, bool height)
{
    const CGraphic* first = m_selection.FirstAs<CGraphic>();
    if (!first)
        return 0;
    // The size is copied before the loop, which also passes through the first graphic. Left and
    // top stay: with w = 50, a graphic at left 10 ends at right 60.
    const qint32 w = first->m_rect.Width();
    const qint32 h = first->m_rect.Height();
    for (CGraphic* g : m_selection.Items<CGraphic>()) {
        RECT r = g->m_rect;
        if (width)
            r.right = r.left + w;
        if (height)
            r.bottom = r.top + h;
        g->SetBounds(r);
    }
    return m_selection.GetCount();
}

int CGraphicMgr::MakeSameWidth()
{
    return MakeSame(true, false);
}

int CGraphicMgr::MakeSameHeight()
{
    return MakeSame(false, true);
}

int CGraphicMgr::MakeSameSize()
{
    return MakeSame(true, true);
}
