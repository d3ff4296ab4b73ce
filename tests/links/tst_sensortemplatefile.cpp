// Sensor template files: exact bytes written, round trips through export and import,
// damaged files, the external id each source kind gives, and the user's side
// (choosers, overwrite question, messages).

#include "FileTesting.h"
#include "ScriptedUi.h"
#include "links/CSVSource.h"
#include "links/DataSourceMgr.h"
#include "links/SensorTemplateFile.h"
#include "links/SerialPort.h"
#include "links/UDPSource.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/CSVFile.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// The id text goes into m_strExtName, the external name that templates are exported under. The
// item's own id is drawn by AddSensor(0). Each element goes in at the current element count, so
// names keep their order, and an empty name still takes a place.
CUDPSourceSensorItem* AddTemplate(CDataSourceBase& s, const QString& id, const QString& name, const QString& desc,
                                  const QStringList& elements)
{
    CUDPSourceSensorItem* item = s.AddSensor(0, name);
    item->m_strExtName = id;
    item->m_strDescription = desc;
    for (const QString& e : elements)
        item->AddElement(item->m_nElementCount, e);
    return item;
}

// Turns the sensors into plain rows in list order, so one QCOMPARE can compare two sources whose
// items are different objects.
QList<SensorTemplateRow> TemplatesOf(const CDataSourceBase& s)
{
    QList<SensorTemplateRow> rows;
    for (const CUDPSourceSensorItem* item : s.m_sensors.Items<CUDPSourceSensorItem>())
        rows << SensorTemplateFile::TemplateOf(*item);
    return rows;
}

// Numbers the names from 0: Names(3) gives v0, v1, v2.
QStringList Names(int count, const char* stem = "v")
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(i);
    return names;
}

// The file lies in the test's own temporary directory, which is removed with the QTemporaryDir, so
// the directory object must outlive each use of the path.
QString SensorTemplateFileWriteFile(const QTemporaryDir& dir, const QByteArray& bytes)
{
    return WriteTestFile(dir.path(), QStringLiteral("in.csv"), bytes);
}

// Three fixed columns and twelve value names. The twelve are only labels: a row may have fewer
// values or more, up to 50.
const QByteArray kSensorTemplateFileHeader = "SENSORID,SENSORNAME,SENSORDESC,Val1,Val2,Val3,Val4,Val5,Val6,Val7,Val8,Val9,Val10,Val11,Val12\r\n";

} // namespace

// Export goes from a source to a file and import from a file to a source. ScriptedUi stands in for
// the user: it answers choosers and questions from a queue and records messages, so it is created
// before the first call that may show one. The number ImportSensorItems returns counts lines read,
// with the header and bad rows, and not templates made.
class TestSensorTemplateFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exportWritesHeaderAndRows();
    void roundTrip();
    void unnamedLastElementSurvivesTheRoundTrip_data();
    void unnamedLastElementSurvivesTheRoundTrip();
    void damagedFiles_data();
    void damagedFiles();
    void externalIdByKind();
    void importAppendsAndReportsOnce();
    void unreadableFileImportsNothing();
    void exportAsksBeforeOverwriting();
    void importChooserCancelled();
};

// Compares whole files byte by byte. The empty description leaves two commas in a row, and a row
// with three values is not padded to the twelve of the header.
void TestSensorTemplateFile::exportWritesHeaderAndRows()
{
    QTemporaryDir dir;
    CUDPSource s;
    AddTemplate(s, QStringLiteral("ACC"), QStringLiteral("Accel"), QString(), {"ax", "ay", "az"});
    const QString path = dir.filePath(QStringLiteral("t.csv"));
    SensorTemplateFile::Write(path, s);
    QCOMPARE(FileBytes(path), kSensorTemplateFileHeader + "ACC,Accel,,ax,ay,az\r\n");
}

