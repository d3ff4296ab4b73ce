// The CSV replay on its own thread: pacing (with an injected clock), looping,
// blank lines, tail-follow, holding while the live system is stopped, restarts
// and resets, damaged files, and the manager's start and close of every source.
// Also built and run under ThreadSanitizer.

#include "FileTesting.h"
#include "ScriptedUi.h"
#include "ThreadTesting.h"
#include "charts/Chart.h"
#include "charts/ChartCSVTimeline.h"
#include "charts/ChartHelper.h"
#include "charts/ChartTrace.h"
#include "display/UDPGauge.h"
#include "document/MainFrameCore.h"
#include "links/CSVSource.h"
#include "links/CSVSourceMgr.h"
#include "links/DataReceiver.h"
#include "model/ModelLock.h"
#include "model/SensorDataLogger.h"
#include "model/Subscriber.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Archive.h"
#include "platform/Clock.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kThreadCsvReplayWaitMs = 30000;

// Installs a clock for the life of the object.
struct ClockGuard
{
    explicit ClockGuard(vx::IClock* clock) { vx::SetClock(clock); }
    ~ClockGuard() { vx::SetClock(nullptr); }
};

// A manual clock whose sleeps may not pass a limit the test moves on: a sleep that
// would is held until the limit allows it. Time stands still otherwise.
class GatedClock : public vx::ManualClock
{
public:
    void SleepMs(qint64 ms) override
    {
        {
            std::unique_lock<std::mutex> lock(m_lock);
            ++m_nHeld;
            m_cv.wait(lock, [&] { return HiResNs() + ms * 1000000 <= m_nLimitNs; });
            --m_nHeld;
        }
        vx::ManualClock::SleepMs(ms);
    }
    // A sleep that waits at the gate: the replay is asleep until its next row.
    bool Holds()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_nHeld > 0;
    }
    void AllowUntilMs(qint64 ms)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_nLimitNs = ms * 1000000;
        }
        m_cv.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    qint64 m_nLimitNs = 0;
    int m_nHeld = 0;
};

// A manual clock that counts the looks at its millisecond tick: the replay takes one
// each time it holds.
class CountingClock : public vx::ManualClock
{
public:
    quint32 TickMs() override
    {
        ++m_nTicks;
        return vx::ManualClock::TickMs();
    }
    int Ticks() const { return m_nTicks.load(); }

private:
    std::atomic<int> m_nTicks{0};
};

// A manual clock that counts the sleeps taken on it.
class SleepCountingClock : public vx::ManualClock
{
public:
    void SleepMs(qint64 ms) override
    {
        ++m_nSleeps;
        vx::ManualClock::SleepMs(ms);
    }
    int Sleeps() const { return m_nSleeps.load(); }

private:
    std::atomic<int> m_nSleeps{0};
};

// A chart kind that notes the clock at which each value was handed to it (under
// the model lock, on the replay thread).
class HandOverLog : public CChartHelper
{
public:
    bool OnValue(int /*channel*/, double /*value*/, ChartValueRow& /*row*/) override
    {
        m_handedAtMs << double(vx::Clock().HiResNs()) / 1e6;
        return false;
    }
    QList<double> m_handedAtMs;
};

// A manual clock that moves on a millisecond at each look at its counter.
class SteppingClock : public vx::ManualClock
{
public:
    qint64 HiResNs() override
    {
        AdvanceMs(1);
        return vx::ManualClock::HiResNs();
    }
};

// Opens the gate when it goes, so that a replay held in a sleep can be stopped.
struct GateOpener
{
    GatedClock& m_clock;
    ~GateOpener() { m_clock.AllowUntilMs(qint64(1) << 40); }
};

// A live system, a CSV source with the template "A" (two elements), a line chart
// whose trace records element 1 of every distributed row with its time stamp, and
// a chart that notes when each row was handed over.
class ThreadCsvReplayRig
{
public:
    ThreadCsvReplayRig()
    {
        system.LaunchSimulationSender(new IdleWorker);
        system.StartSimulationSender();
        source = std::make_unique<CCSVSource>();
        source->id = 5;
        source->m_strName = QStringLiteral("CSVSource1");
        source->m_pSystem = &system;
        source->m_bUseTimeColumn = false;
        item = source->AddSensor(0, QStringLiteral("A"));
        item->m_strExtName = QStringLiteral("A");
        item->AddElement(0, QStringLiteral("time"));
        item->AddElement(1, QStringLiteral("value"));
        chart.id = 1;
        chart.m_nKind = CHART_LINE;
        chart.m_pSystem = &system;
        auto* trace = new ChartTrace;
        trace->SetCapacity(4000);
        trace->m_nSourceId = source->id;
        trace->m_strName = QStringLiteral("A");
        trace->m_nElement = 1;
        chart.m_dataTraces.AddTail(trace);
        item->Subscribe(SUBSCRIBER_CHART, chart.id, 1, &chart, false);
        handOvers.id = 2;
        handOvers.m_pSystem = &system;
        handOvers.SetHelper(handOverLog = new HandOverLog);
        item->Subscribe(SUBSCRIBER_CHART, handOvers.id, 1, &handOvers, false);
    }
    ~ThreadCsvReplayRig()
    {
        if (source)
            source->StopThread();
        system.StopSimulationSender();
    }

