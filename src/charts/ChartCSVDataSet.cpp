/*
 * Draws the columns of a CSV timeline as horizontal strips and places the bookmarks and the
 * cursors that go with them. A column's values arrive as slots, each the low and high of a run of
 * rows, and are painted once into a cached picture that Blit copies to the canvas beside the name
 * and buttons. DrawRange then paints the selected rows over it and notes their rectangle, which
 * hit testing uses. New values show only after SetGeometry, which works out the pixels per row and
 * renders the strip again. Bookmarks and cursors are laid out separately, and the cursors convert
 * between rows and pixels with a scale of their own.
 */
#include "charts/ChartCSVDataSet.h"

#include "charts/ChartCSVRecord.h"
#include "charts/ChartDrawKit.h"
#include "charts/ChartRecordFields.h"
#include "drawing/TGraphics.h"
#include "model/RecordLists.h"
#include "platform/Archive.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

using vx::SerializeColour;
using vx::SerializeField;

// A strip picture never gets larger than this on a side.
constexpr int kMaxStripSide = 8192;
// a strip of runs of rows has fewer columns than slots: every column shows a range
static_assert(CChartCSVDataSet::kMaxSlots > 2 * kMaxStripSide);

// Rounds to the nearest pixel, halves away from zero. NaN and infinity become 0 and large values
// stop at one million either way, because converting them directly to int would be undefined or
// meaningless: 2.5 gives 3, 1e9 gives 1000000.
int RoundPx(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int(std::lround(std::clamp(v, -1e6, 1e6)));
}

void SerializeRectField(CArchive& ar, RECT& r) { vx::SerializeRect(ar, r); }

} // namespace

// ---------------------------------------------------------------------------
// CChartCSVDataSet

void CChartCSVDataSet::ClearValues()
{
    m_values = {};
    m_highs = {};
    m_nRows = 0;
    // One, not zero: the slot arithmetic divides by it.
    m_nRowsPerSlot = 1;
    m_dMinimum = kNoMinimum;
    m_dMaximum = kNoMaximum;
}

// Takes a column over as slots of rowsPerSlot rows, the last one possibly shorter: 10 rows at 4
// per slot need (10 + 3) / 4 = 3 slots, the third covering 2 rows. Neither the pixels per row nor
// the strip picture is touched here; SetGeometry brings both up to date.
void CChartCSVDataSet::TakeValues(std::vector<double> lows, std::vector<double> highs, qint64 rows,
                                  qint32 rowsPerSlot, double minimum, double maximum)
{
    // Cleared before the checks, so that refused input leaves the data set empty instead of
    // showing the former column.
    ClearValues();
    // slots that do not cover the rows, or highs that do not pair with them, are no values
    const qint32 per = qMax(1, rowsPerSlot);
    if (rows <= 0 || qint64(lows.size()) != (rows + per - 1) / per || (!highs.empty() && highs.size() != lows.size())
        || (per > 1 && highs.empty()))
        return;
    m_values = std::move(lows);
    // With one row per slot there is a single value for each, so highs that were passed along are
    // dropped.
    m_highs = per > 1 ? std::move(highs) : std::vector<double>{};
    m_nRows = rows;
    m_nRowsPerSlot = per;
    m_dMinimum = minimum;
    m_dMaximum = maximum;
}

// The row count, but only while the slots held really cover it; otherwise 0. SetGeometry, Render
// and DrawRange all ask here before they divide by the count or index the slots.
qint64 CChartCSVDataSet::ShownRows() const
{
    // values the dialog took away leave the strip without rows
    if (m_values.empty() || qint64(m_values.size()) != (m_nRows + m_nRowsPerSlot - 1) / qMax(1, m_nRowsPerSlot))
        return 0;
    return m_nRows;
}

