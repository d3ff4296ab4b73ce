#pragma once
// A live canvas without a window, and a scene of every element family on it, for
// comparing live frames with one-pass renders of the same state.

#include "PixelTesting.h"
#include "ChartTesting.h"
#include "canvas/Display.h"
#include "canvas/TabStrip.h"
#include "charts/Chart.h"
#include "charts/ChartStretchColBar.h"
#include "charts/ChartTrace.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/SliderControl.h"
#include "display/UDPGauge.h"
#include "links/FrameLinks.h"
#include "model/CircularTextBuffer.h"
#include "model/DisplayTab.h"
#include "model/HitRecord.h"
#include "model/System.h"
#include "visuals/ChartCustomGauge.h"

#include <QImage>
#include <QRegion>
#include <QString>

#include <cmath>
#include <mutex>

namespace livecanvastest {

inline constexpr int kWidth = 1000;
inline constexpr int kHeight = 700;

struct LiveCanvasRig
{
    CFrameLinks frame;
    CSystem system;
    CFontSet fonts;
    HitRecord hit;
    CDisplay display;

    LiveCanvasRig()
    {
        frame.m_pSystem = &system;
        frame.m_displayTabMgr.AddTab(CDisplayTabMgr::kDefaultTabRequest, QStringLiteral("Main View"), 0xFFFFFF);
        display.Initialize(&frame, &fonts, &hit, RECT{0, 62, kWidth, 62 + kHeight});
        display.Resize(RECT{0, 62, kWidth, 62 + kHeight});
    }
    ~LiveCanvasRig() { system.DeleteAllComponents(); }
};

// A window of the kind over the given rectangle, values from 0 to 100, added to the list.
inline CUDPGauge* AddInputWindow(CSystem& system, qint32 tab, qint32 id, qint32 kind, qint32 subKind, qint32 face,
                          const RECT& at, const QString& title)
{
    auto* w = new CUDPGauge;
    w->id = id;
    w->m_nKind = kind;
    w->m_nSubKind = subKind;
    w->m_nFaceStyle = face;
    w->m_nTabId = tab;
    w->m_bShowValue = true;
    w->m_rcWindow = at;
    w->MoveTo(at.left, at.top);
    w->m_dMin = 0.0;
    w->m_dMax = 100.0;
    w->m_dRange = 100.0;
    w->m_strTitle = title;
    w->CreateOwnedObjects();
    system.m_listInputWindows.AddTail(w);
    return w;
}

// Input windows of every kind the drawing knows, four to a row.
inline void AddInputWindows(CSystem& system, qint32 tab)
{
    struct Kind
    {
        qint32 kind;
        qint32 subKind;
        qint32 face;
    };
    static const Kind kinds[] = {{INPUTWIN_CIRCULAR, 1, 1}, {INPUTWIN_CIRCULAR, 0, 0},
                                 {INPUTWIN_VERTICAL_BAR, 0, 0}, {INPUTWIN_HORIZONTAL_BAR, 0, 0},
                                 {INPUTWIN_VALUE, 0, 0},      {INPUTWIN_ONOFF, 0, 0},
                                 {INPUTWIN_SCROLL, 0, 0},     {INPUTWIN_STACK, 0, 0},
                                 {INPUTWIN_PITCHROLL, 0, 0},  {INPUTWIN_PITCHROLL, 1, 0},
                                 {INPUTWIN_ORIENTATION3D, 0, 0}, {INPUTWIN_TEXT, 0, 0}};
    int i = 0;
    for (const Kind& k : kinds) {
        const int x = 200 + (i % 4) * 200;
        const int y = 60 + (i / 4) * 200;
        CUDPGauge* w = AddInputWindow(system, tab, 100 + i, k.kind, k.subKind, k.face, RECT{x, y, x + 90, y + 100},
                                      QStringLiteral("W%1").arg(i));
        if (k.kind == INPUTWIN_STACK)
            for (int e = 0; e < 3; ++e)
                w->AddStackItem(e);
        ++i;
    }
}

// Output windows down the left edge; a four-way pad and a bridge window right of the charts.
inline void AddOutputWindows(CSystem& system, qint32 tab)
{
    static const qint32 kinds[] = {OUTPUTWIN_COMMAND, OUTPUTWIN_BUTTON, OUTPUTWIN_SWITCH, OUTPUTWIN_SLIDER,
                                   OUTPUTWIN_FOURWAY, OUTPUTWIN_BRIDGE};
    int i = 0;
    for (qint32 kind : kinds) {
        auto* w = new COutputWindow;
        w->id = 300 + i;
        w->m_nKind = kind;
        w->m_nTabId = tab;
        w->m_nFlags |= OWF_FILLNONZERO;
        w->m_strName = QStringLiteral("Out %1").arg(i);
        // the captions of a switch's two states differ in length
        w->m_Slots[0].strCaption = QStringLiteral("Off");
        w->m_Slots[1].strCaption = QStringLiteral("Running at full power");
        const int x = i < 4 ? 20 : 180 + (i - 4) * 300;
        const int y = i < 4 ? 20 + i * 90 : 450;
        w->m_rect = RECT{x, y, x + (kind == OUTPUTWIN_SLIDER ? 40 : 120), y + (kind == OUTPUTWIN_SLIDER ? 80 : 50)};
        if (kind == OUTPUTWIN_FOURWAY)
            w->m_rect = RECT{x, y, x + 150, y + 140};
        if (kind == OUTPUTWIN_SLIDER) {
            w->m_pSlider = new CSliderControl;
            w->m_pSlider->Bind(w, QStringLiteral("Level"), w->m_rect, 0.0, 100.0, 10.0);
        }
        system.m_listOutputWindows.AddTail(w);
        ++i;
    }
}

inline CChart* AddChart(CSystem& system, qint32 kind, const RECT& at, qint32 tab)
{
    auto* chart = new CChart;
    chart->id = 500 + system.m_listCharts.GetCount();
    chart->SetKind(kind);
    chart->Create(charttest::StandInView(), &system, at);
    chart->SetTabId(tab);
    chart->SetRange(-1.5, 1.5, 0.5, 0.1);
    chart->Rescale();
    for (int t = 0; t < 2; ++t) {
        ChartTraceSpec spec;
        spec.sourceId = 1;
        spec.sensorId = 1;
        spec.externalId = 1;
        spec.element = t;
        spec.name = QStringLiteral("trace%1").arg(t);
        spec.capacity = 200;
        spec.colour = vx::Rgb(200 * t, 80, 200 - 200 * t);
        ChartTrace* trace = chart->AddTrace(spec);
        for (int i = 0; i < 200; ++i)
            trace->Push(std::sin((i + 40 * t) * 0.05), system.m_dElapsed - (200 - i) * 20.0);
    }
    system.m_listCharts.AddTail(chart);
    return chart;
}

inline void AddScene(CSystem& system, qint32 tab)
{
    system.m_dElapsed = 8000.0;
    auto* g = new CGraphic;
    g->id = 900;
    g->m_nKind = GRAPHIC_RECTANGLE;
    g->m_rect = RECT{180, 40, 980, 300};
    g->m_bAutoGradient = true;
    g->m_crFill = 0xC0E0F0;
    g->m_nTabId = tab;
    system.m_graphicMgr.m_graphics.AddTail(g);
    AddInputWindows(system, tab);
    AddOutputWindows(system, tab);
    AddChart(system, CHART_LINE, RECT{200, 630, 500, 690}, tab);
    AddChart(system, CHART_COLUMN, RECT{520, 630, 760, 690}, tab);
    AddChart(system, CHART_BAR, RECT{780, 630, 990, 690}, tab);
}

// A custom gauge with its title above it and both binding labels left of it.
inline CChart* AddCustomGauge(CSystem& system, const RECT& at, qint32 tab)
{
    auto* chart = new CChart;
    chart->id = 600 + system.m_listCharts.GetCount();
    chart->SetKind(CHART_CUSTOMGAUGE);
    auto* gauge = static_cast<CChartCustomGauge*>(chart->CreateCustomGauge());
    chart->Create(charttest::StandInView(), &system, at);
    chart->SetTabId(tab);
    chart->m_bShowTitle = true;
    chart->m_strTitle = QStringLiteral("Boost");
    gauge->SetFullCircle();
    gauge->SetRange(0.0, 10.0);
    gauge->m_bShowSourceBinding = true;
    gauge->m_bShowCompanionBinding = true;
    gauge->m_nSourceId = 12;
    gauge->SetValue(2.0);
    system.m_listCharts.AddTail(chart);
    return chart;
}

// A stretch column (or bar) titled above and left of it, with its value and axis label.
inline CChart* AddStretchBar(CSystem& system, const RECT& at, bool horizontal, qint32 tab)
{
    auto* chart = new CChart;
    chart->id = 600 + system.m_listCharts.GetCount();
    chart->SetKind(CHART_STRETCHCOLBAR);
    auto* bar = static_cast<CChartStretchColBar*>(chart->CreateStretchColBar(horizontal, at, 0.0, 10.0, 2.0));
    chart->Create(charttest::StandInView(), &system, at);
    chart->SetTabId(tab);
    chart->SetRange(0.0, 10.0, 2.0, 1.0);
    chart->m_bShowTitle = true;
    chart->m_strTitle = QStringLiteral("Level");
    bar->m_nTitleVPos = 0;
    bar->m_nTitleHPos = 0;
    bar->m_bShowValue = true;
    bar->m_bShowAxisLabel = true;
    bar->m_strAxisLabel = QStringLiteral("mm");
    bar->m_dValue = 3.0;
    system.m_listCharts.AddTail(chart);
    return chart;
}

// The object layer a live frame left against a one-pass render of the same state.
inline QString OnePassAgainst(CDisplay& display, const QImage& live)
{
    display.RenderOnePass();
    return CanvasDifferences(live, display.ObjectLayer());
}

// The first pixel that differs between the two layers outside the presented region
// (a frame must present everything it changed); empty when there is none.
inline QString ChangedOutside(const QImage& before, const QImage& after, const QRegion& presented)
{
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y) && !presented.contains(QPoint(x, y)))
                return QStringLiteral("(%1, %2) changed but not presented").arg(x).arg(y);
    return QString();
}