// Exports templates that are hard to write, imports them into an empty source and expects the same
// rows back.
void TestSensorTemplateFile::roundTrip()
{
    QTemporaryDir dir;
    CUDPSource from;
    AddTemplate(from, QStringLiteral("ACC"), QStringLiteral("Accel"), QString(), {"ax", "ay", "az"});
    // Twenty elements go past the twelve value names of the header, and none may be lost.
    AddTemplate(from, QStringLiteral("W20"), QStringLiteral("Twenty"), QStringLiteral("many"), Names(20));
    // Commas and quotes have to be quoted in the file, and the accented letter and the degree sign
    // have to survive the one-byte encoding.
    AddTemplate(from, QStringLiteral("Q,1"), QStringLiteral("say \"hi\""), QStringLiteral("caf\u00e9, 3\u00b0C"),
                {"a,b", "\"q\""});
    AddTemplate(from, QStringLiteral("GAP"), QStringLiteral("Unnamed middle"), QString(), {"a", "", "c"});
    // Fifty is the most elements a row may bring in, so this one sits on the limit and must not be
    // cut.
    AddTemplate(from, QStringLiteral("ALL"), QStringLiteral("Full"), QString(), Names(50));
    AddTemplate(from, QStringLiteral("NONE"), QStringLiteral("No elements"), QString(), {});
    const QString path = dir.filePath(QStringLiteral("t.csv"));
    SensorTemplateFile::Write(path, from);
    // The literal is split after \xb0 because the compiler would otherwise read the C as another
    // hex digit of the escape.
    QVERIFY(FileBytes(path).contains("caf\xe9, 3\xb0" "C"));   // one byte per character

    CUDPSource to;
    ScriptedUi ui;
    // The header and six templates make 7 lines.
    QCOMPARE(to.ImportSensorItems(path), 7);
    QCOMPARE(TemplatesOf(to), TemplatesOf(from));
    QCOMPARE(to.m_sensors.AtAs<CUDPSourceSensorItem>(1)->m_nElementCount, 20);
    QVERIFY(ui.Messages().isEmpty());
}

// Each row pairs the element names with the exact line expected in the file.
void TestSensorTemplateFile::unnamedLastElementSurvivesTheRoundTrip_data()
{
    QTest::addColumn<QStringList>("elements");
    QTest::addColumn<QByteArray>("row");   // as exported

    // A bare trailing comma adds no field on import, so an empty last element is written as a pair
    // of quotes, which does.
    QTest::newRow("last unnamed") << QStringList{"a", "b", ""} << QByteArray("ID,T,,a,b,\"\"\r\n");
    // Only the last field needs the quotes; the empty one before it is kept by the field that
    // follows.
    QTest::newRow("two unnamed at the end") << QStringList{"a", "", ""} << QByteArray("ID,T,,a,,\"\"\r\n");
    QTest::newRow("only element unnamed") << QStringList{""} << QByteArray("ID,T,,\"\"\r\n");
    QTest::newRow("named last stays unquoted") << QStringList{"", "b"} << QByteArray("ID,T,,,b\r\n");
}

// An unnamed last element used to be exported as a trailing comma, which adds no
// field, so the import dropped the element.
void TestSensorTemplateFile::unnamedLastElementSurvivesTheRoundTrip()
{
    QFETCH(QStringList, elements);
    QFETCH(QByteArray, row);
    QTemporaryDir dir;
    CUDPSource from;
    AddTemplate(from, QStringLiteral("ID"), QStringLiteral("T"), QString(), elements);
    const QString path = dir.filePath(QStringLiteral("t.csv"));
    SensorTemplateFile::Write(path, from);
    QCOMPARE(FileBytes(path), kSensorTemplateFileHeader + row);
    CUDPSource to;
    ScriptedUi ui;
    // The header and the one template make 2, however many elements the template has.
    QCOMPARE(to.ImportSensorItems(path), 2);
    QCOMPARE(TemplatesOf(to), TemplatesOf(from));
    QVERIFY(ui.Messages().isEmpty());
}

