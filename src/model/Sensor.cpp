/*
 * Archives one catalogue record, its scalar fields first and then its two counted lists. The
 * destructor deletes the nodes of both lists, which the sensor owns.
 */
#include "model/Sensor.h"

#include "model/ExtraInfoPackage.h"
#include "model/RecordLists.h"
#include "model/SensorItem.h"
#include "model/SensorsMgr.h"

CSensor::~CSensor()
{
    m_items.DeleteAll();
    m_packages.DeleteAll();
}

void CSensor::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << id << m_strText1 << m_strText2 << m_strText3 << m_nValue1 << m_nValue2;
        // Items come before packages in both branches. Neither list names its type in this code,
        // so a changed order would read one kind of record as the other.
        vx::WriteCountedRecords<CSensorItem>(ar, m_items);
        vx::WriteCountedRecords<CExtraInfoPackage>(ar, m_packages);
    } else {
        ar >> id >> m_strText1 >> m_strText2 >> m_strText3 >> m_nValue1 >> m_nValue2;
        vx::ReadCountedRecords<CSensorItem>(ar, m_items, CSensorsMgr::kMaxListCount, CSensorItem::kMinRecordBytes,
                                            "sensor item");
        vx::ReadCountedRecords<CExtraInfoPackage>(ar, m_packages, CSensorsMgr::kMaxListCount,
                                                  CExtraInfoPackage::kMinRecordBytes, "sensor package");
    }
}
