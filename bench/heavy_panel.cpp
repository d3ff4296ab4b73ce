// A heavy panel: one tab of 240 input windows bound to one UDP source (a template of
// 10 elements, each window on one of them), fed 50,000 text rows per second over
// loopback. Once in design mode (the live system stopped) and once live (the
// simulation sender running and the canvas rendered every refresh period on this
// thread, as the view's refresh timer does): rows lost, and the receiver thread's
// own CPU time per received row. Goal: live costs at most 1.5 times design mode
// (exit code 0 when it holds).
//
// Then a flood of "$VHVL3,text" system commands at full speed for 10 s at the same
// panel with the live system stopped, where each command asks for a redraw: how
// soon after the flood's end the user-interface thread answers, and the process's
// resident memory before, at its peak and after.
//
// `bench_heavy_panel [seconds] [rate]` changes the length and the rate of each run.

#include "BenchSupport.h"

#include "canvas/Display.h"
#include "drawing/FontSet.h"
#include "display/UDPGauge.h"
#include "document/MainFrameCore.h"
#include "links/UDPSource.h"
#include "links/WorkspaceHooks.h"
#include "model/HitRecord.h"
#include "model/ModelLock.h"
#include "model/Subscriber.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

constexpr int kWindows = 240;
constexpr int kElements = 10;
constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
// Rows still arriving this long after the last send are waited for; no longer.
constexpr int kSettleMs = 500;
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

// 240 windows of the plain kinds (dials, bars, values) in a grid on the tab.
void AddWindows(CSystem& system, CUDPSourceSensorItem& item)
{
    static const qint32 kinds[] = {INPUTWIN_CIRCULAR, INPUTWIN_VERTICAL_BAR, INPUTWIN_HORIZONTAL_BAR, INPUTWIN_VALUE};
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
        item.Subscribe(SUBSCRIBER_INPUT_WINDOW, w->id, i % kElements, w, true);
    }
}

Result RunPanel(bool live, double seconds, int rate)
{
    CMainFrameCore frame;
    CSystem system;
    frame.m_displayTabMgr.AddTab(CDisplayTabMgr::kDefaultTabRequest, QStringLiteral("Main View"), 0xFFFFFF);

    CUDPSourceSensorItem* item = nullptr;
    std::unique_ptr<CUDPSource> source = bench::TextSource(frame, system, QStringLiteral("PANEL"), kElements, &item);
    AddWindows(system, *item);

    CFontSet fonts;
    HitRecord hit;
    CDisplay display;
    const RECT canvas{0, 62, kWidth, 62 + kHeight};
    display.Initialize(&frame, &fonts, &hit, canvas);
    display.Resize(canvas);
    display.RenderBackground();

    QSet<qint64> senderTids;
    if (live) {
        const QSet<qint64> before = bench::ThreadIds();
        system.CreateSenderEvent();
        system.CreateSimulationSender(&frame, nullptr);
        system.StartSimulationSender();
        senderTids = bench::ThreadIds() - before;
    }
    const QSet<qint64> receiverTids = bench::StartReceiver(*source, frame);

    Result r;
    r.sent = qint64(rate * seconds);
    const double receiverCpu0 = bench::CpuOf(receiverTids);
    const double senderCpu0 = bench::CpuOf(senderTids);
    const quint16 port = source->Socket().LocalPort();
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        bench::SendRowsFrom(port, kRow, r.sent, rate);
        sent = true;
    });

    // live: the refresh timer's render on this thread while the rows come
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, [&] {
        display.Render();
        display.Present();
        ++r.frames;
    });
    if (live)
        refresh.start(qMax(1, system.m_nRefreshPeriod));
    QElapsedTimer settle;
    qint64 last = -1;
    const QElapsedTimer wall = [] { QElapsedTimer t; t.start(); return t; }();
    const qint64 deadlineMs = qint64(seconds * 1000) + 30000;
    while (wall.elapsed() < deadlineMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const qint64 n = item->m_nReceivedRows.load();
        if (n != last) {
            last = n;
            settle.start();
        }
        if (sent && (n >= r.sent || (settle.isValid() && settle.elapsed() > kSettleMs)))
            break;
    }
    refresh.stop();
    sender.join();
    r.received = item->m_nReceivedRows.load();
    r.receiverCpu = bench::CpuOf(receiverTids) - receiverCpu0;
    r.senderCpu = bench::CpuOf(senderTids) - senderCpu0;
    source->m_thread.StopThread();
    system.StopSimulationSender();
    return r;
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
    CMainFrameCore frame;
    CSystem system;
    frame.m_displayTabMgr.AddTab(CDisplayTabMgr::kDefaultTabRequest, QStringLiteral("Main View"), 0xFFFFFF);
    CUDPSourceSensorItem* item = nullptr;
    std::unique_ptr<CUDPSource> source = bench::TextSource(frame, system, QStringLiteral("PANEL"), kElements, &item);
    AddWindows(system, *item);
    CFontSet fonts;
    HitRecord hit;
    CDisplay display;
    const RECT canvas{0, 62, kWidth, 62 + kHeight};
    display.Initialize(&frame, &fonts, &hit, canvas);
    display.Resize(canvas);
    display.RenderBackground();
    RenderHooks hooks(display);
    frame.SetHooks(&hooks);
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
    const double seconds = argc > 1 ? QByteArray(argv[1]).toDouble() : 5.0;
    const int rate = argc > 2 ? QByteArray(argv[2]).toInt() : 50000;
    std::printf("%d input windows on one tab bound to one template of %d elements; %d rows/s for %.1f s\n", kWindows,
                kElements, rate, seconds);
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
    const bool met = ratio > 0.0 && ratio <= 1.5;
    std::printf("live / design per row: %.2f (goal <= 1.5: %s)\n", ratio, met ? "met" : "MISSED");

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
