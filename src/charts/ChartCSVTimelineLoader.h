#pragma once
// What a CSV timeline reads of its file in one go: the line index and the values of
// its dataset strips. A small file is read where it is asked for; a large one on a
// thread of the loader's own, so that the user interface goes on meanwhile. The
// loader's thread only reads the file through a handle of its own and fills the
// result, which the timeline takes on the user-interface thread.

#include "charts/ChartCSVLineIndex.h"

#include <QStringList>
#include <QtGlobal>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// One strip's column, named by the strip's id.
struct CsvColumnRequest
{
    qint32 id = 0;
    qint32 column = 0;
};

// What a strip keeps of its column (see CChartCSVDataSet::TakeValues).
struct CsvColumnValues
{
    qint32 id = 0;
    qint32 column = 0;
    std::vector<double> lows, highs;
    qint64 rows = 0;
    qint32 rowsPerSlot = 1;
    double minimum = 0.0;
    double maximum = 0.0;
};

struct CsvTimelineJob
{
    QStringList names;       // the file's names to try, in order
    bool buildIndex = true;  // else the file has `lines` lines, indexed before
    qint64 lines = 0;
    bool headerRow = false;
    std::vector<CsvColumnRequest> columns;
};

struct CsvTimelineLoad
{
    bool read = false;       // the file was opened and read to its end
    bool indexed = false;    // index is new
    CsvLineIndex index;
    std::vector<CsvColumnValues> columns;
};

// Does the job on the calling thread; a set stop ends it early (read stays false).
// percent follows the bytes read of the file's passes (the index and the columns one
// pass each); progressed is called each time it moves.
CsvTimelineLoad RunCsvTimelineJob(const CsvTimelineJob& job, const std::atomic<bool>& stop, std::atomic<int>& percent,
                                  const std::function<void()>& progressed = {});

// The field at the column of a line (Latin-1, without its end) as a number, split as
// CCSVFile::SplitRow splits: false for a line without that field or whose first field
// is a lone line end.
bool CsvFieldValue(const char* line, qsizetype size, qint32 column, double& value);

class CsvTimelineLoader
{
public:
    CsvTimelineLoader() = default;
    ~CsvTimelineLoader() { Stop(); }
    CsvTimelineLoader(const CsvTimelineLoader&) = delete;
    CsvTimelineLoader& operator=(const CsvTimelineLoader&) = delete;

    // Starts the job on the loader's thread, a job still running being stopped first.
    // done runs on that thread once the result is ready (never after a stop);
    // progressed, each time the percentage read moves.
    void Start(CsvTimelineJob job, std::function<void()> done, std::function<void()> progressed);
    // Sets the stop flag and joins the thread; its result, if any, is dropped.
    void Stop();
    // Whether a job was started and its result not taken yet.
    bool Busy() const { return m_bBusy; }
    // Waits for the running job to end; its result stays to be taken.
    void Wait();
    // The finished job's result, once; nothing while it runs.
    std::optional<CsvTimelineLoad> Take();
    int Percent() const { return m_nPercent.load(std::memory_order_relaxed); }

private:
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nPercent{0};
    bool m_bBusy = false;   // owner's thread only
    std::mutex m_mutex;
    std::optional<CsvTimelineLoad> m_result;   // m_mutex
};
