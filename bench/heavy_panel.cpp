// A heavy panel: one tab of 240 input windows bound to one UDP source (a template of
// 10 elements, each window on one of them): plain dials, bars and values, data-scroll
// windows (each keeps the rows' texts in its ring) and stacked-values windows (one row
// per element), beside 50 command buttons bound to a target's command. Fed 50,000 text
// rows per second over loopback, once in design mode (the live system stopped) and
// once live (the simulation sender running and the canvas's live frame rendered every
// refresh period on this thread, as the view's refresh timer does): rows lost, and the
// receiver thread's own CPU time per received row. Goals: at most 6 us a row in both
// modes, and live at most 1.5 times design mode (exit code 0 when they hold).
//
// Then a flood of "$VHVL3,text" system commands at full speed for 10 s at the same
// panel with the live system stopped, where each command asks for a redraw: how
// soon after the flood's end the user-interface thread answers, and the process's
// resident memory before, at its peak and after.
//
// `bench_heavy_panel [seconds] [rate]` changes the length and the rate of each run.
// `bench_heavy_panel --soak [minutes] [rate]` runs the panel live only, 10 minutes
// at 20,000 rows/s unless told, and prints the resident memory and the heap in use
// every 30 s: what a long run keeps must stop growing once it is warm.

#include "BenchSupport.h"

#include "canvas/Display.h"
#include "drawing/FontSet.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "document/MainFrameCore.h"
#include "links/UDPSource.h"
#include "links/UDPTarget.h"
#include "links/WorkspaceHooks.h"
#include "model/HitRecord.h"
#include "model/ModelLock.h"
#include "model/Subscriber.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"
#include "model/UDPTargetCommand.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kWindows = 240;
constexpr int kElements = 10;
constexpr int kButtons = 50;
constexpr int kWidth = 1920;
constexpr int kHeight = 1040;
// Rows still arriving this long after the last send are waited for; no longer.
constexpr int kSettleMs = 500;
constexpr double kGoalUsPerRow = 6.0;
constexpr int kSoakReportMs = 30000;
const QByteArray kRow = "PANEL,11.5,22.5,33.5,44.5,55.5,66.5,77.5,88.5,99.5,10.5";

struct Result
{
    qint64 sent = 0;
    qint64 received = 0;
    double receiverCpu = 0.0;   // seconds
    double senderCpu = 0.0;     // the simulation sender, live only
    int frames = 0;             // canvas renders while the rows came
    double UsPerRow() const { return received > 0 ? 1e6 * receiverCpu / double(received) : 0.0; }
};

// 240 windows in a grid on the tab, 20 a row: of every six, four of the plain kinds
// (dials, bars, values), one data scroll and one stacked-values window.
void AddWindows(CSystem& system, CUDPSourceSensorItem& item)
{
    static const qint32 kinds[] = {INPUTWIN_CIRCULAR, INPUTWIN_VERTICAL_BAR, INPUTWIN_SCROLL,
                                   INPUTWIN_HORIZONTAL_BAR, INPUTWIN_VALUE, INPUTWIN_STACK};
    vx::ModelLocker lock(vx::ModelLock());
    for (int i = 0; i < kWindows; ++i) {
        auto* w = new CUDPGauge;
        w->id = i + 1;
        w->m_nKind = kinds[i % std::size(kinds)];
        w->m_nFaceStyle = 1;
        const int x = (i % 20) * 80;
        const int y = (i / 20) * 82;
        w->m_rcWindow = RECT{x, y, x + 74, y + 78};
        w->MoveTo(x, y);
        w->m_dMin = 0.0;
        w->m_dMax = 100.0;
        w->m_dRange = 100.0;
        w->CreateOwnedObjects();
        system.m_listInputWindows.AddTail(w);
        // a stacked window takes one row per element of the template
        item.Subscribe(SUBSCRIBER_INPUT_WINDOW, w->id, i % kElements, w, true);
    }
}

