/*
 * Turns the bytes of a camera frame into cell temperatures and palette indices, and draws them as
 * a scaled picture beside a colour bar. The constructor sets the mode, which builds palette, bin
 * values and histogram; Layout then places cells and bins and empties the picture, and SetFrame
 * fills it. DrawStatic paints the title, frame and bar, DrawDynamic the picture, highlights and
 * hover text. Two cell orders are in use: m_cells runs column by column, the frame arrays row by
 * row. The model lock guards the state that frames, hovering and drawing share.
 */
#include "visuals/ThermalView.h"

#include "charts/Chart.h"
#include "charts/ChartDrawKit.h"
#include "charts/ChartKinds.h"
#include "drawing/FontSet.h"
#include "drawing/PaintBits.h"
#include "model/ModelLock.h"
#include "model/System.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace {

// The ramp's key entries: index, red, green, blue; the entries between them are
// interpolated channel by channel.
constexpr int kPaletteKeys[][4] = {
    {0, 0, 0, 0},       {20, 100, 0, 100}, {40, 80, 50, 190}, {65, 0, 170, 170},
    {70, 0, 180, 0},    {80, 255, 220, 0}, {200, 255, 0, 0},  {255, 255, 255, 255},
};

constexpr COLORREF kCellHighlight = 0x00FF00;
constexpr int kLabelEvery = 50;   // bins between two labels of the colour bar
constexpr unsigned kButtons = 0x0001 | 0x0002 | 0x0010;   // MK_LBUTTON, MK_RBUTTON, MK_MBUTTON

QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

} // namespace

// m_highlighted holds pointers into this vector, so it must not be resized while cells are
// highlighted.
CThermalView::CThermalView() : m_cells(size_t(kCells))
{
    SetMode(THERMAL_HISTOGRAM);
    ResetCells();
}

int CThermalView::SetFrame(const char* datagram, qsizetype size)
{
    vx::ModelLocker lock(vx::ModelLock());
    // Limits the copy to what arrived: 4806 bytes give 4800 cells, while a null pointer or a
    // datagram shorter than the head gives 0. The head itself is not checked here.
    const qsizetype available = datagram ? qBound(qsizetype(0), size - kHeadBytes, qsizetype(kCells)) : 0;
    m_nLargestBinCount = 0;
    if (m_pHistogram)
        for (int i = 0; i < kBins; ++i)
            m_pHistogram[i].m_nCount = 0;
    for (int k = 0; k < kCells; ++k) {
        // The cast matters where char is signed: a byte of 200 would otherwise read as -56 and
        // index outside the bins.
        const int byte = k < available ? quint8(datagram[kHeadBytes + k]) : 0;
        switch (m_nMode) {
        case THERMAL_RAW: m_frameValues[k] = byte; break;
        case THERMAL_OFFSET: m_frameValues[k] = byte + 50; break;
        case THERMAL_HISTOGRAM:
            m_frameValues[k] = byte;
            // Cells beyond the end of a short datagram have byte 0, so they are counted in bin 0
            // too.
            if (m_pHistogram)
                m_nLargestBinCount = qMax(m_nLargestBinCount, ++m_pHistogram[byte].m_nCount);
            break;
        // This continues the cell loop, not just the switch: in an unknown mode the cells and the
        // picture keep their previous contents.
        default: continue;
        }
        // a cell holds the temperature its byte stands for: in the histogram mode the
        // byte is a bin, whose temperature the bin values give
        const qint32 t = m_nMode == THERMAL_HISTOGRAM ? m_binValues[byte] : m_frameValues[k];
        // Converts from row order to column order: k = 165 is column 5, row 2, stored at 5 * 60 +
        // 2 = 302. The picture index below stays in row order.
        m_cells[size_t((k % kColumns) * kRows + k / kColumns)].m_nValue = t;
        m_frameIndex[k] = quint8(PaletteIndexOf(t));
    }
    if (m_pChart)
        m_pChart->MarkChanged();
    return 0;
}

void CThermalView::SetFrameSender(quint32 address, quint16 port)
{
    // sockaddr_in as it lies in memory: family (host order), port and address in network order
    std::memset(m_frameSender, 0, sizeof m_frameSender);
    const quint16 family = 2;   // AF_INET
    std::memcpy(m_frameSender, &family, 2);
    qToBigEndian(port, m_frameSender + 2);
    qToBigEndian(address, m_frameSender + 4);
}

// ---------------------------------------------------------------------------
// Mode, palette and bins