void TestSensorTemplateFile::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names");        // templates made, in order
    QTest::addColumn<QList<int>>("elementCounts");
    QTest::addColumn<int>("rowsRead");
    QTest::addColumn<int>("badRows");
    QTest::addColumn<int>("firstBadLine");
    QTest::addColumn<int>("cutRows");

    QTest::newRow("header only") << kSensorTemplateFileHeader << QStringList{} << QList<int>{} << 1 << 0 << 0 << 0;
    QTest::newRow("empty file") << QByteArray() << QStringList{} << QList<int>{} << 0 << 0 << 0 << 0;
    // The first line is passed over only if it is a header, so both lines here become templates.
    QTest::newRow("missing header keeps the first template")
        << QByteArray("ACC,Accel,,ax\r\nGYR,Gyro,,gx,gy\r\n") << QStringList{"Accel", "Gyro"} << QList<int>{1, 2} << 2
        << 0 << 0 << 0;
    // The header is recognised without regard to case.
    QTest::newRow("header in lower case") << QByteArray("sensorid,n,d\r\nA,B,C,x\r\n") << QStringList{"B"}
                                          << QList<int>{1} << 2 << 0 << 0 << 0;
    const QByteArray sixty = "S60,Sixty,," + Names(60).join(QLatin1Char(',')).toLatin1() + "\r\n";
    // The template stays with its first 50 elements, and the loss is reported as one cut row.
    QTest::newRow("60 elements cut to 50") << kSensorTemplateFileHeader + sixty << QStringList{"Sixty"} << QList<int>{50} << 2 << 0
                                           << 0 << 1;
    QTest::newRow("quoted fields") << kSensorTemplateFileHeader + "\"A,1\",\"say \"\"hi\"\"\",\"x\",\"e,1\",e2\r\n"
                                   << QStringList{"say \"hi\""} << QList<int>{2} << 2 << 0 << 0 << 0;
    // The five lines after the header all count as read, 6 in all, but the three empty ones are
    // neither templates nor bad rows.
    QTest::newRow("empty lines are passed over")
        << kSensorTemplateFileHeader + "\r\nA,B,C,x\n\n\r\nD,E,F\n" << QStringList{"B", "E"} << QList<int>{1, 0} << 6 << 0 << 0 << 0;
    QTest::newRow("one-field rows skipped and counted")
        << kSensorTemplateFileHeader + "A,B\r\nC\r\nD,E,F,g\r\nH\r\n" << QStringList{"B", "E"} << QList<int>{0, 1} << 5 << 2 << 3 << 0;
    QTest::newRow("empty value field gives an unnamed element")
        << kSensorTemplateFileHeader + "ID,Name,Desc,a,,c\r\n" << QStringList{"Name"} << QList<int>{3} << 2 << 0 << 0 << 0;
    // Unquoted empty fields at the end are dropped, while the empty field between a and c in the
    // row above counts as an element.
    QTest::newRow("trailing empty fields give none")
        << kSensorTemplateFileHeader + "ID,Name,Desc,a,,,\r\n" << QStringList{"Name"} << QList<int>{1} << 2 << 0 << 0 << 0;
    QByteArray huge = kSensorTemplateFileHeader + "L,Long,," + QByteArray(CCSVFile::MaxLineBytes + 10, 'x') + "\r\nA,B,C\r\n";
    QTest::newRow("over-long line skipped") << huge << QStringList{"B"} << QList<int>{0} << 3 << 1 << 2 << 0;
}

// Reads each file twice: first with Read alone for the counts, then through a source's import for
// the templates and the message.
void TestSensorTemplateFile::damagedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, elementCounts);
    QFETCH(int, rowsRead);
    QFETCH(int, badRows);
    QFETCH(int, firstBadLine);
    QFETCH(int, cutRows);

    QTemporaryDir dir;
    const QString path = SensorTemplateFileWriteFile(dir, bytes);
    const SensorTemplateFileContents read = SensorTemplateFile::Read(path);
    QCOMPARE(read.rowsRead, rowsRead);
    QCOMPARE(read.report.badRows, badRows);
    QCOMPARE(read.report.firstBadLine, firstBadLine);
    QCOMPARE(read.report.cutRows, cutRows);

    CCSVSource s;
    ScriptedUi ui;
    QCOMPARE(s.ImportSensorItems(path), rowsRead);
    QStringList made;
    QList<int> counts;
    for (const CUDPSourceSensorItem* item : s.m_sensors.Items<CUDPSourceSensorItem>()) {
        made << item->m_strName;
        counts << item->m_nElementCount;
    }
    QCOMPARE(made, names);
    QCOMPARE(counts, elementCounts);
    // However many rows were damaged, there is one message, and none if the report is clean.
    QCOMPARE(ui.Messages().size(), read.report.Clean() ? 0 : 1);
}

