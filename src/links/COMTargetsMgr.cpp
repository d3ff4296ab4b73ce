/*
 * Keeps the list of serial targets, links them to their ports after a load and takes them down in
 * a fixed order. Sending is switched off first, then the sender thread is stopped, and only then
 * is the target deleted, so no sender is left working on a deleted target.
 */
#include "links/COMTargetsMgr.h"

#include "links/COMTarget.h"
#include "links/SerialPort.h"
#include "links/SerialPortMgr.h"
#include "model/ModelLock.h"
#include "model/RecordLists.h"
#include "platform/Archive.h"

namespace {

// Nothing more is handed to the port; a running sender ends at its next pass.
void DisableSending(CCOMTarget& target)
{
    target.m_bSendEnabled = false;
    target.StopSending();
}

} // namespace

CCOMTargetsMgr::~CCOMTargetsMgr()
{
    StopAndDeleteAll();
}

void CCOMTargetsMgr::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        vx::WriteCountedRecords<CCOMTarget>(ar, m_targets);
        return;
    }
    vx::ReadCountedRecords<CCOMTarget>(ar, m_targets, kMaxTargets, CCOMTarget::kMinRecordBytes, "COM target");
}

void CCOMTargetsMgr::AddTarget(CCOMTarget* target)
{
    m_targets.AddTail(target);
}

void CCOMTargetsMgr::DeleteTarget(CCOMTarget* target)
{
    // A pointer that is not in the list is neither stopped nor deleted.
    if (!target || !m_targets.Contains(target))
        return;
    DisableSending(*target);
    target->StopThread();
    m_targets.RemoveAndDelete(target);
}

CCOMTarget* CCOMTargetsMgr::FindByPort(const CSerialPort* port) const
{
    // Without this test null would match the first target that has no port.
    if (!port)
        return nullptr;
    for (CCOMTarget* target : m_targets.Items<CCOMTarget>())
        if (target->m_pPort == port)
            return target;
    return nullptr;
}

void CCOMTargetsMgr::DetachPort(const CSerialPort* port)
{
    vx::ModelLocker lock(vx::ModelLock());
    for (CCOMTarget* target : m_targets.Items<CCOMTarget>())
        if (target->m_pPort == port)
            target->m_pPort = nullptr;
}

int CCOMTargetsMgr::BindPorts(CSerialPortMgr& ports, CSystem* system)
{
    vx::ModelLocker lock(vx::ModelLock());
    int bound = 0;
    for (CCOMTarget* target : m_targets.Items<CCOMTarget>()) {
        target->m_pSystem = system;
        // An id that names no port leaves the target unbound but keeps the id, so a later call can
        // still find it.
        CSerialPort* port = target->m_nPortId >= 1 ? ports.FindPortById(target->m_nPortId) : nullptr;
        target->m_pPort = port;
        if (port) {
            target->ClearSendBuffer();
            ++bound;
        }
    }
    return bound;
}

void CCOMTargetsMgr::StopAndDeleteAll()
{
    // Every sender is asked to stop before the first is waited for, so they wind down side by side
    // and the waits do not add up.
    for (CCOMTarget* target : m_targets.Items<CCOMTarget>())
        DisableSending(*target);
    for (CCOMTarget* target : m_targets.Items<CCOMTarget>())
        target->StopThread();
    m_targets.DeleteAll();
}
