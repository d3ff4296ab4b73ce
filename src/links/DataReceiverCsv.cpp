// The CSV mode of the receiver thread: a CSV source's file replayed row by row.

#include "links/DataReceiver.h"

#include "charts/ChartCSVTimeline.h"
#include "links/CSVSource.h"
#include "model/ModelLock.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/AutoResetEvent.h"
#include "platform/CSVFile.h"
#include "platform/Logging.h"
#include "platform/Numbers.h"
#include "platform/TextFile.h"

#include <chrono>
#include <thread>

#include <unistd.h>

namespace {

// Gaps in the time column this long or longer are replayed without waiting.
constexpr double kMaxWaitedIntervalUs = 8'500'000.0;
// Holding (no file, end of the file, timeline limit): how long each look waits. A
// stopped live system is waited for without looking.
constexpr int kIdleMs = 3;
// A schedule further behind than this starts again from now instead of catching up.
constexpr qint64 kMaxLagUs = 50'000;
// Each wake hands over every row due within this much of it: a thread woken for
// each of 1,000 rows a second cost several percent of a core. The display shows
// nothing sooner than its next refresh anyway, and each row's values carry the
// time the row is due, so time-based views place it where it belongs.
constexpr qint64 kHandOverWindowUs = qint64(CSystem::kRefreshPeriodMs) * 1000;

using CsvLock = std::lock_guard<std::recursive_mutex>;

// No field, or a first field that is a lone line end.
bool IsEmptyRow(const QStringList& fields)
{
    if (fields.isEmpty())
        return true;
    const QString& first = fields[0];
    return first == QLatin1String("\r") || first == QLatin1String("\n");
}

qint64 PeriodUs(int rowsPerSecond)
{
    return 1'000'000 / qMax(1, rowsPerSecond);
}

bool LiveSystemRuns(const CCSVSource& source)
{
    return source.m_pSystem && source.m_pSystem->SimulationSenderRuns();
}

bool TimelineHolds(const CCSVSource& source)
{
    vx::ModelLocker lock(vx::ModelLock());
    const CChartCSVTimeline* timeline = source.m_pTimeline;
    return timeline && timeline->m_bRowLimitOn && timeline->m_nCurrentRow >= timeline->m_nReplayLimit;
}

const CCSVSource* CsvParent(const CDataSourceBase* source)
{
    return source && source->Kind() == SOURCE_CSV ? static_cast<const CCSVSource*>(source) : nullptr;
}

// The fields joined by commas in Latin-1, cut to what a ring slot holds; out keeps
// its storage from row to row.
void JoinLatin1(const QStringList& fields, QByteArray& out)
{
    qsizetype total = fields.isEmpty() ? 0 : fields.size() - 1;
    for (const QString& field : fields)
        total += field.size();
    out.resize(qMin<qsizetype>(total, CCircularTextBuffer::kRowBytes));
    char* to = out.data();
    const qsizetype room = out.size();
    qsizetype n = 0;
    for (qsizetype i = 0; i < fields.size() && n < room; ++i) {
        if (i > 0)
            to[n++] = ',';
        for (const QChar c : fields[i]) {
            if (n == room)
                break;
            const char16_t u = c.unicode();
            to[n++] = u <= 0xFF ? char(u) : '?';
        }
    }
}

} // namespace

int CDataReceiver::RunCsv()
{
    if (!CsvParent(m_pSource)) {
        vx::Trace(lcLinks, QStringLiteral("CDataReceiver: CSV mode without a CSV source, exiting."));
        return -1;
    }
    auto& source = static_cast<CCSVSource&>(*m_pSource);
    m_nPeriodMicroseconds = PeriodUs(m_nSampleRate);
    // the live system's start sets the start event too
    struct LiveWaits
    {
        CDataReceiver& receiver;
        ~LiveWaits() { receiver.EndLiveWaits(); }
    } liveWaits{*this};
    m_bLiveWakes = BeginLiveWaits(source.m_pSystem);
    while (!IsStopRequested()) {
        if (!WaitForStart())
            break;
        if (!IsRunning()) {
            if (!GetStartEvent())
                CsvIdle();   // nothing to wait on: do not spin
            continue;
        }
        // a file that appeared meanwhile is found; the position is kept, so a
        // paused replay goes on where it stopped
        ReopenCsvFile(false);
        m_nTailPosition = -1;
        m_bScheduled = false;
        while (IsRunning() && m_pNotifyWnd)
            CsvStep(source);
    }
    CsvLock lock(m_csvLock);
    m_csvFile.close();
    return 0;
}

