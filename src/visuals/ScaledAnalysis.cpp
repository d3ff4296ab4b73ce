/*
 * Sets up, resets, stores and loads the analysis, its tests and its info records. The constructor
 * clears the run, names the rows and then installs the default tests from the tables below. A run
 * reset clears results but keeps the configuration, and recounts the enabled rows. Storing and
 * loading share one field order, with the list counts written ahead of the records, so a change on
 * one side must be made on the other.
 */
#include "visuals/ScaledAnalysis.h"

#include "model/RecordLists.h"
#include "platform/Archive.h"
#include "visuals/ScaledManifest.h"

#include <algorithm>

namespace {

const char* const kRowNames[CScaledAnalysis::kRows] = {
    "Total Reads",
    "Read Rate",
    "RSSI Avg All",
    "% All Reads",
    "% Pallet Found",
    "RSSI Avg Pallet Labels",
    "Read Rate Pallet Labels",
    "Motion Pallet Labels",
    "Items Found",
    "Theta Dist (cumulative avg)",
    "Theta Dist (moving avg)",
};

struct DefaultTest
{
    // A pointer to member lets the table name a list before any analysis exists; SetDefaultTests
    // applies it to its own object.
    CNodeList CScaledAnalysis::*list;
    qint32 code;
    double limit;
    qint32 mode;
    qint32 kind;
    // The entry written as double(0.4f) keeps the float's rounding, about 0.400000006, so it does
    // not compare equal to the double 0.4.
    double limit2;
};

// The second code always equals the code.
const DefaultTest kDefaultTests[] = {
    {&CScaledAnalysis::m_lstTests3, 5, 2500.0, 0, 0, 0.0},
    {&CScaledAnalysis::m_lstTests3, 2, 500.0, 0, 0, 0.0},
    {&CScaledAnalysis::m_lstTests4, 5, 1500.0, 0, 0, 0.0},
    {&CScaledAnalysis::m_lstTests4, 2, 500.0, 0, 0, 0.0},
    {&CScaledAnalysis::m_lstTests1, 11, 4000.0, 1, 2, 4000.0},
    {&CScaledAnalysis::m_lstTests1, 1, -1.0, 1, 0, double(0.4f)},
    {&CScaledAnalysis::m_lstTests1, 2, -1.0, 1, 2, -0.1},
};

// Rows the defaults enable, with the parameter each gets.
struct DefaultRow
{
    int row;
    double param;
};
// The first number indexes kRowNames and m_aRows. The order of the entries has no effect, since
// each touches its own row.
const DefaultRow kDefaultRows[] = {{5, 3000.0}, {2, 3000.0}, {6, 2000.0}, {1, 3000.0}, {0, 2000.0}};

constexpr qint32 kIdBound = 32000;

} // namespace

void CScaledAnalysisTest::Serialize(CArchive& ar)
{
    // The second code goes before the code, unlike the order of the members. Five int32 and two
    // doubles make the 36 bytes of kRecordBytes, which the count check on loading relies on.
    if (ar.IsStoring())
        ar << id << m_nMode << m_nCode2 << m_nCode << m_nKind << m_dLimit << m_dLimit2;
    else
        ar >> id >> m_nMode >> m_nCode2 >> m_nCode >> m_nKind >> m_dLimit >> m_dLimit2;
}

void CScaledAnalysisInfo::Reset()
{
    // The record's id, values and text stay, and so does m_aRowWords.
    std::fill(std::begin(m_aRowA), std::end(m_aRowA), 0.0);
    std::fill(std::begin(m_aRowB), std::end(m_aRowB), 0.0);
    std::fill(std::begin(m_aRowFlagsA), std::end(m_aRowFlagsA), 0);
    std::fill(std::begin(m_aRowFlagsB), std::end(m_aRowFlagsB), 0);
    m_dLast = 0.0;
    if (m_pManifest)
        m_pManifest->Reset();
}

void CScaledAnalysisInfo::Serialize(CArchive& ar)
{
    // The manifest pointer and the per-row values are not part of the record, so loading leaves
    // them as they were.
    if (ar.IsStoring())
        ar << id << m_nValue << m_nValue2 << m_strText;
    else
        ar >> id >> m_nValue >> m_nValue2 >> m_strText;
}

CScaledAnalysis::CScaledAnalysis()
{
    // At this point no row is enabled and the count is 0; SetDefaultTests counts again after it
    // has enabled its rows.
    ResetRun();
    for (int k = 0; k < kRows; ++k)
        m_aRows[k].m_strName = QString::fromLatin1(kRowNames[k]);
    SetDefaultTests();
}

CScaledAnalysis::~CScaledAnalysis()
{
    m_lstInfo.DeleteAll();
    DeleteTests();
}

void CScaledAnalysis::DeleteTests()
{
    m_lstTests4.DeleteAll();
    m_lstTests3.DeleteAll();
    m_lstTests2.DeleteAll();
    m_lstTests1.DeleteAll();
}

