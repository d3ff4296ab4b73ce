#include "canvas/Display.h"

#include "canvas/PanelPainter.h"
#include "canvas/PixelBlend.h"
#include "canvas/TabStrip.h"
#include "charts/Chart.h"
#include "charts/ChartHelper.h"
#include "display/GaugeCanvas.h"
#include "display/Graphic.h"
#include "drawing/ImageLists.h"
#include "display/OutputWindow.h"
#include "display/OutputWindowArt.h"
#include "display/ProcessingComponentDraw.h"
#include "display/UDPGauge.h"
#include "links/FrameLinks.h"
#include "model/BVComponent.h"
#include "model/DisplayTab.h"
#include "model/DisplayTabMgr.h"
#include "model/HitRecord.h"
#include "model/ModelLock.h"
#include "model/System.h"
#include "platform/Random.h"

#include <QHash>
#include <QPainter>
#include <algorithm>
#include <map>

#include <cmath>
#include <climits>
#include <cstring>
#include <type_traits>
#include <utility>

namespace {

constexpr unsigned kCentredLine = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP;

// The lines p = c + k * step (any integer k) with 0 <= p < extent; p = 0 only when
// the origin lies at or before the edge. Bounded whatever the scroll offset.
template <typename Line> void EveryLine(int c, int step, int extent, Line line)
{
    int first = c % step;
    if (first < 0)
        first += step;
    for (int p = first; p < extent; p += step)
        if (p > 0 || c <= 0)
            line(p);
}

// Copies src into dst, reusing dst's memory when the sizes agree (no fresh pages
// every frame).
void CopyInto(QImage& dst, const QImage& src)
{
    if (dst.size() != src.size() || dst.format() != src.format()) {
        dst = src.copy();
        return;
    }
    std::memcpy(dst.bits(), src.constBits(), size_t(src.sizeInBytes()));
}

// Copies the rectangle `from` of src into dst with its top-left corner at `to` (same
// pixel depth), cut to both images.
void CopyRect(QImage& dst, const QPoint& to, const QImage& src, const QRect& from)
{
    // cut to both images, keeping the two corners together
    const QPoint shift = to - from.topLeft();
    const QRect r = vx::Meet(vx::Meet(from, src.rect()), dst.rect().translated(-shift));
    if (r.isEmpty())
        return;
    const qsizetype depth = src.depth() / 8;
    const size_t bytes = size_t(r.width()) * size_t(depth);
    const qsizetype dstStride = dst.bytesPerLine();
    const qsizetype srcStride = src.bytesPerLine();
    uchar* d = dst.bits() + (r.top() + shift.y()) * dstStride + (r.left() + shift.x()) * depth;
    const uchar* s = src.constBits() + r.top() * srcStride + r.left() * depth;
    for (int y = 0; y < r.height(); ++y, d += dstStride, s += srcStride)
        std::memcpy(d, s, bytes);
}

// The rectangle of the cells `from` to `to` (of `cell` pixels) in row `cy` of the
// rectangle's cells, counted from its corner, cut to the rectangle.
QRect CellRun(const QRect& rect, int cell, int from, int to, int cy)
{
    const int top = rect.top() + cy * cell;
    return QRect(QPoint(rect.left() + from * cell, top),
                 QPoint(std::min(rect.right(), rect.left() + to * cell + cell - 1), std::min(rect.bottom(), top + cell - 1)));
}

// Calls `run` with each run of set cells along a row of the rectangle's cells (row
// by row from its corner).
template <typename Run> void ForEachCellRun(const QRect& rect, int cell, const std::vector<bool>& cells, Run run)
{
    const int columns = (rect.width() + cell - 1) / cell;
    const int rows = columns > 0 ? int(cells.size()) / columns : 0;
    for (int cy = 0; cy < rows; ++cy) {
        const size_t row = size_t(cy) * size_t(columns);
        for (int cx = 0; cx < columns; ++cx) {
            if (!cells[row + size_t(cx)])
                continue;
            int to = cx;
            while (to + 1 < columns && cells[row + size_t(to) + 1])
                ++to;
            run(CellRun(rect, cell, cx, to, cy));
            cx = to;
        }
    }
}

// Copies the rectangles of the region from src into dst (same size and format).
void CopyRegion(QImage& dst, const QImage& src, const QRegion& region)
{
    for (const QRect& r : region)
        CopyRect(dst, r.topLeft(), src, r);
}

// The smallest rectangle holding the rows' spans: `span(y, first, last)` gives the
// first and last column of interest in row y, false when the row has none.
template <typename Span> QRect SpanBounds(int height, Span span)
{
    int left = INT_MAX;
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < height; ++y) {
        int first = 0;
        int last = 0;
        if (!span(y, first, last))
            continue;
        left = qMin(left, first);
        right = qMax(right, last);
        if (top < 0)
            top = y;
        bottom = y;
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The smallest rectangle holding every pixel that is not fully transparent.
QRect PaintedBounds(const QImage& image)
{
    const int w = image.width();
    return SpanBounds(image.height(), [&](int y, int& first, int& last) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        first = 0;
        while (first < w && qAlpha(line[first]) == 0)
            ++first;
        if (first == w)
            return false;
        last = w - 1;
        while (qAlpha(line[last]) == 0)
            --last;
        return true;
    });
}

QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// Room around an element's window for what it draws outside it (labels left of
// it, title above, scale text right, names below) while its picture is measured.
constexpr int kRoomLeft = 256;
constexpr int kRoomTop = 72;
constexpr int kRoomRight = 192;
constexpr int kRoomBottom = 72;
// The most room, across or down, that a picture is measured with.
constexpr int kMaxRoom = 4096;
// Room for a text that moves to grow before the window's picture is measured again.
constexpr int kMovingSlackLeft = 12;
constexpr int kMovingSlackRight = 28;
// Larger windows are not cached: they are drawn in one pass whenever they are due.
constexpr qint64 kMaxPicturePixels = 4 << 20;
// Panels have no change marks of their own: drawn again when their rows move, and
// every so many live frames for their lamps and state lines.
constexpr int kPanelRefreshFrames = 10;

} // namespace

// An element's cached picture of what does not move, placed relative to the
// element's top-left corner; the area the element paints (picture, window and what
// moves) and the area of what moves as last measured, relative to the same corner.
// A change of value repaints the moving area only.
struct CDisplay::Picture
{
    QImage image;
    QPoint offset;
    QRect area;
    QRect moving;
    bool valid = false;
    bool direct = false;   // too large to cache: drawn in one pass
    size_t key = 0;        // components and panels: what they showed
    // Which cells of kCell x kCell pixels of the image hold a painted pixel: a
    // picture's rectangle is mostly empty around its labels and face.
    static constexpr int kCell = 8;
    std::vector<bool> painted;
    // What moves, drawn into a layer of its own over the moving area when the element
    // changed: a repainted neighbour's rectangle blends it instead of drawing it again.
    QImage sprite;
    bool spriteStale = true;
    int columns = 0;
    // The layer as the canvas shows it, kept while a new one is drawn: only the pixels
    // where the two differ are repainted. Its painted and opaque cells, as the moving
    // layer's below: the new layer's cells that equal it keep their marks.
    QImage shown;
    QRect shownBounds;
    std::vector<bool> shownPainted;
    std::vector<bool> shownOpaque;
    // Where the element stood (its own rectangle) when the picture was made, and where
    // the canvas last placed the picture: a move or a new size needs no mark to show.
    QRect placed;
    QPoint shownAt;

    // Starts a window's picture at the window's size (at least 1 x 1); false when the
    // window is too large to cache and is drawn in one pass, with room for its labels.
    bool Begin(const RECT& r, int& w, int& h)
    {
        w = qMax(1, r.Width());
        h = qMax(1, r.Height());
        valid = true;
        direct = qint64(w) * h > kMaxPicturePixels;
        if (!direct)
            return true;
        image = QImage();
        area = QRect(-kRoomLeft, -kRoomTop, w + kRoomLeft + kRoomRight, h + kRoomTop + kRoomBottom);
        moving = area;
        return false;
    }

    // The cells of the last due area where the moving layer drawn anew differed from
    // the one shown, row by row from that area's corner.
    std::vector<bool> changed;
    // The moving layer's painted cells and their bounds (layer coordinates).
    std::vector<bool> spritePainted;
    int spriteColumns = 0;
    QRect spriteBounds;

