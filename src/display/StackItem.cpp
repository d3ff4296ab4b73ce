/*
 * Stores and loads one row's record and turns its value into text. Both directions follow one
 * field order: id and strings, point and rectangle, then the integers and the flags. The latest
 * value and the run-time pointers stay out of the record.
 */
#include "display/StackItem.h"

#include "model/RecordLists.h"
#include "platform/Archive.h"
#include "platform/Numbers.h"


void CStackItem::Serialize(CArchive& ar)
{
    // Position in these tables is position in the record, so entries must not be reordered. The 13
    // integers and 12 flags are also counted in kMinRecordBytes, which has to change with them.
    qint32* const ints[] = {&m_nReserved1,    &m_nReserved2, &m_nReserved3,   &m_nReserved4, &m_nReserved5,
                            &m_nCompanionInputId, &m_nSourceId, &m_nSensorExtId, &m_nSensorItemId, &m_nElement,
                            &m_nReserved6,    &m_nReserved7, &m_nReserved8};
    bool* const bools[] = {&m_bReserved1,       &m_bReserved2,         &m_bReserved3, &m_bShowUnits,
                           &m_bReserved4,       &m_bReserved5,         &m_bShowCompanionId,
                           &m_bShowCompanionName, &m_bReserved6,       &m_bReserved7, &m_bReserved8,
                           &m_bReserved9};
    if (ar.IsStoring()) {
        ar << id << m_strReserved1 << m_strLabel << m_strReserved2 << m_strUnits << m_strReserved3;
    } else {
        ar >> id >> m_strReserved1 >> m_strLabel >> m_strReserved2 >> m_strUnits >> m_strReserved3;
    }
    vx::SerializePoint(ar, m_ptReserved);
    vx::SerializeRect(ar, m_rcRow);
    for (qint32* v : ints) {
        if (ar.IsStoring())
            ar << *v;
        else
            ar >> *v;
    }
    for (bool* b : bools) {
        if (ar.IsStoring())
            ar << *b;
        else
            ar >> *b;
    }
}

// With zero or fewer decimals the fraction is cut, not rounded: 54.69 gives 54. Larger requests
// are held to 6.
void CStackItem::FormatValue(int decimals, QString& out) const
{
    // 5 and 6 decimals, which the window's precision allows, format like the others
    if (decimals <= 0)
        out = QString::number(vx::TruncToInt32(m_dValue));
    else
        out = vx::FormatFixed(m_dValue, qMin(decimals, 6));
    if (m_bShowUnits)
        out += QLatin1Char(' ') + m_strUnits;
}
