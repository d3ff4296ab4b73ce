/*
 * Drives the companion link over real loopback sockets: a scripted companion sends sentences, the
 * dispatcher reads them, and the tests compare the document, the replies, the log, the traces and
 * the redraws. Bench ties these together and must be opened before sentences are sent through it.
 * Its Sync sends a numbered "$O" value to the first input window and turns the event loop until
 * the value arrives; as sentences are read in order, the earlier ones are handled by then. Checks
 * for something that must not happen therefore come after a Sync. Redraws are only asked for
 * during dispatch and come later, so they are waited for separately.
 */
#include "ClockScope.h"
#include "LinkTesting.h"
#include "ModelTesting.h"
#include "RecordingHooks.h"
#include "ScriptedUi.h"
#include "SourceTesting.h"
#include "TraceCapture.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "document/MainFrameCore.h"
#include "links/CompanionDispatcher.h"
#include "model/CompanionIODescriptor.h"
#include "model/System.h"
#include "model/UDPTargetCommand.h"
#include "platform/Clock.h"
#include "platform/MyThread.h"
#include "platform/Numbers.h"
#include "platform/UdpSocket.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <thread>

namespace {
using linktest::Loopback;
using linktest::OtherLoopback;
using linktest::Sentence;
constexpr int CompanionDispatcherPatience = 10000;   // ms; only ever waited in full when something is broken

// The sentence as the activity log shows it.
QString Logged(const QByteArray& body)
{
    // The log shows a sentence without its last byte, so that byte is taken off before comparing.
    return QString::fromLatin1(Sentence(body).chopped(1));
}

// A simulation sender that only idles until it is stopped.
class IdleSender : public CMyThread
{
protected:
    int Run() override
    {
        // A sender that is not released to start ends at once without idling.
        if (!WaitForStart())
            return 0;
        // The stop request is looked at every 2 ms, so stopping the sender takes hardly any time.
        while (!IsStopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return 0;
    }
};

// The main frame's core with a document, the dispatcher reading the link on an
// ephemeral loopback port, and a scripted companion on another.
struct Bench
{
    ScriptedUi ui;
    RecordingHooks hooks;
    // The frame is declared before the dispatcher that keeps working on it, so it is built first
    // and destroyed last of the two.
    CMainFrameCore frame;
    CSystem system;
    CCompanionDispatcher dispatcher{frame};
    vx::UdpSocket companion;
    // The first input window: "$O" values sent to it show how far the link has read.
    CUDPGauge* probe = nullptr;
    // The last value sent by Sync. It grows by one each time, so an old value in the probe cannot
    // be taken for the new one.
    double mark = 0.0;

    // The probe is added before a test can add windows of its own, which makes it the first input
    // window and so the one that takes "$O" values.
    Bench()
    {
        frame.SetHooks(&hooks);
        frame.m_pSystem = &system;
        probe = AddComponent<CUDPGauge>(system.m_listInputWindows, INPUTWIN_CIRCULAR);
    }
    // The frame holds plain pointers to the document and the hooks. They are cleared before the
    // members are destroyed, since the system goes before the frame.
    ~Bench()
    {
        frame.m_pSystem = nullptr;
        frame.SetHooks(nullptr);
    }

    CUDPManager& Link() { return frame.m_udpManager; }

    // Binds the companion first, because its port is the one the link has to send to. Port 0 lets
    // the system choose free ports, so tests running side by side do not collide; the link's real
    // port is read back afterwards.
    bool Open()
    {
        if (!companion.Open() || !companion.Bind(0, Loopback))
            return false;
        Link().m_nReceivePort = 0;
        Link().m_nSendPort = companion.LocalPort();
        // Sentences are accepted from this address only; foreignSenderChangesNothing sends from
        // another one.
        Link().m_ulLinkAddress = Loopback;
        Link().CreateLinkSockets();
        return dispatcher.BindLink() && Link().GetReceiveLocalPort() != 0;
    }
    // Sends the bytes as they are, from the companion unless another socket is given. A failed
    // comparison here marks the test as failed but returns only from this helper.
    void SendRaw(const QByteArray& datagram, vx::UdpSocket* from = nullptr)
    {
        vx::UdpSocket& s = from ? *from : companion;
        QCOMPARE(s.SendTo(datagram.constData(), datagram.size(), Loopback, Link().GetReceiveLocalPort()),
                 qint64(datagram.size()));
    }
    void Send(const QByteArray& body) { SendRaw(Sentence(body)); }
    // Waits until the link has read and dispatched everything sent before.
    bool Sync()
    {
        // Whole numbers survive the way through text exactly, so the probe can be compared with
        // ==. The wait turns the event loop, which is what lets the dispatcher read at all.
        mark += 1.0;
        SendRaw(Sentence("O," + QByteArray::number(mark)));
        return QTest::qWaitFor([this] { return probe->m_dValue == mark; }, CompanionDispatcherPatience);
    }
    // The next datagram the link sent to the companion; the replies of a dispatched
    // sentence are sent while it is dispatched, so they are waiting by then.
    QByteArray Reply(int timeoutMs = CompanionDispatcherPatience)
    {
        // The marker text keeps "no datagram" apart from an empty datagram.
        char buf[2048];
        vx::UdpSocket::Datagram d;
        if (companion.Receive(buf, sizeof buf, d, timeoutMs) != vx::UdpSocket::RecvStatus::Datagram)
            return QByteArray("<nothing>");
        return QByteArray(buf, d.size);
    }
    // Does not wait, so it proves something only after a Sync, when replies to earlier sentences
    // have already been sent.
    bool NoReply() { return Reply(0) == "<nothing>"; }

    // The companion id ties the window to an announced output. Send mode 1 makes the command due
    // on a value other than zero, and mode 2 puts the value into a slot of the command.
    COutputWindow* AddOutputWindow(qint32 kind, qint32 companionId, qint32 sendMode)
    {
        COutputWindow* w = AddComponent<COutputWindow>(system.m_listOutputWindows, kind);
        w->m_nCompanionOutputId = companionId;
        w->m_nSendMode = sendMode;
        return w;
    }
};
} // namespace

class TestCompanionDispatcher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startUpExchange();
    void companionState_data();
    void companionState();
    void descriptorListsAreCapped_data();
    void descriptorListsAreCapped();
    void droppedAnnouncementsTracedOncePerBurst();
    void firstInputWindowTakesTheOValue();
    void simulationValues();
    void liveStartAndStop_data();
    void liveStartAndStop();
    void commandBurstRendersOnce_data();
    void commandBurstRendersOnce();
    void outputsNeedTheReceiveSwitch();
    void sendWhenValue_data();
    void sendWhenValue();
    void threeWindowsFeedOneCommand_data();
    void threeWindowsFeedOneCommand();
    void malformedSentences_data();
    void malformedSentences();
    void foreignSenderChangesNothing();
    void withoutDocumentNothingHappens();
    void openLinkFromConfiguration();
    void notificationAfterTheDispatcherIsGone();
};

