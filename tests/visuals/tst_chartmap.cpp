// The dynamic map's model: path geometry, the ring, headings, object motion,
// world transforms, hit tests, path operations and ".cpe" path files.

#include "MapTesting.h"
#include "ScriptedUi.h"
#include "platform/Archive.h"
#include "visuals/ChartMap.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {

using maptest::MapRig;
using maptest::Points;

// Indexes count from 0 here, while the ids of the path's polygons and the row numbers of an
// exported file count from 1.
CChartMapCoord* CoordAt(const CChartMapPath& path, int index)
{
    return path.m_coords.AtAs<CChartMapCoord>(index);
}

// Takes the world positions in path order, widened from float to double. Canvas positions, which
// change with pan and zoom, are not part of it, so a comparison of two paths does not depend on
// the view.
Points WorldPoints(const CChartMapPath& path)
{
    Points points;
    for (const CChartMapCoord* c : path.m_coords.Items<CChartMapCoord>())
        points << QPointF(c->m_fX, c->m_fY);
    return points;
}

// The file is flushed and closed when the QFile goes out of scope at the return, so the caller can
// read it at once. If it cannot be opened the path is returned all the same, and the calling test
// then fails at its own checks on the import.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// Opened without the text flag, so line ends come back as they were written and can be compared
// byte for byte. A file that cannot be opened gives the same empty array as an empty file.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// QtTest runs the private slots in the order of their declaration. A slot whose name ends in _data
// fills a table first, and the slot of the same name without that ending then runs once for each
// row. The class has no fields, so nothing carries over from one test to the next.
class TestChartMap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void segmentSidesAtTheEnd();
    void squareJointPointsOnTheBisector();
    void straightRunKeepsSidePoints();
    void zeroLengthSegmentKeepsItsPoints();
    void ringRasterisation_data();
    void ringRasterisation();
    void headings_data();
    void headings();
    void positionsPerFootAndSpeeds();
    void advance_data();
    void advance();
    void advanceAcrossTheTickWrap();
    void followersKeepTheirSpacing();
    void shortLengthStopsObjects();
    void ringRebuiltOnlyWhenGeometryChanges();
    void longSegmentsAreNotCut();
    void focusClamps_data();
    void focusClamps();
    void screenToWorldAndPan();
    void zoomToPath_data();
    void zoomToPath();
    void wheelStepsWithinBounds_data();
    void wheelStepsWithinBounds();
    void markerHalfAndArrowIndex_data();
    void markerHalfAndArrowIndex();
    void rotateFourTimesReturnsThePath();
    void scaleAndOffset();
    void insertMidpoints();
    void hitTestTakesTheFirstPath();
    void selection();
    void recordIsThreeZeros();
    void exportBytes();
    void roundTripKeepsNames_data();
    void roundTripKeepsNames();
    void importRules_data();
    void importRules();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
    void absurdCoordinateCountIsRefused();
    void farCoordinatesKeepTheRingSmall_data();
    void farCoordinatesKeepTheRingSmall();
    void importedIdClash();
    void exportToUnwritablePlaceIsReported();
    void nextPathNameIsTheFirstFree();
};

// A path is closed: two coordinates make two segments, there and back, hence two polygons. Each
// side lies 12 units from the middle line.
void TestChartMap::segmentSidesAtTheEnd()
{
    MapRig rig;
    CChartMapPath* path = rig.AddPath({{0, 0}, {100, 0}});
    const CChartMapCoord* end = CoordAt(*path, 1);
    // World y grows downwards, so for travel to the right the left side is the smaller y, -12, and
    // the right side is +12.
    QCOMPARE(QPointF(end->m_inLeft[0], end->m_inLeft[1]), QPointF(100, -12));
    QCOMPARE(QPointF(end->m_inRight[0], end->m_inRight[1]), QPointF(100, 12));
    const CChartMapCoord* start = CoordAt(*path, 0);
    QCOMPARE(QPointF(start->m_outLeft[0], start->m_outLeft[1]), QPointF(0, -12));
    QCOMPARE(QPointF(start->m_outRight[0], start->m_outRight[1]), QPointF(0, 12));
    QCOMPARE(path->m_polygons.GetCount(), 2);
}

// The joint point lies 12 units from the corner itself, as the side points do, and not where the
// extended sides would cross, about 17 units away. At the corner (100, 100) the inner point is
// therefore near (108.5, 108.5), since 12 divided by the square root of 2 is about 8.5.
void TestChartMap::squareJointPointsOnTheBisector()
{
    // clockwise on the screen (y down): right, down, left, up
    MapRig rig;
    CChartMapPath* path = rig.AddPath({{100, 100}, {200, 100}, {200, 200}, {100, 200}});
    const QPointF centre(150, 150);
    for (int i = 0; i < 4; ++i) {
        const CChartMapCoord* c = CoordAt(*path, i);
        const QPointF corner(c->m_fX, c->m_fY);
        const QPointF inner(c->m_inner[0], c->m_inner[1]);
        const QPointF outer(c->m_outer[0], c->m_outer[1]);
        const auto distance = [](QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); };
        // The row index is the failure message, since the same check runs for all four corners.
        QVERIFY2(std::abs(distance(inner, corner) - 12.0) < 0.01, qPrintable(QString::number(i)));
        QVERIFY(std::abs(distance(outer, corner) - 12.0) < 0.01);
        // Distance from the centre of the square tells inner from outer without naming a direction
        // for each corner.
        QVERIFY(distance(inner, centre) < distance(corner, centre));
        QVERIFY(distance(outer, centre) > distance(corner, centre));
        // on the diagonal through the corner: equal offsets in x and y
        QVERIFY(std::abs(std::abs(inner.x() - corner.x()) - std::abs(inner.y() - corner.y())) < 0.01);
    }
}

// A straight run has no inside of a bend, so the choice of sides is a convention: outer is the
// left side and inner the right, the same as on the clockwise square, where every bend turns
// right.
void TestChartMap::straightRunKeepsSidePoints()
{
    MapRig rig;
    CChartMapPath* path = rig.AddPath({{0, 0}, {50, 0}, {100, 0}});
    // the middle one: incoming and outgoing sides meet, so the joint points are the side points
    const CChartMapCoord* mid = CoordAt(*path, 1);
    QCOMPARE(QPointF(mid->m_outer[0], mid->m_outer[1]), QPointF(50, -12));
    QCOMPARE(QPointF(mid->m_inner[0], mid->m_inner[1]), QPointF(50, 12));
}

