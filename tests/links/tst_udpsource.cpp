// UDP sources without their receiver: the record, the socket set-up, settings,
// panel model, the manager's source half, the line splitter, the drawn objects of
// the canvas renderer and the thermal frame.

#include "ArchiveTesting.h"
#include "ByteBuilder.h"
#include "ModelTesting.h"
#include "display/DrawnObjectList.h"
#include "display/UDPGauge.h"
#include "links/DataReceiver.h"
#include "links/UDPManager.h"
#include "links/UDPSource.h"
#include "model/Subscriber.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/TextFile.h"
#include "visuals/ThermalView.h"

#include <QtTest>
#include <memory>

namespace {

// A source with every setting away from its default and two templates.
std::unique_ptr<CUDPSource> MakeConfiguredSource()
{
    // Sources are large, so these tests keep them on the heap and not on the stack.
    auto s = std::make_unique<CUDPSource>();
    s->id = 321;
    s->m_strName = QStringLiteral("Rig");
    s->m_strDescription = QStringLiteral("bench rig");
    s->m_strIPAddress = QStringLiteral("10.1.2.3");
    s->m_rcPanel = RECT{0, 76, 360, 118};
    // SetPrefix also switches m_bUsePrefix on, which is why the flag is not set separately.
    s->SetPrefix(QStringLiteral("HDR"), 3);
    s->m_bCommaDelimited = true;
    s->m_bMultiSensor = true;
    s->m_bKeyIsExternalId = true;
    s->m_bShowActivity = false;
    s->m_nPort = 0;   // any free port: the reload binds again
    s->m_nFirstRecordOffset = 3;
    s->m_nRecordStride = 36;
    s->m_nValueOffset = 4;
    s->m_nReserved[0] = 7;
    // A negative value shows that the sign survives storing and loading.
    s->m_nReserved[1] = -8;
    s->m_nReserved[2] = 9;
    for (int k = 0; k < 2; ++k) {
        CUDPSourceSensorItem* item = s->AddSensor(100 + k, QStringLiteral("T%1").arg(k));
        item->m_strExtName = QStringLiteral("ID%1").arg(k);
        // The external ids become 5 and 6, so a search for 6 must find T1.
        item->m_nExternalId = 5 + k;
        item->AddElement(0, QStringLiteral("a"));
        item->AddElement(1, QStringLiteral("b"));
    }
    return s;
}

} // namespace

class TestUdpSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordBytes();
    void roundTripKeepsSettingsAndRebinds();
    void damagedRecordsThrow();
    void prefixFillsAtMost31Bytes();
    void copySettingsLeavesSocket();
    void movePanelTo_data();
    void movePanelTo();
    void panelModel();
    void recordButtonToggles();
    void commandPeer_data();
    void commandPeer();
    void managerSourceHalf();
    void splitLine_data();
    void splitLine();
    void drawnObjects();
    void thermalFrame();
};

// Pins the saved layout field by field. If a field is added, moved or resized this comparison
// fails, and files saved earlier would no longer load.
void TestUdpSource::recordBytes()
{
    auto sOwned = std::make_unique<CUDPSource>();
    CUDPSource& s = *sOwned;
    s.id = 12;
    s.m_strName = QStringLiteral("U");
    s.m_strIPAddress = QStringLiteral("1.2.3.4");
    s.m_rcPanel = RECT{1, 2, 3, 4};
    s.SetPrefix(QStringLiteral("P"), 1);
    // Set by hand without a socket, only to give the stored flag a value that can be told from its
    // default.
    s.m_bBound = true;
    s.m_nPort = 9000;
    s.m_nRecordStride = 36;
    s.m_nValueOffset = 4;
    s.m_nReserved[2] = 5;
    CUDPSourceSensorItem* item = s.AddSensor(3, QStringLiteral("S"));
    item->m_nSourceId = 12;

    // Of the seven flags three are true: the prefix is in use, the activity display is on by
    // default, and the source is marked as bound. The numbers behind them are port, first record
    // offset, stride, value offset and prefix length, then the three reserved values and the
    // template count.
    const QByteArray expected = ByteBuilder()
                                    .i32(12).str(QStringLiteral("U")).str(QString()).str(QStringLiteral("1.2.3.4"))
                                    .i32(1).i32(2).i32(3).i32(4)
                                    .str(QStringLiteral("P"))
                                    .b(false).b(true).b(true).b(false).b(false).b(false).b(true)
                                    .i32(9000).i32(0).i32(36).i32(4).i32(1)
                                    .i32(0).i32(0).i32(5)
                                    .i32(1)
                                    // the template: id, name, description, ID text, external id, source id, elements
                                    .i32(3).str(QStringLiteral("S")).str(QString()).str(QString()).i32(0).i32(12).i32(0);
    QCOMPARE(StoreRecord(s), expected);
}

