// Command records: defaults, copying, counting and the archive record.

#include "model/UDPTargetCommand.h"
#include "platform/Archive.h"

#include <QtTest>

namespace {

// Store and Load both go through the same Serialize, and the archive decides the direction: a
// default-constructed CArchive collects bytes, one built from a QByteArray supplies them. The
// command is therefore taken by non-const reference even when it is stored.
QByteArray Store(CUDPTargetCommand& command)
{
    CArchive ar;
    command.Serialize(ar);
    return ar.Data();
}

// The small command whose bytes are pinned below: element 0 in use.
void FillSmall(CUDPTargetCommand& c)
{
    c.id = 7;
    c.m_strName = QStringLiteral("N");
    c.m_nCommandType = COMMAND_VALUES;
    c.m_nEndChar = 13;
    c.m_nSequenceItem = SEQUENCE_COMMAND_TEXT;
    c.m_nPadAfterPrefix = 3;
    c.m_nPadAfterExternalId = 4;
    // Set by hand instead of through CountValues, so it has to agree with the one slot marked in
    // use below.
    c.m_nValueCount = 1;
    c.m_bUseExternalId = true;
    c.m_bQuotePrefix = true;
    c.m_bExternalIdIsInteger = true;
    CUDPTargetCommandElement& e = c.m_elements[0];
    e.m_nSourceWindowId = 5;
    e.m_strName = QStringLiteral("v");
    e.m_bUsed = true;
    e.m_dValue = 1.5;
    e.m_fValue = 2.0f;
}

// An unused element takes 30 bytes: two 4-byte integers, two empty strings of 4 bytes, two flags,
// a double and a float. The index is 0 in slots 1 to 7 as well, because FillSmall never sets
// m_nIndex.
const QByteArray kEmptyElement = QByteArray::fromHex("00000000" "00000000" "fffeff00" "fffeff00" "00" "00"
                                                     "0000000000000000" "00000000");

// Four flag bytes are 01 although FillSmall turns on three flags, since m_bCommaSeparated is on by
// default. The record has 75 bytes of command data, 32 for element 0, whose name adds 2, and 7 x
// 30 for the other slots, 317 in total.
QByteArray SmallCommandBytes()
{
    QByteArray b = QByteArray::fromHex(
        "07000000"                                      // id
        "fffeff014e00"                                  // name "N"
        "fffeff00fffeff00fffeff00fffeff00fffeff00"      // description, text, external id, prefix, sequence chars
        "00000000" "01000000" "0d000000" "02000000"     // reserved, type, end character, sequence item
        "03000000" "04000000" "01000000" "00000000"     // paddings, value count, reserved
        "010001000100000100"                            // nine flags
        "01000000"                                      // value count again
        "00000000" "05000000" "fffeff017600" "fffeff00" "01" "00" "000000000000f83f" "00000040");
    for (int i = 1; i < 8; ++i)
        b += kEmptyElement;
    return b;
}

// Both offsets hold for SmallCommandBytes alone: 4 (id) + 6 (name) + 5 x 4 (empty strings) + 6 x 4
// (integers) = 54, then 54 + 4 + 4 (reserved) + 9 (flags) = 71. A longer name or a filled string
// in that record moves them.
constexpr int kFirstCountOffset = 54;
constexpr int kSecondCountOffset = 71;

// Overwrites four bytes, lowest first, so 5 becomes 05 00 00 00. The cast to quint32 gives
// negative values a well-defined shift: -1 becomes ff ff ff ff. The array must already reach
// offset + 3.
void PutInt(QByteArray& bytes, int offset, qint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char(quint32(value) >> (8 * i));
}

// Checking for leftover bytes catches a Serialize that reads less than the record holds. A failing
// QCOMPARE returns from this helper, not from the test that called it.
void Load(CUDPTargetCommand& command, const QByteArray& bytes)
{
    CArchive ar(bytes);
    command.Serialize(ar);
    QCOMPARE(ar.BytesLeft(), qint64(0));
}

} // namespace

