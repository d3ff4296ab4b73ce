// The stretch column bar's picture: fills, scale and outlines of chart and track
// do not move; the column, the axis label over it and the value text do. The title
// may lie outside the chart: it joins the chart's cached picture on the canvas.

#include "charts/ChartStretchColBar.h"

#include "charts/Chart.h"
#include "charts/ChartDrawKit.h"
#include "drawing/TGraphics.h"
#include "platform/Numbers.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// More scale lines than this can not be told apart; the dialogs allow 49.
constexpr int kMaxDivisions = 4096;
// 1 << 20 is 1048576, small enough that offsets added to a pixel position later still fit an int.
constexpr double kPixelLimit = 1 << 20;

// Converts to int only after the NaN test and the clamp, because converting a NaN or a double
// outside int's range is undefined. 3e12 becomes 1048576, and a fraction is cut off towards zero.
int Px(double v)
{
    if (std::isnan(v))
        return 0;
    return int(std::clamp(v, -kPixelLimit, kPixelLimit));
}

void FillArea(QPainter& p, const RECT& r, const ChartFillStyle& fill, bool verticalGradient)
{
    if (fill.gradient)
        CTGraphics::GradientFillRect(p, r, vx::ScaleColor(fill.colour, 1.3), fill.colour, verticalGradient);
    else if (!r.IsEmpty())
        p.fillRect(r.ToQRect(), vx::ToQColor(fill.colour));
}

// QPainter's drawRect with a one-pixel pen covers one pixel more than the given width and height.
// Taking 1 off keeps the line inside: a rectangle from 0 to 100 is outlined on pixels 0 and 99.
void Outline(QPainter& p, const RECT& r, const ChartLineStyle& line)
{
    if (!line.shown || r.IsEmpty())
        return;
    p.setPen(chartkit::Pen(line.style, line.width, line.colour));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.left, r.top, r.Width() - 1, r.Height() - 1);
}

} // namespace

// One edge stays on the plot's base, the other moves with the value. With the plot from top 20 to
// bottom 220, minimum 0 and span 100, a unit is 2 pixels, so 25 puts the top at 170; 150 would
// give -80 and is held at 20. A value below the minimum ends up with no height.
RECT CChartStretchColBar::ColumnRect(double value) const
{
    if (!m_pChart)
        return RECT{};
    const CChart& c = *m_pChart;
    const RECT& P = c.m_rcPlot;
    const double s = c.m_dYSpan;
    // Written as a negation so that a NaN span is refused too, before the division below.
    if (!(s > 0.0) || !std::isfinite(value))
        return RECT{};
    RECT column;
    if (m_nOrientation == 0) {
        const double p = double(float(P.Height()) / float(s));
        column = RECT{P.left, Px(P.bottom - (value - c.m_dYMin) * p), P.right, P.bottom};
    } else {
        const double p = double(float(P.Width()) / float(s));
        column = RECT{P.left, P.top, Px(P.left + (value - c.m_dYMin) * p), P.bottom};
    }
    // kept to its track, whatever the value
    column.left = std::clamp(column.left, P.left, P.right);
    column.right = std::clamp(column.right, P.left, P.right);
    column.top = std::clamp(column.top, P.top, P.bottom);
    column.bottom = std::clamp(column.bottom, P.top, P.bottom);
    return column;
}

