// UDP targets: the archive record, the socket set-up and the direct sends as a
// loopback device receives them, the command lists for the dialogs, window
// binding, the panel texts and the UDP manager's target operations.

#include "display/OutputWindow.h"
#include "links/DataTargetMgr.h"
#include "links/UDPManager.h"
#include "links/UDPTarget.h"
#include "model/System.h"
#include "model/UDPTargetCommand.h"
#include "platform/Archive.h"

#include "ArchiveTesting.h"
#include "ByteBuilder.h"
#include "LoopbackDevice.h"
#include "ModelTesting.h"

#include <QtTest>
#include <memory>

namespace {

// Returns a target whose stored fields HeadBytes repeats by hand: id 12, name T, description D,
// the address and port, and the rectangle 1 to 4. Change a value here and HeadBytes and
// kRectOffset must follow. The caller owns the target; tests that put it in a manager's list call
// release() first.
std::unique_ptr<CUDPTarget> MakeTarget(int port, const QString& address = QStringLiteral("127.0.0.1"))
{
    auto t = std::make_unique<CUDPTarget>();
    t->id = 12;
    t->m_strName = QStringLiteral("T");
    t->m_strDescription = QStringLiteral("D");
    // Also called for destinations that cannot work: the target then still keeps the address and
    // port as given, and only its sends fail.
    t->CreateSocket(address, port);
    t->m_rcPanel = RECT{1, 2, 3, 4};
    return t;
}

// Adds a command to the target and returns a pointer that is good only while the target lives. The
// default end character 13 puts a carriage return after the text, and 0 adds nothing. The command
// is not composed yet, so a test that sends it calls BuildCommandText first.
CUDPTargetCommand* AddText(CDataTargetBase& target, const QString& text, int endChar = 13)
{
    // The lower-case copy keeps the second argument apart from the text, so a list row reading T1
    // can only have come from the text.
    CUDPTargetCommand* c = target.AddCommand(0, text.toLower(), text);
    c->m_nEndChar = endChar;
    return c;
}

// Everything of the record before the commands, as stored for MakeTarget's target.
ByteBuilder HeadBytes(qint32 port, qint32 count)
{
    // The command count is written last because the commands' own records follow it directly.
    // damagedCommandCountIsRefused relies on this when it replaces the last four bytes.
    ByteBuilder b;
    b.i32(12).str(QStringLiteral("T")).str(QStringLiteral("D")).str(QStringLiteral("127.0.0.1")).i32(port);
    b.i32(1).i32(2).i32(3).i32(4).b(true).i32(0).i32(0).i32(0).i32(count);
    return b;
}

constexpr int kRectOffset = 42;   // id, three strings and the port come first

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row. There is no shared set-up: the tests build their
// own targets, and those that check what arrives open their own LoopbackDevice.
class TestUDPTarget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordBytes();
    void roundTripKeepsCommandsAndComposesThemInOrder();
    void cutRecordsThrow();
    void damagedCommandCountIsRefused();
    void sendCommandMessageSendsUpToTheFirstZero();
    void invalidDestinationMakesSendsFail_data();
    void invalidDestinationMakesSendsFail();
    void outputWindowText_data();
    void outputWindowText();
    void commandCombos();
    void attachingTwiceKeepsOneEntry();
    void detachingAlwaysClearsTheTargetBinding();
    void panelTextsWithoutSender();
    void registryForwardsTheTestSend();
    void managerPortsAndLookup();
    void managerShutdownDeletesTargetsAndUnbindsWindows();
};

void TestUDPTarget::recordBytes()
{
    auto t = MakeTarget(5000);
    QCOMPARE(StoreRecord(*t), HeadBytes(5000, 0).data());

    CUDPTargetCommand* c = AddText(*t, QStringLiteral("GO"));
    // A command adds nothing to the target's own part except the count of 1; its bytes are exactly
    // those it stores on its own.
    QCOMPARE(StoreRecord(*t), HeadBytes(5000, 1).bytes(StoreRecord(*c)).data());
}

