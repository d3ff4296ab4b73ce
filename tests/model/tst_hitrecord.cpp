/*
 * Checks the state of a hit record and the geometry drawn from it while a connector is dragged.
 * The route test feeds start and end points from its data table into ConnectorRoute::Compute and
 * compares the resulting points, direction flag and stored end. The drag tests set the two drag
 * points of a HitRecord, then derive a rectangle, painter paths and real pixels from them. The
 * path tests rely on the same routing rules that the table pins down, so a change to the bends
 * shows up in both places.
 */
#include "model/HitRecord.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {
// Copies only the first m_nCount points, because entries beyond the count are not part of the
// route.
QList<QPoint> RoutePoints(const ConnectorRoute& r)
{
    QList<QPoint> out;
    for (int i = 0; i < r.m_nCount; ++i)
        out << QPoint(r.m_points[i].x, r.m_points[i].y);
    return out;
}
} // namespace

class TestHitRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults();
    void route_data();
    void route();
    void dragPointsAndRect();
    void dragLinePaths();
};

void TestHitRecord::defaults()
{
    HitRecord hit;
    QVERIFY(!hit.m_pObject);
    QCOMPARE(hit.m_nType, 0);
    QCOMPARE(hit.m_crColour, COLORREF(0x99FFFF));
    QCOMPARE(hit.m_route.m_nCount, 0);
    QCOMPARE(hit.m_route.m_nSettings[0], 1);
    QCOMPARE(hit.m_route.m_nSettings[1], 0);
    QCOMPARE(hit.m_route.m_nSettings[2], 1);

    // Two locals serve as distinct addresses to tell current, previous and hover objects apart.
    int a = 0, b = 0;
    hit.m_pObject = &a;
    hit.m_nType = 31;
    hit.SavePrevious();
    hit.m_pObject = &b;
    hit.m_nType = 78;
    // SavePrevious copied object and type when it was called, so the later change to b and 78
    // leaves a and 31 in place.
    QCOMPARE(hit.m_pPrevObject, static_cast<void*>(&a));
    QCOMPARE(hit.m_nPrevType, 31);
    hit.SetHover(79, &b);
    QCOMPARE(hit.m_nHoverType, 79);
    QCOMPARE(hit.ObjectAs<int>(), &b);
    hit.Reset();
    QVERIFY(!hit.m_pObject && !hit.m_pPrevObject && !hit.m_pHoverObject);
}

void TestHitRecord::route_data()
{
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QPoint>("end");
    QTest::addColumn<QList<QPoint>>("points");
    // Upward means that the end has a smaller y than the start; equal heights count as not upward.
    QTest::addColumn<bool>("upward");

    QTest::newRow("same height") << QPoint(10, 50) << QPoint(200, 50)
                                 << QList<QPoint>{{10, 50}, {200, 50}} << false;
    QTest::newRow("same column") << QPoint(10, 50) << QPoint(10, 20) << QList<QPoint>{{10, 50}, {10, 20}} << true;
    // 20 px to the right: bends at the midpoint, no clamping below 24 px
    QTest::newRow("right 20") << QPoint(100, 100) << QPoint(120, 140)
                              << QList<QPoint>{{100, 100}, {110, 100}, {110, 140}, {120, 140}} << false;
    // The odd width is halved with truncation: 23 / 2 gives 11, which is the x of both bends.
    QTest::newRow("right 23 odd") << QPoint(0, 10) << QPoint(23, 0)
                                  << QList<QPoint>{{0, 10}, {11, 10}, {11, 0}, {23, 0}} << true;
    QTest::newRow("right 200") << QPoint(0, 0) << QPoint(200, 60)
                               << QList<QPoint>{{0, 0}, {100, 0}, {100, 60}, {200, 60}} << false;
    // end to the left: seven points, stepping out 12 px on both sides
    QTest::newRow("left") << QPoint(300, 100) << QPoint(100, 201)
                          << QList<QPoint>{{300, 100}, {312, 100}, {312, 150}, {200, 150}, {88, 150}, {88, 201},
                                           {100, 201}}
                          << false;
    // The outer columns are 300 + 12 = 312 and 101 - 12 = 89. The crossing lies at y (100 + 41) /
    // 2 = 70 and its middle point at x (300 + 101) / 2 = 200, both rounded down.
    QTest::newRow("left upward") << QPoint(300, 100) << QPoint(101, 41)
                                 << QList<QPoint>{{300, 100}, {312, 100}, {312, 70}, {200, 70}, {89, 70}, {89, 41},
                                                  {101, 41}}
                                 << true;
}