void CDataReceiver::CsvStep(CCSVSource& source)
{
    const bool live = LiveSystemRuns(source);
    if (!live || TimelineHolds(source)) {
        m_bScheduled = false;
        source.UpdateRate(0);
        if (!live && m_bLiveWakes)
            GetStartEvent()->Wait();   // until the live start, a stop or the source's resume
        else
            CsvIdle();
        return;
    }
    QString line;
    CsvMark mark;
    // a read that hangs (a stalled network file) must not keep a stop from giving the replay up
    switch (Unattached([&] { return ReadReplayLine(line, mark); })) {
    case CsvLine::Closed:
        source.UpdateRate(0);
        CsvIdle();
        return;
    case CsvLine::Partial: CsvIdle(); return;
    case CsvLine::End: CsvEndOfFile(source); return;
    case CsvLine::Line: break;
    }

    SplitCsvLine(line, m_csvFields);
    if (IsEmptyRow(m_csvFields)) {
        CsvBlankLine(source);
        return;
    }
    if (source.m_bHeaderRow && mark.m_nLine == 0) {
        ++m_nRowCount;   // the header is neither handled nor paced
        return;
    }
    if (!WaitUntilDue(source, CsvRowTime(source, m_csvFields))) {
        // paused or stopped before its time: this row is read again when the replay goes on
        CsvLock lock(m_csvLock);
        if (mark.m_nGeneration == m_nCsvGeneration) {
            m_nReadPosition = mark.m_nPosition;
            m_nBytesRead = mark.m_nBytesRead;
            m_nLineNumber = mark.m_nLine;
        }
        return;
    }
    {
        CsvLock lock(m_csvLock);
        if (mark.m_nGeneration != m_nCsvGeneration)
            return;   // the file was reopened at its start meanwhile
    }
    ProcessCsvRow(m_csvFields, false, EarlyRowRunTimeMs(source));
    m_dPrevRowTime = m_dRowTime;
    m_bFirstCsvRow = false;
    m_bRowsSinceRewind = true;
    ++m_nRowCount;
    source.UpdateRate(1);
}

CDataReceiver::CsvLine CDataReceiver::ReadReplayLine(QString& line, CsvMark& mark)
{
    CsvLock lock(m_csvLock);
    if (!m_csvFile.isOpen())
        return CsvLine::Closed;
    if (m_nSeenGeneration != m_nCsvGeneration) {
        // reopened at its start from outside (a data reset): a new run of the file
        m_nSeenGeneration = m_nCsvGeneration;
        m_bFirstCsvRow = true;
        m_bScheduled = false;
        m_nTailPosition = -1;
    }
    mark = CsvMark{m_nReadPosition, m_nBytesRead, m_nCsvGeneration, m_nLineNumber};
    const qint64 start = m_nReadPosition;
    if (start >= m_nFileLength) {
        m_nFileLength = m_csvFile.size();
        if (start >= m_nFileLength)
            return CsvLine::End;
    }
    bool lineFeed = false;
    const qint64 n = ReadLineAt(m_csvFile, start, m_csvLine, &lineFeed);
    if (n <= 0) {
        m_nFileLength = m_csvFile.size();
        return CsvLine::End;
    }
    if (!lineFeed) {
        // the last line has no line end: it may still be being written
        const qint64 length = m_csvFile.size();
        if (m_nTailPosition != start || m_nTailLength != length) {
            m_nTailPosition = start;
            m_nTailLength = length;
            return CsvLine::Partial;
        }
    }
    m_nTailPosition = -1;
    m_nReadPosition = start + n;
    m_nBytesRead += n;
    m_nLastLine = m_nLineNumber++;
    AssignLatin1(m_strLastRow, m_csvLine.constData(), m_csvLine.size());
    line = m_strLastRow;
    return CsvLine::Line;
}

