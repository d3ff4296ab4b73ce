// Command list import: rows to commands for both target kinds, the fixed settings
// and composition of imported commands, damaged rows, and the user's side (chooser,
// comma question, nothing changed on Cancel).

#include "FileTesting.h"
#include "ScriptedUi.h"
#include "links/COMTarget.h"
#include "links/CommandListImport.h"
#include "links/UDPTarget.h"
#include "model/UDPTargetCommand.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

namespace {

const QByteArray kCommandListImportHeader = "ID,PREFIX,COMMAND,DESCRIPTION,V1,V2,V3,V4,V5,V6,V7,V8\r\n";

// The file name is fixed, so a test that wants two lists side by side needs two directories.
QString CommandListImportWriteFile(const QTemporaryDir& dir, const QByteArray& bytes)
{
    return WriteTestFile(dir.path(), QStringLiteral("commands.csv"), bytes);
}

// The commands' external ids (a value command's text is its composed values).
QStringList Ids(const CDataTargetBase& t)
{
    // The ids come in list order, which lets a test check the order of the rows as well as which
    // ones were taken.
    QStringList ids;
    for (const CUDPTargetCommand* c : t.m_commands.Items<CUDPTargetCommand>())
        ids << c->m_strExternalId;
    return ids;
}

// Imports through the chooser with the answer to the comma question.
int Import(CDataTargetBase& target, ScriptedUi& ui, const QString& path, int answer)
{
    // Both answers must be queued before the call, because the chooser and the question run inside
    // it. The result is the number of commands the target holds afterwards, not the number added:
    // a second import of one row returns 2.
    ui.PushFileName(path);
    ui.PushAnswer(answer);
    return CommandListImport::ImportWithChooser(target);
}

} // namespace

class TestCommandListImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void names_data();
    void names();
    void textCommandSettingsAndComposition();
    void rowsByKind_data();
    void rowsByKind();
    void valueCommandSlots();
    void cancelLeavesTargetAsItWas();
    void replaceDeletesFirst();
    void unreadableFile();
};

// A name is three dots and the last ten characters of the text, so twelve characters lose their
// first two: "ABCDEFGHIJKL" gives "...CDEFGHIJKL".
void TestCommandListImport::names_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("short") << "START" << "...START";
    QTest::newRow("ten") << "ABCDEFGHIJ" << "...ABCDEFGHIJ";
    QTest::newRow("twelve") << "ABCDEFGHIJKL" << "...CDEFGHIJKL";
    QTest::newRow("empty") << "" << "...";
}

void TestCommandListImport::names()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QCOMPARE(CommandListImport::NameOf(text), name);
}

// Imports one row twice, first with commas and then without, and checks the settings a text row
// gets and the message composed from them.
void TestCommandListImport::textCommandSettingsAndComposition()
{
    QTemporaryDir dir;
    const QString path = CommandListImportWriteFile(dir, kCommandListImportHeader + "7,$P,START,Start the pump\r\n");
    CUDPTarget target;
    ScriptedUi ui;
    QCOMPARE(Import(target, ui, path, vx::IDYES), 1);
    QCOMPARE(ui.Messages().size(), 1);
    QCOMPARE(ui.Messages().first().text,
             QStringLiteral("Insert a comma as the delimiter between column values within a row?"));

    const CUDPTargetCommand& c = *target.m_commands.FirstAs<CUDPTargetCommand>();
    // The command's own id is given by the target and is separate from the "7" of the file.
    QVERIFY(c.id > 0);
    QCOMPARE(c.m_strExternalId, QStringLiteral("7"));
    QCOMPARE(c.m_strPrefix, QStringLiteral("$P"));
    QCOMPARE(c.m_strText, QStringLiteral("START"));
    QCOMPARE(c.m_strDescription, QStringLiteral("Start the pump"));
    QCOMPARE(c.m_strName, QStringLiteral("...START"));
    QCOMPARE(c.m_nCommandType, qint32(COMMAND_TEXT));
    QVERIFY(c.m_bCommaSeparated && c.m_bUsePrefix && c.m_bExternalIdIsInteger);
    // The id from the file is stored but switched off, which is why the message below reads
    // "$P,START" without the 7.
    QVERIFY(!c.m_bUseExternalId && !c.m_bQuotePrefix && !c.m_bExternalIdAsChar);
    QCOMPARE(c.m_nPadAfterPrefix, 0);
    // end character 0: the text, then one zero character
    QCOMPARE(c.m_nComposedLength, 9);
    // The array is built without a size and so ends at the first zero byte: 8 characters here,
    // against a composed length of 9 with the end character.
    QCOMPARE(QByteArray(c.m_outputBuffer), QByteArray("$P,START"));
    // The import has composed the command once, and composing advances the target's counter even
    // though no number is written.
    QCOMPARE(target.m_nSequence, 1);

    // No: byte-positioned, appended after the first
    QCOMPARE(Import(target, ui, path, vx::IDNO), 2);
    // The second import leaves the first command in place, so the new one is at index 1.
    QVERIFY(!target.m_commands.AtAs<CUDPTargetCommand>(1)->m_bCommaSeparated);
}

