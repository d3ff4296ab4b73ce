// The CSV timeline's layout, its picture and its clicks. What does not move (the
// face, the bar and its ticks, the file name, bookmarks and the dataset strips) is
// the cached picture; the buttons, cursors, play-head, row and status texts move
// with the replay and are drawn over it, and so are the times at the bar's ends,
// which the status fill partly covers.

#include "charts/ChartCSVTimeline.h"

#include "charts/Chart.h"
#include "charts/ChartCSVSourceLink.h"
#include "charts/ChartDrawKit.h"
#include "drawing/TGraphics.h"
#include "model/ModelLock.h"
#include "platform/Logging.h"
#include "platform/Numbers.h"
#include "platform/UiServices.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr unsigned kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP;   // 293
constexpr unsigned kLeftLine = DT_VCENTER | DT_SINGLELINE;                          // 36
constexpr unsigned kRightLine = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;              // 38
// More ticks than this cannot be told apart on any bar.
constexpr int kMaxTicks = 4096;
// The four buttons at the top left, each 40 x 18, edge to edge.
constexpr int kButtonsLeft = 20;
constexpr int kButtonWidth = 40;
// The "Row: N" label centred over the play-head, half its width.
constexpr int kRowLabelHalf = 30;
// The bar starts right of the buttons: the row label and the play-head travel along
// it and ran over the buttons at the first rows.
constexpr int kBarLeft = kButtonsLeft + 4 * kButtonWidth + kRowLabelHalf + 10;
// The texts at the top: the heading at the left, the file name centred.
const QString kHeading = QStringLiteral("CSV Time line Component");
constexpr int kFileNameTop = 6;

const QFont& SecondFont() { return chartkit::Font(CFontSet::FONT_12); }
const QFont& FourthFont() { return chartkit::Font(CFontSet::FONT_14); }

void Text(QPainter& p, const QString& text, const RECT& r, unsigned format)
{
    CTGraphics::DrawText(p, text, r, format);
}

// What the replay moves, read once under the model lock.
struct ReplayState
{
    qint32 row = 0;
    double time = 0.0;
    QString status;
};

} // namespace

void CChartCSVTimeline::LayoutIn(const RECT& b)
{
    m_nBarLeft = b.left + kBarLeft;
    m_nBarRight = b.right - 10;
    m_nBarY = m_nBarY2 = b.top + 40;
    m_fBarWidth = float(m_nBarRight - m_nBarLeft);
    m_fTickSpacing = m_fTimeSpan > 0.0f ? float(m_dTickInterval / m_fTimeSpan * m_fBarWidth) : 0.0f;
    m_rcStatusStrip = b;
    m_rcStatusStrip.top = b.bottom - 18;
    m_rcBarHit = RECT{m_nBarLeft, m_nBarY - 4, m_nBarRight, m_nBarY2 + 4};
    m_rcStatus = RECT{m_rcBarHit.left + 30, m_rcBarHit.top + 20, m_rcBarHit.right - 30, m_rcBarHit.bottom + 30};
    for (int i = 0; i < 4; ++i)
        m_rcButtons[i] = RECT{b.left + kButtonsLeft + kButtonWidth * i, b.top + 20,
                              b.left + kButtonsLeft + kButtonWidth * (i + 1), b.top + 38};
    m_cursors.SetRowRange(0, m_nTotalRows);
    m_cursors.SetGeometry(m_nBarLeft, m_nBarY, m_nBarRight, m_nBarY2);
    LayoutBookmarks();
    LayoutDataSets();
}

void CChartCSVTimeline::LayoutBookmarks()
{
    for (CChartCSVBookmark* bookmark : m_bookmarks.Items<CChartCSVBookmark>()) {
        const double f = m_nTotalRows > 0 ? double(bookmark->m_nRow) / m_nTotalRows : 0.0;
        bookmark->Place(m_nBarLeft + qint32(std::clamp(f, -4.0, 4.0) * m_fBarWidth), m_nBarY);
    }
}