// Plays a whole start: the four queries, the companion's presence, the counts, the descriptors,
// and a second presence that starts over. After each step the lists, the windows' pointers into
// them and the replies are checked.
void TestCompanionDispatcher::startUpExchange()
{
    Bench b;
    QVERIFY(b.Open());
    TraceCapture trace;
    // The second input window, so the values sent by Sync go to the probe and leave this one
    // alone. Its id 7 matches a descriptor announced further down.
    CUDPGauge* throttle = AddComponent<CUDPGauge>(b.system.m_listInputWindows, INPUTWIN_CIRCULAR);
    throttle->m_nCompanionInputId = 7;
    COutputWindow* gear = b.AddOutputWindow(OUTPUTWIN_COMMAND, 12, 0);
    // announcements left from an earlier run
    b.system.AddCompanionInput(99, QStringLiteral("old"), 1);
    b.system.AddCompanionOutput(12, QStringLiteral("old"), 1);
    // The old output 12 is attached to the window at this point. Without that, the null pointer
    // checked after the announcement would prove nothing.
    QVERIFY(gear->m_pCompanionOutput);

    // the document's start routine asks; the companion answers each step
    b.Link().SendQueryPresent();
    b.Link().SendSenderStopping();
    b.Link().SendQueryInputs();
    b.Link().SendQueryOutputs();
    QCOMPARE(b.Reply(), Sentence("BVX_QUERYPRESENT,0.000000"));
    QCOMPARE(b.Reply(), Sentence("VHSENDER_STOPPING,0.000000"));
    QCOMPARE(b.Reply(), Sentence("BVX_QUERYINPUTS,0.000000"));
    QCOMPARE(b.Reply(), Sentence("BVX_QUERYOUTPUTS,0.000000"));

    b.Send("BVX_PRESENT,0.000000");
    QVERIFY(b.Sync());
    QVERIFY(b.system.m_bCompanionPresent);
    QCOMPARE(b.system.m_listCompanionInputs.GetCount(), 0);
    QCOMPARE(b.system.m_listCompanionOutputs.GetCount(), 0);
    // Clearing the list deletes the descriptor, so the window must let go of its pointer to it.
    QCOMPARE(gear->m_pCompanionOutput, nullptr);
    // Presence is answered with one query for the counts; the details are asked for only when the
    // counts arrive.
    QCOMPARE(b.Reply(), Sentence("BVX_QUERYINOUT,0.000000"));
    QVERIFY(b.NoReply());
    QCOMPARE(b.ui.Lines(2), QStringList{Logged("BVX_PRESENT,0.000000")});
    QVERIFY(trace.Has(QStringLiteral("$BVX_PRESENT received from BVX21...")));
    QTRY_COMPARE_WITH_TIMEOUT(b.hooks.Count("RenderAndPresent"), 1, CompanionDispatcherPatience);

    // Added after the lists were cleared, to show that the counts clear them once more.
    b.system.AddCompanionOutput(98, QStringLiteral("stale"), 1);
    b.Send("BVX_COUNTIO,3,2");
    QVERIFY(b.Sync());
    // The sentence gives outputs first and inputs second, so "3,2" means three outputs and two
    // inputs.
    QCOMPARE(b.system.m_nCompanionOutputCount, 3);
    QCOMPARE(b.system.m_nCompanionInputCount, 2);
    QCOMPARE(b.system.m_listCompanionOutputs.GetCount(), 0);
    QCOMPARE(b.Reply(), Sentence("BVX_QUERYINPUTS,0.000000"));
    QCOMPARE(b.Reply(), Sentence("BVX_QUERYOUTPUTS,0.000000"));
    QVERIFY(b.NoReply());

    // The fields are id, name and value. A fraction is cut towards zero, so 2.9 becomes 2 and -2.9
    // becomes -2.
    b.Send("BVX_IDETAIL,7,Throttle,2.9");
    b.Send("BVX_IDETAIL,8,Brake,-2.9");
    // The quotes keep the comma inside the name, so the value is still found in the third field.
    b.Send("BVX_ODETAIL,12,\"Gear, main\",2.9");
    // A value too large for an int is held at INT_MAX, and the nan in the next sentence becomes 0.
    b.Send("BVX_ODETAIL,13,Flaps,1e300");
    b.Send("BVX_ODETAIL,14,Trim,nan");
    QVERIFY(b.Sync());
    QVERIFY(b.NoReply());
    QCOMPARE(b.system.m_listCompanionInputs.GetCount(), 2);
    auto* in = b.system.m_listCompanionInputs.FirstAs<CompanionIODescriptor>();
    QCOMPARE(in->id, 7);
    QCOMPARE(in->m_strName, QStringLiteral("Throttle"));
    QCOMPARE(in->m_nValue, 2);   // truncated, not rounded
    QCOMPARE(b.system.m_listCompanionInputs.AtAs<CompanionIODescriptor>(1)->m_nValue, -2);
    // Announcing an id attaches the new descriptor to the window that carries it, with no further
    // call.
    QCOMPARE(throttle->m_pCompanionInput, in);
    QCOMPARE(b.system.m_listCompanionOutputs.GetCount(), 3);
    QVERIFY(gear->m_pCompanionOutput);
    QCOMPARE(gear->m_pCompanionOutput->m_strName, QStringLiteral("Gear, main"));
    QCOMPARE(gear->m_pCompanionOutput->m_nValue, 2);
    QCOMPARE(b.system.m_listCompanionOutputs.AtAs<CompanionIODescriptor>(1)->m_nValue, INT_MAX);
    QCOMPARE(b.system.m_listCompanionOutputs.AtAs<CompanionIODescriptor>(2)->m_nValue, 0);
    QCOMPARE(trace.Count(QStringLiteral("$BVX_IDETAIL received from BVX21...")), 2);
    QCOMPARE(trace.Count(QStringLiteral("$BVX_ODETAIL received from BVX21...")), 3);
    // One line for the presence, one for the counts and five for the details.
    QCOMPARE(b.ui.Lines(2).size(), 7);
    QCOMPARE(b.ui.Lines(2).last(), Logged("BVX_ODETAIL,14,Trim,nan"));
    // List 1 stays empty because it takes simulation values, while announcements go to list 2.
    QVERIFY(b.ui.Lines(1).isEmpty());

    // a second announcement starts the lists over
    b.Send("BVX_PRESENT,0.000000");
    QVERIFY(b.Sync());
    QCOMPARE(b.system.m_listCompanionInputs.GetCount(), 0);
    QCOMPARE(b.system.m_listCompanionOutputs.GetCount(), 0);
    // The input side lets go of its descriptor in the same way as the output side.
    QCOMPARE(throttle->m_pCompanionInput, nullptr);
    QCOMPARE(b.Reply(), Sentence("BVX_QUERYINOUT,0.000000"));
}