// QtTest runs each private slot as a test of its own. The tests build their commands locally, so
// none depends on what another left behind.
class TestUDPTargetCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults();
    void elementBytes();
    void smallCommandBytes();
    void fullRoundTrip();
    void secondValueCountWins();
    void damagedRecords();
    void copyFromKeepsValuesAndOutput();
    void countValuesAfterRemovingMiddleValue();
    void placeValueBytes();
};

void TestUDPTargetCommand::defaults()
{
    CUDPTargetCommand c;
    QCOMPARE(c.id, 0);
    QVERIFY(c.m_bCommaSeparated);
    QVERIFY(c.m_bSequenceStandsAlone);
    QVERIFY(!c.m_bUsePrefix && !c.m_bUseExternalId && !c.m_bUseSequence && !c.m_bActive);
    QCOMPARE(c.m_nCommandType, qint32(COMMAND_TEXT));
    QCOMPARE(c.m_nPendingMask, quint8(0));
    // The explicit length keeps the zero bytes from ending the array early, and comparing with 512
    // zeros also pins the size of the buffer.
    QCOMPARE(QByteArray(c.m_outputBuffer, sizeof c.m_outputBuffer), QByteArray(512, '\0'));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(c.m_valueBytes), 32), QByteArray(32, '\0'));
    for (const auto& e : c.m_elements) {
        QVERIFY(!e.m_bUsed);
        QCOMPARE(e.m_fValue, 0.0f);
        QVERIFY(e.m_strName.isEmpty());
    }
}

// Pins the element layout in both directions: index, window id, name, extra text, two flags,
// double, float. The values make the byte order visible: 258 is 0x0102 and is stored as 02 01 00
// 00, and -2.0 ends in c0 because its sign byte comes last.
void TestUDPTargetCommand::elementBytes()
{
    CUDPTargetCommandElement e;
    e.m_nIndex = 3;
    e.m_nSourceWindowId = 258;
    e.m_strName = QStringLiteral("val3");
    e.m_strExtra = QStringLiteral("x");
    e.m_bUsed = true;
    e.m_bExtra = true;
    e.m_dValue = -2.0;
    e.m_fValue = 0.5f;
    e.m_nBytePos = 99;
    CArchive out;
    e.Serialize(out);
    const QByteArray expected = QByteArray::fromHex("03000000" "02010000" "fffeff04760061006c003300" "fffeff017800"
                                                    "01" "01" "00000000000000c0" "0000003f");
    QCOMPARE(out.Data().toHex(), expected.toHex());

    CUDPTargetCommandElement back;
    CArchive in(expected);
    back.Serialize(in);
    QCOMPARE(back.m_nIndex, 3);
    QCOMPARE(back.m_nSourceWindowId, 258);
    QCOMPARE(back.m_strName, QStringLiteral("val3"));
    QCOMPARE(back.m_strExtra, QStringLiteral("x"));
    QVERIFY(back.m_bUsed && back.m_bExtra);
    QCOMPARE(back.m_dValue, -2.0);
    QCOMPARE(back.m_fValue, 0.5f);
    QCOMPARE(back.m_nBytePos, 0);   // not in the record
}

