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
    // Takes the graphic out of the selection and the list and deletes it; returns
    // the number of graphics left.
    int DeleteGraphic(CGraphic* graphic);
    void ClearSelectedText();
    // -1 keeps the current value.
    void SetTextAlignment(qint32 horizontal, qint32 vertical);
    // Modes 1 left, 2 right, 3 top, 4 bottom, 5 vertical centre, 6 horizontal
    // centre, 7 distribute vertically, 8 distribute horizontally. Returns 0.
    int AlignSelected(int mode);
    // The first selected graphic's width, height or both for every selected one;
    // the selection's count, 0 when nothing is selected.
    int MakeSameWidth();
    int MakeSameHeight();
    int MakeSameSize();
    int GetCount() const { return m_graphics.GetCount(); }

    enum AlignMode { ALIGN_LEFT = 1, ALIGN_RIGHT, ALIGN_TOP, ALIGN_BOTTOM, ALIGN_VCENTER, ALIGN_HCENTER,
                     DISTRIBUTE_VERT, DISTRIBUTE_HORZ };

    CNodeList m_graphics;    // CGraphic, owned
    CNodeList m_selection;   // CGraphic, referred to
    bool m_bKeepAspect = false;

private:
    void Distribute(bool vertical);
    int MakeSame(bool width, bool height);
};
