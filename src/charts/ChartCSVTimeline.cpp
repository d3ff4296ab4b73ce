// The CSV timeline's model: binding to a CSV source, the line index, the time range,
// stepping, bookmarks, datasets, the record and the copy. Layout, drawing and clicks
// are in ChartCSVTimelineDraw.cpp.

#include "charts/ChartCSVTimeline.h"

#include "charts/Chart.h"
#include "charts/ChartCSVRecord.h"
#include "charts/ChartCSVSourceLink.h"
#include "charts/ChartKinds.h"
#include "charts/ChartRecordFields.h"
#include "model/ModelLock.h"
#include "platform/Archive.h"
#include "platform/CSVFile.h"
#include "platform/Logging.h"
#include "platform/Numbers.h"
#include "platform/TextFile.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

using vx::SerializeColour;
using vx::SerializeField;

// A stepped row longer than this is cut (as the replay cuts its rows).
constexpr qsizetype kMaxRowBytes = 14460;
// The smallest records: every string empty (one byte each).
constexpr qint32 kMinBookmarkBytes = 4 + 1 + 4 + 8 + 4 + 8 + 16 + 16 + 4 + 8 + 16 + 16 + 3 + 1 + 12 + 4;
constexpr qint32 kMinDataSetBytes = 4 + 4 + 11 + 44 + 24 + 16 + 16 + 32 + 24 + 40 + 5 + 20 + 5;

CsvTimelineSourceLookup g_sourceLookup = nullptr;

// A lone line end is no value (the replay counts such a row as empty).
bool IsLineEnd(const QString& field)
{
    return field == QLatin1String("\r") || field == QLatin1String("\n");
}

} // namespace

void SetCsvTimelineSourceLookup(CsvTimelineSourceLookup lookup)
{
    g_sourceLookup = lookup;
}

ICsvTimelineSource* FindCsvTimelineSource(qint32 id)
{
    // An id of 0 or below never reaches the lookup, so an unbound timeline simply has no source.
    return g_sourceLookup && id > 0 ? g_sourceLookup(id) : nullptr;
}

CChartCSVTimeline::CChartCSVTimeline()
{
    // A timeline without a file shows a range of one minute, 00:00:00 to 01:00:00.
    SetTimeRange(0.0, 60000.0);
}

CChartCSVTimeline::~CChartCSVTimeline()
{
    // The loader goes first because its completion callback refers to this object and its
    // notifier.
    m_loader.Stop();
    // a source must never refer to a timeline that is gone
    Unregister();
    m_datasets.DeleteAll();
    m_bookmarks.DeleteAll();
}

ICsvTimelineSource* CChartCSVTimeline::Source() const
{
    return FindCsvTimelineSource(m_nSourceId);
}

// Goes by m_nRegisteredId and not by m_nSourceId, since CopyFrom and Serialize change the source
// id without registering anywhere. Zero means not registered, so a second call does nothing.
void CChartCSVTimeline::Unregister()
{
    if (m_nRegisteredId == 0)
        return;
    if (ICsvTimelineSource* source = FindCsvTimelineSource(m_nRegisteredId))
        source->UnregisterTimeline(this);
    m_nRegisteredId = 0;
}

// Binds to a source id and rebuilds what depends on it. The old source is left while
// m_nRegisteredId still names it, and pending reads are dropped before TimelineLoadFile starts new
// ones. Without a source of that id the index and range stay as they were; the chart is still laid
// out and rendered again. The result is 0 in every case.
int CChartCSVTimeline::BindSource(qint32 id)
{
    if (m_nRegisteredId != 0 && m_nRegisteredId != id)
        Unregister();
    // what is being read belongs to the previous binding
    m_loader.Stop();
    m_waitingDataSets.clear();
    m_nSourceId = id;
    if (ICsvTimelineSource* source = Source())
        TimelineLoadFile(*source);
    if (m_pChart && !m_pChart->m_rcBitmap.IsEmpty())
        LayoutIn(RECT{0, 0, m_pChart->m_rcBitmap.Width(), m_pChart->m_rcBitmap.Height()});
    if (m_pChart) {
        m_pChart->Resize();
        m_pChart->Rescale();
        m_pChart->UpdateFrameRects();
        m_pChart->Render();
    }
    Changed(true);
    return 0;
}

// Tries the full path, then the bare file name, and skips empty names. When neither opens, the
// timeline is left without an open file, as the previous one was closed first.
bool CChartCSVTimeline::OpenOwnFile(const ICsvTimelineSource& source)
{
    m_file.close();
    for (const QString& name : {source.TimelineFilePath(), source.TimelineFileName()}) {
        if (name.isEmpty())
            continue;
        m_file.setFileName(name);
        if (m_file.open(QIODevice::ReadOnly))
            return true;
    }
    return false;
}