void TestUDPTargetCommand::smallCommandBytes()
{
    CUDPTargetCommand c;
    FillSmall(c);
    // These three fields differ from their defaults, yet the stored bytes must still equal the
    // pinned record, which shows that they stay out of it.
    c.m_strComposed = QStringLiteral("not stored");
    c.m_bSelected = true;
    c.m_nListIndex = 4;
    QCOMPARE(Store(c).toHex(), SmallCommandBytes().toHex());

    CUDPTargetCommand back;
    // Neither field is in the record, so both start with values that loading has to replace: the
    // flag goes back to true and the mask is worked out anew.
    back.m_bSequenceStandsAlone = false;
    back.m_nPendingMask = 0x5A;
    Load(back, SmallCommandBytes());
    QCOMPARE(back.id, 7);
    QCOMPARE(back.m_strName, QStringLiteral("N"));
    QCOMPARE(back.m_nCommandType, qint32(COMMAND_VALUES));
    QCOMPARE(back.m_nEndChar, 13);
    QCOMPARE(back.m_nSequenceItem, 2);
    QCOMPARE(back.m_nPadAfterPrefix, 3);
    QCOMPARE(back.m_nPadAfterExternalId, 4);
    QCOMPARE(back.m_nValueCount, 1);
    QVERIFY(back.m_bUseExternalId && back.m_bCommaSeparated && back.m_bQuotePrefix && back.m_bExternalIdIsInteger);
    QVERIFY(!back.m_bUsePrefix && !back.m_bQuoteExternalId && !back.m_bUseSequence && !back.m_bExternalIdAsChar);
    QVERIFY(back.m_bSequenceStandsAlone);
    // After loading, the mask has a bit set for each slot that is not in use. With slot 0 alone in
    // use, bit 0 is clear and the rest are set: 0xFE.
    QCOMPARE(back.m_nPendingMask, quint8(0xFE));
    QCOMPARE(back.m_elements[0].m_fValue, 2.0f);
    QCOMPARE(back.m_elements[0].m_nSourceWindowId, 5);

    // Flags load any non-zero byte as set.
    QByteArray odd = SmallCommandBytes();
    // The flags start at offset 62, right after the reserved integer, and the second one is the
    // prefix flag.
    odd[62 + 1] = char(0x7F);   // prefix in use
    Load(back, odd);
    QVERIFY(back.m_bUsePrefix);
}

void TestUDPTargetCommand::fullRoundTrip()
{
    CUDPTargetCommand c;
    c.id = 31999;
    c.m_strName = QString(300, QChar(u'\x263A'));   // longer than the one-byte length form
    c.m_strDescription = QStringLiteral("Description \"quoted\", with commas");
    c.m_strText = QStringLiteral("MOVE");
    c.m_strExternalId = QStringLiteral("-17");
    c.m_strPrefix = QStringLiteral("$PFX");
    c.m_strSequenceChars = QStringLiteral("=#");
    c.m_nReserved1 = -1;
    c.m_nReserved2 = 0x12345678;
    c.m_nCommandType = COMMAND_CUSTOM;
    c.m_nEndChar = 10;
    c.m_nSequenceItem = SEQUENCE_COMMAND_ID;
    c.m_nPadAfterPrefix = 10;
    c.m_nPadAfterExternalId = 9;
    c.m_bUseExternalId = c.m_bUsePrefix = c.m_bQuoteExternalId = c.m_bQuotePrefix = true;
    c.m_bUseSequence = c.m_bSequenceHasChars = c.m_bExternalIdIsInteger = c.m_bExternalIdAsChar = true;
    c.m_bCommaSeparated = false;
    c.m_bSequenceStandsAlone = false;
    for (int i = 0; i < 8; ++i) {
        CUDPTargetCommandElement& e = c.m_elements[i];
        e.m_nIndex = i;
        e.m_nSourceWindowId = 100 + i;
        e.m_strName = QStringLiteral("val%1").arg(i);
        e.m_strExtra = QStringLiteral("extra%1").arg(i);
        e.m_bUsed = i < 2;
        e.m_bExtra = i % 2;
        // Most of these fractions, such as 1/3, have no exact binary form, so a detour through
        // text or float would change the stored bytes.
        e.m_dValue = 1.0 / (i + 3);
        e.m_fValue = float(-1.25 * i);
    }
    // CountValues has to run before Store, because Serialize writes m_nValueCount and the loop
    // above sets only the flags.
    c.CountValues();
    QCOMPARE(c.m_nValueCount, 2);

    const QByteArray bytes = Store(c);
    CUDPTargetCommand back;
    Load(back, bytes);
    // Comparing bytes is stricter than the field checks below, since QCOMPARE allows doubles a
    // small tolerance. The field checks are still needed: a field that is never written would pass
    // here unnoticed.
    QCOMPARE(Store(back), bytes);
    QCOMPARE(back.m_strName, c.m_strName);
    QCOMPARE(back.m_strDescription, c.m_strDescription);
    QCOMPARE(back.m_strSequenceChars, c.m_strSequenceChars);
    QCOMPARE(back.m_nReserved2, 0x12345678);
    QVERIFY(!back.m_bCommaSeparated);
    QVERIFY(back.m_bExternalIdAsChar);
    QVERIFY(back.m_bSequenceStandsAlone);   // not in the record
    // Slots 0 and 1 are in use, so bits 0 and 1 are clear: 0xFC.
    QCOMPARE(back.m_nPendingMask, quint8(0xFC));
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(back.m_elements[i].m_strExtra, c.m_elements[i].m_strExtra);
        QCOMPARE(back.m_elements[i].m_dValue, c.m_elements[i].m_dValue);
        QCOMPARE(back.m_elements[i].m_fValue, c.m_elements[i].m_fValue);
        QCOMPARE(back.m_elements[i].m_bUsed, i < 2);
    }
}

