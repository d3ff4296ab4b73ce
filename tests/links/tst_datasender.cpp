// The sender's passes and sends, driven one pass at a time on the test thread:
// the exact bytes a loopback device receives, the pending masks, the sequence
// counter, the ring, the condition monitors, the serial hand-over and the
// simulation sender's companion sentences.

#include "charts/Chart.h"
#include "charts/ChartCondition.h"
#include "charts/ChartTrace.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "links/DataSender.h"
#include "links/UDPManager.h"
#include "links/UDPTarget.h"
#include "model/ModelLock.h"
#include "model/System.h"
#include "model/UDPTargetCommand.h"

#include "LinkTesting.h"
#include "LoopbackDevice.h"
#include "ModelTesting.h"
#include "ScriptedUi.h"
#include "TargetRig.h"
#include "TraceCapture.h"

#include <QtTest>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// Builds the fixed-size datagram that the device should receive. The fill is a parameter because
// commands are padded with zero bytes and slider texts with spaces. A head longer than size comes
// back unpadded.
QByteArray Padded(const QByteArray& head, int size, char fill)
{
    return head + QByteArray(size - int(head.size()), fill);
}

// A serial command target as far as the sender sees one.
class FakeSerialTarget : public CDataTargetBase
{
public:
    // Reports the serial kind although there is no port behind it.
    int Kind() const override { return TARGET_COM; }
    bool QueueSerialText(const char* text, int length) override
    {
        // The text is copied by its length, so what the sender does with its buffer afterwards
        // cannot change what the test compares.
        queued.append(QByteArray(text, length));
        return true;
    }
    int SendOutputWindowCommand(COutputWindow& window) override
    {
        ++ownSends;
        // Takes the activation back, as a completed send of the target's own does, so the window
        // does not count as waiting any longer.
        window.SetActive(false);
        return 0;
    }

    QList<QByteArray> queued;
    int ownSends = 0;
};

// Adds short ways to build commands and windows on top of the target, sender and loopback device
// of TargetRig. The usual order is a command, then a window that uses it, then RunPass() and a
// look at what the device received.
struct DataSenderRig : TargetRig
{
    DataSenderRig() : TargetRig(21) {}

    // The type and the end character have to be set before BuildCommandText(), because the bytes
    // are composed there. A field changed later has no effect on the composed text until it is
    // built again.
    CUDPTargetCommand* Command(const QString& text, int endChar, qint32 type = COMMAND_TEXT)
    {
        CUDPTargetCommand* c = target.AddCommand(0, QStringLiteral("c"), text);
        c->m_nCommandType = type;
        c->m_nEndChar = endChar;
        target.BuildCommandText(*c);
        return c;
    }

    // Without a command the window is attached bare. Pads and switches are made this way, as they
    // take their commands from their slots.
    COutputWindow* Window(qint32 kind, qint32 sendMode, CUDPTargetCommand* command = nullptr)
    {
        auto* w = AddComponent<COutputWindow>(system.m_listOutputWindows, kind);
        w->m_nSendMode = sendMode;
        if (command)
            w->SetTargetCommand(command->id, command);
        // Attaching comes last, when the mode and the command are in place. A pass works through
        // the target, so a window that is not attached to it is not reached.
        target.AttachOutputWindow(w);
        return w;
    }

    // A slot holds both the id and the pointer of its command, and the two must name the same one.
    // Only a pending slot is sent by a pass.
    static void SetSlot(COutputWindow* w, int slot, CUDPTargetCommand* command, bool pending)
    {
        w->m_Slots[slot].nAction = SLOT_COMMAND;
        w->m_Slots[slot].nCommandId = command->id;
        w->m_Slots[slot].pCommand = command;
        w->m_Slots[slot].bPending = pending;
    }
};