void CChartCSVTimeline::LayoutDataSets()
{
    for (CChartCSVDataSet* dataSet : m_datasets.Items<CChartCSVDataSet>())
        dataSet->SetGeometry(m_nBarLeft, m_nBarRight);
}

void CChartCSVTimeline::DrawStatic(QPainter& p)
{
    if (!m_pChart)
        return;
    const RECT R{0, 0, m_pChart->m_rcBitmap.Width(), m_pChart->m_rcBitmap.Height()};
    p.save();
    CTGraphics::GradientFillRect(p, R, 0xBEB4B0, 0x7E685C, true);
    p.setPen(chartkit::Pen(0, m_nBarPenWidth, m_crBar));
    p.drawLine(m_nBarLeft, m_nBarY, m_nBarRight, m_nBarY2);
    p.drawLine(m_nBarLeft, m_nBarY - 4, m_nBarLeft, m_nBarY + 4);
    if (m_fTickSpacing > 0.0f && std::isfinite(m_fTickSpacing)) {
        for (int k = 1; k < kMaxTicks; ++k) {
            const qint32 x = m_nBarLeft + qint32(k * double(m_fTickSpacing));
            if (x >= m_nBarRight)
                break;
            p.drawLine(x, m_nBarY - 4, x, m_nBarY + 4);
        }
    }
    p.drawLine(m_nBarRight, m_nBarY - 4, m_nBarRight, m_nBarY + 4);

    p.setFont(FourthFont());
    p.setPen(Qt::black);
    const RECT top{R.left, R.top + kFileNameTop, R.right, R.top + kFileNameTop + 20};
    Text(p, FileNameText(), top, DT_CENTER | DT_SINGLELINE);
    if (m_bShowDataSets)
        for (const CChartCSVDataSet* dataSet : m_datasets.Items<CChartCSVDataSet>())
            dataSet->Blit(p);
    DrawBookmarks(p);
    p.setFont(FourthFont());
    p.setPen(Qt::black);
    chartkit::TextAt(p, R.left + 10, R.top + 4, kHeading);
    p.restore();
}

namespace {

QString BookmarkRowText(const CChartCSVBookmark& bookmark)
{
    return QStringLiteral("Line: %1").arg(bookmark.m_nRow);
}

// A centred line's box widened to its text (the texts are drawn unclipped), then
// moved inside [left, right): a bookmark at the bar's end had its name cut off.
RECT Widened(const RECT& r, const QFont& font, const QString& text, int left, int right)
{
    const int half = (QFontMetrics(font).horizontalAdvance(text) + 1) / 2 + 1;
    const int centre = (r.left + r.right) / 2;
    RECT w{std::min(r.left, centre - half), r.top, std::max(r.right, centre + half), r.bottom};
    if (w.right > right)
        w.Offset(right - w.right, 0);
    if (w.left < left)
        w.Offset(left - w.left, 0);
    return w;
}

} // namespace

void CChartCSVTimeline::BookmarkLines(const CChartCSVBookmark& bookmark, RECT& name, RECT& row) const
{
    const int x = bookmark.m_ptMarker.x;
    const int rowHeight = QFontMetrics(SecondFont()).height();
    const int nameHeight = QFontMetrics(FourthFont()).height();
    // the bar ends 10 pixels short of the chart's right edge
    const int right = m_nBarRight + 10;
    row = Widened(RECT{x - kRowLabelHalf, bookmark.m_rcBox.top - 1 - rowHeight, x + kRowLabelHalf, bookmark.m_rcBox.top - 1},
                  SecondFont(), BookmarkRowText(bookmark), 0, right);
    name = Widened(RECT{x - kRowLabelHalf, row.top - nameHeight, x + kRowLabelHalf, row.top}, FourthFont(),
                   bookmark.m_strName, 0, right);
}

