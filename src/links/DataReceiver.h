#pragma once
// The receiver thread of a data source. One runs for each UDP source (UDP mode:
// datagrams from the source's socket, DataReceiverUdp.cpp) and one for each CSV
// source being replayed (CSV mode: rows from its file, paced, DataReceiverCsv.cpp).
// The row operations of the CSV mode also serve the CSV timeline chart, which
// steps through the file on the user-interface thread.

#include "platform/Clock.h"
#include "platform/MyThread.h"
#include "platform/UdpSocket.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class CCSVSource;
class CDataSourceBase;
class CFrameLinks;
class CSystem;
class CUDPManager;
class CUDPSource;

enum ReceiverMode { RECEIVER_UDP = 0, RECEIVER_CSV = 2 };

// Elapsed time on the high-resolution counter, in whole microseconds.
class HiResStopwatch
{
public:
    HiResStopwatch() { Restart(); }
    void Restart() { m_nStart = vx::Clock().HiResNs(); }
    qint64 ElapsedMicroseconds() const { return (vx::Clock().HiResNs() - m_nStart) / 1000; }

private:
    qint64 m_nStart = 0;
};

class CDataReceiver : public CMyThread
{
public:
    // The largest datagram or row handled; longer ones are cut to it.
    static constexpr int kBufferSize = 14460;

    CDataReceiver();
    ~CDataReceiver() override;

    // Configuration, before the thread is launched.
    void SetOwnerWindow(QObject* owner);
    void SetMode(int mode) { m_nMode = mode; }
    int GetMode() const { return m_nMode; }
    void SetParent(CDataSourceBase* source) { m_pSource = source; }
    CDataSourceBase* GetParent() const { return m_pSource; }
    void SetNotifyWindow(QObject* window) { m_pNotifyWnd = window; }
    QObject* GetNotifyWindow() const { return m_pNotifyWnd; }
    void SetUDPManager(CUDPManager* manager) { m_pUDPManager = manager; }

    // Splits one line into fields (quoted fields, doubled quotes); the array is reused.
    static int SplitCsvLine(QStringView text, QStringList& fields);
    // Latin-1 bytes into the string, reusing its storage (the row text of both modes).
    static void AssignLatin1(QString& text, const char* data, qsizetype size);

    int GetRowCount() const { return m_nRowCount.load(); }
    // "Reset Source": the row count starts again from 0.
    void ResetRowCount() { m_nRowCount = 0; }

    // ---- UDP mode (DataReceiverUdp.cpp) -------------------------------------
    // Carries out a "$VHVL3" system command; its user-interface effects are handed
    // to the user-interface thread without waiting. Returns 0.
    int HandleSystemCommand(const QStringList& fields);
    // Appends the fields as one CSV row to the row log.
    void WriteLogRow(QFile& file, const QStringList& fields);
    QString GetLogFileName() const { return m_strLogFileName; }
    // Dropped datagrams, by reason (any thread may read them).
    qint64 GetForeignCommandCount() const { return m_nForeignCommands.load(); }   // system commands from another sender
    qint64 GetDroppedRecordCount() const { return m_nDroppedRecords.load(); }     // binary records reaching past the end
    qint64 GetOversizeCount() const { return m_nOversize.load(); }                // longer than the buffer

    // ---- CSV mode (DataReceiverCsv.cpp) -------------------------------------
    // The replay reads its file one line at a time (lines cut to kBufferSize bytes),
    // paces the rows by the source's time column or at the fixed rate, and advances
    // only while the live system runs. The row operations below also serve the CSV
    // timeline on the user-interface thread; the file, the read position and the
    // last row are shared under the receiver's own file lock, which is taken after
    // vx::ModelLock() when both are needed, never before it.

