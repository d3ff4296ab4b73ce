// The CSV timeline's model: the line index and time range over small files, stepping
// to every row, bookmarks and datasets, binding and registration, and the records of
// the timeline, its bookmarks and datasets pinned byte by byte.

#include "ArchiveTesting.h"
#include "ByteBuilder.h"
#include "TimelineRig.h"
#include "charts/ChartCSVSourceLink.h"
#include "charts/ChartCSVTimelineLoader.h"
#include "charts/ChartKinds.h"
#include "platform/CSVFile.h"
#include "platform/Numbers.h"
#include "platform/TextFile.h"

#include <QtTest>
#include <cmath>

// Exercises a timeline bound to a CSV source, and the records that save it. A test writes its file
// through the rig and sets the source's header and time column options first, then calls
// BindSource, which builds the line index and time range from them and registers the timeline with
// the source. The stepping tests also call Start before binding, and then compare what the
// source's subscribers received. Registration is a pointer kept in the source, so copying,
// deleting and rebinding are each checked against it. The record tests work without any file, on
// hand-built bytes. A slot ending in _data supplies the rows for the slot of the same name.
class tst_CsvTimeline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void indexAndRange_data();
    void indexAndRange();
    void stepsToEveryRow_data();
    void stepsToEveryRow();
    void emptyLineInsideIsSteppedOver();
    void formatTime_data();
    void formatTime();
    void barClickAddsThenSelectsBookmark();
    void barClickUnboundAddsNothing();
    void dataSetValues_data();
    void dataSetValues();
    void fieldValueSplitsAsRows_data();
    void fieldValueSplitsAsRows();
    void growingStripMovesCentreHalf();
    void bindingUnknownIdLeavesUnbound();
    void copiesNeverRegister();
    void deletedTimelineUnregisters();
    void rebindingMovesRegistration();
    void recordBytes();
    void recordCutShortIsRefused();
    void recordCountsOutOfRangeAreRefused_data();
    void recordCountsOutOfRangeAreRefused();
    void chartRecordRoundTrip();
};

// Offsets at which the lines of the bytes begin (a last line without its end counts).
static QList<qint64> LineStarts(const QByteArray& bytes)
{
    // A plain scan that serves as the reference for the timeline's index. For "A\nB\n" it gives 0
    // and 2: the last line end has nothing after it and opens no further line. Empty input has no
    // lines at all.
    QList<qint64> starts;
    if (bytes.isEmpty())
        return starts;
    starts << 0;
    for (qint64 i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' && i + 1 < bytes.size())
            starts << i + 1;
    return starts;
}

void tst_CsvTimeline::indexAndRange_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("header");
    QTest::addColumn<int>("timeColumn");   // -1: the fixed rate of 100 rows per second
    QTest::addColumn<int>("totalRows");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");

    // At 100 rows per second a row lasts 10 ms, and the end lies after the last row: 3 rows end at
    // 30.
    QTest::newRow("LF, rate") << TimelineRows(3) << false << -1 << 3 << 0.0 << 30.0;
    QTest::newRow("CR LF, header, rate") << TimelineRows(2, "\r\n", true) << true << -1 << 2 << 0.0 << 20.0;
    // With a time column the range runs from the first row's value to the last row's, here 100 to
    // 900, with nothing added for the duration of the last row.
    QTest::newRow("time column") << QByteArray("A,100,1\nA,250,2\nA,900,3\n") << false << 1 << 3 << 100.0 << 900.0;
    QTest::newRow("time column, header, no last line end")
        << QByteArray("key,time,v\r\nA,100,1\r\nA,900,2") << true << 1 << 2 << 100.0 << 900.0;
    // Column 7 does not exist in these rows. The rows still count, but the range stays at 0 to 0.
    QTest::newRow("time column outside the fields") << TimelineRows(3) << false << 7 << 3 << 0.0 << 0.0;
    QTest::newRow("0 rows") << QByteArray() << false << -1 << 0 << 0.0 << 0.0;
    QTest::newRow("header only") << QByteArray("key,time,value\n") << true << 1 << 0 << 0.0 << 0.0;
    QTest::newRow("1 row") << TimelineRows(1) << false << -1 << 1 << 0.0 << 10.0;
    // One row at time 0 makes start and end equal. This is the case where a rate computed from the
    // span could divide by zero.
    QTest::newRow("1 row, time column") << TimelineRows(1) << false << 1 << 1 << 0.0 << 0.0;
    QTest::newRow("2 rows") << TimelineRows(2, "\r\n") << false << 1 << 2 << 0.0 << 10.0;
    // The empty line counts as a row, so the range is 3 times 10 ms.
    QTest::newRow("empty line inside") << QByteArray("A,0,1\n\nA,20,3\n") << false << -1 << 3 << 0.0 << 30.0;
    QTest::newRow("1000 rows, header") << TimelineRows(1000, "\n", true) << true << -1 << 1000 << 0.0 << 10000.0;
    // The last of 1000 rows carries the time 999 * 10 = 9990, whereas the fixed rate in the row
    // above ends at 10000.
    QTest::newRow("1000 rows, time column") << TimelineRows(1000, "\r\n", true) << true << 1 << 1000 << 0.0 << 9990.0;
    // lines of 1 byte to 40 KB: distances of one, two and three bytes in the index, over
    // blocks of 64 lines
    QByteArray mixed;
    int lines = 0;
    for (int length : {1, 2, 127, 128, 129, 16383, 16384, 16385, 40000})
        for (int k = 0; k < (length < 200 ? 23 : 2); ++k, ++lines)
            mixed += QByteArray(length - 1, 'x') + '\n';
    QTest::newRow("lines of 1 byte to 40 KB") << mixed << false << -1 << lines << 0.0 << lines * 10.0;
}