void TestUdpSource::roundTripKeepsSettingsAndRebinds()
{
    // Created before the source that points to it, so it is destroyed later.
    CSystem system;
    auto original = MakeConfiguredSource();
    const QByteArray bytes = StoreRecord(*original);

    auto loadedOwned = std::make_unique<CUDPSource>();

    CUDPSource& loaded = *loadedOwned;
    loaded.m_pSystem = &system;
    QCOMPARE(LoadRecord(loaded, bytes), 0);
    QCOMPARE(loaded.id, 321);
    QCOMPARE(loaded.m_strName, QStringLiteral("Rig"));
    QCOMPARE(loaded.m_strDescription, QStringLiteral("bench rig"));
    QCOMPARE(loaded.m_strIPAddress, QStringLiteral("10.1.2.3"));
    QVERIFY(loaded.m_rcPanel == (RECT{0, 76, 360, 118}));
    QVERIFY(loaded.m_bUsePrefix);
    QCOMPARE(loaded.m_strPrefix, QStringLiteral("HDR"));
    QCOMPARE(QByteArray(loaded.m_szPrefix), QByteArray("HDR"));
    QCOMPARE(loaded.m_nPrefixLength, 3);
    QVERIFY(loaded.m_bCommaDelimited && loaded.m_bMultiSensor && loaded.m_bKeyIsExternalId);
    QVERIFY(!loaded.m_bShowActivity);
    QCOMPARE(loaded.m_nFirstRecordOffset, 3);
    QCOMPARE(loaded.m_nRecordStride, 36);
    QCOMPARE(loaded.m_nValueOffset, 4);
    QCOMPARE(loaded.m_nReserved[0], 7);
    QCOMPARE(loaded.m_nReserved[1], -8);
    QCOMPARE(loaded.m_nReserved[2], 9);
    QCOMPARE(loaded.GetSensorItemCount(), 2);
    QCOMPARE(loaded.GetFirstSensorNode()->m_strName, QStringLiteral("T0"));
    // The source hands its own system on to the templates it loads, so m_pSystem has to be set
    // before the load.
    QCOMPARE(loaded.GetFirstSensorNode()->m_pSystem, &system);
    QCOMPARE(loaded.FindSensorByExternalId(6)->m_strName, QStringLiteral("T1"));
    // the flags come from the new set-up, not from the file
    QVERIFY(!original->m_bBound);
    QVERIFY(loaded.m_bBound && loaded.m_bSocketOptionSet);
    // The stored port is 0, so a nonzero local port proves that the load bound a socket.
    QVERIFY(loaded.Socket().LocalPort() != 0);
    // The button is placed from the loaded panel at (0, 76): 24 to the right and 4 down.
    QCOMPARE(loaded.m_logButton.m_nLeft, 24);
    QCOMPARE(loaded.m_logButton.m_nTop, 80);
    // and it stores the same bytes again, apart from the flags
    auto againOwned = std::make_unique<CUDPSource>();
    CUDPSource& again = *againOwned;
    // This source has no system set, so a load must work without one.
    QCOMPARE(LoadRecord(again, StoreRecord(loaded)), 0);
    QCOMPARE(again.m_nReserved[1], -8);
}

