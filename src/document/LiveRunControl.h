#pragma once
// The canvas's run control: whether the project is live, the refresh timer that
// stamps the clock, animates demo mode and redraws while live, the "Run", "Exit"
// and "Demo Mode" commands and the four check boxes of the "Primary Controls".
// The design view owns one; the companion link and the sources' system commands
// reach it through the workspace hooks. User-interface thread only.
//
// Going live starts (or resumes) the system model's simulation sender, releases
// every paused command-target sender and source and starts the timer; stopping
// pauses them all again. A start while live changes nothing.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class CChart;
class CMainFrameCore;
class CMyThread;
class CSystem;
class CUDPGauge;

class CLiveRunControl : public QObject
{
    Q_OBJECT
public:
    static constexpr int TIMER_VIEW_REFRESH = 1;
    // A timer id the view's handler leaves alone.
    static constexpr int kIgnoredTimerId = 11000;
    // How long a start waits for a simulation sender it just created to begin its loop.
    static constexpr int kLoopStartWaitMs = 2000;

    // Command ids of the ribbon.
    static constexpr int ID_BUTTON_STARTSIM = 32771;
    static constexpr int ID_BUTTON_DEMOMODE = 33168;
    static constexpr int ID_BUTTON_EXITLIVELINK = 1078;
    static constexpr int IDC_CHECK_SENSORDATARECEIVE = 1050;
    static constexpr int IDC_CHECK_SENSORDATASEND = 1051;
    static constexpr int IDC_CHECK_SENDCOMMANDS = 1052;
    static constexpr int ID_CHECK_RECEIVEBVXOUTPUT = 32778;

    explicit CLiveRunControl(CMainFrameCore& frame, QObject* parent = nullptr);
    ~CLiveRunControl() override;

    // What the simulation sender takes for the view (it ends when that goes); this
    // object until the view sets itself.
    void SetView(QObject* view) { m_pView = view; }
    QObject* View() const { return m_pView ? m_pView.data() : const_cast<CLiveRunControl*>(this); }

    bool IsLive() const { return m_bLive; }
    // Drops the live flag when the system's sender no longer runs (a project was
    // opened or started anew while live), so "Run" and the status bar agree.
    void FollowSystem();
    const QTimer& RefreshTimer() const { return m_refreshTimer; }

    // WM_START_LIVE_SYSTEM, WM_STOP_LIVE_SYSTEM; both return 0.
    int OnStartLiveSystem();
    int OnStopLiveSystem();
    // "Run": stops a live system, else starts it; then the canvas is redrawn.
    void OnStartSim();
    // "Exit": the simulation sender is asked to stop and the main window closes.
    void OnExitLiveLink();
    // "Demo Mode": toggles the demo flag; switching it on restarts the elapsed time.
    void OnDemoMode();
    // Every timer of the view: the clock, the demo animation, the canvas.
    void OnTimer(int timerId);

    // Check boxes; each toggles one flag, which is also its check state.
    void OnCheckSensorDataReceive();
    void OnCheckSensorDataSend();
    void OnCheckSendCommands();
    void OnCheckReceiveCompanionOutput();
    bool IsSensorDataReceiveChecked() const;
    bool IsSensorDataSendChecked() const;
    // The target pane shows a target whose sender runs.
    bool IsSendCommandsChecked() const;
    bool IsReceiveCompanionOutputChecked() const;
    bool IsDemoMode() const;

    // Demo mode's animation, supplied by the display and chart code: one step of an
    // input window without a sensor, one step of a chart, and a chart's demo traces
    // made ready when demo mode goes on. Called under vx::ModelLock().
    std::function<void(CUDPGauge&)> m_animateDemoWindow;
    std::function<void(CChart&)> m_demoStepChart;
    std::function<void(CChart&)> m_prepareDemoTraces;

Q_SIGNALS:
    // The live flag or a check state changed (the ribbon follows).
    void stateChanged();

private:
    CSystem* System() const;
    void GoLive();
    // Creates a simulation sender and waits (bounded) for its loop to begin.
    CMyThread* CreateSender(CSystem& system);
    static bool LoopBegun(const CMyThread* sender);

    CMainFrameCore& m_frame;
    QPointer<QObject> m_pView;
    QTimer m_refreshTimer;
    bool m_bLive = false;
};
