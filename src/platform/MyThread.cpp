/*
 * Runs a worker thread that parks on a shared start event and is steered by running, paused and
 * stop flags. The holder launches a worker, then starts it by setting the flags and signalling the
 * event. Stopping raises the request, wakes the worker and waits a limited time for its end. A
 * worker that misses the limit is abandoned and kept in a global orphan list, which later stops
 * sweep for ended threads.
 */
#include "platform/MyThread.h"

#include "platform/AutoResetEvent.h"
#include "platform/Logging.h"
#include "platform/UiServices.h"

#include <chrono>
#include <exception>
#include <system_error>
#include <vector>

namespace {

// Never destroyed: an orphan may still run while static objects go away at exit.
std::mutex& OrphanLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

std::vector<CMyThread*>& Orphans()
{
    static auto* list = new std::vector<CMyThread*>;
    return *list;
}

// The thread object whose Run the calling thread is running.
thread_local const CMyThread* t_pCurrent = nullptr;

} // namespace

CMyThread::CMyThread() = default;

CMyThread::~CMyThread()
{
    Q_ASSERT(HasEnded());
    if (m_thread.joinable())
        m_thread.join();
}

void CMyThread::SetStartEvent(std::shared_ptr<vx::AutoResetEvent> startEvent)
{
    m_startEvent = std::move(startEvent);
}

bool CMyThread::Begin()
{
    // A worker that has ended but was not joined is still joinable, so it cannot be begun again
    // before StopAndJoin.
    if (m_thread.joinable())
        return false;
    {
        // Reset before the thread exists: a short worker could otherwise report its end first and
        // have it overwritten here.
        std::lock_guard<std::mutex> lock(m_endLock);
        m_bEnded = false;
        m_nExitCode = 0;
    }
    try {
        m_thread = std::thread(&CMyThread::ThreadMain, this);
    } catch (const std::system_error& e) {
        vx::Trace(lcLinks, QStringLiteral("Thread creation failed: %1").arg(QString::fromLocal8Bit(e.what())));
        std::lock_guard<std::mutex> lock(m_endLock);
        m_bEnded = true;
        m_nExitCode = -1;
        return false;
    }
    return true;
}

bool CMyThread::OnWorker() const
{
    return t_pCurrent == this;
}

void CMyThread::ThreadMain()
{
    t_pCurrent = this;
    // Stays -1 when Run throws or is skipped.
    int code = -1;
    // Abandon takes the same lock, so m_bAbandoned cannot change between the test below and the
    // entry into Run.
    m_attachLock.lock();
    try {
        // a stop that timed out before the worker got here has given it up already
        if (!m_bAbandoned)
            code = Run();
    } catch (const GivenUp&) {
        // given up by its owner: nothing of the owner's is touched any more
    } catch (const std::exception& e) {
        vx::Trace(lcLinks, QStringLiteral("Thread %1 ended with an exception: %2")
                               .arg(m_strThreadName, QString::fromLocal8Bit(e.what())));
    } catch (...) {
        vx::Trace(lcLinks, QStringLiteral("Thread %1 ended with an exception").arg(m_strThreadName));
    }
    m_attachLock.unlock();
    t_pCurrent = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_endLock);
        m_bEnded = true;
        m_nExitCode = code;
    }
    // This still touches the object after m_bEnded is visible, so whoever sees the end must join
    // before freeing it, as the destructor does.
    m_endCv.notify_all();
}

bool CMyThread::HasEnded() const
{
    // A thread never begun, or already joined, counts as ended.
    if (!m_thread.joinable())
        return true;
    std::lock_guard<std::mutex> lock(m_endLock);
    return m_bEnded;
}

int CMyThread::GetExitCode() const
{
    std::lock_guard<std::mutex> lock(m_endLock);
    return m_nExitCode;
}

void CMyThread::SetRunning()
{
    m_nStopRequested = 0;
    m_bRunning = true;
}

bool CMyThread::RequestStop()
{
    m_bRunning = false;
    m_nStopRequested = 1;
    return false;
}

void CMyThread::Pause()
{
    m_bRunning = false;
    // Clears a pending stop too, so a paused worker can stay in WaitForStart instead of being told
    // to leave.
    m_nStopRequested = 0;
    m_bPaused = true;
}

void CMyThread::Resume()
{
    m_nStopRequested = 0;
    m_bPaused = false;
    m_bRunning = true;
}

void CMyThread::Wake()
{
    if (m_startEvent)
        m_startEvent->Set();
}

bool CMyThread::WaitForStart(int timeoutMs)
{
    if (IsStopRequested())
        return false;
    if (m_startEvent)
        m_startEvent->Wait(timeoutMs);
    // True means only that no stop is requested; a time-out gives true as well.
    return !IsStopRequested();
}