bool CDataReceiver::WaitUntilDue(const CCSVSource& source, double rowTime)
{
    const bool byTime = source.m_bUseTimeColumn;
    qint64 intervalUs = 0;
    if (byTime && !m_bFirstCsvRow) {
        // a step back, a gap of 8.5 s or more, or a time that is no number is not waited
        const double us = (rowTime - m_dPrevRowTime) * 1000.0;
        if (us > 0.0 && us < kMaxWaitedIntervalUs)
            intervalUs = qint64(us);
    }
    if (!m_bScheduled) {
        // the first row of a run goes at once and starts the schedule
        m_stopwatch.Restart();
        m_nDueUs = 0;
        m_nHandOverEndUs = kHandOverWindowUs;
        m_bScheduled = true;
        return true;
    }
    for (bool waited = false;; waited = true) {
        const qint64 periodUs = PeriodUs(m_nSampleRate);
        m_nPeriodMicroseconds = periodUs;
        const qint64 due = m_nDueUs + (byTime ? intervalUs : periodUs);
        if (!waited && due < m_nHandOverEndUs) {
            // due within the window of the last wake: handed over with it
            m_nDueUs = due;
            return true;
        }
        const qint64 now = m_stopwatch.ElapsedMicroseconds();
        // a row whose wait a pause or a stop outlasted (the live system's stop does
        // not wake the sleep) is held
        if (waited && (!IsRunning() || !LiveSystemRuns(source)))
            return false;
        if (now >= due) {
            // a row that is late only by a sleep's overshoot keeps the schedule, so the
            // rate holds on average; one far behind starts it again from now
            m_nDueUs = now - due > kMaxLagUs ? now : due;
            m_nHandOverEndUs = now + kHandOverWindowUs;
            return true;
        }
        if (!IsRunning() || !LiveSystemRuns(source))
            return false;
        // asleep until the row is due: a pause, a stop or a new rate sets the start
        // event and wakes it sooner
        vx::Clock().WaitUs(GetStartEvent(), due - now);
    }
}

std::optional<double> CDataReceiver::EarlyRowRunTimeMs(const CCSVSource& source) const
{
    // a row behind its schedule (an unpaced replay's are all) is stamped when it goes,
    // as any other source's rows
    const qint64 aheadUs = m_nDueUs - m_stopwatch.ElapsedMicroseconds();
    if (aheadUs <= 0)
        return std::nullopt;
    return source.m_pSystem->GetRunTimeMs() + double(aheadUs) / 1000.0;
}

void CDataReceiver::CsvEndOfFile(CCSVSource& source)
{
    if (source.m_bLoop) {
        // a file without a row to replay would otherwise be read round and round at once
        if (!m_bRowsSinceRewind)
            CsvIdle();
        CsvRewind();
        return;
    }
    // rows appended to the file are replayed as they arrive
    source.UpdateRate(0);
    CsvIdle();
}

void CDataReceiver::CsvBlankLine(CCSVSource& source)
{
    if (source.m_bLoop) {
        CsvEndOfFile(source);
        return;
    }
    bool more = false;
    {
        CsvLock lock(m_csvLock);
        more = m_nReadPosition < m_csvFile.size();
    }
    if (!more) {
        CsvEndOfFile(source);
        return;
    }
    if (source.m_bShowActivity) {
        static const char kBlank[] = "--blank line encountered--";
        source.m_rawRows.AddEntry(0, kBlank, int(sizeof(kBlank) - 1), false);
    }
}

void CDataReceiver::CsvRewind()
{
    {
        CsvLock lock(m_csvLock);
        m_nReadPosition = 0;
        m_nBytesRead = 0;
        m_nLineNumber = 0;
    }
    m_nRowCount = 0;   // a header row is skipped again
    m_bFirstCsvRow = true;
    m_bRowsSinceRewind = false;
    m_nTailPosition = -1;
    vx::Trace(lcLinks, QStringLiteral("** END_FILE - RESETTING **\n"));
}

void CDataReceiver::CsvIdle()
{
    if (vx::AutoResetEvent* event = GetStartEvent())
        event->Wait(kIdleMs);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(kIdleMs));
}

