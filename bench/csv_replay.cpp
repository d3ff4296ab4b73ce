// CSV replay: how fast a source replays a file when the rate is too high to pace
// (1,000,000 rows into a template with one subscriber), and how little processor a
// paced replay at 1,000 rows per second takes.

#include "charts/Chart.h"
#include "charts/ChartHistogram.h"
#include "links/CSVSource.h"
#include "links/DataReceiver.h"
#include "model/Subscriber.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"

#include "../tests/support/ThreadTesting.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <climits>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <thread>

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
    double cpu = 0.0;
};

// Replays the file at the rate until `rows` rows arrived or `seconds` passed. With
// release false the replay thread is made but never released: what the rest of the
// set-up (the stand-in sender, the polling) costs.
Run Replay(const QString& path, int rate, int rows, double seconds, bool release = true)
{
    CSystem system;
    system.LaunchSimulationSender(new IdleWorker);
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
    source->StartReceiverThread(&owner);
    const double cpu0 = CpuSeconds();
    const double wall0 = WallSeconds();
    if (release)
        source->Start();
    while (item->m_nReceivedRows < rows && WallSeconds() - wall0 < seconds)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Run run;
    run.rows = item->m_nReceivedRows;
    run.wall = WallSeconds() - wall0;
    run.cpu = CpuSeconds() - cpu0;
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
    std::printf("unpaced: %d rows in %.3f s = %.0f rows/s, CPU %.3f s (%.0f%% of one core, %.2f us/row)\n", fast.rows,
                fast.wall, fast.rows / fast.wall, fast.cpu, 100.0 * fast.cpu / fast.wall, 1e6 * fast.cpu / fast.rows);

    const Run slow = Replay(paced, 1000, INT_MAX, 3.0);
    std::printf("paced at 1000 rows/s: %d rows in %.3f s = %.1f rows/s, CPU %.3f s (%.1f%% of one core)\n", slow.rows,
                slow.wall, slow.rows / slow.wall, slow.cpu, 100.0 * slow.cpu / slow.wall);
    const Run idle = Replay(paced, 1000, INT_MAX, 3.0, false);
    std::printf("the same set-up without the replay: CPU %.3f s (%.1f%% of one core)\n", idle.cpu,
                100.0 * idle.cpu / idle.wall);
    return fast.rows == kRows ? 0 : 1;
}
