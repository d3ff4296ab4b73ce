/*
 * Checks how a sensor catalogue is stored to bytes and loaded back. The catalogue nests four
 * levels, from manager to sensors to items to packages, and each list is written as a count
 * followed by its elements. One test fixes the exact bytes of a small record, another compares a
 * larger catalogue after a full round trip, and the rest cover repeated loading, cut records and
 * counts that cannot be true. The helpers at the top build the larger catalogue with values
 * derived from the ids, so a mixed-up element is noticed.
 */
#include "ArchiveTesting.h"
#include "ByteBuilder.h"
#include "model/ExtraInfoPackage.h"
#include "model/Sensor.h"
#include "model/SensorItem.h"
#include "model/SensorsMgr.h"

#include <QtTest>

namespace {
CExtraInfoPackage* Package(qint32 id, const QString& text)
{
    auto* p = new CExtraInfoPackage;
    p->id = id;
    p->m_strText1 = text;
    p->m_nValues[3] = id * 2;
    return p;
}

// Key, flag and package ids differ from item to item: item 2 with key 22 has a false flag and
// packages 21 and 22. The caller puts the returned item into a list.
CSensorItem* Item(qint32 id, qint32 key)
{
    auto* item = new CSensorItem;
    item->id = id;
    item->m_nKey = key;
    item->m_strText1 = QStringLiteral("item %1").arg(id);
    item->m_strText2 = QStringLiteral("unit");
    item->m_dNumbers = {1.5, -2.0, 3.25, 4.0};
    item->m_nValues = {1, 2, 3, id};
    item->m_bFlag = id % 2 == 1;
    // Set on purpose to a text that must be gone after loading, because the record has no place
    // for it.
    item->m_strText3 = QStringLiteral("not stored");
    item->m_packages.AddTail(Package(id * 10 + 1, QStringLiteral("p1")));
    item->m_packages.AddTail(Package(id * 10 + 2, QStringLiteral("p2")));
    return item;
}

// A catalogue of two sensors, the first with items and packages.
void Fill(CSensorsMgr& mgr)
{
    mgr.m_nValue = 42;
    mgr.m_strText1 = QStringLiteral("catalogue");
    mgr.m_strText2 = QStringLiteral("second");
    auto* s1 = new CSensor;
    s1->id = 100;
    s1->m_strText1 = QStringLiteral("s1");
    // Unlike the third text of an item, the third text of a sensor is part of the record.
    s1->m_strText3 = QStringLiteral("third");
    s1->m_nValue1 = -7;
    s1->m_nValue2 = 8;
    s1->m_items.AddTail(Item(1, 11));
    s1->m_items.AddTail(Item(2, 22));
    s1->m_items.AddTail(Item(3, 33));
    s1->m_packages.AddTail(Package(900, QStringLiteral("sensor package")));
    mgr.m_sensors.AddTail(s1);
    // The second sensor has no items or packages, so empty lists are also stored and loaded.
    auto* s2 = new CSensor;
    s2->id = 200;
    mgr.m_sensors.AddTail(s2);
}

// Returns the ids in list order, so a comparison also catches sensors loaded in the wrong order.
QList<qint32> SensorIds(const CSensorsMgr& mgr)
{
    QList<qint32> ids;
    for (CSensor* s : mgr.m_sensors.Items<CSensor>())
        ids << s->id;
    return ids;
}
} // namespace

class TestSensorCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void smallRecordBytes();
    void fullRoundTripKeepsOrder();
    void loadingAppends();
    void truncatedRecordsThrow();
    void impossibleCountThrows();
};

void TestSensorCatalogue::smallRecordBytes()
{
    CSensorsMgr mgr;
    mgr.m_nValue = 3;
    mgr.m_strText1 = QStringLiteral("m");
    auto* sensor = new CSensor;
    sensor->id = 9;
    sensor->m_strText2 = QStringLiteral("s");
    sensor->m_nValue1 = 1;
    sensor->m_nValue2 = 2;
    auto* item = new CSensorItem;
    item->id = 4;
    item->m_nKey = 5;
    item->m_nValues = {6, 7, 8, 9};
    item->m_bFlag = true;
    sensor->m_items.AddTail(item);
    mgr.m_sensors.AddTail(sensor);

    // The bytes follow the nesting: the fields of a level come first, then the count and elements
    // of its lists. The numbers 0, 100, 10 and 2 are the defaults of a new item, since this test
    // does not set them. The packages of the item precede those of the sensor because the item is
    // written as a whole inside the item list.
    const QByteArray expected = ByteBuilder()
        .i32(3).str("m").str("")
        .i32(1)                                        // sensor count
        .i32(9).str("").str("s").str("").i32(1).i32(2)
        .i32(1)                                        // item count
        .i32(4).i32(5).str("").str("").f64(0.0).f64(100.0).f64(10.0).f64(2.0)
        .i32(6).i32(7).i32(8).i32(9).b(true)
        .i32(0)                                        // item packages
        .i32(0);                                       // sensor packages
    QCOMPARE(StoreRecord(mgr), expected);
}

