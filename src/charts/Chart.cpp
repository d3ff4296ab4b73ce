/*
 * Holds a chart's traces, value range, fonts and frame geometry, and feeds the traces with
 * measured or generated values. Create binds the chart to its view and system and adds demo traces
 * where the kind wants them; later AddValue pushes incoming samples to the matching data trace,
 * while DemoTick pushes a sine wave to the demo traces. Kinds with a helper object pass bindings,
 * resets and demo steps on to it. The trace lists are shared state guarded by m_traceLock, and
 * replacing or resetting the helper happens under the model lock.
 */
#include "charts/Chart.h"

#include "charts/ChartHelper.h"
#include "charts/ChartKinds.h"
#include "charts/ChartTrace.h"
#include "model/ModelLock.h"
#include "model/System.h"
#include "platform/Random.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr double kPi = 3.141592653589793;

struct DemoTraceLook
{
    COLORREF colour;
    int lineModulus;   // line charts: period rand() % m + base
    int lineBase;
    int otherModulus;  // other kinds
};

// The last two rows have a line modulus of 0, which DemoPeriod must not be given since it would
// divide by zero; line charts therefore use the first three rows only.
constexpr DemoTraceLook kDemoTraces[5] = {
    {0x0000FF, 209, 32, 209},
    {0x006000, 89, 32, 89},
    {0x800000, 15, 2, 149},
    {0xFFCC99, 0, 0, 89},
    {0x149EA8, 0, 0, 89},
};

// With a modulus of 209 and a base of 32, a random number of 1000 gives 1000 % 209 + 32 = 196;
// non-negative random numbers yield periods from 32 to 240.
int DemoPeriod(int modulus, int base)
{
    return vx::Rand() % modulus + base;
}

} // namespace

// Uses the numbers of the first line trace whatever the chart's kind or the trace's position.
int CChart::FreshDemoPeriod()
{
    return DemoPeriod(209, 32);
}

CChart::CChart()
{
    CalcLayout();
}

CChart::~CChart()
{
    delete m_pHelper;
    m_demoTraces.DeleteAll();
    m_dataTraces.DeleteAll();
}

bool CChart::DemoMode() const
{
    return m_pSystem && m_pSystem->m_bDemoMode;
}

// Without a system the time is 0, so samples can still be stored by an unbound chart.
double CChart::SampleTime() const
{
    return m_pSystem ? m_pSystem->GetRunTimeMs() : 0.0;
}

// ---------------------------------------------------------------------------
// Binding and settings

int CChart::Create(CbvxlinkView* view, CSystem* system, const RECT& rc)
{
    m_pView = view;
    m_pSystem = system;
    m_rcChart = rc;
    m_bCreated = true;
    CreateFonts();
    // A kind that has no table entry gets demo traces too; only an entry with demoTraces off goes
    // without.
    if (const ChartKindEntry* entry = FindChartKind(m_nKind); !entry || entry->demoTraces)
        AddDemoTraces();
    m_nDemoTick = 0;
    Resize();
    return 0;
}

void CChart::PlacePlain(const ChartPlacement& at)
{
    RECT rc = at.Centred(300, 200);
    if (m_nKind == CHART_LINE || m_nKind == CHART_COLUMN) {
        m_strTitle = m_nKind == CHART_LINE ? QStringLiteral("Line Chart") : QStringLiteral("Column Chart");
        SetRange(0, 100, 10, 5);
        Create(at.view, at.system, rc);
        SetRange(0, 100, 10, 5);
        return;
    }
    Create(at.view, at.system, rc);
}

