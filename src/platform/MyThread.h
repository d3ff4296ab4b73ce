#pragma once
// Worker-thread base of the receivers and senders, and the owner's side of the
// start/stop protocol that every source and target shares.
//
// Protocol: the owner creates its start event, creates the thread object, configures
// it (owner window, subclass settings), launches it (the worker normally waits on the
// start event first) and releases it with Start. Pause and resume only change flags
// that the worker's loops check; nothing is ever suspended. Stopping sets the flags,
// wakes whatever the worker blocks on (Wake) and joins it within a bounded time.
//
// A worker that does not end in time is reported in the activity log and becomes an
// orphan: its object is kept (never freed under a running Run) in a process-wide list
// and is joined and deleted by a later ReapOrphans once it has ended; orphans still
// running at exit are left alone. Subclasses make that rare by overriding Wake for
// every call they block in (socket, port).
//
// The owner frees what the worker uses (its source, the system) right after the stop,
// so a worker is only given up where it cannot reach those: while Run works it is
// attached to its owner, and only calls wrapped in Unattached (a file open or read
// that no wake ends) leave it. A stop that times out waits until the worker is in
// such a call (or has ended), calls Abandoned there, and marks it: when the call
// returns, the worker unwinds at once (CMyThread::GivenUp is thrown) without
// touching anything of its owner's again. A worker that blocks elsewhere is waited for.
//
// Never stop or join a worker while holding vx::ModelLock(): the worker may be
// waiting for that lock to finish its pass.

#include "platform/StartResult.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

namespace vx {
class AutoResetEvent;
}

class CMyThread
{
public:
    // How long a stop waits for the worker to end before it gives the worker up.
    static constexpr int kStopTimeoutMs = 2000;

    CMyThread();
    // Only for an object whose worker was never launched or has ended (the owner
    // stops it first); a still-running worker here is a programming error.
    virtual ~CMyThread();
    CMyThread(const CMyThread&) = delete;
    CMyThread& operator=(const CMyThread&) = delete;

    // Configuration, before Begin.
    void SetOwnerWindow(QObject* owner) { m_pOwnerWnd = owner; }
    QObject* GetOwnerWindow() const { return m_pOwnerWnd; }
    void SetStartEvent(std::shared_ptr<vx::AutoResetEvent> startEvent);
    vx::AutoResetEvent* GetStartEvent() const { return m_startEvent.get(); }
    // Name used in the activity log when the worker does not stop.
    void SetThreadName(const QString& name) { m_strThreadName = name; }
    QString GetThreadName() const { return m_strThreadName; }

    // Launches the worker (Run on a new thread). False when it was launched already
    // or the system gave no thread.
    bool Begin();
    bool IsLaunched() const { return m_thread.joinable(); }
    // Run has returned (or the worker was never launched).
    bool HasEnded() const;
    // Run's result once ended: -1 for an incomplete configuration or an escaped exception.
    int GetExitCode() const;

    // Flags; each is one atomic value shared with the worker.
    bool IsRunning() const { return m_bRunning.load(); }
    bool IsStopRequested() const { return m_nStopRequested.load() != 0; }
    bool IsPaused() const { return m_bPaused.load(); }
    void SetRunning();       // running, no stop request
    bool RequestStop();      // not running, stop requested; returns false
    void Pause();            // not running, no stop request, paused
    void Resume();           // running, no stop request, not paused (the owner signals its event)

    // Ends whatever the worker blocks on. The base sets the start event; subclasses
    // that block elsewhere also close or signal that, and call the base.
    virtual void Wake();

    // Stop request, Wake, then waits up to timeoutMs for Run to return and joins.
    // True when the worker has ended (or never ran).
    bool StopAndJoin(int timeoutMs = kStopTimeoutMs);

    // Owner side: stops the worker, deletes the object and nulls the pointer. A worker
    // that does not end in time is logged and handed to the orphan list instead.
    static void StopAndDelete(CMyThread*& thread, int timeoutMs = kStopTimeoutMs);
    // Joins and deletes the orphans that have ended; returns how many are left.
    static int ReapOrphans();
    static int OrphanCount();

    // Thrown out of Unattached in a worker that was given up while in it.
    struct GivenUp
    {
    };

protected:
    // Runs call (which must touch nothing of the owner's) with the worker detached from
    // its owner, so that a stop that times out may give the worker up meanwhile; then
    // throws GivenUp if it did. Called on another thread, it only runs call.
    template <class Call>
    auto Unattached(Call&& call) -> decltype(call());
    // Owner's thread, while the worker is blocked in Unattached and about to be given
    // up: undoes what the worker registered with its owner's objects.
    virtual void Abandoned() {}