int CChartCSVTimeline::TimelineLoadFile(ICsvTimelineSource& source)
{
    // Registration comes before the file is opened, so the timeline is known to the source even
    // when its own open fails.
    source.RegisterTimeline(this);
    m_nRegisteredId = m_nSourceId;
    if (!OpenOwnFile(source))
        return 0;   // the previous index and range stay
    m_loader.Stop();
    m_waitingDataSets.clear();
    Load(MakeJob(source, true));
    return 0;
}

CsvTimelineJob CChartCSVTimeline::MakeJob(const ICsvTimelineSource& source, bool buildIndex) const
{
    CsvTimelineJob job;
    job.names = QStringList{source.TimelineFilePath(), source.TimelineFileName()};
    job.buildIndex = buildIndex;
    // A job that builds the index cannot know the line count yet and gets 0; a job for a strip
    // gets the count of the index held now.
    job.lines = buildIndex ? 0 : m_index.Count();
    job.headerRow = source.TimelineHeaderRow();
    return job;
}

// Runs a job in one of two ways. A file up to kReadAtOnceBytes is read here and applied before the
// call returns; a larger one goes to the loader, and its result arrives later through FinishLoad.
// Callers must therefore not count on the values being there on return.
void CChartCSVTimeline::Load(CsvTimelineJob job)
{
    // The settings are noted when the load starts, and TakeIndex uses these rather than asking the
    // source again when a long read ends.
    if (const ICsvTimelineSource* source = Source()) {
        m_bLoadHeader = source->TimelineHeaderRow();
        m_nLoadTimeColumn = source->TimelineTimeColumn();
        m_nLoadRate = source->TimelineRowsPerSecond();
    }
    // A new index makes all strip values stale, so such a job asks for the column of each strip. A
    // job for one strip already carries its request.
    if (job.buildIndex)
        for (const CChartCSVDataSet* dataSet : m_datasets.Items<CChartCSVDataSet>())
            job.columns.push_back(CsvColumnRequest{dataSet->id, dataSet->m_nColumn});
    if (m_file.size() <= kReadAtOnceBytes) {
        // Nothing sets this flag or shows the percentage: the job runs to its end on the calling
        // thread.
        std::atomic<bool> stop{false};
        std::atomic<int> percent{0};
        CsvTimelineLoad load = RunCsvTimelineJob(job, stop, percent);
        ApplyLoad(load);
        return;
    }
    if (job.buildIndex) {
        // nothing is stepped to or drawn from the index until the new one is there
        m_index.Clear();
        {
            vx::ModelLocker lock(vx::ModelLock());
            m_nFirstRow = 0;
            m_nTotalRows = 0;
        }
        // The fields kept by ValueAtRow belong to the old index; -1 matches no row, so the next
        // call reads afresh.
        m_nValueRow = -1;
        for (CChartCSVDataSet* dataSet : m_datasets.Items<CChartCSVDataSet>())
            dataSet->ClearValues();
        LayoutDataSets();
    }
    CChart* chart = m_pChart;
    m_loader.Start(
        std::move(job),
        [this] { QMetaObject::invokeMethod(&m_notifier, [this] { FinishLoad(); }, Qt::QueuedConnection); },
        [chart] {
            if (chart)
                chart->MarkChanged();
        });
    Changed(true);
}

bool CChartCSVTimeline::FinishLoad()
{
    // A queued call can find no result, for instance when WaitForLoad has already taken it;
    // nothing is applied then.
    std::optional<CsvTimelineLoad> load = m_loader.Take();
    if (!load)
        return false;
    ApplyLoad(*load);
    LoadWaitingDataSets();
    return true;
}

void CChartCSVTimeline::WaitForLoad()
{
    // taking a result may start the read of strips that waited for it
    while (m_loader.Busy()) {
        m_loader.Wait();
        // Without a result to take there is nothing more to wait for, and the break keeps the loop
        // from spinning.
        if (!FinishLoad())
            break;
    }
}

