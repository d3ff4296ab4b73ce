/*
 * Pins the byte format of CArchive and its behaviour on bad input. Values are streamed into a
 * default-constructed archive, its Data() is compared with literal bytes, and a second archive
 * built from those bytes reads them back in the same order. The string tests cover the length
 * forms, one-byte text and the strict mode that accepts fewer forms. The remaining tests feed
 * short, oversized, random or wrongly directed input and expect a CArchiveException instead of a
 * crash or a partial read.
 */
#include "platform/Archive.h"

#include <QRandomGenerator>
#include <QtTest>

// A slot whose name ends in _data fills a table for the test of the same name, which then runs
// once per row and picks up its columns with QFETCH.
class TestArchive : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scalarsHaveExactBytes();
    void stringForms_data();
    void stringForms();
    void readsNarrowStrings();
    void unicodeOnlyRefusesOtherForms_data();
    void unicodeOnlyRefusesOtherForms();
    void rawBlocks();
    void readingPastTheEndThrows();
    void lengthLargerThanLeftThrows();
    void wrongDirectionThrows();
    void countChecks();
    void randomAndTruncatedInputNeverCrash();
};

void TestArchive::scalarsHaveExactBytes()
{
    CArchive ar;
    // The casts choose the overload and with it the width. Integers are stored lowest byte first,
    // a bool takes one byte, and float and double keep their IEEE bits: 1.5f is 0x3fc00000, stored
    // as 00 00 c0 3f.
    ar << qint32(-2) << quint16(0x1234) << true << false << 1.5f << 2.25 << quint8(7);
    const QByteArray expected = QByteArray::fromHex("feffffff" "3412" "01" "00" "0000c03f" "0000000000000240" "07");
    QCOMPARE(ar.Data().toHex(), expected.toHex());

    CArchive in(ar.Data());
    qint32 i; quint16 w; bool t, f; float fl; double d; quint8 b;
    in >> i >> w >> t >> f >> fl >> d >> b;
    QCOMPARE(i, -2); QCOMPARE(w, quint16(0x1234)); QVERIFY(t); QVERIFY(!f);
    QCOMPARE(fl, 1.5f); QCOMPARE(d, 2.25); QCOMPARE(b, quint8(7));
    QCOMPARE(in.BytesLeft(), 0);
}

// A string starts with ff fe ff, then its length in UTF-16 units: one byte up to 254, ff plus 16
// bits up to 0xFFFD, and ff ff ff plus 32 bits beyond. The 16-bit form has to stop there because
// ff followed by 0xFFFE is the marker itself. 70000 is 0x11170, hence 70 11 01 00.
void TestArchive::stringForms_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("prefix");
    QTest::newRow("empty") << 0 << QByteArray::fromHex("fffeff00");
    QTest::newRow("one byte") << 3 << QByteArray::fromHex("fffeff03");
    QTest::newRow("254 still one byte") << 254 << QByteArray::fromHex("fffefffe");
    QTest::newRow("255 takes 16 bits") << 255 << QByteArray::fromHex("fffeffffff00");
    QTest::newRow("0xFFFD last 16-bit") << 0xFFFD << QByteArray::fromHex("fffeffff" "fdff");
    QTest::newRow("0xFFFE takes 32 bits") << 0xFFFE << QByteArray::fromHex("fffeffff" "ffff" "feff0000");
    QTest::newRow("70000 takes 32 bits") << 70000 << QByteArray::fromHex("fffeffff" "ffff" "70110100");
}