    // The worker's whole work; 0 when it ended normally.
    virtual int Run() = 0;
    // Waits on the start event (timeoutMs < 0: without a time-out). True when the
    // worker should go on, false once a stop has been requested.
    bool WaitForStart(int timeoutMs = -1);

private:
    void ThreadMain();
    bool OnWorker() const;
    void LeaveOwner() { m_attachLock.unlock(); }
    // Takes the worker back to its owner; false when it was given up meanwhile.
    bool RejoinOwner()
    {
        m_attachLock.lock();
        return !m_bAbandoned;
    }
    // Waits until the worker is in Unattached or has ended, and marks it given up.
    void Abandon();

    QObject* m_pOwnerWnd = nullptr;
    std::atomic<int> m_nStopRequested{0};
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bPaused{false};
    // Shared so that the event outlives an owner that gave up a stuck worker.
    std::shared_ptr<vx::AutoResetEvent> m_startEvent;
    QString m_strThreadName;

    std::thread m_thread;
    mutable std::mutex m_endLock;
    std::condition_variable m_endCv;
    bool m_bEnded = false;
    int m_nExitCode = 0;
    // Held by the worker while Run may touch its owner's objects.
    std::mutex m_attachLock;
    bool m_bAbandoned = false;   // under m_attachLock
};

template <class Call>
auto CMyThread::Unattached(Call&& call) -> decltype(call())
{
    if (!OnWorker())
        return call();
    LeaveOwner();
    bool given = false;
    // taken back even when call throws
    struct Rejoin
    {
        CMyThread& thread;
        bool& given;
        ~Rejoin() { given = !thread.RejoinOwner(); }
    };
    if constexpr (std::is_void_v<decltype(call())>) {
        {
            Rejoin rejoin{*this, given};
            call();
        }
        if (given)
            throw GivenUp{};
    } else {
        auto result = [&] {
            Rejoin rejoin{*this, given};
            return call();
        }();
        if (given)
            throw GivenUp{};
        return result;
    }
}

// What each source and target holds for its worker: the thread object and the
// start event, with the owner operations of the protocol. User-interface thread only.
class CThreadHolder
{
public:
    CThreadHolder() = default;
    ~CThreadHolder() { StopThread(); }
    CThreadHolder(const CThreadHolder&) = delete;
    CThreadHolder& operator=(const CThreadHolder&) = delete;

    // Replaces the start event by a new unsignalled one.
    void CreateStartEvent();
    vx::AutoResetEvent* GetStartEvent() const { return m_startEvent.get(); }
    CMyThread* GetThread() const { return m_pThread; }
    // A thread exists and is running (not paused, not stopped).
    bool IsRunning() const { return m_pThread && m_pThread->IsRunning(); }

    // Takes a configured, not yet launched thread object (a previous one is stopped
    // first), gives it the start event (created when there is none) and launches it.
    // False when no thread could be launched: the object is then deleted.
    bool Launch(CMyThread* thread);
    // Threads launched through this holder so far: tells a new thread from a reused
    // address after an old one was deleted.
    int LaunchCount() const { return m_nLaunches; }
    // START_NOTHREAD without a thread; START_ISACTIVE (and the thread asked to stop)
    // when it is running; else sets it running, signals the event, START_SUCCESS.
    int Start();
    void Pause();
    // Sets the thread running and signals the start event.
    void Resume();
    // A running thread is asked to stop; it ends at its next check. Owners that stop
    // several threads ask them all first, so that they wind down together.
    void RequestStop();
    // Stops and deletes the thread (see CMyThread::StopAndDelete) and drops the event.
    void StopThread(int timeoutMs = CMyThread::kStopTimeoutMs);
    // Hands the thread object over to the caller (who stops and deletes it) and forgets it.
    CMyThread* Detach()
    {
        CMyThread* thread = m_pThread;
        m_pThread = nullptr;
        return thread;
    }
    void DropStartEvent() { m_startEvent.reset(); }

private:
    CMyThread* m_pThread = nullptr;
    std::shared_ptr<vx::AutoResetEvent> m_startEvent;
    int m_nLaunches = 0;   // user-interface thread only
};
