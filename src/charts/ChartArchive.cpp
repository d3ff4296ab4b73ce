// The chart record of the project archive and of gallery files, and the copy of
// one chart's settings into another.

#include "charts/Chart.h"

#include "charts/ChartHelper.h"
#include "charts/ChartHistogram.h"
#include "charts/ChartStretchColBar.h"
#include "charts/ChartTrace.h"
#include "model/RecordLists.h"
#include "platform/Archive.h"
#include "visuals/ChartCustomGauge.h"

#include <memory>

namespace {

// The smallest stored trace: eleven ints, three one-byte strings, two bools and
// five more ints.
constexpr qint32 kMinTraceBytes = 16 + 1 + 16 + 1 + 1 + 2 + 20;

void SerializeInt(CArchive& ar, qint32& v)
{
    if (ar.IsStoring())
        ar << v;
    else
        ar >> v;
}

void SerializeColour(CArchive& ar, COLORREF& c)
{
    if (ar.IsStoring()) {
        ar << qint32(c);
    } else {
        c = COLORREF(ar.ReadInt());
    }
}

template <typename T> void SerializeField(CArchive& ar, T& v)
{
    if (ar.IsStoring())
        ar << v;
    else
        ar >> v;
}

// Grid colour bytes as the record keeps them in reserved values B 0-2.
void PutGridColour(qint32* slots, COLORREF grid)
{
    slots[0] = vx::RedOf(grid);
    slots[1] = vx::GreenOf(grid);
    slots[2] = vx::BlueOf(grid);
}

} // namespace

bool CChart::IsArchivedKind(qint32 kind)
{
    return kind == CHART_LINE || kind == CHART_COLUMN || kind == CHART_BAR;
}

void CChart::Serialize(CArchive& ar)
{
    const bool storing = ar.IsStoring();
    if (storing) {
        // the helper records of the other kinds come with their helpers' own work;
        // until then such a chart is refused rather than stored without its helper
        if (!IsArchivedKind(m_nKind))
            throw CArchiveException(CArchiveException::generic,
                                    QStringLiteral("Charts of this kind cannot be saved by this version yet."));
        PutGridColour(m_nReservedB, m_crGrid);
    }

    SerializeInt(ar, id);
    vx::SerializeRect(ar, m_rcBitmap);
    vx::SerializeRect(ar, m_rcChart);
    if (ar.IsLoading()) {
        ar.CheckPixelSize(m_rcBitmap, "a chart");
        ar.CheckPixelSize(m_rcChart, "a chart");
    }
    vx::SerializeRect(ar, m_rcReserved);
    SerializeField(ar, m_strTitle);
    SerializeField(ar, m_strAxisLabel);
    for (COLORREF* c : {&m_crBackground, &m_crAxisText, &m_crTitle, &m_crLegendText, &m_crAxisLabel, &m_crPlotBackground})
        SerializeColour(ar, *c);
    for (qint32* v : {&m_nTitleFontSize, &m_nAxisFontSize, &m_nLegendFontSize, &m_nAxisLabelFontSize,
                      &m_nLegendPosition, &m_nReservedInt1, &m_nReservedInt2, &m_nKind})
        SerializeInt(ar, *v);
    if (!storing && !IsArchivedKind(m_nKind))
        ar.ThrowBadData(QStringLiteral("Charts of kind %1 cannot be read by this version yet").arg(m_nKind));
    SerializeInt(ar, m_nDecimals);
    for (int i = 0; i < 10; ++i) {
        SerializeInt(ar, m_nReservedB[i]);
        SerializeInt(ar, m_nReservedA[i]);
    }
    for (bool* b : {&m_bTitleBold, &m_bLegendBold, &m_bAxisBold, &m_bShowAxisLabel, &m_bAxisLabelBold,
                    &m_bAxisLabelVertical})
        SerializeField(ar, *b);
    for (QString* s : {&m_strTitleFace, &m_strLegendFace, &m_strAxisFace, &m_strAxisLabelFace})
        SerializeField(ar, *s);
    for (double* d : {&m_dYMin, &m_dYMax, &m_dMajorStep, &m_dMinorStep, &m_dXScale, &m_dYScale, &m_dYSpan,
                      &m_dReserved, &m_dTimeSpan})
        SerializeField(ar, *d);
    SerializeInt(ar, m_nFlags);
    SerializeField(ar, m_bShowTimeLabels);
    SerializeField(ar, m_bShowYLabels);

    if (storing) {
        std::lock_guard lock(m_traceLock);
        ar << qint32(m_dataTraces.GetCount());
        for (ChartTrace* trace : m_dataTraces.Items<ChartTrace>())
            SerializeTrace(ar, *trace);
        return;
    }

    m_crGrid = vx::Rgb(m_nReservedB[0], m_nReservedB[1], m_nReservedB[2]);
    ReadTraces(ar);
    // line, column and bar charts have no helper record
    Rescale();
    UpdateFrameRects();
    Render();
}

