// Sender threads for real: a UDP target's sender sends while it runs and nothing
// while it waits, paused or stopped; test sends from this thread interleave with
// its passes; the UDP manager stops every target's sender; the simulation sender
// forwards input values to a scripted companion socket only while the companion
// has enabled it, and ends when its view goes.

#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "document/MainFrameCore.h"
#include "links/DataSender.h"
#include "links/UDPManager.h"
#include "links/UDPTarget.h"
#include "model/ModelLock.h"
#include "model/System.h"
#include "model/UDPTargetCommand.h"

#include "LinkTesting.h"
#include "LoopbackDevice.h"
#include "ModelTesting.h"

#include <QtTest>
#include <memory>

namespace {

// A sender's datagrams have a fixed size, so an expected one is the text followed by zero bytes:
// "PING" becomes 4 text bytes and kDatagramBytes - 4 zeros. The head must not be longer than a
// datagram.
QByteArray Padded(const QByteArray& head)
{
    return head + QByteArray(CDataSender::kDatagramBytes - int(head.size()), '\0');
}

// A UDP target aimed at a loopback device with one window that sends its command
// on every pass.
struct ThreadSenderTargetRig
{
    // Members are destroyed in reverse order: the target goes first, while the owner object, the
    // receiving device and the system it was set up with still exist.
    CSystem system;
    LoopbackDevice device;
    QObject owner;
    std::unique_ptr<CUDPTarget> target = std::make_unique<CUDPTarget>();
    // Both stay null until Open() has filled them in, and the rig never deletes them itself.
    COutputWindow* window = nullptr;
    CUDPTargetCommand* command = nullptr;

    // Builds everything up to, but not including, the sender: each test launches that itself, so
    // it can look at the target before and after.
    bool Open(const QString& text = QStringLiteral("PING"))
    {
        if (!device.Open())
            return false;
        target->id = 12;
        target->CreateSocket(QStringLiteral("127.0.0.1"), device.Port());
        command = target->AddCommand(0, QStringLiteral("p"), text);
        target->BuildCommandText(*command);
        // Held until the function returns, so the window joins the list, gets its mode and command
        // and is attached under one lock.
        vx::ModelLocker lock(vx::ModelLock());
        window = AddComponent<COutputWindow>(system.m_listOutputWindows, OUTPUTWIN_COMMAND);
        window->m_nSendMode = 2;
        window->SetTargetCommand(command->id, command);
        target->AttachOutputWindow(window);
        return true;
    }
    // Gives null when the target has no thread, as before StartSenderThread() and after
    // StopThread().
    CDataSender* Sender() const { return dynamic_cast<CDataSender*>(target->m_sender.GetThread()); }
};

} // namespace

// Qt Test runs the slots in the order declared here. Each builds its own objects, so no sender
// carries over into the next test.
class TestThreadSender : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sendsWhileRunningAndNothingWhilePaused();
    void startOnARunningSenderAsksItToStop();
    void testSendsInterleaveWithPasses();
    void managerStopsEveryTargetSender();
    void simulationSenderForwardsWhileEnabled();
};

// Takes one sender through its whole life: launched, released by Start(), paused, resumed,
// stopped. Every check for silence first waits for a settled state and empties the device, because
// datagrams sent earlier may still be queued there.
void TestThreadSender::sendsWhileRunningAndNothingWhilePaused()
{
    auto rig = std::make_unique<ThreadSenderTargetRig>();
    QVERIFY(rig->Open());
    QCOMPARE(rig->target->StartSenderThread(&rig->owner), 0);
    CDataSender* sender = rig->Sender();
    QVERIFY(sender);
    QTRY_VERIFY_WITH_TIMEOUT(sender->IsWaiting(), LoopbackDevice::kPatience);
    QCOMPARE(rig->device.Drain(), 0);   // launched, not released
    QCOMPARE(rig->target->PanelStatus(), QStringLiteral("Port: %1 [OFF]").arg(rig->device.Port()));

    QCOMPARE(rig->target->Start(), int(START_SUCCESS));
    // Three receipts from a single Start() show that the sender repeats its pass.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(rig->device.Receive(), Padded("PING"));
    QVERIFY(sender->IsLoopActive());
    QCOMPARE(rig->target->PanelStatus(), QStringLiteral("ID: 12, [1 commands], [ON] 0.0 dg/sec"));
    QCOMPARE(rig->target->PanelActivityImage(), CUDPTarget::kImageSenderRunning);

    rig->target->m_sender.Pause();
    // Pause() may arrive in the middle of a pass that still sends. Only once the sender waits can
    // the queue be drained for good and the pass count be taken as final.
    QTRY_VERIFY_WITH_TIMEOUT(sender->IsWaiting(), LoopbackDevice::kPatience);
    rig->device.Drain();
    const int passes = sender->GetPassCount();
    QVERIFY(rig->device.Receive(300).isNull());
    QCOMPARE(sender->GetPassCount(), passes);
    QCOMPARE(rig->target->PanelStatus(), QStringLiteral("Port: %1 [ON - paused]").arg(rig->device.Port()));

    rig->target->m_sender.Resume();
    // The queue was drained and stayed silent, so this datagram must come from a pass after
    // Resume().
    QCOMPARE(rig->device.Receive(), Padded("PING"));

    rig->target->StopThread();
    QVERIFY(!rig->target->m_sender.GetThread());
    QCOMPARE(CMyThread::OrphanCount(), 0);
    rig->device.Drain();
    QVERIFY(rig->device.Receive(200).isNull());
}