double CDataReceiver::CsvRowTime(const CCSVSource& source, const QStringList& fields) const
{
    if (!source.m_bUseTimeColumn)
        return m_dRowTime;
    const qint32 column = source.m_nTimeColumn;
    if (column < 0 || column >= fields.size())
        return m_dRowTime;
    return vx::ToDouble(fields[column]);
}

bool CDataReceiver::ProcessCsvRow(const QStringList& fields, bool timelineStep, std::optional<double> dueRunTimeMs)
{
    const bool empty = IsEmptyRow(fields);
    if (!CsvParent(m_pSource))
        return empty;
    auto& source = static_cast<CCSVSource&>(*m_pSource);
    bool distributed = false;
    if (!empty) {
        vx::ModelLocker lock(vx::ModelLock());
        if (!timelineStep) {
            m_dRowTime = CsvRowTime(source, fields);
            if (m_bFirstCsvRow) {
                source.m_dFirstRowTime = m_dRowTime;
                m_dPrevRowTime = m_dRowTime;
            }
            if (CChartCSVTimeline* timeline = source.m_pTimeline) {
                {
                    // the row is the line it stood on, as the timeline counts its rows
                    CsvLock fileLock(m_csvLock);
                    timeline->m_nCurrentRow = qMax(0, m_nLastLine);
                    timeline->m_strStatusText = m_strLastRow;
                }
                const qint32 column = timeline->m_nTimeColumn;
                if (column < 0)
                    timeline->m_dCurrentTime = double(timeline->m_nCurrentRow) * double(timeline->m_fSamplePeriod);
                else if (column < fields.size())
                    timeline->m_dCurrentTime = vx::ToDouble(fields[column]);
                timeline->NoteReplayedRow();
            }
        }
        int firstValue = 0;
        if (CUDPSourceSensorItem* item = source.MatchRow(fields, firstValue))
            distributed = source.HandleMatchedRow(*item, fields, firstValue, dueRunTimeMs);
    }
    if (source.m_bShowActivity) {
        // the timeline steps on the user-interface thread: the scratch text is the file lock's
        CsvLock lock(m_csvLock);
        if (empty)
            m_csvRingText.resize(0);
        else
            JoinLatin1(fields, m_csvRingText);
        source.m_rawRows.AddEntry(0, m_csvRingText.constData(), int(m_csvRingText.size()), distributed);
    }
    return empty;
}

// ---- row operations shared with the CSV timeline ------------------------------

void CDataReceiver::SetSampleRate(int rowsPerSecond)
{
    m_nSampleRate = rowsPerSecond;
    if (vx::AutoResetEvent* event = GetStartEvent())
        event->Set();
}

void CDataReceiver::SetCsvPath(const QString& path)
{
    CsvLock lock(m_csvLock);
    m_strCsvPath = path;
}

qint64 CDataReceiver::ReadLineAt(QFile& file, qint64 position, QByteArray& line, bool* lineFeed)
{
    if (file.pos() != position && !file.seek(position)) {
        line.clear();
        return -1;
    }
    return CCSVFile::ReadLine(file, line, kBufferSize, m_csvChunk, lineFeed);
}

QString CDataReceiver::ReadNextLine(QFile& file)
{
    CsvLock lock(m_csvLock);
    if (!file.isOpen())
        return QString();
    const qint64 n = ReadLineAt(file, m_nReadPosition, m_csvLine, nullptr);
    if (n > 0) {
        m_nReadPosition += n;
        m_nBytesRead += n;
        m_nLastLine = m_nLineNumber++;
    }
    return vx::FromLatin1(m_csvLine);
}