void TestUDPTarget::roundTripKeepsCommandsAndComposesThemInOrder()
{
    LoopbackDevice device;
    QVERIFY(device.Open());
    auto source = MakeTarget(device.Port());
    // The flag and the two reserved numbers get values unlike those in HeadBytes, so a load that
    // skipped them would be noticed.
    source->m_bShowActivity = false;
    source->m_nReserved[0] = 7;
    source->m_nReserved[2] = 9;
    for (const char* text : {"ALPHA", "BETA", "GAMMA"}) {
        CUDPTargetCommand* c = AddText(*source, QLatin1String(text));
        // Must be set before composing, since the number is written into the text then: the first
        // command becomes 1,ALPHA and a carriage return.
        c->m_bUseSequence = true;
        source->BuildCommandText(*c);
    }
    const QByteArray bytes = StoreRecord(*source);

    auto loaded = std::make_unique<CUDPTarget>();
    // Set beforehand to show that loading resets the selection rather than leaving it alone.
    loaded->m_bSelected = true;
    QCOMPARE(LoadRecord(*loaded, bytes), qint64(0));
    QCOMPARE(loaded->id, 12);
    QVERIFY(!loaded->m_bSelected);
    QCOMPARE(loaded->m_strName, QStringLiteral("T"));
    QCOMPARE(loaded->GetIPAddress(), QStringLiteral("127.0.0.1"));
    QCOMPARE(loaded->GetPort(), int(device.Port()));
    QCOMPARE(loaded->m_rcPanel, (RECT{1, 2, 3, 4}));
    QVERIFY(!loaded->m_bShowActivity);
    QCOMPARE(loaded->m_nReserved[0], 7);
    QCOMPARE(loaded->m_nReserved[2], 9);
    // every loaded command is composed once, in list order
    QCOMPARE(loaded->m_nSequence, 3);
    const QStringList expected = {QStringLiteral("1,ALPHA\r"), QStringLiteral("2,BETA\r"), QStringLiteral("3,GAMMA\r")};
    QStringList composed;
    for (CUDPTargetCommand* c : loaded->m_commands.Items<CUDPTargetCommand>())
        composed << c->m_strComposed;
    QCOMPARE(composed, expected);
    // Storing the loaded target again must give the same bytes, which also covers stored fields
    // not compared one by one above.
    QCOMPARE(StoreRecord(*loaded), bytes);

    // the socket is set up towards the loaded address and port
    QCOMPARE(loaded->SendCommandMessage(*loaded->m_commands.AtAs<CUDPTargetCommand>(1)), 1);
    QCOMPARE(device.Receive(), QByteArray("2,BETA\r"));
}

void TestUDPTarget::cutRecordsThrow()
{
    auto t = MakeTarget(5000);
    AddText(*t, QStringLiteral("GO"));
    const QByteArray full = StoreRecord(*t);
    // Tries shortened copies of the record; -1 means that none of them loaded without an
    // exception.
    QCOMPARE(FirstCutThatLoads(full, [](const QByteArray& bytes) {
                 auto loaded = std::make_unique<CUDPTarget>();
                 LoadRecord(*loaded, bytes);
             }),
             qint64(-1));

    // a panel rectangle cut short is the end of the file
    try {
        auto loaded = std::make_unique<CUDPTarget>();
        // Ten bytes into the 16-byte rectangle: two of its numbers are whole and the third is cut
        // in half.
        LoadRecord(*loaded, full.left(kRectOffset + 10));
        QFAIL("a cut rectangle loaded");
    } catch (const CArchiveException& e) {
        QCOMPARE(e.m_cause, CArchiveException::endOfFile);
    }
}

void TestUDPTarget::damagedCommandCountIsRefused()
{
    auto t = MakeTarget(5000);
    QByteArray bytes = StoreRecord(*t);
    // With no commands the record ends in the count, so these four bytes are the 0 that gets
    // swapped for the largest 32-bit value.
    bytes.chop(4);
    bytes += ByteBuilder().i32(0x7FFFFFFF).data();
    auto loaded = std::make_unique<CUDPTarget>();
    QVERIFY_THROWS_EXCEPTION(CArchiveException, LoadRecord(*loaded, bytes));
    QCOMPARE(loaded->GetCommandCount(), 0);
}

void TestUDPTarget::sendCommandMessageSendsUpToTheFirstZero()
{
    LoopbackDevice device;
    QVERIFY(device.Open());
    auto t = MakeTarget(device.Port());
    CUDPTargetCommand* c = AddText(*t, QStringLiteral("GO"));
    t->BuildCommandText(*c);
    QCOMPARE(t->SendCommandMessage(*c), 1);
    QCOMPARE(device.Receive(), QByteArray("GO\r"));
    // Composing counted to 1 although the text shows no number, so the counter moves with each
    // composition, numbered or not.
    QCOMPARE(t->m_nSequence, 1);   // a send composes nothing
}

