/*
 * Archives the catalogue's own three fields, then its sensors, each of which serializes its nested
 * lists itself; the destructor deletes the sensors.
 */
#include "model/SensorsMgr.h"

#include "model/RecordLists.h"
#include "model/Sensor.h"

CSensorsMgr::~CSensorsMgr()
{
    m_sensors.DeleteAll();
}

void CSensorsMgr::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_nValue << m_strText1 << m_strText2;
        vx::WriteCountedRecords<CSensor>(ar, m_sensors);
    } else {
        ar >> m_nValue >> m_strText1 >> m_strText2;
        vx::ReadCountedRecords<CSensor>(ar, m_sensors, kMaxListCount, CSensor::kMinRecordBytes, "sensor");
    }
}
