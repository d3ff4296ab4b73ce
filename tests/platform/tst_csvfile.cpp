/*
 * Checks CCSVFile from splitting a single line up to reading and writing whole files. SplitRow is
 * tested on strings in memory; the file tests put exact bytes into a temporary folder, read them
 * back row by row, and compare written files byte for byte. Later tests cover random bytes, lines
 * beyond MaxLineBytes, files that cannot be opened and writes that are abandoned. A writer's
 * content is in place only once it has been closed or its scope has ended normally, so the tests
 * end that scope before they read.
 */
#include "platform/CSVFile.h"
#include "platform/FileException.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

class TestCsvFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void splitRow_data();
    void splitRow();
    void readRowReusesAndClearsTheArray();
    void splitKeepsStorageButNotSharedText();
    void readsFileLines_data();
    void readsFileLines();
    void writeRowBytes_data();
    void writeRowBytes();
    void writtenRowsReadBackTheSame();
    void garbageIsReadWithoutHarm();
    void hugeLineIsCutAndTheNextLineRead();
    void lineLengthsAroundTheCap_data();
    void lineLengthsAroundTheCap();
    void unbalancedQuoteEndsWithItsLine();
    void openFailuresThrow();
    void unfinishedWriteKeepsTheOldFile();
    void exampleDataFileReads();

private:
    QString WriteBytes(const QByteArray& bytes);
    QList<QStringList> ReadAll(const QString& path);

    // The folder and the files in it are deleted when the test object goes away.
    QTemporaryDir m_dir;
    // Numbers the files of WriteBytes, so that a test can create several without one replacing
    // another.
    int m_nFile = 0;
};

// QtTest calls init before each test function and each data row. If the folder could not be
// created, the test is not run.
void TestCsvFile::init()
{
    QVERIFY(m_dir.isValid());
}

QString TestCsvFile::WriteBytes(const QByteArray& bytes)
{
    const QString path = m_dir.filePath(QStringLiteral("f%1.csv").arg(++m_nFile));
    QFile f(path);
    // The QVERIFY macros return without a value and so cannot be used in a function that returns a
    // QString; a failure stops the program instead. The file is flushed and closed when f goes out
    // of scope, before the caller opens the path.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write test file");
    return path;
}

QList<QStringList> TestCsvFile::ReadAll(const QString& path)
{
    CCSVFile file(path, false);
    QList<QStringList> rows;
    QStringList fields;
    while (file.ReadRow(fields))
        rows.append(fields);
    return rows;
}

void TestCsvFile::splitRow_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("plain") << "a,b,c" << QStringList{"a", "b", "c"};
    QTest::newRow("nothing between commas") << "a,,b" << QStringList{"a", "", "b"};
    QTest::newRow("leading comma") << ",a" << QStringList{"", "a"};
    QTest::newRow("trailing comma adds nothing") << "a," << QStringList{"a"};
    // A comma ends a field, and nothing follows the last one: "a,," holds the field "a" and an
    // empty one, but no third. By the same rule "," is one empty field and an empty line has none.
    QTest::newRow("two trailing commas") << "a,," << QStringList{"a", ""};
    QTest::newRow("only a comma") << "," << QStringList{""};
    QTest::newRow("empty line") << "" << QStringList{};
    QTest::newRow("spaces stay") << "  a  , b " << QStringList{"  a  ", " b "};
    QTest::newRow("quoted comma") << "\"a,b\",c" << QStringList{"a,b", "c"};
    QTest::newRow("doubled quote") << "\"say \"\"hi\"\"\",x" << QStringList{"say \"hi\"", "x"};
    QTest::newRow("closing quote last") << "x,\"a\"" << QStringList{"x", "a"};
    QTest::newRow("quoted then trailing comma") << "\"a\"," << QStringList{"a"};
    QTest::newRow("empty quoted field") << "\"\",b" << QStringList{"", "b"};
    // The character after a closing quote is taken in the comma's place whatever it is. Here that
    // is the x, so the real comma then ends an empty field.
    QTest::newRow("letter after closing quote") << "\"word\"x,second" << QStringList{"word", "", "second"};
    QTest::newRow("unclosed quote runs to the end") << "a,\"open, still" << QStringList{"a", "open, still"};
    // The two quotes after the a stand for one literal quote, which leaves the field unclosed; it
    // ends with the line.
    QTest::newRow("doubled quote at the end") << "\"a\"\"" << QStringList{"a\""};
    QTest::newRow("quote not first stays") << " \"x\",y" << QStringList{" \"x\"", "y"};
    QTest::newRow("quote inside plain field") << "ab\"c,d" << QStringList{"ab\"c", "d"};
    QTest::newRow("control characters stay") << QString("a\tb\r,\x01") << QStringList{"a\tb\r", "\x01"};
    QTest::newRow("nul stays") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << QStringList{QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"))};
}

