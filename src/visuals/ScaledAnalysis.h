#pragma once
// The read-statistics model of the pallet portal: eleven named statistic rows,
// four lists of threshold tests (seven by default) and per-item info records
// that may each refer to a manifest. Nothing computes a statistic or evaluates
// a test; the model holds its defaults and what its record gives it.

#include "model/NodeList.h"
#include "visuals/ScaledFamily.h"

#include <QString>

class CArchive;
class CScaledManifest;

struct ScaledStatRow
{
    QString m_strName;
    quint8 m_aRunBlock[64] = {};   // untouched by the run reset
    quint32 m_aRunWords[2] = {};
    QString m_strValue;
    quint32 m_nRunWord = 0;
    float m_fPeak = 0.0f;
    bool m_bEnabled = false;
    quint8 m_nRunByte = 0;
    double m_dParam = 2000.0;
};

// One result of a run; the run reset clears all but the text.
struct ScaledResultGroup
{
    bool m_bFlag = false;
    double m_dValue = 0.0;
    QString m_strText;
    quint32 m_aWords[2] = {};
};

class CScaledAnalysisTest : public CNode
{
public:
    // id, mode, second code, code, kind (int32 each), limit, second limit (doubles)
    static constexpr qint32 kRecordBytes = 5 * 4 + 2 * 8;

    void Serialize(CArchive& ar);

    qint32 m_nCode = 0;
    double m_dLimit = 0.0;
    qint32 m_nMode = 0;
    qint32 m_nCode2 = 0;
    double m_dLimit2 = 0.0;
    QString m_strText;   // not stored
    qint32 m_nKind = 0;
};

class CScaledAnalysisInfo : public CNode
{
public:
    static constexpr int kRows = 11;
    // id, two values, text
    static constexpr qint32 kMinRecordBytes = 3 * 4 + vx::kMinStringBytes;

    // Zeroes the per-row values and resets the manifest it refers to, if any.
    void Reset();
    void Serialize(CArchive& ar);

    qint32 m_nValue = 0;
    CScaledManifest* m_pManifest = nullptr;   // not owned
    QString m_strText;
    qint32 m_nValue2 = 0;
    quint32 m_aRowWords[kRows][4] = {};
    double m_aRowA[kRows] = {};
    double m_aRowB[kRows] = {};
    quint8 m_aRowFlagsA[kRows] = {};
    quint8 m_aRowFlagsB[kRows] = {};
    double m_dLast = 0.0;
};

class CScaledAnalysis : public CNode
{
public:
    static constexpr int kRows = 11;
    static constexpr int kResultGroups = 4;

    // Named rows, run reset, then the default tests.
    CScaledAnalysis();
    ~CScaledAnalysis() override;
    CScaledAnalysis(const CScaledAnalysis&) = delete;
    CScaledAnalysis& operator=(const CScaledAnalysis&) = delete;

    void ResetRun();
    // Replaces every test by the seven defaults and enables the default rows
    // (none while m_bRowsOff is set).
    void SetDefaultTests();

    // Loading replaces the tests and the info records the analysis holds.
    void Serialize(CArchive& ar);

    ScaledStatRow m_aRows[kRows];
    CNodeList m_lstInfo;     // CScaledAnalysisInfo, owned
    CNodeList m_lstTests1;   // CScaledAnalysisTest, owned
    CNodeList m_lstTests2;
    CNodeList m_lstTests3;
    CNodeList m_lstTests4;
    qint32 m_nEnabledRows = 0;
    double m_dSetting = 8000.0;
    double m_dSettingRun = 0.0;
    double m_aConstants[2] = {3000.0, 30.0};
    ScaledResultGroup m_aResults[kResultGroups];
    qint32 m_aIntConstants[5] = {32, 120, 110, 40, kRows};
    bool m_bRowsOff = false;
    bool m_bOption = false;
    qint32 m_bHasInfo = 0;
    double m_dRunValue = 0.0;
    qint32 m_nRunValue = 0;
    quint8 m_nRunByte = 0;
    quint8 m_nRunFlag = 0;   // the analysis' own run-time byte

private:
    void DeleteTests();
    int CountEnabledRows() const;
};
