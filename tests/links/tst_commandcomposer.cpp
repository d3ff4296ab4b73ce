// Composition of command messages: texts, bytes, lengths and the sequence counter.

#include "links/CommandComposer.h"
#include "model/UDPTargetCommand.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QtTest>
#include <cstring>

namespace {

using Setup = void (*)(CUDPTargetCommand&);

// Makes a text command. The end character is a character code, so the default 13 puts a carriage
// return behind the text.
void Text(CUDPTargetCommand& c, const char* text = "GO", int endChar = 13)
{
    c.m_nCommandType = COMMAND_TEXT;
    c.m_strText = QString::fromLatin1(text);
    c.m_nEndChar = endChar;
}

// The padding is a number of '0' characters set behind the prefix: "AB" with pad 2 is composed as
// "AB00".
void Prefix(CUDPTargetCommand& c, const QString& prefix, bool quoted = false, int pad = 0)
{
    c.m_bUsePrefix = true;
    c.m_strPrefix = prefix;
    c.m_bQuotePrefix = quoted;
    c.m_nPadAfterPrefix = pad;
}

// With asChar the id text is read as a number and written as the one character with that code, so
// "65" goes out as "A". Text without a number gives character 0.
void Id(CUDPTargetCommand& c, const char* id, bool quoted = false, bool asChar = false, int pad = 0)
{
    c.m_bUseExternalId = true;
    c.m_strExternalId = QString::fromLatin1(id);
    c.m_bQuoteExternalId = quoted;
    c.m_bExternalIdAsChar = asChar;
    c.m_nPadAfterExternalId = pad;
}

// Standing alone, the number is a field of its own and item is not used. Otherwise item names the
// part the number is joined to, and hasChars decides whether the characters go in front of it.
void Sequence(CUDPTargetCommand& c, bool alone, int item = 0, const char* chars = "", bool hasChars = false)
{
    c.m_bUseSequence = true;
    c.m_bSequenceStandsAlone = alone;
    c.m_nSequenceItem = item;
    c.m_strSequenceChars = QString::fromLatin1(chars);
    c.m_bSequenceHasChars = hasChars;
}

// Fills the value slots from index 0 upwards and sets the command type, so a later call of Text
// turns the command back into a text command. Pass at most eight values, because the index is not
// checked against the slots.
void Values(CUDPTargetCommand& c, std::initializer_list<float> values, bool commas = true, int endChar = 13)
{
    c.m_nCommandType = COMMAND_VALUES;
    c.m_bCommaSeparated = commas;
    c.m_nEndChar = endChar;
    int i = 0;
    for (float v : values) {
        c.m_elements[i].m_bUsed = true;
        c.m_elements[i++].m_fValue = v;
    }
    c.m_nValueCount = i;
}

// The expected value block of a byte-positioned message: eight little-endian floats of four bytes,
// with zeros in the slots that are not given. 1.0f becomes 00 00 80 3F.
QByteArray Floats(std::initializer_list<float> values)
{
    QByteArray out(32, '\0');
    int i = 0;
    for (float v : values)
        qToLittleEndian<float>(v, out.data() + 4 * i++);
    return out;
}

// The explicit size keeps zero bytes in the copy; without it the array would end at the first
// zero.
QByteArray Buffer(const CUDPTargetCommand& c, int size) { return QByteArray(c.m_outputBuffer, size); }

// Checks the rest of the buffer behind the message, so that bytes of an earlier, longer message
// cannot remain there.
bool ZeroFrom(const CUDPTargetCommand& c, int from)
{
    for (int i = qMax(0, from); i < CUDPTargetCommand::kOutputBufferSize; ++i)
        if (c.m_outputBuffer[i] != 0)
            return false;
    return true;
}

} // namespace

// Lets the function pointer be stored in a test table column and fetched again.
Q_DECLARE_METATYPE(Setup)

class TestCommandComposer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compose_data();
    void compose();
    void bytePositionedValues();
    void valuesTextReplacesCommandText();
    void sequenceAdvancesOnEveryComposition();
    void longestInputsAreCutAtTheBufferEnd();
};

