/*
 * Builds the image analyses with their default drops and settings and stores or loads them. Each
 * variant's constructor sets its own flags and then calls Construct, which clears the run-time
 * state and fills in colours and drops. Each Serialize moves the variant's own head first and then
 * hands over to SerializeBody, which puts counts and parameters in one extension block ahead of
 * the lists. Run-time lists and values stay out of the record, and loading does not call ResetRun.
 */
#include "visuals/ScaledIMGAnalysis.h"

#include "model/RecordLists.h"
#include "platform/Archive.h"

#include <algorithm>
#include <initializer_list>

namespace {

struct DefaultDrop
{
    qint32 number;
    RECT zone;
};

const DefaultDrop kDropTable[CScaledIMGAnalysisBase::kDefaultDrops] = {
    {1, {33333, 18225, 34475, 19225}}, {2, {33333, 19625, 34475, 20750}}, {3, {33333, 21400, 34475, 22550}},
    {4, {31533, 18200, 32666, 19225}}, {5, {31533, 19900, 32666, 20600}}, {6, {31533, 21200, 32666, 22700}},
};

constexpr float kPeakUnset = -100.0f;

// Extension slots of both records.
enum Slot { SLOT_DROPS = 0, SLOT_PARAM_A = 4, SLOT_PARAM_B = 5, SLOT_PARAM_C = 6, SLOT_TAGS = 7 };

} // namespace

CScaledIMGPalletDrop::~CScaledIMGPalletDrop() { m_lstRefs.RemoveAll(); }

void CScaledIMGPalletDrop::ResetRun()
{
    m_nRunWord = 0;
    m_clrState = kIdleColour;
    m_lstRefs.RemoveAll();
}

void CScaledIMGPalletDrop::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << id;
        vx::WriteRect(ar, m_rcZone);
        ar << m_fValue3 << m_fValue0 << m_fValue1 << m_fValue2 << m_strName;
        return;
    }
    ar >> id;
    m_rcZone = vx::ReadRect(ar);
    ar >> m_fValue3 >> m_fValue0 >> m_fValue1 >> m_fValue2 >> m_strName;
}

// The owned lists delete their nodes, while the four reference lists just let go of theirs.
CScaledIMGAnalysisBase::~CScaledIMGAnalysisBase()
{
    m_lstOwnedA.DeleteAll();
    m_lstOwnedB.DeleteAll();
    m_lstTags.DeleteAll();
    m_lstDrops.DeleteAll();
    for (CNodeList* refs : {&m_lstRef1, &m_lstRef2, &m_lstRef3, &m_lstRef4})
        refs->RemoveAll();
}

void CScaledIMGAnalysisBase::Construct()
{
    // On a new object the drop and tag lists are still empty here; the drops made below start with
    // their own defaults, so they need no reset.
    ResetRun();
    m_clrA = kColourA;
    m_clrB = kColourB;
    m_clrC = kColourC;
    m_clrD = kColourD;
    CreateDefaultPallets();
}

void CScaledIMGAnalysisBase::CreateDefaultPallets()
{
    // Emptied first, so a repeated call leaves six drops, not twelve.
    m_lstDrops.DeleteAll();
    for (const DefaultDrop& d : kDropTable) {
        auto* drop = new CScaledIMGPalletDrop;
        drop->id = d.number;
        drop->m_rcZone = d.zone;
        drop->m_strName = QStringLiteral("Pallet %1").arg(d.number);
        m_lstDrops.AddTail(drop);
    }
}

void CScaledIMGAnalysisBase::ResetRun()
{
    m_fPeak = kPeakUnset;
    std::fill(std::begin(m_aRunWords), std::end(m_aRunWords), 0);
    m_dRunValue = 0.0;
    m_nRunByte = 0;
    m_lstOwnedA.DeleteAll();
    m_lstOwnedB.DeleteAll();
    for (CNodeList* refs : {&m_lstRef1, &m_lstRef2, &m_lstRef3, &m_lstRef4})
        refs->RemoveAll();
    for (auto* drop : m_lstDrops.Items<CScaledIMGPalletDrop>())
        drop->ResetRun();
    // Tags survive a reset with their id and code; this one value goes back to zero.
    for (auto* tag : m_lstTags.Items<CScaledMapEPC>())
        tag->m_nResetValue = 0;
}

