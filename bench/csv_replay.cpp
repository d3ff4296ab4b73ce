// CSV replay: how fast a source replays a file when the rate is too high to pace
// (1,000,000 rows into a template with one subscriber), how little processor a
// paced replay at 1,000 rows per second takes (goal: at most 1 % of a core on the
// replay thread; exit code 0 when it holds), and what a source costs that was
// started while the live system is stopped. The replay thread's own processor time
// is read from the kernel's count for that thread; the process figure also holds
// the bench's own threads (the stand-in sender, the main thread's polling).

#include "charts/Chart.h"
#include "charts/ChartHistogram.h"
#include "links/CSVSource.h"
#include "links/DataReceiver.h"
#include "model/Subscriber.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"

#include "BenchSupport.h"
#include "../tests/support/ThreadTesting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <chrono>
#include <climits>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double WallSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool WriteRows(const QString& path, int rows)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    for (int i = 0; i < rows; ++i) {
        chunk += "A," + QByteArray::number(i) + "," + QByteArray::number((i * 37) % 1000) + ".5\r\n";
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    return f.write(chunk) == chunk.size();
}

struct Run
{
    int rows = 0;
    double wall = 0.0;
    double cpu = 0.0;      // the whole process
    double thread = 0.0;   // the replay thread
    qint64 wakes = -1;     // the replay thread's sleeps (voluntary switches)
};

// Voluntary context switches of one thread of this process: how often it slept.
qint64 Sleeps(qint64 tid)
{
    QFile status(QStringLiteral("/proc/self/task/%1/status").arg(tid));
    if (!tid || !status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("voluntary_ctxt_switches:"))
            return line.mid(24).trimmed().toLongLong();
    return -1;
}

enum class Mode {
    Replay,        // the live system runs and the source is started
    NotReleased,   // the replay thread is made but never started: what the set-up costs
    LiveStopped,   // the source is started while the live system is stopped
};

// Replays the file at the rate until `rows` rows arrived or `seconds` passed.
Run Replay(const QString& path, int rate, int rows, double seconds, Mode mode = Mode::Replay)
{
    CSystem system;
    system.LaunchSimulationSender(new IdleWorker);
    if (mode != Mode::LiveStopped)
        system.StartSimulationSender();
    QObject owner;

    // one subscriber: a histogram chart
    CChart chart;
    chart.id = 1;
    chart.m_nKind = CHART_HISTOGRAM;
    chart.m_pSystem = &system;
    auto* histogram = new CChartHistogram;
    histogram->MakeBins(20, 0.0, 1000.0);
    chart.SetHelper(histogram);

    auto source = std::make_unique<CCSVSource>();
    source->id = 1;
    source->m_pSystem = &system;
    source->m_bUseTimeColumn = false;
    source->m_nSampleRate = rate;
    source->SetFile(path, QString());
    CUDPSourceSensorItem* item = source->AddSensor(0, QStringLiteral("A"));
    item->m_strExtName = QStringLiteral("A");
    item->AddElement(0, QStringLiteral("n"));
    item->AddElement(1, QStringLiteral("value"));
    item->Subscribe(SUBSCRIBER_CHART, chart.id, 1, &chart, false);

    source->CreateStartEvent();
    const QSet<qint64> before = bench::ThreadIds();
    source->StartReceiverThread(&owner);
    const QSet<qint64> launched = bench::ThreadIds() - before;
    const qint64 tid = launched.size() == 1 ? *launched.begin() : 0;
    const double thread0 = bench::ThreadCpuSeconds(tid);
    const qint64 sleeps0 = Sleeps(tid);
    const double cpu0 = CpuSeconds();
    const double wall0 = WallSeconds();
    if (mode != Mode::NotReleased)
        source->Start();
    while (item->m_nReceivedRows < rows && WallSeconds() - wall0 < seconds)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Run run;
    run.rows = item->m_nReceivedRows;
    run.wall = WallSeconds() - wall0;
    run.cpu = CpuSeconds() - cpu0;
    run.thread = tid && thread0 >= 0.0 ? bench::ThreadCpuSeconds(tid) - thread0 : -1.0;
    run.wakes = sleeps0 >= 0 ? Sleeps(tid) - sleeps0 : -1;
    source->StopThread();
    system.StopSimulationSender();
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.csv"));
    const QString paced = dir.filePath(QStringLiteral("paced.csv"));
    constexpr int kRows = 1000000;
    if (!WriteRows(big, kRows) || !WriteRows(paced, 100000)) {
        std::fprintf(stderr, "cannot write the test files in %s\n", qPrintable(dir.path()));
        return 1;
    }

    const Run fast = Replay(big, INT_MAX, kRows, 120.0);
    std::printf("unpaced: %d rows in %.3f s = %.0f rows/s; replay thread CPU %.3f s (%.2f us/row), process %.3f s\n",
                fast.rows, fast.wall, fast.rows / fast.wall, fast.thread, 1e6 * fast.thread / fast.rows, fast.cpu);

    const Run slow = Replay(paced, 1000, INT_MAX, 10.0);
    std::printf("paced at 1000 rows/s: %d rows in %.3f s = %.1f rows/s; replay thread CPU %.3f s (%.2f%% of one core), "
                "process %.3f s (%.1f%%); the replay thread slept %lld times\n",
                slow.rows, slow.wall, slow.rows / slow.wall, slow.thread, 100.0 * slow.thread / slow.wall, slow.cpu,
                100.0 * slow.cpu / slow.wall, static_cast<long long>(slow.wakes));
    const Run setup = Replay(paced, 1000, INT_MAX, 3.0, Mode::NotReleased);
    std::printf("the same set-up without the replay: process CPU %.3f s (%.1f%% of one core)\n", setup.cpu,
                100.0 * setup.cpu / setup.wall);
    const Run idle = Replay(paced, 1000, INT_MAX, 3.0, Mode::LiveStopped);
    std::printf("source started while the live system is stopped: %d rows; replay thread CPU %.4f s in %.1f s "
                "(%.3f%% of one core), process %.3f s (%.1f%%)\n",
                idle.rows, idle.thread, idle.wall, 100.0 * idle.thread / idle.wall, idle.cpu, 100.0 * idle.cpu / idle.wall);
    // the goal: a paced replay at 1,000 rows/s takes at most 1 % of a core on its thread
    const double pacedShare = slow.thread >= 0.0 ? 100.0 * slow.thread / slow.wall : 100.0;
    const bool light = pacedShare <= 1.0;
    std::printf("goal: paced replay thread <= 1 %% of a core at 1000 rows/s: %s\n", light ? "met" : "MISSED");
    return fast.rows == kRows && light ? 0 : 1;
}
