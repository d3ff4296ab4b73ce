// Worker-thread protocol, and the structures worker threads share with the
// user-interface thread. Also built and run under ThreadSanitizer.

#include "ScriptedUi.h"
#include "links/CommandComposer.h"
#include "model/CircularTextBuffer.h"
#include "model/ModelLock.h"
#include "model/UDPTargetCommand.h"
#include "platform/AutoResetEvent.h"
#include "platform/MyThread.h"

#include <QtTest>
#include <chrono>
#include <memory>
#include <thread>

namespace {

std::atomic<int> g_alive{0};

void Nap(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Loops like a sender: waits on the start event, then passes while running.
class WaitingWorker : public CMyThread
{
public:
    WaitingWorker() { ++g_alive; }
    ~WaitingWorker() override { --g_alive; }

    std::atomic<int> waits{0};     // times it began to wait on the start event
    std::atomic<int> wakeups{0};   // times the wait returned with no stop request
    std::atomic<int> passes{0};
    bool throwInRun = false;

protected:
    int Run() override
    {
        if (throwInRun)
            throw std::runtime_error("broken configuration");
        if (!GetOwnerWindow())
            return -1;
        while (!IsStopRequested()) {
            ++waits;
            if (!WaitForStart())
                break;
            ++wakeups;
            while (IsRunning()) {
                ++passes;
                Nap(1);
            }
        }
        return 0;
    }
};

// A configured worker launched by the holder; null when no thread could start.
WaitingWorker* LaunchWaiting(CThreadHolder& holder, QObject* owner)
{
    auto* worker = new WaitingWorker;
    worker->SetOwnerWindow(owner);
    return holder.Launch(worker) ? worker : nullptr;
}

// Blocks in a wait of its own (a stand-in for a port); Wake releases it.
class PortWorker : public CMyThread
{
public:
    PortWorker() { ++g_alive; }
    ~PortWorker() override { --g_alive; }

    vx::AutoResetEvent port;
    std::atomic<bool> inWait{false};
    bool wakeReleasesPort = true;

    void Wake() override
    {
        if (wakeReleasesPort)
            port.Set();
        CMyThread::Wake();
    }

protected:
    int Run() override
    {
        inWait = true;
        // a port no wake may reach: the owner may give the worker up while it waits
        Unattached([this] { port.Wait(); });
        return IsStopRequested() ? 0 : 7;
    }
};

// Blocks where no wake reaches, then works on its owner's data, as a replay whose file
// open hangs and that then notes the result in its source.
class OwnerBoundWorker : public CMyThread
{
public:
    OwnerBoundWorker() { ++g_alive; }
    ~OwnerBoundWorker() override { --g_alive; }

    vx::AutoResetEvent port;
    std::atomic<bool> inWait{false};
    int* ownerData = nullptr;   // freed by the owner after the stop
    int abandonedCalls = 0;     // the owner's thread only

protected:
    int Run() override
    {
        inWait = true;
        Unattached([this] { port.Wait(); });
        ++*ownerData;
        return 0;
    }
    void Abandoned() override { ++abandonedCalls; }
};

} // namespace

class TestThread : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QCOMPARE(g_alive.load(), 0); }
    void cleanup() { QTRY_COMPARE(CMyThread::ReapOrphans(), 0); }

    void startWithoutThread();
    void startReleasesThenSecondStartStops();
    void pauseAndResume();
    void stopOfThreadBlockedInWait();
    void stopWakesWhatTheThreadBlocksOn();
    void endedThreadsAreDeletedWithoutWaiting();
    void threadThatDoesNotEndBecomesAnOrphan();
    void orphanNeverReachesWhatItsOwnerFreed();
    void relaunchReplacesThePreviousThread();

    void ringReadWhileWritten();
    void compositionsFromTwoThreads();
};

void TestThread::startWithoutThread()
{
    CThreadHolder holder;
    QCOMPARE(holder.Start(), int(START_NOTHREAD));
    QCOMPARE(holder.GetThread(), nullptr);
    holder.Pause();
    holder.Resume();
    holder.RequestStop();
    holder.StopThread();
    QCOMPARE(holder.GetThread(), nullptr);
}