    QString Write(const QByteArray& bytes, const QString& name = QStringLiteral("replay.csv"))
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            qFatal("cannot write the test file");
        source->SetFile(path, name);
        return path;
    }
    void Append(const QByteArray& bytes)
    {
        QFile f(source->GetFilePath());
        if (!f.open(QIODevice::Append) || f.write(bytes) != bytes.size())
            qFatal("cannot append to the test file");
    }
    bool Start()
    {
        source->CreateStartEvent();
        return source->StartReceiverThread(&owner) && source->Start() == START_SUCCESS;
    }
    CDataReceiver& Receiver() { return *source->GetReceiver(); }
    bool AtEnd() { return Receiver().GetReadPosition() == QFileInfo(source->GetFilePath()).size(); }

    int Delivered()
    {
        vx::ModelLocker lock(vx::ModelLock());
        return chart.m_dataTraces.FirstAs<ChartTrace>()->m_nCount;
    }
    QList<double> Values() { return Samples(false); }
    QList<double> Times() { return Samples(true); }
    QList<double> HandedAt()
    {
        vx::ModelLocker lock(vx::ModelLock());
        return handOverLog->m_handedAtMs;
    }
    QStringList RingTexts()
    {
        QStringList texts;
        source->m_rawRows.ForEachNewest(100, [&](const CCircularTextBuffer::Slot& slot, int) {
            texts.prepend(QString::fromLatin1(slot.m_bytes, slot.m_nLength));
        });
        return texts;
    }

    QTemporaryDir dir;
    CSystem system;
    QObject owner;
    CChart chart;
    CChart handOvers;
    HandOverLog* handOverLog = nullptr;   // owned by handOvers
    std::unique_ptr<CCSVSource> source;
    CUDPSourceSensorItem* item = nullptr;

private:
    QList<double> Samples(bool times)
    {
        vx::ModelLocker lock(vx::ModelLock());
        const ChartTrace* trace = chart.m_dataTraces.FirstAs<ChartTrace>();
        QList<double> out;
        for (int i = 0; i < trace->Held(); ++i)
            out << (times ? trace->m_times[size_t(i)] : trace->m_values[size_t(i)]);
        return out;
    }
};

// "A,<time>,<value>" rows with values 0, 1, ...
QByteArray Rows(const QList<int>& times)
{
    QByteArray bytes;
    for (int i = 0; i < times.size(); ++i)
        bytes += "A," + QByteArray::number(times[i]) + "," + QByteArray::number(i) + "\n";
    return bytes;
}

QList<double> Range(int n)
{
    QList<double> out;
    for (int i = 0; i < n; ++i)
        out << double(i);
    return out;
}

} // namespace

class TestThreadCsvReplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pacingByTimeColumn();
    void fixedRate_data();
    void fixedRate();
    void pacedRowSleepsOnceUntilDue();
    void fastReplayWakesOncePerWindow_data();
    void fastReplayWakesOncePerWindow();
    void valuesCarryTheirRowsDueTime_data();
    void valuesCarryTheirRowsDueTime();
    void unpacedRowsStampedWhenTheyGo();
    void headerSkippedAfterEveryLoop();
    void blankLines_data();
    void blankLines();
    void rowNumberIsTheTimelinesLine_data();
    void rowNumberIsTheTimelinesLine();
    void tailFollow();
    void holdsWhileStoppedAndGoesOnAtTheSameRow();
    void waitsForTheLiveStartWithoutLooking();
    void startTwiceStops();
    void resetDataReplaysFromTheTop();
    void damagedFiles_data();
    void damagedFiles();
    void managerStartsAndClosesEverySource();
    void missingFileTurnsTheLampRedWithOneMessage();
    void namedPipeIsRefusedNotWaitedOn();
};