void CChart::AddDemoTraces()
{
    // a chart bound twice (pasted, reloaded) keeps the one set it has
    if (!m_demoTraces.IsEmpty())
        return;
    const bool line = m_nKind == CHART_LINE;
    const int count = line ? 3 : 5;
    for (int i = 0; i < count; ++i) {
        const DemoTraceLook& look = kDemoTraces[i];
        ChartTraceSpec spec;
        spec.sourceId = kDemoSourceId;
        spec.name = QStringLiteral("demo%1").arg(i + 1);
        spec.capacity = line ? 2000 : 100;
        spec.colour = look.colour;
        // AddTrace files the trace under the demo list because of its source id and takes
        // m_traceLock itself, so the lock is not held here.
        ChartTrace* trace = AddTrace(spec);
        if (!trace)
            continue;
        // Replaces the random id from AddTrace with the trace's position, so that demo1 has id 1.
        trace->id = i + 1;
        trace->m_bInLegend = true;
        trace->m_nDemoPeriod = line ? DemoPeriod(look.lineModulus, look.lineBase) : DemoPeriod(look.otherModulus, 32);
        // line charts draw one more number per trace that nothing reads; it is not kept
        // in the reserved values, where it would change a reopened project's bytes
        if (line)
            vx::Rand();
    }
}

void CChart::ComputeScales()
{
    // an empty span or time span gives no scale rather than an infinite one
    m_dXScale = m_dTimeSpan > 0.0 ? double(m_rcPlot.Width()) / m_dTimeSpan : 0.0;
    // A 200 pixel plot over a span of 100 gives 2 pixels per unit. The finite check also turns a
    // NaN span into 0, as NaN passes the comparison with zero.
    m_dYScale = m_dYSpan != 0.0 && std::isfinite(m_dYSpan) ? double(m_rcPlot.Height()) / m_dYSpan : 0.0;
}

void CChart::SetRange(double minimum, double maximum, double majorStep, double minorStep)
{
    m_dYMin = minimum;
    m_dYMax = maximum;
    m_dMajorStep = majorStep;
    m_dMinorStep = minorStep;
    m_dYSpan = maximum - minimum;
    ComputeScales();
    CalcLayout();
}

// For callers that have changed m_dYMin or m_dYMax directly. The scales come last because they
// divide the plot rectangle as CalcLayout leaves it.
int CChart::Rescale()
{
    m_dYSpan = m_dYMax - m_dYMin;
    CalcLayout();
    ComputeScales();
    return 0;
}

int CChart::CreateFonts()
{
    // The size is widened to 64 bits before abs, since the smallest 32-bit value has no positive
    // counterpart. A stored -12 gives 12 pixels, 0 gives 1 and 1000 gives 400.
    const auto make = [](const QString& face, qint32 size, bool bold) {
        QFont font(face);
        // the stored size is the font height in pixels; a damaged one stays drawable
        font.setPixelSize(int(std::clamp<qint64>(std::abs(qint64(size)), 1, 400)));
        font.setWeight(bold ? QFont::Bold : QFont::Normal);
        font.setItalic(false);
        font.setStyleHint(QFont::SansSerif);
        return font;
    };
    m_legendFont = make(m_strLegendFace, m_nLegendFontSize, m_bLegendBold);
    m_titleFont = make(m_strTitleFace, m_nTitleFontSize, m_bTitleBold);
    m_axisFont = make(m_strAxisFace, m_nAxisFontSize, m_bAxisBold);
    m_axisLabelFont = make(m_strAxisLabelFace, m_nAxisLabelFontSize, m_bAxisLabelBold);
    if (m_pHelper)
        m_pHelper->OnFontsChanged();
    InvalidateStatic();
    return 0;
}

// ---------------------------------------------------------------------------
// Helpers of the other kinds

void CChart::ReplaceHelper(CChartHelper* helper)
{
    // the value distribution reaches helpers under the model lock
    vx::ModelLocker lock(vx::ModelLock());
    SetHelper(helper);
}

// Gives a helper the whole of rc to draw in: bitmap and plot share one rectangle, with no room set
// aside between them. The chart owns the helper afterwards; the returned pointer is only for the
// caller's convenience.
CChartHelper* CChart::AdoptOver(CChartHelper* helper, const RECT& rc)
{
    ReplaceHelper(helper);
    m_rcBitmap = m_rcPlot = rc;
    return helper;
}