// Lays out everything from the two x positions, the centre line and the height, then renders. The
// half height is a whole number, so a height of 25 gives a plot 24 pixels high.
void CChartCSVDataSet::SetGeometry(qint32 left, qint32 right)
{
    m_ptLeft = POINT{left, m_nCentreY};
    m_ptRight = POINT{right, m_nCentreY};
    const qint32 half = m_nHeight / 2;
    m_rcPlot = RECT{left, m_nCentreY - half, right, m_nCentreY + half};
    m_rcLabelStrip = RECT{10, m_rcPlot.top, m_rcPlot.left - 1, m_rcPlot.bottom};
    m_rcNameBox = m_rcLabelStrip;
    // The name takes the top 25 pixels of the label strip and the button row the rest.
    m_rcNameBox.bottom = m_rcNameBox.top + 25;
    m_rcButtonRow = m_rcLabelStrip;
    m_rcButtonRow.top = m_rcNameBox.bottom;
    // Buttons are 16 pixels wide and touch each other: with the strip's left at 10 they span 14 to
    // 30, 30 to 46, 46 to 62 and 62 to 78.
    for (int i = 0; i < 4; ++i)
        m_rcButtons[i] = RECT{m_rcLabelStrip.left + 16 * i + 4, m_rcButtonRow.top + 4, m_rcLabelStrip.left + 16 * i + 20,
                              m_rcButtonRow.top + 20};
    // 800 pixels for 1600 rows give 0.5 pixels per row; without rows the scale is 0 instead of a
    // division by zero.
    const qint64 rows = ShownRows();
    m_fPixelsPerRow = rows == 0 ? 0.0f : float(m_rcPlot.Width()) / float(rows);
    Render();
}

// Changes the height by delta, which may be negative; a result outside the limits leaves the strip
// as it was. The centre moves by half of delta so that the top edge stays: height 100 at centre
// 150 grown by 20 becomes 120 at 160, the top still at 100 and the bottom at 220 instead of 200.
void CChartCSVDataSet::Resize(qint32 delta)
{
    const qint32 height = m_nHeight + delta;
    if (height < 10 || height > kMaxHeight)
        return;   // a strip stays tall enough to show its label, and bounded
    m_nHeight = height;
    m_nCentreY += delta / 2;
    Relayout();
}

// Moves the strip so that its plot starts at y. The picture is kept, as its size and content do
// not depend on the position. The range rectangle is not moved along: DrawRange builds it anew
// from the plot.
void CChartCSVDataSet::MoveTo(qint32 y)
{
    const qint32 dy = y - m_rcPlot.top;
    m_nCentreY += dy;
    m_ptLeft.y += dy;
    m_ptRight.y += dy;
    for (RECT* r : {&m_rcPlot, &m_rcLabelStrip, &m_rcNameBox, &m_rcButtonRow, &m_rcButtons[0], &m_rcButtons[1],
                    &m_rcButtons[2], &m_rcButtons[3]})
        r->Offset(0, dy);
}

// Canvas y of a value: the minimum lies on the plot's bottom edge and the maximum 4 pixels below
// its top. With a plot from 100 to 200, a minimum of 0 and a span of 10, the value 0 gives 200, 5
// gives 152 and 10 gives 104.
double CChartCSVDataSet::ValueY(double v) const
{
    // a constant column (or none) has no span: its values lie on the bottom line
    const double span = GetSpan();
    const double f = span > 0.0 && std::isfinite(span) ? (v - m_dMinimum) / span : 0.0;
    return m_rcPlot.bottom - f * (m_rcPlot.Height() - 4);
}

