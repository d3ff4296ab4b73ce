// A map path's geometry (corridor, segment polygons, ring of positions, headings),
// the motion of its objects and the operations of the path menu.

#include "drawing/TGraphics.h"
#include "platform/Clock.h"
#include "platform/Logging.h"
#include "platform/Numbers.h"
#include "visuals/ChartMap.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRadiansToDegrees = 57.29578;
constexpr float kDegreesToRadians = 0.0174532925f;

// A snapshot in list order gives neighbours by index, so i - 1 and i bound a segment, and it stays
// valid while a caller adds to or empties the list itself. The pointers still belong to the path.
std::vector<CChartMapCoord*> CoordsOf(const CChartMapPath& path)
{
    std::vector<CChartMapCoord*> coords;
    coords.reserve(size_t(path.m_coords.GetCount()));
    for (CChartMapCoord* c : path.m_coords.Items<CChartMapCoord>())
        coords.push_back(c);
    return coords;
}

// Relinks the nodes without deleting them. The order must hold each coordinate that is to stay on
// the path, since one left out is no longer reachable through the list.
void Refill(CNodeList& list, const std::vector<CChartMapCoord*>& order)
{
    list.RemoveAll();
    for (CChartMapCoord* c : order)
        list.AddTail(c);
}

// The positions strictly between two ends, one a pixel, in order from the first. The
// shared walker caps one call; longer segments are split at their integer midpoint,
// which is then a position of its own.
void RasterizeInto(std::vector<POINT>& out, int x1, int y1, int x2, int y2)
{
    // The differences are taken in 64 bits, because two int ends far apart can differ by more than
    // an int holds.
    const qint64 span = std::max(std::abs(qint64(x2) - x1), std::abs(qint64(y2) - y1));
    if (span - 1 <= CTGraphics::kMaxSegmentPositions) {
        // The first call has no output buffer and only yields the count. The second writes from
        // index at on, so both must get the same ends for the resize to fit.
        const int n = CTGraphics::RasterizeSegment(0, nullptr, nullptr, 0, x1, y1, x2, y2);
        const size_t at = out.size();
        out.resize(at + size_t(n));
        CTGraphics::RasterizeSegment(0, nullptr, out.data(), int(at), x1, y1, x2, y2);
        return;
    }
    // The split loses and repeats nothing: if 0 to 10 were split at 5, the halves would give 4
    // positions each, and with the midpoint that makes the 9 strictly between the ends.
    const int mx = int((qint64(x1) + x2) / 2);
    const int my = int((qint64(y1) + y2) / 2);
    RasterizeInto(out, x1, y1, mx, my);
    out.push_back(POINT{mx, my});
    RasterizeInto(out, mx, my, x2, y2);
}

// Every stride-th position strictly between two ends, rounded onto the segment.
void SampleInto(std::vector<POINT>& out, int x1, int y1, int x2, int y2, qint64 stride)
{
    const qint64 dx = qint64(x2) - x1;
    const qint64 dy = qint64(y2) - y1;
    const qint64 span = std::max(std::abs(dx), std::abs(dy));
    // Starting at stride and stopping before span leaves out both ends: a span of 10 with stride 4
    // gives offsets 4 and 8. A segment no longer than the stride gives nothing, and a span of 0
    // never reaches the division.
    for (qint64 t = stride; t < span; t += stride) {
        const double f = double(t) / double(span);
        out.push_back(POINT{x1 + int(std::lround(double(dx) * f)), y1 + int(std::lround(double(dy) * f))});
    }
}

// Positions strictly between the ends of a segment, one a pixel.
qint64 PixelsBetween(const POINT& a, const POINT& b)
{
    const qint64 span = std::max(std::abs(qint64(b.x) - a.x), std::abs(qint64(b.y) - a.y));
    // Ends on one pixel have a span of 0, which would count as -1 without the lower bound. From
    // (0,0) to (10,4) the result is 9, as the longer axis decides.
    return std::max<qint64>(span - 1, 0);
}

void SetPoint(float (&point)[2], float x, float y)
{
    point[0] = x;
    point[1] = y;
}

} // namespace