// What the view's paint shows of the whole canvas (ShowWithin), over magenta.
inline QImage Shown(const CDisplay& display)
{
    QImage shown(display.ObjectLayer().size(), QImage::Format_RGB32);
    shown.fill(Qt::magenta);
    QPainter painter(&shown);
    display.ShowWithin(painter, QPoint(0, 0), QRegion(shown.rect()));
    return shown;
}

// The first pixel where what a live frame presented differs from its object layer,
// outside the tab strip (drawn over the presented layer only), or where the view's
// paint shows other than the present buffer: a live frame leaves the copy to the
// present buffer out where the object layer itself can be shown.
inline QString PresentedAsDrawn(LiveCanvasRig& rig)
{
    // (before the present buffer is asked for: that catches its copy up)
    const QImage shown = Shown(rig.display);
    const QImage& present = rig.display.PresentBuffer();
    const QImage& objects = rig.display.ObjectLayer();
    if (present.size() != objects.size())
        return QStringLiteral("nothing presented");
    const QRect strip = vx::TabStripArea(rig.frame.m_displayTabMgr, RECT{0, 0, objects.width(), objects.height()}).ToQRect();
    for (int y = 0; y < objects.height(); ++y)
        for (int x = 0; x < objects.width(); ++x) {
            if (present.pixel(x, y) != objects.pixel(x, y) && !strip.contains(x, y))
                return QStringLiteral("(%1, %2) presented unlike the object layer").arg(x).arg(y);
            if (shown.pixel(x, y) != present.pixel(x, y))
                return QStringLiteral("(%1, %2) shown unlike what was presented").arg(x).arg(y);
        }
    return QString();
}