// Paints the strip in its own coordinates, with the plot's top-left corner at 0, 0.
void CChartCSVDataSet::Render()
{
    const int w = m_rcPlot.Width();
    const int h = m_rcPlot.Height();
    // An empty or oversized plot drops the picture, so no huge image is allocated; Blit skips a
    // null one.
    if (w <= 0 || h <= 0 || w > kMaxStripSide || h > kMaxStripSide) {
        m_strip = QImage();
        return;
    }
    m_strip = QImage(w, h, QImage::Format_RGB32);
    m_strip.fill(vx::ToQColor(m_crBackground));
    QPainter p(&m_strip);
    const RECT r{0, 0, w, h};
    p.setPen(Qt::black);
    p.drawLine(0, m_nCentreY - m_rcPlot.top, w, m_nCentreY - m_rcPlot.top);
    p.setFont(chartkit::Font(CFontSet::FONT_14_HEAVY));
    QString label = m_strName;
    if (const qint64 n = ShownRows(); n > 0) {
        const double top = m_rcPlot.top;
        // ValueY answers in canvas coordinates, so the plot's top is taken off for the picture.
        const auto y = [&](double v) { return RoundPx(ValueY(v) - top); };
        p.setPen(chartkit::Pen(0, m_nPenWidth, m_crLine));
        const qint64 per = m_nRowsPerSlot;
        // Up to two rows per pixel are joined point by point. At a width of 800, 1600 single rows
        // still make a line, while 1601, or any slots of several rows, go to the column drawing
        // below.
        if (per == 1 && n <= qint64(2 * w)) {
            QPoint last(0, y(m_values[0]));
            for (size_t i = 1; i < size_t(n); ++i) {
                // Raised by one pixel because the minimum maps to h, just below the picture's last
                // pixel row h - 1.
                const QPoint next(RoundPx(double(i) * m_fPixelsPerRow), y(m_values[i]) - 1);
                p.drawLine(last, next);
                last = next;
            }
        } else {
            // more rows than pixels: each column shows the range of its rows' slots
            const size_t slots = m_values.size();
            for (int x = 0; x < w; ++x) {
                // Column x covers the rows from x/w to (x+1)/w of the total, and at least one row
                // when there are fewer rows than columns. With w = 512, 5120 rows and 4 rows per
                // slot, column 1 covers rows 10 to 19 and so reads slots 2 to 4; slot 2 also holds
                // rows 8 and 9 and is read by column 0 too.
                const qint64 from = qint64(double(x) / w * double(n));
                const qint64 to = std::max(from + 1, qint64(double(x + 1) / w * double(n)));
                // The limit of slots - 1 keeps the index valid and also makes first + 1 no greater
                // than slots, which std::clamp on the next line requires of its bounds.
                const size_t first = std::min(size_t(from / per), slots - 1);
                const size_t end = std::clamp(size_t((to - 1) / per) + 1, first + 1, slots);
                double lo = SlotLow(first);
                double hi = SlotHigh(first);
                for (size_t s = first + 1; s < end; ++s) {
                    lo = std::min(lo, SlotLow(s));
                    hi = std::max(hi, SlotHigh(s));
                }
                // Ending one pixel higher gives a column whose low and high are equal a visible
                // mark.
                p.drawLine(x, y(lo), x, y(hi) - 1);
            }
        }
        label = QStringLiteral("%1 (index: %2, vals: %3)").arg(m_strName).arg(m_nColumn).arg(n);
        p.setPen(vx::ToQColor(m_crText));
        // The minimum is written near the bottom and the maximum near the top, the way ValueY maps
        // them.
        chartkit::TextAt(p, 4, h - 12, QString::asprintf("%0.2f", m_dMinimum));
        chartkit::TextAt(p, 4, 4, QString::asprintf("%0.2f", m_dMaximum));
    }
    // Set again for the case without rows, where the pen is still the black one of the centre
    // line.
    p.setPen(vx::ToQColor(m_crText));
    p.drawText(QRect(0, 0, w, h), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, label);
    CTGraphics::Draw3dRect(p, r, 0x5C5C5C, 0xFFF8F8);
}

