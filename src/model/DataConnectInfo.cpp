/*
 * Copies a data binding and archives its three ids, leaving the pointers and the run-time word out
 * of the record.
 */
#include "model/DataConnectInfo.h"

#include "platform/Archive.h"

void CDataConnectInfo::CopyFrom(const CDataConnectInfo& other)
{
    m_pSourceEntry = other.m_pSourceEntry;
    m_pSensorItem = other.m_pSensorItem;
    m_nRunTimeWord = other.m_nRunTimeWord;
    m_nSourceId = other.m_nSourceId;
    m_nSensorItemId = other.m_nSensorItemId;
    m_nElement = other.m_nElement;
}

void CDataConnectInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The leading zero is part of the layout: four 4-byte values make the 16 of kRecordBytes.
        ar << qint32(0) << m_nSourceId << m_nSensorItemId << m_nElement;
    } else {
        ar.ReadInt();   // always written as 0
        ar >> m_nSourceId >> m_nSensorItemId >> m_nElement;
    }
}