// The first two points are less than half a unit apart and fall on the same whole position. A
// direction found by dividing by a length of zero would give NaN or infinity, and those would
// spread into the side and joint points.
void TestChartMap::zeroLengthSegmentKeepsItsPoints()
{
    MapRig rig;
    CChartMapPath* path = rig.AddPath({{10, 10}, {10.4, 10.2}, {60, 10}});
    for (const CChartMapCoord* c : path->m_coords.Items<CChartMapCoord>())
        for (float v : {c->m_inLeft[0], c->m_inLeft[1], c->m_outer[0], c->m_outer[1], c->m_inner[0], c->m_inner[1]})
            QVERIFY(std::isfinite(v));
    // The short segment still gets its polygon, so there stays one polygon for each coordinate.
    QCOMPARE(path->m_polygons.GetCount(), 3);
}

// A segment gives one position for each whole step along its longer axis, without its two end
// points: max(|dx|, |dy|) - 1. The closing segment counts too, so the square gives 4 * (10 - 1) =
// 36.
void TestChartMap::ringRasterisation_data()
{
    QTest::addColumn<Points>("points");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<QPoint>>("head");   // the first positions
    // Out and back give 2 * (10 - 1) = 18. The shorter axis is cut to a whole number: at x = 3 the
    // line is at y = 0.9, which gives 0, and at x = 4 it is at 1.2, which gives 1. The position
    // (9, 2) appears twice in a row because it ends the way out and begins the way back.
    QTest::newRow("shallow segment and back") << Points{{0, 0}, {10, 3}} << 18
                                              << QList<QPoint>{{1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 1},
                                                               {7, 2}, {8, 2}, {9, 2}, {9, 2}, {8, 2}};
    // Here y is the longer axis, so y advances by one at each step and x is the one cut: at y = 3
    // the line is at x = 1.2. The count is 2 * (5 - 1) = 8.
    QTest::newRow("steep segment") << Points{{0, 0}, {2, 5}} << 8 << QList<QPoint>{{0, 1}, {0, 2}, {1, 3}, {1, 4}};
    // With no whole step between the points the formula would give -1 for each segment; the ring
    // has to stay empty instead.
    QTest::newRow("shared integer position gives none") << Points{{5, 5}, {5.7, 5.2}} << 0 << QList<QPoint>{};
    QTest::newRow("square") << Points{{0, 0}, {10, 0}, {10, 10}, {0, 10}} << 36 << QList<QPoint>{{1, 0}, {2, 0}};
    QTest::newRow("one coordinate") << Points{{3, 3}} << 0 << QList<QPoint>{};
}

void TestChartMap::ringRasterisation()
{
    QFETCH(Points, points);
    QFETCH(int, count);
    QFETCH(QList<QPoint>, head);
    MapRig rig;
    CChartMapPath* path = rig.AddPath(points);
    QCOMPARE(path->RingCount(), count);
    // Headings run parallel to the x and y arrays, one for each position, so one index serves all
    // three.
    QCOMPARE(int(path->m_ringHeadings.size()), count);
    for (int i = 0; i < head.size(); ++i)
        QCOMPARE(QPoint(path->m_ringX[size_t(i)], path->m_ringY[size_t(i)]), head[i]);
}

// Headings are whole degrees from 0 to 359, counted anticlockwise from the right as seen on the
// screen. As y grows downwards, a negative y offset means up, which is 90.
void TestChartMap::headings_data()
{
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<int>("heading");
    QTest::newRow("right") << QPointF(10, 0) << 0;
    QTest::newRow("up") << QPointF(0, -10) << 90;
    QTest::newRow("left") << QPointF(-10, 0) << 180;
    QTest::newRow("down") << QPointF(0, 10) << 270;
    QTest::newRow("up right") << QPointF(10, -10) << 45;
    QTest::newRow("down right") << QPointF(10, 10) << 315;
    // The angle is 90 degrees plus the arc tangent of 1/19, about 93.01, which is kept as 93.
    QTest::newRow("nearly up, rounded") << QPointF(-1, -19) << 93;
}

void TestChartMap::headings()
{
    QFETCH(QPointF, to);
    QFETCH(int, heading);
    MapRig rig;
    CChartMapPath* path = rig.AddPath({{100, 100}, QPointF(100, 100) + to});
    QCOMPARE(CoordAt(*path, 0)->m_nHeading, heading);
    // The last coordinate carries the heading of the closing segment, which runs straight back
    // here. For the row at 315 that is (315 + 180) % 360 = 135.
    QCOMPARE(CoordAt(*path, 1)->m_nHeading, (heading + 180) % 360);
    // every ring position of the first segment carries the first coordinate's heading
    QCOMPARE(int(path->m_ringHeadings.front()), heading);
    // distances along the path and the closed length
    const double length = std::hypot(to.x(), to.y());
    // The distance is kept in a double but has only float precision, so the expected value goes
    // through float as well; comparing with the plain double would fail for lengths such as that
    // of (10, 10).
    QCOMPARE(CoordAt(*path, 1)->m_dDistance, double(float(length)));
    // The total includes the closing segment, hence twice the length. It is a sum, so it is
    // compared with a tolerance.
    QVERIFY(std::abs(path->m_dTotalDistance - 2 * length) < 1e-3);
}

// Follows the chain from ring to object: 5000 positions over a length of 250 feet are 20 positions
// per foot, and at the default velocity of 7.87 feet per second that is a speed of 157.4 positions
// per second.
void TestChartMap::positionsPerFootAndSpeeds()
{
    MapRig rig;
    // 2500 positions each way
    CChartMapPath* path = rig.AddPath({{0, 0}, {2501, 0}});
    QCOMPARE(path->RingCount(), 5000);
    // The objects are loaded before the length is set, so the speed checked below can only come
    // from UpdatePositionsPerFoot, which passes its result on to objects already on the path.
    path->LoadObjects(3, 101, 0.0);
    path->m_fLength = 250.0f;
    QCOMPARE(path->UpdatePositionsPerFoot(), 20.0f);
    QCOMPARE(path->m_objects.FirstAs<CChartMapPathObject>()->m_fSpeed, 20.0f * 7.87f);
    // No time has passed since loading, so the first object stays at 0, yet the followers are put
    // in their places: 200 positions apart, which is 10 feet at 20 positions per foot.
    path->AdvanceObjects(0.0);
    QCOMPARE(path->m_objects.AtAs<CChartMapPathObject>(1)->m_nPosition, 200);
    QCOMPARE(path->m_objects.AtAs<CChartMapPathObject>(2)->m_nPosition, 400);
}

