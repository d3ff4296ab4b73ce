#pragma once
// Binds a consumer to a data source, a sensor template and one element of it.
// Only the ids are stored; the pointers are filled by the re-linking after a load.

#include "model/NodeList.h"

class CArchive;
class CDataSourceVL;
class CUDPSourceSensorItem;

class CDataConnectInfo : public CNode
{
public:
    static constexpr int kRecordBytes = 16;

    CDataConnectInfo() = default;

    // Copies the three run-time words and the three ids.
    void CopyFrom(const CDataConnectInfo& other);
    void Serialize(CArchive& ar);

    CDataSourceVL* m_pSourceEntry = nullptr;          // run time
    CUDPSourceSensorItem* m_pSensorItem = nullptr;    // run time
    qint32 m_nRunTimeWord = 0;                        // run time, carried unchanged
    qint32 m_nSourceId = 0;
    qint32 m_nSensorItemId = 0;
    qint32 m_nElement = 0;                            // -1: no element
};
