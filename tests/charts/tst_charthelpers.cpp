// What the chart helpers do with the values the distribution hands them:
// histogram bins and axis growth, condition tests and actions, the IMU
// gestures' moving averages and fling recognition, the custom gauge's needle.

#include "charts/Chart.h"
#include "charts/ChartCondition.h"
#include "charts/ChartHistogram.h"
#include "platform/Clock.h"
#include "visuals/ChartCustomGauge.h"
#include "visuals/ChartIMUGestures.h"

#include <QtTest>
#include <cmath>
#include <limits>

namespace {

// A histogram of 10 bins over 0 to 100 in a chart whose plot is `plotHeight` high.
struct Histogram
{
    // The bins are 10 wide and the axis starts at a top of 50 with a grid step of 10. The plot
    // rectangle is set before Layout, because the pixel height of a grid step depends on it.
    explicit Histogram(int plotHeight = 100)
    {
        chart.m_rcPlot = RECT{0, 0, 200, plotHeight};
        histogram = new CChartHistogram;
        chart.SetHelper(histogram);
        histogram->MakeBins(10, 0.0, 100.0);
        histogram->SetAxis(50, 10);
        histogram->Layout();
    }
    // Turns the null that AddValue returns for a dropped value into -1, so the data rows can state
    // bins and drops in one column.
    int BinOf(double v)
    {
        CHistoBin* bin = histogram->AddValue(v);
        return bin ? bin->m_nIndex : -1;
    }
    CChart chart;
    // The same helper that was handed to the chart, kept as a typed pointer; the struct itself
    // never deletes it.
    CChartHistogram* histogram;
};

// The caller chooses the id because OnValue addresses a test by it. Value kind 0 is the default
// since a test of kind 1 never holds.
CChartConditionTest* AddTest(CChartCondition& c, qint32 id, qint32 op, double threshold, qint32 kind = 0)
{
    auto* t = new CChartConditionTest;
    t->id = id;
    t->m_nOperator = op;
    t->m_dThreshold = threshold;
    t->m_nValueKind = kind;
    c.m_tests.AddTail(t);
    return t;
}

// The default type is a sound, the kind whose m_nPlays rises when the condition fires.
CChartConditionAction* AddAction(CChartCondition& c, bool playOnce, qint32 type = CONDITION_PLAY_SOUND)
{
    auto* a = new CChartConditionAction;
    a->id = c.m_actions.GetUniqueRandomId();
    a->m_bPlayOnce = playOnce;
    a->m_nType = type;
    c.m_actions.AddTail(a);
    return a;
}

// Gestures with one-sample windows, so each sample is its own mean.
struct Gestures
{
    // With windows of one sample a single call decides the smoothed value, so a test can produce a
    // swing with one reading.
    Gestures() { imu.SetWindowLengths(1, 1, 1); }
    void Accel(float ax, float ay = 0.0f, float az = 0.0f) { imu.AddAccelSample(ax, ay, az); }
    CChartIMUGestures imu;
};

} // namespace

// The tests share only the manual clock, which is replaced for each run, so holds and repeats are
// measured in simulated time and nothing sleeps.
class TestChartHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and data row, so each starts from the same
    // time. The qint64 cast matters: the product, 10 to the power 12, would overflow a 32-bit int.
    void init()
    {
        // a machine that has been up a while, as the gesture and repeat timings assume
        m_clock = std::make_unique<vx::ManualClock>(qint64(1000000) * 1000000);
        vx::SetClock(m_clock.get());
    }
    // Detaches the clock before the next init replaces m_clock and destroys the old object;
    // otherwise the global clock pointer would dangle.
    void cleanup() { vx::SetClock(nullptr); }
    void histogramBins_data();
    void histogramBins();
    void histogramPeakAndReset();
    void histogramAxisGrowth_data();
    void histogramAxisGrowth();
    void histogramWholeNumberLabels();
    void conditionNeedsEveryTest();
    void conditionTestKinds_data();
    void conditionTestKinds();
    void conditionWithoutTestsTriggersByHand();
    void playOnceAction();
    void repeatingAction();
    void movingAverages();
    void flings();
    void holdOffAndModes();
    void restAndSwingAxis();
    void windowLengthsAtLeastOne();
    void customGaugeNeedle();

private:
    void Advance(int ms) { m_clock->AdvanceMs(ms); }
    std::unique_ptr<vx::ManualClock> m_clock;
};

