#pragma once
// One item of a stored sensor (see SensorsMgr.h): numbers and texts carried
// through the project file unchanged, with its extra information packages.

#include "model/NodeList.h"

#include <QString>
#include <array>

class CArchive;

class CSensorItem : public CNode
{
public:
    // id, key, two strings, four doubles, four values, the flag and the package count
    static constexpr int kMinRecordBytes = 4 + 4 + 2 * 1 + 4 * 8 + 4 * 4 + 1 + 4;

    CSensorItem() = default;
    ~CSensorItem() override;
    CSensorItem(const CSensorItem&) = delete;
    CSensorItem& operator=(const CSensorItem&) = delete;

    void Serialize(CArchive& ar);

    CNodeList m_packages;   // CExtraInfoPackage, owned
    qint32 m_nReserved = 0;
    qint32 m_nKey = 0;
    QString m_strText1;
    QString m_strText2;
    std::array<double, 4> m_dNumbers{0.0, 100.0, 10.0, 2.0};
    std::array<qint32, 4> m_nValues{};
    bool m_bFlag = false;
    QString m_strText3;     // not archived
    qint32 m_nValue5 = 0;   // not archived
    qint32 m_nValue6 = 0;   // not archived
};