    // Marks the cells holding a painted pixel (and, when asked, those holding only
    // opaque pixels); returns the bounds of the painted ones.
    static QRect MarkCells(const QImage& image, std::vector<bool>& cells, int& columns,
                           std::vector<bool>* opaque = nullptr, QRect* opaqueBounds = nullptr)
    {
        return vx::MarkPaintedCells(image, kCell, cells, columns, opaque, opaqueBounds);
    }
    // Whether every pixel of `local` (image coordinates) lies in the image in a cell
    // of only opaque pixels: the image hides whatever lies under that area.
    static bool CellsHide(const QImage& image, const std::vector<bool>& opaque, int columns, const QRect& local)
    {
        if (opaque.empty() || local.isEmpty() || !image.rect().contains(local))
            return false;
        for (int cy = local.top() / kCell; cy <= local.bottom() / kCell; ++cy)
            for (int cx = local.left() / kCell; cx <= local.right() / kCell; ++cx)
                if (!opaque[size_t(cy) * size_t(columns) + size_t(cx)])
                    return false;
        return true;
    }
    static bool CellsWithin(const QImage& image, const std::vector<bool>& cells, int columns, const QRect& local)
    {
        const QRect r = local & image.rect();
        if (r.isEmpty())
            return false;
        if (cells.empty())
            return true;
        for (int cy = r.top() / kCell; cy <= r.bottom() / kCell; ++cy)
            for (int cx = r.left() / kCell; cx <= r.right() / kCell; ++cx)
                if (cells[size_t(cy) * size_t(columns) + size_t(cx)])
                    return true;
        return false;
    }
    // The bounds of the painted cells within `local` (image coordinates), cut to `local`.
    static QRect CellsBounds(const QImage& image, const std::vector<bool>& cells, int columns, const QRect& local)
    {
        const QRect r = local & image.rect();
        // all of the image: its painted part was measured when it was made
        if (r.isEmpty() || cells.empty() || r == image.rect())
            return r;
        int left = INT_MAX;
        int right = -1;
        int top = -1;
        int bottom = -1;
        for (int cy = r.top() / kCell; cy <= r.bottom() / kCell; ++cy)
            for (int cx = r.left() / kCell; cx <= r.right() / kCell; ++cx)
                if (cells[size_t(cy) * size_t(columns) + size_t(cx)]) {
                    left = qMin(left, cx);
                    right = qMax(right, cx);
                    if (top < 0)
                        top = cy;
                    bottom = cy;
                }
        if (top < 0)
            return QRect();
        return QRect(left * kCell, top * kCell, (right - left + 1) * kCell, (bottom - top + 1) * kCell) & r;
    }
    void MarkPainted() { MarkCells(image, painted, columns, &opaque, &opaqueBounds); }
    void MarkSprite()
    {
        spriteBounds = MarkCells(sprite, spritePainted, spriteColumns, &spriteOpaque, &spriteOpaqueBounds);
    }
    // Whether the marks are of a layer of the moving layer's size, cell for cell.
    bool FitsSprite(const std::vector<bool>& marks) const
    {
        return marks.size() == size_t(SpriteAcross()) * size_t((sprite.height() + kCell - 1) / kCell);
    }
    int SpriteAcross() const { return (sprite.width() + kCell - 1) / kCell; }
    std::vector<bool> opaque;         // the picture's cells of only opaque pixels
    QRect opaqueBounds;
    std::vector<bool> spriteOpaque;   // the moving layer's
    QRect spriteOpaqueBounds;
    // Whether a painted cell lies within `local` (image coordinates).
    bool PaintsWithin(const QRect& local) const { return CellsWithin(image, painted, columns, local); }
    // Calls `cell` with each painted cell of the moving layer within `local` (layer
    // coordinates) until it returns true; whether one did.
    template <typename Cell> bool AnySpriteCell(const QRect& local, Cell cell) const
    {
        const QRect r = local & spriteBounds;
        if (r.isEmpty())
            return false;
        for (int cy = r.top() / kCell; cy <= r.bottom() / kCell; ++cy)
            for (int cx = r.left() / kCell; cx <= r.right() / kCell; ++cx)
                if (spritePainted[size_t(cy) * size_t(spriteColumns) + size_t(cx)]
                    && cell(QRect(cx * kCell, cy * kCell, kCell, kCell) & r))
                    return true;
        return false;
    }
};

namespace {

// Charts kept as the windows are: a picture and a moving layer. A histogram's bars and
// counts are few, and as images they join the in-order repaint of what lies under them.
bool KeptAsPicture(const CChart& chart)
{
    return chart.DrawsOverCanvas() || chart.m_nKind == CHART_HISTOGRAM;
}

// Line, column and bar charts are opaque over their rectangle: one frame of them
// (picture and traces) is kept and copied wherever it is due again in the same
// state, as drawing thousands of samples costs the same however little is shown.
bool KeepsFrame(const CChart& chart)
{
    return !chart.m_bSelected
           && (chart.m_nKind == CHART_LINE || chart.m_nKind == CHART_COLUMN || chart.m_nKind == CHART_BAR);
}

} // namespace

int CDisplay::Initialize(CFrameLinks* frame, CFontSet* fonts, HitRecord* hitRecord, const RECT& canvas)
{
    vx::SeedRandOnce();
    m_pFrame = frame;
    if (m_pFrame)
        m_pFrame->m_drawnObjects.DeleteDrawnObjects();
    m_pFonts = fonts ? fonts : &m_ownFonts;
    m_pFonts->CreateFonts();
    m_rcCanvas = canvas;
    m_rcBuffer = RECT{0, 0, canvas.Width(), canvas.Height()};
    m_ptScroll = POINT{};
    m_pHitRecord = hitRecord;
    if (canvas.IsEmpty())
        return 0;
    m_background = QImage(canvas.Width(), canvas.Height(), QImage::Format_RGB32);
    m_background.fill(vx::ToQColor(m_crBackground));
    m_objects = m_background;
    {
        QPainter painter(&m_objects);
        DrawSunkenEdge(painter, m_rcBuffer);
    }
    Present();
    return 0;
}

int CDisplay::Resize(const RECT& canvas)
{
    if (canvas.Width() <= 0 || canvas.Height() <= 0 || !IsBound())
        return 0;
    m_rcCanvas = canvas;
    m_rcBuffer = RECT{0, 0, canvas.Width(), canvas.Height()};
    m_background = QImage(canvas.Width(), canvas.Height(), QImage::Format_RGB32);
    m_objects = QImage(canvas.Width(), canvas.Height(), QImage::Format_RGB32);
    m_present = QImage(canvas.Width(), canvas.Height(), QImage::Format_RGB32);
    m_base = QImage();
    RenderBackground();
    Render();
    return 0;
}

void CDisplay::InvalidateLive(bool pictures)
{
    m_bRepaintAll = true;
    if (pictures) {
        m_bBaseStale = true;
        m_bPicturesStale = true;
    }
}

CSystem* CDisplay::System() const
{
    return m_pFrame ? m_pFrame->m_pSystem : nullptr;
}

CDisplayTab* CDisplay::CurrentTab() const
{
    return m_pFrame ? m_pFrame->m_displayTabMgr.ResolveTab(m_pFrame->m_displayTabMgr.m_nCurrentTabId) : nullptr;
}

void CDisplay::ResolveTab()
{
    // The tab's own id when there is a tab (id 0 stands for the first tab, whatever
    // its id); with no tab, the raw id.
    const CDisplayTab* tab = CurrentTab();
    m_nTabId = tab ? tab->id : (m_pFrame ? m_pFrame->m_displayTabMgr.m_nCurrentTabId : 0);
}

int CDisplay::SetGridWidth(int width)
{
    m_nGridWidth = qMax(1, width);
    RenderBackground();
    return 0;
}

int CDisplay::ScrollBy(int x, int y)
{
    m_ptScroll.x += x - m_ptLastMouse.x;
    m_ptScroll.y += y - m_ptLastMouse.y;
    m_ptLastMouse = POINT{x, y};
    return 0;
}

void CDisplay::RenderBackground()
{
    if (m_background.isNull())
        return;
    ResolveTab();
    const CDisplayTab* tab = CurrentTab();
    const CGraphic* picture = nullptr;
    if (tab) {
        m_crBackground = tab->m_crBackground;
        picture = tab->m_pBackgroundGraphic;
    }
    m_background.fill(vx::ToQColor(m_crBackground));
    // a new tab, look or grid: the layers above are drawn again
    InvalidateLive(true);
    QPainter painter(&m_background);
    painter.setFont(Fonts().Font(CFontSet::FONT_12));
    if (picture) {
        // the tab's picture replaces the grid; the graphic's drawing paints it
        DrawTabPicture(painter, *picture);
        return;
    }
    if (m_bShowGrid)
        DrawGrid(painter);
}

void CDisplay::DrawGrid(QPainter& painter)
{
    const int w = m_rcBuffer.Width();
    const int h = m_rcBuffer.Height();
    // a damaged width from a file or the registry must not stall the loop
    const int g = qMax(1, m_nGridWidth);
    const int cx = w / 2 + m_ptScroll.x;
    const int cy = h / 2 + m_ptScroll.y;
    const QColor colour = vx::ToQColor(m_crGrid);
    EveryLine(cy, g, h, [&](int y) { painter.fillRect(QRect(0, y, w, 1), colour); });
    EveryLine(cx, g, w, [&](int x) { painter.fillRect(QRect(x, 0, 1, h), colour); });
    // the centre lines and every fifth line are two pixels wide
    const qint64 heavy = qMin<qint64>(qint64(g) * 5, 1 << 30);
    EveryLine(cy, int(heavy), h + 1, [&](int y) { painter.fillRect(QRect(0, y - 1, w, 2), colour); });
    EveryLine(cx, int(heavy), w + 1, [&](int x) { painter.fillRect(QRect(x - 1, 0, 2, h), colour); });
}

void CDisplay::RenderBase()
{
    ResolveTab();
    m_nDrawnGeneration = m_pFrame ? m_pFrame->m_drawnObjects.Generation() : 0;
    CopyInto(m_base, m_background);
    QPainter painter(&m_base);
    painter.setFont(Fonts().Font(CFontSet::FONT_12_BOLD));
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    DrawGraphics(painter);
    DrawDrawnObjects(painter);
    m_ptBaseScroll = m_ptScroll;
    m_nBaseTabId = m_nTabId;
    m_bBaseStale = false;
}

void CDisplay::Render()
{
    if (m_background.isNull())
        return;
    RenderBase();
    CopyInto(m_objects, m_base);
    QPainter painter(&m_objects);
    painter.setFont(Fonts().Font(CFontSet::FONT_12_BOLD));
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    DrawInputWindows(painter);
    DrawProcessingComponents(painter);
    DrawOutputWindows(painter);
    DrawCharts(painter);
    DrawDataPanels(painter);
    DrawSunkenEdge(painter, m_rcBuffer);
    // this frame may follow any edit: the live frames start over from fresh pictures
    m_bRepaintAll = true;
    m_bPicturesStale = true;
}

namespace {

// A picture list's cells side by side in one image, as the elements' drawing takes them.
const QImage& Strip(int listId)
{
    static std::map<int, QImage> strips;
    auto found = strips.find(listId);
    if (found != strips.end())
        return found->second;
    const QList<QImage>& cells = vx::ImageList(listId);
    const int w = vx::ImageListCellWidth(listId);
    const int h = vx::ImageListCellHeight(listId);
    QImage strip;
    if (!cells.isEmpty() && w > 0 && h > 0) {
        strip = QImage(w * int(cells.size()), h, QImage::Format_ARGB32_Premultiplied);
        strip.fill(Qt::transparent);
        QPainter p(&strip);
        for (int i = 0; i < cells.size(); ++i)
            p.drawImage(QRect(i * w, 0, w, h), cells[i]);
    }
    return strips.emplace(listId, strip).first->second;
}

} // namespace

void CDisplay::DrawTabPicture(QPainter& painter, const CGraphic& picture)
{
    // the background picture is not scrolled
    picture.Draw(painter, 0, 0, Strip(vx::IMAGES_16));
}