CChartMapPath::~CChartMapPath()
{
    FreeRing();
    // The selection lists only refer to nodes that m_coords and m_polygons own, so they are
    // emptied, not deleted, and this happens before the nodes go.
    m_selectedCoords.RemoveAll();
    m_selectedPolygons.RemoveAll();
    m_objects.DeleteAll();
    m_coords.DeleteAll();
    m_polygons.DeleteAll();
}

CChartMapCoord* CChartMapPath::AddCoord(qint32 id, float x, float y, const QString& name, COLORREF colour,
                                        qint32 markerSize)
{
    auto* c = new CChartMapCoord;
    c->id = m_coords.IdOrDrawn(id, 32000);
    c->m_strName = name;
    c->m_crColour = colour;
    c->m_nMarkerSize = markerSize;
    c->m_fX = x;
    c->m_fY = y;
    if (markerSize > 1) {
        // Integer halving makes odd sizes lose a pixel: size 5 at x 10 gives half 2 and a marker
        // from 8 to 12. Sizes of 1 or less leave the rectangle at its default.
        const int half = markerSize / 2;
        c->m_rcMarker = RECT{vx::TruncToInt32(x - half), vx::TruncToInt32(y - half), vx::TruncToInt32(x + half),
                             vx::TruncToInt32(y + half)};
    }
    m_coords.AddTail(c);
    m_bRingStale = true;
    return c;
}

void CChartMapPath::SelectCoord(CChartMapCoord* coord, bool select, bool exclusive)
{
    // Clearing comes before the null check, so an exclusive call with a null coordinate simply
    // empties the selection.
    if (exclusive)
        ClearSelectedCoords();
    if (!coord)
        return;
    // The flag on the node and its place in the selection list state the same fact and must change
    // together.
    coord->m_bSelected = select;
    if (select)
        m_selectedCoords.AddTailOnce(coord);
    else
        m_selectedCoords.Remove(coord);
}

void CChartMapPath::SelectPolygon(CChartMapPathPoly* poly, bool select, bool exclusive)
{
    // Works as SelectCoord does: a null polygon with exclusive set drops the whole selection.
    if (exclusive)
        ClearSelectedPolygons();
    if (!poly)
        return;
    poly->m_bSelected = select;
    if (select)
        m_selectedPolygons.AddTailOnce(poly);
    else
        m_selectedPolygons.Remove(poly);
}

void CChartMapPath::ClearSelectedCoords()
{
    // The flags are reset while the list still leads to the nodes; once it is empty, nothing here
    // would find them.
    for (CChartMapCoord* c : m_selectedCoords.Items<CChartMapCoord>())
        c->m_bSelected = false;
    m_selectedCoords.RemoveAll();
}

void CChartMapPath::ClearSelectedPolygons()
{
    for (CChartMapPathPoly* poly : m_selectedPolygons.Items<CChartMapPathPoly>())
        poly->m_bSelected = false;
    m_selectedPolygons.RemoveAll();
}

// ---------------------------------------------------------------------------
// Corridor and polygons

void CChartMapPath::UpdateGeometry()
{
    m_bGeometryBuilt = true;
    m_bRingStale = true;
    // All sides are computed before the first polygon is made. A coordinate's joint points need
    // the segment coming in and the one going out, and the first coordinate gets its incoming side
    // only from the closing segment.
    const std::vector<CChartMapCoord*> coords = CoordsOf(*this);
    const float w = float(m_nWidth);
    const size_t n = coords.size();
    for (size_t i = 1; i < n; ++i)
        ComputeSegmentSides(*coords[i - 1], *coords[i], w);
    if (n > 0)
        ComputeSegmentSides(*coords[n - 1], *coords[0], w);

    // the selection refers to the polygons about to go
    ClearSelectedPolygons();
    m_polygons.DeleteAll();
    // Numbers restart at 1 on each rebuild, so a polygon's id follows its segment's place. With
    // four coordinates, polygons 1 to 3 join neighbours and polygon 4 runs from the last back to
    // the first.
    qint32 number = 0;
    for (size_t i = 1; i < n; ++i)
        AddSegmentPolygon(++number, *coords[i - 1], *coords[i]);
    if (n > 0)
        AddSegmentPolygon(++number, *coords[n - 1], *coords[0]);
}

