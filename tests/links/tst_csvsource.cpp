// CSV sources: the record, the manager, the row handling of the replay (called
// directly, without its thread), the file names it opens and the panel's texts.

#include "ArchiveTesting.h"
#include "ByteBuilder.h"
#include "charts/Chart.h"
#include "charts/ChartCSVTimeline.h"
#include "charts/ChartTrace.h"
#include "links/CSVSource.h"
#include "links/CSVSourceMgr.h"
#include "links/DataReceiver.h"
#include "model/Subscriber.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <tuple>

namespace {

// Truncation lets a test write the same path twice, as firstAndLastLines() does, without bytes of
// the longer first content staying behind. The file closes when f goes out of scope, so the bytes
// are on disk before the caller opens the path. A failed check here leaves only this helper: the
// failure is recorded, but the calling test runs on.
void CSVSourceWriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Restores the current directory when it goes.
struct CurrentDir
{
    // m_old has to be taken before the body changes the directory. The initialiser list runs
    // first, which ensures that.
    explicit CurrentDir(const QString& path) : m_old(QDir::currentPath()) { QDir::setCurrent(path); }
    ~CurrentDir() { QDir::setCurrent(m_old); }
    QString m_old;
};

// Adds a template whose ID text and external name are the same string, so a test can look it up by
// either and name it in its expectations. The elements are numbered from 0; with elements == 0 the
// template has none.
CUDPSourceSensorItem* AddTemplate(CCSVSource& source, const QString& idText, qint32 externalId, int elements)
{
    CUDPSourceSensorItem* item = source.AddSensor(0, idText);
    item->m_strExtName = idText;
    item->m_nExternalId = externalId;
    for (int i = 0; i < elements; ++i) {
        item->AddElement(i, QStringLiteral("e%1").arg(i));
        // The dash marks an element as untouched. After a row has been handled it tells an element
        // that got no field from one that was written.
        item->m_elements[i].m_strValue = QStringLiteral("-");
    }
    return item;
}

// Reads only the elements in use, so a comparison with an expected list checks the element count
// as well as the texts.
QStringList Values(const CUDPSourceSensorItem& item)
{
    QStringList values;
    for (int i = 0; i < item.m_nElementCount; ++i)
        values << item.m_elements[i].m_strValue;
    return values;
}

// Copies the newest entry out of the ring by its stored length, not up to a terminator. If the
// callback does not run, the text stays empty and *mark keeps the caller's value. An empty entry
// gives the same empty text, so callers also check GetCount() where the difference matters.
QString NewestRing(const CCircularTextBuffer& ring, bool* mark = nullptr)
{
    QString text;
    ring.ForEachNewest(1, [&](const CCircularTextBuffer::Slot& slot, int) {
        text = QString::fromLatin1(slot.m_bytes, slot.m_nLength);
        if (mark)
            *mark = slot.m_bMark;
    });
    return text;
}

} // namespace

// Each test builds its own source and calls the receiver's steps itself: OpenCsvFile() or
// SetCsvPath() picks the file, ReadNextRow() splits a line into fields, and ProcessCsvRow()
// matches them to a template, distributes them and fills the ring. With no thread running, every
// effect can be checked as soon as the call returns. The record tests compare bytes, so the stored
// layout itself is held fixed, not just what a load makes of it.
class TestCSVSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults();
    void recordBytes();
    // Qt Test runs a slot ending in _data before the test of the same name and repeats that test
    // for each row it adds.
    void recordTimeColumn_data();
    void recordTimeColumn();
    void negativeTimeColumnSavesAsMinusOne_data();
    void negativeTimeColumnSavesAsMinusOne();
    void recordRoundTrip();
    void damagedRecords();
    void managerRecords();
    void managerWithoutSources();
    void removeConsumer();
    void rowHandling_data();
    void rowHandling();
    void ringTextOfRows();
    void rowTimeAndTimeline();
    void fileNames();
    void firstAndLastLines();
    void panelTexts();
};

// Pins the state of a source that has neither a file nor a receiver. Start() then reports
// START_NOTHREAD, while ResetData() still returns 0. The atomic members are read with load() so
// that QCOMPARE gets plain numbers.
void TestCSVSource::defaults()
{
    CCSVSource source;
    QCOMPARE(source.Kind(), qint32(SOURCE_CSV));
    QVERIFY(source.m_bUseTimeColumn);
    QCOMPARE(source.m_nTimeColumn.load(), 1);
    QCOMPARE(source.m_nSampleRate.load(), 100);
    QVERIFY(source.m_bShowActivity);
    QVERIFY(!source.m_bLoop);
    QVERIFY(!source.m_bHeaderRow);
    QVERIFY(!source.HasPrefix());
    QCOMPARE(source.Start(), int(START_NOTHREAD));
    QCOMPARE(source.GetReceiver(), nullptr);
    QCOMPARE(source.ResetData(), 0);
}

