/*
 * Archives one sensor item as fixed fields followed by its counted package list, and deletes the
 * packages with the item.
 */
#include "model/SensorItem.h"

#include "model/ExtraInfoPackage.h"
#include "model/RecordLists.h"
#include "model/SensorsMgr.h"

CSensorItem::~CSensorItem()
{
    m_packages.DeleteAll();
}

void CSensorItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << id << m_nKey << m_strText1 << m_strText2;
        // No length precedes either array: four doubles, then four 32-bit values. Resizing one
        // changes the record layout, and kMinRecordBytes has to change with it.
        for (double d : m_dNumbers)
            ar << d;
        for (qint32 v : m_nValues)
            ar << v;
        ar << m_bFlag;
        vx::WriteCountedRecords<CExtraInfoPackage>(ar, m_packages);
    } else {
        ar >> id >> m_nKey >> m_strText1 >> m_strText2;
        for (double& d : m_dNumbers)
            ar >> d;
        for (qint32& v : m_nValues)
            ar >> v;
        ar >> m_bFlag;
        vx::ReadCountedRecords<CExtraInfoPackage>(ar, m_packages, CSensorsMgr::kMaxListCount,
                                                  CExtraInfoPackage::kMinRecordBytes, "sensor item package");
    }
}