// Sets the corridor's sides for the segment from p to c by stepping w along the normal at both
// ends, which makes the corridor 2w wide. For (0,0) to (10,0) with w 3, the left side runs from
// (0,-3) to (10,-3) and the right side from (0,3) to (10,3). The same coordinate may be passed
// twice, which happens when the path has only one.
void CChartMapPath::ComputeSegmentSides(CChartMapCoord& p, CChartMapCoord& c, float w)
{
    const int px = vx::TruncToInt32(p.m_fX);
    const int py = vx::TruncToInt32(p.m_fY);
    const int cx = vx::TruncToInt32(c.m_fX);
    const int cy = vx::TruncToInt32(c.m_fY);
    const double ex = double(cx) - px;
    const double ey = double(cy) - py;
    const auto len = float(std::sqrt(ex * ex + ey * ey));
    if (len > 0.0f) {
        const float ux = float(ex) / len;
        const float uy = float(ey) / len;
        const auto cut = [](float v) { return std::trunc(v); };
        SetPoint(c.m_inLeft, cut(float(cx) + w * uy), cut(float(cy) - w * ux));
        SetPoint(c.m_inRight, cut(float(cx) - w * uy), cut(float(cy) + w * ux));
        SetPoint(p.m_outRight, cut(float(px) - w * uy), cut(float(py) + w * ux));
        SetPoint(p.m_outLeft, cut(float(px) + w * uy), cut(float(py) - w * ux));
    } else if (!c.m_bGeometryValid) {
        // two ends on one spot have no direction: the sides sit on the spot until the
        // segment has a length, and the points it had before are kept after that
        SetPoint(c.m_inLeft, float(cx), float(cy));
        SetPoint(c.m_inRight, float(cx), float(cy));
        SetPoint(p.m_outRight, float(px), float(py));
        SetPoint(p.m_outLeft, float(px), float(py));
    }
    c.m_bGeometryValid = true;
    // Both ends are refreshed although one of them may still hold points of a neighbouring segment
    // from before. Once the closing segment is done, each coordinate has been refreshed after both
    // of its segments.
    p.UpdateJointPoints(w);
    c.UpdateJointPoints(w);
}

// Joins the two segments that meet at this coordinate. The outer point starts as the mean of the
// left side points and the inner one as the mean of the right side points; on a slanted joint both
// are then moved to distance w from the coordinate, along the line through the means.
void CChartMapCoord::UpdateJointPoints(float w)
{
    SetPoint(m_outer, (m_inLeft[0] + m_outLeft[0]) * 0.5f, (m_inLeft[1] + m_outLeft[1]) * 0.5f);
    SetPoint(m_inner, (m_inRight[0] + m_outRight[0]) * 0.5f, (m_inRight[1] + m_outRight[1]) * 0.5f);
    const float dx = m_inner[0] - m_outer[0];
    const float dy = m_inner[1] - m_outer[1];
    // A joint line parallel to an axis keeps the means. This also keeps a dx near zero out of the
    // division for the slope.
    if (std::abs(dx) <= 0.001f || std::abs(dy) <= 0.001f)
        return;
    const float s = dy / dx;
    // The step (r, s * r) has length w. With s 0.75 and w 10, r is 10 / 1.25 = 8 and s * r is 6,
    // which is 10 along the slant.
    const auto r = float(double(w) / std::sqrt(double(s) * s + 1.0));
    const float ax = m_fX + r, ay = m_fY + s * r;
    const float bx = m_fX - r, by = m_fY - s * r;
    // The slope alone loses the direction, so the sign of dx decides which end is the inner one. A
    // negative dx means inner lies at the smaller x and gets the point reached by subtracting r.
    if (dx < 0.0f) {
        SetPoint(m_outer, ax, ay);
        SetPoint(m_inner, bx, by);
    } else {
        SetPoint(m_outer, bx, by);
        SetPoint(m_inner, ax, ay);
    }
}

