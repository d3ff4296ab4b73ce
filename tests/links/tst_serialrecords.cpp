// Records of serial ports, their manager, COM targets and theirs; the template and
// command operations of a port; the COM target's combos, window sends and panel.

#include "ArchiveTesting.h"
#include "ByteBuilder.h"
#include "ModelTesting.h"
#include "PtyPair.h"
#include "ScriptedUi.h"
#include "TraceCapture.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "links/COMTarget.h"
#include "links/COMTargetsMgr.h"
#include "links/CommandComposer.h"
#include "links/SerialPort.h"
#include "links/SerialPortMgr.h"
#include "model/ExtraInfoPackage.h"
#include "model/Subscriber.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"
#include "model/UDPTargetCommand.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// A port with every record field away from its default.
std::unique_ptr<CSerialPort> FullPort(qint32 id, const QString& device)
{
    auto port = std::make_unique<CSerialPort>();
    port->id = id;
    port->m_strName = CSerialPort::DefaultName(device);
    port->m_strDescription = QStringLiteral("bench rig \u00e9");
    // A left edge of 40 stays as it is on loading. A small one such as 12 is moved to 0, and the
    // stored bytes would then no longer match after a round trip.
    port->m_rcPanel = RECT{40, 76, 400, 118};
    // The text has 12 characters but the header length is 5, so a record that derived the length
    // from the text would be noticed.
    port->SetHeader(QStringLiteral("$HEADER-TEXT"), 5);
    port->m_bTextMode = false;
    port->m_bMultiSensor = true;
    port->m_bKeyIsExternalId = true;
    port->SetShowActivity(false);
    port->m_nPortNumber = 4;
    port->m_nBaudRate = 115200;
    port->m_cParity = 'E';
    port->m_nDataBits = 7;
    port->m_nStopBits = 2;
    port->m_nValueOffset = 3;
    port->m_nValueWidth = 2;
    port->m_nValuesPerPacket = 6;
    // Three different values, so that reserved fields stored in the wrong order show up.
    port->m_nReserved[0] = 11;
    port->m_nReserved[1] = 12;
    port->m_nReserved[2] = 13;
    port->m_strDevicePath = device;
    port->SetPacketLength(17);
    // Comes after the package a port has without any help, so it is found at index 1 of the list.
    auto* second = new CExtraInfoPackage;
    second->id = 77;
    second->m_strText2 = QStringLiteral("kept");
    second->m_nValues[5] = -9;
    port->m_packages.AddTail(second);
    for (int t = 0; t < 3; ++t) {
        CUDPSourceSensorItem* item = port->AddSensor(0, QStringLiteral("Sensor %1").arg(t));
        item->m_strExtName = QStringLiteral("S%1").arg(t);
        item->m_strDescription = QStringLiteral("desc %1").arg(t);
        // Sensor t gets t + 1 elements, so the three templates differ in element count. Element e
        // ranges from -e to 10 * (e + 1), which makes the third one -2 to 30.
        for (int e = 0; e <= t; ++e) {
            CUDPSourceSensorItemElement* element = item->AddElement(e, QStringLiteral("e%1").arg(e));
            element->m_dMin = -e;
            element->m_dMax = 10 * (e + 1);
        }
    }
    return port;
}

// The number of commands is a parameter so that a target with an empty command list can be stored
// too.
std::unique_ptr<CCOMTarget> FullTarget(qint32 id, int commands)
{
    auto target = std::make_unique<CCOMTarget>();
    target->id = id;
    target->m_strName = QStringLiteral("Serial /dev/ttyACM0");
    target->m_strDescription = QStringLiteral("valves");
    target->m_rcPanel = RECT{700, 32, 1060, 74};
    target->SetShowActivity(false);
    target->m_nReserved1 = 1;
    target->m_nReserved2 = 2;
    target->m_nReserved3 = 3;
    // An id with no port object behind it: loading must keep the number although there is nothing
    // to link it to.
    target->m_nPortId = 4242;
    for (int i = 0; i < commands; ++i) {
        // The ids start at 100 and the texts are GO0, GO1 and so on. With the sequence switched
        // on, composing a command also advances the target's counter.
        CUDPTargetCommand* c = target->AddCommand(100 + i, QStringLiteral("cmd%1").arg(i), QStringLiteral("GO%1").arg(i));
        c->m_bUseSequence = true;
        c->m_nEndChar = 13;
    }
    return target;
}

