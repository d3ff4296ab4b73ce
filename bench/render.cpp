// Canvas rendering on a 1600 x 1000 canvas, medians of the rendering thread's own
// CPU time (not wall time) over 200 frames. First a tab showing the panels of 20
// data sources and 20 command targets (their raw lists open and full): one-pass
// render, live frame, present alone.
//
// Then the scene of the live-frame goals, all on one tab: 200 input windows of mixed
// kinds (dials, bars, stacks, pitch/roll, extended attitude, 3-D orientation, data
// scroll), 50 output windows (buttons, pads, switches, sliders), 50 graphics
// (gradient panels, texts and a 1024 x 768 PNG picture) and 10 line charts of 4
// traces x 1,000 samples. In the same run: a naive redraw of the same primitives
// (recorded once from the one-pass render, then replayed each frame with plain
// QPainter calls onto a fresh image: no caches, antialiasing as recorded); the whole
// scene as a live frame draws it from the cached pictures; the one-pass render; the
// frame that makes every picture anew; a live frame in which a quarter of the
// elements got new values; one with no new values.
//
// Then 10 line charts of 4 traces x 10,000 samples, a histogram, a stretch column
// and a stretch bar, fed new values by a receiver thread while the frames are measured: the live frame, its ratio to the present
// alone and the longest wait and hold of a chart's lock on the receiver's side.
//
// Last, a thermal view alone on the canvas, sent 30 frames a second (a moving
// pattern) by a receiver thread as a camera's datagrams arrive: the live frame.
//
// `bench_render --write-example <file.bvxl>` saves a project of this kind (fewer
// panels) for trying the canvas by hand. `bench_render --profile <frame> [count]`
// repeats only one frame of the scene (3000 times unless given), for a profiler, and
// prints its median: `quarter` (a quarter of the elements new), `scroll` (the same
// while the clock runs), `quarter-shown` and `scroll-shown` (with the view's paint, as
// their rows measure them), `whole`, `pictures` (every picture made anew), `design` (a
// design-time frame after a command) or `once` (the one pass without pictures).
// `bench_render --profile compare` runs 40 frames of a quarter new while the clock
// runs and counts, after each, the pixels where the live canvas differs from a
// one-pass render of the same state on a second canvas beyond the tests' tolerance.
//
// Design-time frames, printing and pictures (CDisplay::Render) draw from the cached
// pictures, made anew only for what an edit changed: rows for a frame after a command
// that changed nothing drawn, after a tenth of the elements were selected anew, and for
// a first frame (every picture made). The one pass without pictures
// (CDisplay::RenderOnePass) is what the pictures must add up to.

#include "canvas/Display.h"
#include "canvas/StatusOverlay.h"
#include "charts/Chart.h"
#include "charts/ChartHistogram.h"
#include "charts/ChartStretchColBar.h"
#include "charts/ChartTrace.h"
#include "visuals/ChartCustomGauge.h"
#include "display/GaugeCanvas.h"
#include "display/Graphic.h"
#include "drawing/ImageLists.h"
#include "drawing/TGraphics.h"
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
#include "visuals/ThermalView.h"

#include <QDir>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPaintDevice>
#include <QTextItem>
#include <QTemporaryDir>
#include <QPainter>
#include <QScopeGuard>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <time.h>
#include <variant>
#include <vector>

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
constexpr int kFrames = 200;

