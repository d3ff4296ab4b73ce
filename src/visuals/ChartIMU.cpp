/*
 * Draws a wire prism and three axis lines turned by pitch, roll and yaw, and registers this as a
 * chart kind. SetModel builds the mesh once; each DrawDynamic asks IMUViewAngles for the angles,
 * lets Transform turn fresh copies of the points, and draws those copies, so the model itself
 * stays unturned. LayoutIn has to set the view first, because the drawing's centre comes from it.
 * The angles follow the chart's demo traces or stay at a fixed default.
 */
#include "visuals/ChartIMU.h"

#include "charts/Chart.h"
#include "charts/ChartDrawKit.h"
#include "charts/ChartKinds.h"
#include "charts/ChartTrace.h"
#include "drawing/FontSet.h"
#include "model/System.h"
#include "platform/Archive.h"

#include <QPainter>
#include <cmath>

namespace {

constexpr float kDegrees = 0.0174532925f;
constexpr COLORREF kAxisColours[3] = {0x00FF00, 0xFF0000, 0x0000FF};   // x green, y blue, z red
constexpr COLORREF kEdgeColour = 0xFFCC99;

// The octagon of the prism's two ends, before it is centred and scaled.
constexpr float kOctagon[8][2] = {{15, 0}, {26, 4}, {30, 15}, {26, 26}, {15, 30}, {4, 26}, {0, 15}, {4, 4}};

// Converting NaN or a float too large for int is undefined, so non-finite values become 0 and the
// rest are clamped first. The fraction is cut towards zero: 3.9 gives 3 and -3.9 gives -3.
int Truncated(float v)
{
    return std::isfinite(v) ? int(std::trunc(std::clamp(v, -1e6f, 1e6f))) : 0;
}

} // namespace

// Trace ids 1, 2 and 3 fill pitch, roll and yaw with their latest value, but only in demo mode,
// with no data traces and at least one demo trace. An id with no trace stays at 30, while a trace
// without values gives 0.
void IMUViewAngles(const CChart& chart, double angles[3])
{
    angles[0] = angles[1] = angles[2] = 30.0;
    if (!chart.m_pSystem || !chart.m_pSystem->m_bDemoMode)
        return;
    std::lock_guard lock(chart.TraceLock());
    if (!chart.m_dataTraces.IsEmpty() || chart.m_demoTraces.IsEmpty())
        return;
    for (const ChartTrace* trace : chart.m_demoTraces.Items<ChartTrace>())
        if (trace->id >= 1 && trace->id <= 3)
            angles[trace->id - 1] = trace->m_values.empty() ? 0.0 : trace->m_values.back();
}

int CChartIMU::SetModel(qint32 kind)
{
    m_nModelKind = kind;
    if (kind != kPrism)
        return 0;
    // Clearing first keeps a second call from doubling the mesh. Centring and scaling turn corner
    // (30, 15) into (6, 0), and the ends lie at z -48 and 48. Vertices 0 to 7 form one end and 8
    // to 15 the other, which the edge indices below rely on.
    FreeModel();
    for (int end = 0; end < 2; ++end)
        for (const auto& corner : kOctagon)
            m_vertices.push_back({(corner[0] - 15.0f) * 0.4f, (corner[1] - 15.0f) * 0.4f,
                                  (end == 0 ? -120.0f : 120.0f) * 0.4f});
    for (qint32 k = 0; k < 8; ++k)
        m_edges.push_back({k, (k + 1) % 8});
    for (qint32 k = 0; k < 8; ++k)
        m_edges.push_back({8 + k, 8 + (k + 1) % 8});
    for (qint32 k = 0; k < 8; ++k)
        m_edges.push_back({k, k + 8});
    m_transformed.resize(m_vertices.size());
    return 0;
}

void CChartIMU::FreeModel()
{
    m_vertices.clear();
    m_transformed.clear();
    m_edges.clear();
}

// The mesh has no bytes in the record: storing writes nothing, and loading rebuilds the prism.
void CChartIMU::Serialize(CArchive& ar)
{
    if (ar.IsLoading())
        SetModel(kPrism);
}

// Turns p about the axis u by theta radians using the axis-angle matrix, so u must have unit
// length. About z, a quarter turn takes (1, 0, 0) to (0, -1, 0).
IMUPoint CChartIMU::Rotate(const IMUPoint& p, const IMUPoint& u, double theta)
{
    const auto s = float(std::sin(theta));
    const auto c = float(std::cos(theta));
    const float t = 1.0f - c;
    return {p.x * (t * u.x * u.x + c) + p.y * (t * u.x * u.y + s * u.z) + p.z * (t * u.x * u.z - s * u.y),
            p.x * (t * u.x * u.y - s * u.z) + p.y * (t * u.y * u.y + c) + p.z * (t * u.y * u.z + s * u.x),
            p.x * (t * u.x * u.z + s * u.y) + p.y * (t * u.y * u.z - s * u.x) + p.z * (t * u.z * u.z + c)};
}