    // Rows per second of the fixed-rate pacing, read again while a row waits;
    // 0 or below counts as 1.
    // A row waiting for its time is woken to take the new rate.
    void SetSampleRate(int rowsPerSecond);
    int GetSampleRate() const { return m_nSampleRate.load(); }
    // The file ReadNextRow reads when it does not use the replay file.
    void SetCsvPath(const QString& path);
    // Handles one split row: the row time, the bound timeline, the template match and
    // distribution, the ring. A timeline step leaves the row time and the timeline's
    // counters alone. dueRunTimeMs: the run time the row is due at, which its values
    // are stamped with (none: now). True when the row was empty.
    bool ProcessCsvRow(const QStringList& fields, bool timelineStep,
                       std::optional<double> dueRunTimeMs = std::nullopt);
    // Reads the next line (from the replay file, or from the path for this one read),
    // keeps it as the last row and splits it; the number of fields.
    int ReadNextRow(QStringList& fields, bool fromReplayFile);
    // The line at the read position, without its end; the position moves past it.
    // Empty for a closed file.
    QString ReadNextLine(QFile& file);
    // Reopens the replay file at its start (row count 0): 2 when the full path
    // opened it, 1 the file name in the current directory, 0 none.
    int OpenCsvFile();
    // The replay goes on at line `line`, which starts at byte `position` (after a row
    // the CSV timeline stepped to): a row waiting for its time is dropped and the
    // pacing starts again there, as after a reopen.
    void ContinueCsvAt(qint64 position, qint32 line);
    QString ReadFirstLine(QFile& file);
    // Reads an open file to its end: the last line, and the number of lines.
    QString ReadLastLine(QFile& file, int* lineCount = nullptr);
    QString GetLastRow() const;
    // The replay file, for the timeline (hand it to the operations above only).
    QFile& GetCsvFile() { return m_csvFile; }
    qint64 GetReadPosition() const;
    qint64 GetBytesRead() const;

protected:
    int Run() override;
    // Ends a blocking receive (socket) as well as the start-event wait.
    void Wake() override;
    void Abandoned() override;

private:
    int RunUdp();
    int RunCsv();
    void WakeUdp();   // ends a receive blocked on the source's socket

    // shared
    QObject* m_pNotifyWnd = nullptr;
    CUDPManager* m_pUDPManager = nullptr;
    CDataSourceBase* m_pSource = nullptr;
    int m_nMode = RECEIVER_UDP;
    std::atomic<int> m_nRowCount{0};
    QByteArray m_buffer;   // kBufferSize bytes plus a terminating zero

    // UDP mode
    // Every datagram of the source while it runs: beacon, thermal frame, system
    // command or row; while it does not run, system commands only.
    void HandleDatagram(CUDPSource& source, qint64 size, quint32 fromAddress, quint16 fromPort, bool running);
    void HandleThermalFrame(CUDPSource& source, qint64 size, quint32 fromAddress, quint16 fromPort);
    // The peer check, the command, and the ring.
    void HandleCommandDatagram(CUDPSource& source, qint64 size, quint32 fromAddress, bool running);
    // Text rows: prefix and key; binary records: header, records. Under the model lock;
    // whether values were distributed, or whether the header matched.
    bool MatchTextRow(CUDPSource& source);
    bool DecodeBinaryRecords(CUDPSource& source, qint64 size);
    void BeginPass(const CUDPSource& source);
    void UpdateRowLog(const CUDPSource& source);
    CUDPSource* UdpSource() const;
    CFrameLinks* MainFrame() const;

    // Each wake first drains what the socket has queued into the backlog, kReceiveBatch
    // datagrams per system call, and only then handles it: the backlog holds a flood
    // that outruns the handling, where the socket's own buffer would drop it.
    struct QueuedDatagram
    {
        qint64 offset = 0;   // in m_backlog
        qint64 size = 0;
        quint32 fromAddress = 0;
        quint16 fromPort = 0;
        bool truncated = false;
    };
    static constexpr int kReceiveBatch = 16;
    static constexpr qint64 kBacklogBytes = 4 * 1024 * 1024;
    static constexpr int kBacklogDatagrams = 32768;
    static constexpr size_t kDrainEvery = 256;   // handled datagrams between two drains
    // Appends queued datagrams to the backlog while the socket has more and the backlog
    // has room; waits (up to timeoutMs) only when the backlog is empty. Datagram when
    // the backlog holds any, else what ended the wait.
    vx::UdpSocket::RecvStatus DrainSocket(vx::UdpSocket& socket, int timeoutMs);
    // A burst touches the backlog's pages as deep as it fills it; once the rows have
    // been shallow for kQuietPassesBeforeTrim passes, the pages past the first
    // kBacklogKeepBytes (and the queue's past kQueuedKeep entries) go back to the
    // system, so resident memory does not keep each burst's depth. What is kept is a
    // few passes' worth at tens of thousands of rows a second: a deeper keep filled
    // up in steps over minutes, one rare deep burst at a time, and never went back.
    void TrimBacklogAfterBurst();
    static constexpr qint64 kBacklogKeepBytes = 32 * 1024;
    static constexpr size_t kQueuedKeep = 512;
    static constexpr int kQuietPassesBeforeTrim = 64;
    qint64 m_nBacklogTouched = 0;   // deepest use of the backlog since it was last trimmed
    size_t m_nQueuedTouched = 0;    // the same for the queue's entries
    int m_nQuietPasses = 0;
    QByteArray m_slots;                    // kReceiveBatch buffers of kBufferSize + 1 bytes
    QByteArray m_backlog;                  // the drained datagrams, back to back
    qint64 m_nBacklogUsed = 0;             // bytes of it in use
    std::vector<QueuedDatagram> m_queued;  // in the order they arrived
    int m_nBatchRows = 0;   // rows of the backlog not yet in the source's rate