// One sentence per row with the state it must leave behind. Apart from the shutdown, each of them
// marks the companion as present, even a keyword that nothing knows.
void TestCompanionDispatcher::companionState_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("simulating");
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("trace");
    QTest::addColumn<int>("renders");

    const QByteArray none;
    const QByteArray inOut = Sentence("BVX_QUERYINOUT,0.000000");
    // before each row: not present, disabled, simulating, one descriptor each way
    QTest::newRow("enabled") << QByteArray("BVX_ENABLED,0.000000") << true << true << true << false << inOut
                             << "$BVX_ENABLED received from BVX21..." << 1;
    // Keywords are matched without regard to case, while the log keeps the sentence as it was
    // sent.
    QTest::newRow("enabled, lower case") << QByteArray("bvx_enabled,0") << true << true << true << false << inOut
                                         << "$BVX_ENABLED received from BVX21..." << 1;
    QTest::newRow("disabled") << QByteArray("BVX_DISABLED,0") << true << false << true << false << none
                              << "$BVX_DISABLED received from BVX21..." << 1;
    // Stops the simulation flag only; the descriptors stay, in contrast to the shutdown row.
    QTest::newRow("sim stopped") << QByteArray("BVX_SIMSTOPPED,0") << true << false << false << false << none
                                 << "$BVX_SIMSTOPPED received from BVX21..." << 1;
    QTest::newRow("shutdown") << QByteArray("BVX_SHUTDOWN,0") << false << false << true << true << none
                              << "$BVX_SHUTDOWN received from BVX21..." << 1;
    // An unknown keyword is logged but neither traced nor followed by a redraw.
    QTest::newRow("unknown keyword") << QByteArray("BVX_SOMETHING,1,2") << true << false << true << false << none
                                     << QString() << 0;
    // Here case does matter: only a capital O is a value for the input window, so this one is
    // handled as an unknown keyword.
    QTest::newRow("dollar and lower-case o") << QByteArray("o,5") << true << false << true << false << none << QString()
                                             << 0;
}

void TestCompanionDispatcher::companionState()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, present);
    QFETCH(bool, enabled);
    QFETCH(bool, simulating);
    QFETCH(bool, cleared);
    QFETCH(QByteArray, reply);
    QFETCH(QString, trace);
    QFETCH(int, renders);

    Bench b;
    QVERIFY(b.Open());
    TraceCapture traces;
    // The flags start at the opposite of what most rows expect, so that a sentence that does
    // nothing cannot pass for one that works.
    b.system.m_bCompanionPresent = false;
    b.system.m_bCompanionEnabled = false;
    b.system.m_bSimulating = true;
    // One descriptor in each list, so that a cleared list can be told from one left alone.
    b.system.AddCompanionInput(1, QStringLiteral("in"), 0);
    b.system.AddCompanionOutput(2, QStringLiteral("out"), 0);

    b.Send(body);
    QVERIFY(b.Sync());
    QCOMPARE(b.system.m_bCompanionPresent, present);
    QCOMPARE(b.system.m_bCompanionEnabled, enabled);
    QCOMPARE(b.system.m_bSimulating, simulating);
    QCOMPARE(b.system.m_listCompanionInputs.GetCount(), cleared ? 0 : 1);
    QCOMPARE(b.system.m_listCompanionOutputs.GetCount(), cleared ? 0 : 1);
    if (!reply.isEmpty())
        QCOMPARE(b.Reply(), reply);
    // After the expected reply, if there is one, nothing more may be waiting.
    QVERIFY(b.NoReply());
    QCOMPARE(b.ui.Lines(2), QStringList{Logged(body)});   // every one of them is shown
    QVERIFY(b.ui.Lines(1).isEmpty());
    QCOMPARE(traces.Has(trace), !trace.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(b.hooks.Count("RenderAndPresent"), renders, CompanionDispatcherPatience);
    QCOMPARE(b.probe->m_dValue, b.mark);   // only "$O" touches the input window
}

// The counts announced by the companion limit the lists, and a fixed ceiling limits them in
// addition. Five outputs and five inputs are then announced against these limits.
void TestCompanionDispatcher::descriptorListsAreCapped_data()
{
    QTest::addColumn<QByteArray>("countIo");
    QTest::addColumn<int>("prefilled");   // descriptors each list holds before the announcements
    QTest::addColumn<int>("keptOutputs");
    QTest::addColumn<int>("keptInputs");

    const int ceiling = CSystem::kMaxCompanionDescriptors;
    QTest::newRow("announced counts") << QByteArray("BVX_COUNTIO,2,3") << 0 << 2 << 3;
    // Zero is a real limit and keeps everything out, unlike the negative counts in the next row,
    // which set no limit.
    QTest::newRow("announced zero") << QByteArray("BVX_COUNTIO,0,0") << 0 << 0 << 0;
    QTest::newRow("negative counts announce nothing") << QByteArray("BVX_COUNTIO,-1,-1") << 0 << 5 << 5;
    // The lists start two below the ceiling, so two of the five announcements fit and three are
    // dropped.
    QTest::newRow("no count: the ceiling") << QByteArray() << ceiling - 2 << ceiling << ceiling;
    QTest::newRow("counts above the ceiling") << QByteArray("BVX_COUNTIO,100000,100000") << ceiling - 2 << ceiling
                                              << ceiling;
}

void TestCompanionDispatcher::descriptorListsAreCapped()
{
    QFETCH(QByteArray, countIo);
    QFETCH(int, prefilled);
    QFETCH(int, keptOutputs);
    QFETCH(int, keptInputs);

    Bench b;
    QVERIFY(b.Open());
    if (!countIo.isEmpty()) {
        // Sent before the lists are filled, because a count sentence clears them.
        b.Send(countIo);
        QVERIFY(b.Sync());
    }
    for (int i = 1; i <= prefilled; ++i) {
        b.system.AddCompanionInput(i, QStringLiteral("in"), 0);
        b.system.AddCompanionOutput(i, QStringLiteral("out"), 0);
    }
    TraceCapture trace("vistrel.model");
    for (int i = 0; i < 5; ++i) {
        // The ids start far above those used for filling, so an announcement cannot meet an id
        // already in the list.
        b.Send("BVX_ODETAIL," + QByteArray::number(100000 + i) + ",out,1");
        b.Send("BVX_IDETAIL," + QByteArray::number(100000 + i) + ",in,1");
    }
    QVERIFY(b.Sync());
    QCOMPARE(b.system.m_listCompanionOutputs.GetCount(), keptOutputs);
    QCOMPARE(b.system.m_listCompanionInputs.GetCount(), keptInputs);
    // One line for each list that had to drop something, however many it dropped. With the counts
    // 2 and 3 both lists fall short of five, which makes two lines.
    QCOMPARE(trace.Lines().size(), int(keptOutputs < prefilled + 5) + int(keptInputs < prefilled + 5));
    QCOMPARE(b.ui.Lines(2).size(), 10 + int(!countIo.isEmpty()));   // dropped ones are still shown
}

