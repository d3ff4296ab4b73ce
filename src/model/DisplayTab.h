#pragma once
// One display tab: its name, canvas colour, view settings and optional
// background picture (owned by the tab manager's tab-graphics list).

#include "model/DisplayTabExtraData.h"
#include "model/NodeList.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QString>

class CArchive;
class CGraphic;

class CDisplayTab : public CNode
{
public:
    // id, a one-byte string and the colour
    static constexpr int kMinRecordBytes = 4 + 1 + 4;

    CDisplayTab() = default;

    void Serialize(CArchive& ar);
    // Takes the view settings of the record (not its grid colour or owner id);
    // a null record does nothing.
    void SetExtraData(const CDisplayTabExtraData* data);

    RECT m_rcTab;   // place in the strip, set by the strip layout
    QString m_strName;
    COLORREF m_crBackground = 0xFFFFFF;
    qint32 m_nMarker = 0;   // non-zero: the strip shows a marker icon on the tab
    CDisplayTabExtraData m_extraData;
    qint32 m_nReserved = 0;
    CGraphic* m_pBackgroundGraphic = nullptr;   // not owned
};
