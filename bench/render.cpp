// Canvas rendering on a 1600 x 1000 canvas whose tab shows the panels of 20 data
// sources and 20 command targets (their raw lists open and full): the median time
// of a full render (three layers), of a live refresh frame (objects, overlay and
// present, as the refresh timer does), and of presenting the finished buffer
// alone (compose and copy to the window), each over 200 frames.
//
// Then the same canvas with 200 input windows of mixed kinds (dials, bars, stacks,
// pitch/roll, extended attitude, 3-D orientation, data scroll) fed new values every
// frame as the distribution does: the live frame and its ratio to the present alone.
// Over those, 50 output windows (buttons, pads, switches, sliders) and 50 graphics
// (gradient panels, texts and a 1024 x 768 PNG picture): full render and live frame.
//
// Last, 10 line charts of 4 traces x 10,000 samples, a histogram, a stretch column
// and a stretch bar, fed new values by a receiver thread while the frames are measured: the live frame, its ratio to the present
// alone and the longest wait and hold of a chart's lock on the receiver's side.
//
// `bench_render --write-example <file.bvxl>` saves a project of this kind (fewer
// panels) for trying the canvas by hand.

#include "canvas/Display.h"
#include "canvas/StatusOverlay.h"
#include "charts/Chart.h"
#include "charts/ChartHistogram.h"
#include "charts/ChartStretchColBar.h"
#include "charts/ChartTrace.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/SliderControl.h"
#include "display/UDPGauge.h"
#include "document/MainFrameCore.h"
#include "document/bvxlinkDoc.h"
#include "links/COMTarget.h"
#include "links/UDPSource.h"
#include "links/UDPTarget.h"
#include "model/DisplayTab.h"
#include "model/CircularTextBuffer.h"
#include "model/HitRecord.h"
#include "model/ModelLock.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
constexpr int kFrames = 200;