// A second Start() reports START_ISACTIVE and makes the loop end. The ended sender is examined
// before StopThread(), which takes it off the target.
void TestThreadSender::startOnARunningSenderAsksItToStop()
{
    auto rig = std::make_unique<ThreadSenderTargetRig>();
    QVERIFY(rig->Open());
    rig->target->StartSenderThread(&rig->owner);
    CDataSender* sender = rig->Sender();
    QCOMPARE(rig->target->Start(), int(START_SUCCESS));
    QCOMPARE(rig->target->Start(), int(START_ISACTIVE));
    QTRY_VERIFY_WITH_TIMEOUT(sender->HasEnded(), LoopbackDevice::kPatience);
    QVERIFY(!sender->IsLoopActive());
    QCOMPARE(sender->GetExitCode(), 0);
    rig->target->StopThread();
    QVERIFY(!rig->target->m_sender.GetThread());
}

void TestThreadSender::testSendsInterleaveWithPasses()
{
    auto rig = std::make_unique<ThreadSenderTargetRig>();
    QVERIFY(rig->Open(QStringLiteral("GO")));
    // Unlike the rig's window, the button is never attached to the target; the test hands it to
    // DoOutputWindowAction() directly.
    auto* button = AddComponent<COutputWindow>(rig->system.m_listOutputWindows, OUTPUTWIN_BUTTON);
    button->SetTargetCommand(rig->command->id, rig->command);
    button->m_nAction = 1;
    QCOMPARE(rig->target->DoOutputWindowAction(*button), 0);   // no sender yet: nothing
    QVERIFY(rig->device.Poll().isNull());

    rig->target->StartSenderThread(&rig->owner);
    rig->target->Start();
    int sent = 0;
    for (int i = 0; i < 20; ++i) {
        // the dialog's test send, and edits of what the passes read, from this thread
        rig->target->DoOutputWindowAction(*button);
        {
            vx::ModelLocker lock(vx::ModelLock());
            // Even rounds set 0 and odd rounds 2, so the mode changes under the running passes and
            // the number of datagrams they add varies from run to run.
            rig->window->m_nSendMode = (i % 2) ? 2 : 0;
            rig->command->m_nPendingMask = 0x01;
        }
        rig->target->BuildCommandText(*rig->command);
        ++sent;
    }
    // Stopping first means that nothing more is sent while the queue is counted.
    rig->target->StopThread();
    int received = 0;
    for (QByteArray d = rig->device.Poll(); !d.isNull(); d = rig->device.Poll()) {
        QCOMPARE(d.size(), CDataSender::kDatagramBytes);
        QVERIFY(d.startsWith("GO"));
        ++received;
    }
    QVERIFY(received >= sent);   // every test send, plus whatever the passes sent
    // The total is exact although the number of passes is not, so passes leave the sequence alone.
    // BuildCommandText() ran once in Open() and 20 times in the loop.
    QCOMPARE(rig->target->m_nSequence, 21);
}