bool CMyThread::StopAndJoin(int timeoutMs)
{
    if (!m_thread.joinable())
        return true;
    // The request comes before the wake-up, so a worker leaving its wait already sees it.
    RequestStop();
    Wake();
    {
        std::unique_lock<std::mutex> lock(m_endLock);
        // std::thread::join has no time-out, so the wait is for m_bEnded and the join follows once
        // little is left to run. On false the thread is still joinable and running.
        if (!m_endCv.wait_for(lock, std::chrono::milliseconds(qMax(0, timeoutMs)), [this] { return m_bEnded; }))
            return false;
    }
    m_thread.join();
    return true;
}

void CMyThread::StopAndDelete(CMyThread*& thread, int timeoutMs)
{
    CMyThread* t = thread;
    thread = nullptr;
    if (t) {
        if (t->StopAndJoin(timeoutMs)) {
            delete t;
        } else {
            vx::WriteOutput(vx::OUTPUT_DESIGN,
                            QStringLiteral("Thread %1 did not stop within %2 ms; it is left to end on its own.")
                                .arg(t->m_strThreadName.isEmpty() ? QStringLiteral("(unnamed)") : t->m_strThreadName)
                                .arg(timeoutMs));
            // what the worker uses goes as soon as this returns: it must be unable to reach it
            t->Abandon();
            // The worker may have ended while Abandon waited for the lock; then it needs no place
            // in the list.
            if (t->HasEnded()) {
                delete t;
            } else {
                std::lock_guard<std::mutex> lock(OrphanLock());
                Orphans().push_back(t);
            }
        }
    }
    ReapOrphans();
}

void CMyThread::Abandon()
{
    // ThreadMain holds this lock when it calls Run, so this blocks until the worker releases it. A
    // worker that gets the lock afterwards finds m_bAbandoned set and skips Run.
    std::lock_guard<std::mutex> lock(m_attachLock);
    if (!m_bAbandoned && !HasEnded())
        Abandoned();
    m_bAbandoned = true;
}

int CMyThread::ReapOrphans()
{
    // Ended threads are collected under the lock but deleted after it, so joins and destructors do
    // not hold up other users of the list.
    std::vector<CMyThread*> ended;
    int left = 0;
    {
        std::lock_guard<std::mutex> lock(OrphanLock());
        auto& orphans = Orphans();
        for (auto it = orphans.begin(); it != orphans.end();) {
            if ((*it)->HasEnded()) {
                ended.push_back(*it);
                it = orphans.erase(it);
            } else {
                ++it;
            }
        }
        left = int(orphans.size());
    }
    for (CMyThread* t : ended)
        delete t;   // joins
    return left;
}

int CMyThread::OrphanCount()
{
    std::lock_guard<std::mutex> lock(OrphanLock());
    return int(Orphans().size());
}

// ---------------------------------------------------------------------------

void CThreadHolder::CreateStartEvent()
{
    // A running worker keeps its own reference to the old event.
    m_startEvent = std::make_shared<vx::AutoResetEvent>();
}

bool CThreadHolder::Launch(CMyThread* thread)
{
    // Launching the thread already held does not replace it; it is begun only if it was not
    // launched yet.
    if (thread && thread == m_pThread)
        return thread->IsLaunched() || thread->Begin();
    if (m_pThread)
        CMyThread::StopAndDelete(m_pThread);
    m_pThread = nullptr;
    if (!thread)
        return false;
    if (!m_startEvent)
        CreateStartEvent();
    // Must precede Begin, because the worker reads m_startEvent without a lock.
    thread->SetStartEvent(m_startEvent);
    if (!thread->Begin()) {
        // The holder owns the thread from the call on, so after a failed launch the caller's
        // pointer is dangling.
        delete thread;
        return false;
    }
    m_pThread = thread;
    ++m_nLaunches;
    return true;
}

int CThreadHolder::Start()
{
    if (!m_pThread)
        return START_NOTHREAD;
    // Acts as a toggle: starting a running worker asks it to stop instead.
    if (m_pThread->IsRunning()) {
        m_pThread->RequestStop();
        return START_ISACTIVE;
    }
    // Set before the event, or the woken worker could still see an old stop request and leave.
    m_pThread->SetRunning();
    if (m_startEvent)
        m_startEvent->Set();
    return START_SUCCESS;
}

void CThreadHolder::Pause()
{
    if (m_pThread)
        m_pThread->Pause();
}

void CThreadHolder::Resume()
{
    if (!m_pThread)
        return;
    m_pThread->Resume();
    if (m_startEvent)
        m_startEvent->Set();
}

void CThreadHolder::RequestStop()
{
    // A parked worker gets no request, since that would end its WaitForStart with false.
    if (m_pThread && m_pThread->IsRunning())
        m_pThread->RequestStop();
}

void CThreadHolder::StopThread(int timeoutMs)
{
    if (m_pThread)
        CMyThread::StopAndDelete(m_pThread, timeoutMs);
    // Drops only the holder's reference; an orphan keeps its own, and the next Launch makes a
    // fresh event without a leftover signal.
    m_startEvent.reset();
}
