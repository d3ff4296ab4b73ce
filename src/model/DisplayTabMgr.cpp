/*
 * Keeps the display tabs and their background graphics in two owning lists, while each tab only
 * points at its graphic. Graphics and view settings are archived apart from the tabs and find
 * their tab again by id, so the tabs must be loaded before either of them. The strip layout fills
 * the rectangles that hit testing reads, so it has to run again after the tabs or the canvas
 * change.
 */
#include "model/DisplayTabMgr.h"

#include "display/Graphic.h"
#include "model/DisplayTab.h"
#include "model/DisplayTabExtraData.h"
#include "model/HitRecord.h"
#include "model/RecordLists.h"
#include "platform/Archive.h"
#include "platform/UiServices.h"

#include <memory>

CDisplayTabMgr::~CDisplayTabMgr()
{
    DeleteAll();
}

CDisplayTab* CDisplayTabMgr::AddTab(qint32 requestedId, const QString& name, COLORREF colour)
{
    auto* tab = new CDisplayTab;
    // A request of 0 draws a random id, and kDefaultTabRequest is the way to get the real id 0.
    // Other values are taken as given, without a check for duplicates.
    if (requestedId == 0)
        tab->id = m_tabs.GetUniqueRandomId(32000);
    else if (requestedId == kDefaultTabRequest)
        tab->id = 0;
    else
        tab->id = requestedId;
    tab->m_extraData.m_nOwnerId = tab->id;
    tab->m_strName = name;
    tab->m_crBackground = colour;
    m_tabs.AddTail(tab);
    return tab;
}

void CDisplayTabMgr::DeleteAll()
{
    // Tabs go first, so no tab is left pointing at a deleted graphic.
    m_tabs.DeleteAll();
    m_tabGraphics.DeleteAll();
}

CDisplayTab* CDisplayTabMgr::ResolveTab(qint32 tabId) const
{
    // 0 stands for the first tab in the list, whatever its own id: with tabs 512 and 77, it
    // resolves to 512.
    if (tabId == 0)
        return m_tabs.FirstAs<CDisplayTab>();
    return m_tabs.FindAs<CDisplayTab>(tabId);
}

void CDisplayTabMgr::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        vx::WriteCountedRecords<CDisplayTab>(ar, m_tabs);
    else
        vx::ReadCountedRecords<CDisplayTab>(ar, m_tabs, kMaxTabs, CDisplayTab::kMinRecordBytes, "display tab");
}

void CDisplayTabMgr::ReadTabGraphics(CArchive& ar, qint32 count)
{
    // Checked before anything is read, so that a damaged count does not drive the loop.
    ar.CheckCount(count, kMaxTabs, 4, "tab graphic");
    vx::ReadRecords<CGraphic>(ar, count, [this](CGraphic* graphic) {
        graphic->RecreateGdiObjects();
        AttachTabGraphic(graphic);
    });
}

void CDisplayTabMgr::AttachTabGraphic(CGraphic* graphic)
{
    if (!graphic)
        return;
    // The list takes the graphic even when no tab matches, so it still has an owner. If two
    // graphics name the same tab, the later one becomes its background and the earlier stays in
    // the list.
    m_tabGraphics.AddTail(graphic);
    if (CDisplayTab* tab = ResolveTab(graphic->m_nTabId))
        tab->m_pBackgroundGraphic = graphic;
}

