#pragma once
// The helper of a CSV timeline chart: the file of one CSV source shown as a time
// bar. It indexes the start of every line of the file, so that "<" and ">" read one
// row directly and hand it to the source's row processing (every window subscribed
// to the source shows that row); it shows where the replay stands, bookmarks,
// three cursors and dataset strips that plot one column of the file each.
//
// Threads: the source's replay thread writes the current row, current time and
// status text of the timeline registered with it and reads the row limit, all under
// vx::ModelLock(); the user-interface thread takes the same lock for these fields.
// Stepping reads the file through the timeline's own handle, never the replay's.
// A large file is indexed, and its strips' columns read, on the loader's thread,
// which hands its result to the user-interface thread through a queued call; the
// timeline shows that it is reading meanwhile. Everything else is the
// user-interface thread's.

#include "charts/ChartCSVDataSet.h"
#include "charts/ChartCSVLineIndex.h"
#include "charts/ChartCSVTimelineLoader.h"
#include "charts/ChartHelper.h"
#include "model/NodeList.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class CArchive;
class ICsvTimelineSource;

class CChartCSVTimeline : public CChartHelper
{
public:
    // Action codes of OnClick besides the cursor and dataset codes.
    enum Click : int { CLICK_NONE = 0, CLICK_BOOKMARK = 2, CLICK_BAR = 5, CLICK_RESET = 10, CLICK_BACK = 20,
                       CLICK_PLAY = 30, CLICK_FORWARD = 40 };
    enum Button : int { BUTTON_RESET = 0, BUTTON_BACK = 1, BUTTON_PLAY = 2, BUTTON_FORWARD = 3 };
    // Caps on what a record may carry.
    static constexpr qint32 kMaxBookmarks = 100000;
    static constexpr qint32 kMaxDataSets = 1000;
    // A file up to this size is read at once; a larger one on the loader's thread.
    static constexpr qint64 kReadAtOnceBytes = 256 * 1024;

    CChartCSVTimeline();
    ~CChartCSVTimeline() override;

    // Binds the source with that registry id: registers with it, indexes its file,
    // sets the time range and loads the datasets; then the chart is laid out anew.
    // An id no source has leaves the timeline unbound (its index and range stay).
    int BindSource(qint32 id);
    // The bound source, looked up by id; null when unbound.
    ICsvTimelineSource* Source() const;
    // Registers with the source and reads its file. Returns 0.
    int TimelineLoadFile(ICsvTimelineSource& source);
    void SetTimeRange(double start, double end);
    static QString FormatTimelineTime(double ms);

    // One row back (-1) or on (+1); the delta applied, 0 when refused.
    int StepRow(int delta);
    // Reads the row and hands it to the source; false when the row has no offset.
    bool StepTo(qint32 row);
    // Reads the row through the timeline's own file and hands it to the source's
    // row processing as a stepped row; the replay goes on after it. The line's
    // length, 0 when nothing was read.
    int ReadRowAt(qint32 row, QString& out);

    CChartCSVBookmark* AddBookmark(qint32 row, const QString& name);
    CChartCSVBookmark* FindBookmarkAt(qint32 x) const;
    // A new strip under the others plotting the column, loaded from the file.
    CChartCSVDataSet* AddDataSet(const QString& name, qint32 column);
    int RemoveDataSet(CChartCSVDataSet* dataSet);
    void ResizeDataSet(CChartCSVDataSet* dataSet, int delta);
    // Grows the chart downwards until the status strip lies below the last strip
    // (never shrinks it); true when it grew.
    bool FitDataSets();
    // The strips stacked under the bar anew, laid out along it, and the chart grown
    // to show them: for strips made on a copy that was never laid out (the dialog's).
    void PlaceDataSets();
    // Reads the dataset's column from the bound source's file: at once for a small
    // file, else on the loader's thread (after the index when that is still read).
    // Returns 1.
    int TimelineLoadDataSet(CChartCSVDataSet& dataSet);
    // Whether the file is being read on the loader's thread, and how far (percent).
    bool IsLoading() const { return m_loader.Busy(); }
    int LoadPercent() const { return m_loader.Percent(); }
    // Waits for the loader's thread and takes what it read (and what that asks to
    // read next), for callers without an event loop.
    void WaitForLoad();
    // The value a strip shows at a row: held, or read from the file when the strip
    // keeps runs of rows; false for a row without one.
    bool ValueAtRow(const CChartCSVDataSet& dataSet, qint32 row, double& value);

    // Settings, bookmarks and datasets; never the index, the file or the registration.
    void CopyFrom(const CChartCSVTimeline& other);
    void Serialize(CArchive& ar);

    void Reset();
    void ResetRun() override { Reset(); }
    // registers with its source and indexes the file
    void AfterBind() override;
    void LayoutIn(const RECT& bitmap) override;
    void LayoutBookmarks();
    void LayoutDataSets();
    void StackDataSets();
    void DrawStatic(QPainter& p) override;
    void DrawDynamic(QPainter& p) override;
    // The action code of a click at a point in the chart's own coordinates.
    int OnClick(const QPoint& at);
    bool OnMouseDown(const QPoint& at, unsigned flags) override;
    bool OnMouseMove(const QPoint& at, unsigned flags) override;
    bool OnMouseUp(const QPoint& at, unsigned flags) override;

