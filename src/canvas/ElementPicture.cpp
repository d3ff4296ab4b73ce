#include "canvas/ElementPicture.h"

#include "canvas/Display.h"
#include "charts/Chart.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "display/OutputWindowArt.h"
#include "drawing/FontSet.h"
#include "drawing/ImageLists.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Archive.h"

#include <QList>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace {

QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// The smallest rectangle holding every pixel that is not fully transparent (in
// premultiplied pixels: not all bits zero).
QRect PaintedBounds(const QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    // most of a picture's measuring room is left clear: a clear row, and the parts of a
    // row outside the columns found so far, are passed with a comparison each
    static const std::vector<QRgb> clearRow(4096, 0);
    const auto clear = [&](const QRgb* from, int count) {
        for (int done = 0; done < count;) {
            const int n = std::min(count - done, int(clearRow.size()));
            if (std::memcmp(from + done, clearRow.data(), size_t(n) * sizeof(QRgb)) != 0)
                return false;
            done += n;
        }
        return true;
    };
    const auto firstPainted = [](const QRgb* line) {
        int x = 0;
        while (line[x] == 0)
            ++x;
        return x;
    };
    const auto lastPainted = [](const QRgb* line, int w) {
        int x = w - 1;
        while (line[x] == 0)
            --x;
        return x;
    };
    int left = w;
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (top < 0) {
            if (clear(line, w))
                continue;
            left = firstPainted(line);
            right = lastPainted(line, w);
            top = bottom = y;
            continue;
        }
        bool wider = false;
        if (left > 0 && !clear(line, left)) {
            left = firstPainted(line);
            wider = true;
        }
        if (right < w - 1 && !clear(line + right + 1, w - 1 - right)) {
            right = lastPainted(line, w);
            wider = true;
        }
        if (wider || !clear(line + left, right - left + 1))
            bottom = y;
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Memory kept between measurings (a fresh image of this size costs its pages each
// time), left clear after each use: clearing all of it each time would cost as much
// as the painting being measured.
struct ScratchMemory
{
    std::vector<QRgb> pixels;
    bool clear = true;
};

ScratchMemory& Scratch()
{
    thread_local ScratchMemory memory;
    return memory;
}

// A cleared image of the size, over the kept memory when it fits there.
QImage ScratchImage(int width, int height)
{
    // (a rare large one is not kept)
    constexpr size_t kKeptPixels = 2 << 20;
    const size_t pixels = size_t(width) * size_t(height);
    if (pixels > kKeptPixels) {
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    }
    ScratchMemory& memory = Scratch();
    if (!memory.clear)
        std::fill(memory.pixels.begin(), memory.pixels.end(), 0);
    if (memory.pixels.size() < pixels)
        memory.pixels.resize(pixels);
    memory.clear = false;
    return QImage(reinterpret_cast<uchar*>(memory.pixels.data()), width, height, qsizetype(width) * 4,
                  QImage::Format_ARGB32_Premultiplied);
}

// Lets go of an image from ScratchImage whose painted pixels all lie within the
// rectangle, clearing only those for the next.
void ReleaseScratch(QImage& image, const QRect& painted)
{
    ScratchMemory& memory = Scratch();
    const auto* kept = reinterpret_cast<const uchar*>(memory.pixels.data());
    if (image.constBits() == kept) {
        vx::ClearRect(image, painted);
        // (cleared in place, not in a copy)
        memory.clear = image.constBits() == kept;
    }
    image = QImage();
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

} // namespace

bool CElementPicture::Begin(const RECT& r, int& w, int& h)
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

void StartElementPainter(QPainter& painter, const CFontSet& fonts)
{
    painter.setFont(fonts.Font(CFontSet::FONT_12_BOLD));
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
}

void MeasurePicture(QImage& image, QPoint& offset, QRect& area, QRect& moving, int width, int height,
                    const CFontSet& fonts, const PaintAt& paintStatic, const PaintAt& paintMoving,
                    const QRect& movingHull, QImage* movingImage)
{
    // what is cached may reach past the usual room (a long annotation beside a
    // window): a side the painting touches is measured again with twice the room
    QMargins room(kRoomLeft, kRoomTop, kRoomRight, kRoomBottom);
    QImage scratch;
    QRect still;
    for (;;) {
        scratch = ScratchImage(width + room.left() + room.right(), height + room.top() + room.bottom());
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
        ReleaseScratch(scratch, still);
    }
    const QPoint corner(room.left(), room.top());
    const QSize measured = scratch.size();
    image = still.isEmpty() ? QImage() : scratch.copy(still);
    ReleaseScratch(scratch, still);
    offset = still.topLeft() - corner;
    moving = QRect();
    if (paintMoving) {
        scratch = ScratchImage(measured.width(), measured.height());
        QPainter painter(&scratch);
        StartElementPainter(painter, fonts);
        paintMoving(painter, corner.x(), corner.y());
        painter.end();
        const QRect painted = PaintedBounds(scratch);
        moving = painted.translated(-corner);
        // what moves may grow (a longer value text) before it is measured again
        if (!moving.isEmpty())
            moving.adjust(-kMovingSlackLeft, -2, kMovingSlackRight, 2);
        moving |= movingHull;
        // only while nothing reached the scratch image's edge (what lies beyond was not
        // painted), and no larger than it (a hull far from the window)
        if (movingImage)
            *movingImage = (painted.isEmpty() || scratch.rect().adjusted(1, 1, -1, -1).contains(painted))
                                   && scratch.rect().contains(moving.translated(corner))
                               ? scratch.copy(moving.translated(corner))
                               : QImage();
        ReleaseScratch(scratch, painted);
    }
    area = still.translated(-corner) | moving | QRect(0, 0, width, height);
}

// A picture list's cells side by side in one image, as the elements' drawing takes them.
const QImage& ListStrip(int listId)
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

OutputWindowArt MakeOutputWindowArt(const CFontSet& fonts)
{
    OutputWindowArt art;
    art.annotationFont = fonts.Font(CFontSet::FONT_12);
    art.heavyFont = fonts.Font(CFontSet::FONT_14_HEAVY);
    art.titleFont = fonts.Font(CFontSet::FONT_18_BOLD);
    art.statusIcons = ListStrip(vx::IMAGES_16);
    art.switchImages = ListStrip(vx::IMAGES_FACES_SIMPLE);
    art.bigPad = ListStrip(vx::IMAGES_256);
    art.smallPad = ListStrip(vx::IMAGES_SMALL_PAD);
    return art;
}

namespace {

template <typename Element> size_t StoredKey(Element& element, bool live)
{
    CArchive archive;
    element.Serialize(archive);
    return qHashMulti(0, archive.Data(), element.m_bSelected, live);
}

// What the labels beside a window show of a template item it is linked to.
size_t LinkKey(size_t seed, const CUDPSourceSensorItem* item, const void* companion, int element)
{
    seed = qHashMulti(seed, item, companion);
    if (!item)
        return seed;
    const CUDPSourceSensorItemElement* e = item->Element(element);
    return qHashMulti(seed, item->m_nExternalId, item->m_strExtName, e ? e->m_strName : QString());
}

} // namespace

size_t SettingsKey(CUDPGauge& window, bool live)
{
    // the links are not stored, but the labels beside the window name them
    size_t key = LinkKey(StoredKey(window, live), window.m_pSensorItem, window.m_pCompanionInput, window.m_nElement);
    for (const CGaugeChannelBinding& b : window.m_Bindings)
        key = LinkKey(key, b.m_pSensorItem, b.m_pCompanionInput, b.m_nElement);
    return key;
}

size_t SettingsKey(COutputWindow& window, bool live)
{
    return qHashMulti(StoredKey(window, live), window.m_strElementName, window.m_strSensorIdText, window.m_pSensor);
}

size_t SettingsKey(CChart& chart, bool live)
{
    // whether the title shows is not stored
    return qHashMulti(StoredKey(chart, live), chart.m_bShowTitle);
}

void MakeInputPicture(CElementPicture& picture, CUDPGauge& window, const CDisplay& display)
{
    const RECT& r = window.m_rcWindow;
    int w = 0, h = 0;
    if (!picture.Begin(r, w, h))
        return;
    const RendererGaugeCanvas canvas(display);
    const auto pass = [&](CGaugeCanvas::Pass which) {
        return [&, which](QPainter& painter, int x, int y) {
            canvas.SetDrawPass(which);
            window.Draw(painter, &canvas, false, x - r.left, y - r.top);
            canvas.SetDrawPass(CGaugeCanvas::kPassAll);
        };
    };
    // what moves as measured now, and wherever the values can take it
    RECT hull = window.MovingHull();
    hull.Offset(-r.left, -r.top);
    MeasurePicture(picture.image, picture.offset, picture.area, picture.moving, w, h, display.Fonts(),
                   pass(CGaugeCanvas::kPassStatic), pass(CGaugeCanvas::kPassDynamic), ToQRect(hull),
                   &picture.measuredMoving);
    picture.MarkPainted();
}

void MakeChartPicture(CElementPicture& picture, CChart& chart, const CFontSet& fonts)
{
    const RECT& r = chart.m_rcChart;
    int w = 0, h = 0;
    if (!picture.Begin(r, w, h)) {
        // drawn whole each time: its picture is remade on the way (title and labels too)
        picture.area |= ToQRect(chart.PaintRect()).translated(-r.left, -r.top);
        picture.moving = picture.area;
        return;
    }
    MeasurePicture(picture.image, picture.offset, picture.area, picture.moving, w, h, fonts,
                   [&](QPainter& painter, int x, int y) { chart.DrawStaticOn(painter, x - r.left, y - r.top); });
    picture.MarkPainted();
    // what moves stays within the chart and its selection frame
    picture.moving = ToQRect(chart.PaintRect()).translated(-r.left, -r.top);
    picture.area |= picture.moving;
}

void MakeOutputPicture(CElementPicture& picture, const COutputWindow& window, const OutputWindowArt& art,
                       const CFontSet& fonts)
{
    const RECT& r = window.m_rect;
    int w = 0, h = 0;
    if (!picture.Begin(r, w, h))
        return;
    const auto pass = [&](COutputWindow::DrawPart part) {
        return [&, part](QPainter& painter, int x, int y) { window.Draw(painter, art, x - r.left, y - r.top, part); };
    };
    // what moves as measured now, and wherever a press or a value can take it
    MeasurePicture(picture.image, picture.offset, picture.area, picture.moving, w, h, fonts,
                   pass(COutputWindow::kDrawStatic), pass(COutputWindow::kDrawDynamic),
                   ToQRect(window.MovingHull(art, -r.left, -r.top)), &picture.measuredMoving);
    picture.MarkPainted();
}

QFont RendererGaugeCanvas::Font(int slot) const
{
    return m_display.Fonts().Font(slot);
}

void RendererGaugeCanvas::DrawListImage(QPainter& painter, int list, int index, int x, int y, int w, int h) const
{
    if (w < 0 || h < 0)
        vx::DrawListImage(painter, list, index, x, y);
    else
        vx::DrawListImage(painter, list, index, x, y, w, h);
}

bool RendererGaugeCanvas::IsLive() const
{
    const CSystem* system = m_display.System();
    return system && system->SimulationSenderRuns();
}