double MedianMs(const std::function<void()>& step)
{
    using clock = std::chrono::steady_clock;
    std::vector<double> times;
    times.reserve(kFrames);
    for (int i = 0; i < 5; ++i)   // warm caches and glyphs
        step();
    for (int i = 0; i < kFrames; ++i) {
        const auto start = clock::now();
        step();
        times.push_back(std::chrono::duration<double, std::milli>(clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void FillRing(CCircularTextBuffer& ring, int rows, const char* what)
{
    for (int i = 0; i < rows; ++i) {
        const QByteArray row = QByteArray(what) + "," + QByteArray::number(i) + ",12.50,7.25,-3.00,1013.2,88";
        ring.AddRaw(i % 3 == 0 ? 1 : 0, row.constData(), int(row.size()));
    }
}

// Sources in the left column, targets in the right one, 44 px apart from y 32.
void AddPanels(CMainFrameCore& frame, CSystem& system, int sources, int targets, bool register_,
               int targetLeft = kWidth - 370)
{
    for (int i = 0; i < sources; ++i) {
        auto* source = new CUDPSource;
        source->id = 100 + i;
        source->m_strName = QStringLiteral("UDPSource%1").arg(i + 1);
        source->m_nPort = 5000 + i;
        source->m_strIPAddress = QStringLiteral("127.0.0.1");
        source->m_bCommaDelimited = true;
        source->m_pSystem = &system;
        source->m_rcPanel = RECT{0, 32 + 44 * i, 360, 32 + 44 * i + 42};
        source->MovePanel(0, 32 + 44 * i);
        source->SetShowActivity(i % 4 == 0);
        source->AddSensor(0, QStringLiteral("IMU"));
        FillRing(source->m_rawRows, 100, "IMU");
        frame.m_udpManager.m_sources.AddTail(source);
        if (register_)
            frame.m_dataSourceMgr.AddSource(source->id, SOURCE_UDP, source);
    }
    for (int i = 0; i < targets; ++i) {
        CDataTargetBase* target = nullptr;
        const RECT panel{targetLeft, 32 + 44 * i, targetLeft + 360, 32 + 44 * i + 42};
        if (i % 2 == 0) {
            auto* udp = new CUDPTarget;
            udp->m_strName = QStringLiteral("Rig %1").arg(i + 1);
            udp->m_strIPAddress = QStringLiteral("127.0.0.1");
            udp->m_nPort = 6000 + i;
            frame.m_udpManager.m_targets.AddTail(udp);
            target = udp;
        } else {
            auto* com = new CCOMTarget;
            com->m_strName = QStringLiteral("Serial %1").arg(i + 1);
            frame.m_comTargetsMgr.AddTarget(com);
            target = com;
        }
        target->id = 200 + i;
        target->m_rcPanel = panel;
        target->SetShowActivity(i % 4 == 1);
        target->AddCommand(0, QStringLiteral("Go"), QStringLiteral("GO"));
        FillRing(target->m_rawRows, 100, "$CMD");
        if (register_)
            frame.m_dataTargetMgr.AddTarget(target->id, target->Kind(), target);
    }
}

// 200 input windows of mixed kinds in a grid, 20 a row.
void AddInputWindows(CSystem& system)
{
    struct KindRow
    {
        qint32 kind;
        qint32 subKind;
    };
    static const KindRow kinds[] = {{0, 1}, {1, 0}, {2, 0}, {6, 0}, {7, 0}, {7, 1}, {8, 0}, {5, 0}};
    for (int i = 0; i < 200; ++i) {
        const KindRow& row = kinds[i % std::size(kinds)];
        auto* w = new CUDPGauge;
        w->id = i + 1;
        w->m_nKind = row.kind;
        w->m_nSubKind = row.subKind;
        w->m_nFaceStyle = 1;
        const int x = (i % 20) * 80;
        const int y = (i / 20) * 100;
        w->m_rcWindow = RECT{x, y, x + 74, y + 90};
        w->MoveTo(x, y);
        w->m_dMin = 0.0;
        w->m_dMax = 100.0;
        w->m_dRange = 100.0;
        w->CreateOwnedObjects();
        if (row.kind == INPUTWIN_STACK)
            for (int e = 0; e < 4; ++e)
                w->AddStackItem(e);
        system.m_listInputWindows.AddTail(w);
    }
}

// New values for every window, as a distribution pass writes them.
void FeedInputWindows(CSystem& system, int frame)
{
    std::lock_guard lock(CUDPGauge::ValueLock());
    for (CUDPGauge* w : system.m_listInputWindows.Items<CUDPGauge>()) {
        const double v = 50.0 + 50.0 * std::sin(frame * 0.1 + w->id);
        w->m_dValue = v;
        w->m_dRoll = v - 50.0;
        for (CGaugeChannelBinding& b : w->m_Bindings)
            b.m_dValue = v;
        for (CStackItem* item : w->m_StackItems.Items<CStackItem>())
            item->m_dValue = v;
        if (w->m_pScrollBuffer)
            w->m_pScrollBuffer->AddText(QStringLiteral("row %1,%2").arg(frame).arg(v, 0, 'f', 3));
    }
}

// A 1024 x 768 picture with a soft alpha ramp, written as PNG into the folder.
QString WritePicture(const QString& folder)
{
    QImage image(1024, 768, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgba(x & 0xFF, y & 0xFF, (x + y) & 0xFF, 96 + (x * 159) / image.width());
    }
    const QString path = QDir(folder).filePath(QStringLiteral("picture.png"));
    return image.save(path, "PNG") ? path : QString();
}

// 50 output windows (command buttons, buttons, four-way pads, switches, sliders)
// and 50 graphics (gradient panels, texts and one 1024 x 768 PNG picture) over the canvas.
void AddOutputWindowsAndGraphics(CSystem& system, const QString& picture)
{
    static const qint32 kinds[] = {OUTPUTWIN_COMMAND, OUTPUTWIN_BUTTON, OUTPUTWIN_FOURWAY, OUTPUTWIN_SWITCH,
                                   OUTPUTWIN_SLIDER};
    for (int i = 0; i < 50; ++i) {
        auto* w = new COutputWindow;
        w->id = 1000 + i;
        w->m_nKind = kinds[i % std::size(kinds)];
        const int x = (i % 10) * 150;
        const int y = 20 + (i / 10) * 180;
        const int height = w->m_nKind == OUTPUTWIN_FOURWAY ? 140 : w->m_nKind == OUTPUTWIN_SLIDER ? 170 : 60;
        w->m_rect = RECT{x, y, x + (w->m_nKind == OUTPUTWIN_SLIDER ? 40 : 140), y + height};
        if (w->m_nKind == OUTPUTWIN_SLIDER) {
            w->m_pSlider = new CSliderControl;
            w->m_pSlider->Bind(w, QStringLiteral("Level"), w->m_rect, 0.0, 100.0, 10.0);
        }
        system.m_listOutputWindows.AddTail(w);
    }
    for (int i = 0; i < 49; ++i) {
        auto* g = new CGraphic;
        g->id = 2000 + i;
        g->m_nKind = i % 2 == 0 ? GRAPHIC_RECTANGLE : GRAPHIC_TEXT;
        const int x = 40 + (i % 10) * 150;
        const int y = 100 + (i / 10) * 180;
        g->m_rect = RECT{x, y, x + 120, y + 50};
        // automatic and two-colour gradients, vertical and horizontal
        g->m_bAutoGradient = i % 4 == 0;
        g->m_bTwoColourGradient = i % 4 == 2;
        g->m_bGradientVertical = i % 8 < 4;
        g->m_crFill = 0xC08040;
        g->m_crSecond = 0xFFFFFF;
        g->m_strText = QStringLiteral("Label %1").arg(i);
        g->m_nTextSize = 14;
        system.m_graphicMgr.m_graphics.AddTail(g);
    }
    auto* g = new CGraphic;
    g->id = 2049;
    g->m_nKind = GRAPHIC_IMAGE;
    if (!picture.isEmpty() && g->LoadImageFile(picture, QStringLiteral("picture"), QStringLiteral("png")) == 0)
        std::printf("could not read %s\n", qPrintable(picture));
    g->SetBounds(RECT{400, 150, 400 + 1024, 150 + 768});
    system.m_graphicMgr.m_graphics.AddTail(g);
}

// 10 line charts of 4 traces, each trace full with 10,000 samples one millisecond
// apart, ending at `now` (ms); below them a histogram and a stretch bar each way.
void AddCharts(CSystem& system, double now)
{
    for (int c = 0; c < 10; ++c) {
        auto* chart = new CChart;
        chart->id = 3000 + c;
        chart->SetKind(CHART_LINE);
        const int x = 20 + (c % 5) * 310;
        const int y = 200 + (c / 5) * 420;
        // the chart keeps a view pointer it never follows; rendering asks only that it has one
        static char view;
        chart->Create(reinterpret_cast<CbvxlinkView*>(&view), &system, RECT{x, y, x + 300, y + 220});
        chart->SetRange(-1.5, 1.5, 0.5, 0.1);
        chart->Rescale();
        for (int t = 0; t < 4; ++t) {
            ChartTraceSpec spec;
            spec.sourceId = 1;
            spec.sensorId = 1;
            spec.externalId = 1;
            spec.element = t;
            spec.name = QStringLiteral("trace%1").arg(t);
            spec.capacity = 10000;
            spec.colour = vx::Rgb(60 * t, 200 - 40 * t, 90);
            ChartTrace* trace = chart->AddTrace(spec);
            for (int i = 0; i < 10000; ++i)
                trace->Push(std::sin((i + 250 * t) * 0.01), now - (10000 - i));
        }
        system.m_listCharts.AddTail(chart);
    }
    // below them a histogram of 20 bins, a stretch column and a stretch bar
    static char view;
    auto* histogram = new CChart;
    histogram->id = 3100;
    histogram->SetKind(CHART_HISTOGRAM);
    histogram->CreateHistogram(20, -1.0, 1.0);
    histogram->Create(reinterpret_cast<CbvxlinkView*>(&view), &system, RECT{20, 850, 400, 990});
    system.m_listCharts.AddTail(histogram);
    for (int b = 0; b < 2; ++b) {
        const bool horizontal = b == 1;
        const RECT rc = horizontal ? RECT{520, 880, 820, 960} : RECT{420, 850, 500, 990};
        auto* bar = new CChart;
        bar->id = 3101 + b;
        bar->SetKind(CHART_STRETCHCOLBAR);
        bar->m_crPlotBackground = 0xD2D2D2;
        bar->CreateStretchColBar(horizontal, rc, -1.0, 1.0, 0.2);
        bar->Create(reinterpret_cast<CbvxlinkView*>(&view), &system, rc);
        bar->m_nDecimals = 1;
        bar->SetRange(-1.0, 1.0, 0.2, 0.1);
        system.m_listCharts.AddTail(bar);
    }
}

// A receiver thread pushing one sample into every trace of every chart each
// millisecond, as a source's distribution does: it takes each chart's lock as
// AddValue does and records the longest wait for it and the longest hold.
class ChartFeeder
{
public:
    explicit ChartFeeder(CSystem& system, std::function<double()> clockMs)
        : m_system(system), m_clock(std::move(clockMs)), m_thread([this] { Run(); })
    {
    }
    ~ChartFeeder() { Stop(); }
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    double LongestWaitMs() const { return m_longestWaitNs.load() / 1e6; }
    double LongestHoldMs() const { return m_longestHoldNs.load() / 1e6; }
    // After Stop: the wait and hold that 99 % of the lockings stayed within.
    double WaitP99Ms() const { return Percentile(m_waits, 0.99); }
    double HoldP99Ms() const { return Percentile(m_holds, 0.99); }
    qint64 Rows() const { return m_rows.load(); }

private:
    void Run()
    {
        using clock = std::chrono::steady_clock;
        std::vector<CChart*> charts;
        {
            vx::ModelLocker lock(vx::ModelLock());
            for (CChart* chart : m_system.m_listCharts.Items<CChart>())
                charts.push_back(chart);
        }
        qint64 n = 0;
        while (!m_stop) {
            const double now = m_clock();
            for (CChart* chart : charts) {
                const auto asked = clock::now();
                std::unique_lock lock(chart->TraceLock());
                const auto got = clock::now();
                int t = 0;
                for (ChartTrace* trace : chart->m_dataTraces.Items<ChartTrace>())
                    trace->Push(std::sin((n + 250 * t++) * 0.01), now);
                const auto done = clock::now();
                lock.unlock();
                // the helper kinds take their value as the distribution does, under the model lock
                if (auto* bar = chart->HelperAs<CChartStretchColBar>())
                    bar->m_dValue = std::sin(n * 0.01);
                if (auto* histogram = chart->HelperAs<CChartHistogram>()) {
                    vx::ModelLocker model(vx::ModelLock());
                    histogram->AddValue(std::sin(n * 0.01));
                }
                Longest(m_longestWaitNs, std::chrono::nanoseconds(got - asked).count());
                Longest(m_longestHoldNs, std::chrono::nanoseconds(done - got).count());
                m_waits.push_back(std::chrono::nanoseconds(got - asked).count());
                m_holds.push_back(std::chrono::nanoseconds(done - got).count());
            }
            ++n;
            m_rows = n;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    static double Percentile(std::vector<qint64> values, double share)
    {
        if (values.empty())
            return 0.0;
        std::sort(values.begin(), values.end());
        return values[std::min(values.size() - 1, size_t(double(values.size()) * share))] / 1e6;
    }
    static void Longest(std::atomic<qint64>& longest, qint64 value)
    {
        qint64 seen = longest.load();
        while (value > seen && !longest.compare_exchange_weak(seen, value)) {
        }
    }

    CSystem& m_system;
    std::function<double()> m_clock;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_longestWaitNs{0};
    std::atomic<qint64> m_longestHoldNs{0};
    std::atomic<qint64> m_rows{0};
    std::vector<qint64> m_waits;   // the receiver's own, read after Stop
    std::vector<qint64> m_holds;
    std::thread m_thread;
};

int WriteExample(const char* path)
{
    CMainFrameCore frame;
    CbvxlinkDoc doc(frame);
    CSystem& system = doc.System();
    system.m_strName = QStringLiteral("Panels");
    frame.m_displayTabMgr.AddTab(CDisplayTabMgr::kDefaultTabRequest, QStringLiteral("Main View"), 0xFFFFFF);
    frame.m_displayTabMgr.AddTab(0, QStringLiteral("Engine"), 0xF4F0E8);
    AddPanels(frame, system, 3, 2, false, 700);   // inside a window of the default size
    for (CUDPSource* source : frame.m_udpManager.m_sources.Items<CUDPSource>())
        source->m_nPort = 0;   // any free port when opened
    const bool saved = doc.OnSaveDocument(QString::fromLocal8Bit(path));
    std::printf("%s %s\n", saved ? "wrote" : "could not write", path);
    return saved ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--write-example")
        return WriteExample(argv[2]);

    CMainFrameCore frame;
    CSystem system;
    frame.m_pSystem = &system;
    frame.m_displayTabMgr.AddTab(CDisplayTabMgr::kDefaultTabRequest, QStringLiteral("Main View"), 0xFFFFFF);
    AddPanels(frame, system, 20, 20, true);

    CFontSet fonts;
    HitRecord hit;
    CDisplay display;
    const RECT canvas{0, 62, kWidth, 62 + kHeight};
    display.Initialize(&frame, &fonts, &hit, canvas);
    display.Resize(canvas);
    CStatusOverlay overlay;
    overlay.Initialize(&frame, &fonts, RECT{0, 0, kWidth, 60});
    // what paintEvent copies into: the window's backing store
    QImage window(kWidth, kHeight + 62, QImage::Format_RGB32);
    const auto show = [&] {
        QPainter painter(&window);
        painter.drawImage(QPoint(0, 0), overlay.Buffer());
        painter.drawImage(QPoint(0, 62), display.PresentBuffer());
    };

    const double full = MedianMs([&] {
        display.RenderBackground();
        display.Render();
        overlay.Render();
        display.Present();
        show();
    });
    const double live = MedianMs([&] {
        display.Render();
        overlay.Render();
        display.Present();
        show();
    });
    const double present = MedianMs([&] {
        display.Present();
        show();
    });
    std::printf("canvas %dx%d, %d source and %d target panels, median of %d frames\n", kWidth, kHeight,
                frame.m_dataSourceMgr.GetCount(), frame.m_dataTargetMgr.GetCount(), kFrames);
    std::printf("full render (three layers):  %8.3f ms\n", full);
    std::printf("live refresh frame:          %8.3f ms\n", live);
    std::printf("present alone:               %8.3f ms\n", present);
    std::printf("live frame / present alone:  %8.2f\n", present > 0 ? live / present : 0.0);

    // the same canvas without panels, with 200 input windows fed every frame
    frame.m_dataSourceMgr.DeleteAll();
    frame.m_dataTargetMgr.DeleteAll();
    AddInputWindows(system);
    display.RenderBackground();
    int fed = 0;
    const double windows = MedianMs([&] {
        FeedInputWindows(system, ++fed);
        display.Render();
        overlay.Render();
        display.Present();
        show();
    });
    const double windowsPresent = MedianMs([&] {
        display.Present();
        show();
    });
    std::printf("%d input windows of mixed kinds, fed every frame\n", system.m_listInputWindows.GetCount());
    std::printf("live refresh frame:          %8.3f ms\n", windows);
    std::printf("present alone:               %8.3f ms\n", windowsPresent);
    std::printf("live frame / present alone:  %8.2f\n", windowsPresent > 0 ? windows / windowsPresent : 0.0);

    // and 50 output windows and 50 graphics on top of them
    QTemporaryDir folder;
    AddOutputWindowsAndGraphics(system, WritePicture(folder.path()));
    const double elementsFull = MedianMs([&] {
        FeedInputWindows(system, ++fed);
        display.RenderBackground();
        display.Render();
        overlay.Render();
        display.Present();
        show();
    });
    const double elementsLive = MedianMs([&] {
        FeedInputWindows(system, ++fed);
        display.Render();
        overlay.Render();
        display.Present();
        show();
    });
    std::printf("with %d output windows and %d graphics added\n", system.m_listOutputWindows.GetCount(),
                system.m_graphicMgr.GetCount());
    std::printf("full render (three layers):  %8.3f ms\n", elementsFull);
    std::printf("live refresh frame:          %8.3f ms\n", elementsLive);
    std::printf("live frame / present alone:  %8.2f\n", windowsPresent > 0 ? elementsLive / windowsPresent : 0.0);

    // 10 line charts of 4 x 10,000 samples alone on the canvas, fed by a receiver thread
    system.DeleteAllComponents();
    const auto started = std::chrono::steady_clock::now();
    const auto clockMs = [started] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count() + 10000.0;
    };
    system.m_dElapsed = clockMs();
    AddCharts(system, system.m_dElapsed);
    display.RenderBackground();
    ChartFeeder feeder(system, clockMs);
    const double charts = MedianMs([&] {
        system.m_dElapsed = clockMs();
        display.Render();
        overlay.Render();
        display.Present();
        show();
    });
    feeder.Stop();
    const double chartsPresent = MedianMs([&] {
        display.Present();
        show();
    });
    std::printf("%d charts (10 line charts of 4 traces x 10,000 samples, a histogram, a stretch column and a "
                "stretch bar), fed by a receiver thread (%lld rows)\n",
                system.m_listCharts.GetCount(), qint64(feeder.Rows()));
    std::printf("live refresh frame:          %8.3f ms\n", charts);
    std::printf("present alone:               %8.3f ms\n", chartsPresent);
    std::printf("live frame / present alone:  %8.2f\n", chartsPresent > 0 ? charts / chartsPresent : 0.0);
    std::printf("receiver's wait for a chart lock:  longest %8.3f ms, 99 %% within %6.3f ms\n",
                feeder.LongestWaitMs(), feeder.WaitP99Ms());
    std::printf("receiver's hold of a chart lock:   longest %8.3f ms, 99 %% within %6.3f ms\n",
                feeder.LongestHoldMs(), feeder.HoldP99Ms());
    return 0;
}
