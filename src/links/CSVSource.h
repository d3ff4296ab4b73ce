#pragma once
// A CSV source: a comma-separated file replayed as a data source, its rows paced by
// a time column or at a fixed rate, matched to the source's templates and pushed to
// their subscribers like a UDP source's rows. The replay runs in a receiver thread
// in CSV mode (DataReceiverCsv.cpp).
//
// Threads: the replay reads the settings below while the user-interface thread
// edits them. Flags and numbers are atomic values; the file name and path, the
// prefix text and the bound timeline are read and written under vx::ModelLock().

#include "charts/ChartCSVSourceLink.h"
#include "links/DataSourceBase.h"

#include <QString>
#include <QStringList>
#include <atomic>

class CArchive;
class CChartCSVTimeline;
class CDataReceiver;
class CFrameLinks;

class CCSVSource : public CDataSourceBase, public ICsvTimelineSource
{
public:
    // Sane bound of the sensor templates of one source read from a file.
    static constexpr qint32 kMaxSensors = 32000;
    // The smallest record: id, four empty strings, the panel, an empty prefix, seven
    // flags, nine numbers.
    static constexpr qint32 kMinRecordBytes = 4 + 4 * 1 + 16 + 1 + 7 * 1 + 9 * 4;
    static constexpr int kReservedInts = 5;

    CCSVSource();
    ~CCSVSource() override;

    int Kind() const override { return SOURCE_CSV; }

    // The record (name, file, panel, prefix, replay settings, templates).
    void Serialize(CArchive& ar);

    // The replay thread (START_NOTHREAD, START_ISACTIVE and stop, or START_SUCCESS).
    int Start() { return m_thread.Start(); }
    // Stops, joins and deletes the replay thread and drops the start event.
    void StopThread() { m_thread.StopThread(); }
    void CreateStartEvent() { m_thread.CreateStartEvent(); }
    // Forgets the run's state: the first-row time and the row rate.
    void ResetRuntimeState();
    // Makes a replay thread (owner and notification window: the owner given, else the
    // source's main frame) with the source's sample rate and file path, and launches
    // it; it waits for Start. False when no thread could be had.
    bool StartReceiverThread(QObject* owner = nullptr);
    CDataReceiver* GetReceiver() const;
    // Every template's received-row counter back to 0.
    void ResetSensorCounters();

    // File name and full path, changed under the model lock (the replay reads them).
    void SetFile(const QString& path, const QString& fileName);
    QString GetFilePath() const;
    QString GetFileName() const;
    // After a project is read from the folder: a relative path is taken from that
    // folder, and a path that no longer exists falls back to the file of the same
    // name beside the project (a project moved or cloned with its data). True when
    // the path changed.
    bool ResolveFileAgainst(const QString& projectFolder);
    // The folder the project is being written to (empty when not known): while set,
    // the file is stored relative to it when it lies in or below it, else by its full
    // path, so a project saved elsewhere still names the same file.
    void SetStoreFolder(const QString& folder);
    // The file could not be opened when the replay last tried: the lamp shows red.
    bool FileMissing() const { return m_bFileMissing; }
    // The replay's finding, noted in the order the tries were made (under the replay's
    // file lock): true for the first miss after a success (or at the start), which
    // ReportMissingFile then reports once, naming the path looked for.
    bool NoteFileOpened(bool opened);
    // reason: why the file was refused when it exists (not a regular file).
    void ReportMissingFile(const QString& lookedFor, const QString& reason = QString());

    // The template a row is for and where its values begin, or null: with the prefix
    // on, field 0 must be the prefix (any case), the key is field 1 and the values
    // begin at field 3; without it the key is field 0 and the values begin at field 1.
    // Keys are ID texts (any case), or external ids with the ID text as fallback.
    // The caller holds vx::ModelLock().
    CUDPSourceSensorItem* MatchRow(const QStringList& fields, int& firstValue) const;

