#pragma once
// A display tab's own view settings: grid, grid spacing, scroll offset and a
// set of reserved settings that are carried through load and save unchanged.

#include "model/NodeList.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QString>

class CArchive;

class CDisplayTabExtraData : public CNode
{
public:
    // Smallest record: the fixed fields plus two one-byte strings.
    static constexpr int kMinRecordBytes = 4 + 1 + 1 + 4 + 8 + 4 + 1 + 8 + 4 + 1 + 8 + 1 + 1 + 4 + 4;

    CDisplayTabExtraData() = default;

    void Serialize(CArchive& ar);
    // Copies every archived setting except the owner id.
    void CopySettingsFrom(const CDisplayTabExtraData& other);

    bool m_bShowGrid = true;
    bool m_bSecondFlag = false;
    COLORREF m_crGrid = 0xF0F0F0;   // not archived
    qint32 m_nGridSpacing = 12;
    POINT m_ptScroll;
    qint32 m_nReservedA = 0;
    bool m_bReservedA = false;
    POINT m_ptReservedA;
    qint32 m_nReservedB = 0;
    bool m_bReservedB = false;
    POINT m_ptReservedB;
    QString m_strReservedA;
    QString m_strReservedB;
    qint32 m_nReservedC = 0;
    qint32 m_nReservedD = 0;
    qint32 m_nOwnerId = 0;   // id of the tab the record belongs to; 0 also means the first tab
};
