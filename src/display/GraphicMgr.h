#pragma once
// Keeper of the graphics of all display tabs: owns them in drawing order (the
// tail is drawn last) and keeps their selection.

#include "model/NodeList.h"

class CArchive;
class CGraphic;

class CGraphicMgr
{
public:
    static constexpr qint32 kMaxGraphics = 32000;

    CGraphicMgr() = default;
    ~CGraphicMgr();
    CGraphicMgr(const CGraphicMgr&) = delete;
    CGraphicMgr& operator=(const CGraphicMgr&) = delete;

    // The count, then each graphic's record. Loading appends.
    void Serialize(CArchive& ar);

    // Clear first empties the selection; select adds the graphic once and sets
    // its flag, with bringToFront also moving it to the top of the drawing
    // order; otherwise it leaves the selection. Returns 0.
    int Select(CGraphic* graphic, bool select, bool clearFirst, bool bringToFront);
    void ClearSelection();
    // Empties the selection and deletes every graphic.
    void DeleteAll();
    int GetCount() const { return m_graphics.GetCount(); }

    CNodeList m_graphics;    // CGraphic, owned
    CNodeList m_selection;   // CGraphic, referred to
    bool m_bKeepAspect = false;
};
