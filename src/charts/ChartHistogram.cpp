/*
 * Sorts incoming values into bins, keeps track of the fullest bin and raises the vertical axis as
 * counts grow. Bound values come in through OnValue and demo values through DemoStep; both go to
 * AddValue, which finds the bin with FindBin. MakeBins builds the bins from a range, and Layout
 * turns their counts into rectangles. Loading and copying replace the bins under the model lock
 * and then put the stored labels back. The functions at the end connect this kind to the chart's
 * creation, storage, copying and placing.
 */
#include "charts/ChartHistogram.h"

#include "charts/Chart.h"
#include "charts/ChartKinds.h"
#include "charts/ChartRecordFields.h"
#include "drawing/FontSet.h"
#include "drawing/TGraphics.h"
#include "model/ModelLock.h"
#include "platform/Archive.h"
#include "platform/Numbers.h"
#include "platform/Random.h"

#include <QPainter>
#include <array>
#include <cmath>
#include <limits>

namespace {

// A bin edge as a whole-number label (NaN as 0).
QString WholeLabel(double v)
{
    return vx::WholeNumberText(std::isnan(v) ? 0.0 : v);
}

} // namespace

// m_nIndex must be set before this call, because the first label is made from it. MakeBins sets it
// first, and Relabel works on bins that already have it.
void CHistoBin::SetRange(double lower, double upper, int decimals)
{
    m_dLower = lower;
    m_dUpper = upper;
    m_strLabels[0] = QString::number(m_nIndex);
    if (decimals != 0) {
        m_strLabels[1] = vx::FormatFixed(lower, decimals);
        m_strLabels[2] = vx::FormatFixed(upper, decimals);
        m_strLabels[3] = m_strLabels[1] + QStringLiteral(" - ") + m_strLabels[2];
    } else {
        m_strLabels[1] = WholeLabel(lower);
        m_strLabels[2] = WholeLabel(upper);
        m_strLabels[3] = m_strLabels[1] + QStringLiteral(" - ") + m_strLabels[2];
    }
}

// Indexes start at 0 on each call although the bins are appended, so the list must be empty for
// m_nIndex to match the position in m_bins, which AddValue relies on for the peak. Ten bins over 0
// to 100 get edges 0, 10, 20 and so on.
int CChartHistogram::MakeBins(int n, double minimum, double maximum)
{
    m_dRangeMin = minimum;
    m_dRangeMax = maximum;
    // The range is stored even when no bins are made, and the division below never sees a zero
    // count.
    if (n <= 0)
        return int(m_bins.size());
    const double width = (maximum - minimum) / n;
    double lower = minimum;
    m_bins.reserve(m_bins.size() + size_t(n));
    for (int i = 0; i < n; ++i) {
        CHistoBin bin;
        bin.m_nIndex = i;
        bin.SetRange(lower, lower + width, m_nLabelDecimals);
        // The next bin starts at exactly the edge where this one ended, so rounding cannot leave a
        // gap or an overlap between neighbours.
        lower = bin.m_dUpper;
        m_bins.push_back(bin);
        ++m_nBinCount;
    }
    return int(m_bins.size());
}

// Leaves the peak index and the sample total alone; CopyFrom and Serialize set both to 0 after
// rebuilding. Pointers obtained from FindBin or AddValue are invalid afterwards.
void CChartHistogram::DeleteBins()
{
    m_bins.clear();
    m_nBinCount = 0;
}

CHistoBin* CChartHistogram::FindBin(double value)
{
    if (!(value >= m_dRangeMin && value <= m_dRangeMax))
        return nullptr;   // outside, or NaN
    // A value on a shared edge belongs to the upper bin: with edges 0, 10 and 20, the value 10 is
    // counted in the second bin.
    const auto holds = [value](const CHistoBin& b) { return b.m_dLower <= value && value < b.m_dUpper; };
    // Over 0 to 100, the value 20 is searched from the first bin (80 > 20) and 90 from the last
    // (10 is not above 90).
    if (m_dRangeMax - value > value - m_dRangeMin) {
        for (CHistoBin& b : m_bins)
            if (holds(b))
                return &b;
    } else {
        for (auto it = m_bins.rbegin(); it != m_bins.rend(); ++it)
            if (holds(*it))
                return &*it;
    }
    // Reached when no bin holds a value that passed the range test, for example 100 with ten bins
    // over 0 to 100, since the last bin excludes its upper edge.
    return nullptr;
}

