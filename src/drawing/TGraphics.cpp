#include "drawing/TGraphics.h"

#include "drawing/PaintBits.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygon>
#include <QRawFont>
#include <QRect>
#include <QRegion>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Whether the painter maps its pixels one to one onto the device's, moved by whole
// pixels at most: what it is given to draw lands on the pixels asked for.
bool Unscaled(const QPainter& painter)
{
    const QTransform t = painter.deviceTransform();
    return t.type() <= QTransform::TxTranslate && t.dx() == std::round(t.dx()) && t.dy() == std::round(t.dy());
}

bool Inside(const QImage& image, int x, int y)
{
    return x >= 0 && y >= 0 && x < image.width() && y < image.height();
}

COLORREF PixelAt(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return vx::Rgb(qRed(p), qGreen(p), qBlue(p));
}

void PutPixel(QImage& image, int x, int y, COLORREF c)
{
    if (Inside(image, x, y))
        image.setPixel(x, y, qRgb(vx::RedOf(c), vx::GreenOf(c), vx::BlueOf(c)));
}

// One pixel becomes bg * f + colour * (1 - f) (the helpers' channel rule).
void BlendPixel(QImage& image, int x, int y, COLORREF colour, float f)
{
    if (Inside(image, x, y))
        PutPixel(image, x, y, CTGraphics::BlendChannels(PixelAt(image, x, y), colour, f));
}

double Luminance(COLORREF c)
{
    return 0.299 * vx::RedOf(c) + 0.587 * vx::GreenOf(c) + 0.114 * vx::BlueOf(c);
}

// The Wu line's blend: towards the line's channel by t, whichever side it lies.
COLORREF WuBlend(COLORREF b, COLORREF c, double t)
{
    const auto channel = [t](int bc, int cc) {
        return bc > cc ? int(cc + (bc - cc) * t) : int(bc + (cc - bc) * t);
    };
    return vx::Rgb(channel(vx::RedOf(b), vx::RedOf(c)), channel(vx::GreenOf(b), vx::GreenOf(c)),
                   channel(vx::BlueOf(b), vx::BlueOf(c)));
}

void WuPixel(QImage& image, int x, int y, COLORREF colour, double lc, int w, bool primary)
{
    if (!Inside(image, x, y))
        return;
    const COLORREF b = PixelAt(image, x, y);
    const bool brighter = Luminance(b) > lc;
    const int k = primary == brighter ? w : 255 - w;
    PutPixel(image, x, y, WuBlend(b, colour, k / 255.0));
}

// A text laid out as drawText lays out a single line: its glyphs from the line's
// top-left corner, how far it advances, its ascent and its height (with descent).
struct ShapedLine
{
    QList<QGlyphRun> runs;
    qreal advance = 0;
    qreal ascent = 0;
    qreal height = 0;
};

ShapedLine Shape(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(0x01000000);
    layout.endLayout();
    return ShapedLine{line.glyphRuns(), line.horizontalAdvance(), line.ascent(), line.ascent() + line.descent()};
}

// One line of text laid out once: its glyphs and what placing it as drawText places
// it needs.
struct LaidLine
{
    QList<QGlyphRun> runs;   // from the line's top-left corner
    qreal advance = 0;       // where alignment puts the line's end
    qreal height = 0;        // ascent and descent: what vertical alignment centres
    bool oneLine = true;     // no break, tab or control character: drawText lays it out the same
};

// The line of a text in a font at a resolution. A draw of the same text in the same
// font (a value that did not move, a fixed word of a window, a label, a scrolled row)
// then only draws the glyphs. Laid out when first drawn, or with `soon` only when
// drawn a second time (null the first time): a text seen once (a value that moves on
// every frame) costs no more than a plain draw, and never pushes out the laid-out
// lines that stay. Each thread keeps its own, at most 4096 texts seen once and 4096
// laid out: past that each starts afresh, and what is still shown comes back at once.
const LaidLine* LaidOut(const QString& text, const QFont& font, int dpi, bool soon)
{
    struct Key
    {
        QString text;
        QFont font;
        int dpi;
    };
    // what a draw looks up with: the caller's text and font, not copies of them
    struct Wanted
    {
        const QString& text;
        const QFont& font;
        int dpi;
    };
    // by the text alone: hashing a font hashes its family names on every draw, and
    // the few fonts one text is drawn in are told apart by comparing them
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(const Key& k) const { return qHash(k.text) ^ size_t(k.dpi); }
        size_t operator()(const Wanted& k) const { return qHash(k.text) ^ size_t(k.dpi); }
    };
    struct Same
    {
        using is_transparent = void;
        static bool Equal(const QString& t1, const QFont& f1, int d1, const QString& t2, const QFont& f2, int d2)
        {
            return d1 == d2 && t1 == t2 && f1 == f2;
        }
        bool operator()(const Key& a, const Key& b) const { return Equal(a.text, a.font, a.dpi, b.text, b.font, b.dpi); }
        bool operator()(const Wanted& a, const Key& b) const
        {
            return Equal(a.text, a.font, a.dpi, b.text, b.font, b.dpi);
        }
        bool operator()(const Key& a, const Wanted& b) const
        {
            return Equal(a.text, a.font, a.dpi, b.text, b.font, b.dpi);
        }
    };
    constexpr size_t kMost = 4096;
    thread_local std::unordered_map<Key, LaidLine, Hash, Same> cache;
    thread_local std::unordered_set<Key, Hash, Same> seenOnce;
    const Wanted wanted{text, font, dpi};
    const auto found = cache.find(wanted);
    if (found != cache.end())
        return &found->second;
    bool oneLine = true;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            oneLine = false;
            break;
        }
    }
    if (oneLine && soon) {
        const auto seen = seenOnce.find(wanted);
        if (seen == seenOnce.end()) {
            if (seenOnce.size() >= kMost)
                seenOnce.clear();
            seenOnce.insert(Key{text, font, dpi});
            return nullptr;
        }
        seenOnce.erase(seen);
    }
    if (cache.size() >= kMost)
        cache.clear();
    LaidLine& laid = cache.emplace(Key{text, font, dpi}, LaidLine()).first->second;
    laid.oneLine = oneLine;
    if (!oneLine)
        return &laid;
    ShapedLine shaped = Shape(text, font);
    laid.advance = shaped.advance;
    laid.height = shaped.height;
    laid.runs = std::move(shaped.runs);
    return &laid;
}

// The painter's image, where the painter sets its pixels one to one: source over,
// opaque, a solid pen of full alpha, moved by whole pixels at most and clipped by one
// rectangle at most (`shift`: where the painter's origin lands; `within`: what it may
// paint, in the image); null otherwise, or for a layer of another kind.
struct PixelTarget
{
    QImage* image = nullptr;
    QPoint shift;
    QRect within;
};