void tst_CsvTimeline::indexAndRange()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, header);
    QFETCH(int, timeColumn);
    QFETCH(int, totalRows);
    QFETCH(double, start);
    QFETCH(double, end);

    TimelineRig rig;
    rig.Write(bytes);
    rig.source->m_bHeaderRow = header;
    rig.source->m_bUseTimeColumn = timeColumn >= 0;
    // The table uses -1 for the fixed rate; the source gets 0 instead, and m_bUseTimeColumn alone
    // says that no column is used.
    rig.source->m_nTimeColumn = qMax(0, timeColumn);
    CChartCSVTimeline& t = rig.Timeline();
    // Binding comes after the file and options are in place, as the results checked below depend
    // on them.
    t.BindSource(TimelineRig::kSourceId);

    const QList<qint64> starts = LineStarts(bytes);
    // The index counts physical lines, the header included, while m_nTotalRows leaves the header
    // out: with a header and 2 rows the index has 3 entries.
    QCOMPARE(t.LineIndex().Count(), qint64(starts.size()));
    for (int i = 0; i < starts.size(); ++i)
        QCOMPARE(t.LineIndex().Offset(i), starts[i]);
    // Asking one past the last line must answer -1 and not an offset, as this is how the end of
    // the file can be told from a line.
    QCOMPARE(t.LineIndex().Offset(starts.size()), qint64(-1));
    QCOMPARE(t.m_nTotalRows, totalRows);
    QCOMPARE(t.m_dStartTime, start);
    // the rate's quotient is taken in single precision
    QVERIFY2(qAbs(t.m_dEndTime - end) < 1e-3, qPrintable(QString::number(t.m_dEndTime)));
    QCOMPARE(t.m_strEndText, CChartCSVTimeline::FormatTimelineTime(t.m_dEndTime));
    // With 0 rows or a span of 0, an unguarded quotient would be infinite or not a number and
    // spoil whatever position is computed from it.
    QVERIFY(std::isfinite(t.m_fRowsPerMs) && std::isfinite(t.m_fTickSpacing));
    QCOMPARE(rig.Registered(), &t);
}

void tst_CsvTimeline::stepsToEveryRow_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QByteArray>("end");
    QTest::addColumn<bool>("header");
    QTest::newRow("1 row") << 1 << QByteArray("\n") << false;
    QTest::newRow("2 rows, CR LF") << 2 << QByteArray("\r\n") << false;
    QTest::newRow("2 rows, header") << 2 << QByteArray("\n") << true;
    QTest::newRow("7 rows, header, CR LF") << 7 << QByteArray("\r\n") << true;
}