void TestUdpSource::damagedRecordsThrow()
{
    auto original = MakeConfiguredSource();
    const QByteArray bytes = StoreRecord(*original);
    // one object takes every cut (a source is large); what a failed load leaves is not looked at
    auto target = std::make_unique<CUDPSource>();
    // The helper tries shortened copies of the record; -1 means that none of them loaded.
    QCOMPARE(FirstCutThatLoads(bytes, [&](const QByteArray& cut) { LoadRecord(*target, cut); }), -1);

    // a template count beyond what the bytes could hold is refused before any allocation
    QByteArray huge = StoreRecord(*std::make_unique<CUDPSource>());
    // A source without templates ends in its count, four zero bytes. They are replaced by 30000
    // with no template data behind it.
    huge.chop(4);
    huge += ByteBuilder().i32(30000).data();
    auto sOwned = std::make_unique<CUDPSource>();
    CUDPSource& s = *sOwned;
    QVERIFY_THROWS_EXCEPTION(CArchiveException, LoadRecord(s, huge));

    // a port outside 0..65535 is not bound (nor wrapped onto another port)
    auto badPortOwned = std::make_unique<CUDPSource>();
    CUDPSource& badPort = *badPortOwned;
    // Cut down to 16 bits, 70000 would become 4464, a valid port that nobody asked for. The number
    // must be kept and the source left unbound.
    badPort.m_nPort = 70000;
    auto loadedOwned = std::make_unique<CUDPSource>();
    CUDPSource& loaded = *loadedOwned;
    LoadRecord(loaded, StoreRecord(badPort));
    QCOMPARE(loaded.m_nPort, 70000);
    QVERIFY(!loaded.m_bBound);
    // a prefix length beyond the field is kept as stored (the receiver bounds it)
    auto longPrefixOwned = std::make_unique<CUDPSource>();
    CUDPSource& longPrefix = *longPrefixOwned;
    longPrefix.SetPrefix(QStringLiteral("AB"), 2);
    QByteArray record = StoreRecord(longPrefix);
    // The record has no templates, so these five 32-bit values are its last 20 bytes, and the
    // prefix length is the first of them.
    const qsizetype at = record.size() - 4 * 5;   // prefix length, three reserved, count
    qint32 damaged = 5000;
    // Copied bytewise because the position in the record need not be aligned for a qint32.
    std::memcpy(record.data() + at, &damaged, 4);
    auto cutOwned = std::make_unique<CUDPSource>();
    CUDPSource& cut = *cutOwned;
    LoadRecord(cut, record);
    QCOMPARE(cut.m_nPrefixLength, 5000);
    // The prefix bytes are rebuilt from the stored text and not from the damaged length, so they
    // stay "AB".
    QCOMPARE(QByteArray(cut.m_szPrefix), QByteArray("AB"));
}

// The byte field holds 31 characters and a terminating zero. The length is stored as given, 36
// here, so it can exceed the bytes present; code that compares m_szPrefix has to limit it first.
void TestUdpSource::prefixFillsAtMost31Bytes()
{
    auto sOwned = std::make_unique<CUDPSource>();
    CUDPSource& s = *sOwned;
    const QString text = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    s.SetPrefix(text, int(text.size()));
    QCOMPARE(s.m_nPrefixLength, int(text.size()));   // kept; the bytes are cut
    QCOMPARE(s.m_strPrefix, text);
    QCOMPARE(QByteArray(s.m_szPrefix), vx::ToLatin1(text.left(31)));
    QCOMPARE(s.m_szPrefix[31], '\0');
    QVERIFY(s.m_bUsePrefix);

    // copying settings cuts the bytes the same way
    auto otherOwned = std::make_unique<CUDPSource>();
    CUDPSource& other = *otherOwned;
    // Set directly and not through SetPrefix, so the byte field of this source stays empty. The
    // copy must therefore build its bytes from the text.
    other.m_strPrefix = text;
    other.m_nPrefixLength = 40;
    other.m_bUsePrefix = true;
    s.CopySettingsFrom(other);
    QCOMPARE(s.m_nPrefixLength, 40);
    QCOMPARE(s.m_strPrefix, text);
    QCOMPARE(QByteArray(s.m_szPrefix), vx::ToLatin1(text.left(31)));
}

