#pragma once
// The data-target registry: one entry per command target of the project (UDP or
// serial), so that panes, dialogs and the re-linking reach "a target" by id.
// Every generic operation goes through an entry and forwards by its kind; an
// entry of any other kind answers 0, false or null and does nothing. The registry
// refers to the targets; their managers own them. User-interface thread only.

#include "links/DataTargetBase.h"
#include "model/ComboRows.h"
#include "model/NodeList.h"

class COutputWindow;
class CUDPTargetCommand;

class CDataTargetVL : public CNode
{
public:
    CDataTargetVL() = default;

    // The target when the entry is of one of the target kinds, else null.
    CDataTargetBase* Target() const;

    void AddCommand(CUDPTargetCommand* command);
    CUDPTargetCommand* FindCommandById(qint32 id) const;
    int GetCommandCount() const;
    int GetSelectedCommandCount() const;
    CUDPTargetCommand* GetFirstSelectedCommand() const;
    qint32 NewCommandId() const;
    void SelectCommand(CUDPTargetCommand* command, bool select, bool clearFirst);
    int ClearCommandSelection();
    void AddOutputWindow(COutputWindow* window);
    int AttachOutputWindow(COutputWindow* window);
    int DetachCommandWindows(CUDPTargetCommand* command);
    int BuildCommandText(CUDPTargetCommand& command);
    int SendCommand(CUDPTargetCommand& command);
    bool GetShowActivity() const;
    void SetShowActivity(bool show);
    void SetSelected(bool selected);

    qint32 m_nKind = 0;                    // DataTargetKind
    qint32 m_nTargetId = 0;                // equals the entry's id
    CDataTargetBase* m_pTarget = nullptr;  // not owned
};

class CDataTargetMgr
{
public:
    CDataTargetMgr() = default;
    ~CDataTargetMgr();
    CDataTargetMgr(const CDataTargetMgr&) = delete;
    CDataTargetMgr& operator=(const CDataTargetMgr&) = delete;

    // An entry under the id, or under a newly drawn one for id 0. Null, nothing
    // added, when it cannot be allocated.
    CDataTargetVL* AddTarget(qint32 id, qint32 kind, CDataTargetBase* target);
    // Null for ids of 0 or below.
    CDataTargetVL* FindById(qint32 id) const;
    // The first serial command target writing to the port with that id (ids above 0).
    CDataTargetVL* FindCOMTargetByPort(qint32 portId) const;
    // Removes and deletes the entry (never the target).
    void RemoveEntry(CDataTargetVL* entry);
    int DeleteAll();
    int GetCount() const { return m_entries.GetCount(); }

    // Every target as "UDP: %s" or "COM: %s"; the entry with the id chosen.
    ComboRows FillTargetCombo(qint32 id) const;

    // The live system stopped: every running sender is paused. Returns 0.
    int PauseAllSenders();
    // The live system started: every paused sender without a stop request is released.
    // Returns 0.
    int ResumeAllSenders();

    CNodeList m_entries;   // CDataTargetVL, owned
};
