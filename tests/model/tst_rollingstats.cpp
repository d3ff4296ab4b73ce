/*
 * Checks running statistics that mix two scopes: sum, mean and stored values cover the latest
 * values up to the capacity, while count and extremes cover every push since the last clear. A
 * capacity must be set before values are accepted, and Release takes it away again.
 */
#include "model/RollingStats.h"

#include <QtTest>

class TestRollingStats : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults();
    void morePushesThanCapacity();
    void clearAndRelease();
};

void TestRollingStats::defaults()
{
    RollingStats s;
    QCOMPARE(s.Capacity(), 0);
    // The extremes start crossed over, so that the first ordinary value replaces both.
    QCOMPARE(s.Minimum(), 1e10);
    QCOMPARE(s.Maximum(), -1e10);
    QCOMPARE(RollingStats::kFactor, 0.3499999940395355);
    s.Push(5.0);   // without capacity nothing happens
    QCOMPARE(s.Count(), 0);
}

void TestRollingStats::morePushesThanCapacity()
{
    RollingStats s;
    s.SetCapacity(RollingStats::kRateWindows);
    QCOMPARE(s.Capacity(), 20);
    // 1..30: the last 20 are 11..30
    for (int i = 1; i <= 30; ++i)
        s.Push(double(i));
    QCOMPARE(s.Count(), 30);
    // Twenty values averaging (11 + 30) / 2 = 20.5 add up to 410.
    QCOMPARE(s.Sum(), 410.0);    // 11 + ... + 30
    QCOMPARE(s.Mean(), 20.5);
    QCOMPARE(s.ScaledMean(), RollingStats::kFactor * 20.5);
    QCOMPARE(s.Minimum(), 1.0);  // of every value ever pushed
    QCOMPARE(s.Maximum(), 30.0);
    QCOMPARE(s.Values().front(), 11.0);
    QCOMPARE(s.Values().back(), 30.0);

    // before the buffer fills, the mean is over what was pushed
    RollingStats t;
    t.SetCapacity(4);
    t.Push(2.0);
    t.Push(4.0);
    // The divisor is the 2 values pushed, not the capacity 4, which would give 1.5.
    QCOMPARE(t.Mean(), 3.0);
}

void TestRollingStats::clearAndRelease()
{
    RollingStats s;
    s.SetCapacity(3);
    s.Push(3.0);
    s.Push(6.0);
    s.Clear();
    QCOMPARE(s.Count(), 0);
    QCOMPARE(s.Sum(), 0.0);
    QCOMPARE(s.Minimum(), 1e10);
    QCOMPARE(s.Mean(), 4.5);   // kept until the next push
    s.Push(1.0);
    // The cleared 3 and 6 must not count any more; with them the mean would be 10 / 3.
    QCOMPARE(s.Mean(), 1.0);
    s.Release();
    QCOMPARE(s.Capacity(), 0);
    QCOMPARE(s.Count(), 0);
    QVERIFY(s.Values().empty());
}

QTEST_GUILESS_MAIN(TestRollingStats)
#include "tst_rollingstats.moc"
