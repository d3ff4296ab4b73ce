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
//
// `bench_heavy_panel --program [seconds] [rate]` and `--program --soak [minutes] [rate]`
// measure the same tab in the real program: the application object starts with a new
// project, the tab is made in its main window through the program's own operations (the
// source, its template, the component factory's windows and buttons, the target), saved
// and opened again as a user would, and the rows reach the source the program runs, in
// design mode and after "Run" (the view's own refresh timer renders the live frames).

#include "BenchSupport.h"

#include "app/bvxlinkApp.h"
#include "document/ComponentFactory.h"
#include "document/LiveRunControl.h"
#include "document/bvxlinkDoc.h"
#include "model/OutputTemplate.h"
#include "workspace/MainFrame.h"
#include "workspace/bvxlinkView.h"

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

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <functional>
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
    double uiCpu = -1.0;        // the user-interface thread, when measured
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

// What a run feeds: the source's port, its template's count of matched rows and the
// receiver thread's own processor time so far (seconds).
struct Feed
{
    quint16 port = 0;
    const std::atomic<qint32>* rows = nullptr;
    std::function<double()> receiverCpu;
    std::function<double()> senderCpu = [] { return 0.0; };
    // the user-interface thread's, reported when given
    std::function<double()> uiCpu;
};

// rate * seconds rows sent to the feed while this thread's event loop runs; done when
// all have arrived, or none came for kSettleMs after the last was sent.
Result FeedRows(const Feed& feed, double seconds, int rate)
{
    Result r;
    r.sent = qint64(rate * seconds);
    const qint64 rows0 = feed.rows->load();
    const double receiverCpu0 = feed.receiverCpu();
    const double senderCpu0 = feed.senderCpu();
    const double uiCpu0 = feed.uiCpu ? feed.uiCpu() : 0.0;
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        bench::SendRowsFrom(feed.port, kRow, r.sent, rate);
        sent = true;
    });
    QElapsedTimer settle;
    qint64 last = -1;
    const QElapsedTimer wall = [] { QElapsedTimer t; t.start(); return t; }();
    const qint64 deadlineMs = qint64(seconds * 1000) + 30000;
    while (wall.elapsed() < deadlineMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const qint64 n = feed.rows->load() - rows0;
        if (n != last) {
            last = n;
            settle.start();
        }
        if (sent && (n >= r.sent || (settle.isValid() && settle.elapsed() > kSettleMs)))
            break;
    }
    sender.join();
    r.received = feed.rows->load() - rows0;
    r.receiverCpu = feed.receiverCpu() - receiverCpu0;
    r.senderCpu = feed.senderCpu() - senderCpu0;
    if (feed.uiCpu)
        r.uiCpu = feed.uiCpu() - uiCpu0;
    return r;
}

Result RunPanel(bool live, double seconds, int rate)
{
    Panel panel;
    QSet<qint64> senderTids;
    if (live)
        senderTids = StartLive(panel);
    const QSet<qint64> receiverTids = bench::StartReceiver(*panel.source, panel.frame);

    // live: the refresh timer's live frame on this thread while the rows come
    int frames = 0;
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, [&] {
        panel.display.RenderLive();
        ++frames;
    });
    if (live)
        refresh.start(qMax(1, panel.system.m_nRefreshPeriod));
    Feed feed;
    feed.port = panel.source->Socket().LocalPort();
    feed.rows = &panel.item->m_nReceivedRows;
    feed.receiverCpu = [&] { return bench::CpuOf(receiverTids); };
    feed.senderCpu = [&] { return bench::CpuOf(senderTids); };
    Result r = FeedRows(feed, seconds, rate);
    refresh.stop();
    r.frames = frames;
    return r;
}

// Resident kB of each mapping of this process, by its start address and name.
QMap<QString, qint64> ResidentByMapping()
{
    QMap<QString, qint64> out;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return out;
    QString mapping;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields[0].contains('-') && !fields[0].endsWith(':'))
            // by where it starts: the heap's end moves as it grows
            mapping = QString::fromLatin1(fields[0].split('-').value(0) + ' '
                                          + (fields.size() >= 6 ? fields[5] : QByteArray("[anon]")));
        else if (fields.size() >= 2 && fields[0] == "Rss:")
            out[mapping] = fields[1].toLongLong();
    }
    return out;
}

// The mappings whose resident part grew since `before`, one line each.
void PrintGrowth(const QMap<QString, qint64>& before, const QMap<QString, qint64>& now)
{
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const qint64 grew = it.value() - before.value(it.key(), 0);
        if (grew > 0)
            std::printf("             grew %+6lld kB: %s\n", static_cast<long long>(grew), qPrintable(it.key()));
    }
}