    // Panel (the canvas renderer draws it from these).
    struct PanelRow
    {
        QString m_strText;
        bool m_bDistributed = false;
    };
    static constexpr int kPanelHeaderHeight = 20;
    static constexpr int kRowsListHeight = 1404;
    static constexpr int kRowLineHeight = 14;
    QString PanelTitleText() const;    // "%s  File: %s"
    QString PanelIdText() const;       // "ID: %d"
    QString PanelSensorsText() const;  // "[%d sensors]"
    QString PanelStateText() const;    // "[ON] ...", "[PAUSED] ..." or "[OFF] %0.1f rows/sec"
    QString SampleRateText() const;    // "Sample Rate: %d/s"
    // The texts of an empty row list ("Selected..." only while selected).
    QStringList EmptyRowsTexts() const;
    int StateIcon() const { return m_bFileMissing ? 49 : IsReceiving() ? 50 : 48; }
    int OpenIcon() const { return m_bShowActivity ? 62 : 61; }
    RECT PanelHeaderRect() const;      // the top 20 px
    RECT PanelInfoRect() const;        // the next 20 px, inset 4 px
    RECT SelectionBarRect() const;     // 6 px wide, 2 px right of the panel
    POINT StateIconPos() const;
    POINT OpenIconPos() const;
    // Sets the row list below the open panel (empty when activity is hidden) and returns it.
    RECT UpdateRowsRect();
    // Line i (0 newest) of the row list, and where the sample rate is drawn.
    RECT RowLineRect(int i) const;
    RECT SampleRateRect() const;
    // The newest rows of the ring, newest first, at most 100.
    QList<PanelRow> PanelRows() const;

    // What a CSV timeline reads of its source (CSVSourceTimeline.cpp).
    QString TimelineSourceName() const override;
    QString TimelineFilePath() const override { return GetFilePath(); }
    QString TimelineFileName() const override { return GetFileName(); }
    bool TimelineHeaderRow() const override { return m_bHeaderRow; }
    qint32 TimelineRowsPerSecond() const override { return m_nSampleRate; }
    qint32 TimelineTimeColumn() const override;
    bool TimelineReplayOpen() const override;
    bool TimelineLiveRuns() const override;
    void RegisterTimeline(CChartCSVTimeline* timeline) override;
    void UnregisterTimeline(const CChartCSVTimeline* timeline) override;
    void HandSteppedLine(const QString& line, qint32 row, qint64 nextOffset) override;
    void ResetReplay() override;
    void ToggleLiveSystem() override;

protected:
    // The time column as the record stores it: -1 when the column is off.
    qint32 StoredTimeColumn() const;
    // The file path as the record stores it (model lock held).
    QString StoredFilePath() const;
    // ResetData reopens the file through the replay thread: the replay starts from the top.
    void RewindData() override;

public:

    QString m_strFileName;            // name and extension (model lock)
    QString m_strFilePath;            // full path (model lock)
    // A path the project stored relative to its folder, and the full path it was
    // resolved to: while the file stays that one, it is saved relative again.
    QString m_strStoredRelativePath;  // (model lock)
    QString m_strResolvedFromRelative;
    QString m_strStoreFolder;         // (model lock)
    std::atomic<bool> m_bFileMissing{false};
    std::atomic<bool> m_bLoop{false};
    std::atomic<bool> m_bHeaderRow{false};
    std::atomic<qint32> m_nSampleRate{100};    // rows per second of the fixed rate
    std::atomic<bool> m_bUseTimeColumn{true};
    std::atomic<qint32> m_nTimeColumn{1};      // column holding the time in ms
    std::atomic<double> m_dFirstRowTime{0.0};  // written by the replay
    CFrameLinks* m_pMainFrame = nullptr;    // run time
    CChartCSVTimeline* m_pTimeline = nullptr;  // bound timeline, not owned (model lock)
    // Archived and written back unchanged.
    bool m_bReserved1 = false;
    bool m_bReserved2 = false;
    qint32 m_nReserved[kReservedInts] = {};
};
