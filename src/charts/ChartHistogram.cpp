#include "charts/ChartHistogram.h"

#include "charts/Chart.h"
#include "charts/ChartKinds.h"
#include "platform/Numbers.h"

#include <cmath>
#include <limits>

namespace {

// A bin edge as a whole-number label: truncated toward zero, clamped to what prints.
QString WholeLabel(double v)
{
    if (std::isnan(v))
        v = 0.0;
    return QString::number(qint64(std::trunc(qBound(-1e15, v, 1e15))));
}

} // namespace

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

int CChartHistogram::MakeBins(int n, double minimum, double maximum)
{
    m_dRangeMin = minimum;
    m_dRangeMax = maximum;
    if (n <= 0)
        return int(m_bins.size());
    const double width = (maximum - minimum) / n;
    double lower = minimum;
    m_bins.reserve(m_bins.size() + size_t(n));
    for (int i = 0; i < n; ++i) {
        CHistoBin bin;
        bin.m_nIndex = i;
        bin.SetRange(lower, lower + width, m_nLabelDecimals);
        lower = bin.m_dUpper;
        m_bins.push_back(bin);
        ++m_nBinCount;
    }
    return int(m_bins.size());
}

void CChartHistogram::DeleteBins()
{
    m_bins.clear();
    m_nBinCount = 0;
}

CHistoBin* CChartHistogram::FindBin(double value)
{
    if (!(value >= m_dRangeMin && value <= m_dRangeMax))
        return nullptr;   // outside, or NaN
    const auto holds = [value](const CHistoBin& b) { return b.m_dLower <= value && value < b.m_dUpper; };
    if (m_dRangeMax - value > value - m_dRangeMin) {
        for (CHistoBin& b : m_bins)
            if (holds(b))
                return &b;
    } else {
        for (auto it = m_bins.rbegin(); it != m_bins.rend(); ++it)
            if (holds(*it))
                return &*it;
    }
    return nullptr;
}

CHistoBin* CChartHistogram::AddValue(double value)
{
    CHistoBin* bin = FindBin(value);
    if (!bin)
        return nullptr;
    ++bin->m_nCount;
    bin->m_strCount = QString::number(bin->m_nCount);
    const bool peakExists = m_nPeakIndex >= 0 && size_t(m_nPeakIndex) < m_bins.size();
    if (!peakExists || m_bins[size_t(m_nPeakIndex)].m_nCount < bin->m_nCount)
        m_nPeakIndex = bin->m_nIndex;

    if (bin->m_nCount >= m_nYAxisTop) {
        constexpr qint32 kMax = std::numeric_limits<qint32>::max();
        // steps drawn closer than 8 pixels are thinned out by doubling the step
        if (m_fStepHeight < 8.0f && m_nGridStep <= kMax / 2)
            m_nGridStep *= 2;
        if (m_nYAxisTop <= kMax - m_nGridStep)
            m_nYAxisTop += m_nGridStep;
        const float plotHeight = m_pChart ? float(m_pChart->m_rcPlot.Height()) : 0.0f;
        m_fStepHeight = m_nYAxisTop != 0 ? plotHeight * float(m_nGridStep) / float(m_nYAxisTop) : 0.0f;
    }
    ++m_nSampleTotal;
    return bin;
}

void CChartHistogram::SetAxis(qint32 top, qint32 step)
{
    m_nYAxisTop = top;
    m_nGridStep = step;
    m_nMinorStep = qint32(step / 10.0);
}

void CChartHistogram::Reset()
{
    for (CHistoBin& b : m_bins)
        b.m_nCount = 0;
    m_nPeakIndex = 0;
    m_nSampleTotal = 0;
}

void CChartHistogram::Layout()
{
    if (!m_pChart)
        return;
    const RECT& p = m_pChart->m_rcPlot;
    const float height = float(p.Height());
    const float top = float(m_nYAxisTop);
    const float binWidth = m_nBinCount > 0 ? float(p.Width()) / float(m_nBinCount) : 0.0f;
    m_rcAxisTitle = RECT{p.left, p.bottom + 18, p.right, p.bottom + 32};
    m_fStepHeight = top != 0.0f ? float(m_nGridStep) * height / top : 0.0f;
    for (CHistoBin& b : m_bins) {
        const auto x0 = qint32(float(b.m_nIndex) * binWidth + float(p.left));
        const auto x1 = qint32(float(x0) + binWidth);
        const auto columnTop = top != 0.0f ? qint32(float(p.bottom) - float(b.m_nCount) / top * height) : p.bottom;
        b.m_rcColumn = RECT{x0, columnTop, x1, p.bottom};
        b.m_rcLabel = RECT{x0, p.bottom + 4, x1, p.bottom + 16};
        b.m_rcCount = RECT{x0, columnTop - 12, x1, columnTop};
    }
}

// ---------------------------------------------------------------------------
// The kind's entry

namespace {

bool CopyHistogram(CChart& d, const CChart& s)
{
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
    return true;
}

} // namespace

extern const ChartKindEntry kHistogramKind{CHART_HISTOGRAM, nullptr, false, nullptr, nullptr, &CopyHistogram};