void TestCsvFile::splitRow()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    // Six old entries are more than any row above yields, so each case also checks that surplus
    // entries are removed.
    QStringList out{"stale", "stale", "stale", "stale", "stale", "stale"};
    CCSVFile::SplitRow(line, out);
    QCOMPARE(out, fields);
}

void TestCsvFile::splitKeepsStorageButNotSharedText()
{
    QStringList fields;
    CCSVFile::SplitRow(u"alpha,beta,\"g,h\"", fields);
    // These addresses are compared after the next split. The new texts are shorter than the old
    // ones, so they fit the storage already there.
    const QChar* first = fields[0].constData();
    const QChar* second = fields[1].constData();
    CCSVFile::SplitRow(u"one,two,\"x\"", fields);
    QCOMPARE(fields, (QStringList{"one", "two", "x"}));
    // a row after row split writes over the strings already in place
    QCOMPARE(fields[0].constData(), first);
    QCOMPARE(fields[1].constData(), second);
    // a field that was handed on keeps its text when the list is split again
    const QString keptPlain = fields[0];
    const QString keptQuoted = fields[2];
    CCSVFile::SplitRow(u"three,\"y\"\"\"", fields);
    QCOMPARE(fields, (QStringList{"three", "y\""}));
    QCOMPARE(keptPlain, QStringLiteral("one"));
    QCOMPARE(keptQuoted, QStringLiteral("x"));
}

void TestCsvFile::readRowReusesAndClearsTheArray()
{
    const QString path = WriteBytes("a,b,c\r\nd\r\n\r\n");
    CCSVFile file(path, false);
    QStringList fields{"x", "y", "z", "w"};
    QVERIFY(file.ReadRow(fields));
    QCOMPARE(fields, (QStringList{"a", "b", "c"}));
    QVERIFY(file.ReadRow(fields));
    QCOMPARE(fields, QStringList{"d"});
    QVERIFY(file.ReadRow(fields));   // an empty line is a row without fields
    QVERIFY(fields.isEmpty());
    fields = QStringList{"kept"};
    // The false return, not an empty list, marks the end of the file, because an empty line also
    // gives an empty list.
    QVERIFY(!file.ReadRow(fields));  // the end leaves the array alone
    QCOMPARE(fields, QStringList{"kept"});
    QVERIFY(!file.ReadRow(fields));
}