// Fixes the byte layout of a record. The reserved fields get the distinct values 1 to 5, so two of
// them swapped, or one written in the wrong place, changes the bytes.
void TestCSVSource::recordBytes()
{
    CSystem system;
    CCSVSource source;
    source.id = 7;
    source.m_pSystem = &system;
    source.m_strName = QStringLiteral("R1");
    source.SetFile(QStringLiteral("/d/r.csv"), QStringLiteral("r.csv"));
    source.m_rcPanel = RECT{0, 32, 360, 74};
    source.m_bReserved1 = true;
    source.m_bHeaderRow = true;
    source.m_nSampleRate = 25;
    source.m_nReserved[0] = 1;
    source.m_nReserved[1] = 2;
    source.m_nReserved[2] = 3;
    source.m_nReserved[3] = 4;
    source.m_nReserved[4] = 5;
    source.m_nTimeColumn = 2;
    CUDPSourceSensorItem* item = source.AddSensor(11, QStringLiteral("A"));
    item->m_strExtName = QStringLiteral("A");
    item->m_nExternalId = 3;

    // The fields follow in stored order with nothing between them. After the rate of 25 come the
    // reserved values 1, 2 and 3; the values 4 and 5 stand behind the time column of 2. The single
    // template closes the record: its count of 1, its id 11, its texts, the external id 3, a 7
    // equal to the source's id, and an element count of 0.
    const QByteArray expected = ByteBuilder()
                                    .i32(7)
                                    .str(QStringLiteral("R1"))
                                    .str(QString())
                                    .str(QStringLiteral("/d/r.csv"))
                                    .str(QStringLiteral("r.csv"))
                                    .i32(0).i32(32).i32(360).i32(74)
                                    .str(QString())
                                    .b(false).b(true).b(false).b(false).b(true).b(true).b(false)
                                    .i32(25).i32(1).i32(2).i32(3)
                                    .i32(0).i32(2).i32(4).i32(5)
                                    .i32(1)
                                    .i32(11).str(QStringLiteral("A")).str(QString()).str(QStringLiteral("A")).i32(3).i32(7).i32(0);
    QCOMPARE(StoreRecord(source), expected);

    CCSVSource loaded;
    // The system is set before loading, because the templates made during the load are expected to
    // carry the same pointer.
    loaded.m_pSystem = &system;
    QCOMPARE(LoadRecord(loaded, expected), 0);
    QCOMPARE(loaded.id, 7);
    QCOMPARE(loaded.GetFilePath(), QStringLiteral("/d/r.csv"));
    QCOMPARE(loaded.GetFileName(), QStringLiteral("r.csv"));
    QVERIFY(loaded.m_bHeaderRow);
    QCOMPARE(loaded.m_nSampleRate.load(), 25);
    QCOMPARE(loaded.GetSensorItemCount(), 1);
    QCOMPARE(loaded.GetFirstSensorNode()->m_pSystem, &system);
    // reserved fields go back out as they came
    QCOMPARE(StoreRecord(loaded), expected);
}

// Negative values stand for a fixed rate, and 0 is a valid column, so the boundary lies between -1
// and 0.
void TestCSVSource::recordTimeColumn_data()
{
    QTest::addColumn<qint32>("stored");
    QTest::addColumn<bool>("useTimeColumn");

    QTest::newRow("-1: fixed rate") << -1 << false;
    QTest::newRow("-7: fixed rate") << -7 << false;
    QTest::newRow("0") << 0 << true;
    QTest::newRow("3") << 3 << true;
}

// The flag has no independent life in the record: loading derives it from the sign of the stored
// column. A stored -7 comes back as -7 with the flag off, and a stored 0 comes back with the flag
// on.
void TestCSVSource::recordTimeColumn()
{
    QFETCH(qint32, stored);
    QFETCH(bool, useTimeColumn);

    // a record holding the value as it is
    CCSVSource source;
    source.m_nTimeColumn = stored;
    source.m_bUseTimeColumn = true;
    const QByteArray bytes = StoreRecord(source);
    CCSVSource loaded;
    QCOMPARE(LoadRecord(loaded, bytes), 0);
    QCOMPARE(bool(loaded.m_bUseTimeColumn), useTimeColumn);
    QCOMPARE(loaded.m_nTimeColumn.load(), stored);

    // with the time column off the record holds -1 whatever the index
    source.m_nTimeColumn = 5;
    // Switching the flag off hides the index on saving. The 5 set above is written as -1, so a
    // load cannot bring the 5 back.
    source.m_bUseTimeColumn = false;
    CCSVSource off;
    LoadRecord(off, StoreRecord(source));
    QVERIFY(!off.m_bUseTimeColumn);
    QCOMPARE(off.m_nTimeColumn.load(), -1);
}