// The first argument is the expected port, the second the one under test. A failed QCOMPARE
// returns from this helper alone: the test is marked as failed, but its caller goes on.
void CompareSensors(const CSerialPort& a, const CSerialPort& b)
{
    QCOMPARE(b.m_sensors.GetCount(), a.m_sensors.GetCount());
    for (int i = 0; i < a.m_sensors.GetCount(); ++i) {
        const auto* x = a.m_sensors.AtAs<CUDPSourceSensorItem>(i);
        const auto* y = b.m_sensors.AtAs<CUDPSourceSensorItem>(i);
        QCOMPARE(y->id, x->id);
        QCOMPARE(y->m_strName, x->m_strName);
        QCOMPARE(y->m_strDescription, x->m_strDescription);
        QCOMPARE(y->m_strExtName, x->m_strExtName);
        QCOMPARE(y->m_nExternalId, x->m_nExternalId);
        QCOMPARE(y->m_nElementCount, x->m_nElementCount);
        // The element counts were compared just above and a mismatch has already returned, so the
        // bound taken from x also fits y.
        for (int e = 0; e < x->m_nElementCount; ++e) {
            QCOMPARE(y->m_elements[e].m_strName, x->m_elements[e].m_strName);
            QCOMPARE(y->m_elements[e].m_dMax, x->m_elements[e].m_dMax);
        }
    }
}

} // namespace

// The tests share no members, so each builds its own objects and can run alone. The record tests
// use StoreRecord to get the bytes of an object and LoadRecord to read them into a new one;
// storing the loaded object again must give the same bytes.
class TestSerialRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void portRecordBytes();
    void portRoundTripKeepsEveryField();
    void loadingPlacesThePanel();
    void headerFlagRestoresCutHeaderBytes();
    void damagedPortRecordsThrow_data();
    void damagedPortRecordsThrow();
    void everyCutOfAPortRecordThrows();
    void managersRoundTrip();
    void comTargetRecordBytes();
    void comTargetLoadComposesInOrder();
    void copySensorsFrom();
    void removeConsumerUnsubscribesEveryTemplate();
    void deleteCommandUnbindsItsWindows();
    void fillCommandCombo();
    void attachOutputWindowOnce();
    void comTargetPanel();
    void comTargetWithoutPortSendsNothing();
    void reopenKeepsPortsWhoseDeviceIsMissing();
};

// Spells the record out field by field. A round trip alone would still pass if a field were moved
// or widened both in storing and in loading, while files saved earlier would stop loading.
void TestSerialRecords::portRecordBytes()
{
    CSerialPort port;
    port.id = 5;
    port.m_strName = QStringLiteral("P");
    port.m_rcPanel = RECT{0, 32, 360, 74};
    port.m_nPortNumber = 3;
    port.m_strDevicePath = QStringLiteral("/dev/ttyS1");

    // The bytes of the one package that a port holds by default. Its first text is the device
    // path, which the fixed part of the record does not contain, so the path checked after loading
    // comes from here.
    ByteBuilder package;
    package.i32(0).str(QStringLiteral("/dev/ttyS1")).b(false).b(false);
    for (int i = 0; i < CExtraInfoPackage::kValueCount; ++i)
        package.i32(0);
    package.f64(0).f64(0).zeros(8).zeros(16).str({}).str({}).str({});

    // The package count stands before the template count, but the package bytes follow after the
    // templates. With no templates they come directly behind the zero.
    const QByteArray expected = ByteBuilder()
                                    .i32(5).str(QStringLiteral("P")).str({})
                                    .i32(0).i32(32).i32(360).i32(74)
                                    .str({})                              // header text
                                    .b(false).b(true).b(false).b(false).b(true)
                                    .i32(3).i32(9600).u8('N').i32(8).i32(1)
                                    .i32(0).i32(0).i32(0).i32(0).i32(0).i32(0)
                                    .i32(1).i32(0)                        // one package, reserved
                                    .i32(0)                               // no templates
                                    .bytes(package);
    QCOMPARE(StoreRecord(port), expected);

    CSerialPort loaded;
    QCOMPARE(LoadRecord(loaded, expected), qint64(0));
    QCOMPARE(loaded.m_strDevicePath, QStringLiteral("/dev/ttyS1"));
    QCOMPARE(loaded.m_nPortNumber, 3);
    QCOMPARE(loaded.m_packages.GetCount(), 1);
    QVERIFY(!loaded.HasPrefix());
    QCOMPARE(StoreRecord(loaded), expected);
}

