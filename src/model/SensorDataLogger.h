#pragma once
// The log file of a data-log window: one CSV row per row its sensor template
// distributes, appended to a file that stays open while the project is open.

#include "model/NodeList.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>

class CArchive;
class CUDPGauge;
class CUDPSourceSensorItem;
class QIODevice;

// One value column of a data log.
class CSensorDataLoggerItem : public CNode
{
public:
    CSensorDataLoggerItem() = default;

    // direction 1 copies other into this item, 0 this item into other.
    void Exchange(int direction, CSensorDataLoggerItem* other);
    void Serialize(CArchive& ar);

    double m_dValue = 0.0;          // last number written in this column
    QString m_strName;              // column title; a text column keeps its last value text here
    qint32 m_nIsText = 0;           // 1: the element's text as it is; 0: a number
    qint32 m_nPrecision = 2;        // decimals of a number column, 0..6
    qint32 m_nReserved1 = 0;
    qint32 m_nReserved2 = 0;
    qint32 m_nSensorExternalId = 0;
    qint32 m_nElement = 0;          // element index within the sensor template
    CUDPSourceSensorItem* m_pSensor = nullptr;   // run time only
    QString m_strNote;
    bool m_bHighlighted = false;    // run time only
};

class CSensorDataLogger : public CNode
{
public:
    // Bound on the columns a project record may hold.
    static constexpr qint32 MaxItems = 4096;

    CSensorDataLogger() = default;
    ~CSensorDataLogger() override;
    CSensorDataLogger(const CSensorDataLogger&) = delete;
    CSensorDataLogger& operator=(const CSensorDataLogger&) = delete;

    // Closes the file when open, keeps the three strings and opens the file for appending.
    bool Open(const QString& filePath, const QString& fileTitle, const QString& fileExt);
    // Opens the stored path again (after a project is loaded).
    bool Reopen();
    // Closes the file; the strings and m_bFileOpen stay.
    void Close();
    // Closes the file and deletes every column (the window goes).
    void CloseAndClear();
    void DeleteItems();

    // Appends one data row (the pending marker as one more field), then flushes.
    // Nothing is written while the file is not open; a pending marker then waits.
    // A failed write closes the file and says so once in the activity log; it never
    // throws. Returns whether the row reached the file. The caller counts the row.
    bool WriteRow(const QStringList& fields);
    // Writes one row, always ended by a line feed, to the given file and counts it
    // (the header row). Returns whether the whole row was written.
    bool WriteCSVRow(QIODevice& file, const QStringList& fields);
    // Empties the file at path (the open log file in place, so that logging goes on into
    // it) under the logger's lock: no row is written into a file being replaced. With a
    // header, that row is written first and counted; the count starts over. False when
    // the file could not be emptied or the header written.
    bool ClearFile(const QString& path, const QStringList* header = nullptr);
    // The next data row carries this text as its last field.
    void SetMarkerText(const QString& text);

    // Length of the file in bytes; 0 when it cannot be opened.
    static qint64 GetFileLength(const QString& path);

    void Serialize(CArchive& ar);

    bool IsMarkerPending() const;
    // Where the next row goes in the open file; 0 when none is open.
    qint64 GetFilePosition() const
    {
        std::lock_guard lock(m_lock);
        return m_file.isOpen() ? m_file.pos() : 0;
    }
    QString MarkerText() const;

    QString m_strFilePath;
    QString m_strFileTitle;
    QString m_strFileExt;
    QFile m_file;
    std::atomic<qint32> m_nRowsWritten{0};   // header row included; written by the receiver thread
    qint32 m_nReserved1 = 1;
    qint32 m_nReserved2 = 0;
    std::atomic<bool> m_bWritingEnabled{true};
    std::atomic<bool> m_bFileOpen{false};
    bool m_bLineFeed = true;
    CNodeList m_items;                       // CSensorDataLoggerItem, owned, in column order
    bool m_bTimeColumn = false;
    CUDPGauge* m_pWindow = nullptr;
    qint32 m_nFrameWidth = 1;
    bool m_bHeaderRow = false;
    bool m_bSampleColumn = false;
    bool m_bSensorIdColumn = false;

private:
    bool OpenFile();
    void CloseFile();

    // Makes open, close, clear, mark and row writing of one logger mutually exclusive.
    mutable std::mutex m_lock;
    bool m_bMarkerPending = false;
    QString m_strMarker;
};