void TestArchive::stringForms()
{
    QFETCH(int, length);
    QFETCH(QByteArray, prefix);
    QString s(length, QChar(u'\u00e9'));
    // A character above 0xFF at index 1 shows that both bytes of a unit are stored, low byte
    // first. The guard keeps the index inside the empty string's bounds.
    if (length > 1)
        s[1] = QChar(u'\u20ac');
    CArchive ar;
    ar << s;
    QCOMPARE(ar.Data().left(prefix.size()).toHex(), prefix.toHex());
    QCOMPARE(ar.Data().size(), prefix.size() + 2 * length);
    if (length > 1)
        QCOMPARE(ar.Data().mid(prefix.size() + 2, 2).toHex(), QByteArray("ac20"));
    CArchive in(ar.Data());
    QString back;
    in >> back;
    QCOMPARE(back, s);
    QCOMPARE(in.BytesLeft(), 0);
}

void TestArchive::readsNarrowStrings()
{
    // one-byte text without the UTF-16 marker, short and 16-bit length
    QByteArray data = QByteArray::fromHex("03") + "a\xe9z";
    // ff announces a 16-bit length, and 00 01 is 0x0100, or 256. Each text byte becomes the
    // character with the same code, so e9 reads as U+00E9.
    data += QByteArray::fromHex("ff0001") + QByteArray(256, 'x');
    CArchive in(data);
    QCOMPARE(in.ReadString(), QString::fromUtf8("a\u00e9z"));
    QCOMPARE(in.ReadString(), QString(256, QLatin1Char('x')));
}

// Strict mode wants the UTF-16 marker and the shortest length form that fits. A length of 255
// needs 16 bits and passes; a length of 1 written in 16 or 32 bits is refused.
void TestArchive::unicodeOnlyRefusesOtherForms_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("Unicode, byte length") << QByteArray::fromHex("fffeff014100") << true;
    QTest::newRow("Unicode, 16-bit length of 255") << QByteArray::fromHex("fffeffffff00") + QByteArray(510, 'a') << true;
    QTest::newRow("one-byte text") << QByteArray::fromHex("0141") << false;
    QTest::newRow("one-byte text, 16-bit length") << QByteArray::fromHex("ff010041") << false;
    QTest::newRow("Unicode, 16-bit length of 1") << QByteArray::fromHex("fffeffff01004100") << false;
    QTest::newRow("Unicode, 32-bit length of 1") << QByteArray::fromHex("fffeffffffff010000004100") << false;
}

void TestArchive::unicodeOnlyRefusesOtherForms()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    CArchive any(bytes);
    // Reading the same bytes without the restriction first proves them complete, so the refusal
    // below comes from the form and not from missing data.
    any.ReadString();   // every form reads where the record allows it
    QCOMPARE(any.BytesLeft(), 0);
    CArchive strict(bytes);
    strict.SetUnicodeStringsOnly(true);
    if (accepted) {
        strict.ReadString();
        QCOMPARE(strict.BytesLeft(), 0);
    } else {
        QVERIFY_THROWS_EXCEPTION(CArchiveException, strict.ReadString());
    }
}

// Write adds no length or marker: eight bytes in, eight bytes out. The reader has to know the
// size, and asking for one more byte throws.
void TestArchive::rawBlocks()
{
    CArchive ar;
    const char block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ar.Write(block, 8);
    QCOMPARE(ar.Data(), QByteArray(block, 8));
    CArchive in(ar.Data());
    char back[8] = {};
    in.Read(back, 8);
    QCOMPARE(QByteArray(back, 8), QByteArray(block, 8));
    QVERIFY_THROWS_EXCEPTION(CArchiveException, in.Read(back, 1));
}

void TestArchive::readingPastTheEndThrows()
{
    CArchive in(QByteArray::fromHex("010203"));
    try {
        in.ReadInt();
        QFAIL("no exception");
    } catch (const CArchiveException& e) {
        QCOMPARE(e.m_cause, CArchiveException::endOfFile);
    }
    // nothing was consumed by the failed read
    QCOMPARE(in.Position(), 0);
    // Braces are needed here: with parentheses this line would declare a function.
    CArchive empty{QByteArray()};
    QVERIFY_THROWS_EXCEPTION(CArchiveException, empty.ReadBool());
    QVERIFY_THROWS_EXCEPTION(CArchiveException, empty.ReadDouble());
}

