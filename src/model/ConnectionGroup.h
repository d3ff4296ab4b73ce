#pragma once
// A group of snapped value windows. The group refers to its members and does
// not own them; its record holds only its id, and loading adds the windows
// that name the id back as members.

#include "model/NodeList.h"

class CArchive;
class CUDPGauge;

class CConnectionGroup : public CNode
{
public:
    static constexpr int kRecordBytes = 4;

    CConnectionGroup() = default;
    ~CConnectionGroup() override;   // frees the member nodes, not the windows
    CConnectionGroup(const CConnectionGroup&) = delete;
    CConnectionGroup& operator=(const CConnectionGroup&) = delete;

    // Appends the window (no check for an existing membership) and stores this
    // group in it. Returns the member count.
    int AddMember(CUDPGauge* window);

    void Serialize(CArchive& ar);

    CNodeList m_members;   // CUDPGauge, referred to
};