// Copies the joint points as they are now, cut to whole pixels, but keeps pointers to both
// coordinates. Moving a coordinate later does not change the vertices; UpdateGeometry has to build
// the polygon anew.
void CChartMapPath::AddSegmentPolygon(qint32 number, CChartMapCoord& a, CChartMapCoord& b)
{
    auto* poly = new CChartMapPathPoly;
    poly->id = number;
    poly->m_pStart = &a;
    poly->m_pEnd = &b;
    const auto at = [](const float (&point)[2]) {
        return POINT{vx::TruncToInt32(point[0]), vx::TruncToInt32(point[1])};
    };
    // The fifth vertex repeats the first, so the outline is closed for code that draws it as a
    // line.
    const POINT vertices[5] = {at(a.m_outer), at(a.m_inner), at(b.m_inner), at(b.m_outer), at(a.m_outer)};
    for (int i = 0; i < 5; ++i) {
        poly->m_vertices[i] = vertices[i];
        poly->m_region << QPoint(vertices[i].x, vertices[i].y);
    }
    poly->m_bValid = true;
    m_polygons.AddTail(poly);
}

// ---------------------------------------------------------------------------
// Ring, headings, distances

void CChartMapPath::FreeRing()
{
    m_ringX.clear();
    m_ringY.clear();
    m_ringHeadings.clear();
    // Clearing alone keeps the capacity; shrinking asks for the memory of a long ring to be given
    // back.
    m_ringX.shrink_to_fit();
    m_ringY.shrink_to_fit();
    m_ringHeadings.shrink_to_fit();
}

// Gives each coordinate the direction of its outgoing segment in whole degrees from 0 to 359. It
// reads m_pNext, so RebuildRing links the coordinates first.
void CChartMapPath::UpdateHeadings()
{
    for (CChartMapCoord* c : m_coords.Items<CChartMapCoord>()) {
        // A coordinate without a successor is compared with itself and gets heading 0.
        const CChartMapCoord* next = c->m_pNext ? c->m_pNext : c;
        const double dx = double(vx::TruncToInt32(next->m_fX)) - vx::TruncToInt32(c->m_fX);
        const double dy = double(vx::TruncToInt32(next->m_fY)) - vx::TruncToInt32(c->m_fY);
        // y is negated because it grows downwards: a segment from (0,0) to (0,-10) has heading 90.
        // Results below zero are turned once round, so -45 becomes 315.
        auto heading = qint32(std::lround(std::atan2(-dy, dx) * kRadiansToDegrees));
        if (heading < 0)
            heading += 360;
        c->m_nHeading = heading % 360;
    }
}

