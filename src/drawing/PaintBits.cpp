/*
 * Draws simple shapes, text and image cells through a QPainter, and blends premultiplied pixel
 * rows directly in memory. BlendRect chooses between an AVX2 path and a narrower one, and both
 * hand the pixels left at the end of a row to BlendPixels. The vector and single-pixel arithmetic
 * must round alike, or the result would depend on the processor and on a pixel's place in its row.
 */
#include "drawing/PaintBits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VX_BLEND_AVX2 1
#endif

#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace vx {

void FillRect(QPainter& painter, const RECT& r, COLORREF colour)
{
    if (!r.IsEmpty())
        painter.fillRect(r.ToQRect(), ToQColor(colour));
}

void Draw3dFrame(QPainter& painter, const RECT& r, COLORREF topLeft, COLORREF bottomRight)
{
    if (r.IsEmpty())
        return;
    const QColor tl = ToQColor(topLeft);
    const QColor br = ToQColor(bottomRight);
    // The top and left edges stop one pixel short, so the top-right and bottom-left corners belong
    // to bottomRight.
    painter.fillRect(QRect(r.left, r.top, r.Width() - 1, 1), tl);
    painter.fillRect(QRect(r.left, r.top, 1, r.Height() - 1), tl);
    painter.fillRect(QRect(r.right - 1, r.top, 1, r.Height()), br);
    painter.fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), br);
}

void GradientFillRect(QPainter& painter, const RECT& r, COLORREF first, COLORREF second, bool vertical)
{
    if (r.IsEmpty())
        return;
    // the first and last pixel rows carry the two colours themselves
    const QPointF start(r.left + 0.5, r.top + 0.5);
    // Pixel centres lie at halves: from top 0 to bottom 10 the ramp runs from 0.5 to 9.5.
    const QPointF end = vertical ? QPointF(r.left + 0.5, r.bottom - 0.5) : QPointF(r.right - 0.5, r.top + 0.5);
    QLinearGradient gradient(start, end);
    gradient.setColorAt(0.0, ToQColor(first));
    gradient.setColorAt(1.0, ToQColor(second));
    painter.fillRect(r.ToQRect(), gradient);
}

void DrawEllipse(QPainter& painter, const RECT& r)
{
    if (r.IsEmpty())
        return;
    // Qt's outline with a one-pixel pen reaches one pixel past the given size, so one is taken off
    // to stay inside r.
    painter.drawEllipse(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
}

void DrawText(QPainter& painter, const RECT& r, const QString& text, qint32 flags)
{
    int qtFlags = (flags & DT_CENTER) ? Qt::AlignHCenter : (flags & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    // Vertical placement counts for single-line text only; other text starts at the top and may
    // wrap. Where flags clash, centre wins over right or bottom.
    if (flags & DT_SINGLELINE) {
        qtFlags |= (flags & DT_VCENTER) ? Qt::AlignVCenter : (flags & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
        qtFlags |= Qt::TextSingleLine;
    } else {
        qtFlags |= Qt::AlignTop;
        if (flags & DT_WORDBREAK)
            qtFlags |= Qt::TextWordWrap;
    }
    if (flags & DT_NOCLIP) {
        qtFlags |= Qt::TextDontClip;
        painter.drawText(r.ToQRect(), qtFlags, text);
        return;
    }
    // The narrowed clip must not outlast this call, and intersecting keeps the caller's own clip
    // in force.
    painter.save();
    painter.setClipRect(r.ToQRect(), Qt::IntersectClip);
    painter.drawText(r.ToQRect(), qtFlags, text);
    painter.restore();
}

void DrawTextAt(QPainter& painter, qint32 x, qint32 y, const QString& text)
{
    const QFontMetrics metrics(painter.font());
    // A point passed to drawText is the baseline, so the ascent is added: y 100 with ascent 12
    // draws at 112.
    painter.drawText(QPoint(x, y + metrics.ascent()), text);
}

bool DrawStripCell(QPainter& painter, const QImage& strip, int index, qint32 x, qint32 y)
{
    const int cell = strip.height();
    // A 64 x 16 strip holds cells 0 to 3; index 4 would need 80 pixels and is refused, as is a
    // cell cut off by the strip's end.
    if (cell <= 0 || index < 0 || qint64(index + 1) * cell > strip.width())
        return false;
    painter.drawImage(QPoint(x, y), strip, QRect(index * cell, 0, cell, cell));
    return true;
}

void DrawRectFrame(QPainter& painter, const RECT& r, int width, COLORREF colour)
{
    if (r.IsEmpty() || width <= 0)
        return;
    const QColor c = ToQColor(colour);
    painter.fillRect(QRect(r.left, r.top, r.Width(), width), c);
    painter.fillRect(QRect(r.left, r.bottom - width, r.Width(), width), c);
    painter.fillRect(QRect(r.left, r.top, width, r.Height()), c);
    painter.fillRect(QRect(r.right - width, r.top, width, r.Height()), c);
}

namespace {

// Each channel of x times a / 255, rounded as the raster engine rounds.
inline quint32 ByteMul(quint32 x, quint32 a)
{
    // Two channels are multiplied at once, each in its own 16 bits; 255 * 255 = 65025 plus the
    // rounding terms still fits, so nothing carries into the neighbour.
    quint32 t = (x & 0xFF00FFu) * a;
    // Divides by 255 without a division: 200 * 128 = 25600, plus 100 and 128 is 25828, and the
    // shift by 8 gives 100.
    t = ((t + ((t >> 8) & 0xFF00FFu) + 0x800080u) >> 8) & 0xFF00FFu;
    x = ((x >> 8) & 0xFF00FFu) * a;
    x = (x + ((x >> 8) & 0xFF00FFu) + 0x800080u) & 0xFF00FF00u;
    return x | t;
}

// Pixels x to w - 1 one at a time.
inline void BlendPixels(quint32* d, const quint32* s, int x, int w)
{
    for (; x < w; ++x) {
        const quint32 p = s[x];
        const quint32 a = p >> 24;
        // The sum below needs a premultiplied source: each channel is then at most a and the
        // scaled destination at most 255 - a, so no channel overflows. 0x80400000 over white gives
        // 0xFFBF7F7F.
        if (a == 255)
            d[x] = p;
        else if (a != 0)
            d[x] = p + ByteMul(d[x], 255 - a);
    }
}

#if defined(VX_BLEND_AVX2)
// Eight pixels at a time where the processor has AVX2; the same arithmetic.
__attribute__((target("avx2"))) void BlendRowWide(quint32* d, const quint32* s, int w)
{
    int x = 0;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi32(255);
    const __m256i low = _mm256_set1_epi16(0x00FF);
    const __m256i half = _mm256_set1_epi16(0x0080);
    for (; x + 8 <= w; x += 8) {
        const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
        const __m256i alpha = _mm256_srli_epi32(src, 24);
        const int clear = _mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, zero));
        // The mask has one bit per byte, so -1 means that all eight pixels are clear and the
        // destination can stay as it is.
        if (clear == -1)
            continue;
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, full)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), src);
            continue;
        }
        const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
        __m256i inverse = _mm256_sub_epi32(full, alpha);
        // Copies the factor into both halves of the pixel, 0x0000007F becoming 0x007F007F, because
        // the multiplications work on 16-bit lanes.
        inverse = _mm256_or_si256(inverse, _mm256_slli_epi32(inverse, 16));
        __m256i ag = _mm256_mullo_epi16(_mm256_srli_epi16(dst, 8), inverse);
        __m256i rb = _mm256_mullo_epi16(_mm256_and_si256(dst, low), inverse);
        // The rounding of ByteMul, lane by lane; red and blue are shifted down, while alpha and
        // green stay in the high bytes, so the two halves can simply be joined.
        rb = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(rb, _mm256_srli_epi16(rb, 8)), half), 8);
        ag = _mm256_andnot_si256(low, _mm256_add_epi16(_mm256_add_epi16(ag, _mm256_srli_epi16(ag, 8)), half));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_add_epi32(src, _mm256_or_si256(ag, rb)));
    }
    BlendPixels(d, s, x, w);
}