void TestThread::startReleasesThenSecondStartStops()
{
    CThreadHolder holder;
    holder.CreateStartEvent();
    auto* worker = LaunchWaiting(holder, this);
    QVERIFY(worker);
    QTRY_COMPARE(worker->waits.load(), 1);
    QVERIFY(!worker->IsRunning());
    QCOMPARE(worker->wakeups.load(), 0);

    QCOMPARE(holder.Start(), int(START_SUCCESS));
    QVERIFY(worker->IsRunning());
    QTRY_VERIFY(worker->passes.load() > 0);

    // Not restarted: asked to stop, and it ends by itself.
    QCOMPARE(holder.Start(), int(START_ISACTIVE));
    QVERIFY(worker->IsStopRequested());
    QVERIFY(!worker->IsRunning());
    QTRY_VERIFY_WITH_TIMEOUT(worker->HasEnded(), 20000);
    QCOMPARE(worker->GetExitCode(), 0);
    QCOMPARE(holder.GetThread(), worker);   // the owner still holds it
    holder.StopThread();
    QCOMPARE(holder.GetThread(), nullptr);
    QCOMPARE(holder.GetStartEvent(), nullptr);
    QCOMPARE(g_alive.load(), 0);

    // Two starts in a row on an idle thread: released, then stopped.
    holder.CreateStartEvent();
    worker = LaunchWaiting(holder, this);
    QVERIFY(worker);
    QCOMPARE(holder.Start(), int(START_SUCCESS));
    QCOMPARE(holder.Start(), int(START_ISACTIVE));
    QTRY_VERIFY_WITH_TIMEOUT(worker->HasEnded(), 20000);
    holder.StopThread();
    QCOMPARE(g_alive.load(), 0);
}

void TestThread::pauseAndResume()
{
    CThreadHolder holder;
    auto* worker = LaunchWaiting(holder, this);
    QVERIFY(worker);
    QCOMPARE(holder.Start(), int(START_SUCCESS));
    QTRY_VERIFY(worker->passes.load() > 0);

    holder.Pause();
    QVERIFY(worker->IsPaused());
    QVERIFY(!worker->IsRunning());
    QVERIFY(!worker->IsStopRequested());
    QTRY_COMPARE(worker->waits.load(), 2);   // back to its start event
    const int passes = worker->passes.load();

    // Running flag alone: it keeps waiting.
    worker->Resume();
    Nap(30);
    QCOMPARE(worker->wakeups.load(), 1);
    QCOMPARE(worker->passes.load(), passes);

    // Signal alone: it wakes, finds itself not running and waits again.
    worker->Pause();
    holder.GetStartEvent()->Set();
    QTRY_COMPARE(worker->waits.load(), 3);
    QCOMPARE(worker->wakeups.load(), 2);
    QCOMPARE(worker->passes.load(), passes);
    // Only a running thread is asked to stop by its owner; StopThread ends a waiting one.
    holder.RequestStop();
    QVERIFY(!worker->IsStopRequested());

    // A resume of the owner does both.
    holder.Resume();
    QVERIFY(!worker->IsPaused());
    QVERIFY(worker->IsRunning());
    QTRY_VERIFY(worker->passes.load() > passes);

    holder.RequestStop();
    QVERIFY(worker->IsStopRequested());
    QVERIFY(!worker->IsRunning());
    QTRY_VERIFY_WITH_TIMEOUT(worker->HasEnded(), 20000);
    holder.StopThread();
    QCOMPARE(g_alive.load(), 0);
    QCOMPARE(CMyThread::OrphanCount(), 0);
}