// One list serves both target kinds. A serial target takes no value commands, so the row with id 3
// is good for UDP and a bad row for serial.
void TestCommandListImport::rowsByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("badRows");
    QTest::addColumn<int>("firstBadLine");

    const QByteArray mixed = kCommandListImportHeader +
                             "1,P,GO,go\r\n"
                             "\r\n"
                             "2,P\r\n"                                   // too short
                             "3,P,,values,a,b,c,d,e,f,g,h\r\n"          // data values
                             "4,P,,short values,a\r\n"                   // data values, too short
                             "5,\"P,Q\",\"say \"\"x\"\"\",quoted\n";    // LF only, quotes
    // Rows 2 and 4 are too short, which makes two bad rows; the serial case adds row 3 and gets
    // three.
    QTest::newRow("udp") << int(TARGET_UDP) << mixed << QStringList{"1", "3", "5"} << 2 << 4;
    QTest::newRow("serial") << int(TARGET_COM) << mixed << QStringList{"1", "5"} << 3 << 4;
    QTest::newRow("header only") << int(TARGET_UDP) << kCommandListImportHeader << QStringList{} << 0 << 0;
    QTest::newRow("no header: line 1 is never a command")
        << int(TARGET_UDP) << QByteArray("1,P,GO,go\r\n2,P,STOP,stop\r\n") << QStringList{"2"} << 0 << 0;
}

// Runs the import for one target kind and compares the result, the ids, the fields of the quoted
// row and the messages shown.
void TestCommandListImport::rowsByKind()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, ids);
    QFETCH(int, badRows);
    QFETCH(int, firstBadLine);

    QTemporaryDir dir;
    const QString path = CommandListImportWriteFile(dir, bytes);
    std::unique_ptr<CDataTargetBase> target;
    if (kind == TARGET_UDP)
        target = std::make_unique<CUDPTarget>();
    else
        target = std::make_unique<CCOMTarget>();
    ScriptedUi ui;
    if (badRows > 0)
        ui.PushAnswer(vx::IDOK);   // the report comes before the question
    QCOMPARE(Import(*target, ui, path, vx::IDYES), int(ids.size()));
    QCOMPARE(Ids(*target), ids);
    // The quoted row is the last of the list, so the last command is the one to look at.
    if (ids.endsWith(QStringLiteral("5"))) {   // the quoted row
        const CUDPTargetCommand& quoted = *target->m_commands.AtAs<CUDPTargetCommand>(int(ids.size()) - 1);
        // A comma inside quotes does not split the field, and a doubled quote stands for one. The
        // text is then only 7 characters long, so the name shows it whole.
        QCOMPARE(quoted.m_strPrefix, QStringLiteral("P,Q"));
        QCOMPARE(quoted.m_strName, QStringLiteral("...say \"x\""));
    }

    const QList<ShownMessage> shown = ui.Messages();
    if (badRows == 0) {
        // With only a header there is nothing to import, and the answer queued for the question
        // stays unused.
        QVERIFY(shown.size() <= 1);   // only the question, when there was something to import
    } else {
        // First the report of the bad rows, then the comma question; the good rows are imported
        // all the same.
        QCOMPARE(shown.size(), 2);
        const QString expected = QStringLiteral("%1 row(s) of the file %2 could not be read and were skipped; the "
                                                "first is line %3.").arg(badRows).arg(path).arg(firstBadLine);
        QCOMPARE(shown.first().text, expected);
    }
}

