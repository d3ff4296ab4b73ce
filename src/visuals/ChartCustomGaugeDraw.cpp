// Drawing of the custom gauge: the face and everything that does not move go into
// the chart's cached picture; the needle or track fill, the value and, for a track
// gauge, the scale laid over the track are drawn on top each frame.
//
// What a frame draws over the picture is mostly still too: a half track's base, the
// scale, glare and text items over the fill, the cap over the needle. These are
// painted once into premultiplied layers and blended each frame (a round track's base
// lies under the fill alone, so it is in the picture). The fill is the whole track in
// its colour, painted once (a round one kept as its coverage), cut each frame to the
// pie up to the value
// by the share of each pixel on the inner side of the pie's two straight edges: no
// path is filled or clipped per frame (a filled path of that size also goes through
// the raster engine's thread pool, which costs more than the fill itself).
// The layers are made anew whenever the still part is drawn (the chart's picture is
// made anew after every change of settings, size, look or font, and a one-pass draw
// starts with it) and when the size changes, so a live frame and a full draw blend
// the same layers. A painter that is scaled, moved by a fraction of a pixel or not
// on a raster device (printing) gets everything drawn directly.

#include "visuals/ChartCustomGauge.h"

#include "charts/Chart.h"
#include "charts/ChartScale.h"
#include "display/GaugeTextItem.h"
#include "drawing/PngImage.h"
#include "drawing/TGraphics.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Numbers.h"
#include "visuals/ChartCustomGaugeLimits.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

QColor Colour(COLORREF c)
{
    return vx::ToQColor(c);
}

// The ellipse a rectangle's outline pen of width w draws in (centred on the edge,
// right and bottom edges exclusive); a rectangle filled without a pen loses its
// right and bottom pixel.
QRectF EllipseBox(const RECT& r, const QPen& pen)
{
    if (pen.style() == Qt::NoPen)
        return QRectF(r.left, r.top, r.Width() - 1, r.Height() - 1);
    const double w = std::max(1.0, pen.widthF());
    return QRectF(r.left + w / 2.0 - 0.5, r.top + w / 2.0 - 0.5, r.Width() - w, r.Height() - w);
}

// The angle of a point seen from the middle of a rectangle, counter-clockwise on the
// screen from the positive x axis, degrees.
double AngleOf(const RECT& r, const POINT& p)
{
    const double cx = (r.left + r.right) / 2.0;
    const double cy = (r.top + r.bottom) / 2.0;
    return std::atan2(-(p.y - cy), p.x - cx) * 180.0 / M_PI;
}

// The counter-clockwise span from one point to the other around the rectangle's
// middle, in Qt's sixteenths; the same point twice is the whole turn.
struct Span
{
    int start = 0;
    int span = 0;
};

Span CounterClockwise(const RECT& r, const POINT& from, const POINT& to)
{
    const double a = AngleOf(r, from);
    double s = std::fmod(AngleOf(r, to) - a + 720.0, 360.0);
    if (s < 1e-9 || from == to)
        s = 360.0;
    return Span{int(std::lround(a * 16.0)), int(std::lround(s * 16.0))};
}

void Arc(QPainter& p, const RECT& box, const POINT& from, const POINT& to)
{
    const Span s = CounterClockwise(box, from, to);
    p.drawArc(QRectF(box.left, box.top, box.Width(), box.Height()), s.start, s.span);
}

void Pie(QPainter& p, const RECT& box, const POINT& from, const POINT& to)
{
    const Span s = CounterClockwise(box, from, to);
    p.drawPie(EllipseBox(box, p.pen()), s.start, s.span);
}

// The upper half of the rectangle's ellipse, closed by its middle line.
void UpperChord(QPainter& p, const RECT& box)
{
    p.drawChord(EllipseBox(box, p.pen()), 0, 180 * 16);
}

QPainterPath EllipsePath(const RECT& r)
{
    QPainterPath path;
    path.addEllipse(QRectF(r.left, r.top, r.Width(), r.Height()));
    return path;
}

// Whether layers can be blended on the painter pixel for pixel: a raster device at
// one device pixel per pixel, moved by whole pixels at most.
bool BlendsLayers(const QPainter& p)
{
    const QPaintDevice* device = p.device();
    if (!device || (device->devType() != QInternal::Image && device->devType() != QInternal::Pixmap)
        || device->devicePixelRatio() != 1.0)
        return false;
    const QTransform t = p.deviceTransform();
    return t.type() <= QTransform::TxTranslate && t.dx() == std::round(t.dx()) && t.dy() == std::round(t.dy());
}

// One image for every gauge drawn on the thread to paint a layer on or cut the fill
// into, kept at the largest size asked for: a picture of a large gauge is painted
// into memory already in use, not into pages fresh from the system (each of those is
// a fault the first time it is touched, and these are megabytes). Past a few of them
// it is given back after each use.
QImage& Scratch(const QSize& least)
{
    thread_local QImage scratch;
    if (scratch.width() < least.width() || scratch.height() < least.height())
        scratch = QImage(std::max(least.width(), scratch.width()), std::max(least.height(), scratch.height()),
                         QImage::Format_ARGB32_Premultiplied);
    return scratch;
}

void ReleaseLargeScratch()
{
    constexpr qint64 kKeptScratchBytes = qint64(16) << 20;
    QImage& scratch = Scratch(QSize());
    if (scratch.sizeInBytes() > kKeptScratchBytes)
        scratch = QImage();
}