PixelTarget PixelTargetOf(QPainter& painter, bool nonPremultiplied)
{
    if (!painter.isActive() || painter.compositionMode() != QPainter::CompositionMode_SourceOver
        || painter.opacity() != 1.0)
        return {};
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image)
        return {};
    auto& image = *static_cast<QImage*>(device);
    const QImage::Format format = image.format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied
         && !(nonPremultiplied && format == QImage::Format_ARGB32))
        || image.devicePixelRatio() != 1.0)
        return {};
    const QPen& pen = painter.pen();
    if (pen.style() == Qt::NoPen || pen.brush().style() != Qt::SolidPattern || pen.color().alpha() != 255)
        return {};
    const QTransform& t = painter.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
        return {};
    PixelTarget target{&image, QPoint(int(t.dx()), int(t.dy())), image.rect()};
    if (painter.hasClipping()) {
        // a clip of more than one rectangle is left to the painter
        const QRegion clip = painter.clipRegion();
        if (clip.rectCount() > 1)
            return {};
        target.within &= clip.boundingRect().translated(target.shift);
    }
    return target;
}

// Glyphs drawn from images of their own. The raster engine blits each glyph's
// coverage in the pen's colour onto the layer, one glyph after another; that blit
// onto a clear image, blended over the layer, sets the same pixels. So each glyph of
// a font, at a place within its pixel and in a colour, is blitted once into an image
// and blended from it after that (a value that moves on every frame redraws its
// digits over and over). Where the two would differ here (a platform that corrects
// text for gamma, say) a font's glyphs are left to the painter: a check on first use
// draws a line both ways.
class GlyphImages
{
public:
    static GlyphImages& Of(const QRawFont& font, QPainter::RenderHints hints)
    {
        thread_local std::vector<std::unique_ptr<GlyphImages>> fonts;
        auto found = std::find_if(fonts.begin(), fonts.end(),
                                  [&](const auto& f) { return f->m_hints == hints && f->m_font == font; });
        if (found == fonts.end()) {
            // (the font drawn longest ago gives way)
            if (fonts.size() >= 16)
                fonts.pop_back();
            fonts.push_back(std::make_unique<GlyphImages>(font, hints));
            found = fonts.end() - 1;
        }
        // the last font drawn found first next time, the others kept in the order drawn
        std::rotate(fonts.begin(), found, found + 1);
        return *fonts.front();
    }

    GlyphImages(const QRawFont& font, QPainter::RenderHints hints)
        : m_font(font)
        , m_hints(hints)
    {
    }

    // The glyphs drawn at `at` plus their positions as drawGlyphRun draws them, or
    // false (nothing drawn) when the painter's state or a place is not one drawn here.
    bool Draw(QPainter& painter, const QGlyphRun& run, const QPointF& at)
    {
        return !run.overline() && !run.underline() && !run.strikeOut()
               && Draw(painter, run.glyphIndexes(), run.positions(), at);
    }
    bool Draw(QPainter& painter, const QList<quint32>& glyphs, const QList<QPointF>& positions, const QPointF& at)
    {
        const PixelTarget target = TargetFor(painter);
        return target.image && DrawGlyphs(painter, target, glyphs, positions, at);
    }

    // The painter's layer when the glyphs are drawn here in its state, else none.
    PixelTarget TargetFor(QPainter& painter)
    {
        // (large text is rare and its glyphs costly to keep: the painter draws it)
        const PixelTarget target = m_font.pixelSize() <= kLargestSize ? PixelTargetOf(painter, false) : PixelTarget();
        if (!target.image)
            return {};
        const bool opaque = target.image->format() == QImage::Format_RGB32;
        Check& check = opaque ? m_checkOpaque : m_checkClear;
        if (check == Check::kUnknown)
            check = SameAsPainter(opaque) ? Check::kSame : Check::kDiffers;
        return check == Check::kSame ? target : PixelTarget();
    }

private:
    enum class Check : quint8 { kUnknown, kSame, kDiffers };
    // places within a pixel in steps of 1/4096: every place a layout gives
    static constexpr int kSteps = 4096;
    static constexpr qsizetype kMostImages = 2048;   // (a few hundred kilobytes a font)
    static constexpr qreal kLargestSize = 64;         // pixels

    struct Key
    {
        quint32 glyph;
        QRgb colour;
        quint32 fraction;   // x and y places within the pixel, in steps
        bool operator==(const Key& o) const { return glyph == o.glyph && colour == o.colour && fraction == o.fraction; }
    };
    // the images' places by key: open addressing, twice as many slots as images
    struct Slot
    {
        Key key;
        qint32 image = -1;
    };
    static constexpr size_t kSlots = 2 * kMostImages;
    static size_t SlotOf(const Key& k)
    {
        quint32 h = k.glyph * 0x9E3779B1u ^ k.colour * 0x85EBCA77u ^ k.fraction * 0xC2B2AE3Du;
        h ^= h >> 15;
        return h & (kSlots - 1);
    }
    struct Image
    {
        Image() = default;
        Image(QImage image, const QPoint& at)
            : pixels(std::move(image))
            , corner(at)
            , size(pixels.size())
            , bits(reinterpret_cast<const quint32*>(pixels.constBits()))
            , stride(pixels.bytesPerLine() / qsizetype(sizeof(quint32)))
        {
        }
        QImage pixels;   // premultiplied; null: drawn by the painter
        QPoint corner;   // its top-left corner from the glyph's whole-pixel place
        QSize size;
        const quint32* bits = nullptr;
        qsizetype stride = 0;
    };

