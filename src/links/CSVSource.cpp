/*
 * Stores and loads a CSV source, launches the receiver that replays its file, matches rows to the
 * sensor templates and supplies the panel's texts and rectangles. The file path is read from the
 * archive, may be replaced by ResolveFileAgainst with a resolved one, and is turned back into a
 * relative path by StoredFilePath when it is stored. A receiver is given the path at its start, so
 * the path has to be resolved before then. Path and file name are shared between threads and are
 * read and written under the model lock.
 */
#include "links/CSVSource.h"

#include "links/DataReceiver.h"
#include "links/FrameLinks.h"
#include "model/ModelLock.h"
#include "model/RecordLists.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Archive.h"
#include "platform/Numbers.h"
#include "platform/Logging.h"
#include "platform/ProjectFiles.h"
#include "platform/TextFile.h"
#include "platform/UiServices.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {
// id, three empty strings, external id, source id, element count
constexpr qint32 kMinTemplateBytes = 4 + 3 * 1 + 4 + 4 + 4;
} // namespace

CCSVSource::CCSVSource() = default;

// The base stops the replay before the templates go.
CCSVSource::~CCSVSource() = default;

void CCSVSource::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        QString path;
        QString name;
        {
            // Held only while the two strings are copied, not during the writing. StoredFilePath
            // does not lock by itself and relies on this.
            vx::ModelLocker lock(vx::ModelLock());
            path = StoredFilePath();
            name = m_strFileName;
        }
        ar << id << m_strName << m_strDescription << path << name;
        vx::WriteRect(ar, m_rcPanel);
        ar << m_strPrefix << bool(m_bUsePrefix) << m_bReserved1 << m_bReserved2 << bool(m_bKeyIsExternalId)
           << bool(m_bShowActivity) << bool(m_bHeaderRow) << bool(m_bLoop) << m_nSampleRate.load();
        ar << m_nReserved[0] << m_nReserved[1] << m_nReserved[2] << m_nPrefixLength
           << StoredTimeColumn() << m_nReserved[3] << m_nReserved[4];
        vx::WriteCountedRecords<CUDPSourceSensorItem>(ar, m_sensors);
        return;
    }

    ar >> id >> m_strName >> m_strDescription;
    const QString path = ar.ReadString();
    const QString name = ar.ReadString();
    m_rcPanel = vx::ReadRect(ar);
    ar >> m_strPrefix;
    const bool usePrefix = ar.ReadBool();
    ar >> m_bReserved1 >> m_bReserved2;
    m_bKeyIsExternalId = ar.ReadBool();
    m_bShowActivity = ar.ReadBool();
    m_bHeaderRow = ar.ReadBool();
    m_bLoop = ar.ReadBool();
    // kept as stored; the pacing counts a rate below 1 as one row a second
    m_nSampleRate = ar.ReadInt();
    ar >> m_nReserved[0] >> m_nReserved[1] >> m_nReserved[2] >> m_nPrefixLength;
    const qint32 timeColumn = ar.ReadInt();
    m_nTimeColumn = timeColumn;
    // Column 0 is a valid time column; any negative number switches it off.
    m_bUseTimeColumn = timeColumn >= 0;
    ar >> m_nReserved[3] >> m_nReserved[4];
    const qint32 count = ar.ReadCount(kMaxSensors, kMinTemplateBytes, "sensor template");
    if (usePrefix)
        SetPrefix(m_strPrefix, m_nPrefixLength);
    else
        m_bUsePrefix = false;
    ReadSensorItems(ar, count);
    // Comes last, so a load that throws earlier leaves the former file in place.
    SetFile(path, name);
}

qint32 CCSVSource::StoredTimeColumn() const
{
    // off is stored as -1, whatever negative column was read
    return m_bUseTimeColumn ? m_nTimeColumn.load() : qint32(-1);
}

QString CCSVSource::StoredFilePath() const
{
    // written into a known folder: relative when the file lies in or below it
    if (!m_strStoreFolder.isEmpty() && !m_strFilePath.isEmpty() && !QDir::isRelativePath(m_strFilePath)) {
        // With the store folder C:/proj, C:/proj/data/a.csv is stored as data/a.csv, while
        // C:/other/a.csv would become ../other/a.csv and so stays absolute.
        const QString relative = QDir(m_strStoreFolder).relativeFilePath(m_strFilePath);
        // On Windows a file on another drive comes back absolute, which the first test catches.
        // Comparing with "../" rather than ".." lets a file named "..a.csv" count as inside the
        // folder.
        if (QDir::isRelativePath(relative) && relative != QLatin1String("..")
            && !relative.startsWith(QLatin1String("../")))
            return relative;
        return m_strFilePath;
    }
    // the project and its data move together only while the path stays relative
    if (!m_strStoredRelativePath.isEmpty() && m_strFilePath == m_strResolvedFromRelative)
        return m_strStoredRelativePath;
    return m_strFilePath;
}

void CCSVSource::ResetRuntimeState()
{
    m_dFirstRowTime = 0.0;
    m_dMessagesPerSecond = 0.0;
}