void TestSerialRecords::portRoundTripKeepsEveryField()
{
    auto port = FullPort(321, QStringLiteral("/dev/serial/by-id/usb-Bench_Rig-if00"));
    const QByteArray bytes = StoreRecord(*port);

    // The system is set before loading because the templates read from the record must point to
    // it, as the loop over the sensors checks.
    CSystem system;
    CSerialPort loaded;
    loaded.m_pSystem = &system;
    QCOMPARE(LoadRecord(loaded, bytes), qint64(0));
    // Equal bytes also cover what is not compared by name below, such as the middle reserved
    // value.
    QCOMPARE(StoreRecord(loaded), bytes);

    QCOMPARE(loaded.id, 321);
    QCOMPARE(loaded.m_strName, QStringLiteral("Serial /dev/serial/by-id/usb-Bench_Rig-if00"));
    QCOMPARE(loaded.m_strDescription, port->m_strDescription);
    QCOMPARE(loaded.m_rcPanel, (RECT{40, 76, 400, 118}));
    QCOMPARE(loaded.m_strPrefix, QStringLiteral("$HEADER-TEXT"));
    QVERIFY(loaded.HasPrefix());
    QCOMPARE(loaded.m_nPrefixLength, 5);
    QVERIFY(!loaded.m_bTextMode);
    QVERIFY(loaded.m_bMultiSensor);
    QVERIFY(loaded.m_bKeyIsExternalId);
    QVERIFY(!loaded.GetShowActivity());
    QCOMPARE(loaded.m_nPortNumber, 4);
    QCOMPARE(loaded.m_strDevicePath, port->m_strDevicePath);
    QCOMPARE(loaded.m_nBaudRate, 115200);
    QCOMPARE(loaded.m_cParity, 'E');
    QCOMPARE(loaded.m_nDataBits, 7);
    QCOMPARE(loaded.m_nStopBits, 2);
    QCOMPARE(loaded.m_nValueOffset, 3);
    QCOMPARE(loaded.m_nValueWidth, 2);
    QCOMPARE(loaded.m_nValuesPerPacket, 6);
    QCOMPARE(loaded.m_nPacketLength, 17);
    QCOMPARE(loaded.m_nReserved[0], 11);
    QCOMPARE(loaded.m_nReserved[2], 13);
    // One package is the port's own and one was added by FullPort. A higher count would mean that
    // loading adds to the packages the new port already had instead of replacing them.
    QCOMPARE(loaded.m_packages.GetCount(), 2);
    QVERIFY(*loaded.m_packages.AtAs<CExtraInfoPackage>(1) == *port->m_packages.AtAs<CExtraInfoPackage>(1));
    CompareSensors(*port, loaded);
    for (CUDPSourceSensorItem* item : loaded.m_sensors.Items<CUDPSourceSensorItem>())
        QCOMPARE(item->m_pSystem, &system);

    // the line settings come back for the wizard and for reopening
    SerialDcb dcb;
    loaded.GetDcb(dcb);
    QCOMPARE(dcb.BaudRate, 115200);
    QCOMPARE(int(dcb.ByteSize), 7);
    // The port keeps the parity as a letter and the DCB as a number, so 'E' must come out as 2.
    QCOMPARE(int(dcb.Parity), 2);
    QCOMPARE(int(dcb.StopBits), 2);
    QVERIFY(!loaded.IsOpen());
}

void TestSerialRecords::loadingPlacesThePanel()
{
    CSerialPort port;
    port.m_rcPanel = RECT{12, 76, 372, 118};
    CSerialPort loaded;
    LoadRecord(loaded, StoreRecord(port));
    // A left edge of 12 snaps to 0 while the size of 360 by 42 is kept. MovePanel does the same
    // with 15 but leaves 25 alone, so the snapping limit lies between those two.
    QCOMPARE(loaded.m_rcPanel, (RECT{0, 76, 360, 118}));
    // The rectangle follows the panel: it runs from 280 to 356 right of the panel's left edge,
    // starts 4 below its bottom and is 16 high. Here 118 + 4 gives the top 122; at the last
    // position 25 + 280 gives the left edge 305.
    QCOMPARE(loaded.m_rcAutoParse, (RECT{280, 122, 356, 138}));

    loaded.MovePanel(15, 200);
    QCOMPARE(loaded.m_rcPanel, (RECT{0, 200, 360, 242}));
    loaded.MovePanel(25, 10);
    QCOMPARE(loaded.m_rcPanel, (RECT{25, 10, 385, 52}));
    QCOMPARE(loaded.m_rcAutoParse, (RECT{305, 56, 381, 72}));
}

void TestSerialRecords::headerFlagRestoresCutHeaderBytes()
{
    CSerialPort port;
    port.SetHeader(QStringLiteral("$ABCDEF"), 3);
    CSerialPort loaded;
    LoadRecord(loaded, StoreRecord(port));
    QString prefix;
    // The whole text is stored together with the length 3, and loading cuts the header bytes from
    // it again: "$ABCDEF" gives "$AB".
    QCOMPARE(loaded.GetPrefix(prefix), 3);
    QCOMPARE(prefix, QStringLiteral("$AB"));
    // Compared with an explicit length of 8, since a byte array made from the plain C string would
    // end at the first zero and hide leftovers behind the header.
    QCOMPARE(QByteArray(loaded.m_szPrefix, 8), QByteArray("$AB\0\0\0\0\0", 8));
    // Zero means that the header matches, here in spite of the different case.
    QCOMPARE(loaded.CompareHeader(QStringLiteral("$abcdef")), 0);

    // the wizard's header length 0 keeps no bytes; 32 is the most
    port.SetHeader(QStringLiteral("$GP"), 0);
    QCOMPARE(port.GetPrefix(prefix), 0);
    port.SetHeader(QString(40, QLatin1Char('x')), 99);
    QCOMPARE(port.m_nPrefixLength, 99);   // kept; the bytes are cut
    QCOMPARE(port.GetPrefix(prefix), CSerialPort::kMaxHeaderBytes);
}