void CChart::SetHelper(CChartHelper* helper)
{
    // Setting the current helper again must do nothing, or the delete below would destroy the
    // object about to be kept.
    if (helper == m_pHelper)
        return;
    delete m_pHelper;
    m_pHelper = helper;
    if (m_pHelper)
        m_pHelper->m_pChart = this;
}

// ---------------------------------------------------------------------------
// Traces

ChartTrace* CChart::AddTrace(const ChartTraceSpec& spec)
{
    // The unique_ptr owns the trace until it is in a list, so an exception before that point does
    // not leak it; release then leaves it to the list.
    auto trace = std::make_unique<ChartTrace>();
    if (m_nKind == CHART_LINE)
        trace->m_nColumnWidth = 1;
    else if (m_nKind == CHART_COLUMN || m_nKind == CHART_BAR)
        trace->m_nColumnWidth = 20;
    trace->m_nSensorId = spec.sensorId;
    trace->m_nSensorKey = spec.externalId;
    trace->m_strName = spec.name;
    trace->m_nElement = spec.element;
    trace->m_nSourceId = spec.sourceId;
    trace->m_pSourceEntry = spec.entry;
    trace->SetCapacity(spec.capacity);
    trace->SetPen(0, 1, spec.colour);
    // A trace counts as demo only if it has the demo source id, no sensor id and no entry. Any one
    // of these being different makes it a data trace, which AddValue can find.
    const bool data = spec.sourceId != kDemoSourceId || spec.sensorId != 0 || spec.entry;
    CNodeList& list = data ? m_dataTraces : m_demoTraces;
    // Choosing the id and appending happen under one lock, so that no other AddTrace can slip in
    // between and pick the same id. The id is checked against the receiving list only.
    std::lock_guard lock(m_traceLock);
    trace->id = list.GetUniqueRandomId(32000);
    list.AddTail(trace.get());
    return trace.release();
}

// Takes no lock: the caller must hold m_traceLock, as AddValue does, for the search and for as
// long as it uses the result. The first match wins, and demo traces are not searched.
ChartTrace* CChart::FindTraceById(qint32 sourceId, qint32 sensorKey, qint32 element) const
{
    for (ChartTrace* trace : m_dataTraces.Items<ChartTrace>())
        if (trace->m_nSensorKey == sensorKey && trace->m_nSourceId == sourceId && trace->m_nElement == element)
            return trace;
    return nullptr;
}

ChartTrace* CChart::FindTraceByName(qint32 sourceId, const QString& name, qint32 element) const
{
    for (ChartTrace* trace : m_dataTraces.Items<ChartTrace>())
        if (trace->m_strName.compare(name, Qt::CaseInsensitive) == 0 && trace->m_nSourceId == sourceId
            && trace->m_nElement == element)
            return trace;
    return nullptr;
}

int CChart::AddValue(qint32 sourceId, qint32 sensorKey, const QString& sensorName, qint32 element, double value)
{
    return AddValue(sourceId, sensorKey, sensorName, element, value, SampleTime());
}

int CChart::AddValue(qint32 sourceId, qint32 sensorKey, const QString& sensorName, qint32 element, double value,
                     double time)
{
    std::lock_guard lock(m_traceLock);
    // A positive key decides alone, with no second try by name; a key of 0 or below means the
    // sensor is known by name, compared without regard to case.
    ChartTrace* trace = sensorKey > 0 ? FindTraceById(sourceId, sensorKey, element)
                                      : FindTraceByName(sourceId, sensorName, element);
    // A value no trace wants is dropped and reported as 0; 1 means it was stored.
    if (!trace)
        return 0;
    trace->Push(value, time);
    MarkChanged();
    return 1;
}

// Demo traces stay, so the chart can still show its demo wave afterwards.
int CChart::DeleteAllTraces()
{
    std::lock_guard lock(m_traceLock);
    m_dataTraces.DeleteAll();
    return 0;
}