// The same file gives different external ids: a UDP source takes the number in the id column, a
// CSV source sets 0, and a serial source uses the item's own id.
void TestSensorTemplateFile::externalIdByKind()
{
    QTemporaryDir dir;
    // Covers a plain number, a negative one after a blank, and text that is no number and so
    // becomes 0 for the UDP source.
    const QString path = SensorTemplateFileWriteFile(dir, kSensorTemplateFileHeader + "42,A,\r\n -7,B,\r\nX5,C,\r\n");
    CUDPSource udp;
    CCSVSource csv;
    CSerialPort serial;
    // The list type is spelled out because the three pointers have different types and none could
    // be deduced. Each import reads the header and three rows, 4 lines.
    for (CDataSourceBase* s : std::initializer_list<CDataSourceBase*>{&udp, &csv, &serial})
        QCOMPARE(s->ImportSensorItems(path), 4);

    QList<int> udpIds, csvIds;
    for (const CUDPSourceSensorItem* item : udp.m_sensors.Items<CUDPSourceSensorItem>())
        udpIds << item->m_nExternalId;
    for (const CUDPSourceSensorItem* item : csv.m_sensors.Items<CUDPSourceSensorItem>())
        csvIds << item->m_nExternalId;
    QCOMPARE(udpIds, (QList<int>{42, -7, 0}));
    QCOMPARE(csvIds, (QList<int>{0, 0, 0}));
    for (const CUDPSourceSensorItem* item : serial.m_sensors.Items<CUDPSourceSensorItem>())
        QCOMPARE(item->m_nExternalId, item->id);
}

// An import adds to what is there: it neither replaces the old template nor merges equal ones.
void TestSensorTemplateFile::importAppendsAndReportsOnce()
{
    QTemporaryDir dir;
    const QString path = SensorTemplateFileWriteFile(dir, kSensorTemplateFileHeader + "A,One,\r\nbad\r\nB,Two,\r\nworse\r\n");
    CUDPSource s;
    AddTemplate(s, QStringLiteral("OLD"), QStringLiteral("Old"), QString(), {"x"});
    ScriptedUi ui;
    QCOMPARE(s.ImportSensorItems(path), 5);
    QCOMPARE(s.ImportSensorItems(path), 5);
    // One old template and two from each import make 5; the bad rows add none.
    QCOMPARE(s.GetSensorItemCount(), 5);   // twice imported, twice there, each with its own id
    // Items 1 and 3 are the same template, One, from the first and the second import.
    QVERIFY(s.m_sensors.AtAs<CUDPSourceSensorItem>(1)->id != s.m_sensors.AtAs<CUDPSourceSensorItem>(3)->id);
    QCOMPARE(ui.Messages().size(), 2);   // one per import
    const QString text = ui.Messages().first().text;
    QVERIFY2(text.contains(path) && text.contains(QLatin1String("2 row(s)")) && text.contains(QLatin1String("line 3")),
             qPrintable(text));
}

// A file that cannot be opened gives 0, unlike one with only a header, which gives 1. The user
// gets one message with the path.
void TestSensorTemplateFile::unreadableFileImportsNothing()
{
    QTemporaryDir dir;
    CUDPSource s;
    ScriptedUi ui;
    const QString missing = dir.filePath(QStringLiteral("missing.csv"));
    QCOMPARE(s.ImportSensorItems(missing), 0);
    QCOMPARE(s.GetSensorItemCount(), 0);
    QCOMPARE(ui.Messages().size(), 1);
    QVERIFY(ui.Messages().first().text.contains(missing));
}

