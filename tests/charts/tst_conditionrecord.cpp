// The condition monitor's records (monitor, test, action, text style) against
// hand-written bytes, the refusal of damaged ones, the deep copy, and the
// firing rules of sound actions as a table through a test clock and the
// recorded sound requests.

#include "ArchiveTesting.h"
#include "ByteBuilder.h"
#include "ClockScope.h"
#include "ScriptedUi.h"
#include "charts/Chart.h"
#include "charts/ChartCondition.h"
#include "charts/ChartKinds.h"
#include "platform/Clock.h"

#include <QTemporaryDir>
#include <QtTest>
#include <limits>

namespace {

// Lays out a text style in archive order: two flags, background, text colour, height, weight, a
// fixed 293 and the face name. The 293 is no parameter and no test reads it back by name, but the
// byte comparisons after storing still cover it, also for the styles of a new monitor.
ByteBuilder StyleBytes(bool italic, bool transparent, qint32 background, qint32 text, qint32 height, qint32 weight,
                       const QString& face)
{
    ByteBuilder b;
    b.b(italic).b(transparent).i32(background).i32(text).i32(height).i32(weight).i32(293).str(face);
    return b;
}

// One test record. Its id, 17, stands second, after a zero, whereas an action puts its id first.
// The last four integers belong to the sensor connection that is embedded in the test.
ByteBuilder TestBytes()
{
    ByteBuilder b;
    b.i32(0).i32(17).i32(0).i32(CONDITION_GREATER).f64(2.5).f64(0.25).str("a").str("").str("Test 0");
    b.i32(0).i32(3).i32(44).i32(2);   // source 3, sensor 44, element 2
    return b;
}

// One action record of the kind that sends a command.
ByteBuilder ActionBytes()
{
    ByteBuilder b;
    b.i32(912).i32(0).i32(CONDITION_SEND_COMMAND).str("Go").str("").str("").b(false).f64(750.0).i32(5).str("RUN")
        .f64(1.5);
    // 40 bytes for ten integers and 80 for ten doubles, then five empty strings and five zero
    // bytes. Loading must step over exactly this much, or the next record in a monitor would begin
    // at the wrong byte.
    b.zeros(10 * 4 + 10 * 8);
    for (int i = 0; i < 5; ++i)
        b.str("");
    b.zeros(5);
    return b;
}

// A whole monitor: the counts of tests and actions come before the two texts and the two styles,
// and the bodies follow at the end, tests before actions. The two counts of 1 must match the one
// test and one action appended last.
ByteBuilder MonitorBytes()
{
    ByteBuilder b;
    b.i32(0).i32(1).i32(1).str("Calm").str("Alarm");
    b.bytes(StyleBytes(false, false, 0xFFFFFF, 0, 18, 400, "Arial"));
    b.bytes(StyleBytes(false, false, 0xFFFFFF, 255, 18, 700, "Arial"));
    b.bytes(TestBytes()).bytes(ActionBytes());
    return b;
}

// Appends a new action to the monitor and returns it so that the caller can still set its file.
// The type is not set, so the sound tests rely on a new action being a sound. After AddTail the
// list holds the action, and the tests never delete it themselves.
CChartConditionAction* AddSound(CChartCondition& c, bool playOnce, double interval = 500.0)
{
    auto* a = new CChartConditionAction;
    // The id is drawn from the list the action is about to join, so that it differs from those
    // already there.
    a->id = c.m_actions.GetUniqueRandomId();
    a->m_bPlayOnce = playOnce;
    a->m_dRepeatInterval = interval;
    c.m_actions.AddTail(a);
    return a;
}

} // namespace