// Rebuilds all that follows from the coordinates, in an order that matters: links, headings from
// the links, distances, ring positions with the headings, and last the object speeds, which depend
// on the number of positions.
void CChartMapPath::RebuildRing()
{
    FreeRing();
    m_bRingStale = false;
    const std::vector<CChartMapCoord*> coords = CoordsOf(*this);
    const size_t n = coords.size();
    // The modulo links the last coordinate to the first, and a single coordinate to itself.
    for (size_t i = 0; i < n; ++i)
        coords[i]->m_pNext = coords[(i + 1) % n];
    UpdateHeadings();

    // Each coordinate gets its distance from the first along the path, measured on the uncut
    // positions. The closing segment counts only in the total: a square with sides of 10 has
    // distances 0, 10, 20 and 30 and a total of 40.
    float sum = 0.0f;
    for (size_t i = 1; i < n; ++i) {
        const double dx = double(coords[i]->m_fX) - coords[i - 1]->m_fX;
        const double dy = double(coords[i]->m_fY) - coords[i - 1]->m_fY;
        sum += float(std::sqrt(dx * dx + dy * dy));
        coords[i]->m_dDistance = sum;
    }
    if (n > 0)
        coords[0]->m_dDistance = 0.0;
    m_dTotalDistance = sum;
    if (n > 1) {
        const double dx = double(coords[0]->m_fX) - coords[n - 1]->m_fX;
        const double dy = double(coords[0]->m_fY) - coords[n - 1]->m_fY;
        m_dTotalDistance = double(sum) + std::sqrt(dx * dx + dy * dy);
    }

    // the ring follows the path's length: one position a pixel, or every stride-th
    // pixel when that would pass the cap, so that a path dragged (or read) far out
    // costs the same as one across the picture
    std::vector<POINT> ends(n);
    for (size_t i = 0; i < n; ++i)
        ends[i] = POINT{vx::TruncToInt32(coords[i]->m_fX), vx::TruncToInt32(coords[i]->m_fY)};
    qint64 pixels = 0;
    for (size_t i = 0; i < n; ++i)
        pixels += PixelsBetween(ends[i], ends[(i + 1) % n]);
    // Rounding the division up keeps the ring within the cap. If the cap were 1000, 2500 pixels
    // would give stride 3, as 3499 / 1000 cuts to 3.
    const qint64 stride = pixels > kMaxRingPositions ? (pixels + kMaxRingPositions - 1) / kMaxRingPositions : 1;
    if (stride > 1)
        vx::Trace(lcVisuals,
                  QStringLiteral("Path %1: ring takes one position in %2 of %3").arg(id).arg(stride).arg(pixels));

    std::vector<POINT> positions;
    positions.reserve(size_t(std::min(pixels, kMaxRingPositions)));
    m_ringHeadings.reserve(positions.capacity());
    for (size_t i = 0; i < n; ++i) {
        const POINT& a = ends[i];
        const POINT& b = ends[(i + 1) % n];
        // Both helpers leave out the segment's ends, so the coordinates' own pixels are not in the
        // ring, and a segment between adjacent pixels adds nothing.
        const size_t before = positions.size();
        if (stride == 1)
            RasterizeInto(positions, a.x, a.y, b.x, b.y);
        else
            SampleInto(positions, a.x, a.y, b.x, b.y, stride);
        // One heading for each position this segment added keeps the headings parallel to m_ringX
        // and m_ringY, so one index serves all three.
        m_ringHeadings.insert(m_ringHeadings.end(), positions.size() - before, qint16(coords[i]->m_nHeading));
    }
    m_ringX.reserve(positions.size());
    m_ringY.reserve(positions.size());
    for (const POINT& p : positions) {
        m_ringX.push_back(p.x);
        m_ringY.push_back(p.y);
    }
    UpdatePositionsPerFoot();
}

float CChartMapPath::UpdatePositionsPerFoot()
{
    // With an empty ring the last rate and the objects' speeds stay as they are.
    if (m_ringX.empty())
        return m_fPositionsPerFoot;
    // A length near zero gives rate 0, which stops the objects, instead of a division by almost
    // nothing. With 600 positions on a length of 200 the rate is 3, and a velocity of 2 makes the
    // speed 6 positions per 1000 ticks.
    m_fPositionsPerFoot = m_fLength > 0.01f ? float(RingCount()) / m_fLength : 0.0f;
    for (CChartMapPathObject* object : m_objects.Items<CChartMapPathObject>())
        object->SetSpeed(m_fPositionsPerFoot * m_fVelocity);
    return m_fPositionsPerFoot;
}

// ---------------------------------------------------------------------------
// Motion

qint32 CChartMapPathObject::Advance(double t, qint32 n)
{
    // An object without an owner stays where it is, but its position is still returned.
    if (!m_pOwner)
        return m_nPosition;
    qint32 next = m_nPosition;
    if (std::abs(m_fSpeed) > 0.001f) {
        // the times are ticks: their difference is right across the tick's wrap
        const float moved = float(vx::TicksBetween(m_dLastMove, t)) / 1000.0f * m_fSpeed + float(m_nPosition);
        // The clamp comes before the cut to an integer, so a very long pause cannot leave the int
        // range; a step that is not finite falls back to 0.
        next = std::isfinite(moved) ? vx::TruncToInt32(std::clamp(moved, -2.0e9f, 2.0e9f)) : 0;
    }
    bool lap = false;
    // The overshoot is dropped: at position 95 with speed 10, 700 ticks reach 102, and on a ring
    // of 100 the object restarts at 0, not 2. An empty ring also ends here, at 0 and without a
    // lap.
    if (next > n - 1) {
        next = 0;   // a new lap starts at the first position
        lap = n > 0;
    } else if (next < 0) {
        next = std::max(0, n - 1);   // running backwards (a negative velocity) wraps the other way
        lap = n > 0;
    }
    // slow objects gather time until they move a whole position; a new lap starts its
    // own time, also when it starts where the object stands (after a pause longer than
    // a lap the object would otherwise stay at the first position for good)
    if (next == m_nPosition && !lap)
        return m_nPosition;
    m_nPosition = next;
    m_dLastMove = t;
    return m_nPosition;
}