void TestThreadCsvReplay::pacingByTimeColumn()
{
    vx::ManualClock clock;
    ClockGuard guard(&clock);
    ThreadCsvReplayRig rig;
    rig.source->m_bUseTimeColumn = true;
    rig.source->m_nTimeColumn = 1;
    // 100 ms apart, the same time twice, a 9 s gap, a step back, then 100 ms on
    rig.Write(Rows({1000, 1100, 1200, 1200, 10200, 10300, 10250, 10350}));
    QVERIFY(rig.Start());
    QTRY_COMPARE_WITH_TIMEOUT(rig.Delivered(), 8, kThreadCsvReplayWaitMs);
    QCOMPARE(rig.Values(), Range(8));
    QCOMPARE(rig.Times(), (QList<double>{0, 100, 200, 200, 200, 300, 300, 400}));
    QCOMPARE(rig.source->m_dFirstRowTime.load(), 1000.0);
}

void TestThreadCsvReplay::fixedRate_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<QList<double>>("times");

    QTest::newRow("100 rows/s") << 100 << QList<double>{0, 10, 20, 30, 40};
    // handed over together with the first, these keep the times they are due at
    QTest::newRow("1000 rows/s") << 1000 << QList<double>{0, 1, 2, 3, 4};
    QTest::newRow("250 rows/s") << 250 << QList<double>{0, 4, 8, 12, 16};
    QTest::newRow("0 counts as 1 row/s") << 0 << QList<double>{0, 1000, 2000, 3000, 4000};
    QTest::newRow("-5 counts as 1 row/s") << -5 << QList<double>{0, 1000, 2000, 3000, 4000};
}

void TestThreadCsvReplay::fixedRate()
{
    QFETCH(int, rate);
    QFETCH(QList<double>, times);

    vx::ManualClock clock;
    ClockGuard guard(&clock);
    ThreadCsvReplayRig rig;
    rig.source->m_nSampleRate = rate;
    // the time column is not looked at
    rig.Write(Rows({0, 0, 5000, 7, 7}));
    QVERIFY(rig.Start());
    QCOMPARE(rig.Receiver().GetSampleRate(), rate);
    QTRY_COMPARE_WITH_TIMEOUT(rig.Delivered(), 5, kThreadCsvReplayWaitMs);
    QCOMPARE(rig.Values(), Range(5));
    QCOMPARE(rig.Times(), times);
}

// A paced replay slept in slices of 2 ms whatever its rate: a few percent of a core
// at any rate. It now sleeps once, until the row is due.
void TestThreadCsvReplay::pacedRowSleepsOnceUntilDue()
{
    SleepCountingClock clock;
    ClockGuard guard(&clock);
    ThreadCsvReplayRig rig;
    rig.source->m_nSampleRate = 1;
    rig.Write(Rows({0, 0, 0, 0}));
    QVERIFY(rig.Start());
    QTRY_COMPARE_WITH_TIMEOUT(rig.Delivered(), 4, kThreadCsvReplayWaitMs);
    QCOMPARE(rig.Times(), (QList<double>{0, 1000, 2000, 3000}));
    // the first row goes at once; each later one is one sleep of a second
    QCOMPARE(clock.Sleeps(), 3);
}

// At 1,000 rows a second the replay woke for every row: several percent of a core
// for a thread that does next to nothing. A wake hands over every row due within
// the next 30 ms (the display's refresh tick), in order, none of them earlier than
// that.
void TestThreadCsvReplay::fastReplayWakesOncePerWindow_data()
{
    QTest::addColumn<bool>("byTime");

    QTest::newRow("fixed rate") << false;
    QTest::newRow("time column") << true;
}

void TestThreadCsvReplay::fastReplayWakesOncePerWindow()
{
    QFETCH(bool, byTime);

    SleepCountingClock clock;
    ClockGuard guard(&clock);
    ThreadCsvReplayRig rig;
    rig.source->m_nSampleRate = 1000;
    rig.source->m_bUseTimeColumn = byTime;
    rig.source->m_nTimeColumn = 1;
    constexpr int kRows = 100;
    QList<int> stamps;
    for (int i = 0; i < kRows; ++i)
        stamps << i;   // a millisecond apart either way
    rig.Write(Rows(stamps));
    QVERIFY(rig.Start());
    QTRY_COMPARE_WITH_TIMEOUT(rig.Delivered(), kRows, kThreadCsvReplayWaitMs);
    QCOMPARE(rig.Values(), Range(kRows));
    QList<double> handedAt;
    for (int i = 0; i < kRows; ++i)
        handedAt << double(i - i % 30);   // rows 0-29 at 0 ms, 30-59 at 30 ms, ...
    QCOMPARE(rig.HandedAt(), handedAt);
    QCOMPARE(rig.Times(), Range(kRows));
    QCOMPARE(clock.Sleeps(), 3);
}