void CChartStretchColBar::DrawStatic(QPainter& p)
{
    if (!m_pChart)
        return;
    const CChart& chart = *m_pChart;
    const RECT& P = chart.m_rcPlot;
    const RECT bitmap{0, 0, chart.m_rcBitmap.Width(), chart.m_rcBitmap.Height()};
    const double m = chart.m_dYMin;
    const double s = chart.m_dYSpan;
    const double j = chart.m_dMajorStep;
    const bool vertical = m_nOrientation == 0;
    m_rcValue = P;
    p.save();

    if (m_chartFill.filled) {
        // A gradient is laid over the plot only, a flat fill over the whole bitmap.
        if (m_chartFill.gradient)
            FillArea(p, P, m_chartFill, true);
        else
            p.fillRect(bitmap.ToQRect(), vx::ToQColor(m_chartFill.colour));
    }
    if (m_trackFill.filled)
        FillArea(p, P, m_trackFill, true);

    // the scale: a step of 0 or less, or an empty span, has no divisions to draw
    const float pixelsPerUnit = s > 0.0 ? float(vertical ? P.Height() : P.Width()) / float(s) : 0.0f;
    const float d = pixelsPerUnit * float(j);
    m_fDivisionHeight = d;
    // float(s) can underflow to 0 for a tiny span, which makes d infinite; isfinite then drops the
    // scale.
    const bool scale = s > 0.0 && j > 0.0 && std::isfinite(d) && d > 0.0f;
    const QPen gridPen = chartkit::Pen(m_grid.style, m_grid.width, m_grid.colour);
    const auto line = [&](int at) {
        if (!m_grid.shown)
            return;
        p.setPen(gridPen);
        if (vertical)
            p.drawLine(P.left, at, P.right, at);
        else
            p.drawLine(at, P.top, at, P.bottom);
    };
    // Both boxes are centred on the first line, at the minimum. The vertical one is m_nLabelWidth
    // - 4 pixels wide, so a label width of 4 or less leaves it empty and label() draws nothing.
    RECT box = vertical ? RECT{P.left - m_nLabelWidth, P.bottom - 8, P.left - 4, P.bottom + 8}
                        : RECT{P.left - 10, P.bottom + 4, P.left + 10, P.bottom + 20};
    const int decimals = std::clamp(chart.m_nDecimals, 0, 20);
    // Bar labels are rounded to whole numbers and may run past their 20-pixel box because of
    // DT_NOCLIP; column labels use the chart's decimals.
    const auto label = [&](double value) {
        if (!m_bShowScaleLabels || box.IsEmpty())
            return;
        p.setPen(vx::ToQColor(m_crScaleLabel));
        if (vertical)
            CTGraphics::DrawText(p, vx::FormatFixed(value, decimals), box, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        else
            CTGraphics::DrawText(p, vx::FormatFixed(value, 0), box, DT_CENTER | DT_SINGLELINE | DT_NOCLIP);
    };
    p.setFont(vertical ? m_scaleFont : chartkit::Font(CFontSet::FONT_14));
    if (scale && (m_bShowScaleLabels || m_grid.shown)) {
        if (vertical) {
            line(int(P.bottom - 0.5));
            label(m);
            int k = 1;
            // Each position is computed from k, not added up, so rounding does not accumulate.
            // With top 20, bottom 220 and d 50 the loop draws 170, 120 and 70; kMaxDivisions ends
            // it when d is a tiny fraction of a pixel.
            int y = int(float(P.bottom) - d);
            for (; y > P.top && k <= kMaxDivisions; ++k, y = int(float(P.bottom) - d * float(k))) {
                line(y);
                box.MoveTo(box.left, y - 8);
                label(m + k * j);
            }
            // The position that ends the loop still gets a line when it is on the top edge or one
            // pixel above it. In the example y is 20 and k is 4, so with minimum 0 and a step of
            // 25 its label is 100.
            if (y + 1 >= P.top && k <= kMaxDivisions) {
                line(y);
                box.MoveTo(box.left, y - 8);
                label(m + k * j);
            }
        } else {
            line(P.left);
            label(m);
            int k = 1;
            int x = int(float(P.left) + d - 0.5f);
            for (; x < P.right && k <= kMaxDivisions; ++k, x = int(float(P.left) + d * float(k))) {
                line(x);
                box.MoveTo(x - 10, box.top);
                label(m + k * j);
            }
            // The closing line goes one pixel to the left, inside the plot: with left 40, right
            // 240 and d 50 the loop stops at x 240 and the line is drawn at 239.
            if (x - 1 <= P.right && k <= kMaxDivisions) {
                line(x - 1);
                box.MoveTo(x - 10, box.top);
                label(m + k * j);
            }
        }
    }

    Outline(p, bitmap, m_chartOutline);
    Outline(p, P, m_track);

    p.restore();
}

void CChartStretchColBar::DrawDynamic(QPainter& p)
{
    if (!m_pChart)
        return;
    const RECT column = ColumnRect(m_dValue.load());
    p.save();
    if (m_columnFill.filled && !column.IsEmpty()) {
        if (m_columnFill.gradient)
            CTGraphics::GradientFillRect(p, column, vx::ScaleColor(m_columnFill.colour, 1.3), m_columnFill.colour,
                                         false);
        else
            p.fillRect(column.ToQRect(), vx::ToQColor(m_columnFill.colour));
    }
    Outline(p, column, m_column);
    p.restore();
}

void CChartStretchColBar::DrawStaticOnCanvas(QPainter& canvas, const QPoint& origin)
{
    if (!m_pChart)
        return;
    const CChart& chart = *m_pChart;
    // Runs before the visibility test, so the title's rectangle and format are refreshed even
    // while the title is hidden.
    PlaceTitle();
    if (!chart.m_bShowTitle)
        return;
    canvas.save();
    RECT title = m_rcTitle;
    title.Offset(origin.x(), origin.y());
    canvas.setFont(chart.m_titleFont);
    canvas.setPen(vx::ToQColor(chart.m_crTitle));
    CTGraphics::DrawText(canvas, chart.m_strTitle, title, unsigned(m_nTitleFormat));
    canvas.restore();
}

void CChartStretchColBar::DrawDynamicOnCanvas(QPainter& canvas, const QPoint& origin)
{
    if (!m_pChart)
        return;
    const CChart& chart = *m_pChart;
    const RECT& P = chart.m_rcPlot;
    const bool vertical = m_nOrientation == 0;
    canvas.save();
    if (m_bShowAxisLabel) {
        // the label gets its own place: along the top of a bar's track, or reading
        // upwards in the lower half of a column's track, clear of the value text; it
        // goes over the column so that the column never hides it
        canvas.setFont(chartkit::Font(CFontSet::FONT_14_HEAVY));
        canvas.setPen(Qt::black);
        if (vertical) {
            m_rcAxisLabel = RECT{P.left, (P.top + P.bottom) / 2, P.right, P.bottom};
            const int cx = (m_rcAxisLabel.left + m_rcAxisLabel.right) / 2;
            const int cy = (m_rcAxisLabel.top + m_rcAxisLabel.bottom) / 2;
            canvas.save();
            // The origin moves to the centre of the label area and the axes turn, so the box's
            // width now runs up the screen. With top 20 and bottom 220 the area is 120 to 220 and
            // half is 50, which makes the text box 100 long and 20 across.
            canvas.translate(origin.x() + cx, origin.y() + cy);
            canvas.rotate(-90.0);
            const int half = m_rcAxisLabel.Height() / 2;
            CTGraphics::DrawText(canvas, m_strAxisLabel, RECT{-half, -10, half, 10},
                                 DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            // Undoes the turn, or the value text below would be rotated too.
            canvas.restore();
        } else {
            m_rcAxisLabel = RECT{P.left, P.top, P.right, P.top + 20};
            RECT at = m_rcAxisLabel;
            at.Offset(origin.x(), origin.y());
            CTGraphics::DrawText(canvas, m_strAxisLabel, at, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    }
    if (m_bShowValue) {
        RECT value = m_rcValue;
        value.Offset(origin.x(), origin.y());
        canvas.setFont(m_valueFont);
        canvas.setPen(vx::ToQColor(m_crValue));
        CTGraphics::DrawText(canvas, vx::FormatFixed(m_dValue.load(), m_nValueDecimals), value,
                             DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    }
    canvas.restore();
}