void TestThread::stopOfThreadBlockedInWait()
{
    ScriptedUi ui;
    CThreadHolder holder;
    auto* worker = LaunchWaiting(holder, this);
    QVERIFY(worker);
    QTRY_COMPARE(worker->waits.load(), 1);

    holder.StopThread();   // never started: the wake ends its wait
    QCOMPARE(holder.GetThread(), nullptr);
    QCOMPARE(g_alive.load(), 0);
    QCOMPARE(CMyThread::OrphanCount(), 0);
    QVERIFY(ui.AllLines().isEmpty());

    // An owner that goes away stops its thread too, running or not.
    {
        CThreadHolder owner;
        auto* running = LaunchWaiting(owner, this);   // creates the start event itself
        QVERIFY(running);
        QCOMPARE(owner.Start(), int(START_SUCCESS));
        QTRY_VERIFY(running->passes.load() > 0);
    }
    QCOMPARE(g_alive.load(), 0);
}

void TestThread::stopWakesWhatTheThreadBlocksOn()
{
    CThreadHolder holder;
    auto* worker = new PortWorker;
    QVERIFY(holder.Launch(worker));
    QTRY_VERIFY(worker->inWait.load());
    QCOMPARE(holder.Start(), int(START_SUCCESS));   // running, still blocked in its port
    QVERIFY(!worker->HasEnded());

    QVERIFY(worker->StopAndJoin(20000));
    QCOMPARE(worker->GetExitCode(), 0);
    holder.StopThread();
    QCOMPARE(g_alive.load(), 0);
}

void TestThread::endedThreadsAreDeletedWithoutWaiting()
{
    ScriptedUi ui;
    CThreadHolder holder;

    // Incomplete configuration: Run ends with -1 at once.
    auto* noOwner = new WaitingWorker;
    QVERIFY(holder.Launch(noOwner));
    QTRY_VERIFY(noOwner->HasEnded());
    QCOMPARE(noOwner->GetExitCode(), -1);
    QCOMPARE(holder.Start(), int(START_SUCCESS));   // flags only: nothing runs any more
    holder.StopThread();
    QCOMPARE(g_alive.load(), 0);

    // An exception leaving Run ends the thread, not the program.
    auto* throwing = new WaitingWorker;
    throwing->throwInRun = true;
    QVERIFY(holder.Launch(throwing));
    QTRY_VERIFY(throwing->HasEnded());
    QCOMPARE(throwing->GetExitCode(), -1);
    holder.StopThread();
    QCOMPARE(g_alive.load(), 0);

    // Never launched.
    CMyThread* idle = new WaitingWorker;
    QVERIFY(idle->HasEnded());
    QVERIFY(idle->StopAndJoin(0));
    CMyThread::StopAndDelete(idle);
    QCOMPARE(idle, nullptr);
    QCOMPARE(g_alive.load(), 0);
    QVERIFY(ui.AllLines().isEmpty());
}

void TestThread::threadThatDoesNotEndBecomesAnOrphan()
{
    ScriptedUi ui;
    CThreadHolder holder;
    auto* stuck = new PortWorker;
    stuck->wakeReleasesPort = false;   // blocked where no wake reaches
    stuck->SetThreadName(QStringLiteral("Stuck sender"));
    QVERIFY(holder.Launch(stuck));
    QTRY_VERIFY(stuck->inWait.load());

    holder.StopThread(50);
    QCOMPARE(holder.GetThread(), nullptr);
    QCOMPARE(CMyThread::OrphanCount(), 1);
    QCOMPARE(g_alive.load(), 1);   // not freed under its running thread
    const QStringList lines = ui.Lines(vx::OUTPUT_DESIGN);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(QLatin1String("Stuck sender")) && lines[0].contains(QLatin1String("did not stop")),
             qPrintable(lines[0]));

    QCOMPARE(CMyThread::ReapOrphans(), 1);   // still running: kept
    stuck->port.Set();                        // it ends at last
    QTRY_COMPARE(CMyThread::ReapOrphans(), 0);
    QCOMPARE(g_alive.load(), 0);
}