void CChartCSVTimeline::LoadWaitingDataSets()
{
    if (m_waitingDataSets.empty() || m_loader.Busy())
        return;
    // The ids are taken out before the loop because TimelineLoadDataSet may put some back. With
    // two strips waiting on a large file, the first starts the loader and the second finds it busy
    // and joins the list again, to be read after the next FinishLoad. The id of a strip removed
    // meanwhile matches nothing and is dropped.
    const std::vector<qint32> ids = std::move(m_waitingDataSets);
    m_waitingDataSets.clear();
    for (CChartCSVDataSet* dataSet : m_datasets.Items<CChartCSVDataSet>())
        if (std::find(ids.begin(), ids.end(), dataSet->id) != ids.end())
            TimelineLoadDataSet(*dataSet);
}

void CChartCSVTimeline::ApplyLoad(CsvTimelineLoad& load)
{
    if (!load.read)
        return;   // the previous index and range stay
    // The load of a single strip brings no index, and the one held stays valid. A new index is
    // taken before the values, so the strips are laid out with the new row counts.
    if (load.indexed)
        TakeIndex(std::move(load.index));
    for (CsvColumnValues& values : load.columns) {
        for (CChartCSVDataSet* dataSet : m_datasets.Items<CChartCSVDataSet>()) {
            // a strip that changed its column meanwhile waits for its own values
            if (dataSet->id != values.id || dataSet->m_nColumn != values.column)
                continue;
            dataSet->TakeValues(std::move(values.lows), std::move(values.highs), values.rows, values.rowsPerSlot,
                                values.minimum, values.maximum);
            break;
        }
    }
    LayoutDataSets();
    Changed(true);
}

// Makes a new index current: row counts first, then the time range that is computed from them,
// then the cursors. Rows are numbered by line of the file, so a header line is row 0 and the data
// starts at row 1.
void CChartCSVTimeline::TakeIndex(CsvLineIndex index)
{
    m_index = std::move(index);
    m_nValueRow = -1;
    const qint64 lines = m_index.Count();
    const qint32 firstRow = m_bLoadHeader && lines > 0 ? 1 : 0;
    // With 101 lines and a header this gives 100 rows from row 1. The count is capped at the
    // largest 32-bit value, as rows are held in 32 bits.
    const qint32 totalRows = qint32(qMin<qint64>(lines - firstRow, std::numeric_limits<qint32>::max()));
    m_nAverageLineLength = lines > 0 ? qint32(qMin<qint64>(m_index.FileSize() / lines, 1 << 30)) : 0;
    vx::Trace(lcCharts, QStringLiteral("Updated byte positions for each new line character...\n"));

    // the replay reads the row counts and the time column under the model lock
    {
        vx::ModelLocker lock(vx::ModelLock());
        m_nFirstRow = firstRow;
        m_nTotalRows = totalRows;
        // the replay sets the current time from the same column
        m_nTimeColumn = qMax(-1, m_nLoadTimeColumn);
    }
    double start = 0.0;
    double end = 0.0;
    // The range comes from the time column if there is one, otherwise from the rate: 300 rows at
    // 10 rows a second end at 30000 ms. With neither, or when the column cannot be read, it is 0
    // to 0, which SetTimeRange treats as no span. The file is read here between the two locks, so
    // the model lock is not held during disk access.
    if (m_nTimeColumn >= 0) {
        if (!ReadTimeRange(m_nTimeColumn, start, end))
            start = end = 0.0;
    } else if (m_nLoadRate > 0) {
        end = double(float(totalRows) / float(m_nLoadRate)) * 1000.0;
    }
    {
        vx::ModelLocker lock(vx::ModelLock());
        SetTimeRange(start, end);
    }
    m_cursors.SetRowRange(0, totalRows);
}

// Takes the times from the first and the last data row only; the rows between are not looked at.
// It fails when there are no rows, when either line cannot be read or when the first row has no
// value in the column. A last row too short for the column gives an end equal to the start.
bool CChartCSVTimeline::ReadTimeRange(qint32 column, double& start, double& end)
{
    if (m_nTotalRows <= 0)
        return false;
    QString first;
    QString last;
    if (!ReadLineAt(m_index.Offset(m_nFirstRow), first) || !ReadLineAt(m_index.Offset(LastRow()), last))
        return false;
    QStringList a;
    QStringList b;
    CCSVFile::SplitRow(first, a);
    CCSVFile::SplitRow(last, b);
    if (column >= a.size() || IsLineEnd(a[column]))
        return false;
    start = vx::ToDouble(a[column]);
    end = column < b.size() ? vx::ToDouble(b[column]) : start;
    return true;
}