void TestHitRecord::route()
{
    QFETCH(QPoint, start);
    QFETCH(QPoint, end);
    QFETCH(QList<QPoint>, points);
    QFETCH(bool, upward);
    ConnectorRoute r;
    r.Compute(start.x(), start.y(), end.x(), end.y());
    QCOMPARE(RoutePoints(r), points);
    QCOMPARE(r.m_bUpward, upward);
    // The end is kept exactly as passed in, whatever bends were inserted before it.
    QCOMPARE(r.m_ptEnd, (POINT{end.x(), end.y()}));
}

void TestHitRecord::dragPointsAndRect()
{
    HitRecord hit;
    // The flag selects which end SetDragPoint writes: the start while it is true, the end once it
    // is false.
    hit.m_bDragStart = true;
    hit.SetDragPoint(50, 10);
    hit.m_bDragStart = false;
    hit.SetDragPoint(5, 80);
    QCOMPARE(hit.m_ptDragStart, (POINT{50, 10}));
    QCOMPARE(hit.m_ptDragEnd, (POINT{5, 80}));
    RECT r;
    hit.GetDragRect(r);
    // The drag ran to the left, so the corners are sorted: left is min(50, 5) = 5 and right is 50,
    // while top 10 and bottom 80 were already in order.
    QCOMPARE(r, (RECT{5, 10, 50, 80}));
}

void TestHitRecord::dragLinePaths()
{
    HitRecord hit;
    hit.m_ptDragStart = POINT{10, 10};
    hit.m_ptDragEnd = POINT{110, 60};

    // straight: to 4 px left of the end
    const QPainterPath straight = hit.DragLinePath(HitRecord::StyleStraight);
    QCOMPARE(straight.elementCount(), 2);
    QCOMPARE(straight.currentPosition(), QPointF(106, 60));
    // elbow: the route's four points
    const QPainterPath elbow = hit.DragLinePath(HitRecord::StyleElbow);
    QCOMPARE(elbow.elementCount(), 4);
    // Element 0 is the move to the start, so element 1 is the first bend, at x (10 + 110) / 2 =
    // 60.
    QCOMPARE(QPointF(elbow.elementAt(1)), QPointF(60, 10));
    QCOMPARE(elbow.currentPosition(), QPointF(110, 60));
    // Bezier: one cubic curve through the four points
    const QPainterPath bezier = hit.DragLinePath(HitRecord::StyleBezier);
    // QPainterPath stores a cubic curve as three elements, which with the initial move makes four.
    QCOMPARE(bezier.elementCount(), 4);
    QVERIFY(bezier.elementAt(1).type == QPainterPath::CurveToElement);
    QCOMPARE(bezier.currentPosition(), QPointF(110, 60));
    // a two-point route stays a line in the Bezier style
    hit.m_ptDragEnd = POINT{200, 10};
    // Start and end now share y = 10, so the route has two points and the path is one move and one
    // line.
    QCOMPARE(hit.DragLinePath(HitRecord::StyleBezier).elementCount(), 2);

    // drawing puts the end marker (image 1) and the start marker (image 4)
    QImage canvas(240, 100, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QImage red(4, 4, QImage::Format_ARGB32), blue(4, 4, QImage::Format_ARGB32), none(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    none.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setPen(QPen(Qt::black, 1));
    // The images at positions 0, 2 and 3 are transparent, so using one of them by mistake would
    // leave the sampled pixels without the expected colour.
    hit.DrawDragLine(painter, HitRecord::StyleElbow, {none, red, none, none, blue});
    painter.end();
    // The samples are at (190, 2) for the end marker, (2, 2) for the start marker and (100, 10) on
    // the horizontal line between them.
    QCOMPARE(canvas.pixelColor(200 - 10, 10 - 8), QColor(Qt::red));
    QCOMPARE(canvas.pixelColor(10 - 8, 10 - 8), QColor(Qt::blue));
    QCOMPARE(canvas.pixelColor(100, 10), QColor(Qt::black));
}

QTEST_GUILESS_MAIN(TestHitRecord)
#include "tst_hitrecord.moc"
