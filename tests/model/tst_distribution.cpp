// Subscriptions and the value distribution: what every kind of consumer receives
// from a matched row, and what binding on subscribe does.

#include "FileTesting.h"
#include "ModelTesting.h"
#include "SourceTesting.h"
#include "charts/Chart.h"
#include "charts/ChartCondition.h"
#include "charts/ChartHistogram.h"
#include "charts/ChartStretchColBar.h"
#include "charts/ChartTrace.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "model/BVComponent.h"
#include "model/CircularTextBuffer.h"
#include "model/SensorDataLogger.h"
#include "model/Subscriber.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"
#include "model/UDPTargetCommand.h"
#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "visuals/ChartCustomGauge.h"
#include "visuals/ChartIMUGestures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// A source with one template "Engine" (ID text TEMP, external id 7) of n elements
// val0..val(n-1), and the system model its consumers live in.
struct Bench
{
    // The element slots outnumber the elements added, as the tests read m_elements[2] of a
    // two-element template. The element count, not the array size, therefore decides how much of a
    // row is used.
    explicit Bench(int elements = 5)
    {
        source->id = 11;
        source->m_pSystem = &system;
        item = source->AddSensor(0, QStringLiteral("Engine"));
        item->m_strExtName = QStringLiteral("TEMP");
        item->m_nExternalId = 7;
        for (int i = 0; i < elements; ++i)
            item->AddElement(i, QStringLiteral("val%1").arg(i));
    }

    // A row "TEMP,values..." matched to the template.
    bool Row(const QStringList& values)
    {
        // The ID text goes in front, so value k of the list is field k + 1 of the row.
        return source->HandleMatchedRow(*item, QStringList{QStringLiteral("TEMP")} + values, 1);
    }
    // Element k holds the text and the others nothing.
    bool RowAt(int k, const QString& text)
    {
        // Padded to the element count, and longer if k lies beyond it. With five elements, k = 2
        // gives two empty texts, the text and two more empty ones; a negative k leaves them all
        // empty.
        QStringList values(qMax(k + 1, item->m_nElementCount));
        if (k >= 0)
            values[k] = text;
        return Row(values);
    }

    // The window goes into the system's list but is not subscribed; each test does that itself to
    // choose the element and whether to bind.
    CUDPGauge* Window(qint32 kind) { return AddComponent<CUDPGauge>(system.m_listInputWindows, kind); }
    CChart* Chart(qint32 kind)
    {
        CChart* chart = AddComponent<CChart>(system.m_listCharts, kind);
        chart->m_pSystem = &system;
        return chart;
    }

    CSystem system;
    // Declared after the system and so destroyed before it, which keeps the source's system
    // pointer valid for the whole life of the source.
    std::unique_ptr<TestSource> source = std::make_unique<TestSource>();
    // Made by the source, which can also delete it; a test that does so has to reset this pointer.
    CUDPSourceSensorItem* item = nullptr;
};

// Makes a trace that samples can reach: source id, sensor key or name, and element decide whether
// a value belongs to it. The capacity of 10 is set before any sample arrives.
ChartTrace* AddTrace(CChart& chart, qint32 sourceId, qint32 key, const QString& name, qint32 element)
{
    auto* trace = new ChartTrace;
    trace->SetCapacity(10);
    trace->m_nSourceId = sourceId;
    trace->m_nSensorKey = key;
    trace->m_strName = name;
    trace->m_nElement = element;
    chart.m_dataTraces.AddTail(trace);
    return trace;
}

// What a stacked window's rows show, top down.
QList<double> ShownRows(const CUDPGauge& w)
{
    // Held over the whole loop, so the values read belong together and do not mix two received
    // rows.
    std::lock_guard lock(CUDPGauge::ValueLock());
    QList<double> shown;
    // The number of values collected so far doubles as the index of the current row, which
    // StackValue needs alongside the row itself.
    for (const CStackItem* row : w.m_StackItems.Items<CStackItem>())
        shown << w.StackValue(shown.size(), *row);
    return shown;
}

// Call it only when the ring holds a row, because the latest slot is read without a check. The
// bytes are copied while the lock is held, so the result stays valid after a later write.
QByteArray LatestRow(const CCircularTextBuffer& ring)
{
    auto lock = ring.Lock();
    int index = 0;
    const CCircularTextBuffer::Slot* slot = ring.GetLatest(index);
    return QByteArray(slot->m_bytes, slot->m_nLength);
}

} // namespace

class TestDistribution : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The tests run on a clock that moves only through AdvanceMs, so times and rates come out
    // exactly. The clock is a member of this object, so cleanupTestCase takes it out again before
    // the object goes.
    void initTestCase() { vx::SetClock(&m_clock); }
    void cleanupTestCase() { vx::SetClock(nullptr); }
    void rowWithoutSubscribersOnlyCounts();
    void activityRateOverTwoSeconds();
    void valueTextsStopAtTheElementCount();
    void rowTextsAreCopiedNotShared();
    void inputWindowValues_data();
    void inputWindowValues();
    void pitchRollMainValueGoesToItsOwnElement();
    void rawTextWindows_data();
    void rawTextWindows();
    void stackedRowsShowTheirElements();
    void stackedRowsAfterAPitchRollOnTheirElement();
    void stackedRowsOutliveTheirFeed();
    void scrollRingsOfOneRow();
    void everyConsumerGetsEachRowsOwnNumber();
    void subscribeBindsTheConsumer();
    void skippedSubscribers();
    void subscriptionsChangedBetweenRows();
    void chartSamplesPerSubscriber_data();
    void chartSamplesPerSubscriber();
    void chartHelpers();
    void imuChannels_data();
    void imuChannels();
    void outputWindowCommands_data();
    void outputWindowCommands();
    void dataLogRows();
    void componentInputs();

private:
    vx::ManualClock m_clock{0};
};

void TestDistribution::rowWithoutSubscribersOnlyCounts()
{
    Bench b;
    // Old contents that must survive: with no subscriber the row returns false and is counted, but
    // its texts and numbers are not stored.
    b.item->m_elements[0].m_strValue = QStringLiteral("old");
    b.item->m_elements[0].m_fValue = 4.0f;
    QVERIFY(!b.Row({QStringLiteral("1.5")}));
    QCOMPARE(int(b.item->m_nReceivedRows), 1);
    QCOMPARE(int(b.item->m_nActivityCount), 1);
    QCOMPARE(b.item->m_elements[0].m_strValue, QStringLiteral("old"));
    QCOMPARE(b.item->m_elements[0].m_fValue, 4.0f);
}

void TestDistribution::activityRateOverTwoSeconds()
{
    Bench b;
    // Starts the activity window at the present tick. The three rows then arrive without any time
    // passing, so the window stays open and the rate stays 0.
    b.item->m_dActivityStart = double(vx::TickMs());
    for (int i = 0; i < 3; ++i)
        b.Row({});
    QCOMPARE(int(b.item->m_nActivityCount), 3);
    QCOMPARE(double(b.item->m_dActivityRate), 0.0);
    m_clock.AdvanceMs(2000);
    b.Row({});   // the fourth row closes a window of 2000 ms
    // Four rows in 2000 ms make 4 / 2 = 2.0 per second. The activity count then starts again at 0,
    // while the total of received rows goes on.
    QCOMPARE(double(b.item->m_dActivityRate), 2.0);
    QCOMPARE(int(b.item->m_nActivityCount), 0);
    QCOMPARE(int(b.item->m_nReceivedRows), 4);
}