// Runs over the same stored values as recordTimeColumn(), so a row added there is tested here too.
void TestCSVSource::negativeTimeColumnSavesAsMinusOne_data()
{
    recordTimeColumn_data();
}

// A negative time column was saved as read (-7 stayed -7): off is saved as -1.
void TestCSVSource::negativeTimeColumnSavesAsMinusOne()
{
    QFETCH(qint32, stored);
    CCSVSource source;
    // The flag is still on by default, so the first save writes the raw value. Only the load turns
    // the flag off, and it is the second save, from the loaded source, that writes -1.
    source.m_nTimeColumn = stored;
    CCSVSource loaded;
    QCOMPARE(LoadRecord(loaded, StoreRecord(source)), 0);
    CCSVSource expected;
    // The expected column is the stored one with everything below -1 raised to it: -7 gives -1,
    // while 0 and 3 stay as they are.
    expected.m_nTimeColumn = qMax(stored, -1);
    // The hex form keeps a failed comparison readable, since the records hold zero bytes and other
    // unprintable ones.
    QCOMPARE(StoreRecord(loaded).toHex(), StoreRecord(expected).toHex());
}

// Saves, loads and saves again. Equal bytes show that the load lost nothing the record holds, and
// the single checks afterwards show that the values also reached the right members.
void TestCSVSource::recordRoundTrip()
{
    CCSVSource source;
    source.id = 301;
    source.m_strName = QStringLiteral("Bench run");
    // A text of 400 characters has a length that does not fit in one byte, so the longer form of a
    // string length is covered as well.
    source.m_strDescription = QString(400, QChar(u'd'));
    source.SetFile(QStringLiteral("/data/very/long/path/bench-run.csv"), QStringLiteral("bench-run.csv"));
    // The second argument is the prefix length. It matches the six characters of the text, and
    // GetPrefix() is expected to return the same 6.
    source.SetPrefix(QStringLiteral("$BENCH"), 6);
    source.m_bKeyIsExternalId = true;
    source.m_bShowActivity = false;
    source.m_bLoop = true;
    source.m_nSampleRate = 1000;
    // The element counts run from 0 to 50 and start again, as t % 51 is 0 for t = 51. Templates
    // without elements therefore stand between filled ones, and a reader that took one byte too
    // many or too few would lose its place.
    for (int t = 0; t < 300; ++t) {
        CUDPSourceSensorItem* item = AddTemplate(source, QStringLiteral("S%1").arg(t), t + 1, t % 51);
        item->m_strDescription = QStringLiteral("template %1").arg(t);
    }
    const QByteArray bytes = StoreRecord(source);

    CCSVSource loaded;
    QCOMPARE(LoadRecord(loaded, bytes), 0);
    QCOMPARE(StoreRecord(loaded), bytes);
    QCOMPARE(loaded.GetSensorItemCount(), 300);
    QVERIFY(loaded.HasPrefix());
    QString prefix;
    QCOMPARE(loaded.GetPrefix(prefix), 6);
    QCOMPARE(prefix, QStringLiteral("$BENCH"));
    QVERIFY(loaded.m_bLoop);
    QVERIFY(!loaded.m_bShowActivity);

    // a rate of 0 or below read from a file is kept (the pacing counts it as one row a second)
    CCSVSource zero;
    zero.m_nSampleRate = 0;
    CCSVSource zeroLoaded;
    LoadRecord(zeroLoaded, StoreRecord(zero));
    QCOMPARE(zeroLoaded.m_nSampleRate.load(), 0);
}

// A record that ends early or holds an impossible count has to end in a CArchiveException, not in
// a half-filled source that looks loaded.
void TestCSVSource::damagedRecords()
{
    CCSVSource source;
    source.SetFile(QStringLiteral("p"), QStringLiteral("n"));
    AddTemplate(source, QStringLiteral("A"), 1, 2);
    const QByteArray bytes = StoreRecord(source);
    // The lambda makes a new source for each cut, so nothing read from one shortened copy can help
    // the next one to load.
    QCOMPARE(FirstCutThatLoads(bytes, [](const QByteArray& cut) {
                 CCSVSource s;
                 LoadRecord(s, cut);
             }),
             qint64(-1));

    // a template count that the bytes left cannot hold
    CCSVSource empty;
    QByteArray huge = StoreRecord(empty);
    // With no templates the count is the last thing in the record. Removing its four bytes and
    // appending others replaces just the count and leaves the rest of the record valid.
    huge.chop(4);
    huge.append(ByteBuilder().i32(1000000).data());
    CCSVSource s;
    QVERIFY_THROWS_EXCEPTION(CArchiveException, LoadRecord(s, huge));
    // Takes off the count of 1000000 put there before, so that -1 stands in the same place. A
    // negative count must be refused too, and not be taken for an empty list.
    huge.chop(4);
    huge.append(ByteBuilder().i32(-1).data());
    QVERIFY_THROWS_EXCEPTION(CArchiveException, LoadRecord(s, huge));
}

