#pragma once
// A package of extra information that stored sensors, their items and serial
// ports carry through the project file. Only a serial port gives its fields a
// meaning (packet length and framing state); everything else is kept as read.

#include "model/NodeList.h"

#include <QString>
#include <array>

class CArchive;

class CExtraInfoPackage : public CNode
{
public:
    static constexpr int kValueCount = 11;
    // Smallest record the archive can hold: id, four one-byte strings, two flags,
    // the values, two doubles and the two raw blocks.
    static constexpr int kMinRecordBytes = 4 + 4 * 1 + 2 + kValueCount * 4 + 2 * 8 + 8 + 16;

    CExtraInfoPackage() = default;

    void Serialize(CArchive& ar);
    bool operator==(const CExtraInfoPackage& other) const;

    QString m_strText1;
    bool m_bFlag1 = false;
    bool m_bFlag2 = false;
    std::array<qint32, kValueCount> m_nValues{};
    double m_dNumber1 = 0.0;
    double m_dNumber2 = 0.0;
    std::array<quint8, 8> m_block1{};
    std::array<quint8, 16> m_block2{};
    QString m_strText2;
    QString m_strText3;
    QString m_strText4;
};