void TestUdpSource::copySettingsLeavesSocket()
{
    auto sOwned = std::make_unique<CUDPSource>();
    CUDPSource& s = *sOwned;
    // Port 0 gives the source a live socket on a free port, which has to survive the copy
    // unchanged.
    s.CreateSocket(QStringLiteral("127.0.0.1"), 0);
    const quint16 port = s.Socket().LocalPort();
    QVERIFY(port != 0);
    auto copy = MakeConfiguredSource();
    copy->m_nPort = 4321;
    // The prefix text stays set. SetPrefix turns the flag on, so a copy that handled the flag
    // first would wrongly end with it on.
    copy->m_bUsePrefix = false;
    s.CopySettingsFrom(*copy);
    QCOMPARE(s.m_strName, QStringLiteral("Rig"));
    QCOMPARE(s.m_strIPAddress, QStringLiteral("10.1.2.3"));
    QCOMPARE(s.m_strPrefix, QStringLiteral("HDR"));
    QVERIFY(!s.m_bUsePrefix);   // the flag is copied after the prefix text
    // The number is taken over, but the open socket remains on its old port, so the two differ
    // from here on.
    QCOMPARE(s.m_nPort, 4321);
    QVERIFY(s.m_bCommaDelimited && s.m_bMultiSensor && s.m_bKeyIsExternalId);
    QCOMPARE(s.m_nRecordStride, 36);
    QVERIFY(s.m_bShowActivity);   // not one of the copied settings
    // The copied source has two templates; they are not settings and stay behind.
    QCOMPARE(s.GetSensorItemCount(), 0);
    QCOMPARE(s.Socket().LocalPort(), port);
}

void TestUdpSource::movePanelTo_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("left");
    // A left edge below 20 is pulled to 0. The two rows stand on either side of that limit.
    QTest::newRow("19 snaps to the edge") << 19 << 0;
    QTest::newRow("20 stays") << 20 << 20;
}

void TestUdpSource::movePanelTo()
{
    QFETCH(int, x);
    QFETCH(int, left);
    auto sOwned = std::make_unique<CUDPSource>();
    CUDPSource& s = *sOwned;
    // 360 wide and 42 high; a move must keep this size, so the bottom becomes 100 + 42 = 142.
    s.m_rcPanel = RECT{0, 32, 360, 74};
    s.MovePanelTo(x, 100);
    QVERIFY(s.m_rcPanel == (RECT{left, 100, left + 360, 142}));
    QCOMPARE(s.m_logButton.m_nLeft, left + 24);
    QCOMPARE(s.m_logButton.m_nTop, 104);
    QCOMPARE(s.m_logButton.m_nRight - s.m_logButton.m_nLeft, 16);
    // The row area hangs directly below the panel, has its width and is 1404 high.
    QVERIFY(s.m_rcRows == (RECT{left, 142, left + 360, 142 + 1404}));
}

void TestUdpSource::panelModel()
{
    auto sOwned = std::make_unique<CUDPSource>();
    CUDPSource& s = *sOwned;
    s.id = 77;
    s.m_strName = QStringLiteral("UDPSource1");
    s.m_nPort = 5005;
    s.AddSensor(0, QStringLiteral("a"));
    s.AddSensor(0, QStringLiteral("b"));
    s.m_rcPanel = RECT{0, 0, 360, 42};
    // Moving the panel also places the parts that depend on it. It now spans (0, 32) to (360, 74),
    // from which the coordinates below follow.
    s.MovePanelTo(0, 32);
    QCOMPARE(s.GetTitleText(), QStringLiteral("UDPSource1  Port: 5005"));
    QCOMPARE(s.GetIdText(), QStringLiteral("ID: 77"));
    QCOMPARE(s.GetSensorCountText(), QStringLiteral("[2 sensors]"));
    // No socket was created and nothing received, hence the stopped state and a rate of zero.
    QCOMPARE(s.GetStatusText(), QStringLiteral("[OFF] 0.0 dg/sec"));
    QCOMPARE(s.GetActivityImage(), int(CUDPSource::IMAGE_STOPPED));
    QCOMPARE(s.GetListImage(), int(CUDPSource::IMAGE_LIST_OPEN));

    s.m_bSelected = true;
    const CUDPSource::PanelLayout p = s.GetPanelLayout();
    QVERIFY(p.selected);
    // The bar stands outside the panel, 2 to the right of its edge and 6 wide.
    QVERIFY(p.selectionBar == (RECT{362, 32, 368, 74}));
    QVERIFY(p.titleStrip == (RECT{0, 32, 360, 52}));
    QVERIFY(p.infoStrip == (RECT{4, 52, 356, 72}));
    QCOMPARE(p.activityImage, QPoint(342, 36));
    QCOMPARE(p.listImage, QPoint(4, 36));
    // From the panel's bottom at 74 for 1404 units, the same area as m_rcRows.
    QVERIFY(p.rows == (RECT{0, 74, 360, 1478}));
    QVERIFY(p.hintArea == (RECT{0, 168, 360, 1512}));
    QCOMPARE(CUDPSource::EmptyListHint(0), QStringLiteral("Incoming raw UDP messages will scroll here..."));
    QCOMPARE(CUDPSource::EmptyListHint(1), QStringLiteral("Double click top bar to open or close..."));

    // Hiding the activity closes the list. The row area must become empty in the layout as well as
    // in the source.
    s.SetShowActivity(false);
    QCOMPARE(s.GetListImage(), int(CUDPSource::IMAGE_LIST_CLOSED));
    QVERIFY(s.GetPanelLayout().rows.IsEmpty());
    QVERIFY(s.m_rcRows.IsEmpty());
}

