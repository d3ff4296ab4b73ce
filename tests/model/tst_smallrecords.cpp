/*
 * Pins down the stored form of three small records and what loading them restores. The byte tests
 * build the expected record by hand and compare it with what StoreRecord() writes, while the load
 * tests feed bytes to LoadRecord() and look at the fields. Between them they separate what is
 * saved from what exists at run time only, such as pointers, the run-time word and a group's
 * members. The slots share no state.
 */
#include "ArchiveTesting.h"
#include "ByteBuilder.h"
#include "display/UDPGauge.h"
#include "model/ConnectionGroup.h"
#include "model/DataConnectInfo.h"
#include "model/ExtraInfoPackage.h"

#include <QtTest>

class TestSmallRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void packageBytes();
    void packageRoundTrip();
    void packageTruncatedThrows();
    void dataConnectBytesAndLoad();
    void dataConnectCopy();
    void groupRecordAndMembers();
};

void TestSmallRecords::packageBytes()
{
    CExtraInfoPackage p;
    p.id = 7;
    p.m_strText1 = QStringLiteral("A");
    p.m_bFlag2 = true;
    // Sets the first and last entries of the arrays, so a wrong length or a shifted start changes
    // the bytes.
    p.m_nValues[0] = 16;
    p.m_nValues[10] = -1;
    p.m_dNumber2 = 0.5;
    p.m_block1[0] = 0xAB;
    p.m_block2[15] = 0xCD;
    p.m_strText4 = QStringLiteral("z");

    ByteBuilder expected;
    expected.i32(7).str("A").b(false).b(true).i32(16);
    for (int i = 1; i < 10; ++i)
        expected.i32(0);
    expected.i32(-1).f64(0.0).f64(0.5).u8(0xAB).zeros(7).zeros(15).u8(0xCD).str("").str("").str("z");
    QCOMPARE(StoreRecord(p), expected.data());
}

void TestSmallRecords::packageRoundTrip()
{
    CExtraInfoPackage p;
    p.id = 31999;
    p.m_strText1 = QStringLiteral("first \u00e9\u4e2d");
    p.m_bFlag1 = true;
    // Gives -3, 997, 1997 and so on: distinct values, one of them negative, so swapped entries
    // break the comparison.
    for (int i = 0; i < CExtraInfoPackage::kValueCount; ++i)
        p.m_nValues[size_t(i)] = i * 1000 - 3;
    p.m_dNumber1 = -1.25e300;
    p.m_dNumber2 = 3.5;
    for (int i = 0; i < 8; ++i)
        p.m_block1[size_t(i)] = quint8(i + 1);
    for (int i = 0; i < 16; ++i)
        p.m_block2[size_t(i)] = quint8(0xF0 + i);
    p.m_strText2 = QString(300, QLatin1Char('x'));   // the long length form
    p.m_strText3 = QStringLiteral("three");
    p.m_strText4 = QStringLiteral("four");

    CExtraInfoPackage back;
    QCOMPARE(LoadRecord(back, StoreRecord(p)), 0);
    QVERIFY(back == p);
}

void TestSmallRecords::packageTruncatedThrows()
{
    CExtraInfoPackage p;
    p.m_strText3 = QStringLiteral("abc");
    const QByteArray full = StoreRecord(p);
    // Each of the four texts takes 3 bytes more than the minimum allows for, and "abc" adds 3
    // units of 2 bytes: 12 + 6 = 18 bytes above the minimum.
    QCOMPARE(full.size(), CExtraInfoPackage::kMinRecordBytes + 3 * 4 + 2 * 3);   // four Unicode texts
    QCOMPARE(FirstCutThatLoads(full, [](const QByteArray& cut) { CExtraInfoPackage q; LoadRecord(q, cut); }), -1);
}

void TestSmallRecords::dataConnectBytesAndLoad()
{
    CDataConnectInfo info;
    info.m_nRunTimeWord = 99;   // not stored
    info.m_nSourceId = 12;
    info.m_nSensorItemId = 345;
    info.m_nElement = -1;
    const QByteArray bytes = StoreRecord(info);
    // The first word is written as 0 although m_nRunTimeWord holds 99; the other three follow in
    // the order source, sensor item, element.
    QCOMPARE(bytes, ByteBuilder().i32(0).i32(12).i32(345).i32(-1).data());

    // the first word is ignored when read; the run-time words stay empty
    CDataConnectInfo back;
    QCOMPARE(LoadRecord(back, ByteBuilder().i32(777).i32(12).i32(345).i32(-1)), 0);
    QCOMPARE(back.m_nSourceId, 12);
    QCOMPARE(back.m_nSensorItemId, 345);
    QCOMPARE(back.m_nElement, -1);
    QCOMPARE(back.m_nRunTimeWord, 0);
    QVERIFY(!back.m_pSourceEntry);
    QVERIFY(!back.m_pSensorItem);
}

void TestSmallRecords::dataConnectCopy()
{
    CDataConnectInfo a;
    a.id = 5;
    // Nothing lives at these addresses, so CopyFrom() must copy the pointers without following
    // them.
    a.m_pSourceEntry = reinterpret_cast<CDataSourceVL*>(0x10);
    a.m_pSensorItem = reinterpret_cast<CUDPSourceSensorItem*>(0x20);
    a.m_nRunTimeWord = 3;
    a.m_nSourceId = 4;
    a.m_nSensorItemId = 6;
    a.m_nElement = 2;
    CDataConnectInfo b;
    b.CopyFrom(a);
    QCOMPARE(b.m_pSourceEntry, a.m_pSourceEntry);
    QCOMPARE(b.m_pSensorItem, a.m_pSensorItem);
    QCOMPARE(b.m_nRunTimeWord, 3);
    QCOMPARE(b.m_nSourceId, 4);
    QCOMPARE(b.m_nSensorItemId, 6);
    QCOMPARE(b.m_nElement, 2);
    QCOMPARE(b.id, 0);   // the node id is not one of the six words
}

void TestSmallRecords::groupRecordAndMembers()
{
    CConnectionGroup group;
    group.id = 4321;
    // The gauges live on the stack, so the group may refer to its members but must not delete
    // them.
    CUDPGauge a, b;
    // The result is the member count after the call, so adding the same gauge again still raises
    // it.
    QCOMPARE(group.AddMember(&a), 1);
    QCOMPARE(group.AddMember(&b), 2);
    QCOMPARE(group.AddMember(&a), 3);   // no membership check
    QCOMPARE(a.m_pGroup, &group);
    QCOMPARE(a.m_nGroupId, 4321);
    // only the id is stored
    QCOMPARE(StoreRecord(group), ByteBuilder().i32(4321).data());

    CConnectionGroup loaded;
    QCOMPARE(LoadRecord(loaded, ByteBuilder().i32(4321)), 0);
    QCOMPARE(loaded.id, 4321);
    // Loading restores the id alone; the member list starts empty.
    QCOMPARE(loaded.m_members.GetCount(), 0);
}

QTEST_GUILESS_MAIN(TestSmallRecords)
#include "tst_smallrecords.moc"