// Goes through export as a user would: a new file, an overwrite refused in two ways, an overwrite
// accepted, and a cancelled chooser.
void TestSensorTemplateFile::exportAsksBeforeOverwriting()
{
    QTemporaryDir dir;
    CUDPSource s;
    AddTemplate(s, QStringLiteral("ACC"), QStringLiteral("Accel"), QString(), {"ax"});
    AddTemplate(s, QStringLiteral("GYR"), QStringLiteral("Gyro"), QString(), {"gx"});
    ScriptedUi ui;

    // no extension: ".csv" is added
    ui.PushFileName(dir.filePath(QStringLiteral("out")));
    QVERIFY(SensorTemplateFile::ExportWithChooser(s));
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    QCOMPARE(FileBytes(path), kSensorTemplateFileHeader + "ACC,Accel,,ax\r\nGYR,Gyro,,gx\r\n");
    QCOMPARE(ui.Messages().size(), 1);
    QVERIFY(ui.Messages().first().text.startsWith(
        QStringLiteral("The sensor template file %1 has successfully been created, with information on (2) individual").arg(path)));

    const QByteArray before = FileBytes(path);
    // With no sensors left an export would write only the header, so an overwrite despite a
    // refusal would change the bytes compared below.
    s.DeleteAllSensors();
    // Cancel counts as a refusal just like No: nothing is written and no further message appears
    // after the question.
    for (int answer : {int(vx::IDNO), int(vx::IDCANCEL)}) {
        ui.Clear();
        ui.PushFileName(path);
        ui.PushAnswer(answer);
        QVERIFY(!SensorTemplateFile::ExportWithChooser(s));
        QCOMPARE(ui.Messages().size(), 1);
        QCOMPARE(ui.Messages().first().text,
                 QStringLiteral("The file %1 already exists. Do you want to overwrite this file?").arg(path));
        QCOMPARE(FileBytes(path), before);
    }
    ui.PushFileName(path);
    ui.PushAnswer(vx::IDYES);
    QVERIFY(SensorTemplateFile::ExportWithChooser(s));
    // An export without sensors still succeeds and leaves a file with just the header.
    QCOMPARE(FileBytes(path), kSensorTemplateFileHeader);

    // No file name is queued after this, and the scripted chooser then acts as if the user had
    // cancelled.
    ui.Clear();   // the chooser cancelled
    QVERIFY(!SensorTemplateFile::ExportWithChooser(s));
    QVERIFY(ui.Messages().isEmpty());
}

// Takes the chooser from a cancel to a real import, then makes the same calls through a registry
// entry.
void TestSensorTemplateFile::importChooserCancelled()
{
    QTemporaryDir dir;
    const QString path = SensorTemplateFileWriteFile(dir, kSensorTemplateFileHeader + "A,One,\r\n");
    CUDPSource s;
    ScriptedUi ui;
    QCOMPARE(SensorTemplateFile::ImportWithChooser(s), 0);
    QCOMPARE(s.GetSensorItemCount(), 0);
    ui.PushFileName(path);
    // The header and one row make 2 lines, but only one template is added.
    QCOMPARE(SensorTemplateFile::ImportWithChooser(s), 2);
    QCOMPARE(s.GetSensorItemCount(), 1);

    // through a registry entry; one of no source kind does nothing
    CDataSourceVL entry;
    entry.m_nKind = SOURCE_UDP;
    entry.m_pSource = &s;
    ui.PushFileName(path);
    QCOMPARE(SensorTemplateFile::ImportWithChooser(&entry), 2);
    QCOMPARE(s.GetSensorItemCount(), 2);
    entry.m_nKind = 7;
    ui.PushFileName(path);
    // A file name is waiting, so the 0 comes from the entry's unknown kind and not from a
    // cancelled chooser.
    QCOMPARE(SensorTemplateFile::ImportWithChooser(&entry), 0);
    QVERIFY(!SensorTemplateFile::ExportWithChooser(&entry));
    QVERIFY(!SensorTemplateFile::ExportWithChooser(static_cast<CDataSourceVL*>(nullptr)));
    QCOMPARE(s.GetSensorItemCount(), 2);
    entry.m_pSource = nullptr;   // the entry does not own it
}

// The .moc line that follows is needed because the Q_OBJECT class is declared in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestSensorTemplateFile)
#include "tst_sensortemplatefile.moc"
