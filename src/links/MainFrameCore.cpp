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
    // queued to this object's thread; dropped if the frame is gone by then
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void CMainFrameCore::PostSensorActivity()
{
    if (m_bActivityPending.exchange(true))
        return;
    Post([this] {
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