void TestChartHelpers::histogramBins_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("bin");   // -1: dropped
    QTest::newRow("0") << 0.0 << 0;
    QTest::newRow("10 opens bin 1") << 10.0 << 1;
    QTest::newRow("49.9") << 49.9 << 4;
    QTest::newRow("50 from the top") << 50.0 << 5;
    QTest::newRow("99.9") << 99.9 << 9;
    QTest::newRow("100 past the last edge") << 100.0 << -1;
    QTest::newRow("-0.1") << -0.1 << -1;
    QTest::newRow("100.1") << 100.1 << -1;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << -1;
}

// A dropped value must not raise the sample total either, so the total is checked for both
// outcomes.
void TestChartHelpers::histogramBins()
{
    QFETCH(double, value);
    QFETCH(int, bin);
    Histogram h;
    QCOMPARE(h.BinOf(value), bin);
    QCOMPARE(h.histogram->m_nSampleTotal, bin >= 0 ? 1 : 0);
    // For a dropped value bin is -1, which as a size_t would index far outside the vector.
    if (bin >= 0) {
        QCOMPARE(h.histogram->m_bins[size_t(bin)].m_nCount, 1);
        QCOMPARE(h.histogram->m_bins[size_t(bin)].m_strCount, QStringLiteral("1"));
    }
}

// 35 falls in bin 3 and 75 in bin 7. At one sample each the peak stays at 3; the second 75 makes
// it 2 against 1 and moves the peak to 7.
void TestChartHelpers::histogramPeakAndReset()
{
    Histogram h;
    h.BinOf(35.0);
    h.BinOf(75.0);
    QCOMPARE(h.histogram->m_nPeakIndex, 3);   // a tie keeps the first
    h.BinOf(75.0);
    QCOMPARE(h.histogram->m_nPeakIndex, 7);
    // The axis is changed before the reset to show that Reset clears the counts and the peak but
    // leaves the axis as it was.
    h.histogram->SetAxis(80, 20);
    h.histogram->Reset();
    QCOMPARE(h.histogram->m_nSampleTotal, 0);
    QCOMPARE(h.histogram->m_nPeakIndex, 0);
    QCOMPARE(h.histogram->m_bins[7].m_nCount, 0);
    QCOMPARE(h.histogram->m_nYAxisTop, 80);
    QCOMPARE(h.histogram->m_nMinorStep, 2);
}

// The step height is plot height * step / top: 100 * 10 / 60 is about 16.7 pixels. In a 30 pixel
// plot a step of 10 under a top of 60 would be only 5 pixels; the doubled step gives 30 * 20 / 70,
// about 8.6.
void TestChartHelpers::histogramAxisGrowth_data()
{
    QTest::addColumn<int>("plotHeight");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("step");
    QTest::addColumn<float>("stepHeight");
    QTest::newRow("100 px plot") << 100 << 60 << 10 << 100.0f * 10.0f / 60.0f;
    QTest::newRow("30 px plot doubles the step") << 30 << 70 << 20 << 30.0f * 20.0f / 70.0f;
}

// All values land in bin 0. At 49 the axis still ends at 50; the 50th sample reaches the top and
// makes it grow, so growth happens on reaching the top, not on passing it.
void TestChartHelpers::histogramAxisGrowth()
{
    QFETCH(int, plotHeight);
    QFETCH(int, top);
    QFETCH(int, step);
    QFETCH(float, stepHeight);
    Histogram h(plotHeight);
    for (int i = 0; i < 49; ++i)
        h.BinOf(5.0);
    QCOMPARE(h.histogram->m_nYAxisTop, 50);
    h.BinOf(5.0);
    QCOMPARE(h.histogram->m_nYAxisTop, top);
    QCOMPARE(h.histogram->m_nGridStep, step);
    QCOMPARE(h.histogram->m_fStepHeight, stepHeight);
}