// The feed live for the given minutes at the rate; every 30 s the rows so far, the
// receiver's CPU per row in those 30 s, the resident memory and the heap in use.
// Exit code 0 when the memory of the second half grew by less than 1 MB.
int SoakRows(const Feed& feed, double minutes, int rate)
{
    const auto mb = [](qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); };
    const qint64 total = qint64(double(rate) * minutes * 60.0);
    const qint64 rows0 = feed.rows->load();
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        bench::SendRowsFrom(feed.port, kRow, total, rate);
        sent = true;
    });

    QElapsedTimer wall;
    wall.start();
    qint64 nextReport = 0;
    qint64 lastRows = 0;
    double lastCpu = feed.receiverCpu();
    std::vector<qint64> rss;
    QMap<QString, qint64> mappings = ResidentByMapping();
    const auto report = [&] {
        const qint64 rows = feed.rows->load() - rows0;
        const double cpu = feed.receiverCpu();
        const double us = rows > lastRows ? 1e6 * (cpu - lastCpu) / double(rows - lastRows) : 0.0;
        const qint64 resident = bench::ResidentBytes();
        rss.push_back(resident);
        std::printf("  %5.1f min  rows %10lld  %5.2f us/row  resident %7.2f MB  heap in use %7.2f MB\n",
                    double(wall.elapsed()) / 60000.0, static_cast<long long>(rows), us, mb(resident),
                    mb(bench::HeapInUseBytes()));
        // where it went when it grew: a step after the first report is what a soak looks for
        const QMap<QString, qint64> now = ResidentByMapping();
        if (rss.size() > 1 && rss.back() > rss[rss.size() - 2])
            PrintGrowth(mappings, now);
        mappings = now;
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
    sender.join();
    report();
    const qint64 lost = total - (feed.rows->load() - rows0);
    const qint64 middle = rss.size() > 2 ? rss[rss.size() / 2] : rss.front();
    const qint64 growth = rss.back() - middle;
    std::printf("rows lost %lld of %lld; resident memory %.2f MB at the middle, %.2f MB at the end (%+.2f MB)\n",
                static_cast<long long>(lost), static_cast<long long>(total), mb(middle), mb(rss.back()), mb(growth));
    const bool flat = growth < 1024 * 1024;
    std::printf("soak goal (flat over the second half, within 1 MB): %s\n", flat ? "met" : "MISSED");
    return flat ? 0 : 1;
}

int RunSoak(double minutes, int rate)
{
    std::printf("soak: %d input windows, %d command buttons, live, %d rows/s for %.1f min\n", kWindows, kButtons, rate,
                minutes);
    std::fflush(stdout);
    Panel panel;
    StartLive(panel);
    const QSet<qint64> receiverTids = bench::StartReceiver(*panel.source, panel.frame);
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, [&] { panel.display.RenderLive(); });
    refresh.start(qMax(1, panel.system.m_nRefreshPeriod));
    Feed feed;
    feed.port = panel.source->Socket().LocalPort();
    feed.rows = &panel.item->m_nReceivedRows;
    feed.receiverCpu = [&] { return bench::CpuOf(receiverTids); };
    return SoakRows(feed, minutes, rate);
}

