#include "document/LiveRunControl.h"

#include "charts/Chart.h"
#include "display/UDPGauge.h"
#include "document/MainFrameCore.h"
#include "links/DataSender.h"
#include "model/ModelLock.h"
#include "model/System.h"

#include <QDeadlineTimer>
#include <chrono>
#include <thread>

CLiveRunControl::CLiveRunControl(CMainFrameCore& frame, QObject* parent) : QObject(parent), m_frame(frame)
{
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { OnTimer(TIMER_VIEW_REFRESH); });
    m_animateDemoWindow = [](CUDPGauge& window) { window.AnimateDemoValue(); };
    // charts animate their own demo traces (or their helpers) and empty them when demo mode goes on
    m_demoStepChart = [](CChart& chart) { chart.DemoTick(); };
    m_prepareDemoTraces = [](CChart& chart) { chart.ResetDemo(); };
}

// The main frame may already be gone (the view outlives the frame's members): touch nothing.
CLiveRunControl::~CLiveRunControl() = default;

CSystem* CLiveRunControl::System() const
{
    return m_frame.m_pSystem;
}

bool CLiveRunControl::LoopBegun(const CMyThread* sender)
{
    if (!sender)
        return false;
    if (const auto* dataSender = dynamic_cast<const CDataSender*>(sender))
        return dataSender->IsLoopActive();
    // another kind of worker has no loop flag: launched and not ended will do
    return sender->IsLaunched() && !sender->HasEnded();
}