// The composed values of a data-value command: 1.0 and 2.0 in slots 0 and 1.
CUDPTargetCommand* ValueCommand(DataSenderRig& rig, bool commaSeparated)
{
    CUDPTargetCommand* c = rig.target.AddCommand(0, QStringLiteral("v"), QString());
    c->m_nCommandType = COMMAND_VALUES;
    c->m_bCommaSeparated = commaSeparated;
    c->m_nEndChar = 13;
    for (int i = 0; i < 2; ++i) {
        c->m_elements[i].m_bUsed = true;
        c->m_elements[i].m_fValue = float(i + 1);
    }
    // The slots have to be marked as used before they are counted, and counted before the text is
    // built from them.
    c->CountValues();
    rig.target.BuildCommandText(*c);
    return c;
}

// The parameter is a reference to an array of exactly eight floats, so a shorter array does not
// compile and the copy of 8 * 4 = 32 bytes stays within it.
QByteArray FloatBytes(const float (&values)[8])
{
    QByteArray out(32, '\0');
    std::memcpy(out.data(), values, 32);   // the tests run on little-endian machines only
    return out;
}

} // namespace

// RunPass() does on the test thread what the sender's thread would do in one round, so the number
// of sends is exact and no test has to wait for a timer. A test puts windows, conditions or model
// values in place, runs passes and reads the datagrams from a loopback socket. Reading nothing
// with Drain() is as much a part of the checks as the bytes, since many of the rules say when not
// to send.
class TestDataSender : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textCommandIs509BytesWithTheEndCharacterTwice();
    void valueCommandOfSendModeTwoGoesAtItsComposedLength_data();
    void valueCommandOfSendModeTwoGoesAtItsComposedLength();
    void sliderTextIsFollowedByTheEndCharacterAndSpaces();
    void customSlotSendsItsMessageAndChecksum();
    void fourWayPadSendsPendingDirectionsInOrder();
    void switchSendsFirstThenSecondPosition();
    void sendResetsThePendingMaskAndFailureKeepsIt();
    void sendModeTwoSendsOnEveryPass();
    void sequenceAdvancesOnCompositionNeverOnSend();
    void sendModeOneSendsOnceWhenActive();
    void sendModeThreeIsTheTargetsOwnSend();
    void disabledSendingSendsNothing();
    void ringKeepsWhatWasSent_data();
    void ringKeepsWhatWasSent();
    void conditionMonitorSendsOncePerFiring_data();
    void conditionMonitorSendsOncePerFiring();
    void serialModeHandsTextToThePort();
    void simulationPassForwardsInputsAndTraces();
    void simulationSendsNothingWhileForwardingIsDisabled();
    void failedCompanionSendIsLogged();
};

// The composed text already ends in the end character, and the send adds it once more: GO and 13
// become "GO\r\r". Zero bytes then fill the datagram up to 509.
void TestDataSender::textCommandIs509BytesWithTheEndCharacterTwice()
{
    auto rig = std::make_unique<DataSenderRig>();
    CUDPTargetCommand* go = rig->Command(QStringLiteral("GO"), 13);
    COutputWindow* w = rig->Window(OUTPUTWIN_BUTTON, 1, go);
    QVERIFY(rig->sender.SendCommandUDP(go, w, CDataSender::kDatagramBytes));
    QCOMPARE(rig->device.Receive(), Padded(QByteArray("GO\r\r"), 509, '\0'));
    // Without a command there is nothing to send, and the call reports false.
    QVERIFY(!rig->sender.SendCommandUDP(nullptr, w, CDataSender::kDatagramBytes));
}

// The expected bytes also give the expected composed length: 14 for the text 1.0000,2.0000 with
// its end character, and 32 for eight floats of four bytes.
void TestDataSender::valueCommandOfSendModeTwoGoesAtItsComposedLength_data()
{
    QTest::addColumn<bool>("commaSeparated");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("comma-separated") << true << QByteArray("1.0000,2.0000\r");
    const float values[8] = {1.0f, 2.0f};
    // byte positioned: the eight floats alone; the end character lies past the composed length
    QTest::newRow("byte-positioned") << false << FloatBytes(values);
}