RECT CChartCSVTimeline::BookmarkLabels(const CChartCSVBookmark& bookmark) const
{
    RECT name, row;
    BookmarkLines(bookmark, name, row);
    return RECT{std::min(name.left, row.left), name.top, std::max(name.right, row.right), row.bottom};
}

QString CChartCSVTimeline::FileNameText() const
{
    const ICsvTimelineSource* source = Source();
    return source ? source->TimelineFileName() : QStringLiteral("[DATA FILE NEEDED]");
}

RECT CChartCSVTimeline::PlaceRowLabel(qint32 x, const QString& text) const
{
    const RECT centred{x - kRowLabelHalf, m_nBarY - 30, x + kRowLabelHalf, m_nBarY - 16};
    // the bar ends 10 pixels short of the chart's right edge
    const int chartRight = m_nBarRight + 10;
    std::vector<QRect> taken;
    for (const CChartCSVBookmark* bookmark : m_bookmarks.Items<CChartCSVBookmark>())
        taken.push_back(BookmarkLabels(*bookmark).ToQRect());
    for (const RECT& button : m_rcButtons)
        taken.push_back(button.ToQRect());
    // the static texts at the top: the heading and the file name
    const QFontMetrics top(FourthFont());
    taken.emplace_back(10, 4, top.horizontalAdvance(kHeading), top.height());
    const int fileName = top.horizontalAdvance(FileNameText());
    taken.emplace_back(chartRight / 2 - fileName / 2 - 1, kFileNameTop, fileName + 2, 20);
    const auto free = [&](const QRect& r) {
        if (r.left() < 0 || r.right() >= chartRight)
            return false;
        return std::none_of(taken.begin(), taken.end(), [&r](const QRect& t) { return t.intersects(r); });
    };
    if (free(centred.ToQRect()))
        return centred;
    // a bookmark at (or near) the play-head: the label moves beside the labels in its
    // way, to whichever side is nearer, as narrow as its text
    const int width = QFontMetrics(SecondFont()).horizontalAdvance(text) + 6;
    QRect right(centred.left, centred.top, width, centred.Height());
    right.moveLeft(x - width / 2);
    QRect left = right;
    for (int tries = 0; tries < 64 && !free(right); ++tries) {
        int past = right.left();
        for (const QRect& t : taken)
            if (t.intersects(right))
                past = std::max(past, t.right() + 3);
        if (past <= right.left() || past >= chartRight)
            break;
        right.moveLeft(past);
    }
    for (int tries = 0; tries < 64 && !free(left); ++tries) {
        int before = left.right();
        for (const QRect& t : taken)
            if (t.intersects(left))
                before = std::min(before, t.left() - 3);
        if (before >= left.right() || before < 0)
            break;
        left.moveRight(before);
    }
    const bool rightFree = free(right), leftFree = free(left);
    const auto toRect = [](const QRect& r) { return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1}; };
    if (rightFree && (!leftFree || right.left() - x <= x - left.right()))
        return toRect(right);
    if (leftFree)
        return toRect(left);
    return centred;
}

void CChartCSVTimeline::DrawBookmarks(QPainter& p) const
{
    for (const CChartCSVBookmark* bookmark : m_bookmarks.Items<CChartCSVBookmark>()) {
        p.setPen(Qt::black);
        p.drawLine(bookmark->m_ptMarker.x, bookmark->m_rcBox.bottom, bookmark->m_ptMarker.x, bookmark->m_ptMarker.y);
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(Qt::NoBrush);
        const RECT& box = bookmark->m_rcBox;
        p.drawRect(QRect(box.left + 1, box.top + 1, box.Width() - 2, box.Height() - 2));
        p.setPen(Qt::black);
        // the name and the row stand one above the other over the marker, each as tall
        // as its font: in the stored 16-pixel rectangles the name ran over the row
        RECT name, row;
        BookmarkLines(*bookmark, name, row);
        p.setFont(FourthFont());
        Text(p, bookmark->m_strName, name, kCentred);
        p.setFont(SecondFont());
        Text(p, BookmarkRowText(*bookmark), row, kCentred);
    }
}

