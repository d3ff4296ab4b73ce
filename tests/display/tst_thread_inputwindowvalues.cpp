// Values reaching input windows from a real UDP source over loopback, and the
// demo animation with the 15-bit generator's reproducible sequence.

#include "UdpSourceTesting.h"
#include "display/GaugeCanvas.h"
#include "display/UDPGauge.h"
#include "model/CircularTextBuffer.h"
#include "platform/Random.h"

#include <QImage>
#include <QPainter>
#include <QtTest>
#include <cmath>

namespace {

constexpr int kThreadInputWindowValuesWait = 20000;

// The generator's rule, written out here so the test does not lean on our own.
struct ReferenceRand
{
    quint32 state;
    int Next()
    {
        // The 32-bit unsigned arithmetic is part of the rule: the product is meant to wrap around,
        // which a signed type would not guarantee.
        state = state * 214013u + 2531011u;
        // Bits 16 to 30 are the result, a number from 0 to 32767; the low bits stay in the state.
        return int((state >> 16) & 0x7FFF);
    }
};

} // namespace

// The loopback tests set up windows under the model lock, start the source, send a datagram, wait
// with Sync and then read or draw. The demo tests need no source and call AnimateDemoValue
// themselves, one frame per call. Where numbers are predicted, the order of construction matters,
// since creating a window already draws from the generator.
class TestThreadInputWindowValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valuesOverLoopbackReachEveryKind();
    void valuesOverLoopbackMoveTheNeedleAndTheBar();
    void demoMovesEveryKindWithoutATemplate();
    void demoPeriodsComeFromTheGenerator();
    void demoSwingsOverTheScale();
    void demoZeroRangeStaysAtTheMinimum();
    void demoAttitudeAndOrientation();
    void demoSharedFlightOfExtendedWindows();
};

void TestThreadInputWindowValues::valuesOverLoopbackReachEveryKind()
{
    UdpSourceRig rig;
    rig.source->m_bCommaDelimited = true;
    rig.source->SetShowActivity(true);
    CUDPSourceSensorItem* item = rig.AddTemplate(QStringLiteral("ENG"), 5, 3);
    // The second argument is the element the window shows, counted from 0 after the name. Text and
    // scroll share element 2 to show that one value reaches several windows.
    CUDPGauge* dial = rig.Subscribe(item, 0);
    CUDPGauge* bar = rig.Subscribe(item, 1);
    CUDPGauge* text = rig.Subscribe(item, 2);
    CUDPGauge* scroll = rig.Subscribe(item, 2);
    CUDPGauge* stack = rig.Subscribe(item, 0);
    {
        // The lock covers the set-up and ends with this block, before the source is started.
        vx::ModelLocker lock(vx::ModelLock());
        dial->m_nKind = INPUTWIN_CIRCULAR;
        bar->m_nKind = INPUTWIN_VERTICAL_BAR;
        text->m_nKind = INPUTWIN_TEXT;
        scroll->m_nKind = INPUTWIN_SCROLL;
        // This comes after the kind is set, and supplies the scroll buffer that is counted at the
        // end.
        scroll->CreateOwnedObjects();
        stack->m_nKind = INPUTWIN_STACK;
        // A stack shows several elements, so it needs the whole sensor item in addition to its own
        // subscription to element 0.
        stack->m_pSensorItem = item;
        for (int k = 0; k < 3; ++k)
            stack->AddStackItem(k);
    }
    QVERIFY(rig.Start());
    QVERIFY(rig.Send("ENG,250,12.5abc,warm"));
    // Sending a datagram says nothing about when it is received, so the values are read after
    // Sync.
    QVERIFY(rig.Sync());
    vx::ModelLocker lock(CUDPGauge::ValueLock());
    QCOMPARE(dial->m_dValue, 250.0);
    QCOMPARE(bar->m_dValue, 12.5);   // the leading number of the text
    QCOMPARE(text->m_strText, QStringLiteral("warm"));
    // "warm" has no leading number, so the numeric value is 0 while the text is kept.
    QCOMPARE(text->m_dValue, 0.0);
    QList<double> rows;
    // The list's size is read before the new value is appended, so it serves as the row index: 0,
    // 1, 2.
    for (CStackItem* row : stack->m_StackItems.Items<CStackItem>())
        rows << stack->StackValue(rows.size(), *row);
    QCOMPARE(rows, QList<double>({250.0, 12.5, 0.0}));   // row k shows element k
    QCOMPARE(scroll->m_pScrollBuffer->GetCount(), qint64(1));
}