// Value commands are not padded in this mode, unlike a text command, which goes out at 509 bytes.
// A device that reads floats by position gets exactly the bytes that were composed.
void TestDataSender::valueCommandOfSendModeTwoGoesAtItsComposedLength()
{
    QFETCH(bool, commaSeparated);
    QFETCH(QByteArray, expected);
    auto rig = std::make_unique<DataSenderRig>();
    CUDPTargetCommand* c = ValueCommand(*rig, commaSeparated);
    rig->Window(OUTPUTWIN_COMMAND, 2, c);
    QCOMPARE(c->m_nComposedLength, int(expected.size()));
    rig->sender.RunPass();
    QCOMPARE(rig->device.Receive(), expected);
    QVERIFY(!c->m_bActive);
}

// A slider's value is not part of the composed command. It is formatted at sending time and put
// behind the text with a comma: SLD and 12.345 with two decimals give SLD,12.35.
void TestDataSender::sliderTextIsFollowedByTheEndCharacterAndSpaces()
{
    auto rig = std::make_unique<DataSenderRig>();
    CUDPTargetCommand* c = rig->PrefixCommand(QStringLiteral("SLD"), 13);
    // The end character is set but not counted here: the length covers SLD alone, so the value can
    // follow it directly.
    QCOMPARE(c->m_nComposedLength, 3);
    COutputWindow* w = rig->Window(OUTPUTWIN_SLIDER, 1, c);
    w->m_dValue = 12.345;
    w->m_nDecimals = 2;
    w->SetActive(true);
    rig->sender.RunPass();
    QCOMPARE(rig->device.Receive(), Padded(QByteArray("SLD,12.35\r"), 509, ' '));
    // The send uses up the activation; moving the slider has to set it again.
    QVERIFY(!w->IsActive());
}

// A custom slot has no command. Its message is made from the window's id and the slot's value with
// six decimals, then closed with a checksum. It goes out at its own length, without padding.
void TestDataSender::customSlotSendsItsMessageAndChecksum()
{
    auto rig = std::make_unique<DataSenderRig>();
    COutputWindow* pad = rig->Window(OUTPUTWIN_FOURWAY, 1);
    pad->m_Slots[3].nAction = SLOT_CUSTOM;
    pad->m_Slots[3].dValue = 1.5;
    pad->m_Slots[3].bPending = true;
    rig->sender.RunPass();
    const QByteArray expected = linktest::Sentence("CUSTOMMESSAGE," + QByteArray::number(pad->id) + ",1.500000");
    QCOMPARE(rig->device.Receive(), expected);
    QVERIFY(expected.endsWith('\n'));
    QVERIFY(!pad->m_Slots[3].bPending);
}

// The order comes from the slot index and not from the order in which the slots became pending:
// slot 2 goes before slot 4. Slot 1 has a command too but is not pending, so LEFT is not sent.
void TestDataSender::fourWayPadSendsPendingDirectionsInOrder()
{
    auto rig = std::make_unique<DataSenderRig>();
    CUDPTargetCommand* up = rig->Command(QStringLiteral("UP"), 13);
    CUDPTargetCommand* down = rig->Command(QStringLiteral("DOWN"), 13);
    CUDPTargetCommand* left = rig->Command(QStringLiteral("LEFT"), 13);
    COutputWindow* pad = rig->Window(OUTPUTWIN_FOURWAY, 1);
    DataSenderRig::SetSlot(pad, 4, down, true);   // set first, sent last
    DataSenderRig::SetSlot(pad, 2, up, true);
    DataSenderRig::SetSlot(pad, 1, left, false);
    rig->sender.RunPass();
    QCOMPARE(rig->device.Receive(), Padded(QByteArray("UP\r\r"), 509, '\0'));
    QCOMPARE(rig->device.Receive(), Padded(QByteArray("DOWN\r\r"), 509, '\0'));
    QVERIFY(!pad->m_Slots[2].bPending && !pad->m_Slots[4].bPending);
    // The first pass cleared the pending marks, so a second one finds nothing to do.
    rig->sender.RunPass();
    QCOMPARE(rig->device.Drain(), 0);
}

