// A chart's bitmap: layout, the render pass of line, column and bar charts (and
// the hook where the helper kinds paint), and the copy onto the canvas.

#include "charts/Chart.h"

#include "charts/ChartHelper.h"
#include "charts/ChartStretchColBar.h"
#include "charts/ChartTrace.h"
#include "drawing/TGraphics.h"
#include "model/System.h"
#include "platform/Numbers.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Beyond this a coordinate is off any bitmap; keeps huge values from overflowing.
constexpr double kPixelLimit = 1 << 20;
// More grid lines than this can not be told apart; the dialogs allow 49.
constexpr int kMaxGridLines = 4096;
constexpr int kMaxBitmapSide = 16384;

// A coordinate as the drawing takes it: truncated toward zero, bounded, NaN at 0.
int Px(double v)
{
    if (std::isnan(v))
        return 0;
    return int(std::clamp(v, -kPixelLimit, kPixelLimit));
}

QColor Colour(COLORREF c)
{
    return vx::ToQColor(c);
}

void FillRect(QPainter& p, const RECT& r, COLORREF c)
{
    if (!r.IsEmpty())
        p.fillRect(r.ToQRect(), Colour(c));
}

// Outlines the rectangle with its right and bottom edges one pixel inside.
void DrawRectFrame(QPainter& p, const RECT& r, int width, COLORREF colour)
{
    p.save();
    p.setPen(QPen(Colour(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    const QPolygon corners{QPoint(r.left, r.top), QPoint(r.right - 1, r.top), QPoint(r.right - 1, r.bottom - 1),
                           QPoint(r.left, r.bottom - 1), QPoint(r.left, r.top)};
    // (a chart's border and plot frame, drawn on every frame of a chart that scrolls)
    if (!CTGraphics::DrawSolidPolyline(p, corners))
        p.drawPolyline(corners);
    p.restore();
}

// A raised frame: top and left edges in one colour, right and bottom in the other.
void Draw3dRect(QPainter& p, const RECT& r, COLORREF topLeft, COLORREF bottomRight)
{
    const int w = r.Width();
    const int h = r.Height();
    if (w <= 0 || h <= 0)
        return;
    p.fillRect(r.left, r.top, w - 1, 1, Colour(topLeft));
    p.fillRect(r.left, r.top, 1, h - 1, Colour(topLeft));
    p.fillRect(r.right - 1, r.top, 1, h, Colour(bottomRight));
    p.fillRect(r.left, r.bottom - 1, w, 1, Colour(bottomRight));
}

// A value label: "%d" of the whole part without decimals, else "%.*f".
QString FormatLabel(double v, int decimals)
{
    if (decimals == 0)
        return QString::number(qint64(std::clamp(std::isnan(v) ? 0.0 : v, -2147483648.0, 2147483647.0)));
    return vx::FormatFixed(v, decimals < 0 ? 6 : std::min(decimals, 30));
}

// Text as DrawText places it, single line and not clipped; a text drawn again (a
// label, the legend, the time while the clock stands) is laid out once.
void DrawText(QPainter& p, const RECT& r, int flags, const QString& text, COLORREF colour)
{
    p.setPen(Colour(colour));
    CTGraphics::DrawTextLine(p, r.ToQRect(), flags | Qt::TextSingleLine | Qt::TextDontClip, text);
}

// The width of a text in a font as QFontMetrics measures it, measured once while it
// is asked for frame after frame (the title, the time, the widest time label): the
// few last asked are kept, per thread.
int Advance(const QFont& font, const QString& text)
{
    struct Measured
    {
        QFont font;
        QString text;
        int width = 0;
    };
    constexpr size_t kKept = 16;
    thread_local std::vector<Measured> kept;
    thread_local size_t next = 0;
    for (const Measured& m : kept) {
        if (m.text == text && m.font == font)
            return m.width;
    }
    Measured m{font, text, CTGraphics::TextAdvance(font, text)};
    const int width = m.width;
    if (kept.size() < kKept) {
        kept.push_back(std::move(m));
    } else {
        kept[next] = std::move(m);
        next = (next + 1) % kKept;
    }
    return width;
}

// Samples per second since the run start, as the legend shows it.
double Rate(qint32 count, double t)
{
    return double(count) / (t / 1000.0);
}

// A legend line cut to end inside the plot's right edge: a long sensor name would run
// across the plot and out of the chart.
QString LegendFitted(const QPainter& p, const RECT& line, int plotRight, const QString& text)
{
    const int room = plotRight - 4 - line.left;
    if (room <= 0)
        return QString();
    if (Advance(p.font(), text) <= room)
        return text;
    return QFontMetrics(p.font()).elidedText(text, Qt::ElideRight, room);
}

// The colour square left of a legend line: side u - 4, 4 px below the line's top.
void DrawLegendSquare(QPainter& p, COLORREF colour, const RECT& line, int u)
{
    FillRect(p, RECT{line.left - u + 2, line.top + 4, line.left - 2, line.top + u}, colour);
}

// Cuts the segment a-b to the box (Liang-Barsky); false when none of it lies inside.
bool CutToBox(QPointF& a, QPointF& b, const QRectF& box)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    double from = 0.0;
    double to = 1.0;
    const auto edge = [&](double towards, double room) {
        if (towards == 0.0)
            return room >= 0.0;
        const double r = room / towards;
        if (towards < 0.0) {
            if (r > to)
                return false;
            from = std::max(from, r);
        } else {
            if (r < from)
                return false;
            to = std::min(to, r);
        }
        return true;
    };
    if (!edge(-dx, a.x() - box.left()) || !edge(dx, box.right() - a.x()) || !edge(-dy, a.y() - box.top())
        || !edge(dy, box.bottom() - a.y()))
        return false;
    const QPointF start = a;
    a = start + QPointF(dx, dy) * from;
    b = start + QPointF(dx, dy) * to;
    return true;
}

// The box with its right and bottom pixels inside, as a line is cut to it.
QRectF Inclusive(const QRect& box)
{
    return QRectF(QPointF(box.left(), box.top()), QPointF(box.right(), box.bottom()));
}

// A trace's line cut to the chart's own box (inclusive) before it is drawn. The raster
// engine steps a one-pixel line from where it cuts it at the edge of the image drawn
// into, which is the whole canvas in a one-pass render but the chart's own frame live:
// a point far outside would be stepped apart by a pixel. Cut here, both draw alike.
void DrawPolylineWithin(QPainter& p, const QPolygon& points, const QRect& box)
{
    if (points.size() < 2)
        return;
    if (std::all_of(points.cbegin(), points.cend(), [&](const QPoint& at) { return box.contains(at); })) {
        p.drawPolyline(points);
        return;
    }
    const QRectF within = Inclusive(box);
    QPolygon run;
    const auto flush = [&] {
        if (run.size() > 1)
            p.drawPolyline(run);
        run.clear();
    };
    for (qsizetype i = 1; i < points.size(); ++i) {
        QPointF a(points[i - 1]);
        QPointF b(points[i]);
        if (!CutToBox(a, b, within)) {
            flush();
            continue;
        }
        const QPoint from = a.toPoint();
        const QPoint to = b.toPoint();
        if (run.isEmpty() || run.back() != from) {
            flush();
            run << from;
        }
        run << to;
        if (to != points[i])
            flush();
    }
    flush();
}

// One segment of a trace, cut as a polyline's are (no list made for the common case
// of both ends inside).
void DrawLineWithin(QPainter& p, const QPoint& a, const QPoint& b, const QRect& box)
{
    if (box.contains(a) && box.contains(b)) {
        p.drawLine(a, b);
        return;
    }
    QPointF from(a);
    QPointF to(b);
    if (CutToBox(from, to, Inclusive(box)))
        p.drawLine(from.toPoint(), to.toPoint());
}

// A polyline whose points are gathered first and drawn in one call. A full trace
// has far more samples than the plot has columns: the points that fall in one
// column are kept as where the line enters it, its lowest and highest point and
// where it leaves, which covers the same pixels as every segment between them
// (WalkLine gathers them).
class ColumnPath
{
public:
    explicit ColumnPath(QPoint start) : m_left(start.x()), m_right(start.x()), m_top(start.y()), m_bottom(start.y())
    {
        // the points' array of the last path, kept per thread: a trace drawn on every
        // frame grows none
        m_points.swap(Kept());
        m_points.clear();
        m_points << start;
    }
    ~ColumnPath()
    {
        m_points.clear();
        m_points.swap(Kept());
    }
    ColumnPath(const ColumnPath&) = delete;
    ColumnPath& operator=(const ColumnPath&) = delete;

    void AddColumn(int x, int first, int low, int high, int last)
    {
        m_points << QPoint(x, first);
        if (low != first || high != first || last != first)
            m_points << QPoint(x, low) << QPoint(x, high) << QPoint(x, last);
        m_left = std::min(m_left, x);
        m_right = std::max(m_right, x);
        m_top = std::min(m_top, low);
        m_bottom = std::max(m_bottom, high);
    }

    // (the bounds gathered on the way spare the cut a look at every point)
    void DrawInto(QPainter& p, const QRect& box)
    {
        if (m_points.size() > 1 && box.contains(QRect(QPoint(m_left, m_top), QPoint(m_right, m_bottom)))) {
            if (!CTGraphics::DrawSolidPolyline(p, m_points))
                p.drawPolyline(m_points);
        }
        else
            DrawPolylineWithin(p, m_points, box);
    }

private:
    static QPolygon& Kept()
    {
        thread_local QPolygon kept;
        return kept;
    }

    QPolygon m_points;
    int m_left;
    int m_right;
    int m_top;
    int m_bottom;
};

// Where samples land in a line chart's plot, as the drawing places them.
struct LineScale
{
    double right;
    double bottom;
    double xScale;
    double yScale;
    double yMin;
    double t;
    int left;
    int rightEdge;
};

// Walks a trace's samples from `i` back to the plot's left edge into the path, column
// by column, and the largest and smallest value walked when asked. A loop of its own,
// the column being gathered held in locals: a full trace holds thousands of samples.
// The samples' pixels are worked out a batch at a time first, in a loop without
// branches (as Px gives them), then gathered into columns.
void WalkLine(ColumnPath& path, const LineScale& scale, const double* values, const double* times, int& i,
              int& lastX, double* largest, double* smallest)
{
    // (a batch past the left edge is worked out for nothing: kept small)
    constexpr int kBatch = 64;
    int xs[kBatch];
    int ys[kBatch];
    const auto px = [](double v) {
        const double c = std::min(std::max(v, -kPixelLimit), kPixelLimit);
        return int(c == c ? c : 0.0);
    };
    bool open = false;
    int column = 0;
    int first = 0;
    int low = 0;
    int high = 0;
    int last = 0;
    int at = i;
    int x = lastX;
    const int rightEdge = std::max(scale.left, scale.rightEdge);
    while (at > 0 && x > scale.left) {
        const int n = std::min(at, kBatch);
        const double* t = times + (at - n);
        const double* v = values + (at - n);
        for (int k = 0; k < n; ++k) {
            xs[k] = px(scale.right - (scale.t - t[k]) * scale.xScale);
            ys[k] = px(scale.bottom - (v[k] - scale.yMin) * scale.yScale);
        }
        // newest first
        int k = n;
        while (k > 0 && x > scale.left) {
            --k;
            x = xs[k];
            const int y = ys[k];
            // a sample ahead of the clock (a replay's own times) stays at the right edge
            const int cx = std::clamp(x, scale.left, rightEdge);
            if (open && cx == column) {
                low = std::min(low, y);
                high = std::max(high, y);
                last = y;
            } else {
                if (open)
                    path.AddColumn(column, first, low, high, last);
                open = true;
                column = cx;
                first = low = high = last = y;
            }
            if (largest) {
                *largest = std::max(*largest, v[k]);
                *smallest = std::min(*smallest, v[k]);
            }
        }
        at -= n - k;
    }
    if (open)
        path.AddColumn(column, first, low, high, last);
    i = at;
    lastX = x;
}

} // namespace

// ---------------------------------------------------------------------------
// Bitmap and layout

void CChart::Resize()
{
    if (!m_pView)
        return;
    const int w = m_rcChart.Width();
    const int h = m_rcChart.Height();
    m_rcBitmap = RECT{0, 0, w, h};
    UpdateFrameRects();
    InvalidateStatic();
    if (w > 0 && h > 0 && w <= kMaxBitmapSide && h <= kMaxBitmapSide) {
        m_bitmap = QImage(w, h, QImage::Format_RGB32);
        m_bitmap.fill(Colour(m_crBackground));
        QPainter p(&m_bitmap);
        DrawRectFrame(p, RECT{0, 0, w - 1, h - 1}, 1, 0);
    } else {
        m_bitmap = QImage();
    }
    m_dYSpan = m_dYMax - m_dYMin;
    CalcLayout();
    ComputeScales();
    if (m_pHelper)
        m_pHelper->LayoutIn(m_rcBitmap);
}

int CChart::CalcLayout()
{
    if (!m_pView)
        return 0;
    const int w = m_rcBitmap.Width();
    const int h = m_rcBitmap.Height();
    m_rcTitle = RECT{0, 0, w, QFontMetrics(m_titleFont).height() + 16};
    const int header = m_bShowTitle ? m_rcTitle.Height() : 10;

    const QFontMetrics axis(m_axisFont);
    if (m_bShowYLabels) {
        if (m_nFlags & CHART_FLAG_WIDE_LABELS) {
            const QString text = FormatLabel(m_dYMax, m_nDecimals);
            m_rcYLabelSize = RECT{-4, -4, axis.horizontalAdvance(text) + 4, axis.height() + 4};
        } else {
            m_rcYLabelSize.left = 0;
            m_rcYLabelSize.right = 10;
        }
        const int labelWidth = m_rcYLabelSize.Width();
        const int labelHeight = m_rcYLabelSize.Height();
        m_rcYLabels = RECT{4, header, 4 + labelWidth, h - 20 + labelHeight / 2};
        m_rcPlot = RECT{m_rcYLabels.right + 4, header, w - 10, h - 20};
    } else {
        m_rcYLabelSize.left = 0;
        m_rcYLabelSize.right = 10;
        m_rcYLabels = RECT{4, header, 14, h - 20};
        m_rcPlot = RECT{14, header, w - 10, h - 20};
    }
    if (m_pHelper)
        m_pHelper->AdjustLayout(header);
    return 0;
}

// ---------------------------------------------------------------------------
// Render

int CChart::Render()
{
    if (!m_pView || m_bitmap.isNull())
        return 0;
    if (m_pHelper && !m_pHelper->RendersBitmap())
        return 0;   // drawn when copied onto the canvas
    QPainter p(&m_bitmap);
    DrawStaticPart(p);
    DrawDynamicPart(p);
    return 0;
}

bool CChart::DrawsOverCanvas() const
{
    return m_pHelper && m_pHelper->DrawsOverCanvas();
}

bool CChart::KeptAsPicture() const
{
    return m_pHelper && m_pHelper->KeptAsPicture();
}

bool CChart::KeepsFrame() const
{
    return !m_bSelected && HasLineKindDrawing();
}

bool CChart::HasLineKindDrawing() const
{
    // every kind without a helper draws as a plain chart: background, frame, title,
    // axes and whatever traces its kind draws
    return !m_pHelper;
}

void CChart::DrawStaticPart(QPainter& p)
{
    if (!HasLineKindDrawing()) {
        if (m_pHelper)
            m_pHelper->DrawStatic(p);
        return;
    }
    const int w = m_rcBitmap.Width();
    const int h = m_rcBitmap.Height();
    FillRect(p, RECT{0, 0, w, h}, m_crBackground);
    FillRect(p, m_rcPlot, m_crPlotBackground);
    DrawValueAxis(p);
    DrawFrames(p);
}

void CChart::DrawDynamicPart(QPainter& p)
{
    if (!HasLineKindDrawing()) {
        if (m_pHelper)
            m_pHelper->DrawDynamic(p);
        return;
    }
    const double t = SampleTime();
    m_dDrawnTime = t;
    DrawTimeAxis(p, t);
    // receivers wait while the traces are walked: a line chart copies its samples and
    // draws them after letting go, as drawing thousands of them takes far longer
    std::unique_lock lock(m_traceLock);

    const int u = QFontMetrics(m_legendFont).height();
    int lines = 0;
    for (ChartTrace* trace : m_dataTraces.Items<ChartTrace>())
        lines += trace->m_bInLegend ? 1 : 0;
    if (m_dataTraces.IsEmpty())
        lines = DemoMode() ? 3 : 0;
    const int legendHeight = lines * (u + 4);
    int top;
    switch (m_nLegendPosition) {
    case 0: top = m_rcPlot.top + 10; break;
    case 1: top = m_rcPlot.top + m_rcPlot.Height() / 2 - legendHeight / 2; break;
    case 2: top = m_rcPlot.bottom - legendHeight - 10; break;
    default: top = (m_rcPlot.top + m_rcPlot.bottom) / 2; break;
    }
    const int c = m_rcYLabels.right;
    const RECT line{c + u + 4, top, c + u + 68, top + u + 4};
    p.setFont(m_legendFont);

    switch (m_nKind) {
    case CHART_LINE: {
        // (into the arrays of the last frame: no allocation while the traces keep their size)
        const CNodeList& list = m_dataTraces.IsEmpty() ? m_demoTraces : m_dataTraces;
        m_samples.resize(size_t(list.GetCount()));
        size_t k = 0;
        for (const ChartTrace* trace : list.Items<ChartTrace>())
            CopySamples(*trace, m_samples[k++]);
        // the lists themselves change only on this thread
        lock.unlock();
        DrawLineTraces(p, t, line, u, m_samples);
        break;
    }
    case CHART_COLUMN: DrawColumns(p, t, line, u); break;
    case CHART_BAR: DrawBars(p, line); break;
    default: break;
    }
    if (lock.owns_lock())
        lock.unlock();

    // traces running over the edges stay under the frames
    DrawRectFrame(p, m_rcPlot, 1, 0);
    DrawBorder(p);
}

void CChart::DrawTimeAxis(QPainter& p, double t)
{
    const int w = m_rcBitmap.Width();
    const RECT& plot = m_rcPlot;
    p.setFont(m_axisFont);
    if (m_nKind == CHART_LINE && m_pSystem) {
        const QString text = QStringLiteral("Time: %1").arg(m_pSystem->FormatElapsed());
        RECT band{plot.left - 12, plot.top - 20, w, plot.top};
        if (m_bShowTitle && !m_strTitle.isEmpty()) {
            // the title is centred above: the time goes to whichever side has room for
            // it, and is left out when the chart is too narrow for both
            const int titleWidth = Advance(m_titleFont, m_strTitle);
            const int titleLeft = (w - titleWidth) / 2;
            const int timeWidth = Advance(m_axisFont, text);
            if (band.left + timeWidth + 4 > titleLeft) {
                band = RECT{titleLeft + titleWidth + 4, band.top, w - 4, band.bottom};
                if (band.Width() < timeWidth)
                    band = RECT{};
            }
        }
        if (band.Width() > 0)
            DrawText(p, band, Qt::AlignLeft | Qt::AlignTop, text, m_crAxisText);
    }
    if (m_nKind == CHART_LINE && m_bShowTimeLabels && m_dXScale > 0.0 && std::isfinite(t)) {
        const QPen gridPen(Colour(m_crGrid), 1);
        const double seconds = std::floor(t / 1000.0);
        auto s = qint64(std::clamp(seconds, -1e15, 1e15));
        int x = Px(double(plot.right) - (t - seconds * 1000.0) * m_dXScale);
        const double perSecond = m_dXScale * 1000.0;
        // every n-th second is labelled, n as small as keeps the labels apart
        const int labelWidth = Advance(m_axisFont, QStringLiteral("%1 secs.").arg(qMax<qint64>(s, 0))) + 6;
        const double apart = std::ceil(double(labelWidth) / perSecond);
        const qint64 every = std::isfinite(apart) ? qint64(std::clamp(apart, 1.0, 1048576.0)) : 1;
        // the grid lines in one call after the labels (below the plot, they meet none)
        thread_local std::vector<QLine> grid;
        grid.clear();
        for (int guard = 0; x > plot.left && guard <= plot.Width() + 1; ++guard) {
            if (x < plot.right) {
                grid.emplace_back(x, plot.top, x, plot.bottom - 1);
                // the last label stays inside the chart
                if (s >= 0 && s % every == 0 && x + 2 + labelWidth - 6 <= w)
                    DrawText(p, RECT{x + 2, plot.bottom + 2, x + 2, plot.bottom + 2}, Qt::AlignLeft | Qt::AlignTop,
                             QStringLiteral("%1 secs.").arg(s), m_crAxisText);
            }
            --s;
            x = Px(double(x) - perSecond);
        }
        if (!grid.empty()) {
            p.setPen(gridPen);
            if (!CTGraphics::DrawSolidLines(p, grid.data(), int(grid.size())))
                p.drawLines(grid.data(), int(grid.size()));
        }
    }
}

void CChart::DrawValueAxis(QPainter& p)
{
    const RECT& plot = m_rcPlot;
    p.setFont(m_axisFont);

    // a step of 0 or less, or an empty span, would never reach the plot's top
    const float g = float(m_dYScale * m_dMajorStep);
    const bool gridUsable = m_dMajorStep > 0.0 && m_dYSpan > 0.0 && std::isfinite(g) && g > 0.0f;
    const QPen gridPen(Colour(m_crGrid), 1);
    if (m_bShowYLabels && gridUsable) {
        p.setPen(gridPen);
        for (int k = 1; k <= kMaxGridLines; ++k) {
            const int y = Px(double(plot.bottom) - double(k) * double(g));
            if (y <= plot.top)
                break;
            p.drawLine(plot.left, y, plot.right - 1, y);
        }
    }

    if ((m_nFlags & CHART_FLAG_WIDE_LABELS) && gridUsable) {
        const int labelWidth = m_rcYLabelSize.Width();
        const int labelHeight = m_rcYLabelSize.Height();
        const int half = labelHeight / 2;
        // every grid line keeps its tick, but only every n-th its number, n as small
        // as keeps the numbers apart (a tall range with a small step has far more
        // steps than the axis has rows of text)
        const double apart = std::ceil(double(QFontMetrics(m_axisFont).height() + 2) / double(g));
        const int every = std::isfinite(apart) ? int(std::clamp(apart, 1.0, double(kMaxGridLines))) : 1;
        double v = m_dYMin;
        int y = plot.bottom;
        for (int k = 0; k <= kMaxGridLines && v <= m_dYMax && y > plot.top - half + 1;) {
            const int boxTop = y - (half - 1);
            const RECT box{m_rcYLabels.left, boxTop, m_rcYLabels.left + labelWidth, boxTop + labelHeight};
            if (plot.top < y && y < plot.bottom)
                p.fillRect(plot.left, y - 1, 5, 3, Colour(m_crGrid));
            if (k % every == 0)
                DrawText(p, box, Qt::AlignRight | Qt::AlignVCenter, FormatLabel(v, m_nDecimals), m_crAxisText);
            ++k;
            y = Px(double(plot.bottom) - double(k) * double(g));
            v += m_dMajorStep;
        }
    }
}

void CChart::DrawLegendLine(QPainter& p, const ChartTrace& trace, RECT& line, int u, const QString& text)
{
    DrawLegendSquare(p, trace.m_crColour, line, u);
    DrawText(p, line, Qt::AlignLeft | Qt::AlignVCenter, LegendFitted(p, line, m_rcPlot.right, text), m_crLegendText);
    if (trace.m_bHover)
        DrawRectFrame(p, line, 1, 0);
}

void CChart::CopySamples(const ChartTrace& trace, TraceSamples& out)
{
    const size_t held = size_t(std::clamp(trace.Held(), 0, int(std::min(trace.m_values.size(), trace.m_times.size()))));
    out.values.assign(trace.m_values.begin(), trace.m_values.begin() + std::ptrdiff_t(held));
    out.times.assign(trace.m_times.begin(), trace.m_times.begin() + std::ptrdiff_t(held));
    out.count = trace.m_nCount;
}

void CChart::DrawLineTraces(QPainter& p, double t, RECT line, int u, const std::vector<TraceSamples>& samples)
{
    const bool data = !m_dataTraces.IsEmpty();
    if (!data && !DemoMode())
        return;
    const RECT& plot = m_rcPlot;
    const auto yOf = [this, &plot](double v) { return Px(double(plot.bottom) - (v - m_dYMin) * m_dYScale); };
    // a sample ahead of the clock (a replay's own times) stays at the plot's right
    // edge, its mark inside as one at the left edge is
    const auto xOf = [this, &plot, t](double time) {
        return std::min(plot.right - 2, Px(double(plot.right) - (t - time) * m_dXScale));
    };

    const QRect box(0, 0, m_rcBitmap.Width(), m_rcBitmap.Height());
    size_t k = 0;
    for (ChartTrace* trace : (data ? m_dataTraces : m_demoTraces).Items<ChartTrace>()) {
        if (k >= samples.size())
            break;
        const TraceSamples& s = samples[k++];
        const QColor colour = Colour(trace->m_crColour);
        if (trace->m_nCapacity > 0) {
            int i = std::max(int(s.values.size()) - 1, 0);
            // an empty trace starts at its zeroed first slot, as the arrays hold
            QPoint at(plot.right, yOf(s.values.empty() ? 0.0 : s.values[size_t(i)]));
            int lastX = plot.right;
            double largest = 0.0;
            double smallest = 0.0;
            bool drawn = false;
            p.setPen(trace->m_pen);
            ColumnPath path(at);
            const bool minMax = data && trace->m_bMinMaxLines;
            if (trace->m_nDrawStyle != TRACE_DOTS && trace->m_nDrawStyle != TRACE_MARKERS
                && trace->m_nDrawStyle != TRACE_STEMS) {
                // the plain line: a full trace holds thousands of samples, walked every frame
                // while the clock runs
                const LineScale scale{double(plot.right), double(plot.bottom), m_dXScale, m_dYScale, m_dYMin, t,
                                      plot.left, plot.right};
                drawn = i > 0 && lastX > plot.left;
                if (drawn)
                    largest = smallest = s.values[size_t(i) - 1];
                WalkLine(path, scale, s.values.data(), s.times.data(), i, lastX, minMax ? &largest : nullptr,
                         minMax ? &smallest : nullptr);
            }
            while (i > 0 && lastX > plot.left) {
                --i;
                const double v = s.values[size_t(i)];
                const int x = xOf(s.times[size_t(i)]);
                const int y = yOf(v);
                switch (trace->m_nDrawStyle) {
                case TRACE_DOTS:
                    p.fillRect(std::max(plot.left + 2, x) - 2, y - 2, 4, 4, colour);
                    break;
                case TRACE_MARKERS: {
                    const QPoint next(std::max(x, plot.left), y);
                    DrawLineWithin(p, at, next, box);
                    at = next;
                    if (x > plot.left)
                        p.fillRect(x - 1, y - 1, 3, 3, colour);
                    break;
                }
                case TRACE_STEMS: {
                    const int cx = std::max(plot.left + 2, x);
                    p.fillRect(cx - 2, y - 2, 4, 4, colour);
                    p.drawLine(cx, y, cx, plot.bottom);
                    break;
                }
                default:
                    break;   // a plain line was walked above
                }
                largest = drawn ? std::max(largest, v) : v;
                smallest = drawn ? std::min(smallest, v) : v;
                drawn = true;
                lastX = x;
            }
            path.DrawInto(p, box);
            if (data && trace->m_bMinMaxLines && drawn) {
                p.setPen(QPen(colour, 1, Qt::DotLine));
                p.drawLine(plot.left, yOf(largest), plot.right - 1, yOf(largest));
                p.drawLine(plot.left, yOf(smallest), plot.right - 1, yOf(smallest));
            }
        }

        if ((m_nFlags & CHART_FLAG_LEGEND) && trace->m_bInLegend) {
            QString text;
            if (data)
                text = t > 10.0 ? vx::Format("Sensor: %s, %s (n: %d, %0.1f samples/sec)",
                                             trace->m_strName.toUtf8().constData(),
                                             trace->m_strLegend.toUtf8().constData(), s.count,
                                             Rate(s.count, t))
                                : vx::Format("Sensor: %s, %s (n: 0, 0.0 samples/sec)",
                                             trace->m_strName.toUtf8().constData(),
                                             trace->m_strLegend.toUtf8().constData());
            else
                text = t > 10.0 ? vx::Format("Demo Sensor %d: (n: %d, %0.1f samples/sec)", trace->id, s.count,
                                             Rate(s.count, t))
                                : vx::Format("Demo Sensor %d: (n: 0, 0.0 samples/sec)", trace->id);
            trace->m_rcLegend = line;
            DrawLegendLine(p, *trace, line, u, text);
            line.Offset(0, u + 2);
        }
    }
}

void CChart::DrawColumns(QPainter& p, double t, RECT line, int u)
{
    const bool data = !m_dataTraces.IsEmpty();
    if (!data && !DemoMode())
        return;
    const CNodeList& list = data ? m_dataTraces : m_demoTraces;
    const RECT& plot = m_rcPlot;
    const auto yOf = [this, &plot](double v) { return Px(double(plot.bottom) - (v - m_dYMin) * m_dYScale); };
    const int share = (plot.Width() - 28) / std::max(1, list.GetCount());
    const int width = data ? share - 8 : share;
    int x = plot.left + 14;

    for (ChartTrace* trace : list.Items<ChartTrace>()) {
        trace->m_nColumnWidth = width;
        const int held = trace->Held();
        const double v = held > 0 ? trace->m_values[size_t(held - 1)] : 0.0;
        RECT column{x + 8, 0, x + width, 0};
        bool shown = true;
        if (m_dYMin < 0.0) {
            const int zero = yOf(0.0);
            const int at = v <= m_dYMin ? plot.bottom : yOf(v);
            column.top = std::min(zero, at);
            column.bottom = std::max(zero, at);
        } else if (v < 0.0) {
            shown = false;
        } else {
            column.top = yOf(v);
            column.bottom = plot.bottom;
        }
        if (shown) {
            // a value beyond the range fills the plot to its edge, never the title above
            column.top = std::clamp(column.top, plot.top, plot.bottom);
            column.bottom = std::clamp(column.bottom, plot.top, plot.bottom);
            trace->m_rcColumn = column;
            FillRect(p, column, trace->m_crColour);
        }

        if ((m_nFlags & CHART_FLAG_LEGEND) && trace->m_bInLegend) {
            if (data) {
                DrawLegendSquare(p, trace->m_crColour, line, u);
                DrawText(p, line, Qt::AlignLeft | Qt::AlignVCenter, LegendFitted(p, line, m_rcPlot.right, trace->m_strLegend),
                         m_crLegendText);
            } else {
                const QString text = t > 10.0 ? vx::Format("Demo Sensor %d: (n: %d, %0.1f/sec)", trace->id,
                                                           trace->m_nCount, Rate(trace->m_nCount, t))
                                              : vx::Format("Demo Sensor %d: (n: 0, 0.0/sec)", trace->id);
                trace->m_rcLegend = line;
                DrawLegendLine(p, *trace, line, u, text);
            }
            line.Offset(0, u + 2);
        }

        if (shown) {
            const int labelTop = std::max(column.top - 18, plot.top);
            DrawText(p, RECT{column.left, labelTop, column.right, labelTop + 18}, Qt::AlignHCenter | Qt::AlignVCenter,
                     vx::Format("%0.2f", v), m_crLegendText);
        }
        x = column.right;
    }
}

void CChart::DrawBars(QPainter& p, RECT line)
{
    const RECT& plot = m_rcPlot;
    const auto yOf = [this, &plot](double v) { return Px(double(plot.bottom) - (v - m_dYMin) * m_dYScale); };
    const int width = (plot.Width() - 26) / std::max(1, m_dataTraces.GetCount()) - 2;
    int x = plot.left + 10;
    for (ChartTrace* trace : m_dataTraces.Items<ChartTrace>()) {
        const int held = trace->Held();
        const double v = held > 0 ? trace->m_values[size_t(held - 1)] : 0.0;
        RECT bar{x + 2, 0, x + width, 0};
        if (v < 0.0) {
            bar.top = yOf(0.0);
            bar.bottom = bar.top + Px(-v * m_dYScale);
        } else {
            bar.top = yOf(v);
            bar.bottom = plot.bottom;
        }
        trace->m_rcColumn = bar;
        FillRect(p, bar, trace->m_crColour);
        if (trace->m_bInLegend) {
            FillRect(p, RECT{line.left - 4, line.top, line.right, line.bottom}, trace->m_crColour);
            DrawText(p, line, Qt::AlignLeft | Qt::AlignVCenter, trace->m_strLegend, m_crLegendText);
            line.Offset(0, 16);
        }
        x = bar.right;
    }
}

void CChart::DrawFrames(QPainter& p)
{
    const int h = m_rcBitmap.Height();
    if (m_bShowTitle) {
        p.setFont(m_titleFont);
        DrawText(p, m_rcTitle, Qt::AlignCenter, m_strTitle, m_crTitle);
    }
    if (m_bShowAxisLabel) {
        m_strAxisLabel = QStringLiteral("Altitude");
        p.save();
        p.setFont(m_axisLabelFont);
        p.setPen(Colour(m_crAxisLabel));
        if (m_bAxisLabelVertical) {
            // turned a quarter counter-clockwise about the centre of its strip
            p.translate(20, h / 2);
            p.rotate(-90.0);
            p.drawText(QRect(-h / 2, -20, h, 40), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip,
                       m_strAxisLabel);
        } else {
            p.drawText(QRect(0, 0, 40, h), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, m_strAxisLabel);
        }
        p.restore();
    }
    DrawBorder(p);
}

void CChart::DrawBorder(QPainter& p)
{
    const int w = m_rcBitmap.Width();
    const int h = m_rcBitmap.Height();
    if (m_nFlags & CHART_FLAG_3D_BORDER)
        Draw3dRect(p, RECT{0, 0, w, h}, 0xF4F4F4, 0x808080);
    else
        DrawRectFrame(p, RECT{0, 0, w - 1, h - 1}, 1, 0);
}

// ---------------------------------------------------------------------------
// Copy onto the canvas

void CChart::DrawSelection(QPainter& canvas, qint32 dx, qint32 dy) const
{
    if (!m_bSelected)
        return;
    RECT at = m_rcChart;
    at.Offset(dx, dy);
    canvas.save();
    canvas.setPen(QPen(Qt::black, 1, Qt::DotLine));
    canvas.setBrush(Qt::NoBrush);
    const RECT focus = at.Inflated(2);
    canvas.drawRect(focus.left, focus.top, focus.Width() - 1, focus.Height() - 1);
    for (const RECT& handle : m_rcHandles) {
        const QRect mark(handle.left + dx, handle.top + dy, handle.Width(), handle.Height());
        canvas.fillRect(mark, Qt::white);
        canvas.setPen(QPen(QColor(0, 0, 128), 1));
        canvas.drawRect(mark.adjusted(0, 0, -1, -1));
    }
    canvas.restore();
}

RECT CChart::PaintRect() const
{
    // the selection's focus frame and the handles reach 5 pixels out
    RECT r = m_rcChart.Inflated(6);
    for (const RECT& handle : m_rcHandles)
        r = RECT{qMin(r.left, handle.left), qMin(r.top, handle.top), qMax(r.right, handle.right),
                 qMax(r.bottom, handle.bottom)};
    return r;
}

bool CChart::TakeFrameDue(bool* scrolled)
{
    const bool changed = TakeChanged();
    // a line chart's time axis and traces scroll with the clock
    const bool moved = m_nKind == CHART_LINE && SampleTime() != m_dDrawnTime;
    if (scrolled)
        *scrolled = moved;
    return changed || moved;
}

void CChart::DrawStaticOn(QPainter& canvas, qint32 dx, qint32 dy)
{
    if (!m_pView || m_bitmap.isNull())
        return;
    const int w = m_rcBitmap.Width();
    const int h = m_rcBitmap.Height();
    if (m_bStaticStale || m_static.size() != QSize(w, h)) {
        // an opaque picture is copied, not blended
        m_static = QImage(w, h, DrawsOverCanvas() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        // a helper drawn over the canvas shows what lies behind it
        m_static.fill(DrawsOverCanvas() ? QColor(Qt::transparent) : Colour(m_crBackground));
        QPainter p(&m_static);
        DrawStaticPart(p);
        m_bStaticStale = false;
    }
    DrawSelection(canvas, dx, dy);
    canvas.drawImage(m_rcChart.left + dx, m_rcChart.top + dy, m_static);
    // a title or labels beside the chart do not move either
    if (m_pHelper)
        m_pHelper->DrawStaticOnCanvas(canvas, QPoint(m_rcChart.left + dx, m_rcChart.top + dy));
}

void CChart::DrawDynamicOn(QPainter& canvas, qint32 dx, qint32 dy)
{
    if (!m_pView || m_bitmap.isNull())
        return;
    canvas.save();
    canvas.translate(m_rcChart.left + dx, m_rcChart.top + dy);
    canvas.setClipRect(QRect(0, 0, m_rcBitmap.Width(), m_rcBitmap.Height()), Qt::IntersectClip);
    DrawDynamicPart(canvas);
    if (m_pHelper)
        m_pHelper->DrawDynamicOnCanvas(canvas, QPoint(0, 0));
    canvas.restore();
    if (DrawsOverCanvas() && m_pHelper->SelectionOverHelper())
        DrawSelection(canvas, dx, dy);
}

void CChart::DrawWhole(QPainter& canvas, qint32 dx, qint32 dy)
{
    if (!m_pView || m_bitmap.isNull())
        return;
    DrawSelection(canvas, dx, dy);
    canvas.save();
    canvas.translate(m_rcChart.left + dx, m_rcChart.top + dy);
    canvas.setClipRect(QRect(0, 0, m_rcBitmap.Width(), m_rcBitmap.Height()), Qt::IntersectClip);
    if (!DrawsOverCanvas())
        canvas.fillRect(QRect(0, 0, m_rcBitmap.Width(), m_rcBitmap.Height()), Colour(m_crBackground));
    DrawStaticPart(canvas);
    canvas.restore();
    // in the order a live frame lays them: the picture (with what lies beside the
    // chart), then what moves
    if (m_pHelper)
        m_pHelper->DrawStaticOnCanvas(canvas, QPoint(m_rcChart.left + dx, m_rcChart.top + dy));
    DrawDynamicOn(canvas, dx, dy);
}

int CChart::Draw(QPainter& canvas, qint32 dx, qint32 dy)
{
    if (!m_pView || m_bitmap.isNull())
        return 0;
    RECT at = m_rcChart;
    at.Offset(dx, dy);
    DrawSelection(canvas, dx, dy);
    const bool live = DrawsOverCanvas();
    if (live && m_pHelper) {
        // the canvas under the chart, so a round or irregular helper shows what is behind it
        QPainter helper(&m_bitmap);
        if (auto* image = dynamic_cast<QImage*>(canvas.device()))
            helper.drawImage(0, 0, *image, at.left, at.top, m_bitmap.width(), m_bitmap.height());
        m_pHelper->DrawInto(helper);
        helper.end();
        if (m_pHelper->SelectionOverHelper())
            DrawSelection(canvas, dx, dy);
    }
    canvas.drawImage(at.left, at.top, m_bitmap, 0, 0, m_rcBitmap.Width(), m_rcBitmap.Height());
    if (m_pHelper)
        m_pHelper->DrawOnCanvas(canvas, QPoint(at.left, at.top));
    return 0;
}