// An empty COMMAND column makes the row a value command. The position of a name decides its slot:
// x, z and w are in columns 1, 3 and 8, so slots 0, 2 and 7 are used and the gaps stay free.
void TestCommandListImport::valueCommandSlots()
{
    QTemporaryDir dir;
    const QString path = CommandListImportWriteFile(dir, kCommandListImportHeader + "9,$V,,levels,x,,z,,,,,w\r\n");
    CUDPTarget target;
    ScriptedUi ui;
    QCOMPARE(Import(target, ui, path, vx::IDYES), 1);
    const CUDPTargetCommand& c = *target.m_commands.FirstAs<CUDPTargetCommand>();
    QCOMPARE(c.m_nCommandType, qint32(COMMAND_VALUES));
    QCOMPARE(c.m_strName, QStringLiteral("..."));
    // Counts the used slots, and is not the index of the last one, which is 7.
    QCOMPARE(c.m_nValueCount, 3);
    const bool used[8] = {true, false, true, false, false, false, false, true};
    for (int i = 0; i < 8; ++i)
        QCOMPARE(c.m_elements[i].m_bUsed, used[i]);
    QCOMPARE(c.m_elements[0].m_strName, QStringLiteral("x"));
    QCOMPARE(c.m_elements[7].m_strName, QStringLiteral("w"));
}

// Cancelling at the question or already in the chooser returns the one command that was there
// before.
void TestCommandListImport::cancelLeavesTargetAsItWas()
{
    QTemporaryDir dir;
    const QString path = CommandListImportWriteFile(dir, kCommandListImportHeader + "1,P,GO,go\r\n2,P,STOP,stop\r\n");
    CUDPTarget target;
    target.AddCommand(0, QStringLiteral("old"), QStringLiteral("OLD"));
    ScriptedUi ui;
    QCOMPARE(Import(target, ui, path, vx::IDCANCEL), 1);
    QCOMPARE(target.m_commands.FirstAs<CUDPTargetCommand>()->m_strText, QStringLiteral("OLD"));
    QCOMPARE(target.GetCommandCount(), 1);
    // The counter still at 0 shows that no command was composed before the question was answered.
    QCOMPARE(target.m_nSequence, 0);

    ui.Clear();   // the chooser cancelled: no question
    QCOMPARE(CommandListImport::ImportWithChooser(target), 1);
    QVERIFY(ui.Messages().isEmpty());
}

void TestCommandListImport::replaceDeletesFirst()
{
    QTemporaryDir dir;
    const QString path = CommandListImportWriteFile(dir, kCommandListImportHeader + "1,P,GO,go\r\n");
    CUDPTarget target;
    target.AddCommand(0, QStringLiteral("old"), QStringLiteral("OLD"));
    const CommandListContents contents = CommandListImport::Read(path, TARGET_UDP);
    // The header counts as a row read, so one command row gives 2.
    QCOMPARE(contents.rowsRead, 2);
    // The last argument chooses between replacing and adding: with true the old command is deleted
    // and one remains, with false the same row is appended and makes two.
    QCOMPARE(CommandListImport::AddCommands(target, contents.rows, true, true), 1);
    QCOMPARE(Ids(target), QStringList{"1"});
    QCOMPARE(CommandListImport::AddCommands(target, contents.rows, true, false), 2);
}

// A file that cannot be read gives one message naming its path and no question, so no answer is
// queued. The 0 returned is the count of the still empty target.
void TestCommandListImport::unreadableFile()
{
    QTemporaryDir dir;
    CCOMTarget target;
    ScriptedUi ui;
    const QString missing = dir.filePath(QStringLiteral("none.csv"));
    ui.PushFileName(missing);
    QCOMPARE(CommandListImport::ImportWithChooser(target), 0);
    QCOMPARE(ui.Messages().size(), 1);
    QVERIFY(ui.Messages().first().text.contains(missing));
}

QTEST_GUILESS_MAIN(TestCommandListImport)
#include "tst_commandlistimport.moc"