void CDisplay::DrawGraphics(QPainter& painter)
{
    CSystem* system = System();
    if (!system)
        return;
    const QImage& icons = Strip(vx::IMAGES_16);
    for (const CGraphic* graphic : system->m_graphicMgr.m_graphics.Items<CGraphic>())
        if (IsOnCurrentTab(graphic->m_nTabId))
            graphic->Draw(painter, m_ptScroll.x, m_ptScroll.y, icons);
}

void CDisplay::DrawDrawnObjects(QPainter& painter)
{
    if (!m_pFrame)
        return;
    painter.save();
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    m_pFrame->m_drawnObjects.ForEachDrawnObject([&](const CDeviceDrawnObject& object) {
        if (!IsOnCurrentTab(object.m_nTabId) || object.m_nKind != DRAWN_RECTANGLE)
            return;
        RECT r = object.m_rect;
        r.Offset(m_ptScroll.x, m_ptScroll.y);
        if (r.IsEmpty())
            return;
        painter.drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
        DrawText(painter, QStringLiteral("Rect: %1").arg(object.id), r, kCentredLine);
    });
    painter.restore();
}

namespace {

// What input windows ask of the renderer: its fonts, its picture strips and the live state.
class RendererGaugeCanvas : public CGaugeCanvas
{
public:
    explicit RendererGaugeCanvas(const CDisplay& display) : m_display(display) {}

    QFont Font(int slot) const override { return m_display.Fonts().Font(slot); }
    void DrawListImage(QPainter& painter, int list, int index, int x, int y, int w, int h) const override
    {
        if (w < 0 || h < 0)
            vx::DrawListImage(painter, list, index, x, y);
        else
            vx::DrawListImage(painter, list, index, x, y, w, h);
    }
    bool IsLive() const override
    {
        const CSystem* system = m_display.System();
        return system && system->SimulationSenderRuns();
    }

private:
    const CDisplay& m_display;
};

} // namespace

void CDisplay::DrawInputWindows(QPainter& painter)
{
    CSystem* system = System();
    if (!system)
        return;
    const RendererGaugeCanvas canvas(*this);
    for (CUDPGauge* window : system->m_listInputWindows.Items<CUDPGauge>())
        if (IsOnCurrentTab(window->m_nTabId))
            window->Draw(painter, &canvas, false, m_ptScroll.x, m_ptScroll.y);
}

void CDisplay::DrawProcessingComponents(QPainter& painter)
{
    CSystem* system = System();
    if (!system)
        return;
    for (CBVComponent* component : system->m_listComponents.Items<CBVComponent>())
        if (IsOnCurrentTab(component->m_nTabId))
            DrawProcessingComponent(painter, *component, m_ptScroll.x, m_ptScroll.y, Fonts().Font(CFontSet::FONT_12));
}

namespace {

OutputWindowArt MakeArt(const CFontSet& fonts)
{
    OutputWindowArt art;
    art.annotationFont = fonts.Font(CFontSet::FONT_12);
    art.heavyFont = fonts.Font(CFontSet::FONT_14_HEAVY);
    art.titleFont = fonts.Font(CFontSet::FONT_18_BOLD);
    art.statusIcons = Strip(vx::IMAGES_16);
    art.switchImages = Strip(vx::IMAGES_FACES_SIMPLE);
    art.bigPad = Strip(vx::IMAGES_256);
    art.smallPad = Strip(vx::IMAGES_SMALL_PAD);
    return art;
}

} // namespace

void CDisplay::DrawOutputWindows(QPainter& painter)
{
    CSystem* system = System();
    if (!system)
        return;
    const OutputWindowArt art = MakeArt(Fonts());
    for (const COutputWindow* window : system->m_listOutputWindows.Items<COutputWindow>())
        if (IsOnCurrentTab(window->m_nTabId))
            window->Draw(painter, art, m_ptScroll.x, m_ptScroll.y);
}

void CDisplay::DrawCharts(QPainter& painter)
{
    // each chart of the current tab in one pass, straight onto the canvas
    CSystem* system = System();
    if (!system)
        return;
    for (CChart* chart : system->m_listCharts.Items<CChart>()) {
        if (!IsOnCurrentTab(chart->TabId()))
            continue;
        chart->DrawWhole(painter, m_ptScroll.x, m_ptScroll.y);
    }
}

void CDisplay::DrawDataPanels(QPainter& painter)
{
    if (!m_pFrame)
        return;
    painter.save();
    painter.setFont(Fonts().Font(CFontSet::FONT_12_BOLD));
    for (const CDataSourceVL* entry : m_pFrame->m_dataSourceMgr.m_entries.Items<CDataSourceVL>())
        if (CDataSourceBase* source = entry->Source())
            vx::DrawSourcePanel(painter, *source);
    for (const CDataTargetVL* entry : m_pFrame->m_dataTargetMgr.m_entries.Items<CDataTargetVL>())
        if (CDataTargetBase* target = entry->Target())
            vx::DrawTargetPanel(painter, *target);
    painter.restore();
}