// Sets the range and everything derived from it, and moves the current time back to the start.
// m_nTotalRows and m_fBarWidth must be up to date before the call. For 0 to 60000 ms with 600
// rows, there are 0.01 rows per ms and a sample period of 100 ms; a tick interval of 10000 ms on a
// bar 600 pixels wide puts the ticks 100 pixels apart.
void CChartCSVTimeline::SetTimeRange(double start, double end)
{
    m_dStartTime = start;
    m_dEndTime = end;
    m_dCurrentTime = start;
    m_fTimeSpan = float(end - start);
    // a file of no rows or of one time has no span: nothing is divided by it
    const bool span = m_fTimeSpan > 0.0f && std::isfinite(m_fTimeSpan);
    m_fRowsPerMs = span ? float(m_nTotalRows) / m_fTimeSpan : 0.0f;
    m_fSamplePeriod = span && m_nTotalRows > 0 ? m_fTimeSpan / float(m_nTotalRows) : 0.0f;
    m_strStartText = FormatTimelineTime(start);
    m_strEndText = FormatTimelineTime(end);
    m_fTickSpacing = span ? float(m_dTickInterval / m_fTimeSpan * m_fBarWidth) : 0.0f;
}

// Minutes are not carried into hours, and the third field is the last two digits of the whole
// milliseconds: 3723456 gives 62:03:56.
QString CChartCSVTimeline::FormatTimelineTime(double ms)
{
    const qint32 minutes = vx::TruncToInt32(ms / 1000.0 / 60.0);
    const qint32 seconds = vx::TruncToInt32(ms / 1000.0) % 60;
    const qint32 third = vx::TruncToInt32(ms) % 100;
    return QString::asprintf("%02d:%02d:%02d", minutes, seconds, third);
}

// Reads one line through the timeline's own file, reusing m_line and m_chunk as buffers. The text
// is empty whenever the result is false. The -1 that the index returns for a row out of range is
// refused here, so callers may pass Offset's result straight on.
bool CChartCSVTimeline::ReadLineAt(qint64 offset, QString& line)
{
    line.clear();
    if (offset < 0 || !m_file.isOpen() || !m_file.seek(offset))
        return false;
    const qint64 taken = CCSVFile::ReadLine(m_file, m_line, kMaxRowBytes, m_chunk);
    if (taken <= 0)
        return false;
    line = vx::FromLatin1(m_line);
    return true;
}

// Returns the number of characters in the row, or 0 when there is no source or the row is empty or
// unreadable; in those cases nothing is handed to the source.
int CChartCSVTimeline::ReadRowAt(qint32 row, QString& out)
{
    ICsvTimelineSource* source = Source();
    if (!source) {
        out.clear();
        return 0;
    }
    if (!m_file.isOpen())
        OpenOwnFile(*source);
    if (!ReadLineAt(m_index.Offset(row), out) || out.isEmpty())
        return 0;
    // The last row has no following line, so the replay is told to go on from the end of the
    // indexed file.
    const qint64 next = row < LastRow() ? m_index.Offset(row + 1) : m_index.FileSize();
    source->HandSteppedLine(out, row, next);
    return int(out.size());
}

// Moves to a row and has the source process it. The model lock is taken twice, for the counters
// and for the text and time, and is released while the file is read and the source is called. A
// row outside the data is refused before anything changes; a row that cannot be read still becomes
// the current one, with an empty text.
bool CChartCSVTimeline::StepTo(qint32 row)
{
    if (row < m_nFirstRow || row > LastRow())
        return false;
    {
        vx::ModelLocker lock(vx::ModelLock());
        m_nCurrentRow = row;
        // At a fixed rate the time follows from the row number: row 25 with a period of 100 ms is
        // at 2500 ms. With a time column, the time is known once the line has been read and is set
        // further down.
        if (m_fSamplePeriod > 0.0f && m_nTimeColumn < 0)
            m_dCurrentTime = double(row) * double(m_fSamplePeriod);
    }
    QString text;
    m_nLastLineLength = ReadRowAt(row, text);
    const QString status = QStringLiteral("Data Row [%1] %2").arg(row).arg(text);
    {
        vx::ModelLocker lock(vx::ModelLock());
        m_strStatusText = status;
        if (m_nTimeColumn >= 0) {
            QStringList fields;
            CCSVFile::SplitRow(text, fields);
            // A row too short to have the time column keeps the previous time.
            if (m_nTimeColumn < fields.size())
                m_dCurrentTime = vx::ToDouble(fields[m_nTimeColumn]);
        }
    }
    vx::Trace(lcCharts, status + QLatin1Char('\n'));
    Changed(false);
    return true;
}