void TestArchive::lengthLargerThanLeftThrows()
{
    // claims 0x7FFFFFF0 UTF-16 characters with 2 bytes behind it
    CArchive huge(QByteArray::fromHex("fffeffffffff" "f0ffff7f" "4100"));
    QVERIFY_THROWS_EXCEPTION(CArchiveException, huge.ReadString());
    // Five characters need 10 bytes and 4 are present.
    CArchive shortWide(QByteArray::fromHex("fffeff05" "41004200"));
    QVERIFY_THROWS_EXCEPTION(CArchiveException, shortWide.ReadString());
    CArchive marker(QByteArray::fromHex("fffe"));
    QVERIFY_THROWS_EXCEPTION(CArchiveException, marker.ReadString());
}

// An archive built from bytes refuses writing and a default-constructed one refuses reading. The
// first case is caught by hand to check the cause as well as the type.
void TestArchive::wrongDirectionThrows()
{
    CArchive in(QByteArray::fromHex("00000000"));
    try {
        in << qint32(1);
        QFAIL("no exception");
    } catch (const CArchiveException& e) {
        QCOMPARE(e.m_cause, CArchiveException::readOnly);
    }
    QVERIFY_THROWS_EXCEPTION(CArchiveException, in << QString("x"));
    QVERIFY_THROWS_EXCEPTION(CArchiveException, in.Write("ab", 2));
    CArchive out;
    QVERIFY_THROWS_EXCEPTION(CArchiveException, out.ReadInt());
}

// ReadCount takes the largest count allowed and the smallest size of an item, and rejects a count
// that breaks either limit. 11 fails against the cap of 10 though 100 bytes follow; 2 x 4 = 8 uses
// up what is left exactly and passes.
void TestArchive::countChecks()
{
    CArchive in(QByteArray::fromHex("05000000" "0000000000000000"));
    QVERIFY_THROWS_EXCEPTION(CArchiveException, in.ReadCount(1000, 4, "item"));   // 5 x 4 > 8 left
    CArchive neg(QByteArray::fromHex("ffffffff"));
    QVERIFY_THROWS_EXCEPTION(CArchiveException, neg.ReadCount(1000, 1, "item"));
    CArchive capped(QByteArray::fromHex("0b000000") + QByteArray(100, 0));
    QVERIFY_THROWS_EXCEPTION(CArchiveException, capped.ReadCount(10, 1, "item"));
    CArchive ok(QByteArray::fromHex("02000000") + QByteArray(8, 0));
    QCOMPARE(ok.ReadCount(10, 4, "item"), 2);
}

void TestArchive::randomAndTruncatedInputNeverCrash()
{
    CArchive ar;
    ar << qint32(7) << QString(300, QLatin1Char('q')) << 3.0 << QString("abc") << true;
    const QByteArray good = ar.Data();
    // Passes as long as nothing but CArchiveException escapes; the values read do not matter. The
    // loop ends because each round either takes at least the four bytes of ReadInt or throws.
    auto readAll = [](const QByteArray& bytes) {
        CArchive in(bytes);
        try {
            while (in.BytesLeft() > 0) {
                in.ReadInt();
                in.ReadString();
                in.ReadDouble();
            }
        } catch (const CArchiveException&) {
        }
    };
    for (int cut = 0; cut < good.size(); ++cut)
        readAll(good.left(cut));
    // The fixed seed gives the same 2000 inputs on each run, so a failure can be repeated.
    QRandomGenerator rng(1234);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes(int(rng.bounded(64)), Qt::Uninitialized);
        for (char& c : bytes)
            c = char(rng.bounded(256));
        if (round % 3 == 0 && bytes.size() > 0)
            bytes[0] = char(0xFF);
        readAll(bytes);
    }
}

QTEST_GUILESS_MAIN(TestArchive)
#include "tst_archive.moc"