CHistoBin* CChartHistogram::AddValue(double value)
{
    CHistoBin* bin = FindBin(value);
    if (!bin)
        return nullptr;
    ++bin->m_nCount;
    bin->m_strCount = QString::number(bin->m_nCount);
    // The peak index can outlive the bins it was set for, so it is checked before use. The
    // comparison below is strict: on a tie the earlier peak stays.
    const bool peakExists = m_nPeakIndex >= 0 && size_t(m_nPeakIndex) < m_bins.size();
    if (!peakExists || m_bins[size_t(m_nPeakIndex)].m_nCount < bin->m_nCount)
        m_nPeakIndex = bin->m_nIndex;

    // a step of 0 or less (only a damaged file holds one) leaves the axis as it is
    if (bin->m_nCount >= m_nYAxisTop && m_nGridStep > 0) {
        // Both tests against this limit keep the doubling and the addition from overflowing; an
        // axis that has no room left simply stops growing.
        constexpr qint32 kMax = std::numeric_limits<qint32>::max();
        // steps drawn closer than 8 pixels are thinned out by doubling the step
        if (m_fStepHeight < 8.0f && m_nGridStep <= kMax / 2)
            m_nGridStep *= 2;
        if (m_nYAxisTop <= kMax - m_nGridStep)
            m_nYAxisTop += m_nGridStep;
        // Worked out anew because the next growth decides by it. With a plot 40 high, top 50 and
        // step 10, a step is 8 pixels: a count of 50 raises the top to 60 and the step shrinks to
        // about 6.7, so a count of 60 doubles the step to 20 and raises the top to 80.
        m_fStepHeight = m_nYAxisTop != 0 ? float(m_nPlotHeight) * float(m_nGridStep) / float(m_nYAxisTop) : 0.0f;
    }
    // Values that fell into no bin returned earlier, so the total covers counted values only.
    ++m_nSampleTotal;
    return bin;
}

void CChartHistogram::SetAxis(qint32 top, qint32 step)
{
    m_nYAxisTop = top;
    m_nGridStep = step;
    // The fraction is cut off: a step of 10 gives 1, a step of 25 gives 2.
    m_nMinorStep = qint32(step / 10.0);
}

void CChartHistogram::Reset()
{
    for (CHistoBin& b : m_bins)
        b.m_nCount = 0;
    m_nPeakIndex = 0;
    m_nSampleTotal = 0;
}

// Needs the chart's plot rectangle to be final, so AfterBind corrects its left edge before calling
// this. Without a chart it does nothing.
void CChartHistogram::Layout()
{
    if (!m_pChart)
        return;
    vx::ModelLocker lock(vx::ModelLock());
    const RECT& p = m_pChart->m_rcPlot;
    m_nPlotHeight = p.Height();
    const float height = float(p.Height());
    const float top = float(m_nYAxisTop);
    const float binWidth = m_nBinCount > 0 ? float(p.Width()) / float(m_nBinCount) : 0.0f;
    m_rcAxisTitle = RECT{p.left, p.bottom + 18, p.right, p.bottom + 32};
    m_fStepHeight = top != 0.0f ? float(m_nGridStep) * height / top : 0.0f;
    for (CHistoBin& b : m_bins) {
        const auto x0 = qint32(float(b.m_nIndex) * binWidth + float(p.left));
        // The right edge is measured from the already truncated left edge, so a pixel may stay
        // free between columns: with a plot from 44 to 290 and ten bins of 24.6, bin 1 covers 68
        // to 92 and bin 2 starts at 93.
        const auto x1 = qint32(float(x0) + binWidth);
        // With top 50 and a plot 200 high, a count of 25 puts the column's top 100 pixels above
        // the bottom. An axis top of 0 would divide by zero, so the column is then flat.
        const auto columnTop = top != 0.0f ? qint32(float(p.bottom) - float(b.m_nCount) / top * height) : p.bottom;
        b.m_rcColumn = RECT{x0, columnTop, x1, p.bottom};
        b.m_rcLabel = RECT{x0, p.bottom + 4, x1, p.bottom + 16};
        b.m_rcCount = RECT{x0, columnTop - 12, x1, columnTop};
    }
}