// Text, bytes and length are separate columns because they can differ: a zero character belongs to
// the text and the length, but it ends the bytes. The counter is the value before the call, so the
// number composed is one higher.
void TestCommandComposer::compose_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("counter");        // before the call
    QTest::addColumn<QString>("text");       // composed text
    QTest::addColumn<QByteArray>("bytes");   // output buffer up to the result
    QTest::addColumn<int>("length");         // composed length

    // The setups are lambdas without captures, since only those convert to the plain function
    // pointer in the table.
    auto row = [](const char* name, Setup setup, int counter, const QString& text, const QByteArray& bytes,
                  int length) { QTest::newRow(name) << setup << counter << text << bytes << length; };
    // Latin-1 turns each byte into one character, so codes from 128 up stay single characters in
    // the expected text.
    auto L = [](const char* s) { return QString::fromLatin1(s); };

    // Counter 4 gives number 5. The length is 3 for "AB,", 3 for "12,", 2 for "5," and 3 for the
    // text with its end character, 11 together.
    row("worked example", [](CUDPTargetCommand& c) {
        Prefix(c, "AB");
        Id(c, "12");
        Sequence(c, true);
        Text(c);
    }, 4, L("AB,12,5,GO\r"), "AB,12,5,GO\r", 11);
    row("nothing enabled, custom", [](CUDPTargetCommand& c) { c.m_nCommandType = COMMAND_CUSTOM; }, 0, "", "", 0);
    // The prefix keeps its comma although no body follows, and no end character is written.
    row("unknown type has no body", [](CUDPTargetCommand& c) {
        Prefix(c, "P");
        c.m_nCommandType = 7;
    }, 0, L("P,"), "P,", 2);
    row("text only", [](CUDPTargetCommand& c) { Text(c); }, 0, L("GO\r"), "GO\r", 3);
    row("end character 10", [](CUDPTargetCommand& c) { Text(c, "GO", 10); }, 0, L("GO\n"), "GO\n", 3);
    // The zero end character counts in the text and in the length of 3, while the byte result
    // stops at 2.
    row("end character 0", [](CUDPTargetCommand& c) { Text(c, "GO", 0); }, 0, QString("GO") + QChar(0), "GO", 3);

    // prefix
    row("prefix quoted", [](CUDPTargetCommand& c) {
        Prefix(c, "AB", true);
        Text(c);
    }, 0, L("\"AB\",GO\r"), "\"AB\",GO\r", 8);
    row("prefix padded, comma separated", [](CUDPTargetCommand& c) {
        Prefix(c, "AB", false, 2);
        Text(c);
    }, 0, L("AB00,GO\r"), "AB00,GO\r", 8);
    // The padding stands behind the closing quote, and without comma separation nothing comes
    // between it and the text: 4 + 3 + 2 + 1 = 10 bytes.
    row("prefix quoted and padded, byte positioned", [](CUDPTargetCommand& c) {
        Prefix(c, "AB", true, 3);
        c.m_bCommaSeparated = false;
        Text(c);
    }, 0, L("\"AB\"000GO\r"), "\"AB\"000GO\r", 10);
    // An empty prefix takes its quotes, its padding and its comma with it.
    row("empty prefix is left out", [](CUDPTargetCommand& c) {
        Prefix(c, "", true, 2);
        Text(c);
    }, 0, L("GO\r"), "GO\r", 3);

    // external id
    row("id quoted", [](CUDPTargetCommand& c) {
        Id(c, "12", true);
        Text(c);
    }, 0, L("\"12\",GO\r"), "\"12\",GO\r", 8);
    // The prefix still gets its one '0' here, but the id's three are dropped: id padding counts
    // only when the message is byte positioned.
    row("id padding ignored with commas", [](CUDPTargetCommand& c) {
        Prefix(c, "P", false, 1);
        Id(c, "12", false, false, 3);
        Text(c);
    }, 0, L("P0,12,GO\r"), "P0,12,GO\r", 9);
    row("id padded, byte positioned", [](CUDPTargetCommand& c) {
        Id(c, "12", false, false, 3);
        c.m_bCommaSeparated = false;
        Text(c);
    }, 0, L("12000GO\r"), "12000GO\r", 8);
    row("id as char 65", [](CUDPTargetCommand& c) {
        Id(c, "65", false, true);
        Text(c);
    }, 0, L("A,GO\r"), "A,GO\r", 5);
    // The leading space, the plus sign and the trailing letter do not disturb the number, which is
    // read as 65.
    row("id as char 65, quoted", [](CUDPTargetCommand& c) {
        Id(c, " +65x", true, true);
        Text(c);
    }, 0, L("\"A\",GO\r"), "\"A\",GO\r", 7);
    // Codes from 128 up must be one byte in the buffer, not the two that UTF-8 would need.
    row("id as char 128", [](CUDPTargetCommand& c) {
        Id(c, "128", false, true);
        Text(c);
    }, 0, QString(QChar(0x80)) + L(",GO\r"), "\x80,GO\r", 5);
    row("id as char 200", [](CUDPTargetCommand& c) {
        Id(c, "200", false, true);
        Text(c);
    }, 0, QString(QChar(0xC8)) + L(",GO\r"), "\xC8,GO\r", 5);
    row("id as char 255", [](CUDPTargetCommand& c) {
        Id(c, "255", false, true);
        Text(c);
    }, 0, QString(QChar(0xFF)) + L(",GO\r"), "\xFF,GO\r", 5);
    // 321 is 256 + 65, which leaves 65, the letter A.
    row("id as char takes the low 8 bits", [](CUDPTargetCommand& c) {
        Id(c, "321", false, true);
        Text(c);
    }, 0, L("A,GO\r"), "A,GO\r", 5);
    // "abc" reads as 0. The text and the length keep the full 7 characters, but the byte result
    // ends before the zero character, after "P,".
    row("id as char 0 ends the bytes", [](CUDPTargetCommand& c) {
        Prefix(c, "P");
        Id(c, "abc", false, true);
        Text(c);
    }, 0, L("P,") + QChar(0) + L(",GO\r"), "P,", 7);

    // sequence number
    row("sequence alone", [](CUDPTargetCommand& c) {
        Sequence(c, true);
        Text(c);
    }, 6, L("7,GO\r"), "7,GO\r", 5);
    // The flag for the characters has no effect on a number that stands alone; compare "sequence
    // at prefix", where the same flag drops them.
    row("sequence alone keeps its characters when switched off", [](CUDPTargetCommand& c) {
        Sequence(c, true, 0, "=", false);
        Text(c);
    }, 6, L("=7,GO\r"), "=7,GO\r", 6);
    row("sequence alone with characters", [](CUDPTargetCommand& c) {
        Sequence(c, true, 2, "=", true);
        Text(c);
    }, 6, L("=7,GO\r"), "=7,GO\r", 6);
    row("sequence alone, byte positioned", [](CUDPTargetCommand& c) {
        Sequence(c, true, 0, "=");
        c.m_bCommaSeparated = false;
        Text(c);
    }, 6, L("=7GO\r"), "=7GO\r", 5);
    row("sequence at prefix", [](CUDPTargetCommand& c) {
        Prefix(c, "AB");
        Sequence(c, false, SEQUENCE_PREFIX, "#", false);
        Text(c);
    }, 6, L("AB7,GO\r"), "AB7,GO\r", 7);
    // The order is quoted prefix, characters, number, padding, comma. The 0 in "#70" is therefore
    // the padding behind number 7, not part of the number.
    row("sequence at quoted prefix with characters", [](CUDPTargetCommand& c) {
        Prefix(c, "AB", true, 1);
        Sequence(c, false, SEQUENCE_PREFIX, "#", true);
        Text(c);
    }, 6, L("\"AB\"#70,GO\r"), "\"AB\"#70,GO\r", 11);
    // The number has nothing to be joined to and is left out of the message, yet the counter still
    // moves on.
    row("sequence at prefix without a prefix", [](CUDPTargetCommand& c) {
        Sequence(c, false, SEQUENCE_PREFIX);
        Text(c);
    }, 6, L("GO\r"), "GO\r", 3);
    row("sequence at id", [](CUDPTargetCommand& c) {
        Id(c, "12");
        Sequence(c, false, SEQUENCE_COMMAND_ID);
        Text(c);
    }, 6, L("127,GO\r"), "127,GO\r", 7);
    row("sequence at quoted id with characters", [](CUDPTargetCommand& c) {
        Id(c, "12", true);
        Sequence(c, false, SEQUENCE_COMMAND_ID, "-", true);
        Text(c);
    }, 6, L("\"12\"-7,GO\r"), "\"12\"-7,GO\r", 10);
    row("sequence at id as char", [](CUDPTargetCommand& c) {
        Id(c, "66", true, true);
        Sequence(c, false, SEQUENCE_COMMAND_ID);
        Text(c);
    }, 6, L("\"B\"7,GO\r"), "\"B\"7,GO\r", 8);
    // The number goes between the text and its end character.
    row("sequence at text", [](CUDPTargetCommand& c) {
        Sequence(c, false, SEQUENCE_COMMAND_TEXT, "#", false);
        Text(c);
    }, 6, L("GO7\r"), "GO7\r", 4);
    row("sequence at text with characters", [](CUDPTargetCommand& c) {
        Sequence(c, false, SEQUENCE_COMMAND_TEXT, "#", true);
        Text(c);
    }, 6, L("GO#7\r"), "GO#7\r", 5);
    row("sequence at text is not written for values", [](CUDPTargetCommand& c) {
        Sequence(c, false, SEQUENCE_COMMAND_TEXT, "#", true);
        Values(c, {1.0f});
    }, 6, L("1.0000\r"), "1.0000\r", 7);
    // One past the largest 32-bit number wraps to the smallest. Its 11 characters, a comma and
    // "GO" with the end character make 15.
    row("negative sequence after the counter wraps", [](CUDPTargetCommand& c) {
        Sequence(c, true);
        Text(c);
    }, 0x7FFFFFFF, L("-2147483648,GO\r"), "-2147483648,GO\r", 15);

    // values
    row("values", [](CUDPTargetCommand& c) { Values(c, {1.5f, -2.0f, 0.12345f}); }, 0, L("1.5000,-2.0000,0.1235\r"),
        "1.5000,-2.0000,0.1235\r", 22);
    // The end character is written even when there is no value in front of it.
    row("no values", [](CUDPTargetCommand& c) { Values(c, {}); }, 0, L("\r"), "\r", 1);
    row("values with prefix, id and sequence", [](CUDPTargetCommand& c) {
        Prefix(c, "$V");
        Id(c, "3");
        Sequence(c, true);
        Values(c, {1.0f, 2.0f}, true, 10);
    }, 0, L("$V,3,1,1.0000,2.0000\n"), "$V,3,1,1.0000,2.0000\n", 21);
    // A count above the eight slots is cut down to them. Eight numbers of 6 characters, 7 commas
    // and the end character make 56.
    row("value count beyond the slots", [](CUDPTargetCommand& c) {
        Values(c, {1, 2, 3, 4, 5, 6, 7, 8});
        c.m_nValueCount = 12;
    }, 0, L("1.0000,2.0000,3.0000,4.0000,5.0000,6.0000,7.0000,8.0000\r"),
        "1.0000,2.0000,3.0000,4.0000,5.0000,6.0000,7.0000,8.0000\r", 56);

    // byte positioned values
    row("AB00 and values", [](CUDPTargetCommand& c) {
        // The message is 4 prefix bytes plus the full block of 32. The composed text stops at the
        // first zero byte: 0.1f is CD CC CC 3D, whose last byte reads as "=", and the zeros of
        // 0.0f follow.
        Prefix(c, "AB", false, 2);
        Values(c, {0.1f, 0.0f, 3.0f}, false);
    }, 0, L("AB00\xCD\xCC\xCC="), QByteArray("AB00") + Floats({0.1f, 0.0f, 3.0f}), 36);
    // Only the two padding characters are placed, so the values start at byte 2. The text ends
    // there too, as 1.0f begins with a zero byte.
    row("quoted prefix places no bytes", [](CUDPTargetCommand& c) {
        Prefix(c, "AB", true, 2);
        Values(c, {1.0f}, false);
    }, 0, L("00"), QByteArray("00") + Floats({1.0f}), 34);
    // The euro sign has no Latin-1 code and takes no byte, so the value block starts at 2, not 3.
    // The literal is split before "B" because B would otherwise be read as a further hex digit.
    row("prefix outside Latin-1 places fewer bytes", [](CUDPTargetCommand& c) {
        Prefix(c, QString::fromUtf8("A\xE2\x82\xAC" "B"));
        Values(c, {}, false);
    }, 0, L("AB"), QByteArray("AB") + Floats({}), 34);
    // The values start at 6: two prefix bytes, one '0', the id byte and two more '0', giving 6 +
    // 32 = 38.
    row("id as char and paddings", [](CUDPTargetCommand& c) {
        Prefix(c, "AB", false, 1);
        Id(c, "200", false, true, 2);
        Sequence(c, true, 0, "=");   // in the text only: places nothing
        Values(c, {2.0f}, false);
    }, 0, L("AB0\xC8" "00"), QByteArray("AB0\xC8" "00") + Floats({2.0f}), 38);
}

