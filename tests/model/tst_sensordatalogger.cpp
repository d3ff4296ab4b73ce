/*
 * Tests the CSV logger for sensor data against real files in a temporary folder. A helper builds
 * rows from the column options and the item list of the logger, passes them to WriteRow and
 * advances the row count, which WriteRow itself leaves alone. Further tests cover the marker text
 * that travels with the next written row, closing and reopening, writes that fail, and the
 * archived form of the settings. The last test writes from a second thread while the main thread
 * keeps closing and reopening the file, so rows, marker and file state have to stay consistent
 * between threads.
 */
#include "FileTesting.h"
#include "ScriptedUi.h"
#include "model/SensorDataLogger.h"
#include "platform/Archive.h"
#include "platform/Numbers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <thread>

namespace {

// A received row as the sensor template holds it when it distributes.
struct ReceivedRow
{
    QString idText = QStringLiteral("S1");
    double runTimeMs = 0;
    // Without a system the time field is left out, even when the time column is on.
    bool hasSystem = true;
    // Indexed by m_nElement of a column, not by the position of the column.
    QStringList values;   // element value texts
};

// Builds and writes a data row the way the value distribution does, and counts it.
bool DistributeRow(CSensorDataLogger& log, const ReceivedRow& in)
{
    // A row refused here is not counted either, so sample numbers do not advance while logging is
    // off.
    if (!log.m_bFileOpen || !log.m_bWritingEnabled)
        return false;
    QStringList row;
    if (log.m_bSensorIdColumn)
        row << in.idText;
    // The sample number is one above the rows counted so far. A header counts as a row, so the
    // first data row below it gets 2.
    if (log.m_bSampleColumn)
        row << vx::Format("%d", log.m_nRowsWritten + 1);
    // The format rounds to whole milliseconds: 1234.4 becomes 1234.
    if (log.m_bTimeColumn && in.hasSystem)
        row << vx::Format("%0.0f", in.runTimeMs);
    for (CSensorDataLoggerItem* item : log.m_items.Items<CSensorDataLoggerItem>()) {
        // QStringList::value returns an empty string for an index outside the list, so a row with
        // too few values gives empty text or 0 instead of an assertion.
        const QString text = in.values.value(item->m_nElement);
        if (item->m_nIsText) {
            // A text column keeps its latest value in the field that also serves as its title.
            item->m_strName = text;
            row << text;
        } else {
            // The detour through float limits the value to 24 significant bits, so 16777217 is
            // logged as 16777216.
            const float v = float(vx::ToDouble(text));
            item->m_dValue = v;
            row << vx::Format("%.*f", int(item->m_nPrecision), double(v));
        }
    }
    const bool written = log.WriteRow(row);
    // The count rises even when the write failed; the result tells the caller about the failure.
    ++log.m_nRowsWritten;
    return written;
}

// The id is drawn before the item joins the list, so it differs from the ids already there. The
// list holds the item from then on, and the returned pointer lets a test adjust further fields. As
// the id is random, a test that compares record bytes has to overwrite it.
CSensorDataLoggerItem* AddItem(CSensorDataLogger& log, const QString& name, int element, bool text = false, int precision = 2)
{
    auto* item = new CSensorDataLoggerItem;
    item->id = log.m_items.GetUniqueRandomId();
    item->m_strName = name;
    item->m_nElement = element;
    item->m_nIsText = text ? 1 : 0;
    item->m_nPrecision = precision;
    log.m_items.AddTail(item);
    return item;
}

// The order of id, sample, time and item columns must match DistributeRow, or titles would stand
// above the wrong values.
QStringList HeaderRow(const CSensorDataLogger& log)
{
    QStringList row;
    if (log.m_bSensorIdColumn)
        row << QStringLiteral("SensorID");
    if (log.m_bSampleColumn)
        row << QStringLiteral("Sample(n)");
    if (log.m_bTimeColumn)
        row << QStringLiteral("Time(t)");
    for (CSensorDataLoggerItem* item : log.m_items.Items<CSensorDataLoggerItem>())
        row << item->m_strName;
    return row;
}

} // namespace

class TestSensorDataLogger : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void headerThenDataRowExactBytes();
    void dataRows_data();
    void dataRows();
    void rowsWithoutLineFeedRunTogether();
    void markerWaitsForAnOpenFile();
    void reopenAppendsAndKeepsTheCount();
    void loadedLoggerAppendsAndCountsFromOne();
    void missingFileIsCreatedEmpty();
    void unopenableFileWritesNothing();
    void failedWriteClosesTheLoggerOnce_data();
    void failedWriteClosesTheLoggerOnce();
    void failedWriteLeavesWholeRows();
    void recordBytes();
    void recordRoundTripAndAppend();
    void damagedRecordThrows_data();
    void damagedRecordThrows();
    void exchangeCopiesTheColumn();
    void fileLength();
    void rowsStayWholeWhileTheFileIsClosedAndReopened();