// Slot 1 is set first, but slot 0 goes out first. If both positions changed between two passes,
// the device ends with the second one.
void TestDataSender::switchSendsFirstThenSecondPosition()
{
    auto rig = std::make_unique<DataSenderRig>();
    // With 0 as end character the doubled end character cannot be told from the zero padding, so
    // only the text stands out in the datagram.
    CUDPTargetCommand* on = rig->Command(QStringLiteral("ON"), 0);
    CUDPTargetCommand* off = rig->Command(QStringLiteral("OFF"), 0);
    COutputWindow* sw = rig->Window(OUTPUTWIN_SWITCH, 1);
    DataSenderRig::SetSlot(sw, 1, off, true);
    DataSenderRig::SetSlot(sw, 0, on, true);
    rig->sender.RunPass();
    QCOMPARE(rig->device.Receive(), Padded(QByteArray("ON"), 509, '\0'));
    QCOMPARE(rig->device.Receive(), Padded(QByteArray("OFF"), 509, '\0'));
}

void TestDataSender::sendResetsThePendingMaskAndFailureKeepsIt()
{
    auto rig = std::make_unique<DataSenderRig>();
    CUDPTargetCommand* c = rig->Command(QStringLiteral("V"), 0);
    c->m_nValueCount = 3;
    c->m_nPendingMask = 0x07;
    QVERIFY(rig->sender.SendCommandUDP(c, nullptr, CDataSender::kDatagramBytes));
    // A send clears the bits of the command's values and sets the ones above them. With three
    // values the byte is 0xFF shifted left by 3, which is 0xF8 or 248.
    QCOMPARE(int(c->m_nPendingMask), 248);

    // an address that does not convert: the send fails and nothing changes
    rig->target.CreateSocket(QStringLiteral("not-an-address"), rig->device.Port());
    c->m_nPendingMask = 0x05;
    TraceCapture trace;
    QVERIFY(!rig->sender.SendCommandUDP(c, nullptr, CDataSender::kDatagramBytes));
    QVERIFY(trace.Has(QStringLiteral("\n*************\n************\nUDPSender: winsock sendto UDPTARGET failed with "
                                     "error: %1\n*************\n************").arg(EDESTADDRREQ)));
    QCOMPARE(int(c->m_nPendingMask), 0x05);
    // The one entry is from the first send. A send that failed leaves no trace in the ring.
    QCOMPARE(rig->target.m_rawRows.GetCount(), qint64(1));
}

// In this mode a window needs no activation: three passes give three datagrams with the same
// content.
void TestDataSender::sendModeTwoSendsOnEveryPass()
{
    auto rig = std::make_unique<DataSenderRig>();
    CUDPTargetCommand* c = rig->Command(QStringLiteral("PING"), 10);
    rig->Window(OUTPUTWIN_COMMAND, 2, c);
    for (int pass = 0; pass < 3; ++pass)
        rig->sender.RunPass();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(rig->device.Receive(), Padded(QByteArray("PING\n\n"), 509, '\0'));
    QCOMPARE(rig->sender.GetPassCount(), 3);
}

// The number is written into the text when it is composed. Sending the same text repeatedly
// repeats the number, so a device sees a new one only for a newly composed command.
void TestDataSender::sequenceAdvancesOnCompositionNeverOnSend()
{
    auto rig = std::make_unique<DataSenderRig>();
    CUDPTargetCommand* c = rig->target.AddCommand(0, QStringLiteral("q"), QStringLiteral("GO"));
    c->m_bUseSequence = true;
    rig->target.BuildCommandText(*c);
    QCOMPARE(rig->target.m_nSequence, 1);
    rig->Window(OUTPUTWIN_COMMAND, 2, c);
    for (int pass = 0; pass < 4; ++pass)
        rig->sender.RunPass();
    for (int i = 0; i < 4; ++i)
        QVERIFY(rig->device.Receive().startsWith("1,GO"));
    QCOMPARE(rig->target.m_nSequence, 1);
    // Composing again takes the next number, so the next pass sends 2,GO without any change to the
    // window.
    rig->target.BuildCommandText(*c);
    rig->sender.RunPass();
    QVERIFY(rig->device.Receive().startsWith("2,GO"));
    QCOMPARE(rig->target.m_nSequence, 2);
}