// The manager's stream is a four-byte count followed by the records of its sources. Loading has to
// hand the manager's system on to each source and from there to its templates.
void TestCSVSource::managerRecords()
{
    CSystem system;
    CCSVSourceMgr manager;
    manager.m_pSystem = &system;
    for (int i = 1; i <= 2; ++i) {
        auto* source = new CCSVSource;
        source->id = i;
        source->m_strName = QStringLiteral("CSVSource%1").arg(i);
        AddTemplate(*source, QStringLiteral("T%1").arg(i), i, 3);
        // The source is created on the heap and handed to the manager's list; the test does not
        // delete it.
        manager.m_sources.AddTail(source);
    }
    CArchive out;
    manager.Serialize(out);
    const QByteArray bytes = out.Data();
    QCOMPARE(bytes.left(4), ByteBuilder().i32(2).data());

    CCSVSourceMgr loaded;
    loaded.m_pSystem = &system;
    CArchive in(bytes);
    loaded.Serialize(in);
    // No bytes may remain, or whatever follows the manager in a larger archive would be read from
    // the wrong place.
    QCOMPARE(in.BytesLeft(), 0);
    QCOMPARE(loaded.GetCount(), 2);
    QCOMPARE(loaded.FindById(2)->m_strName, QStringLiteral("CSVSource2"));
    QCOMPARE(loaded.FindById(2)->m_pSystem, &system);
    QCOMPARE(loaded.FindById(2)->GetFirstSensorNode()->m_pSystem, &system);
    CArchive again;
    loaded.Serialize(again);
    QCOMPARE(again.Data(), bytes);

    // loading appends; a source cut short is not appended
    CArchive cut(bytes.left(bytes.size() - 5));
    // The manager already holds two sources. Cutting five bytes off the end damages only the
    // second record, so the first one is read whole and appended before the exception: 2 + 1 = 3.
    QVERIFY_THROWS_EXCEPTION(CArchiveException, loaded.Serialize(cut));
    QCOMPARE(loaded.GetCount(), 3);
}

// An empty manager has to accept StartAll() and CloseAll() without any source to work on;
// StartAll() then returns 0.
void TestCSVSource::managerWithoutSources()
{
    CSystem system;
    QObject owner;
    CCSVSourceMgr manager;
    QCOMPARE(manager.StartAll(&system, &owner), 0);
    manager.CloseAll();
    QCOMPARE(manager.GetCount(), 0);

    // a count no file could hold
    CArchive in(ByteBuilder().i32(40000).data());
    QVERIFY_THROWS_EXCEPTION(CArchiveException, manager.Serialize(in));
}

// Removing a consumer works on both sides: its subscriptions leave the templates, and a chart
// loses its traces. The kind has to match as well as the pointer.
void TestCSVSource::removeConsumer()
{
    CSystem system;
    CCSVSourceMgr manager;
    auto* source = new CCSVSource;
    source->id = 4;
    source->m_pSystem = &system;
    manager.m_sources.AddTail(source);
    CUDPSourceSensorItem* item = AddTemplate(*source, QStringLiteral("A"), 1, 2);
    CChart chart;
    chart.id = 9;
    chart.m_nKind = CHART_LINE;
    chart.m_dataTraces.AddTail(new ChartTrace);
    // Two subscriptions name the same chart, with 0 and 1 as third argument. The removal has to
    // take both, not stop at the first match.
    item->Subscribe(SUBSCRIBER_CHART, chart.id, 0, &chart, false);
    item->Subscribe(SUBSCRIBER_CHART, chart.id, 1, &chart, false);

    // another kind removes nothing
    QCOMPARE(source->RemoveSubscribersOf(5, &chart), 0);
    QCOMPARE(manager.RemoveConsumer(&chart, 5), 0);
    QCOMPARE(item->GetSubscriberCount(), 2);
    QCOMPARE(chart.m_dataTraces.GetCount(), 1);

    // The result is 0 here as well as for the kind that matched nothing, so it does not tell how
    // many subscriptions went. The counts afterwards do.
    QCOMPARE(manager.RemoveConsumer(&chart, SUBSCRIBER_CHART), 0);
    QCOMPARE(item->GetSubscriberCount(), 0);
    QCOMPARE(chart.m_dataTraces.GetCount(), 0);
}