private:
    QString PathOf(const QString& name) const { return m_dir.filePath(name); }
    // One folder serves all test functions of the run, so tests use different file names or remove
    // the old file first. It is deleted together with the test object.
    QTemporaryDir m_dir;
};

void TestSensorDataLogger::init()
{
    // A failed check in init makes Qt Test skip the test function, so no test runs without its
    // folder.
    QVERIFY(m_dir.isValid());
}

void TestSensorDataLogger::headerThenDataRowExactBytes()
{
    CSensorDataLogger log;
    log.m_bSensorIdColumn = log.m_bSampleColumn = log.m_bTimeColumn = log.m_bHeaderRow = true;
    AddItem(log, QStringLiteral("Speed"), 0);
    AddItem(log, QStringLiteral("Label"), 1, true);
    const QString path = PathOf(QStringLiteral("log.csv"));

    // the dialog writes the header into the new file, then the logger opens it
    {
        // The inner block closes the file at its end, which puts the header on disk before the
        // logger opens the same path.
        QFile header(path);
        QVERIFY(header.open(QIODevice::WriteOnly));
        QVERIFY(log.WriteCSVRow(header, HeaderRow(log)));
    }
    // WriteCSVRow counts the row itself, unlike WriteRow.
    QCOMPARE(int(log.m_nRowsWritten), 1);
    QVERIFY(log.Open(path, QStringLiteral("log"), QStringLiteral("csv")));
    QCOMPARE(int(log.m_nRowsWritten), 1);   // the file existed: the count stays
    // The marker is attached to the next row as one more field and then used up, so the first data
    // row has six fields and the second has five again.
    log.SetMarkerText(QStringLiteral("MARK"));
    QVERIFY(DistributeRow(log, {QStringLiteral("S1"), 1234.4, true, {QStringLiteral("1.5"), QStringLiteral("abc")}}));
    QVERIFY(DistributeRow(log, {QStringLiteral("S1"), 1300.0, true, {QStringLiteral("2"), QStringLiteral("d")}}));
    QCOMPARE(FileBytes(path), QByteArray("SensorID,Sample(n),Time(t),Speed,Label\r\n"
                                         "S1,2,1234,1.50,abc,MARK\r\n"
                                         "S1,3,1300,2.00,d\r\n"));
    QCOMPARE(int(log.m_nRowsWritten), 3);
    // a text column keeps its last value as its title, so a later header carries it
    QCOMPARE(HeaderRow(log).last(), QStringLiteral("d"));
    // A number column keeps its last value as a number, here the 2 of the second row.
    QCOMPARE(log.m_items.FirstAs<CSensorDataLoggerItem>()->m_dValue, 2.0);
}

void TestSensorDataLogger::dataRows_data()
{
    QTest::addColumn<bool>("idColumn");
    QTest::addColumn<bool>("hasSystem");
    QTest::addColumn<int>("precision");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QByteArray>("bytes");

    // With id and time columns off, a row holds just the number and the text; 2.7 at precision 0
    // rounds to 3.
    QTest::newRow("precision 0") << false << true << 0 << QStringList{"2.7", "t"} << QString() << QByteArray("3,t\r\n");
    QTest::newRow("precision 6") << false << true << 6 << QStringList{"1.5", "t"} << QString() << QByteArray("1.500000,t\r\n");
    // Text that is no number is logged as zero in the usual format, so the column stays filled.
    QTest::newRow("not a number") << false << true << 2 << QStringList{"abc", "t"} << QString() << QByteArray("0.00,t\r\n");
    QTest::newRow("single precision") << false << true << 0 << QStringList{"16777217", ""} << QString() << QByteArray("16777216,\r\n");
    QTest::newRow("comma in text quoted") << false << true << 1 << QStringList{"1", "a,b"} << QString() << QByteArray("1.0,\"a,b\"\r\n");
    // A field with a quote is wrapped in quotes and the inner quote is doubled, as CSV readers
    // expect.
    QTest::newRow("quote in text doubled") << false << true << 1 << QStringList{"1", "5\" pipe"} << QString() << QByteArray("1.0,\"5\"\" pipe\"\r\n");
    QTest::newRow("marker with comma quoted") << false << true << 1 << QStringList{"1", "x"} << QStringLiteral("go,now") << QByteArray("1.0,x,\"go,now\"\r\n");
    // The degree sign is the single byte B0 in Latin-1, while the euro sign has no place there and
    // becomes a question mark. The expected literal is split because C is a hex digit and would
    // otherwise be read as part of the escape.
    QTest::newRow("latin-1 text") << false << true << 1 << QStringList{"1", QStringLiteral(u"\u00B0C \u20AC")} << QString() << QByteArray("1.0,\xB0" "C ?\r\n");
    // The flag for the id column also turns on the time column, so this row shows the time field
    // dropping out for lack of a system.
    QTest::newRow("id column, no system: no time") << true << false << 1 << QStringList{"1", "x"} << QString() << QByteArray("S1,1.0,x\r\n");
    QTest::newRow("id column with system") << true << true << 1 << QStringList{"1", "x"} << QString() << QByteArray("S1,99,1.0,x\r\n");
}

