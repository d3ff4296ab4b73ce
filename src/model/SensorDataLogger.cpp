#include "model/SensorDataLogger.h"

#include "model/RecordLists.h"
#include "platform/Archive.h"
#include "platform/CSVFile.h"
#include "platform/Logging.h"
#include "platform/TextFile.h"
#include "platform/UiServices.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace {

// The trailing groups of reserved fields that both records carry.
void StoreReservedGroups(CArchive& ar)
{
    for (int i = 0; i < 5; ++i)
        ar << qint32(0);
    for (int i = 0; i < 5; ++i)
        ar << 0.0;
    for (int i = 0; i < 5; ++i)
        ar << false;
}

void SkipReservedGroups(CArchive& ar)
{
    for (int i = 0; i < 5; ++i)
        ar.ReadInt();
    for (int i = 0; i < 5; ++i)
        ar.ReadDouble();
    for (int i = 0; i < 5; ++i)
        ar.ReadBool();
}

// id, precision, text flag, two strings of at least one byte, a double, four int32 and the reserved groups
constexpr qint32 MinItemRecordBytes = 3 * 4 + 2 * 1 + 8 + 4 * 4 + 5 * 4 + 5 * 8 + 5;

// Whether the open file is the one at path now.
bool IsFileAt(const QFile& file, const QString& path)
{
    struct stat open {};
    struct stat named {};
    if (!file.isOpen() || ::fstat(file.handle(), &open) != 0)
        return false;
    if (::stat(QFile::encodeName(path).constData(), &named) != 0)
        return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Writes to a file that was deleted or renamed away succeed and are lost; see whether
// the open file is still the one at its path.
bool StillAtPath(const QFile& file)
{
    return IsFileAt(file, file.fileName());
}

} // namespace

// ---- CSensorDataLoggerItem ----

void CSensorDataLoggerItem::Exchange(int direction, CSensorDataLoggerItem* other)
{
    if (!other)
        return;
    CSensorDataLoggerItem* to = direction == 1 ? this : other;
    const CSensorDataLoggerItem* from = direction == 1 ? other : this;
    to->id = from->id;
    to->m_nPrecision = from->m_nPrecision;
    to->m_nIsText = from->m_nIsText;
    to->m_strName = from->m_strName;
    to->m_strNote = from->m_strNote;
    to->m_dValue = from->m_dValue;
    to->m_nReserved1 = from->m_nReserved1;
    to->m_nReserved2 = from->m_nReserved2;
    to->m_nSensorExternalId = from->m_nSensorExternalId;
    to->m_nElement = from->m_nElement;
    to->m_pSensor = from->m_pSensor;
}

void CSensorDataLoggerItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << id << m_nPrecision << m_nIsText << m_strName << m_strNote << m_dValue << m_nReserved1 << m_nReserved2
           << m_nSensorExternalId << m_nElement;
        StoreReservedGroups(ar);
    } else {
        ar >> id >> m_nPrecision >> m_nIsText >> m_strName >> m_strNote >> m_dValue >> m_nReserved1 >> m_nReserved2
            >> m_nSensorExternalId >> m_nElement;
        SkipReservedGroups(ar);
    }
}

// ---- CSensorDataLogger ----

CSensorDataLogger::~CSensorDataLogger()
{
    CloseAndClear();
}

bool CSensorDataLogger::OpenFile()
{
    CloseFile();
    if (m_strFilePath.isEmpty()) {
        m_bFileOpen = false;
        return false;
    }
    if (!QFileInfo::exists(m_strFilePath))
        m_nRowsWritten = 0;
    m_file.setFileName(m_strFilePath);
    // appending: every row goes to the end, even when another program added to the file;
    // unbuffered, so that a failed write is seen at the row that caused it
    const bool ok = m_file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered);
    if (!ok)
        vx::Trace(lcLinks, QStringLiteral("Data logger: cannot open %1: %2").arg(m_strFilePath, m_file.errorString()));
    m_bFileOpen = ok;
    return ok;
}

void CSensorDataLogger::CloseFile()
{
    if (m_file.isOpen())
        m_file.close();
}