// An image the size of the gauge, transparent, with what `draw` paints on it, trimmed
// to the pixels painted (none: an empty layer). What paints in one opaque colour alone
// may be kept as its coverage (a quarter of the memory) and that colour.
template <typename Draw>
GaugeLayer PaintLayer(const QSize& size, Draw draw, std::optional<QColor> onlyColour = std::nullopt)
{
    if (size.isEmpty())
        return {};
    QImage& scratch = Scratch(size);
    // the scratch's own rows, seen at the layer's size
    QImage image(scratch.bits(), size.width(), size.height(), scratch.bytesPerLine(),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        draw(p);
    }
    // (the sizes read once: the scan below looks at every pixel)
    const int width = image.width();
    const int height = image.height();
    int top = -1, bottom = -1, left = width, right = -1;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int first = 0;
        while (first < width && row[first] == 0)
            ++first;
        if (first == width)
            continue;
        int last = width - 1;
        while (row[last] == 0)
            --last;
        top = top < 0 ? y : top;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    GaugeLayer layer;
    if (top >= 0) {
        const QRect painted(QPoint(left, top), QPoint(right, bottom));
        if (onlyColour) {
            const QImage part(image.constScanLine(top) + left * 4, painted.width(), painted.height(),
                              image.bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
            layer = GaugeLayer{part.convertToFormat(QImage::Format_Alpha8), painted.topLeft(), onlyColour->rgba()};
        } else {
            layer = GaugeLayer{image.copy(painted), painted.topLeft()};
        }
    }
    ReleaseLargeScratch();
    return layer;
}

void Blend(QPainter& p, const GaugeLayer& layer)
{
    if (!layer.image.isNull())
        p.drawImage(layer.at, layer.image);
}

// The share of a pixel (the unit square around its centre) on the positive side of a
// straight edge, the centre at signed distance d from it; a <= b are the sizes of the
// components of the edge's unit normal. Exact, as the raster engine's coverage is.
float EdgeCoverage(float d, float a, float b)
{
    const float corner = 0.5f * (a + b);
    if (d >= corner)
        return 1.0f;
    if (d <= -corner)
        return 0.0f;
    const float flat = 0.5f * (b - a);
    if (d >= -flat && d <= flat)
        return 0.5f + d / b;
    const float t = corner - std::abs(d);
    const float cut = t * t / (2.0f * a * b);
    return d > 0.0f ? 1.0f - cut : cut;
}

// A premultiplied pixel scaled by alpha/255, rounded as the raster engine rounds.
quint32 Scaled(quint32 x, quint32 alpha)
{
    quint32 t = (x & 0xff00ff) * alpha;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * alpha;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return x | t;
}

// `whole` cut to the pie around `centre` (gauge coordinates, y down) from startDeg
// counter-clockwise over spanDeg (as QPainter::drawPie takes them, in degrees), into
// `cut` (at least the size of whole's image). Returns the part of `cut` that was
// written, in whole's pixels; nothing of the pie lies beyond it.
QRect CutToPie(const GaugeLayer& whole, QImage& cut, const QPointF& centre, double startDeg, double spanDeg)
{
    const int w = whole.image.width();
    const int h = whole.image.height();
    const double a0 = startDeg * M_PI / 180.0;
    const double a1 = (startDeg + spanDeg) * M_PI / 180.0;
    // the pie's box: its centre, its two edges' ends and the axis points it sweeps over
    const double reach = std::hypot(double(w), double(h)) + 2.0;
    double left = centre.x(), right = centre.x(), top = centre.y(), bottom = centre.y();
    const auto take = [&](double a) {
        const double x = centre.x() + reach * std::cos(a);
        const double y = centre.y() - reach * std::sin(a);
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    };
    take(a0);
    take(a1);
    for (int quarter = int(std::ceil(startDeg / 90.0)); quarter * 90.0 < startDeg + spanDeg; ++quarter)
        take(quarter * M_PI / 2.0);
    const QRect rows = QRect(QPoint(int(std::floor(left)) - whole.at.x() - 1, int(std::floor(top)) - whole.at.y() - 1),
                             QPoint(int(std::ceil(right)) - whole.at.x() + 1, int(std::ceil(bottom)) - whole.at.y() + 1))
                       & QRect(0, 0, w, h);
    // y up: the first edge's inner side lies counter-clockwise of it, the second's clockwise
    const float s0 = float(std::sin(a0)), c0 = float(std::cos(a0));
    const float s1 = float(std::sin(a1)), c1 = float(std::cos(a1));
    const float lo0 = std::min(std::abs(s0), std::abs(c0)), hi0 = std::max(std::abs(s0), std::abs(c0));
    const float lo1 = std::min(std::abs(s1), std::abs(c1)), hi1 = std::max(std::abs(s1), std::abs(c1));
    const bool wide = spanDeg > 180.0;
    const bool full = spanDeg >= 360.0;
    // beyond this distance from an edge a pixel lies wholly on one side
    constexpr float kClear = 0.7072f;
    const bool coverageOnly = whole.image.format() == QImage::Format_Alpha8;
    for (int y = rows.top(); y <= rows.bottom(); ++y) {
        const uchar* from = whole.image.constScanLine(y);
        auto* to = reinterpret_cast<quint32*>(cut.scanLine(y));
        const float vy = float(centre.y() - (whole.at.y() + y + 0.5));
        float vx = float(whole.at.x() + rows.left() + 0.5 - centre.x());
        for (int x = rows.left(); x <= rows.right(); ++x, vx += 1.0f) {
            const quint32 pixel = coverageOnly ? (from[x] != 0 ? Scaled(whole.colour, from[x]) : 0)
                                               : reinterpret_cast<const quint32*>(from)[x];
            if (pixel == 0 || full) {
                to[x] = pixel;
                continue;
            }
            const float d0 = c0 * vy - s0 * vx;
            const float d1 = vx * s1 - vy * c1;
            const bool in0 = d0 >= kClear, in1 = d1 >= kClear;
            const bool out0 = d0 <= -kClear, out1 = d1 <= -kClear;
            if (wide ? (in0 || in1) : (in0 && in1)) {
                to[x] = pixel;
                continue;
            }
            if (wide ? (out0 && out1) : (out0 || out1)) {
                to[x] = 0;
                continue;
            }
            const float e0 = EdgeCoverage(d0, lo0, hi0);
            const float e1 = EdgeCoverage(d1, lo1, hi1);
            const float share = wide ? e0 + e1 - e0 * e1 : e0 * e1;
            const quint32 alpha = quint32(share * 255.0f + 0.5f);
            to[x] = alpha >= 255 ? pixel : Scaled(pixel, alpha);
        }
    }
    return rows;
}

// A one-pixel anti-aliased outline of the rectangle's ellipse, its right and bottom
// edges two pixels in.
void SmoothEllipse(QPainter& p, const RECT& r, COLORREF colour)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Colour(colour), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(r.left + 0.5, r.top + 0.5, r.Width() - 2, r.Height() - 2));
    p.restore();
}