    // The replay moved the current row (receiver thread): the chart draws it anew.
    void NoteReplayedRow();
    // The first and last row stepping reaches; last < first without an index.
    qint32 FirstRow() const { return m_nFirstRow; }
    qint32 LastRow() const { return qint32(m_index.Count()) - 1; }
    const CsvLineIndex& LineIndex() const { return m_index; }
    // Whether this timeline is the one its source's replay moves.
    bool IsRegistered() const { return m_nRegisteredId != 0; }
    // The dataset hit by the last click (codes 101 to 107), or null.
    CChartCSVDataSet* HitDataSet() const { return m_pHitDataSet; }

    CNodeList m_datasets;    // CChartCSVDataSet, owned
    CNodeList m_bookmarks;   // CChartCSVBookmark, owned
    COLORREF m_crBar = 0;
    qint32 m_nSpareColour[3] = {0, 0, 0xFFFFFF};
    TimelineCursors m_cursors;
    qint32 m_nBarPenWidth = 1;
    double m_dStartTime = 0.0;
    double m_dEndTime = 60000.0;
    qint32 m_nSourceId = 0;       // registry id of the bound CSV source
    qint32 m_nSpareInt = 0;
    double m_dTickInterval = 1000.0;
    double m_dSpareDouble = 100.0;
    qint32 m_nBarLeft = 0, m_nBarY = 0, m_nBarRight = 0, m_nBarY2 = 0;
    float m_fTickSpacing = 0.0f;
    float m_fBarWidth = 0.0f;
    qint32 m_nTimeColumn = -1;    // column holding the time in ms; negative: none
    double m_dCurrentTime = 0.0;  // ms (model lock)
    float m_fTimeSpan = 0.0f;
    QString m_strStartText, m_strEndText;
    qint32 m_nTotalRows = 0;      // data rows of the file
    qint32 m_nCurrentRow = 0;     // line of the file reached (model lock)
    RECT m_rcStatusStrip;
    bool m_bBookmarksChanged = false;
    RECT m_rcBarHit;
    float m_fRowsPerMs = 0.0f;
    float m_fSamplePeriod = 0.0f; // ms per row, for a file without a time column
    CChartCSVBookmark* m_pSelectedBookmark = nullptr;
    RECT m_rcPlayHead, m_rcRowLabel;
    // Where a bookmark's name and row stand over its marker, each as wide as its text.
    RECT BookmarkLabels(const CChartCSVBookmark& bookmark) const;
    bool m_bShowDataSets = true;
    qint32 m_nDataSetGap = 10;
    QString m_strStatusText;      // the last row replayed or stepped to (model lock)
    RECT m_rcStatus;
    qint32 m_nAverageLineLength = 0;
    qint32 m_nLastLineLength = 0;
    RECT m_rcButtons[4];
    qint32 m_nDragMode = 0;       // 1 left, 2 centre, 3 right cursor held
    // While set and the current row is at or above the limit the replay reads no
    // rows (model lock): set while a cursor is held.
    bool m_bRowLimitOn = false;
    qint32 m_nReplayLimit = 0;

private:
    void Unregister();
    void HoldReplay(bool hold);
    // The first data line's and the last line's field at the column, as numbers.
    bool ReadTimeRange(qint32 column, double& start, double& end);
    bool OpenOwnFile(const ICsvTimelineSource& source);
    // One line at the offset through the own file (Latin-1, without its end).
    bool ReadLineAt(qint64 offset, QString& line);
    void DrawButtons(QPainter& p) const;
    void DrawDataSets(QPainter& p, qint32 playHeadX, qint32 currentRow);
    void DrawBookmarks(QPainter& p) const;
    // A bookmark's two label lines, the name above the row, each as wide as its text.
    void BookmarkLines(const CChartCSVBookmark& bookmark, RECT& name, RECT& row) const;
    QString FileNameText() const;
    // The "Row: N" label over the play-head at x: centred, else beside the bookmark
    // labels it would run over.
    RECT PlaceRowLabel(qint32 x, const QString& text) const;
    // The top of a new strip under the others.
    qint32 NextDataSetTop() const;
    void Changed(bool settings);
    // Reads what the job asks for: at once for a small file, else on the loader's thread.
    void Load(CsvTimelineJob job);
    // Takes the loader's result, if any, on the user-interface thread.
    bool FinishLoad();
    void ApplyLoad(CsvTimelineLoad& load);
    // The index is new: the row count, the average line length and the time range.
    void TakeIndex(CsvLineIndex index);
    CsvTimelineJob MakeJob(const ICsvTimelineSource& source, bool buildIndex) const;
    // Strips asked for while the loader was busy, by id.
    void LoadWaitingDataSets();

    CsvLineIndex m_index;
    QFile m_file;                 // the timeline's own handle on the source's file
    QByteArray m_line, m_chunk;   // scratch of the reads
    qint32 m_nFirstRow = 0;       // 1 with a header row
    qint32 m_nRegisteredId = 0;   // the source this timeline registered with
    CChartCSVDataSet* m_pHitDataSet = nullptr;
    // what the last load was asked with: the source's header row, time column and rate
    bool m_bLoadHeader = false;
    qint32 m_nLoadTimeColumn = -1;
    qint32 m_nLoadRate = 0;
    std::vector<qint32> m_waitingDataSets;   // ids of strips to read once the loader is free
    qint32 m_nValueRow = -1;                 // the row whose fields are kept, for ValueAtRow
    QStringList m_valueFields;
    QObject m_notifier;                      // receives the loader's queued calls
    CsvTimelineLoader m_loader;              // last: stopped before the rest goes
};
