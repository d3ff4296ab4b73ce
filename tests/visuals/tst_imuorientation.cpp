// The 3-D mesh orientation view: the prism's vertices and edges, the rotation steps
// and where the axis lines end, the zoom, the empty record, the copy (which keeps
// the wire model) and the picture's axis lines and prism at computed places.

#include "ArchiveTesting.h"
#include "ChartTesting.h"
#include "PixelTesting.h"
#include "charts/Chart.h"
#include "charts/ChartKinds.h"
#include "visuals/ChartIMU.h"

#include <QPainter>
#include <QtTest>
#include <cmath>
#include <functional>

using namespace charttest;

namespace {

// Gives each chart test a square chart of the given side with a CChartIMU helper in it. The caller
// gets the helper the chart itself holds, so it must not delete it, and may use it only while the
// chart lives.
CChartIMU* MakeIMU(CChart& chart, int side)
{
    chart.SetKind(CHART_IMU);
    // The helper goes in before Create, so it is in place when the chart gets its rectangle;
    // zoomScalesTheOctagon then reads a view width of 256 from it.
    chart.ReplaceHelper(FindChartKind(CHART_IMU)->create(chart));
    chart.Create(StandInView(), nullptr, RECT{0, 0, side, side});
    return chart.HelperAs<CChartIMU>();
}

// Absolute tolerance of 0.001. QCOMPARE on floats compares relative to the values, so a rounding
// remainder such as 1e-7 would fail against an expected 0; coordinates that may be zero go through
// here instead.
bool Close(float a, float b)
{
    return std::fabs(a - b) < 1e-3f;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the rows for the slot of
// the same name, which then runs once per row.
class TestIMUOrientation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void prismVertices_data();
    void prismVertices();
    void prismEdges();
    void axisMarkersTurn_data();
    void axisMarkersTurn();
    void zoomScalesTheOctagon();
    void recordIsEmptyAndBuildsThePrism();
    void copyKeepsTheWireModel();
    void pictureShowsAxesAndPrism();
};

// Vertices 0 to 7 form the octagon at z = -48, starting at (0, -6), and vertex n + 8 repeats
// vertex n at z = 48; row 13 is thus the partner of vertex 5. The diagonal corners are 4.4 and not
// 6 x cos 45 = 4.243, a difference the tolerance of Close would not hide.
void TestIMUOrientation::prismVertices_data()
{
    QTest::addColumn<int>("vertex");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<float>("z");
    QTest::newRow("0") << 0 << 0.0f << -6.0f << -48.0f;
    QTest::newRow("1") << 1 << 4.4f << -4.4f << -48.0f;
    QTest::newRow("2") << 2 << 6.0f << 0.0f << -48.0f;
    QTest::newRow("4") << 4 << 0.0f << 6.0f << -48.0f;
    QTest::newRow("6") << 6 << -6.0f << 0.0f << -48.0f;
    QTest::newRow("7") << 7 << -4.4f << -4.4f << -48.0f;
    QTest::newRow("8") << 8 << 0.0f << -6.0f << 48.0f;
    QTest::newRow("13") << 13 << -4.4f << 4.4f << 48.0f;
}

void TestIMUOrientation::prismVertices()
{
    QFETCH(int, vertex);
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(float, z);
    CChartIMU imu;
    QCOMPARE(imu.SetModel(CChartIMU::kPrism), 0);
    // Must stay ahead of the indexing: a failed QCOMPARE leaves the function, so a short list is
    // never read at index 13.
    QCOMPARE(imu.m_vertices.size(), size_t(16));
    const IMUPoint& v = imu.m_vertices[size_t(vertex)];
    QVERIFY2(Close(v.x, x) && Close(v.y, y) && Close(v.z, z),
             qPrintable(QStringLiteral("(%1, %2, %3)").arg(v.x).arg(v.y).arg(v.z)));
}

// Edges 0 to 7 run round the first octagon and 8 to 15 round the second, each ring closing on its
// own first vertex (7 to 0, 15 to 8). Edge 16 + n joins vertex n to n + 8. The pairs are ordered,
// so a reversed edge fails.
void TestIMUOrientation::prismEdges()
{
    CChartIMU imu;
    imu.SetModel(CChartIMU::kPrism);
    QCOMPARE(imu.m_edges.size(), size_t(24));
    const auto edge = [&](int i) { return QPair<int, int>(imu.m_edges[size_t(i)].from, imu.m_edges[size_t(i)].to); };
    QCOMPARE(edge(0), qMakePair(0, 1));
    QCOMPARE(edge(7), qMakePair(7, 0));
    QCOMPARE(edge(8), qMakePair(8, 9));
    QCOMPARE(edge(15), qMakePair(15, 8));
    QCOMPARE(edge(16), qMakePair(0, 8));
    QCOMPARE(edge(23), qMakePair(7, 15));
}

void TestIMUOrientation::axisMarkersTurn_data()
{
    // where the x, y and z axis lines end, relative to the centre
    QTest::addColumn<double>("pitch");
    QTest::addColumn<double>("roll");
    QTest::addColumn<double>("yaw");
    QTest::addColumn<QPoint>("xEnd");
    QTest::addColumn<QPoint>("yEnd");
    QTest::addColumn<QPoint>("zEnd");
    // The view looks along z, so an axis pointing into the depth ends at (0, 0). Each later row
    // turns one angle only: yaw 90, for example, takes (x, y) to (y, -x), which moves the x end
    // from (-40, 0) to (0, 40). The order in which combined angles apply is not fixed by these
    // rows.
    QTest::newRow("level") << 0.0 << 0.0 << 0.0 << QPoint(-40, 0) << QPoint(0, -40) << QPoint(0, 0);
    QTest::newRow("pitch 90") << 90.0 << 0.0 << 0.0 << QPoint(-40, 0) << QPoint(0, 0) << QPoint(0, 40);
    QTest::newRow("roll 90") << 0.0 << 90.0 << 0.0 << QPoint(0, 0) << QPoint(0, -40) << QPoint(-40, 0);
    QTest::newRow("yaw 90") << 0.0 << 0.0 << 90.0 << QPoint(0, 40) << QPoint(-40, 0) << QPoint(0, 0);
}

void TestIMUOrientation::axisMarkersTurn()
{
    QFETCH(double, pitch);
    QFETCH(double, roll);
    QFETCH(double, yaw);
    QFETCH(QPoint, xEnd);
    QFETCH(QPoint, yEnd);
    QFETCH(QPoint, zEnd);
    CChartIMU imu;
    imu.SetModel(CChartIMU::kPrism);
    imu.Transform(pitch, roll, yaw, 0.0, 0.0);
    const QPoint ends[3] = {xEnd, yEnd, zEnd};
    for (int i = 0; i < 3; ++i) {
        const IMUPoint& m = imu.m_turnedMarkers[i];
        // Rounding is needed because sine and cosine leave remainders: 39.99999 has to count as
        // 40, where a plain cast would give 39.
        QVERIFY2(std::lround(m.x) == ends[i].x() && std::lround(m.y) == ends[i].y(),
                 qPrintable(QStringLiteral("axis %1 ends at (%2, %3)").arg(i).arg(m.x).arg(m.y)));
    }
    // the marker of the step's own axis stays where it is
    const IMUPoint same = CChartIMU::Rotate({-40, 0, 0}, {1, 0, 0}, 1.0);
    QCOMPARE(same.x, -40.0f);
    QVERIFY(Close(same.y, 0.0f) && Close(same.z, 0.0f));
}

void TestIMUOrientation::zoomScalesTheOctagon()
{
    CChart chart;
    CChartIMU* imu = MakeIMU(chart, 256);
    QCOMPARE(imu->m_nViewWidth, 256);
    QCOMPARE(imu->m_rcView, (RECT{0, 0, 256, 256}));
    // A view of 256 pixels gives factor 2, so the radius of 6 becomes 12 pixels: vertex 0 lands at
    // y = 128 - 12 = 116 and vertex 2 at x = 128 + 12 = 140.
    QCOMPARE(imu->Zoom(), 2.0f);
    imu->Transform(0.0, 0.0, 0.0, 128.0, 128.0);
    // end-on: the octagon of radius 6 x 2 about the centre
    QVERIFY(Close(imu->m_transformed[0].x, 128.0f) && Close(imu->m_transformed[0].y, 116.0f));
    QVERIFY(Close(imu->m_transformed[2].x, 140.0f) && Close(imu->m_transformed[2].y, 128.0f));
    // Vertex 12 belongs to the other octagon, yet has the same 12 pixels of offset: depth does not
    // change the size on screen.
    QVERIFY(Close(imu->m_transformed[12].y, 140.0f));
}

void TestIMUOrientation::recordIsEmptyAndBuildsThePrism()
{
    CChartIMU stored;
    stored.SetModel(CChartIMU::kPrism);
    // The model set above leaves no trace in the record. The object loaded from zero bytes below
    // still has to hold the prism, although the test sets no model on it.
    QCOMPARE(StoreRecord(stored), QByteArray());
    CChartIMU read;
    QCOMPARE(LoadRecord(read, QByteArray()), 0);
    QCOMPARE(read.m_nModelKind, CChartIMU::kPrism);
    QCOMPARE(read.m_vertices.size(), size_t(16));
}

void TestIMUOrientation::copyKeepsTheWireModel()
{
    CChart source;
    MakeIMU(source, 200);
    CChart copy;
    copy.SetKind(CHART_IMU);
    copy.Create(StandInView(), nullptr, RECT{0, 0, 200, 200});
    copy.CopySettings(true, source);
    auto* imu = copy.HelperAs<CChartIMU>();
    QVERIFY(imu);
    // The copy needs a helper of its own; with a shared one, both charts would depend on the same
    // object and its view state.
    QVERIFY(imu != source.HelperAs<CChartIMU>());
    QCOMPARE(imu->m_vertices.size(), size_t(16));
    QCOMPARE(imu->m_edges.size(), size_t(24));
    QCOMPARE(imu->m_nViewWidth, 200);
}

void TestIMUOrientation::pictureShowsAxesAndPrism()
{
    CChart chart;
    CChartIMU* imu = MakeIMU(chart, 256);
    QImage canvas(256, 256, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    chart.DrawStaticOn(p, 0, 0);
    chart.DrawDynamicOn(p, 0, 0);
    // Painting has to end before the pixels are read. The Transform call that follows only
    // recomputes the places to look at; the finished picture no longer changes.
    p.end();
    // the angles are 30 each outside demo mode; near the end of the x and y axis lines
    // (clear of the prism) a pixel shows the axis's colour
    imu->Transform(30.0, 30.0, 30.0, 128.0, 128.0);
    // Searches the 3 x 3 pixels around a computed place, so that a line rounded to the
    // neighbouring pixel is still found. The colour tests below reject the white background, since
    // each sets an upper limit under 255 on red.
    const auto near = [&](float fx, float fy, const std::function<bool(QColor)>& wanted) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (wanted(canvas.pixelColor(int(fx) + dx, int(fy) + dy)))
                    return true;
        return false;
    };
    const IMUPoint& xEnd = imu->m_turnedMarkers[0];
    QVERIFY(near(128 + xEnd.x * 0.9f, 128 + xEnd.y * 0.9f,
                 [](QColor c) { return c.green() > 150 && c.red() < 100 && c.blue() < 100; }));
    const IMUPoint& yEnd = imu->m_turnedMarkers[1];
    QVERIFY(near(128 + yEnd.x * 0.9f, 128 + yEnd.y * 0.9f,
                 [](QColor c) { return c.blue() > 150 && c.red() < 100 && c.green() < 100; }));
    // along the prism's long edge from vertex 0 to 8, away from the centre, its
    // colour 0xFFCC99 shows
    const IMUPoint& a = imu->m_transformed[0];
    const IMUPoint& b = imu->m_transformed[8];
    int edgePixels = 0;
    // Steps 12 to 19 give t = 0.60 to 0.95, which keeps the samples past the middle of the edge at
    // t = 0.5, where the axis lines start. All eight must hit, so a gap in the line fails the
    // test.
    for (int s = 12; s < 20; ++s) {
        const float t = s / 20.0f;
        edgePixels += near(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                           [](QColor c) { return c.blue() > 240 && c.red() < 220 && c.green() < 240; })
                          ? 1
                          : 0;
    }
    QCOMPARE(edgePixels, 8);
}

QTEST_MAIN(TestIMUOrientation)
#include "tst_imuorientation.moc"