    bool DrawGlyphs(QPainter& painter, const PixelTarget& target, const QList<quint32>& glyphs,
                    const QList<QPointF>& positions, const QPointF& at)
    {
        const QRgb colour = painter.pen().color().rgba();
        const qsizetype n = std::min(glyphs.size(), positions.size());
        thread_local std::vector<QPoint> whole;
        thread_local std::vector<quint32> fraction;
        whole.resize(size_t(n));
        fraction.resize(size_t(n));
        // every place first: a run is drawn here whole or not at all
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF p = at + positions[i] + QPointF(target.shift);
            if (!(p.x() >= 0 && p.y() >= 0 && p.x() < 1 << 20 && p.y() < 1 << 20))
                return false;
            const double fx = (p.x() - std::floor(p.x())) * kSteps;
            const double fy = (p.y() - std::floor(p.y())) * kSteps;
            if (fx != std::floor(fx) || fy != std::floor(fy))
                return false;
            whole[size_t(i)] = QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
            fraction[size_t(i)] = quint32(fx) << 16 | quint32(fy);
        }
        QImage& image = *target.image;
        const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(quint32));
        const QRect& within = target.within;
        quint32* bits = nullptr;
        for (qsizetype i = 0; i < n; ++i) {
            const Image& glyph = ImageOf(Key{glyphs[i], colour, fraction[size_t(i)]});
            if (glyph.pixels.isNull()) {
                // too large for an image of its own: the painter draws it, in its turn
                QGlyphRun one;
                one.setRawFont(m_font);
                one.setGlyphIndexes({glyphs[i]});
                one.setPositions({positions[i]});
                painter.drawGlyphRun(at, one);
                bits = nullptr;
                continue;
            }
            // (cut to the clip and the layer)
            const int x0 = whole[size_t(i)].x() + glyph.corner.x();
            const int y0 = whole[size_t(i)].y() + glyph.corner.y();
            const int left = std::max(x0, within.left());
            const int top = std::max(y0, within.top());
            const int right = std::min(x0 + glyph.size.width(), within.right() + 1);
            const int bottom = std::min(y0 + glyph.size.height(), within.bottom() + 1);
            if (left >= right || top >= bottom)
                continue;
            if (!bits)
                bits = reinterpret_cast<quint32*>(image.bits());
            const qsizetype from = qsizetype(top - y0) * glyph.stride + (left - x0);
            vx::BlendRect(bits + qsizetype(top) * stride + left, stride, glyph.bits + from, glyph.stride,
                          right - left, bottom - top);
        }
        return true;
    }

    const Image& ImageOf(const Key& key)
    {
        if (m_slots.empty() || qsizetype(m_images.size()) >= kMostImages) {
            m_slots.assign(kSlots, Slot());
            m_images.clear();
        }
        size_t at = SlotOf(key);
        for (;; at = (at + 1) & (kSlots - 1)) {
            Slot& slot = m_slots[at];
            if (slot.image < 0)
                break;
            if (slot.key == key)
                return m_images[size_t(slot.image)];
        }
        m_slots[at] = Slot{key, qint32(m_images.size())};
        m_images.push_back(Blit(key));
        return m_images.back();
    }

    // The glyph blitted onto a clear image at its place within the pixel, cut to
    // what it painted.
    Image Blit(const Key& key) const
    {
        const QRectF bounds = m_font.boundingRect(key.glyph);
        // (hinting and antialiasing may reach a little past the outline's bounds)
        for (int margin = 4; margin <= 16; margin *= 4) {
            const int w = int(std::ceil(bounds.width())) + 2 * margin + 2;
            const int h = int(std::ceil(bounds.height())) + 2 * margin + 2;
            if (qint64(w) * h > 256 * 256)
                break;
            const QPoint origin(margin - int(std::floor(bounds.left())), margin - int(std::floor(bounds.top())));
            QImage pixels(w, h, QImage::Format_ARGB32_Premultiplied);
            pixels.fill(0);
            {
                QPainter p(&pixels);
                p.setRenderHints(p.renderHints(), false);
                p.setRenderHints(m_hints);
                p.setPen(QColor::fromRgba(key.colour));
                QGlyphRun one;
                one.setRawFont(m_font);
                one.setGlyphIndexes({key.glyph});
                one.setPositions({QPointF(0, 0)});
                p.drawGlyphRun(QPointF(origin.x() + double(key.fraction >> 16) / kSteps,
                                       origin.y() + double(key.fraction & 0xFFFF) / kSteps),
                               one);
            }
            int left = w, right = -1, top = h, bottom = -1;
            for (int y = 0; y < h; ++y) {
                const auto* row = reinterpret_cast<const quint32*>(pixels.constScanLine(y));
                for (int x = 0; x < w; ++x)
                    if (row[x]) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = y;
                    }
            }
            const QRect painted = right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
            if (painted.isEmpty())
                return Image(Cleared(), QPoint());   // (a space)
            // (whole steps of eight pixels across: a row is blended eight at a time)
            if (painted.left() > 0 && painted.top() > 0 && painted.right() < w - 1 && painted.bottom() < h - 1)
                return Image{pixels.copy(QRect(painted.topLeft(), QSize((painted.width() + 7) / 8 * 8, painted.height()))),
                             painted.topLeft() - origin};
        }
        return Image{};
    }

    static QImage Cleared()
    {
        QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
        one.fill(0);
        return one;
    }

    // A line of the font's digits, signs and letters drawn both ways at places a
    // layout gives, on this kind of layer: the same pixels, or the painter draws.
    bool SameAsPainter(bool opaque)
    {
        const QList<quint32> glyphs = m_font.glyphIndexesForString(QStringLiteral("0123456789.-+:%AVWaxyg"));
        if (glyphs.isEmpty())
            return false;
        QList<QPointF> positions;
        qreal x = 0;
        for (const QPointF& advance : m_font.advancesForGlyphIndexes(glyphs)) {
            positions << QPointF(x, m_font.ascent());
            x += advance.x();
        }
        QGlyphRun run;
        run.setRawFont(m_font);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        const QSize size(int(x) + 12, int(m_font.ascent() + m_font.descent()) + 10);
        const QRgb grounds[] = {opaque ? qRgb(255, 255, 255) : qRgba(0, 0, 0, 0), qRgb(60, 90, 120)};
        const QColor pens[] = {QColor(0, 0, 0), QColor(230, 40, 20)};
        const QPointF places[] = {{3, 2}, {3.5, 2.5}, {4.25 + 1.0 / 128, 2}, {3.75, 3.0 + 3.0 / 128}};
        for (const QRgb ground : grounds)
            for (const QColor& pen : pens)
                for (const QPointF& at : places) {
                    QImage painted(size, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
                    painted.fill(ground);
                    QImage drawn = painted.copy();
                    for (QImage* image : {&painted, &drawn}) {
                        QPainter p(image);
                        p.setRenderHints(p.renderHints(), false);
                        p.setRenderHints(m_hints);
                        p.setPen(pen);
                        const PixelTarget target = PixelTargetOf(p, false);
                        if (image == &painted)
                            p.drawGlyphRun(at, run);
                        else if (!target.image || !DrawGlyphs(p, target, glyphs, positions, at))
                            return false;
                    }
                    if (painted != drawn)
                        return false;
                }
        return true;
    }

    QRawFont m_font;
    QPainter::RenderHints m_hints;
    Check m_checkOpaque = Check::kUnknown;
    Check m_checkClear = Check::kUnknown;
    std::vector<Slot> m_slots;
    std::vector<Image> m_images;
};