void CChart::ReadTraces(CArchive& ar)
{
    const qint32 count = ar.ReadCount(kMaxTraces, kMinTraceBytes, "chart trace");
    for (qint32 i = 0; i < count; ++i) {
        auto trace = std::make_unique<ChartTrace>();
        SerializeTrace(ar, *trace);
        std::lock_guard lock(m_traceLock);
        m_dataTraces.AddTail(trace.release());
    }
}

void CChart::SerializeTrace(CArchive& ar, ChartTrace& t)
{
    qint32 capacity = t.m_nCapacity;
    SerializeInt(ar, t.id);
    SerializeInt(ar, t.m_nSourceId);
    SerializeInt(ar, t.m_nSensorId);
    SerializeInt(ar, t.m_nSensorKey);
    SerializeField(ar, t.m_strName);
    SerializeInt(ar, t.m_nElement);
    SerializeInt(ar, t.m_nColumnWidth);
    SerializeInt(ar, t.m_nReserved1);
    SerializeColour(ar, t.m_crColour);
    SerializeField(ar, t.m_strLegend);
    SerializeField(ar, t.m_strName);   // the second copy is the one kept
    SerializeField(ar, t.m_bInLegend);
    SerializeField(ar, t.m_bMinMaxLines);
    SerializeInt(ar, t.m_nPenWidth);
    SerializeInt(ar, t.m_nPenStyle);
    SerializeInt(ar, t.m_nDrawStyle);
    SerializeInt(ar, t.m_nReserved2);
    SerializeInt(ar, capacity);
    if (ar.IsStoring())
        return;
    // samples are not stored: the arrays start empty and grow as samples arrive; a
    // capacity beyond what a trace may hold is damage
    if (capacity < 0 || capacity > kMaxTraceCapacity)
        ar.ThrowBadData(QStringLiteral("Damaged file: a chart trace's capacity of %1 samples is not possible.").arg(capacity));
    t.SetCapacity(capacity);
    t.MakeSolidPen();
}

// ---------------------------------------------------------------------------
// Copy