void TestCsvFile::readsFileLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QStringList>>("rows");

    QTest::newRow("crlf") << QByteArray("a,b\r\nc\r\n") << QList<QStringList>{{"a", "b"}, {"c"}};
    QTest::newRow("lf") << QByteArray("a,b\nc\n") << QList<QStringList>{{"a", "b"}, {"c"}};
    QTest::newRow("mixed, last without end") << QByteArray("a\r\nb\nc") << QList<QStringList>{{"a"}, {"b"}, {"c"}};
    QTest::newRow("empty lines") << QByteArray("\r\n\nx\r\n") << QList<QStringList>{{}, {}, {"x"}};
    QTest::newRow("empty file") << QByteArray() << QList<QStringList>{};
    QTest::newRow("lone cr stays") << QByteArray("a\rb\n") << QList<QStringList>{{"a\rb"}};
    // The literal is split after \xA3 because the hex escape would otherwise take in the digit 5.
    // Bytes above 0x7F turn into the characters with the same codes.
    QTest::newRow("latin-1 bytes") << QByteArray("\xE9t\xE9,\xFF,\xA3" "5\r\n")
                                   << QList<QStringList>{{QStringLiteral(u"\u00E9t\u00E9"), QStringLiteral(u"\u00FF"), QStringLiteral(u"\u00A35")}};
    // The line end closes the open field, so the first row is "a". The second line starts with a
    // plain b, which makes its quote ordinary text.
    QTest::newRow("quote does not span lines") << QByteArray("\"a\r\nb\"\r\n") << QList<QStringList>{{"a"}, {"b\""}};
}

void TestCsvFile::readsFileLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QStringList>, rows);
    QCOMPARE(ReadAll(WriteBytes(bytes)), rows);
}

void TestCsvFile::writeRowBytes_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("no fields: empty line") << QStringList{} << QByteArray("\r\n");
    QTest::newRow("plain") << QStringList{"a", "b"} << QByteArray("a,b\r\n");
    QTest::newRow("empty fields") << QStringList{"", "", "x"} << QByteArray(",,x\r\n");
    // This row does not survive a round trip: the reader drops the empty field after the last
    // comma and returns just "a".
    QTest::newRow("trailing empty field") << QStringList{"a", ""} << QByteArray("a,\r\n");
    QTest::newRow("comma quoted") << QStringList{"a,b", "c"} << QByteArray("\"a,b\",c\r\n");
    QTest::newRow("quote doubled") << QStringList{"say \"hi\""} << QByteArray("\"say \"\"hi\"\"\"\r\n");
    QTest::newRow("spaces unquoted") << QStringList{" a ", "b "} << QByteArray(" a ,b \r\n");
    // The line feed goes out as CR LF and without quotes, so reading the file back gives two rows.
    QTest::newRow("line feed unquoted") << QStringList{"one\ntwo"} << QByteArray("one\r\ntwo\r\n");
    // Characters up to U+00FF are written as one byte; the euro sign lies beyond that and becomes
    // a question mark.
    QTest::newRow("latin-1 and beyond") << QStringList{QStringLiteral(u"\u00E9\u00FF"), QStringLiteral(u"\u20AC1")}
                                        << QByteArray("\xE9\xFF,?1\r\n");
}

void TestCsvFile::writeRowBytes()
{
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath(QStringLiteral("w.csv"));
    {
        // The inner scope makes the writer finish the file before it is opened for reading below.
        CCSVFile file(path, true);
        file.WriteRow(fields);
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes);
    // EncodeRow yields the same bytes without a file, including the line end and the expanded line
    // feed.
    QCOMPARE(CCSVFile::EncodeRow(fields), bytes);
}

void TestCsvFile::writtenRowsReadBackTheSame()
{
    // Fields from an alphabet heavy in what needs quoting; rows avoid the documented
    // exceptions (an empty last field, line feeds, a lone empty field).
    QRandomGenerator rng(1234);
    const QString alphabet = QStringLiteral(u"ab ,\"\u00E9\u00FF\t\r;'x");
    QList<QStringList> rows;
    for (int r = 0; r < 2000; ++r) {
        QStringList row;
        // The upper bound is exclusive: 1 to 11 fields of 0 to 9 characters.
        const int n = int(rng.bounded(1, 12));
        for (int i = 0; i < n; ++i) {
            QString f;
            const int len = int(rng.bounded(0, 10));
            for (int c = 0; c < len; ++c)
                f.append(alphabet[rng.bounded(alphabet.size())]);
            row.append(f);
        }
        // Covers two of the exceptions at once, since a lone field is also the last one. Line
        // feeds are avoided by leaving them out of the alphabet.
        if (row.last().isEmpty())
            row.last() = QStringLiteral("end");
        rows.append(row);
    }
    const QString path = m_dir.filePath(QStringLiteral("round.csv"));
    {
        CCSVFile file(path, true);
        for (const QStringList& row : rows)
            file.WriteRow(row);
        // Closing explicitly finishes the file while the object still exists, so that IsOpen can
        // be checked afterwards.
        file.Close();
        QVERIFY(!file.IsOpen());
    }
    QCOMPARE(ReadAll(path), rows);
}