void tst_CsvTimeline::stepsToEveryRow()
{
    QFETCH(int, rows);
    QFETCH(QByteArray, end);
    QFETCH(bool, header);

    TimelineRig rig;
    rig.Write(TimelineRows(rows, end.constData(), header));
    rig.source->m_bHeaderRow = header;
    QVERIFY(rig.Start());
    CChartCSVTimeline& t = rig.Timeline();
    t.BindSource(TimelineRig::kSourceId);
    // Rows are addressed by line number, so a header moves the first data row to 1. With 7 rows
    // and a header the rows run from 1 to 7.
    const int first = header ? 1 : 0;
    QVERIFY(t.StepTo(first));
    // The third field of row i is 100 + i and the second i * 10. For 2 rows the whole sequence is
    // 100, 101, then 100 again on the way back.
    QList<double> expected{100.0};
    // ">" reaches every row, the last two included, and stops at the last
    for (int i = 1; i < rows; ++i) {
        // StepRow answers with the step it made: 1, -1, or 0 at either end, where the current row
        // stays as it is.
        QCOMPARE(t.StepRow(+1), 1);
        expected << 100.0 + i;
        QCOMPARE(t.m_nCurrentRow, first + i);
        // For the second row of a file with a header this reads "Data Row [2] A,10,101". It also
        // shows that no carriage return of a CR LF line is left at the end.
        QCOMPARE(t.m_strStatusText, QStringLiteral("Data Row [%1] A,%2,%3").arg(first + i).arg(i * 10).arg(100 + i));
    }
    QCOMPARE(t.StepRow(+1), 0);
    QCOMPARE(t.m_nCurrentRow, first + rows - 1);
    // "<" back to the first row, and no further
    for (int i = rows - 2; i >= 0; --i) {
        QCOMPARE(t.StepRow(-1), -1);
        expected << 100.0 + i;
    }
    QCOMPARE(t.StepRow(-1), 0);
    QCOMPARE(t.m_nCurrentRow, first);
    // every row reached the source's subscribers, with its line end gone
    QCOMPARE(rig.Received(), expected);
}

void tst_CsvTimeline::emptyLineInsideIsSteppedOver()
{
    TimelineRig rig;
    rig.Write("A,0,100\n\nA,20,102\n");
    QVERIFY(rig.Start());
    CChartCSVTimeline& t = rig.Timeline();
    t.BindSource(TimelineRig::kSourceId);
    QVERIFY(t.StepTo(0));
    // An empty line is a row like the others for stepping, so the step succeeds, but no value goes
    // out: subscribers see 100 and 102 with nothing between them.
    QCOMPARE(t.StepRow(+1), 1);   // the empty line: nothing to hand on
    QCOMPARE(t.m_nLastLineLength, 0);
    QCOMPARE(t.StepRow(+1), 1);
    QCOMPARE(rig.Received(), (QList<double>{100.0, 102.0}));
}

void tst_CsvTimeline::formatTime_data()
{
    QTest::addColumn<double>("ms");
    QTest::addColumn<QString>("text");
    // 61234 ms is 1 minute, 1 second and 234 ms, and the last pair shows the final two digits of
    // 234.
    QTest::newRow("61234 ms") << 61234.0 << QStringLiteral("01:01:34");
    // Minutes do not carry over into hours, so 62 stays in the first pair.
    QTest::newRow("62 min 5 s") << (62 * 60 + 5) * 1000.0 << QStringLiteral("62:05:00");
    QTest::newRow("10 s") << 10000.0 << QStringLiteral("00:10:00");
    QTest::newRow("0") << 0.0 << QStringLiteral("00:00:00");
}

void tst_CsvTimeline::formatTime()
{
    QFETCH(double, ms);
    QFETCH(QString, text);
    QCOMPARE(CChartCSVTimeline::FormatTimelineTime(ms), text);
}