// An empty "matched" means that no template may count the row. "distributed" is a separate column
// because a row can be counted without being passed on, as with the template Quiet.
void TestCSVSource::rowHandling_data()
{
    QTest::addColumn<QString>("prefix");       // empty: no prefix
    QTest::addColumn<bool>("externalIds");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("matched");      // ID text of the template that counts the row
    QTest::addColumn<QStringList>("values");   // its elements afterwards
    QTest::addColumn<bool>("distributed");
    QTest::addColumn<bool>("empty");

    const QStringList none{"-", "-", "-"};
    // The lower-case key "a" finds the template "A": ID texts are compared without regard to case.
    QTest::newRow("key and values") << "" << false << "a,1,2,3" << "A" << QStringList{"1", "2", "3"} << true << false;
    QTest::newRow("more fields than elements")
        << "" << false << "A,1,2,3,4,5" << "A" << QStringList{"1", "2", "3"} << true << false;
    // Elements for which the row has no field keep their old text; they are not cleared.
    QTest::newRow("fewer fields") << "" << false << "A,1" << "A" << QStringList{"1", "-", "-"} << true << false;
    QTest::newRow("quoted fields")
        << "" << false << "\"A\",\"1,5\",\"x\"\"y\"" << "A" << QStringList{"1,5", "x\"y", "-"} << true << false;
    QTest::newRow("unknown key") << "" << false << "B,1,2" << "" << none << false << false;
    // The template is found and its row counter goes up, but without a subscriber the values are
    // not written into its elements either.
    QTest::newRow("no subscribers: counted only") << "" << false << "Quiet,1,2" << "Quiet" << none << false << false;
    QTest::newRow("prefix: values two after the key")
        << "$PFX" << false << "$PFX,A,10,20,30" << "A" << QStringList{"20", "30", "-"} << true << false;
    QTest::newRow("prefix in other case")
        << "$PFX" << false << "$pfx,a,10,20,30" << "A" << QStringList{"20", "30", "-"} << true << false;
    QTest::newRow("prefix differs") << "$PFX" << false << "$XYZ,A,10,20,30" << "" << none << false << false;
    // There is a subscribed template named like the prefix. A receiver that fell back to taking
    // the prefix field as the key would count the row there and fail this case.
    QTest::newRow("prefix only") << "$PFX" << false << "$PFX" << "" << none << false << false;
    QTest::newRow("external id") << "" << true << "7,1,2,3" << "A" << QStringList{"1", "2", "3"} << true << false;
    QTest::newRow("external id with prefix")
        << "$PFX" << true << "$PFX,7,x,1,2" << "A" << QStringList{"1", "2", "-"} << true << false;
    QTest::newRow("external id field with letters: by ID text")
        << "" << true << "a,4,5" << "A" << QStringList{"4", "5", "-"} << true << false;
    // 0 is no external id: "0x" is looked up by its text, not as the external id 0
    QTest::newRow("external id 0: by ID text") << "" << true << "0x,4,5" << "0x" << none << false << false;
    QTest::newRow("unknown external id") << "" << true << "99,4,5" << "" << none << false << false;
    QTest::newRow("lone carriage return") << "" << false << "\r" << "" << none << false << true;
    QTest::newRow("nothing") << "" << false << "" << "" << none << false << true;
}