void TestSensorDataLogger::dataRows()
{
    QFETCH(bool, idColumn);
    QFETCH(bool, hasSystem);
    QFETCH(int, precision);
    QFETCH(QStringList, values);
    QFETCH(QString, marker);
    QFETCH(QByteArray, bytes);
    CSensorDataLogger log;
    log.m_bSensorIdColumn = idColumn;
    // Both columns follow one flag, which lets the table test the time field with and without a
    // system.
    log.m_bTimeColumn = idColumn;
    AddItem(log, QStringLiteral("N"), 0, false, precision);
    AddItem(log, QStringLiteral("T"), 1, true);
    const QString path = PathOf(QStringLiteral("rows.csv"));
    // Rows of the table share one path, and the logger appends, so the previous output has to go
    // first.
    QFile::remove(path);
    QVERIFY(log.Open(path, QStringLiteral("rows"), QStringLiteral("csv")));
    if (!marker.isEmpty())
        log.SetMarkerText(marker);
    QVERIFY(DistributeRow(log, {QStringLiteral("S1"), 99.0, hasSystem, values}));
    QCOMPARE(FileBytes(path), bytes);
    // Either no marker was set or the written row has used it up.
    QVERIFY(!log.IsMarkerPending());
}

void TestSensorDataLogger::rowsWithoutLineFeedRunTogether()
{
    const QString path = PathOf(QStringLiteral("nolf.csv"));
    CSensorDataLogger log;
    log.m_bLineFeed = false;
    AddItem(log, QStringLiteral("A"), 0);
    AddItem(log, QStringLiteral("B"), 1);
    QVERIFY(log.Open(path, {}, {}));
    QVERIFY(DistributeRow(log, {.values = {"1", "2"}}));
    QVERIFY(DistributeRow(log, {.values = {"3", "4"}}));
    // The last field of one row and the first of the next touch, so 2.00 and 3.00 read as
    // 2.003.00.
    QCOMPARE(FileBytes(path), QByteArray("1.00,2.003.00,4.00"));

    // every option off and no columns: an empty line per row, or nothing without the line feed
    CSensorDataLogger bare;
    const QString barePath = PathOf(QStringLiteral("bare.csv"));
    QVERIFY(bare.Open(barePath, {}, {}));
    QVERIFY(DistributeRow(bare, {}));
    QVERIFY(DistributeRow(bare, {}));
    QCOMPARE(FileBytes(barePath), QByteArray("\r\n\r\n"));
    bare.m_bLineFeed = false;
    // The row comes to zero bytes, which still counts as a successful write.
    QVERIFY(DistributeRow(bare, {}));
    QCOMPARE(FileBytes(barePath), QByteArray("\r\n\r\n"));
}

void TestSensorDataLogger::markerWaitsForAnOpenFile()
{
    const QString path = PathOf(QStringLiteral("marker.csv"));
    CSensorDataLogger log;
    AddItem(log, QStringLiteral("A"), 0, true);
    // A marker may be set before there is a file; it is held until a row is really written.
    log.SetMarkerText(QStringLiteral("sync1"));
    QVERIFY(!log.WriteRow({"lost"}));   // never opened
    QVERIFY(log.IsMarkerPending());
    QVERIFY(log.Open(path, {}, {}));
    log.Close();
    // After Close a row is refused, and the refusal must not use up the marker.
    QVERIFY(!log.WriteRow({"closed"}));
    QVERIFY(log.IsMarkerPending());
    QVERIFY(log.Reopen());
    QVERIFY(log.WriteRow({"a"}));
    QVERIFY(log.WriteRow({"b"}));
    QCOMPARE(FileBytes(path), QByteArray("a,sync1\r\nb\r\n"));
    QVERIFY(!log.IsMarkerPending());
    // Writing clears the pending state but not the text, which can still be read afterwards.
    QCOMPARE(log.MarkerText(), QStringLiteral("sync1"));
}