void CThermalView::BuildPalette()
{
    for (size_t k = 0; k + 1 < std::size(kPaletteKeys); ++k) {
        const int* a = kPaletteKeys[k];
        const int* b = kPaletteKeys[k + 1];
        // The end is inclusive so that index 255 gets written; inner keys are written by both
        // neighbouring segments with the same colour. The key indices must rise strictly, or the
        // division below is by zero. Entry 10 lies halfway between keys 0 and 20 and becomes (50,
        // 0, 50).
        for (int i = a[0]; i <= b[0]; ++i) {
            const double f = double(i - a[0]) / double(b[0] - a[0]);
            m_red[i] = qRound(a[1] + (b[1] - a[1]) * f);
            m_green[i] = qRound(a[2] + (b[2] - a[2]) * f);
            m_blue[i] = qRound(a[3] + (b[3] - a[3]) * f);
        }
    }
    m_colourTable.resize(kBins);
    for (int i = 0; i < kBins; ++i)
        m_colourTable[i] = qRgb(m_red[i], m_green[i], m_blue[i]);
}

int CThermalView::SetMode(qint32 mode)
{
    vx::ModelLocker lock(vx::ModelLock());
    m_nMode = mode;
    m_nLargestBinCount = 0;
    // Bins 0 to 99 stand for 50 to 149 in steps of 1, bins 100 to 255 for 150 to 460 in steps of
    // 2. BinOf is the inverse and must change together with this. The other modes leave the table
    // as it was.
    if (mode == THERMAL_HISTOGRAM)
        for (int i = 0; i < kBins; ++i)
            m_binValues[i] = i < 100 ? i + 50 : 150 + 2 * (i - 100);
    if (mode >= THERMAL_RAW && mode <= THERMAL_HISTOGRAM)
        BuildPalette();
    // The new bins have neither a rectangle nor a palette colour until Layout runs.
    m_pHistogram = std::make_unique<ThermalBin[]>(size_t(kBins));
    for (int i = 0; i < kBins; ++i) {
        m_pHistogram[i].m_nIndex = i;
        m_pHistogram[i].m_nValue = m_binValues[i];
    }
    if (m_pChart)
        m_pChart->InvalidateStatic();
    return 0;
}

qint32 CThermalView::BinOf(qint32 t) const
{
    if (m_nMode != THERMAL_HISTOGRAM)
        return 0;
    // Undoes the bin table: 149 gives 99, 150 and 151 both give 100, and 152 gives 101.
    // Temperatures below 50 come out negative, so callers clamp or test the result.
    return t >= 151 ? (t - 150) / 2 + 100 : t - 50;
}