void TestSensorCatalogue::fullRoundTripKeepsOrder()
{
    CSensorsMgr mgr;
    Fill(mgr);
    const QByteArray bytes = StoreRecord(mgr);

    CSensorsMgr back;
    QCOMPARE(LoadRecord(back, bytes), 0);
    QCOMPARE(back.m_nValue, 42);
    QCOMPARE(back.m_strText2, QStringLiteral("second"));
    // Each list has to come back in its stored order, which a loader adding at the head would
    // reverse.
    QCOMPARE(SensorIds(back), QList<qint32>({100, 200}));
    auto* s1 = back.m_sensors.FirstAs<CSensor>();
    QCOMPARE(s1->m_nValue1, -7);
    QCOMPARE(s1->m_strText3, QStringLiteral("third"));
    QList<qint32> itemIds, packageIds;
    for (CSensorItem* item : s1->m_items.Items<CSensorItem>()) {
        itemIds << item->id;
        QCOMPARE(item->m_strText3, QString());   // not archived
        for (CExtraInfoPackage* p : item->m_packages.Items<CExtraInfoPackage>())
            packageIds << p->id;
    }
    QCOMPARE(itemIds, QList<qint32>({1, 2, 3}));
    // The walk takes items in order and the packages within each, so ids run 11, 12, then 21, 22,
    // then 31, 32.
    QCOMPARE(packageIds, QList<qint32>({11, 12, 21, 22, 31, 32}));
    // Positions count from zero, so index 1 is the item with id 2, whose even id gives a false
    // flag.
    auto* item2 = s1->m_items.AtAs<CSensorItem>(1);
    QCOMPARE(item2->m_nKey, 22);
    QCOMPARE(item2->m_dNumbers[1], -2.0);
    QVERIFY(!item2->m_bFlag);
    QCOMPARE(s1->m_packages.FirstAs<CExtraInfoPackage>()->m_strText1, QStringLiteral("sensor package"));
    // what is read is written back byte for byte
    QCOMPARE(StoreRecord(back), bytes);
}

void TestSensorCatalogue::loadingAppends()
{
    CSensorsMgr source;
    Fill(source);
    const QByteArray bytes = StoreRecord(source);
    CSensorsMgr mgr;
    // The same record is loaded twice into one manager; the second load must keep the two sensors
    // of the first and add its own behind them.
    LoadRecord(mgr, bytes);
    LoadRecord(mgr, bytes);
    QCOMPARE(SensorIds(mgr), QList<qint32>({100, 200, 100, 200}));
}

void TestSensorCatalogue::truncatedRecordsThrow()
{
    CSensorsMgr source;
    Fill(source);
    // The lambda below builds a new manager for each cut, so nothing from one failed load reaches
    // the next.
    const QByteArray full = StoreRecord(source);
    // the sanitizer run checks that the partly read objects are released
    QCOMPARE(FirstCutThatLoads(full, [](const QByteArray& cut) { CSensorsMgr m; LoadRecord(m, cut); }), -1);
}

void TestSensorCatalogue::impossibleCountThrows()
{
    // a sensor count far beyond what the bytes left could hold is refused before anything is made
    CSensorsMgr mgr;
    // The ids of 50000 sensors alone would need 200,000 bytes, but 64 follow the count.
    const QByteArray bytes = ByteBuilder().i32(0).str("").str("").i32(50000).zeros(64);
    QVERIFY_THROWS_EXCEPTION(CArchiveException, LoadRecord(mgr, bytes));
    // The count must be checked before the first sensor is created, so the list is still empty.
    QCOMPARE(mgr.m_sensors.GetCount(), 0);
    // A negative count is refused as well, rather than being taken as an empty list.
    QVERIFY_THROWS_EXCEPTION(CArchiveException, LoadRecord(mgr, ByteBuilder().i32(0).str("").str("").i32(-1)));
}

QTEST_GUILESS_MAIN(TestSensorCatalogue)
#include "tst_sensorcatalogue.moc"