void TestSensorDataLogger::reopenAppendsAndKeepsTheCount()
{
    const QString path = PathOf(QStringLiteral("reopen.csv"));
    CSensorDataLogger log;
    // The sample number is the sole column, so the file content shows directly how the count runs
    // on.
    log.m_bSampleColumn = true;
    QVERIFY(log.Open(path, QStringLiteral("reopen"), QStringLiteral("csv")));
    QVERIFY(DistributeRow(log, {}));
    QVERIFY(DistributeRow(log, {}));
    log.Close();
    QVERIFY(!log.m_file.isOpen());
    // The flag alone therefore does not tell whether the file is open now; m_file does.
    QVERIFY(log.m_bFileOpen);   // Close leaves the last open's result
    QCOMPARE(log.m_strFilePath, path);
    QVERIFY(log.Reopen());
    QVERIFY(DistributeRow(log, {}));
    // opening the same file again through Open also appends
    QVERIFY(log.Open(path, QStringLiteral("reopen"), QStringLiteral("csv")));
    QVERIFY(DistributeRow(log, {}));
    QCOMPARE(FileBytes(path), QByteArray("1\r\n2\r\n3\r\n4\r\n"));
    // another program appended meanwhile: rows still go to the end
    {
        QFile other(path);
        // A second handle moves the end of the file behind the back of the logger, which must not
        // overwrite the foreign line from its old position.
        QVERIFY(other.open(QIODevice::Append));
        other.write("x\r\n");
    }
    QVERIFY(DistributeRow(log, {}));
    QCOMPARE(FileBytes(path), QByteArray("1\r\n2\r\n3\r\n4\r\nx\r\n5\r\n"));
    log.CloseAndClear();
    QVERIFY(!log.m_file.isOpen());
}

void TestSensorDataLogger::loadedLoggerAppendsAndCountsFromOne()
{
    const QString path = PathOf(QStringLiteral("load.csv"));
    // A CArchive made without data takes the stored record; one made from bytes reads it.
    CArchive store;
    {
        CSensorDataLogger log;
        log.m_bSampleColumn = true;
        AddItem(log, QStringLiteral("A"), 0);
        QVERIFY(log.Open(path, QStringLiteral("load"), QStringLiteral("csv")));
        QVERIFY(DistributeRow(log, {.values = {"1"}}));
        QVERIFY(DistributeRow(log, {.values = {"2"}}));
        // These settings are changed after the rows are written and before storing, so defaults
        // found after loading prove that the record does not hold them.
        log.m_bLineFeed = false;
        log.m_bWritingEnabled = false;
        log.SetMarkerText(QStringLiteral("m"));
        log.Serialize(store);
    }
    CArchive load(store.Data());
    CSensorDataLogger loaded;
    loaded.Serialize(load);
    // No bytes left over means that loading consumed exactly what storing wrote.
    QCOMPARE(load.BytesLeft(), 0);
    // what is not archived comes back at its defaults
    QVERIFY(loaded.m_bLineFeed);
    QVERIFY(loaded.m_bWritingEnabled);
    QVERIFY(!loaded.IsMarkerPending());
    // The row count is not archived, so the sample number of the next row is 1 again although the
    // file already holds two rows.
    QCOMPARE(int(loaded.m_nRowsWritten), 0);
    QVERIFY(loaded.Reopen());
    QVERIFY(DistributeRow(loaded, {.values = {"3"}}));
    QCOMPARE(FileBytes(path), QByteArray("1,1.00\r\n2,2.00\r\n1,3.00\r\n"));
}

void TestSensorDataLogger::missingFileIsCreatedEmpty()
{
    const QString path = PathOf(QStringLiteral("new.csv"));
    CSensorDataLogger log;
    log.m_bHeaderRow = true;
    // A count left from an earlier file must be reset when the file has to be created, or the
    // first row of the new file would be number 8.
    log.m_nRowsWritten = 7;
    log.m_strFilePath = path;
    QVERIFY(log.Reopen());
    QVERIFY(log.m_bFileOpen);
    QCOMPARE(int(log.m_nRowsWritten), 0);
    QVERIFY(QFile::exists(path));
    // The header option is on, yet the file is empty: Reopen creates the file but does not write
    // the header.
    QCOMPARE(CSensorDataLogger::GetFileLength(path), 0);
}

