/*
 * Archives a tab's view settings as one flat record and copies them from one object to another.
 * The storing and loading branches must list the same fields in the same order, since a field is
 * known only by its position.
 */
#include "model/DisplayTabExtraData.h"

#include "platform/Archive.h"

namespace {
// A point is stored as an 8-byte block: x then y.
void WritePoint(CArchive& ar, const POINT& p)
{
    ar << p.x << p.y;
}

void ReadPoint(CArchive& ar, POINT& p)
{
    ar >> p.x >> p.y;
}
} // namespace

void CDisplayTabExtraData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The owner id leads the record although it is declared last. With both strings empty the
        // record takes 54 bytes, the sum in kMinRecordBytes.
        ar << m_nOwnerId << m_bShowGrid << m_bSecondFlag << m_nGridSpacing;
        WritePoint(ar, m_ptScroll);
        ar << m_nReservedA << m_bReservedA;
        WritePoint(ar, m_ptReservedA);
        ar << m_nReservedB << m_bReservedB;
        WritePoint(ar, m_ptReservedB);
        ar << m_strReservedA << m_strReservedB << m_nReservedC << m_nReservedD;
    } else {
        ar >> m_nOwnerId >> m_bShowGrid >> m_bSecondFlag >> m_nGridSpacing;
        ReadPoint(ar, m_ptScroll);
        ar >> m_nReservedA >> m_bReservedA;
        ReadPoint(ar, m_ptReservedA);
        ar >> m_nReservedB >> m_bReservedB;
        ReadPoint(ar, m_ptReservedB);
        ar >> m_strReservedA >> m_strReservedB >> m_nReservedC >> m_nReservedD;
    }
}

// The grid colour stays untouched as well as the owner id. A new archived setting has to be added
// here, in both branches of Serialize and in kMinRecordBytes.
void CDisplayTabExtraData::CopySettingsFrom(const CDisplayTabExtraData& o)
{
    m_bShowGrid = o.m_bShowGrid;
    m_bSecondFlag = o.m_bSecondFlag;
    m_nGridSpacing = o.m_nGridSpacing;
    m_ptScroll = o.m_ptScroll;
    m_nReservedA = o.m_nReservedA;
    m_bReservedA = o.m_bReservedA;
    m_ptReservedA = o.m_ptReservedA;
    m_nReservedB = o.m_nReservedB;
    m_bReservedB = o.m_bReservedB;
    m_ptReservedB = o.m_ptReservedB;
    m_strReservedA = o.m_strReservedA;
    m_strReservedB = o.m_strReservedB;
    m_nReservedC = o.m_nReservedC;
    m_nReservedD = o.m_nReservedD;
}