// Builds and configures a receiver for this source and launches it; without an owner the main
// frame is notified. The setters come before Launch so that the thread does not start on a
// half-configured receiver.
bool CCSVSource::StartReceiverThread(QObject* owner)
{
    if (!owner)
        owner = m_pMainFrame;
    auto* receiver = new CDataReceiver;
    receiver->SetThreadName(m_strName);
    receiver->SetNotifyWindow(owner);
    receiver->SetOwnerWindow(owner);
    // The cast gives null for an owner of another class, and the receiver then gets no UDP
    // manager.
    if (auto* frame = qobject_cast<CFrameLinks*>(owner))
        receiver->SetUDPManager(&frame->m_udpManager);
    receiver->SetMode(RECEIVER_CSV);
    receiver->SetParent(this);
    receiver->SetSampleRate(m_nSampleRate);
    receiver->SetCsvPath(GetFilePath());
    return m_thread.Launch(receiver);
}

CDataReceiver* CCSVSource::GetReceiver() const
{
    return dynamic_cast<CDataReceiver*>(m_thread.GetThread());
}

// Rewinding means having the receiver open the file again, on the calling thread; without a
// receiver nothing happens.
void CCSVSource::RewindData()
{
    if (CDataReceiver* receiver = GetReceiver())
        receiver->OpenCsvFile();
}

void CCSVSource::ResetSensorCounters()
{
    vx::ModelLocker lock(vx::ModelLock());
    for (CUDPSourceSensorItem* item : m_sensors.Items<CUDPSourceSensorItem>())
        item->m_nReceivedRows = 0;
}

void CCSVSource::SetFile(const QString& path, const QString& fileName)
{
    // Both strings change under one lock, so Serialize, which copies them in one hold, cannot
    // store one file's path with another's name.
    vx::ModelLocker lock(vx::ModelLock());
    m_strFilePath = path;
    m_strFileName = fileName;
}

QString CCSVSource::GetFilePath() const
{
    vx::ModelLocker lock(vx::ModelLock());
    return m_strFilePath;
}

QString CCSVSource::GetFileName() const
{
    vx::ModelLocker lock(vx::ModelLock());
    return m_strFileName;
}

void CCSVSource::SetStoreFolder(const QString& folder)
{
    vx::ModelLocker lock(vx::ModelLock());
    m_strStoreFolder = folder;
}

bool CCSVSource::NoteFileOpened(bool opened)
{
    // The exchange sets the new state and fetches the old one in a single step, so a failure is
    // announced once. After a successful open, the results fail, fail, open, fail return true,
    // false, false, true. The flag also drives the state shown by PanelStateText.
    const bool wasMissing = m_bFileMissing.exchange(!opened);
    return !opened && !wasMissing;
}

void CCSVSource::ReportMissingFile(const QString& lookedFor, const QString& reason)
{
    // An empty path means no file was chosen, which is not reported.
    if (lookedFor.isEmpty())
        return;
    QString name;
    {
        // Only the name is copied under the lock; the logging and the redraw request below run
        // after it is released.
        vx::ModelLocker lock(vx::ModelLock());
        name = m_strName;
    }
    const QString file = QDir::toNativeSeparators(lookedFor);
    const QString text =
        reason.isEmpty()
            ? QStringLiteral("CSV source \"%1\": the file \"%2\" could not be opened; nothing is replayed.").arg(name, file)
            : QStringLiteral("CSV source \"%1\": the file \"%2\" could not be opened (%3); nothing is replayed.")
                  .arg(name, file, reason);
    vx::Trace(lcLinks, text);
    vx::WriteOutput(vx::OUTPUT_DESIGN, text);
    vx::Ui().RequestRedraw();
}

bool CCSVSource::ResolveFileAgainst(const QString& projectFolder)
{
    const QString path = GetFilePath();
    const QString name = GetFileName();
    const QString resolved = vx::ResolveAgainstProject(path, name, projectFolder);
    // False tells the caller that path and name are unchanged.
    if (resolved.isEmpty() || resolved == path)
        return false;
    // A name already set is kept; otherwise it is taken from the resolved path.
    SetFile(resolved, name.isEmpty() ? QFileInfo(resolved).fileName() : name);
    if (QDir::isRelativePath(path)) {
        vx::ModelLocker lock(vx::ModelLock());
        // The pair lets StoredFilePath write the relative path back. Once SetFile chooses another
        // file, the current path no longer equals the resolved one and the pair is ignored.
        m_strStoredRelativePath = path;
        m_strResolvedFromRelative = resolved;
    }
    return true;
}