void CChartCSVTimeline::DrawButtons(QPainter& p) const
{
    const ICsvTimelineSource* source = Source();
    const bool open = source && source->TimelineReplayOpen();
    const QString texts[4] = {open ? QStringLiteral("Reset") : QStringLiteral("<<"), QStringLiteral("<"),
                              open && source->TimelineLiveRuns() ? QStringLiteral("Stop") : QStringLiteral("Play"),
                              QStringLiteral(">")};
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setFont(FourthFont());
    for (int i = 0; i < 4; ++i) {
        const RECT& r = m_rcButtons[i];
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(QColor(0xF0, 0xF0, 0xF0));
        p.drawRoundedRect(QRectF(r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1), 2.5, 2.5);
        p.setPen(Qt::black);
        Text(p, texts[i], r, kCentred);
    }
    p.restore();
}

void CChartCSVTimeline::DrawDynamic(QPainter& p)
{
    if (!m_pChart)
        return;
    ReplayState state;
    {
        vx::ModelLocker lock(vx::ModelLock());
        state = ReplayState{m_nCurrentRow, m_dCurrentTime, m_strStatusText};
    }
    const ICsvTimelineSource* source = Source();
    p.save();
    DrawButtons(p);
    qint32 x = m_nBarLeft;
    if (source && m_nTotalRows > 0)
        x = m_nBarLeft + qint32(std::clamp(double(state.row) / m_nTotalRows, 0.0, 1.0) * m_fBarWidth);
    const QString rowText = QStringLiteral("Row: %1").arg(state.row);
    m_rcRowLabel = PlaceRowLabel(x, rowText);
    m_rcPlayHead = RECT{x - 8, m_nBarY - 14, x + 8, m_nBarY + 2};
    m_cursors.SetPosition(state.row);
    m_cursors.Draw(p);

    p.setFont(FourthFont());
    if (IsLoading()) {
        // the file is read on the loader's thread: the status says how far
        CTGraphics::FillSolidRect(p, m_rcStatus, 0xF0F0F0);
        p.setPen(Qt::black);
        Text(p, QStringLiteral("Indexing file... %1%").arg(LoadPercent()), m_rcStatus, kCentred);
        state.status.clear();
    }
    const qsizetype length = state.status.size();
    if (!IsLoading() && m_nAverageLineLength > 0
        && (2 * length >= 3 * qsizetype(m_nAverageLineLength) || 2 * length <= qsizetype(m_nAverageLineLength)))
        CTGraphics::FillSolidRect(p, m_rcStatus, 0xCCCCFF);
    p.setPen(Qt::black);
    Text(p, state.status, m_rcStatus, kCentred);
    // the start and end times lie partly under the status fill and are drawn over it
    Text(p, m_strEndText, RECT{m_nBarRight - 100, m_nBarY + 10, m_nBarRight, m_nBarY + 26}, DT_RIGHT | DT_SINGLELINE);
    Text(p, m_strStartText, RECT{m_nBarLeft, m_nBarY + 10, m_nBarLeft + 100, m_nBarY + 26}, DT_SINGLELINE);
    p.setFont(SecondFont());
    Text(p, rowText, m_rcRowLabel, kCentred);
    p.setFont(FourthFont());
    const RECT& s = m_rcStatusStrip;
    Text(p, QStringLiteral("Current time: %1").arg(FormatTimelineTime(state.time)),
         RECT{s.left + 4, s.top, s.right, s.bottom}, kLeftLine);
    Text(p, QStringLiteral("Total Data Rows: %1").arg(m_nTotalRows), RECT{s.left, s.top, s.right - 4, s.bottom},
         kRightLine);
    Text(p,
         source ? QStringLiteral("SPS: %1").arg(source->TimelineRowsPerSecond())
                : QStringLiteral("Current Data Row: %1, SPS: --").arg(state.row),
         s, kCentred);
    DrawDataSets(p, x, state.row);
    p.restore();
}