// Has the same target as BlendRowWide so that the row step can be inlined here, which a caller
// without AVX2 would prevent.
__attribute__((target("avx2"))) void BlendRectWide(quint32* d, qsizetype dstStride, const quint32* s,
                                                   qsizetype srcStride, int w, int h)
{
    for (int y = 0; y < h; ++y, d += dstStride, s += srcStride)
        BlendRowWide(d, s, w);
}

const bool kWide = __builtin_cpu_supports("avx2");
#endif

// Four pixels at a time with SSE2, where the processor has no AVX2.
void BlendRowNarrow(quint32* d, const quint32* s, int w)
{
    // Without SSE2 this stays 0 and BlendPixels does the whole row.
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(255);
    const __m128i low = _mm_set1_epi16(0x00FF);
    const __m128i half = _mm_set1_epi16(0x0080);
    for (; x + 4 <= w; x += 4) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
        const __m128i alpha = _mm_srli_epi32(src, 24);
        // Sixteen bytes give sixteen mask bits, hence 0xFFFF here where the wide loop compares
        // with -1.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF)
            continue;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, full)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), src);
            continue;
        }
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
        __m128i inverse = _mm_sub_epi32(full, alpha);
        inverse = _mm_or_si128(inverse, _mm_slli_epi32(inverse, 16));
        __m128i ag = _mm_mullo_epi16(_mm_srli_epi16(dst, 8), inverse);
        __m128i rb = _mm_mullo_epi16(_mm_and_si128(dst, low), inverse);
        // Must stay in step with the rounding in BlendRowWide and ByteMul.
        rb = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(rb, _mm_srli_epi16(rb, 8)), half), 8);
        ag = _mm_andnot_si128(low, _mm_add_epi16(_mm_add_epi16(ag, _mm_srli_epi16(ag, 8)), half));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_add_epi32(src, _mm_or_si128(ag, rb)));
    }
#endif
    BlendPixels(d, s, x, w);
}

} // namespace

void BlendRect(quint32* d, qsizetype dstStride, const quint32* s, qsizetype srcStride, int w, int h)
{
#if defined(VX_BLEND_AVX2)
    // Tested once per rectangle rather than per row; either branch yields the same pixels.
    if (kWide) {
        BlendRectWide(d, dstStride, s, srcStride, w, h);
        return;
    }
#endif
    for (int y = 0; y < h; ++y, d += dstStride, s += srcStride)
        BlendRowNarrow(d, s, w);
}

} // namespace vx
