#pragma once
// One row of a stacked-values window: an element's name, its latest value and
// its place under the window's top. The window owns its rows and writes them
// inside its own record.

#include "model/NodeList.h"
#include "platform/Geometry.h"

#include <QString>

class CArchive;
class CUDPSourceSensorItem;
struct CompanionIODescriptor;

class CStackItem : public CNode
{
public:
    static constexpr int kRowHeight = 20;
    // The smallest record: empty strings in their one-byte form.
    static constexpr qint32 kMinRecordBytes = 4 + 5 * 1 + 8 + 16 + 13 * 4 + 12;

    CStackItem() = default;

    void Serialize(CArchive& ar);
    // The row's value text in the window's decimals, with the unit suffix when shown.
    void FormatValue(int decimals, QString& out) const;

    QString m_strReserved1;
    QString m_strLabel;
    QString m_strReserved2;
    QString m_strUnits;
    QString m_strReserved3;
    POINT m_ptReserved;
    RECT m_rcRow;
    qint32 m_nReserved1 = 0xFFFFFF;
    qint32 m_nReserved2 = 0;
    qint32 m_nReserved3 = 0xFFFFFF;
    qint32 m_nReserved4 = 0;
    qint32 m_nReserved5 = 0;
    qint32 m_nSourceId = 0;
    qint32 m_nSensorExtId = 0;
    qint32 m_nSensorItemId = 0;
    qint32 m_nElement = 0;   // places the row: window top + 20 x element
    qint32 m_nReserved6 = 0;
    qint32 m_nReserved7 = 0;
    qint32 m_nReserved8 = 0;
    bool m_bReserved1 = true;
    bool m_bReserved2 = true;
    bool m_bReserved3 = true;
    bool m_bShowUnits = true;
    bool m_bReserved4 = true;
    bool m_bReserved5 = true;
    bool m_bShowCompanionId = true;     // edited and kept; the window's own flag decides the drawing
    bool m_bShowCompanionName = true;
    bool m_bReserved6 = true;
    bool m_bReserved7 = true;
    bool m_bReserved8 = true;
    bool m_bReserved9 = true;
    double m_dValue = 0.0;                                // not archived
    CUDPSourceSensorItem* m_pSensorItem = nullptr;        // run time
    qint32 m_nCompanionInputId = 0;                       // 0: none
    CompanionIODescriptor* m_pCompanionInput = nullptr;   // run time
};