// A live frame's object layer, then the one-pass render's, compared; and what it presented.
inline QString LiveAgainstOnePass(LiveCanvasRig& rig)
{
    rig.display.RenderLive();
    const QString presented = PresentedAsDrawn(rig);
    if (!presented.isEmpty())
        return presented;
    return OnePassAgainst(rig.display, rig.display.ObjectLayer().copy());
}

inline void NewValues(CSystem& system, double v)
{
    std::lock_guard lock(CUDPGauge::ValueLock());
    for (CUDPGauge* w : system.m_listInputWindows.Items<CUDPGauge>()) {
        w->m_dValue = v;
        w->m_dRoll = v / 4.0;
        for (CGaugeChannelBinding& b : w->m_Bindings)
            b.m_dValue = v;
        for (CStackItem* row : w->m_StackItems.Items<CStackItem>())
            row->m_dValue = v / 2.0;
        w->m_strText = QStringLiteral("text %1").arg(v);
        if (w->m_pScrollBuffer)
            w->m_pScrollBuffer->AddText(QStringLiteral("row %1").arg(v));
        w->MarkChanged();
    }
}

// One new sample for each of the chart's traces at the time, as the distribution
// pushes them (trace t gets sin(phase + t)).
inline void PushSamples(CChart& chart, double phase, double at)
{
    std::lock_guard traces(chart.TraceLock());
    int t = 0;
    for (ChartTrace* trace : chart.m_dataTraces.Items<ChartTrace>())
        trace->Push(std::sin(phase + t++), at);
}

} // namespace livecanvastest