// Label 3 is the bin's range as text. With no decimals both -0.5 and 0.5 print as 0, and the lower
// edge must not show as a negative zero.
void TestChartHelpers::histogramWholeNumberLabels()
{
    CChartHistogram h;
    h.m_nLabelDecimals = 0;
    QCOMPARE(h.MakeBins(1, -0.5, 0.5), 1);
    QCOMPARE(h.m_bins[0].m_strLabels[3], QStringLiteral("0 - 0"));
    // The old bin is removed before new ones are made, so the count is 2 afterwards rather than 3.
    h.DeleteBins();
    h.m_nLabelDecimals = 2;
    h.MakeBins(2, 0.0, 1.0);
    QCOMPARE(h.m_nBinCount, 2);
    QCOMPARE(h.m_bins[1].m_strLabels[0], QStringLiteral("1"));
    QCOMPARE(h.m_bins[1].m_strLabels[3], QStringLiteral("0.50 - 1.00"));
    // Asking for no bins changes nothing and returns the count that already exists.
    QCOMPARE(h.MakeBins(0, 0.0, 1.0), 2);   // none made
}

// Each test remembers the result of its own last value, and the condition triggers only while all
// of them hold. After 12 and 3 both hold; a 9 for test 1 alone then takes the condition back to
// normal, with no new value for test 2.
void TestChartHelpers::conditionNeedsEveryTest()
{
    CChartCondition c;
    AddTest(c, 1, CONDITION_GREATER, 10.0);
    AddTest(c, 2, CONDITION_LESS, 5.0);
    CChartConditionAction* action = AddAction(c, false);
    c.OnValue(1, 12.0);
    QCOMPARE(c.m_nState, quint8(CChartCondition::Normal));
    QCOMPARE(action->m_nPlays, 0);
    c.OnValue(2, 3.0);
    QCOMPARE(c.m_nState, quint8(CChartCondition::Triggered));
    QCOMPARE(action->m_nPlays, 1);
    c.OnValue(1, 9.0);
    QCOMPARE(c.m_nState, quint8(CChartCondition::Normal));
    c.OnValue(99, 12.0);   // no such test: unchanged
    QCOMPARE(c.m_nState, quint8(CChartCondition::Normal));
}

// The threshold in these rows is 2.5. Equality has no tolerance, less and greater are strict, and
// an operator that is not known never holds.
void TestChartHelpers::conditionTestKinds_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("valueKind");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("holds");
    QTest::newRow("equal exactly") << int(CONDITION_EQUAL) << 0 << 2.5 << true;
    QTest::newRow("equal, near") << int(CONDITION_EQUAL) << 0 << 2.5000001 << false;
    QTest::newRow("less") << int(CONDITION_LESS) << 0 << 2.4 << true;
    QTest::newRow("less, equal") << int(CONDITION_LESS) << 0 << 2.5 << false;
    QTest::newRow("greater") << int(CONDITION_GREATER) << 0 << 2.6 << true;
    QTest::newRow("unknown operator") << 7 << 0 << 2.5 << false;
    QTest::newRow("value kind 1 never holds") << int(CONDITION_EQUAL) << 1 << 2.5 << false;
}

void TestChartHelpers::conditionTestKinds()
{
    QFETCH(int, op);
    QFETCH(int, valueKind);
    QFETCH(double, value);
    QFETCH(bool, holds);
    CChartCondition c;
    CChartConditionTest* t = AddTest(c, 1, op, 2.5, valueKind);
    c.OnValue(1, value);
    QCOMPARE(t->m_bSatisfied, holds);
    QCOMPARE(c.m_nState, holds ? quint8(CChartCondition::Triggered) : quint8(CChartCondition::Normal));
}

// An empty list of tests does not count as satisfied, so OnValue leaves the state normal.
// TriggerAll sets it without consulting tests, but the send action neither plays nor gets marked
// as fired.
void TestChartHelpers::conditionWithoutTestsTriggersByHand()
{
    CChartCondition c;
    CChartConditionAction* sound = AddAction(c, true);
    CChartConditionAction* send = AddAction(c, true, CONDITION_SEND_COMMAND);
    c.OnValue(1, 1.0);
    QCOMPARE(c.m_nState, quint8(CChartCondition::Normal));
    QCOMPARE(c.TriggerAll(), 0);
    QCOMPARE(c.m_nState, quint8(CChartCondition::Triggered));
    QCOMPARE(sound->m_nPlays, 1);
    QCOMPARE(send->m_nPlays, 0);   // only sounds act when fired
    QVERIFY(!send->m_bFired);
}