// Replaces the labels of every bin, including those restored from a file or copied from another
// histogram.
void CChartHistogram::Relabel()
{
    if (m_nBinCount <= 0)
        return;
    const double width = (m_dRangeMax - m_dRangeMin) / m_nBinCount;
    double lower = m_dRangeMin;
    vx::ModelLocker lock(vx::ModelLock());
    for (CHistoBin& b : m_bins) {
        b.SetRange(lower, lower + width, m_nLabelDecimals);
        lower = b.m_dUpper;
    }
}

double CChartHistogram::RandomValue() const
{
    const int k = vx::Rand() % 101;
    // The float 0.01 is slightly below one hundredth, so over 0 to 100 the largest k gives just
    // under 100 and still lands in the last bin, whose upper edge is exclusive.
    return m_dRangeMin + (m_dRangeMax - m_dRangeMin) * (double(k) * double(0.01f));
}

// The label decimals are copied before MakeBins uses them. The source entry pointer is not copied;
// OnBound sets it when the copy is bound.
void CChartHistogram::CopyFrom(const CChartHistogram& o)
{
    m_nLabelDecimals = o.m_nLabelDecimals;
    m_nYAxisTop = o.m_nYAxisTop;
    m_nGridStep = o.m_nGridStep;
    m_nMinorStep = o.m_nMinorStep;
    m_nSpare = o.m_nSpare;
    m_strReservedA = o.m_strReservedA;
    m_strReservedB = o.m_strReservedB;
    m_strReservedC = o.m_strReservedC;
    m_nColumnPenStyle = o.m_nColumnPenStyle;
    m_nColumnPenWidth = o.m_nColumnPenWidth;
    m_crColumnPen = o.m_crColumnPen;
    m_crColumnFill = o.m_crColumnFill;
    m_crChartFrame = o.m_crChartFrame;
    m_crPeakFill = o.m_crPeakFill;
    m_bReserved1 = o.m_bReserved1;
    m_bReserved2 = o.m_bReserved2;
    m_bReserved3 = o.m_bReserved3;
    m_bReserved4 = o.m_bReserved4;
    m_bReserved5 = o.m_bReserved5;
    m_bHighlightPeak = o.m_bHighlightPeak;
    m_bShowCounts = o.m_bShowCounts;
    m_nReservedIntA = o.m_nReservedIntA;
    m_nReservedIntB = o.m_nReservedIntB;
    m_nSourceId = o.m_nSourceId;
    m_nSensorId = o.m_nSensorId;
    m_nElement = o.m_nElement;
    m_strXAxisTitle = o.m_strXAxisTitle;
    m_strYAxisTitle = o.m_strYAxisTitle;
    m_bShowXAxisTitle = o.m_bShowXAxisTitle;
    m_bShowYAxisTitle = o.m_bShowYAxisTitle;
    m_bPlotFrame = o.m_bPlotFrame;
    m_bChartFrame = o.m_bChartFrame;
    m_bShowTotals = o.m_bShowTotals;
    vx::ModelLocker lock(vx::ModelLock());
    DeleteBins();
    MakeBins(o.m_nBinCount, o.m_dRangeMin, o.m_dRangeMax);
    // MakeBins has just generated labels from the range; the other histogram's own texts replace
    // them, as they may differ.
    for (size_t i = 0; i < m_bins.size() && i < o.m_bins.size(); ++i)
        for (int l = 0; l < 4; ++l)
            m_bins[i].m_strLabels[l] = o.m_bins[i].m_strLabels[l];
    m_nPeakIndex = 0;
    m_nSampleTotal = 0;
}

namespace {

using vx::SerializeColour;
using vx::SerializeField;

// Reserved items: zeros written, whatever is read dropped.
void Reserved(CArchive& ar, int ints, int bools, int doubles = 0, int texts = 0, int rawBlocks = 0)
{
    for (int i = 0; i < ints; ++i)
        ar.IsStoring() ? void(ar << qint32(0)) : void(ar.ReadInt());
    for (int i = 0; i < bools; ++i) {
        bool b = false;
        SerializeField(ar, b);
    }
    for (int i = 0; i < doubles; ++i) {
        double d = 0.0;
        SerializeField(ar, d);
    }
    for (int i = 0; i < texts; ++i) {
        QString t;
        SerializeField(ar, t);
    }
    for (int i = 0; i < rawBlocks; ++i) {
        char block[16] = {};
        if (ar.IsStoring())
            ar.Write(block, 16);
        else
            ar.Read(block, 16);
    }
}

} // namespace