// The record carries the value count twice. With 5 in the first place and 2 in the second, the
// loaded command must report 2. The second part shows that a first count of 1000 is ignored and
// that 8, the number of slots, is still accepted.
void TestUDPTargetCommand::secondValueCountWins()
{
    QByteArray bytes = SmallCommandBytes();
    PutInt(bytes, kFirstCountOffset, 5);
    PutInt(bytes, kSecondCountOffset, 2);
    CUDPTargetCommand c;
    Load(c, bytes);
    QCOMPARE(c.m_nValueCount, 2);

    PutInt(bytes, kFirstCountOffset, 1000);   // only the copy that counts is checked
    PutInt(bytes, kSecondCountOffset, 8);
    Load(c, bytes);
    QCOMPARE(c.m_nValueCount, 8);
}

void TestUDPTargetCommand::damagedRecords()
{
    const QByteArray bytes = SmallCommandBytes();
    // Cuts the record at every length short of the full one, so the end falls inside each kind of
    // field once. A fresh command and archive per cut keep the cases apart.
    for (int cut = 0; cut < bytes.size(); ++cut) {
        CUDPTargetCommand c;
        CArchive ar(bytes.left(cut));
        QVERIFY_THROWS_EXCEPTION(CArchiveException, c.Serialize(ar));
    }
    // The values lie on both sides of the valid range 0 to 8: one below it, one just above it and
    // the largest 32-bit integer.
    for (qint32 bad : {-1, 9, 0x7FFFFFFF}) {
        QByteArray damaged = bytes;
        PutInt(damaged, kSecondCountOffset, bad);
        CUDPTargetCommand c;
        CArchive ar(damaged);
        QVERIFY_THROWS_EXCEPTION(CArchiveException, c.Serialize(ar));
    }
}