void TestThreadInputWindowValues::valuesOverLoopbackMoveTheNeedleAndTheBar()
{
    UdpSourceRig rig;
    rig.source->m_bCommaDelimited = true;
    rig.source->SetShowActivity(true);
    CUDPSourceSensorItem* item = rig.AddTemplate(QStringLiteral("ENG"), 5, 2);
    CUDPGauge* dial = rig.Subscribe(item, 0);
    CUDPGauge* bar = rig.Subscribe(item, 1);
    {
        vx::ModelLocker lock(vx::ModelLock());
        for (CUDPGauge* w : {dial, bar}) {
            // Titles and ids are switched off so that no text is drawn over the pixels examined
            // below.
            w->m_bShowTitle = w->m_bShowCompanionId = w->m_bShowSensorId = false;
            w->m_dMin = 0.0;
            w->m_dMax = 100.0;
            // The range is a field of its own and is set along with minimum and maximum.
            w->m_dRange = 100.0;
        }
        dial->m_nKind = INPUTWIN_CIRCULAR;
        dial->m_nFaceStyle = 1;
        dial->m_rcWindow = RECT{20, 20, 180, 180};
        dial->m_ptCentre = POINT{100, 100};
        dial->m_fSweep = 360.0f;
        dial->m_nStartAngleCode = 3;   // the minimum points up, a quarter right
        // COLORREF has red in its lowest byte, so this is pure red, the colour needleNear looks
        // for.
        dial->m_crText = 0x0000FF;
        bar->m_nKind = INPUTWIN_HORIZONTAL_BAR;
        bar->m_rcWindow = RECT{20, 220, 220, 240};
    }
    // Each call paints on a new white image, so a needle from the earlier picture cannot be
    // mistaken for the current one.
    const auto render = [&] {
        QImage image(260, 260, QImage::Format_RGB32);
        image.fill(Qt::white);
        CGaugeCanvas canvas;
        QPainter p(&image);
        dial->Draw(p, &canvas, false, 0, 0);
        bar->Draw(p, &canvas, false, 0, 0);
        return image;
    };
    // the needle's truncated end may lean by a pixel: look at the pixel and its neighbours
    const auto needleNear = [](const QImage& image, int x, int y) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const QColor c = image.pixelColor(x + dx, y + dy);
                // Green and blue may reach 159, which still accepts red that smoothing has mixed
                // with the white ground.
                if (c.red() > 200 && c.green() < 160 && c.blue() < 160)
                    return true;
            }
        return false;
    };
    const QColor indicator = vx::ToQColor(bar->m_crIndicator);
    QImage before = render();
    QVERIFY(needleNear(before, 100, 60));   // up
    QVERIFY(!needleNear(before, 140, 100));
    QVERIFY(before.pixelColor(150, 224) != indicator);

    QVERIFY(rig.Start());
    // 25 of 100 on a full circle is 90 degrees, so the needle moves from up to right. 80 of 100
    // fills 160 of the bar's 200 pixels, from x = 20 to 180.
    QVERIFY(rig.Send("ENG,25,80"));
    QVERIFY(rig.Sync());
    const QImage after = render();
    QVERIFY(needleNear(after, 140, 100));   // a quarter: right
    QVERIFY(!needleNear(after, 100, 60));
    QCOMPARE(after.pixelColor(150, 224), indicator);   // 80 of 100: the bar reaches x = 180
    // A pixel beyond the end must stay empty, or a bar drawn full would pass too.
    QVERIFY(after.pixelColor(190, 224) != indicator);
}

void TestThreadInputWindowValues::demoMovesEveryKindWithoutATemplate()
{
    vx::SRand(5);
    for (qint32 kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 28}) {
        CUDPGauge w;
        w.m_nKind = kind;
        w.CreateOwnedObjects();
        // The kinds animate different fields: some the main value, pitch and roll also m_dRoll,
        // orientation the bindings. Comparing all five lets one check serve every kind in the
        // list.
        const auto state = [&w] {
            return QList<double>{w.m_dValue, w.m_dRoll, w.m_Bindings[0].m_dValue, w.m_Bindings[1].m_dValue,
                                 w.m_Bindings[2].m_dValue};
        };
        QList<QList<double>> seen;
        for (int i = 0; i < 5; ++i) {
            vx::ModelLocker lock(CUDPGauge::ValueLock());
            w.AnimateDemoValue();
            seen << state();
        }
        QVERIFY2(seen[1] != seen[2] && seen[2] != seen[3], qPrintable(QString::number(kind)));
        QCOMPARE(w.m_nDemoFrame, 5u);
    }
}

void TestThreadInputWindowValues::demoPeriodsComeFromTheGenerator()
{
    vx::SRand(1234);
    ReferenceRand reference{1234};
    for (int i = 0; i < 20; ++i) {
        CUDPGauge w;
        // The remainder is 0 to 88, so the period is 32 to 120 frames. Constructing a window must
        // take exactly one number; a further draw would shift every period after it.
        QCOMPARE(w.m_nDemoPeriod, reference.Next() % 89 + 32);
        QVERIFY(w.m_nDemoPeriod >= 32 && w.m_nDemoPeriod <= 120);
    }
}