int CThermalView::PaletteIndexOf(qint32 t) const
{
    switch (m_nMode) {
    // For a temperature taken from the bin table this returns the original byte: byte 120 is 190
    // degrees, and 190 maps back to 120. The clamp brings the value 0 of an empty cell from -50 to
    // 0.
    case THERMAL_HISTOGRAM: return std::clamp(BinOf(t), 0, kBins - 1);
    case THERMAL_RAW:
    case THERMAL_OFFSET: {
        // each mode's own scale: 50 to 125 as received, 50 to 175 with the offset
        const int top = m_nMode == THERMAL_RAW ? 125 : 175;
        // Integer scaling to 0 to 255, multiplying first to keep precision: 80 in raw mode gives
        // 30 * 255 / 75 = 102. Values outside the scale take the end colours.
        return std::clamp((t - 50) * (kBins - 1) / (top - 50), 0, kBins - 1);
    }
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Cells and layout

void CThermalView::ResetCells()
{
    vx::ModelLocker lock(vx::ModelLock());
    // Done before the cells are rewritten, as it clears the flags through the list of highlighted
    // cells.
    ClearHighlights();
    m_nLargestBinCount = 0;
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r) {
            CThermalCell& cell = m_cells[size_t(c * kRows + r)];
            cell.m_nIndex = r * kColumns + c;
            cell.m_nRow = r;
            cell.m_nColumn = c;
            cell.m_nValue = 0;
        }
}

void CThermalView::LayoutIn(const RECT& /*bitmap*/)
{
    Layout();
}

void CThermalView::Layout()
{
    vx::ModelLocker lock(vx::ModelLock());
    const int c = m_nCellSize;
    if (m_pChart)
        m_pChart->m_rcTitle = RECT{0, 0, m_pChart->m_rcBitmap.Width(), 28};
    // With the default cell size of 8 the grid spans 10 to 650 by 28 to 508, the colour bar area
    // 654 to 814 by 28 to 540, and the hover text ends at 588. PlaceThermal's 840 by 600 has to
    // hold these.
    m_rcGrid = RECT{10, 28, 10 + kColumns * c, 28 + kRows * c};
    m_rcColourBar = RECT{m_rcGrid.right + 4, 28, m_rcGrid.right + 4 + m_nLabelWidth + m_nBinWidth + 30, 540};
    // By default 512 / 256 = 2 pixels for a bin. It is kept as a float so that other heights
    // spread the rounding over the bar.
    m_fBinStep = float(m_rcColourBar.Height()) / float(kBins);
    m_rcHoverText = RECT{10, m_rcGrid.bottom, m_rcGrid.right, m_rcGrid.bottom + 80};
    for (int x = 0; x < kColumns; ++x)
        for (int y = 0; y < kRows; ++y) {
            CThermalCell& cell = m_cells[size_t(x * kRows + y)];
            cell.m_rect = RECT{10 + x * c, 28 + y * c, 10 + (x + 1) * c, 28 + (y + 1) * c};
            cell.m_nIndex = y * kColumns + x;
            cell.m_nRow = y;
            cell.m_nColumn = x;
            cell.m_nValue = 0;
        }
    // the picture follows the cells: empty until the next frame
    std::memset(m_frameIndex, 0, sizeof m_frameIndex);
    if (m_pHistogram) {
        // The 30 pixels left of the bins are the strip in which DrawDynamic marks highlighted
        // bins. Bin 0 lies at the bottom: by default it covers 538 to 540 and bin 255 covers 28 to
        // 30.
        const int left = m_rcColourBar.left + 30;
        for (int i = 0; i < kBins; ++i) {
            ThermalBin& bin = m_pHistogram[i];
            bin.m_nIndex = i;
            bin.m_nValue = m_binValues[i];
            bin.m_nCount = 0;
            bin.m_bHighlighted = false;
            bin.m_rect = RECT{left, qint32(float(m_rcColourBar.bottom) - float(i + 1) * m_fBinStep), left + m_nBinWidth,
                              qint32(float(m_rcColourBar.bottom) - float(i) * m_fBinStep)};
            bin.m_crColor = PaletteColour(i);
        }
    }
    if (m_pChart)
        m_pChart->InvalidateStatic();
}

CThermalCell* CThermalView::FindCell(qint32 x, qint32 y)
{
    // by division: every cell has the same size, the centre lines included
    const int c = m_nCellSize;
    // The size test prevents a division by zero, and the rectangle test keeps both offsets from
    // being negative.
    if (c <= 0 || !m_rcGrid.PtInRect(x, y))
        return nullptr;
    const int column = (x - m_rcGrid.left) / c;
    const int row = (y - m_rcGrid.top) / c;
    // Needed when m_nCellSize has changed since Layout: with a smaller size, the old rectangle
    // would yield columns or rows past the end.
    if (column >= kColumns || row >= kRows)
        return nullptr;
    // With the default size, point (100, 50) is column 90 / 8 = 11 and row 22 / 8 = 2, so element
    // 662.
    return &m_cells[size_t(column * kRows + row)];
}

void CThermalView::ClearHighlights()
{
    // Visits the listed cells rather than all 4800, so a cell's flag must be set together with its
    // entry in the list, as HighlightCell does.
    for (CThermalCell* cell : m_highlighted)
        cell->m_bHighlighted = false;
    m_highlighted.clear();
}

int CThermalView::HighlightCell(CThermalCell* cell)
{
    if (!cell)
        return int(m_highlighted.size());
    // A cell already listed is not added again, so the returned count has no duplicates.
    for (const CThermalCell* listed : m_highlighted)
        if (listed->m_nIndex == cell->m_nIndex)
            return int(m_highlighted.size());
    m_highlighted.push_back(cell);
    cell->m_bHighlighted = true;
    return int(m_highlighted.size());
}

void CThermalView::HoverCell(qint32 x, qint32 y)
{
    // Canvas points become chart points by subtracting the chart's origin; without a chart the
    // point is used unchanged.
    const RECT chart = m_pChart ? m_pChart->m_rcChart : RECT{};
    HoverAt(x - chart.left, y - chart.top);
}

void CThermalView::HoverAt(qint32 x, qint32 y)
{
    {
        vx::ModelLocker lock(vx::ModelLock());
        CThermalCell* cell = m_rcGrid.PtInRect(x, y) ? FindCell(x, y) : nullptr;
        if (cell) {
            ClearHighlights();
            HighlightCell(cell);
            m_strHover = QString::asprintf("Cell (%d, %d) T = %d, index: %d", cell->m_nColumn, cell->m_nRow,
                                           cell->m_nValue, cell->m_nIndex);
            const qint32 bin = BinOf(cell->m_nValue);
            // BinOf may leave the array's range: a cell still at 0 gives -50 in histogram mode.
            if (m_pHistogram && bin >= 0 && bin < kBins)
                m_pHistogram[bin].m_bHighlighted = true;
        } else {
            m_strHover.clear();
        }
    }
    if (m_pChart)
        m_pChart->MarkChanged();
}

QString CThermalView::HoverText() const
{
    vx::ModelLocker lock(vx::ModelLock());
    return m_strHover;
}

bool CThermalView::OnMouseMove(const QPoint& at, unsigned flags)
{
    // only the bare pointer hovers; a drag belongs to the view
    if ((flags & kButtons) != 0)
        return false;
    // HoverText returns a copy under the lock, so the old text can be compared after HoverAt
    // replaces it. Moving within one cell whose value is unchanged gives the same text and returns
    // false.
    const QString before = HoverText();
    HoverAt(at.x(), at.y());
    // taken when the hover changed, so the view shows it at once
    return HoverText() != before;
}

void CThermalView::OnMouseLeave()
{
    {
        vx::ModelLocker lock(vx::ModelLock());
        ClearHighlights();
        m_strHover.clear();
    }
    if (m_pChart)
        m_pChart->MarkChanged();
}

// ---------------------------------------------------------------------------
// Drawing

void CThermalView::DrawStatic(QPainter& p)
{
    if (!m_pChart)
        return;
    p.save();
    // the title, the grid's frame and the colour bar of the bins with its labels
    p.setFont(m_pChart->m_titleFont);
    p.setPen(vx::ToQColor(m_pChart->m_crTitle));
    if (m_pChart->m_bShowTitle)
        p.drawText(ToQRect(m_pChart->m_rcTitle), Qt::AlignCenter | Qt::TextSingleLine, m_pChart->m_strTitle);
    // Drawn one pixel outside the grid, so the picture that DrawDynamic paints over the grid does
    // not cover it.
    vx::DrawRectFrame(p, m_rcGrid.Inflated(1), 1, 0);
    p.setFont(chartkit::Font(CFontSet::FONT_12));
    p.setPen(Qt::black);
    vx::ModelLocker lock(vx::ModelLock());
    if (m_pHistogram) {
        for (int i = 0; i < kBins; ++i)
            vx::FillRect(p, m_pHistogram[i].m_rect, m_pHistogram[i].m_crColor);
        const int labelLeft = m_rcColourBar.left + 30 + m_nBinWidth + 6;
        const RECT& top = m_pHistogram[kBins - 1].m_rect;
        const int topLabel = top.top - 2;
        // a label that would run into the top one keeps only its tick
        const int lineHeight = QFontMetrics(p.font()).height();
        // Ticks fall on bins 0, 50, 100, 150, 200 and 250. In the default layout bin 250 would put
        // its label at 32, just under the top label at 26, so it normally keeps its tick alone.
        for (int i = 0; i < kBins; i += kLabelEvery) {
            const RECT& r = m_pHistogram[i].m_rect;
            p.drawLine(r.right, r.bottom - 1, r.right + 4, r.bottom - 1);
            if (r.bottom - 8 >= topLabel + lineHeight)
                chartkit::TextAt(p, labelLeft, r.bottom - 8, QString::number(m_pHistogram[i].m_nValue));
        }
        // Bin 255 is not a multiple of kLabelEvery, so the highest temperature gets its label
        // here.
        chartkit::TextAt(p, labelLeft, topLabel, QString::number(m_pHistogram[kBins - 1].m_nValue));
    }
    p.restore();
}

void CThermalView::DrawDynamic(QPainter& p)
{
    if (!m_pChart)
        return;
    // the cells are copied in one piece under the lock
    QImage picture(kColumns, kRows, QImage::Format_Indexed8);
    // What the painter needs is copied into locals under the lock and painted after its release,
    // so a frame arriving meanwhile neither waits for the painting nor changes it halfway.
    std::vector<RECT> cells;
    std::vector<RECT> bins;
    QString hover;
    RECT grid, hoverRect;
    {
        vx::ModelLocker lock(vx::ModelLock());
        picture.setColorTable(m_colourTable);
        // Copied line by line because QImage aligns its scan lines to 4 bytes; one single copy
        // would go wrong if kColumns were not a multiple of four.
        for (int r = 0; r < kRows; ++r)
            std::memcpy(picture.scanLine(r), m_frameIndex + r * kColumns, size_t(kColumns));
        for (const CThermalCell* cell : m_highlighted)
            cells.push_back(cell->m_rect);
        if (m_pHistogram)
            for (int i = 0; i < kBins; ++i)
                if (m_pHistogram[i].m_bHighlighted)
                    bins.push_back(m_pHistogram[i].m_rect);
        hover = m_strHover;
        grid = m_rcGrid;
        hoverRect = m_rcHoverText;
    }
    p.save();
    // Without smoothing each cell stays a sharp block of one colour when the 80 by 60 picture is
    // enlarged to the grid.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(ToQRect(grid), picture);
    p.setPen(Qt::NoPen);
    for (const RECT& r : cells)
        vx::DrawRectFrame(p, r, 1, kCellHighlight);
    // a highlighted bin is marked in the strip left of the colour bar
    for (const RECT& r : bins)
        p.fillRect(QRect(r.left - 26, r.top + r.Height() / 2 - 2, 22, 5), Qt::black);
    p.setPen(Qt::black);
    p.setFont(chartkit::Font(CFontSet::FONT_12_BOLD));
    chartkit::TextAt(p, hoverRect.left, hoverRect.top + 6, hover);
    p.restore();
}

// ---------------------------------------------------------------------------
// The view as a chart

std::vector<ChartBinding> CThermalView::Bindings() const
{
    return {ChartBinding::Of(m_nSourceId, m_nTemplateId, 0)};
}

CThermalView* CThermalView::FindByCamera(const CSystem& system, qint32 cameraId)
{
    vx::ModelLocker lock(vx::ModelLock());
    // Walks from the tail so that the last chart in the list wins when several show the same
    // camera. The lock ends on return and does not keep the found view alive.
    for (CNodeList::Node* node = system.m_listCharts.Tail(); node; node = node->prev) {
        const auto* chart = static_cast<CChart*>(node->object);
        auto* view = chart && chart->m_nKind == CHART_THERMAL ? chart->HelperAs<CThermalView>() : nullptr;
        if (view && view->m_nCameraId == cameraId)
            return view;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// The kind's entry

CChartHelper* CChart::CreateThermalView(const RECT& rc)
{
    m_crBackground = 0xF0F0F0;
    return AdoptOver(new CThermalView, rc);
}

namespace {

CChartHelper* CreateThermal(CChart& chart)
{
    auto* view = new CThermalView;
    // The view is not laid out yet: until Layout runs its grid rectangle is empty and FindCell
    // finds nothing.
    view->m_pChart = &chart;
    return view;
}

// The view is not stored: a reopened thermal chart gets a new, empty one.
void SerializeThermal(CChart& /*chart*/, CChartHelper& /*helper*/, CArchive& /*ar*/) {}

bool CopyThermal(CChart& destination, const CChart& source)
{
    const auto* from = source.HelperAs<CThermalView>();
    // Checked before the destination is touched, so a failed copy leaves its helper in place.
    if (!from)
        return false;
    auto* to = new CThermalView;
    destination.ReplaceHelper(to);
    // The binding is carried over but the frame is not: Layout leaves the new grid empty.
    to->m_nSourceId = from->m_nSourceId;
    to->m_nTemplateId = from->m_nTemplateId;
    to->Layout();
    return true;
}

void PlaceThermal(CChart& chart, const ChartPlacement& at)
{
    // tall enough for the whole grid and its hover line
    const RECT rc = at.Centred(840, 600);
    auto* view = static_cast<CThermalView*>(chart.CreateThermalView(rc));
    // The title shows the view's camera id, so the view has to exist first.
    chart.m_strTitle = QStringLiteral("Thermal View (CamID: %1)").arg(view->m_nCameraId);
    chart.Create(at.view, at.system, rc);
}

} // namespace

// A const object at namespace scope is local to its source file by default; extern gives this
// entry external linkage.
extern const ChartKindEntry kThermalKind{.kind = CHART_THERMAL,
                                         .paletteLabel = "Thermal View",
                                         .create = &CreateThermal,
                                         .serialize = &SerializeThermal,
                                         .copy = &CopyThermal,
                                         .paletteImage = 90,
                                         .place = &PlaceThermal,
                                         .demoTraces = false};