// What one gauge may cost to draw is bounded by what the picture can show: a pen is
// never wider than the dial, ticks closer than they can be told apart are one band,
// labels too close to read are thinned out, and texts stop once they have laid a few
// coats of ink over the whole picture (a damaged or hand-made record may ask for a
// million of each).
constexpr double kApart = 1.5;          // pixels between ticks that can be told apart
constexpr qint64 kTextInkLayers = 4;    // coats of text over the whole picture

int Fitted(qint32 width, int diameter)
{
    return std::clamp(width, 0, std::max(1, diameter));
}

// The part of the gauge the painter can show, in the gauge's pixels.
QRect VisibleArea(const QPainter& p)
{
    const QPaintDevice* device = p.device();
    if (!device)
        return {};
    bool invertible = false;
    const QTransform back = p.deviceTransform().inverted(&invertible);
    if (!invertible)
        return {};
    QRect area = back.mapRect(QRectF(0, 0, device->width(), device->height())).toAlignedRect();
    if (p.hasClipping())
        area &= p.clipBoundingRect().toAlignedRect();
    return area;
}

// The distance from the point to the area's farthest corner: nothing farther is seen.
double Reach(const QRect& area, const POINT& c)
{
    double far = 0.0;
    for (const QPoint corner : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()})
        far = std::max(far, std::hypot(double(corner.x() - c.x) + 1.0, double(corner.y() - c.y) + 1.0));
    return far;
}

// How far apart `count` ticks a step of `stepDeg` apart stand at radius r: the
// step's arc, or, when they go round more than once, what the circle leaves each.
double TickSpacing(double stepDeg, int count, double r)
{
    const double along = std::abs(stepDeg) * CChartCustomGauge::kRadians * r;
    const double round = 2.0 * M_PI * r / std::max(1, count);
    return std::min(along, round);
}