void TestUdpSource::recordButtonToggles()
{
    auto sOwned = std::make_unique<CUDPSource>();
    CUDPSource& s = *sOwned;
    s.MovePanelTo(40, 32);
    // The panel starts at x = 40, so the button covers 64 up to 80. The left and top edges belong
    // to it and the right edge does not.
    QVERIFY(s.HitTestLogButton(QPoint(64, 36)));
    QVERIFY(!s.HitTestLogButton(QPoint(80, 36)));
    QCOMPARE(s.m_logButton.CurrentImage(), int(CUDPSource::IMAGE_LOG_IDLE));
    s.ToggleLogRows();
    QVERIFY(s.m_bLogRows);
    QVERIFY(s.m_logButton.m_bBlinking);
    // The image changes with time while the button blinks. It is read once, since two calls could
    // fall into different phases and match neither test.
    const int image = s.m_logButton.CurrentImage();
    QVERIFY(image == CUDPSource::IMAGE_LOG_BLINK_A || image == CUDPSource::IMAGE_LOG_BLINK_B);
    s.ToggleLogRows();
    QVERIFY(!s.m_bLogRows);
    QCOMPARE(s.m_logButton.CurrentImage(), int(CUDPSource::IMAGE_LOG_IDLE));
}

void TestUdpSource::commandPeer_data()
{
    QTest::addColumn<QString>("addressText");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("named, same") << "127.0.0.1" << "127.0.0.1" << true;
    QTest::newRow("named, other") << "127.0.0.1" << "127.0.0.2" << false;
    // Surrounding spaces are ignored.
    QTest::newRow("named with spaces") << " 10.0.0.5 " << "10.0.0.5" << true;
    QTest::newRow("any (0.0.0.0)") << "0.0.0.0" << "192.168.1.9" << true;
    QTest::newRow("any (empty)") << "" << "192.168.1.9" << true;
    // A host name is not looked up. It must lead to refusal and not be treated like an empty text.
    QTest::newRow("not an address") << "rig.local" << "127.0.0.1" << false;
}

void TestUdpSource::commandPeer()
{
    QFETCH(QString, addressText);
    QFETCH(QString, sender);
    QFETCH(bool, accepted);
    auto sOwned = std::make_unique<CUDPSource>();
    CUDPSource& s = *sOwned;
    s.m_strIPAddress = addressText;
    QCOMPARE(s.AcceptsCommandsFrom(QHostAddress(sender).toIPv4Address()), accepted);
}