// A play-once action stays spent even after the condition returns to normal: three satisfying
// values give one play. Only TriggerAll makes it play again.
void TestChartHelpers::playOnceAction()
{
    CChartCondition c;
    AddTest(c, 1, CONDITION_GREATER, 0.0);
    CChartConditionAction* a = AddAction(c, true);
    c.OnValue(1, 1.0);
    c.OnValue(1, 2.0);
    c.OnValue(1, -1.0);   // back to normal
    c.OnValue(1, 1.0);
    QCOMPARE(a->m_nPlays, 1);
    c.TriggerAll();   // a manual trigger re-arms it
    QCOMPARE(a->m_nPlays, 2);
}

// The clock advances after each value, so value i arrives at 100 * i ms. Plays rise at i = 0, 1, 7
// and 13, that is at 0, 100, 700 and 1300 ms.
void TestChartHelpers::repeatingAction()
{
    CChartCondition c;
    AddTest(c, 1, CONDITION_GREATER, 0.0);
    CChartConditionAction* a = AddAction(c, false);
    QList<int> plays;
    for (int i = 0; i < 14; ++i) {
        c.OnValue(1, 1.0);
        plays << a->m_nPlays;
        Advance(100);
    }
    // the first and second value, then every 600 ms
    QCOMPARE(plays, (QList<int>{1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4}));
}

// Windows 0 to 2 belong to the accelerometer, 3 to 5 to the gyroscope and 6 to 8 to the
// magnetometer, one for each axis. A window that is not full averages what it has: (2 + 4) / 2 =
// 3.
void TestChartHelpers::movingAverages()
{
    CChartIMUGestures imu;
    imu.m_nMode = CChartIMUGestures::ModeNormal;
    imu.AddGyroSample(1.0f, 1.0f, 1.0f);   // windows not sized yet: no sample kept
    QCOMPARE(imu.Smoothed(3), 0.0f);
    imu.SetWindowLengths(4, 4, 4);
    imu.AddGyroSample(2.0f, 0.0f, 0.0f);
    imu.AddGyroSample(4.0f, 0.0f, 0.0f);
    QCOMPARE(imu.Smoothed(3), 3.0f);   // mean of what is there
    for (float v : {-10.0f, 6.0f, 8.0f, 10.0f})
        imu.AddGyroSample(v, 0.0f, 0.0f);
    // The first two samples have left the window of four: (-10 + 6 + 8 + 10) / 4 = 3.5.
    QCOMPARE(imu.Smoothed(3), 3.5f);   // the newest four
    QCOMPARE(imu.m_windows[3].Minimum(), -10.0);   // every sample since the sizing
    QCOMPARE(imu.m_windows[3].Maximum(), 10.0);
    imu.AddMagSample(0.5f, 1.5f, 2.5f);
    QCOMPARE(imu.Smoothed(8), 2.5f);
    // No accelerometer sample was added, and an empty window reads as 0.
    QCOMPARE(imu.Smoothed(0), 0.0f);
    QVERIFY(imu.m_strGesture.isEmpty());
}

// A fling is a swing past 7.5 one way followed by one the other way: negative then positive is
// left, positive then negative is right. Recognition clears both swing flags, so the next fling
// starts afresh.
void TestChartHelpers::flings()
{
    Gestures g;
    g.Accel(-8.0f);
    g.Accel(8.0f);
    QCOMPARE(g.imu.m_strGesture, QStringLiteral("Fling Left"));
    QCOMPARE(g.imu.m_crGesture, COLORREF(0x66FFFF));
    QVERIFY(!g.imu.m_bNegativeSwing && !g.imu.m_bPositiveSwing);
    // Time alone does not restore the colour; the next accelerometer sample after the hold-off
    // does. The gesture text stays until another gesture replaces it.
    Advance(501);
    g.Accel(0.0f);   // the colour returns after the hold-off
    QCOMPARE(g.imu.m_crGesture, COLORREF(0xFFFFFF));
    QCOMPARE(g.imu.m_strGesture, QStringLiteral("Fling Left"));

    g.Accel(8.0f);
    // A second sample on the same side neither completes nor cancels the swing already begun.
    g.Accel(9.0f);
    g.Accel(-8.0f);
    QCOMPARE(g.imu.m_strGesture, QStringLiteral("Fling Right"));
    QCOMPARE(g.imu.m_crGesture, COLORREF(0xFFFF99));
    Advance(501);
    g.Accel(7.5f);   // exactly the threshold is no swing
    g.Accel(-7.5f);
    QVERIFY(!g.imu.m_bNegativeSwing && !g.imu.m_bPositiveSwing);
}

