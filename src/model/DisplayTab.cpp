/*
 * Archives a tab's id, name and background colour, and takes over view settings that are kept in a
 * separate record.
 */
#include "model/DisplayTab.h"

#include "platform/Archive.h"

void CDisplayTab::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << id << m_strName << qint32(m_crBackground);
    } else {
        ar >> id >> m_strName;
        m_crBackground = COLORREF(ar.ReadInt());
    }
}

void CDisplayTab::SetExtraData(const CDisplayTabExtraData* data)
{
    if (data)
        m_extraData.CopySettingsFrom(*data);
}