// The step is speed * elapsed / 1000, cut to whole positions: 157.4 over one second moves 157. A
// step that leaves the ring does not carry its remainder over to the next lap, but lands on the
// end it would enter by.
void TestChartMap::advance_data()
{
    QTest::addColumn<float>("speed");
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<int>("ringCount");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("timeTaken");
    QTest::newRow("one second at 157.4") << 157.4f << 0 << 1000.0 << 5000 << 157 << true;
    QTest::newRow("within the lap") << 100.0f << 4800 << 1000.0 << 5000 << 4900 << true;
    // 4950 + 100 is 5050, past the last index 4999. The object goes to 0 and not to 50.
    QTest::newRow("past the last position starts the lap") << 100.0f << 4950 << 1000.0 << 5000 << 0 << true;
    // 4899 + 100 is 4999, still a valid index, so no new lap begins. This row and the one before
    // fix the bound from both sides.
    QTest::newRow("exactly the last position") << 100.0f << 4899 << 1000.0 << 5000 << 4999 << true;
    // Half a position is cut to no move. The time of the last move must then stay as it was, or
    // the fraction would be lost at every tick and a slow object would never move; kept, it adds
    // up to a whole position after two seconds.
    QTest::newRow("too slow to move keeps its time") << 0.5f << 10 << 1000.0 << 5000 << 10 << false;
    QTest::newRow("standing") << 0.0f << 10 << 1000.0 << 5000 << 10 << false;
    QTest::newRow("backwards") << -100.0f << 300 << 1000.0 << 5000 << 200 << true;
    // 50 - 100 is below 0, so the object enters at the last position, 4999, and not at 4950.
    QTest::newRow("backwards past the first wraps to the last") << -100.0f << 50 << 1000.0 << 5000 << 4999 << true;
    // With no positions there is no valid index to wrap to; neither the position nor the time may
    // change.
    QTest::newRow("empty ring") << 100.0f << 0 << 1000.0 << 0 << 0 << false;
    // loaded, then a minute before the first tick: the lap starts anew and the object runs on
    QTest::newRow("pause longer than a lap at the first position") << 100.0f << 0 << 60000.0 << 5000 << 0 << true;
}

void TestChartMap::advance()
{
    QFETCH(float, speed);
    QFETCH(int, position);
    QFETCH(double, elapsed);
    QFETCH(int, ringCount);
    QFETCH(int, expected);
    QFETCH(bool, timeTaken);
    CChartMapPath owner;
    CChartMapPathObject object;
    object.m_pOwner = &owner;
    object.m_nPosition = position;
    object.SetSpeed(speed);
    // A start other than 0 makes a time that was taken over (5000 + elapsed) distinct from one
    // that was kept (5000).
    object.m_dLastMove = 5000.0;
    QCOMPARE(object.Advance(5000.0 + elapsed, ringCount), expected);
    // Advance both returns the new position and stores it; the two must agree.
    QCOMPARE(object.m_nPosition, expected);
    QCOMPARE(object.m_dLastMove, timeTaken ? 5000.0 + elapsed : 5000.0);

    // An object without a path has no ring to move on, so it keeps its position whatever its speed
    // and the count passed in.
    CChartMapPathObject ownerless;
    ownerless.m_nPosition = position;
    ownerless.SetSpeed(speed);
    QCOMPARE(ownerless.Advance(5000.0 + elapsed, ringCount), position);
}

void TestChartMap::advanceAcrossTheTickWrap()
{
    // moved 100 ms before the tick wraps, advanced 900 ms after it: one second at 100/s
    CChartMapPath owner;
    CChartMapPathObject object;
    object.m_pOwner = &owner;
    object.m_nPosition = 1000;
    object.SetSpeed(100.0f);
    // The tick counts milliseconds and starts again at 2^32 = 4294967296. The plain difference 900
    // - 4294967196 is negative; with 2^32 added it is 1000 ms, so the object moves 100 positions
    // forward instead of a huge way back.
    object.m_dLastMove = 4294967296.0 - 100.0;
    QCOMPARE(object.Advance(900.0, 5000), 1100);
    QCOMPARE(object.m_dLastMove, 900.0);
}

// Only the first object is moved by the clock, to 157 after one second. The others are placed
// behind it by index, 200 positions apart.
void TestChartMap::followersKeepTheirSpacing()
{
    MapRig rig;
    CChartMapPath* path = rig.AddPath({{0, 0}, {2501, 0}});
    path->m_fLength = 250.0f;
    // Thirty objects at 200 positions need 6000, more than the ring's 5000, so the places wrap:
    // the object at index 24 is at 4957 and the one at index 25 is back at 157, on top of the
    // first.
    path->LoadObjects(30, 101, 0.0);
    path->UpdatePositionsPerFoot();
    path->AdvanceObjects(1000.0);
    const int p0 = path->m_objects.FirstAs<CChartMapPathObject>()->m_nPosition;
    QCOMPARE(p0, 157);
    int k = 0;
    // The loop body is the single QCOMPARE, which evaluates its arguments once, so k++ inside it
    // counts exactly one for each object.
    for (const CChartMapPathObject* object : path->m_objects.Items<CChartMapPathObject>())
        QCOMPARE(object->m_nPosition, (p0 + 200 * k++) % 5000);
}

// Dividing 5000 positions by 0.01 feet would give 500000 positions per foot. Such a short length
// gives 0 instead, which makes the speed 0 too, so ten seconds move nothing.
void TestChartMap::shortLengthStopsObjects()
{
    MapRig rig;
    CChartMapPath* path = rig.AddPath({{0, 0}, {2501, 0}});
    path->m_fLength = 0.01f;
    path->LoadObjects(2, 101, 0.0);
    QCOMPARE(path->UpdatePositionsPerFoot(), 0.0f);
    path->AdvanceObjects(10000.0);
    QCOMPARE(path->m_objects.FirstAs<CChartMapPathObject>()->m_nPosition, 0);
    // followers sit on the first object while the spacing is 0
    QCOMPARE(path->m_objects.AtAs<CChartMapPathObject>(1)->m_nPosition, 0);
}

// The ring is held in world units, so a change of view must leave it alone, while a change of the
// path's coordinates must rebuild it before the call returns.
void TestChartMap::ringRebuiltOnlyWhenGeometryChanges()
{
    MapRig rig;
    CChartMapPath* path = rig.AddPath({{0, 0}, {100, 0}, {100, 100}});
    QVERIFY(!path->RingStale());
    const qint32 before = path->m_ringX.front();
    // panning and zooming move the canvas positions, not the ring
    rig.map->Pan(30, 10);
    // The scale set here also matters for the move further down, which is given in canvas pixels.
    rig.map->SetScaleWorld(2.0f);
    QVERIFY(!path->RingStale());
    QCOMPARE(path->m_ringX.front(), before);
    // moving the path does rebuild it
    rig.map->MovePath(path, 10, 0);
    QVERIFY(!path->RingStale());
    // Ten pixels at scale 2 are five world units: the first ring position goes from 1 to 6.
    QCOMPARE(path->m_ringX.front(), before + 5);
}

void TestChartMap::longSegmentsAreNotCut()
{
    MapRig rig;
    // far longer than one walk of the shared rasteriser takes
    CChartMapPath* path = rig.AddPath({{0, 0}, {30001, 7}});
    // 2 * (30001 - 1) = 60000. A segment cut short would lower this count.
    QCOMPARE(path->RingCount(), 60000);
    // Checks the way out only, which fills the first 30000 entries. An x that rises by exactly one
    // each time shows no gap and no repeat where one stretch of the walk joins the next.
    for (int i = 1; i < 30000; ++i)
        QCOMPARE(path->m_ringX[size_t(i)], path->m_ringX[size_t(i - 1)] + 1);
}