// The calling thread's CPU time in milliseconds.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double MedianMs(const std::function<void()>& step, int frames = kFrames)
{
    std::vector<double> times;
    times.reserve(size_t(frames));
    for (int i = 0; i < 5; ++i)   // warm caches and glyphs
        step();
    for (int i = 0; i < frames; ++i) {
        const double start = ThreadCpuMs();
        step();
        times.push_back(ThreadCpuMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A paint device that records what is painted on it as plain primitives (fills,
// lines, paths, polygons, images, text runs) with the pen, brush, transform, clip
// and hints they were painted with, so that they can be painted again with plain
// QPainter calls: the naive redraw.
class PrimitiveRecorder : public QPaintDevice
{
public:
    struct State
    {
        QPen pen;
        QBrush brush;
        QTransform transform;
        QPainter::RenderHints hints;
        QFont font;
        bool clipped = false;
        QRectF clip;   // device coordinates
        QPointF brushOrigin;
    };
    struct Rects { std::vector<QRectF> rects; };
    struct Lines { std::vector<QLineF> lines; };
    struct Path { QPainterPath path; };
    struct Polygon { QPolygonF points; QPaintEngine::PolygonDrawMode mode; };
    struct Image { QRectF target; QImage image; QRectF source; };
    struct Text { QPointF at; QString text; QFont font; };
    using Shape = std::variant<Rects, Lines, Path, Polygon, Image, Text>;
    struct Op { State state; Shape shape; };

    PrimitiveRecorder(int width, int height) : m_width(width), m_height(height), m_engine(this) {}
    QPaintEngine* paintEngine() const override { return const_cast<Engine*>(&m_engine); }
    const std::vector<Op>& Ops() const { return m_ops; }

    // Paints every recorded primitive onto the painter.
    void Replay(QPainter& p) const
    {
        for (const Op& op : m_ops) {
            const State& st = op.state;
            p.setRenderHints(st.hints, true);
            p.setRenderHints(~st.hints, false);
            p.setTransform(st.transform);
            p.setPen(st.pen);
            p.setBrush(st.brush);
            p.setBrushOrigin(st.brushOrigin);
            if (st.clipped) {
                p.save();
                p.resetTransform();
                p.setClipRect(st.clip);
                p.setTransform(st.transform);
            }
            if (const auto* r = std::get_if<Rects>(&op.shape))
                p.drawRects(r->rects.data(), int(r->rects.size()));
            else if (const auto* l = std::get_if<Lines>(&op.shape))
                p.drawLines(l->lines.data(), int(l->lines.size()));
            else if (const auto* path = std::get_if<Path>(&op.shape))
                p.drawPath(path->path);
            else if (const auto* poly = std::get_if<Polygon>(&op.shape)) {
                if (poly->mode == QPaintEngine::PolylineMode)
                    p.drawPolyline(poly->points);
                else
                    p.drawPolygon(poly->points,
                                  poly->mode == QPaintEngine::WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
            } else if (const auto* image = std::get_if<Image>(&op.shape))
                p.drawImage(image->target, image->image, image->source);
            else if (const auto* text = std::get_if<Text>(&op.shape)) {
                p.setFont(text->font);
                p.drawText(text->at, text->text);
            }
            if (st.clipped)
                p.restore();
        }
    }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_width;
        case PdmHeight: return m_height;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        case PdmWidthMM: return m_width * 254 / 960;
        case PdmHeightMM: return m_height * 254 / 960;
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(PrimitiveRecorder* owner) : QPaintEngine(AllFeatures), m_owner(owner) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        Type type() const override { return User; }
        void updateState(const QPaintEngineState& s) override
        {
            const DirtyFlags d = s.state();
            if (d & DirtyPen)
                m_state.pen = s.pen();
            if (d & DirtyBrush)
                m_state.brush = s.brush();
            if (d & DirtyBrushOrigin)
                m_state.brushOrigin = s.brushOrigin();
            if (d & DirtyTransform)
                m_state.transform = s.transform();
            if (d & DirtyHints)
                m_state.hints = s.renderHints();
            if (d & DirtyFont)
                m_state.font = s.font();
            if (d & DirtyClipEnabled)
                m_state.clipped = s.isClipEnabled();
            if (d & DirtyClipRegion) {
                m_state.clipped = s.clipOperation() != Qt::NoClip;
                m_state.clip = s.clipRegion().boundingRect();
            }
            if (d & DirtyClipPath) {
                m_state.clipped = s.clipOperation() != Qt::NoClip;
                m_state.clip = s.clipPath().boundingRect();
            }
        }
        void drawRects(const QRectF* rects, int n) override { Add(Rects{{rects, rects + n}}); }
        void drawRects(const QRect* rects, int n) override
        {
            Rects r;
            for (int i = 0; i < n; ++i)
                r.rects.emplace_back(rects[i]);
            Add(std::move(r));
        }
        void drawLines(const QLineF* lines, int n) override { Add(Lines{{lines, lines + n}}); }
        void drawLines(const QLine* lines, int n) override
        {
            Lines l;
            for (int i = 0; i < n; ++i)
                l.lines.emplace_back(lines[i]);
            Add(std::move(l));
        }
        void drawPath(const QPainterPath& path) override { Add(Path{path}); }
        void drawPolygon(const QPointF* points, int n, PolygonDrawMode mode) override
        {
            Add(Polygon{QPolygonF(QList<QPointF>(points, points + n)), mode});
        }
        void drawPolygon(const QPoint* points, int n, PolygonDrawMode mode) override
        {
            QPolygonF poly;
            for (int i = 0; i < n; ++i)
                poly << QPointF(points[i]);
            Add(Polygon{poly, mode});
        }
        void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override
        {
            Add(Image{r, pm.toImage(), sr});
        }
        void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) override
        {
            Add(Image{r, image, sr});
        }
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            Add(Text{at, item.text(), item.font()});
        }

    private:
        void Add(Shape shape) { m_owner->m_ops.push_back(Op{m_state, std::move(shape)}); }
        PrimitiveRecorder* m_owner;
        State m_state;
    };

    int m_width;
    int m_height;
    Engine m_engine;
    std::vector<Op> m_ops;
};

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

// A new value for one window, as a distribution pass writes and marks it (the
// caller holds the value lock).
void FeedInputWindow(CUDPGauge* w, int frame)
{
    const double v = 50.0 + 50.0 * std::sin(frame * 0.1 + w->id);
    w->m_dValue = v;
    w->m_dRoll = v - 50.0;
    for (CGaugeChannelBinding& b : w->m_Bindings)
        b.m_dValue = v;
    for (CStackItem* item : w->m_StackItems.Items<CStackItem>())
        item->m_dValue = v;
    if (w->m_pScrollBuffer)
        w->m_pScrollBuffer->AddText(QStringLiteral("row %1,%2").arg(frame).arg(v, 0, 'f', 3));
    w->MarkChanged();
}

// New values for every window, as a distribution pass writes them.
void FeedInputWindows(CSystem& system, int frame)
{
    std::lock_guard lock(CUDPGauge::ValueLock());
    for (CUDPGauge* w : system.m_listInputWindows.Items<CUDPGauge>())
        FeedInputWindow(w, frame);
}

// New values for a quarter of every family (a different quarter each frame), as
// the distribution writes and marks them: input windows, output windows and the
// charts' traces (one sample each, at the current time).
void FeedQuarter(CSystem& system, int frame)
{
    std::lock_guard lock(CUDPGauge::ValueLock());
    int i = 0;
    for (CUDPGauge* w : system.m_listInputWindows.Items<CUDPGauge>()) {
        if (i++ % 4 == frame % 4)
            FeedInputWindow(w, frame);
    }
    i = 0;
    for (COutputWindow* w : system.m_listOutputWindows.Items<COutputWindow>()) {
        if (i++ % 4 != frame % 4)
            continue;
        w->m_dValue = frame % 2;
        w->MarkChanged();
    }
    i = 0;
    for (CChart* chart : system.m_listCharts.Items<CChart>()) {
        if (i++ % 4 != frame % 4)
            continue;
        // a gauge takes its value under the chart's lock itself, as the distribution gives it
        if (auto* gauge = chart->HelperAs<CChartCustomGauge>()) {
            gauge->SetValue(std::sin(frame * 0.1 + chart->id));
            continue;
        }
        std::lock_guard traces(chart->TraceLock());
        int t = 0;
        for (ChartTrace* trace : chart->m_dataTraces.Items<ChartTrace>())
            trace->Push(std::sin((frame + 250 * t++) * 0.01), system.m_dElapsed);
        chart->MarkChanged();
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

// 10 line charts of 4 traces, each trace full with `samples` samples one millisecond
// apart, ending at `now` (ms); below them a histogram and a stretch bar each way.
void AddCharts(CSystem& system, double now, int samples = 10000)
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
            spec.capacity = samples;
            spec.colour = vx::Rgb(60 * t, 200 - 40 * t, 90);
            ChartTrace* trace = chart->AddTrace(spec);
            for (int i = 0; i < samples; ++i)
                trace->Push(std::sin((i + 250 * t) * 0.01), now - (samples - i));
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

// 50 custom gauges of 100 x 100 in a band across the canvas, their faces mixed
// (transparent, solid, gradient, metallic), every third a track gauge, every fourth with glare.
void AddCustomGauges(CSystem& system)
{
    static char view;
    for (int g = 0; g < 50; ++g) {
        const int x = 20 + (g % 14) * 110;
        const int y = 440 + (g / 14) * 105;
        auto* chart = new CChart;
        chart->id = 3200 + g;
        chart->SetKind(CHART_CUSTOMGAUGE);
        auto* gauge = static_cast<CChartCustomGauge*>(chart->CreateCustomGauge());
        chart->Create(reinterpret_cast<CbvxlinkView*>(&view), &system, RECT{x, y, x + 100, y + 100});
        gauge->SetFullCircle();
        gauge->SetRange(-1.0, 1.0);
        gauge->SetMajorDivisions(10);
        gauge->SetMinorDivisions(5);
        gauge->m_nFaceFill = g % 4;
        gauge->m_bNeedleMode = g % 3 != 0;
        gauge->m_bHighlight = g % 4 == 1;
        gauge->SetRangeArc(0, QStringLiteral("High"), 0.5, 1.0, 40, 4, 0x0000FF);
        gauge->SetValue(0.0);
        system.m_listCharts.AddTail(chart);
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

// What one chart of each kind costs: its picture made anew, and what moves drawn
// over it, as a live frame draws them (the median chart of the kind; for the custom
// gauges of the scene, needle or track, the mean over the kind's gauges).
void PrintChartKinds(CSystem& system, CDisplay& display)
{
    // the scene's custom gauges beside the charts, for their rows
    AddCustomGauges(system);
    const auto kindOf = [](CChart& chart) -> const char* {
        if (auto* gauge = chart.HelperAs<CChartCustomGauge>())
            return gauge->m_bNeedleMode ? "custom gauge, needle" : "custom gauge, track";
        if (chart.m_nKind == CHART_HISTOGRAM)
            return "histogram";
        if (auto* bar = chart.HelperAs<CChartStretchColBar>())
            return bar->m_nOrientation != 0 ? "stretch bar (horizontal)" : "stretch column (vertical)";
        return "line chart, 4 x 10,000 samples";
    };
    std::map<std::string, std::vector<CChart*>> kinds;
    for (CChart* chart : system.m_listCharts.Items<CChart>())
        kinds[kindOf(*chart)].push_back(chart);
    QImage target(display.PresentBuffer().size(), QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    std::printf("per chart kind (one chart):         picture made anew    what moves\n");
    for (auto& [name, all] : kinds) {
        // a gauge kind mixes faces and glare
        std::vector<CChart*> charts = all;
        if (!all.front()->HelperAs<CChartCustomGauge>())
            charts = {all[all.size() / 2]};
        const double count = double(charts.size());
        const double picture = MedianMs([&] {
            QPainter painter(&target);
            for (CChart* chart : charts) {
                chart->InvalidateStatic();
                chart->DrawStaticOn(painter, 0, 0);
            }
        }, 50) / count;
        const double moving = MedianMs([&] {
            QPainter painter(&target);
            for (CChart* chart : charts) {
                chart->MarkChanged();
                chart->DrawDynamicOn(painter, 0, 0);
            }
        }) / count;
        std::printf("  %-32s %12.3f ms %12.3f ms\n", name.c_str(), picture, moving);
    }
}

// What moves of one input window of each kind of AddInputWindows, drawn as a live
// frame draws it into the window's moving layer: a new value each time.
void PrintInputKinds(CDisplay& display)
{
    class Canvas : public CGaugeCanvas
    {
    public:
        explicit Canvas(const CFontSet& fonts) : m_fonts(fonts) {}
        QFont Font(int slot) const override { return m_fonts.Font(slot); }
        void DrawListImage(QPainter& painter, int list, int index, int x, int y, int w, int h) const override
        {
            if (w < 0 || h < 0)
                vx::DrawListImage(painter, list, index, x, y);
            else
                vx::DrawListImage(painter, list, index, x, y, w, h);
        }

    private:
        const CFontSet& m_fonts;
    };
    const auto nameOf = [](const CUDPGauge& w) -> const char* {
        switch (w.m_nKind) {
        case INPUTWIN_CIRCULAR: return "dial";
        case INPUTWIN_VERTICAL_BAR: return "vertical bar";
        case INPUTWIN_HORIZONTAL_BAR: return "horizontal bar";
        case INPUTWIN_STACK: return "stacked values (4 rows)";
        case INPUTWIN_PITCHROLL: return w.m_nSubKind == 1 ? "pitch/roll, extended" : "pitch/roll";
        case INPUTWIN_ORIENTATION3D: return "3-D orientation";
        case INPUTWIN_SCROLL: return "data scroll";
        default: return "other";
        }
    };
    CSystem system;
    AddInputWindows(system);
    const Canvas canvas(display.Fonts());
    canvas.SetDrawPass(CGaugeCanvas::kPassDynamic);
    QImage layer(128, 128, QImage::Format_ARGB32_Premultiplied);
    std::printf("per input-window kind (one window, a new value each time): what moves\n");
    std::vector<qint32> seen;
    int frame = 0;
    for (CUDPGauge* w : system.m_listInputWindows.Items<CUDPGauge>()) {
        const qint32 key = w->m_nKind * 16 + w->m_nSubKind;
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            continue;
        seen.push_back(key);
        const RECT r = w->m_rcWindow;
        const double moving = MedianMs([&] {
            {
                std::lock_guard lock(CUDPGauge::ValueLock());
                FeedInputWindow(w, ++frame);
            }
            layer.fill(Qt::transparent);
            QPainter painter(&layer);
            w->Draw(painter, &canvas, false, 16 - r.left, 16 - r.top);
        }, 1000);
        std::printf("  %-32s %12.3f ms\n", nameOf(*w), moving);
    }
    system.DeleteAllComponents();
}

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
    const bool profiling = (argc == 3 || argc == 4) && QByteArray(argv[1]) == "--profile";
    const QByteArray profile = profiling ? QByteArray(argv[2]) : QByteArray();
    const int profileFrames = argc == 4 ? qBound(1, QByteArray(argv[3]).toInt(), 1000000) : 3000;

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

    // (a profile repeats only its own frame)
    if (profile.isEmpty()) {
        const double full = MedianMs([&] {
            display.RenderBackground();
            display.RenderOnePass();
            overlay.Render();
            display.Present();
            show();
        });
        const double live = MedianMs([&] {
            display.RenderLive();
            overlay.RenderLive();   // as the refresh tick does
            show();
        });
        const double present = MedianMs([&] {
            display.Present();
            show();
        });
        std::printf("canvas %dx%d, %d source and %d target panels, median of %d frames\n", kWidth, kHeight,
                    frame.m_dataSourceMgr.GetCount(), frame.m_dataTargetMgr.GetCount(), kFrames);
        std::printf("one-pass render (three layers): %8.3f ms\n", full);
        std::printf("live refresh frame:          %8.3f ms\n", live);
        std::printf("present alone:               %8.3f ms\n", present);
        std::printf("live frame / present alone:  %8.2f\n", present > 0 ? live / present : 0.0);
    }

    // the scene of the goals: 200 input windows, 50 output windows, 50 graphics and
    // 10 line charts of 4 x 1,000 samples on one tab
    frame.m_dataSourceMgr.DeleteAll();
    frame.m_dataTargetMgr.DeleteAll();
    QTemporaryDir folder;
    AddInputWindows(system);
    AddOutputWindowsAndGraphics(system, WritePicture(folder.path()));
    system.m_dElapsed = 20000.0;
    AddCharts(system, system.m_dElapsed, 1000);
    AddCustomGauges(system);
    display.RenderBackground();
    display.Render();
    int fed = 0;
    FeedInputWindows(system, ++fed);

    // the naive redraw: the one-pass render's primitives, recorded once
    PrimitiveRecorder recorder(kWidth, kHeight);
    {
        QPainter painter(&recorder);
        painter.setFont(fonts.Font(CFontSet::FONT_12_BOLD));
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        display.DrawGraphics(painter);
        display.DrawDrawnObjects(painter);
        display.DrawInputWindows(painter);
        display.DrawProcessingComponents(painter);
        display.DrawOutputWindows(painter);
        display.DrawCharts(painter);
    }
    QImage naiveTarget(kWidth, kHeight, QImage::Format_RGB32);
    const double naive = !profile.isEmpty() ? 0.0 : MedianMs([&] {
        naiveTarget.fill(Qt::white);
        QPainter painter(&naiveTarget);
        recorder.Replay(painter);
    });
    // the whole scene as a live frame draws it: every area, from the cached pictures
    display.InvalidateLive(true);
    display.RenderLive();
    if (profile == "compare") {
        CDisplay check;
        check.Initialize(&frame, &fonts, &hit, canvas);
        check.Resize(canvas);
        for (int i = 0; i < 40; ++i) {
            system.m_dElapsed += 30.0;
            FeedQuarter(system, ++fed);
            display.RenderLive();
            check.RenderOnePass();
            const QImage& a = display.ObjectLayer();
            const QImage& b = check.ObjectLayer();
            int flat = 0, edge = 0, worst = 0;
            QPoint at;
            for (int y = 1; y + 1 < b.height(); ++y)
                for (int x = 1; x + 1 < b.width(); ++x) {
                    const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                    if (p == q) continue;
                    bool isFlat = true;
                    for (int dy = -1; dy <= 1 && isFlat; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            if (b.pixel(x + dx, y + dy) != q) { isFlat = false; break; }
                    const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
                    if (isFlat || d > 24) {
                        ++(isFlat ? flat : edge);
                        if (d > worst) { worst = d; at = QPoint(x, y); }
                    }
                }
            std::printf("frame %d: %d flat, %d edge beyond 24, worst %d at (%d, %d)\n", i, flat, edge, worst, at.x(), at.y());
            if (edge && (i == 0 || i == 6)) {
                for (int y = at.y() - 4; y <= at.y() + 4; ++y) {
                    for (int x = at.x() - 4; x <= at.x() + 4; ++x)
                        std::printf(" %06x/%06x", a.pixel(x, y) & 0xFFFFFF, b.pixel(x, y) & 0xFFFFFF);
                    std::printf("\n");
                }
            }
        }
        return 0;
    }
    // as the view's paint event shows it: the updated region is the painter's system clip
    const auto showPresented = [&] {
        const QRegion region = display.PresentedRegion().translated(0, 62);
        window.paintEngine()->setSystemClip(region);
        {
            QPainter painter(&window);
            display.ShowWithin(painter, QPoint(0, 62), region);
        }
        window.paintEngine()->setSystemClip(QRegion());
    };
    if (!profile.isEmpty()) {
        // one kind of frame, many times over, for a profiler (with its median at the end)
        std::vector<double> times;
        times.reserve(size_t(profileFrames));
        for (int i = 0; i < profileFrames; ++i) {
            const double start = ThreadCpuMs();
            const auto timed = qScopeGuard([&] { times.push_back(ThreadCpuMs() - start); });
            if (profile == "whole") {
                display.InvalidateLive(false);
            } else if (profile == "design") {
                display.Render();
                continue;
            } else if (profile == "pictures") {
                display.InvalidateLive(true);
            } else if (profile == "once") {
                display.RenderOnePass();
                display.Present();
                continue;
            } else {
                if (profile.startsWith("scroll"))
                    system.m_dElapsed += 30.0;
                FeedQuarter(system, ++fed);
            }
            if (display.RenderLive() && profile.endsWith("-shown"))
                showPresented();
        }
        std::sort(times.begin(), times.end());
        if (!times.empty())
            std::printf("%s: median %.3f ms over %d frames\n", qPrintable(profile), times[times.size() / 2],
                        profileFrames);
        return 0;
    }
    const double wholeLive = MedianMs([&] {
        display.InvalidateLive(false);
        display.RenderLive();
        show();
    });
    // a design-time frame after a command that changed nothing drawn, printing, a picture
    const double whole = MedianMs([&] {
        display.Render();
        display.Present();
        show();
    });
    // the same after an edit: a tenth of the elements selected, a different tenth each frame
    int edits = 0;
    const double edited = MedianMs([&] {
        int i = 0;
        ++edits;
        for (CUDPGauge* w : system.m_listInputWindows.Items<CUDPGauge>())
            w->m_bSelected = (i++ + edits) % 10 == 0;
        for (COutputWindow* w : system.m_listOutputWindows.Items<COutputWindow>())
            w->m_bSelected = (i++ + edits) % 10 == 0;
        for (CChart* c : system.m_listCharts.Items<CChart>())
            c->m_bSelected = (i++ + edits) % 10 == 0;
        display.Render();
        display.Present();
        show();
    });
    for (CUDPGauge* w : system.m_listInputWindows.Items<CUDPGauge>())
        w->m_bSelected = false;
    for (COutputWindow* w : system.m_listOutputWindows.Items<COutputWindow>())
        w->m_bSelected = false;
    for (CChart* c : system.m_listCharts.Items<CChart>())
        c->m_bSelected = false;
    const double onePass = MedianMs([&] {
        display.RenderOnePass();
        display.Present();
        show();
    });
    // printing or a picture while live frames keep the pictures current
    display.RenderLive();
    const double printLive = MedianMs([&] {
        display.Render();
        show();
    });
    const double firstFrame = MedianMs([&] {
        display.InvalidateLive(true);
        display.Render();
        display.Present();
        show();
    }, 50);
    const double pictures = MedianMs([&] {
        display.InvalidateLive(true);
        display.RenderLive();
        show();
    }, 50);
    display.RenderLive();
    const double quarter = MedianMs([&] {
        FeedQuarter(system, ++fed);
        if (display.RenderLive())
            showPresented();
    });
    const double quiet = MedianMs([&] {
        if (display.RenderLive())
            showPresented();
    });
    // the same quarter while the clock runs: every line chart scrolls too
    const double scrolling = MedianMs([&] {
        system.m_dElapsed += 30.0;
        FeedQuarter(system, ++fed);
        if (display.RenderLive())
            showPresented();
    });
    std::printf("scene: %d input windows, %d output windows, %d graphics, %d charts (10 line charts of 4 x 1,000 "
                "samples, 3 more, 50 custom gauges)\n",
                system.m_listInputWindows.GetCount(), system.m_listOutputWindows.GetCount(),
                system.m_graphicMgr.GetCount(), system.m_listCharts.GetCount());
    std::printf("naive redraw of the same primitives (%zu):  %8.3f ms\n", recorder.Ops().size(), naive);
    std::printf("whole scene, live frame from pictures:     %8.3f ms  (%.2f x naive)\n", wholeLive,
                naive > 0 ? wholeLive / naive : 0.0);
    std::printf("whole scene, design frame, nothing edited: %8.3f ms  (%.2f x naive)\n", whole,
                naive > 0 ? whole / naive : 0.0);
    std::printf("whole scene, design frame, a tenth reselected: %6.3f ms  (%.2f x naive)\n", edited,
                naive > 0 ? edited / naive : 0.0);
    std::printf("whole scene, first frame (every picture made): %5.3f ms  (%.2f x naive)\n", firstFrame,
                naive > 0 ? firstFrame / naive : 0.0);
    std::printf("whole scene, one pass without pictures:    %8.3f ms  (%.2f x naive)\n", onePass,
                naive > 0 ? onePass / naive : 0.0);
    std::printf("whole scene for print while live:          %8.3f ms  (%.2f x naive)\n", printLive,
                naive > 0 ? printLive / naive : 0.0);
    std::printf("whole scene, every picture made anew:      %8.3f ms\n", pictures);
    std::printf("live frame, a quarter got new values:      %8.3f ms\n", quarter);
    std::printf("live frame, no new values:                 %8.3f ms\n", quiet);
    std::printf("live frame, a quarter new, charts scroll:  %8.3f ms\n", scrolling);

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
        display.RenderLive();
        overlay.RenderLive();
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
    PrintChartKinds(system, display);

    // a thermal view receiving 30 frames a second from a receiver thread
    system.DeleteAllComponents();
    {
        static char thermalView;
        auto* chart = new CChart;
        chart->id = 3200;
        chart->SetKind(CHART_THERMAL);
        const RECT rc{20, 200, 860, 800};
        chart->CreateThermalView(rc);
        chart->Create(reinterpret_cast<CbvxlinkView*>(&thermalView), &system, rc);
        system.m_listCharts.AddTail(chart);
    }
    display.RenderBackground();
    std::atomic<bool> cameraStop{false};
    std::atomic<int> cameraFrames{0};
    std::thread camera([&] {
        QByteArray datagram(CThermalView::kFrameBytes, '\0');
        datagram[0] = '$';
        datagram[1] = 't';
        datagram[2] = 1;   // camera 1
        for (int n = 0; !cameraStop; ++n) {
            for (int k = 0; k < CThermalView::kCells; ++k)
                datagram[CThermalView::kHeadBytes + k] = char((k % CThermalView::kColumns + k / CThermalView::kColumns + n) & 0xFF);
            {
                vx::ModelLocker lock(vx::ModelLock());
                if (CThermalView* view = CThermalView::FindByCamera(system, 1))
                    view->SetFrame(datagram.constData(), datagram.size());
            }
            ++cameraFrames;
            std::this_thread::sleep_for(std::chrono::microseconds(33333));
        }
    });
    int seen = cameraFrames.load();
    const double thermal = MedianMs([&] {
        // each measured frame shows a new camera frame (the wait costs no CPU time); like every
        // wait in the benches it ends on a deadline
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (cameraFrames.load() == seen && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        seen = cameraFrames.load();
        display.RenderLive();
        overlay.Render();
        show();
    });
    cameraStop = true;
    camera.join();
    std::printf("a thermal view (80 x 60 cells, 840 x 600) receiving 30 frames a second (%d frames), each frame new\n",
                cameraFrames.load());
    std::printf("live refresh frame:          %8.3f ms\n", thermal);
    PrintInputKinds(display);
    return 0;
}
