// Drawing of the dynamic map. What does not move (the world picture, the paths,
// their labels, the frame and title) is the chart's cached picture, made anew after
// every pan, zoom or edit; the objects running on the paths are drawn over it each
// frame, straight onto the plot.
//
// The world is drawn through a transform from world units to the plot, so the
// plot shows exactly the visible world rectangle stretched to its size. The scaled
// picture and the paths are kept in a scene larger than the plot: a pan step copies
// its part of the scene, a drag of a path draws that path alone over it, and only
// what meets the area drawn is drawn at all.

#include "charts/Chart.h"
#include "charts/ChartDrawKit.h"
#include "drawing/TGraphics.h"
#include "platform/Logging.h"
#include "platform/Numbers.h"
#include "visuals/ChartMap.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr COLORREF kSelection = vx::Rgb(255, 255, 0);
constexpr COLORREF kBisector = vx::Rgb(0, 0, 255);
constexpr COLORREF kObject = vx::Rgb(255, 0, 0);
constexpr COLORREF kNoPicture = vx::Rgb(248, 248, 255);
constexpr int kArrowSize = 24;
constexpr int kArrowCount = 72;

QColor C(COLORREF c)
{
    return vx::ToQColor(c);
}

// 72 round green buttons with a white arrow, icon k pointing k x 5 degrees
// counterclockwise from the right.
const QImage& ArrowIcon(int index)
{
    static const std::vector<QImage> icons = [] {
        std::vector<QImage> made;
        made.reserve(kArrowCount);
        for (int k = 0; k < kArrowCount; ++k) {
            QImage icon(kArrowSize, kArrowSize, QImage::Format_ARGB32_Premultiplied);
            icon.fill(Qt::transparent);
            QPainter p(&icon);
            p.setRenderHint(QPainter::Antialiasing);
            QRadialGradient shade(QPointF(9, 9), 14);
            shade.setColorAt(0.0, QColor(120, 220, 120));
            shade.setColorAt(1.0, QColor(20, 130, 40));
            p.setPen(QPen(QColor(10, 80, 20), 1));
            p.setBrush(shade);
            p.drawEllipse(QRectF(1.5, 1.5, 21, 21));
            p.translate(12, 12);
            p.rotate(-5.0 * k);   // screen y grows downwards: counterclockwise is negative
            QPainterPath arrow;
            arrow.moveTo(8, 0);
            arrow.lineTo(1, -6);
            arrow.lineTo(1, -2.5);
            arrow.lineTo(-7, -2.5);
            arrow.lineTo(-7, 2.5);
            arrow.lineTo(1, 2.5);
            arrow.lineTo(1, 6);
            arrow.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawPath(arrow);
            p.end();
            made.push_back(icon);
        }
        return made;
    }();
    return icons[size_t(std::clamp(index, 0, kArrowCount - 1))];
}

constexpr qint64 kSceneMargin = 2;   // the scene reaches this part of the plot beyond each side
constexpr double kTextReach = 400.0;   // world units a coordinate's text may reach from it

QLine Line(float x1, float y1, float x2, float y2)
{
    return QLine(QPoint(vx::TruncToInt32(x1), vx::TruncToInt32(y1)), QPoint(vx::TruncToInt32(x2), vx::TruncToInt32(y2)));
}

void Fill(QPainter& p, const QRect& r, COLORREF colour)
{
    p.fillRect(r, C(colour));
}