void TestThreadSender::managerStopsEveryTargetSender()
{
    // Declared before the manager, so it outlives the targets whose senders were given it.
    QObject owner;
    CUDPManager manager;
    LoopbackDevice device;
    QVERIFY(device.Open());
    for (int i = 0; i < 2; ++i) {
        auto* t = new CUDPTarget;
        t->id = 40 + i;
        t->CreateSocket(QStringLiteral("127.0.0.1"), device.Port());
        manager.m_targets.AddTail(t);
        t->StartSenderThread(&owner);
        if (i == 0)
            t->Start();   // one running, one idle
    }
    QCOMPARE(manager.StopAllTargets(), 0);
    // Stopping closes sockets and ends threads but leaves the targets listed, so they can still be
    // inspected; Shutdown(true) then empties the list.
    for (CUDPTarget* t : manager.m_targets.Items<CUDPTarget>()) {
        QVERIFY(!t->m_sender.GetThread());
        QVERIFY(!t->m_socket.IsOpen());
    }
    QCOMPARE(CMyThread::OrphanCount(), 0);
    manager.Shutdown(true);
    QCOMPARE(manager.m_targets.GetCount(), 0);
}

void TestThreadSender::simulationSenderForwardsWhileEnabled()
{
    auto core = std::make_unique<CMainFrameCore>();   // outlives the system and its sender
    auto system = std::make_unique<CSystem>();
    LoopbackDevice companion;
    QVERIFY(companion.Open());
    CUDPManager& link = core->m_udpManager;
    link.m_nReceivePort = 0;
    // The port has to be set before CreateLinkSockets(), which takes no arguments.
    link.m_nSendPort = companion.Port();
    link.CreateLinkSockets();
    CUDPGauge* gauge = nullptr;
    {
        vx::ModelLocker lock(vx::ModelLock());
        gauge = AddComponent<CUDPGauge>(system->m_listInputWindows, INPUTWIN_VALUE);
        gauge->m_nCompanionInputId = 5;
        gauge->m_dValue = 1.25;
    }

    // Created on the heap because deleting it midway is what makes the sender end.
    auto* view = new QObject;
    QCOMPARE(system->CreateSimulationSender(core.get(), view), 0);
    auto* sender = dynamic_cast<CDataSender*>(system->GetSimulationSender());
    QVERIFY(sender);
    QCOMPARE(sender->GetUDPManager(), &link);
    QTRY_VERIFY_WITH_TIMEOUT(sender->IsLoopActive(), LoopbackDevice::kPatience);
    QVERIFY(companion.Poll().isNull());   // not released yet

    QCOMPARE(system->StartSimulationSender(), int(START_SUCCESS));
    // The sentence carries the gauge's companion input id and its value with six decimals: 5 and
    // 1.25 give "VHRAW,5,1.250000".
    QCOMPARE(companion.Receive(), linktest::Sentence("VHRAW,5,1.250000"));
    {
        // The sender is running by now, so the value it reads may change only under the model
        // lock.
        vx::ModelLocker lock(vx::ModelLock());
        gauge->m_dValue = -2.0;
    }
    const QByteArray changed = linktest::Sentence("VHRAW,5,-2.000000");
    QByteArray d;
    // Sentences with the old value may still be queued and are skipped. A null datagram means none
    // arrived in time; it ends the loop and fails the comparison below.
    do {
        d = companion.Receive();
    } while (!d.isNull() && d != changed);
    QCOMPARE(d, changed);

    // disabled by the companion: passes go on, nothing is sent
    system->m_bCompanionEnabled = false;
    // One pass may have begun before the flag was cleared, so two are awaited: from a count of 40,
    // pass 41 may still send, but it is over by 42. Only then is the device drained and two
    // further passes watched for silence.
    const int before = sender->GetPassCount();
    QTRY_VERIFY_WITH_TIMEOUT(sender->GetPassCount() >= before + 2, LoopbackDevice::kPatience);
    companion.Drain();
    const int quiet = sender->GetPassCount();
    QTRY_VERIFY_WITH_TIMEOUT(sender->GetPassCount() >= quiet + 2, LoopbackDevice::kPatience);
    QVERIFY(companion.Poll().isNull());

    // the view goes: the sender ends by itself
    delete view;
    QTRY_VERIFY_WITH_TIMEOUT(sender->HasEnded(), LoopbackDevice::kPatience);
    QVERIFY(!sender->IsLoopActive());
    system->StopSimulationSender();
    QVERIFY(!system->GetSimulationSender());
}

// Runs without a GUI, on a QCoreApplication.
QTEST_GUILESS_MAIN(TestThreadSender)
#include "tst_thread_sender.moc"