// 50 command buttons in two columns right of the windows, each bound to the command
// of one UDP target (sent when pressed: the rows do not reach them).
void AddButtons(CMainFrameCore& frame, CSystem& system)
{
    vx::ModelLocker lock(vx::ModelLock());
    auto* target = new CUDPTarget;
    target->id = 200;
    target->m_strName = QStringLiteral("Rig");
    target->m_strIPAddress = QStringLiteral("127.0.0.1");
    target->m_nPort = 9;
    target->m_rcPanel = RECT{1610, 1000, 1910, 1038};
    target->SetShowActivity(false);
    CUDPTargetCommand* command = target->AddCommand(1, QStringLiteral("Go"), QStringLiteral("GO"));
    frame.m_udpManager.m_targets.AddTail(target);
    for (int i = 0; i < kButtons; ++i) {
        auto* w = new COutputWindow;
        w->id = 1000 + i;
        w->m_nKind = OUTPUTWIN_BUTTON;
        w->m_strName = QStringLiteral("Btn %1").arg(i + 1);
        w->m_crBack = 0xF0F0F0;
        w->m_nSendMode = 1;
        const int x = 1610 + (i % 2) * 150;
        const int y = (i / 2) * 40;
        w->m_rect = RECT{x, y, x + 110, y + 28};
        system.m_listOutputWindows.AddTail(w);
        target->AttachOutputWindow(w);
        if (command) {
            w->m_pCommand = command;
            w->m_nCommandId = command->id;
        }
    }
}

// The panel of one run: frame, model, source, windows, buttons and canvas.
struct Panel
{
    CMainFrameCore frame;
    CSystem system;
    CUDPSourceSensorItem* item = nullptr;
    std::unique_ptr<CUDPSource> source;
    CFontSet fonts;
    HitRecord hit;
    CDisplay display;

    Panel()
    {
        frame.m_displayTabMgr.AddTab(CDisplayTabMgr::kDefaultTabRequest, QStringLiteral("Main View"), 0xFFFFFF);
        source = bench::TextSource(frame, system, QStringLiteral("PANEL"), kElements, &item);
        AddWindows(system, *item);
        AddButtons(frame, system);
        const RECT canvas{0, 62, kWidth, 62 + kHeight};
        display.Initialize(&frame, &fonts, &hit, canvas);
        display.Resize(canvas);
        display.RenderBackground();
        display.Render();
        display.Present();
    }
    ~Panel()
    {
        source->m_thread.StopThread();
        system.StopSimulationSender();
        // the target lets go of its buttons while they are still there
        frame.m_udpManager.m_targets.DeleteAll();
    }
};

// Runs the live system's simulation sender; the threads it added.
QSet<qint64> StartLive(Panel& panel)
{
    const QSet<qint64> before = bench::ThreadIds();
    panel.system.CreateSenderEvent();
    panel.system.CreateSimulationSender(&panel.frame, nullptr);
    panel.system.StartSimulationSender();
    return bench::ThreadIds() - before;
}

Result RunPanel(bool live, double seconds, int rate)
{
    Panel panel;
    QSet<qint64> senderTids;
    if (live)
        senderTids = StartLive(panel);
    const QSet<qint64> receiverTids = bench::StartReceiver(*panel.source, panel.frame);

    Result r;
    r.sent = qint64(rate * seconds);
    const double receiverCpu0 = bench::CpuOf(receiverTids);
    const double senderCpu0 = bench::CpuOf(senderTids);
    const quint16 port = panel.source->Socket().LocalPort();
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        bench::SendRowsFrom(port, kRow, r.sent, rate);
        sent = true;
    });

    // live: the refresh timer's live frame on this thread while the rows come
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, [&] {
        panel.display.RenderLive();
        ++r.frames;
    });
    if (live)
        refresh.start(qMax(1, panel.system.m_nRefreshPeriod));
    QElapsedTimer settle;
    qint64 last = -1;
    const QElapsedTimer wall = [] { QElapsedTimer t; t.start(); return t; }();
    const qint64 deadlineMs = qint64(seconds * 1000) + 30000;
    while (wall.elapsed() < deadlineMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const qint64 n = panel.item->m_nReceivedRows.load();
        if (n != last) {
            last = n;
            settle.start();
        }
        if (sent && (n >= r.sent || (settle.isValid() && settle.elapsed() > kSettleMs)))
            break;
    }
    refresh.stop();
    sender.join();
    r.received = panel.item->m_nReceivedRows.load();
    r.receiverCpu = bench::CpuOf(receiverTids) - receiverCpu0;
    r.senderCpu = bench::CpuOf(senderTids) - senderCpu0;
    return r;
}

