/*
 * Checks where a dial's major ticks and their labels fall, how the tick line is drawn, and the
 * stored form of a chart scale. The geometry tests set up a tick and compare its computed fields
 * without painting; one test paints into an image and reads pixels back, and the last compares
 * record bytes. Angles are in degrees and grow clockwise on screen, because y grows downward.
 * Every test builds its own objects, so the tests share no state.
 */
#include "ArchiveTesting.h"
#include "ByteBuilder.h"
#include "charts/ChartScale.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

// A tick on a dial centred at (200, 200) of radius 100, 10 px long, its label 20 px in.
void SetupTick(CChartMajorTick& tick, double value, double range, double start, double sweep, qint32 mode = 0,
               qint32 fontSize = 24)
{
    // The second argument is the scale's minimum, fixed at 0 here, so a tick lies at start + value
    // / range x sweep. The label distance follows from the radius: 100 - 20 = 80.
    tick.Setup(value, 0.0, range, start, sweep, 100.0, 200, 200, 10, 20.0f, false, QStringLiteral("Arial"), fontSize,
               false, mode);
}

// The expected bytes of one font record: five 32-bit numbers, eight single bytes and a face name
// of 32 UTF-16 units, 20 + 8 + 64 = 92 bytes.
ByteBuilder LogFont(qint32 height)
{
    ByteBuilder b;
    b.i32(height).i32(0).i32(0).i32(0).i32(400);
    b.u8(0).u8(0).u8(0).u8(0).u8(3).u8(2).u8(4).u8(0x22);
    for (QChar c : QStringLiteral("Arial"))
        b.u8(quint8(c.unicode())).u8(0);
    // The name takes five units, so 27 zero units fill up its field; without them everything after
    // this record would shift.
    b.zeros((32 - 5) * 2);
    return b;
}

} // namespace

// QtTest runs the private slots and takes the rows for a slot from the one with the same name plus
// "_data", so such a pair must be renamed together.
class TestDialTicks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tickEnds_data();
    void tickEnds();
    void labelModes_data();
    void labelModes();
    void decimalsKeepThePlace();
    void degenerateDials();
    void rotatedLabelEscapement();
    void drawsTheTickLine();
    void scaleRecord();
};

void TestDialTicks::tickEnds_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("sweep");
    QTest::addColumn<POINT>("outer");
    QTest::addColumn<POINT>("inner");

    // the minimum lies at the start angle, minimum + range at start + sweep
    QTest::newRow("minimum, start 0") << 0.0 << 0.0 << 90.0 << POINT{300, 200} << POINT{290, 200};
    QTest::newRow("maximum, sweep 90") << 100.0 << 0.0 << 90.0 << POINT{200, 300} << POINT{200, 290};
    // 90 + 50 / 100 x 180 = 180 degrees, so the tick points left: x is 200 - 100 at the outer end
    // and 200 - 90 at the inner.
    QTest::newRow("middle, start 90, sweep 180") << 50.0 << 90.0 << 180.0 << POINT{100, 200} << POINT{110, 200};
    QTest::newRow("minimum, start 270 (up)") << 0.0 << 270.0 << 90.0 << POINT{200, 100} << POINT{200, 110};
    // 135 degrees: cosine and sine of 0.7071, products cut toward zero
    QTest::newRow("135 degrees") << 0.0 << 135.0 << 270.0 << POINT{130, 270} << POINT{137, 263};
}

void TestDialTicks::tickEnds()
{
    QFETCH(double, value);
    QFETCH(double, start);
    QFETCH(double, sweep);
    QFETCH(POINT, outer);
    QFETCH(POINT, inner);
    CChartMajorTick tick;
    SetupTick(tick, value, 100.0, start, sweep);
    QCOMPARE(tick.m_ptOuter, outer);
    QCOMPARE(tick.m_ptInner, inner);
    QCOMPARE(tick.m_ptCentre, (POINT{200, 200}));
}

void TestDialTicks::labelModes_data()
{
    QTest::addColumn<qint32>("mode");
    QTest::addColumn<RECT>("label");

    // distance 80 along 0 degrees; -1 is 30 px further in
    QTest::newRow("at the distance") << 0 << RECT{268, 188, 292, 212};
    // 80 - 30 = 50 px out puts the label's middle at (250, 200); its box reaches 12 px each way.
    QTest::newRow("further in") << -1 << RECT{238, 188, 262, 212};
    // turned by atan(24 / 40) = 30.96 degrees, 70 px out: (60, 36)
    QTest::newRow("along the arc") << 1 << RECT{248, 224, 272, 248};
}

void TestDialTicks::labelModes()
{
    QFETCH(qint32, mode);
    QFETCH(RECT, label);
    CChartMajorTick tick;
    SetupTick(tick, 0.0, 100.0, 0.0, 270.0, mode);
    QCOMPARE(tick.m_nLabelOffset, 20);
    QCOMPARE(tick.m_fLabelDistance, 80.0f);
    QCOMPARE(tick.m_rcLabel, label);
}

