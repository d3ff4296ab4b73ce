/*
 * Presses the buttons and fires the timer of a live-run control against a real project rig, then
 * reads back what happened. A press passes from the control to the simulation sender's thread, the
 * UDP sources and the targets; its effects come back as thread states, logged lines, counted view
 * hooks and sentences on a loopback socket. The tests share no state, since they build their own
 * LiveRig. Within a rig the order counts: the companion socket must be listening before a press
 * whose sentences are to be read, and the sender must end before the control it points to.
 */
#include "ClockScope.h"
#include "LifecycleRig.h"
#include "charts/Chart.h"
#include "display/UDPGauge.h"
#include "document/LiveRunControl.h"
#include "links/DataSender.h"
#include "model/ModelLock.h"
#include "model/Subscriber.h"
#include "model/UDPSourceSensorItem.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// Upper limit in milliseconds for one wait. Waits end as soon as their condition holds, so only a
// failing run takes this long.
constexpr int kLiveRunWait = 20000;

// A project with its run control, as the view holds one. The simulation sender
// ends before the control it treats as its view.
struct LiveRig
{
    LiveRig() = default;
    // The destructor body runs before the members go, and they go in reverse order: companion,
    // control, rig. Without this stop the control would be destroyed while the rig's system still
    // had a sender that points to it.
    ~LiveRig() { rig.system.StopSimulationSender(); }

    // The cast gives null both when there is no sender and when it is of another type, so the
    // tests also use this to ask whether a sender exists.
    CDataSender* Sender() const { return dynamic_cast<CDataSender*>(rig.system.GetSimulationSender()); }

    // What the document's start routine does: a simulation sender parked on its event.
    bool CreateIdleSender()
    {
        // The event is created first because the new sender waits on it.
        rig.system.CreateSenderEvent();
        rig.system.CreateSimulationSender(&rig.frame, &control);
        // The sender's thread starts in its own time. Waiting for its loop keeps a test from
        // pressing a button before the sender is parked; the result is false if that does not
        // happen within the limit.
        return QTest::qWaitFor([this] { return Sender() && Sender()->IsLoopActive(); }, kLiveRunWait);
    }

    // The companion's end of the link: what the frame tells it.
    bool ListenAsCompanion()
    {
        // Port 0 lets the system pick a free port, so parallel runs do not collide; 0x7F000001 is
        // 127.0.0.1.
        if (!companion.Open() || !companion.Bind(0, 0x7F000001))
            return false;
        // The chosen port is stored before the link sockets are created, so that it is already in
        // place when they are made.
        rig.frame.m_udpManager.m_nSendPort = companion.LocalPort();
        rig.frame.m_udpManager.CreateLinkSockets();
        return true;
    }

    // The next companion sentence beginning with the keyword, or empty.
    QByteArray NextSentence(const QByteArray& keyword)
    {
        char buffer[2048];
        vx::UdpSocket::Datagram info;
        // Sentences with another keyword are read and dropped, so a test must ask for sentences in
        // the order they are sent. The time limit applies to each receive, not to the whole call,
        // and a status other than Datagram ends the search with an empty result.
        while (companion.Receive(buffer, sizeof(buffer), info, kLiveRunWait) == vx::UdpSocket::RecvStatus::Datagram) {
            // The received bytes carry no terminator, so the length has to come from the
            // datagram's info.
            const QByteArray text(buffer, int(info.size));
            if (text.startsWith(keyword))
                return text;
        }
        return {};
    }

    // Declared before the control, which is built from its frame and so must also be destroyed
    // before it.
    LifecycleRig rig;
    CLiveRunControl control{rig.frame};
    vx::UdpSocket companion;
};
} // namespace

class TestLiveRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runTwiceFromAnIdleProject();
    void onePressGoesLiveWithoutASender();
    void startWhileLiveChangesNothing();
    void runAfterTheSystemRestartedStartsIt();
    void stopPausesTheTargetsWithoutASimulation();
    void timerIdIsIgnored();
    void demoModeAnimatesWhatNoSensorFeeds();
    void exitWhileLiveAsksBeforeStopping();
    void sendCommandDataTogglesTheShownTarget();
    void checkBoxesToggleTheirFlags();
};

