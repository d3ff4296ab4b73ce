/*
 * Runs the CSV replays as a group and keeps the list of sources behind them. Each source replays
 * on its own thread, released only once its system and run state are set. Closing joins those
 * threads before the sources are deleted.
 */
#include "links/CSVSourceMgr.h"

#include "links/CSVSource.h"
#include "links/DataReceiver.h"
#include "links/DataSourceMgr.h"
#include "model/ModelLock.h"
#include "model/RecordLists.h"
#include "platform/Archive.h"
#include "platform/Logging.h"

#include <memory>

CCSVSourceMgr::~CCSVSourceMgr()
{
    // the system model may be gone by now: its windows are not unbound
    Close(false);
}

int CCSVSourceMgr::StartAll(CSystem* system, QObject* owner)
{
    int started = 0;
    for (CCSVSource* source : m_sources.Items<CCSVSource>()) {
        source->SetSystem(system);
        source->ResetRuntimeState();
        // The replay thread waits to be started, so its event is created before the thread is
        // launched.
        source->CreateStartEvent();
        if (!source->StartReceiverThread(owner))
            continue;
        source->Start();
        ++started;
    }
    return started;
}

void CCSVSourceMgr::CloseAll()
{
    Close(true);
}

void CCSVSourceMgr::Close(bool unbind)
{
    vx::Trace(lcLinks, QStringLiteral("Finished. Closing CSV Sources now.\n"));
    // every replay is asked first, so they wind down together
    for (CCSVSource* source : m_sources.Items<CCSVSource>())
        source->m_thread.RequestStop();
    for (CCSVSource* source : m_sources.Items<CCSVSource>()) {
        // Joined before the model lock is taken below: a replay takes that lock to match rows, so
        // waiting for it with the lock held could hang.
        source->StopThread();
        if (unbind)
            source->DeleteAllSensors();
    }
    vx::ModelLocker lock(vx::ModelLock());
    m_sources.DeleteAll();
}

int CCSVSourceMgr::RemoveConsumer(CNode* consumer, qint32 category)
{
    if (!consumer)
        return 0;
    // One lock spans both steps, so a replay matching rows under it never meets a consumer that is
    // only half detached.
    vx::ModelLocker lock(vx::ModelLock());
    for (CCSVSource* source : m_sources.Items<CCSVSource>())
        source->RemoveSubscribersOf(category, consumer);
    CDataSourceMgr::DetachConsumer(consumer, category);
    return 0;
}

void CCSVSourceMgr::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        vx::WriteCountedRecords<CCSVSource>(ar, m_sources);
        return;
    }
    const qint32 count = ar.ReadCount(kMaxSources, CCSVSource::kMinRecordBytes, "CSV source");
    vx::ReadSharedRecords<CCSVSource>(ar, count, m_sources, [this](CCSVSource* s) { s->m_pSystem = m_pSystem; });
}

CCSVSource* CCSVSourceMgr::FindById(qint32 id) const
{
    return m_sources.FindAs<CCSVSource>(id);
}