void TestSerialRecords::damagedPortRecordsThrow_data()
{
    QTest::addColumn<int>("field");   // byte offset of the int32 to damage, from the end of the fixed part
    QTest::addColumn<qint32>("value");
    // Offset 0 is the template count itself, the last int32 of the fixed part.
    QTest::newRow("template count beyond the file") << 0 << 5000;
    QTest::newRow("negative template count") << 0 << -1;
    // Going back 8 bytes passes the reserved int32 and reaches the package count.
    QTest::newRow("package count beyond the file") << 8 << 1000;
    QTest::newRow("negative package count") << 8 << -3;
}

void TestSerialRecords::damagedPortRecordsThrow()
{
    QFETCH(int, field);
    QFETCH(qint32, value);

    // a damaged count throws before anything is allocated for it
    CSerialPort empty;
    // The texts of an untouched port are empty, which gives the counts a fixed place in the
    // record.
    QByteArray damaged = StoreRecord(empty);
    // The constant allows one byte for a text while an empty one takes 4 here, hence 3 more for
    // each of the three. Taking 4 off leads from the end of the fixed part to the start of the
    // template count. A new field in the record moves this offset.
    const qsizetype templateCountAt = CSerialPort::kMinRecordBytes - 4 + 3 * 3;   // three empty texts of 4 bytes
    const qsizetype at = templateCountAt - field;
    // Copied as bytes because the offset need not be aligned for an int32.
    std::memcpy(damaged.data() + at, &value, 4);
    CSerialPort port;
    QVERIFY_THROWS_EXCEPTION(CArchiveException, LoadRecord(port, damaged));
}

void TestSerialRecords::everyCutOfAPortRecordThrows()
{
    auto full = FullPort(9, QStringLiteral("/dev/ttyUSB3"));
    // A full port has packages, templates and elements, so the cuts also fall inside the nested
    // parts of the record and not just in its fixed fields.
    const QByteArray bytes = StoreRecord(*full);
    QCOMPARE(FirstCutThatLoads(bytes, [](const QByteArray& cut) {
                 // A new port for each cut, so that nothing left by a failed load can influence
                 // the next one. The expected -1 stands for no cut that loads.
                 CSerialPort port;
                 LoadRecord(port, cut);
             }),
             qint64(-1));
}

void TestSerialRecords::managersRoundTrip()
{
    CSerialPortMgr ports;
    // The release hands the port over to the manager; the test keeps no pointer to delete.
    ports.AddPort(FullPort(1, QStringLiteral("/dev/ttyUSB0")).release());
    ports.AddPort(FullPort(2, QStringLiteral("/dev/ttyACM1")).release());
    const QByteArray stored = StoreRecord(ports);
    CSerialPortMgr loaded;
    QCOMPARE(LoadRecord(loaded, stored), qint64(0));
    QCOMPARE(loaded.GetCount(), 2);
    QCOMPARE(loaded.FindPortById(2)->m_strDevicePath, QStringLiteral("/dev/ttyACM1"));
    QCOMPARE(StoreRecord(loaded), stored);

    CCOMTargetsMgr targets;
    targets.AddTarget(FullTarget(7, 2).release());
    // The last target has no commands, so the stored list ends with a command count of zero.
    targets.AddTarget(FullTarget(8, 0).release());
    const QByteArray tstored = StoreRecord(targets);
    CCOMTargetsMgr tloaded;
    QCOMPARE(LoadRecord(tloaded, tstored), qint64(0));
    QCOMPARE(tloaded.GetCount(), 2);
    QCOMPARE(StoreRecord(tloaded), tstored);

    CSerialPortMgr refused;
    // A count of 100000 with no port behind it must be refused.
    QVERIFY_THROWS_EXCEPTION(CArchiveException, LoadRecord(refused, ByteBuilder().i32(100000)));
    // a cut inside the count, the first port and the last byte of the second
    for (qsizetype cut : {qsizetype(2), stored.size() / 3, stored.size() - 1}) {
        // Each cut gets its own manager, since a failed load may have added ports before it threw.
        CSerialPortMgr m;
        QVERIFY_THROWS_EXCEPTION(CArchiveException, LoadRecord(m, stored.left(cut)));
    }
}

void TestSerialRecords::comTargetRecordBytes()
{
    CCOMTarget target;
    target.id = 9;
    target.m_strName = QStringLiteral("COM");
    target.m_rcPanel = RECT{650, 32, 1010, 74};
    target.m_nPortId = 5;
    // Three reserved numbers stand before the port id 5, and the last zero is the command count.
    // In contrast to a port, a target stores a single flag.
    const QByteArray expected = ByteBuilder()
                                    .i32(9).str(QStringLiteral("COM")).str({})
                                    .i32(650).i32(32).i32(1010).i32(74)
                                    .b(true)
                                    .i32(0).i32(0).i32(0).i32(5)
                                    .i32(0);
    QCOMPARE(StoreRecord(target), expected);

    auto full = FullTarget(12, 3);
    const QByteArray bytes = StoreRecord(*full);
    CCOMTarget loaded;
    QCOMPARE(LoadRecord(loaded, bytes), qint64(0));
    QCOMPARE(StoreRecord(loaded), bytes);
    QCOMPARE(loaded.id, 12);
    QCOMPARE(loaded.m_strName, full->m_strName);
    QCOMPARE(loaded.m_strDescription, QStringLiteral("valves"));
    QCOMPARE(loaded.m_rcPanel, (RECT{700, 32, 1060, 74}));
    QVERIFY(!loaded.GetShowActivity());
    QCOMPARE(loaded.m_nReserved3, 3);
    QCOMPARE(loaded.GetPortId(), 4242);
    // The record holds the id of the port and not the port, so the pointer is null after loading
    // until SetPort is called.
    QCOMPARE(loaded.GetPort(), nullptr);
    QCOMPARE(loaded.Kind(), qint32(TARGET_COM));

    QCOMPARE(FirstCutThatLoads(bytes, [](const QByteArray& cut) {
                 CCOMTarget t;
                 LoadRecord(t, cut);
             }),
             qint64(-1));
}