// One sender object serves three presses: start, stop and resume. Its pointer is kept to show that
// a press pauses and resumes the sender instead of replacing it.
void TestLiveRun::runTwiceFromAnIdleProject()
{
    LiveRig live;
    QVERIFY(live.ListenAsCompanion());
    QVERIFY(live.rig.AddUdpSource());
    QVERIFY(live.rig.AddUdpSource());
    CDataTargetVL* target = live.rig.AddUdpTarget(LifecycleRig::FreeUdpPort());
    QVERIFY(live.CreateIdleSender());
    CDataSender* sender = live.Sender();
    // Adding the sources and the target may leave lines and hook calls behind; clearing them lets
    // the exact comparisons below see the presses alone.
    live.rig.ui.Clear();
    live.rig.hooks.Clear();

    live.control.OnStartSim();
    QVERIFY(live.control.IsLive());
    QVERIFY(live.control.RefreshTimer().isActive());
    QCOMPARE(live.control.RefreshTimer().interval(), 30);
    QCOMPARE(live.Sender(), sender);
    QVERIFY(sender->IsRunning());
    QVERIFY(live.rig.system.SimulationSenderRuns());
    // The comparison ends at the star, so what follows it is not checked. The zero shows that the
    // run starts at elapsed time 0.
    QVERIFY(live.NextSentence("$VHSENDER_STARTSIM,").startsWith("$VHSENDER_STARTSIM,0.000000*"));
    QCOMPARE(live.rig.Lines(), (QStringList{"UnPausing UDP receiver source: UDPSource1",
                                            "UnPausing UDP receiver source: UDPSource2"}));
    QCOMPARE(live.rig.hooks.Count("RedrawAll"), 1);
    // the refresh timer redraws while live
    QTRY_VERIFY_WITH_TIMEOUT(live.rig.hooks.Count("RenderAndPresent") > 0, kLiveRunWait);

    live.control.OnStartSim();
    QVERIFY(!live.control.IsLive());
    QVERIFY(!live.control.RefreshTimer().isActive());
    QVERIFY(sender->IsPaused());
    QVERIFY(target->Target()->m_sender.GetThread()->IsPaused());
    QVERIFY(live.NextSentence("$VHSENDER_STOPPING,").startsWith("$VHSENDER_STOPPING,"));
    // The lines are not cleared between the presses, so the two from the start are expected again
    // ahead of the two from the stop, in the order the sources were added.
    QCOMPARE(live.rig.Lines(), (QStringList{"UnPausing UDP receiver source: UDPSource1",
                                            "UnPausing UDP receiver source: UDPSource2",
                                            "Pausing UDP receiver source: UDPSource1",
                                            "Pausing UDP receiver source: UDPSource2"}));
    for (CDataSourceVL* entry : live.rig.frame.m_dataSourceMgr.m_entries.Items<CDataSourceVL>())
        QVERIFY(!entry->IsReceiving());

    // a third press resumes the paused sender, the sources and the targets
    live.control.OnStartSim();
    QVERIFY(live.control.IsLive());
    QCOMPARE(live.Sender(), sender);
    QVERIFY(sender->IsRunning());
    QVERIFY(target->Target()->m_sender.GetThread()->IsRunning());
    for (CDataSourceVL* entry : live.rig.frame.m_dataSourceMgr.m_entries.Items<CDataSourceVL>())
        QVERIFY(entry->IsReceiving());
}

// No idle sender is prepared here, so the press must create one itself. The checks follow without
// a wait, which means its loop has to be active by the time OnStartSim returns.
void TestLiveRun::onePressGoesLiveWithoutASender()
{
    LiveRig live;
    QCOMPARE(live.Sender(), nullptr);
    live.control.OnStartSim();
    QVERIFY(live.control.IsLive());
    QVERIFY(live.Sender());
    QVERIFY(live.Sender()->IsLoopActive());
    QVERIFY(live.rig.system.SimulationSenderRuns());
    // running is no edit: the project stays unchanged
    QCOMPARE(live.rig.hooks.Count("SetDocumentModified"), 0);

    // without a document nothing starts
    LiveRig empty;
    empty.rig.frame.m_pSystem = nullptr;
    // The result is 0 here and also for a start while already live, so IsLive is needed to tell
    // the two apart.
    QCOMPARE(empty.control.OnStartLiveSystem(), 0);
    QVERIFY(!empty.control.IsLive());
}

// Opening a project while live stops and replaces the simulation sender; the status
// bar then says "NOT live", and the next "Run" must start, not pause.
void TestLiveRun::runAfterTheSystemRestartedStartsIt()
{
    LiveRig live;
    live.control.OnStartSim();
    QVERIFY(live.control.IsLive());
    // what the document's stop and start do when a project is opened
    live.rig.system.StopSimulationSender();
    // The replacement sender is parked, not running, although the control was pressed before. A
    // control that went by a remembered press alone would take the next one for a stop.
    QVERIFY(live.CreateIdleSender());
    QVERIFY(!live.rig.system.SimulationSenderRuns());

    live.control.OnStartSim();
    QVERIFY(live.control.IsLive());
    QVERIFY(live.rig.system.SimulationSenderRuns());
    QCOMPARE(live.rig.hooks.Count("SetDocumentModified"), 0);
}