// A line of the given advance and height drawn in the rectangle as drawText places
// it (clipped as drawText clips), or false. See DrawLaidText.
template <typename Glyphs>
bool DrawPlaced(QPainter& painter, const QRect& rect, int flags, qreal advance, qreal height, Glyphs glyphs,
                bool* wider)
{
    const bool over = advance > rect.width();
    if (wider)
        *wider = over;
    // a wrapped line that does not fit breaks; one that is about to be elided is not drawn
    if (over && (wider || (flags & Qt::TextWordWrap)))
        return false;
    qreal x = rect.left();
    if (flags & Qt::AlignHCenter)
        x += (rect.width() - advance) / 2;
    else if (flags & Qt::AlignRight)
        x += rect.width() - advance;
    qreal y = rect.top();
    if (flags & Qt::AlignVCenter)
        y += (rect.height() - height) / 2;
    else if (flags & Qt::AlignBottom)
        y += rect.height() - height;
    const QPointF at(x, y);
    // drawText clips to the rectangle only when the line's box (its advance by its
    // height) reaches over it: ink past the box of a line that fits stays
    const bool clip = !(flags & Qt::TextDontClip) && !QRectF(rect).contains(QRectF(at, QSizeF(advance, height)));
    if (clip) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    glyphs(at);
    if (clip)
        painter.restore();
    return true;
}

// The laid-out line drawn in the rectangle as drawText places it, or false.
bool DrawLaid(QPainter& painter, const QRect& rect, int flags, const QString& text, bool* wider, bool soon)
{
    if (painter.transform().type() > QTransform::TxTranslate)
        return false;
    const QPaintDevice* device = painter.device();
    const LaidLine* line = LaidOut(text, painter.font(), device ? device->logicalDpiY() : 96, soon);
    if (!line || !line->oneLine)
        return false;
    return DrawPlaced(
        painter, rect, flags, line->advance, line->height,
        [&](const QPointF& at) {
            for (const QGlyphRun& run : line->runs)
                if (!GlyphImages::Of(run.rawFont(), painter.renderHints()).Draw(painter, run, at))
                    painter.drawGlyphRun(at, run);
        },
        wider);
}

// The characters a value text is made of (digits, sign, point, units, the degree
// sign), each laid out alone once per font. Shaping places such a line's glyphs one
// after another at their own advances unless the font pairs two of them (kerning, a
// ligature): every pair that occurs is laid out once and compared, and a text with a
// pair that differs is left to drawText. A value that moves on every frame is then
// drawn without being shaped, on the pixels drawText gives it.
class GlyphComposer
{
public:
    static constexpr int kChars = 97;   // ' '..'~', then the degree and micro signs

    static int IndexOf(QChar c)
    {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F)
            return u - 0x20;
        return u == 0xB0 ? 95 : u == 0xB5 ? 96 : -1;
    }

    GlyphComposer(const QFont& font, int dpi)
        : m_font(font)
        , m_dpi(dpi)
    {
    }

    bool Matches(const QFont& font, int dpi) const { return dpi == m_dpi && font == m_font; }

    // The text's advance as shaping gives it: each character that shaping places
    // after its neighbours at its own advance counts that advance, and the parts between
    // (a kerned pair, a ligature, a character from another font) are measured by
    // `shaped` (unrounded); false when no character is placed so.
    template <typename Shaped> bool Advance(const QString& text, qreal& advance, Shaped shaped)
    {
        const qsizetype n = text.size();
        if (n == 0 || n > kMostChars)
            return false;
        // a tab's advance depends on where it stands in the whole line
        if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20; }))
            return false;
        // where the text may be cut: between two characters placed one after the other
        const auto cut = [&](qsizetype i) {
            const int a = IndexOf(text[i - 1]);
            const int b = IndexOf(text[i]);
            return a >= 0 && b >= 0 && Usable(a) && Usable(b) && PairPlaced(a, b);
        };
        qreal x = 0;
        bool composed = false;
        qsizetype from = 0;
        for (qsizetype i = 1; i <= n; ++i) {
            if (i < n && !cut(i))
                continue;
            if (i - from == 1 && IndexOf(text[from]) >= 0 && Usable(IndexOf(text[from]))) {
                x += m_lone[IndexOf(text[from])].advance;
                composed = true;
            } else {
                // ("Time:" before a time that moves): measured once
                const QStringView part = QStringView(text).mid(from, i - from);
                auto found = m_shaped.constFind(part.toString());
                if (found == m_shaped.cend()) {
                    if (m_shaped.size() >= 256)
                        m_shaped.clear();
                    found = m_shaped.insert(part.toString(), shaped(part));
                }
                x += *found;
            }
            from = i;
        }
        advance = x;
        return composed;
    }

    // The text drawn as drawText draws it, or false (nothing drawn) when one of its
    // characters or pairs is not placed one after another.
    bool Draw(QPainter& painter, const QRect& rect, int flags, const QString& text)
    {
        const qsizetype n = text.size();
        // a space at either end counts otherwise in drawText's alignment and clip
        if (n == 0 || n > kMostChars || text.front() == u' ' || text.back() == u' ')
            return false;
        int index[kMostChars];
        for (qsizetype i = 0; i < n; ++i) {
            index[i] = IndexOf(text[i]);
            if (index[i] < 0 || !Usable(index[i]) || (i > 0 && !PairPlaced(index[i - 1], index[i])))
                return false;
        }
        m_glyphs.resize(n);
        m_positions.resize(n);
        qreal x = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const Lone& lone = m_lone[index[i]];
            m_glyphs[i] = lone.glyph;
            m_positions[i] = QPointF(x, m_ascent);
            x += lone.advance;
        }
        return DrawPlaced(
            painter, rect, flags, x, m_height,
            [&](const QPointF& at) {
                if (GlyphImages::Of(m_raw, painter.renderHints()).Draw(painter, m_glyphs, m_positions, at))
                    return;
                QGlyphRun run;
                run.setRawFont(m_raw);
                run.setGlyphIndexes(m_glyphs);
                run.setPositions(m_positions);
                painter.drawGlyphRun(at, run);
            },
            nullptr);
    }

private:
    static constexpr qsizetype kMostChars = 64;
    enum State : quint8 { kUnknown, kYes, kNo };
    struct Lone
    {
        State state = kUnknown;
        quint32 glyph = 0;
        qreal advance = 0;
    };

    static QChar CharOf(int index) { return QChar(index < 95 ? char16_t(0x20 + index) : index == 95 ? u'\u00B0' : u'\u00B5'); }

    bool Usable(int i)
    {
        Lone& lone = m_lone[i];
        if (lone.state != kUnknown)
            return lone.state == kYes;
        lone.state = kNo;
        const ShapedLine alone = Shape(QString(CharOf(i)), m_font);
        if (alone.runs.size() != 1 || alone.runs[0].glyphIndexes().size() != 1)
            return false;
        const QGlyphRun& run = alone.runs[0];
        // every character of a composed line is in the one font the first was found in
        if (!m_raw.isValid()) {
            m_raw = run.rawFont();
            m_ascent = alone.ascent;
            m_height = alone.height;
        } else if (!(run.rawFont() == m_raw) || alone.ascent != m_ascent || alone.height != m_height) {
            return false;
        }
        if (run.positions().value(0) != QPointF(0, m_ascent))
            return false;
        lone.glyph = run.glyphIndexes()[0];
        lone.advance = alone.advance;
        lone.state = kYes;
        return true;
    }

    // Whether shaping the two characters together places them as their lone layouts.
    bool PairPlaced(int a, int b)
    {
        State& state = m_pairs[a * kChars + b];
        if (state == kUnknown) {
            const QList<QGlyphRun> runs = Shape(QString(CharOf(a)) + CharOf(b), m_font).runs;
            const bool same = runs.size() == 1 && runs[0].rawFont() == m_raw
                              && runs[0].glyphIndexes() == QList<quint32>{m_lone[a].glyph, m_lone[b].glyph}
                              && runs[0].positions()
                                     == QList<QPointF>{QPointF(0, m_ascent), QPointF(m_lone[a].advance, m_ascent)};
            state = same ? kYes : kNo;
        }
        return state == kYes;
    }

    QFont m_font;
    int m_dpi = 96;
    QRawFont m_raw;
    qreal m_ascent = 0;
    qreal m_height = 0;
    Lone m_lone[kChars];
    State m_pairs[kChars * kChars] = {};
    QList<quint32> m_glyphs;
    QList<QPointF> m_positions;
    QHash<QString, qreal> m_shaped;   // parts that are not composed, by their text
};

