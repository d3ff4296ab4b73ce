#pragma once
// The image pallet analyses: six pallet drop zones with fixed rectangles in
// millimetres, a list of EPC tag records, four colours and a set of stored
// settings. The dual variant keeps its own settings and bounds. Nothing feeds
// or draws them.

#include "model/NodeList.h"
#include "platform/Color.h"
#include "platform/Geometry.h"
#include "visuals/ScaledFamily.h"

#include <QString>

class CArchive;

class CScaledIMGPalletDrop : public CNode
{
public:
    // id, zone, four floats, name
    static constexpr qint32 kMinRecordBytes = 4 + 16 + 4 * 4 + vx::kMinStringBytes;
    static constexpr COLORREF kIdleColour = vx::Rgb(248, 248, 255);

    CScaledIMGPalletDrop() = default;
    ~CScaledIMGPalletDrop() override;
    CScaledIMGPalletDrop(const CScaledIMGPalletDrop&) = delete;
    CScaledIMGPalletDrop& operator=(const CScaledIMGPalletDrop&) = delete;

    // Back to the idle colour, references freed.
    void ResetRun();
    // The floats are stored 3, 0, 1, 2.
    void Serialize(CArchive& ar);

    RECT m_rcZone;
    QString m_strName;
    CNodeList m_lstRefs;   // references
    float m_fValue0 = 0.0f;
    float m_fValue1 = 0.0f;
    float m_fValue2 = 0.0f;
    float m_fValue3 = 0.0f;
    COLORREF m_clrState = kIdleColour;
    quint32 m_nRunWord = 0;
};

// What both analyses share: the drops, the tags, the colours, the run-time lists
// and the parts of their records that are laid out alike.
class CScaledIMGAnalysisBase : public CNode
{
public:
    static constexpr int kDefaultDrops = 6;
    static constexpr COLORREF kColourA = vx::Rgb(192, 192, 192);
    static constexpr COLORREF kColourB = vx::Rgb(255, 255, 102);
    static constexpr COLORREF kColourC = vx::Rgb(229, 173, 36);
    static constexpr COLORREF kColourD = vx::Rgb(204, 255, 229);

    ~CScaledIMGAnalysisBase() override;
    CScaledIMGAnalysisBase(const CScaledIMGAnalysisBase&) = delete;
    CScaledIMGAnalysisBase& operator=(const CScaledIMGAnalysisBase&) = delete;

    // Replaces the drops by "Pallet 1" to "Pallet 6".
    void CreateDefaultPallets();
    void ResetRun();

    CNodeList m_lstOwnedA;   // run-time objects, owned
    CNodeList m_lstOwnedB;
    CNodeList m_lstRef1;     // references
    CNodeList m_lstRef2;
    CNodeList m_lstRef3;
    CNodeList m_lstRef4;
    CNodeList m_lstTags;     // CScaledMapEPC, owned
    CNodeList m_lstDrops;    // CScaledIMGPalletDrop, owned
    COLORREF m_clrA = 0;
    COLORREF m_clrB = 0;
    COLORREF m_clrC = 0;
    COLORREF m_clrD = 0;
    bool m_bFlagA = false;
    bool m_bFlagB = false;
    bool m_bFlagC = false;
    qint32 m_nParamA = 0;
    qint32 m_nParamB = 0;
    qint32 m_nParamC = 0;
    double m_dParamA = 0.0;
    double m_dParamB = 0.0;
    double m_dParamC = 0.0;
    RECT m_rcArea;           // not stored
    float m_fPeak = 0.0f;
    qint32 m_aRunWords[4] = {};
    double m_dRunValue = 0.0;
    quint8 m_nRunByte = 0;
    QString m_strRunText;

protected:
    CScaledIMGAnalysisBase() = default;
    // Sets the colours, makes the default drops and resets; the variants call it
    // after their own defaults.
    void Construct();
    // The extension block, the colours, the drops and the tags; what both
    // records hold after their own head. Without flagAFromFile, loading sets
    // m_bFlagA whatever the record holds.
    void SerializeBody(CArchive& ar, bool flagAFromFile);
};

class CScaledIMGAnalysis : public CScaledIMGAnalysisBase
{
public:
    CScaledIMGAnalysis();
    void Serialize(CArchive& ar);

    qint32 m_nSetting1 = 0;
    qint32 m_nSetting2 = 0;
    bool m_bSetting = false;
    qint32 m_aConstants[6] = {228, 40, 120, 32, 10, 50};
    qint32 m_nTrailing = 350;
};

class CScaledIMGAnalysisDual : public CScaledIMGAnalysisBase
{
public:
    CScaledIMGAnalysisDual();
    // Loading sets m_bFlagA whatever the record holds.
    void Serialize(CArchive& ar);

    RECT m_rcBounds;
    qint32 m_nSetting1 = 0;
    qint32 m_nSetting2 = 0;
    qint32 m_nSetting3 = 0;
    qint32 m_nSetting4 = 0;
};
