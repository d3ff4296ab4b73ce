#pragma once
// The receiver thread of a data source. One runs for each UDP source (UDP mode:
// datagrams from the source's socket, DataReceiverUdp.cpp) and one for each CSV
// source being replayed (CSV mode: rows from its file, paced, DataReceiverCsv.cpp).
// The row operations of the CSV mode also serve the CSV timeline chart, which
// steps through the file on the user-interface thread.

#include "links/MyThread.h"
#include "platform/Clock.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

class CCSVSource;
class CDataSourceBase;
class CMainFrameCore;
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

    int GetRowCount() const { return m_nRowCount.load(); }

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
    void SetSampleRate(int rowsPerSecond) { m_nSampleRate = rowsPerSecond; }
    int GetSampleRate() const { return m_nSampleRate; }
    void SetCsvPath(const QString& path) { m_strCsvPath = path; }
    // Handles one split row; true when the row was empty.
    bool ProcessCsvRow(const QStringList& fields, bool timelineStep);
    // Reads and splits the next line; returns the number of fields.
    int ReadNextRow(QStringList& fields, bool fromReplayFile);
    QString ReadNextLine(QFile& file);
    // Reopens the replay file from its start; which name opened it (0 none).
    int OpenCsvFile();
    QString ReadFirstLine(QFile& file);
    QString ReadLastLine(QFile& file, int* lineCount = nullptr);
    QString GetLastRow() const { return m_strLastRow; }

protected:
    int Run() override;
    // Ends a blocking receive (socket) as well as the start-event wait.
    void Wake() override;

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
    CMainFrameCore* MainFrame() const;

    QFile m_logFile;
    QString m_strLogFileName;
    QString m_strText;     // the current datagram as text, up to its first zero byte
    QStringList m_fields;  // its fields, reused from datagram to datagram
    QStringList m_values;  // value texts of one binary record, reused
    std::atomic<qint64> m_nForeignCommands{0};
    std::atomic<qint64> m_nDroppedRecords{0};
    std::atomic<qint64> m_nOversize{0};

    // CSV mode
    HiResStopwatch m_stopwatch;
    QFile m_csvFile;
    QString m_strCsvPath;
    qint64 m_nBytesRead = 0;
    qint64 m_nFileLength = 0;
    qint64 m_nReadPosition = 0;
    qint64 m_nPeriodMicroseconds = 0;
    int m_nSampleRate = 100;
    QString m_strLastRow;
    double m_dRowTime = 0.0;
    double m_dPrevRowTime = 0.0;
};
