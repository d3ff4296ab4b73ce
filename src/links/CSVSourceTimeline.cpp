// A CSV source as its CSV timeline sees it, and the lookup by registry id through
// which a timeline finds its source (the timeline lives in a lower layer and keeps
// only the id).

#include "links/CSVSource.h"

#include "charts/ChartCSVTimeline.h"
#include "links/DataReceiver.h"
#include "links/DataSourceMgr.h"
#include "links/FrameLinks.h"
#include "model/ModelLock.h"
#include "model/System.h"

#include <QFileInfo>
#include <limits>

namespace {

ICsvTimelineSource* FindCsvSourceOfFrame(qint32 id)
{
    CFrameLinks* frame = CFrameLinks::Instance();
    CDataSourceVL* entry = frame ? frame->FindDataSource(id) : nullptr;
    if (!entry || entry->m_nKind != SOURCE_CSV)
        return nullptr;
    return static_cast<CCSVSource*>(entry->Source());
}

// Installed when the sources are linked in: a program without them has no CSV
// source to bind.
const bool g_lookupInstalled = (SetCsvTimelineSourceLookup(&FindCsvSourceOfFrame), true);

} // namespace

QString CCSVSource::TimelineSourceName() const
{
    return m_strName;
}

qint32 CCSVSource::TimelineTimeColumn() const
{
    const qint32 column = m_nTimeColumn;
    return m_bUseTimeColumn && column >= 0 ? column : -1;
}

bool CCSVSource::TimelineReplayOpen() const
{
    // the replay's own file belongs to its thread: its existence stands for it
    if (!GetReceiver())
        return false;
    const QString path = GetFilePath();
    return (!path.isEmpty() && QFileInfo::exists(path)) || QFileInfo::exists(GetFileName());
}

bool CCSVSource::TimelineLiveRuns() const
{
    return m_pSystem && m_pSystem->SimulationSenderRuns();
}

void CCSVSource::RegisterTimeline(CChartCSVTimeline* timeline)
{
    vx::ModelLocker lock(vx::ModelLock());
    m_pTimeline = timeline;
}

void CCSVSource::UnregisterTimeline(const CChartCSVTimeline* timeline)
{
    vx::ModelLocker lock(vx::ModelLock());
    if (m_pTimeline == timeline)
        m_pTimeline = nullptr;
}

void CCSVSource::HandSteppedLine(const QString& line, qint32 row, qint64 nextOffset)
{
    CDataReceiver* receiver = GetReceiver();
    if (!receiver)
        return;
    QStringList fields;
    CDataReceiver::SplitCsvLine(line, fields);
    receiver->ProcessCsvRow(fields, true);
    // Play goes on from the row the play-head shows, not from where the replay stopped
    if (row < std::numeric_limits<qint32>::max())
        receiver->ContinueCsvAt(nextOffset, row + 1);
}

void CCSVSource::ResetReplay()
{
    ResetData();
}

void CCSVSource::ToggleLiveSystem()
{
    if (CFrameLinks* frame = m_pMainFrame ? m_pMainFrame : CFrameLinks::Instance())
        frame->Hooks().ToggleLiveSystem();
}