// Sends one row through splitting and handling, then looks at all the templates, so a row that
// reached a wrong one as well as the right one is noticed.
void TestCSVSource::rowHandling()
{
    QFETCH(QString, prefix);
    QFETCH(bool, externalIds);
    QFETCH(QString, row);
    QFETCH(QString, matched);
    QFETCH(QStringList, values);
    QFETCH(bool, distributed);
    QFETCH(bool, empty);

    CSystem system;
    CCSVSource source;
    source.id = 3;
    source.m_pSystem = &system;
    if (!prefix.isEmpty())
        source.SetPrefix(prefix, int(prefix.size()));
    source.m_bKeyIsExternalId = externalIds;
    CChart chart;
    chart.id = 1;
    chart.m_nKind = CHART_LINE;
    // A has the external id 7. $PFX would catch a prefix taken for a key. Quiet has no subscriber.
    // Both $PFX and 0x have the external id 0, so a lookup of 0 as an id could hit the wrong one
    // of them.
    for (const auto& [idText, externalId, subscribed] :
         {std::tuple{QStringLiteral("A"), 7, true}, std::tuple{QStringLiteral("$PFX"), 0, true},
          std::tuple{QStringLiteral("Quiet"), 9, false}, std::tuple{QStringLiteral("0x"), 0, false}}) {
        CUDPSourceSensorItem* item = AddTemplate(source, idText, externalId, 3);
        if (subscribed)
            item->Subscribe(SUBSCRIBER_CHART, chart.id, 0, &chart, false);
    }

    CDataReceiver receiver;
    receiver.SetMode(RECEIVER_CSV);
    receiver.SetParent(&source);
    QStringList fields;
    CDataReceiver::SplitCsvLine(row, fields);
    // The result tells whether the row was empty, not whether it found a template: a row with an
    // unknown key gives false too.
    QCOMPARE(receiver.ProcessCsvRow(fields, false), empty);

    for (CUDPSourceSensorItem* item : source.m_sensors.Items<CUDPSourceSensorItem>()) {
        // An empty "matched" equals none of the external names, so all the templates are then
        // expected to be untouched.
        const bool isMatched = item->m_strExtName == matched;
        QCOMPARE(item->m_nReceivedRows.load(), isMatched ? 1 : 0);
        QCOMPARE(Values(*item), isMatched ? values : QStringList({"-", "-", "-"}));
    }
    bool mark = false;
    // The ring keeps the split fields joined by commas, not the original line. The quoted row is
    // therefore kept as A,1,5,x"y, without its outer quotes.
    QCOMPARE(NewestRing(source.m_rawRows, &mark), empty ? QString() : fields.join(u','));
    QCOMPARE(mark, distributed);
    // An empty row takes an entry as well. The text alone could not show this, since an empty
    // entry and an empty ring both read as an empty string.
    QCOMPARE(source.m_rawRows.GetCount(), qint64(1));

    // with activity hidden the ring stays as it was
    source.m_bShowActivity = false;
    receiver.ProcessCsvRow(fields, false);
    QCOMPARE(source.m_rawRows.GetCount(), qint64(1));
}

// Hands field lists straight to the receiver, without the splitting, to check how they are turned
// into the fixed-size text of a ring slot.
void TestCSVSource::ringTextOfRows()
{
    CSystem system;
    CCSVSource source;
    source.m_pSystem = &system;
    CDataReceiver receiver;
    receiver.SetMode(RECEIVER_CSV);
    receiver.SetParent(&source);
    const auto handle = [&](const QStringList& fields) {
        receiver.ProcessCsvRow(fields, false);
        return NewestRing(source.m_rawRows);
    };
    // a row too long for a slot is cut to it; the next, shorter row is its own text
    const QString longValue(CCircularTextBuffer::kRowBytes, u'x');
    // "K," takes two bytes of the slot, which leaves kRowBytes - 2 for the value.
    QCOMPARE(handle({"K", longValue}), QStringLiteral("K,") + longValue.left(CCircularTextBuffer::kRowBytes - 2));
    QCOMPARE(handle({"K", "1"}), QStringLiteral("K,1"));
    // characters beyond Latin-1 become '?'; an empty row leaves an empty entry
    QCOMPARE(handle({QStringLiteral("K\u00e9"), QStringLiteral("\u0100")}), QStringLiteral("K\u00e9,?"));
    QCOMPARE(handle({}), QString());
    QCOMPARE(source.m_rawRows.GetCount(), qint64(4));
}

