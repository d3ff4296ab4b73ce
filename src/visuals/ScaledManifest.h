#pragma once
// The pallet manifest: the items of one pallet in a scrollable list under a
// 48-pixel header, and a second list with copies of the items whose second
// text begins with "tp". Its layout only computes rectangles; nothing draws it.

#include "charts/ChartHelper.h"
#include "model/NodeList.h"
#include "platform/Geometry.h"
#include "visuals/ScaledFamily.h"

#include <QString>

class CArchive;

class CScaledManifestPalletItem : public CNode
{
public:
    // two strings and an int32
    static constexpr qint32 kMinRecordBytes = 2 * vx::kMinStringBytes + 4;

    CScaledManifestPalletItem() = default;
    ~CScaledManifestPalletItem() override;
    CScaledManifestPalletItem(const CScaledManifestPalletItem&) = delete;
    CScaledManifestPalletItem& operator=(const CScaledManifestPalletItem&) = delete;

    // Deletes the run-time objects and zeroes the run-time values.
    void Reset();
    // The item's columns; the id and the run-time state are not stored.
    void Serialize(CArchive& ar);
    // Items whose second text begins with "tp" (case counts) are also listed as copies.
    bool IsTp() const { return m_strCol2.startsWith(QLatin1String("tp")); }

    CNodeList m_lstRunTime;   // owned
    QString m_strCol1;
    QString m_strCol2;
    qint32 m_nCol3 = 0;
    qint32 m_aRunWords[4] = {};
    double m_dRunValue = 0.0;
    bool m_bTransient = false;   // not stored
};

class CScaledManifestPallet
{
public:
    CScaledManifestPallet() = default;
    ~CScaledManifestPallet();
    CScaledManifestPallet(const CScaledManifestPallet&) = delete;
    CScaledManifestPallet& operator=(const CScaledManifestPallet&) = delete;

    void ResetItems();
    void DeleteItems();

    CNodeList m_lstItems;     // CScaledManifestPalletItem, owned
    CNodeList m_lstTpItems;   // copies of the "tp" items, owned
    quint32 m_aRunWords[3] = {};
    QString m_strText1;
    QString m_strText2;
};

class CScaledManifest : public CNode, public CChartHelper
{
public:
    static constexpr int kHeaderHeight = 48;
    static constexpr int kScrollWidth = 15;
    static constexpr int kTitleHeight = 18;

    CScaledManifest() = default;
    ~CScaledManifest() override;

    // Lays header, list and scroll bar out in the host chart's bitmap and sets the
    // chart's plot left edge and title strip; the argument is not used. Without a
    // host chart nothing changes.
    void Layout(const RECT& rc);
    void LayoutIn(const RECT& bitmap) override { Layout(bitmap); }
    // Count, visible rows and thumb. Returns 0.
    int UpdateScroll();
    // Clears the run-time state, resets the items and updates the scroll bar.
    void Reset();

    // Loading replaces the items the manifest holds.
    void Serialize(CArchive& ar);

    CScaledManifestPallet m_Pallet;
    qint32 m_nSetting1 = 0;
    qint32 m_nSetting2 = 0;
    quint32 m_aRunWords[11] = {};   // cleared by Reset
    quint32 m_nRunWord = 0;
    bool m_bRunFlag = false;        // cleared by Reset
    double m_dRunValue = 0.0;
    qint32 m_nRowHeight = 20;
    RECT m_rcHeader;
    RECT m_rcList;
    RECT m_rcScroll;
    qint32 m_nVisible = 0;
    qint32 m_nFirst = 0;
    qint32 m_nCount = 0;
    RECT m_rcThumb;
    bool m_bSetting = false;
};