    QFile m_logFile;
    QString m_strLogFileName;
    QString m_strText;     // the current datagram as text, up to its first zero byte
    QStringList m_fields;  // its fields, reused from datagram to datagram
    QStringList m_values;  // value texts of one binary record, reused
    std::atomic<qint64> m_nForeignCommands{0};
    std::atomic<qint64> m_nDroppedRecords{0};
    std::atomic<qint64> m_nOversize{0};

    // CSV mode
    enum class CsvLine { Line, End, Partial, Closed };
    // Where a line began, to read it again when it could not be handed on.
    struct CsvMark
    {
        qint64 m_nPosition = 0;
        qint64 m_nBytesRead = 0;
        quint64 m_nGeneration = 0;
        qint32 m_nLine = 0;
    };
    // One step of the replay's inner loop: hold, or read, pace and hand on one line.
    void CsvStep(CCSVSource& source);
    // Closes and reopens the replay file (the full path first, then the file name in
    // the current directory), at its start or keeping the read position; 2, 1 or 0 as
    // OpenCsvFile.
    int ReopenCsvFile(bool fromStart);
    // The next line of the replay file and where it began; an unterminated last line
    // is taken only once the file has kept its length for one more look.
    CsvLine ReadReplayLine(QString& line, CsvMark& mark);
    // Sleeps on vx::Clock() until the row is due; a row due within a refresh tick
    // of the last wake goes with it, without a sleep of its own. False when a pause,
    // a stop or the live system's stop cut the wait short.
    bool WaitUntilDue(const CCSVSource& source, double rowTime);
    // The system model's run time at which the row WaitUntilDue let go is due, when
    // it was handed over early; none for a row due now or overdue.
    std::optional<double> EarlyRowRunTimeMs(const CCSVSource& source) const;
    // End of the file, or of the data (a blank line).
    void CsvEndOfFile(CCSVSource& source);
    void CsvBlankLine(CCSVSource& source);
    void CsvRewind();
    // A short real-time wait that a start, resume or stop cuts short.
    void CsvIdle();
    // The live system's start sets the start event while the replay runs; false when
    // there is no system or event to register.
    bool BeginLiveWaits(CSystem* system);
    void EndLiveWaits();
    double CsvRowTime(const CCSVSource& source, const QStringList& fields) const;
    qint64 ReadLineAt(QFile& file, qint64 position, QByteArray& line, bool* lineFeed);

    HiResStopwatch m_stopwatch;     // the pacing schedule's origin
    mutable std::recursive_mutex m_csvLock;   // file, positions, last row, generation, scratch
    QFile m_csvFile;
    QString m_strCsvPath;
    qint64 m_nBytesRead = 0;
    qint64 m_nFileLength = 0;
    qint64 m_nReadPosition = 0;
    qint64 m_nPeriodMicroseconds = 0;
    std::atomic<int> m_nSampleRate{100};
    QString m_strLastRow;
    quint64 m_nCsvGeneration = 0;   // grows when the file is reopened at its start or the replay moved
    // Lines of the file counted from 0, as the CSV timeline numbers its rows: a header
    // and a blank line are lines too.
    qint32 m_nLineNumber = 0;       // the line at the read position
    qint32 m_nLastLine = -1;        // the line the last row read stood on
    QByteArray m_csvChunk;          // scratch of the line reader
    QByteArray m_csvRingText;       // a row's text for the ring (file lock)
    // replay thread only
    double m_dRowTime = 0.0;
    double m_dPrevRowTime = 0.0;
    quint64 m_nSeenGeneration = 0;
    bool m_bFirstCsvRow = true;     // the next data row starts the file: it is not delayed
    bool m_bScheduled = false;      // m_nDueUs holds the due time of the last row
    qint64 m_nDueUs = 0;            // on m_stopwatch
    qint64 m_nHandOverEndUs = 0;    // rows due before this go without a wait (on m_stopwatch)
    bool m_bRowsSinceRewind = false;
    bool m_bLiveWakes = false;      // the live system's start sets the start event
    CSystem* m_pLiveSystem = nullptr;   // the system it is registered with (attached worker or Abandoned)
    qint64 m_nTailPosition = -1;    // an unterminated last line seen once, and the
    qint64 m_nTailLength = -1;      // file's length then
    QByteArray m_csvLine;           // bytes of the line being read (file lock)
    QStringList m_csvFields;
};