// Returns the delta when the step was made, otherwise 0. A step that would leave the data is
// refused whole and not shortened: 10 rows on from 3 rows before the end stays where it is.
int CChartCSVTimeline::StepRow(int delta)
{
    if (m_index.Count() == 0 || delta == 0)
        return 0;
    qint32 current = 0;
    {
        vx::ModelLocker lock(vx::ModelLock());
        current = m_nCurrentRow;
    }
    // Added in 64 bits so that a large delta cannot overflow before the range check.
    const qint64 target = qint64(current) + delta;
    if (target < m_nFirstRow || target > LastRow())
        return 0;
    return StepTo(qint32(target)) ? delta : 0;
}

// The list owns the new bookmark, and the returned pointer holds until the bookmark is deleted.
// Null means the limit is reached. The marker is not placed and the chart is not marked as changed
// here.
CChartCSVBookmark* CChartCSVTimeline::AddBookmark(qint32 row, const QString& name)
{
    if (m_bookmarks.GetCount() >= kMaxBookmarks)
        return nullptr;
    auto* bookmark = new CChartCSVBookmark;
    bookmark->id = m_bookmarks.GetUniqueRandomId(32000);
    bookmark->m_nRow = row;
    bookmark->m_strName = name;
    m_bookmarks.AddTail(bookmark);
    return bookmark;
}

CChartCSVBookmark* CChartCSVTimeline::FindBookmarkAt(qint32 x) const
{
    // Both comparisons are strict, so a click at 100 finds markers from 98 to 102. Of several in
    // reach, the first in the list wins.
    for (CChartCSVBookmark* bookmark : m_bookmarks.Items<CChartCSVBookmark>())
        if (x - 3 < bookmark->m_ptMarker.x && bookmark->m_ptMarker.x < x + 3)
            return bookmark;
    return nullptr;
}

qint32 CChartCSVTimeline::NextDataSetTop() const
{
    qint32 top = m_rcBarHit.bottom + 40;
    if (const auto* last = static_cast<const CChartCSVDataSet*>(m_datasets.Last()))
        top = last->m_rcPlot.bottom + m_nDataSetGap;
    return top;
}

CChartCSVDataSet* CChartCSVTimeline::AddDataSet(const QString& name, qint32 column)
{
    if (m_datasets.GetCount() >= kMaxDataSets)
        return nullptr;
    auto* dataSet = new CChartCSVDataSet;
    dataSet->id = m_datasets.GetUniqueRandomId(32000);
    dataSet->m_strName = name;
    dataSet->m_nColumn = qMax(0, column);
    // The strip is kept by its centre: a top of 100 and a height of 70 give 135.
    dataSet->m_nCentreY = NextDataSetTop() + dataSet->m_nHeight / 2;
    // The strip must be in the list before its load starts, because ApplyLoad looks it up there by
    // id, for a small file even before TimelineLoadDataSet returns.
    m_datasets.AddTail(dataSet);
    if (Source())
        TimelineLoadDataSet(*dataSet);
    dataSet->SetGeometry(m_nBarLeft, m_nBarRight);
    Changed(true);
    return dataSet;
}

int CChartCSVTimeline::RemoveDataSet(CChartCSVDataSet* dataSet)
{
    if (!dataSet || !m_datasets.Contains(dataSet))
        return 0;
    // The pointer is cleared before the strip is deleted, or it would dangle.
    if (m_pHitDataSet == dataSet)
        m_pHitDataSet = nullptr;
    m_datasets.RemoveAndDelete(dataSet);
    StackDataSets();
    Changed(true);
    return 0;
}

// Resizes one strip and moves the ones after it. The loop runs from the top down, since each strip
// is placed by the bottom of the one before, which must have moved already. The first strip keeps
// its place. FitDataSets comes last because it measures the final bottom.
void CChartCSVTimeline::ResizeDataSet(CChartCSVDataSet* dataSet, int delta)
{
    if (!dataSet || !m_datasets.Contains(dataSet))
        return;
    dataSet->Resize(delta);
    const CChartCSVDataSet* previous = nullptr;
    for (CChartCSVDataSet* d : m_datasets.Items<CChartCSVDataSet>()) {
        if (previous)
            d->MoveTo(previous->m_rcPlot.bottom + m_nDataSetGap);
        previous = d;
    }
    for (CChartCSVDataSet* d : m_datasets.Items<CChartCSVDataSet>())
        d->Relayout();
    FitDataSets();
    Changed(true);
}

void CChartCSVTimeline::StackDataSets()
{
    qint32 top = m_rcBarHit.bottom + 40;
    for (CChartCSVDataSet* d : m_datasets.Items<CChartCSVDataSet>()) {
        d->MoveTo(top);
        // Read after MoveTo, so the next strip hangs under the new position and not the old one.
        top = d->m_rcPlot.bottom + m_nDataSetGap;
    }
}