void TestUDPTarget::invalidDestinationMakesSendsFail_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::newRow("not an address") << QStringLiteral("device.local") << 5000;
    // 16 characters, one more than the longest dotted IPv4 address.
    QTest::newRow("too long") << QStringLiteral("127.000.000.0001") << 5000;
    QTest::newRow("port 0") << QStringLiteral("127.0.0.1") << 0;
    // Cut to 16 bits, 70000 would become port 4464 and the send would seem to work, so the range
    // has to be checked on the full number.
    QTest::newRow("port above 65535") << QStringLiteral("127.0.0.1") << 70000;
}

void TestUDPTarget::invalidDestinationMakesSendsFail()
{
    QFETCH(QString, address);
    QFETCH(int, port);
    auto t = MakeTarget(port, address);
    CUDPTargetCommand* c = AddText(*t, QStringLiteral("GO"));
    t->BuildCommandText(*c);
    // 0 is the failure result; a send that goes out returns 1.
    QCOMPARE(t->SendCommandMessage(*c), 0);
    QCOMPARE(t->GetIPAddress(), address);   // kept as typed
    QCOMPARE(t->GetPort(), port);
}

void TestUDPTarget::outputWindowText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QByteArray>("expected");
    // A slider sends its text, a comma and the value. The nearest float to 12.345 is about
    // 12.3450003, so two decimals round up to 12.35.
    QTest::newRow("slider") << int(OUTPUTWIN_SLIDER) << QStringLiteral("SET") << 12.345 << 2 << QByteArray("SET,12.35");
    // the value passes through single precision
    QTest::newRow("slider, single precision") << int(OUTPUTWIN_SLIDER) << QStringLiteral("SET") << 0.1 << 9
                                              << QByteArray("SET,0.100000001");
    // A button sends its text alone: value and decimals are ignored, and no end character follows.
    QTest::newRow("button") << int(OUTPUTWIN_BUTTON) << QStringLiteral("HELLO") << 3.0 << 2 << QByteArray("HELLO");
    QTest::newRow("cut to the send buffer") << int(OUTPUTWIN_BUTTON) << QString(2000, QLatin1Char('A')) << 0.0 << 2
                                            << QByteArray(1023, 'A');
}

void TestUDPTarget::outputWindowText()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QByteArray, expected);
    LoopbackDevice device;
    QVERIFY(device.Open());
    auto t = MakeTarget(device.Port());
    COutputWindow w;
    w.m_nKind = kind;
    w.m_strCustomMessage = text;
    w.m_dValue = value;
    w.m_nDecimals = decimals;
    w.SetActive(true);
    // Success is 0 here, whereas SendCommandMessage reports it as 1.
    QCOMPARE(t->SendOutputWindowCommand(w), 0);
    QCOMPARE(device.Receive(), expected);
    // Sending uses up the window's active state.
    QVERIFY(!w.IsActive());
    QCOMPARE(t->m_rawRows.GetCount(), qint64(1));
    // The bytes sent are also logged as one text row of kind 2, cut in the same way as the
    // datagram.
    t->m_rawRows.ForEachNewest(1, [&](const CCircularTextBuffer::Slot& slot, int) {
        QCOMPARE(slot.m_nKind, 2);
        QVERIFY(slot.m_bText);
        QCOMPARE(QByteArray(slot.m_bytes, slot.m_nLength), expected);
    });
}