// The visible part of the world is the plot size divided by the scale, centred on the focus. If it
// passes an edge of the world it is shifted as a whole, never shrunk, and the focus moves to its
// new centre.
void TestChartMap::focusClamps_data()
{
    QTest::addColumn<QSizeF>("world");
    QTest::addColumn<float>("scale");
    QTest::addColumn<QPointF>("focus");
    QTest::addColumn<QRect>("visible");   // left, top, right, bottom as x, y, width, height fields
    QTest::addColumn<QPointF>("focusAfter");
    // plot 200 x 100
    QTest::newRow("inside") << QSizeF(6190, 3739) << 1.0f << QPointF(1000, 1000) << QRect(900, 950, 1100, 1050)
                            << QPointF(1000, 1000);
    // The left edge would be 10 - 100 = -90 and the top 10 - 50 = -40. Both are shifted to 0,
    // which leaves the focus at (100, 50).
    QTest::newRow("past the left and top") << QSizeF(6190, 3739) << 1.0f << QPointF(10, 10) << QRect(0, 0, 200, 100)
                                           << QPointF(100, 50);
    // The right edge is held at 6190, so the left one is 6190 - 200 = 5990 and the focus 6090;
    // likewise 3739 - 100 = 3639 for the top.
    QTest::newRow("past the right and bottom") << QSizeF(6190, 3739) << 1.0f << QPointF(6190, 3739)
                                               << QRect(5990, 3639, 6190, 3739) << QPointF(6090, 3689);
    // Scale 2 halves the visible size to 100 x 50, so the edges lie 50 and 25 units from the
    // focus.
    QTest::newRow("zoomed in") << QSizeF(6190, 3739) << 2.0f << QPointF(1000, 1000) << QRect(950, 975, 1050, 1025)
                               << QPointF(1000, 1000);
    // a view wider than the world: a left edge of 0 or more goes to world - visible (negative)
    QTest::newRow("view wider than the world") << QSizeF(100, 50) << 1.0f << QPointF(100, 50)
                                               << QRect(-100, -50, 100, 50) << QPointF(0, 0);
    // The left edge would be 10 - 100 = -90. A negative edge goes to 0 and is not moved again, so
    // the view reaches past the right of this world, to 200.
    QTest::newRow("view wider, negative edge") << QSizeF(100, 50) << 1.0f << QPointF(10, 10) << QRect(0, 0, 200, 100)
                                               << QPointF(100, 50);
}

void TestChartMap::focusClamps()
{
    QFETCH(QSizeF, world);
    QFETCH(float, scale);
    QFETCH(QPointF, focus);
    QFETCH(QRect, visible);
    QFETCH(QPointF, focusAfter);
    MapRig rig;
    rig.map->SetWorldDimensions(float(world.width()), float(world.height()));
    rig.map->SetScaleWorld(scale);
    // The focus is set last, so it is clamped with the world size and the scale of this row
    // already in force.
    rig.map->SetWorldFocusCoord(float(focus.x()), float(focus.y()));
    const RECT& v = rig.map->m_rcVisible;
    // QRect's four constructor numbers stand for left, top, right, bottom here
    QCOMPARE(QList<int>({v.left, v.top, v.right, v.bottom}),
             QList<int>({visible.x(), visible.y(), visible.width(), visible.height()}));
    QCOMPARE(QPointF(rig.map->m_fFocusX, rig.map->m_fFocusY), focusAfter);
}

void TestChartMap::screenToWorldAndPan()
{
    MapRig rig(RECT{10, 20, 210, 120});   // centre (110, 70)
    rig.map->SetScaleWorld(2.0f);
    rig.map->SetWorldFocusCoord(1000, 1000);
    QCOMPARE(rig.map->ScreenToWorld(QPoint(110, 70)), QPoint(1000, 1000));
    // Twenty pixels right of and above the plot's centre are 10 world units at scale 2, giving
    // (1000 + 10, 1000 - 10).
    QCOMPARE(rig.map->ScreenToWorld(QPoint(130, 50)), QPoint(1010, 990));
    CChartMapPath* path = rig.AddPath({{1010, 990}, {1100, 990}});
    // The opposite direction of the same conversion: a coordinate placed at that world point gets
    // the canvas position asked for above.
    QCOMPARE(QPoint(CoordAt(*path, 0)->m_nCanvasX, CoordAt(*path, 0)->m_nCanvasY), QPoint(130, 50));
    // dragging the background by (+20, -10) moves the picture with the mouse
    rig.map->Pan(20, -10);
    // The focus moves against the mouse, by pixels divided by the scale: 1000 - 20 / 2 = 990 and
    // 1000 + 10 / 2 = 1005. The coordinate's canvas position then moves by the full (20, -10).
    QCOMPARE(QPointF(rig.map->m_fFocusX, rig.map->m_fFocusY), QPointF(990, 1005));
    QCOMPARE(QPoint(CoordAt(*path, 0)->m_nCanvasX, CoordAt(*path, 0)->m_nCanvasY), QPoint(150, 40));

    CChart bare;
    CChartMap ownerless;
    // A map that belongs to no chart has no plot area to convert by: it answers 0, and the update
    // of the canvas positions reports that it did nothing by returning false.
    QCOMPARE(ownerless.ScreenToWorldX(50), 0.0f);
    QVERIFY(!ownerless.UpdateCoordinatePositions());
}

// The scale leaves 50 pixels free in each direction and is the smaller of the two quotients, so
// that the path fits both ways. The focus is the centre of the path's extent, not the mean of its
// points.
void TestChartMap::zoomToPath_data()
{
    QTest::addColumn<Points>("points");
    QTest::addColumn<float>("scale");
    QTest::addColumn<QPointF>("focus");
    // plot 200 x 100: (200 - 50) / w or (100 - 50) / h
    QTest::newRow("wide") << Points{{1000, 1000}, {1300, 1000}, {1300, 1100}} << 0.5f << QPointF(1150, 1050);
    // The width alone would allow 150 / 10 = 15, the height only 50 / 100 = 0.5, so the height
    // decides.
    QTest::newRow("tall") << Points{{1000, 1000}, {1010, 1000}, {1010, 1100}} << 0.5f << QPointF(1005, 1050);
    // Both quotients would divide by zero; the focus still moves to the path, but the scale stays
    // as it was.
    QTest::newRow("zero extent keeps the scale") << Points{{1000, 1000}, {1000, 1000}} << 1.0f << QPointF(1000, 1000);
}