void CChartCSVTimeline::PlaceDataSets()
{
    StackDataSets();
    LayoutDataSets();
    FitDataSets();
    Changed(true);
}

// Grows the chart when the last strip and the status line no longer fit, and never shrinks it. A
// strip ending at 500 with a gap of 10 and a status line of 20 needs 530, so a picture 400 high
// grows to that. True only when the size was changed; a need above kTallest leaves the chart as it
// is.
bool CChartCSVTimeline::FitDataSets()
{
    // the strips hang under the bar at fixed places: at the height a timeline is
    // dropped with, the first one already covered the status line
    const auto* last = static_cast<const CChartCSVDataSet*>(m_datasets.Last());
    if (!m_pChart || !m_bShowDataSets || !last)
        return false;
    constexpr qint32 kTallest = 8192;
    const qint32 status = m_rcStatusStrip.Height();
    const qint32 needed = last->m_rcPlot.bottom + m_nDataSetGap + status;
    if (needed <= m_pChart->m_rcBitmap.Height() || needed > kTallest)
        return false;
    m_pChart->m_rcChart.bottom = m_pChart->m_rcChart.top + needed;
    m_pChart->Resize();
    return true;
}

// Asks for the values of one strip. The result is 1 in every case and does not tell whether
// anything was read; the values come through ApplyLoad, at once or later.
int CChartCSVTimeline::TimelineLoadDataSet(CChartCSVDataSet& dataSet)
{
    ICsvTimelineSource* source = Source();
    if (!source)
        return 1;
    if (m_loader.Busy()) {
        // read once the loader is free (a load that makes the index reads every strip)
        m_waitingDataSets.push_back(dataSet.id);
        return 1;
    }
    // Without an index there are no rows to read; the job that builds one includes this strip
    // anyway.
    if (m_index.Count() == 0)
        return 1;
    if (!m_file.isOpen() && !OpenOwnFile(*source))
        return 1;
    CsvTimelineJob job = MakeJob(*source, false);
    job.columns.push_back(CsvColumnRequest{dataSet.id, dataSet.m_nColumn});
    Load(std::move(job));
    return 1;
}

// False means the row lies outside what the strip shows. A row that is empty, unreadable or too
// short for the column is not a failure: it gives 0.0 and true.
bool CChartCSVTimeline::ValueAtRow(const CChartCSVDataSet& dataSet, qint32 row, double& value)
{
    if (row < 0 || row >= dataSet.ShownRows())
        return false;
    if (dataSet.RowsPerSlot() == 1) {
        value = dataSet.m_values[size_t(row)];
        return true;
    }
    // a strip of runs keeps no row's own value: the row is read, once while it stays
    if (row != m_nValueRow) {
        // The row is noted before it is read, so a failed read is remembered too and not repeated
        // at each call. Strips asked for the same row share the split fields, as these hold all
        // columns of the line.
        m_nValueRow = row;
        QString line;
        m_valueFields.clear();
        if (row >= m_nFirstRow && ReadLineAt(m_index.Offset(row), line))
            CCSVFile::SplitRow(line, m_valueFields);
    }
    const qint32 column = dataSet.m_nColumn;
    value = 0.0;
    if (!m_valueFields.isEmpty() && !IsLineEnd(m_valueFields[0]) && column >= 0 && column < m_valueFields.size())
        value = vx::ToDouble(m_valueFields[column]);
    return true;
}

