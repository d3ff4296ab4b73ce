/*
 * Saves and loads the orientation view with its pallets, and fits the host chart's title strip and
 * plot edge. Both Serialize methods write and read their fields in one fixed order, the view's own
 * fields before its pallets. Loading ends in Reset, which clears run-time state in the view and
 * its pallets but leaves what was just read.
 */
#include "visuals/ScaledOrientation.h"

#include "charts/Chart.h"
#include "model/RecordLists.h"
#include "platform/Archive.h"

CScaledOrientationPalletLabel::~CScaledOrientationPalletLabel() { m_lstMarks.DeleteAll(); }

CScaledOrientationPallet::~CScaledOrientationPallet() = default;   // each label deletes its marks

void CScaledOrientationPallet::Reset()
{
    // Also runs after loading, so the stored id, name, texts, values and flags must stay untouched
    // here. After construction labels 0 to 7 hold the value -100, while labels 8 to 11 still hold
    // 0.
    m_nRunWord = 0;
    m_dRunValue = 0.0;
    m_bFresh = true;
    for (int k = 0; k < kResetLabels; ++k) {
        CScaledOrientationPalletLabel& label = m_aLabels[k];
        label.m_lstMarks.DeleteAll();
        label.m_fValue = -100.0f;
        label.m_nRunWord = 0;
        label.m_aRunWords[0] = label.m_aRunWords[1] = 0;
    }
}

void CScaledOrientationPallet::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << id << m_strName;
        for (const auto& label : m_aLabels)
            ar << label.m_strText;
        for (int k = 0; k < kValues; ++k)
            ar << m_aValues[k] << m_aFlags[k];
        return;
    }
    // Must mirror the storing branch: the twelve texts come as one run, then values and flags
    // alternate.
    ar >> id >> m_strName;
    for (auto& label : m_aLabels)
        ar >> label.m_strText;
    for (int k = 0; k < kValues; ++k)
        ar >> m_aValues[k] >> m_aFlags[k];
}

CScaledOrientation::~CScaledOrientation() { m_lstPallets.DeleteAll(); }

void CScaledOrientation::Layout(const RECT& /*rc*/)
{
    if (!m_pChart)
        return;
    m_pChart->m_rcPlot.left = 12;
    const RECT& chart = m_pChart->m_rcChart;
    // The strip sits directly above the chart: a chart top of 40 gives a title from 22 to 40.
    m_pChart->m_rcTitle = RECT{chart.left, chart.top - kTitleHeight, chart.right, chart.top};
}

void CScaledOrientation::Reset()
{
    m_fRangeA = kRangeUnset;
    m_fRangeB = kRangeUnset;
    m_nRunValue = 0;
    m_bRunFlag = false;
    m_dRunValue = 0.0;
    for (auto* pallet : m_lstPallets.Items<CScaledOrientationPallet>())
        pallet->Reset();
}

void CScaledOrientation::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_nSetting1 << m_nSetting2;
        SerializeReservedTail(ar, &m_nSetting3, &m_bSetting);
        for (const QString& text : m_aTexts)
            ar << text;
        vx::WriteCountedRecords<CScaledOrientationPallet>(ar, m_lstPallets);
        return;
    }
    ar >> m_nSetting1 >> m_nSetting2;
    SerializeReservedTail(ar, &m_nSetting3, &m_bSetting);
    for (QString& text : m_aTexts)
        ar >> text;
    const qint32 count =
        ar.ReadCount(vx::kMaxScaledItems, CScaledOrientationPallet::kMinRecordBytes, "orientation pallet");
    // a view read twice holds one copy of each pallet
    m_lstPallets.DeleteAll();
    vx::ReadRecords<CScaledOrientationPallet>(ar, count, m_lstPallets);
    Reset();
}