// A full list is reported once and then stays silent until it is cleared or accepts an
// announcement again.
void TestCompanionDispatcher::droppedAnnouncementsTracedOncePerBurst()
{
    Bench b;
    QVERIFY(b.Open());
    // The ids start at 0 in every call and so repeat. A repeated id is still a new entry that
    // takes up room in the list.
    const auto announce = [&b](int outputs) {
        for (int i = 0; i < outputs; ++i)
            b.Send("BVX_ODETAIL," + QByteArray::number(i) + ",out,1");
        return b.Sync();
    };
    TraceCapture trace("vistrel.model");
    const QString full = QStringLiteral("Companion output list full at 2: further announcements dropped");
    b.Send("BVX_COUNTIO,2,0");
    // Two of the four fit and two are dropped; the next call drops three more. Together they give
    // a single line.
    QVERIFY(announce(4));
    QVERIFY(announce(3));
    QCOMPARE(trace.Lines(), QStringList{full});
    QCOMPARE(b.system.m_listCompanionOutputs.GetCount(), 2);

    // a cleared list ends the burst
    b.Send("BVX_COUNTIO,2,0");
    // The counts have cleared the list, so two fit again and the third is dropped, which begins a
    // new burst.
    QVERIFY(announce(3));
    QCOMPARE(trace.Lines(), QStringList({full, full}));

    // so does an accepted announcement
    b.system.m_listCompanionOutputs.RemoveAndDelete(b.system.m_listCompanionOutputs.Last());
    // One entry was removed, so the first announcement is accepted and the second is dropped: the
    // third line.
    QVERIFY(announce(2));
    QCOMPARE(trace.Lines(), QStringList({full, full, full}));

    // shutdown empties both lists and forgets the counts
    b.Send("BVX_SHUTDOWN,0");
    QVERIFY(b.Sync());
    QCOMPARE(b.system.m_listCompanionOutputs.GetCount(), 0);
    // With the limit of 2 forgotten all three are kept, so the number of lines does not grow.
    QVERIFY(announce(3));
    QCOMPARE(b.system.m_listCompanionOutputs.GetCount(), 3);
    QCOMPARE(trace.Lines().size(), 3);
}

// Values go to the first input window alone and leave no other trace: no presence, no log line, no
// redraw.
void TestCompanionDispatcher::firstInputWindowTakesTheOValue()
{
    Bench b;
    QVERIFY(b.Open());
    CUDPGauge* second = AddComponent<CUDPGauge>(b.system.m_listInputWindows, INPUTWIN_CIRCULAR);
    second->m_dValue = 4.0;

    b.Send("O,12.5");
    // Waits for the value itself instead of using Sync, which would overwrite it in the probe.
    QVERIFY(QTest::qWaitFor([&] { return b.probe->m_dValue == 12.5; }, CompanionDispatcherPatience));
    b.Send("OVERRIDE,-3");   // any keyword beginning with "$O"
    QVERIFY(QTest::qWaitFor([&] { return b.probe->m_dValue == -3.0; }, CompanionDispatcherPatience));
    QCOMPARE(second->m_dValue, 4.0);
    QVERIFY(!b.system.m_bCompanionPresent);
    QVERIFY(b.ui.AllLines().isEmpty());
    QVERIFY(b.hooks.m_calls.isEmpty());

    // without a comma there is no keyword; without any input window nothing happens
    b.Send("O");
    QVERIFY(b.Sync());
    QVERIFY(!b.system.m_bCompanionPresent);
    QVERIFY(b.ui.AllLines().isEmpty());
    b.system.m_listInputWindows.DeleteAll();
    // The window has just been deleted with the list. Sync would read it, so from here on the log
    // shows how far the link has read.
    b.probe = nullptr;
    b.Send("O,7");
    // Sent as the marker: once it is logged, the value sentence before it has been read without a
    // window to take it.
    b.Send("BVX_ENABLED,0");
    QVERIFY(QTest::qWaitFor([&] { return b.ui.Lines(2).size() == 1; }, CompanionDispatcherPatience));
    QCOMPARE(b.Reply(), Sentence("BVX_QUERYINOUT,0.000000"));
    QCOMPARE(b.ui.Lines(2), QStringList{Logged("BVX_ENABLED,0")});
}

// A simulation value sets the flag, is logged in list 1 and asks for a redraw, but the last two
// only when its fields are complete and no simulation sender is running.
void TestCompanionDispatcher::simulationValues()
{
    Bench b;
    QVERIFY(b.Open());
    TraceCapture trace;

    b.Send("BVX_SIM,1,Speed,3.5");
    QVERIFY(b.Sync());
    QVERIFY(b.system.m_bSimulating);
    QVERIFY(b.system.m_bCompanionPresent);
    QCOMPARE(b.ui.Lines(1), QStringList{Logged("BVX_SIM,1,Speed,3.5")});
    QVERIFY(b.ui.Lines(2).isEmpty());
    // Waited for before the next sentence goes out, because requests that come close together are
    // drawn as one and the count would be too low.
    QTRY_COMPARE_WITH_TIMEOUT(b.hooks.Count("RenderAndPresent"), 1, CompanionDispatcherPatience);

    b.Send("BVX_SIMSTOPPED,0");
    QVERIFY(b.Sync());
    QVERIFY(!b.system.m_bSimulating);
    QCOMPARE(b.ui.Lines(2), QStringList{Logged("BVX_SIMSTOPPED,0")});
    QVERIFY(trace.Has(QStringLiteral("$BVX_SIMSTOPPED received from BVX21...")));
    QTRY_COMPARE_WITH_TIMEOUT(b.hooks.Count("RenderAndPresent"), 2, CompanionDispatcherPatience);

    // too few fields: the flag only
    b.Send("BVX_SIM,1,Speed");
    QVERIFY(b.Sync());
    QVERIFY(b.system.m_bSimulating);
    QCOMPARE(b.ui.Lines(1).size(), 1);
    QCOMPARE(b.hooks.Count("RenderAndPresent"), 2);

    // while the simulation sender runs the timer redraws: the flag only
    b.system.m_bSimulating = false;
    // An idle thread is enough, as only the fact that a sender runs matters here.
    QVERIFY(b.system.LaunchSimulationSender(new IdleSender));
    QCOMPARE(b.system.StartSimulationSender(), int(START_SUCCESS));
    QVERIFY(b.system.SimulationSenderRuns());
    b.Send("BVX_SIM,1,Speed,4");
    QVERIFY(b.Sync());
    QVERIFY(b.system.m_bSimulating);
    QCOMPARE(b.ui.Lines(1).size(), 1);
    QCOMPARE(b.hooks.Count("RenderAndPresent"), 2);
    // Ends the thread while the document it belongs to still exists.
    b.system.StopSimulationSender();
}