void TestUDPTarget::commandCombos()
{
    auto t = MakeTarget(5000);
    CUDPTargetCommand* first = AddText(*t, QStringLiteral("T1"));
    first->m_strExternalId = QStringLiteral("X1");
    first->m_strDescription = QStringLiteral("first");
    CUDPTargetCommand* second = AddText(*t, QStringLiteral("T2"));
    second->m_strExternalId = QStringLiteral("X2");
    CUDPTargetCommand* custom = AddText(*t, QStringLiteral("C"));
    custom->m_nCommandType = COMMAND_CUSTOM;
    CUDPTargetCommand* speed = AddText(*t, QStringLiteral("S"));
    speed->m_nCommandType = COMMAND_VALUES;
    speed->m_strName = QStringLiteral("speed");
    speed->m_strDescription = QStringLiteral("km/h");
    CUDPTargetCommand* raw = AddText(*t, QStringLiteral("1,2"));
    raw->m_nCommandType = COMMAND_VALUES;

    // Sorts the commands into a text list and a value list and marks the one with the given id.
    // The custom command lands in neither, so five commands give two rows each.
    const CommandComboRows rows = t->FillCommandCombo(speed->id, true);
    QCOMPARE(rows.textCommands.rows.size(), 2);
    QCOMPARE(rows.textCommands.rows[0].text, QStringLiteral("X1 [%1] T1 (first)").arg(first->id));
    QCOMPARE(rows.textCommands.rows[1].text, QStringLiteral("X2 [%1] T2").arg(second->id));
    QCOMPARE(rows.valueCommands.rows.size(), 2);
    QCOMPARE(rows.valueCommands.rows[0].text, QStringLiteral("[%1] speed (    km/h)").arg(speed->id));
    QCOMPARE(rows.valueCommands.rows[1].text, QStringLiteral("[%1] 1,2").arg(raw->id));
    QCOMPARE(rows.selected, speed);
    QCOMPARE(rows.valueCommands.Selected<CUDPTargetCommand>(), speed);
    QCOMPARE(rows.textCommands.selected, -1);
    // The list index counts rows within the command's own list: raw is the fifth command added but
    // the second value row, hence 1.
    QCOMPARE(raw->m_nListIndex, 1);
    QCOMPARE(second->m_nListIndex, 1);

    // an id no command has, a custom command's, and a value command without its list: nothing chosen
    for (const qint32 id : {qint32(32001), custom->id}) {
        const CommandComboRows none = t->FillCommandCombo(id, true);
        QVERIFY(!none.selected);
        QCOMPARE(none.textCommands.selected, -1);
        QCOMPARE(none.valueCommands.selected, -1);
    }
    const CommandComboRows textOnly = t->FillCommandCombo(speed->id, false);
    QVERIFY(textOnly.valueCommands.rows.isEmpty());
    QVERIFY(!textOnly.selected);
    // Leaving out the value list does not affect the choice of a text command.
    QCOMPARE(t->FillCommandCombo(second->id, false).selected, second);
}

void TestUDPTarget::attachingTwiceKeepsOneEntry()
{
    CSystem system;
    auto t = MakeTarget(5000);
    auto* w = AddComponent<COutputWindow>(system.m_listOutputWindows, OUTPUTWIN_BUTTON);
    // The result is the number of bound entries, so the repeated 1 shows that a window with a
    // known id is not added again.
    QCOMPARE(t->AttachOutputWindow(w), 1);
    QCOMPARE(t->AttachOutputWindow(w), 1);
    QCOMPARE(w->m_pTarget, t.get());
    QCOMPARE(w->m_nTargetId, 12);
    auto* unnamed = AddComponent<COutputWindow>(system.m_listOutputWindows, OUTPUTWIN_BUTTON);
    unnamed->id = 0;   // cannot be told apart: appended every time
    QCOMPARE(t->AttachOutputWindow(unnamed), 2);
    QCOMPARE(t->AttachOutputWindow(unnamed), 3);
    t.reset();   // unbinds before the system deletes the windows
    QVERIFY(!w->m_pTarget);
}

void TestUDPTarget::detachingAlwaysClearsTheTargetBinding()
{
    // Declared before the target so that it is destroyed after it: the target holds plain pointers
    // to the windows and unbinds them when it goes.
    CSystem system;
    auto t = MakeTarget(5000);
    CUDPTargetCommand* c = AddText(*t, QStringLiteral("GO"));
    auto* bound = AddComponent<COutputWindow>(system.m_listOutputWindows, OUTPUTWIN_BUTTON);
    // The command, value index and slot are filled first, so the cleared values below are the work
    // of the detach.
    bound->SetTargetCommand(c->id, c);
    bound->m_nValueIndex = 2;
    bound->m_Slots[0].pCommand = c;
    auto* plain = AddComponent<COutputWindow>(system.m_listOutputWindows, OUTPUTWIN_BUTTON);
    t->AttachOutputWindow(bound);
    t->AttachOutputWindow(plain);

    QCOMPARE(t->DetachOutputWindow(plain), 0);
    QVERIFY(!plain->m_pTarget);
    QCOMPARE(plain->m_nTargetId, 0);
    QCOMPARE(t->DetachOutputWindow(bound), 0);
    QVERIFY(!bound->m_pTarget && !bound->m_pCommand && !bound->m_Slots[0].pCommand);
    QCOMPARE(bound->m_nCommandId, 0);
    QCOMPARE(bound->m_nValueIndex, -1);
    QCOMPARE(t->m_boundWindows.GetCount(), 0);
    // A null window is refused with -1, while a completed detach gives 0.
    QCOMPARE(t->DetachOutputWindow(nullptr), -1);
}

