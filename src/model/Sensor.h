#pragma once
// One sensor of the stored sensor catalogue (see SensorsMgr.h).

#include "model/NodeList.h"

#include <QString>

class CArchive;

class CSensor : public CNode
{
public:
    // id, three strings, two values, the item count and the package count
    static constexpr int kMinRecordBytes = 4 + 3 * 1 + 2 * 4 + 4 + 4;

    CSensor() = default;
    ~CSensor() override;
    CSensor(const CSensor&) = delete;
    CSensor& operator=(const CSensor&) = delete;

    void Serialize(CArchive& ar);

    CNodeList m_packages;   // CExtraInfoPackage, owned
    CNodeList m_items;      // CSensorItem, owned
    QString m_strText1;
    QString m_strText2;
    QString m_strText3;
    qint32 m_nValue1 = 0;
    qint32 m_nValue2 = 0;
};