void TestUdpSource::managerSourceHalf()
{
    // The window created below lives in this system's list. Declaring the system first keeps that
    // window alive until the manager is gone.
    CSystem system;
    CUDPManager manager;
    auto* a = new CUDPSource;
    a->id = 4;
    a->m_nPort = 6000;
    // From here on the manager's list owns the source, and the plain pointer is valid only until
    // the shutdown.
    manager.m_sources.AddTail(a);
    auto* b = new CUDPSource;
    b->id = 5;
    b->m_nPort = 6001;
    manager.m_sources.AddTail(b);
    QCOMPARE(manager.FindSourceById(5), b);
    QCOMPARE(manager.FindSourceById(6), nullptr);
    // The port is taken because a source in the list names it; no socket has been opened.
    QVERIFY(!manager.IsPortFree(6000));
    QVERIFY(!manager.IsPortFree(CUDPManager::DefaultReceivePort));
    QVERIFY(manager.IsPortFree(6002));

    // removing a consumer drops its subscribers in every source and detaches it
    CUDPGauge* window = AddComponent<CUDPGauge>(system.m_listInputWindows, INPUTWIN_VALUE);
    CUDPSourceSensorItem* item = a->AddSensor(0, QStringLiteral("T"));
    item->AddElement(0, QStringLiteral("v"));
    // The last argument attaches the window to this template. The second subscription passes
    // false, so m_pSensorItem must still point here afterwards.
    item->Subscribe(SUBSCRIBER_INPUT_WINDOW, window->id, 0, window, true);
    CUDPSourceSensorItem* other = b->AddSensor(0, QStringLiteral("U"));
    other->AddElement(0, QStringLiteral("v"));
    other->Subscribe(SUBSCRIBER_INPUT_WINDOW, window->id, 0, window, false);
    QCOMPARE(window->m_pSensorItem, item);
    // Looks through both sources, although the window is attached to a template of just one.
    manager.RemoveConsumer(window, SUBSCRIBER_INPUT_WINDOW);
    QCOMPARE(item->GetSubscriberCount(), 0);
    QCOMPARE(other->GetSubscriberCount(), 0);
    QCOMPARE(window->m_pSensorItem, nullptr);

    // the shutdown empties the list, deleting the sources
    item->Subscribe(SUBSCRIBER_INPUT_WINDOW, window->id, 0, window, false);
    // One subscription is still in place, so the sources must be deletable with subscribers left.
    // Afterwards a, b, item and other point to deleted objects and must not be used.
    manager.Shutdown(false);
    QCOMPARE(manager.m_sources.GetCount(), 0);
    QVERIFY(manager.IsPortFree(6000));
}

void TestUdpSource::splitLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("plain") << "a,b,c" << QStringList{"a", "b", "c"};
    // An empty line has no fields at all, not one empty field.
    QTest::newRow("empty text") << "" << QStringList{};
    QTest::newRow("empty field between commas") << "a,,c" << QStringList{"a", "", "c"};
    QTest::newRow("leading comma") << ",b" << QStringList{"", "b"};
    // A comma at the end closes the field before it and opens no new one, whereas a leading comma
    // does produce an empty field.
    QTest::newRow("trailing comma adds nothing") << "a,b," << QStringList{"a", "b"};
    QTest::newRow("quoted comma") << "\"x,y\",z" << QStringList{"x,y", "z"};
    QTest::newRow("doubled quotes") << "\"say \"\"hi\"\"\",2" << QStringList{"say \"hi\"", "2"};
    // Without a closing quote the comma counts as text, so the rest of the line forms a single
    // field.
    QTest::newRow("unclosed quote runs to the end") << "a,\"b,c" << QStringList{"a", "b,c"};
    QTest::newRow("closing quote last") << "a,\"b\"" << QStringList{"a", "b"};
    // The splitter does not treat CR and LF as line ends, so a caller that wants clean last fields
    // has to strip them first.
    QTest::newRow("trailing CR stays") << "T,1,2\r" << QStringList{"T", "1", "2\r"};
    QTest::newRow("trailing CR LF stays") << "T,1\r\n" << QStringList{"T", "1\r\n"};
    QTest::newRow("spaces stay") << " a , b" << QStringList{" a ", " b"};
}

void TestUdpSource::splitLine()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    // the array is reused: surplus entries of a longer row go
    QStringList out{"old", "old", "old", "old", "old", "old"};
    // The array starts with six old entries, more than any row yields, so a splitter that only
    // overwrote the first ones would leave some behind.
    QCOMPARE(CDataReceiver::SplitCsvLine(line, out), int(fields.size()));
    QCOMPARE(out, fields);
}