// The lines of segments, gathered by colour and drawn in a few calls: centre lines,
// then the outer and inner lines, then the bisectors over them.
struct SegmentLines
{
    // Segment d to e: the centre line, the outer and inner lines between the joint
    // points and d's bisector; nothing when all of it lies outside the clip.
    void Add(const CChartMapPath& path, const CChartMapCoord& d, const CChartMapCoord& e, const QRectF& clip)
    {
        const auto reach = [](QRectF& r, float x, float y) { r = r.united(QRectF(double(x), double(y), 1.0, 1.0)); };
        QRectF box(double(d.m_fX), double(d.m_fY), 1.0, 1.0);
        reach(box, e.m_fX, e.m_fY);
        if (d.m_bGeometryValid) {
            reach(box, d.m_outer[0], d.m_outer[1]);
            reach(box, d.m_inner[0], d.m_inner[1]);
            reach(box, e.m_outer[0], e.m_outer[1]);
            reach(box, e.m_inner[0], e.m_inner[1]);
        }
        if (!box.intersects(clip))
            return;
        if (path.m_bShowPathLine)
            centre.push_back(Line(std::trunc(d.m_fX), std::trunc(d.m_fY), std::trunc(e.m_fX), std::trunc(e.m_fY)));
        if (!d.m_bGeometryValid)
            return;
        if (path.m_bShowOuterLine)
            sides.push_back(Line(d.m_outer[0], d.m_outer[1], e.m_outer[0], e.m_outer[1]));
        if (path.m_bShowInnerLine)
            sides.push_back(Line(d.m_inner[0], d.m_inner[1], e.m_inner[0], e.m_inner[1]));
        if (path.m_bShowBisectors)
            bisectors.push_back(Line(d.m_outer[0], d.m_outer[1], d.m_inner[0], d.m_inner[1]));
    }
    void Draw(QPainter& p, COLORREF lineColour)
    {
        const auto draw = [&p](const std::vector<QLine>& lines, COLORREF colour) {
            if (lines.empty())
                return;
            p.setPen(QPen(C(colour), 1));
            p.drawLines(lines.data(), int(lines.size()));
        };
        draw(centre, lineColour);
        draw(sides, 0);
        draw(bisectors, kBisector);
        centre.clear();
        sides.clear();
        bisectors.clear();
    }

    std::vector<QLine> centre;
    std::vector<QLine> sides;
    std::vector<QLine> bisectors;
};

} // namespace

void CChartMap::LayoutIn(const RECT& /*bitmap*/)
{
    // the plot's size decides what part of the world is visible
    SetWorldFocusCoord(m_fFocusX, m_fFocusY);
}

int CChartMap::MarkerHalf(int markerSize) const
{
    return int(std::min(2.0f, float(markerSize / 2)) / m_fScaleWorld);
}