// A button's command waits for the activation, goes out once and uses it up. The pass before
// SetActive() and the one after the send must both stay silent.
void TestDataSender::sendModeOneSendsOnceWhenActive()
{
    auto rig = std::make_unique<DataSenderRig>();
    CUDPTargetCommand* c = rig->Command(QStringLiteral("FIRE"), 0);
    COutputWindow* w = rig->Window(OUTPUTWIN_BUTTON, 1, c);
    rig->sender.RunPass();
    QCOMPARE(rig->device.Drain(), 0);
    w->SetActive(true);
    rig->sender.RunPass();
    QCOMPARE(rig->device.Receive(), Padded(QByteArray("FIRE"), 509, '\0'));
    QVERIFY(!c->m_bActive);
    rig->sender.RunPass();
    QCOMPARE(rig->device.Drain(), 0);
}

// The window has no command; the text comes from its own message and is sent at its own length of
// five bytes, without end character or padding.
void TestDataSender::sendModeThreeIsTheTargetsOwnSend()
{
    auto rig = std::make_unique<DataSenderRig>();
    COutputWindow* w = rig->Window(OUTPUTWIN_COMMAND, 3);
    w->m_strCustomMessage = QStringLiteral("HELLO");
    rig->sender.RunPass();
    QCOMPARE(rig->device.Drain(), 0);   // not active
    w->SetActive(true);
    rig->sender.RunPass();
    QCOMPARE(rig->device.Receive(), QByteArray("HELLO"));
    QVERIFY(!w->IsActive());
}

// The passes still run and are counted while sending is off, so the missing datagrams come from
// the setting and not from a sender that stood still.
void TestDataSender::disabledSendingSendsNothing()
{
    auto rig = std::make_unique<DataSenderRig>();
    CUDPTargetCommand* c = rig->Command(QStringLiteral("PING"), 0);
    rig->Window(OUTPUTWIN_COMMAND, 2, c);
    rig->target.m_bSendEnabled = false;
    rig->sender.RunPass();
    rig->sender.RunPass();
    QCOMPARE(rig->sender.GetPassCount(), 2);
    QCOMPARE(rig->device.Drain(), 0);
}

void TestDataSender::ringKeepsWhatWasSent_data()
{
    QTest::addColumn<bool>("commaSeparated");
    QTest::addColumn<bool>("showActivity");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("length");
    // a comma-separated command is kept at the sent length, any other at its composed length
    QTest::newRow("comma-separated") << true << true << 1 << 509;
    // The composed text is GO and its end character, so three bytes, although the datagram itself
    // was 509 bytes long.
    QTest::newRow("not separated") << false << true << 1 << 3;
    QTest::newRow("activity off") << true << false << 0 << 0;
}

void TestDataSender::ringKeepsWhatWasSent()
{
    QFETCH(bool, commaSeparated);
    QFETCH(bool, showActivity);
    QFETCH(int, rows);
    QFETCH(int, length);
    auto rig = std::make_unique<DataSenderRig>();
    CUDPTargetCommand* c = rig->target.AddCommand(0, QStringLiteral("c"), QStringLiteral("GO"));
    c->m_bCommaSeparated = commaSeparated;
    c->m_nEndChar = 13;
    rig->target.BuildCommandText(*c);
    // Hiding the activity stops the recording only. The send before the count is still expected to
    // succeed.
    rig->target.m_bShowActivity = showActivity;
    QVERIFY(rig->sender.SendCommandUDP(c, nullptr, CDataSender::kDatagramBytes));
    // The count has to be checked apart from the content: with an empty ring the callback below
    // does not run, and its comparisons would pass unnoticed.
    QCOMPARE(rig->target.m_rawRows.GetCount(), qint64(rows));
    rig->target.m_rawRows.ForEachNewest(1, [&](const CCircularTextBuffer::Slot& slot, int) {
        QCOMPARE(slot.m_nKind, qint32(COMMAND_TEXT));
        QCOMPARE(slot.m_nLength, length);
        QCOMPARE(slot.m_bText, commaSeparated);
        QCOMPARE(QByteArray(slot.m_bytes, 3), QByteArray("GO\r"));
    });
}