void CChart::CopySettings(bool fromOther, CChart& other)
{
    CChart& s = fromOther ? other : *this;
    CChart& d = fromOther ? *this : other;
    if (&s == &d)
        return;

    d.m_rcBitmap = s.m_rcBitmap;
    d.m_rcChart = s.m_rcChart;
    d.m_rcReserved = s.m_rcReserved;
    d.m_strTitle = s.m_strTitle;
    d.m_strAxisLabel = s.m_strAxisLabel;
    d.m_crBackground = s.m_crBackground;
    d.m_crGrid = s.m_crGrid;
    d.m_crAxisText = s.m_crAxisText;
    d.m_crTitle = s.m_crTitle;
    d.m_crLegendText = s.m_crLegendText;
    d.m_crAxisLabel = s.m_crAxisLabel;
    d.m_nTitleFontSize = s.m_nTitleFontSize;
    d.m_nAxisFontSize = s.m_nAxisFontSize;
    d.m_nLegendFontSize = s.m_nLegendFontSize;
    d.m_nAxisLabelFontSize = s.m_nAxisLabelFontSize;
    d.m_nLegendPosition = s.m_nLegendPosition;
    d.m_nReservedInt1 = s.m_nReservedInt1;
    d.m_nReservedInt2 = s.m_nReservedInt2;
    d.m_nKind = s.m_nKind;
    d.m_nDecimals = s.m_nDecimals;
    PutGridColour(d.m_nReservedB, s.m_crGrid);
    for (int i = 0; i < 10; ++i) {
        d.m_nReservedA[i] = s.m_nReservedA[i];
        if (i >= 3)
            d.m_nReservedB[i] = s.m_nReservedB[i];
    }
    d.m_bTitleBold = s.m_bTitleBold;
    d.m_bLegendBold = s.m_bLegendBold;
    d.m_bAxisBold = s.m_bAxisBold;
    d.m_bShowTitle = s.m_bShowTitle;
    d.m_bShowAxisLabel = s.m_bShowAxisLabel;
    d.m_bAxisLabelBold = s.m_bAxisLabelBold;
    d.m_bAxisLabelVertical = s.m_bAxisLabelVertical;
    d.m_strTitleFace = s.m_strTitleFace;
    d.m_strLegendFace = s.m_strLegendFace;
    d.m_strAxisFace = s.m_strAxisFace;
    d.m_strAxisLabelFace = s.m_strAxisLabelFace;
    d.m_dYMin = s.m_dYMin;
    d.m_dYMax = s.m_dYMax;
    d.m_dMajorStep = s.m_dMajorStep;
    d.m_dMinorStep = s.m_dMinorStep;
    d.m_dXScale = s.m_dXScale;
    d.m_dYScale = s.m_dYScale;
    d.m_dYSpan = s.m_dYSpan;
    d.m_dReserved = s.m_dReserved;
    d.m_dTimeSpan = s.m_dTimeSpan;
    d.m_nFlags = s.m_nFlags;
    d.m_bShowYLabels = s.m_bShowYLabels;
    d.m_bShowTimeLabels = s.m_bShowTimeLabels;

    switch (s.m_nKind) {
    case CHART_HISTOGRAM: {
        auto* histogram = static_cast<CChartHistogram*>(d.CreateHistogram(0, 0.0, 0.0));
        if (auto* from = s.HelperAs<CChartHistogram>()) {
            histogram->DeleteBins();
            histogram->MakeBins(from->m_nBinCount, from->m_dRangeMin, from->m_dRangeMax);
            histogram->SetAxis(from->m_nYAxisTop, from->m_nGridStep);
            histogram->m_nLabelDecimals = from->m_nLabelDecimals;
            histogram->m_nSourceId = from->m_nSourceId;
            histogram->m_nSensorId = from->m_nSensorId;
            histogram->m_nElement = from->m_nElement;
        }
        d.Rescale();
        break;
    }
    case CHART_CUSTOMGAUGE: {
        if (d.m_pHelper)
            return;
        auto* gauge = static_cast<CChartCustomGauge*>(d.CreateCustomGauge());
        if (auto* from = s.HelperAs<CChartCustomGauge>()) {
            gauge->m_dScaleMin = from->m_dScaleMin;
            gauge->m_dScaleMax = from->m_dScaleMax;
            gauge->m_dScaleAngle = from->m_dScaleAngle;
            gauge->m_nCompanionInputId = from->m_nCompanionInputId;
        }
        d.SetRange(0.0, 360.0, 10.0, 5.0);
        d.Rescale();
        break;
    }
    case CHART_STRETCHCOLBAR: {
        if (d.m_pHelper)
            return;
        auto* bar = new CChartStretchColBar;
        d.ReplaceHelper(bar);
        if (auto* from = s.HelperAs<CChartStretchColBar>()) {
            bar->m_nOrientation = from->m_nOrientation;
            bar->m_nSourceId = from->m_nSourceId;
            bar->m_nSensorId = from->m_nSensorId;
            bar->m_nElement = from->m_nElement;
            d.SetRange(s.m_dYMin, s.m_dYMax, s.m_dMajorStep, s.m_dMinorStep);
        }
        d.Rescale();
        break;
    }
    default:
        return;   // no helper: neither layout nor render
    }
    d.UpdateFrameRects();
    d.Render();
}