// The command and its data are compared without regard to case, but the log line repeats them as
// they were sent.
void TestCompanionDispatcher::liveStartAndStop_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("posted");
    QTest::addColumn<QString>("line");

    QTest::newRow("start in capitals") << QByteArray("VHVL3,cmdsim,START") << "StartLiveSystem"
                                       << "VHVL3 Command Received: Cmd = cmdsim, Data1 = START [STARTING SIM]";
    QTest::newRow("stop") << QByteArray("VHVL3,CMDSIM,stop") << "StopLiveSystem"
                          << "VHVL3 Command Received: Cmd = CMDSIM, Data1 = stop [STOPPING SIM]";
    QTest::newRow("keyword in lower case") << QByteArray("vhvl3,cmdsim,start") << "StartLiveSystem"
                                           << "VHVL3 Command Received: Cmd = cmdsim, Data1 = start [STARTING SIM]";
    // Data other than start or stop is logged without the bracketed action, and nothing is posted.
    QTest::newRow("other data") << QByteArray("VHVL3,cmdsim,pause") << QString()
                                << "VHVL3 Command Received: Cmd = cmdsim, Data1 = pause";
    QTest::newRow("other command") << QByteArray("VHVL3,beep,start") << QString()
                                   << "VHVL3 Command Received: Cmd = beep, Data1 = start";
    // A single field is too few for a log line or a redraw, yet the sentence still marks the
    // companion as present.
    QTest::newRow("one field") << QByteArray("VHVL3,cmdsim") << QString() << QString();
}

void TestCompanionDispatcher::liveStartAndStop()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, posted);
    QFETCH(QString, line);

    Bench b;
    QVERIFY(b.Open());
    b.Send(body);
    QVERIFY(b.Sync());
    // Starting and stopping are posted, not called during dispatch, so the posted events are
    // delivered before the calls are looked at.
    QCoreApplication::sendPostedEvents();
    QVERIFY(b.system.m_bCompanionPresent);
    // The filter keeps StartLiveSystem and StopLiveSystem and leaves out the redraws, which are
    // counted on their own.
    const QStringList live = b.hooks.m_calls.filter(QStringLiteral("LiveSystem"));
    QCOMPARE(live, posted.isEmpty() ? QStringList() : QStringList{posted});
    QCOMPARE(b.ui.Lines(2), line.isEmpty() ? QStringList() : QStringList{line});
    QTRY_COMPARE_WITH_TIMEOUT(b.hooks.Count("RenderAndPresent"), line.isEmpty() ? 0 : 1, CompanionDispatcherPatience);
    QVERIFY(b.NoReply());
}

// One row for each group of sentences that asks for a redraw: commands, announcements and
// simulation values.
void TestCompanionDispatcher::commandBurstRendersOnce_data()
{
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("command lines") << QByteArray("VHVL3,beep,now");
    QTest::newRow("announcements") << QByteArray("BVX_ENABLED,0");
    QTest::newRow("simulation values") << QByteArray("BVX_SIM,1,Speed,4");
}

// Each sentence rendered the whole canvas at once: a companion sending commands
// faster than a render takes kept the user interface busy drawing. The sentences
// read in one go now ask for one render, drawn at the next refresh.
void TestCompanionDispatcher::commandBurstRendersOnce()
{
    QFETCH(QByteArray, body);

    Bench b;
    QVERIFY(b.Open());
    constexpr int kBurst = 50;
    for (int i = 0; i < kBurst; ++i)
        b.Send(body);
    // The same marker as in Sync, sent by hand: Sync would turn the event loop and let redraws
    // happen during the burst.
    b.mark += 1.0;
    b.Send("O," + QByteArray::number(b.mark));
    // read here, one sentence a notification as the link would, without the event
    // loop turning in between
    QDeadlineTimer deadline(CompanionDispatcherPatience);
    // Each call reads at most one sentence, so the loop goes on until the marker arrives or the
    // time is up.
    while (b.probe->m_dValue != b.mark && !deadline.hasExpired())
        b.dispatcher.OnCompanionLinkMessage(CCompanionDispatcher::LINK_READ);
    QCOMPARE(b.probe->m_dValue, b.mark);
    QCOMPARE(b.ui.AllLines().size(), kBurst);   // every sentence is still logged
    // Nothing has been drawn yet, because the redraw waits for the event loop.
    QCOMPARE(b.hooks.Count("RenderAndPresent"), 0);

    QTRY_COMPARE_WITH_TIMEOUT(b.hooks.Count("RenderAndPresent"), 1, CompanionDispatcherPatience);
    // Turns the event loop once more, so that a second redraw still waiting would show up in the
    // count.
    QVERIFY(b.Sync());
    QCOMPARE(b.hooks.Count("RenderAndPresent"), 1);
}

// The switch decides whether an output value reaches its window. The presence and simulation flags
// are set even while it is off.
void TestCompanionDispatcher::outputsNeedTheReceiveSwitch()
{
    Bench b;
    QVERIFY(b.Open());
    TestTarget target;
    CUDPTargetCommand* command = target.AddCommand(0, QStringLiteral("Go"), QStringLiteral("GO"));
    COutputWindow* w = b.AddOutputWindow(OUTPUTWIN_BUTTON, 12, 1);
    w->SetTargetCommand(command->id, command);
    target.AttachOutputWindow(w);
    // A value the companion does not send, so an unchanged window can be recognised.
    w->m_dValue = 9.0;

    b.system.m_bReceiveCompanionOutputs = false;
    b.Send("BVX_OUT,0,12,5");
    QVERIFY(b.Sync());
    QVERIFY(b.system.m_bSimulating);
    QVERIFY(b.system.m_bCompanionPresent);
    QCOMPARE(w->m_dValue, 9.0);
    QVERIFY(!command->m_bActive);

    b.system.m_bReceiveCompanionOutputs = true;
    b.Send("BVX_OUT,0,12");   // too few fields
    b.Send("BVX_OUT,0,77,5");   // no window carries that output
    QVERIFY(b.Sync());
    QCOMPARE(w->m_dValue, 9.0);
    QVERIFY(!command->m_bActive);

    b.Send("BVX_OUT,0,12,5");
    QVERIFY(b.Sync());
    QCOMPARE(w->m_dValue, 5.0);
    // Send mode 1 makes the command due because 5 is not zero.
    QVERIFY(command->m_bActive);
    QVERIFY(b.ui.AllLines().isEmpty());   // outputs are never logged
    QCOMPARE(b.hooks.Count("RenderAndPresent"), 0);
    QVERIFY(b.NoReply());
}

