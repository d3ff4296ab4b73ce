#pragma once
// The pallet label orientation view: pallets, each with a name, twelve labels
// and five value/flag pairs. Its layout only adjusts the host chart's
// rectangles; nothing draws it.

#include "charts/ChartHelper.h"
#include "model/NodeList.h"
#include "visuals/ScaledFamily.h"

#include <QString>

class CArchive;

class CScaledOrientationPalletLabel
{
public:
    CScaledOrientationPalletLabel() = default;
    virtual ~CScaledOrientationPalletLabel();
    CScaledOrientationPalletLabel(const CScaledOrientationPalletLabel&) = delete;
    CScaledOrientationPalletLabel& operator=(const CScaledOrientationPalletLabel&) = delete;

    qint32 m_aWords[2] = {};
    quint8 m_nByte = 0;
    QString m_strText;
    CNodeList m_lstMarks;   // owned
    quint32 m_nRunWord = 0;
    float m_fValue = 0.0f;
    quint32 m_aRunWords[2] = {};
};

class CScaledOrientationPallet : public CNode
{
public:
    static constexpr int kLabels = 12;
    static constexpr int kResetLabels = 8;   // labels 8 to 11 keep their state
    static constexpr int kValues = 5;
    // id, name, twelve label texts, five (int32, boolean) pairs
    static constexpr qint32 kMinRecordBytes = 4 + (1 + kLabels) * vx::kMinStringBytes + kValues * 5;

    CScaledOrientationPallet() { Reset(); }
    ~CScaledOrientationPallet() override;
    CScaledOrientationPallet(const CScaledOrientationPallet&) = delete;
    CScaledOrientationPallet& operator=(const CScaledOrientationPallet&) = delete;

    void Reset();
    void Serialize(CArchive& ar);

    QString m_strName;
    CScaledOrientationPalletLabel m_aLabels[kLabels];
    quint32 m_nRunWord = 0;
    qint32 m_aValues[kValues] = {};
    bool m_aFlags[kValues] = {};
    double m_dRunValue = 0.0;
    bool m_bFresh = false;
};

class CScaledOrientation : public CNode, public CChartHelper
{
public:
    static constexpr int kTexts = 8;
    static constexpr int kTitleHeight = 18;
    static constexpr float kRangeUnset = -1.0e7f;

    CScaledOrientation() { Reset(); }
    ~CScaledOrientation() override;

    // Sets the host chart's plot left edge and title strip; the argument is not
    // used. Without a host chart nothing changes.
    void Layout(const RECT& rc);
    void LayoutIn(const RECT& bitmap) override { Layout(bitmap); }
    // Clears the run-time state and resets every pallet.
    void Reset();

    // Loading replaces the pallets the view holds.
    void Serialize(CArchive& ar);

    qint32 m_nSetting1 = 0;
    qint32 m_nSetting2 = 0;
    QString m_aTexts[kTexts];
    CNodeList m_lstPallets;   // CScaledOrientationPallet, owned
    qint32 m_nSetting3 = 0;
    bool m_bSetting = false;
    float m_fConstant = 4000.0f;
    float m_fRangeA = 0.0f;
    float m_fRangeB = 0.0f;
    qint32 m_nRunValue = 0;
    bool m_bRunFlag = false;
    double m_dRunValue = 0.0;
};