void CChartMap::DrawPath(QPainter& p, const CChartMapPath& path, const QRectF& clip) const
{
    const COLORREF lineColour = path.m_bSelected ? kSelection : path.m_crColour;
    p.setPen(Qt::NoPen);
    const QBrush plain(C(path.m_crColour));
    const QBrush selected(C(kSelection));
    const QRect reach = clip.toAlignedRect().adjusted(-1, -1, 1, 1);
    for (const CChartMapPathPoly* poly : path.m_polygons.Items<CChartMapPathPoly>()) {
        if (!poly->m_bValid || !poly->m_region.boundingRect().intersects(reach))
            continue;
        p.setBrush(poly->m_bSelected ? selected : plain);
        p.drawPolygon(poly->m_region, Qt::WindingFill);
    }
    // a line is a pen's width wide on the screen: reach that far beyond the clip
    const double pad = 2.0 / double(m_fScaleWorld);
    const QRectF lineClip = clip.adjusted(-pad, -pad, pad, pad);
    SegmentLines lines;
    const CChartMapCoord* d = nullptr;
    for (const CChartMapCoord* e : path.m_coords.Items<CChartMapCoord>()) {
        if (d)
            lines.Add(path, *d, *e, lineClip);
        d = e;
    }
    lines.Draw(p, lineColour);

    const QFont& font = chartkit::Font(CFontSet::FONT_12_BOLD);
    p.setFont(font);
    const CChartMapCoord* first = path.m_coords.FirstAs<CChartMapCoord>();
    if (path.m_bShowCoords) {
        // a marker and its texts lie right of and below the coordinate
        const QRectF textClip = clip.adjusted(-kTextReach, -kTextReach, pad, pad);
        for (const CChartMapCoord* e : path.m_coords.Items<CChartMapCoord>()) {
            if (!e->m_bShown || !textClip.contains(double(e->m_fX), double(e->m_fY)))
                continue;
            const int x = vx::TruncToInt32(e->m_fX);
            const int y = vx::TruncToInt32(e->m_fY);
            if (e->m_nMarkerSize > 1) {
                const int half = MarkerHalf(e->m_nMarkerSize);
                const QRect square(QPoint(x - half, y - half), QPoint(x + half - 1, y + half - 1));
                if (e->m_bSelected)
                    Fill(p, square.adjusted(-4, -4, 4, 4), kSelection);
                Fill(p, square, e->m_crColour);
                if (path.m_bSelected && e == first) {
                    p.setPen(QPen(Qt::black, 1));
                    p.setBrush(Qt::white);
                    p.drawEllipse(square.adjusted(-4, -4, 4, 4));
                    Fill(p, square, e->m_crColour);
                }
            }
            p.setPen(Qt::black);
            int ty = y;
            if (path.m_bShowCoordIds) {
                chartkit::TextAt(p, x + 6, ty, QString::number(e->id));
                ty += 12;
            }
            if (path.m_bShowCoordPositions) {
                chartkit::TextAt(p, x + 6, ty, vx::Format("(%d deg %0.0f, %0.0f)", e->m_nHeading, double(e->m_fX),
                                                          double(e->m_fY)));
                chartkit::TextAt(p, x + 6, ty + 12, vx::Format("(d = %0.0f pts)", e->m_dDistance));
            }
        }
    }
    const CChartMapCoord* last = path.m_coords.Last() ? static_cast<const CChartMapCoord*>(path.m_coords.Last()) : nullptr;
    if (path.m_bGeometryBuilt && first && last) {
        // the closing segment over the markers
        lines.Add(path, *last, *first, lineClip);
        lines.Draw(p, lineColour);
    }
}

bool CChartMap::IsMoving(const CChartMapPath* path) const
{
    return std::find(m_moving.begin(), m_moving.end(), path) != m_moving.end();
}

void CChartMap::DrawWorldContent(QPainter& p, const QRectF& clip, bool leaveOutMoving) const
{
    // a picture decoded shrunk to the picture budget still covers the world's full size
    const QRectF world(0, 0, m_worldSize.isValid() ? m_worldSize.width() : m_worldPicture.width(),
                       m_worldSize.isValid() ? m_worldSize.height() : m_worldPicture.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform, m_fScaleWorld < 1.0f || world.size() != m_worldPicture.size());
    if (m_bShowBackground && world.size() == m_worldPicture.size())
        p.drawImage(0, 0, m_worldPicture);
    else if (m_bShowBackground)
        p.drawImage(world, m_worldPicture);
    else
        Fill(p, world.toRect(), kNoPicture);
    for (const CChartMapPath* path : m_paths.Items<CChartMapPath>())
        if (!leaveOutMoving || !IsMoving(path))
            DrawPath(p, *path, clip);
}

void CChartMap::ApplyWorldTransform(QPainter& p) const
{
    const RECT plot = Plot();
    p.translate(plot.left, plot.top);
    p.scale(m_fScaleWorld, m_fScaleWorld);
    p.translate(-m_rcVisible.left, -m_rcVisible.top);
}