// In this send mode the value is stored in any case, but the command becomes due only when it is
// not zero.
void TestCompanionDispatcher::sendWhenValue_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("outputId");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("slot");   // the slot that takes the value (0: the window's value), -1: none
    QTest::addColumn<bool>("due");

    // the four-way pad carries 21 to 24 on its left, up, right and down directions
    QTest::newRow("four-way left") << int(OUTPUTWIN_FOURWAY) << 21 << QByteArray("1") << 1 << true;
    QTest::newRow("four-way up") << int(OUTPUTWIN_FOURWAY) << 22 << QByteArray("0.5") << 2 << true;
    QTest::newRow("four-way right") << int(OUTPUTWIN_FOURWAY) << 23 << QByteArray("-1") << 3 << true;
    QTest::newRow("four-way down") << int(OUTPUTWIN_FOURWAY) << 24 << QByteArray("2.5") << 4 << true;
    // Slot 2 takes the 0, so the direction returns to rest, but its command is not marked.
    QTest::newRow("four-way, zero not sent") << int(OUTPUTWIN_FOURWAY) << 22 << QByteArray("0") << 2 << false;
    QTest::newRow("four-way, unknown id") << int(OUTPUTWIN_FOURWAY) << 25 << QByteArray("1") << -1 << false;
    QTest::newRow("button") << int(OUTPUTWIN_BUTTON) << 21 << QByteArray("5") << 0 << true;
    QTest::newRow("button, zero not sent") << int(OUTPUTWIN_BUTTON) << 21 << QByteArray("0.0") << 0 << false;
    // Text that is no number reads as 0 and is treated like one: stored and not sent.
    QTest::newRow("button, no number") << int(OUTPUTWIN_BUTTON) << 21 << QByteArray("abc") << 0 << false;
}

void TestCompanionDispatcher::sendWhenValue()
{
    QFETCH(int, kind);
    QFETCH(int, outputId);
    QFETCH(QByteArray, value);
    QFETCH(int, slot);
    QFETCH(bool, due);

    Bench b;
    QVERIFY(b.Open());
    TestTarget target;
    // The pad carries no output id of its own; its ids are on the slots. The button carries 21
    // itself.
    COutputWindow* w = b.AddOutputWindow(kind, kind == OUTPUTWIN_FOURWAY ? 0 : 21, 1);
    CUDPTargetCommand* commands[COutputWindow::kSlotCount] = {};
    // Every slot gets a command of its own and the value 9, so that a value landing in the wrong
    // slot or a wrong command becoming due is noticed.
    for (int s = 0; s < COutputWindow::kSlotCount; ++s) {
        commands[s] = target.AddCommand(0, QStringLiteral("C%1").arg(s), QStringLiteral("C%1").arg(s));
        w->m_Slots[s].pCommand = commands[s];
        w->m_Slots[s].nCommandId = commands[s]->id;
        w->m_Slots[s].dValue = 9.0;
        if (s > 0 && kind == OUTPUTWIN_FOURWAY)
            w->m_Slots[s].nCompanionOutputId = 20 + s;
    }
    if (kind != OUTPUTWIN_FOURWAY)
        w->SetTargetCommand(commands[0]->id, commands[0]);
    target.AttachOutputWindow(w);
    w->m_dValue = 9.0;

    b.Send("BVX_OUT,0," + QByteArray::number(outputId) + "," + value);
    QVERIFY(b.Sync());
    const double v = vx::ToDouble(value);
    for (int s = 0; s < COutputWindow::kSlotCount; ++s) {
        // Only slots 1 to 4 of the pad take a value. Slot 0 in the table stands for the window's
        // own value, which is checked after the loop.
        const bool takes = kind == OUTPUTWIN_FOURWAY && s == slot && s > 0;
        QCOMPARE(w->m_Slots[s].dValue, takes ? v : 9.0);
        QCOMPARE(commands[s]->m_bActive.load(), due && s == slot);
    }
    QCOMPARE(w->m_dValue, kind != OUTPUTWIN_FOURWAY && slot == 0 ? v : 9.0);
    QCOMPARE(target.m_nSequence, 0);   // nothing is composed for this send mode
}

// The result must be the same for both kinds of target, the composed text included.
void TestCompanionDispatcher::threeWindowsFeedOneCommand_data()
{
    QTest::addColumn<int>("targetKind");
    QTest::newRow("UDP target") << int(TARGET_UDP);
    QTest::newRow("serial target") << int(TARGET_COM);
}