// A firing is the change from not met to met. While the test stays met, further values send
// nothing; a value that fails it makes the next firing possible.
void TestDataSender::conditionMonitorSendsOncePerFiring_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<int>("sent");
    // the monitor's one test: value greater than 10
    QTest::newRow("running, no value yet") << QList<double>{} << false << 0;
    QTest::newRow("normal values only") << QList<double>{3, 4, 9} << false << 0;
    QTest::newRow("one firing, values keep it met") << QList<double>{12, 13, 14, 15} << false << 1;
    // 12 fires, 3 ends the condition, the second 12 fires again and 13 only keeps it met, which
    // makes two.
    QTest::newRow("fired twice") << QList<double>{12, 3, 12, 13} << false << 2;
    QTest::newRow("manual trigger") << QList<double>{} << true << 1;
    // A manual trigger does not ask whether the condition is already met: one send for the value
    // 12 and one for the trigger.
    QTest::newRow("manual trigger while met") << QList<double>{12} << true << 2;
}

// The condition only notes that it has fired; the datagram goes out in the sender's next pass. The
// test therefore runs passes between the values and counts what arrives.
void TestDataSender::conditionMonitorSendsOncePerFiring()
{
    QFETCH(QList<double>, values);
    QFETCH(bool, manual);
    QFETCH(int, sent);
    ScriptedUi ui;
    auto rig = std::make_unique<DataSenderRig>();
    auto* chart = AddComponent<CChart>(rig->system.m_listCharts, CHART_CONDITION);
    auto* condition = new CChartCondition;
    chart->SetHelper(condition);
    auto* test = new CChartConditionTest;
    // The id links the test to its values: OnValue(7, ...) below feeds this one.
    test->id = 7;
    test->m_nOperator = CONDITION_GREATER;
    test->m_dThreshold = 10.0;
    condition->m_tests.AddTail(test);
    auto addAction = [&](qint32 type, qint32 targetId, const QString& text) {
        auto* action = new CChartConditionAction;
        action->m_nType = type;
        action->m_nTargetId = targetId;
        action->m_strCommandText = text;
        condition->m_actions.AddTail(action);
    };
    addAction(CONDITION_SEND_COMMAND, rig->target.id, QStringLiteral("ALARM"));
    // This action names another target and the next one is no send at all. Neither may produce a
    // datagram from this sender.
    addAction(CONDITION_SEND_COMMAND, rig->target.id + 1, QStringLiteral("OTHER"));
    addAction(CONDITION_LOG_EVENT, rig->target.id, QStringLiteral("LOG"));
    // A chart of another kind stands in the same list, and the pass has to go by it.
    AddComponent<CChart>(rig->system.m_listCharts, CHART_LINE);

    // passes run between the values, as the sender's 10 ms passes do
    QList<QByteArray> received;
    const auto pass = [&] {
        rig->sender.RunPass();
        // Reads until there is no datagram left. The loop stops on a null array and not on an
        // empty one, so a datagram without content would be collected and would fail the
        // comparison.
        for (QByteArray d = rig->device.Poll(); !d.isNull(); d = rig->device.Poll())
            received.append(d);
    };
    pass();
    for (double value : values) {
        condition->OnValue(7, value);
        pass();
        // The second pass shows that the first one took the firing back; otherwise ALARM would
        // arrive twice.
        pass();
    }
    if (manual) {
        condition->TriggerAll();
        pass();
    }
    QCOMPARE(received, QList<QByteArray>(sent, QByteArray("ALARM")));
    // Each firing also writes one line to the output, even though three actions are attached to
    // the condition.
    QCOMPARE(ui.Lines(vx::OUTPUT_DESIGN).filter(QStringLiteral(" triggered")).size(), sent);
    if (sent > 0) {
        rig->target.m_rawRows.ForEachNewest(1, [](const CCircularTextBuffer::Slot& slot, int) {
            QCOMPARE(slot.m_nKind, 2);
            QVERIFY(slot.m_bText);
            QCOMPARE(QByteArray(slot.m_bytes, slot.m_nLength), QByteArray("ALARM"));
        });
    }

    // a disabled monitor's firing sends nothing
    condition->m_bEnabled = false;
    condition->TriggerAll();
    pass();
    QCOMPARE(received.size(), sent);
}