void TestChartHelpers::holdOffAndModes()
{
    Gestures g;
    g.Accel(-8.0f);
    g.Accel(8.0f);
    Advance(300);
    g.Accel(-8.0f);   // within the hold-off: no flag either
    QVERIFY(!g.imu.m_bNegativeSwing);
    // The two advances add up to 600 ms since the fling, so the same reading that was ignored at
    // 300 ms now raises the flag.
    Advance(300);
    g.Accel(-8.0f);
    QVERIFY(g.imu.m_bNegativeSwing);
    QCOMPARE(g.imu.m_strGesture, QStringLiteral("Fling Left"));

    // In learn mode a complete fling and a flat pose leave the gesture text empty, yet samples
    // still set the colour to white.
    Gestures learn;
    learn.imu.m_nMode = CChartIMUGestures::ModeLearn;
    learn.imu.m_crGesture = 0x123456;
    learn.Accel(-8.0f);
    learn.Accel(8.0f);
    learn.Accel(0.0f, 0.0f, 9.0f);
    QVERIFY(learn.imu.m_strGesture.isEmpty());
    QCOMPARE(learn.imu.m_crGesture, COLORREF(0xFFFFFF));

    Gestures gyro;   // gyroscope and magnetometer never recognise
    gyro.imu.AddGyroSample(50.0f, 0.0f, 0.0f);
    gyro.imu.AddMagSample(-8.0f, 0.0f, 0.0f);
    QVERIFY(!gyro.imu.m_bNegativeSwing && !gyro.imu.m_bPositiveSwing);
}

// The swing axis depends on the smoothed gx: above 38 az is used, otherwise ax. The gyro sample
// therefore has to come before the accelerometer one. With ax = -9 and az = 8 the two axes give
// opposite flags, which shows the one chosen.
void TestChartHelpers::restAndSwingAxis()
{
    Gestures g;
    g.Accel(1.0f, 2.0f, 9.0f);   // lying flat
    QCOMPARE(g.imu.m_strGesture, QStringLiteral("--"));

    Gestures turning;   // a fast turn swings on az
    turning.imu.AddGyroSample(38.5f, 0.0f, 0.0f);
    turning.Accel(-9.0f, 0.0f, 8.0f);
    QVERIFY(turning.imu.m_bPositiveSwing && !turning.imu.m_bNegativeSwing);

    Gestures edge;   // gx of exactly 38 keeps ax
    edge.imu.AddGyroSample(38.0f, 0.0f, 0.0f);
    edge.Accel(-9.0f, 0.0f, 8.0f);
    QVERIFY(edge.imu.m_bNegativeSwing && !edge.imu.m_bPositiveSwing);
}

// Lengths below 1 are raised to 1, so a window always has room for a sample. The three lengths
// serve the three sensors in turn; window 8, a magnetometer axis, takes the third one.
void TestChartHelpers::windowLengthsAtLeastOne()
{
    CChartIMUGestures imu;
    QCOMPARE(imu.SetWindowLengths(0, -3, 2), 0);
    QCOMPARE(imu.m_nWindowLengths[0], 1);
    QCOMPARE(imu.m_nWindowLengths[1], 1);
    QCOMPARE(imu.m_nWindowLengths[2], 2);
    QCOMPARE(imu.m_windows[8].Capacity(), 2);
    imu.AddAccelSample(3.0f, 0.0f, 0.0f);
    QCOMPARE(imu.Smoothed(0), 3.0f);
}

// The needle maps the value linearly onto the arc: (0 + 50) / 100 * 180 = 90 degrees. When minimum
// and maximum are equal there is no span to divide by, so the needle rests at the arc's start
// while the value is still stored.
void TestChartHelpers::customGaugeNeedle()
{
    CChartCustomGauge gauge;
    gauge.SetRange(-50.0, 50.0);
    gauge.SetScaleArc(0.0, 180.0);
    gauge.SetValue(0.0);
    QCOMPARE(gauge.m_dNeedleAngle, 90.0);
    gauge.SetRange(-50.0, -50.0);   // an empty scale
    gauge.SetValue(7.0);
    QCOMPARE(gauge.m_dValue, 7.0);
    QCOMPARE(gauge.m_dNeedleAngle, 0.0);
}

// Nothing here renders, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestChartHelpers)
#include "tst_charthelpers.moc"