void TestLiveRun::startWhileLiveChangesNothing()
{
    LiveRig live;
    QVERIFY(live.rig.AddUdpSource());
    live.control.OnStartSim();
    QVERIFY(live.control.IsLive());
    CDataSender* sender = live.Sender();
    // The lines are compared with this snapshot, while the hooks are cleared and must stay empty:
    // a second start may neither log, redraw nor mark the project as modified.
    const QStringList lines = live.rig.Lines();
    live.rig.hooks.Clear();

    QCOMPARE(live.control.OnStartLiveSystem(), 0);   // the companion's start while live
    QVERIFY(live.control.IsLive());
    QCOMPARE(live.Sender(), sender);
    QVERIFY(sender->IsRunning());
    QVERIFY(!sender->IsStopRequested());
    QCOMPARE(live.rig.Lines(), lines);
    QVERIFY(live.rig.hooks.m_calls.isEmpty());
}

// No simulation sender exists at any point, yet the stop must still reach the target's thread,
// which is already running when AddUdpTarget returns.
void TestLiveRun::stopPausesTheTargetsWithoutASimulation()
{
    LiveRig live;
    CDataTargetVL* target = live.rig.AddUdpTarget(LifecycleRig::FreeUdpPort());
    QVERIFY(target->Target()->m_sender.GetThread()->IsRunning());
    QCOMPARE(live.Sender(), nullptr);
    live.control.OnStopLiveSystem();
    QVERIFY(target->Target()->m_sender.GetThread()->IsPaused());
    QVERIFY(!live.control.IsLive());
}

void TestLiveRun::timerIdIsIgnored()
{
    // This clock moves only when the test advances it, so elapsed time can be compared with
    // exactly 250.0. Clock and scope are declared before the rig and therefore outlive it.
    vx::ManualClock clock(1000000000);
    ClockScope scope(&clock);
    LiveRig live;
    live.rig.system.StartClock();
    clock.AdvanceMs(250);

    live.control.OnTimer(CLiveRunControl::kIgnoredTimerId);
    // 250 ms have passed on the clock but the elapsed time is still 0: it is brought up to date by
    // a refresh tick, and the ignored id is not one.
    QCOMPARE(live.rig.system.GetElapsedMs(), 0.0);
    QCOMPARE(live.rig.hooks.Count("RenderAndPresent"), 0);

    live.control.OnTimer(CLiveRunControl::TIMER_VIEW_REFRESH);
    QCOMPARE(live.rig.system.GetElapsedMs(), 250.0);
    QCOMPARE(live.rig.hooks.Count("RenderAndPresent"), 1);
}

void TestLiveRun::demoModeAnimatesWhatNoSensorFeeds()
{
    LiveRig live;
    CSystem& system = live.rig.system;
    QVERIFY(live.rig.AddUdpSource());
    SensorSettings settings;
    settings.elementNames = {"v"};
    CUDPSourceSensorItem* item =
        live.rig.frame.AddSensorToSource(live.rig.frame.m_dataSourceMgr.m_entries.FirstAs<CDataSourceVL>(), settings);
    auto* idle = new CUDPGauge;
    auto* fed = new CUDPGauge;
    {
        vx::ModelLocker lock(vx::ModelLock());
        idle->id = 1;
        fed->id = 2;
        system.m_listInputWindows.AddTail(idle);
        system.m_listInputWindows.AddTail(fed);
        // This subscription is what makes the second gauge a fed one; the first has none and is
        // therefore free to be animated.
        item->Subscribe(SUBSCRIBER_INPUT_WINDOW, fed->id, 0, fed, true);
        auto* chart = new CChart;
        chart->id = 3;
        system.m_listCharts.AddTail(chart);
    }
    // the display's own demo step is the default: idle windows move, fed ones keep their values
    live.control.OnDemoMode();
    live.control.OnTimer(CLiveRunControl::TIMER_VIEW_REFRESH);
    QCOMPARE(idle->m_nDemoFrame, 1u);
    QCOMPARE(fed->m_nDemoFrame, 0u);
    // Switches demo mode off again, so that the call after the replacements below enters it anew
    // and runs the prepare step.
    live.control.OnDemoMode();

    QList<CUDPGauge*> animated;
    int steps = 0;
    int prepared = 0;
    // The three replaced steps only record their calls, which shows which windows and charts a
    // tick hands to them.
    live.control.m_animateDemoWindow = [&](CUDPGauge& window) { animated << &window; };
    live.control.m_demoStepChart = [&](CChart&) { ++steps; };
    live.control.m_prepareDemoTraces = [&](CChart&) { ++prepared; };

    // Entering demo mode sets the elapsed time from 5000 back to 0. Leaving it does not: the 300
    // set further down is still there afterwards.
    system.m_dElapsed = 5000.0;
    live.rig.hooks.Clear();
    live.control.OnDemoMode();
    QVERIFY(live.control.IsDemoMode());
    QCOMPARE(system.GetElapsedMs(), 0.0);
    QCOMPARE(prepared, 1);
    QCOMPARE(live.rig.hooks.Count("RedrawAll"), 1);
    live.control.OnTimer(CLiveRunControl::TIMER_VIEW_REFRESH);
    QCOMPARE(animated, QList<CUDPGauge*>{idle});
    QCOMPARE(steps, 1);

    system.m_dElapsed = 300.0;
    live.control.OnDemoMode();
    QVERIFY(!live.control.IsDemoMode());
    QCOMPARE(system.GetElapsedMs(), 300.0);
    live.control.OnTimer(CLiveRunControl::kIgnoredTimerId);
    QCOMPARE(steps, 1);
}