// Composes one row over a dirty buffer, then checks the counter, the text, the bytes, the cleared
// rest and the length.
void TestCommandComposer::compose()
{
    QFETCH(Setup, setup);
    QFETCH(int, counter);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(int, length);

    CUDPTargetCommand c;
    std::memset(c.m_outputBuffer, 0x55, sizeof c.m_outputBuffer);   // leftovers of an earlier message
    setup(c);
    qint32 sequence = counter;
    const int result = ComposeCommandText(c, sequence);

    // The expected value is added up unsigned, because the row with 0x7FFFFFFF would overflow a
    // signed int.
    QCOMPARE(sequence, qint32(quint32(counter) + 1));
    QCOMPARE(c.m_strComposed, text);
    QCOMPARE(result, int(bytes.size()));
    // Compared as hex so that a failure prints readable bytes, control characters included.
    QCOMPARE(Buffer(c, result).toHex(), bytes.toHex());
    QVERIFY(ZeroFrom(c, result));
    QCOMPARE(c.m_nComposedLength, length);
}

// Positions are given to all eight slots, also to the six without a value: 4, 8 and so on up to
// 32, right behind the 4 bytes of "AB00".
void TestCommandComposer::bytePositionedValues()
{
    CUDPTargetCommand c;
    Prefix(c, "AB", false, 2);
    Values(c, {1.0f, 2.0f}, false);
    c.m_strText = QStringLiteral("old values");
    qint32 sequence = 0;
    QCOMPARE(ComposeCommandText(c, sequence), 36);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(c.m_elements[i].m_nBytePos, 4 + 4 * i);
    QVERIFY(c.m_strText.isEmpty());
    QCOMPARE(c.m_strComposed, QStringLiteral("AB00"));   // 1.0f begins with a zero byte
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(c.m_valueBytes), 32), Floats({1.0f, 2.0f}));
}