void TestDistribution::valueTextsStopAtTheElementCount()
{
    Bench b(2);
    b.item->m_elements[1].m_strValue = QStringLiteral("kept");
    // Without a subscriber the row would only be counted and no text stored, so one is needed even
    // though the window's value is not checked.
    b.item->Subscribe(SUBSCRIBER_INPUT_WINDOW, 1, 0, b.Window(INPUTWIN_VALUE), false);
    // Three values for two elements: the third is dropped and slot 2 stays empty.
    QVERIFY(b.Row({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    QCOMPARE(b.item->m_elements[1].m_strValue, QStringLiteral("2"));
    QVERIFY(b.item->m_elements[2].m_strValue.isEmpty());
    // a shorter row fills the first elements only
    QVERIFY(b.Row({QStringLiteral("9")}));
    QCOMPARE(b.item->m_elements[0].m_strValue, QStringLiteral("9"));
    QCOMPARE(b.item->m_elements[1].m_strValue, QStringLiteral("2"));
}

void TestDistribution::rowTextsAreCopiedNotShared()
{
    // receivers split every row into one reused list: a text shared from it would
    // make the list, and the template after it, allocate anew with each row
    Bench b(2);
    CUDPGauge* text = b.Window(INPUTWIN_TEXT);
    b.item->Subscribe(SUBSCRIBER_INPUT_WINDOW, text->id, 1, text, false);
    CBVInput input;
    b.item->SubscribeComponentInput(300, 1, 0, &input);
    // Kept in a named list, as a receiver does, so that its strings can be examined after the row
    // was handled.
    QStringList fields = QString::fromLatin1("TEMP,1.5,2.5").split(QLatin1Char(','));
    QVERIFY(b.source->HandleMatchedRow(*b.item, fields, 1));
    for (const QString& field : fields)
        QVERIFY(field.isDetached());
    // The elements' own texts must not be shared with the text window or the component input
    // either.
    QVERIFY(b.item->m_elements[0].m_strValue.isDetached());
    QVERIFY(b.item->m_elements[1].m_strValue.isDetached());
    QCOMPARE(text->m_strText, QStringLiteral("2.5"));
    QCOMPARE(input.m_strValue, QStringLiteral("1.5"));
    QCOMPARE(b.item->m_elements[0].m_strValue, QStringLiteral("1.5"));
}

void TestDistribution::inputWindowValues_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("element");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");   // which value of the window receives it
    QTest::addColumn<double>("expected");

    // 0.1 as a float differs from 0.1 as a double, so the expected value shows whether a window
    // got the rounded number.
    const double f01 = double(0.1f);
    // Each row names the one field that should change. Texts are read up to the first character
    // that does not fit, so "  12.5xyz" gives 12.5 and "abc" gives 0.
    QTest::newRow("gauge number") << int(INPUTWIN_CIRCULAR) << 0 << 0 << "12.5" << "value" << 12.5;
    QTest::newRow("gauge letters give 0") << int(INPUTWIN_CIRCULAR) << 0 << 0 << "abc" << "value" << 0.0;
    QTest::newRow("gauge leading number") << int(INPUTWIN_VERTICAL_BAR) << 0 << 0 << "  12.5xyz" << "value" << 12.5;
    QTest::newRow("gauge in single precision") << int(INPUTWIN_VALUE) << 0 << 0 << "0.1" << "value" << f01;
    QTest::newRow("gauge on element 4") << int(INPUTWIN_RANGED_VALUE) << 0 << 4 << "-7" << "value" << -7.0;
    QTest::newRow("element past 49 gives 0") << int(INPUTWIN_CIRCULAR) << 0 << 50 << "5" << "value" << 0.0;
    // The main pitch value keeps double precision, while roll and the 3-D angles are rounded to
    // single.
    QTest::newRow("pitch not rounded") << int(INPUTWIN_PITCHROLL) << 0 << 0 << "0.1" << "value" << 0.1;
    QTest::newRow("roll") << int(INPUTWIN_PITCHROLL) << 1 << 1 << "0.1" << "roll" << f01;
    QTest::newRow("heading") << int(INPUTWIN_PITCHROLL) << 2 << 2 << "270" << "binding0" << 270.0;
    QTest::newRow("speed") << int(INPUTWIN_PITCHROLL) << 3 << 3 << "88" << "binding1" << 88.0;
    QTest::newRow("altitude") << int(INPUTWIN_PITCHROLL) << 4 << 4 << "1200" << "binding2" << 1200.0;
    QTest::newRow("pitch/roll channel 5") << int(INPUTWIN_PITCHROLL) << 5 << 0 << "3" << "none" << 0.0;
    QTest::newRow("3-D pitch") << int(INPUTWIN_ORIENTATION3D) << 0 << 0 << "10" << "binding0" << 10.0;
    QTest::newRow("3-D roll") << int(INPUTWIN_ORIENTATION3D) << 1 << 1 << "-20" << "binding1" << -20.0;
    QTest::newRow("3-D yaw") << int(INPUTWIN_ORIENTATION3D) << 2 << 2 << "0.1" << "binding2" << f01;
    QTest::newRow("3-D channel 3") << int(INPUTWIN_ORIENTATION3D) << 3 << 0 << "3" << "none" << 0.0;
}

void TestDistribution::inputWindowValues()
{
    QFETCH(int, kind);
    QFETCH(int, channel);
    QFETCH(int, element);
    QFETCH(QString, text);
    QFETCH(QString, field);
    QFETCH(double, expected);

    Bench b;
    CUDPGauge* w = b.Window(kind);
    constexpr double untouched = -1.0;
    // -1 and not 0 marks an untouched field, because 0 is itself an expected result in some rows.
    w->m_dValue = w->m_dRoll = untouched;
    for (CGaugeChannelBinding& binding : w->m_Bindings)
        binding.m_dValue = untouched;
    // Subscribe starts on channel 0; the channel is set on the returned subscriber before the
    // first row arrives.
    b.item->Subscribe(SUBSCRIBER_INPUT_WINDOW, w->id, element, w, false)->m_nChannel = channel;
    // For element 50 the text is put into element 4, the last one. The window must still get 0,
    // since its own element lies outside the slots.
    QVERIFY(b.RowAt(qMin(element, 4), text));

    const QMap<QString, double> got{{"value", w->m_dValue},
                                    {"roll", w->m_dRoll},
                                    {"binding0", w->m_Bindings[0].m_dValue},
                                    {"binding1", w->m_Bindings[1].m_dValue},
                                    {"binding2", w->m_Bindings[2].m_dValue}};
    // All five fields are compared, so a value that also lands in a second one fails the test. The
    // name "none" matches no field, and then all of them must be untouched.
    for (auto it = got.cbegin(); it != got.cend(); ++it)
        QCOMPARE(it.value(), it.key() == field ? expected : untouched);
    // Pitch-roll windows are left out because their main value goes to the window's own element,
    // and element 50 because it has no slot to look at.
    if (field == QLatin1String("value") && kind != INPUTWIN_PITCHROLL && element < 50)
        QCOMPARE(b.item->m_elements[element].m_fValue, float(expected));   // kept as the element's value
}

void TestDistribution::pitchRollMainValueGoesToItsOwnElement()
{
    Bench b;
    CUDPGauge* w = b.Window(INPUTWIN_PITCHROLL);
    // The window's own element is 3 but it subscribes to element 0, so the two indexes can be told
    // apart.
    w->m_nElement = 3;
    b.item->Subscribe(SUBSCRIBER_INPUT_WINDOW, w->id, 0, w, false);
    QVERIFY(b.RowAt(0, QStringLiteral("0.1")));
    QCOMPARE(w->m_dValue, 0.1);
    // The text came from element 0, yet the number is kept in element 3 and element 0 stays at 0.
    QCOMPARE(b.item->m_elements[3].m_fValue, 0.1f);
    QCOMPARE(b.item->m_elements[0].m_fValue, 0.0f);

    // a damaged own index touches no element
    w->m_nElement = 50;
    QVERIFY(b.RowAt(0, QStringLiteral("2")));
    QCOMPARE(w->m_dValue, 2.0);
    // The value still reaches the window with an index below the range, as it did with 50 above
    // it. Only the write to an element is left out.
    w->m_nElement = -1;
    QVERIFY(b.RowAt(0, QStringLiteral("3")));
    QCOMPARE(w->m_dValue, 3.0);
}

void TestDistribution::rawTextWindows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("data scroll, percent signs") << int(INPUTWIN_SCROLL) << "50% of %s done";
    // The expected bytes equal the sent text: percent signs are not treated as a format and blanks
    // are not trimmed.
    QTest::newRow("data scroll, blanks kept") << int(INPUTWIN_SCROLL) << "  7 ";
    QTest::newRow("text value") << int(INPUTWIN_TEXT) << " 12.5 %d OK";
}

void TestDistribution::rawTextWindows()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    Bench b;
    CUDPGauge* w = b.Window(kind);
    // A scroll window takes rows into a ring, which is made by hand here; a text window keeps just
    // the last text.
    if (kind == INPUTWIN_SCROLL)
        w->m_pScrollBuffer = new CCircularTextBuffer;
    b.item->Subscribe(SUBSCRIBER_INPUT_WINDOW, w->id, 2, w, false);
    QVERIFY(b.RowAt(2, text));
    if (kind == INPUTWIN_SCROLL) {
        QCOMPARE(w->m_pScrollBuffer->GetCount(), qint64(1));
        QCOMPARE(LatestRow(*w->m_pScrollBuffer), text.toLatin1());
    } else {
        QCOMPARE(w->m_strText, text);
    }
    QCOMPARE(w->m_dValue, 0.0);   // nothing parsed

    // a data scroll window without its ring is skipped
    CUDPGauge* bare = b.Window(INPUTWIN_SCROLL);
    // The first window is still subscribed, so the row is handled as usual while this one is
    // passed over.
    b.item->Subscribe(SUBSCRIBER_INPUT_WINDOW, bare->id, 2, bare, false);
    QVERIFY(b.RowAt(2, text));
}