// "Exit" used to stop the sender before the save question, so a Cancel left the
// program open but stopped: the close path stops it once the close goes ahead.
void TestLiveRun::exitWhileLiveAsksBeforeStopping()
{
    LiveRig live;
    live.control.OnStartSim();
    QVERIFY(live.control.IsLive());
    // The exit posts one close request and does no more. Nothing in the test answers it, so the
    // run must go on.
    live.control.OnExitLiveLink();
    QVERIFY(!live.Sender()->IsStopRequested());
    QVERIFY(live.control.IsLive());
    QCOMPARE(live.rig.hooks.Count("PostClose"), 1);
}

void TestLiveRun::sendCommandDataTogglesTheShownTarget()
{
    LiveRig live;
    QVERIFY(!live.control.IsSendCommandsChecked());   // no target shown
    // With no target shown there is nothing to toggle, and the call has to cope with that.
    live.control.OnCheckSendCommands();
    CDataTargetVL* target = live.rig.AddUdpTarget(LifecycleRig::FreeUdpPort());
    CMyThread* sender = target->Target()->m_sender.GetThread();
    QCOMPARE(live.rig.frame.ShownTarget(), target);
    // The box follows the shown target's sender thread and not the live run: it is checked here
    // although the control is not live.
    QVERIFY(!live.control.IsLive());
    QVERIFY(live.control.IsSendCommandsChecked());
    live.rig.hooks.Clear();

    live.control.OnCheckSendCommands();
    QVERIFY(sender->IsPaused());
    QVERIFY(!live.control.IsSendCommandsChecked());
    live.control.OnCheckSendCommands();
    QVERIFY(sender->IsRunning());
    QVERIFY(live.control.IsSendCommandsChecked());
    QCOMPARE(live.rig.hooks.Count("RenderAndPresent"), 2);
}

void TestLiveRun::checkBoxesToggleTheirFlags()
{
    LiveRig live;
    QSignalSpy changed(&live.control, &CLiveRunControl::stateChanged);
    QVERIFY(live.control.IsSensorDataReceiveChecked());
    QVERIFY(live.control.IsSensorDataSendChecked());
    QVERIFY(live.control.IsReceiveCompanionOutputChecked());

    live.control.OnCheckSensorDataReceive();
    live.control.OnCheckSensorDataSend();
    live.control.OnCheckReceiveCompanionOutput();
    QVERIFY(!live.rig.frame.m_udpManager.m_bReceiveSensorData);
    QVERIFY(!live.rig.frame.m_udpManager.m_bSendSensorData);
    QVERIFY(!live.rig.system.m_bReceiveCompanionOutputs);
    QVERIFY(!live.control.IsReceiveCompanionOutputChecked());
    // Three toggles give one signal each; the count is taken before the fourth toggle below.
    QCOMPARE(changed.count(), 3);
    QCOMPARE(live.rig.hooks.Count("RenderAndPresent"), 1);   // only the companion output redraws
    live.control.OnCheckSensorDataReceive();
    QVERIFY(live.control.IsSensorDataReceiveChecked());
}

// Runs without a GUI application, so no display is needed, but the event loop that the refresh
// timer depends on is there.
QTEST_GUILESS_MAIN(TestLiveRun)
#include "tst_thread_liverun.moc"