void TestThreadInputWindowValues::demoSwingsOverTheScale()
{
    vx::SRand(7);
    CUDPGauge w;
    w.m_dMin = 0.0;
    w.m_dMax = 100.0;
    w.m_dRange = 100.0;
    const int period = w.m_nDemoPeriod;
    double low = 1e9;
    double high = -1e9;
    QList<double> first;
    for (int i = 0; i < period; ++i) {
        const double v = w.AnimateDemoValue();
        low = qMin(low, v);
        high = qMax(high, v);
        first << v;
        // The middle of the scale plus half its range times the sine: for 0 to 100 that is 50 plus
        // or minus 50, starting at 50 in frame 0.
        const double expected = std::sin(i * 3.141592653589793 * 2 / period) * 50.0 + 50.0;
        QVERIFY(qAbs(v - expected) < 1e-9);
    }
    QCOMPARE(first.first(), 50.0);
    // The frames need not meet the extremes exactly. With the shortest period, 32, the nearest one
    // is at most half a step or 0.098 radians away, which costs about 0.24, well within the margin
    // of 1.
    QVERIFY(low >= 0.0 && low < 1.0);
    QVERIFY(high <= 100.0 && high > 99.0);
    QCOMPARE(w.m_nDemoFrame, quint32(period));
    // the counter keeps counting: the next swing repeats the first
    QVERIFY(qAbs(w.AnimateDemoValue() - first.first()) < 1e-9);
}

void TestThreadInputWindowValues::demoZeroRangeStaysAtTheMinimum()
{
    // With a range of 0 the swing has no height, so each frame gives the minimum itself.
    CUDPGauge w;
    w.m_dMin = 5.0;
    w.m_dMax = 5.0;
    w.m_dRange = 0.0;
    for (int i = 0; i < 10; ++i)
        QCOMPARE(w.AnimateDemoValue(), 5.0);
}

void TestThreadInputWindowValues::demoAttitudeAndOrientation()
{
    CUDPGauge attitude;
    attitude.m_nKind = INPUTWIN_PITCHROLL;
    attitude.m_nDemoPeriod = 4;
    attitude.m_nDemoFrame = 1;   // a quarter turn: sin = 1
    attitude.AnimateDemoValue();
    QVERIFY(qAbs(attitude.m_dValue - 60.0) < 1e-9);
    QVERIFY(qAbs(attitude.m_dRoll - 30.0) < 1e-9);

    CUDPGauge orientation;
    orientation.m_nKind = INPUTWIN_ORIENTATION3D;
    orientation.m_nDemoPeriod = 4;
    orientation.m_nDemoFrame = 1;
    orientation.AnimateDemoValue();
    QCOMPARE(orientation.m_Bindings[0].m_dValue, double(float(15.0)));
    QCOMPARE(orientation.m_Bindings[1].m_dValue, double(float(17.5)));
    QCOMPARE(orientation.m_Bindings[2].m_dValue, double(float(45.0)));
    // Orientation puts its three angles in the bindings and leaves the main value alone.
    QCOMPARE(orientation.m_dValue, 0.0);
}

void TestThreadInputWindowValues::demoSharedFlightOfExtendedWindows()
{
    vx::SRand(99);
    ReferenceRand reference{99};
    CUDPGauge a;
    CUDPGauge b;
    reference.Next();   // the two periods
    reference.Next();
    for (CUDPGauge* w : {&a, &b}) {
        w->m_nKind = INPUTWIN_PITCHROLL;
        w->m_nSubKind = 1;
    }
    // The flight is shared by the windows and outlives them, so it has to be reset before the
    // first tick for the sums below to start at 0.
    CUDPGauge::ResetSharedDemoFlight();
    double altitude = 0.0;
    double speed = 0.0;
    double heading = 0.0;
    int speedWraps = 0;
    for (int tick = 0; tick < 400; ++tick) {
        // Both windows advance the same flight, so the order a, then b, matters. One call takes
        // two numbers from the generator, first for the altitude and then for the speed; swapping
        // them would break every later comparison.
        for (CUDPGauge* w : {&a, &b}) {
            w->AnimateDemoValue();
            // The altitude changes by -5 to 20 per call, the speed below by 1 to 3.
            altitude += reference.Next() % 26 - 5;
            if (altitude > 35000)
                altitude -= 1000;
            speed += reference.Next() % 3 + 1;
            if (speed > 997) {
                speed = 0;
                ++speedWraps;
            }
            // The heading returns to 0 on the 180th call. That is an even call and so b's, while a
            // still has 358 from the call before; this is the -358 case below.
            heading += 2;
            if (heading >= 360)
                heading = 0;
            QCOMPARE(w->m_Bindings[0].m_dValue, heading);
            QCOMPARE(w->m_Bindings[1].m_dValue, speed);
            QCOMPARE(w->m_Bindings[2].m_dValue, altitude);
        }
        // each window sees the heading grow by 4 per tick
        QCOMPARE(b.m_Bindings[0].m_dValue - a.m_Bindings[0].m_dValue, heading == 0 ? -358.0 : 2.0);
    }
    // 800 calls adding about 2 each come to roughly 1600, enough to pass 997.
    QVERIFY(speedWraps >= 1);   // back to 0 as soon as it passes 997
}

QTEST_MAIN(TestThreadInputWindowValues)
#include "tst_thread_inputwindowvalues.moc"