bool CSensorDataLogger::Open(const QString& filePath, const QString& fileTitle, const QString& fileExt)
{
    std::lock_guard lock(m_lock);
    CloseFile();
    m_strFilePath = filePath;
    m_strFileTitle = fileTitle;
    m_strFileExt = fileExt;
    return OpenFile();
}

bool CSensorDataLogger::Reopen()
{
    std::lock_guard lock(m_lock);
    return OpenFile();
}

void CSensorDataLogger::Close()
{
    std::lock_guard lock(m_lock);
    CloseFile();
}

void CSensorDataLogger::CloseAndClear()
{
    std::lock_guard lock(m_lock);
    CloseFile();
    m_items.DeleteAll();
}

void CSensorDataLogger::DeleteItems()
{
    m_items.DeleteAll();
}

void CSensorDataLogger::SetMarkerText(const QString& text)
{
    std::lock_guard lock(m_lock);
    m_strMarker = text;
    m_bMarkerPending = true;
}

bool CSensorDataLogger::IsMarkerPending() const
{
    std::lock_guard lock(m_lock);
    return m_bMarkerPending;
}

QString CSensorDataLogger::MarkerText() const
{
    std::lock_guard lock(m_lock);
    return m_strMarker;
}

bool CSensorDataLogger::WriteRow(const QStringList& fields)
{
    std::lock_guard lock(m_lock);
    if (!m_file.isOpen() || !m_bFileOpen)
        return false;
    QByteArray bytes;
    const bool withMarker = m_bMarkerPending;
    if (withMarker) {
        QStringList marked = fields;
        marked.append(m_strMarker);
        bytes = CCSVFile::EncodeRow(marked, m_bLineFeed);
    } else {
        bytes = CCSVFile::EncodeRow(fields, m_bLineFeed);
    }

    // where the last whole row ends, to cut a partly written row off again
    const qint64 end = m_file.size();
    QString reason;
    if (!vx::WriteAll(m_file, bytes, reason)) {
        if (end >= 0)
            m_file.resize(end);
    } else if (!StillAtPath(m_file)) {
        reason = QStringLiteral("the file was removed");
    }
    if (reason.isEmpty()) {
        m_bMarkerPending = false;
        return true;
    }
    // Disk full, file gone, device error: stop logging rather than fail every row.
    // The marker stays pending for the first row after the file is open again.
    m_file.close();
    m_bFileOpen = false;
    vx::WriteOutput(vx::OUTPUT_DESIGN, QStringLiteral("Data logger: writing to \"%1\" failed (%2). The log file was closed.")
                                            .arg(m_strFilePath, reason));
    return false;
}

bool CSensorDataLogger::WriteCSVRow(QIODevice& file, const QStringList& fields)
{
    const QByteArray bytes = CCSVFile::EncodeRow(fields, true);
    const bool ok = file.write(bytes) == bytes.size();
    ++m_nRowsWritten;
    return ok;
}

bool CSensorDataLogger::ClearFile(const QString& path, const QStringList* header)
{
    std::lock_guard lock(m_lock);
    QFile other(path);
    QFile* file = &m_file;
    bool ok = false;
    if (IsFileAt(m_file, path)) {
        // appending: the next row goes to the new end
        ok = m_file.resize(0);
    } else {
        file = &other;
        ok = other.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    m_nRowsWritten = 0;
    if (ok && header)
        ok = WriteCSVRow(*file, *header);
    return ok;
}

qint64 CSensorDataLogger::GetFileLength(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.size();
}

void CSensorDataLogger::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_strFilePath << m_strFileTitle << m_strFileExt << m_bHeaderRow << m_bSensorIdColumn << m_bTimeColumn
           << m_bSampleColumn << m_nReserved1 << m_nReserved2 << m_nFrameWidth;
        StoreReservedGroups(ar);
        vx::WriteCountedRecords<CSensorDataLoggerItem>(ar, m_items);
    } else {
        ar >> m_strFilePath >> m_strFileTitle >> m_strFileExt >> m_bHeaderRow >> m_bSensorIdColumn >> m_bTimeColumn
            >> m_bSampleColumn >> m_nReserved1 >> m_nReserved2 >> m_nFrameWidth;
        SkipReservedGroups(ar);
        vx::ReadCountedRecords<CSensorDataLoggerItem>(ar, m_items, MaxItems, MinItemRecordBytes, "data-log columns");
    }
}
