/*
 * Passes operations on a registry entry to the command target behind it, and keeps the list of
 * those entries. Target() is the gate of the forwarding methods: it checks the kind, and they turn
 * its null into a neutral result, so callers need no kind test. The manager walks the same entries
 * to find a serial target by port, fill a list and pause or resume senders. Entries hold bare
 * pointers, so an entry has to be removed before its target is destroyed.
 */
#include "links/DataTargetMgr.h"

#include <new>

CDataTargetBase* CDataTargetVL::Target() const
{
    // The kind decides before the pointer is looked at: an entry of kind 7 yields null even with a
    // target set. A known kind can still yield null when no target was given, so callers test the
    // result.
    switch (m_nKind) {
    case TARGET_UDP:
    case TARGET_COM: return m_pTarget;
    default: return nullptr;
    }
}

void CDataTargetVL::AddCommand(CUDPTargetCommand* command)
{
    if (CDataTargetBase* t = Target())
        t->AddCommand(command);
}

CUDPTargetCommand* CDataTargetVL::FindCommandById(qint32 id) const
{
    const CDataTargetBase* t = Target();
    return t ? t->FindCommandById(id) : nullptr;
}

int CDataTargetVL::GetCommandCount() const
{
    const CDataTargetBase* t = Target();
    return t ? t->GetCommandCount() : 0;
}

int CDataTargetVL::GetSelectedCommandCount() const
{
    const CDataTargetBase* t = Target();
    return t ? t->GetSelectedCommandCount() : 0;
}

CUDPTargetCommand* CDataTargetVL::GetFirstSelectedCommand() const
{
    const CDataTargetBase* t = Target();
    return t ? t->GetFirstSelectedCommand() : nullptr;
}

qint32 CDataTargetVL::NewCommandId() const
{
    const CDataTargetBase* t = Target();
    return t ? t->NewCommandId() : 0;
}

void CDataTargetVL::SelectCommand(CUDPTargetCommand* command, bool select, bool clearFirst)
{
    if (CDataTargetBase* t = Target())
        t->SelectCommand(command, select, clearFirst);
}

int CDataTargetVL::ClearCommandSelection()
{
    CDataTargetBase* t = Target();
    return t ? t->ClearCommandSelection() : 0;
}

void CDataTargetVL::AddOutputWindow(COutputWindow* window)
{
    if (CDataTargetBase* t = Target())
        t->AddOutputWindow(window);
}

int CDataTargetVL::AttachOutputWindow(COutputWindow* window)
{
    CDataTargetBase* t = Target();
    return t ? t->AttachOutputWindow(window) : 0;
}

int CDataTargetVL::DetachCommandWindows(CUDPTargetCommand* command)
{
    CDataTargetBase* t = Target();
    return t ? t->DetachCommandWindows(command) : 0;
}

int CDataTargetVL::BuildCommandText(CUDPTargetCommand& command)
{
    // Each forwarded call uses up one number of the target's sequence counter, even if the text is
    // never sent.
    CDataTargetBase* t = Target();
    return t ? t->BuildCommandText(command) : 0;
}

int CDataTargetVL::SendCommand(CUDPTargetCommand& command)
{
    CDataTargetBase* t = Target();
    return t ? t->SendCommand(command) : 0;
}

bool CDataTargetVL::GetShowActivity() const
{
    const CDataTargetBase* t = Target();
    return t && t->GetShowActivity();
}

void CDataTargetVL::SetShowActivity(bool show)
{
    if (CDataTargetBase* t = Target())
        t->SetShowActivity(show);
}

void CDataTargetVL::SetSelected(bool selected)
{
    if (CDataTargetBase* t = Target())
        t->SetSelected(selected);
}

CDataTargetMgr::~CDataTargetMgr()
{
    DeleteAll();
}

CDataTargetVL* CDataTargetMgr::AddTarget(qint32 id, qint32 kind, CDataTargetBase* target)
{
    auto* entry = new (std::nothrow) CDataTargetVL;
    if (!entry)
        return nullptr;
    // The id is settled before the entry joins the list, and m_nTargetId copies the settled value,
    // so with id 0 both hold the drawn one.
    entry->id = m_entries.IdOrDrawn(id);
    entry->m_nTargetId = entry->id;
    entry->m_nKind = kind;
    entry->m_pTarget = target;
    m_entries.AddTail(entry);
    return entry;
}

CDataTargetVL* CDataTargetMgr::FindById(qint32 id) const
{
    return m_entries.FindAs<CDataTargetVL>(id);
}

CDataTargetVL* CDataTargetMgr::FindCOMTargetByPort(qint32 portId) const
{
    // GetPortId() answers 0 for targets without a serial port, so 0 must not count as a match.
    if (portId <= 0)
        return nullptr;
    for (CDataTargetVL* entry : m_entries.Items<CDataTargetVL>()) {
        const CDataTargetBase* t = entry->Target();
        if (entry->m_nKind == TARGET_COM && t && t->GetPortId() == portId)
            return entry;
    }
    return nullptr;
}

void CDataTargetMgr::RemoveEntry(CDataTargetVL* entry)
{
    if (entry)
        m_entries.RemoveAndDelete(entry);
}

int CDataTargetMgr::DeleteAll()
{
    return m_entries.DeleteAll();
}

ComboRows CDataTargetMgr::FillTargetCombo(qint32 id) const
{
    ComboRows out;
    for (CDataTargetVL* entry : m_entries.Items<CDataTargetVL>()) {
        const CDataTargetBase* t = entry->Target();
        QString text;
        // An entry without a target still gets a row, with empty text, so the list has one row per
        // entry.
        if (t)
            text = (entry->m_nKind == TARGET_UDP ? QStringLiteral("UDP: ") : QStringLiteral("COM: ")) + t->m_strName;
        // With id 0 or below no row is chosen.
        out.Add(text, entry, id > 0 && entry->id == id);
    }
    return out;
}

int CDataTargetMgr::PauseAllSenders()
{
    for (CDataTargetVL* entry : m_entries.Items<CDataTargetVL>()) {
        CDataTargetBase* t = entry->Target();
        if (t && t->m_sender.IsRunning())
            t->m_sender.Pause();
    }
    return 0;
}

int CDataTargetMgr::ResumeAllSenders()
{
    for (CDataTargetVL* entry : m_entries.Items<CDataTargetVL>()) {
        CDataTargetBase* t = entry->Target();
        const CMyThread* sender = t ? t->m_sender.GetThread() : nullptr;
        // Only a sender that exists and waits paused is released. One asked to stop is left alone,
        // so that this does not set it going again, and one without a start event is skipped.
        if (sender && sender->IsPaused() && !sender->IsStopRequested() && t->m_sender.GetStartEvent())
            t->m_sender.Resume();
    }
    return 0;
}