void TestCsvFile::garbageIsReadWithoutHarm()
{
    QRandomGenerator rng(99);
    QByteArray bytes(2 * 1024 * 1024, Qt::Uninitialized);
    for (char& c : bytes) {
        const quint32 r = rng.bounded(256u);
        // plenty of the bytes the reader cares about
        c = r < 20 ? '"' : r < 40 ? ',' : r < 45 ? '\n' : r < 50 ? '\r' : char(r);
    }
    const QString path = WriteBytes(bytes);
    CCSVFile file(path, false);
    QStringList fields;
    qint64 rows = 0;
    qint64 chars = 0;
    while (file.ReadRow(fields)) {
        ++rows;
        for (const QString& f : fields)
            chars += f.size();
    }
    QVERIFY(rows > 1000);
    // Each byte gives at most one character, and separators and line ends give none, so the total
    // has to stay below the file size.
    QVERIFY(chars > 0 && chars < bytes.size());
}

void TestCsvFile::hugeLineIsCutAndTheNextLineRead()
{
    QByteArray bytes = "head,";
    bytes += QByteArray(10 * 1024 * 1024, 'x');
    bytes += "\r\nnext,row\r\n";
    const QString path = WriteBytes(bytes);
    CCSVFile file(path, false);
    QStringList fields;
    QVERIFY(file.ReadRow(fields));
    QVERIFY(file.LastLineTruncated());
    QCOMPARE(fields.size(), 2);
    QCOMPARE(fields[0], QStringLiteral("head"));
    // The cap counts the bytes of the whole line, and "head," uses five of them.
    QCOMPARE(fields[1].size(), CCSVFile::MaxLineBytes - 5);
    // The rest of the long line has to be skipped up to its end; otherwise this row would begin
    // with leftover x characters. The truncation flag describes the latest line and goes back to
    // false.
    QVERIFY(file.ReadRow(fields));
    QVERIFY(!file.LastLineTruncated());
    QCOMPARE(fields, (QStringList{"next", "row"}));
    QVERIFY(!file.ReadRow(fields));
}

void TestCsvFile::lineLengthsAroundTheCap_data()
{
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<QByteArray>("end");
    const qsizetype cap = CCSVFile::MaxLineBytes;
    // Tries each length with CR LF, LF and no line end, 12 rows in total. A line of exactly the
    // cap counts as whole; one byte more counts as cut. The row names give the distance from the
    // cap, such as "-2 crlf".
    for (qsizetype len : {cap - 2, cap - 1, cap, cap + 1}) {
        QTest::addRow("%lld crlf", qlonglong(len - cap)) << len << QByteArray("\r\n");
        QTest::addRow("%lld lf", qlonglong(len - cap)) << len << QByteArray("\n");
        QTest::addRow("%lld eof", qlonglong(len - cap)) << len << QByteArray();
    }
}

void TestCsvFile::lineLengthsAroundTheCap()
{
    // the CR of a CR LF can fall just beyond the kept part: it must not leak into the field
    QFETCH(qsizetype, length);
    QFETCH(QByteArray, end);
    QByteArray bytes = QByteArray(length, 'y') + end;
    // A short second line shows that reading goes on right after the line end, whether or not the
    // first line was cut.
    if (!end.isEmpty())
        bytes += "z\n";
    CCSVFile file(WriteBytes(bytes), false);
    QStringList fields;
    QVERIFY(file.ReadRow(fields));
    QCOMPARE(fields.size(), 1);
    QCOMPARE(fields[0], QString(qMin(length, CCSVFile::MaxLineBytes), u'y'));
    QCOMPARE(file.LastLineTruncated(), length > CCSVFile::MaxLineBytes);
    if (!end.isEmpty()) {
        QVERIFY(file.ReadRow(fields));
        QCOMPARE(fields, QStringList{"z"});
    }
    QVERIFY(!file.ReadRow(fields));
}