// The panel live for the given minutes at the rate; every 30 s the rows so far,
// the receiver's CPU per row in those 30 s, the resident memory and the heap in use.
// Exit code 0 when the memory of the second half grew by less than 1 MB.
int RunSoak(double minutes, int rate)
{
    const auto mb = [](qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); };
    std::printf("soak: %d input windows, %d command buttons, live, %d rows/s for %.1f min\n", kWindows, kButtons, rate,
                minutes);
    std::fflush(stdout);
    Panel panel;
    StartLive(panel);
    const QSet<qint64> receiverTids = bench::StartReceiver(*panel.source, panel.frame);
    const qint64 total = qint64(double(rate) * minutes * 60.0);
    const quint16 port = panel.source->Socket().LocalPort();
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        bench::SendRowsFrom(port, kRow, total, rate);
        sent = true;
    });
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, [&] { panel.display.RenderLive(); });
    refresh.start(qMax(1, panel.system.m_nRefreshPeriod));

    QElapsedTimer wall;
    wall.start();
    qint64 nextReport = 0;
    qint64 lastRows = 0;
    double lastCpu = bench::CpuOf(receiverTids);
    std::vector<qint64> rss;
    const auto report = [&] {
        const qint64 rows = panel.item->m_nReceivedRows.load();
        const double cpu = bench::CpuOf(receiverTids);
        const double us = rows > lastRows ? 1e6 * (cpu - lastCpu) / double(rows - lastRows) : 0.0;
        const qint64 resident = bench::ResidentBytes();
        rss.push_back(resident);
        std::printf("  %5.1f min  rows %10lld  %5.2f us/row  resident %7.2f MB  heap in use %7.2f MB\n",
                    double(wall.elapsed()) / 60000.0, static_cast<long long>(rows), us, mb(resident),
                    mb(bench::HeapInUseBytes()));
        std::fflush(stdout);
        lastRows = rows;
        lastCpu = cpu;
    };
    while (!sent) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (wall.elapsed() >= nextReport) {
            report();
            nextReport += kSoakReportMs;
        }
    }
    refresh.stop();
    sender.join();
    report();
    const qint64 lost = total - panel.item->m_nReceivedRows.load();
    const qint64 middle = rss.size() > 2 ? rss[rss.size() / 2] : rss.front();
    const qint64 growth = rss.back() - middle;
    std::printf("rows lost %lld of %lld; resident memory %.2f MB at the middle, %.2f MB at the end (%+.2f MB)\n",
                static_cast<long long>(lost), static_cast<long long>(total), mb(middle), mb(rss.back()), mb(growth));
    const bool flat = growth < 1024 * 1024;
    std::printf("soak goal (flat over the second half, within 1 MB): %s\n", flat ? "met" : "MISSED");
    return flat ? 0 : 1;
}

// The canvas drawn when the core asks for it.
class RenderHooks : public IWorkspaceHooks
{
public:
    explicit RenderHooks(CDisplay& display) : m_display(display) {}
    void RenderAndPresent() override
    {
        m_display.Render();
        m_display.Present();
        ++m_nRenders;
    }
    int m_nRenders = 0;

private:
    CDisplay& m_display;
};

struct Flood
{
    qint64 sent = 0;
    qint64 dropped = 0;
    int renders = 0;
    double answerMs = 0.0;   // from the flood's end until a posted call ran
    qint64 rssBefore = 0, rssPeak = 0, rssAfter = 0;
};

