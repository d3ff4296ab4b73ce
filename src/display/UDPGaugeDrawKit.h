#pragma once
// What the input windows' drawing files share: colours, text formats, painter helpers and a frame's live values.

#include "display/UDPGauge.h"
#include "drawing/TGraphics.h"
#include "platform/Numbers.h"

#include <QLineF>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vx::gaugedraw {

constexpr double kDegToRad = 0.0174532925;
constexpr COLORREF kSelectionOrange = 0xFF9933;
constexpr COLORREF kSelection3D = 0xC69D6E;
constexpr COLORREF kOutOfRange = 0x0000CC;
constexpr COLORREF kSky = 0xFF901E;
constexpr COLORREF kGround = 0x2D52A0;
constexpr COLORREF kOn = 0x99FF99;
constexpr COLORREF kOff = 0x6666FF;
constexpr int kIconUnlinked = 47;
constexpr int kIconLinked = 50;

// The text formats the drawing uses, as alignment flags.
constexpr int kCentreTop = Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine;            // 0x121
constexpr int kCentreBoth = Qt::AlignCenter | Qt::TextSingleLine;                           // 0x125, 0x25
constexpr int kRightTop = Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine;               // 0x122
constexpr int kLeftMiddle = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;          // 0x24
constexpr int kRightMiddle = Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine;        // 0x26

inline QColor Q(COLORREF c)
{
    return vx::ToQColor(c);
}

inline QRect ToQ(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

inline void Fill(QPainter& p, const RECT& r, COLORREF c)
{
    if (!r.IsEmpty())
        p.fillRect(ToQ(r), Q(c));
}

// A 1-pixel frame on the rectangle's edge pixels (right and bottom exclusive).
inline void Frame(QPainter& p, const RECT& r, const QColor& c, int width = 1)
{
    if (r.IsEmpty() || width <= 0)
        return;
    for (int i = 0; i < width && r.Width() > 2 * i && r.Height() > 2 * i; ++i) {
        p.fillRect(QRect(r.left + i, r.top + i, r.Width() - 2 * i, 1), c);
        p.fillRect(QRect(r.left + i, r.bottom - 1 - i, r.Width() - 2 * i, 1), c);
        p.fillRect(QRect(r.left + i, r.top + i, 1, r.Height() - 2 * i), c);
        p.fillRect(QRect(r.right - 1 - i, r.top + i, 1, r.Height() - 2 * i), c);
    }
}

inline void Frame3D(QPainter& p, const RECT& r, COLORREF topLeft, COLORREF bottomRight)
{
    if (r.IsEmpty())
        return;
    p.fillRect(QRect(r.left, r.top, r.Width() - 1, 1), Q(topLeft));
    p.fillRect(QRect(r.left, r.top, 1, r.Height() - 1), Q(topLeft));
    p.fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), Q(bottomRight));
    p.fillRect(QRect(r.right - 1, r.top, 1, r.Height()), Q(bottomRight));
}

// One line laid out once per text and font (a value that did not move, the fixed
// words), clipped to the rectangle only when asked.
inline void Text(QPainter& p, const RECT& r, int flags, const QString& text, bool clip = false)
{
    CTGraphics::DrawTextLine(p, ToQ(r), clip ? flags : flags | Qt::TextDontClip, text);
}

// Text with its top-left corner at (x, y).
inline void TextAt(QPainter& p, int x, int y, const QString& text)
{
    CTGraphics::DrawTextLine(p, QRect(x, y, 4096, 4096), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
}

// The part of the line whose points lie within the pixels of the rectangle (from
// its first pixel's centre to its last's); false when none does.
inline bool CutToPixels(QLineF& line, const QRect& r)
{
    const double x0 = line.x1(), y0 = line.y1();
    const double dx = line.dx(), dy = line.dy();
    double t0 = 0.0, t1 = 1.0;
    const auto edge = [&](double q, double d) {   // keeps q + t * d >= 0
        if (d == 0.0)
            return q >= 0.0;
        const double t = -q / d;
        if (d > 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        return t0 <= t1;
    };
    if (!edge(x0 - r.left(), dx) || !edge(r.right() - x0, -dx) || !edge(y0 - r.top(), dy)
        || !edge(r.bottom() - y0, -dy))
        return false;
    line = QLineF(x0 + t0 * dx, y0 + t0 * dy, x0 + t1 * dx, y0 + t1 * dy);
    return true;
}

// Where the painter can paint, in its own coordinates: its device, within its clip.
inline QRect PaintableRect(const QPainter& p)
{
    QRect r;
    if (const QPaintDevice* device = p.device())
        r = p.worldTransform().inverted().mapRect(QRect(0, 0, device->width(), device->height()));
    if (p.hasClipping())
        r &= p.clipBoundingRect().toAlignedRect();
    return r;
}

// Anti-aliased one-pixel lines in one colour between pixel centres, each drawn on
// its own (where two meet, both blend): one painter set-up for all of them. Lines
// that may leave a window are cut to it first: where a line starts then does not
// depend on how far the layer drawn on reaches, so a window's moving layer shows
// what a whole-canvas draw shows. Every line is also cut to where the painter can
// paint: the raster engine steps a line that leaves its device from where it cuts
// it, a pixel apart from the whole line, and a moving layer (which reaches beyond
// the canvas, clipped to it) must step it as the canvas does.
inline void SmoothLines(QPainter& p, const QLineF* lines, int count, COLORREF c, const QRect* within = nullptr)
{
    QLineF cut[32];
    const QRect paintable = PaintableRect(p);
    const QRect bounds = within ? *within & paintable : paintable;
    int kept = 0;
    for (int i = 0; i < count && kept < int(std::size(cut)); ++i) {
        cut[kept] = lines[i];
        if (CutToPixels(cut[kept], bounds))
            ++kept;
    }
    if (kept == 0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Q(c), 1.0, Qt::SolidLine, Qt::RoundCap));
    p.translate(0.5, 0.5);
    p.drawLines(cut, kept);
    p.restore();
}

inline qint32 Trunc(double v)
{
    return vx::TruncToInt32(v);
}

// A live value as the attitude drawings place things by it: NaN as 0, and past
// +-limit (an infinity, a damaged sender's 1e300) at the limit, so that no place
// worked out from it overflows.
inline double Bounded(double v, double limit)
{
    return std::isnan(v) ? 0.0 : std::clamp(v, -limit, limit);
}

// An angle in degrees as the attitude drawings turn by it: NaN and infinities as 0
// (level), a very large one by what it leaves of a whole turn, so that it fits a float.
inline double TurnDegrees(double v)
{
    if (!std::isfinite(v))
        return 0.0;
    return std::abs(v) < 1.0e6 ? v : std::fmod(v, 360.0);
}

} // namespace vx::gaugedraw

struct CUDPGauge::LiveValues
{
    double value = 0.0;
    double roll = 0.0;
    double bindings[kBindingCount] = {};
    QString text;
    std::vector<double> rows;
};

