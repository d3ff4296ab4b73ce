/*
 * Paints the row of display tabs and works out the area that painting touches. Both functions
 * first have the tab manager lay the strip out for the given canvas, then read the tab and button
 * rectangles it holds. TabStripArea repeats the offsets of DrawTabStrip by hand, so a change to
 * where something is painted has to be made in both, or a partial present can leave stale pixels.
 */
#include "canvas/TabStrip.h"

#include "drawing/FontSet.h"
#include "drawing/ImageLists.h"
#include "drawing/TGraphics.h"
#include "model/DisplayTab.h"
#include "model/DisplayTabMgr.h"

#include <QPainter>

namespace vx {

void DrawTabStrip(QPainter& painter, CDisplayTabMgr& tabs, const RECT& canvas, const CFontSet& fonts)
{
    tabs.LayoutTabStrip(canvas);
    const int width = canvas.right - canvas.left;
    CTGraphics::FillSolidRect(painter, RECT{0, canvas.top - 2, width, canvas.top + 28}, 0xFFF8F8);
    // the grey base line goes under the tabs, so that it never covers their names
    CTGraphics::FillSolidRect(painter, RECT{0, canvas.top + 19, width, canvas.top + 30}, 0xD2D2D2);
    const CDisplayTab* current = tabs.ResolveTab(tabs.m_nCurrentTabId);
    painter.save();
    painter.setFont(fonts.Font(CFontSet::FONT_12));
    painter.setPen(Qt::black);
    for (const CDisplayTab* tab : tabs.m_tabs.Items<CDisplayTab>()) {
        const RECT& r = tab->m_rcTab;
        const bool isCurrent = tab == current;
        DrawListImage(painter, IMAGES_TABS, isCurrent ? 2 : 1, r.left, r.top);
        DrawListImage(painter, IMAGES_16, isCurrent ? 51 : 47, r.left + 94, r.top + 4);
        if (tab->m_nMarker)
            DrawListImage(painter, IMAGES_16, 8, r.left + 8, r.top + 2);
        // The shift is made on a copy, because the tab's own rectangle also serves hit testing and
        // has to stay as laid out.
        RECT text = r;
        text.Offset(4, 4);
        CTGraphics::DrawText(painter, tab->m_strName, text, DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    painter.restore();
    DrawListImage(painter, IMAGES_TABS, 7, tabs.m_rcNewTabButton.left, tabs.m_rcNewTabButton.top);
}

RECT TabStripArea(CDisplayTabMgr& tabs, const RECT& canvas)
{
    tabs.LayoutTabStrip(canvas);
    RECT area{0, canvas.top - 2, canvas.right - canvas.left, canvas.top + 30};
    const auto grow = [&area](const RECT& r) {
        area = RECT{qMin(area.left, r.left), qMin(area.top, r.top), qMax(area.right, r.right),
                    qMax(area.bottom, r.bottom)};
    };
    const int w = ImageListCellWidth(IMAGES_TABS);
    const int h = ImageListCellHeight(IMAGES_TABS);
    for (const CDisplayTab* tab : tabs.m_tabs.Items<CDisplayTab>()) {
        // The name is drawn in the tab's rectangle shifted by 4, hence the 4 added to width and
        // height: a tab 120 wide with a picture 110 wide reaches 124 from its left edge.
        const RECT& r = tab->m_rcTab;
        // the tab's picture, its close mark and its name
        grow(RECT{r.left, r.top, r.left + qMax(w, r.Width() + 4), r.top + qMax(h, r.Height() + 4)});
        grow(RECT{r.left + 94, r.top + 4, r.left + 94 + ImageListCellWidth(IMAGES_16),
                  r.top + 4 + ImageListCellHeight(IMAGES_16)});
    }
    const RECT& button = tabs.m_rcNewTabButton;
    grow(RECT{button.left, button.top, button.left + w, button.top + h});
    return area;
}

} // namespace vx