void TestSensorDataLogger::unopenableFileWritesNothing()
{
    CSensorDataLogger log;
    // Parent folders are not created on the way, so the open fails.
    QVERIFY(!log.Open(PathOf(QStringLiteral("no/such/folder/x.csv")), QStringLiteral("x"), QStringLiteral("csv")));
    QVERIFY(!log.m_bFileOpen);
    QVERIFY(!log.WriteRow({"a"}));
    QVERIFY(!log.Open(m_dir.path(), {}, {}));   // a folder
    QVERIFY(!log.Reopen());
    CSensorDataLogger empty;
    // With no path stored there is nothing to reopen, and the call reports failure.
    QVERIFY(!empty.Reopen());
}

void TestSensorDataLogger::failedWriteClosesTheLoggerOnce_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("reason");   // what the activity-log line names
    QTest::newRow("folder removed") << "folder" << "the file was removed";
    QTest::newRow("file removed") << "file" << "the file was removed";
    // On Linux /dev/full accepts an open but fails writes with ENOSPC. The row is added only where
    // the device exists.
    if (QFile::exists(QStringLiteral("/dev/full")))
        QTest::newRow("disk full") << "full" << QString::fromLocal8Bit(std::strerror(ENOSPC));
}

void TestSensorDataLogger::failedWriteClosesTheLoggerOnce()
{
    QFETCH(QString, how);
    QFETCH(QString, reason);
    ScriptedUi ui;
    const QString folder = PathOf(QStringLiteral("gone"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = how == QLatin1String("full") ? QStringLiteral("/dev/full") : folder + QStringLiteral("/log.csv");
    CSensorDataLogger log;
    AddItem(log, QStringLiteral("A"), 0);
    QVERIFY(log.Open(path, {}, {}));
    // On /dev/full even the first write fails, so the good row is limited to the cases with an
    // ordinary file.
    if (how != QLatin1String("full"))
        QVERIFY(DistributeRow(log, {.values = {"1"}}));
    // On a POSIX system an open file can be removed and still accepts writes through its handle,
    // so a write error alone would not reveal the loss. The logger has to notice that the path is
    // gone.
    if (how == QLatin1String("folder"))
        QVERIFY(QDir(folder).removeRecursively());
    else if (how == QLatin1String("file"))
        QVERIFY(QFile::remove(path));
    log.SetMarkerText(QStringLiteral("kept"));

    // This is the write that fails; it must close the file and clear the open flag.
    QVERIFY(!DistributeRow(log, {.values = {"2"}}));
    QVERIFY(!log.m_bFileOpen);
    QVERIFY(!log.m_file.isOpen());
    QVERIFY(log.IsMarkerPending());   // it goes with the first row that reaches a file
    // Later rows are turned away quietly, first by the flag check in the helper and then by
    // WriteRow itself.
    QVERIFY(!DistributeRow(log, {.values = {"3"}}));
    QVERIFY(!log.WriteRow({"4"}));
    // Three rows were lost but one line is reported, which keeps a fast sensor from flooding the
    // activity log.
    QCOMPARE(ui.Lines(1).size(), 1);
    QVERIFY(ui.Lines(1).first().contains(path));
    QVERIFY2(ui.Lines(1).first().contains(QLatin1Char('(') + reason + QLatin1Char(')')), qPrintable(ui.Lines(1).first()));
    QVERIFY(ui.Lines(2).isEmpty() && ui.Lines(3).isEmpty());
}

void TestSensorDataLogger::failedWriteLeavesWholeRows()
{
    // A file size limit stands in for a full disk: the row that crosses it is written
    // in part, then the write fails (EFBIG instead of a signal).
    ScriptedUi ui;
    const QString path = PathOf(QStringLiteral("limit.csv"));
    CSensorDataLogger log;
    QVERIFY(log.Open(path, {}, {}));
    QVERIFY(log.WriteRow({"first", "row"}));
    const QByteArray first = FileBytes(path);

    // The old limit and signal handler are kept, because both apply to the whole process and would
    // affect later tests.
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process; ignoring it lets the write return EFBIG.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // The first row is 11 bytes long, so the limit is 16. Of the 12 bytes of the second row, 5
    // still fit.
    limited.rlim_cur = rlim_t(first.size() + 5);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool written = log.WriteRow({"second", "row"});
    // Limit and handler are restored before any check, since a failing check returns from the
    // function at once.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!written);
    QVERIFY(!log.m_bFileOpen);
    QCOMPARE(ui.Lines(1).size(), 1);
    QVERIFY2(ui.Lines(1).first().contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(ui.Lines(1).first()));
    // The part of the second row that reached the disk has to be cut off again.
    QCOMPARE(FileBytes(path), first);

    // space again: logging goes on at a row boundary
    QVERIFY(log.Reopen());
    // The new row starts right behind the first one, with no remains of the failed row between
    // them.
    QVERIFY(log.WriteRow({"third", "row"}));
    QCOMPARE(FileBytes(path), first + "third,row\r\n");
}

void TestSensorDataLogger::recordBytes()
{
    CSensorDataLogger log;
    log.m_strFilePath = QStringLiteral("a");
    log.m_strFileTitle = QString();
    log.m_strFileExt = QStringLiteral("c");
    log.m_bHeaderRow = true;
    log.m_bTimeColumn = true;
    log.m_nFrameWidth = 3;
    auto* item = AddItem(log, QStringLiteral("N"), 4, true, 5);
    // Replaces the random id with one whose bytes differ, so the little-endian order 02 01 00 00
    // is visible in the record.
    item->id = 0x0102;
    item->m_dValue = 1.0;
    item->m_nSensorExternalId = -1;
    CArchive ar;
    log.Serialize(ar);

    // A block of 20 + 40 + 5 = 65 zero bytes, which occurs once after the head and once after the
    // column.
    const QByteArray reservedGroups = QByteArray(5 * 4 + 5 * 8 + 5, '\0');
    QByteArray expected;
    // Strings use the MFC Unicode form: the bytes FF FE FF, a length byte, then UTF-16 characters
    // with the low byte first.
    expected += QByteArray::fromHex("fffeff01" "6100");          // path "a"
    expected += QByteArray::fromHex("fffeff00");                 // title ""
    expected += QByteArray::fromHex("fffeff01" "6300");          // extension "c"
    expected += QByteArray::fromHex("01" "00" "01" "00");        // header, id, time, sample
    expected += QByteArray::fromHex("01000000" "00000000");      // reserved 1, 0
    expected += QByteArray::fromHex("03000000");                 // frame width
    expected += reservedGroups;
    expected += QByteArray::fromHex("01000000");                 // one column
    expected += QByteArray::fromHex("02010000" "05000000" "01000000");   // id, precision, text
    expected += QByteArray::fromHex("fffeff01" "4e00");          // name "N"
    expected += QByteArray::fromHex("fffeff00");                 // note ""
    // The double 1.0 is 3FF0000000000000 in hex, stored with its lowest byte first.
    expected += QByteArray::fromHex("000000000000f03f");         // last value 1.0
    expected += QByteArray::fromHex("00000000" "00000000");      // reserved
    expected += QByteArray::fromHex("ffffffff" "04000000");      // external id -1, element 4
    expected += reservedGroups;
    // Comparing as hex text keeps a mismatch readable in the test output.
    QCOMPARE(ar.Data().toHex(), expected.toHex());
}

void TestSensorDataLogger::recordRoundTripAndAppend()
{
    CSensorDataLogger log;
    // The path has 6 + 300 + 4 = 310 characters, more than the single length byte of the short
    // string form can express. The accented letter also checks a character outside ASCII.
    log.m_strFilePath = QStringLiteral("/data/") + QString(300, u'\u00E9') + QStringLiteral(".csv");
    log.m_strFileTitle = QStringLiteral("t");
    log.m_strFileExt = QStringLiteral("csv");
    log.m_bSensorIdColumn = log.m_bSampleColumn = true;
    log.m_nReserved1 = 17;
    log.m_nReserved2 = -4;
    log.m_nFrameWidth = 2;
    // The remainders 50, 3 and 7 run at different paces, so columns that were swapped or shifted
    // while loading differ in several fields.
    for (int i = 0; i < 200; ++i) {
        auto* item = AddItem(log, QStringLiteral("col %1").arg(i), i % 50, i % 3 == 0, i % 7);
        item->m_strNote = QStringLiteral("note %1").arg(i);
        item->m_dValue = i * 0.25;
        item->m_nReserved1 = i;
        item->m_nReserved2 = -i;
        item->m_nSensorExternalId = 1000 + i;
    }
    CArchive store;
    log.Serialize(store);

    CSensorDataLogger loaded;
    // A column that exists before loading shows whether loading replaces the list or extends it.
    AddItem(loaded, QStringLiteral("already there"), 0);
    CArchive load(store.Data());
    loaded.Serialize(load);
    QCOMPARE(load.BytesLeft(), 0);
    QCOMPARE(loaded.m_strFilePath, log.m_strFilePath);
    QCOMPARE(loaded.m_strFileTitle, log.m_strFileTitle);
    QCOMPARE(loaded.m_strFileExt, log.m_strFileExt);
    QCOMPARE(loaded.m_bSensorIdColumn, true);
    QCOMPARE(loaded.m_bSampleColumn, true);
    QCOMPARE(loaded.m_bTimeColumn, false);
    QCOMPARE(loaded.m_bHeaderRow, false);
    QCOMPARE(loaded.m_nReserved1, 17);
    QCOMPARE(loaded.m_nReserved2, -4);
    QCOMPARE(loaded.m_nFrameWidth, 2);
    QCOMPARE(loaded.m_items.GetCount(), 201);   // loading appends to the list
    for (int i = 0; i < 200; ++i) {
        auto* a = log.m_items.AtAs<CSensorDataLoggerItem>(i);
        // The column that was there first takes position 0, so loaded columns sit one place
        // further back than in the source.
        auto* b = loaded.m_items.AtAs<CSensorDataLoggerItem>(i + 1);
        QCOMPARE(b->id, a->id);
        QCOMPARE(b->m_strName, a->m_strName);
        QCOMPARE(b->m_strNote, a->m_strNote);
        QCOMPARE(b->m_nIsText, a->m_nIsText);
        QCOMPARE(b->m_nPrecision, a->m_nPrecision);
        QCOMPARE(b->m_dValue, a->m_dValue);
        QCOMPARE(b->m_nReserved1, a->m_nReserved1);
        QCOMPARE(b->m_nReserved2, a->m_nReserved2);
        QCOMPARE(b->m_nSensorExternalId, a->m_nSensorExternalId);
        QCOMPARE(b->m_nElement, a->m_nElement);
    }
    CArchive again;
    // A new logger is needed for the byte comparison, because the one above holds an extra column.
    CSensorDataLogger copy;
    CArchive load2(store.Data());
    copy.Serialize(load2);
    copy.Serialize(again);
    QCOMPARE(again.Data(), store.Data());
}

void TestSensorDataLogger::damagedRecordThrows_data()
{
    QTest::addColumn<QByteArray>("bytes");
    CSensorDataLogger log;
    AddItem(log, QStringLiteral("A"), 0);
    CArchive ar;
    log.Serialize(ar);
    const QByteArray good = ar.Data();
    // The count follows three empty strings of 4 bytes, four flags, three integers and the 65
    // reserved bytes: 12 + 4 + 12 + 65 = 93. It must be adapted when the head of the record
    // changes.
    const qsizetype countAt = 3 * 4 + 4 + 3 * 4 + 5 * 4 + 5 * 8 + 5;
    QByteArray huge = good;
    // The bytes are the largest 32-bit integer, 2147483647, low byte first.
    huge.replace(countAt, 4, QByteArray::fromHex("ffffff7f"));
    QByteArray negative = good;
    negative.replace(countAt, 4, QByteArray::fromHex("ffffffff"));
    QByteArray tooMany = good;
    // The record says 2 columns but holds the data of one, so loading runs out of bytes at the
    // second.
    tooMany.replace(countAt, 4, QByteArray::fromHex("02000000"));
    QTest::newRow("huge count") << huge;
    QTest::newRow("negative count") << negative;
    QTest::newRow("count beyond the data") << tooMany;
    QTest::newRow("cut inside a column") << good.left(good.size() - 10);
    // Nine bytes cover two empty strings and the first byte of the third.
    QTest::newRow("cut in the head") << good.left(9);
    QTest::newRow("empty") << QByteArray();
}

void TestSensorDataLogger::damagedRecordThrows()
{
    QFETCH(QByteArray, bytes);
    CSensorDataLogger loaded;
    CArchive load(bytes);
    QVERIFY_THROWS_EXCEPTION(CArchiveException, loaded.Serialize(load));
    // The one complete column may already be in the list when the error is raised, but a column
    // read in part must not be.
    QVERIFY(loaded.m_items.GetCount() <= 1);
}

void TestSensorDataLogger::exchangeCopiesTheColumn()
{
    CSensorDataLoggerItem a;
    a.id = 5;
    a.m_nPrecision = 3;
    a.m_nIsText = 1;
    a.m_strName = QStringLiteral("n");
    a.m_strNote = QStringLiteral("note");
    a.m_dValue = 2.5;
    a.m_nReserved1 = 8;
    a.m_nReserved2 = 9;
    a.m_nSensorExternalId = 44;
    a.m_nElement = 6;
    // The pointer is a mere marker value to compare; nothing in this test follows it.
    a.m_pSensor = reinterpret_cast<CUDPSourceSensorItem*>(&a);
    // The highlight is a state of the single object and must not travel with the copy.
    a.m_bHighlighted = true;

    CSensorDataLoggerItem b;
    // The first argument sets the direction: 1 copies from the other column into this one, 0
    // copies this one into the other.
    b.Exchange(1, &a);   // a into b
    CSensorDataLoggerItem c;
    b.Exchange(0, &c);   // b into c
    // The values of c have passed through both directions, so a field forgotten in either one
    // shows up here.
    for (const CSensorDataLoggerItem* x : {&b, &c}) {
        QCOMPARE(x->id, 5);
        QCOMPARE(x->m_nPrecision, 3);
        QCOMPARE(x->m_nIsText, 1);
        QCOMPARE(x->m_strName, QStringLiteral("n"));
        QCOMPARE(x->m_strNote, QStringLiteral("note"));
        QCOMPARE(x->m_dValue, 2.5);
        QCOMPARE(x->m_nReserved1, 8);
        QCOMPARE(x->m_nReserved2, 9);
        QCOMPARE(x->m_nSensorExternalId, 44);
        QCOMPARE(x->m_nElement, 6);
        QCOMPARE(x->m_pSensor, a.m_pSensor);
        QVERIFY(!x->m_bHighlighted);
    }
}

void TestSensorDataLogger::fileLength()
{
    const QString path = PathOf(QStringLiteral("len.csv"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("12345\r\n");
    f.close();
    // Five digits plus carriage return and line feed make 7 bytes.
    QCOMPARE(CSensorDataLogger::GetFileLength(path), 7);
    // A path without a file and a folder both give 0, so the result cannot tell them from an empty
    // file.
    QCOMPARE(CSensorDataLogger::GetFileLength(PathOf(QStringLiteral("none.csv"))), 0);
    QCOMPARE(CSensorDataLogger::GetFileLength(m_dir.path()), 0);
}

void TestSensorDataLogger::rowsStayWholeWhileTheFileIsClosedAndReopened()
{
    // The receiver thread writes while the user-interface thread closes, reopens and
    // marks: every line in the file must be one whole row.
    const QString path = PathOf(QStringLiteral("race.csv"));
    CSensorDataLogger log;
    QVERIFY(log.Open(path, {}, {}));
    // A long field makes each row big enough for a torn or mixed write to be recognised.
    const QString longField(200, u'v');
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::thread writer([&] {
        for (int n = 0; !stop.load(); ++n) {
            // Rows refused while the file is closed are dropped and not counted. Their numbers are
            // used up, so the numbers in the file can have gaps.
            if (log.WriteRow({QString::number(n), longField}))
                ++written;
        }
    });
    // (a check that fails returns with the writer stopped and joined)
    auto quiet = qScopeGuard([&] {
        stop = true;
        writer.join();
    });
    for (int i = 0; i < 300; ++i) {
        log.Close();
        // A marker that no row has picked up is replaced by the next one, so not every number has
        // to appear in the file.
        log.SetMarkerText(QStringLiteral("m%1").arg(i));
        QVERIFY(log.Reopen());
    }
    // The loop ends with the file open, so the writer must get rows through and take the last
    // marker with it; the wait gives it time for that.
    QTRY_VERIFY_WITH_TIMEOUT(written.load() > 0 && !log.IsMarkerPending(), 30000);
    // The thread is joined by hand from here on, and a second join by the guard would be an error.
    quiet.dismiss();
    stop = true;
    writer.join();
    // The file is closed after the writer has ended, so its content is final when it is read.
    log.Close();

    const QList<QByteArray> lines = FileBytes(path).split('\n');
    // Rows end in a line feed, so the split leaves an empty piece behind the last one; anything
    // else there would be an unfinished row.
    QCOMPARE(lines.last(), QByteArray());
    // The number of lines must equal the successful writes, so no reported row is lost and no
    // refused row has reached the file.
    QCOMPARE(lines.size() - 1, written.load());
    // The split removes the line feed and leaves the carriage return. A line is a number, exactly
    // 200 letters v and at most one marker such as m12.
    const QRegularExpression whole(QStringLiteral("^\\d+,v{200}(,m\\d+)?\\r$"));
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        QVERIFY2(whole.match(QString::fromLatin1(lines[i])).hasMatch(), lines[i].constData());
}

// QTEST_GUILESS_MAIN sets up a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestSensorDataLogger)
#include "tst_sensordatalogger.moc"