// Three windows each deliver one value of a command that needs all three. Only the last one to
// arrive composes the message and makes the command due.
void TestCompanionDispatcher::threeWindowsFeedOneCommand()
{
    QFETCH(int, targetKind);
    Bench b;
    QVERIFY(b.Open());
    TestTarget target(targetKind);
    CUDPTargetCommand* command = target.AddCommand(0, QStringLiteral("Set"), QStringLiteral("SET"));
    command->m_nCommandType = COMMAND_VALUES;
    command->m_nEndChar = 13;
    for (int i = 0; i < 3; ++i)
        command->m_elements[i].m_bUsed = true;
    command->CountValues();
    // Bits 0 to 2 are clear for the values still awaited, and the unused slots count as arrived.
    // Each value sets its own bit: F8 becomes F9, then FB, then FF, which means complete.
    command->m_nPendingMask = 0xF8;   // three values in use, none arrived yet
    COutputWindow* windows[3];
    for (int i = 0; i < 3; ++i) {
        windows[i] = b.AddOutputWindow(OUTPUTWIN_COMMAND, 31 + i, 2);
        windows[i]->SetTargetCommand(command->id, command);
        // Tells which value slot, and so which bit of the mask, this window fills.
        windows[i]->m_nValueIndex = i;
        target.AttachOutputWindow(windows[i]);
    }

    b.Send("BVX_OUT,0,31,1.5");
    QVERIFY(b.Sync());
    QCOMPARE(int(command->m_nPendingMask), 0xF9);
    QCOMPARE(command->m_elements[0].m_fValue, 1.5f);
    b.Send("BVX_OUT,0,32,2.5");
    QVERIFY(b.Sync());
    QCOMPARE(int(command->m_nPendingMask), 0xFB);
    QVERIFY(!command->m_bActive);
    QCOMPARE(target.m_nSequence, 0);
    QVERIFY(command->m_strComposed.isEmpty());

    b.Send("BVX_OUT,0,33,-3");
    QVERIFY(b.Sync());
    QCOMPARE(int(command->m_nPendingMask), 0xFF);
    QVERIFY(command->m_bActive);
    // Composed once for three values, so the target's counter has moved by one.
    QCOMPARE(target.m_nSequence, 1);
    QCOMPARE(command->m_strComposed, QStringLiteral("1.5000,2.5000,-3.0000\r"));
    QCOMPARE(windows[2]->m_dValue, -3.0);

    // a window without a value slot stores its value and leaves the command alone
    windows[0]->m_nValueIndex = -1;
    // Reset by hand, so that a command marked again by the next value would be noticed.
    command->m_bActive = false;
    b.Send("BVX_OUT,0,31,8");
    QVERIFY(b.Sync());
    QCOMPARE(windows[0]->m_dValue, 8.0);
    QVERIFY(!command->m_bActive);
    QCOMPARE(target.m_nSequence, 1);
    QCOMPARE(target.m_nSends, 0);   // the sender sends due commands, not the dispatcher
}

// Damaged input in three stages: too long or empty and not even counted, counted but without a
// keyword, and with a keyword but too few fields. In the last stage only the flags change.
void TestCompanionDispatcher::malformedSentences_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("simulating");
    QTest::addColumn<bool>("counted");

    QByteArray garbage(1024, '\0');
    // The seed is fixed, so the bytes are the same in each run and a failure can be repeated.
    QRandomGenerator rng(7);
    for (char& c : garbage)
        c = char(rng.bounded(256));
    // The first byte is set so that chance cannot make it a dollar sign, which would begin a
    // keyword.
    garbage[0] = 'x';
    QByteArray dollarGarbage = garbage;
    dollarGarbage[0] = '$';
    // Without a comma there is no keyword, whatever the other bytes are.
    dollarGarbage.replace(',', ';');

    QTest::newRow("no comma") << QByteArray("$BVX_PRESENT*4a\n") << false << false << true;
    QTest::newRow("no comma, no asterisk") << QByteArray("$BVX_SHUTDOWN") << false << false << true;
    QTest::newRow("no dollar sign") << QByteArray("BVX_PRESENT,0*00\n") << false << false << true;
    QTest::newRow("1024 bytes of garbage") << garbage << false << false << true;
    QTest::newRow("1024 bytes after a dollar sign") << dollarGarbage << false << false << true;
    QTest::newRow("too long for a sentence") << QByteArray(1500, '$') << false << false << false;
    QTest::newRow("empty datagram") << QByteArray() << false << false << false;
    QTest::newRow("count missing") << Sentence("BVX_COUNTIO,3") << true << false << true;
    QTest::newRow("count missing, no asterisk") << QByteArray("$BVX_COUNTIO,3") << true << false << true;
    QTest::newRow("detail value missing") << Sentence("BVX_ODETAIL,1,name") << true << false << true;
    QTest::newRow("input detail with one field") << Sentence("BVX_IDETAIL,1") << true << false << true;
    // Output and simulation sentences set the simulation flag before their fields are looked at,
    // so a short one still sets it.
    QTest::newRow("output value missing") << Sentence("BVX_OUT,0,12") << true << true << true;
    QTest::newRow("simulation value missing") << Sentence("BVX_SIM,1") << true << true << true;
    QTest::newRow("command line data missing") << Sentence("VHVL3,cmdsim") << true << false << true;
    QTest::newRow("only a comma") << QByteArray(",") << false << false << true;
    // The keyword is the dollar sign alone. It is unknown but valid in form, and so the only row
    // here that is logged.
    QTest::newRow("only a dollar sign") << QByteArray("$,*") << true << false << true;
}

void TestCompanionDispatcher::malformedSentences()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, present);
    QFETCH(bool, simulating);
    QFETCH(bool, counted);

    // The clock stands still during the test, so the time that passes plays no part in the link
    // count compared at the end. It is declared before the bench and outlives it.
    vx::ManualClock clock(1000000000);
    ClockScope scope(&clock);
    Bench b;
    QVERIFY(b.Open());
    b.Link().ResetLinkRate();
    // Counts no row announces, so a short count sentence that changed either of them would be
    // seen.
    b.system.m_nCompanionInputCount = 5;
    b.system.m_nCompanionOutputCount = 6;
    b.system.AddCompanionInput(1, QStringLiteral("in"), 0);
    b.system.AddCompanionOutput(12, QStringLiteral("out"), 0);
    COutputWindow* w = b.AddOutputWindow(OUTPUTWIN_COMMAND, 12, 1);
    w->m_dValue = 9.0;

    b.SendRaw(datagram);
    QVERIFY(b.Sync());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(b.system.m_bCompanionPresent, present);
    QCOMPARE(b.system.m_bSimulating, simulating);
    QVERIFY(b.system.m_bCompanionEnabled);
    QCOMPARE(b.system.m_nCompanionInputCount, 5);
    QCOMPARE(b.system.m_nCompanionOutputCount, 6);
    QCOMPARE(b.system.m_listCompanionInputs.GetCount(), 1);
    QCOMPARE(b.system.m_listCompanionOutputs.GetCount(), 1);
    QCOMPARE(w->m_dValue, 9.0);
    QVERIFY(b.NoReply());
    QVERIFY(b.ui.Lines(1).isEmpty());
    QVERIFY(b.hooks.m_calls.filter(QStringLiteral("LiveSystem")).isEmpty());
    // a keyword beginning with a dollar sign that nothing knows is still shown
    const bool shown = present && !datagram.startsWith("$BVX") && !datagram.startsWith("$VHVL3");
    QCOMPARE(b.ui.Lines(2).size(), shown ? 1 : 0);
    // Sentences without a keyword are counted as well; only the overlong and the empty datagram
    // are not.
    QCOMPARE(b.Link().m_nLinkCount, (counted ? 1 : 0) + 1);   // the sync sentence is counted too
}