// A value command overwrites the command's own text with its composed values, without the end
// character, so the text typed before is lost.
void TestCommandComposer::valuesTextReplacesCommandText()
{
    CUDPTargetCommand c;
    c.m_strText = QStringLiteral("typed text");
    Values(c, {0.5f, 100.25f});
    qint32 sequence = 0;
    ComposeCommandText(c, sequence);
    QCOMPARE(c.m_strText, QStringLiteral("0.5000,100.2500"));
    for (const auto& e : c.m_elements)
        QCOMPARE(e.m_nBytePos, 0);   // only byte positioning places values

    c.m_nCommandType = COMMAND_TEXT;   // a text command keeps its text
    ComposeCommandText(c, sequence);
    QCOMPARE(c.m_strText, QStringLiteral("0.5000,100.2500"));
}

// The counter belongs to the caller and is shared by both commands. The custom command uses up
// number 2 without showing it, so a goes from 1 to 3.
void TestCommandComposer::sequenceAdvancesOnEveryComposition()
{
    CUDPTargetCommand a;
    CUDPTargetCommand b;
    Sequence(a, true);
    Text(a, "A");
    b.m_nCommandType = COMMAND_CUSTOM;   // no sequence of its own, still takes a number
    qint32 sequence = 0;
    ComposeCommandText(a, sequence);
    QCOMPARE(a.m_strComposed, QStringLiteral("1,A\r"));
    ComposeCommandText(b, sequence);
    ComposeCommandText(a, sequence);
    QCOMPARE(a.m_strComposed, QStringLiteral("3,A\r"));
    QCOMPARE(sequence, 3);
}