int CScaledAnalysis::CountEnabledRows() const
{
    return int(std::count_if(std::begin(m_aRows), std::end(m_aRows),
                             [](const ScaledStatRow& row) { return row.m_bEnabled; }));
}

void CScaledAnalysis::ResetRun()
{
    m_nRunFlag = 0;
    for (ScaledStatRow& row : m_aRows) {
        row.m_aRunWords[0] = row.m_aRunWords[1] = 0;
        row.m_nRunWord = 0;
        row.m_strValue.clear();
        row.m_fPeak = 0.0f;
        row.m_nRunByte = 0;
    }
    for (ScaledResultGroup& group : m_aResults) {
        group.m_bFlag = false;
        group.m_dValue = 0.0;
        group.m_aWords[0] = group.m_aWords[1] = 0;
    }
    // The run gets its own copy of the setting, taken at the moment of the reset.
    m_dSettingRun = m_dSetting;
    m_dRunValue = 0.0;
    m_nRunValue = 0;
    m_nRunByte = 0;
    // Reflects the list as it is now; records added afterwards do not change the flag by
    // themselves.
    m_bHasInfo = m_lstInfo.IsEmpty() ? 0 : 1;
    for (auto* info : m_lstInfo.Items<CScaledAnalysisInfo>())
        info->Reset();
    m_nEnabledRows = CountEnabledRows();
}

void CScaledAnalysis::SetDefaultTests()
{
    // Rows outside the default table end up disabled but keep their parameter.
    for (ScaledStatRow& row : m_aRows)
        row.m_bEnabled = false;
    DeleteTests();
    for (const DefaultRow& d : kDefaultRows) {
        m_aRows[d.row].m_dParam = d.param;
        // While m_bRowsOff is set the parameters are still written, but no row is enabled and the
        // count becomes 0. The tests below are created either way.
        m_aRows[d.row].m_bEnabled = !m_bRowsOff;
    }
    m_nEnabledRows = CountEnabledRows();
    for (const DefaultTest& d : kDefaultTests) {
        CNodeList& list = this->*d.list;
        auto* test = new CScaledAnalysisTest;
        // The id is drawn from the list that will hold the test, and the test is added before the
        // next draw. Ids are therefore unique within one list, not across the four.
        test->id = list.GetUniqueRandomId(kIdBound);
        test->m_nCode = d.code;
        test->m_nCode2 = d.code;
        test->m_dLimit = d.limit;
        test->m_nMode = d.mode;
        test->m_nKind = d.kind;
        test->m_dLimit2 = d.limit2;
        list.AddTail(test);
    }
}

void CScaledAnalysis::Serialize(CArchive& ar)
{
    // stored last list first
    CNodeList* const tests[4] = {&m_lstTests4, &m_lstTests3, &m_lstTests2, &m_lstTests1};
    // Carries the four test counts in I, in the order of the tests array, and m_bRowsOff in F[0].
    ScaledExtensionBlock block;
    if (ar.IsStoring()) {
        // The info count is written here although its records come last, so loading has to keep it
        // until the tests are read.
        ar << id << qint32(m_lstInfo.GetCount()) << m_bOption;
        for (int k = 0; k < 4; ++k)
            block.I[k] = tests[k]->GetCount();
        block.F[0] = m_bRowsOff ? 1 : 0;
        block.Serialize(ar);
        for (CNodeList* list : tests)
            vx::WriteRecords<CScaledAnalysisTest>(ar, *list);
        vx::WriteRecords<CScaledAnalysisInfo>(ar, m_lstInfo);
        return;
    }
    ar >> id;
    const qint32 infoCount = ar.ReadCount(vx::kMaxScaledItems, CScaledAnalysisInfo::kMinRecordBytes, "analysis info");
    ar >> m_bOption;
    block.Serialize(ar);
    m_bRowsOff = block.F[0] != 0;

    // The constructor has already put in the default tests; without this the loaded ones would be
    // added to them.
    DeleteTests();
    for (int k = 0; k < 4; ++k) {
        ar.CheckCount(block.I[k], vx::kMaxScaledItems, CScaledAnalysisTest::kRecordBytes, "analysis test");
        vx::ReadRecords<CScaledAnalysisTest>(ar, block.I[k], *tests[k]);
    }

    ar.CheckCount(infoCount, vx::kMaxScaledItems, CScaledAnalysisInfo::kMinRecordBytes, "analysis info");
    // an analysis read twice holds one copy of each record
    m_lstInfo.DeleteAll();
    vx::ReadRecords<CScaledAnalysisInfo>(ar, infoCount, [this](CScaledAnalysisInfo* info) {
        // A stored id of 0 counts as none. The new one is drawn before the record joins the list,
        // among the records loaded so far.
        if (info->id == 0)
            info->id = m_lstInfo.GetUniqueRandomId(kIdBound);
        m_lstInfo.AddTail(info);
    });
}