void TestSerialRecords::comTargetLoadComposesInOrder()
{
    auto full = FullTarget(12, 3);
    CCOMTarget loaded;
    LoadRecord(loaded, StoreRecord(*full));
    // Loading composes each of the three commands once, and each composition raises the sequence
    // by one from 0.
    QCOMPARE(loaded.m_nSequence, 3);

    // the same commands composed in list order from a fresh counter
    qint32 counter = 0;
    for (int i = 0; i < 3; ++i) {
        CUDPTargetCommand* c = loaded.m_commands.AtAs<CUDPTargetCommand>(i);
        QCOMPARE(c->id, 100 + i);
        // Composed in a copy, so that the loaded command keeps the text under test. The counter is
        // passed by reference and runs on through the loop: the first command is composed with 1,
        // the second with 2, the third with 3.
        CUDPTargetCommand reference;
        reference.CopyFrom(*c);
        ComposeCommandText(reference, counter);
        QCOMPARE(c->m_strComposed, reference.m_strComposed);
        // The command's own text ends in i, not in i + 1, so the digit looked for must come from
        // the sequence: the first command is GO0 with sequence 1.
        QVERIFY2(c->m_strComposed.contains(QString::number(i + 1)), qPrintable(c->m_strComposed));
    }
    // Composing during the load must leave the target's send buffer untouched, all zeros to its
    // full size.
    QCOMPARE(QByteArray(loaded.m_sendBuffer, CCOMTarget::kSendBufferSize), QByteArray(CCOMTarget::kSendBufferSize, '\0'));
}

void TestSerialRecords::copySensorsFrom()
{
    CSystem system;
    auto old = FullPort(33, QStringLiteral("/dev/ttyUSB0"));
    CUDPSourceSensorItem* first = old->m_sensors.FirstAs<CUDPSourceSensorItem>();
    first->m_elements[0].m_strValue = QStringLiteral("12.5");
    first->m_elements[0].m_fValue = 12.5f;
    // The list position and the number are expected in the copy, while the value text set above
    // must be empty there.
    first->m_elements[0].m_nListPosition = 4;
    CUDPGauge window;
    // The old template gets a subscriber so that the check for zero subscribers on the copy means
    // something: subscriptions stay with the old port.
    first->Subscribe(SUBSCRIBER_INPUT_WINDOW, 1, 0, &window, false);

    CSerialPort fresh;
    // Id and system are set before the copy is made, because the copied templates are expected to
    // carry both.
    fresh.id = 33;
    fresh.m_pSystem = &system;
    fresh.CopySensorsFrom(*old);
    CompareSensors(*old, fresh);
    const auto* copy = fresh.m_sensors.FirstAs<CUDPSourceSensorItem>();
    QCOMPARE(copy->m_nSourceId, 33);
    QCOMPARE(copy->m_pSystem, &system);
    QCOMPARE(copy->GetSubscriberCount(), 0);
    QCOMPARE(copy->m_elements[0].m_fValue, 12.5f);
    QCOMPARE(copy->m_elements[0].m_nListPosition, 4);
    QVERIFY(copy->m_elements[0].m_strValue.isEmpty());
    QCOMPARE(copy->m_elements[0].m_dMin, first->m_elements[0].m_dMin);
}

