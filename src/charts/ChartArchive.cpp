// The chart record of the project archive and of gallery files, and the copy of
// one chart's settings into another.

#include "charts/Chart.h"

#include "charts/ChartHelper.h"
#include "charts/ChartKinds.h"
#include "charts/ChartRecordFields.h"
#include "charts/ChartTrace.h"
#include "model/RecordLists.h"
#include "platform/Archive.h"

#include <memory>

namespace {

// The smallest stored trace: eleven ints, three one-byte strings, two bools and
// five more ints.
constexpr qint32 kMinTraceBytes = 16 + 1 + 16 + 1 + 1 + 2 + 20;

// Reads or writes through the same reference, so one sequence of calls in Serialize describes the
// record for both directions.
void SerializeInt(CArchive& ar, qint32& v)
{
    if (ar.IsStoring())
        ar << v;
    else
        ar >> v;
}

using vx::SerializeColour;
using vx::SerializeField;

// Grid colour bytes as the record keeps them in reserved values B 0-2.
void PutGridColour(qint32* slots, COLORREF grid)
{
    // One channel per slot, as plain ints; Serialize puts the colour together again from the same
    // three slots, so the order red, green, blue must match there.
    slots[0] = vx::RedOf(grid);
    slots[1] = vx::GreenOf(grid);
    slots[2] = vx::BlueOf(grid);
}

} // namespace

// One pass serves storing and loading. The order of the calls is the layout of the record: moving,
// adding or dropping one shifts everything after it. The two directions part only after the shared
// fields, because loading has to build traces and a helper before it can read into them.
void CChart::Serialize(CArchive& ar)
{
    const bool storing = ar.IsStoring();
    if (storing)
        PutGridColour(m_nReservedB, m_crGrid);

    SerializeInt(ar, id);
    vx::SerializeRect(ar, m_rcBitmap);
    vx::SerializeRect(ar, m_rcChart);
    // Both rectangles are checked as soon as they are read, before the rest of the record and long
    // before Render works with their sizes.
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
    SerializeInt(ar, m_nDecimals);
    // The two reserved arrays are interleaved: B0, A0, B1, A1 and so on up to B9, A9. Splitting
    // this into two loops would change the record. B carries the grid colour in slots 0 to 2 and
    // the tab id in slot 9.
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
        {
            // The lock is held over the count and the traces together, so that the number written
            // matches the traces that follow and no trace is replaced meanwhile. It ends before
            // the helper's record.
            std::lock_guard lock(m_traceLock);
            ar << qint32(m_dataTraces.GetCount());
            for (ChartTrace* trace : m_dataTraces.Items<ChartTrace>())
                SerializeTrace(ar, *trace);
        }
        if (const ChartKindEntry* entry = FindChartKind(m_nKind); entry && entry->serialize) {
            // a chart without its helper stores a new one's record, so that it reads back
            std::unique_ptr<CChartHelper> made(m_pHelper || !entry->create ? nullptr : entry->create(*this));
            // The chart's own helper goes first, else the temporary one, which is freed at the end
            // of this block and never becomes the chart's. With neither, nothing is written after
            // the traces.
            if (CChartHelper* helper = m_pHelper ? m_pHelper : made.get())
                entry->serialize(*this, *helper, ar);
        }
        return;
    }

    // Undoes PutGridColour; it has to wait until the reserved values have been read.
    m_crGrid = vx::Rgb(m_nReservedB[0], m_nReservedB[1], m_nReservedB[2]);
    ReadTraces(ar);
    // the helper's record follows for the kinds that have one; any other kind, this
    // version's or not, ends after its traces and is kept as a plain chart
    if (const ChartKindEntry* entry = FindChartKind(m_nKind); entry && entry->create && entry->serialize) {
        // The helper must be in place before its record is read into it. ReplaceHelper takes the
        // model lock, which may not be taken while a trace lock is held; ReadTraces has released
        // its own by now.
        ReplaceHelper(entry->create(*this));
        entry->serialize(*this, *m_pHelper, ar);
    }
    // Scales, frames and picture depend on the fields, traces and helper read above, so they are
    // made last.
    Rescale();
    UpdateFrameRects();
    Render();
}

// Appends the stored traces to the data traces as they stand; nothing here empties the list first.
void CChart::ReadTraces(CArchive& ar)
{
    // The count is read against two bounds: at most 32,000 traces, and at least 57 bytes for each
    // (16 + 1 + 16 + 1 + 1 + 2 + 20). A field added to SerializeTrace changes that minimum too.
    const qint32 count = ar.ReadCount(kMaxTraces, kMinTraceBytes, "chart trace");
    for (qint32 i = 0; i < count; ++i) {
        // The unique_ptr owns the trace until the list takes it, so a trace whose record throws
        // halfway is freed and never reaches the list.
        auto trace = std::make_unique<ChartTrace>();
        SerializeTrace(ar, *trace);
        // Locked only for the append: the archive is read without holding up receiver threads, and
        // they can find a trace only once it is complete.
        std::lock_guard lock(m_traceLock);
        m_dataTraces.AddTail(trace.release());
    }
}

// Takes no lock itself: when storing, the caller already holds the trace lock, and a std::mutex
// must not be locked twice by one thread.
void CChart::SerializeTrace(CArchive& ar, ChartTrace& t)
{
    // A local copy, so that a damaged capacity is refused before it touches the trace.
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
    // Reached with 0 to 1,000,000 samples; 1,000,001 or -1 has already thrown.
    t.SetCapacity(capacity);
    t.MakeSolidPen();
}

// ---------------------------------------------------------------------------
// Copy

void CChart::CopySettings(bool fromOther, CChart& other)
{
    // The direction only decides which chart is source and which is target; everything below is
    // written once in terms of s and d.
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
    // The target's slots 0 to 2 come from the grid colour itself, since the source's slots are
    // brought up to date only when it is stored. The loop therefore copies B from slot 3 on, which
    // includes the tab id in slot 9.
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

    // the helper, by the source's kind; kinds without one end the copy here
    const ChartKindEntry* entry = FindChartKind(s.m_nKind);
    // A helper copy that reports failure ends here as well, so the frames and the picture are
    // remade only after a helper was copied.
    if (!entry || !entry->copy || !entry->copy(d, s))
        return;
    d.UpdateFrameRects();
    d.Render();
}