// One sequence serves both directions, so moving, adding or removing a field changes the file
// format.
void CChartHistogram::Serialize(CArchive& ar)
{
    const bool storing = ar.IsStoring();
    qint32 bins = m_nBinCount;
    SerializeField(ar, bins);
    // Checked before the count is used to size the label list and the bins.
    if (!storing && (bins < 1 || bins > kMaxBins))
        ar.ThrowBadData(QStringLiteral("A histogram with %1 bins is damaged (1 to %2 expected)").arg(bins).arg(kMaxBins));
    SerializeField(ar, m_nLabelDecimals);
    SerializeField(ar, m_nYAxisTop);
    SerializeField(ar, m_nGridStep);
    SerializeField(ar, m_nMinorStep);
    SerializeField(ar, m_nSpare);
    // The range is read into locals, and the members change only when MakeBins rebuilds the bins
    // under the lock.
    double rangeMin = m_dRangeMin;
    double rangeMax = m_dRangeMax;
    SerializeField(ar, rangeMin);
    SerializeField(ar, rangeMax);
    SerializeField(ar, m_strReservedA);
    SerializeField(ar, m_strReservedB);
    // The same member takes a second place in the record; on loading, this later value is the one
    // kept.
    SerializeField(ar, m_nSpare);
    SerializeField(ar, m_nColumnPenStyle);
    SerializeField(ar, m_nColumnPenWidth);
    SerializeColour(ar, m_crColumnPen);
    SerializeColour(ar, m_crColumnFill);
    SerializeColour(ar, m_crChartFrame);
    SerializeColour(ar, m_crPeakFill);
    // The order of this list is the order in the record, not that of the declarations.
    for (bool* b : {&m_bReserved1, &m_bReserved2, &m_bReserved3, &m_bHighlightPeak, &m_bReserved4, &m_bShowCounts})
        SerializeField(ar, *b);
    SerializeField(ar, m_nReservedIntB);
    SerializeField(ar, m_nSourceId);
    SerializeField(ar, m_nSensorId);
    SerializeField(ar, m_nReservedIntA);
    SerializeField(ar, m_nElement);
    SerializeField(ar, m_strReservedC);
    SerializeField(ar, m_strXAxisTitle);
    SerializeField(ar, m_strYAxisTitle);
    for (bool* b : {&m_bShowXAxisTitle, &m_bShowYAxisTitle, &m_bPlotFrame, &m_bChartFrame, &m_bShowTotals,
                    &m_bReserved5})
        SerializeField(ar, *b);
    Reserved(ar, 4, 3, 3, 2, 2);
    // A separate call, because these ints follow the raw blocks while Reserved handles ints first.
    Reserved(ar, 6, 0);

    if (storing) {
        // Only the labels of a bin are stored, not its counts. The loop must write as many groups
        // as the bin count at the start of the record says.
        for (CHistoBin& b : m_bins) {
            for (QString& label : b.m_strLabels)
                ar << label;
            Reserved(ar, 4, 3);
        }
        return;
    }
    // All labels are read before the lock is taken, so threads delivering values do not wait for
    // the archive.
    std::vector<std::array<QString, 4>> labels(static_cast<size_t>(bins));
    for (auto& l : labels) {
        for (QString& label : l)
            ar >> label;
        Reserved(ar, 4, 3);
    }
    vx::ModelLocker lock(vx::ModelLock());
    DeleteBins();
    MakeBins(bins, rangeMin, rangeMax);
    // The stored minor step was read only to keep its place; the value used is derived from the
    // grid step.
    m_nMinorStep = qint32(m_nGridStep / 10.0);
    for (size_t i = 0; i < m_bins.size(); ++i)
        for (int l = 0; l < 4; ++l)
            m_bins[i].m_strLabels[l] = labels[i][size_t(l)];
    m_nPeakIndex = 0;
    m_nSampleTotal = 0;
    m_nLabelMode = HISTO_LABEL_INDEX;
}