void CChartCSVTimeline::DrawDataSets(QPainter& p, qint32 playHeadX, qint32 currentRow)
{
    if (!m_bShowDataSets)
        return;
    const bool bound = Source() != nullptr;
    for (CChartCSVDataSet* d : m_datasets.Items<CChartCSVDataSet>()) {
        if (m_cursors.independent && bound)
            d->DrawRange(p, m_cursors.leftRow, m_cursors.rightRow);
        const RECT& plot = d->m_rcPlot;
        p.setPen(QPen(QColor(255, 0, 0), 1));
        p.drawLine(playHeadX, plot.top + 1, playHeadX, plot.bottom - 1);
        double v = 0.0;
        if (!ValueAtRow(*d, currentRow, v))
            continue;
        const qint32 mx = plot.left + qint32(currentRow * double(d->m_fPixelsPerRow));
        const qint32 my = qint32(std::lround(std::clamp(d->ValueY(v), -1e6, 1e6)));
        p.fillRect(QRect(mx - 3, my - 2, 6, 5), QColor(255, 0, 0));
        // the row's value stands under the strip's title line (and under its maximum),
        // not over them, where the strip is tall enough for both
        const int titleHeight = QFontMetrics(chartkit::Font(CFontSet::FONT_14_HEAVY)).height();
        const int labelTop = plot.top + titleHeight + 20 <= plot.bottom - 14 ? plot.top + titleHeight + 2 : plot.top + 4;
        RECT label{mx - 20, labelTop, mx + 20, labelTop + 16};
        unsigned format = kCentred;
        if (label.left < plot.left + 4) {
            label = RECT{plot.left + 4, label.top, plot.left + 44, label.bottom};
            format = DT_VCENTER | DT_SINGLELINE | DT_NOCLIP;
        } else if (label.right > plot.right - 4) {
            label = RECT{plot.right - 44, label.top, plot.right - 4, label.bottom};
            format = DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP;
        }
        p.setPen(Qt::white);
        p.setFont(SecondFont());
        Text(p, QStringLiteral("[%1] %2").arg(currentRow).arg(vx::FormatFixed(v, std::clamp(d->m_nDecimals, 0, 30))),
             label, format);
    }
}

// ---------------------------------------------------------------------------
// Clicks

int CChartCSVTimeline::OnClick(const QPoint& at)
{
    m_pSelectedBookmark = nullptr;
    m_pHitDataSet = nullptr;
    if (!m_pChart)
        return CLICK_NONE;
    const qint32 x = at.x();
    const qint32 y = at.y();
    if (x < 0 || y < 0 || x >= m_pChart->m_rcBitmap.Width() || y >= m_pChart->m_rcBitmap.Height())
        return CLICK_NONE;
    if (const int hit = m_cursors.HitTest(x, y)) {
        m_nDragMode = hit - TimelineCursors::HIT_LEFT + 1;
        if (hit != TimelineCursors::HIT_CENTRE)
            m_cursors.independent = true;
        vx::Trace(lcCharts, hit == TimelineCursors::HIT_LEFT     ? QStringLiteral("Left Cursor hit\n")
                            : hit == TimelineCursors::HIT_CENTRE ? QStringLiteral("Center Cursor hit\n")
                                                                 : QStringLiteral("Right Cursor hit\n"));
        return hit;
    }
    if (m_rcBarHit.PtInRect(x, y)) {
        if (!Source() || !(m_fBarWidth > 0.0f))
            return CLICK_BAR;
        const qint32 row = qint32(double(x - m_rcBarHit.left) / m_fBarWidth * m_nTotalRows);
        int code = CLICK_BAR;
        if (CChartCSVBookmark* bookmark = FindBookmarkAt(x)) {
            m_pSelectedBookmark = bookmark;
            code = CLICK_BOOKMARK;
        } else {
            AddBookmark(row, QStringLiteral("Marker %1").arg(row));
        }
        LayoutBookmarks();
        m_bBookmarksChanged = true;
        return code;
    }
    for (CChartCSVDataSet* d : m_datasets.Items<CChartCSVDataSet>()) {
        if (const int hit = d->HitTest(x, y)) {
            m_pHitDataSet = d;
            return hit;
        }
    }
    static constexpr int kButtonCodes[4] = {CLICK_RESET, CLICK_BACK, CLICK_PLAY, CLICK_FORWARD};
    for (int i : {BUTTON_BACK, BUTTON_FORWARD, BUTTON_RESET, BUTTON_PLAY})
        if (m_rcButtons[i].PtInRect(x, y))
            return kButtonCodes[i];
    return CLICK_NONE;
}