void TestChartMap::zoomToPath()
{
    QFETCH(Points, points);
    QFETCH(float, scale);
    QFETCH(QPointF, focus);
    MapRig rig;
    CChartMapPath* path = rig.AddPath(points);
    rig.map->ZoomToPath(path);
    QCOMPARE(rig.map->m_fScaleWorld, scale);
    // The reciprocal is stored beside the scale, so the two have to change together.
    QCOMPARE(rig.map->m_fPixelsToUnits, 1.0f / scale);
    QCOMPARE(QPointF(rig.map->m_fFocusX, rig.map->m_fFocusY), focus);
    // No path is a permitted argument; it is enough here that the call returns.
    rig.map->ZoomToPath(nullptr);
}

// Only the sign of the delta counts, not its size, and the scale stays between 0.01 and 100. A
// delta of 0 is not above zero and so falls on the side that zooms out.
void TestChartMap::wheelStepsWithinBounds_data()
{
    QTest::addColumn<float>("scale");
    QTest::addColumn<int>("delta");
    QTest::addColumn<float>("after");
    QTest::newRow("up") << 1.0f << 120 << 1.01f;
    QTest::newRow("up by a large delta is still one step") << 1.0f << 960 << 1.01f;
    QTest::newRow("down") << 1.0f << -120 << 0.99f;
    QTest::newRow("zero delta zooms out") << 1.0f << 0 << 0.99f;
    QTest::newRow("down at the lower bound") << 0.01f << -120 << 0.01f;
    QTest::newRow("up at the upper bound") << 100.0f << 120 << 100.0f;
}

void TestChartMap::wheelStepsWithinBounds()
{
    QFETCH(float, scale);
    QFETCH(int, delta);
    QFETCH(float, after);
    MapRig rig;
    rig.map->SetScaleWorld(scale);
    // The event counts as handled even in the rows where a bound leaves the scale unchanged.
    QVERIFY(rig.map->OnWheel(QPoint(50, 50), delta, 0));
    QCOMPARE(rig.map->m_fScaleWorld, after);
}

// The marker half is 4 / scale / 2 cut to a whole number: 1.33 gives 1 at scale 1.5, and 0.8 gives
// 0 at scale 2.5. The arrow index is the heading divided by 5, also cut, so 93 gives 18 and the
// headings 0 to 359 give 0 to 71.
void TestChartMap::markerHalfAndArrowIndex_data()
{
    QTest::addColumn<float>("scale");
    QTest::addColumn<int>("half");
    QTest::addColumn<int>("heading");
    QTest::addColumn<int>("arrow");
    QTest::newRow("scale 1") << 1.0f << 2 << 0 << 0;
    QTest::newRow("scale 0.5") << 0.5f << 4 << 93 << 18;
    QTest::newRow("scale 1.5") << 1.5f << 1 << 180 << 36;
    QTest::newRow("scale 2") << 2.0f << 1 << 270 << 54;
    QTest::newRow("scale 2.5 hides the square") << 2.5f << 0 << 359 << 71;
}

void TestChartMap::markerHalfAndArrowIndex()
{
    QFETCH(float, scale);
    QFETCH(int, half);
    QFETCH(int, heading);
    QFETCH(int, arrow);
    MapRig rig;
    rig.map->SetScaleWorld(scale);
    QCOMPARE(rig.map->MarkerHalf(4), half);
    QCOMPARE(CChartMap::ArrowIndex(heading), arrow);
}

void TestChartMap::rotateFourTimesReturnsThePath()
{
    MapRig rig;
    const Points start{{100, 100}, {300, 120}, {250, 400}, {90, 310}};
    CChartMapPath* path = rig.AddPath(start);
    // The centre is that of the bounding box: x from 90 to 300, y from 100 to 400. A quarter turn
    // leaves the box's centre where it is, which is why four of them can bring the path back. The
    // first point, at (-95, -150) from the centre, goes to (150, -95) from it, which is (345,
    // 155).
    path->Rotate(90);
    // a positive angle turns clockwise on the screen: the first point goes from the
    // upper left to the upper right of the centre (195, 250)
    QVERIFY(CoordAt(*path, 0)->m_fX > 195.0f && CoordAt(*path, 0)->m_fY < 250.0f);
    for (int i = 0; i < 3; ++i)
        path->Rotate(90);
    const Points after = WorldPoints(*path);
    for (int i = 0; i < start.size(); ++i) {
        // The turns are calculated in floating point, so the points come back only to within a
        // small error.
        QVERIFY2(std::abs(after[i].x() - start[i].x()) < 0.01, qPrintable(QString::number(after[i].x())));
        QVERIFY(std::abs(after[i].y() - start[i].y()) < 0.01);
    }
}

void TestChartMap::scaleAndOffset()
{
    MapRig rig;
    CChartMapPath* path = rig.AddPath({{100, 100}, {300, 100}, {300, 200}});
    // Scaling keeps the centre of the bounding box, (200, 150): x = 100 becomes 200 - 2 * 100 = 0,
    // and y = 200 becomes 150 + 2 * 50 = 250.
    path->Scale(2.0f);
    QCOMPARE(WorldPoints(*path), (Points{{0, 50}, {400, 50}, {400, 250}}));
    // A factor of 0 puts every coordinate on the centre. The coordinates stay in the path, but
    // their spread is gone, so no later scaling can bring the shape back.
    path->Scale(0.0f);
    QCOMPARE(WorldPoints(*path), (Points{{200, 150}, {200, 150}, {200, 150}}));
    path->Offset(-10, 0);
    QCOMPARE(WorldPoints(*path), (Points{{190, 150}, {190, 150}, {190, 150}}));
    rig.map->PathEdited(path);   // geometry of a collapsed path: no failure
    // All segments now begin and end on one position, so none of them adds to the ring.
    QCOMPARE(path->RingCount(), 0);
}

void TestChartMap::insertMidpoints()
{
    MapRig rig;
    CChartMapPath* path = rig.AddPath({{0, 0}, {100, 0}, {100, 100}});
    // the closing segment's midpoint goes after the last coordinate
    path->InsertMidpoint(CoordAt(*path, 2), CoordAt(*path, 0));
    // Inserted at the end and not at the front, the new point keeps the first coordinate first.
    QCOMPARE(WorldPoints(*path), (Points{{0, 0}, {100, 0}, {100, 100}, {50, 50}}));
    path->InsertMidpoint(CoordAt(*path, 0), CoordAt(*path, 1));
    QCOMPARE(WorldPoints(*path), (Points{{0, 0}, {50, 0}, {100, 0}, {100, 100}, {50, 50}}));
    path->InsertAllMidpoints();
    // Five coordinates make five segments, the closing one included, and each gets a midpoint: 5 +
    // 5 = 10. The last one halves the way from (50, 50) to (0, 0).
    QCOMPARE(path->m_coords.GetCount(), 10);
    QCOMPARE(WorldPoints(*path).last(), QPointF(25, 25));
    QCOMPARE(WorldPoints(*path)[1], QPointF(25, 0));
    // A set drops duplicates, so ten entries prove that the inserted coordinates got ids of their
    // own; 0 must not be among them.
    QSet<qint32> ids;
    for (const CChartMapCoord* c : path->m_coords.Items<CChartMapCoord>())
        ids.insert(c->id);
    QCOMPARE(ids.size(), 10);
    QVERIFY(!ids.contains(0));
}

