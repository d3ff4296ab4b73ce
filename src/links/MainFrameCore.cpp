/*
 * Keeps a list of living frames, whose last one is the current instance, and hands work from other
 * threads to the frame's own thread. Post() queues functions under a mutex, RunPosted() runs them
 * in order, and sensor activity takes the same path with repeats merged.
 */
#include "links/MainFrameCore.h"

#include <QCoreApplication>
#include <QPointer>
#include <mutex>
#include <vector>

namespace {
std::mutex g_framesLock;
std::vector<CMainFrameCore*> g_frames;
} // namespace

CMainFrameCore::CMainFrameCore(QObject* parent) : QObject(parent)
{
    std::lock_guard<std::mutex> lock(g_framesLock);
    g_frames.push_back(this);
}

CMainFrameCore::~CMainFrameCore()
{
    std::lock_guard<std::mutex> lock(g_framesLock);
    std::erase(g_frames, this);
}

CMainFrameCore* CMainFrameCore::Instance()
{
    std::lock_guard<std::mutex> lock(g_framesLock);
    return g_frames.empty() ? nullptr : g_frames.back();
}

void CMainFrameCore::Post(std::function<void()> fn)
{
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(m_postLock);
        // A queue that already holds something has its RunPosted() call on the way, so three quick
        // posts cause one call.
        first = m_posted.empty();
        m_posted.push_back(std::move(fn));
    }
    // one queued call drains what has gathered; dropped with the frame if it is gone by then
    if (first)
        QMetaObject::invokeMethod(this, "RunPosted", Qt::QueuedConnection);
}

void CMainFrameCore::RunPosted()
{
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(m_postLock);
        // The functions run from a local batch with the mutex released, so they can call Post()
        // without deadlock.
        batch.swap(m_posted);
    }
    for (std::function<void()>& fn : batch)
        fn();
}

void CMainFrameCore::PostSensorActivity()
{
    if (m_bActivityPending.exchange(true))
        return;
    Post([this] {
        // Reset ahead of the hook, so that activity during the hook gets its own delivery.
        m_bActivityPending = false;
        ++m_nActivityDelivered;
        Hooks().OnSensorActivity();
    });
}

void CMainFrameCore::OnSerialNotification(int message, CSerialPort* port)
{
    if (port)
        port->RecordNotification(message);
}

void CMainFrameCore::CloseAllSerialPorts()
{
    for (CSerialPort* port : m_serialPortMgr.GetPorts())
        m_comTargetsMgr.DetachPort(port);
    m_serialPortMgr.CloseAll();
}