void tst_CsvTimeline::barClickAddsThenSelectsBookmark()
{
    TimelineRig rig;
    rig.Write(TimelineRows(400, "\n", true));
    rig.source->m_bHeaderRow = true;
    CChartCSVTimeline& t = rig.Timeline();
    t.BindSource(TimelineRig::kSourceId);
    QCOMPARE(t.m_nTotalRows, 400);
    // A quarter of the way along the bar over 400 rows is row 100, which also gives the bookmark
    // its default name.
    const int quarter = t.m_nBarLeft + (t.m_nBarRight - t.m_nBarLeft) / 4;
    QCOMPARE(t.OnClick(QPoint(quarter, t.m_nBarY)), int(CChartCSVTimeline::CLICK_BAR));
    QCOMPARE(t.m_bookmarks.GetCount(), 1);
    const auto* bookmark = t.m_bookmarks.FirstAs<CChartCSVBookmark>();
    QCOMPARE(bookmark->m_strName, QStringLiteral("Marker 100"));
    QCOMPARE(bookmark->m_nRow, 100);
    QCOMPARE(bookmark->m_ptMarker.x, quarter);
    // This point lies 2 to the right and 1 below the first, on the bar as well as in the new
    // marker's box. The bookmark has to be tried before the bar, or the click would add a second
    // marker nearly on top of the first.
    QCOMPARE(t.OnClick(QPoint(quarter + 2, t.m_nBarY + 1)), int(CChartCSVTimeline::CLICK_BOOKMARK));
    QCOMPARE(t.m_pSelectedBookmark, bookmark);
    QCOMPARE(t.m_bookmarks.GetCount(), 1);
    QVERIFY(t.m_bBookmarksChanged);
}

void tst_CsvTimeline::barClickUnboundAddsNothing()
{
    TimelineRig rig;
    CChartCSVTimeline& t = rig.Timeline();
    // The click is still reported as one on the bar, but without a source there is no row to mark,
    // so the list stays empty. Stepping likewise answers 0.
    QCOMPARE(t.OnClick(QPoint(t.m_nBarLeft + 50, t.m_nBarY)), int(CChartCSVTimeline::CLICK_BAR));
    QVERIFY(t.m_bookmarks.IsEmpty());
    QCOMPARE(t.StepRow(+1), 0);
}

void tst_CsvTimeline::dataSetValues_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("header");
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::newRow("1, 5, 3") << QByteArray("A,0,1\nA,1,5\nA,2,3\n") << false << 2 << QList<double>{1, 5, 3} << 1.0 << 5.0;
    // Values are stored by line number, so the header occupies slot 0 with a placeholder of 0. The
    // minimum is 7, which shows that the placeholder is left out of the range.
    QTest::newRow("header: slot 0 stays 0")
        << QByteArray("k,t,v\r\nA,0,7\r\nA,1,9\r\n") << true << 2 << QList<double>{0, 7, 9} << 7.0 << 9.0;
    QTest::newRow("rows short of the column")
        << QByteArray("A,0,4\nA,1\n\nA,2,6") << false << 2 << QList<double>{4, 0, 0, 6} << 4.0 << 6.0;
    QTest::newRow("constant column") << QByteArray("A,0,2\nA,1,2\n") << false << 2 << QList<double>{2, 2} << 2.0 << 2.0;
}

void tst_CsvTimeline::dataSetValues()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, header);
    QFETCH(int, column);
    QFETCH(QList<double>, values);
    QFETCH(double, minimum);
    QFETCH(double, maximum);

    TimelineRig rig;
    rig.Write(bytes);
    rig.source->m_bHeaderRow = header;
    CChartCSVTimeline& t = rig.Timeline();
    t.BindSource(TimelineRig::kSourceId);
    // Column numbers start at 0, so 2 is the third field. The data set is added after binding
    // because its values are read from the bound file.
    CChartCSVDataSet* d = t.AddDataSet(QStringLiteral("Level"), column);
    QVERIFY(d);
    QCOMPARE(QList<double>(d->m_values.begin(), d->m_values.end()), values);
    QCOMPARE(d->m_dMinimum, minimum);
    QCOMPARE(d->m_dMaximum, maximum);
    // the strip is drawn, without dividing by a span of 0
    QVERIFY(!d->m_strip.isNull());
    // For the constant column maximum and minimum are both 2. Scaling a value by that span without
    // a guard would give no finite position.
    QVERIFY(std::isfinite(d->ValueY(values.last())));
}