void TestCSVSource::rowTimeAndTimeline()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.csv"));
    // The first line ends in CR LF and the others in LF alone; the last row text must carry
    // neither.
    CSVSourceWriteFile(path, "A,250,1.5\r\nA,300,oops\nA,400\n");

    CSystem system;
    CCSVSource source;
    source.m_pSystem = &system;
    source.m_nTimeColumn = 1;
    AddTemplate(source, QStringLiteral("A"), 0, 1);
    CChartCSVTimeline timeline;
    timeline.m_nTimeColumn = 2;
    source.m_pTimeline = &timeline;

    CDataReceiver receiver;
    receiver.SetMode(RECEIVER_CSV);
    receiver.SetParent(&source);
    receiver.SetCsvPath(path);
    QStringList fields;
    // The result is the number of fields read, so a row of three fields gives 3, and 0 is left to
    // mean that there is nothing more to read.
    QCOMPARE(receiver.ReadNextRow(fields, false), 3);
    QCOMPARE(receiver.GetLastRow(), QStringLiteral("A,250,1.5"));
    receiver.ProcessCsvRow(fields, false);
    QCOMPARE(source.m_dFirstRowTime.load(), 250.0);
    QCOMPARE(timeline.m_nCurrentRow, 0);   // the line the row stood on
    QCOMPARE(timeline.m_strStatusText, QStringLiteral("A,250,1.5"));
    QCOMPARE(timeline.m_dCurrentTime, 1.5);

    // a field that holds no number gives 0; a row without the column keeps the time
    QCOMPARE(receiver.ReadNextRow(fields, false), 3);
    receiver.ProcessCsvRow(fields, false);
    QCOMPARE(timeline.m_nCurrentRow, 1);
    QCOMPARE(timeline.m_dCurrentTime, 0.0);
    QCOMPARE(receiver.ReadNextRow(fields, false), 2);
    receiver.ProcessCsvRow(fields, false);
    QCOMPARE(timeline.m_nCurrentRow, 2);
    QCOMPARE(timeline.m_dCurrentTime, 0.0);
    QCOMPARE(timeline.m_strStatusText, QStringLiteral("A,400"));

    // without a time column the time is the row times the sample period (the same
    // row handled again stays the same row)
    timeline.m_nTimeColumn = -1;
    timeline.m_fSamplePeriod = 10.0f;
    receiver.ProcessCsvRow(fields, false);
    QCOMPARE(timeline.m_nCurrentRow, 2);
    QCOMPARE(timeline.m_dCurrentTime, 20.0);

    // a timeline's own step leaves its counters alone but still distributes
    const int received = source.GetFirstSensorNode()->m_nReceivedRows;
    // The second argument marks a step made by the timeline itself. The template's counter goes up
    // by one, while the timeline's row stays at 2.
    receiver.ProcessCsvRow(fields, true);
    QCOMPARE(timeline.m_nCurrentRow, 2);
    QCOMPARE(source.GetFirstSensorNode()->m_nReceivedRows.load(), received + 1);

    // the end of the file gives no fields
    QCOMPARE(receiver.ReadNextRow(fields, false), 0);
}

// The result of OpenCsvFile() tells which name worked: 2 for the stored full path, 1 for the bare
// name in the current directory, 0 for neither.
void TestCSVSource::fileNames()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QString full = dir.filePath(QStringLiteral("sub/run.csv"));
    CSVSourceWriteFile(full, "FULL,1\n");
    // Both files have the same name but a different first field, so the first row read tells which
    // of them was opened.
    CSVSourceWriteFile(dir.filePath(QStringLiteral("run.csv")), "HERE,1\n");
    QVERIFY(QFile::setPermissions(full, QFileDevice::ReadOwner));   // read-only is enough
    // Declared after the temporary directory and so destroyed before it: the process leaves the
    // folder before the folder is removed, which some systems would otherwise refuse.
    CurrentDir cwd(dir.path());

    CCSVSource source;
    source.SetFile(full, QStringLiteral("run.csv"));
    CDataReceiver receiver;
    receiver.SetMode(RECEIVER_CSV);
    receiver.SetParent(&source);
    QStringList fields;

    // the stored full path comes first
    QCOMPARE(receiver.OpenCsvFile(), 2);
    QCOMPARE(receiver.GetCsvFile().openMode(), QIODevice::OpenMode(QIODevice::ReadOnly));
    receiver.ReadNextRow(fields, true);
    QCOMPARE(fields.value(0), QStringLiteral("FULL"));

    // then the name in the current directory, read from the top again
    QVERIFY(QFile::setPermissions(full, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // The write permission was given back first because Windows does not delete a read-only file.
    QVERIFY(QFile::remove(full));
    QCOMPARE(receiver.OpenCsvFile(), 1);
    QCOMPARE(receiver.GetReadPosition(), qint64(0));
    receiver.ReadNextRow(fields, true);
    QCOMPARE(fields.value(0), QStringLiteral("HERE"));

    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("run.csv"))));
    QCOMPARE(receiver.OpenCsvFile(), 0);
    // After a failed open the receiver must not go on with the file it had before: there are no
    // fields, and the last row is empty.
    QCOMPARE(receiver.ReadNextRow(fields, true), 0);
    QCOMPARE(receiver.GetLastRow(), QString());
}