// In serial mode the sender opens nothing itself: it hands the bytes to the target's queue, or
// leaves a custom slot to the target's own send. Both ways are taken in the one pass below.
void TestDataSender::serialModeHandsTextToThePort()
{
    CSystem system;
    auto target = std::make_unique<FakeSerialTarget>();
    target->id = 4;
    CDataSender sender;
    sender.SetTarget(target.get());
    sender.SetSerialMode(true);

    CUDPTargetCommand* go = target->AddCommand(0, QStringLiteral("g"), QStringLiteral("GO"));
    go->m_nEndChar = 13;
    go->m_nValueCount = 2;
    target->BuildCommandText(*go);
    auto* button = AddComponent<COutputWindow>(system.m_listOutputWindows, OUTPUTWIN_BUTTON);
    button->m_nSendMode = 1;
    button->SetTargetCommand(go->id, go);
    button->SetActive(true);
    target->AttachOutputWindow(button);

    auto* pad = AddComponent<COutputWindow>(system.m_listOutputWindows, OUTPUTWIN_FOURWAY);
    pad->m_Slots[1].nAction = SLOT_CUSTOM;
    pad->m_Slots[1].bPending = true;
    target->AttachOutputWindow(pad);

    sender.RunPass();
    // A serial text is not filled up to a fixed size: the composed GO with its end character and
    // the added second one are all that is queued.
    QCOMPARE(target->queued, QList<QByteArray>{QByteArray("GO\r\r")});
    // The same rule as for a datagram: with two values, 0xFF shifted left by 2 gives 0xFC.
    QCOMPARE(int(go->m_nPendingMask), 0xFC);
    QCOMPARE(target->ownSends, 1);
    // The fake target does not touch the slots, so it is the sender that takes the pending mark
    // back.
    QVERIFY(!pad->m_Slots[1].bPending);

    // a slider's value follows its text; the end character closes it
    auto* slider = AddComponent<COutputWindow>(system.m_listOutputWindows, OUTPUTWIN_SLIDER);
    slider->m_dValue = 0.5;
    slider->m_nDecimals = 1;
    target->queued.clear();
    // The slider is passed directly and needs no attaching. Its value is put behind the composed
    // text, which here already holds an end character, hence GO, the character, then ,0.5 and the
    // character again.
    QVERIFY(sender.SendCommandCOM(go, slider, CDataSender::kSerialBytes));
    QCOMPARE(target->queued, QList<QByteArray>{QByteArray("GO\r,0.5\r")});
}

namespace {

// The simulation sender of a system model and a companion socket behind the link.
struct SimulationRig
{
    CSystem system;
    LoopbackDevice companion;
    CUDPManager manager;
    // Declared after the system and the manager it points to, so it is destroyed before either of
    // them.
    CDataSender sender;
    QObject owner;

    // The companion socket has to be open first, because its port is where the manager sends to.
    // The receive port 0 lets the system choose a free one, so tests do not collide on a fixed
    // number. Only then are the link's sockets made and the sender connected.
    bool Open()
    {
        if (!companion.Open())
            return false;
        manager.m_nReceivePort = 0;
        manager.m_nSendPort = companion.Port();
        manager.CreateLinkSockets();
        sender.SetOwnerAndView(&owner, nullptr);
        sender.SetUDPManager(&manager);
        sender.SetSystem(&system);
        return true;
    }
};

} // namespace

