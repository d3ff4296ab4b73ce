/*
 * Stores, loads and compares one record field by field; both Serialize branches must keep the same
 * field order, because values are told apart by position alone.
 */
#include "model/ExtraInfoPackage.h"

#include "platform/Archive.h"

void CExtraInfoPackage::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << id << m_strText1 << m_bFlag1 << m_bFlag2;
        for (qint32 v : m_nValues)
            ar << v;
        ar << m_dNumber1 << m_dNumber2;
        // Written without a length, so the arrays' fixed sizes, 8 and 16 bytes, are part of the
        // record layout.
        ar.Write(m_block1.data(), qint64(m_block1.size()));
        ar.Write(m_block2.data(), qint64(m_block2.size()));
        ar << m_strText2 << m_strText3 << m_strText4;
    } else {
        ar >> id >> m_strText1 >> m_bFlag1 >> m_bFlag2;
        for (qint32& v : m_nValues)
            ar >> v;
        ar >> m_dNumber1 >> m_dNumber2;
        ar.Read(m_block1.data(), qint64(m_block1.size()));
        ar.Read(m_block2.data(), qint64(m_block2.size()));
        ar >> m_strText2 >> m_strText3 >> m_strText4;
    }
}

// Doubles compare exactly, so a NaN makes a record unequal even to itself. The inherited m_nWord2
// is neither stored nor compared.
bool CExtraInfoPackage::operator==(const CExtraInfoPackage& o) const
{
    return id == o.id && m_strText1 == o.m_strText1 && m_bFlag1 == o.m_bFlag1 && m_bFlag2 == o.m_bFlag2
        && m_nValues == o.m_nValues && m_dNumber1 == o.m_dNumber1 && m_dNumber2 == o.m_dNumber2
        && m_block1 == o.m_block1 && m_block2 == o.m_block2 && m_strText2 == o.m_strText2
        && m_strText3 == o.m_strText3 && m_strText4 == o.m_strText4;
}