// The composer of a font at a resolution: a few fonts per thread (the value fonts of
// the windows, the axis fonts of the charts).
GlyphComposer& ComposerFor(const QFont& font, int dpi)
{
    thread_local std::vector<std::unique_ptr<GlyphComposer>> composers;
    auto found = std::find_if(composers.begin(), composers.end(), [&](const auto& c) { return c->Matches(font, dpi); });
    if (found == composers.end()) {
        if (composers.size() >= 32)
            composers.clear();
        composers.push_back(std::make_unique<GlyphComposer>(font, dpi));
        found = composers.end() - 1;
    }
    // the last font found first next time
    std::iter_swap(found, composers.begin());
    return *composers.front();
}

// A value text seen for the first time drawn from its characters' glyphs, or false.
bool DrawComposed(QPainter& painter, const QRect& rect, int flags, const QString& text)
{
    if (painter.transform().type() > QTransform::TxTranslate)
        return false;
    const QPaintDevice* device = painter.device();
    return ComposerFor(painter.font(), device ? device->logicalDpiY() : 96).Draw(painter, rect, flags, text);
}

// Half away from zero.
int RoundAway(double v)
{
    return v < 0 ? -int(std::floor(-v + 0.5)) : int(std::floor(v + 0.5));
}

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

} // namespace

COLORREF CTGraphics::BlendChannels(COLORREF background, COLORREF colour, float f)
{
    const auto channel = [f](int bg, int c) { return quint8(int(float(bg) * f) + int(float(c) * (1.0f - f))); };
    return vx::Rgb(channel(vx::RedOf(background), vx::RedOf(colour)),
                   channel(vx::GreenOf(background), vx::GreenOf(colour)),
                   channel(vx::BlueOf(background), vx::BlueOf(colour)));
}

bool CTGraphics::GradientFillRect(QPainter& painter, const RECT& rect, COLORREF start, COLORREF end, bool vertical)
{
    if (rect.IsEmpty())
        return false;
    // Each line gets start + (end - start) * i / n, so the first line is exactly the
    // start colour and the end colour lies just past the far edge.
    const int n = vertical ? rect.Height() : rect.Width();
    const auto mix = [n](int a, int b, int i) { return a + (b - a) * i / n; };
    const auto colour = [&](int i) {
        return qRgb(mix(vx::RedOf(start), vx::RedOf(end), i), mix(vx::GreenOf(start), vx::GreenOf(end), i),
                    mix(vx::BlueOf(start), vx::BlueOf(end), i));
    };
    // Only the part the painter can show is worked out (a panel read from a file may be
    // two million pixels wide): each line keeps the colour it has in the whole.
    const QRect whole = rect.ToQRect();
    QRect part = whole;
    const bool unscaled = Unscaled(painter);
    if (unscaled && painter.device()) {
        const QPaintDevice& device = *painter.device();
        part &= painter.deviceTransform().inverted().mapRect(QRect(0, 0, device.width(), device.height()));
        if (painter.hasClipping())
            part &= painter.clipBoundingRect().toAlignedRect();
        if (part.isEmpty())
            return true;
    }
    const int first = vertical ? part.top() - whole.top() : part.left() - whole.left();
    const int w = part.width();
    const int h = part.height();
    // A small rectangle on an unscaled painter is filled whole and drawn as it is: a
    // stretched image goes through the raster engine's span fills, which wake helper
    // threads for every draw and cost more than the pixels.
    constexpr qint64 kWholePixels = 256 * 256;
    if (qint64(w) * h <= kWholePixels && unscaled) {
        QImage filled(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<QRgb*>(filled.scanLine(y));
            if (vertical)
                std::fill(row, row + w, colour(first + y));
            else if (y == 0)
                for (int x = 0; x < w; ++x)
                    row[x] = colour(first + x);
            else
                std::copy_n(reinterpret_cast<const QRgb*>(filled.constScanLine(0)), w, row);
        }
        painter.drawImage(part.topLeft(), filled);
        return true;
    }
    // One line of colours stretched across the other axis: one draw, no smoothing.
    const int count = vertical ? h : w;
    QImage line(vertical ? 1 : count, vertical ? count : 1, QImage::Format_RGB32);
    if (line.isNull())
        return false;
    auto* colours = reinterpret_cast<QRgb*>(line.bits());
    for (int i = 0; i < count; ++i)
        colours[i] = colour(first + i);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(part, line);
    painter.restore();
    return true;
}

void CTGraphics::DrawBandedGradient(QPainter& painter, const RECT& rect, bool vertical, double firstSplit,
                                    double secondSplit)
{
    const int a = vertical ? rect.top : rect.left;
    const int extent = vertical ? rect.Height() : rect.Width();
    const int s1 = a + int(extent * firstSplit);
    const int s2 = a + int(extent * secondSplit);
    const int b = vertical ? rect.bottom : rect.right;
    const auto band = [&](int from, int to, COLORREF c1, COLORREF c2) {
        const RECT r = vertical ? RECT{rect.left, from, rect.right, to} : RECT{from, rect.top, to, rect.bottom};
        GradientFillRect(painter, r, c1, c2, vertical);
    };
    band(a, s1, 0xEAEAEA, 0xF8F8F8);
    band(s1, s2, 0xF8F8F8, 0xF0F0F0);
    band(s2, b, 0xF0F0F0, 0xEAEAEA);
}

