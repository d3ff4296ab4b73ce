#pragma once
// Owns every CSV source of the project: starts their replay threads after a
// project is loaded, closes them all when the system stops, a project closes or
// another is loaded, and keeps their records in the project file.
// User-interface thread only.

#include "model/NodeList.h"

#include <QtGlobal>

class CArchive;
class CCSVSource;
class CSystem;
class QObject;

class CCSVSourceMgr
{
public:
    // Sane bound of the sources read from a file (ids run from 1 to 31999).
    static constexpr qint32 kMaxSources = 32000;

    CCSVSourceMgr() = default;
    ~CCSVSourceMgr();   // CloseAll
    CCSVSourceMgr(const CCSVSourceMgr&) = delete;
    CCSVSourceMgr& operator=(const CCSVSourceMgr&) = delete;

    // Gives every source the system model and a new replay thread (owner: the given
    // object) and releases it. Returns how many got a thread.
    int StartAll(CSystem* system, QObject* owner);
    // Stops every replay, then deletes every source with its templates.
    void CloseAll();
    // A display component is going: every source drops the subscriptions that feed
    // it, then the component drops its binding (a chart its traces, a window its
    // sensor). Returns 0.
    int RemoveConsumer(CNode* consumer, qint32 category);
    // Loading appends the sources read (the list is not emptied first); a source that
    // fails to read is not appended.
    void Serialize(CArchive& ar);

    int GetCount() const { return m_sources.GetCount(); }
    CCSVSource* FindById(qint32 id) const;

    CNodeList m_sources;            // CCSVSource, owned
    CSystem* m_pSystem = nullptr;   // handed to every source loaded

private:
    // unbind: the windows and charts bound to the templates are unbound first.
    void Close(bool unbind);
};