void tst_CsvTimeline::fieldValueSplitsAsRows_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("plain") << QByteArray("A,12.5,-3");
    QTest::newRow("quoted with a comma") << QByteArray("\"x,y\",7,8");
    QTest::newRow("quoted number") << QByteArray("\"5\",\"6.25\"");
    QTest::newRow("doubled quote") << QByteArray("\"a\"\"b\",4");
    // Text after a closing quote, and the unclosed quote in the next row, are not well-formed CSV.
    // The expected result is therefore whatever SplitRow makes of them, not a value written in the
    // table.
    QTest::newRow("closing quote then text") << QByteArray("\"1\"x2,3");
    QTest::newRow("unclosed quote") << QByteArray("\"9,10");
    QTest::newRow("empty fields") << QByteArray("A,,7,");
    QTest::newRow("lone comma") << QByteArray(",");
    // A row whose first field is just a carriage return counts as blank, so no column yields a
    // value, not even the 5 and 6. In the next row the first field has a letter before the return,
    // and the columns can be read.
    QTest::newRow("lone CR first") << QByteArray("\r,5,6");
    QTest::newRow("CR inside") << QByteArray("A\r,5,6");
    QTest::newRow("Latin-1 letters") << QByteArray("\xe9,8\xb5,9");
    QTest::newRow("spaces and hex") << QByteArray(" 4 ,0x1A,1e3");
    // A number of 600 digits is beyond the largest double, about 1.8e308, so both routes must also
    // agree on a value that cannot be represented.
    QTest::newRow("a long field") << QByteArray(600, '7') + ",1";
}

// The loader reads a strip's column straight from the file's bytes: the same value as
// the row split into fields.
void tst_CsvTimeline::fieldValueSplitsAsRows()
{
    QFETCH(QByteArray, line);
    QStringList fields;
    CCSVFile::SplitRow(vx::FromLatin1(line), fields);
    // Six columns go past the end of each row in the table. A lone comma, for example, has two
    // empty fields, so columns 2 to 5 must be refused.
    for (qint32 column = 0; column < 6; ++column) {
        const bool expected = !fields.isEmpty() && !(fields[0] == QLatin1String("\r")) && column < fields.size();
        // A marker that none of the fields contains: if the call reports success without writing
        // v, the comparison below sees -99 and fails.
        double v = -99.0;
        QCOMPARE(CsvFieldValue(line.constData(), line.size(), column, v), expected);
        if (expected)
            QCOMPARE(v, vx::ToDouble(fields[column]));
    }
}

void tst_CsvTimeline::growingStripMovesCentreHalf()
{
    TimelineRig rig;
    CChartCSVTimeline& t = rig.Timeline();
    CChartCSVDataSet* a = t.AddDataSet(QStringLiteral("a"), 1);
    CChartCSVDataSet* b = t.AddDataSet(QStringLiteral("b"), 2);
    // Copied by value, because the resize changes the rectangle in place and the old edges are
    // needed for comparison.
    const RECT before = a->m_rcPlot;
    const qint32 centre = a->m_nCentreY;
    t.ResizeDataSet(a, +10);
    // The strip grows downwards: the top stays, the bottom moves by 10 and the centre by half of
    // that. The strip below follows, keeping its gap.
    QCOMPARE(a->m_nCentreY, centre + 5);
    QCOMPARE(a->m_rcPlot.top, before.top);
    QCOMPARE(a->m_rcPlot.bottom, before.bottom + 10);
    QCOMPARE(b->m_rcPlot.top, a->m_rcPlot.bottom + t.m_nDataSetGap);
    // a click on the third button of the label strip removes, the name box names
    const RECT& third = a->m_rcButtons[2];
    QCOMPARE(a->HitTest(third.left + 2, third.top + 2), int(CChartCSVDataSet::HIT_REMOVE));
    QCOMPARE(a->HitTest(a->m_rcNameBox.left + 2, a->m_rcNameBox.top + 2), int(CChartCSVDataSet::HIT_NAME));
    t.RemoveDataSet(a);
    // With the first strip gone the second moves up to the first position, 40 below the bar's hit
    // area, so removal has to lay out the remaining strips again.
    QCOMPARE(b->m_rcPlot.top, t.m_rcBarHit.bottom + 40);
}

void tst_CsvTimeline::bindingUnknownIdLeavesUnbound()
{
    TimelineRig rig;
    CChartCSVTimeline& t = rig.Timeline();
    // No source has this id. The timeline must end up with no source and an empty index, and the
    // rig's own source must not be registered in its place.
    t.BindSource(77);
    QVERIFY(!t.Source());
    QCOMPARE(t.LineIndex().Count(), qint64(0));
    QVERIFY(!rig.Registered());
}

