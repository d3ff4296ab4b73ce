#include "links/FrameLinks.h"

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
        batch.swap(m_posted);
    }
    for (std::function<void()>& fn : batch)
        fn();
}

void CFrameLinks::PostSensorActivity()
{
    if (m_bActivityPending.exchange(true))
        return;
    Post([this] {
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