// In the first line the open quote turns the comma into text. The second line is an opening quote
// and a doubled one, which gives a single quote character. The last line is a lone quote and
// yields one empty field, not an empty row.
void TestCsvFile::unbalancedQuoteEndsWithItsLine()
{
    const QString path = WriteBytes("\"abc,def\r\n\"\"\"\r\nnext\r\n\"");
    QCOMPARE(ReadAll(path), (QList<QStringList>{{"abc,def"}, {"\""}, {"next"}, {""}}));
}

void TestCsvFile::openFailuresThrow()
{
    // Caught by hand because the cause and the file name matter here, not just the exception type.
    try {
        CCSVFile file(m_dir.filePath(QStringLiteral("missing.csv")), false);
        QFAIL("opened a missing file");
    } catch (const CFileException& e) {
        QCOMPARE(e.m_cause, CFileException::fileNotFound);
        QVERIFY(e.m_strFileName.endsWith(QStringLiteral("missing.csv")));
    }
    // With true the file is opened for writing, and a missing folder is reported by the
    // constructor already, not by the first WriteRow.
    QVERIFY_THROWS_EXCEPTION(CFileException, CCSVFile(m_dir.filePath(QStringLiteral("no/such/dir.csv")), true));
    QVERIFY_THROWS_EXCEPTION(CFileException, CCSVFile(m_dir.path(), false));   // a folder
    // a reading file takes no rows
    CCSVFile reading(WriteBytes("a\n"), false);
    QVERIFY_THROWS_EXCEPTION(CFileException, reading.WriteRow({"x"}));
}

void TestCsvFile::unfinishedWriteKeepsTheOldFile()
{
    const QString path = WriteBytes("old,content\r\n");
    try {
        CCSVFile file(path, true);
        file.WriteRow({"new"});
        // The exception unwinds the writer before Close is called. Its destructor must then drop
        // the new row and leave the old file as it was, whereas the block further down leaves its
        // scope normally and replaces the content.
        throw std::runtime_error("caller gave up");
    } catch (const std::runtime_error&) {
    }
    QCOMPARE(ReadAll(path), (QList<QStringList>{{"old", "content"}}));
    {
        CCSVFile file(path, true);
        file.WriteRow({"new"});
    }
    QCOMPARE(ReadAll(path), QList<QStringList>{{"new"}});
}

void TestCsvFile::exampleDataFileReads()
{
    // The folder is a macro holding a string literal, which the build has to define; the compiler
    // joins it with the file name.
    const QList<QStringList> rows = ReadAll(QStringLiteral(VISTREL_EXAMPLES_DIR "/bench-run.csv"));
    // Also makes sure that first() below has a row to return.
    QVERIFY(rows.size() > 100);
    const QStringList header = rows.first();
    QCOMPARE(header.value(0), QStringLiteral("Sensor"));
    QCOMPARE(header.value(1), QStringLiteral("Time"));
    // Starts below zero so that a first time of 0 passes. Equal times in a row are accepted as
    // well.
    double previous = -1;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        // Equal field counts also make the index 1 below valid, because the header is known to
        // have a second column.
        QCOMPARE(rows[i].size(), header.size());
        bool ok = false;
        const double t = rows[i][1].toDouble(&ok);
        QVERIFY(ok);
        QVERIFY(t >= previous);
        previous = t;
    }
}

QTEST_GUILESS_MAIN(TestCsvFile)
#include "tst_csvfile.moc"