void tst_CsvTimeline::copiesNeverRegister()
{
    TimelineRig rig;
    rig.Write(TimelineRows(5));
    CChartCSVTimeline& t = rig.Timeline();
    t.BindSource(TimelineRig::kSourceId);
    t.AddBookmark(2, QStringLiteral("two"));
    {
        CChartCSVTimeline copy;
        // A copy takes over the source id and bookmarks but neither the index nor the
        // registration. The source holds a single timeline pointer, so a copy that registered
        // would push out the original.
        copy.CopyFrom(t);
        QCOMPARE(copy.m_nSourceId, TimelineRig::kSourceId);
        QCOMPARE(copy.m_bookmarks.FirstAs<CChartCSVBookmark>()->m_strName, QStringLiteral("two"));
        QCOMPARE(copy.LineIndex().Count(), qint64(0));
        QCOMPARE(rig.Registered(), &t);
    }
    // the copy went; the original keeps its registration and its index
    QCOMPARE(rig.Registered(), &t);
    QCOMPARE(t.LineIndex().Count(), qint64(5));
    // the clipboard's copy of the chart neither
    CChart pasted;
    // The same rule by way of a whole chart: the pasted chart gets a timeline helper of its own,
    // and the source still names the first one.
    pasted.CopySettings(true, rig.chart);
    QVERIFY(pasted.HelperAs<CChartCSVTimeline>());
    QCOMPARE(rig.Registered(), &t);
}

void tst_CsvTimeline::deletedTimelineUnregisters()
{
    TimelineRig rig;
    rig.Write(TimelineRows(3));
    // Held by a smart pointer so that the test decides when it is destroyed. The source keeps a
    // plain pointer to the timeline, which would dangle if the destructor did not clear it.
    auto timeline = std::make_unique<CChartCSVTimeline>();
    timeline->BindSource(TimelineRig::kSourceId);
    QCOMPARE(rig.Registered(), timeline.get());
    timeline.reset();
    QVERIFY(!rig.Registered());
}

void tst_CsvTimeline::rebindingMovesRegistration()
{
    TimelineRig rig;
    rig.Write(TimelineRows(3));
    CCSVSource other;
    other.id = 9;
    rig.frame.m_dataSourceMgr.AddSource(9, SOURCE_CSV, &other);
    CChartCSVTimeline& t = rig.Timeline();
    t.BindSource(TimelineRig::kSourceId);
    // Moving to source 9 has to do two things: clear the pointer in the first source and set it in
    // the new one. Otherwise both sources would believe they drive this timeline.
    t.BindSource(9);
    QVERIFY(!rig.Registered());
    {
        // The pointer is read under the model lock. The inner block releases the lock before the
        // next BindSource, which changes the same pointer.
        vx::ModelLocker lock(vx::ModelLock());
        QCOMPARE(other.m_pTimeline, &t);
    }
    // Binding to 0 detaches the timeline and leaves no source registered.
    t.BindSource(0);
    vx::ModelLocker lock(vx::ModelLock());
    QVERIFY(!other.m_pTimeline);
}