// The sentences come in a fixed order: the value windows, the rows of stacked windows, then the
// charts' traces. Windows and rows with the companion id 0 are left out, while a trace with the id
// 0 is not.
void TestDataSender::simulationPassForwardsInputsAndTraces()
{
    auto rig = std::make_unique<SimulationRig>();
    QVERIFY(rig->Open());
    CSystem& s = rig->system;
    auto* value = AddComponent<CUDPGauge>(s.m_listInputWindows, INPUTWIN_VALUE);
    value->m_nCompanionInputId = 5;
    value->m_dValue = 1.25;
    AddComponent<CUDPGauge>(s.m_listInputWindows, INPUTWIN_VALUE)->m_dValue = 8.0;   // no companion input
    auto* stack = AddComponent<CUDPGauge>(s.m_listInputWindows, INPUTWIN_STACK);
    stack->m_nCompanionInputId = 99;   // a stacked window sends its rows only
    // Only the row with id 7 is sent. The row with id 0 has the same value, so a sentence for it
    // would show as a surplus one.
    for (qint32 companionId : {7, 0}) {
        auto* row = new CStackItem;
        row->m_nCompanionInputId = companionId;
        row->m_dValue = 2.5;
        stack->m_StackItems.AddTail(row);
    }
    auto* chart = AddComponent<CChart>(s.m_listCharts, CHART_LINE);
    auto* pushed = new ChartTrace;
    pushed->SetCapacity(4);
    pushed->m_nCompanionInputId = 9;
    pushed->Push(3.0, 0.0);
    // Only the newest value of a trace is forwarded: -4.5 is expected, and the 3.0 before it must
    // not appear.
    pushed->Push(-4.5, 1.0);
    chart->m_dataTraces.AddTail(pushed);
    chart->m_dataTraces.AddTail(new ChartTrace);   // empty, companion id 0: still sent, as 0

    rig->sender.RunPass();
    for (const QByteArray& body : {QByteArray("5,1.250000"), QByteArray("7,2.500000"), QByteArray("9,-4.500000"),
                                  QByteArray("0,0.000000")})
        QCOMPARE(rig->companion.Receive(), linktest::Sentence("VHRAW," + body));
    // Nothing may be left over: neither the stacked window's own id 99, nor the value 8.0, nor the
    // row with id 0.
    QCOMPARE(rig->companion.Drain(), 0);
}

// The switch is read again in each pass, so it takes effect on a running sender. Passes made while
// it was off are not made up for: after switching on, one pass sends one sentence.
void TestDataSender::simulationSendsNothingWhileForwardingIsDisabled()
{
    auto rig = std::make_unique<SimulationRig>();
    QVERIFY(rig->Open());
    auto* value = AddComponent<CUDPGauge>(rig->system.m_listInputWindows, INPUTWIN_VALUE);
    value->m_nCompanionInputId = 5;
    rig->system.m_bCompanionEnabled = false;
    rig->sender.RunPass();
    rig->sender.RunPass();
    QCOMPARE(rig->sender.GetPassCount(), 2);
    QCOMPARE(rig->companion.Drain(), 0);
    rig->system.m_bCompanionEnabled = true;
    rig->sender.RunPass();
    QCOMPARE(rig->companion.Drain(), 1);
}

void TestDataSender::failedCompanionSendIsLogged()
{
    ScriptedUi ui;
    auto rig = std::make_unique<SimulationRig>();
    QVERIFY(rig->Open());
    rig->manager.Shutdown(true);   // the link's send socket is closed
    auto* value = AddComponent<CUDPGauge>(rig->system.m_listInputWindows, INPUTWIN_VALUE);
    // Without a companion id the pass would have nothing to send, and no failure could occur.
    value->m_nCompanionInputId = 5;
    rig->sender.RunPass();
    rig->sender.RunPass();
    const QStringList lines = ui.Lines(vx::OUTPUT_DESIGN);
    // Each failed pass writes its own line; a repeated failure is not held back. The number at the
    // end rises with the passes, and the error between start and end is left open because it
    // depends on the platform.
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].startsWith(QStringLiteral("SendBVXInputData failed with error: ")));
    QVERIFY(lines[0].endsWith(QStringLiteral(" at sample: 1\n")));
    QVERIFY(lines[1].endsWith(QStringLiteral(" at sample: 2\n")));
}

QTEST_GUILESS_MAIN(TestDataSender)
#include "tst_datasender.moc"