// The sentences are well formed and would change the document if they came from the companion.
// Only the sender's address differs, and each one is dropped and counted before it is dispatched.
void TestCompanionDispatcher::foreignSenderChangesNothing()
{
    Bench b;
    QVERIFY(b.Open());
    vx::UdpSocket stranger;
    QVERIFY(stranger.Open());
    QVERIFY(stranger.Bind(0, OtherLoopback));
    COutputWindow* w = b.AddOutputWindow(OUTPUTWIN_COMMAND, 12, 0);

    b.SendRaw(Sentence("BVX_PRESENT,0"), &stranger);
    b.SendRaw(Sentence("BVX_COUNTIO,9,9"), &stranger);
    b.SendRaw(Sentence("VHVL3,cmdsim,start"), &stranger);
    b.SendRaw(Sentence("BVX_OUT,0,12,5"), &stranger);
    b.SendRaw(Sentence("O,99"), &stranger);
    QVERIFY(b.Sync());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(b.Link().m_nForeignDropped, qint64(5));
    QVERIFY(!b.system.m_bCompanionPresent);
    QVERIFY(!b.system.m_bSimulating);
    QCOMPARE(b.system.m_nCompanionInputCount, 0);
    QCOMPARE(w->m_dValue, 0.0);
    QCOMPARE(b.probe->m_dValue, b.mark);
    QVERIFY(b.NoReply());
    QVERIFY(b.ui.AllLines().isEmpty());
    QVERIFY(b.hooks.m_calls.isEmpty());   // not even a redraw
}

// Without a document the datagram must still be taken off the socket and thrown away. If it stayed
// there, it would be handled as soon as a document is set.
void TestCompanionDispatcher::withoutDocumentNothingHappens()
{
    Bench b;
    QVERIFY(b.Open());
    TraceCapture trace;
    b.frame.m_pSystem = nullptr;
    const QByteArray sentence = Sentence("BVX_PRESENT,0");
    b.SendRaw(sentence);
    const QString discarded = QStringLiteral("Companion link: unread datagram of %1 bytes discarded").arg(sentence.size());
    // Sync cannot be used while the frame has no document, so the trace line shows that the
    // datagram is gone.
    QVERIFY(QTest::qWaitFor([&] { return trace.Has(discarded); }, CompanionDispatcherPatience));
    QVERIFY(!b.system.m_bCompanionPresent);
    QVERIFY(b.NoReply());
    QVERIFY(b.ui.AllLines().isEmpty());
    QVERIFY(b.hooks.m_calls.isEmpty());

    // the next sentence, with a document again, is read as usual
    b.frame.m_pSystem = &b.system;
    b.Send("BVX_PRESENT,0");
    QVERIFY(b.Sync());
    QVERIFY(b.system.m_bCompanionPresent);
    QCOMPARE(b.Reply(), Sentence("BVX_QUERYINOUT,0.000000"));
}

// Opens the link from a file with the companion's address and port, first with the receive port
// taken and then with a free one. The bench is not opened here, as OpenLink has to create the
// sockets itself.
void TestCompanionDispatcher::openLinkFromConfiguration()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Bench b;
    QVERIFY(b.companion.Open());
    QVERIFY(b.companion.Bind(0, Loopback));
    const QString path = dir.filePath(QStringLiteral("udp.conf"));
    QFile conf(path);
    QVERIFY(conf.open(QIODevice::WriteOnly));
    // A comment line, the address and the port, one to a line. The port is the companion's real
    // one, so replies can be received.
    conf.write("# the companion\n127.0.0.1\n" + QByteArray::number(b.companion.LocalPort()) + "\n");
    conf.close();

    // the receive port is taken: the program goes on without the link
    vx::UdpSocket blocker;
    QVERIFY(blocker.Open());
    QVERIFY(blocker.Bind(0, Loopback));
    {
        TraceCapture trace;
        // The blocker holds this port, so binding must fail while sending still works.
        b.Link().m_nReceivePort = blocker.LocalPort();
        QVERIFY(!b.dispatcher.OpenLink(path));
        QVERIFY(trace.Has(QStringLiteral("OnInitDialogError: UDP Manager could not bind socket.")));
        QVERIFY(!b.Link().m_bBound);
        QVERIFY(!b.Link().m_bNotifying);
        // sentences still go out to the companion
        QVERIFY(b.Link().SendQueryPresent() > 0);
        QCOMPARE(b.Reply(), Sentence("BVX_QUERYPRESENT,0.000000"));
    }

    // a free port: the link is made and read by the dispatcher
    TraceCapture trace;
    b.Link().m_nReceivePort = 0;
    QVERIFY(b.dispatcher.OpenLink(path));
    QVERIFY(!trace.Has(QStringLiteral("OnInitDialogError: UDP Manager could not bind socket.")));
    QVERIFY(b.Link().m_bNotifying);
    // The port comes from the file; nothing in this test sets it directly.
    QCOMPARE(int(b.Link().m_nSendPort), int(b.companion.LocalPort()));
    b.Send("BVX_PRESENT,0");
    QVERIFY(b.Sync());
    QCOMPARE(b.Reply(), Sentence("BVX_QUERYINOUT,0.000000"));
}

// The sockets belong to the frame and outlive the dispatcher. A sentence that arrives afterwards
// must be discarded without calling the dispatcher that no longer exists.
void TestCompanionDispatcher::notificationAfterTheDispatcherIsGone()
{
    ScriptedUi ui;
    CMainFrameCore frame;
    CSystem system;
    frame.m_pSystem = &system;
    vx::UdpSocket companion;
    QVERIFY(companion.Open());
    QVERIFY(companion.Bind(0, Loopback));
    frame.m_udpManager.m_nReceivePort = 0;
    frame.m_udpManager.m_nSendPort = companion.LocalPort();
    frame.m_udpManager.CreateLinkSockets();
    {
        CCompanionDispatcher dispatcher(frame);
        // The link is bound and notifying before the dispatcher goes out of scope, so its end has
        // something to undo.
        QVERIFY(dispatcher.BindLink());
    }
    TraceCapture trace;
    const QByteArray sentence = Sentence("BVX_PRESENT,0");
    companion.SendTo(sentence.constData(), sentence.size(), Loopback, frame.m_udpManager.GetReceiveLocalPort());
    const QString discarded = QStringLiteral("Companion link: unread datagram of %1 bytes discarded").arg(sentence.size());
    QVERIFY(QTest::qWaitFor([&] { return trace.Has(discarded); }, CompanionDispatcherPatience));
    QVERIFY(!system.m_bCompanionPresent);
    // The system is declared after the frame and destroyed before it, so the frame must not keep
    // the pointer.
    frame.m_pSystem = nullptr;
}

// A core application without a window system is enough: the event loop delivers the socket
// notifications, and the hooks stand in for drawing.
QTEST_GUILESS_MAIN(TestCompanionDispatcher)
#include "tst_companiondispatcher.moc"