namespace {

// One bookmark as stored: id, name, row, then its geometry and fields that are carried along
// unused by these tests. The rectangle of the row label does not appear with the value the
// timeline shows later; recordBytes checks how it comes about.
ByteBuilder BookmarkBytes()
{
    ByteBuilder b;
    b.i32(31).str(QStringLiteral("Start")).i32(12).f64(2.5).i32(0x123456);
    b.i32(100).i32(40);                              // marker point
    b.i32(97).i32(34).i32(105).i32(46);              // marker box
    b.i32(80).i32(0).i32(120).i32(16);               // name rectangle
    b.i32(7).i32(3).i32(4);                          // spare int, spare point
    b.zeros(16).zeros(16).zeros(3).str(QStringLiteral("Arial")).zeros(12).i32(14);
    return b;
}

// One data set in archive order, which differs from the order of the members: spare flag 10 is
// stored before 9, and the height and centre stand among spare integers. Neighbours such as spare
// 3, 4 and 5 get different values so that an exchange of two fields can be noticed.
ByteBuilder DataSetBytes()
{
    ByteBuilder b;
    b.i32(44).str(QStringLiteral("Level"));
    b.str(QStringLiteral("s1")).str(QString()).str(QStringLiteral("s3"));
    b.b(true).b(false).b(true).b(false).b(false).b(true).b(false);   // spare flags 1 to 7
    b.b(false).b(true).b(true).b(true);                              // spare flags 8, 10, 9, 11
    b.i32(2).i32(6).i32(80).i32(1).i32(2).i32(3).i32(160);           // column, spare 6, height, spare 1, 2, pen, centre
    b.i32(3).i32(4).i32(5).i32(2);                                   // spare 3, 4, 5, decimals
    b.i32(0x0000FF).i32(0x101010).i32(0x202020).i32(0x303030);       // line, background, spare 3, text
    b.i32(0x404040).i32(0x505050);                                   // spare colours 1, 2
    b.i32(60).i32(120).i32(830).i32(200);                            // plot
    b.i32(60).i32(160).i32(830).i32(160);                            // left and right point
    b.f64(-1.5).f64(8.25).f64(11.0).f64(12.0);
    // 24 + 40 + 5 + 20 = 89 zero bytes and five empty strings close the record. They are part of
    // its length, so a list of data sets can be read only if each load consumes them.
    b.zeros(6 * 4).zeros(5 * 8).zeros(5).zeros(5 * 4).str(QString()).str(QString()).str(QString()).str(QString())
        .str(QString());
    return b;
}

// A whole timeline with the two counts as parameters. A body is appended only when its count is
// exactly 1; any other count therefore announces records for which no bytes follow, as the refusal
// test needs.
ByteBuilder TimelineBytes(qint32 bookmarks = 1, qint32 datasets = 1)
{
    ByteBuilder b;
    b.zeros(5 * 4).zeros(5 * 8).zeros(4).zeros(5).zeros(5 * 4);
    for (int i = 0; i < 5; ++i)
        b.str(QString());
    b.i32(5).i32(17).i32(12).i32(1);                     // source id, spare int, gap, time column
    b.b(false);                                          // show datasets
    // The spare colours are stored in the order 1, 3, 2. With these values a correct load leaves
    // 1, 2, 3 in the array.
    b.i32(0x00AA00).i32(1).i32(3).i32(2);                // bar colour, spare colours 1, 3, 2
    b.f64(99.0).f64(500.0).f64(100.0).f64(9100.0).f64(250.0);
    // These four are single precision, 4 bytes each, unlike the doubles before them. The last one,
    // 9000, is the end time of 9100 minus the start of 100.
    b.f32(42.5f).f32(770.0f).f32(0.5f).f32(9000.0f);
    b.i32(bookmarks).i32(datasets);
    if (bookmarks == 1)
        b.bytes(BookmarkBytes());
    if (datasets == 1)
        b.bytes(DataSetBytes());
    return b;
}

} // namespace

void tst_CsvTimeline::recordBytes()
{
    CChartCSVTimeline t;
    const QByteArray bytes = TimelineBytes();
    // Loading needs no source and no file: the id 5 is simply kept as a number. Fields are checked
    // by name because a load and a store that exchanged the same two fields would still reproduce
    // the bytes.
    QCOMPARE(LoadRecord(t, bytes), qint64(0));
    QCOMPARE(t.m_nSourceId, 5);
    QCOMPARE(t.m_nSpareInt, 17);
    QCOMPARE(t.m_nDataSetGap, 12);
    QCOMPARE(t.m_nTimeColumn, 1);
    QVERIFY(!t.m_bShowDataSets);
    QCOMPARE(t.m_crBar, COLORREF(0x00AA00));
    QCOMPARE(t.m_nSpareColour[0], 1);
    QCOMPARE(t.m_nSpareColour[1], 2);
    QCOMPARE(t.m_nSpareColour[2], 3);
    QCOMPARE(t.m_dSpareDouble, 99.0);
    QCOMPARE(t.m_dTickInterval, 500.0);
    QCOMPARE(t.m_dStartTime, 100.0);
    QCOMPARE(t.m_dEndTime, 9100.0);
    QCOMPARE(t.m_dCurrentTime, 250.0);
    QCOMPARE(t.m_fTickSpacing, 42.5f);
    QCOMPARE(t.m_fTimeSpan, 9000.0f);
    const auto* bookmark = t.m_bookmarks.FirstAs<CChartCSVBookmark>();
    QCOMPARE(bookmark->id, 31);
    QCOMPARE(bookmark->m_strName, QStringLiteral("Start"));
    QCOMPARE(bookmark->m_nRow, 12);
    QCOMPARE(bookmark->m_rcBox, (RECT{97, 34, 105, 46}));
    QCOMPARE(bookmark->m_rcName, (RECT{80, 0, 120, 16}));
    // Worked out from the name rectangle (80, 0, 120, 16): the same box moved down by its height
    // of 16, so that the row label stands directly beneath the name.
    QCOMPARE(bookmark->m_rcRowLabel, (RECT{80, 16, 120, 32}));
    const auto* d = t.m_datasets.FirstAs<CChartCSVDataSet>();
    QCOMPARE(d->id, 44);
    QCOMPARE(d->m_strName, QStringLiteral("Level"));
    QCOMPARE(d->m_nColumn, 2);
    QCOMPARE(d->m_nHeight, 80);
    QCOMPARE(d->m_nCentreY, 160);
    QCOMPARE(d->m_nDecimals, 2);
    QCOMPARE(d->m_crLine, COLORREF(0x0000FF));
    QCOMPARE(d->m_crBackground, COLORREF(0x101010));
    QCOMPARE(d->m_crText, COLORREF(0x303030));
    QCOMPARE(d->m_bSpareFlags8to11[1], true);   // stored third
    QCOMPARE(d->m_rcPlot, (RECT{60, 120, 830, 200}));
    QCOMPARE(d->m_dMaximum, 8.25);
    // stored again byte for byte, also through a copy
    QCOMPARE(StoreRecord(t), bytes);
    CChartCSVTimeline copy;
    // Storing the copy checks the spare fields too, which is how a member forgotten in CopyFrom
    // comes to light.
    copy.CopyFrom(t);
    QCOMPARE(StoreRecord(copy), bytes);
}