int CTGraphics::DrawFadeRect(QPainter& painter, const RECT& rect, COLORREF colour, bool vertical, bool reverse)
{
    const int w = rect.Width();
    const int h = rect.Height();
    if (w <= 0 || h <= 0)
        return 0;
    // Premultiplied colour and alpha fall together from the opaque end to nothing: one
    // line of shades, stretched across (a pixel of it stands for a row or a column).
    const int n = vertical ? h : w;
    QImage fade(vertical ? 1 : w, vertical ? h : 1, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < n; ++i) {
        const int k = reverse ? n - 1 - i : i;
        const double t = n > 1 ? double(k) / (n - 1) : 1.0;
        const int alpha = int(255 * t);
        const auto ch = [&](int c) { return int(c * 65000 / 65535.0 * t); };
        fade.setPixel(vertical ? 0 : i, vertical ? i : 0,
                      qRgba(ch(vx::RedOf(colour)), ch(vx::GreenOf(colour)), ch(vx::BlueOf(colour)), alpha));
    }
    AlphaBlend(painter, QRect(rect.left, rect.top, w, h), fade, fade.rect(), 63, true);
    return 1;
}

namespace {
// pixels a part must have, for each rectangle of the region, to be worth its own clip
constexpr int kClipPixelsPerRect = 64;
} // namespace

void CTGraphics::DrawImageWithin(QPainter& painter, const QPoint& at, const QImage& image, const QRegion& region)
{
    const QRect placed(at, image.size());
    // Clipped to one rectangle the part is copied row by row, but the clip is met with
    // all of the paint event's region first: worth it for a large part of a region of
    // few rectangles, not for the hundreds of small ones of a live frame, which the
    // region's own clip passes span by span. A scaled painter is always clipped (a part
    // drawn scaled reaches past its edges).
    const bool unscaled = Unscaled(painter);
    const qint64 clipFrom = unscaled ? qint64(kClipPixelsPerRect) * region.rectCount() : 0;
    painter.setClipping(false);
    for (const QRect& rect : region) {
        const QRect part = rect & placed;
        if (part.isEmpty())
            continue;
        const bool clip = qint64(part.width()) * part.height() >= clipFrom;
        if (clip)
            painter.setClipRect(part);
        painter.drawImage(part.topLeft(), image, part.translated(-at));
        if (clip)
            painter.setClipping(false);
    }
}