void TestChartMap::hitTestTakesTheFirstPath()
{
    MapRig rig(RECT{0, 0, 400, 300});
    // The focus is put on the centre of the 400 x 300 plot at scale 1, so canvas and world numbers
    // are the same and the points below can be read against the paths directly.
    rig.map->SetWorldFocusCoord(200, 150);   // world = canvas
    CChartMapPath* first = rig.AddPath({{50, 100}, {300, 100}, {300, 200}, {50, 200}});
    CChartMapPath* second = rig.AddPath({{60, 100}, {200, 100}, {200, 40}});
    // The point lies one unit off the top segment of both paths. The path added earlier wins.
    QCOMPARE(rig.map->HitTestPath(150, 101), first);
    QCOMPARE(first->m_selectedPolygons.GetCount(), 1);
    // Polygon ids count from 1, so this is the segment from the first coordinate to the second.
    QCOMPARE(first->m_selectedPolygons.FirstAs<CChartMapPathPoly>()->id, 1);
    // The middle of the first path is 50 units from its nearest segment. Only the 12 units on
    // either side of a segment can be hit, not the area the path encloses.
    QCOMPARE(rig.map->HitTestPath(150, 150), nullptr);
    QCOMPARE(rig.map->HitTestPath(205, 50), second);
    // a point on a coordinate also selects it
    QCOMPARE(rig.map->HitTestPath(301, 199), first);
    // The hit point is one unit off (300, 200) in each direction, so it need not match the
    // coordinate exactly.
    QCOMPARE(first->m_selectedCoords.FirstAs<CChartMapCoord>(), CoordAt(*first, 2));
}

void TestChartMap::selection()
{
    MapRig rig;
    CChartMapPath* a = rig.AddPath({{0, 0}, {100, 0}});
    CChartMapPath* b = rig.AddPath({{0, 50}, {100, 50}});
    rig.map->SelectPath(a, true, false);
    rig.map->SelectPath(b, true, false);
    // Selecting a path that is already selected adds no second entry, so the list still holds two.
    rig.map->SelectPath(a, true, false);
    QCOMPARE(rig.map->m_selectedPaths.GetCount(), 2);
    QCOMPARE(rig.map->SelectedPath(), a);
    // With the last argument true the other selections are dropped first. The flag on each path
    // has to follow the map's list.
    rig.map->SelectPath(b, true, true);
    QCOMPARE(rig.map->m_selectedPaths.GetCount(), 1);
    QVERIFY(!a->m_bSelected && b->m_bSelected);
    b->SelectCoord(CoordAt(*b, 0), true, false);
    rig.map->ClearAllSelections();
    // A selected coordinate is recorded twice, in its path's list and in its own flag. Clearing
    // the map has to reach both, besides its own list of paths.
    QVERIFY(rig.map->m_selectedPaths.IsEmpty() && b->m_selectedCoords.IsEmpty() && !CoordAt(*b, 0)->m_bSelected);
    // deleting a selected path leaves no selection behind
    rig.map->SelectPath(b, true, false);
    rig.map->DeletePath(b);
    QCOMPARE(rig.map->m_paths.GetCount(), 1);
    // The list must let go of the path when it is deleted, or SelectedPath would return a pointer
    // to an object that no longer exists.
    QVERIFY(rig.map->SelectedPath() == nullptr);
}

void TestChartMap::recordIsThreeZeros()
{
    ScriptedUi ui;
    MapRig rig;
    rig.AddPath({{0, 0}, {100, 0}});
    CArchive ar;
    // Written twice for two reasons: the length shows that a record is 12 bytes, although the map
    // holds a path, and the log line checked below must not be repeated.
    rig.map->Serialize(ar);
    rig.map->Serialize(ar);
    QCOMPARE(ar.Data(), QByteArray(24, '\0'));
    CArchive in(ar.Data());
    rig.map->Serialize(in);
    // Reading takes exactly one record, so whatever follows the map in an archive is still read
    // from the right place.
    QCOMPARE(in.BytesLeft(), 12);
    // the log tells once where paths are kept
    QCOMPARE(ui.Lines(vx::OUTPUT_DESIGN).size(), 1);
    QVERIFY(ui.Lines(vx::OUTPUT_DESIGN).first().contains(QStringLiteral("Export Path...")));
}

// Fixes the file format byte for byte. A name with a comma or quotes is put in quotes and its
// inner quotes are doubled; the lines end in CR LF.
void TestChartMap::exportBytes()
{
    QTemporaryDir dir;
    CChartMapPath path;
    path.id = 77;
    path.m_strName = QStringLiteral("Dock, \"east\"");
    path.m_fLength = 123.5f;
    // Positions are written as whole numbers, rounded and not cut: 10.6 becomes 11, 20.4 becomes
    // 20 and 7.5 becomes 8. The row number comes before the coordinate's id, 5 here.
    path.AddCoord(5, 10.6f, 20.4f, QString(), 0, 4);
    path.AddCoord(9, -3.0f, 7.5f, QString(), 0, 4);
    const QString file = dir.filePath(QStringLiteral("dock.cpe"));
    QVERIFY(CChartMap::ExportPath(file, path));
    QCOMPARE(ReadFile(file), QByteArray("name,\"Dock, \"\"east\"\"\"\r\n"
                                        "id,77\r\n"
                                        "lengthft,123.5000\r\n"
                                        "velocityftpersec,7.8700\r\n"
                                        "coord,1,5,11,20\r\n"
                                        "coord,2,9,-3,8\r\n"));
}

void TestChartMap::roundTripKeepsNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("Loop A");
    QTest::newRow("comma") << QStringLiteral("Hall 1, west");
    QTest::newRow("quotes") << QStringLiteral("The \"long\" one");
    // The name begins and ends with a quote, so the doubled quotes stand right beside the
    // enclosing ones, where a reader could most easily take the end of the field too early.
    QTest::newRow("both at the ends") << QStringLiteral("\",x,\"");
    QTest::newRow("empty") << QString();
}