void TestThread::orphanNeverReachesWhatItsOwnerFreed()
{
    ScriptedUi ui;
    auto ownerData = std::make_unique<int>(0);
    CThreadHolder holder;
    auto* stuck = new OwnerBoundWorker;
    stuck->ownerData = ownerData.get();
    QVERIFY(holder.Launch(stuck));
    QCOMPARE(holder.Start(), int(START_SUCCESS));
    QTRY_VERIFY(stuck->inWait.load());

    holder.StopThread(50);
    QCOMPARE(CMyThread::OrphanCount(), 1);
    QCOMPARE(stuck->abandonedCalls, 1);
    ownerData.reset();   // the owner frees what the worker used

    stuck->port.Set();   // the blocked call returns at last: the worker ends without touching it
    QTRY_COMPARE(CMyThread::ReapOrphans(), 0);
    QCOMPARE(g_alive.load(), 0);
}

void TestThread::relaunchReplacesThePreviousThread()
{
    CThreadHolder holder;
    auto* first = LaunchWaiting(holder, this);
    QVERIFY(first);
    QCOMPARE(holder.Start(), int(START_SUCCESS));
    QTRY_VERIFY(first->passes.load() > 0);

    auto* second = LaunchWaiting(holder, this);   // the first is stopped and deleted
    QVERIFY(second);
    QCOMPARE(g_alive.load(), 1);
    QCOMPARE(holder.GetThread(), second);
    QVERIFY(holder.Launch(second));   // the same object again: nothing happens
    QCOMPARE(holder.Start(), int(START_SUCCESS));
    QTRY_VERIFY(second->passes.load() > 0);
    holder.StopThread();
    QCOMPARE(g_alive.load(), 0);
}

void TestThread::ringReadWhileWritten()
{
    auto ring = std::make_unique<CCircularTextBuffer>();
    constexpr int rows = 1000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        QByteArray row;
        for (int i = 0; i < rows; ++i) {
            // Every byte of a row is the same letter, so a half-written row shows.
            row.fill(char('a' + i % 26), 1 + (i * 37) % 200);
            if (i % 2)
                ring->AddRaw(i, row.constData(), int(row.size()));
            else
                ring->AddText(QString::fromLatin1(row));
        }
        done = true;
    });

    int walks = 0;
    bool consistent = true;
    while (!done.load() || walks == 0) {
        ring->ForEachNewest(100, [&](const CCircularTextBuffer::Slot& slot, int) {
            const int n = slot.m_nLength;
            if (n < 1 || slot.m_bytes[n] != 0 || std::count(slot.m_bytes, slot.m_bytes + n, slot.m_bytes[0]) != n)
                consistent = false;
        });
        ++walks;
        std::this_thread::yield();   // lets the writer in: mutexes need not be fair
    }
    writer.join();
    QVERIFY(consistent);
    QCOMPARE(ring->GetCount(), qint64(rows));
    QCOMPARE(ring->ForEachNewest(1000, [](const CCircularTextBuffer::Slot&, int) {}), 100);
}

void TestThread::compositionsFromTwoThreads()
{
    CUDPTargetCommand command;
    command.m_strText = QStringLiteral("GO");
    command.m_bUseSequence = true;
    command.m_nEndChar = 13;
    qint32 sequence = 0;
    constexpr int perThread = 500;

    auto compose = [&] {
        for (int i = 0; i < perThread; ++i)
            ComposeCommandText(command, sequence);
    };
    std::thread a(compose);
    std::thread b(compose);
    // A reader under the lock (as a sender's pass) never sees a half-composed buffer.
    bool consistent = true;
    for (int i = 0; i < 200; ++i) {
        vx::ModelLocker lock(vx::ModelLock());
        const QByteArray bytes(command.m_outputBuffer);
        if (!command.m_strComposed.isEmpty() && QString::fromLatin1(bytes) != command.m_strComposed)
            consistent = false;
    }
    a.join();
    b.join();
    QVERIFY(consistent);
    QCOMPARE(sequence, 2 * perThread);
    QCOMPARE(command.m_strComposed, QStringLiteral("%1,GO\r").arg(2 * perThread));
}

QTEST_GUILESS_MAIN(TestThread)
#include "tst_thread.moc"