void TestSerialRecords::removeConsumerUnsubscribesEveryTemplate()
{
    CSystem system;
    CUDPGauge* window = AddComponent<CUDPGauge>(system.m_listInputWindows, INPUTWIN_VALUE);
    CUDPGauge* other = AddComponent<CUDPGauge>(system.m_listInputWindows, INPUTWIN_VALUE);
    CSerialPortMgr mgr;
    // Two ports with two templates and two windows make 8 subscriptions. Removing one window must
    // take exactly 4 of them, across both ports.
    for (int p = 0; p < 2; ++p) {
        auto* port = new CSerialPort;
        port->id = 10 + p;
        mgr.AddPort(port);
        for (int t = 0; t < 2; ++t) {
            CUDPSourceSensorItem* item = port->AddSensor(0, QStringLiteral("s"));
            item->AddElement(0, QStringLiteral("v"));
            // Subscribed with true, unlike the other window. The checks expect m_pSensorItem to be
            // set after this and to be null once the consumer is removed.
            item->Subscribe(SUBSCRIBER_INPUT_WINDOW, window->id, 0, window, true);
            item->Subscribe(SUBSCRIBER_INPUT_WINDOW, other->id, 0, other, false);
        }
    }
    QVERIFY(window->m_pSensorItem);
    mgr.RemoveConsumer(window, SUBSCRIBER_INPUT_WINDOW);
    int left = 0;
    for (CSerialPort* port : mgr.GetPorts())
        for (CUDPSourceSensorItem* item : port->m_sensors.Items<CUDPSourceSensorItem>()) {
            QVERIFY(!item->FindSubscriber(SUBSCRIBER_INPUT_WINDOW, window->id, 0));
            left += item->GetSubscriberCount();
        }
    QCOMPARE(left, 4);   // the other window keeps its subscriptions
    // Dropping the subscriptions is not enough: a pointer left here would still lead the window to
    // a template that no longer knows it.
    QCOMPARE(window->m_pSensorItem, nullptr);
}

void TestSerialRecords::deleteCommandUnbindsItsWindows()
{
    CSerialPort port;
    auto* cmd = new CUDPTargetCommand;
    cmd->id = 5;
    auto* keep = new CUDPTargetCommand;
    keep->id = 6;
    port.m_commands.AddTail(cmd);
    port.m_commands.AddTail(keep);
    // The command is in two lists of the port. Deleting it has to take it out of both, or the
    // selection would keep a pointer to it.
    port.m_selectedCommands.AddTail(cmd);

    COutputWindow button;
    button.id = 1;
    button.m_nKind = OUTPUTWIN_BUTTON;
    button.m_pCommand = cmd;
    button.m_nCommandId = 5;
    button.m_nTargetId = 40;
    COutputWindow pad;
    pad.id = 2;
    pad.m_nKind = OUTPUTWIN_FOURWAY;
    // A four-way window keeps its commands in slots and not in m_pCommand, so unbinding has to
    // look in both places.
    pad.m_Slots[0].pCommand = cmd;
    pad.m_Slots[0].nCommandId = 5;
    COutputWindow other;
    other.id = 3;
    other.m_nKind = OUTPUTWIN_BUTTON;
    other.m_pCommand = keep;
    // The windows live on the stack, so the port's list may only drop its pointers to them and
    // must not delete them, neither in DeleteCommand nor in ClearLists.
    for (COutputWindow* w : {&button, &pad, &other})
        port.m_boundWindows.AddTail(w);

    QCOMPARE(port.DeleteCommand(cmd), 0);
    QCOMPARE(port.m_commands.GetCount(), 1);
    QCOMPARE(port.m_selectedCommands.GetCount(), 0);
    // The button and the pad used the deleted command and leave the list. The third window uses
    // the other command and stays bound.
    QCOMPARE(port.m_boundWindows.GetCount(), 1);
    QCOMPARE(button.m_pCommand, nullptr);
    QCOMPARE(button.m_nTargetId, 0);
    QCOMPARE(pad.m_Slots[0].pCommand, nullptr);
    QCOMPARE(pad.m_Slots[0].nCommandId, 0);
    QCOMPARE(other.m_pCommand, keep);
    // A null command is accepted and changes nothing that the checks around it look at.
    QCOMPARE(port.DeleteCommand(nullptr), 0);

    port.ClearLists();
    QCOMPARE(port.m_commands.GetCount(), 0);
    QCOMPARE(port.m_boundWindows.GetCount(), 0);
}