void CChartMap::DrawWorld(QPainter& p)
{
    const RECT plot = Plot();
    const QRect plotRect(plot.left, plot.top, plot.Width(), plot.Height());
    if (plotRect.isEmpty())
        return;
    const double s = double(m_fScaleWorld);
    // the scene: the visible world and a part of the plot's size beyond each side,
    // as far as the world reaches there
    const auto span = [s](qint64 low, qint64 high, qint64 plotSide, double world) {
        const auto margin = qint64(std::ceil(double(plotSide) / s / double(kSceneMargin)));
        return std::pair<qint64, qint64>(std::min<qint64>(low, std::max<qint64>(0, low - margin)),
                                         std::max<qint64>(high, std::min<qint64>(qint64(std::ceil(world)), high + margin)));
    };
    const RECT v = m_rcVisible;
    // where the plot's top-left corner lies in a scene from the world point
    const auto offset = [&](const QPoint& origin) {
        return QPoint(int(std::lround((double(v.left) - origin.x()) * s)), int(std::lround((double(v.top) - origin.y()) * s)));
    };
    const bool current = !m_scene.isNull() && m_fSceneScale == m_fScaleWorld && m_nSceneRevision == m_nRevision
                         && m_sceneLeftOut == m_moving
                         && QRect(QPoint(0, 0), m_scene.size()).contains(QRect(offset(m_sceneOrigin), plotRect.size()));
    if (!current) {
        const auto [left, right] = span(v.left, v.right, plotRect.width(), double(m_fWorldWidth));
        const auto [top, bottom] = span(v.top, v.bottom, plotRect.height(), double(m_fWorldHeight));
        const QPoint origin{int(left), int(top)};
        const QPoint at = offset(origin);
        // at least the plot from where it lies in the scene, whatever the rounding
        const QSize size(std::max(int(std::ceil(double(right - left) * s)) + 1, at.x() + plotRect.width()),
                         std::max(int(std::ceil(double(bottom - top) * s)) + 1, at.y() + plotRect.height()));
        m_scene = QImage(size, QImage::Format_RGB32);
        m_scene.fill(C(0xFFFFFF));
        QPainter scene(&m_scene);
        scene.scale(s, s);
        scene.translate(-origin.x(), -origin.y());
        DrawWorldContent(scene, QRectF(QPointF(origin), QSizeF(size) / s), true);
        scene.end();
        m_sceneOrigin = origin;
        m_fSceneScale = m_fScaleWorld;
        m_nSceneRevision = m_nRevision;
        m_sceneLeftOut = m_moving;
    }
    p.drawImage(plotRect.topLeft(), m_scene, QRect(offset(m_sceneOrigin), plotRect.size()));
    if (m_moving.empty())
        return;
    // the paths a drag moves, over the rest
    p.save();
    p.setClipRect(plotRect);
    ApplyWorldTransform(p);
    const QRectF visible(QPointF(v.left, v.top), QPointF(v.right, v.bottom));
    for (const CChartMapPath* path : m_paths.Items<CChartMapPath>())
        if (IsMoving(path))
            DrawPath(p, *path, visible);
    p.restore();
}

namespace {

// The information a path shows at its first coordinate, one line each.
std::array<QString, 6> PathLabelLines(const CChartMapPath& path)
{
    return {
        QStringLiteral("Path: %1 (ID: %2)").arg(path.m_strName).arg(path.id),
        QStringLiteral("PathPts: %1").arg(path.RingCount()),
        vx::Format("Path Dist: %0.0f pts", path.m_dTotalDistance),
        path.m_fLength < 0.01f ? QStringLiteral("Set Path Length (ft)")
                               : vx::Format("PathLength: %0.4f ft", double(path.m_fLength)),
        vx::Format("PtsPerFt: %0.3f ft", double(path.m_fPositionsPerFoot)),
        vx::Format("Velocity: %0.3f ft/sec", double(path.m_fVelocity)),
    };
}

// Calls fn(x, y, line) for each line of each path's information, at its chart place.
template <typename Fn> void ForEachPathLabel(const CNodeList& paths, Fn&& fn)
{
    for (const CChartMapPath* path : paths.Items<CChartMapPath>()) {
        const CChartMapCoord* first = path->m_coords.FirstAs<CChartMapCoord>();
        if (!first)
            continue;
        const std::array<QString, 6> lines = PathLabelLines(*path);
        for (int i = 0; i < 6; ++i)
            fn(first->m_nCanvasX, first->m_nCanvasY + 8 + 14 * i, lines[size_t(i)]);
    }
}

} // namespace