CGraphic* CDisplayTabMgr::SetBackgroundImage(CDisplayTab* tab, const QString& path, const QString& title,
                                             const QString& extension)
{
    if (!tab)
        return nullptr;
    auto graphic = std::make_unique<CGraphic>();
    graphic->m_nKind = GRAPHIC_IMAGE;
    graphic->m_nTabId = tab->id;
    graphic->id = m_tabGraphics.GetUniqueRandomId(32000);
    // Loading comes before the old picture is removed: on failure the tab keeps its current
    // background and the unique_ptr frees the new graphic.
    if (graphic->LoadImageFile(path, title, extension) == 0) {
        vx::MessageBox(QStringLiteral("Error: Could not load %1. No image control placed on tab view.").arg(path),
                       vx::MB_OK | vx::MB_ICONERROR);
        return nullptr;
    }
    DeleteBackgroundImage(tab);
    const RECT& image = graphic->m_rcImage;
    // The picture sits at the canvas origin in its own size, so an 800 by 600 image gets the
    // rectangle 0, 0, 800, 600.
    graphic->SetStyle(RECT{0, 0, image.Width(), image.Height()}, vx::Rgb(98, 174, 178), vx::Rgb(0, 0, 0), 1, false);
    graphic->m_strName = QStringLiteral("%1.%2").arg(title, extension);
    CGraphic* placed = graphic.release();
    m_tabGraphics.AddTail(placed);
    tab->m_pBackgroundGraphic = placed;
    return placed;
}

void CDisplayTabMgr::DeleteBackgroundImage(CDisplayTab* tab)
{
    if (!tab || !tab->m_pBackgroundGraphic)
        return;
    CGraphic* old = tab->m_pBackgroundGraphic;
    // Cleared before the delete so that the tab never points at a freed graphic.
    tab->m_pBackgroundGraphic = nullptr;
    if (m_tabGraphics.Contains(old))
        m_tabGraphics.RemoveAndDelete(old);
}

void CDisplayTabMgr::WriteTabExtraData(CArchive& ar)
{
    for (CDisplayTab* tab : m_tabs.Items<CDisplayTab>()) {
        // Refreshed at each save, because loading a tab sets its id but not this copy of it. No
        // count is written here; the reader gets it from its caller.
        tab->m_extraData.m_nOwnerId = tab->id;
        tab->m_extraData.Serialize(ar);
    }
}

void CDisplayTabMgr::ReadTabExtraData(CArchive& ar, qint32 count)
{
    ar.CheckCount(count, kMaxTabs, CDisplayTabExtraData::kMinRecordBytes, "tab view settings");
    for (qint32 i = 0; i < count; ++i) {
        CDisplayTabExtraData data;
        // The record is read even if no tab claims it, since the archive must advance to the next
        // one; such settings are then dropped.
        data.Serialize(ar);
        if (CDisplayTab* tab = ResolveTab(data.m_nOwnerId))
            tab->SetExtraData(&data);
    }
}

void CDisplayTabMgr::LayoutTabStrip(const RECT& canvas)
{
    const int n = m_tabs.GetCount();
    // Centres the tabs alone; the 64 pixels added to the strip are not counted. If the tabs end at
    // x = 500, the strip ends at 564 and the button spans 512 to 576.
    qint32 d = (canvas.left + canvas.right) / 2 - (kTabWidth / 2) * n;
    m_rcStrip = RECT{d, canvas.top, d + kTabWidth * n + 64, canvas.top + kTabHeight};
    for (CDisplayTab* tab : m_tabs.Items<CDisplayTab>()) {
        tab->m_rcTab = RECT{d, canvas.top, d + kTabWidth, canvas.top + kTabHeight};
        d += kTabWidth;
    }
    m_rcNewTabButton = RECT{d + 12, canvas.top + 1, d + 76, canvas.top + 25};
}

int CDisplayTabMgr::HitTest(qint32 x, qint32 y, HitRecord& hit)
{
    // The button reaches 12 pixels past the strip's right edge; test it first
    // so that all of it answers.
    if (m_rcNewTabButton.PtInRect(x, y)) {
        hit.m_nType = HIT_NEWTAB;
        hit.m_pObject = this;
        return -1;
    }
    // The strip extends past the last tab, so a point inside it may still hit no tab. The result
    // is then 0 and hit is left unchanged.
    if (!m_rcStrip.PtInRect(x, y))
        return 0;
    for (CDisplayTab* tab : m_tabs.Items<CDisplayTab>()) {
        if (tab->m_rcTab.PtInRect(x, y)) {
            hit.m_nType = HIT_TAB;
            hit.m_pObject = tab;
            return HIT_TAB;
        }
    }
    return 0;
}
