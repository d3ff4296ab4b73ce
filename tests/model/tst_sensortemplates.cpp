// Sensor templates and their elements: defaults, adding and copying elements, and
// the template record.

#include "ArchiveTesting.h"
#include "ByteBuilder.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Archive.h"

#include <QtTest>

namespace {

// The header of a template record up to and including the element count.
ByteBuilder Header(qint32 count)
{
    // The empty text sits between the name and the external name, a field that NameTemplate()
    // leaves unset. The count is a parameter so that a test can announce more or fewer elements
    // than it goes on to append.
    ByteBuilder b;
    b.i32(5).str("Engine").str("").str("T1").i32(7).i32(9).i32(count);
    return b;
}

// The template the header above describes.
void NameTemplate(CUDPSourceSensorItem& item)
{
    // These values must stay in step with Header(), because stored templates are compared with its
    // bytes. A change on one side alone fails the record tests.
    item.id = 5;
    item.m_strName = QStringLiteral("Engine");
    item.m_strExtName = QStringLiteral("T1");
    item.m_nExternalId = 7;
    item.m_nSourceId = 9;
}

// Derives most fields from i, so that an element stored or loaded in the wrong place shows up. For
// i = 3 the minimum is -3, the maximum 30, the reserved words 30 to 33 and the flag true. The two
// value fields are the same for each i, since the tests expect them to be neither copied nor
// stored.
void FillElement(CUDPSourceSensorItemElement& e, int i)
{
    e.m_nNumber = i;
    e.m_strName = QStringLiteral("val%1").arg(i);
    e.m_strDescription = QStringLiteral("d%1").arg(i);
    e.m_dMin = -i;
    e.m_dMax = 10.0 * i;
    e.m_dScaleStep1 = 1.5;
    e.m_dScaleStep2 = 0.5;
    for (int r = 0; r < 4; ++r)
        e.m_nReserved[r] = i * 10 + r;
    e.m_bReserved = i % 2 == 1;
    e.m_fValue = 3.5f;
    e.m_strValue = QStringLiteral("3.5");
}

} // namespace

// Each slot builds its own templates, so the tests share no state and do not depend on their
// order.
class TestSensorTemplates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newElementDefaults();
    void addElementStopsAtFifty();
    void copyElementLeavesTheValue();
    void recordBytesWithOneElement();
    void emptyTemplateStoresTheHeaderOnly();
    void fiftyElementsRoundTrip();
    void damagedRecordsThrow_data();
    void damagedRecordsThrow();
    void negativeCountAndEveryCut();
};

void TestSensorTemplates::newElementDefaults()
{
    CUDPSourceSensorItem item;
    // The pointer leads to the element inside the template, which is why other tests can fill it
    // in through the result of AddElement().
    CUDPSourceSensorItemElement* e = item.AddElement(0, QStringLiteral("val0"));
    QVERIFY(e);
    QCOMPARE(e->m_dMin, 0.0);
    QCOMPARE(e->m_dMax, 100.0);
    QCOMPARE(e->m_dScaleStep1, 10.0);
    QCOMPARE(e->m_dScaleStep2, 2.0);
    QCOMPARE(e->m_nNumber, 0);
    QCOMPARE(item.m_nElementCount, 1);
}

void TestSensorTemplates::addElementStopsAtFifty()
{
    CUDPSourceSensorItem item;
    for (int i = 0; i < CUDPSourceSensorItem::kMaxElements; ++i)
        QVERIFY(item.AddElement(i, QStringLiteral("v%1").arg(i)));
    QCOMPARE(item.m_nElementCount, 50);
    // Three refusals: the index just past the last slot, an index in range while the template is
    // full, and a negative index. A refused call returns null and leaves the count at 50.
    QVERIFY(!item.AddElement(50, QStringLiteral("past")));
    QVERIFY(!item.AddElement(3, QStringLiteral("full")));
    QVERIFY(!item.AddElement(-1, QStringLiteral("negative")));
    QCOMPARE(item.m_nElementCount, 50);
    QCOMPARE(item.m_elements[49].m_nNumber, 49);
}

void TestSensorTemplates::copyElementLeavesTheValue()
{
    CUDPSourceSensorItemElement from;
    FillElement(from, 3);
    CUDPSourceSensorItemElement to;
    // These differ from the 3.5 that FillElement() gives the source, so a copied value could not
    // go unnoticed.
    to.m_fValue = 9.0f;
    to.m_strValue = QStringLiteral("9");
    CUDPSourceSensorItem::CopyElement(from, to);
    QCOMPARE(to.m_nNumber, 3);
    QCOMPARE(to.m_strName, QStringLiteral("val3"));
    QCOMPARE(to.m_strDescription, QStringLiteral("d3"));
    QCOMPARE(to.m_dMin, -3.0);
    QCOMPARE(to.m_dMax, 30.0);
    QCOMPARE(to.m_dScaleStep1, 1.5);
    QCOMPARE(to.m_dScaleStep2, 0.5);
    QCOMPARE(to.m_nReserved[3], 33);
    QVERIFY(to.m_bReserved);
    QCOMPARE(to.m_fValue, 9.0f);
    QCOMPARE(to.m_strValue, QStringLiteral("9"));
}

