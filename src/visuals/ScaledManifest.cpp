/*
 * Keeps a pallet's items, lays out their scrollable list and stores or loads them. Layout sets the
 * rectangles from the host chart's bitmap and ends in UpdateScroll, which derives the visible rows
 * and the thumb from the item count, the row height and the first row. Loading rebuilds both item
 * lists and then calls Reset, so the list starts again at its first row.
 */
#include "visuals/ScaledManifest.h"

#include "charts/Chart.h"
#include "model/RecordLists.h"
#include "platform/Archive.h"

#include <algorithm>

CScaledManifestPalletItem::~CScaledManifestPalletItem() { m_lstRunTime.DeleteAll(); }

void CScaledManifestPalletItem::Reset()
{
    m_lstRunTime.DeleteAll();
    std::fill(std::begin(m_aRunWords), std::end(m_aRunWords), 0);
    m_dRunValue = 0.0;
}

void CScaledManifestPalletItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_strCol1 << m_strCol2 << m_nCol3;
    else
        ar >> m_strCol1 >> m_strCol2 >> m_nCol3;
}

CScaledManifestPallet::~CScaledManifestPallet() { DeleteItems(); }

void CScaledManifestPallet::ResetItems()
{
    std::fill(std::begin(m_aRunWords), std::end(m_aRunWords), 0u);
    for (auto* item : m_lstItems.Items<CScaledManifestPalletItem>())
        item->Reset();
    for (auto* item : m_lstTpItems.Items<CScaledManifestPalletItem>())
        item->Reset();
}

void CScaledManifestPallet::DeleteItems()
{
    m_lstItems.DeleteAll();
    m_lstTpItems.DeleteAll();
}

CScaledManifest::~CScaledManifest() = default;   // the pallet deletes its items

void CScaledManifest::Layout(const RECT& /*rc*/)
{
    if (!m_pChart)
        return;
    m_pChart->m_rcPlot.left = 12;
    const RECT& chart = m_pChart->m_rcChart;
    m_pChart->m_rcTitle = RECT{chart.left, chart.top - kTitleHeight, chart.right, chart.top};

    const RECT r{0, 0, m_pChart->m_rcBitmap.Width(), m_pChart->m_rcBitmap.Height()};
    m_rcHeader = RECT{r.left, r.top, r.right, r.top + kHeaderHeight};
    // With a 400 by 300 bitmap the scroll bar spans 385 to 399 across and 48 to 298 down, and the
    // list takes 0 to 385 across and 48 to 300 down.
    m_rcScroll = RECT{r.right - kScrollWidth, m_rcHeader.bottom, r.right - 1, r.bottom - 2};
    m_rcList = RECT{r.left, m_rcHeader.bottom, m_rcScroll.left, r.bottom};
    // Shrunk last, because the list and scroll bar take their top from the full header's bottom.
    m_rcHeader = m_rcHeader.Inflated(-4);
    UpdateScroll();
}

int CScaledManifest::UpdateScroll()
{
    // A list 252 pixels high with 20-pixel rows fits 12; with 50 items and the first row at 45,
    // just 5 remain. With no items or no row height the thumb keeps its old place.
    m_nCount = m_Pallet.m_lstItems.GetCount();
    m_nVisible = 0;
    if (m_nCount == 0 || m_nRowHeight <= 0)
        return 0;
    // unlike the map's tag list, the rows that fit come from the list's own height
    m_nVisible = std::min(m_rcList.Height() / m_nRowHeight, m_nCount - m_nFirst);
    m_rcThumb.left = m_rcScroll.left + 1;
    m_rcThumb.right = m_rcScroll.right - 1;
    vx::PlaceScrollThumb(m_rcThumb, m_rcScroll, m_nFirst, m_nVisible, m_nCount);
    return 0;
}

void CScaledManifest::Reset()
{
    std::fill(std::begin(m_aRunWords), std::end(m_aRunWords), 0u);
    m_bRunFlag = false;
    m_nFirst = 0;
    m_Pallet.ResetItems();
    UpdateScroll();
}

void CScaledManifest::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_nSetting1 << m_nSetting2;
        for (int k = 0; k < 3; ++k)
            ar << QString();
        SerializeReservedTail(ar, nullptr, &m_bSetting);
        ar << m_Pallet.m_strText1 << m_Pallet.m_strText2;
        // Transient items are left out, so the rest are counted first: the stored number must
        // match the records that follow.
        qint32 stored = 0;
        for (auto* item : m_Pallet.m_lstItems.Items<CScaledManifestPalletItem>())
            stored += item->m_bTransient ? 0 : 1;
        ar << stored;
        for (auto* item : m_Pallet.m_lstItems.Items<CScaledManifestPalletItem>())
            if (!item->m_bTransient)
                item->Serialize(ar);
        return;
    }
    ar >> m_nSetting1 >> m_nSetting2;
    for (int k = 0; k < 3; ++k)
        ar.ReadString();
    SerializeReservedTail(ar, nullptr, &m_bSetting);
    ar >> m_Pallet.m_strText1 >> m_Pallet.m_strText2;
    const qint32 count =
        ar.ReadCount(vx::kMaxScaledItems, CScaledManifestPalletItem::kMinRecordBytes, "manifest item");
    // a manifest read twice holds one copy of each item
    m_Pallet.DeleteItems();
    vx::ReadRecords<CScaledManifestPalletItem>(ar, count, [this](CScaledManifestPalletItem* item) {
        m_Pallet.m_lstItems.AddTail(item);
        if (item->IsTp()) {
            // The copy is not in the record; it is rebuilt from the item's columns as a separate
            // object, so each list can delete its own nodes.
            auto* copy = new CScaledManifestPalletItem;
            copy->m_strCol1 = item->m_strCol1;
            copy->m_strCol2 = item->m_strCol2;
            copy->m_nCol3 = item->m_nCol3;
            m_Pallet.m_lstTpItems.AddTail(copy);
        }
    });
    // Comes after the lists are filled, so the thumb is worked out for the new count from row 0.
    Reset();
}