void TestDistribution::stackedRowsShowTheirElements()
{
    Bench b;
    CUDPGauge* w = b.Window(INPUTWIN_STACK);
    w->m_rcWindow = RECT{10, 100, 110, 120};
    w->AddStackItem(0);   // an old row goes
    b.item->m_elements[2].m_fValue = 4.0f;
    // Binding replaces the rows with one for each element, so the row added before is gone and
    // five remain.
    b.item->Subscribe(SUBSCRIBER_INPUT_WINDOW, w->id, 0, w, true);

    QCOMPARE(w->m_StackItems.GetCount(), 5);
    QCOMPARE(w->m_pSensorItem, b.item);
    int i = 0;
    for (CStackItem* row : w->m_StackItems.Items<CStackItem>()) {
        QCOMPARE(row->m_nElement, i);
        QCOMPARE(row->m_strLabel, QStringLiteral("val%1").arg(i));
        // Row i covers 100 + 20 * i to 120 + 20 * i, so the fifth ends at 200, which becomes the
        // window's new bottom edge.
        QCOMPARE(row->m_rcRow, (RECT{10, 100 + 20 * i, 110, 120 + 20 * i}));
        QCOMPARE(row->m_dValue, i == 2 ? 4.0 : 0.0);   // the element's current value
        ++i;
    }
    QCOMPARE(w->m_rcWindow.bottom, 200);

    // "x" and the empty text both count as 0.
    QVERIFY(b.Row({QStringLiteral("1.5"), QStringLiteral("0.1"), QStringLiteral("x"), QString(), QStringLiteral("9")}));
    const QList<double> expected{1.5, 0.1, 0.0, 0.0, 9.0};
    QCOMPARE(ShownRows(*w), expected);   // not rounded
    // The same texts in two precisions: the rows show the double 0.1 while the element keeps 0.1f.
    for (i = 0; i < expected.size(); ++i)
        QCOMPARE(b.item->m_elements[i].m_fValue, float(expected[i]));
}