void TestUdpSource::drawnObjects()
{
    CDrawnObjectList display;
    // Id 0 asks the list to choose one. The other numbers are left, top, width and height, so the
    // right edge is 10 + 30 = 40 and the bottom 20 + 40 = 60.
    CDeviceDrawnObject* first = display.AddDrawnObject(0, 10, 20, 30, 40);
    QVERIFY(first->id >= 1 && first->id <= 31999);
    QVERIFY(first->m_rect == (RECT{10, 20, 40, 60}));
    QCOMPARE(first->m_nKind, int(DRAWN_RECTANGLE));
    QCOMPARE(first->m_nTabId, 0);
    for (int i = 0; i < 50; ++i)
        display.AddDrawnObject(0, 0, 0, 1, 1);
    QSet<qint32> ids;
    display.ForEachDrawnObject([&](const CDeviceDrawnObject& o) { ids.insert(o.id); });
    // The first object and the 50 added after it; a repeated id would make the set smaller.
    QCOMPARE(ids.size(), 51);

    CDeviceDrawnObject* five = display.AddDrawnObject(5, 0, 0, 10, 10);
    QCOMPARE(display.FindDrawnObject(5), five);
    // The result is 1 when an object was moved and 0 otherwise. Id 0 asks for a new id when
    // adding, but here it names no object.
    QCOMPARE(display.MoveDrawnObject(0, 1, 1), 0);
    QCOMPARE(display.MoveDrawnObject(-5, 1, 1), 0);
    QCOMPARE(display.MoveDrawnObject(6, 1, 1), 0);
    // The numbers are distances and not positions, so going 5 right and 5 back ends at the
    // starting rectangle.
    QCOMPARE(display.MoveDrawnObject(5, 5, 0), 1);
    QCOMPARE(display.MoveDrawnObject(5, -5, 0), 1);
    QVERIFY(five->m_rect == (RECT{0, 0, 10, 10}));

    // wire coordinates saturate instead of overflowing
    CDeviceDrawnObject* far = display.AddDrawnObject(6, INT_MAX, INT_MIN, INT_MAX, INT_MIN);
    // INT_MAX + INT_MAX stops at INT_MAX and INT_MIN + INT_MIN at INT_MIN; plain int addition
    // would be undefined here.
    QVERIFY(far->m_rect == (RECT{INT_MAX, INT_MIN, INT_MAX, INT_MIN}));
    // The call reports success even though the object already lies at the limits and stays where
    // it is.
    QCOMPARE(display.MoveDrawnObject(6, INT_MAX, INT_MIN), 1);
    QVERIFY(far->m_rect == (RECT{INT_MAX, INT_MIN, INT_MAX, INT_MIN}));
    // The pointers first, five and far are invalid after this call.
    display.DeleteDrawnObjects();
    QCOMPARE(display.GetDrawnObjectCount(), 0);
}

void TestUdpSource::thermalFrame()
{
    // A frame has a header of 6 bytes, two characters and a 32-bit number, followed by one byte
    // for each cell: 6 + 4800 = 4806.
    QByteArray frame = ByteBuilder().u8('$').u8('t').i32(3).data();
    // The remainder stays below 251 and so fits a byte, and it differs from k from cell 251 on, so
    // a misplaced read shows.
    for (int k = 0; k < CThermalView::kCells; ++k)
        frame.append(char(k % 251));
    QCOMPARE(frame.size(), 4806);

    CThermalView view;
    // The test provides the histogram itself before the first frame, because SetFrame is expected
    // to fill it.
    view.m_pHistogram = std::make_unique<ThermalBin[]>(CThermalView::kBins);
    view.SetFrame(frame.constData(), frame.size());
    QCOMPARE(view.m_frameValues[0], 0);
    QCOMPARE(view.m_frameValues[4799], 4799 % 251);
    QCOMPARE(view.m_pHistogram[0].m_nCount, 20);   // 0, 251, ..., 4769
    // 4800 is 19 times 251 plus 31, so the values 0 to 30 occur 20 times and the others 19 times.
    QCOMPARE(view.m_nLargestBinCount, 20);

    view.m_nMode = THERMAL_OFFSET;
    // 100 bytes less the header leave 94 cells, 0 to 93. Cell 93 holds 93 and the mode adds 50;
    // cell 94 has no data and shows the 50 alone.
    view.SetFrame(frame.constData(), 100);   // a short frame: the cells it lacks are 0
    QCOMPARE(view.m_frameValues[93], 93 + 50);
    QCOMPARE(view.m_frameValues[94], 50);
    // No frame at all is treated like one without cells: the earlier picture must not remain.
    view.SetFrame(nullptr, 0);
    QCOMPARE(view.m_frameValues[0], 50);

    view.SetFrameSender(0x7F000001, 0x1234);
    const QByteArray sender(reinterpret_cast<const char*>(view.m_frameSender), 16);
    // The layout of an IPv4 socket address: family 2 with its low byte first, then port and
    // address with the high byte first, then eight zero bytes. 0x7F000001 therefore appears as
    // 127, 0, 0, 1.
    QCOMPARE(sender, ByteBuilder().u8(2).u8(0).u8(0x12).u8(0x34).u8(127).u8(0).u8(0).u8(1).zeros(8).data());
}

QTEST_GUILESS_MAIN(TestUdpSource)
#include "tst_udpsource.moc"