void tst_CsvTimeline::recordCutShortIsRefused()
{
    const QByteArray bytes = TimelineBytes();
    QCOMPARE(FirstCutThatLoads(bytes,
                               [](const QByteArray& cut) {
                                   // A new timeline for each cut keeps bookmarks or data sets from
                                   // an interrupted load out of the next attempt. The expected -1
                                   // means that none of the shortened records was accepted.
                                   CChartCSVTimeline t;
                                   LoadRecord(t, cut);
                               }),
             qint64(-1));
}

void tst_CsvTimeline::recordCountsOutOfRangeAreRefused_data()
{
    QTest::addColumn<qint32>("bookmarks");
    QTest::addColumn<qint32>("datasets");
    QTest::newRow("negative bookmarks") << -1 << 0;
    QTest::newRow("huge bookmarks") << 0x7FFFFFFF << 0;
    // 500 is a believable number of data sets, so here the missing bytes are the reason for the
    // refusal and not the size of the count.
    QTest::newRow("datasets beyond the bytes") << 0 << 500;
    QTest::newRow("negative datasets") << 0 << -3;
}

void tst_CsvTimeline::recordCountsOutOfRangeAreRefused()
{
    QFETCH(qint32, bookmarks);
    QFETCH(qint32, datasets);
    CChartCSVTimeline t;
    QVERIFY_THROWS_EXCEPTION(CArchiveException, LoadRecord(t, TimelineBytes(bookmarks, datasets)));
}

void tst_CsvTimeline::chartRecordRoundTrip()
{
    TimelineRig rig;
    CChartCSVTimeline& t = rig.Timeline();
    // The id is set directly and not through BindSource, so no file is opened and the record alone
    // is tested.
    t.m_nSourceId = 5;
    t.AddBookmark(3, QStringLiteral("three"));
    t.AddDataSet(QStringLiteral("Level"), 2);
    QVERIFY(FindChartKind(CHART_CSVTIMELINE)->paletteLabel);
    const QByteArray bytes = StoreRecord(rig.chart);
    // An empty chart: its kind and its timeline helper have to come from the record, and storing
    // it again must give the same bytes.
    CChart back;
    QCOMPARE(LoadRecord(back, bytes), qint64(0));
    auto* read = back.HelperAs<CChartCSVTimeline>();
    QVERIFY(read);
    QCOMPARE(read->m_bookmarks.FirstAs<CChartCSVBookmark>()->m_strName, QStringLiteral("three"));
    QCOMPARE(read->m_datasets.FirstAs<CChartCSVDataSet>()->m_nColumn, 2);
    QCOMPARE(StoreRecord(back), bytes);
}

// Unlike a guiless main this provides a GUI application object, which Qt needs for painting text
// and pixmaps; the data set strips are drawn in these tests.
QTEST_MAIN(tst_CsvTimeline)
#include "tst_csvtimeline.moc"