// Takes over settings, range, bookmarks and strips. The line index, the open file, the
// registration and the chart pointer are not copied, so a timeline that was registered stays so
// under its old id.
void CChartCSVTimeline::CopyFrom(const CChartCSVTimeline& other)
{
    if (&other == this)
        return;
    // this may be the timeline a replay moves and reads (a dialog's copy taken back)
    vx::ModelLocker lock(vx::ModelLock());
    m_nSourceId = other.m_nSourceId;
    m_nSpareInt = other.m_nSpareInt;
    m_nDataSetGap = other.m_nDataSetGap;
    m_nTimeColumn = other.m_nTimeColumn;
    m_bShowDataSets = other.m_bShowDataSets;
    m_crBar = other.m_crBar;
    std::copy(std::begin(other.m_nSpareColour), std::end(other.m_nSpareColour), m_nSpareColour);
    m_dSpareDouble = other.m_dSpareDouble;
    m_dTickInterval = other.m_dTickInterval;
    m_dStartTime = other.m_dStartTime;
    m_dEndTime = other.m_dEndTime;
    m_dCurrentTime = other.m_dCurrentTime;
    m_fTickSpacing = other.m_fTickSpacing;
    m_fBarWidth = other.m_fBarWidth;
    m_fRowsPerMs = other.m_fRowsPerMs;
    m_fSamplePeriod = other.m_fSamplePeriod;
    m_fTimeSpan = other.m_fTimeSpan;
    m_strStartText = other.m_strStartText;
    m_strEndText = other.m_strEndText;
    m_nTotalRows = other.m_nTotalRows;
    // The lists below belong to the user-interface thread, so copying a large set of values does
    // not hold up the replay.
    lock.unlock();
    // Both pointers refer to items of the lists that are deleted next.
    m_pSelectedBookmark = nullptr;
    m_pHitDataSet = nullptr;
    m_bookmarks.DeleteAll();
    for (const CChartCSVBookmark* b : other.m_bookmarks.Items<CChartCSVBookmark>()) {
        auto* copy = new CChartCSVBookmark;
        copy->CopyFrom(*b);
        m_bookmarks.AddTail(copy);
    }
    m_datasets.DeleteAll();
    for (const CChartCSVDataSet* d : other.m_datasets.Items<CChartCSVDataSet>()) {
        auto* copy = new CChartCSVDataSet;
        copy->CopyFrom(*d);
        // the values come with a copy too, so that the copy draws what the original does
        copy->m_values = d->m_values;
        copy->m_highs = d->m_highs;
        copy->m_nRows = d->m_nRows;
        copy->m_nRowsPerSlot = d->m_nRowsPerSlot;
        m_datasets.AddTail(copy);
    }
    Changed(true);
}

// Reads or writes the record with the same sequence of fields, so their order is the format and
// must not change. The sample period and the row count are not stored; binding to a source works
// them out again.
void CChartCSVTimeline::Serialize(CArchive& ar)
{
    // These three runs cannot be merged into one call: each writes its whole numbers before its
    // other kinds, so 5 + 1 + 5 of them in one run would move the bytes between.
    timelinerecord::Reserved(ar, 5, 5, 0, 0);
    timelinerecord::Reserved(ar, 1, 0, 5, 0);
    timelinerecord::Reserved(ar, 5, 0, 0, 5);
    for (qint32* v : {&m_nSourceId, &m_nSpareInt, &m_nDataSetGap, &m_nTimeColumn})
        SerializeField(ar, *v);
    SerializeField(ar, m_bShowDataSets);
    COLORREF bar = m_crBar;
    SerializeColour(ar, bar);
    m_crBar = bar;
    // the spare colours: the first, the third, then the second
    for (int i : {0, 2, 1})
        SerializeField(ar, m_nSpareColour[i]);
    for (double* d : {&m_dSpareDouble, &m_dTickInterval, &m_dStartTime, &m_dEndTime})
        SerializeField(ar, *d);
    {
        vx::ModelLocker lock(vx::ModelLock());
        SerializeField(ar, m_dCurrentTime);
    }
    for (float* f : {&m_fTickSpacing, &m_fBarWidth, &m_fRowsPerMs, &m_fTimeSpan})
        SerializeField(ar, *f);
    if (ar.IsStoring()) {
        ar << qint32(m_bookmarks.GetCount()) << qint32(m_datasets.GetCount());
        for (CChartCSVBookmark* b : m_bookmarks.Items<CChartCSVBookmark>())
            b->Serialize(ar);
        for (CChartCSVDataSet* d : m_datasets.Items<CChartCSVDataSet>())
            d->Serialize(ar);
        return;
    }
    const qint32 bookmarks = ar.ReadInt();
    const qint32 datasets = ar.ReadInt();
    ar.CheckCount(bookmarks, kMaxBookmarks, kMinBookmarkBytes, "timeline bookmark");
    ar.CheckCount(datasets, kMaxDataSets, kMinDataSetBytes, "timeline dataset");
    // Both lists are read from the same remaining bytes, so their smallest sizes are added up in
    // 64 bits and checked together. All checks come before the old lists are deleted.
    ar.CheckCount(qint64(bookmarks) * kMinBookmarkBytes + qint64(datasets) * kMinDataSetBytes, ar.BytesLeft(), 1,
                  "timeline record");
    // a damaged gap would stack the strips out of reach
    m_nDataSetGap = std::clamp(m_nDataSetGap, 0, 1000);
    m_pSelectedBookmark = nullptr;
    m_pHitDataSet = nullptr;
    m_bookmarks.DeleteAll();
    m_datasets.DeleteAll();
    for (qint32 i = 0; i < bookmarks; ++i) {
        // Held by a unique_ptr until it is read completely, so an exception from the archive leaks
        // nothing; after release() the list owns it.
        auto bookmark = std::make_unique<CChartCSVBookmark>();
        bookmark->Serialize(ar);
        m_bookmarks.AddTail(bookmark.release());
    }
    for (qint32 i = 0; i < datasets; ++i) {
        auto dataSet = std::make_unique<CChartCSVDataSet>();
        dataSet->Serialize(ar);
        m_datasets.AddTail(dataSet.release());
    }
    // the sources are not registered yet while a project is read: the document binds
    // the timeline once they are
    Changed(true);
}

