// The histogram's picture: the frame, plot area, axis titles and bin labels do
// not move; columns, counts, the peak, the grid of the growing axis and the
// totals are drawn over them on every frame.

#include "charts/ChartHistogram.h"

#include "charts/Chart.h"
#include "charts/ChartDrawKit.h"
#include "drawing/TGraphics.h"
#include "model/ModelLock.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

namespace {

constexpr COLORREF kAxisGrey = 0x5C5C5C;
// Grid lines closer than a pixel can not be told apart; the axis doubles its step
// long before, so only a damaged file reaches this.
constexpr int kMaxGridLines = 4096;

QColor Q(COLORREF c)
{
    return vx::ToQColor(c);
}

} // namespace

void CChartHistogram::DrawStatic(QPainter& p)
{
    if (!m_pChart)
        return;
    const CChart& chart = *m_pChart;
    const RECT& P = chart.m_rcPlot;
    const QRect bitmap(0, 0, chart.m_rcBitmap.Width(), chart.m_rcBitmap.Height());
    p.save();
    p.fillRect(bitmap, Q(chart.m_crBackground));
    CTGraphics::GradientFillRect(p, P, vx::ScaleColor(chart.m_crPlotBackground, 1.3), chart.m_crPlotBackground, true);

    p.setPen(Qt::black);
    if (m_bShowYAxisTitle)
        chartkit::UpwardTextAt(p, chartkit::Font(CFontSet::FONT_12_BOLD_VERTICAL), 6, (P.top + P.bottom) / 2 + 20,
                               m_strYAxisTitle);
    if (m_nLabelMode != HISTO_LABEL_NONE) {
        const int which = m_nLabelMode >= 0 && m_nLabelMode <= 3 ? m_nLabelMode : 0;
        p.setFont(chartkit::Font(CFontSet::FONT_12));
        for (const CHistoBin& b : m_bins)
            CTGraphics::DrawText(p, b.m_strLabels[which], b.m_rcLabel, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }

    if (m_bPlotFrame)
        CTGraphics::DrawSunkenEdge(p, P);
    if (m_bChartFrame) {
        p.setPen(QPen(Q(m_crChartFrame), 1));
        const int r = bitmap.width() - 2, b = bitmap.height() - 2;
        const QPoint corners[5] = {{0, 0}, {r, 0}, {r, b}, {0, b}, {0, 0}};
        p.drawPolyline(corners, 5);
    }
    p.setPen(Qt::black);
    if (m_bShowXAxisTitle) {
        p.setFont(chartkit::Font(CFontSet::FONT_14_HEAVY));
        CTGraphics::DrawText(p, m_strXAxisTitle, m_rcAxisTitle, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    if (chart.m_bShowTitle) {
        p.setFont(chart.m_titleFont);
        p.setPen(Q(chart.m_crTitle));
        CTGraphics::DrawText(p, chart.m_strTitle, chart.m_rcTitle, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    p.restore();
}

void CChartHistogram::DrawDynamic(QPainter& p)
{
    if (!m_pChart)
        return;
    const CChart& chart = *m_pChart;
    const RECT P = chart.m_rcPlot;
    const float h = float(P.Height());

    // what the receivers change, taken in one piece
    struct Column
    {
        qint32 count;
        RECT column;
        RECT countRect;
        QString countText;
    };
    std::vector<Column> columns;
    qint32 top, step, total, peak;
    float stepHeight;
    {
        vx::ModelLocker lock(vx::ModelLock());
        columns.reserve(m_bins.size());
        for (const CHistoBin& b : m_bins)
            columns.push_back({b.m_nCount, b.m_rcColumn, b.m_rcCount, b.m_strCount});
        top = m_nYAxisTop;
        step = m_nGridStep;
        total = m_nSampleTotal;
        peak = m_nPeakIndex;
        stepHeight = m_fStepHeight;
    }

    // the totals stand in a box of their own at the plot's top-left: counts that
    // would run under it are left out rather than drawn over by it
    p.save();
    p.setFont(chartkit::Font(CFontSet::FONT_12));
    const QString totals[2] = {QStringLiteral("Total Samples: %1").arg(total),
                               QStringLiteral("Total Bins: %1").arg(m_nBinCount)};
    QRect totalsBox;
    if (m_bShowTotals) {
        const QFontMetrics metrics(p.font());
        const int width = qMax(metrics.horizontalAdvance(totals[0]), metrics.horizontalAdvance(totals[1]));
        totalsBox = QRect(P.left + 4, P.top + 4, width + 8, 14 + metrics.height() + 6);
    }
    p.setPen(chartkit::Pen(m_nColumnPenStyle, m_nColumnPenWidth, m_crColumnPen));
    p.setBrush(Q(m_crColumnFill));
    p.setFont(chartkit::Font(CFontSet::FONT_12));
    for (Column& c : columns) {
        if (c.count <= 0 || top <= 0)
            continue;
        c.column.top = qint32(std::trunc(std::fmax(-1e6f, float(P.bottom) - float(c.count) / float(top) * h)));
        if (!c.column.IsEmpty())
            p.drawRect(c.column.left, c.column.top, c.column.Width() - 1, c.column.Height() - 1);
        if (m_bShowCounts) {
            const int height = c.countRect.Height();
            c.countRect.top = c.column.top - 12;
            c.countRect.bottom = c.countRect.top + height;
            if (totalsBox.intersects(c.countRect.ToQRect()))
                continue;
            p.save();
            p.setPen(Qt::black);
            CTGraphics::DrawText(p, c.countText, c.countRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            p.restore();
        }
    }
    p.setBrush(Qt::NoBrush);
    if (m_bHighlightPeak && total > 0 && peak >= 0 && size_t(peak) < columns.size() && columns[size_t(peak)].count != 0) {
        const RECT& c = columns[size_t(peak)].column;
        if (!c.IsEmpty()) {
            p.fillRect(c.ToQRect(), Q(m_crPeakFill));
            p.setPen(QPen(Qt::black, 1));
            const QPoint corners[5] = {{c.left, c.top}, {c.right - 2, c.top}, {c.right - 2, c.bottom - 2},
                                       {c.left, c.bottom - 2}, {c.left, c.top}};
            p.drawPolyline(corners, 5);
        }
    }

    // the grid of the axis as it has grown
    const bool lines = chart.m_bShowYLabels;
    const QPen gridPen = lines ? QPen(Q(chart.m_crGrid), 1, Qt::DotLine) : QPen(Q(kAxisGrey), 1);
    const auto gridLine = [&](int y) {
        p.setPen(gridPen);
        if (lines)
            p.drawLine(P.left, y, P.right, y);
        else
            p.drawLine(P.left - 3, y, P.left, y);
    };
    // labels thin out to what fits: every grid line keeps its line, but only every
    // n-th one its number, so that no two numbers touch
    p.setFont(chartkit::Font(CFontSet::FONT_14));
    const int labelHeight = QFontMetrics(p.font()).height();
    int lastLabel = P.bottom;
    const auto label = [&](int y, qint32 value) {
        p.setPen(Q(kAxisGrey));
        chartkit::TextAt(p, P.left - 20, y - 8, QString::number(value));
        lastLabel = y;
    };
    label(P.bottom, 0);
    qint64 value = step;
    if (stepHeight > 0.0f && std::isfinite(stepHeight)) {
        int k = 1;
        int y = int(float(P.bottom) - stepHeight);
        while (y > P.top + 4 && k <= kMaxGridLines) {
            gridLine(y);
            if (lastLabel - y >= labelHeight)
                label(y, qint32(value));
            value += step;
            ++k;
            y = int(float(P.bottom) - stepHeight * float(k));
        }
    }
    if (lastLabel - P.top >= labelHeight)
        label(P.top, qint32(value));

    if (m_bShowTotals) {
        p.setFont(chartkit::Font(CFontSet::FONT_12));
        p.setPen(QPen(Q(kAxisGrey), 1));
        p.setBrush(Q(vx::ScaleColor(chart.m_crPlotBackground, 1.3)));
        p.drawRect(totalsBox.adjusted(0, 0, -1, -1));
        p.setPen(Qt::black);
        chartkit::TextAt(p, totalsBox.left() + 4, totalsBox.top() + 3, totals[0]);
        chartkit::TextAt(p, totalsBox.left() + 4, totalsBox.top() + 3 + 14, totals[1]);
    }
    p.restore();
}