// Only the first object moves by time. The others are set at fixed gaps from it, so they cannot
// drift apart.
void CChartMapPath::AdvanceObjects(double t)
{
    const qint32 n = RingCount();
    // The gap is ten times the positions per foot. At 3 per foot it is 30; with the first object
    // at 80 on a ring of 100, the next two stand at 110 and 140, which wrap to 10 and 40.
    const auto spacing = qint64(m_fPositionsPerFoot * 10.0);
    CChartMapPathObject* first = m_objects.FirstAs<CChartMapPathObject>();
    if (!first)
        return;
    const qint32 p0 = first->Advance(t, n);
    qint64 k = 0;
    for (CChartMapPathObject* object : m_objects.Items<CChartMapPathObject>()) {
        if (object == first)
            continue;
        // Counted before the owner check, so an object without an owner still takes up its slot
        // and the ones after it keep their places.
        ++k;
        if (!object->m_pOwner)
            continue;
        qint64 position = p0 + k * spacing;
        if (n > 0 && position > n - 1)
            position %= n;
        // An empty ring skips the modulo, so the 64-bit position is capped before it is narrowed.
        object->m_nPosition = qint32(std::min<qint64>(position, std::numeric_limits<qint32>::max()));
    }
}

void CChartMapPath::LoadObjects(int count, qint32 firstId, double t)
{
    for (int i = 0; i < count; ++i) {
        auto* object = new CChartMapPathObject;
        object->id = firstId + i;
        object->m_pOwner = this;
        // A provisional place, not checked against the ring's length; AdvanceObjects sets the
        // position of all but the list's first object anew.
        object->m_nPosition = i * 20;
        object->m_dLastMove = t;
        m_objects.AddTail(object);
    }
    // Gives the new objects their speed. While the ring is empty this does nothing, and they get
    // it when RebuildRing has found positions.
    UpdatePositionsPerFoot();
}

// ---------------------------------------------------------------------------
// Path menu operations

void CChartMapPath::Offset(float dx, float dy)
{
    for (CChartMapCoord* c : m_coords.Items<CChartMapCoord>()) {
        c->m_fX += dx;
        c->m_fY += dy;
    }
    m_bRingStale = true;
}

namespace {

struct Bounds
{
    // The limits start inside out, so the first coordinate replaces all four. An empty path keeps
    // them that way, which does no harm to Scale and Rotate, as they then have nothing to move.
    float minX = 1e10f, minY = 1e10f, maxX = -1e10f, maxY = -1e10f;
};

Bounds BoundsOf(const CChartMapPath& path)
{
    Bounds b;
    for (const CChartMapCoord* c : path.m_coords.Items<CChartMapCoord>()) {
        b.minX = std::min(b.minX, c->m_fX);
        b.maxX = std::max(b.maxX, c->m_fX);
        b.minY = std::min(b.minY, c->m_fY);
        b.maxY = std::max(b.maxY, c->m_fY);
    }
    return b;
}

} // namespace

void CChartMapPath::Scale(float k)
{
    const Bounds b = BoundsOf(*this);
    // The fixed point is the centre of the bounding box, not the mean of the coordinates. Ends at
    // x 10 and 30 scaled by 2 go to 0 and 40 around 20.
    const float cx = (b.maxX - b.minX) * 0.5f + b.minX;
    const float cy = (b.maxY - b.minY) * 0.5f + b.minY;
    for (CChartMapCoord* c : m_coords.Items<CChartMapCoord>()) {
        c->m_fX = (c->m_fX - cx) * k + cx;
        c->m_fY = (c->m_fY - cy) * k + cy;
    }
    m_bRingStale = true;
}