// ReadFirstLine() and ReadLastLine() look at other places of a file that is being replayed, so
// they have to put the read position back. The two contents differ in line endings and in whether
// the last line has one; both must count three lines.
void TestCSVSource::firstAndLastLines()
{
    QTemporaryDir dir;
    CCSVSource source;
    CDataReceiver receiver;
    receiver.SetMode(RECEIVER_CSV);
    receiver.SetParent(&source);
    for (const QByteArray& content : {QByteArray("H,T\r\nA,1\r\nA,2\r\n"), QByteArray("H,T\nA,1\nA,2")}) {
        const QString path = dir.filePath(QStringLiteral("f.csv"));
        CSVSourceWriteFile(path, content);
        source.SetFile(path, QString());
        QCOMPARE(receiver.OpenCsvFile(), 2);
        QFile& file = receiver.GetCsvFile();
        QStringList fields;
        receiver.ReadNextRow(fields, true);   // the next read goes on from here
        QCOMPARE(receiver.ReadFirstLine(file), QStringLiteral("H,T"));
        int lines = 0;
        QCOMPARE(receiver.ReadLastLine(file, &lines), QStringLiteral("A,2"));
        QCOMPARE(lines, 3);
        receiver.ReadNextRow(fields, true);
        // The first read took H,T. If the reads of the first and last line had moved the position,
        // this would be another row or none.
        QCOMPARE(fields, QStringList({"A", "1"}));
    }
    QFile closed;
    QCOMPARE(receiver.ReadFirstLine(closed), QString());
    // Starts at -1 so that the 0 checked below must have been written by the call.
    int lines = -1;
    QCOMPARE(receiver.ReadLastLine(closed, &lines), QString());
    QCOMPARE(lines, 0);
    QCOMPARE(receiver.ReadNextLine(closed), QString());
}

// The expected rectangles all follow from the panel 0, 32, 360, 74. The header is its top 20
// pixels, the info line is set in by 4 on both sides, and the selection bar starts 2 pixels right
// of the panel's edge.
void TestCSVSource::panelTexts()
{
    CCSVSource source;
    source.id = 12;
    source.m_strName = QStringLiteral("Run1");
    source.SetFile(QStringLiteral("/x/r.csv"), QStringLiteral("r.csv"));
    source.m_rcPanel = RECT{0, 32, 360, 74};
    AddTemplate(source, QStringLiteral("A"), 1, 1);
    AddTemplate(source, QStringLiteral("B"), 2, 1);

    QCOMPARE(source.PanelTitleText(), QStringLiteral("Run1  File: r.csv"));
    QCOMPARE(source.PanelIdText(), QStringLiteral("ID: 12"));
    QCOMPARE(source.PanelSensorsText(), QStringLiteral("[2 sensors]"));
    QCOMPARE(source.PanelStateText(), QStringLiteral("[OFF] 0.0 rows/sec"));
    QCOMPARE(source.SampleRateText(), QStringLiteral("Sample Rate: 100/s"));
    QCOMPARE(source.StateIcon(), 48);
    QCOMPARE(source.OpenIcon(), 62);
    QCOMPARE(source.PanelHeaderRect(), (RECT{0, 32, 360, 52}));
    QCOMPARE(source.PanelInfoRect(), (RECT{4, 52, 356, 72}));
    QCOMPARE(source.SelectionBarRect(), (RECT{362, 32, 368, 74}));
    QCOMPARE(source.StateIconPos(), (POINT{342, 36}));
    QCOMPARE(source.OpenIconPos(), (POINT{4, 36}));
    // The height of 1404 is 100 rows of 14 pixels plus 2 above and 2 below. Row 0 therefore starts
    // at 74 + 2 = 76, and row 2 at 76 + 28 = 104.
    QCOMPARE(source.UpdateRowsRect(), (RECT{0, 74, 360, 74 + 1404}));
    QCOMPARE(source.RowLineRect(0), (RECT{10, 76, 354, 90}));
    QCOMPARE(source.RowLineRect(2).top, 104);
    QCOMPARE(source.SampleRateRect(), (RECT{0, 82, 352, 96}));

    QCOMPARE(source.EmptyRowsTexts().size(), 2);
    source.SetSelected(true);
    QCOMPARE(source.EmptyRowsTexts().last(), QStringLiteral("Selected..."));
    QVERIFY(source.PanelRows().isEmpty());

    // only the newest 100 rows are shown, newest first, marked as distributed
    for (int i = 0; i < 150; ++i) {
        const QByteArray row = "row " + QByteArray::number(i);
        source.m_rawRows.AddEntry(0, row.constData(), int(row.size()), i % 2 == 1);
    }
    // Entries 0 to 149 were added with the odd ones marked. The newest is 149, which is odd and so
    // distributed; the hundredth newest is 149 - 99 = 50, which is even and so not.
    const QList<CCSVSource::PanelRow> rows = source.PanelRows();
    QCOMPARE(rows.size(), 100);
    QCOMPARE(rows.first().m_strText, QStringLiteral("row 149"));
    QVERIFY(rows.first().m_bDistributed);
    QCOMPARE(rows.last().m_strText, QStringLiteral("row 50"));
    QVERIFY(!rows.last().m_bDistributed);

    source.SetShowActivity(false);
    // The open icon follows the activity setting: 62 while the rows are shown, 61 while they are
    // hidden.
    QCOMPARE(source.OpenIcon(), 61);
    QVERIFY(source.UpdateRowsRect().IsEmpty());
}

QTEST_GUILESS_MAIN(TestCSVSource)
#include "tst_csvsource.moc"
