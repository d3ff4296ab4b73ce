#pragma once
// Owns the project's serial command targets; archived after the CSV sources.
// User-interface thread only; never call these while holding vx::ModelLock():
// stopping a target joins its sender, which takes that lock for each pass.

#include "model/NodeList.h"

class CArchive;
class CCOMTarget;
class CSerialPort;
class CSerialPortMgr;
class CSystem;

class CCOMTargetsMgr
{
public:
    static constexpr qint32 kMaxTargets = 32000;

    CCOMTargetsMgr() = default;
    ~CCOMTargetsMgr();   // StopAndDeleteAll
    CCOMTargetsMgr(const CCOMTargetsMgr&) = delete;
    CCOMTargetsMgr& operator=(const CCOMTargetsMgr&) = delete;

    // The target count and each target's record. Loading appends the targets it reads.
    void Serialize(CArchive& ar);

    void AddTarget(CCOMTarget* target);
    // Stops the target's sender, takes it out of the list and deletes it.
    void DeleteTarget(CCOMTarget* target);
    // The first target writing to the port (by object), or null.
    CCOMTarget* FindByPort(const CSerialPort* port) const;
    int GetCount() const { return m_targets.GetCount(); }

    // Every target writing to the port lets go of it (it keeps the port's id); its
    // sender sends nothing from then on. Before the port is deleted.
    void DetachPort(const CSerialPort* port);
    // After a load: each target takes the system model and, when its port id names a
    // port of the manager, that port. Returns how many found their port.
    int BindPorts(CSerialPortMgr& ports, CSystem* system);

    // Sending switched off and every sender stopped, then every target deleted.
    void StopAndDeleteAll();

    CNodeList m_targets;   // CCOMTarget, owned
};