int CChart::Reset()
{
    {
        // The inner scope frees m_traceLock before the model lock is taken below, so this method
        // never holds both and sets no lock order between them.
        std::lock_guard lock(m_traceLock);
        for (ChartTrace* trace : m_dataTraces.Items<ChartTrace>())
            trace->ResetDataBuffer();
    }
    if (m_pHelper) {
        vx::ModelLocker lock(vx::ModelLock());
        m_pHelper->ResetRun();
    }
    return 0;
}

void CChart::ResetDemo()
{
    // A helper that returns true has done the whole reset; otherwise the chart's own demo traces
    // are emptied and given new periods. The tick count runs on either way.
    if (m_pHelper && m_pHelper->ResetDemo())
        return;
    std::lock_guard lock(m_traceLock);
    for (ChartTrace* trace : m_demoTraces.Items<ChartTrace>()) {
        trace->ResetDataBuffer();
        trace->m_nDemoPeriod = FreshDemoPeriod();
    }
}

// A sine between -1 and 1 that repeats every period ticks: with a period of 32, tick 8 gives 1 and
// tick 24 gives -1. A period of 0 gives a flat 0 instead of a division by zero.
double CChart::DemoSwing(qint32 tick, int period)
{
    const auto n = double(quint32(tick));
    return period != 0 ? std::sin(2.0 * kPi * n / double(period)) : 0.0;
}

void CChart::DemoTick()
{
    if (!m_pHelper || !m_pHelper->DemoStep(quint32(m_nDemoTick))) {
        const double t = SampleTime();
        std::lock_guard lock(m_traceLock);
        // The wave is centred in the range and swings a quarter of the span each way: for 0 to 100
        // it runs from 25 to 75.
        for (ChartTrace* trace : m_demoTraces.Items<ChartTrace>())
            trace->Push(m_dYMin + m_dYSpan / 2.0 + (m_dYSpan / 4.0) * DemoSwing(m_nDemoTick, trace->m_nDemoPeriod), t);
    }
    // Counting in unsigned avoids signed overflow. After 2147483647 the stored value turns
    // negative, but DemoSwing reads it as unsigned and the wave continues.
    m_nDemoTick = qint32(quint32(m_nDemoTick) + 1u);
    MarkChanged();
}

// ---------------------------------------------------------------------------
// Bindings

std::vector<ChartBinding> CChart::Bindings() const
{
    if (m_pHelper)
        return m_pHelper->Bindings();
    // a plain chart listens to what its traces name
    std::vector<ChartBinding> bindings;
    std::lock_guard lock(m_traceLock);
    qint32 channel = 0;
    for (const ChartTrace* trace : m_dataTraces.Items<ChartTrace>()) {
        if (trace->m_nSourceId != 0) {
            ChartBinding b;
            b.sourceId = trace->m_nSourceId;
            b.templateId = trace->m_nSensorId;
            b.element = trace->m_nElement;
            b.channel = channel;
            b.byKeyOrName = true;
            b.key = trace->m_nSensorKey;
            b.name = trace->m_strName;
            bindings.push_back(b);
        }
        // Traces without a source are counted too, because OnBound uses the channel as a position
        // in m_dataTraces: sources 5, 0, 7 give channels 0 and 2. The list order must therefore
        // hold until the binding is reported back.
        ++channel;
    }
    return bindings;
}

void CChart::OnBound(const ChartBinding& binding, CDataSourceVL* entry, CUDPSourceSensorItem* item)
{
    if (m_pHelper) {
        m_pHelper->OnBound(binding, entry, item);
        return;
    }
    std::lock_guard lock(m_traceLock);
    if (auto* trace = static_cast<ChartTrace*>(m_dataTraces.GetAt(binding.channel)))
        trace->m_pSourceEntry = entry;
}