void TestDialTicks::decimalsKeepThePlace()
{
    CChartMajorTick tick;
    SetupTick(tick, 12.5, 100.0, 0.0, 270.0);
    QCOMPARE(tick.m_strLabel, QStringLiteral("12"));   // "%.*f" with 0 decimals rounds to even
    const RECT before = tick.m_rcLabel;
    QCOMPARE(tick.SetDecimals(2), 0);
    QCOMPARE(tick.m_strLabel, QStringLiteral("12.50"));
    // The longer text must not move or widen the box.
    QCOMPARE(tick.m_rcLabel, before);
    tick.SetLength(30, true);
    // The length counts inward from the radius, 100 - 30 = 70. The angle is 33.75 degrees, so 70 x
    // 0.8315 = 58.2, cut to 58.
    QCOMPARE(tick.m_ptInner.x - 200, qint32(70 * std::cos(12.5 / 100 * 270 * 0.0174532925)));
}

void TestDialTicks::degenerateDials()
{
    // a range of 0: every tick at the start angle, nothing divided by zero
    CChartMajorTick tick;
    SetupTick(tick, 50.0, 0.0, 90.0, 270.0);
    // m_fAngle leaves out the start angle: it is 0 although the tick lies at 90 degrees.
    QCOMPARE(tick.m_fAngle, 0.0f);
    QCOMPARE(tick.m_ptOuter, (POINT{200, 300}));
    // label distance 40 turned along the arc: a quarter turn, the arc tangent's limit
    CChartMajorTick close;
    // In mode 1 the divisor is the label distance less 40: 80 - 40 = 40 in labelModes, but 40 - 40
    // = 0 here.
    close.Setup(0.0, 0.0, 100.0, 0.0, 270.0, 60.0, 200, 200, 10, 20.0f, false, QStringLiteral("Arial"), 24, false, 1);
    QCOMPARE(close.m_fLabelDistance, 40.0f);
    QCOMPARE(close.m_rcLabel, (RECT{188, 218, 212, 242}));   // (0, 30) from the centre
    CChartMajorTick none;
    // With font size 0 the division would be 0 / 0. The label is expected unturned, 30 px out, its
    // box still 24 px wide.
    none.Setup(0.0, 0.0, 100.0, 0.0, 270.0, 60.0, 200, 200, 10, 20.0f, false, QStringLiteral("Arial"), 0, false, 1);
    QCOMPARE(none.m_rcLabel, (RECT{218, 188, 242, 212}));
}

void TestDialTicks::rotatedLabelEscapement()
{
    CChartMajorTick tick;
    SetupTick(tick, 50.0, 100.0, 0.0, 90.0);   // 45 degrees
    tick.SetLabelFont(QStringLiteral("Arial"), 16, true, true, 1);
    QCOMPARE(tick.m_nEscapement, -1350);        // (1 x 90 + 45) x -10
    // The same tick is used again, so this also shows that the earlier -1350 is reset.
    tick.SetLabelFont(QStringLiteral("Arial"), 16, true, false, 1);
    QCOMPARE(tick.m_nEscapement, 0);
    QCOMPARE(tick.m_labelFont.weight(), int(QFont::Bold));
}

void TestDialTicks::drawsTheTickLine()
{
    QImage image(400, 400, QImage::Format_RGB32);
    for (int mode : {0, 1}) {
        image.fill(Qt::white);
        CChartMajorTick tick;
        SetupTick(tick, 0.0, 100.0, 0.0, 90.0);   // (300, 200) to (290, 200)
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter p(&image);
            p.setPen(QPen(Qt::blue, 1));
            tick.Draw(p, false, mode, 0x0000FF);
        }
        const QColor mid(image.pixel(295, 200));
        QVERIFY2(mid != QColor(Qt::white), qPrintable(QString::number(mode)));
        QCOMPARE(QColor(image.pixel(295, 190)), QColor(Qt::white));
        QCOMPARE(QColor(image.pixel(280, 200)), QColor(Qt::white));
    }
}

void TestDialTicks::scaleRecord()
{
    const QByteArray bytes = LogFont(-16).bytes(LogFont(-24)).i32(321);
    CChartScale fresh;
    fresh.id = 321;
    QCOMPARE(StoreRecord(fresh), bytes);   // the construction's two fonts, then the id
    QCOMPARE(fresh.m_strAxisLabel, QStringLiteral("Axis Label"));
    QCOMPARE(fresh.m_pens[1].width(), 3);

    CChartScale loaded;
    QByteArray changed = bytes;
    // Only the lowest byte needs to change: -16 and -20 share the three upper bytes, all 0xFF.
    changed[0] = char(-20);   // the first font's height
    QCOMPARE(LoadRecord(loaded, changed), 0);
    QCOMPARE(loaded.id, 321);
    QCOMPARE(loaded.m_fontRecords[0].lfHeight, -20);
    QCOMPARE(loaded.m_fonts[0].pixelSize(), 20);
    QCOMPARE(loaded.m_fontRecords[1].FaceName(), QStringLiteral("Arial"));
    QCOMPARE(StoreRecord(loaded), changed);
    // Each cut is loaded into a new scale, so nothing read from one carries over to the next. The
    // expected -1 means that no shortened record loads.
    QCOMPARE(FirstCutThatLoads(bytes, [](const QByteArray& cut) {
                 CChartScale s;
                 LoadRecord(s, cut);
             }),
             qint64(-1));
}

QTEST_MAIN(TestDialTicks)
#include "tst_dialticks.moc"