// Rows handed over up to 30 ms early were stamped with the moment they were handed
// over, so line charts and data logs showed them early. Each value carries the time
// its row is due at.
void TestThreadCsvReplay::valuesCarryTheirRowsDueTime_data()
{
    QTest::addColumn<bool>("byTime");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("stepMs");   // between two rows' due times

    QTest::newRow("250 rows/s") << false << 250 << 4;
    QTest::newRow("time column 7 ms apart") << true << 1 << 7;
}

void TestThreadCsvReplay::valuesCarryTheirRowsDueTime()
{
    QFETCH(bool, byTime);
    QFETCH(int, rate);
    QFETCH(int, stepMs);

    // the clock does not start on a whole millisecond, as the run time's does
    SleepCountingClock clock;
    clock.AdvanceNs(400'000);
    ClockGuard guard(&clock);
    QTemporaryDir logDir;
    CUDPGauge log;   // outlives the replay
    log.id = 3;
    log.m_nKind = INPUTWIN_DATALOG;
    log.m_pLogger = new CSensorDataLogger;
    log.m_pLogger->m_pWindow = &log;
    log.m_pLogger->m_bTimeColumn = true;
    const QString logPath = logDir.filePath(QStringLiteral("log.csv"));
    QVERIFY(log.m_pLogger->Open(logPath, QStringLiteral("log"), QStringLiteral("csv")));
    ThreadCsvReplayRig rig;
    rig.item->Subscribe(SUBSCRIBER_INPUT_WINDOW, log.id, 1, &log, false);
    rig.source->m_nSampleRate = rate;
    rig.source->m_bUseTimeColumn = byTime;
    rig.source->m_nTimeColumn = 1;
    constexpr int kRows = 20;
    QList<int> stamps;
    for (int i = 0; i < kRows; ++i)
        stamps << 5000 + i * stepMs;
    rig.Write(Rows(stamps));
    QVERIFY(rig.Start());
    QTRY_COMPARE_WITH_TIMEOUT(rig.Delivered(), kRows, kThreadCsvReplayWaitMs);
    rig.source->StopThread();

    const QList<double> handedAt = rig.HandedAt();
    const QList<double> times = rig.Times();
    const QList<QByteArray> logRows = FileBytes(logPath).trimmed().split('\n');
    QCOMPARE(handedAt.size(), kRows);
    QCOMPARE(times.size(), kRows);
    QCOMPARE(logRows.size(), kRows);
    int early = 0;
    for (int i = 0; i < kRows; ++i) {
        // due i steps after the first row, which went at the start of the run
        const double due = double(i * stepMs);
        QVERIFY2(qAbs(times[i] - due) <= 1.0, qPrintable(QStringLiteral("row %1: chart time %2").arg(i).arg(times[i])));
        const double logged = logRows[i].split(',').first().toDouble();
        QVERIFY2(qAbs(logged - due) <= 1.0, qPrintable(QStringLiteral("row %1: logged time %2").arg(i).arg(logged)));
        // never handed over late, nor earlier than a refresh tick before it is due
        QVERIFY(handedAt[i] <= 0.4 + due && handedAt[i] > 0.4 + due - 30.0);
        early += handedAt[i] + 1.0 < 0.4 + due ? 1 : 0;
    }
    QVERIFY(early >= kRows / 2);
}

// An unpaced replay's rows are all due at its start: stamped with that, a whole
// file would pile up at one time. A row behind its schedule takes the time it goes.
void TestThreadCsvReplay::unpacedRowsStampedWhenTheyGo()
{
    SteppingClock clock;
    ClockGuard guard(&clock);
    ThreadCsvReplayRig rig;
    rig.source->m_nSampleRate = 1000000;
    constexpr int kRows = 20;
    rig.Write(Rows(QList<int>(kRows, 0)));
    QVERIFY(rig.Start());
    QTRY_COMPARE_WITH_TIMEOUT(rig.Delivered(), kRows, kThreadCsvReplayWaitMs);
    const QList<double> times = rig.Times();
    for (int i = 1; i < kRows; ++i)
        QVERIFY2(times[i] > times[i - 1], qPrintable(QStringLiteral("row %1 at %2").arg(i).arg(times[i])));
}

void TestThreadCsvReplay::headerSkippedAfterEveryLoop()
{
    // The gate holds the replay at a known row: left to run, it would fill the trace
    // and push its first rows out before they were looked at.
    GatedClock clock;
    ClockGuard guard(&clock);
    ThreadCsvReplayRig rig;
    GateOpener opener{clock};
    rig.source->m_bHeaderRow = true;
    rig.source->m_bLoop = true;
    rig.source->m_nSampleRate = 1000;
    // the header has the key of a template: it would be matched if it were handled
    rig.Write("A,Time,Value\nA,0,1\nA,1,2\n");
    QVERIFY(rig.Start());
    // a row a millisecond: rows 0 to 29 ms go with the first wake, fifteen times
    // round the file; the row of 30 ms waits for a time the gate does not allow
    clock.AllowUntilMs(29);
    QTRY_COMPARE_WITH_TIMEOUT(rig.Delivered(), 30, kThreadCsvReplayWaitMs);
    QList<double> expected;
    for (int i = 0; i < 30; ++i)
        expected << double(1 + i % 2);
    QCOMPARE(rig.Values(), expected);
}

void TestThreadCsvReplay::blankLines_data()
{
    QTest::addColumn<bool>("loop");
    QTest::addColumn<QList<double>>("values");   // what is replayed first

    QTest::newRow("loop off: goes on after it") << false << QList<double>{1, 2};
    QTest::newRow("loop on: back to the start") << true << QList<double>{1, 1, 1, 1};
}

void TestThreadCsvReplay::blankLines()
{
    QFETCH(bool, loop);
    QFETCH(QList<double>, values);

    vx::ManualClock clock;
    ClockGuard guard(&clock);
    ThreadCsvReplayRig rig;
    rig.source->m_bLoop = loop;
    rig.source->m_nSampleRate = 1000;
    rig.Write("A,0,1\n\nA,0,2\n\r\n");
    QVERIFY(rig.Start());
    QTRY_VERIFY_WITH_TIMEOUT(rig.Delivered() >= values.size(), kThreadCsvReplayWaitMs);
    if (!loop)
        QTRY_VERIFY_WITH_TIMEOUT(rig.AtEnd(), kThreadCsvReplayWaitMs);
    rig.source->StopThread();
    QCOMPARE(rig.Values().mid(0, int(values.size())), values);
    const QStringList ring = rig.RingTexts();
    if (loop) {
        QVERIFY(!rig.Values().contains(2.0));
        QVERIFY(!ring.contains(QStringLiteral("--blank line encountered--")));
    } else {
        // the blank line at the very end is the end of the file, not a blank line
        QCOMPARE(ring, (QStringList{"A,0,1", "--blank line encountered--", "A,0,2"}));
    }
}

void TestThreadCsvReplay::rowNumberIsTheTimelinesLine_data()
{
    QTest::addColumn<bool>("header");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<int>>("lines");   // the line of each row replayed, counted from 0

    // rows 40 ms apart in the time column, more than a wake hands over, so that the
    // gate lets them go one by one
    QTest::newRow("no header") << false << QByteArray("A,0,0\nA,40,1\nA,80,2\n") << QList<int>{0, 1, 2};
    QTest::newRow("no header, empty line") << false << QByteArray("A,0,0\n\nA,40,1\nA,80,2\n") << QList<int>{0, 2, 3};
    QTest::newRow("header, empty line, CR LF")
        << true << QByteArray("A,Time,Value\r\nA,0,0\r\n\r\nA,40,1\r\nA,80,2\r\n") << QList<int>{1, 3, 4};
}

// The row the replay reports to a bound timeline is the line of the file it stood
// on, as the timeline numbers its rows: a header and an empty line count as lines.
void TestThreadCsvReplay::rowNumberIsTheTimelinesLine()
{
    QFETCH(bool, header);
    QFETCH(QByteArray, file);
    QFETCH(QList<int>, lines);

    GatedClock clock;
    ClockGuard guard(&clock);
    CChartCSVTimeline timeline;   // outlives the replay
    ThreadCsvReplayRig rig;
    GateOpener opener{clock};
    rig.source->m_bHeaderRow = header;
    rig.source->m_bUseTimeColumn = true;
    rig.source->m_nTimeColumn = 1;
    rig.source->m_pTimeline = &timeline;
    rig.Write(file);
    const QList<QByteArray> fileLines = file.split('\n');
    QVERIFY(rig.Start());
    for (int k = 0; k < lines.size(); ++k) {
        clock.AllowUntilMs(40 * k);
        QTRY_COMPARE_WITH_TIMEOUT(rig.Delivered(), k + 1, kThreadCsvReplayWaitMs);
        vx::ModelLocker lock(vx::ModelLock());
        QCOMPARE(timeline.m_nCurrentRow, lines[k]);
        QCOMPARE(timeline.m_strStatusText.toLatin1().replace('\r', ""), QByteArray(fileLines[lines[k]]).replace('\r', ""));
    }
    rig.source->StopThread();
    rig.source->m_pTimeline = nullptr;
}

void TestThreadCsvReplay::tailFollow()
{
    vx::ManualClock clock;
    ClockGuard guard(&clock);
    ThreadCsvReplayRig rig;
    rig.source->m_nSampleRate = 1000;
    // a last row without a line feed is replayed like the others
    rig.Write("A,0,0\r\nA,0,1\nA,0,2");
    QVERIFY(rig.Start());
    QTRY_COMPARE_WITH_TIMEOUT(rig.Delivered(), 3, kThreadCsvReplayWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(rig.AtEnd(), kThreadCsvReplayWaitMs);

    // rows another program appends after the end are replayed as they arrive (the
    // line end that completes the last row is a blank line by then)
    rig.Append("\nA,0,3\nA,0,4\n");
    QTRY_COMPARE_WITH_TIMEOUT(rig.Delivered(), 5, kThreadCsvReplayWaitMs);
    rig.Append("A,0,5\n");
    QTRY_COMPARE_WITH_TIMEOUT(rig.Delivered(), 6, kThreadCsvReplayWaitMs);
    QCOMPARE(rig.Values(), Range(6));
    QVERIFY(rig.RingTexts().contains(QStringLiteral("--blank line encountered--")));
}

void TestThreadCsvReplay::holdsWhileStoppedAndGoesOnAtTheSameRow()
{
    GatedClock clock;
    ClockGuard guard(&clock);
    ThreadCsvReplayRig rig;
    GateOpener opener{clock};
    rig.source->m_nSampleRate = 100;   // 10 ms a row
    QList<int> times;
    for (int i = 0; i < 20; ++i)
        times << 0;
    rig.Write(Rows(times));   // "A,0,<i>\n": 6 bytes a row up to row 9
    QVERIFY(rig.Start());

    // rows 0 to 2 leave with the wake at 0 ms, rows 3 to 5 with the one at 30 ms;
    // row 6 waits for 60 ms
    clock.AllowUntilMs(35);
    QTRY_COMPARE_WITH_TIMEOUT(rig.Delivered(), 6, kThreadCsvReplayWaitMs);
    // (a pause before the replay sleeps holds row 6 with the clock still at 30 ms, and
    // rows 9 to 11 would then be due within the gate below)
    QTRY_VERIFY_WITH_TIMEOUT(clock.Holds(), kThreadCsvReplayWaitMs);

    // the live system stops while row 6 waits: it is not handed on, and the replay
    // stands before it
    rig.system.GetSimulationSender()->Pause();
    clock.AllowUntilMs(60);
    QTRY_COMPARE_WITH_TIMEOUT(rig.Receiver().GetReadPosition(), qint64(6 * 6), kThreadCsvReplayWaitMs);
    QTest::qWait(50);
    QCOMPARE(rig.Delivered(), 6);
    QCOMPARE(rig.Receiver().GetReadPosition(), qint64(6 * 6));

    // started again, it goes on with row 6 at once (7 and 8 with it); a pause of the
    // source itself while row 9 waits holds it in the same way
    QCOMPARE(rig.system.ResumeSimulationSender(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(rig.Delivered(), 9, kThreadCsvReplayWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(clock.Holds(), kThreadCsvReplayWaitMs);
    QCOMPARE(rig.source->PauseReceiving(), 1);
    QVERIFY(rig.source->PanelStateText().startsWith(QStringLiteral("[PAUSED]")));
    clock.AllowUntilMs(qint64(1) << 40);
    QTRY_COMPARE_WITH_TIMEOUT(rig.Receiver().GetReadPosition(), qint64(9 * 6), kThreadCsvReplayWaitMs);
    QCOMPARE(rig.Delivered(), 9);

    QCOMPARE(rig.source->ResumeReceiving(), int(START_SUCCESS));
    QVERIFY(rig.source->PanelStateText().startsWith(QStringLiteral("[ON]")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.Delivered(), 20, kThreadCsvReplayWaitMs);
    QCOMPARE(rig.Values(), Range(20));
}

void TestThreadCsvReplay::waitsForTheLiveStartWithoutLooking()
{
    CountingClock clock;
    ClockGuard guard(&clock);
    ThreadCsvReplayRig rig;
    rig.system.GetSimulationSender()->Pause();   // loaded while the live system is stopped
    rig.source->m_nSampleRate = 1000;
    rig.Write(Rows({0, 0, 0}));
    const int before = clock.Ticks();
    QVERIFY(rig.Start());
    // one look, then a wait that only the live start ends
    QTRY_COMPARE_WITH_TIMEOUT(clock.Ticks(), before + 1, kThreadCsvReplayWaitMs);
    const int looks = clock.Ticks();
    QTest::qWait(100);
    QCOMPARE(clock.Ticks(), looks);
    QCOMPARE(rig.Delivered(), 0);

    QCOMPARE(rig.system.ResumeSimulationSender(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(rig.Delivered(), 3, kThreadCsvReplayWaitMs);
}

void TestThreadCsvReplay::startTwiceStops()
{
    ThreadCsvReplayRig rig;
    rig.source->m_bLoop = true;
    rig.source->m_nSampleRate = 200;
    rig.Write(Rows({0, 0, 0}));
    QVERIFY(rig.Start());
    QVERIFY(rig.source->IsReceiving());
    QTRY_VERIFY_WITH_TIMEOUT(rig.Delivered() >= 1, kThreadCsvReplayWaitMs);
    QCOMPARE(rig.source->Start(), int(START_ISACTIVE));
    QVERIFY(!rig.source->IsReceiving());
    QTRY_VERIFY_WITH_TIMEOUT(rig.source->GetReceiver()->HasEnded(), kThreadCsvReplayWaitMs);
    QVERIFY(rig.source->PanelStateText().startsWith(QStringLiteral("[OFF]")));
}

void TestThreadCsvReplay::resetDataReplaysFromTheTop()
{
    vx::ManualClock clock;
    ClockGuard guard(&clock);
    ThreadCsvReplayRig rig;
    rig.source->m_nSampleRate = 1000;
    rig.Write(Rows({0, 0, 0}));
    QVERIFY(rig.Start());
    QTRY_COMPARE_WITH_TIMEOUT(rig.Delivered(), 3, kThreadCsvReplayWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(rig.AtEnd(), kThreadCsvReplayWaitMs);

    // the reset stops the live system, so nothing runs on from the top by itself
    QCOMPARE(rig.source->ResetData(), 0);
    QVERIFY(!rig.system.SimulationSenderRuns());
    QCOMPARE(rig.Receiver().GetReadPosition(), qint64(0));
    QCOMPARE(rig.Receiver().GetRowCount(), 0);
    QCOMPARE(rig.source->m_rawRows.GetCount(), qint64(0));

    rig.system.LaunchSimulationSender(new IdleWorker);
    rig.system.StartSimulationSender();
    QTRY_COMPARE_WITH_TIMEOUT(rig.Delivered(), 6, kThreadCsvReplayWaitMs);
    QCOMPARE(rig.Values(), (QList<double>{0, 1, 2, 0, 1, 2}));
}

void TestThreadCsvReplay::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("content");

    QByteArray garbage(256 * 1024, '\0');
    QRandomGenerator random(42);
    for (char& c : garbage)
        c = char(random.bounded(256));
    QTest::newRow("binary garbage") << QByteArray("A,0,0\n" + garbage + "\nA,0,1\n");

    QByteArray longLine;
    longLine.reserve(10 * 1024 * 1024);
    while (longLine.size() < 10 * 1024 * 1024)
        longLine += "A,\"xxxxxxxxxxxxxx";
    QTest::newRow("10 MB line") << QByteArray("A,0,0\n" + longLine + "\r\nA,0,1\n");
    QTest::newRow("10 MB line at the end without a line feed") << QByteArray("A,0,0\nA,0,1\n" + longLine);
    QTest::newRow("unbalanced quotes")
        << QByteArray("A,0,0\n\"A,0,\"\"5\n\"\n\",\"\"\"\nA,\"0\",\"1\"\"\n\"\"\"\"\"\nA,0,1\n");
}

void TestThreadCsvReplay::damagedFiles()
{
    QFETCH(QByteArray, content);

    ThreadCsvReplayRig rig;
    rig.source->m_nSampleRate = 1000000;
    rig.Write(content);
    QVERIFY(rig.Start());
    QTRY_VERIFY_WITH_TIMEOUT(rig.AtEnd(), kThreadCsvReplayWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(rig.Delivered() >= 2, kThreadCsvReplayWaitMs);
    rig.source->StopThread();
    const QList<double> values = rig.Values();
    QCOMPARE(values.first(), 0.0);
    QVERIFY(values.contains(1.0));
}

void TestThreadCsvReplay::managerStartsAndClosesEverySource()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.csv"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(Rows({0, 0, 0}));
    }
    CSystem system;
    system.LaunchSimulationSender(new IdleWorker);
    system.StartSimulationSender();
    CMainFrameCore frame;

    // two sources as a project file holds them, one at its own rate
    QByteArray bytes;
    {
        CCSVSourceMgr stored;
        for (int i = 1; i <= 2; ++i) {
            auto* source = new CCSVSource;
            source->id = i;
            source->SetFile(path, QStringLiteral("m.csv"));
            source->m_nSampleRate = i == 1 ? 25 : 100;
            source->m_bLoop = true;
            CUDPSourceSensorItem* item = source->AddSensor(0, QStringLiteral("A"));
            item->m_strExtName = QStringLiteral("A");
            stored.m_sources.AddTail(source);
        }
        CArchive out;
        stored.Serialize(out);
        bytes = out.Data();
    }
    CCSVSourceMgr& manager = frame.m_csvSourceMgr;
    manager.m_pSystem = &system;
    CArchive in(bytes);
    manager.Serialize(in);

    QCOMPARE(manager.StartAll(&system, &frame), 2);
    CCSVSource* first = manager.FindById(1);
    QCOMPARE(first->GetReceiver()->GetOwnerWindow(), &frame);
    QCOMPARE(first->GetReceiver()->GetNotifyWindow(), &frame);
    QCOMPARE(first->GetReceiver()->GetSampleRate(), 25);
    QCOMPARE(manager.FindById(2)->GetReceiver()->GetSampleRate(), 100);
    QVERIFY(first->IsReceiving());
    QTRY_VERIFY_WITH_TIMEOUT(first->GetFirstSensorNode()->m_nReceivedRows >= 2, kThreadCsvReplayWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(manager.FindById(2)->GetFirstSensorNode()->m_nReceivedRows >= 2, kThreadCsvReplayWaitMs);

    manager.CloseAll();
    QCOMPARE(manager.GetCount(), 0);
    QCOMPARE(CMyThread::OrphanCount(), 0);
    system.StopSimulationSender();
}

// A project saved elsewhere used to replay nothing with a green lamp and no word:
// the miss shows as the red lamp and one line naming the path, until the file is there.
void TestThreadCsvReplay::missingFileTurnsTheLampRedWithOneMessage()
{
    ScriptedUi ui;
    ThreadCsvReplayRig rig;
    const QString path = rig.dir.filePath(QStringLiteral("gone.csv"));
    rig.source->SetFile(path, QStringLiteral("gone.csv"));
    QCOMPARE(rig.source->StateIcon(), 48);
    QVERIFY(rig.Start());
    QTRY_COMPARE_WITH_TIMEOUT(rig.source->StateIcon(), 49, kThreadCsvReplayWaitMs);
    // stopped and started again, the same miss says nothing new
    rig.source->StopThread();
    QVERIFY(rig.Start());
    rig.Receiver().OpenCsvFile();
    const auto misses = [&ui, &path] { return ui.Lines(vx::OUTPUT_DESIGN).filter(path).size(); };
    QCOMPARE(misses(), 1);
    QCOMPARE(rig.source->StateIcon(), 49);

    rig.Write(Rows({0, 0}), QStringLiteral("gone.csv"));
    rig.Receiver().OpenCsvFile();
    QCOMPARE(rig.source->StateIcon(), 50);
    QTRY_VERIFY_WITH_TIMEOUT(rig.Delivered() >= 2, kThreadCsvReplayWaitMs);
    QCOMPARE(misses(), 1);
}

// A named pipe with no writer held the replay in its open for good: the stop gave it
// up, and the source deleted under it was read as soon as a writer came.
void TestThreadCsvReplay::namedPipeIsRefusedNotWaitedOn()
{
    ScriptedUi ui;
    ThreadCsvReplayRig rig;
    const QString pipe = rig.dir.filePath(QStringLiteral("pipe.csv"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    rig.source->SetFile(pipe, QStringLiteral("pipe.csv"));
    QVERIFY(rig.Start());
    QTRY_COMPARE_WITH_TIMEOUT(rig.source->StateIcon(), 49, kThreadCsvReplayWaitMs);
    const auto refusals = [&ui] {
        return ui.Lines(vx::OUTPUT_DESIGN).filter(QStringLiteral("(it is not a regular file)")).size();
    };
    QTRY_COMPARE_WITH_TIMEOUT(refusals(), 1, kThreadCsvReplayWaitMs);
    // the timeline's opens on the user-interface thread return as well
    QCOMPARE(rig.Receiver().OpenCsvFile(), 0);
    QStringList fields;
    rig.Receiver().SetCsvPath(pipe);
    QCOMPARE(rig.Receiver().ReadNextRow(fields, false), 0);

    rig.source.reset();
    QCOMPARE(CMyThread::OrphanCount(), 0);   // ended within the stop, not given up
    // a writer now: a replay still in the open would wake on the deleted source
    const int writer = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(writer >= 0);
    ::close(writer);
    QCOMPARE(refusals(), 1);
}

QTEST_GUILESS_MAIN(TestThreadCsvReplay)
#include "tst_thread_csvreplay.moc"