// Finds the sensor template a row belongs to, or null. With a prefix, "P,12,x,3.5" has its key in
// field 1 and firstValue 3; without one, "12,3.5" has its key in field 0 and firstValue 1.
// firstValue stays untouched when the row is too short or the prefix differs, and it can lie past
// the last field ("P,12" gives 3), so callers must check it against the row's size.
CUDPSourceSensorItem* CCSVSource::MatchRow(const QStringList& fields, int& firstValue) const
{
    const bool prefix = m_bUsePrefix;
    const int key = prefix ? 1 : 0;
    if (key >= fields.size())
        return nullptr;
    if (prefix && fields[0].compare(m_strPrefix, Qt::CaseInsensitive) != 0)
        return nullptr;
    // with a prefix the field after the key is not a value
    firstValue = key + (prefix ? 2 : 1);
    const QString& text = fields[key];
    if (m_bKeyIsExternalId) {
        const int number = vx::ToInt(text);
        // Zero is not looked up as an external id. Such a key, like a number no sensor has, is
        // tried as a name below.
        if (number != 0) {
            if (CUDPSourceSensorItem* item = FindSensorByExternalId(number))
                return item;
        }
    }
    return FindSensorByName(text);
}

// ---- panel -------------------------------------------------------------------

QString CCSVSource::PanelTitleText() const
{
    // Both arguments go in with one call, so a "%2" inside the source's name is not replaced by
    // the file name.
    return QStringLiteral("%1  File: %2").arg(m_strName, GetFileName());
}

QString CCSVSource::PanelIdText() const
{
    return QStringLiteral("ID: %1").arg(id);
}

QString CCSVSource::PanelSensorsText() const
{
    return QStringLiteral("[%1 sensors]").arg(GetSensorItemCount());
}

// The states are tried in order: a missing file outranks a pause, and a paused thread that has
// been asked to stop reads [OFF].
QString CCSVSource::PanelStateText() const
{
    const CMyThread* thread = m_thread.GetThread();
    const char* state = "[OFF]";
    // a file that cannot be opened replays nothing, whatever its thread does
    const bool running = m_thread.IsRunning() && !m_bFileMissing;
    if (running)
        state = "[ON]";
    else if (m_bFileMissing)
        state = "[OFF - file missing]";
    else if (thread && thread->IsPaused() && !thread->IsStopRequested())
        state = "[PAUSED]";
    return vx::Format("%s %0.1f rows/sec", state, ShownRate(running));
}

QString CCSVSource::SampleRateText() const
{
    return vx::Format("Sample Rate: %d/s", int(m_nSampleRate.load()));
}

QStringList CCSVSource::EmptyRowsTexts() const
{
    QStringList texts{QStringLiteral("Rows of data from the CSV file will scroll here..."),
                      QStringLiteral("Double click top bar to open or close...")};
    if (m_bSelected)
        texts << QStringLiteral("Selected...");
    return texts;
}

RECT CCSVSource::PanelHeaderRect() const
{
    return RECT{m_rcPanel.left, m_rcPanel.top, m_rcPanel.right, m_rcPanel.top + kPanelHeaderHeight};
}

RECT CCSVSource::PanelInfoRect() const
{
    return RECT{m_rcPanel.left + 4, m_rcPanel.top + kPanelHeaderHeight, m_rcPanel.right - 4,
                m_rcPanel.top + 2 * kPanelHeaderHeight};
}

RECT CCSVSource::SelectionBarRect() const
{
    // Lies outside the panel, from 2 to 8 pixels right of its edge.
    return RECT{m_rcPanel.right + 2, m_rcPanel.top, m_rcPanel.right + 8, m_rcPanel.bottom};
}

POINT CCSVSource::StateIconPos() const
{
    return POINT{m_rcPanel.right - 18, m_rcPanel.top + 4};
}

POINT CCSVSource::OpenIconPos() const
{
    return POINT{m_rcPanel.left + 4, m_rcPanel.top + 4};
}

RECT CCSVSource::UpdateRowsRect()
{
    // A closed list gets an empty rectangle, so the old area does not linger in m_rcRows.
    m_rcRows = m_bShowActivity ? RECT{m_rcPanel.left, m_rcPanel.bottom, m_rcPanel.right, m_rcPanel.bottom + kRowsListHeight}
                               : RECT{};
    return m_rcRows;
}

RECT CCSVSource::RowLineRect(int i) const
{
    const qint32 top = m_rcPanel.bottom + 2 + i * kRowLineHeight;
    return RECT{m_rcPanel.left + 10, top, m_rcPanel.right - 6, top + kRowLineHeight};
}

RECT CCSVSource::SampleRateRect() const
{
    const qint32 top = m_rcPanel.bottom + 8;
    return RECT{m_rcPanel.left, top, m_rcPanel.right - 8, top + kRowLineHeight};
}

QList<CCSVSource::PanelRow> CCSVSource::PanelRows() const
{
    QList<PanelRow> rows;
    m_rawRows.ForEachNewest(CCircularTextBuffer::kRowCount, [&rows](const CCircularTextBuffer::Slot& slot, int) {
        // Newest row first, with the slot's full length passed on: unlike the serial target's text
        // rows, it is not cut at a zero byte here.
        rows.append(PanelRow{vx::FromLatin1(slot.m_bytes, slot.m_nLength), slot.m_bMark});
    });
    return rows;
}
