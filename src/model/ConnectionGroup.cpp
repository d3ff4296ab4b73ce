/*
 * Ties value windows to a group by pointer and id, and archives the group as its id alone.
 */
#include "model/ConnectionGroup.h"

#include "display/UDPGauge.h"
#include "platform/Archive.h"

CConnectionGroup::~CConnectionGroup()
{
    m_members.RemoveAll();
}

int CConnectionGroup::AddMember(CUDPGauge* window)
{
    if (!window)
        return m_members.GetCount();
    const int count = m_members.AddTail(window);
    window->m_pGroup = this;
    // A snapshot: the group's id must be set before members are added.
    window->m_nGroupId = id;
    return count;
}

void CConnectionGroup::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << id;
    else
        ar >> id;
}
