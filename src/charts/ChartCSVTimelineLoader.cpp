#include "charts/ChartCSVTimelineLoader.h"

#include "charts/ChartCSVDataSet.h"
#include "platform/Numbers.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr qint64 kChunkBytes = 1 << 20;
// A line longer than this is cut before it is split (as a stepped row is).
constexpr qsizetype kMaxRowBytes = 14460;
// A number is read from this many leading characters at most.
constexpr qsizetype kMaxNumberChars = 400;

// Reads the file's lines one after another in pieces of 1 MiB: each line without its
// end (LF or CR LF), cut to kMaxRowBytes.
class LineReader
{
public:
    explicit LineReader(QFile& file) : m_file(file), m_chunk(int(kChunkBytes), Qt::Uninitialized) {}

    // Calls take(line, size) for each line; false on a read error or a stop.
    template <typename Take>
    bool ForEachLine(const std::atomic<bool>& stop, const std::function<void(qint64)>& read, Take&& take)
    {
        if (!m_file.seek(0))
            return false;
        QByteArray pending;   // the start of a line that goes on in the next piece
        bool cut = false;     // pending was cut: the line is longer than kMaxRowBytes + 1
        qint64 total = 0;
        for (;;) {
            if (stop.load(std::memory_order_relaxed))
                return false;
            const qint64 got = m_file.read(m_chunk.data(), kChunkBytes);
            if (got < 0)
                return false;
            if (got == 0)
                break;
            total += got;
            read(total);
            const char* at = m_chunk.constData();
            const char* end = at + got;
            while (at < end) {
                const char* feed = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
                const char* lineEnd = feed ? feed : end;
                if (!feed || !pending.isEmpty() || cut) {
                    const qsizetype room = kMaxRowBytes + 1 - pending.size();
                    if (lineEnd - at > room)
                        cut = true;
                    pending.append(at, std::min<qsizetype>(lineEnd - at, qMax<qsizetype>(0, room)));
                    if (!feed)
                        break;
                    Finish(pending.constData(), pending.size(), cut, true, take);
                    pending.resize(0);
                    cut = false;
                } else {
                    Finish(at, lineEnd - at, false, true, take);
                }
                at = feed + 1;
            }
        }
        if (!pending.isEmpty() || cut)
            Finish(pending.constData(), pending.size(), cut, false, take);
        return true;
    }

private:
    template <typename Take>
    static void Finish(const char* line, qsizetype size, bool cut, bool feed, Take& take)
    {
        if (!cut && feed && size > 0 && line[size - 1] == '\r')
            --size;
        take(line, std::min(size, kMaxRowBytes));
    }

    QFile& m_file;
    QByteArray m_chunk;
};

// Slots of a column: one per row, or per run of rows with the run's lowest and highest.
struct ColumnSlots
{
    ColumnSlots(const CsvColumnRequest& request, qint64 rows)
    {
        values.id = request.id;
        values.column = request.column;
        values.rows = rows;
        const qint64 kMax = CChartCSVDataSet::kMaxSlots;
        values.rowsPerSlot = qint32(rows <= kMax ? 1 : (rows + kMax - 1) / kMax);
        const size_t slots = size_t((rows + values.rowsPerSlot - 1) / values.rowsPerSlot);
        if (values.rowsPerSlot == 1) {
            values.lows.assign(slots, 0.0);
        } else {
            values.lows.assign(slots, std::numeric_limits<double>::infinity());
            values.highs.assign(slots, -std::numeric_limits<double>::infinity());
        }
        values.minimum = CChartCSVDataSet::kNoMinimum;
        values.maximum = CChartCSVDataSet::kNoMaximum;
    }

    // A row without a value plots as 0 and counts for nothing in the smallest and largest.
    void Put(qint64 row, double v, bool counts)
    {
        if (counts) {
            values.minimum = std::min(values.minimum, v);
            values.maximum = std::max(values.maximum, v);
        }
        if (values.rowsPerSlot == 1) {
            values.lows[size_t(row)] = v;
            return;
        }
        const size_t slot = size_t(row / values.rowsPerSlot);
        values.lows[slot] = std::min(values.lows[slot], v);
        values.highs[slot] = std::max(values.highs[slot], v);
    }

    void Close()
    {
        // runs the file no longer reached (it shrank) hold no values: 0
        for (size_t s = 0; s < values.highs.size(); ++s)
            if (values.lows[s] > values.highs[s])
                values.lows[s] = values.highs[s] = 0.0;
    }

    CsvColumnValues values;
};

bool OpenFirst(QFile& file, const QStringList& names)
{
    for (const QString& name : names) {
        if (name.isEmpty())
            continue;
        file.setFileName(name);
        if (file.open(QIODevice::ReadOnly))
            return true;
    }
    return false;
}

} // namespace