void CChartHistogram::AdjustLayout(int header)
{
    // value labels in a column of 40, room for the bin labels under the plot
    const RECT& bitmap = m_pChart->m_rcBitmap;
    m_pChart->m_rcYLabels.right = 40;
    // A bitmap of 300 by 220 gives a plot from 44 to 290 ending at 184. The 36 pixels below hold
    // the bin labels and the axis title, which Layout ends 32 below the plot.
    m_pChart->m_rcPlot = RECT{44, header, bitmap.Width() - 10, bitmap.Height() - 36};
}

void CChartHistogram::AfterBind()
{
    // the bins start right of the value labels, whether or not a view laid them out
    m_pChart->m_rcPlot.left = 44;
    Layout();
}

std::vector<ChartBinding> CChartHistogram::Bindings() const
{
    return {ChartBinding::Of(m_nSourceId, m_nSensorId, m_nElement)};
}

void CChartHistogram::OnBound(const ChartBinding&, CDataSourceVL* entry, CUDPSourceSensorItem*)
{
    // Source id 0 counts as unbound, and the pointer stays as it was. For other ids a null entry
    // is stored too, when the source is gone.
    if (m_nSourceId != 0)
        m_pSourceEntry = entry;
}

void CChartHistogram::Forget(const CDataSourceVL* entry, const CUDPSourceSensorItem*)
{
    if (entry && m_pSourceEntry == entry)
        m_pSourceEntry = nullptr;
}

bool CChartHistogram::OnValue(int, double value, ChartValueRow&)
{
    // counted as the single-precision value the template holds
    AddValue(float(value));
    // True even when AddValue dropped the value, so the chart is redrawn for it as well.
    return true;
}

// Takes the model lock itself, unlike OnValue, which is called with it held. Returning true keeps
// the chart's demo traces from taking the step.
bool CChartHistogram::DemoStep(quint32)
{
    vx::ModelLocker lock(vx::ModelLock());
    AddValue(RandomValue());
    return true;
}

bool CChartHistogram::ResetDemo()
{
    vx::ModelLocker lock(vx::ModelLock());
    Reset();
    return true;
}

// ---------------------------------------------------------------------------
// The kind's entry

CChartHelper* CChart::CreateHistogram(int bins, double minimum, double maximum)
{
    auto* histogram = new CChartHistogram;
    ReplaceHelper(histogram);
    histogram->MakeBins(bins, minimum, maximum);
    histogram->SetAxis(50, 10);
    return histogram;
}

namespace {

CChartHelper* MakeHistogram(CChart&)
{
    return new CChartHistogram;
}

void SerializeHistogram(CChart&, CChartHelper& helper, CArchive& ar)
{
    static_cast<CChartHistogram&>(helper).Serialize(ar);
}

bool CopyHistogram(CChart& d, const CChart& s)
{
    // Starts with no bins because CopyFrom makes them; if the source chart has no histogram
    // helper, the copy stays empty with the default axis.
    auto* histogram = static_cast<CChartHistogram*>(d.CreateHistogram(0, 0.0, 0.0));
    // the plot area's colour is part of this kind's look (the chart's own copy leaves it)
    d.m_crPlotBackground = s.m_crPlotBackground;
    if (auto* from = s.HelperAs<CChartHistogram>())
        histogram->CopyFrom(*from);
    d.Rescale();
    return true;
}

void PlaceHistogram(CChart& chart, const ChartPlacement& at)
{
    const RECT rc = at.Centred(300, 220);
    chart.m_strTitle = QStringLiteral("Histogram (ID: %1)").arg(chart.id);
    chart.CreateHistogram(10, 0, 100);
    chart.Create(at.view, at.system, rc);
    // LayoutIn ignores the rectangle passed and reads the chart's plot rectangle, so it comes
    // after Create.
    chart.m_pHelper->LayoutIn(rc);
}

} // namespace

// A const at namespace scope is local to its source file by default; extern makes the entry
// visible to others.
extern const ChartKindEntry kHistogramKind{.kind = CHART_HISTOGRAM,
                                           .create = &MakeHistogram,
                                           .serialize = &SerializeHistogram,
                                           .copy = &CopyHistogram,
                                           .place = &PlaceHistogram,
                                           .demoTraces = false};