void CTGraphics::AlphaBlend(QPainter& painter, const QRect& dest, const QImage& src, const QRect& srcRect,
                            int constantAlpha, bool perPixelAlpha)
{
    if (dest.isEmpty() || srcRect.isEmpty() || src.isNull())
        return;
    // the whole picture is drawn as it is, not copied first
    const QImage part = srcRect == src.rect() ? src : src.copy(srcRect);
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(qBound(0, constantAlpha, 255) / 255.0);
    if (perPixelAlpha)
        painter.drawImage(dest, part.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    else
        painter.drawImage(dest, part.convertToFormat(QImage::Format_RGB32));
    painter.restore();
}

void CTGraphics::FillSolidRect(QPainter& painter, const RECT& rect, COLORREF colour)
{
    if (!rect.IsEmpty())
        painter.fillRect(rect.ToQRect(), vx::ToQColor(colour));
}

void CTGraphics::Draw3dRect(QPainter& painter, const RECT& rect, COLORREF topLeft, COLORREF bottomRight)
{
    const int w = rect.Width();
    const int h = rect.Height();
    if (w <= 0 || h <= 0)
        return;
    const QColor tl = vx::ToQColor(topLeft);
    const QColor br = vx::ToQColor(bottomRight);
    painter.fillRect(QRect(rect.left, rect.top, w - 1, 1), tl);
    painter.fillRect(QRect(rect.left, rect.top, 1, h - 1), tl);
    painter.fillRect(QRect(rect.right - 1, rect.top, 1, h), br);
    painter.fillRect(QRect(rect.left, rect.bottom - 1, w, 1), br);
}

void CTGraphics::DrawSunkenEdge(QPainter& painter, const RECT& rect)
{
    Draw3dRect(painter, rect, 0xA0A0A0, 0xFFFFFF);
    Draw3dRect(painter, rect.Inflated(-1), 0x696969, 0xE3E3E3);
}

void CTGraphics::DrawFocusRect(QPainter& painter, const RECT& rect)
{
    if (rect.IsEmpty())
        return;
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // every other pixel along the frame
    const auto dot = [&](int x, int y) {
        if (((x + y) & 1) == 0)
            painter.fillRect(QRect(x, y, 1, 1), Qt::white);
    };
    for (int x = rect.left; x < rect.right; ++x) {
        dot(x, rect.top);
        if (rect.bottom - 1 != rect.top)
            dot(x, rect.bottom - 1);
    }
    for (int y = rect.top + 1; y < rect.bottom - 1; ++y) {
        dot(rect.left, y);
        if (rect.right - 1 != rect.left)
            dot(rect.right - 1, y);
    }
    painter.restore();
}

int CTGraphics::TextFlags(unsigned format)
{
    int flags = 0;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    // vertical placement only holds for single lines
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        flags |= Qt::AlignVCenter;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    if (format & DT_SINGLELINE)
        flags |= Qt::TextSingleLine;
    else if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (format & DT_NOCLIP)
        flags |= Qt::TextDontClip;
    return flags;
}

bool CTGraphics::DrawComposedText(QPainter& painter, const QRect& rect, int flags, const QString& text)
{
    return DrawComposed(painter, rect, flags, text);
}

bool CTGraphics::DrawsFromGlyphImages(QPainter& painter)
{
    return GlyphImages::Of(QRawFont::fromFont(painter.font()), painter.renderHints()).TargetFor(painter).image;
}

bool CTGraphics::DrawLaidText(QPainter& painter, const QRect& rect, int flags, const QString& text, bool* wider)
{
    return DrawLaid(painter, rect, flags, text, wider, false);
}

int CTGraphics::TextAdvance(const QFont& font, const QString& text)
{
    // (the composer lays its characters out without a device, as the font's metrics do;
    // resolution 0 keeps it apart from those that draw)
    qreal advance = 0;
    const auto shaped = [&font](QStringView part) {
        return QFontMetricsF(font).horizontalAdvance(part.toString());
    };
    if (ComposerFor(font, 0).Advance(text, advance, shaped))
        return qRound(advance);
    return QFontMetrics(font).horizontalAdvance(text);
}

void CTGraphics::DrawTextLine(QPainter& painter, const QRect& rect, int flags, const QString& text, bool stays)
{
    if (text.isEmpty())
        return;
    // drawn from its characters' glyphs where it can be: neither shaped nor remembered
    // (a row of a data scroll is not shaped when it arrives either)
    if (DrawComposed(painter, rect, flags, text))
        return;
    if (!DrawLaid(painter, rect, flags, text, nullptr, !stays))
        painter.drawText(rect, flags, text);
}

void CTGraphics::DrawText(QPainter& painter, const QString& text, const RECT& rect, unsigned format)
{
    if (text.isEmpty())
        return;
    const QRect r(rect.left, rect.top, qMax(0, rect.Width()), qMax(0, rect.Height()));
    const int flags = TextFlags(format);
    if (!(format & DT_END_ELLIPSIS) || rect.Width() <= 0) {
        DrawTextLine(painter, r, flags, text);
        return;
    }
    // a text that fits is not elided
    bool wider = false;
    if (!DrawLaid(painter, r, flags, text, &wider, true) || wider)
        painter.drawText(r, flags, painter.fontMetrics().elidedText(text, Qt::ElideRight, rect.Width()));
}

namespace {

// Where a solid one-pixel pen may write straight into the painter's image: the image,
// its pixels, the colour, the whole-pixel shift and the pixels it may set (the image
// within the painter's clip); false when anything else is in play. The same line is
// then drawn the same way wherever a clip cuts it (a repaint of part of a chart draws
// the pixels a whole one draws there).
struct SolidTarget
{
    QRgb* bits = nullptr;
    qsizetype stride = 0;
    QRgb colour = 0;
    QPoint shift;
    QRect within;   // in the image
};

bool SolidTargetFor(QPainter& painter, SolidTarget& target)
{
    if (painter.testRenderHint(QPainter::Antialiasing) || painter.pen().style() != Qt::SolidLine
        || painter.pen().widthF() > 1.0)
        return false;
    const PixelTarget pixels = PixelTargetOf(painter, true);
    if (!pixels.image)
        return false;
    target.shift = pixels.shift;
    target.within = pixels.within;
    target.colour = painter.pen().color().rgba();
    target.bits = reinterpret_cast<QRgb*>(pixels.image->bits());
    target.stride = pixels.image->bytesPerLine() / qsizetype(sizeof(QRgb));
    return true;
}

// Both ends and every pixel between (the target's shift not yet added), within the
// target's pixels.
void SolidSegment(const SolidTarget& target, QPoint a, QPoint b)
{
    a += target.shift;
    b += target.shift;
    const QRect& within = target.within;
    if (within.isEmpty())
        return;
    QRgb* const bits = target.bits;
    const qsizetype stride = target.stride;
    int x = a.x();
    int y = a.y();
    if (x == b.x()) {
        // (a column of a chart's trace, a line of its time grid)
        if (x < within.left() || x > within.right())
            return;
        const int from = std::max(std::min(y, b.y()), within.top());
        const int to = std::min(std::max(y, b.y()), within.bottom());
        for (int row = from; row <= to; ++row)
            bits[row * stride + x] = target.colour;
        return;
    }
    if (y == b.y()) {
        // (a chart's frame, a line of its time grid)
        if (y < within.top() || y > within.bottom())
            return;
        const int from = std::max(std::min(x, b.x()), within.left());
        const int to = std::min(std::max(x, b.x()), within.right());
        if (from <= to)
            std::fill(bits + qsizetype(y) * stride + from, bits + qsizetype(y) * stride + to + 1, target.colour);
        return;
    }
    const int left = within.left();
    const int right = within.right();
    const int top = within.top();
    const int bottom = within.bottom();
    const int dx = std::abs(b.x() - x);
    const int dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1;
    const int sy = y < b.y() ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        if (x >= left && x <= right && y >= top && y <= bottom)
            bits[y * stride + x] = target.colour;
        if (x == b.x() && y == b.y())
            break;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

} // namespace

bool CTGraphics::DrawSolidPolyline(QPainter& painter, const QPolygon& points)
{
    SolidTarget target;
    if (points.size() < 2 || !SolidTargetFor(painter, target))
        return false;
    for (qsizetype i = 1; i < points.size(); ++i)
        SolidSegment(target, points[i - 1], points[i]);
    return true;
}

bool CTGraphics::DrawSolidLines(QPainter& painter, const QLine* lines, int count)
{
    SolidTarget target;
    if (count <= 0 || !SolidTargetFor(painter, target))
        return false;
    for (int i = 0; i < count; ++i)
        SolidSegment(target, lines[i].p1(), lines[i].p2());
    return true;
}

void CTGraphics::DrawSmoothLine(QImage& image, int x1, int y1, int x2, int y2, COLORREF colour)
{
    PutPixel(image, x1, y1, colour);
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    if (std::abs(dx) > std::abs(dy)) {
        const bool fromFirst = x1 < x2;
        const int xl = fromFirst ? x1 : x2;
        const int yl = fromFirst ? y1 : y2;
        const int xr = fromFirst ? x2 : x1;
        const float slope = float(dy) / float(dx);
        float y = float(yl) + slope;
        for (int x = xl + 1; x < xr; ++x) {
            const int yi = int(y);
            const float f = y - float(yi);
            BlendPixel(image, x, yi, colour, f);
            BlendPixel(image, x, yi + 1, colour, 1.0f - f);
            y += slope;
        }
    } else if (dy != 0) {
        const bool fromFirst = y1 < y2;
        const int yt = fromFirst ? y1 : y2;
        const int xt = fromFirst ? x1 : x2;
        const int yb = fromFirst ? y2 : y1;
        const float slope = float(dx) / float(dy);
        float x = float(xt) + slope;
        for (int y = yt + 1; y < yb; ++y) {
            const int xi = int(x);
            const float f = x - float(xi);
            BlendPixel(image, xi, y, colour, f);
            BlendPixel(image, xi + 1, y, colour, 1.0f - f);
            x += slope;
        }
    }
    PutPixel(image, x2, y2, colour);
}

void CTGraphics::DrawWuLine(QImage& image, int x1, int y1, int x2, int y2, COLORREF colour)
{
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    PutPixel(image, x1, y1, colour);
    const int xdir = x2 >= x1 ? 1 : -1;
    int dx = std::abs(x2 - x1);
    int dy = y2 - y1;
    int x = x1;
    int y = y1;
    if (dy == 0) {
        while (dx-- > 0)
            PutPixel(image, x += xdir, y, colour);
        return;
    }
    if (dx == 0) {
        while (dy-- > 0)
            PutPixel(image, x, ++y, colour);
        return;
    }
    if (dx == dy) {
        while (dy-- > 0) {
            x += xdir;
            PutPixel(image, x, ++y, colour);
        }
        return;
    }
    const double lc = Luminance(colour);
    quint16 acc = 0;
    if (dy > dx) {
        const quint16 adj = quint16((quint32(dx) << 16) / quint32(dy));
        for (int i = 0; i < dy - 1; ++i) {
            const quint16 old = acc;
            acc = quint16(acc + adj);
            if (acc <= old)
                x += xdir;
            ++y;
            const int w = acc >> 8;
            WuPixel(image, x, y, colour, lc, w, true);
            WuPixel(image, x + xdir, y, colour, lc, w, false);
        }
    } else {
        const quint16 adj = quint16((quint32(dy) << 16) / quint32(dx));
        for (int i = 0; i < dx - 1; ++i) {
            const quint16 old = acc;
            acc = quint16(acc + adj);
            if (acc <= old)
                ++y;
            x += xdir;
            const int w = acc >> 8;
            WuPixel(image, x, y, colour, lc, w, true);
            WuPixel(image, x, y + 1, colour, lc, w, false);
        }
    }
    PutPixel(image, x2, y2, colour);
}

void CTGraphics::DrawSmoothEllipse(QImage& image, int left, int top, int right, int bottom, COLORREF colour)
{
    const int a = int(std::abs(right - left) * 0.5);
    const int b = int(std::abs(bottom - top) * 0.5);
    // a zero semi-axis would divide by zero: nothing to draw
    if (a <= 0 || b <= 0)
        return;
    const int cx = (left + right) / 2;
    const int cy = (top + bottom) / 2;
    const float d = std::sqrt(float(a) * a + float(b) * b);
    const float ratio = d / float(b);
    for (int i = -a; i <= a; ++i) {
        const float y = std::sqrt(std::max(0.0f, 1.0f - float(i) * i / (float(a) * a))) * float(b);
        const int yi = int(y);
        const float f = y - float(yi);
        BlendPixel(image, cx + i, cy + yi, colour, f);
        BlendPixel(image, cx + i, cy + yi + 1, colour, 1.0f - f);
        BlendPixel(image, cx - i, cy - yi, colour, f);
        BlendPixel(image, cx - i, cy - yi - 1, colour, 1.0f - f);
    }
    const int n = int(float(b) / ratio);
    for (int j = -n; j <= n; ++j) {
        const float x = std::sqrt(std::max(0.0f, 1.0f - float(j) * j / (float(b) * b))) * float(a);
        const int xi = int(x);
        const float f = x - float(xi);
        BlendPixel(image, cx + xi, cy + j, colour, f);
        BlendPixel(image, cx + xi + 1, cy + j, colour, 1.0f - f);
        BlendPixel(image, cx - xi, cy - j, colour, f);
        BlendPixel(image, cx - xi - 1, cy - j, colour, 1.0f - f);
    }
}

void CTGraphics::DrawSmoothEllipseRect(QImage& image, const RECT& rect, COLORREF colour)
{
    DrawSmoothEllipse(image, rect.left, rect.top, rect.right, rect.bottom, colour);
}

void CTGraphics::DrawSmoothArc(QImage& image, int left, int top, int right, int bottom, float startAngle,
                               float endAngle, COLORREF colour)
{
    const int a = std::abs(right - left) / 2;
    const int b = std::abs(bottom - top) / 2;
    if (a <= 0 || b <= 0)
        return;
    const int cx = (left + right) / 2;
    const int cy = (top + bottom) / 2;
    const auto rad = [](float deg) { return double(deg) / 180.0 * 3.1415; };

    const auto piece = [&](float s, float e) {
        const int x0 = RoundAway(std::cos(rad(s)) * a);
        const int y0 = RoundAway(std::sin(rad(s)) * b);
        const int x1 = int(std::cos(rad(e)) * a);
        const int y1 = int(std::sin(rad(e)) * b);
        const int xdir = Sign(x1 - x0);
        const int ydir = Sign(y1 - y0);
        if (xdir != 0) {
            int prev = y0;
            for (int m = x0; m != x1; m += xdir) {
                const double y = std::sqrt(std::max(0.0, 1.0 - double(m) * m / (double(a) * a))) * b;
                const int yi = int(y);
                const float f = float(y - yi);
                if (std::abs(prev - yi) < 2) {
                    if (xdir < 0) {
                        BlendPixel(image, cx + m, cy + yi, colour, f);
                        BlendPixel(image, cx + m, cy + yi + 1, colour, 1.0f - f);
                    } else {
                        BlendPixel(image, cx + m, cy - yi, colour, f);
                        BlendPixel(image, cx + m, cy - yi - 1, colour, 1.0f - f);
                    }
                }
                prev = yi;
            }
        }
        if (ydir != 0) {
            int prev = x0;
            for (int n = y0; n != y1; n += ydir) {
                const double x = std::sqrt(std::max(0.0, 1.0 - double(n) * n / (double(b) * b))) * a;
                const int xi = int(x);
                const float f = float(x - xi);
                if (std::abs(prev - xi) < 2) {
                    if (ydir > 0) {
                        BlendPixel(image, cx + xi, cy + n, colour, f);
                        BlendPixel(image, cx + xi + 1, cy + n, colour, 1.0f - f);
                    } else {
                        BlendPixel(image, cx - xi, cy + n, colour, f);
                        BlendPixel(image, cx - xi - 1, cy + n, colour, 1.0f - f);
                    }
                }
                prev = xi;
            }
        }
    };

    float q = 0.0f;
    while (startAngle > q + 90.0f)
        q += 90.0f;
    float s = startAngle;
    // an end far beyond the start still ends: at most a few turns are walked
    for (int guard = 0; endAngle > q && guard < 64; ++guard) {
        if (s >= q)
            piece(s, std::min(endAngle, q + 90.0f));
        q += 90.0f;
        s = q;
    }
}

int CTGraphics::RasterizeSegment(quint16 segment, quint16* indexes, POINT* positions, int start, int x1, int y1,
                                 int x2, int y2)
{
    std::vector<POINT> walk;
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    bool reversed = false;
    if (std::abs(dx) > std::abs(dy)) {
        reversed = x2 < x1;
        const int xs = reversed ? x2 : x1;
        const int ys = reversed ? y2 : y1;
        const int xe = reversed ? x1 : x2;
        const float step = float(dy) / float(dx);
        float y = float(ys) + step;
        for (int x = xs + 1; x < xe && int(walk.size()) < kMaxSegmentPositions; ++x) {
            walk.push_back(POINT{x, int(y)});
            y += step;
        }
    } else if (dy != 0) {
        reversed = y2 < y1;
        const int ys = reversed ? y2 : y1;
        const int xs = reversed ? x2 : x1;
        const int ye = reversed ? y1 : y2;
        const float step = float(dx) / float(dy);
        float x = float(xs) + step;
        for (int y = ys + 1; y < ye && int(walk.size()) < kMaxSegmentPositions; ++y) {
            walk.push_back(POINT{int(x), y});
            x += step;
        }
    }
    if (reversed)
        std::reverse(walk.begin(), walk.end());
    const int n = int(walk.size());
    if (positions) {
        for (int i = 0; i < n; ++i) {
            positions[start + i] = walk[size_t(i)];
            if (indexes)
                indexes[start + i] = segment;
        }
    }
    return n;
}

int CTGraphics::RasterizePolyline(quint16* indexes, POINT* positions, const POINT* points, int count)
{
    if (!positions || !points)
        return 0;
    int total = 0;
    for (int i = 0; i + 1 < count; ++i)
        total += RasterizeSegment(quint16(i), indexes, positions, total, points[i].x, points[i].y, points[i + 1].x,
                                  points[i + 1].y);
    return total;
}