void CChartMapPath::Rotate(int degrees)
{
    // The bounds are taken once, before a coordinate moves. As the box changes with the turn, two
    // turns of an uneven path can end in a different place from one turn by their sum.
    const Bounds b = BoundsOf(*this);
    const float cx = (b.minX + b.maxX) * 0.5f;
    const float cy = (b.minY + b.maxY) * 0.5f;
    const float a = float(degrees) * kDegreesToRadians;
    const double s = std::sin(double(a));
    const double c = std::cos(double(a));
    for (CChartMapCoord* e : m_coords.Items<CChartMapCoord>()) {
        const double x = double(e->m_fX) - cx;
        const double y = double(e->m_fY) - cy;
        // With y growing downwards, positive degrees turn clockwise on the screen: at 90 degrees a
        // point 10 right of the centre moves to 10 below it.
        e->m_fX = float(x * c - y * s + cx);
        e->m_fY = float(x * s + y * c + cy);
    }
    m_bRingStale = true;
}

// The new coordinate is not in the list yet. The caller has to add it, which also makes the path
// its owner.
CChartMapCoord* CChartMapPath::MakeMidpoint(qint32 id, const CChartMapCoord& a, const CChartMapCoord& b) const
{
    auto* c = new CChartMapCoord;
    c->id = m_coords.IdOrDrawn(id, 32000);
    c->m_nMarkerSize = 4;
    c->m_fX = (a.m_fX + b.m_fX) * 0.5f;
    c->m_fY = (a.m_fY + b.m_fY) * 0.5f;
    c->m_rcMarker = RECT{vx::TruncToInt32(c->m_fX - 2), vx::TruncToInt32(c->m_fY - 2), vx::TruncToInt32(c->m_fX + 2),
                         vx::TruncToInt32(c->m_fY + 2)};
    return c;
}

void CChartMapPath::InsertMidpoint(CChartMapCoord* a, CChartMapCoord* b)
{
    if (!a || !b)
        return;
    std::vector<CChartMapCoord*> order = CoordsOf(*this);
    // The node itself is looked up first, then its id, so a may also be another object that
    // carries the id of a listed coordinate.
    auto at = std::find(order.begin(), order.end(), a);
    if (at == order.end())
        at = std::find_if(order.begin(), order.end(), [a](const CChartMapCoord* c) { return c->id == a->id; });
    if (at == order.end())
        return;
    // Made only after the place is known, so the returns above have nothing to free.
    CChartMapCoord* mid = MakeMidpoint(0, *a, *b);
    // the closing segment's midpoint goes after the last coordinate
    if (!order.empty() && order.front() == b)
        order.push_back(mid);
    else
        order.insert(at + 1, mid);
    Refill(m_coords, order);
    m_bRingStale = true;
}

void CChartMapPath::InsertAllMidpoints()
{
    // The loop appends to m_coords, so it walks this snapshot and not the list.
    const std::vector<CChartMapCoord*> coords = CoordsOf(*this);
    if (coords.empty())
        return;
    std::vector<CChartMapCoord*> order;
    order.reserve(coords.size() * 2);
    order.push_back(coords[0]);
    for (size_t i = 1; i < coords.size(); ++i) {
        order.push_back(MakeMidpoint(0, *coords[i - 1], *coords[i]));
        // ids are drawn among the listed coordinates: list each new one at once
        m_coords.AddTail(order.back());
        order.push_back(coords[i]);
    }
    // Coordinates A, B, C end as A, AB, B, BC, C, CA, twice as many as before. This last one needs
    // no early listing, since no further id is drawn, and Refill then puts all of them in their
    // final order.
    order.push_back(MakeMidpoint(0, *coords.back(), *coords.front()));
    Refill(m_coords, order);
    m_bRingStale = true;
}