// Pins which fields CopyFrom takes. It differs from the record: m_bSequenceStandsAlone, the
// pending mask, the composed length and the byte positions are copied although they are not
// stored, while the element values are stored but not copied.
void TestUDPTargetCommand::copyFromKeepsValuesAndOutput()
{
    CUDPTargetCommand source;
    FillSmall(source);
    source.m_bSequenceStandsAlone = false;
    source.m_strSequenceChars = QStringLiteral("#");
    source.m_nPendingMask = 0x0F;
    source.m_nComposedLength = 42;
    source.m_elements[0].m_nBytePos = 12;
    source.m_elements[0].m_strExtra = QStringLiteral("e");
    source.m_strComposed = QStringLiteral("source text");
    source.m_bActive = true;
    source.m_bSelected = true;
    source.m_nListIndex = 3;

    CUDPTargetCommand copy;
    // The target gets its own values first, different from the source's 2.0 and 1.5, so that an
    // unwanted overwrite would show.
    copy.m_elements[0].m_fValue = 9.0f;
    copy.m_elements[0].m_dValue = 9.5;
    copy.m_strComposed = QStringLiteral("kept");
    copy.m_outputBuffer[0] = 'K';
    copy.CopyFrom(source);

    QCOMPARE(copy.id, 7);
    QCOMPARE(copy.m_nPadAfterExternalId, 4);
    QVERIFY(!copy.m_bSequenceStandsAlone);
    QCOMPARE(copy.m_strSequenceChars, QStringLiteral("#"));
    QCOMPARE(copy.m_nPendingMask, quint8(0x0F));
    QCOMPARE(copy.m_nComposedLength, 42);
    QVERIFY(copy.m_elements[0].m_bUsed);
    QCOMPARE(copy.m_elements[0].m_nSourceWindowId, 5);
    QCOMPARE(copy.m_elements[0].m_nBytePos, 12);
    QCOMPARE(copy.m_elements[0].m_strExtra, QStringLiteral("e"));
    // not taken over
    QCOMPARE(copy.m_elements[0].m_fValue, 9.0f);
    QCOMPARE(copy.m_elements[0].m_dValue, 9.5);
    QCOMPARE(copy.m_strComposed, QStringLiteral("kept"));
    QCOMPARE(copy.m_outputBuffer[0], 'K');
    QVERIFY(!copy.m_bActive);
    QVERIFY(!copy.m_bSelected);
    QCOMPARE(copy.m_nListIndex, 0);

    // The element copy used by the value dialog takes the values but not the byte position.
    CUDPTargetCommandElement e;
    e.m_nBytePos = 3;
    // CopyFrom of an element behaves the opposite way to CopyFrom of a command: the values come
    // across, while the position stays 3 instead of becoming the source's 12.
    e.CopyFrom(source.m_elements[0]);
    QCOMPARE(e.m_fValue, 2.0f);
    QCOMPARE(e.m_dValue, 1.5);
    QCOMPARE(e.m_strName, QStringLiteral("v"));
    QCOMPARE(e.m_nBytePos, 3);
}

// CountValues returns the number of slots in use and also leaves it in m_nValueCount. A gap does
// not end the count.
void TestUDPTargetCommand::countValuesAfterRemovingMiddleValue()
{
    CUDPTargetCommand c;
    for (int i = 0; i < 3; ++i)
        c.m_elements[i].m_bUsed = true;
    QCOMPARE(c.CountValues(), 3);
    c.m_elements[1].m_bUsed = false;
    QCOMPARE(c.CountValues(), 2);   // slots 0 and 2 used, count 2: the next value goes to slot 2
    QCOMPARE(c.m_nValueCount, 2);
}

void TestUDPTargetCommand::placeValueBytes()
{
    CUDPTargetCommand c;
    c.m_elements[0].m_fValue = 1.0f;
    c.m_elements[1].m_fValue = -2.5f;
    c.m_elements[7].m_fValue = 0.1f;   // in use or not, every slot is staged
    // The argument is the position of the first value, so slot i gets 4 + 4 * i, from 4 for slot 0
    // to 32 for slot 7. The result points into the command's own m_valueBytes rather than to a
    // copy.
    const quint8* staged = c.PlaceValueBytes(4);
    QCOMPARE(staged, c.m_valueBytes);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(staged), 32).toHex(),
             QByteArray("0000803f" "000020c0" "00000000" "00000000" "00000000" "00000000" "00000000" "cdcccc3d"));
    for (int i = 0; i < 8; ++i)
        QCOMPARE(c.m_elements[i].m_nBytePos, 4 + 4 * i);

    // Clearing also wipes the staged bytes, so the pointer returned above shows zeros from here
    // on.
    c.ClearOutput();
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(c.m_valueBytes), 32), QByteArray(32, '\0'));
}

// Supplies main() with a QCoreApplication and no GUI. The moc include has to follow because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestUDPTargetCommand)
#include "tst_udptargetcommand.moc"