void TestSensorTemplates::recordBytesWithOneElement()
{
    CUDPSourceSensorItem item;
    NameTemplate(item);
    // The element is added at index 0 but then numbered 1. The record therefore has to carry
    // m_nNumber itself and not the element's position.
    FillElement(*item.AddElement(0, QString()), 1);
    const QByteArray expected = Header(1)
                                    .i32(1).str("val1").str("d1").f64(-1.0).f64(10.0).f64(1.5).f64(0.5)
                                    .i32(10).i32(11).i32(12).i32(13).b(true);
    QCOMPARE(StoreRecord(item), expected);

    CUDPSourceSensorItem loaded;
    // The result is the number of bytes left unread, so 0 means the load used up the whole record.
    QCOMPARE(LoadRecord(loaded, expected), 0);
    QCOMPARE(loaded.id, 5);
    QCOMPARE(loaded.m_strExtName, QStringLiteral("T1"));
    QCOMPARE(loaded.m_nExternalId, 7);
    QCOMPARE(loaded.m_nSourceId, 9);
    QCOMPARE(loaded.m_nElementCount, 1);
    QCOMPARE(loaded.m_elements[0].m_strName, QStringLiteral("val1"));
    QCOMPARE(loaded.m_elements[0].m_nReserved[2], 12);
    // The value text and number have no place in the record, so a loaded element keeps the empty
    // text and 0 it started with.
    QVERIFY(loaded.m_elements[0].m_strValue.isEmpty());
    QCOMPARE(loaded.m_elements[0].m_fValue, 0.0f);
}

void TestSensorTemplates::emptyTemplateStoresTheHeaderOnly()
{
    CUDPSourceSensorItem item;
    NameTemplate(item);
    const QByteArray bytes = StoreRecord(item);
    QCOMPARE(bytes, Header(0).data());
    CUDPSourceSensorItem loaded;
    loaded.m_nElementCount = 4;   // loading overwrites what was there
    QCOMPARE(LoadRecord(loaded, bytes), 0);
    QCOMPARE(loaded.m_nElementCount, 0);
}

void TestSensorTemplates::fiftyElementsRoundTrip()
{
    CUDPSourceSensorItem item;
    item.id = 31999;
    item.m_strName = QStringLiteral("Big");
    item.m_strDescription = QString(300, QLatin1Char('x'));
    for (int i = 0; i < 50; ++i)
        FillElement(*item.AddElement(i, QString()), i);
    const QByteArray bytes = StoreRecord(item);

    CUDPSourceSensorItem loaded;
    QCOMPARE(LoadRecord(loaded, bytes), 0);
    QCOMPARE(loaded.m_nElementCount, 50);
    QCOMPARE(loaded.m_strDescription, item.m_strDescription);
    for (int i = 0; i < 50; ++i) {
        const CUDPSourceSensorItemElement& e = loaded.m_elements[i];
        QCOMPARE(e.m_nNumber, i);
        QCOMPARE(e.m_strName, QStringLiteral("val%1").arg(i));
        QCOMPARE(e.m_strDescription, QStringLiteral("d%1").arg(i));
        QCOMPARE(e.m_dMin, double(-i));
        QCOMPARE(e.m_dMax, 10.0 * i);
        QCOMPARE(e.m_nReserved[0], i * 10);
        QCOMPARE(e.m_bReserved, i % 2 == 1);
        QVERIFY(e.m_strValue.isEmpty());
    }
    // Storing the loaded template again also covers fields not compared above, such as the scale
    // steps and the last three reserved words.
    QCOMPARE(StoreRecord(loaded), bytes);
}

void TestSensorTemplates::damagedRecordsThrow_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // 51 complete element records follow, but a template has room for 50
    ByteBuilder tooMany = Header(51);
    // The 32 zero bytes stand for the four doubles and the 16 for the four reserved words. As no
    // data is missing, the limit of 50 has to cause the exception.
    for (int i = 0; i < 51; ++i)
        tooMany.i32(i).str("").str("").zeros(32).zeros(16).b(false);
    QTest::newRow("51 elements") << tooMany.data();
    QTest::newRow("huge count") << Header(0x7FFFFFFF).data();
    // Three elements would fit the template, but just the number of the first one follows. Here
    // the shortage of bytes has to cause the exception.
    QTest::newRow("count beyond the bytes") << Header(3).i32(0).data();
}

void TestSensorTemplates::damagedRecordsThrow()
{
    QFETCH(QByteArray, bytes);
    CUDPSourceSensorItem item;
    QVERIFY_THROWS_EXCEPTION(CArchiveException, LoadRecord(item, bytes));
}

void TestSensorTemplates::negativeCountAndEveryCut()
{
    CUDPSourceSensorItem item;
    // A count below zero is no error: it loads as an empty template, just as 0 does.
    QCOMPARE(LoadRecord(item, Header(-3).data()), 0);
    QCOMPARE(item.m_nElementCount, 0);

    // and every cut of a full record fails cleanly
    CUDPSourceSensorItem full;
    for (int i = 0; i < 3; ++i)
        FillElement(*full.AddElement(i, QString()), i);
    const QByteArray bytes = StoreRecord(full);
    // Each cut is loaded into a fresh template, so nothing left by an earlier attempt can affect
    // the next. A result of -1 means that no shortened record loaded.
    const qint64 cut = FirstCutThatLoads(bytes, [](const QByteArray& b) {
        CUDPSourceSensorItem t;
        LoadRecord(t, b);
    });
    QCOMPARE(cut, qint64(-1));
}

// Runs the slots under a QCoreApplication, without a GUI. The moc output has to be included below
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestSensorTemplates)
#include "tst_sensortemplates.moc"