void TestChartMap::roundTripKeepsNames()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    MapRig rig;
    // Whole positions are used on purpose: export rounds them, so fractions would not survive the
    // comparison of the points below.
    CChartMapPath* path = rig.AddPath({{10, 20}, {300, 20}, {300, 200}, {10, 200}}, 4321);
    path->m_strName = name;
    path->m_fLength = 88.25f;
    path->m_fVelocity = -2.5f;
    const QString file = dir.filePath(QStringLiteral("p.cpe"));
    QVERIFY(CChartMap::ExportPath(file, *path));
    // Read into a second, empty map, so the id 4321 is free there and import has no question to
    // ask.
    MapRig other;
    CChartMapPath* read = other.map->ImportPath(file);
    QVERIFY(read);
    QCOMPARE(read->m_strName, name);
    QCOMPARE(read->id, 4321);
    QCOMPARE(read->m_fLength, 88.25f);
    QCOMPARE(read->m_fVelocity, -2.5f);
    QCOMPARE(WorldPoints(*read), WorldPoints(*path));
    QCOMPARE(read->m_polygons.GetCount(), 4);
    QCOMPARE(read->RingCount(), path->RingCount());
    // An imported path is finished: it is neither selected nor left as the path under
    // construction.
    QVERIFY(!read->m_bSelected && other.map->m_pConstruction == nullptr);
}

// The first four rows that are not blank are taken by their place: name, id, length, velocity. A
// row whose key does not fit its place is passed over and the field keeps its default: an empty
// name, a fresh id, length 0 or velocity 7.87.
void TestChartMap::importRules_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id");   // -1: a fresh one
    QTest::addColumn<float>("length");
    QTest::addColumn<float>("velocity");
    QTest::addColumn<Points>("points");
    const QByteArray head = "name,A\r\nid,12\r\nlengthft,50\r\nvelocityftpersec,3\r\n";
    QTest::newRow("CR LF") << head + "coord,1,1,10,10\r\ncoord,2,2,50,10\r\n" << "A" << 12 << 50.0f << 3.0f
                           << Points{{10, 10}, {50, 10}};
    QTest::newRow("LF") << QByteArray("name,A\nid,12\nlengthft,50\nvelocityftpersec,3\ncoord,1,1,10,10\n") << "A"
                        << 12 << 50.0f << 3.0f << Points{{10, 10}};
    QTest::newRow("trailing blank lines") << head + "coord,1,1,10,10\r\n\r\n\r\n" << "A" << 12 << 50.0f << 3.0f
                                          << Points{{10, 10}};
    // The blank line does not use up a place, or the id row would stand third and be ignored.
    QTest::newRow("blank line inside") << QByteArray("name,A\r\n\r\nid,12\r\nlengthft,50\r\nvelocityftpersec,3\r\n")
                                       << "A" << 12 << 50.0f << 3.0f << Points{};
    QTest::newRow("keys ignore case") << QByteArray("NAME,B\r\nId,13\r\nLengthFt,5\r\nVELOCITYFTPERSEC,1\r\n") << "B"
                                      << 13 << 5.0f << 1.0f << Points{};
    // Without the name row every row stands one place too early, so none of the four is taken. The
    // coord row comes after the fourth place and is still read.
    QTest::newRow("rows matched by place") << QByteArray("id,12\r\nlengthft,50\r\nvelocityftpersec,3\r\nx,y\r\n"
                                                         "coord,1,1,10,10\r\n")
                                           << "" << -1 << 0.0f << 7.87f << Points{{10, 10}};
    QTest::newRow("length 0 or less kept, negative velocity taken")
        << QByteArray("name,A\r\nid,12\r\nlengthft,-4\r\nvelocityftpersec,-3\r\n") << "A" << 12 << 0.0f << -3.0f
        << Points{};
    // A coord row has exactly five fields. Six or three fields are skipped without a message,
    // while a row of a single field makes the whole import fail.
    QTest::newRow("coord rows of other lengths skipped") << head + "coord,1,1,10,10,9\r\ncoord,2,2,30\r\n" << "A" << 12
                                                         << 50.0f << 3.0f << Points{};
    QTest::newRow("id 0 gets a fresh id") << QByteArray("name,A\r\nid,0\r\n") << "A" << -1 << 0.0f << 7.87f
                                          << Points{};
    QTest::newRow("id without digits gets a fresh id") << QByteArray("name,A\r\nid,abc\r\n") << "A" << -1 << 0.0f
                                                       << 7.87f << Points{};
}

void TestChartMap::importRules()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(int, id);
    QFETCH(float, length);
    QFETCH(float, velocity);
    QFETCH(Points, points);
    ScriptedUi ui;
    QTemporaryDir dir;
    MapRig rig;
    CChartMapPath* path = rig.map->ImportPath(WriteFile(dir, QStringLiteral("in.cpe"), bytes));
    QVERIFY(path);
    // Rows that are skipped or replaced by defaults are no reason to disturb the user.
    QVERIFY(ui.Messages().isEmpty());
    QCOMPARE(path->m_strName, name);
    // A fresh id cannot be foretold, so only its range is checked.
    if (id >= 0)
        QCOMPARE(path->id, id);
    else
        QVERIFY(path->id > 0 && path->id < 32000);
    QCOMPARE(path->m_fLength, length);
    QCOMPARE(path->m_fVelocity, velocity);
    QCOMPARE(WorldPoints(*path), points);
    QCOMPARE(rig.map->m_paths.GetCount(), 1);
}

void TestChartMap::damagedFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a row of one field") << QByteArray("name,A\r\nid\r\n") << "line 2 has fewer than two fields";
    // Blank lines are skipped when rows are matched by place but are counted in the message, so
    // the number given is the line as an editor shows it.
    QTest::newRow("one field after blank lines") << QByteArray("name,A\r\n\r\n\r\nid,5\r\ncoord\r\n")
                                                 << "line 5 has fewer than two fields";
    QTest::newRow("position out of range") << QByteArray("name,A\r\nid,5\r\nlengthft,1\r\nvelocityftpersec,1\r\n"
                                                         "coord,1,1,10,1e12\r\n")
                                           << "line 5 holds a position out of range";
    // NaN compares false with every bound, so a check that only asks whether a value is too large
    // would let it through. It is refused with the same reason as a value out of range.
    QTest::newRow("not a number") << QByteArray("name,A\r\nid,5\r\nlengthft,1\r\nvelocityftpersec,1\r\n"
                                                "coord,1,1,nan,4\r\n")
                                  << "line 5 holds a position out of range";
}

void TestChartMap::damagedFilesAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    ScriptedUi ui;
    QTemporaryDir dir;
    MapRig rig;
    QCOMPARE(rig.map->ImportPath(WriteFile(dir, QStringLiteral("bad.cpe"), bytes)), nullptr);
    // A refused file leaves nothing behind in the map, even where valid rows came before the bad
    // one.
    QCOMPARE(rig.map->m_paths.GetCount(), 0);
    QCOMPARE(ui.Messages().size(), 1);
    QVERIFY2(ui.Messages().first().text.contains(reason), qPrintable(ui.Messages().first().text));

    // Emptied so that the count below belongs to the missing file alone.
    ui.Clear();
    QCOMPARE(rig.map->ImportPath(dir.filePath(QStringLiteral("missing.cpe"))), nullptr);
    QCOMPARE(ui.Messages().size(), 1);
}