Flood RunFlood(double seconds)
{
    Panel panel;
    CMainFrameCore& frame = panel.frame;
    RenderHooks hooks(panel.display);
    frame.SetHooks(&hooks);
    CUDPSource* source = panel.source.get();
    bench::StartReceiver(*source, frame);

    Flood f;
    QCoreApplication::processEvents();
    f.rssBefore = f.rssPeak = bench::ResidentBytes();
    const quint16 port = source->Socket().LocalPort();
    std::atomic<bool> done{false};
    std::atomic<qint64> sent{0};
    std::thread sender([&] {
        const QByteArray command = "$VHVL3,text";
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            bench::SendRowsFrom(port, command, 1000, 0);
            sent += 1000;
        }
        done = true;
    });
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        f.rssPeak = qMax(f.rssPeak, bench::ResidentBytes());
    }
    sender.join();
    QElapsedTimer answer;
    answer.start();
    bool answered = false;
    frame.Post([&] { answered = true; });
    while (!answered && answer.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    f.answerMs = double(answer.nsecsElapsed()) / 1e6;
    // what is left drains, then memory is looked at again
    const QElapsedTimer settle = [] { QElapsedTimer t; t.start(); return t; }();
    while (settle.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    f.rssAfter = bench::ResidentBytes();
    f.sent = sent;
    f.dropped = frame.DroppedCommands();
    f.renders = hooks.m_nRenders;
    source->m_thread.StopThread();
    frame.SetHooks(nullptr);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--soak") {
        const double minutes = argc > 2 ? QByteArray(argv[2]).toDouble() : 10.0;
        const int rate = argc > 3 ? QByteArray(argv[3]).toInt() : 20000;
        return RunSoak(minutes > 0.0 ? minutes : 10.0, rate > 0 ? rate : 20000);
    }
    const double seconds = argc > 1 ? QByteArray(argv[1]).toDouble() : 5.0;
    const int rate = argc > 2 ? QByteArray(argv[2]).toInt() : 50000;
    std::printf("%d input windows (plain, data scroll, stacked values) and %d command buttons on one tab, the windows "
                "bound to one template of %d elements; %d rows/s for %.1f s\n",
                kWindows, kButtons, kElements, rate, seconds);
    const Result design = RunPanel(false, seconds, rate);
    const Result live = RunPanel(true, seconds, rate);
    const auto line = [](const char* name, const Result& r) {
        std::printf("  %-7s rows lost %7lld of %lld; receiver CPU %.3f s = %6.2f us/row", name,
                    static_cast<long long>(r.sent - r.received), static_cast<long long>(r.sent), r.receiverCpu,
                    r.UsPerRow());
        if (r.frames > 0)
            std::printf("; %d frames rendered, simulation sender CPU %.3f s", r.frames, r.senderCpu);
        std::printf("\n");
    };
    line("design:", design);
    line("live:", live);
    const double ratio = design.UsPerRow() > 0 ? live.UsPerRow() / design.UsPerRow() : 0.0;
    const bool perRow = design.UsPerRow() > 0.0 && design.UsPerRow() <= kGoalUsPerRow && live.UsPerRow() > 0.0
                        && live.UsPerRow() <= kGoalUsPerRow;
    const bool met = perRow && ratio <= 1.5;
    std::printf("per row: goal <= %.1f us in both modes: %s; live / design %.2f (goal <= 1.5: %s)\n", kGoalUsPerRow,
                perRow ? "met" : "MISSED", ratio, ratio > 0.0 && ratio <= 1.5 ? "met" : "MISSED");
    std::fflush(stdout);

    const Flood f = RunFlood(10.0);
    const auto mb = [](qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); };
    std::printf("flood of system commands for 10 s, live system stopped: %lld sent, %lld dropped, %d renders\n",
                static_cast<long long>(f.sent), static_cast<long long>(f.dropped), f.renders);
    std::printf("  user interface answers %.1f ms after the flood's end; resident memory %.1f MB before, %.1f MB "
                "peak, %.1f MB after\n",
                f.answerMs, mb(f.rssBefore), mb(f.rssPeak), mb(f.rssAfter));
    const bool floodMet = f.answerMs <= 1000.0 && f.rssAfter <= f.rssBefore * 11 / 10;
    std::printf("flood goals (answer within 1 s, memory back within 10 %%): %s\n", floodMet ? "met" : "MISSED");
    return met && floodMet ? 0 : 1;
}
