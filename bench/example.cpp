// The example project running in the real program: the application object opens
// examples/example.bvxl in the main frame (shown, 1400 x 900), "Run" is pressed as on
// the "Home" ribbon tab, and after a short warm-up the process's processor time and the
// user-interface thread's alone are read over the run, each as a % of one core.
// Goal: the process at most 3 % of a core (exit code 0 when it holds).
//
// `bench_example [seconds] [project]`: 20 s on the example unless told. Run it with
// QT_QPA_PLATFORM=offscreen (the view's refresh timer and its paints run as on a
// display; only the window system's own share is left out) or under Xvfb.

#include "BenchSupport.h"
#include "UiHold.h"

#include "app/bvxlinkApp.h"
#include "document/LiveRunControl.h"
#include "document/bvxlinkDoc.h"
#include "workspace/MainFrame.h"
#include "workspace/bvxlinkView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

constexpr int kWarmUpMs = 3000;
constexpr double kGoalPercent = 3.0;

// examples/example.bvxl of the source tree the bench was built in: looked for upwards
// from the program's folder (build/<kind>/bench).
QString ExampleProject()
{
    QDir dir(QCoreApplication::applicationDirPath());
    do {
        if (dir.exists(QStringLiteral("examples/example.bvxl")))
            return dir.filePath(QStringLiteral("examples/example.bvxl"));
    } while (dir.cdUp());
    return QStringLiteral("examples/example.bvxl");
}

double ProcessCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Waits on the event loop, the program's work going on meanwhile.
void RunFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString ThreadName(qint64 tid)
{
    QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
    return comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
}

} // namespace

int main(int argc, char** argv)
{
    // settings and the update check of a test run, not the user's
    QStandardPaths::setTestModeEnabled(true);
    QApplication qapp(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int seconds = args.size() > 1 ? qMax(1, args[1].toInt()) : 20;
    const QString project = args.size() > 2 ? args[2] : ExampleProject();

    if (!QFileInfo::exists(project)) {   // the program would ask about it in a message box
        std::fprintf(stderr, "%s is missing\n", qPrintable(project));
        return 2;
    }
    CbvxlinkApp app;
    if (!app.InitInstance({project})) {
        std::fprintf(stderr, "the program did not start\n");
        return 2;
    }
    CMainFrame* frame = app.MainFrame();
    frame->resize(1400, 900);
    RunFor(1000);
    if (app.Document()->GetPathName().isEmpty()) {
        std::fprintf(stderr, "%s was not opened\n", qPrintable(project));
        return 2;
    }
    frame->Commands().Execute(CLiveRunControl::ID_BUTTON_STARTSIM);
    RunFor(kWarmUpMs);
    if (!frame->View()->IsLive()) {
        std::fprintf(stderr, "not live after \"Run\"\n");
        return 2;
    }

    QElapsedTimer wall;
    wall.start();
    const double process0 = ProcessCpuSeconds();
    const double ui0 = double(ThreadCpuNs()) / 1e9;
    QHash<qint64, double> threads0;
    for (qint64 tid : bench::ThreadIds())
        threads0.insert(tid, bench::ThreadCpuSeconds(tid));
    RunFor(seconds * 1000);
    const double ui = double(ThreadCpuNs()) / 1e9 - ui0;
    const double process = ProcessCpuSeconds() - process0;
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    std::vector<std::pair<double, qint64>> threads;
    for (qint64 tid : bench::ThreadIds())
        threads.emplace_back(bench::ThreadCpuSeconds(tid) - threads0.value(tid, 0.0), tid);
    std::sort(threads.begin(), threads.end(), std::greater<>());
    const bool live = frame->View()->IsLive();

    double load = 0.0;
    getloadavg(&load, 1);
    std::printf("example live for %.1f s (%s, load average %.1f)\n", elapsed, qPrintable(QFileInfo(project).fileName()),
                load);
    std::printf("  process: %.2f %% of a core (goal <= %.1f %%)\n", 100.0 * process / elapsed, kGoalPercent);
    std::printf("  user-interface thread: %.2f %% of a core\n", 100.0 * ui / elapsed);
    for (const auto& [cpu, tid] : threads)
        if (tid != getpid() && 100.0 * cpu / elapsed >= 0.05)
            std::printf("  thread %s: %.2f %% of a core\n", qPrintable(ThreadName(tid)), 100.0 * cpu / elapsed);
    if (!live)
        std::printf("  the system stopped during the run\n");

    frame->Commands().Execute(CLiveRunControl::ID_BUTTON_STARTSIM);   // stopped again
    RunFor(200);
    app.ExitInstance();
    return live && 100.0 * process / elapsed <= kGoalPercent ? 0 : 1;
}