void CChartIMU::Transform(double pitch, double roll, double yaw, double cx, double cy)
{
    const float zoom = Zoom();
    m_transformed.resize(m_vertices.size());
    for (size_t i = 0; i < m_vertices.size(); ++i)
        m_transformed[i] = {m_vertices[i].x * zoom, m_vertices[i].y * zoom, m_vertices[i].z * zoom};
    // Markers restart from their unturned places on each call, or the turns would add up from
    // frame to frame. They are neither zoomed nor centred here; DrawDynamic adds the centre.
    std::copy(std::begin(m_axisMarkers), std::end(m_axisMarkers), m_turnedMarkers);
    const IMUPoint axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const double angles[3] = {double(float(pitch) * kDegrees), double(float(roll) * kDegrees),
                              double(float(yaw) * kDegrees)};
    // The turns go about x, then y, then z, each applied to the last result, so changing the order
    // changes the pose.
    for (int step = 0; step < 3; ++step) {
        m_rotationAxis = axes[step];
        for (IMUPoint& v : m_transformed)
            v = Rotate(v, m_rotationAxis, angles[step]);
        for (IMUPoint& m : m_turnedMarkers)
            m = Rotate(m, m_rotationAxis, angles[step]);
    }
    // Centring comes last, because the turns are about the origin.
    for (IMUPoint& v : m_transformed) {
        v.x += float(cx);
        v.y += float(cy);
    }
}

// The view is a square with the bitmap's width as its side; the bitmap's height plays no part.
void CChartIMU::LayoutIn(const RECT& bitmap)
{
    m_nViewWidth = bitmap.Width();
    m_rcView = RECT{0, 0, m_nViewWidth, m_nViewWidth};
    if (m_pChart) {
        const RECT& c = m_pChart->m_rcChart;
        m_pChart->m_rcTitle = RECT{c.left, c.top - 32, c.right, c.top};
    }
}

void CChartIMU::DrawDynamic(QPainter& p)
{
    // the whole view turns with the angles, so nothing of it is kept
    if (!m_pChart)
        return;
    const int cx = m_rcView.Width() / 2;
    const int cy = m_rcView.Height() / 2;
    double angles[3];
    IMUViewAngles(*m_pChart, angles);
    p.save();
    p.setPen(Qt::black);
    p.setFont(chartkit::Font(CFontSet::FONT_12_BOLD));
    chartkit::TextAt(p, 10, 10, QStringLiteral("ChartIMU"));
    chartkit::TextAt(p, 10, 24, QString::asprintf("Pitch: %0.1f", angles[0]));
    chartkit::TextAt(p, 10, 38, QString::asprintf("Roll: %0.1f", angles[1]));
    chartkit::TextAt(p, 10, 52, QString::asprintf("Yaw: %0.1f", angles[2]));
    chartkit::TextAt(p, 10, 66, QString::asprintf("rcw: %d, fzoom: %0.1f", m_nViewWidth, double(Zoom())));

    Transform(angles[0], angles[1], angles[2], cx, cy);
    p.setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(vx::ToQColor(kAxisColours[i]), 1));
        p.drawLine(QPoint(cx, cy), QPoint(cx + Truncated(m_turnedMarkers[i].x), cy + Truncated(m_turnedMarkers[i].y)));
    }
    if (m_bVertexIcons) {
        p.setPen(Qt::NoPen);
        p.setBrush(vx::ToQColor(kEdgeColour));
        for (const IMUPoint& v : m_transformed)
            p.drawEllipse(QPoint(Truncated(v.x), Truncated(v.y)), 3, 3);
    }
    if (m_bEdges) {
        p.setPen(QPen(vx::ToQColor(kEdgeColour), 1));
        const auto n = qint32(m_transformed.size());
        for (const IMUEdge& e : m_edges) {
            if (e.from < 0 || e.from >= n || e.to < 0 || e.to >= n)
                continue;
            const IMUPoint& a = m_transformed[size_t(e.from)];
            const IMUPoint& b = m_transformed[size_t(e.to)];
            p.drawLine(QPoint(Truncated(a.x), Truncated(a.y)), QPoint(Truncated(b.x), Truncated(b.y)));
        }
    }
    p.restore();
}

// ---------------------------------------------------------------------------
// The kind's entry

namespace {

CChartHelper* CreateIMU(CChart& chart)
{
    auto* imu = new CChartIMU;
    imu->m_pChart = &chart;
    imu->SetModel(CChartIMU::kPrism);
    return imu;
}

void SerializeIMU(CChart& /*chart*/, CChartHelper& helper, CArchive& ar)
{
    static_cast<CChartIMU&>(helper).Serialize(ar);
}

// Returns false, with the destination untouched, when the source's helper is not a CChartIMU.
bool CopyIMU(CChart& destination, const CChart& source)
{
    const auto* from = source.HelperAs<CChartIMU>();
    if (!from)
        return false;
    auto* to = new CChartIMU;
    destination.ReplaceHelper(to);
    // a copy keeps the wire model it was made from
    to->SetModel(from->m_nModelKind);
    to->LayoutIn(source.m_rcBitmap);
    return true;
}

void PlaceIMU(CChart& chart, const ChartPlacement& at)
{
    const RECT rc = at.Centred(128, 128);
    chart.m_strTitle = QStringLiteral("3D Mesh Orientation (ID: %1)").arg(chart.id);
    chart.ReplaceHelper(CreateIMU(chart));
    chart.Create(at.view, at.system, rc);
}

} // namespace

// The extern gives this const object external linkage; a namespace-scope const would otherwise be
// local to its source file.
extern const ChartKindEntry kIMUKind{.kind = CHART_IMU,
                                     .paletteLabel = "3D Mesh Orientation",
                                     .create = &CreateIMU,
                                     .serialize = &SerializeIMU,
                                     .copy = &CopyIMU,
                                     .paletteImage = 23,
                                     .place = &PlaceIMU};