void TestCommandComposer::longestInputsAreCutAtTheBufferEnd()
{
    // The cut messages are debug output. With the category off they would not be emitted, and an
    // expected message that does not come fails the test.
    QLoggingCategory::setFilterRules(QStringLiteral("vistrel.links.debug=true"));
    const int limit = kMaxCommandMessageBytes;
    qint32 sequence = 0;

    // The longest prefix the fields allow, quoted, padded, plus a long text.
    CUDPTargetCommand c;
    Prefix(c, QString(40, QLatin1Char('p')), true, CUDPTargetCommand::kMaxPadding);
    Id(c, "-2147483648", true);
    Sequence(c, true, 0, "==========");
    Text(c, "", 13);
    c.m_strText = QString(600, QLatin1Char('t'));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("prefix of 40 characters cut to 31"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Command text of \\d+ bytes cut to 511"));
    QCOMPARE(ComposeCommandText(c, sequence), limit);
    // The head is 70 characters long: 33 for the quoted prefix cut to 31, 10 zeros, a comma, 13
    // for the quoted id, a comma, 10 characters, the number 1 and a comma. That leaves 441 of the
    // 511 bytes for the text.
    const QString head = QLatin1Char('"') + QString(31, QLatin1Char('p')) + QStringLiteral("\"0000000000,\"-2147483648\",==========1,");
    QVERIFY(c.m_strComposed.startsWith(head + QLatin1Char('t')));
    // Only the buffer is cut; the composed text keeps all 600 characters and the end character.
    QCOMPARE(c.m_strComposed.size(), head.size() + 600 + 1);
    QCOMPARE(Buffer(c, limit), head.toLatin1() + QByteArray(limit - head.size(), 't'));
    QCOMPARE(c.m_outputBuffer[limit], '\0');
    QCOMPARE(c.m_nComposedLength, limit);   // a sender's end character stays inside the buffer

    // Exactly at the limit: nothing is cut.
    CUDPTargetCommand fits;
    Text(fits, "", 0);
    fits.m_strText = QString(limit, QLatin1Char('f'));
    QCOMPARE(ComposeCommandText(fits, sequence), limit);
    QCOMPARE(fits.m_strComposed.size(), limit + 1);   // the end character 0 is not a byte
    QCOMPARE(fits.m_nComposedLength, limit);
    QCOMPARE(fits.m_outputBuffer[limit], '\0');

    // Byte positioning with paddings far beyond what the builder allows.
    CUDPTargetCommand bytes;
    Prefix(bytes, QString(31, QLatin1Char('b')), false, 400);
    Id(bytes, "90", false, true, 100000);
    Values(bytes, {1.0f}, false);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Command message of \\d+ bytes cut to 511"));
    QCOMPARE(ComposeCommandText(bytes, sequence), limit);
    QCOMPARE(bytes.m_nComposedLength, limit);
    QCOMPARE(Buffer(bytes, 32), QByteArray(31, 'b') + '0');
    // Id "90" becomes the character 'Z' and stands behind 31 prefix bytes and 400 zeros, at index
    // 431.
    QCOMPARE(bytes.m_outputBuffer[31 + 400], 'Z');
    // Apart from 31 'b' and one 'Z' the message is padding: 400 zeros before the id and 79 after
    // it. The value block lies beyond the cut.
    QCOMPARE(Buffer(bytes, limit).count('0'), limit - 32);
    QCOMPARE(bytes.m_outputBuffer[limit], '\0');
    QCOMPARE(bytes.m_strComposed.size(), limit);

    // The filter rules hold for the whole process, so they are reset for the tests that follow.
    QLoggingCategory::setFilterRules(QString());
}

QTEST_GUILESS_MAIN(TestCommandComposer)
#include "tst_commandcomposer.moc"