void TestSerialRecords::fillCommandCombo()
{
    CCOMTarget target;
    CUDPTargetCommand* text = target.AddCommand(11, QStringLiteral("start"), QStringLiteral("GO"));
    text->m_strExternalId = QStringLiteral("X1");
    text->m_strDescription = QStringLiteral("starts it");
    CUDPTargetCommand* plain = target.AddCommand(12, QStringLiteral("stop"), QStringLiteral("STOP %2"));
    plain->m_strExternalId = QStringLiteral("X%3");
    CUDPTargetCommand* value = target.AddCommand(13, QStringLiteral("speed"), QStringLiteral("SPD"));
    value->m_nCommandType = COMMAND_VALUES;
    value->m_strDescription = QStringLiteral("rpm");
    CUDPTargetCommand* bare = target.AddCommand(14, QStringLiteral("gain"), QStringLiteral("GAIN"));
    bare->m_nCommandType = COMMAND_VALUES;
    CUDPTargetCommand* custom = target.AddCommand(15, QStringLiteral("free"), QStringLiteral("FREE"));
    custom->m_nCommandType = COMMAND_CUSTOM;

    // The first argument is the id to select; the second asks for the value commands too, as the
    // later call with false returns no value rows.
    CommandComboRows rows = target.FillCommandCombo(14, true);
    QCOMPARE(rows.selected, bare);
    const ComboRows& texts = rows.textCommands;
    const ComboRows& values = rows.valueCommands;
    QCOMPARE(texts.rows.size(), 2);
    QCOMPARE(texts.rows[0].text, QStringLiteral("X1 [11] GO (starts it)"));
    QCOMPARE(texts.rows[1].text, QStringLiteral("X%3 [12] STOP %2"));   // a % in a text stays as it is
    // Text and value commands fill separate lists with their own row numbers. Id 14 is row 1 of
    // the value list, so nothing is selected among the texts.
    QCOMPARE(texts.selected, -1);
    QCOMPARE(values.rows.size(), 2);
    // With a description, a value command is shown by its name; the next row has none and shows
    // the command text GAIN instead of the name gain.
    QCOMPARE(values.rows[0].text, QStringLiteral("[13] speed (    rpm)"));
    QCOMPARE(values.rows[1].text, QStringLiteral("[14] GAIN"));
    QCOMPARE(values.selected, 1);
    // The index kept in a command is its row within its own list, which is why this one and the
    // text command below both have 1.
    QCOMPARE(bare->m_nListIndex, 1);
    QCOMPARE(plain->m_nListIndex, 1);

    rows = target.FillCommandCombo(11, false);
    QCOMPARE(rows.selected, text);
    QCOMPARE(rows.textCommands.selected, 0);
    QVERIFY(rows.valueCommands.rows.isEmpty());
    // An id that no command has selects nothing in either list.
    rows = target.FillCommandCombo(999, true);
    QCOMPARE(rows.selected, nullptr);
    QCOMPARE(rows.textCommands.selected, -1);
    QCOMPARE(rows.valueCommands.selected, -1);
    QCOMPARE(target.FillCommandCombo(15, true).selected, nullptr);   // custom messages are in neither
}

void TestSerialRecords::attachOutputWindowOnce()
{
    CCOMTarget target;
    target.id = 8;
    COutputWindow window;
    window.id = 3;
    QCOMPARE(target.AttachOutputWindow(&window), 1);
    // Attaching the same window again must not list it twice: the result stays 1, and a single
    // detach then empties the list.
    QCOMPARE(target.AttachOutputWindow(&window), 1);
    QCOMPARE(window.m_pTarget, &target);
    QCOMPARE(window.m_nTargetId, 8);
    QCOMPARE(target.DetachOutputWindow(&window), 0);
    QCOMPARE(target.m_boundWindows.GetCount(), 0);
}

void TestSerialRecords::comTargetPanel()
{
    CCOMTarget target;
    target.id = 21;
    target.m_strName = QStringLiteral("Serial /dev/ttyUSB0");
    target.m_rcPanel = RECT{650, 32, 1010, 74};

    CCOMTarget::PanelLayout p = target.LayoutPanel();
    QCOMPARE(p.title, QStringLiteral("Serial /dev/ttyUSB0  Port: (none)"));
    QCOMPARE(p.status, QStringLiteral("Port: (none) [OFF]"));
    QCOMPARE(p.senderImage, 48);
    QCOMPARE(p.rowsImage, 62);
    // The images are placed relative to the panel: the sender's 4 right of and below its corner,
    // the rows image 18 left of its right edge, so 1010 - 18 = 992.
    QCOMPARE(p.senderImageAt, QPoint(654, 36));
    QCOMPARE(p.rowsImageAt, QPoint(992, 36));
    QVERIFY(p.marker.IsEmpty());
    // The title band takes the top 20 of the panel's 42 and the status line the next 20, indented
    // by 4.
    QCOMPARE(p.titleBand, (RECT{650, 32, 1010, 52}));
    QCOMPARE(p.statusLine, (RECT{654, 52, 1010, 72}));
    // The rows hang below the panel, starting at its bottom edge 74, and the layout call also
    // stores this rectangle in the target.
    QCOMPARE(p.rows, (RECT{650, 74, 1010, 74 + 1404}));
    QCOMPARE(target.m_rcRows, p.rows);
    QVERIFY(p.showHints);
    QCOMPARE(p.hintRect, (RECT{650, 74 + 94, 1010, 74 + 1404 + 34}));
    // a serial target says so (it said "UDP")
    QCOMPARE(CCOMTarget::PanelHintLines().value(0), QStringLiteral("Outgoing Raw Serial Commands Will Scroll Here..."));
    QCOMPARE(CCOMTarget::PanelHintLines().value(1), QStringLiteral("Double click top bar to open or close..."));

    CSerialPort port;
    port.id = 4;
    port.m_strDevicePath = QStringLiteral("/dev/ttyUSB0");
    target.SetPort(&port);
    QCOMPARE(target.GetPortId(), 4);
    target.SetSelected(true);
    p = target.LayoutPanel();
    QCOMPARE(p.status, QStringLiteral("Port: /dev/ttyUSB0 [OFF]"));
    // Selection adds a marker 6 wide that starts 8 left of the panel and has its full height: 650
    // - 8 = 642 to 648.
    QCOMPARE(p.marker, (RECT{642, 32, 648, 74}));

    target.m_rawRows.AddOutgoing(2, "SET,1", 5, true);
    target.m_rawRows.AddOutgoing(1, "V,1,2", 5, true);
    target.m_rawRows.AddOutgoing(1, "\x01\x02\x41", 3, false);
    target.m_rawRows.AddOutgoing(0, "GO\r", 3, false);
    p = target.LayoutPanel();
    QVERIFY(!p.showHints);
    const QList<CCOMTarget::RowLine> lines = target.RawRowLines();
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0].text, QStringLiteral("3 chars: GO\r"));
    // The text area is inset by 6 from the rows rectangle on the left, top and right: 656, 80 and
    // 1004. A line is 14 high, so the fourth starts at 80 + 42 = 122.
    QCOMPARE(lines[0].rect, (RECT{656, 80, 1004, 94}));
    QCOMPARE(lines[1].text, QString::fromLatin1("\x01\x02\x41"));
    QVERIFY(lines[1].perChar);
    QCOMPARE(lines[2].text, QStringLiteral("V,1,2"));
    QCOMPARE(lines[3].text, QStringLiteral("5 chars: SET,1"));
    QCOMPARE(lines[3].rect.top, 80 + 3 * 14);

    target.SetShowActivity(false);
    p = target.LayoutPanel();
    // With activity hidden the image changes from 62 to 61 and the rows rectangle is empty,
    // although the rows added above are still there.
    QCOMPARE(p.rowsImage, 61);
    QVERIFY(p.rows.IsEmpty());
    // The port was declared after the target and is destroyed before it, so the link is taken off
    // while both still exist.
    target.SetPort(nullptr);
}