bool CsvFieldValue(const char* line, qsizetype n, qint32 column, double& value)
{
    char number[kMaxNumberChars];
    qsizetype i = 0;
    for (qint32 k = 0; i < n; ++k) {
        qsizetype taken = 0;    // leading ASCII characters of the field in number
        qsizetype length = 0;   // characters of the field
        bool ascii = true;
        const auto keep = [&](char c) {
            ++length;
            if (!ascii || uchar(c) > 0x7F || taken == kMaxNumberChars) {
                ascii = false;
                return;
            }
            number[taken++] = c;
        };
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (line[i] == '"') {
                    if (i + 1 < n && line[i + 1] == '"') {
                        keep('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                keep(line[i]);
                ++i;
            }
            if (closed)
                ++i;   // the separator after the closing quote, whatever it is
        } else {
            const void* comma = std::memchr(line + i, ',', size_t(n - i));
            const qsizetype j = comma ? static_cast<const char*>(comma) - line : n;
            for (qsizetype c = i; c < j && ascii; ++c)
                keep(line[c]);
            length = j - i;
            i = j + 1;
        }
        // a first field that is a lone line end makes the row empty
        if (k == 0 && length == 1 && taken == 1 && (number[0] == '\r' || number[0] == '\n'))
            return false;
        if (k == column) {
            value = vx::ToDouble(number, taken);
            return true;
        }
    }
    return false;
}

CsvTimelineLoad RunCsvTimelineJob(const CsvTimelineJob& job, const std::atomic<bool>& stop, std::atomic<int>& percent,
                                  const std::function<void()>& progressed)
{
    CsvTimelineLoad load;
    QFile file;
    if (!OpenFirst(file, job.names))
        return load;
    const qint64 size = qMax<qint64>(1, file.size());
    const int passes = (job.buildIndex ? 1 : 0) + (job.columns.empty() ? 0 : 1);
    int pass = 0;
    const auto progress = [&](qint64 bytes) {
        const qint64 done = qint64(pass) * size + qMin(bytes, size);
        const int now = int(done * 100 / (qint64(qMax(1, passes)) * size));
        if (percent.exchange(now, std::memory_order_relaxed) != now && progressed)
            progressed();
    };
    qint64 lines = job.lines;
    if (job.buildIndex) {
        if (!load.index.Build(file, &stop, [&](qint64 bytes) { progress(bytes); }))
            return load;
        load.indexed = true;
        lines = load.index.Count();
        ++pass;
    }
    if (!job.columns.empty() && lines > 0) {
        std::vector<ColumnSlots> slots;
        slots.reserve(job.columns.size());
        for (const CsvColumnRequest& request : job.columns)
            slots.emplace_back(request, lines);
        const qint64 firstRow = job.headerRow ? 1 : 0;
        qint64 row = 0;
        LineReader reader(file);
        const bool read = reader.ForEachLine(stop, progress, [&](const char* line, qsizetype n) {
            if (row >= lines)
                return;   // the file grew since it was indexed
            for (ColumnSlots& s : slots) {
                double v = 0.0;
                const bool has = row >= firstRow && n > 0 && s.values.column >= 0
                                 && CsvFieldValue(line, n, s.values.column, v);
                s.Put(row, has ? v : 0.0, has);
            }
            ++row;
        });
        if (!read)
            return load;
        for (ColumnSlots& s : slots) {
            s.Close();
            load.columns.push_back(std::move(s.values));
        }
    }
    percent.store(100, std::memory_order_relaxed);
    load.read = true;
    return load;
}

void CsvTimelineLoader::Start(CsvTimelineJob job, std::function<void()> done, std::function<void()> progressed)
{
    Stop();
    m_bStop.store(false);
    m_nPercent.store(0);
    m_bBusy = true;
    m_thread = std::thread([this, job = std::move(job), done = std::move(done), progressed = std::move(progressed)] {
        CsvTimelineLoad load = RunCsvTimelineJob(job, m_bStop, m_nPercent, progressed);
        if (m_bStop.load())
            return;
        {
            std::lock_guard lock(m_mutex);
            m_result = std::move(load);
        }
        done();
    });
}

void CsvTimelineLoader::Stop()
{
    m_bStop.store(true);
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard lock(m_mutex);
    m_result.reset();
    m_bBusy = false;
}

void CsvTimelineLoader::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

std::optional<CsvTimelineLoad> CsvTimelineLoader::Take()
{
    std::optional<CsvTimelineLoad> out;
    {
        std::lock_guard lock(m_mutex);
        if (!m_result)
            return std::nullopt;
        out = std::move(m_result);
        m_result.reset();
    }
    // the thread ends right after it handed its result over
    if (m_thread.joinable())
        m_thread.join();
    m_bBusy = false;
    return out;
}