// Drops the pointers to an entry or item that is going away. Traces only refer to their entry and
// do not own it, so it is cleared in both lists; a null entry matches no trace.
void CChart::Forget(const CDataSourceVL* entry, const CUDPSourceSensorItem* item)
{
    {
        std::lock_guard lock(m_traceLock);
        for (CNodeList* list : {&m_dataTraces, &m_demoTraces})
            for (ChartTrace* trace : list->Items<ChartTrace>())
                if (entry && trace->m_pSourceEntry == entry)
                    trace->m_pSourceEntry = nullptr;
    }
    if (m_pHelper)
        m_pHelper->Forget(entry, item);
}

// ---------------------------------------------------------------------------
// Geometry and hits

void CChart::MoveTo(qint32 x, qint32 y)
{
    m_rcChart.MoveTo(x, y);
    m_rcBitmap.MoveTo(x, y);
    UpdateFrameRects();
}

// Corners count clockwise from the top left, as the handles do, and the opposite corner stays put.
// Any other number leaves the chart as it is.
int CChart::SetCorner(int corner, qint32 x, qint32 y)
{
    switch (corner) {
    case 0: m_rcChart.left = x; m_rcChart.top = y; break;
    case 1: m_rcChart.right = x; m_rcChart.top = y; break;
    case 2: m_rcChart.right = x; m_rcChart.bottom = y; break;
    case 3: m_rcChart.left = x; m_rcChart.bottom = y; break;
    default: return 0;
    }
    Resize();
    UpdateFrameRects();
    return 0;
}

void CChart::UpdateFrameRects()
{
    const RECT& r = m_rcChart;
    m_rcInnerFrame = r.Inflated(-kFrameMargin);
    m_rcOuterFrame = r.Inflated(kFrameMargin);
    const RECT& o = m_rcOuterFrame;
    const RECT& i = m_rcInnerFrame;
    // Each handle spans the gap between outer and inner frame at its corner, a square of twice
    // kFrameMargin centred on the chart's corner.
    m_rcHandles[0] = RECT{o.left, o.top, i.left, i.top};
    m_rcHandles[1] = RECT{i.right, o.top, o.right, i.top};
    m_rcHandles[2] = RECT{i.right, i.bottom, o.right, o.bottom};
    m_rcHandles[3] = RECT{o.left, i.bottom, i.left, o.bottom};
}

// Tests from the outside in: beyond the outer frame is a miss, within the inner frame is the body,
// and the ring between them is checked for handles. Ring points off the handles count as body only
// while they lie inside the chart itself.
int CChart::HitTest(qint32 x, qint32 y)
{
    if (!m_rcOuterFrame.PtInRect(x, y))
        return CHART_HIT_NONE;
    if (m_rcInnerFrame.PtInRect(x, y)) {
        std::lock_guard lock(m_traceLock);
        // Besides answering, a hit in the body refreshes the hover marks. Legend rectangles are
        // relative to the chart's top left corner, so a point at 130 in a chart starting at 100 is
        // tested as 30.
        for (ChartTrace* trace : m_dataTraces.Items<ChartTrace>())
            if (trace->m_bInLegend)
                trace->m_bHover = trace->m_rcLegend.PtInRect(x - m_rcChart.left, y - m_rcChart.top);
        return CHART_HIT_BODY;
    }
    if (x < m_rcInnerFrame.left) {
        if (m_rcHandles[0].PtInRect(x, y))
            return CHART_HIT_TOPLEFT;
        if (m_rcHandles[3].PtInRect(x, y))
            return CHART_HIT_BOTTOMLEFT;
    } else if (x >= m_rcInnerFrame.right) {
        if (m_rcHandles[1].PtInRect(x, y))
            return CHART_HIT_TOPRIGHT;
        if (m_rcHandles[2].PtInRect(x, y))
            return CHART_HIT_BOTTOMRIGHT;
    }
    return m_rcChart.PtInRect(x, y) ? CHART_HIT_BODY : CHART_HIT_NONE;
}