void TestSerialRecords::comTargetWithoutPortSendsNothing()
{
    CCOMTarget target;
    COutputWindow window;
    window.m_nKind = OUTPUTWIN_COMMAND;
    window.m_strCustomMessage = QStringLiteral("PING");
    window.m_bActive = true;
    // Without a port the send reports 0, yet it still clears the window's active flag, so the
    // window does not stay switched on.
    QCOMPARE(target.SendOutputWindowCommand(window), 0);
    QVERIFY(!window.m_bActive);
    QCOMPARE(target.m_rawRows.GetCount(), qint64(0));
    // The message is written to the send buffer before the missing port ends the send, so the
    // buffer holds it although no row was recorded.
    QCOMPARE(QByteArray(target.m_sendBuffer), QByteArray("PING"));

    // no sender: the direct sends and the registry's send do nothing
    CUDPTargetCommand cmd;
    QCOMPARE(target.SendCommand(&cmd, &window), 0);
    QCOMPARE(target.SendWindowCommand(&window, 0), 0);
    QCOMPARE(target.SendCommand(cmd), 0);
    // A target that was never given a thread answers as such instead of failing.
    QCOMPARE(target.Start(), int(START_NOTHREAD));
}

void TestSerialRecords::reopenKeepsPortsWhoseDeviceIsMissing()
{
    // Created before the reopening so that it receives the one message reported about the port.
    ScriptedUi ui;
    QTemporaryDir dir;
    // The path lies in a new temporary directory where no such file is made, so opening it fails
    // on any machine.
    const QString missing = dir.filePath(QStringLiteral("ttyGone0"));
    CSerialPortMgr saved;
    saved.AddPort(FullPort(3, missing).release());
    CArchive out;
    saved.Serialize(out);

    CSystem system;
    CSerialPortMgr mgr;
    CArchive in(out.Data());
    mgr.Serialize(in);
    QObject owner;
    // Restoring takes two steps: Serialize brings back the settings, then ReopenAll hands out the
    // system and tries the devices. A port that cannot be opened stays in the manager, closed and
    // without a thread.
    mgr.ReopenAll(&system, &owner);
    CSerialPort* port = mgr.FindPortById(3);
    QVERIFY(port);
    QVERIFY(!port->IsOpen());
    QVERIFY(!port->IsThreadAlive());
    // The load above ran without a system, so the port and its templates can only have got this
    // pointer from ReopenAll.
    QCOMPARE(port->m_pSystem, &system);
    QCOMPARE(port->m_sensors.GetCount(), 3);
    QCOMPARE(port->m_sensors.FirstAs<CUDPSourceSensorItem>()->m_pSystem, &system);
    QVERIFY2(port->GetFailureText().contains(missing), qPrintable(port->GetFailureText()));
    QCOMPARE(ui.Lines(vx::OUTPUT_DESIGN).size(), 1);

    // stored again unchanged
    CArchive again;
    mgr.Serialize(again);
    // A failed reopening must not alter the record; otherwise saving while a device is unplugged
    // would lose its settings.
    QCOMPARE(again.Data(), out.Data());
    TraceCapture trace;
    mgr.CloseAll();
    QCOMPARE(mgr.GetCount(), 0);
    QVERIFY(trace.Has(QStringLiteral("Finished. Closing ports.")));
}

QTEST_GUILESS_MAIN(TestSerialRecords)
#include "tst_serialrecords.moc"
