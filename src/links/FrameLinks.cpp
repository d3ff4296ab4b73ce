/*
 * Moves work from other threads to the thread of the frame object and limits how often it renders.
 * Post() gathers functions under a mutex and RunPosted() drains them in one queued call;
 * PostCommand() adds a cap and PostSensorActivity() merges repeats on top of it. RequestRender()
 * instead uses a single-shot timer, which ends in the render hook.
 */
#include "links/FrameLinks.h"

#include "model/System.h"
#include "platform/Logging.h"

#include <QCoreApplication>
#include <QPointer>
#include <mutex>
#include <vector>

namespace {
std::mutex g_framesLock;
std::vector<CFrameLinks*> g_frames;
} // namespace

CFrameLinks::CFrameLinks(QObject* parent) : QObject(parent)
{
    m_renderTimer.setSingleShot(true);
    connect(&m_renderTimer, &QTimer::timeout, this, &CFrameLinks::RenderRequested);
    std::lock_guard<std::mutex> lock(g_framesLock);
    g_frames.push_back(this);
}

CFrameLinks::~CFrameLinks()
{
    std::lock_guard<std::mutex> lock(g_framesLock);
    std::erase(g_frames, this);
}

CFrameLinks* CFrameLinks::Instance()
{
    std::lock_guard<std::mutex> lock(g_framesLock);
    return g_frames.empty() ? nullptr : g_frames.back();
}

void CFrameLinks::Post(std::function<void()> fn)
{
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(m_postLock);
        first = m_posted.empty();
        m_posted.push_back(std::move(fn));
    }
    // one queued call drains what has gathered; dropped with the frame if it is gone by then
    if (first)
        QMetaObject::invokeMethod(this, "RunPosted", Qt::QueuedConnection);
}

void CFrameLinks::RunPosted()
{
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(m_postLock);
        // Swapping the queue out lets the functions run without the lock, so one of them may post
        // again; that lands in the emptied queue and schedules another call.
        batch.swap(m_posted);
    }
    for (std::function<void()>& fn : batch)
        fn();
}

bool CFrameLinks::PostCommand(std::function<void()> fn)
{
    // The place is taken before the check, so two threads cannot both get the last one. With 255
    // waiting the command becomes the 256th; with 256 the count is taken back and the command
    // dropped.
    if (m_nQueuedCommands.fetch_add(1) >= kMaxQueuedCommands) {
        m_nQueuedCommands.fetch_sub(1);
        // traced before it is counted: whoever sees the count sees the burst's line too
        if (!m_bDroppingCommands.exchange(true))
            vx::Trace(lcLinks, QStringLiteral("System commands: %1 waiting - further commands are dropped")
                                   .arg(kMaxQueuedCommands));
        ++m_nDroppedCommands;
        return false;
    }
    // An accepted command ends the burst, so the next drop is traced again.
    m_bDroppingCommands = false;
    Post([this, fn = std::move(fn)] {
        m_nQueuedCommands.fetch_sub(1);
        fn();
    });
    return true;
}

void CFrameLinks::RequestRender()
{
    m_bRenderPending = true;
    if (m_renderTimer.isActive())
        return;
    const qint64 period = qMax(1, m_pSystem ? m_pSystem->m_nRefreshPeriod : CSystem::kRefreshPeriodMs);
    const qint64 since = m_sinceRender.isValid() ? m_sinceRender.elapsed() : period;
    // With a period of 100 ms and the last render 30 ms ago the timer waits 70 ms; after 250 ms,
    // or before the first render, it waits 0.
    m_renderTimer.start(int(qBound<qint64>(0, period - since, period)));
}

void CFrameLinks::RenderRequested()
{
    if (!m_bRenderPending)
        return;
    // Cleared before rendering, so a request made by the hook itself is kept and starts the timer
    // again.
    m_bRenderPending = false;
    m_sinceRender.start();
    Hooks().RenderAndPresent();
}

void CFrameLinks::PostSensorActivity()
{
    if (m_bActivityPending.exchange(true))
        return;
    Post([this] {
        // Cleared before the hook runs, so activity arriving during it is posted anew and not
        // lost.
        m_bActivityPending = false;
        ++m_nActivityDelivered;
        Hooks().OnSensorActivity();
    });
}

void CFrameLinks::OnSerialNotification(int message, CSerialPort* port)
{
    if (port)
        port->RecordNotification(message);
}

void CFrameLinks::CloseAllSerialPorts()
{
    for (CSerialPort* port : m_serialPortMgr.GetPorts())
        m_comTargetsMgr.DetachPort(port);
    m_serialPortMgr.CloseAll();
}