// The design and live runs' lines and the goals; true when they hold.
bool ReportRuns(const Result& design, const Result& live)
{
    const auto line = [](const char* name, const Result& r) {
        std::printf("  %-7s rows lost %7lld of %lld; receiver CPU %.3f s = %6.2f us/row", name,
                    static_cast<long long>(r.sent - r.received), static_cast<long long>(r.sent), r.receiverCpu,
                    r.UsPerRow());
        if (r.frames > 0)
            std::printf("; %d frames rendered, simulation sender CPU %.3f s", r.frames, r.senderCpu);
        if (r.uiCpu >= 0.0)
            std::printf("; user-interface thread CPU %.3f s", r.uiCpu);
        std::printf("\n");
    };
    line("design:", design);
    line("live:", live);
    const double ratio = design.UsPerRow() > 0 ? live.UsPerRow() / design.UsPerRow() : 0.0;
    const bool perRow = design.UsPerRow() > 0.0 && design.UsPerRow() <= kGoalUsPerRow && live.UsPerRow() > 0.0
                        && live.UsPerRow() <= kGoalUsPerRow;
    std::printf("per row: goal <= %.1f us in both modes: %s; live / design %.2f (goal <= 1.5: %s)\n", kGoalUsPerRow,
                perRow ? "met" : "MISSED", ratio, ratio > 0.0 && ratio <= 1.5 ? "met" : "MISSED");
    std::fflush(stdout);
    return perRow && ratio <= 1.5;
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

// ---- The same tab in the real program ------------------------------------------

// Waits on the event loop, the program's work going on meanwhile.
void RunFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

const COutputTemplate* CatalogueEntry(CSystem& system, const char* name)
{
    for (COutputTemplate* entry : system.m_listOutputTemplates.Items<COutputTemplate>())
        if (entry->m_strName == QLatin1String(name))
            return entry;
    std::fprintf(stderr, "no catalogue entry \"%s\"\n", name);
    return nullptr;
}

// The tab made through the program's own operations, as the user would with the
// wizards, the palette and the properties dialogs: a UDP source with one template of
// kElements elements, 240 windows from the palette in the bench's grid and mix, each
// bound to one element (a stacked window holds a row for every element), a UDP target
// with one command and 50 command buttons sending it. False when a step failed.
bool BuildProgramTab(CMainFrame& frame, CSystem& system)
{
    CMainFrameCore& core = frame.Core();
    UdpSourceSettings udp;
    udp.name = QStringLiteral("panel");
    CDataSourceVL* entry = core.AddUDPSource(udp);
    SensorSettings sensor;
    sensor.name = QStringLiteral("Panel");
    sensor.idText = QStringLiteral("PANEL");
    for (int i = 0; i < kElements; ++i)
        sensor.elementNames << QStringLiteral("v%1").arg(i);
    CUDPSourceSensorItem* item = entry ? core.AddSensorToSource(entry, sensor) : nullptr;
    if (!item)
        return false;
    const qint32 sourceId = entry->Source()->id;

    system.BuildComponentCatalogue();
    CComponentFactory factory(core, system, frame.View());
    factory.m_log = [](const QString&) {};
    static const char* const kinds[] = {"Simple Gauge", "Vertical Chart", "Data Scroll",
                                        "Horizontal Chart", "Snap Values", "Stacked Values"};
    for (int i = 0; i < kWindows; ++i) {
        const COutputTemplate* kind = CatalogueEntry(system, kinds[i % std::size(kinds)]);
        auto* w = kind ? dynamic_cast<CUDPGauge*>(factory.AddComponent(40 + (i % 20) * 80, 40 + (i / 20) * 82, *kind))
                       : nullptr;
        if (!w)
            return false;
        vx::ModelLocker lock(vx::ModelLock());
        w->m_nSourceId = sourceId;
        w->m_nSensorItemId = item->id;
        w->m_nSensorExtId = item->m_nExternalId;
        w->m_nElement = i % kElements;
        if (w->m_nKind == INPUTWIN_STACK) {
            w->m_pSensorItem = item;
            w->m_StackItems.DeleteAll();
            for (int e = 0; e < kElements; ++e)
                w->AddStackItem(e);
        }
    }

    UdpTargetSettings rig;
    rig.name = QStringLiteral("Rig");
    rig.port = 9;
    CDataTargetVL* targetEntry = core.AddUDPTarget(rig);
    CDataTargetBase* target = targetEntry ? targetEntry->Target() : nullptr;
    CUDPTargetCommand* command = target ? target->AddCommand(1, QStringLiteral("Go"), QStringLiteral("GO")) : nullptr;
    const COutputTemplate* button = CatalogueEntry(system, "Command Button");
    if (!command || !button)
        return false;
    for (int i = 0; i < kButtons; ++i) {
        auto* w = dynamic_cast<COutputWindow*>(factory.AddComponent(1665 + (i % 2) * 150, 54 + (i / 2) * 40, *button));
        if (!w)
            return false;
        w->m_nTargetId = target->id;
        w->m_nCommandId = command->id;
        w->m_nSendMode = 1;
    }
    return true;
}

// The program with the heavy tab open: made, saved and opened again.
struct ProgramPanel
{
    QTemporaryDir folder;
    CbvxlinkApp app;
    CUDPSource* source = nullptr;
    CUDPSourceSensorItem* item = nullptr;
    qint64 receiverTid = 0;

    bool Open()
    {
        if (!folder.isValid() || !app.InitInstance({}))
            return false;
        CMainFrame* frame = app.MainFrame();
        frame->resize(1920, 1080);
        RunFor(500);
        if (!BuildProgramTab(*frame, app.Document()->System()))
            return false;
        const QString path = folder.filePath(QStringLiteral("heavy.bvxl"));
        if (!app.Document()->OnSaveDocument(path) || !app.OpenDocumentFile(path))
            return false;
        RunFor(1000);
        source = frame->Core().m_udpManager.m_sources.FirstAs<CUDPSource>();
        item = source ? source->GetFirstSensorNode() : nullptr;
        if (!item || item->GetSubscriberCount() != kWindows)
            return false;
        receiverTid = FindReceiver();
        // for a profiler's report of that thread alone
        std::fprintf(stderr, "receiver thread %lld\n", static_cast<long long>(receiverTid));
        return receiverTid > 0;
    }

    // The program's threads do not say which is the receiver: it is the one that works
    // while a burst of rows comes in.
    qint64 FindReceiver()
    {
        QHash<qint64, double> before;
        for (qint64 tid : bench::ThreadIds())
            before.insert(tid, bench::ThreadCpuSeconds(tid));
        Feed probe;
        probe.port = Port();
        probe.rows = &item->m_nReceivedRows;
        probe.receiverCpu = [] { return 0.0; };
        FeedRows(probe, 0.5, 20000);
        qint64 busiest = 0;
        double most = 0.0;
        for (qint64 tid : bench::ThreadIds()) {
            const double used = bench::ThreadCpuSeconds(tid) - before.value(tid, 0.0);
            if (tid != getpid() && used > most) {
                most = used;
                busiest = tid;
            }
        }
        return busiest;
    }

    quint16 Port() const { return source->Socket().LocalPort(); }

    Feed ToFeed() const
    {
        Feed feed;
        feed.port = Port();
        feed.rows = &item->m_nReceivedRows;
        feed.receiverCpu = [tid = receiverTid] { return bench::ThreadCpuSeconds(tid); };
        feed.uiCpu = [] { return bench::ThreadCpuSeconds(getpid()); };
        return feed;
    }

    // "Run" as on the "Home" ribbon tab; true when the system is live after it.
    bool ToggleLive(bool live)
    {
        CMainFrame* frame = app.MainFrame();
        if (frame->View()->IsLive() != live)
            frame->Commands().Execute(CLiveRunControl::ID_BUTTON_STARTSIM);
        RunFor(1000);
        return frame->View()->IsLive() == live;
    }

    ~ProgramPanel()
    {
        if (app.MainFrame() && app.MainFrame()->View()->IsLive())
            ToggleLive(false);
        app.ExitInstance();
    }
};

int RunProgram(bool soak, double length, int rate)
{
    ProgramPanel panel;
    if (!panel.Open()) {
        std::fprintf(stderr, "the heavy tab could not be made in the program\n");
        return 2;
    }
    if (soak) {
        std::printf("soak in the program: %d input windows, %d command buttons, live, %d rows/s for %.1f min\n",
                    kWindows, kButtons, rate, length);
        std::fflush(stdout);
        if (!panel.ToggleLive(true)) {
            std::fprintf(stderr, "not live after \"Run\"\n");
            return 2;
        }
        return SoakRows(panel.ToFeed(), length, rate);
    }
    std::printf("the program: %d input windows and %d command buttons on one tab, made in its main window; %d rows/s "
                "for %.1f s\n",
                kWindows, kButtons, rate, length);
    const Result design = FeedRows(panel.ToFeed(), length, rate);
    if (!panel.ToggleLive(true)) {
        std::fprintf(stderr, "not live after \"Run\"\n");
        return 2;
    }
    const Result live = FeedRows(panel.ToFeed(), length, rate);
    return ReportRuns(design, live) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QByteArrayList args;
    for (int i = 1; i < argc; ++i)
        args << QByteArray(argv[i]);
    const bool program = !args.isEmpty() && args.first() == "--program";
    if (program)
        args.removeFirst();
    const bool soak = !args.isEmpty() && args.first() == "--soak";
    if (soak)
        args.removeFirst();
    const double length = args.size() > 0 ? args[0].toDouble() : 0.0;
    const int rate = args.size() > 1 ? args[1].toInt() : 0;
    const double minutes = length > 0.0 ? length : 10.0;
    const int soakRate = rate > 0 ? rate : 20000;

    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (program) {
        // settings and the update check of a test run, not the user's
        QStandardPaths::setTestModeEnabled(true);
        QApplication app(argc, argv);
        return soak ? RunProgram(true, minutes, soakRate) : RunProgram(false, length > 0.0 ? length : 5.0,
                                                                         rate > 0 ? rate : 50000);
    }
    QGuiApplication app(argc, argv);
    if (soak)
        return RunSoak(minutes, soakRate);
    const double seconds = args.size() > 0 ? length : 5.0;
    const int runRate = args.size() > 1 ? rate : 50000;
    std::printf("%d input windows (plain, data scroll, stacked values) and %d command buttons on one tab, the windows "
                "bound to one template of %d elements; %d rows/s for %.1f s\n",
                kWindows, kButtons, kElements, runRate, seconds);
    const Result design = RunPanel(false, seconds, runRate);
    const Result live = RunPanel(true, seconds, runRate);
    const bool met = ReportRuns(design, live);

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
