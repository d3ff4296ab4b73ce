// A CSV timeline over a file too large to read at once: the index and the strips'
// columns are read on the loader's thread while this thread goes on, shows that the
// file is being read, and takes the result through its event loop. Deleting or
// rebinding the timeline meanwhile stops the loader. Also run under ThreadSanitizer.

#include "TimelineRig.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

class tst_ThreadTimelineIndex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void largeFileIsReadOnTheLoadersThread();
    void stripAddedWhileReadingGetsItsValues();
    void rebindWhileReadingStartsAfresh();
    void deletedWhileReading();
    void waitedForWithoutAnEventLoop();
};

namespace {

// Rows enough that the file is read on the loader's thread and the strips keep runs
// of two rows: 100,000 rows and a header (times 0, 10, 20 ..., values 100, 101 ...).
constexpr int kRows = 100000;

QByteArray LargeRows()
{
    const QByteArray bytes = TimelineRows(kRows, "\n", true);
    if (bytes.size() <= CChartCSVTimeline::kReadAtOnceBytes)
        qFatal("the file is small enough to be read at once");
    return bytes;
}

QImage Draw(CChartCSVTimeline& t)
{
    QImage image(TimelineRig::kWidth, TimelineRig::kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    t.DrawStatic(p);
    t.DrawDynamic(p);
    return image;
}

bool Loaded(CChartCSVTimeline& t)
{
    return !t.IsLoading();
}

} // namespace

void tst_ThreadTimelineIndex::largeFileIsReadOnTheLoadersThread()
{
    TimelineRig rig;
    const QByteArray bytes = LargeRows();
    rig.Write(bytes);
    rig.source->m_bHeaderRow = true;
    CChartCSVTimeline& t = rig.Timeline();
    CChartCSVDataSet* values = t.AddDataSet(QStringLiteral("Value"), 2);
    CChartCSVDataSet* times = t.AddDataSet(QStringLiteral("Time"), 1);
    t.BindSource(TimelineRig::kSourceId);

    // returned at once: the loader reads, nothing is stepped to, the status says so
    QVERIFY(t.IsLoading());
    QCOMPARE(rig.Registered(), &t);
    QCOMPARE(t.StepRow(+1), 0);
    const QImage reading = Draw(t);
    QCOMPARE(reading.pixelColor(t.m_rcStatus.left + 2, t.m_rcStatus.top + 1),
             QColor(0xF0, 0xF0, 0xF0));

    QTRY_VERIFY_WITH_TIMEOUT(Loaded(t), 60000);
    QCOMPARE(t.LoadPercent(), 100);
    QCOMPARE(t.m_nTotalRows, kRows);
    QCOMPARE(t.LineIndex().Count(), qint64(kRows + 1));
    qint64 expected = 0;
    for (qint64 line = 0; line <= kRows; ++line) {
        QCOMPARE(t.LineIndex().Offset(line), expected);
        expected = bytes.indexOf('\n', expected) + 1;
    }
    QCOMPARE(t.m_dEndTime, 1000.0 * kRows / 100);   // the rig's 100 rows per second

    // the strips keep runs of two rows: the header's 0 with the first row, then pairs
    for (const CChartCSVDataSet* d : {values, times}) {
        QCOMPARE(d->RowCount(), qint64(kRows + 1));
        QCOMPARE(d->RowsPerSlot(), 2);
        QCOMPARE(d->m_values.size(), size_t(kRows / 2 + 1));
    }
    QCOMPARE(values->SlotLow(0), 0.0);
    QCOMPARE(values->SlotHigh(0), 100.0);
    QCOMPARE(values->SlotLow(1), 101.0);
    QCOMPARE(values->SlotHigh(1), 102.0);
    QCOMPARE(values->SlotLow(kRows / 2), double(100 + kRows - 1));
    QCOMPARE(values->m_dMinimum, 100.0);
    QCOMPARE(values->m_dMaximum, double(100 + kRows - 1));
    QCOMPARE(times->m_dMaximum, double(10 * (kRows - 1)));
    // a row's own value is read from the file
    for (qint32 row : {1, 2, 777, kRows}) {
        double v = -1.0;
        QVERIFY(t.ValueAtRow(*values, row, v));
        QCOMPARE(v, double(100 + row - 1));
    }
    QVERIFY(!values->m_strip.isNull());

    // stepping reads the rows, and the status shows the row again
    QVERIFY(t.StepTo(kRows));
    QCOMPARE(t.m_strStatusText, QStringLiteral("Data Row [%1] A,%2,%3").arg(kRows).arg((kRows - 1) * 10).arg(99 + kRows));
    const QImage read = Draw(t);
    QVERIFY(read.pixelColor(t.m_rcStatus.left + 2, t.m_rcStatus.top + 1)
            != QColor(0xF0, 0xF0, 0xF0));
}

void tst_ThreadTimelineIndex::stripAddedWhileReadingGetsItsValues()
{
    TimelineRig rig;
    rig.Write(LargeRows());
    rig.source->m_bHeaderRow = true;
    CChartCSVTimeline& t = rig.Timeline();
    t.BindSource(TimelineRig::kSourceId);
    QVERIFY(t.IsLoading());
    CChartCSVDataSet* d = t.AddDataSet(QStringLiteral("Value"), 2);
    QVERIFY(d);
    // the index comes first, then a second read for the strip that waited
    QTRY_VERIFY_WITH_TIMEOUT(Loaded(t), 60000);
    QCOMPARE(d->RowCount(), qint64(kRows + 1));
    QCOMPARE(d->m_dMaximum, double(100 + kRows - 1));
}

void tst_ThreadTimelineIndex::rebindWhileReadingStartsAfresh()
{
    TimelineRig rig;
    rig.Write(LargeRows());
    rig.source->m_bHeaderRow = true;
    CChartCSVTimeline& t = rig.Timeline();
    CChartCSVDataSet* d = t.AddDataSet(QStringLiteral("Value"), 2);
    for (int i = 0; i < 5; ++i)
        t.BindSource(TimelineRig::kSourceId);
    // the file changes under the last binding: that one is read
    rig.Write(TimelineRows(kRows / 2, "\n", false) + TimelineRows(kRows / 2, "\n", false));
    rig.source->m_bHeaderRow = false;
    t.BindSource(TimelineRig::kSourceId);
    QTRY_VERIFY_WITH_TIMEOUT(Loaded(t), 60000);
    QCOMPARE(t.m_nTotalRows, kRows);
    QCOMPARE(d->RowCount(), qint64(kRows));
    QCOMPARE(d->m_dMaximum, double(100 + kRows / 2 - 1));
    // nothing of the bindings that were stopped arrives later
    QTest::qWait(50);
    QCOMPARE(t.m_nTotalRows, kRows);
    QCOMPARE(rig.Registered(), &t);
}

void tst_ThreadTimelineIndex::deletedWhileReading()
{
    TimelineRig rig;
    rig.Write(LargeRows());
    for (int i = 0; i < 20; ++i) {
        auto timeline = std::make_unique<CChartCSVTimeline>();
        timeline->AddDataSet(QStringLiteral("Value"), 2);
        timeline->BindSource(TimelineRig::kSourceId);
        QVERIFY(timeline->IsLoading());
        if (i % 2)
            QTest::qWait(i);   // some go while reading, some after the queued result
        timeline.reset();
        QVERIFY(!rig.Registered());
    }
    // the queued results of the deleted timelines are dropped with them
    QTest::qWait(50);
}

void tst_ThreadTimelineIndex::waitedForWithoutAnEventLoop()
{
    TimelineRig rig;
    rig.Write(LargeRows());
    CChartCSVTimeline& t = rig.Timeline();
    t.BindSource(TimelineRig::kSourceId);
    CChartCSVDataSet* d = t.AddDataSet(QStringLiteral("Value"), 2);
    t.WaitForLoad();
    QVERIFY(!t.IsLoading());
    QCOMPARE(t.LineIndex().Count(), qint64(kRows + 1));
    QCOMPARE(d->RowCount(), qint64(kRows + 1));
    QCOMPARE(d->m_dMinimum, 0.0);   // no header row: "key" of the first line reads as 0
}

QTEST_MAIN(tst_ThreadTimelineIndex)
#include "tst_thread_timelineindex.moc"