// Copies the cached strip and draws the label side directly in canvas coordinates. That side is
// not part of the picture, so moving the strip needs no new rendering.
void CChartCSVDataSet::Blit(QPainter& p) const
{
    if (!m_strip.isNull())
        p.drawImage(m_rcPlot.left, m_rcPlot.top, m_strip);
    CTGraphics::GradientFillRect(p, m_rcNameBox, 0xBEB4B0, 0x7E685C, true);
    CTGraphics::FillSolidRect(p, m_rcButtonRow, 0xBEB4B0);
    CTGraphics::Draw3dRect(p, m_rcLabelStrip, 0x303030, 0xFFF8F8);
    p.setFont(chartkit::Font(CFontSet::FONT_14_HEAVY));
    p.setPen(vx::ToQColor(m_crText));
    const RECT box{m_rcNameBox.left + 4, m_rcNameBox.top + 2, m_rcNameBox.right - 4, m_rcNameBox.bottom - 2};
    // elided only when it does not fit; a name that fits is laid out once
    if (!box.IsEmpty())
        CTGraphics::DrawText(p, m_strName, box, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    // the four buttons: grow, shrink, remove, and one without an action
    p.save();
    // Smoothing is switched on between save and restore, so the caller's painter does not keep it.
    // The font and pen set further up are outside that pair and stay on the painter.
    p.setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < 4; ++i) {
        const QRectF b = m_rcButtons[i].ToQRect();
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(QColor(235, 235, 235));
        // Half a pixel inwards puts the one-pixel outline on whole pixels and keeps it inside the
        // button's rectangle.
        p.drawRoundedRect(b.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        const QPointF c = b.center();
        p.setPen(QPen(i == 2 ? QColor(190, 30, 30) : QColor(40, 40, 40), 2));
        // The first two buttons share the horizontal bar; the vertical stroke below turns the
        // first one into a plus.
        if (i == 0 || i == 1)
            p.drawLine(QPointF(c.x() - 4, c.y()), QPointF(c.x() + 4, c.y()));
        if (i == 0)
            p.drawLine(QPointF(c.x(), c.y() - 4), QPointF(c.x(), c.y() + 4));
        if (i == 2) {
            p.drawLine(QPointF(c.x() - 3, c.y() - 3), QPointF(c.x() + 3, c.y() + 3));
            p.drawLine(QPointF(c.x() - 3, c.y() + 3), QPointF(c.x() + 3, c.y() - 3));
        }
        if (i == 3)
            p.drawEllipse(c, 2.0, 2.0);
    }
    p.restore();
}

// Paints the rows between the two cursors over the strip, so it has to follow Blit, which would
// cover it. The rows may come in either order. Besides drawing, it records the range's rectangle
// for HitTest and the lowest and highest value in it.
void CChartCSVDataSet::DrawRange(QPainter& p, qint32 leftRow, qint32 rightRow)
{
    m_rcRange = m_rcPlot;
    m_rcRange.left = m_rcPlot.left + RoundPx(leftRow * double(m_fPixelsPerRow));
    m_rcRange.right = m_rcPlot.left + RoundPx(rightRow * double(m_fPixelsPerRow));
    m_rcRange.bottom = m_rcPlot.bottom - 1;
    if (m_rcRange.right < m_rcRange.left)
        std::swap(m_rcRange.left, m_rcRange.right);
    CTGraphics::FillSolidRect(p, m_rcRange, 0xCCFFFF);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(m_rcRange.left, m_rcRange.top, m_rcRange.left, m_rcRange.bottom - 2);
    p.drawLine(m_rcRange.right, m_rcRange.top, m_rcRange.right, m_rcRange.bottom - 2);
    const qint64 n = ShownRows();
    // The differing limits make an empty overlap show as from > to. Without rows from is 0 and to
    // is -1; a range wholly past the end gives n and n - 1; one wholly before the start gives 0
    // and -1.
    const qint64 from = std::clamp<qint64>(std::min(leftRow, rightRow), 0, n);
    const qint64 to = std::clamp<qint64>(std::max(leftRow, rightRow), -1, n - 1);
    if (from > to)
        return;   // values are read only for rows within the row count
    // a slot of a run of rows shows its lowest and highest value at the run's first row
    const qint64 per = m_nRowsPerSlot;
    const auto xOfRow = [&](qint64 row) { return m_rcPlot.left + RoundPx(double(row) * double(m_fPixelsPerRow)); };
    p.setPen(QPen(vx::ToQColor(m_crBackground), 1));
    // Whole slots are read, even where the range starts or ends inside one: at 4 rows per slot,
    // rows 5 to 10 use slots 1 and 2, so the lowest and highest value found are those of rows 4 to
    // 11.
    const size_t firstSlot = size_t(from / per);
    // The line starts at the range's edge and not at the slot's first row, which may lie to the
    // left of the range.
    QPoint last(m_rcRange.left, RoundPx(ValueY(SlotLow(firstSlot))));
    m_dRangeMin = SlotLow(firstSlot);
    m_dRangeMax = SlotHigh(firstSlot);
    if (per > 1)
        p.drawLine(last.x(), RoundPx(ValueY(SlotHigh(firstSlot))), last.x(), last.y());
    for (size_t s = firstSlot + 1; s <= size_t(to / per); ++s) {
        const double lo = SlotLow(s);
        const double hi = SlotHigh(s);
        const QPoint next(xOfRow(qint64(s) * per), RoundPx(ValueY(lo)) - 1);
        p.drawLine(last, next);
        // A slot of several rows also gets an upright stroke from its high to its low; the
        // connecting line follows the lows.
        if (per > 1)
            p.drawLine(next.x(), RoundPx(ValueY(hi)) - 1, next.x(), next.y());
        last = next;
        m_dRangeMin = std::min(m_dRangeMin, lo);
        m_dRangeMax = std::max(m_dRangeMax, hi);
    }
    // Two level lines mark the lowest and the highest value across the range.
    for (double v : {m_dRangeMin, m_dRangeMax}) {
        const int y = RoundPx(ValueY(v));
        p.drawLine(m_rcRange.left, y, m_rcRange.right, y);
    }
}

// Tells which part of the strip lies under a canvas point, 0 for none. The range is part of the
// plot and so is asked for first there.
int CChartCSVDataSet::HitTest(qint32 x, qint32 y) const
{
    if (!(m_rcPlot.top < y && y < m_rcPlot.bottom))
        return 0;
    if (m_rcPlot.PtInRect(x, y))
        return m_rcRange.PtInRect(x, y) ? HIT_RANGE : HIT_PLOT;
    if (!m_rcLabelStrip.PtInRect(x, y))
        return 0;
    if (m_rcNameBox.PtInRect(x, y))
        return HIT_NAME;
    // The result is HIT_GROW plus the button's index, so the hit codes must stay consecutive and
    // in the order of the buttons.
    for (int i = 0; i < 4; ++i)
        if (m_rcButtons[i].PtInRect(x, y))
            return HIT_GROW + i;
    return 0;
}

// Copies settings and the recorded plot and range, but not the slots, their row counts, the pixels
// per row, the strip picture or the label and button rectangles. Those come from TakeValues and
// SetGeometry on the target.
void CChartCSVDataSet::CopyFrom(const CChartCSVDataSet& other)
{
    id = other.id;
    m_strName = other.m_strName;
    m_strSpareText1 = other.m_strSpareText1;
    m_strSpareText2 = other.m_strSpareText2;
    m_strSpareText3 = other.m_strSpareText3;
    m_bSpareFlag1 = other.m_bSpareFlag1;
    std::copy(std::begin(other.m_bSpareFlags2to5), std::end(other.m_bSpareFlags2to5), m_bSpareFlags2to5);
    m_bSpareFlag6 = other.m_bSpareFlag6;
    m_bSpareFlag7 = other.m_bSpareFlag7;
    std::copy(std::begin(other.m_bSpareFlags8to11), std::end(other.m_bSpareFlags8to11), m_bSpareFlags8to11);
    m_nSpareInt1 = other.m_nSpareInt1;
    m_nSpareInt2 = other.m_nSpareInt2;
    m_nSpareInt3 = other.m_nSpareInt3;
    m_nSpareInt4 = other.m_nSpareInt4;
    m_nSpareInt5 = other.m_nSpareInt5;
    m_nSpareInt6 = other.m_nSpareInt6;
    m_nColumn = other.m_nColumn;
    m_nHeight = other.m_nHeight;
    m_nPenWidth = other.m_nPenWidth;
    m_nCentreY = other.m_nCentreY;
    m_nDecimals = other.m_nDecimals;
    m_crLine = other.m_crLine;
    m_crText = other.m_crText;
    m_crBackground = other.m_crBackground;
    m_crSpare1 = other.m_crSpare1;
    m_crSpare2 = other.m_crSpare2;
    m_crSpare3 = other.m_crSpare3;
    m_dSpare1 = other.m_dSpare1;
    m_dSpare2 = other.m_dSpare2;
    m_ptLeft = other.m_ptLeft;
    m_ptRight = other.m_ptRight;
    m_rcPlot = other.m_rcPlot;
    m_rcRange = other.m_rcRange;
    m_dMinimum = other.m_dMinimum;
    m_dMaximum = other.m_dMaximum;
    m_dRangeMin = other.m_dRangeMin;
    m_dRangeMax = other.m_dRangeMax;
}

// The call order is the record's layout for both directions. The column's values are not part of
// it, so a loaded data set has no rows to show until TakeValues gives it some; its minimum and
// maximum are stored.
void CChartCSVDataSet::Serialize(CArchive& ar)
{
    SerializeField(ar, id);
    SerializeField(ar, m_strName);
    for (QString* s : {&m_strSpareText1, &m_strSpareText2, &m_strSpareText3})
        SerializeField(ar, *s);
    for (bool* b : {&m_bSpareFlag1, &m_bSpareFlags2to5[0], &m_bSpareFlags2to5[1], &m_bSpareFlags2to5[2],
                    &m_bSpareFlags2to5[3], &m_bSpareFlag6, &m_bSpareFlag7})
        SerializeField(ar, *b);
    // flags 8, 10, 9, 11, in this order
    for (bool* b : {&m_bSpareFlags8to11[0], &m_bSpareFlags8to11[2], &m_bSpareFlags8to11[1], &m_bSpareFlags8to11[3]})
        SerializeField(ar, *b);
    // The order is the record's own and follows neither the names nor CopyFrom; sorting the list
    // would change what is read.
    for (qint32* v : {&m_nColumn, &m_nSpareInt6, &m_nHeight, &m_nSpareInt1, &m_nSpareInt2, &m_nPenWidth, &m_nCentreY,
                      &m_nSpareInt3, &m_nSpareInt4, &m_nSpareInt5, &m_nDecimals})
        SerializeField(ar, *v);
    for (COLORREF* c : {&m_crLine, &m_crBackground, &m_crSpare3, &m_crText, &m_crSpare1, &m_crSpare2})
        SerializeColour(ar, *c);
    SerializeRectField(ar, m_rcPlot);
    vx::SerializePoint(ar, m_ptLeft);
    vx::SerializePoint(ar, m_ptRight);
    for (double* d : {&m_dMinimum, &m_dMaximum, &m_dSpare1, &m_dSpare2})
        SerializeField(ar, *d);
    timelinerecord::Reserved(ar, 6, 5, 5, 0);
    timelinerecord::Reserved(ar, 5, 0, 0, 5);
    if (ar.IsStoring())
        return;
    // a damaged height or pen is kept to what a strip can show
    m_nHeight = std::clamp(m_nHeight, 10, kMaxHeight);
    m_nPenWidth = std::clamp(m_nPenWidth, 1, 64);
    // Values held from before do not belong to the column just read. ClearValues is not used here
    // because it would also reset the minimum and maximum that came from the record.
    m_values = {};
    m_highs = {};
    m_nRows = 0;
    m_nRowsPerSlot = 1;
}

// ---------------------------------------------------------------------------
// CChartCSVBookmark

void CChartCSVBookmark::Place(qint32 x, qint32 barY)
{
    m_ptMarker = POINT{x, barY};
    // Stacks the bookmark's parts on the bar. With the bar at y = 100 the name spans 60 to 76, the
    // row label 76 to 92 directly beneath it, and the box 94 to 106 across the bar.
    m_rcName = RECT{x - 20, barY - 40, x + 20, barY - 24};
    m_rcBox = RECT{x - 3, barY - 6, x + 5, barY + 6};
    m_rcRowLabel = m_rcName;
    m_rcRowLabel.Offset(0, 16);
}

void CChartCSVBookmark::CopyFrom(const CChartCSVBookmark& other)
{
    id = other.id;
    m_strName = other.m_strName;
    m_nRow = other.m_nRow;
    m_dSpare = other.m_dSpare;
    m_ptMarker = other.m_ptMarker;
    m_rcName = other.m_rcName;
    m_crSpare = other.m_crSpare;
    m_nSpareFlag = other.m_nSpareFlag;
    m_rcBox = other.m_rcBox;
    m_rcRowLabel = other.m_rcRowLabel;
    m_nSpareInt = other.m_nSpareInt;
    m_ptSpare = other.m_ptSpare;
}

// The record holds the box before the name rectangle and leaves out the row label's rectangle,
// which is derived after loading.
void CChartCSVBookmark::Serialize(CArchive& ar)
{
    SerializeField(ar, id);
    SerializeField(ar, m_strName);
    SerializeField(ar, m_nRow);
    SerializeField(ar, m_dSpare);
    SerializeColour(ar, m_crSpare);
    vx::SerializePoint(ar, m_ptMarker);
    SerializeRectField(ar, m_rcBox);
    SerializeRectField(ar, m_rcName);
    SerializeField(ar, m_nSpareInt);
    vx::SerializePoint(ar, m_ptSpare);
    timelinerecord::Reserved(ar, 4, 2, 3, 0);
    // The face and, further down, the size only fill their places in the record: "Arial" and 14
    // are written, and whatever is read is dropped with the locals.
    QString face = QStringLiteral("Arial");
    SerializeField(ar, face);
    timelinerecord::Reserved(ar, 3, 0, 0, 0);
    qint32 size = 14;
    SerializeField(ar, size);
    if (ar.IsStoring())
        return;
    // The same 16 pixels as in Place; the two must change together.
    m_rcRowLabel = m_rcName;
    m_rcRowLabel.Offset(0, 16);
}

// ---------------------------------------------------------------------------
// TimelineCursors

void TimelineCursors::UpdatePixelsPerRow()
{
    // Divides by the distance between first and last row, so the last row lands on the right edge:
    // rows 0 to 100 over 500 pixels give 5 pixels per row. A range of a single row or less leaves
    // the scale unchanged.
    if (lastRow - firstRow > 0)
        pixelsPerRow = float(pixelRight - pixelLeft) / float(lastRow - firstRow);
}

void TimelineCursors::SetRowRange(qint32 first, qint32 last)
{
    firstRow = first;
    lastRow = last;
    // Zeroed first because UpdatePixelsPerRow leaves the scale alone for an empty range, which
    // would otherwise keep that of the former range.
    pixelsPerRow = 0.0f;
    UpdatePixelsPerRow();
    Relayout();
}

void TimelineCursors::SetGeometry(qint32 left, qint32 y, qint32 right, qint32 y2)
{
    pixelLeft = left;
    pixelY = y;
    pixelRight = right;
    pixelY2 = y2;
    UpdatePixelsPerRow();
    Relayout();
}

// Does not limit the row: one outside the range gets an x outside the bar.
qint32 TimelineCursors::XOfRow(qint32 row) const
{
    return pixelLeft + RoundPx(double(row - firstRow) * pixelsPerRow);
}

// The inverse of XOfRow, rounded to the nearest row and kept within the range. With first row 10,
// left edge 50 and 5 pixels per row, x = 72 gives 4.4 and so row 14, while x = 73 gives 4.6 and
// row 15.
qint32 TimelineCursors::RowAtX(qint32 x) const
{
    // Written as a negation so that a NaN scale is caught as well as zero; both would spoil the
    // division below.
    if (!(pixelsPerRow > 0.0f))
        return firstRow;
    const qint32 row = firstRow + RoundPx(double(x - pixelLeft) / pixelsPerRow);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow, when the range is reversed.
    return std::clamp(row, firstRow, std::max(firstRow, lastRow));
}

void TimelineCursors::SetPosition(qint32 row)
{
    centreRow = row;
    centreX = XOfRow(row);
    rcCentre = RECT{centreX - 4, centreY - 15, centreX + 4, centreY};
    // Until a side cursor has been dragged, both sides travel with the centre; afterwards they
    // keep their rows.
    if (!independent) {
        leftRow = rightRow = row;
        leftX = rightX = centreX;
    }
    PlaceSides();
}

void TimelineCursors::PlaceSides()
{
    // The grips lie outside their cursors, left of the left one and right of the right one, so
    // that both can be reached when the cursors stand on the same row.
    rcLeft = RECT{leftX - 10, leftY - 15, leftX, leftY};
    rcRight = RECT{rightX, rightY - 15, rightX + 10, rightY};
}

// Recomputes pixels from the rows, which are what the cursors really hold. The heights come first
// because both placing steps use them. SetPosition refreshes the sides' x only while they follow
// the centre, so it is worked out again here and the grips are placed once more.
void TimelineCursors::Relayout()
{
    centreY = leftY = rightY = pixelY;
    SetPosition(centreRow);
    leftX = XOfRow(leftRow);
    rightX = XOfRow(rightRow);
    PlaceSides();
}

int TimelineCursors::HitTest(qint32 x, qint32 y) const
{
    // The centre wins where grips overlap: it reaches 4 pixels to each side, which leaves the
    // outer 6 of a side grip standing at the same x.
    if (rcCentre.PtInRect(x, y))
        return HIT_CENTRE;
    if (rcLeft.PtInRect(x, y))
        return HIT_LEFT;
    if (rcRight.PtInRect(x, y))
        return HIT_RIGHT;
    return 0;
}

void TimelineCursors::DragTo(int which, qint32 row)
{
    // Set before Relayout, whose SetPosition would otherwise put both sides back on the centre
    // row. A side stops at the other one: with the sides at 10 and 20, dragging the left to 25
    // leaves it at 20.
    independent = true;
    if (which == HIT_LEFT)
        leftRow = std::min(row, rightRow);
    else if (which == HIT_RIGHT)
        rightRow = std::max(row, leftRow);
    Relayout();
}

void TimelineCursors::Draw(QPainter& p) const
{
    // our own marks: a bracket for each side cursor, a pointer for the centre
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const auto side = [&p](qint32 x, qint32 y, int dir, const QColor& colour) {
        p.setPen(QPen(colour, 2));
        p.drawLine(QPointF(x, y - 14), QPointF(x, y));
        // The direction turns each bracket outwards, over the area of its grip.
        p.drawLine(QPointF(x, y - 14), QPointF(x + dir * 6, y - 14));
        p.drawLine(QPointF(x, y), QPointF(x + dir * 6, y));
    };
    side(leftX, leftY, -1, QColor(30, 80, 200));
    side(rightX, rightY, 1, QColor(30, 140, 60));
    p.setPen(QPen(QColor(120, 0, 0), 1));
    p.setBrush(QColor(220, 30, 30));
    // The pointer's tip stands on the bar at the centre row's x.
    p.drawPolygon(QPolygonF({QPointF(centreX - 6, centreY - 14), QPointF(centreX + 6, centreY - 14),
                             QPointF(centreX, centreY)}));
    p.restore();
}