void TestUDPTarget::panelTextsWithoutSender()
{
    auto t = MakeTarget(5000);
    QCOMPARE(t->PanelTitle(), QStringLiteral("T  Port: 5000"));
    QCOMPARE(t->PanelStatus(), QStringLiteral("Port: 5000 [OFF]"));
    QCOMPARE(t->PanelActivityImage(), CUDPTarget::kImageSenderIdle);
    QCOMPARE(t->PanelRowsImage(), CUDPTarget::kImageRowsOpen);
    t->m_bShowActivity = false;
    QCOMPARE(t->PanelRowsImage(), CUDPTarget::kImageRowsClosed);
    // A UDP target has no thread to start and says so with its own result code.
    QCOMPARE(t->Start(), int(START_NOTHREAD));
}

void TestUDPTarget::registryForwardsTheTestSend()
{
    LoopbackDevice device;
    QVERIFY(device.Open());
    auto t = MakeTarget(device.Port());
    CUDPTargetCommand* c = AddText(*t, QStringLiteral("TEST"), 0);
    CDataTargetMgr registry;
    // The registry gets a plain pointer and t stays the owner. Being declared later, the registry
    // is destroyed first.
    CDataTargetVL* entry = registry.AddTarget(t->id, TARGET_UDP, t.get());
    // Returns the composed length: four characters, as end character 0 adds none. It has to come
    // before SendCommand, which sends the composed text.
    QCOMPARE(entry->BuildCommandText(*c), 4);
    QCOMPARE(entry->SendCommand(*c), 1);
    QCOMPARE(device.Receive(), QByteArray("TEST"));
}

void TestUDPTarget::managerPortsAndLookup()
{
    CUDPManager manager;
    auto* a = MakeTarget(5000).release();
    auto* b = MakeTarget(6000).release();
    // MakeTarget gives every target id 12, so one must change for the lookup to tell them apart.
    b->id = 13;
    manager.m_targets.AddTail(a);
    manager.m_targets.AddTail(b);
    QVERIFY(!manager.IsPortFree(CUDPManager::DefaultReceivePort));
    QVERIFY(!manager.IsPortFree(5000));
    QVERIFY(manager.IsPortFree(5001));
    // The target passed in is left out of the check, so it may keep its own port. For b the same
    // port is taken, because a holds it.
    QVERIFY(manager.IsTargetPortFree(5000, a));
    QVERIFY(!manager.IsTargetPortFree(5000, b));
    QVERIFY(manager.IsTargetPortFree(7000, nullptr));
    QCOMPARE(manager.FindTargetById(13), b);
    QVERIFY(!manager.FindTargetById(14));
    // 0 stands for no target, as in the m_nTargetId of a detached window, and must not match
    // anything.
    QVERIFY(!manager.FindTargetById(0));
}

void TestUDPTarget::managerShutdownDeletesTargetsAndUnbindsWindows()
{
    CSystem system;
    auto manager = std::make_unique<CUDPManager>();
    auto* t = MakeTarget(5000).release();
    manager->m_targets.AddTail(t);
    auto* w = AddComponent<COutputWindow>(system.m_listOutputWindows, OUTPUTWIN_BUTTON);
    t->AttachOutputWindow(w);
    // Deletes the targets, so t must not be used after this. The window lives on in the system,
    // and its pointer has to be null by then.
    manager->Shutdown(false);
    QCOMPARE(manager->m_targets.GetCount(), 0);
    QVERIFY(!w->m_pTarget);
}

// Runs the tests under a QCoreApplication, without a display, so nothing here may create widgets.
QTEST_GUILESS_MAIN(TestUDPTarget)
#include "tst_udptarget.moc"
