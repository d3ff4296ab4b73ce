// The rules the input-window and graphic dialogs check before they accept.

#include "display/GaugeThresholds.h"
#include "dialogs/display/PropertyChecks.h"

#include <QtTest>

using namespace PropertyChecks;

// Calls the check functions directly with plain values, without opening a dialog. Where a check
// has a limit, the rows sit on or close to both sides of it, so a moved limit makes a row fail.
class TestPropertyChecks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void range_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<bool>("valid");
        QTest::newRow("equal") << 10.0 << 10.0 << false;
        QTest::newRow("reversed") << 5.0 << 2.0 << false;
        QTest::newRow("ascending") << 0.0 << 1000.0 << true;
        QTest::newRow("negative span") << -1.0 << -0.5 << true;
        // Comparisons with NaN are false, so the range has to be accepted on min < max. Rejecting
        // on min >= max would let this row through.
        QTest::newRow("not a number") << qQNaN() << 1.0 << false;
    }
    void range()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(bool, valid);
        QCOMPARE(IsValidRange(min, max), valid);
    }

    void thresholdCloseness_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("tooClose");
        QTest::newRow("same") << 10.0 << true;
        // A distance of 0.00005 counts as too close and 0.001 does not, so the limit lies between
        // them.
        QTest::newRow("within above") << 10.00005 << true;
        QTest::newRow("within below") << 9.99995 << true;
        QTest::newRow("a thousandth away") << 10.001 << false;
        QTest::newRow("far") << 20.0 << false;
        // Close to the second threshold only, so checking just the first one added would miss it.
        QTest::newRow("near the other") << -5.00001 << true;
    }
    void thresholdCloseness()
    {
        QFETCH(double, value);
        QFETCH(bool, tooClose);
        CGaugeThreshold set;
        set.AddThreshold(10.0);
        set.AddThreshold(-5.0);
        QCOMPARE(IsThresholdTooClose(set, value), tooClose);
    }

    void textSize_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("size");
        // Sizes from 6 to 200 are taken. Anything else, text included, falls back to the 12 passed
        // in by the test.
        QTest::newRow("too large") << "250" << 12;
        QTest::newRow("taken") << "48" << 48;
        QTest::newRow("smallest") << "6" << 6;
        QTest::newRow("too small") << "5" << 12;
        QTest::newRow("largest") << "200" << 200;
        QTest::newRow("not a number") << "abc" << 12;
    }
    void textSize()
    {
        QFETCH(QString, typed);
        QFETCH(int, size);
        QCOMPARE(TypedTextSize(typed, 12), size);
    }

    void textSizeSteps()
    {
        // The step is subtracted: 12 with -1 gives 13, and 12 with 1 gives 11. At 200 and 6 the
        // size stays put.
        QCOMPARE(SteppedTextSize(12, -1), 13);
        QCOMPARE(SteppedTextSize(200, -1), 200);
        QCOMPARE(SteppedTextSize(12, 1), 11);
        QCOMPARE(SteppedTextSize(6, 1), 6);
    }

    void lineWidths()
    {
        QVERIFY(IsAppliedLineWidth(0));
        // 10 is the last width that is applied; 11 is already refused.
        QVERIFY(IsAppliedLineWidth(10));
        QVERIFY(!IsAppliedLineWidth(11));
        QVERIFY(!IsAppliedLineWidth(15));
    }

    void imagePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("longEnough");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("extension");
        QTest::newRow("five characters") << "a.png" << false << "a" << "png";
        // The split is at the last slash and the last dot, so the earlier dot stays in the title.
        QTest::newRow("full path") << "/tmp/pics/dial.face.bmp" << true << "dial.face" << "bmp";
        QTest::newRow("no extension") << "/tmp/picture" << true << "picture" << "";
    }
    void imagePaths()
    {
        QFETCH(QString, path);
        QFETCH(bool, longEnough);
        QFETCH(QString, title);
        QFETCH(QString, extension);
        QCOMPARE(IsImagePathLongEnough(path), longEnough);
        QString t, e;
        SplitImagePath(path, t, e);
        QCOMPARE(t, title);
        QCOMPARE(e, extension);
    }
};

QTEST_GUILESS_MAIN(TestPropertyChecks)
#include "tst_propertychecks.moc"