void CChartMap::DrawPathLabels(QPainter& p) const
{
    p.setFont(chartkit::Font(CFontSet::FONT_12_BOLD));
    p.setPen(Qt::black);
    ForEachPathLabel(m_paths, [&](int x, int y, const QString& line) { chartkit::TextAt(p, x, y, line); });
}

void CChartMap::DrawDiagnostics(QPainter& p) const
{
    const RECT plot = Plot();
    const QPoint world = ScreenToWorld(m_cursor);
    const QString lines[] = {
        vx::Format("Plot Dims: %d x %d pixels", plot.Width(), plot.Height()),
        vx::Format("Image Dims: %0.0f x %0.0f pixels", double(m_fWorldWidth), double(m_fWorldHeight)),
        vx::Format("m_fScaleWorld: %0.3f", double(m_fScaleWorld)),
        vx::Format("m_fPixelsToUnits: %0.3f", double(m_fPixelsToUnits)),
        vx::Format("Image Focus: %0.0f, %0.0f", double(m_fFocusX), double(m_fFocusY)),
        vx::Format("Image View Offset: %d, %d", m_rcVisible.left, m_rcVisible.top),
        vx::Format("Image View Dims: %0.0f x %0.0f pixels", double(plot.Width() / m_fScaleWorld),
                   double(plot.Height() / m_fScaleWorld)),
        vx::Format("Image Rect: l: %d, t:%d, r: %d, b: %d", m_rcVisible.left, m_rcVisible.top, m_rcVisible.right,
                   m_rcVisible.bottom),
        vx::Format("Cursor Pos: %d, %d", m_cursor.x(), m_cursor.y()),
        vx::Format("Cursor Pos (world): %d, %d", world.x(), world.y()),
        vx::Format("Paths: %d", m_paths.GetCount()),
    };
    p.setFont(chartkit::Font(CFontSet::FONT_14));
    p.setPen(Qt::black);
    int y = plot.top + 10;
    for (const QString& line : lines) {
        chartkit::TextAt(p, plot.left + 10, y, line);
        y += 12;
    }
}

void CChartMap::DrawFreeCoords(QPainter& p) const
{
    const RECT plot = Plot();
    p.setFont(chartkit::Font(CFontSet::FONT_12));
    for (const CChartMapCoord* c : m_freeCoords.Items<CChartMapCoord>()) {
        if (!c->m_bShown || !plot.PtInRect(c->m_nCanvasX, c->m_nCanvasY))
            continue;
        if (c->m_nMarkerSize < 2) {
            Fill(p, QRect(c->m_nCanvasX, c->m_nCanvasY, 1, 1), c->m_crColour);
        } else {
            const RECT& m = c->m_rcMarker;
            if (c->m_bSelected)
                Fill(p, QRect(m.left - 4, m.top - 4, m.Width() + 8, m.Height() + 8), kSelection);
            Fill(p, QRect(m.left, m.top, m.Width(), m.Height()), c->m_crColour);
        }
        p.setPen(Qt::black);
        chartkit::TextAt(p, c->m_nCanvasX, c->m_nCanvasY + 12, c->m_strName);
    }
    for (const CChartMapLine* line : m_lines.Items<CChartMapLine>()) {
        if (!line->m_bShown || !line->m_pA || !line->m_pB)
            continue;
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(C(line->m_crColour), 1));
        p.drawLine(QLine(line->m_pA->m_nCanvasX, line->m_pA->m_nCanvasY, line->m_pB->m_nCanvasX, line->m_pB->m_nCanvasY));
        p.setRenderHint(QPainter::Antialiasing, false);
    }
}