// Three groups of tests share the byte builders above. The record tests load hand-written bytes,
// check fields by name and store again, since a store that matches proves the order and size of
// fields but not which member each one reached. The firing tests feed values through OnValue or
// fire by hand, and read the outcome from m_nState and from what ScriptedUi recorded. The last
// group clicks on the monitor's corner.
class tst_ConditionRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void styleRecordRoundTrips()
    {
        // The height is negative here, and has to come back with its sign although a font's pixel
        // size cannot be negative.
        const QByteArray bytes = StyleBytes(true, true, 0x112233, 0x445566, -14, 600, "Courier");
        CInfoText style;
        QCOMPARE(LoadRecord(style, bytes), 0);
        QVERIFY(style.m_bItalic);
        QVERIFY(style.m_bTransparent);
        QCOMPARE(style.m_crBackground, COLORREF(0x112233));
        QCOMPARE(style.m_crText, COLORREF(0x445566));
        QCOMPARE(style.m_nHeight, -14);
        QCOMPARE(style.m_nWeight, 600);
        QCOMPARE(style.Font().family(), QStringLiteral("Courier"));
        QVERIFY(style.Font().italic());
        QCOMPARE(StoreRecord(style), bytes);
    }

    // Any stored height loads to a usable font and stores back as it was.
    void extremeStyleHeightsLoad_data()
    {
        QTest::addColumn<qint32>("height");
        QTest::addColumn<int>("pixels");
        // The limit of 2000 pixels applies to the font alone: m_nHeight keeps the stored number,
        // or the record would change when a chart is opened and saved.
        QTest::newRow("largest") << std::numeric_limits<qint32>::max() << 2000;
        // The smallest 32-bit integer has no positive counterpart in 32 bits, so simply negating
        // it would overflow before any limit could apply.
        QTest::newRow("smallest") << std::numeric_limits<qint32>::min() << 2000;
        // A height of 0 gives a font of 1 pixel, because Qt accepts only pixel sizes above zero.
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("cell of 20") << 20 << 16;
    }

    void extremeStyleHeightsLoad()
    {
        QFETCH(qint32, height);
        QFETCH(int, pixels);
        const QByteArray bytes = StyleBytes(false, false, 0xFFFFFF, 0, height, 400, "Arial");
        CInfoText style;
        QCOMPARE(LoadRecord(style, bytes), 0);
        QCOMPARE(style.Font().pixelSize(), pixels);
        QCOMPARE(StoreRecord(style), bytes);
    }

    void newMonitorStoresDefaults()
    {
        CChartCondition c;
        ByteBuilder b;
        // Both counts are 0, so the record ends after the two styles.
        b.i32(0).i32(0).i32(0).str("Normal").str("Triggered");
        b.bytes(StyleBytes(false, false, 0xFFFFFF, 0, 18, 400, "Arial"));
        b.bytes(StyleBytes(false, false, 0xFFFFFF, 255, 18, 700, "Arial"));   // red and bold
        QCOMPARE(StoreRecord(c), b.data());
    }

    void testAndActionRecordsRoundTrip()
    {
        CChartConditionTest test;
        // The name and connection are checked by value because they lie at the end: a field of the
        // wrong size earlier in the record would shift them.
        QCOMPARE(LoadRecord(test, TestBytes()), 0);
        QCOMPARE(test.id, 17);
        QCOMPARE(test.m_nOperator, qint32(CONDITION_GREATER));
        QCOMPARE(test.m_dThreshold, 2.5);
        QCOMPARE(test.m_strName, QStringLiteral("Test 0"));
        QCOMPARE(test.m_connection.m_nSensorItemId, 44);
        QCOMPARE(StoreRecord(test), TestBytes().data());

        CChartConditionAction action;
        QCOMPARE(LoadRecord(action, ActionBytes()), 0);
        QCOMPARE(action.id, 912);   // the id comes before the zero here
        QCOMPARE(action.m_nType, qint32(CONDITION_SEND_COMMAND));
        QVERIFY(!action.m_bPlayOnce);
        QCOMPARE(action.m_dRepeatInterval, 750.0);
        QCOMPARE(action.m_nTargetId, 5);
        QCOMPARE(action.m_strCommandText, QStringLiteral("RUN"));
        QCOMPARE(StoreRecord(action), ActionBytes().data());
    }

    void monitorRecordRoundTripsAndLoadsNormal()
    {
        CChartCondition c;
        // Set before loading so that the check for Normal means something: a load that left the
        // state alone would still show Triggered.
        c.m_nState = CChartCondition::Triggered;
        QCOMPARE(LoadRecord(c, MonitorBytes()), 0);
        QCOMPARE(c.m_nState, quint8(CChartCondition::Normal));
        QCOMPARE(c.m_strNormalText, QStringLiteral("Calm"));
        QCOMPARE(c.m_tests.GetCount(), 1);
        QCOMPARE(c.m_actions.GetCount(), 1);
        QCOMPARE(c.m_triggeredStyle.m_nWeight, 700);
        QCOMPARE(StoreRecord(c), MonitorBytes().data());
    }

    void truncatedRecordIsRefused()
    {
        const QByteArray full = MonitorBytes();
        QCOMPARE(FirstCutThatLoads(full,
                                   [](const QByteArray& cut) {
                                       // A fresh monitor for each cut, so that nothing left by a
                                       // load that stopped half way can help the next one. The
                                       // expected -1 says that no shortened record was accepted.
                                       CChartCondition c;
                                       LoadRecord(c, cut);
                                   }),
                 qint64(-1));
    }

    void absurdCountIsRefused_data()
    {
        QTest::addColumn<qint32>("tests");
        QTest::addColumn<qint32>("actions");
        QTest::newRow("negative tests") << -1 << 0;
        QTest::newRow("huge tests") << 0x7FFFFFFF << 0;
        QTest::newRow("huge actions") << 0 << 0x40000000;
        // These counts look reasonable in themselves. They are wrong only because one test and one
        // action follow instead of two of each, so a check of the count's range alone would let
        // them through.
        QTest::newRow("more than the bytes hold") << 2 << 2;
    }
    void absurdCountIsRefused()
    {
        QFETCH(qint32, tests);
        QFETCH(qint32, actions);
        ByteBuilder b;
        b.i32(0).i32(tests).i32(actions).str("N").str("T");
        b.bytes(StyleBytes(false, false, 0, 0, 18, 400, "Arial")).bytes(StyleBytes(false, false, 0, 0, 18, 400, "Arial"));
        b.bytes(TestBytes()).bytes(ActionBytes());
        CChartCondition c;
        // The refusal must arrive as CArchiveException; another exception type or a quiet return
        // fails the row.
        QVERIFY_THROWS_EXCEPTION(CArchiveException, LoadRecord(c, b.data()));
    }

    void chartOfKind32StoresItsMonitor()
    {
        const ChartKindEntry* entry = FindChartKind(CHART_CONDITION);
        QVERIFY(entry && entry->paletteLabel);
        CChart chart;
        chart.m_nKind = CHART_CONDITION;
        chart.CreateCondition(RECT{10, 20, 210, 120});
        auto* c = chart.HelperAs<CChartCondition>();
        QVERIFY(c);
        QCOMPARE(LoadRecord(*c, MonitorBytes()), 0);
        CArchive out;
        chart.Serialize(out);
        // This chart gets neither a kind nor a helper by hand, so both must come out of the
        // archive.
        CChart back;
        CArchive in(out.Data());
        back.Serialize(in);
        QCOMPARE(in.BytesLeft(), 0);
        auto* read = back.HelperAs<CChartCondition>();
        QVERIFY(read);
        QCOMPARE(StoreRecord(*read), MonitorBytes().data());

        CChart copy;
        copy.m_nKind = CHART_CONDITION;
        copy.CopySettings(true, chart);
        auto* copied = copy.HelperAs<CChartCondition>();
        // The copy needs a monitor of its own whose m_pChart names the new chart. Sharing the
        // helper, or keeping the old back pointer, would tie the copy to the chart it came from.
        QVERIFY(copied && copied != c);
        QCOMPARE(copied->m_pChart, &copy);
        QCOMPARE(StoreRecord(*copied), MonitorBytes().data());
    }

    void copyIsDeepAndLeavesState()
    {
        CChartCondition a;
        LoadRecord(a, MonitorBytes());
        CChartCondition b;
        // The target is Triggered while the source is Normal, so a copied state would show. That
        // the stored bytes still equal MonitorBytes also proves that the state is no part of the
        // record.
        b.m_nState = CChartCondition::Triggered;
        b.CopyFrom(a);
        QCOMPARE(b.m_nState, quint8(CChartCondition::Triggered));
        QVERIFY(b.m_tests.First() != a.m_tests.First());
        QCOMPARE(StoreRecord(b), MonitorBytes().data());
    }

    // values every 100 ms with a 500 ms interval play at 0, 100, then every 600 ms
    void repeatingSoundPlaysByTheRule_data()
    {
        QTest::addColumn<bool>("playOnce");
        QTest::addColumn<qint64>("startMs");
        QTest::addColumn<QList<int>>("playedAt");
        // the tick far from zero, as on a running machine
        const qint64 running = 1000000000;
        // After the play at 100, the value at 600 comes exactly 500 ms later and stays silent, so
        // the interval must be exceeded and not just reached. The value at 700 is 600 ms later and
        // plays, and so on to 1300 and 1900.
        QTest::newRow("repeat") << false << running << QList<int>{0, 100, 700, 1300, 1900};
        QTest::newRow("play once") << true << running << QList<int>{0};
        // the 32-bit tick wraps 250 ms in, after some 49.7 days of running
        QTest::newRow("repeat across the tick's wrap") << false << (qint64(1) << 32) - 250
                                                       << QList<int>{0, 100, 700, 1300, 1900};
    }
    void repeatingSoundPlaysByTheRule()
    {
        QFETCH(bool, playOnce);
        QFETCH(qint64, startMs);
        QFETCH(QList<int>, playedAt);
        // The clock counts in nanoseconds, hence the factor of a million. It is declared before
        // the scope that receives its address, so it is destroyed after it.
        vx::ManualClock clock(startMs * 1000000);
        ClockScope scope(&clock);
        ScriptedUi ui;
        QTemporaryDir dir;
        const QString wav = dir.filePath(QStringLiteral("alarm.wav"));
        QFile f(wav);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The length is passed explicitly because the text contains zero bytes; without it the
        // array would end after RIFF. The file has to exist, since a missing one is logged and not
        // played.
        f.write(QByteArray("RIFF\0\0\0\0WAVEfmt ", 16));
        f.close();

        CChartCondition c;
        auto* t = new CChartConditionTest;
        t->id = 1;
        // The threshold stays at its default, which the 5.0 fed below exceeds, so the test holds
        // for each value.
        t->m_nOperator = CONDITION_GREATER;
        c.m_tests.AddTail(t);
        CChartConditionAction* a = AddSound(c, playOnce);
        a->m_strSoundFile = wav;
        QList<int> played;
        // The clock advances after the body, so ms equals the time elapsed when the value arrives.
        // Comparing the number of sounds before and after the call ties each play to the value
        // that caused it.
        for (int ms = 0; ms <= 2000; ms += 100, clock.AdvanceMs(100)) {
            const int before = ui.PlayedSounds().size();
            c.OnValue(1, 5.0);
            if (ui.PlayedSounds().size() > before)
                played << ms;
        }
        QCOMPARE(played, playedAt);
        QVERIFY(ui.PlayedSounds().contains(wav));
    }

    void allTestsMustHold()
    {
        ScriptedUi ui;
        CChartCondition c;
        // Test 1 wants more than 10 and test 2 less than 5. The value 12 satisfies test 1, but
        // test 2 has had no value yet and counts as not holding. Then 3 satisfies test 2 while
        // test 1 keeps its earlier result, and the monitor triggers. A later 9 breaks test 1 and
        // returns it to Normal.
        for (qint32 id : {1, 2}) {
            auto* t = new CChartConditionTest;
            t->id = id;
            t->m_nOperator = id == 1 ? CONDITION_GREATER : CONDITION_LESS;
            t->m_dThreshold = id == 1 ? 10.0 : 5.0;
            c.m_tests.AddTail(t);
        }
        AddSound(c, true);   // no file: the beep
        c.OnValue(1, 12.0);
        QCOMPARE(c.m_nState, quint8(CChartCondition::Normal));
        QVERIFY(ui.PlayedSounds().isEmpty());
        c.OnValue(2, 3.0);
        QCOMPARE(c.m_nState, quint8(CChartCondition::Triggered));
        QCOMPARE(ui.PlayedSounds(), QStringList{QString()});
        c.OnValue(1, 9.0);
        QCOMPARE(c.m_nState, quint8(CChartCondition::Normal));
    }

    void missingSoundFileIsLoggedOncePerAction()
    {
        ScriptedUi ui;
        CChartCondition c;
        CChartConditionAction* a = AddSound(c, true);
        a->m_strSoundFile = QStringLiteral("/nonexistent/ring.wav");
        // Firing by hand needs no tests, and play once does not hold it back: the three calls
        // count as three plays even though the file cannot be opened.
        for (int i = 0; i < 3; ++i)
            c.TriggerAll();
        // the file once; each firing has its own line (nothing said a monitor fired)
        QCOMPARE(ui.Lines(vx::OUTPUT_DESIGN).filter(a->m_strSoundFile).size(), 1);
        QCOMPARE(ui.Lines(vx::OUTPUT_DESIGN).filter(QStringLiteral("triggered by hand")).size(), 3);
        // One line for the file and three for the firings. The total rules out further messages
        // that the two filters would miss.
        QCOMPARE(ui.Lines(vx::OUTPUT_DESIGN).size(), 4);
        QVERIFY(ui.PlayedSounds().isEmpty());
        QCOMPARE(a->m_nPlays, 3);
    }

    void cornerClickTriggers_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("triggers");
        QTest::newRow("top-left") << QPoint(0, 0) << true;
        // The corner is 50 wide and 40 high with its right and bottom edges excluded: (49, 39) is
        // inside, x = 50 and y = 40 are outside.
        QTest::newRow("inside corner") << QPoint(49, 39) << true;
        QTest::newRow("right of corner") << QPoint(50, 10) << false;
        QTest::newRow("below corner") << QPoint(10, 40) << false;
    }
    void cornerClickTriggers()
    {
        QFETCH(QPoint, at);
        QFETCH(bool, triggers);
        ScriptedUi ui;
        CChart chart;
        chart.m_nKind = CHART_CONDITION;
        chart.CreateCondition(RECT{100, 100, 300, 200});
        chart.m_rcChart = RECT{100, 100, 300, 200};
        auto* c = chart.HelperAs<CChartCondition>();
        // HitTest takes the point with the chart's origin of (100, 100) added, whereas OnMouseDown
        // takes it relative to the chart. A hit in the corner answers 9, elsewhere in the chart 0.
        QCOMPARE(c->HitTest(at + QPoint(100, 100)), triggers ? 9 : 0);
        c->OnMouseDown(at, 0);
        QCOMPARE(c->m_nState, triggers ? quint8(CChartCondition::Triggered) : quint8(CChartCondition::Normal));
    }
};

// Runs with a core application only, so tests added here must not need windows or painting. The
// moc include below is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_ConditionRecord)
#include "tst_conditionrecord.moc"