void TestChartMap::absurdCoordinateCountIsRefused()
{
    ScriptedUi ui;
    QTemporaryDir dir;
    QByteArray bytes("name,Big\r\nid,5\r\nlengthft,1\r\nvelocityftpersec,1\r\n");
    // The loop includes the limit itself and so writes one row more than is allowed. The file is
    // refused as a whole, not cut to the first rows.
    for (int i = 0; i <= CChartMap::kMaxImportCoords; ++i)
        bytes += "coord,1," + QByteArray::number(i + 1) + ",1,2\r\n";
    MapRig rig;
    QCOMPARE(rig.map->ImportPath(WriteFile(dir, QStringLiteral("big.cpe"), bytes)), nullptr);
    QCOMPARE(ui.Messages().size(), 1);
    QVERIFY(ui.Messages().first().text.contains(QStringLiteral("more than")));
    QCOMPARE(rig.map->m_paths.GetCount(), 0);
}

void TestChartMap::importedIdClash()
{
    ScriptedUi ui;
    QTemporaryDir dir;
    MapRig rig;
    rig.AddPath({{0, 0}, {10, 0}}, 12);
    const QString file = WriteFile(dir, QStringLiteral("c.cpe"), "name,A\r\nid,12\r\ncoord,1,0,1,1\r\n");
    // The answer has to be queued before the import, since the question is asked while ImportPath
    // runs.
    ui.PushAnswer(vx::IDNO);
    CChartMapPath* kept = rig.map->ImportPath(file);
    // No keeps the id from the file, so two paths may share an id afterwards. Yes gives the
    // imported path a new one.
    QCOMPARE(kept->id, 12);
    QVERIFY(ui.Messages().first().text.contains(QStringLiteral("There is already a path with ID: 12.")));
    ui.PushAnswer(vx::IDYES);
    CChartMapPath* fresh = rig.map->ImportPath(file);
    QVERIFY(fresh->id != 12 && fresh->id > 0);
    // Either answer adds the path; the question is only about the id. One path from the rig and
    // two imports make three.
    QCOMPARE(rig.map->m_paths.GetCount(), 3);
}

// The folder does not exist and export does not create it. The caller gets false and the user one
// message.
void TestChartMap::exportToUnwritablePlaceIsReported()
{
    ScriptedUi ui;
    CChartMapPath path;
    QVERIFY(!CChartMap::ExportPath(QStringLiteral("/nonexistent-folder/x/p.cpe"), path));
    QCOMPARE(ui.Messages().size(), 1);
}

void TestChartMap::nextPathNameIsTheFirstFree()
{
    MapRig rig;
    rig.AddPath({{0, 0}})->m_strName = QStringLiteral("Path 1");
    rig.AddPath({{0, 0}})->m_strName = QStringLiteral("Path 3");
    // The number is found by looking for a gap. Counting the paths and adding one would give Path
    // 3, which is taken.
    QCOMPARE(rig.map->NextPathName(), QStringLiteral("Path 2"));
}

// A path file of a dozen coordinates a million units out made a ring of 20 million
// positions (393 MB); any path file up to 1 MB now costs a bounded ring that still
// walks the whole path in order.
void TestChartMap::farCoordinatesKeepTheRingSmall_data()
{
    QTest::addColumn<int>("coords");
    QTest::addColumn<int>("spread");   // the coordinates alternate between -spread and +spread
    QTest::newRow("a dozen at a million") << 12 << 1000000;
    QTest::newRow("a megabyte of far coordinates") << 28000 << 1000000;
    // Here the size comes from the number of segments and not their length: about 28000 * 39, over
    // a million positions.
    QTest::newRow("a megabyte of near coordinates") << 28000 << 20;
}

void TestChartMap::farCoordinatesKeepTheRingSmall()
{
    QFETCH(int, coords);
    QFETCH(int, spread);
    ScriptedUi ui;
    QTemporaryDir dir;
    QByteArray bytes("name,Far\r\nid,5\r\nlengthft,100\r\nvelocityftpersec,1\r\n");
    for (int i = 0; i < coords; ++i) {
        // The points go round four corners, and x changes sign at each step. Every segment, the
        // closing one too, is therefore 2 * spread long in x, the most that coordinates within the
        // spread allow.
        const int x = (i % 2 ? spread : -spread);
        const int y = (i / 2 % 2 ? spread : -spread);
        bytes += "coord," + QByteArray::number(i + 1) + "," + QByteArray::number(i + 1) + "," + QByteArray::number(x)
                 + "," + QByteArray::number(y) + "\r\n";
    }
    // Guards the test's own data: the rows have to stay within the one megabyte they claim to
    // cover.
    QVERIFY(bytes.size() <= 1024 * 1024);
    MapRig rig;
    CChartMapPath* path = rig.map->ImportPath(WriteFile(dir, QStringLiteral("far.cpe"), bytes));
    QVERIFY(path);
    QVERIFY(ui.Messages().isEmpty());
    QCOMPARE(path->m_coords.GetCount(), coords);

    // Capacity is measured and not size, so room reserved and never filled counts as well. A
    // position takes 4 bytes each for x and y and 2 for its heading.
    const qint64 ringBytes = qint64(path->m_ringX.capacity() + path->m_ringY.capacity()) * 4
                             + qint64(path->m_ringHeadings.capacity()) * 2;
    QVERIFY2(ringBytes < 100LL * 1024 * 1024, qPrintable(QString::number(ringBytes)));
    QVERIFY(path->RingCount() <= CChartMapPath::kMaxRingPositions);
    QCOMPARE(int(path->m_ringHeadings.size()), path->RingCount());
    // the ring still goes round: positions within the coordinates' span, and each
    // step along it a small part of the whole way
    QVERIFY(path->RingCount() > 0);
    // The average distance between neighbouring positions, against which the longest single step
    // is measured.
    const double step = path->m_dTotalDistance / path->RingCount();
    double longest = 0.0;
    for (int i = 0; i < path->RingCount(); ++i) {
        const qint32 x = path->m_ringX[size_t(i)], y = path->m_ringY[size_t(i)];
        QVERIFY(std::abs(x) <= spread && std::abs(y) <= spread);
        if (i > 0)
            longest = std::max(longest, std::hypot(double(x - path->m_ringX[size_t(i - 1)]),
                                                   double(y - path->m_ringY[size_t(i - 1)])));
    }
    // Steps may differ, as segments do not divide evenly, but a skipped segment would show as a
    // far longer jump. The added 2 allows for whole-number positions where the average step is
    // itself only about one unit.
    QVERIFY2(longest <= 4.0 * step + 2.0, qPrintable(QStringLiteral("%1 against %2").arg(longest).arg(step)));
    // The ratio follows from the ring as it was built, over the 100 feet in the file, so objects
    // keep their speed in feet when the ring holds fewer positions.
    QCOMPARE(path->m_fPositionsPerFoot, float(path->RingCount()) / 100.0f);
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included here, after the class.
QTEST_MAIN(TestChartMap)
#include "tst_chartmap.moc"