void CScaledIMGAnalysisBase::SerializeBody(CArchive& ar, bool flagAFromFile)
{
    // The block starts out all zero, so slots not filled here, such as I[1] to I[3], are stored as
    // zero. The list counts travel in it, which is why it must be read before either list.
    ScaledExtensionBlock block;
    if (ar.IsStoring()) {
        block.I[SLOT_DROPS] = m_lstDrops.GetCount();
        block.I[SLOT_PARAM_A] = m_nParamA;
        block.I[SLOT_PARAM_B] = m_nParamB;
        block.I[SLOT_PARAM_C] = m_nParamC;
        block.I[SLOT_TAGS] = m_lstTags.GetCount();
        block.F[0] = m_bFlagA ? 1 : 0;
        block.F[1] = m_bFlagB ? 1 : 0;
        block.F[2] = m_bFlagC ? 1 : 0;
        block.D[0] = m_dParamA;
        block.D[1] = m_dParamB;
        block.D[2] = m_dParamC;
        block.Serialize(ar);
        ar << m_clrA << m_clrB << m_clrC << m_clrD;
        vx::WriteRecords<CScaledIMGPalletDrop>(ar, m_lstDrops);
        vx::WriteRecords<CScaledMapEPC>(ar, m_lstTags);
        return;
    }
    block.Serialize(ar);
    m_nParamA = block.I[SLOT_PARAM_A];
    m_nParamB = block.I[SLOT_PARAM_B];
    m_nParamC = block.I[SLOT_PARAM_C];
    // The dual variant passes false and gets true here even from a record that stored 0.
    m_bFlagA = flagAFromFile ? block.F[0] != 0 : true;
    m_bFlagB = block.F[1] != 0;
    m_bFlagC = block.F[2] != 0;
    m_dParamA = block.D[0];
    m_dParamB = block.D[1];
    m_dParamC = block.D[2];
    ar >> m_clrA >> m_clrB >> m_clrC >> m_clrD;

    const qint32 drops = block.I[SLOT_DROPS];
    const qint32 tags = block.I[SLOT_TAGS];
    // The count comes from the file, so it is checked before it drives the read. A drop takes at
    // least 37 bytes: 4 for the id, 16 for the zone, 16 for four floats and 1 for the name.
    ar.CheckCount(drops, vx::kMaxScaledItems, CScaledIMGPalletDrop::kMinRecordBytes, "pallet drop");
    // The constructor has already made six drops; they go, so that the loaded ones replace them.
    m_lstDrops.DeleteAll();
    vx::ReadRecords<CScaledIMGPalletDrop>(ar, drops, m_lstDrops);
    ar.CheckCount(tags, vx::kMaxScaledItems, CScaledMapEPC::kMinRecordBytes, "EPC tag");
    // an analysis read twice holds one copy of each tag
    m_lstTags.DeleteAll();
    vx::ReadRecords<CScaledMapEPC>(ar, tags, m_lstTags);
}

CScaledIMGAnalysis::CScaledIMGAnalysis()
{
    m_dParamB = 2000.0;
    m_bFlagA = true;
    m_dParamA = -50.0;
    m_bFlagB = true;
    m_dParamC = 3.0;
    m_nParamA = 10;
    m_bFlagC = true;
    m_nParamB = 4;
    m_nParamC = 300;
    Construct();
    // left beyond right, as the analysis has always had it
    m_rcArea = RECT{33824, 15302, 33084, 23144};
}

void CScaledIMGAnalysis::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << id << qint32(0) << m_bSetting << m_nSetting1 << m_nSetting2;
    } else {
        ar >> id;
        ar.ReadInt();
        ar >> m_bSetting >> m_nSetting1 >> m_nSetting2;
    }
    SerializeBody(ar, true);
}

CScaledIMGAnalysisDual::CScaledIMGAnalysisDual()
{
    // The numeric parameters stay at the base's zeros in this variant.
    m_bFlagA = true;
    m_bFlagB = true;
    m_bFlagC = false;
    Construct();
    m_rcArea = RECT{35000, 16500, 36500, 24500};
}

void CScaledIMGAnalysisDual::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << id;
        vx::WriteRect(ar, m_rcBounds);
        ar << m_nSetting1 << m_nSetting2 << m_nSetting3 << m_nSetting4;
    } else {
        ar >> id;
        m_rcBounds = vx::ReadRect(ar);
        ar >> m_nSetting1 >> m_nSetting2 >> m_nSetting3 >> m_nSetting4;
    }
    // the dual analysis always comes back with its first flag set
    SerializeBody(ar, false);
}