// A pitch-roll window's main value lands on its own element, whatever element it is
// bound to; a stacked window after it in the walk writes that element's own number back.
void TestDistribution::stackedRowsAfterAPitchRollOnTheirElement()
{
    Bench b(3);
    CUDPGauge* first = b.Window(INPUTWIN_STACK);
    CUDPGauge* pitch = b.Window(INPUTWIN_PITCHROLL);
    CUDPGauge* second = b.Window(INPUTWIN_STACK);
    // Bound to element 2 but with own element 1, so its main value of 3 lands in a slot whose text
    // is "2".
    pitch->m_nElement = 1;
    b.item->Subscribe(SUBSCRIBER_INPUT_WINDOW, first->id, 0, first, true);
    b.item->Subscribe(SUBSCRIBER_INPUT_WINDOW, pitch->id, 2, pitch, false);
    // Subscribers are walked in the order they were added. The first stacked window puts 2 into
    // element 1, then the pitch-roll window replaces it with 3.
    QVERIFY(b.Row({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    QCOMPARE(b.item->m_elements[1].m_fValue, 3.0f);   // the pitch-roll window wrote last
    b.item->Subscribe(SUBSCRIBER_INPUT_WINDOW, second->id, 0, second, true);
    QVERIFY(b.Row({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    QCOMPARE(b.item->m_elements[1].m_fValue, 2.0f);   // the second stacked window wrote last
    // The second stacked window corrected the element only; the pitch-roll window keeps the 3 it
    // received.
    QCOMPARE(pitch->m_dValue, 3.0);
}

// Stacked rows read their template's last row when drawn: a window no longer fed
// keeps the row it showed, rows added later start from their element's value, and
// deleting the window or the template leaves nothing pointing at the other.
void TestDistribution::stackedRowsOutliveTheirFeed()
{
    Bench b(3);
    CUDPGauge* kept = b.Window(INPUTWIN_STACK);
    CUDPGauge* dropped = b.Window(INPUTWIN_STACK);
    CUDPGauge* gone = b.Window(INPUTWIN_STACK);
    // All three windows start on the same template, then one is deleted, one is unsubscribed and
    // one goes on being fed.
    for (CUDPGauge* w : {kept, dropped, gone})
        b.item->Subscribe(SUBSCRIBER_INPUT_WINDOW, w->id, 0, w, true);
    QVERIFY(b.Row({QStringLiteral("1.5"), QStringLiteral("2.5"), QStringLiteral("3.5")}));
    for (CUDPGauge* w : {kept, dropped, gone})
        QCOMPARE(ShownRows(*w), QList<double>({1.5, 2.5, 3.5}));

    // deleted once unsubscribed, before another row came
    QCOMPARE(b.item->RemoveSubscribersOf(SUBSCRIBER_INPUT_WINDOW, gone), 1);
    // Remove only takes the window out of the list, so it still has to be deleted here.
    b.system.m_listInputWindows.Remove(gone);
    delete gone;
    // unsubscribed: the next rows leave it as it was
    QCOMPARE(b.item->RemoveSubscribersOf(SUBSCRIBER_INPUT_WINDOW, dropped), 1);
    // The first value runs 10, 11, 12, so the fed window must end at 12. Several rows are sent
    // because the dropped window must keep its old row however often the template gets a new one.
    for (int i = 0; i < 3; ++i)
        QVERIFY(b.Row({QString::number(10 + i), QStringLiteral("20"), QStringLiteral("30")}));
    QCOMPARE(ShownRows(*kept), QList<double>({12.0, 20.0, 30.0}));
    QCOMPARE(ShownRows(*dropped), QList<double>({1.5, 2.5, 3.5}));

    // a row added to a fed window starts from its element's value; the others stay
    b.item->m_elements[1].m_fValue = 7.0f;
    // The new row starts from the number just set, 7, while the existing row of element 1 still
    // shows 20 from the last received row.
    kept->AddStackItem(1);
    QCOMPARE(ShownRows(*kept), QList<double>({12.0, 20.0, 30.0, 7.0}));
    // Clears the changed flag, so that the check below can only be met by the next row.
    kept->TakeChanged();
    QVERIFY(b.Row({QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")}));
    QVERIFY(kept->TakeChanged());   // the live canvas draws it again
    // Once a row arrives, a row's place decides its element: the fourth row reads element 3, which
    // a three-element template does not have, so it shows 0.
    QCOMPARE(ShownRows(*kept), QList<double>({4.0, 5.0, 6.0, 0.0}));   // row 3 shows element 3

    // the template goes: the rows keep what they show
    b.source->DeleteSensorItem(b.item);
    // The source has deleted the template, so the bench must not keep pointing to it.
    b.item = nullptr;
    QCOMPARE(ShownRows(*kept), QList<double>({4.0, 5.0, 6.0, 0.0}));
    QCOMPARE(ShownRows(*dropped), QList<double>({1.5, 2.5, 3.5}));
    // Both feed pointers are gone, including that of the window unsubscribed long before the
    // template was deleted.
    QVERIFY(!kept->m_pStackFeed);
    QVERIFY(!dropped->m_pStackFeed);
}

// Data-scroll windows made as a project makes them share one ring lock; a window
// whose ring has a lock of its own is written as well, and every ring, whatever its
// place in the walk, holds each row's text of its own element.
void TestDistribution::scrollRingsOfOneRow()
{
    Bench b(3);
    // Windows 0, 1 and 4 share the ring lock, 2 has no ring and 3 has its own lock, so the walk
    // has to change locks in the middle and come back.
    QList<CUDPGauge*> windows;
    for (int i = 0; i < 5; ++i) {
        CUDPGauge* w = b.Window(i == 2 ? INPUTWIN_VALUE : INPUTWIN_SCROLL);
        if (i == 3)
            w->m_pScrollBuffer = new CCircularTextBuffer;
        else
            w->CreateOwnedObjects();
        // Elements go 0, 1, 2, 0, 1, so windows 0 and 3 get the same text through different locks,
        // as a check against each other.
        b.item->Subscribe(SUBSCRIBER_INPUT_WINDOW, w->id, i % 3, w, false);
        windows << w;
    }
    // Addresses are compared, because what matters is that the rings use the very same mutex.
    QCOMPARE(&windows[0]->m_pScrollBuffer->Mutex(), &CCircularTextBuffer::ScrollRingsLock());
    QCOMPARE(&windows[4]->m_pScrollBuffer->Mutex(), &CCircularTextBuffer::ScrollRingsLock());
    QVERIFY(&windows[3]->m_pScrollBuffer->Mutex() != &CCircularTextBuffer::ScrollRingsLock());
    for (int row = 0; row < 3; ++row)
        QVERIFY(b.Row({QStringLiteral("a%1").arg(row), QStringLiteral("b%1").arg(row), QString::fromUtf8("c%1 \u20AC").arg(row)}));
    // The texts of the third and last row. The entry for window 2 is just a filler, as that window
    // has no ring and the loop skips it.
    const QByteArray expected[5] = {"a2", "b2", {}, "a2", "b2"};
    for (int i : {0, 1, 3, 4}) {
        QCOMPARE(windows[i]->m_pScrollBuffer->GetCount(), qint64(3));
        QCOMPARE(LatestRow(*windows[i]->m_pScrollBuffer), expected[i]);
    }
    QCOMPARE(windows[2]->m_dValue, 0.0);
    // the same ring twice in one walk takes the row twice
    b.item->Subscribe(SUBSCRIBER_INPUT_WINDOW, windows[0]->id, 2, windows[0], false);
    QVERIFY(b.Row({QStringLiteral("x"), QStringLiteral("y"), QString::fromUtf8("z\u20AC")}));
    // Three rows so far, plus one entry for each of the two subscriptions: 3 + 2 = 5.
    QCOMPARE(windows[0]->m_pScrollBuffer->GetCount(), qint64(5));
    // The subscription on element 2 was added last, so its text is the latest. Rings hold Latin-1,
    // which has no euro sign, so it turns into a question mark.
    QCOMPARE(LatestRow(*windows[0]->m_pScrollBuffer), QByteArray("z?"));
}

// A row's texts are converted once and the numbers handed to every consumer: each
// consumer of an element, of any kind, gets that row's number, never the previous row's.
void TestDistribution::everyConsumerGetsEachRowsOwnNumber()
{
    Bench b(3);
    QList<CUDPGauge*> values;
    // With i % 2 for the kind and i % 3 for the element, each of the three elements gets one value
    // window and one circular gauge.
    for (int i = 0; i < 6; ++i) {
        CUDPGauge* w = b.Window(i % 2 == 0 ? INPUTWIN_VALUE : INPUTWIN_CIRCULAR);
        b.item->Subscribe(SUBSCRIBER_INPUT_WINDOW, w->id, i % 3, w, true);
        values << w;
    }
    CUDPGauge* stack = b.Window(INPUTWIN_STACK);
    b.item->Subscribe(SUBSCRIBER_INPUT_WINDOW, stack->id, 0, stack, true);
    CUDPGauge* pitchRoll = b.Window(INPUTWIN_PITCHROLL);
    // Own element and bound element are the same here, so the value it writes back agrees with the
    // other consumers of element 1.
    pitchRoll->m_nElement = 1;   // its main value goes to its own element
    b.item->Subscribe(SUBSCRIBER_INPUT_WINDOW, pitchRoll->id, 1, pitchRoll, true);
    CUDPGauge* roll = b.Window(INPUTWIN_PITCHROLL);
    // Channel 1 feeds the roll, so this window gets the same text in single precision while the
    // one above gets it in double.
    b.item->Subscribe(SUBSCRIBER_INPUT_WINDOW, roll->id, 1, roll, true)->m_nChannel = 1;

    // Each element changes with each row, so a number left over from the row before is noticed. In
    // the second row "x" must give 0 and not the earlier 2.5, and "6e2" is 600.
    const QList<QStringList> rows{{"1.25", "2.5", "3.75"}, {"-4", "x", "6e2"}, {"7", "8", "9"}};
    for (const QStringList& row : rows) {
        QVERIFY(b.Row(row));
        double expected[3];
        for (int k = 0; k < 3; ++k)
            expected[k] = vx::ToDouble(row[k]);
        // Plain windows get the number rounded to single precision, while the stacked rows and the
        // main pitch value below are compared unrounded.
        for (int i = 0; i < values.size(); ++i)
            QCOMPARE(values[i]->m_dValue, double(float(expected[i % 3])));
        QCOMPARE(ShownRows(*stack), QList<double>(std::begin(expected), std::end(expected)));
        QCOMPARE(pitchRoll->m_dValue, expected[1]);
        QCOMPARE(roll->m_dRoll, double(float(expected[1])));
        for (int k = 0; k < 3; ++k)
            QCOMPARE(b.item->m_elements[k].m_fValue, float(expected[k]));
    }
}

void TestDistribution::subscribeBindsTheConsumer()
{
    Bench b;
    CUDPGauge* gauge = b.Window(INPUTWIN_CIRCULAR);
    // With binding on, the window takes the element's name, the template's ID text and a pointer
    // to the template. Subscribe returns the new subscriber, on channel 0.
    CSubscriber* s = b.item->Subscribe(SUBSCRIBER_INPUT_WINDOW, gauge->id, 3, gauge, true);
    QVERIFY(s);
    QCOMPARE(s->m_pSensorItem, b.item);
    QCOMPARE(s->m_nChannel, 0);
    QCOMPARE(gauge->m_strSensorName, QStringLiteral("val3"));
    QCOMPARE(gauge->m_strExtName, QStringLiteral("TEMP"));
    QCOMPARE(gauge->m_pSensorItem, b.item);

    CUDPGauge* pitch = b.Window(INPUTWIN_PITCHROLL);
    b.item->Subscribe(SUBSCRIBER_INPUT_WINDOW, pitch->id, 1, pitch, true);
    QCOMPARE(pitch->m_strSensorName, QStringLiteral("val1"));
    QVERIFY(!pitch->m_pSensorItem);   // pitch/roll keeps its own templates

    auto* bridge = new COutputWindow;
    bridge->id = 77;
    bridge->m_nKind = OUTPUTWIN_BRIDGE;
    b.system.m_listOutputWindows.AddTail(bridge);
    // An output window is bound through fields of its own: element name, sensor ID text and sensor
    // pointer.
    b.item->Subscribe(SUBSCRIBER_OUTPUT_WINDOW, bridge->id, 4, bridge, true);
    QCOMPARE(bridge->m_strElementName, QStringLiteral("val4"));
    QCOMPARE(bridge->m_strSensorIdText, QStringLiteral("TEMP"));
    QCOMPARE(bridge->m_pSensor, b.item);

    CUDPGauge* unbound = b.Window(INPUTWIN_CIRCULAR);
    // Without binding the window is subscribed and will get values, but its names and template
    // pointer stay empty.
    b.item->Subscribe(SUBSCRIBER_INPUT_WINDOW, unbound->id, 0, unbound, false);
    QVERIFY(!unbound->m_pSensorItem);
    QVERIFY(unbound->m_strSensorName.isEmpty());

    // Category, consumer id and element must all agree; the next two lines change one of them each
    // and find nothing.
    QCOMPARE(b.item->FindSubscriber(SUBSCRIBER_INPUT_WINDOW, gauge->id, 3), s);
    QVERIFY(!b.item->FindSubscriber(SUBSCRIBER_INPUT_WINDOW, gauge->id, 2));
    QVERIFY(!b.item->FindSubscriber(SUBSCRIBER_CHART, gauge->id, 3));
    // The gauge, the pitch-roll window, the bridge and the unbound gauge: each subscription
    // counts, bound or not.
    QCOMPARE(b.item->GetSubscriberCount(), 4);

    // ids are unique among the template's subscribers
    QSet<qint32> ids;
    for (CSubscriber* sub : b.item->m_subscribers.Items<CSubscriber>())
        ids.insert(sub->id);
    QCOMPARE(ids.size(), 4);
    QVERIFY(!ids.contains(0));
}

void TestDistribution::skippedSubscribers()
{
    Bench b;
    CUDPGauge* w = b.Window(INPUTWIN_CIRCULAR);
    b.item->Subscribe(99, w->id, 0, w, true);                          // no such category
    b.item->Subscribe(SUBSCRIBER_INPUT_WINDOW, 5, 0, nullptr, true);  // no consumer
    CUDPGauge* log = b.Window(INPUTWIN_DATALOG);                       // no logger
    b.item->Subscribe(SUBSCRIBER_INPUT_WINDOW, log->id, 0, log, false);
    // True because the template has subscribers, even though none of these three can take the
    // value.
    QVERIFY(b.Row({QStringLiteral("5")}));
    QCOMPARE(w->m_dValue, 0.0);
    // Binding was asked for, but the unknown category stops it as well as the values, so the
    // window stays unnamed.
    QVERIFY(w->m_strSensorName.isEmpty());
}

void TestDistribution::subscriptionsChangedBetweenRows()
{
    // the walk of a row sees the subscribers as they are then, added, removed or all gone
    Bench b;
    CUDPGauge* first = b.Window(INPUTWIN_CIRCULAR);
    CUDPGauge* second = b.Window(INPUTWIN_CIRCULAR);
    b.item->Subscribe(SUBSCRIBER_INPUT_WINDOW, first->id, 0, first, false);
    QVERIFY(b.RowAt(0, QStringLiteral("1")));
    QCOMPARE(first->m_dValue, 1.0);
    QCOMPARE(second->m_dValue, 0.0);

    // The second window missed the row before this and gets nothing afterwards to make up for it;
    // its first value is the next row's.
    b.item->Subscribe(SUBSCRIBER_INPUT_WINDOW, second->id, 0, second, false);
    QVERIFY(b.RowAt(0, QStringLiteral("2")));
    QCOMPARE(first->m_dValue, 2.0);
    QCOMPARE(second->m_dValue, 2.0);

    // The count returned is the number of subscriptions dropped. From the next row on, the first
    // window keeps its 2 while the second moves to 3.
    QCOMPARE(b.item->RemoveSubscribersOf(SUBSCRIBER_INPUT_WINDOW, first), 1);
    QVERIFY(b.RowAt(0, QStringLiteral("3")));
    QCOMPARE(first->m_dValue, 2.0);
    QCOMPARE(second->m_dValue, 3.0);

    // Empties the list directly instead of through RemoveSubscribersOf; the next row must notice
    // that as well.
    b.item->m_subscribers.DeleteAll();
    b.RowAt(0, QStringLiteral("4"));   // counted only: no one subscribes
    QCOMPARE(second->m_dValue, 3.0);
    // A subscription made after the list was emptied works like a first one, and the second window
    // stays cut off.
    b.item->Subscribe(SUBSCRIBER_INPUT_WINDOW, first->id, 0, first, false);
    QVERIFY(b.RowAt(0, QStringLiteral("5")));
    QCOMPARE(first->m_dValue, 5.0);
    QCOMPARE(second->m_dValue, 3.0);
}

void TestDistribution::chartSamplesPerSubscriber_data()
{
    QTest::addColumn<bool>("integerIds");
    QTest::newRow("keyed by external id") << true;
    QTest::newRow("keyed by ID text") << false;
}

void TestDistribution::chartSamplesPerSubscriber()
{
    QFETCH(bool, integerIds);
    Bench b;
    // Chooses how a trace is matched to the template: by the external id 7 or by the ID text.
    b.source->m_bKeyIsExternalId = integerIds;
    // The system's elapsed time is what each sample is stamped with, as the check on m_times
    // shows.
    b.system.m_dElapsed = 250.0;
    CChart* chart = b.Chart(CHART_LINE);
    // traces found by key when the source keys by number, else by ID text ignoring case
    const qint32 key = integerIds ? 7 : 0;
    // The lower-case name matches the ID text TEMP only if case is ignored, which the run keyed by
    // text relies on.
    ChartTrace* first = AddTrace(*chart, b.source->id, key, QStringLiteral("temp"), 0);
    ChartTrace* second = AddTrace(*chart, b.source->id, key, QStringLiteral("temp"), 1);
    // Agrees in key, name and element but belongs to another source, so it must get no sample.
    ChartTrace* other = AddTrace(*chart, b.source->id + 1, key, QStringLiteral("temp"), 0);
    // The chart subscribes once for each element, and each subscription feeds just the trace of
    // its own element.
    b.item->Subscribe(SUBSCRIBER_CHART, chart->id, 0, chart, true);
    b.item->Subscribe(SUBSCRIBER_CHART, chart->id, 1, chart, true);

    QVERIFY(b.Row({QStringLiteral("1.5"), QStringLiteral("0.1")}));
    QCOMPARE(first->m_nCount, 1);
    QCOMPARE(second->m_nCount, 1);
    QCOMPARE(other->m_nCount, 0);
    QCOMPARE(first->m_values[0], 1.5);
    // Chart samples are rounded to single precision before they are stored as doubles.
    QCOMPARE(second->m_values[0], double(0.1f));
    QCOMPARE(first->m_times[0], 250.0);
    QCOMPARE(b.item->m_elements[1].m_fValue, 0.1f);
}

void TestDistribution::chartHelpers()
{
    Bench b;
    CChart* histogramChart = b.Chart(CHART_HISTOGRAM);
    auto* histogram = new CChartHistogram;
    // Ten bins over 0 to 100 are 10 wide each, so the value 50 falls into bin 5.
    histogram->MakeBins(10, 0.0, 100.0);
    histogramChart->SetHelper(histogram);
    CChart* gaugeChart = b.Chart(CHART_CUSTOMGAUGE);
    auto* gauge = new CChartCustomGauge;
    gauge->SetRange(0.0, 200.0);
    // The needle turns in proportion to the range: 50 of 200 is a quarter, and a quarter of 270
    // degrees is 67.5.
    gauge->SetScaleArc(0.0, 270.0);
    gaugeChart->SetHelper(gauge);
    CChart* barChart = b.Chart(CHART_STRETCHCOLBAR);
    auto* bar = new CChartStretchColBar;
    barChart->SetHelper(bar);
    CChart* conditionChart = b.Chart(CHART_CONDITION);
    auto* condition = new CChartCondition;
    auto* test = new CChartConditionTest;
    // The subscriber's channel has to carry this id, so that the value reaches this test of the
    // condition.
    test->id = 42;
    test->m_nOperator = CONDITION_EQUAL;
    test->m_dThreshold = 2.5;
    condition->m_tests.AddTail(test);
    conditionChart->SetHelper(condition);
    // a helper kind without its helper is a plain chart: its trace takes the value
    CChart* bare = b.Chart(CHART_HISTOGRAM);
    ChartTrace* bareTrace = AddTrace(*bare, b.source->id, -1, QStringLiteral("TEMP"), 0);

    for (CChart* chart : {histogramChart, gaugeChart, barChart, bare})
        b.item->Subscribe(SUBSCRIBER_CHART, chart->id, 0, chart, true);
    // Bound to element 1, unlike the other charts, and the channel is set to the test's id before
    // a row arrives.
    b.item->Subscribe(SUBSCRIBER_CHART, conditionChart->id, 1, conditionChart, true)->m_nChannel = 42;

    QVERIFY(b.Row({QStringLiteral("50"), QStringLiteral("2.50")}));
    QCOMPARE(histogram->m_bins[5].m_nCount, 1);
    QCOMPARE(histogram->m_nSampleTotal, 1);
    QCOMPARE(gauge->m_dValue, 50.0);
    QCOMPARE(gauge->m_dNeedleAngle, 67.5);
    QCOMPARE(bar->m_dValue, 50.0);
    QCOMPARE(condition->m_nState, quint8(CChartCondition::Triggered));   // "2.50" equals 2.5
    QCOMPARE(bareTrace->m_nCount, 1);

    // the condition compares the text's number, not its single-precision value
    QVERIFY(b.Row({QStringLiteral("100"), QStringLiteral("2.5000001")}));
    // 2.5000001 rounds to exactly 2.5 as a float and would still trigger; as a double it differs,
    // and the state goes back to normal.
    QCOMPARE(condition->m_nState, quint8(CChartCondition::Normal));
    QCOMPARE(histogram->m_nSampleTotal, 1);   // 100 lies past the last bin
}

void TestDistribution::imuChannels_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("element");
    QTest::addColumn<int>("firstAxis");   // -1: no group fed
    QTest::addColumn<QList<float>>("xyz");
    // One subscriber feeds three axes from its element and the two after it. The channel picks the
    // group: accelerometer axes 0 to 2, gyroscope 3 to 5, magnetometer 6 to 8.
    QTest::newRow("accelerometer") << 0 << 0 << 0 << QList<float>{1.5f, 2.0f, -3.0f};
    QTest::newRow("gyroscope") << 1 << 3 << 3 << QList<float>{4.0f, 5.0f, 6.0f};
    QTest::newRow("magnetometer") << 2 << 6 << 6 << QList<float>{7.0f, 8.0f, 9.0f};
    QTest::newRow("magnetometer at element 47") << 2 << 47 << 6 << QList<float>{47.0f, 48.0f, 49.0f};
    // The last slot is 49, so x and y are read from 48 and 49, and z, which would be element 50,
    // becomes 0.
    QTest::newRow("element 48: z past the end") << 0 << 48 << 0 << QList<float>{48.0f, 49.0f, 0.0f};
    QTest::newRow("element 49: y and z past the end") << 1 << 49 << 3 << QList<float>{49.0f, 0.0f, 0.0f};
    QTest::newRow("channel 3") << 3 << 0 << -1 << QList<float>{};
}

void TestDistribution::imuChannels()
{
    QFETCH(int, channel);
    QFETCH(int, element);
    QFETCH(int, firstAxis);
    QFETCH(QList<float>, xyz);

    // Fills all 50 slots, so that the rows near the end test the limit of the slots and not that
    // of the element count.
    Bench b(50);
    const QStringList texts{"1.5", "2", "-3", "4", "5", "6", "7", "8", "9"};
    for (int i = 0; i < 50; ++i) {
        // From element 9 on the text is the element's own index, so an expected 47 shows directly
        // which slot was read.
        b.item->m_elements[i].m_strValue = i < texts.size() ? texts[i] : QString::number(i);
        // A marker that tells an element whose number was stored from one that was only read.
        b.item->m_elements[i].m_fValue = -1.0f;
    }
    CChart* chart = b.Chart(CHART_IMUGESTURES);
    auto* imu = new CChartIMUGestures;
    imu->SetWindowLengths(4, 4, 4);
    chart->SetHelper(imu);
    b.item->Subscribe(SUBSCRIBER_CHART, chart->id, element, chart, true)->m_nChannel = channel;
    // Called directly, without a row, because the texts are already in the elements.
    b.item->DistributeValues(false);

    for (int axis = 0; axis < CChartIMUGestures::kAxes; ++axis) {
        const bool fed = firstAxis >= 0 && axis >= firstAxis && axis < firstAxis + 3;
        // With a single sample in its window, the smoothed value is that sample itself; axes
        // outside the fed group stay at 0 with an empty window.
        QCOMPARE(imu->Smoothed(axis), fed ? xyz[axis - firstAxis] : 0.0f);
        QCOMPARE(imu->m_windows[axis].Count(), fed ? 1 : 0);
    }
    // element k is kept as a value, k + 1 and k + 2 are only read
    QCOMPARE(b.item->m_elements[element].m_fValue, b.item->m_elements[element].m_strValue.toFloat());
    for (int next = element + 1; next <= element + 2 && next < 50; ++next)
        QCOMPARE(b.item->m_elements[next].m_fValue, -1.0f);
}

void TestDistribution::outputWindowCommands_data()
{
    QTest::addColumn<int>("windowKind");
    QTest::addColumn<bool>("attached");
    QTest::addColumn<int>("commandType");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("valueIndex");
    QTest::addColumn<QStringList>("texts");   // one row each, element 0
    QTest::addColumn<bool>("due");
    QTest::addColumn<int>("maskAfter");
    QTest::addColumn<float>("element");       // the command element's value afterwards
    QTest::addColumn<int>("compositions");

    const int values = COMMAND_VALUES;
    const int text = COMMAND_TEXT;
    const int command = OUTPUTWIN_COMMAND;
    // Matches the -1 the test puts into the command's elements, so it means that the command's
    // value was not written.
    const float unset = -1.0f;
    // A command of values is due after any value, 0 included. Value index 2 sets bit 2 of the
    // mask, which gives 0x04.
    QTest::newRow("values: 0 is sent") << command << true << values << 0 << 2 << QStringList{"0"} << true << 0x04 << 0.0f << 1;
    // Both rows compose the command again, hence two compositions; value index 7 sets bit 7, 0x80.
    QTest::newRow("values: every value rebuilds") << command << true << values << 0 << 7 << QStringList{"1", "2.5"} << true << 0x80 << 2.5f << 2;
    // 0xFB has every bit set but bit 2, the one this window fills. A 0 is not taken as a value, so
    // the mask stays open and nothing is sent.
    QTest::newRow("text: 0.0 is ignored") << command << true << text << 0xFB << 2 << QStringList{"0"} << false << 0xFB << unset << 0;
    QTest::newRow("text: no number is 0.0") << command << true << text << 0xFB << 2 << QStringList{"off"} << false << 0xFB << unset << 0;
    // Adding bit 2 to 0xFB gives 0xFF. With all eight bits set the command is complete and due.
    QTest::newRow("text: last value fills the mask") << command << true << text << 0xFB << 2 << QStringList{"3"} << true << 0xFF << 3.0f << 1;
    // 0xF9 lacks bits 1 and 2. This window fills bit 2 only, so the mask stops at 0xFD and the
    // command waits, though the later 4 still replaces the 3.
    QTest::newRow("text: waits for the other values") << command << true << text << 0xF9 << 2 << QStringList{"3", "4"} << false << 0xFD << 4.0f << 0;
    QTest::newRow("text: -0.5 counts") << command << true << text << 0x7F << 7 << QStringList{"-0.5"} << true << 0xFF << -0.5f << 1;
    QTest::newRow("custom: 0.0 is ignored") << command << true << int(COMMAND_CUSTOM) << 0xFE << 0 << QStringList{"0"} << false << 0xFE << unset << 0;
    // A switch takes the command in its slot 0 and not the one set on the window, which the test
    // makes a different command.
    QTest::newRow("switch uses slot 0") << int(OUTPUTWIN_SWITCH) << true << values << 0 << 1 << QStringList{"1"} << true << 0x02 << 1.0f << 1;
    QTest::newRow("no target") << command << false << values << 0 << 2 << QStringList{"1"} << false << 0 << unset << 0;
    QTest::newRow("no element slot") << command << true << values << 0 << -1 << QStringList{"1"} << false << 0 << unset << 0;
    // A command has eight values, so 8 and -1 are both out of range and must leave mask and
    // elements alone.
    QTest::newRow("element slot past 7") << command << true << values << 0 << 8 << QStringList{"1"} << false << 0 << unset << 0;
}

void TestDistribution::outputWindowCommands()
{
    QFETCH(int, windowKind);
    QFETCH(bool, attached);
    QFETCH(int, commandType);
    QFETCH(int, mask);
    QFETCH(int, valueIndex);
    QFETCH(QStringList, texts);
    QFETCH(bool, due);
    QFETCH(int, maskAfter);
    QFETCH(float, element);
    QFETCH(int, compositions);

    Bench b;
    // Declared after the bench and so destroyed before it, while the bench's system still holds
    // the window. That is why the window is detached at the end.
    TestTarget target;
    target.id = 3;
    CUDPTargetCommand* cmd = target.AddCommand(0, QStringLiteral("Set"), QStringLiteral("SET"));
    cmd->m_nCommandType = commandType;
    cmd->m_nPendingMask = quint8(mask);
    for (CUDPTargetCommandElement& e : cmd->m_elements)
        e.m_fValue = -1.0f;
    // A second command that must stay inactive in all cases; for a switch it is the one set on the
    // window.
    CUDPTargetCommand* other = target.AddCommand(0, QStringLiteral("Other"), QStringLiteral("X"));

    auto* w = new COutputWindow;
    w->id = 20;
    w->m_nKind = windowKind;
    b.system.m_listOutputWindows.AddTail(w);
    if (attached)
        target.AttachOutputWindow(w);
    if (windowKind == OUTPUTWIN_SWITCH) {
        w->m_Slots[0].pCommand = cmd;
        w->SetTargetCommand(other->id, other);
    } else {
        w->SetTargetCommand(cmd->id, cmd);
    }
    w->m_nValueIndex = valueIndex;
    b.item->Subscribe(SUBSCRIBER_OUTPUT_WINDOW, w->id, 0, w, true);

    for (const QString& t : texts)
        QVERIFY(b.RowAt(0, t));
    // The window shows the last value in every case, also when the command ignored it or there is
    // no command to reach.
    QCOMPARE(w->m_dValue, double(float(vx::ToDouble(texts.last()))));
    QCOMPARE(cmd->m_bActive.load(), due);
    QCOMPARE(int(cmd->m_nPendingMask), maskAfter);
    // Indexes -1 and 8 have no element to look at.
    if (valueIndex >= 0 && valueIndex < 8)
        QCOMPARE(cmd->m_elements[valueIndex].m_fValue, element);
    // The target's sequence goes up once for each composed command, so it counts the compositions.
    QCOMPARE(target.m_nSequence, compositions);
    QCOMPARE(cmd->m_strComposed.isEmpty(), compositions == 0);
    QVERIFY(!other->m_bActive);
    // the window is unbound before the target goes
    target.DetachOutputWindow(w);
}

void TestDistribution::dataLogRows()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.csv"));
    Bench b;
    // Logged as 1234: the time column has no decimals.
    b.system.m_dElapsed = 1234.4;
    CUDPGauge* w = b.Window(INPUTWIN_DATALOG);
    w->m_pLogger = new CSensorDataLogger;
    CSensorDataLogger& log = *w->m_pLogger;
    log.m_pWindow = w;
    log.m_bSensorIdColumn = log.m_bSampleColumn = log.m_bTimeColumn = true;
    // Adds columns in the order in which they appear in the file. Each gets an id of its own in
    // the list, and the flag decides between raw text and a number.
    const auto column = [&log](int element, bool text) {
        auto* c = new CSensorDataLoggerItem;
        c->id = log.m_items.GetUniqueRandomId();
        c->m_nElement = element;
        c->m_nIsText = text ? 1 : 0;
        log.m_items.AddTail(c);
    };
    column(0, false);
    column(1, false);
    column(2, true);
    column(60, true);   // a damaged column gives an empty field
    QVERIFY(log.Open(path, QStringLiteral("log"), QStringLiteral("csv")));
    // subscribed on two elements: still one row per received row
    b.item->Subscribe(SUBSCRIBER_INPUT_WINDOW, w->id, 0, w, false);
    // A logger writes whole rows, so a second subscription of the same window must not write the
    // row again.
    b.item->Subscribe(SUBSCRIBER_INPUT_WINDOW, w->id, 1, w, false);

    QVERIFY(b.Row({QStringLiteral("1.5"), QStringLiteral("x"), QStringLiteral("a b")}));
    QVERIFY(b.Row({QStringLiteral("2.004"), QStringLiteral("4"), QStringLiteral("c")}));
    // Switched off with the file still open: the third row is neither written nor counted.
    log.m_bWritingEnabled = false;
    QVERIFY(b.Row({QStringLiteral("9"), QStringLiteral("9"), QStringLiteral("9")}));
    // Read while the logger still has the file open, so the rows must have reached it already. The
    // fields are ID text, sample number, time, two numbers with two decimals, the text, and an
    // empty field for column 60. The "x" in a number column is logged as 0.00.
    QCOMPARE(FileBytes(path), QByteArray("TEMP,1,1234,1.50,0.00,a b,\r\n"
                                         "TEMP,2,1234,2.00,4.00,c,\r\n"));
    QCOMPARE(int(log.m_nRowsWritten), 2);
    // Still the second row's value and not 9: with writing off, the columns are not updated
    // either.
    QCOMPARE(log.m_items.FirstAs<CSensorDataLoggerItem>()->m_dValue, double(2.004f));
    QCOMPARE(log.m_items.AtAs<CSensorDataLoggerItem>(2)->m_strName, QStringLiteral("c"));

    // a closed file takes no row and counts none
    log.m_bWritingEnabled = true;
    log.Close();
    log.m_bFileOpen = false;
    QVERIFY(b.Row({QStringLiteral("1")}));
    QCOMPARE(int(log.m_nRowsWritten), 2);
}

void TestDistribution::componentInputs()
{
    Bench b;
    CBVInput number;
    number.m_strValue = QStringLiteral("old");
    CBVInput text;
    text.m_bTextInput = true;
    text.m_dNumber = -1.0;
    // The arguments are the component's id, the input's channel, the element and the input itself;
    // the input takes the element's name at once.
    CSubscriber* s = b.item->SubscribeComponentInput(300, 4, 1, &number);
    QCOMPARE(s->m_nCategory, qint32(SUBSCRIBER_COMPONENT_INPUT));
    QCOMPARE(s->m_nChannel, 4);
    QCOMPARE(s->m_nConsumerId, 300);
    QCOMPARE(number.m_strName, QStringLiteral("val1"));
    b.item->SubscribeComponentInput(300, 5, 1, &text);

    QVERIFY(b.Row({QString(), QStringLiteral(" 0.1 V")}));
    // A number input reads the leading 0.1 in single precision and keeps the whole text beside it,
    // with its blank and unit.
    QCOMPARE(number.m_dNumber, double(0.1f));
    QCOMPARE(number.m_strValue, QStringLiteral(" 0.1 V"));
    QCOMPARE(text.m_strValue, QStringLiteral(" 0.1 V"));
    // A text input takes the text only, so its number still holds the -1 set before.
    QCOMPARE(text.m_dNumber, -1.0);

    // a component's inputs go together, by the component's id
    CNode component;
    // A bare node with the same id is enough, because component inputs are matched by that id and
    // not by the address of the object. Both inputs go in one call.
    component.id = 300;
    QCOMPARE(b.item->RemoveSubscribersOf(SUBSCRIBER_COMPONENT_INPUT, &component), 2);
    QCOMPARE(b.item->GetSubscriberCount(), 0);
}

QTEST_GUILESS_MAIN(TestDistribution)
#include "tst_distribution.moc"
