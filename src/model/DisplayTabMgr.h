#pragma once
// The display tabs of a project: owns the tabs (in strip order) and their
// background pictures, knows the current tab, lays out the tab strip at the
// top of the canvas and hit-tests it.

#include "model/NodeList.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QString>

class CArchive;
class CDisplayTab;
class CDisplayTabExtraData;
class CGraphic;
class HitRecord;

class CDisplayTabMgr
{
public:
    // Hit types of the strip.
    static constexpr qint32 HIT_TAB = 78;
    static constexpr qint32 HIT_NEWTAB = 79;
    // Id request for the fixed id 0 of the default tab "Main View".
    static constexpr qint32 kDefaultTabRequest = -100;
    static constexpr qint32 kMaxTabs = 32000;
    // Strip geometry.
    static constexpr int kTabWidth = 110;
    static constexpr int kTabHeight = 28;

    CDisplayTabMgr() = default;
    ~CDisplayTabMgr();
    CDisplayTabMgr(const CDisplayTabMgr&) = delete;
    CDisplayTabMgr& operator=(const CDisplayTabMgr&) = delete;

    // Requested id 0 draws a fresh id, -100 gives id 0, anything else is kept.
    // The tab's view settings take the same owner id. The current tab stays.
    CDisplayTab* AddTab(qint32 requestedId, const QString& name, COLORREF colour);
    // Deletes every tab and every tab graphic.
    void DeleteAll();
    // The tab a stored tab reference names: 0 the first tab of the list, 1 or
    // more the tab with that id, a negative one none.
    CDisplayTab* ResolveTab(qint32 tabId) const;

    // The tab count, then each tab's record; loading appends.
    void Serialize(CArchive& ar);
    // Reads count tab graphics and attaches each to its tab.
    void ReadTabGraphics(CArchive& ar, qint32 count);
    // Keeps the graphic in the tab-graphics list and makes it the background of
    // the tab its tab id names (if any).
    void AttachTabGraphic(CGraphic* graphic);
    // A new picture (graphic kind 3, "<title>.<extension>") becomes the tab's
    // background; the old one goes only once the new file has loaded. A file that
    // does not load is reported and leaves the tab as it was. The new graphic or null.
    CGraphic* SetBackgroundImage(CDisplayTab* tab, const QString& path, const QString& title,
                                 const QString& extension);
    // The tab's background picture leaves the tab-graphics list and is deleted.
    void DeleteBackgroundImage(CDisplayTab* tab);

    // One view-settings record per tab, in tab order, each stamped with its tab's id.
    void WriteTabExtraData(CArchive& ar);
    // Reads count view-settings records and gives each to the tab its owner id names.
    void ReadTabExtraData(CArchive& ar, qint32 count);

    // Computes the strip, tab and new-tab button rectangles for a canvas: tabs
    // 110 x 28 centred on the canvas, the button 12 pixels after the last tab.
    void LayoutTabStrip(const RECT& canvas);
    // 0 outside the strip; -1 on the new-tab button (hit type 79 with the
    // manager); 78 on a tab (hit type 78 with the tab); else 0.
    int HitTest(qint32 x, qint32 y, HitRecord& hit);

    CNodeList m_tabs;   // CDisplayTab, owned, strip order
    RECT m_rcStrip;
    RECT m_rcNewTabButton;
    COLORREF m_crColour = 0x808000;
    qint32 m_nCurrentTabId = 0;
    CNodeList m_tabGraphics;   // CGraphic, owned
};