// Puts the play-head back to the start and lifts a hold on the replay. The index, the strips and
// their values stay, so nothing is read again.
void CChartCSVTimeline::Reset()
{
    // called under the model lock (CChart::Reset)
    m_dCurrentTime = m_dStartTime;
    m_nCurrentRow = 0;
    m_bBookmarksChanged = false;
    m_nDragMode = 0;
    m_bRowLimitOn = false;
    if (m_pChart)
        m_pChart->MarkChanged();
}

void CChartCSVTimeline::NoteReplayedRow()
{
    if (m_pChart)
        m_pChart->MarkChanged();
}

// The flag and the limit change under one lock, so the replay cannot see a new hold with an old
// limit. When the hold is lifted the limit is written too, but the flag is off.
void CChartCSVTimeline::HoldReplay(bool hold)
{
    vx::ModelLocker lock(vx::ModelLock());
    m_bRowLimitOn = hold;
    m_nReplayLimit = m_nCurrentRow;
}

// With settings true the chart's static picture is invalidated as well, as needed when strips or
// the range change; a step of the play-head passes false. A timeline without a chart has nothing
// to mark.
void CChartCSVTimeline::Changed(bool settings)
{
    if (!m_pChart)
        return;
    if (settings)
        m_pChart->InvalidateStatic();
    else
        m_pChart->MarkChanged();
}

// ---------------------------------------------------------------------------
// The kind's entry

namespace {

CChartHelper* CreateTimeline(CChart& chart)
{
    auto* timeline = new CChartCSVTimeline;
    // The constructor knows no chart, and without this pointer Changed and FitDataSets do nothing.
    timeline->m_pChart = &chart;
    return timeline;
}

void SerializeTimeline(CChart& /*chart*/, CChartHelper& helper, CArchive& ar)
{
    static_cast<CChartCSVTimeline&>(helper).Serialize(ar);
}

bool CopyTimeline(CChart& destination, const CChart& source)
{
    const auto* from = source.HelperAs<CChartCSVTimeline>();
    if (!from)
        return false;
    auto* to = destination.HelperAs<CChartCSVTimeline>();
    // A timeline already there is reused, so a source it is registered with keeps pointing to a
    // live object.
    if (!to) {
        to = new CChartCSVTimeline;
        destination.ReplaceHelper(to);
    }
    // Set before CopyFrom, whose closing Changed call has to reach the destination chart.
    to->m_pChart = &destination;
    // a copy shows the same source but never registers with it
    to->CopyFrom(*from);
    return true;
}

void PlaceTimeline(CChart& chart, const ChartPlacement& at)
{
    const RECT rc = at.Centred(840, 120);
    chart.m_strTitle = QStringLiteral("CSV TimeLine (ID: %1)").arg(chart.id);
    chart.CreateCSVTimeline(rc);
    chart.Create(at.view, at.system, rc);
}

} // namespace

// Turns the id read from the record into a binding: registration, index and strip values are made
// here. An id of 0 means no source was chosen.
void CChartCSVTimeline::AfterBind()
{
    if (m_nSourceId != 0)
        BindSource(m_nSourceId);
}

CChartHelper* CChart::CreateCSVTimeline(const RECT& rc)
{
    m_crBackground = 0xF0F0F0;
    return AdoptOver(new CChartCSVTimeline, rc);
}

// The extern is needed: a const object at namespace scope is otherwise private to its source file
// and could not be linked to from elsewhere.
extern const ChartKindEntry kCSVTimelineKind{.kind = CHART_CSVTIMELINE,
                                             .paletteLabel = "CSV TimeLine",
                                             .create = &CreateTimeline,
                                             .serialize = &SerializeTimeline,
                                             .copy = &CopyTimeline,
                                             .paletteImage = 120,
                                             .place = &PlaceTimeline};