// A ring between two radii from a screen angle over a span (degrees, clockwise on the
// screen), in one colour: ticks that cannot be told apart.
void Band(QPainter& p, const POINT& c, double inner, double outer, double startDeg, double spanDeg, const QColor& colour)
{
    if (inner > outer)
        std::swap(inner, outer);
    inner = std::max(0.0, inner);
    outer = std::max(0.0, outer);
    const double mid = (inner + outer) / 2.0;
    p.save();
    p.setPen(QPen(colour, std::max(1.0, outer - inner), Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    const QRectF box(c.x - mid, c.y - mid, 2.0 * mid, 2.0 * mid);
    if (std::abs(spanDeg) >= 360.0 || !std::isfinite(spanDeg))
        p.drawEllipse(box);
    else
        p.drawArc(box, int(std::lround(-std::fmod(startDeg, 360.0) * 16.0)), int(std::lround(-spanDeg * 16.0)));
    p.restore();
}

} // namespace

// ---------------------------------------------------------------------------
// The two halves

void CChartCustomGauge::DrawStatic(QPainter& painter)
{
    DrawSteps(painter, false, true, false);
}

void CChartCustomGauge::DrawDynamic(QPainter& painter)
{
    DrawSteps(painter, false, false, true);
}

void CChartCustomGauge::Draw(QPainter& painter, bool faceOnly)
{
    DrawSteps(painter, faceOnly, true, true);
}

void CChartCustomGauge::DrawStaticOnCanvas(QPainter& canvas, const QPoint& origin)
{
    if (!m_pChart)
        return;
    const CChart& chart = *m_pChart;
    if (chart.m_bShowTitle) {
        // the title sits above the gauge, at the title offset from its corner
        RECT title = chart.m_rcTitle;
        title.MoveTo(origin.x() + m_ptTitleOffset.x, origin.y() + m_ptTitleOffset.y);
        canvas.save();
        canvas.setFont(chart.m_titleFont);
        canvas.setPen(Colour(chart.m_crTitle));
        CTGraphics::DrawText(canvas, chart.m_strTitle, title, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
        canvas.restore();
    }
    RECT R = chart.m_rcChart;
    R.MoveTo(origin.x(), origin.y());
    DrawBindingLabels(canvas, R, 20);
}

void CChartCustomGauge::DrawSteps(QPainter& p, bool faceOnly, bool staticPart, bool dynamicPart)
{
    double value = 0.0;
    double angle = 0.0;
    GetValue(value, angle);
    m_ptNeedleTip = NeedleTip(angle);

    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    if (staticPart) {
        // whatever changed since, the still part shows it: so do the layers
        m_bLayersStale = true;
        DrawFace(p);
        if (TrackBaseIsStill())
            DrawTrack(p, 0.0, TrackPart::Base);
    }
    const bool layers = dynamicPart && BlendsLayers(p);
    // the cap lies over a track only on a face alone
    const bool capLayer = m_bShowCap && (m_bNeedleMode || faceOnly);
    if (layers && (m_bLayersStale || m_layersMadeFor != LayerSize() || (capLayer && !m_bCapLayerMade)))
        MakeLayers(capLayer);
    if (m_bNeedleMode) {
        // the glare and the texts lie still over a still face
        if (staticPart) {
            if (m_bHighlight)
                DrawHighlight(p);
            DrawTextItems(p);
        }
        if (dynamicPart) {
            if (m_bShowValue && !faceOnly)
                DrawValue(p, value);
            if (!faceOnly)
                DrawNeedle(p, angle);
            if (layers)
                Blend(p, m_layerCap);
            else if (m_bShowCap)
                DrawCap(p);
        }
    } else if (dynamicPart) {
        // the fill moves, and the scale, glare and texts lie over it
        if (layers) {
            Blend(p, m_layerTrackBase);
            DrawTrackFill(p, angle);
            Blend(p, m_layerOverTrack);
        } else {
            DrawTrack(p, angle, TrackBaseIsStill() ? TrackPart::Fill : TrackPart::BaseAndFill);
            DrawOverTrack(p);
        }
        if (m_bShowValue && !faceOnly)
            DrawValue(p, value);
        if (layers)
            Blend(p, m_layerTexts);
        else
            DrawTextItems(p);
        if (faceOnly && m_bShowCap) {
            if (layers)
                Blend(p, m_layerCap);
            else
                DrawCap(p);
        }
    }
    p.restore();
}

QSize CChartCustomGauge::LayerSize() const
{
    return m_layerSize.isEmpty() ? QSize(m_nDiameter, m_nDiameter) : m_layerSize;
}

void CChartCustomGauge::MakeLayers(bool cap)
{
    const QSize size = LayerSize();
    m_layerTrackBase = {};
    m_layerOverTrack = {};
    m_layerTexts = {};
    m_layerTrackWhole = {};
    if (TrackMode()) {
        if (!TrackBaseIsStill())
            m_layerTrackBase = PaintLayer(size, [this](QPainter& p) { DrawTrack(p, 0.0, TrackPart::Base); });
        // a round track is the ring in the fill's colour alone; a half one has the
        // face's colour inside it
        const auto whole = [this](QPainter& p) { DrawTrack(p, 0.0, TrackPart::Whole); };
        m_layerTrackWhole = m_bSemiCircle ? PaintLayer(size, whole) : PaintLayer(size, whole, Colour(m_crTrack));
        m_layerOverTrack = PaintLayer(size, [this](QPainter& p) { DrawOverTrack(p); });
        m_layerTexts = PaintLayer(size, [this](QPainter& p) { DrawTextItems(p); });
    }
    m_layerCap = cap ? PaintLayer(size, [this](QPainter& p) { DrawCap(p); }) : GaugeLayer{};
    m_bCapLayerMade = cap;
    m_layersMadeFor = size;
    m_bLayersStale = false;
}

void CChartCustomGauge::DrawTextItems(QPainter& p)
{
    if (!m_bShowTextItems)
        return;
    const QRect visible = VisibleArea(p);
    // no text is taller than the dial; what reaches past the picture by up to a
    // diameter is still measured (the designer's preview shows it)
    const int tallest = std::max(1, m_nDiameter);
    const QRect reach = visible.adjusted(-m_nDiameter, -m_nDiameter, m_nDiameter, m_nDiameter);
    const qint64 budget = kTextInkLayers * qint64(visible.width()) * qint64(visible.height());
    qint64 spent = 0;
    for (CGaugeTextItem* item : m_listTextItems.Items<CGaugeTextItem>()) {
        const QFont font = item->DrawnFont(tallest);
        const qint64 pixels = font.pixelSize() > 0 ? font.pixelSize() : 16;
        // right of and below its corner, no character wider than two heights
        const qint64 wide = std::min<qint64>(qint64(item->m_strText.size()) * pixels * 2, vx::kMaxFileCoordinate);
        const QRect could = QRect(item->m_nX, item->m_nY, int(wide), int(pixels * 2)) & visible;
        const qint64 ink = could.isEmpty() ? 0 : qint64(could.width()) * could.height();
        if (ink > 0 && spent + ink > budget)
            continue;
        spent += ink;
        item->Draw(p, reach, tallest);
    }
}

// ---------------------------------------------------------------------------
// Face

void CChartCustomGauge::DrawFace(QPainter& p)
{
    RECT face = m_rcFace;
    const int border = Fitted(m_nBorderWidth, m_nDiameter);
    const QPen borderPen(Colour(m_crBorder), border);
    if (m_nBorderWidth == 0) {
        p.setPen(Qt::NoPen);
    } else {
        p.setPen(borderPen);
        // a wide pen stays inside the face
        if (border > 2)
            m_rcFace = face.Inflated(-(border / 2));
    }
    const QBrush faceBrush(Colour(m_crFace));
    p.setBrush(faceBrush);
    const int cy = m_ptCentre.y;
    const RECT& f = m_rcFace;
    const auto baseOutline = [&]() {
        const QPoint corners[4] = {{f.left, cy}, {f.left, cy + m_nBaseHeight}, {f.right - 1, cy + m_nBaseHeight},
                                   {f.right - 1, cy}};
        p.drawPolyline(corners, 4);
    };
    const auto shadedFace = [&](bool metallic) {
        if (!m_bSemiCircle) {
            p.save();
            p.setClipPath(EllipsePath(f), Qt::IntersectClip);
            if (metallic)
                CTGraphics::DrawBandedGradient(p, f, false, 0.19, 0.82);
            else
                CTGraphics::GradientFillRect(p, f, m_crGradientLight, m_crGradientDark, false);
            p.restore();
            DrawScale(p);
            p.setBrush(Qt::NoBrush);
            DrawFaceOutline(p);
            return;
        }
        p.setBrush(Qt::NoBrush);
        if (m_nBorderWidth > 0) {
            UpperChord(p, f);
            baseOutline();
        }
        QPainterPath clip = EllipsePath(f);
        QPainterPath lower;
        lower.addRect(QRectF(f.left, (f.top + f.bottom) / 2, f.Width(), f.Height()));
        clip = clip.subtracted(lower);
        QPainterPath base;
        base.addRect(QRectF(f.left, cy, f.Width(), m_nBaseHeight));
        clip = clip.united(base);
        p.save();
        p.setClipPath(clip, Qt::IntersectClip);
        if (metallic)
            CTGraphics::DrawBandedGradient(p, f, false, 0.19, 0.82);
        else
            CTGraphics::GradientFillRect(p, f, m_crGradientLight, m_crGradientDark, false);
        p.restore();
        DrawScale(p);
    };

    switch (m_nFaceFill) {
    case GAUGE_FACE_TRANSPARENT:
        p.setBrush(Qt::NoBrush);
        if (m_bSemiCircle) {
            UpperChord(p, f);
            DrawScale(p);
        } else {
            DrawScale(p);
            DrawFaceOutline(p);
        }
        break;
    case GAUGE_FACE_SOLID:
        if (m_bSemiCircle) {
            UpperChord(p, f);
            p.fillRect(QRect(f.left, cy - 2, m_nDiameter, m_nBaseHeight + 2), Colour(m_crFace));
            baseOutline();
            DrawScale(p);
        } else {
            DrawFaceOutline(p);
            DrawScale(p);
        }
        break;
    case GAUGE_FACE_GRADIENT:
        shadedFace(false);
        break;
    case GAUGE_FACE_METALLIC:
        shadedFace(true);
        break;
    case GAUGE_FACE_PICTURE:
        if (m_bImageValid) {
            const int ox = m_ptImageOffset.x;
            const int oy = m_ptImageOffset.y;
            if (m_nImageKind == GAUGE_IMAGE_PNG) {
                // a PNG face is drawn square, over the corners too
                if (m_pPngImage) {
                    const QImage png = PngToImage(*m_pPngImage);
                    const int w = m_nImageWidth - ox;
                    const int h = m_nImageHeight - oy;
                    if (w > 0 && h > 0)
                        p.drawImage(QRect(0, 0, w, h), png, QRect(ox, oy, w, h));
                }
            } else if (!m_faceImage.isNull()) {
                p.save();
                p.setClipPath(EllipsePath(f), Qt::IntersectClip);
                p.setRenderHint(QPainter::SmoothPixmapTransform, true);
                const int sw = std::min(m_nImageWidth, m_nImageWidth - ox);
                const int sh = std::min(m_nImageHeight, m_nImageHeight - oy);
                const int dh = int(double(face.Height()) * double(m_fImageAspect));
                if (sw > 0 && sh > 0 && dh > 0 && face.Width() > 0)
                    CTGraphics::AlphaBlend(p, QRect(0, 0, face.Width(), dh), m_faceImage, QRect(ox, oy, sw, sh),
                                           std::clamp(m_nImageAlpha, 0, 255), false);
                p.restore();
            }
            DrawScale(p);
            p.setBrush(Qt::NoBrush);
            DrawFaceOutline(p);
        } else {
            p.setPen(m_nBorderWidth == 0 ? QPen(Qt::NoPen) : borderPen);
            p.drawEllipse(EllipseBox(f, p.pen()));
            DrawScale(p);
            p.setBrush(Qt::NoBrush);
            DrawFaceOutline(p);
            RECT text = f;
            text.Offset(0, -40);
            p.setPen(Qt::black);
            CTGraphics::DrawText(p, QStringLiteral("No Valid File Yet"), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            // and, on the line under it, which file is gone
            const QString gone = !m_strImagePath.isEmpty() ? QFileInfo(m_strImagePath).fileName()
                                 : m_strImageTitle.isEmpty() ? QString()
                                                             : m_strImageTitle + QLatin1Char('.') + m_strImageExtension;
            if (!gone.isEmpty()) {
                text.Offset(0, QFontMetrics(p.font()).height());
                CTGraphics::DrawText(p, gone, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            }
        }
        break;
    default:
        break;
    }
    m_rcFace = face;
}

void CChartCustomGauge::DrawFaceOutline(QPainter& p)
{
    p.save();
    if (m_nBorderWidth == 1) {
        p.setPen(Qt::NoPen);
        p.drawEllipse(EllipseBox(m_rcFace, p.pen()));
        RECT r = m_rcFace;
        r.right -= 2;
        r.bottom -= 2;
        SmoothEllipse(p, RECT{r.left, r.top, r.right + 2, r.bottom + 2}, m_crBorder);
    } else if (m_nBorderWidth == 0) {
        p.setPen(Qt::NoPen);
        p.drawEllipse(EllipseBox(m_rcFace, p.pen()));
    } else {
        p.setPen(QPen(Colour(m_crBorder), Fitted(m_nBorderWidth, m_nDiameter)));
        p.drawEllipse(EllipseBox(m_rcFace, p.pen()));
    }
    p.restore();
}

void CChartCustomGauge::DrawHighlight(QPainter& p)
{
    const int inset = int(m_fGaugeRadius * 0.25f);
    RECT glare{m_rcFace.left, m_rcFace.top + inset, m_rcFace.right, m_rcFace.bottom - inset};
    glare.Offset(0, -10 - glare.top);
    p.save();
    p.setClipPath(EllipsePath(glare), Qt::IntersectClip);
    CTGraphics::DrawFadeRect(p, glare, 0xFFFFFF, true, true);
    CTGraphics::DrawFadeRect(p, glare, 0xFFFFFF, true, true);
    p.restore();
}

// ---------------------------------------------------------------------------
// Scale

void CChartCustomGauge::DrawScale(QPainter& p)
{
    DrawRangeArcs(p);
    if (m_bShowMinorTicks)
        DrawMinorTicks(p);
    if (m_bShowMajorTicks)
        DrawMajorTicks(p);
}

void CChartCustomGauge::DrawRangeArcs(QPainter& p)
{
    p.save();
    p.setBrush(Qt::NoBrush);
    for (const CArc& arc : m_arcs) {
        // a row whose stop is its start spans nothing (its ends meet, as a full ring's do)
        if (!arc.m_bShown || RelativeAngle(arc.m_dStopValue) == RelativeAngle(arc.m_dStartValue))
            continue;
        QPen pen = arc.m_pen;
        pen.setWidthF(std::min(pen.widthF(), double(std::max(1, m_nDiameter))));
        p.setPen(pen);
        Arc(p, arc.m_rcBounds, arc.m_ptEnd, arc.m_ptStart);
    }
    p.restore();
}

void CChartCustomGauge::DrawMinorTicks(QPainter& p)
{
    const int count = m_nMajorDivisions * std::max(0, m_nMinorDivisions - 1);
    if (count <= 0)
        return;
    // beyond the picture's farthest corner a tick is not seen
    const double reach = Reach(VisibleArea(p), m_ptCentre);
    const double inner = std::clamp(double(m_fMinorTickInnerRadius), -reach, reach);
    const double outer = std::clamp(double(m_fMinorTickOuterRadius), -reach, reach);
    if (TickSpacing(m_fMinorStepAngle, count, std::max(std::abs(inner), std::abs(outer))) <= kApart) {
        Band(p, m_ptCentre, std::abs(inner), std::abs(outer), ScreenAngle(0.0),
             double(m_fMajorStepAngle) * m_nMajorDivisions * double(m_fDirection), Colour(m_crMinorTick));
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Colour(m_crMinorTick), 1));
    for (int i = 0; i < m_nMajorDivisions; ++i) {
        for (int j = 1; j < m_nMinorDivisions; ++j) {
            const float relative = float(j) * m_fMinorStepAngle + float(i) * m_fMajorStepAngle;
            const double a = ScreenAngle(double(relative));
            const POINT from = PointAt(a, inner);
            const POINT to = PointAt(a, outer);
            p.drawLine(from.x, from.y, to.x, to.y);
        }
    }
    p.restore();
}

void CChartCustomGauge::DrawMajorTicks(QPainter& p)
{
    p.save();
    p.setFont(m_tickLabelFont);
    if (m_bShowTickLabels) {
        const CChartMajorTick* last = m_listMajorTicks.Last() ? static_cast<CChartMajorTick*>(m_listMajorTicks.Last())
                                                              : nullptr;
        const int width = Fitted(m_nMajorTickWidth, m_nDiameter);
        const double reach = Reach(VisibleArea(p), m_ptCentre);
        const double outer = std::min(std::abs(double(m_fTickRadius)), reach);
        const double inner = std::clamp(double(m_fTickRadius) - m_nMajorTickLength, -reach, reach);
        // ticks that touch along their length are one band; an empty range puts them all in one place
        const int ticks = m_listMajorTicks.GetCount();
        const double step = m_dRange != 0.0 && std::isfinite(m_dRange) ? double(m_fMajorStepAngle) : 0.0;
        const bool band =
            ticks > 2 && TickSpacing(step, ticks - 1, std::max(outer, std::abs(inner))) <= std::max(kApart, double(width));
        if (band)
            Band(p, m_ptCentre, std::abs(inner), outer, ScreenAngle(0.0),
                 double(m_fMajorStepAngle) * m_nMajorDivisions * double(m_fDirection), Colour(m_crMajorTick));
        // labels closer than a quarter of their height are thinned to every stride-th
        const double labelAt = std::min(std::abs(double(m_fTickRadius) - m_nMajorTickLength - m_fLabelOffset), reach);
        const double apart = TickSpacing(step, ticks - 1, labelAt);
        const double needed = std::clamp(m_nTickLabelSize, 1, 400) * 0.25;
        const int stride = apart >= needed ? 1 : apart <= 0.0 ? std::max(1, ticks) : int(std::ceil(needed / apart));
        int k = 0;
        for (const CChartMajorTick* tick : m_listMajorTicks.Items<CChartMajorTick>()) {
            const bool label = (k == 0 ? m_bShowMinLabel : (last && tick->id == last->id ? m_bShowMaxLabel : true))
                               && k % stride == 0;
            // the tick in its pen, then its label in the label colour (a one-pixel line
            // in the tick's colour lies inside the tick already drawn)
            if (!band) {
                p.setPen(QPen(Colour(m_crMajorTick), width, Qt::SolidLine, Qt::FlatCap));
                tick->Draw(p, false, width, m_crMajorTick);
            }
            if (label) {
                p.setPen(Colour(m_crTickLabel));
                tick->Draw(p, true, 1, m_crMajorTick);
            }
            ++k;
        }
    }
    if (m_bShowScaleAxis && !m_listMajorTicks.IsEmpty()) {
        const double r = double(m_fAxisRadius);
        const int left = int(m_ptCentre.x - r + 0.5);
        const int top = int(m_ptCentre.y - r + 0.5);
        const int side = int(2.0 * r + 0.5);
        RECT square{left, top, left + side, top + side};
        if (m_nAxisWidth == 1) {
            square.Offset(-1, -1);
            const auto* first = static_cast<const CChartMajorTick*>(m_listMajorTicks.First());
            const auto* last = static_cast<const CChartMajorTick*>(m_listMajorTicks.Last());
            const double from = double(first->m_fStartAngle + first->m_fAngle);
            const double to = double(last->m_fStartAngle + last->m_fAngle);
            p.setPen(QPen(Colour(m_crAxis), 1));
            p.setBrush(Qt::NoBrush);
            // screen degrees grow clockwise; Qt's grow counter-clockwise
            p.drawArc(QRectF(square.left + 0.5, square.top + 0.5, side, side), int(std::lround(-from * 16.0)),
                      int(std::lround(-(to - from) * 16.0)));
        } else {
            p.setPen(QPen(Colour(m_crAxis), Fitted(m_nAxisWidth, m_nDiameter), Qt::SolidLine, Qt::FlatCap));
            p.setBrush(Qt::NoBrush);
            Arc(p, square, m_ptScaleEnd, m_ptScaleStart);
        }
    }
    p.restore();
}

// ---------------------------------------------------------------------------
// What moves

void CChartCustomGauge::DrawTrack(QPainter& p, double needleAngle, TrackPart part)
{
    const bool base = part == TrackPart::Base || part == TrackPart::BaseAndFill;
    const bool fillToNeedle = (part == TrackPart::Fill || part == TrackPart::BaseAndFill) && needleAngle > 1.0;
    p.save();
    p.setPen(Qt::NoPen);
    const QColor fill = Colour(m_crTrack);
    if (!m_bSemiCircle) {
        if (m_trackRing.isEmpty() || m_trackRingDial != m_rcDial || m_trackRingInner != m_rcTrackInner) {
            m_trackRing = EllipsePath(m_rcDial).subtracted(EllipsePath(m_rcTrackInner));
            m_trackRingDial = m_rcDial;
            m_trackRingInner = m_rcTrackInner;
        }
        p.save();
        p.setClipPath(m_trackRing, Qt::IntersectClip);
        const auto* first = static_cast<const CChartMajorTick*>(m_listMajorTicks.First());
        const auto* last = static_cast<const CChartMajorTick*>(m_listMajorTicks.Last());
        if (part == TrackPart::Whole) {
            // the round edge of every pie the fill may take
            p.setBrush(fill);
            p.drawEllipse(EllipseBox(m_rcDial, p.pen()));
        } else if (first && last) {
            if (base && m_bShowTrackBase) {
                p.setBrush(Colour(m_crTrackBase));
                Pie(p, m_rcDial, last->m_ptOuter, first->m_ptOuter);
            }
            if (fillToNeedle) {
                p.setBrush(fill);
                Pie(p, m_rcDial, m_ptNeedleTip, first->m_ptOuter);
            }
        }
        p.restore();
    } else {
        const int cy = m_ptCentre.y;
        if (base) {
            p.setBrush(Colour(m_crTrackBase));
            UpperChord(p, m_rcDial);
        } else if (part == TrackPart::Whole) {
            // the whole ellipse: a pie's edge may dip below the middle line by a fraction
            p.setBrush(fill);
            p.drawEllipse(EllipseBox(m_rcDial, p.pen()));
        }
        if (fillToNeedle) {
            p.setBrush(fill);
            Pie(p, m_rcDial, m_ptNeedleTip, POINT{m_rcDial.left, cy});
        }
        p.setBrush(Colour(m_crFace));
        UpperChord(p, m_rcTrackInner);
    }
    p.restore();
}

void CChartCustomGauge::DrawTrackFill(QPainter& p, double needleAngle)
{
    if (needleAngle <= 1.0)
        return;
    POINT from{m_rcDial.left, m_ptCentre.y};
    if (!m_bSemiCircle) {
        const auto* first = static_cast<const CChartMajorTick*>(m_listMajorTicks.First());
        if (!first || !m_listMajorTicks.Last())
            return;
        from = first->m_ptOuter;
    }
    // the pie a clipped fill would draw, its round edge and the ring's from the layer
    const Span s = CounterClockwise(m_rcDial, m_ptNeedleTip, from);
    const QPointF centre = EllipseBox(m_rcDial, QPen(Qt::NoPen)).center();
    // cut into the thread's scratch: it is blended at once
    QImage& scratch = Scratch(m_layerTrackWhole.image.size());
    const QRect cut = CutToPie(m_layerTrackWhole, scratch, centre, s.start / 16.0, s.span / 16.0);
    if (!cut.isEmpty())
        p.drawImage(m_layerTrackWhole.at + cut.topLeft(), scratch, cut);
    ReleaseLargeScratch();
}

void CChartCustomGauge::DrawOverTrack(QPainter& p)
{
    DrawRangeArcs(p);
    if (m_bShowMinorTicks)
        DrawMinorTicks(p);
    if (m_bShowMajorTicks)
        DrawMajorTicks(p);
    if (m_bHighlight)
        DrawHighlight(p);
}

void CChartCustomGauge::DrawValue(QPainter& p, double value)
{
    RECT box = m_rcValueBox;
    box.Offset(m_ptValueOffset.x, m_ptValueOffset.y);
    if (m_bNeedleMode)
        box.Offset(0, m_bSemiCircle ? -40 : 40);
    p.save();
    QFont font = m_valueFont;
    // no taller than the dial
    if (font.pixelSize() > std::max(1, m_nDiameter))
        font.setPixelSize(std::max(1, m_nDiameter));
    p.setFont(font);
    p.setPen(Colour(m_crValue));
    CTGraphics::DrawText(p, vx::FormatFixed(value, std::clamp(m_nValuePrecision, 0, 30)), box,
                         DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    p.restore();
}

void CChartCustomGauge::DrawNeedle(QPainter& p, double needleAngle)
{
    p.save();
    const QPen pen(Colour(m_crNeedle), Fitted(m_nNeedleOutlineWidth, m_nDiameter));
    p.setPen(pen);
    if (!m_bNarrowNeedle) {
        if (m_bNeedleBody) {
            const std::array<POINT, 6> points = NeedlePolygon(needleAngle);
            QPolygon body;
            for (const POINT& pt : points)
                body << QPoint(pt.x, pt.y);
            p.setBrush(Colour(m_crNeedle));
            p.drawPolygon(body);
            // one half of the needle lit
            QPolygon lit;
            lit << body[0] << body[1] << body[2] << body[0];
            p.setBrush(Colour(m_crNeedleHighlight));
            p.drawPolygon(lit);
        }
    } else {
        p.drawLine(m_ptCapCentre.x, m_ptCapCentre.y, m_ptNeedleTip.x, m_ptNeedleTip.y);
    }
    p.restore();
}

void CChartCustomGauge::DrawCap(QPainter& p)
{
    p.save();
    p.setBrush(Colour(m_crCapFill));
    if (m_nCapBorderWidth > 1) {
        p.setPen(QPen(Colour(m_crCapBorder), Fitted(m_nCapBorderWidth, m_nDiameter)));
        p.drawEllipse(EllipseBox(m_rcCap, p.pen()));
    } else {
        p.setPen(Qt::NoPen);
        RECT cap = m_rcCap;
        cap.Offset(1, 1);
        p.drawEllipse(EllipseBox(cap, p.pen()));
        if (m_nCapBorderWidth == 1)
            SmoothEllipse(p, cap, m_crCapBorder);
    }
    p.restore();
}

// ---------------------------------------------------------------------------
// Binding labels

void CChartCustomGauge::SetBoundSensor(const CUDPSourceSensorItem* sensor)
{
    m_pBoundSensor = sensor;
    m_strBoundSensorLabel.clear();
    m_strBoundElementName.clear();
    if (sensor) {
        m_strBoundSensorLabel = sensor->m_nExternalId != 0
                                    ? QStringLiteral("[SENS ID: %1]").arg(sensor->m_nExternalId)
                                    : QStringLiteral("[SENS ID: %1]").arg(sensor->m_strExtName);
        if (const CUDPSourceSensorItemElement* e = sensor->Element(m_nElementIndex))
            m_strBoundElementName = e->m_strName;
    }
    Invalidate();
}

void CChartCustomGauge::DrawBindingLabels(QPainter& p, const RECT& R, int x)
{
    p.save();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(10);
    p.setFont(font);
    const auto mark = [&p](bool bound, int left, int top) {
        // bound: a green dot; not bound: a hollow red ring
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        if (bound) {
            p.setPen(QPen(QColor(0, 120, 0), 1));
            p.setBrush(QColor(40, 180, 40));
        } else {
            p.setPen(QPen(QColor(200, 30, 30), 2));
            p.setBrush(Qt::NoBrush);
        }
        p.drawEllipse(QRectF(left + 3, top + 3, 10, 10));
        p.restore();
    };
    const auto line = [&p](const RECT& r, const QString& text) {
        p.setPen(Qt::black);
        CTGraphics::DrawText(p, text, r, DT_RIGHT | DT_SINGLELINE | DT_NOCLIP);
    };
    // a round face leaves the corners free for the labels; a PNG face is drawn square
    // over them, so the labels stand above and below the gauge instead
    const bool square = m_nFaceFill == GAUGE_FACE_PICTURE && m_bImageValid && m_nImageKind == GAUGE_IMAGE_PNG
                        && m_pPngImage;
    const int out = square ? 12 : 0;
    if (m_bShowCompanionBinding) {
        mark(m_pCompanionInput != nullptr, R.left + x - 4, R.top - 5 - out);
        line(RECT{R.left + x - 30, R.top - 4 - out, R.left + x - 8, R.top + 10 - out},
             QStringLiteral("[BVX ID: %1]").arg(m_nCompanionInputId));
    }
    if (m_bShowSourceBinding) {
        mark(m_pBoundSensor != nullptr, R.left + x - 4, R.bottom - 8 + out);
        RECT T{R.left + x - 30, R.bottom - 10 + out, R.left + x - 8, R.bottom + 4 + out};
        if (m_nSourceId != 0) {
            line(T, QStringLiteral("[SRC ID: %1]").arg(m_nSourceId));
            T.Offset(0, 14);
        }
        if (m_pBoundSensor) {
            line(T, m_strBoundSensorLabel);
            T.Offset(0, 14);
            if (m_nElementIndex >= 0) {
                line(T, QStringLiteral("[Item: %1]").arg(m_strBoundElementName));
                T.Offset(0, 14);
            }
        } else {
            line(T, QStringLiteral("[SENS ID: --]"));
        }
    }
    p.restore();
}