bool CChartCSVTimeline::OnMouseDown(const QPoint& at, unsigned /*flags*/)
{
    const int code = OnClick(at);
    ICsvTimelineSource* source = Source();
    switch (code) {
    case TimelineCursors::HIT_LEFT:
    case TimelineCursors::HIT_CENTRE:
    case TimelineCursors::HIT_RIGHT:
        // the replay holds while a cursor is held, and goes on when it is let go
        HoldReplay(true);
        Changed(false);
        return true;
    case CLICK_BOOKMARK:
    case CLICK_BAR: Changed(true); return true;
    case CLICK_BACK: StepRow(-1); return true;
    case CLICK_FORWARD: StepRow(+1); return true;
    case CLICK_RESET:
        if (source)
            source->ResetReplay();
        Changed(false);
        return true;
    case CLICK_PLAY:
        HoldReplay(false);
        if (source)
            source->ToggleLiveSystem();
        Changed(false);
        return true;
    case CChartCSVDataSet::HIT_GROW: ResizeDataSet(m_pHitDataSet, +10); return true;
    case CChartCSVDataSet::HIT_SHRINK: ResizeDataSet(m_pHitDataSet, -10); return true;
    case CChartCSVDataSet::HIT_REMOVE:
        if (m_pHitDataSet
            && vx::MessageBox(QStringLiteral("Are you sure you want to remove the (%1) data set view?")
                                  .arg(m_pHitDataSet->m_strName),
                              vx::MB_YESNOCANCEL | vx::MB_ICONQUESTION)
                   == vx::IDYES)
            RemoveDataSet(m_pHitDataSet);
        return true;
    case CChartCSVDataSet::HIT_FOURTH:
    case CChartCSVDataSet::HIT_NAME:
        if (m_pHitDataSet)
            vx::Trace(lcCharts, QStringLiteral("Dataset: %1 hit!\n").arg(m_pHitDataSet->m_strName));
        return true;
    default:
        // the plot of a strip and the face: the chart is selected and dragged as any
        return false;
    }
}

bool CChartCSVTimeline::OnMouseMove(const QPoint& at, unsigned /*flags*/)
{
    if (m_nDragMode == 0)
        return false;
    const qint32 row = m_cursors.RowAtX(at.x());
    if (m_nDragMode == 2) {
        // the centre cursor scrubs: the row under it is read and shown
        qint32 current = 0;
        {
            vx::ModelLocker lock(vx::ModelLock());
            current = m_nCurrentRow;
        }
        if (row != current)
            StepTo(std::clamp(row, m_nFirstRow, qMax(m_nFirstRow, LastRow())));
    } else {
        m_cursors.DragTo(m_nDragMode == 1 ? TimelineCursors::HIT_LEFT : TimelineCursors::HIT_RIGHT, row);
        Changed(false);
    }
    return true;
}

bool CChartCSVTimeline::OnMouseUp(const QPoint& /*at*/, unsigned /*flags*/)
{
    if (m_nDragMode == 0)
        return false;
    m_nDragMode = 0;
    HoldReplay(false);
    Changed(false);
    return true;
}