CMyThread* CLiveRunControl::CreateSender(CSystem& system)
{
    system.CreateSenderEvent();
    system.CreateSimulationSender(&m_frame, View());
    CMyThread* sender = system.GetSimulationSender();
    // The thread sets its loop flag within moments of its launch; waiting for it
    // lets one press go live. A sender that ends at once (incomplete set-up) or
    // never gets there leaves the start to a later press.
    const QDeadlineTimer deadline(kLoopStartWaitMs);
    while (sender && !LoopBegun(sender) && !sender->HasEnded() && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return sender;
}

void CLiveRunControl::GoLive()
{
    // data-log windows open their files when logging starts, never when a project is read
    if (CSystem* system = System())
        for (CUDPGauge* window : system->m_listInputWindows.Items<CUDPGauge>())
            window->StartLogging();
    m_refreshTimer.start(qMax(1, System() ? System()->m_nRefreshPeriod : CSystem::kRefreshPeriodMs));
    m_bLive = true;
}

int CLiveRunControl::OnStartLiveSystem()
{
    CSystem* system = System();
    FollowSystem();
    if (!system || m_bLive)
        return 0;
    // running is no edit: the project stays unchanged

    CMyThread* sender = system->GetSimulationSender();
    if (sender && sender->IsRunning()) {
        // live already by another path: the view follows
        GoLive();
    } else if (sender && sender->IsPaused() && !sender->IsStopRequested()) {
        m_frame.m_udpManager.SendSenderStartSim();
        system->ResumeSimulationSender();
        system->StartClock();
        GoLive();
    } else {
        // none yet, one that has not begun its loop, or one on its way out: a new one
        if (!sender || !LoopBegun(sender) || sender->IsStopRequested())
            sender = CreateSender(*system);
        if (LoopBegun(sender)) {
            m_frame.m_udpManager.SendSenderStartSim();
            system->StartSimulationSender();
            GoLive();
        }
    }
    m_frame.m_dataTargetMgr.ResumeAllSenders();
    m_frame.ResumeAllSources();
    Q_EMIT stateChanged();
    return 0;
}

int CLiveRunControl::OnStopLiveSystem()
{
    m_refreshTimer.stop();
    m_bLive = false;
    m_frame.PauseAllSources();
    m_frame.m_udpManager.SendSenderStopping();
    if (CSystem* system = System()) {
        const CMyThread* sender = system->GetSimulationSender();
        if (sender && sender->IsRunning())
            system->m_simulationSender.Pause();
    }
    // whether or not the simulation ran, the command targets go quiet with it
    m_frame.m_dataTargetMgr.PauseAllSenders();
    Q_EMIT stateChanged();
    return 0;
}

void CLiveRunControl::FollowSystem()
{
    if (!m_bLive)
        return;
    const CSystem* system = System();
    const CMyThread* sender = system ? system->GetSimulationSender() : nullptr;
    if (sender && sender->IsRunning())
        return;
    m_refreshTimer.stop();
    m_bLive = false;
    Q_EMIT stateChanged();
}

void CLiveRunControl::OnStartSim()
{
    FollowSystem();
    if (m_bLive)
        OnStopLiveSystem();
    else
        OnStartLiveSystem();
    m_frame.Hooks().RedrawAll();
}

void CLiveRunControl::OnExitLiveLink()
{
    // the close path asks to save first and stops the system only when the close goes
    // ahead: a Cancel leaves the program running as it was
    m_frame.Hooks().PostClose();
}

void CLiveRunControl::OnDemoMode()
{
    CSystem* system = System();
    if (!system)
        return;
    system->m_bDemoMode = !system->m_bDemoMode;
    if (system->m_bDemoMode) {
        system->ResetElapsed();
        if (m_prepareDemoTraces) {
            vx::ModelLocker lock(vx::ModelLock());
            for (CChart* chart : system->m_listCharts.Items<CChart>())
                m_prepareDemoTraces(*chart);
        }
    }
    m_frame.Hooks().RedrawAll();
    Q_EMIT stateChanged();
}

void CLiveRunControl::OnTimer(int timerId)
{
    if (timerId == kIgnoredTimerId)
        return;
    CSystem* system = System();
    if (!system)
        return;
    system->UpdateElapsed();
    if (system->m_bDemoMode) {
        vx::ModelLocker lock(vx::ModelLock());
        if (m_animateDemoWindow) {
            for (CUDPGauge* window : system->m_listInputWindows.Items<CUDPGauge>())
                if (!window->m_pSensorItem)
                    m_animateDemoWindow(*window);
        }
        if (m_demoStepChart) {
            for (CChart* chart : system->m_listCharts.Items<CChart>())
                m_demoStepChart(*chart);
        }
    }
    m_frame.Hooks().RenderLiveFrame();
}

void CLiveRunControl::OnCheckSensorDataReceive()
{
    m_frame.m_udpManager.m_bReceiveSensorData = !m_frame.m_udpManager.m_bReceiveSensorData;
    Q_EMIT stateChanged();
}

void CLiveRunControl::OnCheckSensorDataSend()
{
    m_frame.m_udpManager.m_bSendSensorData = !m_frame.m_udpManager.m_bSendSensorData;
    Q_EMIT stateChanged();
}

void CLiveRunControl::OnCheckSendCommands()
{
    m_frame.OnPauseOutgoing();
    m_frame.Hooks().RenderAndPresent();
    Q_EMIT stateChanged();
}

void CLiveRunControl::OnCheckReceiveCompanionOutput()
{
    if (CSystem* system = System())
        system->m_bReceiveCompanionOutputs = !system->m_bReceiveCompanionOutputs;
    m_frame.Hooks().RenderAndPresent();
    Q_EMIT stateChanged();
}

bool CLiveRunControl::IsSensorDataReceiveChecked() const
{
    return m_frame.m_udpManager.m_bReceiveSensorData;
}

bool CLiveRunControl::IsSensorDataSendChecked() const
{
    return m_frame.m_udpManager.m_bSendSensorData;
}

bool CLiveRunControl::IsSendCommandsChecked() const
{
    const CDataTargetVL* entry = m_frame.ShownTarget();
    const CDataTargetBase* target = entry ? entry->Target() : nullptr;
    const CMyThread* sender = target ? target->m_sender.GetThread() : nullptr;
    return sender && sender->IsRunning();
}

bool CLiveRunControl::IsReceiveCompanionOutputChecked() const
{
    const CSystem* system = System();
    return system && system->m_bReceiveCompanionOutputs;
}

bool CLiveRunControl::IsDemoMode() const
{
    const CSystem* system = System();
    return system && system->m_bDemoMode;
}