void CChartMap::DrawStatic(QPainter& p)
{
    if (!m_pChart)
        return;
    m_bNeedsRender = false;
    const CChart& chart = *m_pChart;
    const RECT plot = Plot();
    const int w = chart.m_rcBitmap.Width();
    const int h = chart.m_rcBitmap.Height();
    p.save();
    Fill(p, QRect(0, 0, w, h), chart.m_crBackground);
    Fill(p, QRect(plot.left, plot.top, plot.Width(), plot.Height()), 0xFFFFFF);
    if (IsLoadingWorld()) {
        p.setPen(Qt::black);
        p.setFont(chartkit::Font(CFontSet::FONT_12_BOLD));
        p.drawText(QRect(plot.left, plot.top, plot.Width(), plot.Height()), Qt::AlignCenter | Qt::TextSingleLine,
                   QStringLiteral("Loading picture..."));
    }
    // nothing of the world and its paths shows until a picture is loaded
    else if (!m_worldPicture.isNull()) {
        DrawWorld(p);
        p.save();
        p.setClipRect(QRect(plot.left, plot.top, plot.Width(), plot.Height()));
        DrawPathLabels(p);
        p.restore();
    }
    // the diagnostic block is for developers
    if (lcVisuals().isDebugEnabled())
        DrawDiagnostics(p);
    if (chart.m_bShowTitle) {
        p.setFont(chart.m_titleFont);
        p.setPen(C(chart.m_crTitle));
        p.drawText(QRect(chart.m_rcTitle.left, chart.m_rcTitle.top, chart.m_rcTitle.Width(), chart.m_rcTitle.Height()),
                   Qt::AlignCenter | Qt::TextSingleLine, chart.m_strTitle);
    }
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(plot.left, plot.top, plot.Width() - 1, plot.Height() - 1));
    p.drawRect(QRect(0, 0, w - 1, h - 1));
    DrawFreeCoords(p);
    p.restore();
}

void CChartMap::DrawDynamic(QPainter& p)
{
    if (!m_pChart || m_worldPicture.isNull())
        return;
    const RECT plot = Plot();
    p.save();
    p.setClipRect(QRect(plot.left, plot.top, plot.Width(), plot.Height()), Qt::IntersectClip);
    ApplyWorldTransform(p);
    p.setFont(chartkit::Font(CFontSet::FONT_12_BOLD));
    const QRectF visible(m_rcVisible.left - 200, m_rcVisible.top - 40, m_rcVisible.Width() + 240,
                         m_rcVisible.Height() + 80);
    // objects close together would pile their labels into one dark band: a label that
    // would touch one already drawn is left out (the object and its arrow still show)
    const QFontMetrics metrics(p.font());
    std::vector<QRect> labels;
    // the paths' information lies over the objects (it is drawn after them on the
    // still picture): an object's label there is left out too
    const QTransform toWorld = p.worldTransform().inverted();
    const QFontMetrics plain(chartkit::Font(CFontSet::FONT_12_BOLD));
    ForEachPathLabel(m_paths, [&](int x, int y, const QString& line) {
        labels.push_back(toWorld.mapRect(QRect(x, y, plain.horizontalAdvance(line), plain.height())));
    });
    for (const CChartMapPath* path : m_paths.Items<CChartMapPath>()) {
        const qint32 n = path->RingCount();
        if (n <= 0)
            continue;
        for (const CChartMapPathObject* object : path->m_objects.Items<CChartMapPathObject>()) {
            const qint32 at = object->m_nPosition;
            if (at < 0 || at >= n)
                continue;
            const int x = path->m_ringX[size_t(at)];
            const int y = path->m_ringY[size_t(at)];
            // what lies outside the plot costs nothing
            if (!visible.contains(x, y))
                continue;
            const int heading = path->m_ringHeadings[size_t(at)];
            Fill(p, QRect(x - 6, y - 6, 12, 12), kObject);
            p.setPen(Qt::black);
            const QString label = vx::Format("%d (%d deg)", at, heading);
            const QRect box(x + 14, y, metrics.horizontalAdvance(label), metrics.height());
            if (std::none_of(labels.begin(), labels.end(), [&](const QRect& r) { return r.intersects(box); })) {
                labels.push_back(box);
                chartkit::TextAt(p, x + 14, y, label);
            }
            p.drawImage(x - 12, y - 12, ArrowIcon(ArrowIndex(heading)));
        }
    }
    p.restore();
}