int CDataReceiver::ReadNextRow(QStringList& fields, bool fromReplayFile)
{
    CsvLock lock(m_csvLock);
    QString line;
    if (fromReplayFile) {
        line = ReadNextLine(m_csvFile);
    } else {
        QFile file(m_strCsvPath);
        const int fd = CCSVFile::OpenRegularForReading(m_strCsvPath);
        if (fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            line = ReadNextLine(file);
    }
    m_strLastRow = line;
    return SplitCsvLine(line, fields);
}

int CDataReceiver::ReopenCsvFile(bool fromStart)
{
    QString path;
    QString name;
    if (const CCSVSource* source = CsvParent(m_pSource)) {
        path = source->GetFilePath();
        name = source->GetFileName();
    }
    // the full path first, then the name in the current directory; opened outside the
    // file lock, so the timeline's steps never wait for it, and detached from the source,
    // so a stop can give the replay up while an open hangs (a stalled network file)
    struct Tried
    {
        int fd = -1;
        int opened = 0;
        QString openedName;
        QString refusal;
    };
    const Tried tried = Unattached([&] {
        Tried t;
        const QString candidates[] = {path, name};
        for (int i = 0; i < 2 && t.fd < 0; ++i) {
            QString refusal;
            t.fd = CCSVFile::OpenRegularForReading(candidates[i], &refusal);
            if (t.fd >= 0) {
                t.opened = 2 - i;
                t.openedName = candidates[i];
            } else if (t.refusal.isEmpty()) {
                t.refusal = refusal;
            }
        }
        return t;
    });
    int opened = tried.opened;
    bool newlyMissing = false;
    {
        CsvLock lock(m_csvLock);
        m_csvFile.close();
        if (opened) {
            m_csvFile.setFileName(tried.openedName);
            if (!m_csvFile.open(tried.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
                ::close(tried.fd);
                opened = 0;
            }
        }
        m_nFileLength = opened ? m_csvFile.size() : 0;
        if (fromStart) {
            m_nReadPosition = 0;
            m_nBytesRead = 0;
            m_nLineNumber = 0;
            m_nLastLine = -1;
            m_nRowCount = 0;
            m_strLastRow.clear();
            ++m_nCsvGeneration;
        }
        // noted in the order of the tries: a miss found by one thread just before another
        // opened the file must not count after that success
        if (CsvParent(m_pSource))
            newlyMissing = static_cast<CCSVSource*>(m_pSource)->NoteFileOpened(opened != 0);
    }
    // the lamp goes red and the user learns which path was looked for
    if (newlyMissing)
        static_cast<CCSVSource*>(m_pSource)->ReportMissingFile(path.isEmpty() ? name : path, tried.refusal);
    return opened;
}

bool CDataReceiver::BeginLiveWaits(CSystem* system)
{
    if (!system || !GetStartEvent())
        return false;
    system->AddLiveWaiter(GetStartEvent());
    m_pLiveSystem = system;
    return true;
}

void CDataReceiver::EndLiveWaits()
{
    if (m_pLiveSystem)
        m_pLiveSystem->RemoveLiveWaiter(GetStartEvent());
    m_pLiveSystem = nullptr;
}

void CDataReceiver::Abandoned()
{
    // the system outlives this call, not the replay: it must not set the event later
    EndLiveWaits();
}

int CDataReceiver::OpenCsvFile()
{
    return ReopenCsvFile(true);
}

void CDataReceiver::ContinueCsvAt(qint64 position, qint32 line)
{
    CsvLock lock(m_csvLock);
    if (position < 0 || line < 0)
        return;
    m_nReadPosition = position;
    m_nBytesRead = position;
    m_nLineNumber = line;
    m_nLastLine = line - 1;
    ++m_nCsvGeneration;
}

QString CDataReceiver::ReadFirstLine(QFile& file)
{
    CsvLock lock(m_csvLock);
    if (!file.isOpen() || ReadLineAt(file, 0, m_csvLine, nullptr) <= 0)
        return QString();
    return vx::FromLatin1(m_csvLine);
}

QString CDataReceiver::ReadLastLine(QFile& file, int* lineCount)
{
    CsvLock lock(m_csvLock);
    int count = 0;
    QByteArray last;
    if (file.isOpen() && file.seek(0)) {
        while (CCSVFile::ReadLine(file, m_csvLine, kBufferSize, m_csvChunk) > 0) {
            ++count;
            last = m_csvLine;
        }
    }
    if (lineCount)
        *lineCount = count;
    return vx::FromLatin1(last);
}

QString CDataReceiver::GetLastRow() const
{
    CsvLock lock(m_csvLock);
    return m_strLastRow;
}

qint64 CDataReceiver::GetReadPosition() const
{
    CsvLock lock(m_csvLock);
    return m_nReadPosition;
}

qint64 CDataReceiver::GetBytesRead() const
{
    CsvLock lock(m_csvLock);
    return m_nBytesRead;
}
