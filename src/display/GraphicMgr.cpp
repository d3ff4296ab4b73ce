#include "display/GraphicMgr.h"

#include "display/Graphic.h"
#include "model/RecordLists.h"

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
    const qint32 count = ar.ReadCount(kMaxGraphics, 4, "graphic");
    vx::ReadRecords<CGraphic>(ar, count, [this](CGraphic* graphic) {
        graphic->RecreateGdiObjects();
        m_graphics.AddTail(graphic);
    });
}

int CGraphicMgr::Select(CGraphic* graphic, bool select, bool clearFirst, bool bringToFront)
{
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
    for (CGraphic* graphic : m_selection.Items<CGraphic>())
        graphic->m_bSelected = false;
    m_selection.RemoveAll();
}

void CGraphicMgr::DeleteAll()
{
    m_selection.RemoveAll();
    m_graphics.DeleteAll();
}