void CDisplay::DrawDragOverlay(QPainter& painter)
{
    if (!m_pHitRecord)
        return;
    HitRecord& hit = *m_pHitRecord;
    if (hit.m_bDragLine) {
        if (hit.m_nDragKind == CGraphic::kComponentType) {
            painter.save();
            painter.setPen(QPen(vx::ToQColor(hit.m_crColour), 2));
            hit.DrawDragLine(painter, HitRecord::StyleStraight, vx::ImageList(vx::IMAGES_16));
            painter.setFont(Fonts().Font(CFontSet::FONT_12_BOLD));
            painter.setPen(Qt::black);
            const int x = hit.m_ptDragEnd.x - 12;
            const int y = hit.m_ptDragEnd.y - 14;
            DrawText(painter, QStringLiteral("Consolidate"), RECT{x, y, x + 200, y + 16},
                     DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
            painter.restore();
        } else if (hit.m_nDragKind != 4) {
            painter.save();
            painter.setPen(QPen(vx::ToQColor(hit.m_crColour), 2));
            hit.DrawDragLine(painter, m_nConnectorStyle, vx::ImageList(vx::IMAGES_16));
            painter.restore();
        }
    } else if (hit.m_bRubberBand) {
        RECT band;
        hit.GetDragRect(band);
        DrawFocusRect(painter, band);
    }
}

void CDisplay::Present()
{
    if (m_objects.isNull())
        return;
    PresentRegion(QRegion(m_objects.rect()));
}

void CDisplay::PresentRegion(const QRegion& region, const std::vector<Due>* areas)
{
    // a live frame's areas mostly lie clear of the tab strip: no painter then
    const CSystem* system = System();
    const bool locked = system && system->m_bLockControls;
    const bool dragging = m_pHitRecord && (m_pHitRecord->m_bDragLine || m_pHitRecord->m_bRubberBand);
    const bool strip = m_pFrame && region.intersects(ToQRect(vx::TabStripArea(m_pFrame->m_displayTabMgr, m_rcBuffer)));
    const bool overlays = locked || dragging || strip;
    if ((region.rectCount() == 1 && region.boundingRect() == m_objects.rect()) || m_present.size() != m_objects.size()
        || m_present.format() != m_objects.format()) {
        CopyInto(m_present, m_objects);
    } else if (areas && !overlays && !m_bOverlaysShown) {
        // the cells of an area that did not change show the same in both already
        for (const Due& due : *areas) {
            if (!due.cells) {
                CopyRect(m_present, due.rect.topLeft(), m_objects, due.rect);
                continue;
            }
            ForEachCellRun(due.rect, Picture::kCell, *due.cells, [&](const QRect& run) {
                CopyRect(m_present, run.topLeft(), m_objects, run);
            });
        }
    } else {
        CopyRegion(m_present, m_objects, region);
    }
    m_presented = region;
    m_bOverlaysShown = locked || dragging;
    if (overlays) {
        QPainter painter(&m_present);
        painter.setClipRegion(region);
        DrawDragOverlay(painter);
        if (m_pFrame)
            vx::DrawTabStrip(painter, m_pFrame->m_displayTabMgr, m_rcBuffer, Fonts());
        if (locked) {
            painter.setFont(Fonts().Font(CFontSet::FONT_12));
            painter.setPen(Qt::black);
            RECT notice = m_rcBuffer;
            notice.Offset(0, 34);
            DrawText(painter, QStringLiteral("Gauges Locked (Ribbon Tab 'View' to unlock)"), notice,
                     DT_CENTER | DT_SINGLELINE | DT_NOCLIP);
        }
    }
    if (m_onPresent)
        m_onPresent();
}

void CDisplay::DrawRectFrame(QPainter& painter, const RECT& rect, int penWidth, COLORREF colour)
{
    painter.save();
    QPen pen(vx::ToQColor(colour), qMax(1, penWidth));
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QPoint points[5] = {{rect.left, rect.top},
                              {rect.right - 1, rect.top},
                              {rect.right - 1, rect.bottom - 1},
                              {rect.left, rect.bottom - 1},
                              {rect.left, rect.top}};
    painter.drawPolyline(points, 5);
    painter.restore();
}

int CDisplay::AddDrawnObject(qint32 id, qint32 x, qint32 y, qint32 width, qint32 height)
{
    return m_pFrame && m_pFrame->m_drawnObjects.AddDrawnObject(id, x, y, width, height) ? 1 : 0;
}

int CDisplay::MoveDrawnObject(qint32 id, qint32 dx, qint32 dy)
{
    return m_pFrame ? m_pFrame->m_drawnObjects.MoveDrawnObject(id, dx, dy) : 0;
}

void CDisplay::DrawForPrint(QPainter& painter, const PrintPage& page)
{
    CSystem* system = System();
    if (!system || m_objects.isNull())
        return;
    CSystemPrintInfo& info = system->m_printInfo;
    info.m_nPhysicalWidth = page.physicalWidth;
    info.m_nPhysicalHeight = page.physicalHeight;
    info.m_nPhysicalOffsetX = page.physicalOffsetX;
    info.m_nPhysicalOffsetY = page.physicalOffsetY;
    info.m_nResolutionX = page.resolutionX;
    info.m_nResolutionY = page.resolutionY;
    info.m_nSizeMmX = page.sizeMmX;
    info.m_nSizeMmY = page.sizeMmY;
    info.m_dWidthInches = page.sizeMmX * 0.0393701;
    info.m_dHeightInches = page.sizeMmY * 0.0393701;
    info.m_dPixelsPerMmX = page.sizeMmX > 0 ? double(page.resolutionX) / page.sizeMmX : 0.0;
    info.m_dPixelsPerMmY = page.sizeMmY > 0 ? double(page.resolutionY) / page.sizeMmY : 0.0;

    const int cw = m_rcCanvas.Width();
    const int ch = m_rcCanvas.Height();
    if (cw <= 0 || ch <= 0 || page.resolutionX <= 0 || page.resolutionY <= 0)
        return;
    double scale = double(page.resolutionX) / cw;
    int w = int(scale * cw);
    int h = int(scale * ch);
    const int bottomSpace = page.physicalHeight - (page.physicalOffsetY + h);
    if (page.physicalWidth - page.physicalOffsetX - w == page.physicalOffsetX) {
        info.m_bMarginsUnequal = false;
    } else {
        scale = double(page.resolutionX + page.physicalWidth - 2 * page.physicalOffsetX - w) / cw;
        w = int(scale * cw);
        h = int(scale * ch);
    }
    if (page.resolutionY < h) {
        scale = double(page.resolutionY + bottomSpace - page.physicalOffsetY) / ch;
        w = int(scale * cw);
        h = int(scale * ch);
    }
    int top = info.m_bCentreVertically ? int((page.resolutionY - h) * 0.5) : 0;
    if (info.m_dHeightInches > 0)
        top = int(page.resolutionY / info.m_dHeightInches * 0.5 + top);
    info.m_dPrintScale = scale;
    const QRect print(0, top, w, h);
    // the whole canvas in one pass, whatever the live frames left in the layers
    Render();
    m_present = m_objects.copy();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(print, m_present);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(print);
    QFont title = CFontSet::MakeFont(qMax(1, int(scale * 24)), 400);
    painter.setFont(title);
    painter.drawText(QPoint(print.left(), int(scale * 10) + QFontMetrics(title).ascent()), system->m_strName);
    painter.restore();
}

// ---------------------------------------------------------------------------
// Live frames

RECT CDisplay::Shifted(RECT r) const
{
    r.Offset(m_ptScroll.x, m_ptScroll.y);
    return r;
}

CDisplay::Picture& CDisplay::PictureOf(const void* element)
{
    std::unique_ptr<Picture>& picture = m_pictures[element];
    if (!picture)
        picture = std::make_unique<Picture>();
    return *picture;
}

namespace {

// The painter state every element finds when it is drawn (as Render sets it).
void StartElementPainter(QPainter& painter, const CFontSet& fonts)
{
    painter.setFont(fonts.Font(CFontSet::FONT_12_BOLD));
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
}

// A picture of `window` (width x height) measured in a transparent scratch image with
// room on every side: `paintStatic` paints what is cached, `paintMoving` (when given)
// what moves, both shifted by the given offset. Fills image, offset and area.
template <typename PaintStatic, typename PaintMoving = std::nullptr_t>
void MeasurePicture(QImage& image, QPoint& offset, QRect& area, QRect& moving, int width, int height,
                    const CFontSet& fonts, PaintStatic paintStatic, PaintMoving paintMoving = nullptr)
{
    // what is cached may reach past the usual room (a long annotation beside a
    // window): a side the painting touches is measured again with twice the room
    QMargins room(kRoomLeft, kRoomTop, kRoomRight, kRoomBottom);
    QImage scratch;
    QRect still;
    for (;;) {
        scratch = QImage(width + room.left() + room.right(), height + room.top() + room.bottom(),
                         QImage::Format_ARGB32_Premultiplied);
        scratch.fill(Qt::transparent);
        QPainter painter(&scratch);
        StartElementPainter(painter, fonts);
        paintStatic(painter, room.left(), room.top());
        painter.end();
        still = PaintedBounds(scratch);
        const QMargins more(still.left() <= 0 ? room.left() : 0, still.top() <= 0 ? room.top() : 0,
                            still.right() >= scratch.width() - 1 ? room.right() : 0,
                            still.bottom() >= scratch.height() - 1 ? room.bottom() : 0);
        if (still.isEmpty() || more.isNull() || room.left() + room.right() + more.left() + more.right() > kMaxRoom
            || room.top() + room.bottom() + more.top() + more.bottom() > kMaxRoom)
            break;
        room += more;
    }
    const QPoint corner(room.left(), room.top());
    image = still.isEmpty() ? QImage() : scratch.copy(still);
    offset = still.topLeft() - corner;
    moving = QRect();
    if constexpr (!std::is_same_v<PaintMoving, std::nullptr_t>) {
        QPainter painter(&scratch);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(scratch.rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        StartElementPainter(painter, fonts);
        paintMoving(painter, corner.x(), corner.y());
        painter.end();
        moving = PaintedBounds(scratch).translated(-corner);
        // what moves may grow (a longer value text) before it is measured again
        if (!moving.isEmpty())
            moving.adjust(-kMovingSlackLeft, -2, kMovingSlackRight, 2);
    }
    area = still.translated(-corner) | moving | QRect(0, 0, width, height);
}

size_t PanelKey(const CCircularTextBuffer& rows, bool selected, bool activity, const RECT& panel, int frame)
{
    size_t key = size_t(rows.GetCount());
    key = key * 31 + (selected ? 1 : 0);
    key = key * 31 + (activity ? 1 : 0);
    key = key * 31 + size_t(panel.left) * 7 + size_t(panel.top);
    return key * 31 + size_t(frame / kPanelRefreshFrames);
}

RECT PanelArea(const RECT& panel, const RECT& rows, bool activity)
{
    RECT r = panel.Inflated(4);
    if (activity && !rows.IsEmpty())
        r = RECT{qMin(r.left, rows.left), qMin(r.top, rows.top), qMax(r.right, rows.right),
                 qMax(r.bottom, rows.bottom + 2)};
    return r;
}

RECT ComponentArea(const CBVComponent& component)
{
    RECT r = component.m_rect;
    const auto grow = [&r](const RECT& o) {
        r = RECT{qMin(r.left, o.left), qMin(r.top, o.top), qMax(r.right, o.right), qMax(r.bottom, o.bottom)};
    };
    for (const CBVInput* input : component.m_inputs.Items<CBVInput>())
        grow(input->m_rect);
    for (const CBVOutput* output : component.m_outputs.Items<CBVOutput>())
        grow(output->m_rect);
    return r.Inflated(4);
}

size_t ComponentKey(const CBVComponent& component)
{
    size_t key = size_t(component.m_bSelected);
    for (const CBVInput* input : component.m_inputs.Items<CBVInput>())
        key = key * 31 + qHash(input->m_strValue);
    return key;
}

} // namespace

void CDisplay::MakeInputPicture(Picture& picture, CUDPGauge& window)
{
    const RECT& r = window.m_rcWindow;
    int w = 0, h = 0;
    if (!picture.Begin(r, w, h))
        return;
    const RendererGaugeCanvas canvas(*this);
    const auto pass = [&](CGaugeCanvas::Pass which) {
        return [&, which](QPainter& painter, int x, int y) {
            canvas.SetDrawPass(which);
            window.Draw(painter, &canvas, false, x - r.left, y - r.top);
            canvas.SetDrawPass(CGaugeCanvas::kPassAll);
        };
    };
    MeasurePicture(picture.image, picture.offset, picture.area, picture.moving, w, h, Fonts(),
                   pass(CGaugeCanvas::kPassStatic), pass(CGaugeCanvas::kPassDynamic));
    picture.MarkPainted();
    // what moves as measured now, and wherever the values can take it
    RECT hull = window.MovingHull();
    hull.Offset(-r.left, -r.top);
    picture.moving |= ToQRect(hull);
    picture.area |= picture.moving;
}

void CDisplay::MakeChartPicture(Picture& picture, CChart& chart)
{
    const RECT& r = chart.m_rcChart;
    int w = 0, h = 0;
    if (!picture.Begin(r, w, h)) {
        // drawn whole each time: its picture is remade on the way (title and labels too)
        picture.area |= ToQRect(chart.PaintRect()).translated(-r.left, -r.top);
        picture.moving = picture.area;
        return;
    }
    MeasurePicture(picture.image, picture.offset, picture.area, picture.moving, w, h, Fonts(),
                   [&](QPainter& painter, int x, int y) { chart.DrawStaticOn(painter, x - r.left, y - r.top); });
    picture.MarkPainted();
    // what moves stays within the chart and its selection frame
    picture.moving = ToQRect(chart.PaintRect()).translated(-r.left, -r.top);
    picture.area |= picture.moving;
}

void CDisplay::MakeOutputPicture(Picture& picture, const COutputWindow& window)
{
    const RECT& r = window.m_rect;
    int w = 0, h = 0;
    if (!picture.Begin(r, w, h))
        return;
    const OutputWindowArt& art = Art();
    const auto pass = [&](COutputWindow::DrawPart part) {
        return [&, part](QPainter& painter, int x, int y) { window.Draw(painter, art, x - r.left, y - r.top, part); };
    };
    MeasurePicture(picture.image, picture.offset, picture.area, picture.moving, w, h, Fonts(),
                   pass(COutputWindow::kDrawStatic), pass(COutputWindow::kDrawDynamic));
    picture.MarkPainted();
    // what moves as measured now, and wherever a press or a value can take it
    picture.moving |= ToQRect(window.MovingHull(art, -r.left, -r.top));
    picture.area |= picture.moving;
}

// The areas to repaint, each painted on its own with a plain rectangular clip
// (the raster engine's fast paths). Overlapping ones are not joined: joining the
// areas of crowded elements grows into most of the canvas, while painting an
// overlap twice costs only that overlap. Areas inside a whole one are dropped; an
// area cut by the canvas's edge is repainted whole.
std::vector<CDisplay::Due> CDisplay::RepaintAreas(std::vector<Due> areas, const QRect& within)
{
    for (Due& due : areas) {
        const QRect cut = due.rect & within;
        if (cut != due.rect)
            due.cells = nullptr;
        due.rect = cut;
    }
    areas.erase(std::remove_if(areas.begin(), areas.end(), [](const Due& d) { return d.rect.isEmpty(); }),
                areas.end());
    for (size_t i = 0; i < areas.size(); ++i)
        for (size_t j = 0; j < areas.size();)
            if (j != i && !areas[i].cells && areas[i].rect.contains(areas[j].rect)) {
                areas[j] = areas.back();
                areas.pop_back();
                if (i == areas.size())
                    break;
            } else {
                ++j;
            }
    return areas;
}

// One element of the tab as a live frame draws it, in drawing order: where its
// cached picture lies (charts: their paint rectangle; empty when it has none) and
// its moving area (all of it for elements drawn whole each time), on the canvas.
struct CDisplay::Item
{
    // kChartPicture: a chart drawn over the canvas, its picture cached by the canvas
    enum Kind { kInput, kComponent, kOutput, kChart, kChartPicture, kSourcePanel, kTargetPanel };
    Kind kind;
    void* element = nullptr;
    const Picture* picture = nullptr;
    QPoint at;   // the element's corner the picture is placed from
    QRect still;
    QRect moving;
    // where what moves paints every pixel opaquely, hiding what lies under it (a line,
    // column or bar chart's kept frame)
    QRect opaque;
};

// made and destroyed where Item is complete: its vector member needs the whole type
CDisplay::CDisplay() = default;

CDisplay::~CDisplay() = default;

std::vector<CDisplay::Due> CDisplay::CollectDue(bool everything)
{
    CSystem* system = System();
    std::vector<Due> due;
    m_items.clear();
    if (m_bPicturesStale) {
        m_pictures.clear();
        m_pArt.reset();
        m_bComposedStale = true;
        if (system)
            for (CChart* chart : system->m_listCharts.Items<CChart>())
                chart->InvalidateStatic();
    }
    const auto addDue = [&](const Due& area) {
        if (!everything && !area.rect.isEmpty())
            due.push_back(area);
    };
    const auto add = [&](const QRect& area) { addDue(Due{area}); };
    const auto pictureItem = [&](Item::Kind kind, void* element, const Picture& picture, const QPoint& at) {
        Item item{kind, element, &picture, at, QRect(), QRect(), QRect()};
        if (picture.direct) {
            item.moving = picture.area.translated(at);
        } else {
            if (!picture.image.isNull())
                item.still = QRect(at + picture.offset, picture.image.size());
            item.moving = picture.moving.translated(at);
        }
        m_items.push_back(item);
    };
    if (system) {
        // an element with a picture: made anew when stale, else what moves when it changed
        const auto pictureDue = [&](Item::Kind kind, void* element, const RECT& rc, bool changed, bool stale,
                                    auto makePicture) {
            Picture& picture = PictureOf(element);
            const QPoint at(rc.left + m_ptScroll.x, rc.top + m_ptScroll.y);
            const QRect placed = ToQRect(rc);
            const QPoint shownAt = std::exchange(picture.shownAt, at);
            if (!picture.valid || stale || picture.placed != placed) {
                // a new picture, and a new moving layer with it: what moves may depend on
                // the same settings, size, look or font
                if (picture.valid)
                    add(picture.area.translated(shownAt));
                makePicture(picture);
                picture.placed = placed;
                picture.spriteStale = true;
                m_bComposedStale = true;
                add(picture.area.translated(at));
                pictureItem(kind, element, picture, at);
            } else if (changed) {
                pictureItem(kind, element, picture, at);
                addDue(ChangedArea(m_items.back()));
            } else {
                pictureItem(kind, element, picture, at);
            }
        };
        const auto windowItem = [&](Item::Kind kind, auto& window, const RECT& rc, auto makePicture) {
            const bool changed = window.TakeChanged();
            const bool stale = window.IsStaticStale();
            if (stale)
                window.ClearStaticStale();
            pictureDue(kind, &window, rc, changed, stale, [&](Picture& picture) { makePicture(picture, window); });
        };
        for (CUDPGauge* window : system->m_listInputWindows.Items<CUDPGauge>()) {
            if (IsOnCurrentTab(window->m_nTabId))
                windowItem(Item::kInput, *window, window->m_rcWindow,
                           [this](Picture& picture, CUDPGauge& w) { MakeInputPicture(picture, w); });
        }
        for (CBVComponent* component : system->m_listComponents.Items<CBVComponent>()) {
            if (!IsOnCurrentTab(component->m_nTabId))
                continue;
            Picture& picture = PictureOf(component);
            const size_t key = ComponentKey(*component);
            const QRect area = ToQRect(Shifted(ComponentArea(*component)));
            const QRect shown = std::exchange(picture.area, area);
            if (!picture.valid || picture.key != key || shown != area) {
                add(shown);
                add(area);
            }
            picture.valid = true;
            picture.key = key;
            m_items.push_back(Item{Item::kComponent, component, nullptr, QPoint(), QRect(), area, QRect()});
        }
        for (COutputWindow* window : system->m_listOutputWindows.Items<COutputWindow>()) {
            if (IsOnCurrentTab(window->m_nTabId))
                windowItem(Item::kOutput, *window, window->m_rect,
                           [this](Picture& picture, COutputWindow& w) { MakeOutputPicture(picture, w); });
        }
        for (CChart* chart : system->m_listCharts.Items<CChart>()) {
            if (!IsOnCurrentTab(chart->TabId()))
                continue;
            if (KeptAsPicture(*chart)) {
                // round or irregular, with texts beside it: cached as the windows are
                const bool changed = chart->TakeFrameDue();
                pictureDue(Item::kChartPicture, chart, chart->m_rcChart, changed, chart->IsStaticStale(),
                           [&](Picture& picture) { MakeChartPicture(picture, *chart); });
                continue;
            }
            const QRect area = ToQRect(Shifted(chart->PaintRect()));
            if (chart->IsStaticStale())
                m_bComposedStale = true;
            Picture& frame = PictureOf(chart);
            const QRect shown = std::exchange(frame.area, area);
            const QRect placed = ToQRect(chart->PaintRect());
            const bool moved = std::exchange(frame.placed, placed) != placed || shown != area;
            if (moved && !shown.isEmpty()) {
                // moved or resized without a mark
                add(shown);
                m_bComposedStale = true;
                chart->MarkChanged();
            }
            // its kept frame starts from its own opaque picture (none for a chart too large to draw)
            const QRect opaque =
                KeepsFrame(*chart) && !chart->Bitmap().isNull() ? ToQRect(Shifted(chart->m_rcChart)) : QRect();
            m_items.push_back(Item{Item::kChart, chart, &frame, QPoint(), area, area, opaque});
            if (chart->TakeFrameDue() || chart->IsStaticStale()) {
                // new samples in the same place and look: the frame made now, and only the
                // cells where it differs from the one shown repainted
                // (beyond its kept frame, within its paint rectangle, it paints nothing then)
                if (!everything && !moved && frame.valid && !chart->IsStaticStale() && !opaque.isEmpty()
                    && area.contains(opaque) && !chart->HelperAs<CChartHelper>() && m_composed.size() == m_base.size()) {
                    std::swap(frame.image, frame.shown);
                    frame.valid = false;
                    const QImage* made = KeptFrame(m_items.back());
                    if (made && made->size() == frame.shown.size()) {
                        const QRect changed =
                            vx::MarkDifferingCells(*made, frame.shown, Picture::kCell, made->rect(), frame.changed);
                        addDue(Due{changed.translated(opaque.topLeft()), &frame.changed});
                        continue;
                    }
                }
                add(area);
                frame.valid = false;
            }
        }
    }
    if (m_pFrame) {
        const auto panel = [&](Item::Kind kind, void* owner, const CCircularTextBuffer& rows, bool selected,
                               bool activity, const RECT& rc, const RECT& rowsRect) {
            Picture& picture = PictureOf(owner);
            const size_t key = PanelKey(rows, selected, activity, rc, m_nLiveFrame);
            const QRect area = ToQRect(PanelArea(rc, rowsRect, activity));
            if (!picture.valid || picture.key != key)
                add(area);
            picture.valid = true;
            picture.key = key;
            m_items.push_back(Item{kind, owner, nullptr, QPoint(), QRect(), area, QRect()});
        };
        for (const CDataSourceVL* entry : m_pFrame->m_dataSourceMgr.m_entries.Items<CDataSourceVL>())
            if (CDataSourceBase* source = entry->Source())
                panel(Item::kSourcePanel, source, source->m_rawRows, source->m_bSelected, source->GetShowActivity(),
                      source->m_rcPanel, source->m_rcRows);
        for (const CDataTargetVL* entry : m_pFrame->m_dataTargetMgr.m_entries.Items<CDataTargetVL>())
            if (CDataTargetBase* target = entry->Target())
                panel(Item::kTargetPanel, target, target->m_rawRows, target->m_bSelected, target->GetShowActivity(),
                      target->m_rcPanel, target->m_rcRows);
    }
    m_bPicturesStale = false;
    if (everything)
        return {Due{m_objects.rect()}};
    return RepaintAreas(std::move(due), m_objects.rect());
}

const OutputWindowArt& CDisplay::Art()
{
    if (!m_pArt)
        m_pArt = std::make_unique<OutputWindowArt>(MakeArt(Fonts()));
    return *m_pArt;
}

void CDisplay::Compose()
{
    CopyInto(m_composed, m_base);
    QPainter painter(&m_composed);
    StartElementPainter(painter, Fonts());
    m_pBlendInto = &m_composed;
    for (const Item& item : m_items)
        if (!item.still.isEmpty())
            DrawItemStatic(painter, item, m_composed.rect());
    m_pBlendInto = nullptr;
    m_bComposedStale = false;
}

void CDisplay::Blend(QPainter& painter, const QPoint& at, const QImage& image, const QRect& source)
{
    // the rectangle lies within the painter's clip: straight into the layer painted
    if (m_pBlendInto && painter.device() == m_pBlendInto)
        vx::BlendOver(*m_pBlendInto, at, image, source);
    else
        painter.drawImage(at, image, source);
}

void CDisplay::DrawItemStatic(QPainter& painter, const Item& item, const QRect& clip)
{
    if (item.kind == Item::kChart) {
        static_cast<CChart*>(item.element)->DrawStaticOn(painter, m_ptScroll.x, m_ptScroll.y);
        return;
    }
    // only over the painted cells within the clip: blending the clear rest costs as much
    const Picture& picture = *item.picture;
    const QPoint corner = item.at + picture.offset;
    const QRect source = Picture::CellsBounds(picture.image, picture.painted, picture.columns,
                                              clip.translated(-corner));
    if (!source.isEmpty())
        Blend(painter, source.topLeft() + corner, picture.image, source);
}

void CDisplay::DrawItemDynamic(QPainter& painter, const Item& item, const QRect& clip)
{
    const bool sprite = (item.kind == Item::kInput || item.kind == Item::kOutput || item.kind == Item::kChartPicture)
                        && !item.picture->direct;
    if (sprite) {
        if (!EnsureSprite(item))
            return;
        // only over the layer's painted cells within the clip
        const Picture& picture = *item.picture;
        const QPoint corner = item.moving.topLeft();
        const QRect local = clip.translated(-corner);
        const QRect source = local.contains(picture.spriteBounds)
                                 ? picture.spriteBounds
                                 : Picture::CellsBounds(picture.sprite, picture.spritePainted, picture.spriteColumns,
                                                        local & picture.spriteBounds);
        if (!source.isEmpty())
            Blend(painter, source.topLeft() + corner, picture.sprite, source);
        return;
    }
    painter.save();
    // windows and charts within what moves; components and panels as they draw
    const bool own = item.kind == Item::kInput || item.kind == Item::kOutput || item.kind == Item::kChart
                     || item.kind == Item::kChartPicture;
    painter.setClipRect(own ? item.moving & clip : clip);
    DrawMoving(painter, item);
    painter.restore();
}

namespace {

// Makes the rectangle of the image fully transparent.
void ClearRect(QImage& image, const QRect& area)
{
    const QRect r = area & image.rect();
    if (r.isEmpty())
        return;
    const size_t bytes = size_t(r.width()) * sizeof(QRgb);
    const qsizetype stride = image.bytesPerLine();
    uchar* line = image.bits() + r.top() * stride + size_t(r.left()) * sizeof(QRgb);
    for (int y = r.top(); y <= r.bottom(); ++y, line += stride)
        std::memset(line, 0, bytes);
}

} // namespace

CDisplay::Due CDisplay::ChangedArea(const Item& item)
{
    auto& picture = const_cast<Picture&>(*item.picture);
    const bool layered = (item.kind == Item::kInput || item.kind == Item::kOutput || item.kind == Item::kChartPicture)
                         && !picture.direct && !item.moving.isEmpty();
    const bool comparable = layered && !picture.spriteStale && picture.sprite.size() == item.moving.size();
    picture.spriteStale = true;
    if (!comparable)
        return Due{item.moving};
    // what moves drawn anew now; only the cells where it differs from what the canvas
    // shows are repainted, and only those are looked at for painted pixels
    std::swap(picture.shown, picture.sprite);
    std::swap(picture.shownBounds, picture.spriteBounds);
    std::swap(picture.shownPainted, picture.spritePainted);
    std::swap(picture.shownOpaque, picture.spriteOpaque);
    DrawSprite(item);
    picture.spriteStale = false;
    QRect changed;
    if (picture.FitsSprite(picture.shownPainted) && picture.FitsSprite(picture.shownOpaque)) {
        picture.spriteColumns = picture.SpriteAcross();
        picture.spritePainted = picture.shownPainted;
        picture.spriteOpaque = picture.shownOpaque;
        changed = vx::MarkDifferingCells(picture.sprite, picture.shown, Picture::kCell, picture.sprite.rect(),
                                         picture.changed, &picture.spritePainted, &picture.spriteOpaque);
        picture.spriteBounds = vx::BoundsOfCells(picture.spritePainted, picture.spriteColumns, Picture::kCell,
                                                 picture.sprite.size());
        picture.spriteOpaqueBounds = vx::BoundsOfCells(picture.spriteOpaque, picture.spriteColumns, Picture::kCell,
                                                       picture.sprite.size());
    } else {
        picture.MarkSprite();
        changed = vx::MarkDifferingCells(picture.sprite, picture.shown, Picture::kCell,
                                         picture.spriteBounds | picture.shownBounds, picture.changed);
    }
    return Due{changed.translated(item.moving.topLeft()), &picture.changed};
}

bool CDisplay::EnsureSprite(const Item& item)
{
    const bool sprite = (item.kind == Item::kInput || item.kind == Item::kOutput || item.kind == Item::kChartPicture)
                        && !item.picture->direct;
    if (!sprite || item.moving.isEmpty())
        return false;
    auto& picture = const_cast<Picture&>(*item.picture);
    if (!picture.spriteStale && picture.sprite.size() == item.moving.size())
        return true;
    DrawSprite(item);
    picture.MarkSprite();
    picture.spriteStale = false;
    return true;
}

void CDisplay::DrawSprite(const Item& item)
{
    auto& picture = const_cast<Picture&>(*item.picture);
    constexpr int kCell = Picture::kCell;
    const int columns = picture.SpriteAcross();
    const int rows = (picture.sprite.height() + kCell - 1) / kCell;
    if (picture.sprite.size() != item.moving.size()) {
        picture.sprite = QImage(item.moving.size(), QImage::Format_ARGB32_Premultiplied);
        picture.sprite.fill(Qt::transparent);
    } else if (picture.FitsSprite(picture.spritePainted)) {
        // beyond its painted cells the layer is clear already: along each row of
        // cells, from its first painted one to its last
        for (int cy = 0; cy < rows; ++cy) {
            const size_t row = size_t(cy) * size_t(columns);
            int first = 0;
            while (first < columns && !picture.spritePainted[row + size_t(first)])
                ++first;
            int last = columns - 1;
            while (last > first && !picture.spritePainted[row + size_t(last)])
                --last;
            if (first < columns)
                ClearRect(picture.sprite, QRect(first * kCell, cy * kCell, (last - first + 1) * kCell, kCell));
        }
    } else {
        ClearRect(picture.sprite, picture.spriteBounds);
    }
    QPainter p(&picture.sprite);
    StartElementPainter(p, Fonts());
    p.translate(-item.moving.topLeft());
    p.setClipRect(item.moving);
    DrawMoving(p, item);
}

void CDisplay::DrawMoving(QPainter& painter, const Item& item)
{
    const int dx = m_ptScroll.x;
    const int dy = m_ptScroll.y;
    switch (item.kind) {
    case Item::kInput: {
        const RendererGaugeCanvas canvas(*this);
        if (!item.picture->direct)
            canvas.SetDrawPass(CGaugeCanvas::kPassDynamic);
        static_cast<CUDPGauge*>(item.element)->Draw(painter, &canvas, false, dx, dy);
        break;
    }
    case Item::kComponent:
        DrawProcessingComponent(painter, *static_cast<CBVComponent*>(item.element), dx, dy,
                                Fonts().Font(CFontSet::FONT_12));
        break;
    case Item::kOutput:
        static_cast<COutputWindow*>(item.element)
            ->Draw(painter, Art(), dx, dy, item.picture->direct ? COutputWindow::kDrawAll : COutputWindow::kDrawDynamic);
        break;
    case Item::kChartPicture: {
        auto* chart = static_cast<CChart*>(item.element);
        if (item.picture->direct)
            chart->DrawWhole(painter, dx, dy);
        else
            chart->DrawDynamicOn(painter, dx, dy);
        break;
    }
    case Item::kChart: {
        auto* chart = static_cast<CChart*>(item.element);
        if (const QImage* frame = KeptFrame(item))
            painter.drawImage(QPoint(chart->m_rcChart.left + dx, chart->m_rcChart.top + dy), *frame);
        else
            chart->DrawDynamicOn(painter, dx, dy);
        break;
    }
    case Item::kSourcePanel:
        vx::DrawSourcePanel(painter, *static_cast<CDataSourceBase*>(item.element));
        break;
    case Item::kTargetPanel:
        vx::DrawTargetPanel(painter, *static_cast<CDataTargetBase*>(item.element));
        break;
    }
}

const QImage* CDisplay::KeptFrame(const Item& item)
{
    if (item.kind != Item::kChart)
        return nullptr;
    auto* chart = static_cast<CChart*>(item.element);
    if (!KeepsFrame(*chart))
        return nullptr;
    auto& frame = const_cast<Picture&>(*item.picture);
    const QSize size(chart->m_rcChart.Width(), chart->m_rcChart.Height());
    if (!frame.valid || frame.image.size() != size) {
        // what lies under it stays where the chart paints nothing
        const QPoint at(chart->m_rcChart.left + m_ptScroll.x, chart->m_rcChart.top + m_ptScroll.y);
        // into the frame's own memory when it keeps its size: no fresh pages each time
        // (what lies off the canvas is zero, as a copy gives it)
        if (frame.image.size() != size || frame.image.format() != m_composed.format())
            frame.image = QImage(size, m_composed.format());
        // a chart with its opaque picture of its own size covers all of the frame
        if (!chart->m_pView || chart->Bitmap().size() != size) {
            if (!m_composed.rect().contains(QRect(at, size)))
                frame.image.fill(0);
            CopyRect(frame.image, QPoint(0, 0), m_composed, QRect(at, size));
        }
        QPainter p(&frame.image);
        StartElementPainter(p, Fonts());
        chart->DrawStaticOn(p, -chart->m_rcChart.left, -chart->m_rcChart.top);
        chart->DrawDynamicOn(p, -chart->m_rcChart.left, -chart->m_rcChart.top);
        frame.valid = true;
    }
    return &frame.image;
}

void CDisplay::PaintRects(const std::vector<Due>& areas)
{
    if (m_bComposedStale || m_composed.size() != m_base.size())
        Compose();
    QPainter painter(&m_objects);
    m_pBlendInto = &m_objects;
    for (const Due& due : areas)
        PaintComposed(painter, due);
    m_pBlendInto = nullptr;
}

namespace {

// Whether the item's cached picture paints anything within the area (canvas
// coordinates); a picture with no record of its painted cells (an opaque chart's)
// fills its rectangle.
template <typename ItemType> bool StillPaintsWithin(const ItemType& item, const QRect& area)
{
    if (!item.still.intersects(area))
        return false;
    if (!item.picture || item.picture->painted.empty())
        return true;
    return item.picture->PaintsWithin(area.translated(-item.still.topLeft()));
}

} // namespace

void CDisplay::PaintComposed(QPainter& painter, const Due& due)
{
    const QRect& rect = due.rect;
    // the elements over the rectangle, and where what moves of one lies under a
    // later one's picture: those parts cannot come from the composed layer
    thread_local std::vector<const Item*> over;
    over.clear();
    const auto meets = [&](const QRect& r) {
        return r.left() <= rect.right() && rect.left() <= r.right() && r.top() <= rect.bottom()
               && rect.top() <= r.bottom() && !r.isEmpty();
    };
    for (const Item& item : m_items)
        if (meets(item.moving) || meets(item.still))
            over.push_back(&item);
    if (due.cells) {
        // only its changed cells, in order: what lies over them decides nothing
        PaintInOrder(painter, rect, over, due.cells);
        return;
    }
    QRect tangled;
    std::vector<const Item*> later;
    // once the tangled part holds half of the rectangle, all of it goes in full order
    // (searching further costs more than the copy it would save)
    const qint64 half = qint64(rect.width()) * rect.height() / 2;
    const auto mostly = [&] { return qint64(tangled.width()) * tangled.height() >= half; };
    for (size_t i = 0; i < over.size() && !mostly(); ++i) {
        const QRect moving = over[i]->moving & rect;
        if (moving.isEmpty() || tangled.contains(moving))
            continue;
        // the later elements whose pictures reach what moves here
        later.clear();
        for (size_t j = i + 1; j < over.size(); ++j)
            if (over[j]->still.intersects(moving))
                later.push_back(over[j]);
        if (later.empty())
            continue;
        // where a later picture paints within the area
        const auto underLater = [&](const QRect& area) {
            if (tangled.contains(area))
                return;
            for (const Item* above : later) {
                // a later frame drawn opaquely over the area hides both
                if (above->opaque.contains(area))
                    return;
                if (StillPaintsWithin(*above, area))
                    tangled |= area & above->still;
            }
        };
        // an element with a moving layer: only where that layer holds a painted pixel
        if (EnsureSprite(*over[i])) {
            const QPoint corner = over[i]->moving.topLeft();
            over[i]->picture->AnySpriteCell(moving.translated(-corner), [&](const QRect& cell) {
                underLater(cell.translated(corner));
                return tangled.contains(moving) || mostly();
            });
        } else {
            underLater(moving);
        }
    }
    if (tangled.isEmpty()) {
        PaintFromComposed(painter, rect, over);
        return;
    }
    if (mostly()) {
        PaintInOrder(painter, rect, over);
        return;
    }
    // the tangled part in full order, the rest of the rectangle from the composed layer
    PaintInOrder(painter, tangled, over);
    const QRect parts[4] = {QRect(QPoint(rect.left(), rect.top()), QPoint(rect.right(), tangled.top() - 1)),
                            QRect(QPoint(rect.left(), tangled.bottom() + 1), QPoint(rect.right(), rect.bottom())),
                            QRect(QPoint(rect.left(), tangled.top()), QPoint(tangled.left() - 1, tangled.bottom())),
                            QRect(QPoint(tangled.right() + 1, tangled.top()), QPoint(rect.right(), tangled.bottom()))};
    for (const QRect& part : parts)
        if (part.isValid())
            PaintFromComposed(painter, part, over);
}

void CDisplay::PaintFromComposed(QPainter& painter, const QRect& rect, const std::vector<const Item*>& over)
{
    CopyRegion(m_objects, m_composed, QRegion(rect));
    painter.setClipRect(rect);
    StartElementPainter(painter, Fonts());
    for (const Item* item : over)
        if (item->moving.intersects(rect))
            DrawItemDynamic(painter, *item, rect);
    EdgeWithin(painter, rect, false);
}

bool CDisplay::HidesWithPicture(const Item& item, const QRect& rect) const
{
    if (!item.picture || item.kind == Item::kChart || !item.still.contains(rect))
        return false;
    const Picture& picture = *item.picture;
    return Picture::CellsHide(picture.image, picture.opaque, picture.columns, rect.translated(-item.still.topLeft()));
}

bool CDisplay::HidesWithMoving(const Item& item, const QRect& rect)
{
    if (!item.moving.contains(rect) || !EnsureSprite(item))
        return false;
    const Picture& picture = *item.picture;
    return Picture::CellsHide(picture.sprite, picture.spriteOpaque, picture.spriteColumns,
                              rect.translated(-item.moving.topLeft()));
}

bool CDisplay::PaintCellsInOrder(const QRect& rect, const std::vector<const Item*>& over,
                                 const std::vector<bool>* cells)
{
    constexpr int kCell = Picture::kCell;
    const int columns = (rect.width() + kCell - 1) / kCell;
    const int rows = (rect.height() + kCell - 1) / kCell;
    // The layer's cells that one column (or row) of the rectangle's cells meets,
    // first to last (none when last < first), and whether it lies wholly in the image.
    struct Span
    {
        int first;
        int last;
        bool whole;
    };
    // the image layers over the rectangle, bottom first: pictures, moving layers and
    // kept frames; an element that paints otherwise leaves the work to the painter
    struct Layer
    {
        const QImage* image;
        QPoint corner;
        const std::vector<bool>* painted;   // null: paints all of its image
        const std::vector<bool>* opaque;    // null: hides all of its image
        int columns;
        // the rectangle's cells where it may paint and where it may hide, first to last
        int paintLeft, paintTop, paintRight, paintBottom;
        int hideLeft, hideTop, hideRight, hideBottom;
        size_t spans;   // its columns' spans, then its rows', over the cells where it may paint
    };
    thread_local std::vector<Layer> layers;
    thread_local std::vector<Span> spans;
    layers.clear();
    spans.clear();
    // the rectangle's cells within an area of the canvas (none: right < left)
    const auto cellsOf = [&](const QRect& area, int& left, int& top, int& right, int& bottom) {
        const QRect within = vx::Meet(area, rect);
        if (within.isEmpty()) {
            left = top = 0;
            right = bottom = -1;
            return;
        }
        left = (within.left() - rect.left()) / kCell;
        right = (within.right() - rect.left()) / kCell;
        top = (within.top() - rect.top()) / kCell;
        bottom = (within.bottom() - rect.top()) / kCell;
    };
    const auto spansOf = [&](int from, int last, int count, int corner, int size) {
        for (int c = 0; c < count; ++c) {
            const int a = from + c * kCell - corner;
            const int b = std::min(last, from + c * kCell + kCell - 1) - corner;
            const int la = std::max(a, 0);
            const int lb = std::min(b, size - 1);
            spans.push_back(la > lb ? Span{0, -1, false} : Span{la / kCell, lb / kCell, la == a && lb == b});
        }
    };
    const auto add = [&](const QImage& image, const QPoint& corner, const std::vector<bool>* painted,
                         const std::vector<bool>* opaque, int layerColumns, const QRect& paints, const QRect& hides) {
        Layer layer{&image, corner, painted, opaque, layerColumns, 0, 0, -1, -1, 0, 0, -1, -1, spans.size()};
        cellsOf(vx::Meet(paints, image.rect()).translated(corner), layer.paintLeft, layer.paintTop, layer.paintRight,
                layer.paintBottom);
        cellsOf(vx::Meet(hides, image.rect()).translated(corner), layer.hideLeft, layer.hideTop, layer.hideRight,
                layer.hideBottom);
        if (layer.paintRight < 0)
            return;   // nothing of it here (what it hides it paints)
        // (the spans of the cells where it paints alone)
        layer.hideLeft = std::max(layer.hideLeft, layer.paintLeft);
        layer.hideTop = std::max(layer.hideTop, layer.paintTop);
        layer.hideRight = std::min(layer.hideRight, layer.paintRight);
        layer.hideBottom = std::min(layer.hideBottom, layer.paintBottom);
        spansOf(rect.left() + layer.paintLeft * kCell, rect.right(), layer.paintRight - layer.paintLeft + 1,
                corner.x(), image.width());
        spansOf(rect.top() + layer.paintTop * kCell, rect.bottom(), layer.paintBottom - layer.paintTop + 1,
                corner.y(), image.height());
        layers.push_back(layer);
    };
    for (const Item* item : over) {
        const bool still = item->still.intersects(rect);
        const bool moving = item->moving.intersects(rect);
        if (!still && !moving)
            continue;
        if (item->kind == Item::kChart) {
            // a kept frame with nothing beside it (no selection, no helper's texts)
            const auto* chart = static_cast<const CChart*>(item->element);
            if (item->opaque.isEmpty() || chart->HelperAs<CChartHelper>())
                return false;
            const QImage* frame = KeptFrame(*item);
            if (!frame)
                return false;
            add(*frame, item->opaque.topLeft(), nullptr, nullptr, 0, frame->rect(), frame->rect());
            continue;
        }
        const bool images = (item->kind == Item::kInput || item->kind == Item::kOutput
                             || item->kind == Item::kChartPicture)
                            && item->picture && !item->picture->direct;
        if (!images)
            return false;
        const Picture& picture = *item->picture;
        if (still && !picture.image.isNull())
            add(picture.image, item->still.topLeft(), &picture.painted, &picture.opaque, picture.columns,
                picture.image.rect(), picture.opaqueBounds);
        if (moving && EnsureSprite(*item))
            add(picture.sprite, item->moving.topLeft(), &picture.spritePainted, &picture.spriteOpaque,
                picture.spriteColumns, picture.spriteBounds, picture.spriteOpaqueBounds);
    }
    // whether any (or every) cell of the layer that the rectangle's cell meets is set
    const auto anyCell = [](const Layer& layer, const std::vector<bool>& cells, const Span& x, const Span& y) {
        for (int cy = y.first; cy <= y.last; ++cy)
            for (int cx = x.first; cx <= x.last; ++cx)
                if (cells[size_t(cy) * size_t(layer.columns) + size_t(cx)])
                    return true;
        return false;
    };
    const auto everyCell = [](const Layer& layer, const std::vector<bool>& cells, const Span& x, const Span& y) {
        for (int cy = y.first; cy <= y.last; ++cy)
            for (int cx = x.first; cx <= x.last; ++cx)
                if (!cells[size_t(cy) * size_t(layer.columns) + size_t(cx)])
                    return false;
        return true;
    };
    // each cell of the rectangle starts from the last layer that hides it (else from the base)
    // (cells that did not change start above every layer: nothing paints them)
    thread_local std::vector<int> start;
    start.assign(size_t(columns) * size_t(rows), -1);
    if (cells)
        for (size_t i = 0; i < start.size(); ++i)
            if (!(*cells)[i])
                start[i] = INT_MAX;
    for (int l = int(layers.size()) - 1; l >= 0; --l) {
        const Layer& layer = layers[size_t(l)];
        // (by the rectangle's cells: the spans begin at the first where it may paint)
        const Span* xs = spans.data() + layer.spans;
        const Span* ys = xs + (layer.paintRight - layer.paintLeft + 1);
        const int x0 = layer.paintLeft;
        const int y0 = layer.paintTop;
        for (int cy = layer.hideTop; cy <= layer.hideBottom; ++cy) {
            if (!ys[cy - y0].whole)
                continue;
            for (int cx = layer.hideLeft; cx <= layer.hideRight; ++cx) {
                int& first = start[size_t(cy) * size_t(columns) + size_t(cx)];
                if (first < 0 && xs[cx - x0].whole
                    && (!layer.opaque || everyCell(layer, *layer.opaque, xs[cx - x0], ys[cy - y0])))
                    first = l;
            }
        }
    }
    // runs of cells along each row: the base where nothing hides them, then each layer
    // over the cells that start at or below it and where it paints (copied where it
    // is the start, its cells there being opaque)
    for (int cy = 0; cy < rows; ++cy) {
        const int* row = start.data() + size_t(cy) * size_t(columns);
        for (int cx = 0; cx < columns;) {
            if (row[cx] >= 0) {
                ++cx;
                continue;
            }
            int to = cx;
            while (to + 1 < columns && row[to + 1] < 0)
                ++to;
            const QRect run = CellRun(rect, kCell, cx, to, cy);
            CopyRect(m_objects, run.topLeft(), m_base, run);
            cx = to + 1;
        }
    }
    for (int l = 0; l < int(layers.size()); ++l) {
        const Layer& layer = layers[size_t(l)];
        // (by the rectangle's cells: the spans begin at the first where it may paint)
        const Span* xs = spans.data() + layer.spans;
        const Span* ys = xs + (layer.paintRight - layer.paintLeft + 1);
        const int x0 = layer.paintLeft;
        const int y0 = layer.paintTop;
        // 0: nothing; 1: copied (the cell starts here); 2: blended
        const auto how = [&](int cx, int cy) {
            const int first = start[size_t(cy) * size_t(columns) + size_t(cx)];
            if (first > l || xs[cx - x0].last < xs[cx - x0].first)
                return 0;
            if (layer.painted && !anyCell(layer, *layer.painted, xs[cx - x0], ys[cy - y0]))
                return 0;
            return first == l ? 1 : 2;
        };
        for (int cy = layer.paintTop; cy <= layer.paintBottom; ++cy) {
            if (ys[cy - y0].last < ys[cy - y0].first)
                continue;
            for (int cx = layer.paintLeft; cx <= layer.paintRight;) {
                const int mode = how(cx, cy);
                if (mode == 0) {
                    ++cx;
                    continue;
                }
                int to = cx;
                while (to + 1 <= layer.paintRight && how(to + 1, cy) == mode)
                    ++to;
                const QRect run = CellRun(rect, kCell, cx, to, cy);
                if (mode == 1)
                    CopyRect(m_objects, run.topLeft(), *layer.image, run.translated(-layer.corner));
                else
                    vx::BlendOver(m_objects, run.topLeft(), *layer.image, run.translated(-layer.corner));
                cx = to + 1;
            }
        }
    }
    return true;
}

void CDisplay::PaintInOrder(QPainter& painter, const QRect& rect, const std::vector<const Item*>& over,
                            const std::vector<bool>* cells)
{
    // a large rectangle (a whole canvas) is cheaper layer by layer, each in one piece
    constexpr qint64 kMostCellPixels = 512 * 512;
    if ((cells || qint64(rect.width()) * rect.height() <= kMostCellPixels) && PaintCellsInOrder(rect, over, cells)) {
        EdgeWithin(painter, rect, true);
        return;
    }
    // from the last layer that hides the whole rectangle (an element's kept frame,
    // picture or moving layer), else from the base
    size_t first = over.size();
    bool fromMoving = false;
    for (; first > 0; --first) {
        const Item& item = *over[first - 1];
        if (item.opaque.contains(rect) || HidesWithPicture(item, rect))
            break;
        if (HidesWithMoving(item, rect)) {
            fromMoving = true;
            break;
        }
    }
    if (first > 0)
        --first;
    else
        CopyRegion(m_objects, m_base, QRegion(rect));
    painter.setClipRect(rect);
    StartElementPainter(painter, Fonts());
    for (size_t i = first; i < over.size(); ++i) {
        const Item& item = *over[i];
        // a kept frame drawn below covers its own picture; a moving layer that hides
        // the rectangle covers it too
        if (StillPaintsWithin(item, rect) && !item.opaque.contains(item.still & rect) && !(fromMoving && i == first))
            DrawItemStatic(painter, item, rect);
        if (item.moving.intersects(rect))
            DrawItemDynamic(painter, item, rect);
    }
    EdgeWithin(painter, rect, false);
}

void CDisplay::EdgeWithin(QPainter& painter, const QRect& rect, bool clip)
{
    // the canvas's sunken edge is two pixels wide
    if (ToQRect(m_rcBuffer).adjusted(2, 2, -2, -2).contains(rect))
        return;
    if (clip)
        painter.setClipRect(rect);
    DrawSunkenEdge(painter, m_rcBuffer);
}

bool CDisplay::RenderLive()
{
    if (m_background.isNull())
        return false;
    ResolveTab();
    ++m_nLiveFrame;
    const bool drawnMoved = m_pFrame && m_pFrame->m_drawnObjects.Generation() != m_nDrawnGeneration;
    if (m_bBaseStale || drawnMoved || m_nBaseTabId != m_nTabId || m_ptBaseScroll.x != m_ptScroll.x
        || m_ptBaseScroll.y != m_ptScroll.y || m_base.size() != m_background.size()) {
        RenderBase();
        m_bRepaintAll = true;
        m_bComposedStale = true;
    }
    if (m_objects.size() != m_base.size())
        m_objects = m_base.copy();
    const std::vector<Due> due = CollectDue(m_bRepaintAll);
    m_bRepaintAll = false;
    if (due.empty())
        return false;
    PaintRects(due);
    // united in pairs: adding one rectangle at a time costs as much as the region holds
    thread_local std::vector<QRegion> parts;
    parts.clear();
    for (const Due& d : due)
        parts.emplace_back(d.rect);
    for (size_t step = 1; step < parts.size(); step *= 2)
        for (size_t i = 0; i + step < parts.size(); i += 2 * step)
            parts[i] += parts[i + step];
    PresentRegion(parts.front(), &due);
    return true;
}

// ---------------------------------------------------------------------------
// Room for a new element

QRect CDisplay::PaintedArea(CNode& element)
{
    Picture picture;
    RECT at{};
    if (auto* window = dynamic_cast<CUDPGauge*>(&element)) {
        at = window->m_rcWindow;
        MakeInputPicture(picture, *window);
    } else if (auto* window = dynamic_cast<COutputWindow*>(&element)) {
        at = window->m_rect;
        MakeOutputPicture(picture, *window);
    } else if (auto* chart = dynamic_cast<CChart*>(&element)) {
        if (!KeptAsPicture(*chart))
            return ToQRect(chart->PaintRect());
        at = chart->m_rcChart;
        MakeChartPicture(picture, *chart);
    } else {
        return QRect();
    }
    return picture.area.translated(at.left, at.top);
}

bool CDisplay::MakeRoomFor(CNode& element)
{
    CSystem* system = System();
    if (!system)
        return false;
    const QRect own = PaintedArea(element);
    if (own.isEmpty())
        return false;
    std::vector<QRect> taken;
    const auto take = [&](CNode* other, qint32 tab) {
        if (other != &element && IsOnCurrentTab(tab))
            if (const QRect area = PaintedArea(*other); !area.isEmpty())
                taken.push_back(area);
    };
    for (CUDPGauge* w : system->m_listInputWindows.Items<CUDPGauge>())
        take(w, w->m_nTabId);
    for (COutputWindow* w : system->m_listOutputWindows.Items<COutputWindow>())
        take(w, w->m_nTabId);
    for (CChart* c : system->m_listCharts.Items<CChart>())
        take(c, c->TabId());

    // the first place, going right and then a row down, that no other area touches
    constexpr int kGap = 8;
    constexpr int kTries = 64;
    const int visibleRight = m_rcCanvas.Width() - m_ptScroll.x;
    const int visibleBottom = m_rcCanvas.Height() - m_ptScroll.y;
    QPoint shift(0, 0);
    for (int tries = 0; tries < kTries; ++tries) {
        const QRect at = own.translated(shift).adjusted(-kGap, -kGap, kGap, kGap);
        const auto hit = std::find_if(taken.begin(), taken.end(), [&](const QRect& r) { return r.intersects(at); });
        if (hit == taken.end())
            break;
        shift.setX(hit->right() + 1 + kGap - own.left());
        if (own.right() + shift.x() > visibleRight) {
            shift.setX(0);
            shift.setY(qMax(shift.y(), hit->bottom() + 1 + kGap - own.top()));
        }
        if (tries == kTries - 1)
            return false;
    }
    // a free place out of sight would look to the user as if the drop was lost: the
    // window then stays where it was put
    constexpr int kMustShow = 32;
    if (shift.isNull() || own.top() + shift.y() > visibleBottom - kMustShow)
        return false;
    vx::ModelLocker lock(vx::ModelLock());
    if (auto* window = dynamic_cast<CUDPGauge*>(&element)) {
        window->MoveTo(window->m_rcWindow.left + shift.x(), window->m_rcWindow.top + shift.y());
        window->InvalidateStatic();
    } else if (auto* window = dynamic_cast<COutputWindow*>(&element)) {
        window->MoveTo(window->m_rect.left + shift.x(), window->m_rect.top + shift.y());
        window->InvalidateStatic();
    } else if (auto* chart = dynamic_cast<CChart*>(&element)) {
        chart->MoveTo(chart->m_rcChart.left + shift.x(), chart->m_rcChart.top + shift.y());
        chart->UpdateFrameRects();   // as a paste does: every kind lays out its frames anew
        chart->InvalidateStatic();
    }
    return true;
}
