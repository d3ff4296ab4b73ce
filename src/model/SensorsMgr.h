#pragma once
// The stored sensor catalogue: sensors with their items and packages that a
// project of version 300 or above carries. Nothing in the program creates,
// shows or feeds them; they are read, kept and written back. Loading appends
// to what is held, so the catalogue grows with every project loaded in a run.

#include "model/NodeList.h"

#include <QString>

class CArchive;

class CSensorsMgr
{
public:
    // Sane upper bound for any list count of the catalogue read from a file.
    static constexpr qint32 kMaxListCount = 100000;

    CSensorsMgr() = default;
    ~CSensorsMgr();
    CSensorsMgr(const CSensorsMgr&) = delete;
    CSensorsMgr& operator=(const CSensorsMgr&) = delete;

    void Serialize(CArchive& ar);

    CNodeList m_sensors;   // CSensor, owned
    qint32 m_nValue = 0;
    QString m_strText1;
    QString m_strText2;
};
