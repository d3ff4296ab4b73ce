// A serial source and its COM target over real pseudo-terminals: rows from the
// device reach subscribed windows, commands reach the device, the device going away
// is survived, and a reloaded project reopens its ports. Also run under
// ThreadSanitizer.

#include "PtyPair.h"
#include "ScriptedUi.h"
#include "TraceCapture.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "document/MainFrameCore.h"
#include "links/COMTarget.h"
#include "links/DataSender.h"
#include "links/SerialPort.h"
#include "links/SerialPortMgr.h"
#include "model/ModelLock.h"
#include "model/Subscriber.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"
#include "model/UDPTargetCommand.h"
#include "platform/Archive.h"

#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>

namespace {

constexpr int kSerialSourceWaitMs = 20000;

// What the monitor thread wrote into a window, read under the model lock.
double WindowValue(const CUDPGauge& window)
{
    vx::ModelLocker lock(vx::ModelLock());
    return window.m_dValue;
}

int ReceivedRows(const CUDPSourceSensorItem& item)
{
    return item.m_nReceivedRows.load();
}

// A port on a pty with a template "T1" (two elements) whose element 1 feeds a value
// window; the COM target of the port. Declared so that the target goes before the
// port and the pty last.
struct SerialBench
{
    explicit SerialBench(QObject* owner = nullptr)
    {
        window.id = 31;
        window.m_nKind = INPUTWIN_VALUE;
        ok = pty.Open();
        port = std::make_unique<CSerialPort>();
        port->id = 77;
        item = port->AddSensor(0, QStringLiteral("Temp"));
        item->m_strExtName = QStringLiteral("T1");
        item->AddElement(0, QStringLiteral("a"));
        item->AddElement(1, QStringLiteral("b"));
        item->Subscribe(SUBSCRIBER_INPUT_WINDOW, window.id, 1, &window, false);
        ok = ok && port->OpenPort(owner, pty.SlavePath(), 115200, 'N', 8, 1) && port->StartPortThread() == 1;
        target = std::make_unique<CCOMTarget>();
        target->id = 5;
        target->m_strName = CSerialPort::DefaultName(pty.SlavePath());
        target->SetPort(port.get());
    }
    ~SerialBench()
    {
        target.reset();
        port.reset();
    }

    PtyPair pty;
    CUDPGauge window;
    std::unique_ptr<CSerialPort> port;
    std::unique_ptr<CCOMTarget> target;
    CUDPSourceSensorItem* item = nullptr;
    bool ok = false;
};

QByteArray StoredPorts(const QList<std::pair<qint32, QString>>& ports)
{
    CSerialPortMgr mgr;
    for (const auto& [id, device] : ports) {
        auto* port = new CSerialPort;
        port->id = id;
        port->m_strName = CSerialPort::DefaultName(device);
        port->m_strDevicePath = device;
        port->m_nBaudRate = 57600;
        CUDPSourceSensorItem* item = port->AddSensor(0, QStringLiteral("Temp"));
        item->m_strExtName = QStringLiteral("T1");
        item->AddElement(0, QStringLiteral("a"));
        mgr.AddPort(port);
    }
    CArchive ar;
    mgr.Serialize(ar);
    return ar.Data();
}

} // namespace

class TestSerialSource : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rowsReachSubscribedWindows();
    void windowCommandArrivesWithLineFeed();
    void commandsBackToBackArriveInOrder();
    void senderWritesDueCommandsToThePort();
    void unpluggedDeviceIsReportedAndTheProgramGoesOn();
    void reloadedProjectReopensItsPorts();
};

void TestSerialSource::rowsReachSubscribedWindows()
{
    ScriptedUi ui;
    SerialBench b;
    QVERIFY(b.ok);
    QVERIFY(b.pty.WriteToMaster("T1,1.5,2.5\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(WindowValue(b.window), 2.5, kSerialSourceWaitMs);

    // a burst in odd pieces: every row arrives, the last value wins
    QByteArray burst;
    for (int i = 0; i < 200; ++i)
        burst += "t1," + QByteArray::number(i) + "," + QByteArray::number(i * 2) + "\n";
    for (qsizetype at = 0; at < burst.size(); at += 37)
        QVERIFY(b.pty.WriteToMaster(burst.mid(at, 37)));
    QTRY_COMPARE_WITH_TIMEOUT(ReceivedRows(*b.item), 201, kSerialSourceWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(WindowValue(b.window), 398.0, kSerialSourceWaitMs);
    QVERIFY(ui.Lines(vx::OUTPUT_DESIGN).isEmpty());
}

void TestSerialSource::windowCommandArrivesWithLineFeed()
{
    SerialBench b;
    QVERIFY(b.ok);
    COutputWindow slider;
    slider.m_nKind = OUTPUTWIN_SLIDER;
    slider.m_strCustomMessage = QStringLiteral("SET");
    slider.m_dValue = 0.1;
    slider.m_nDecimals = 9;
    slider.m_bActive = true;
    QCOMPARE(b.target->SendOutputWindowCommand(slider), 0);
    QCOMPARE(b.pty.ReadFromMaster(16, kSerialSourceWaitMs), QByteArray("SET,0.100000001\n"));
    QVERIFY(!slider.m_bActive);

    // the ring keeps the text without its line feed, as a row sent by the target itself
    auto lock = b.target->m_rawRows.Lock();
    int index = 0;
    const CCircularTextBuffer::Slot* slot = b.target->m_rawRows.GetLatest(index);
    QCOMPARE(QByteArray(slot->m_bytes, slot->m_nLength), QByteArray("SET,0.100000001"));
    QCOMPARE(slot->m_nKind, 2);
    QVERIFY(slot->m_bText);
}

void TestSerialSource::commandsBackToBackArriveInOrder()
{
    SerialBench b;
    QVERIFY(b.ok);
    COutputWindow first;
    first.m_nKind = OUTPUTWIN_COMMAND;
    first.m_strCustomMessage = QStringLiteral("VALVE,OPEN");
    COutputWindow second;
    second.m_nKind = OUTPUTWIN_BUTTON;
    second.m_strCustomMessage = QStringLiteral("PUMP,ON");

    // sent from another thread while the device keeps talking: its rows are coming in
    // before the commands go (a talker started late would leave nothing to overlap)
    std::atomic<bool> stop{false};
    std::thread talker([&] {
        while (!stop.load())
            b.pty.WriteToMaster("T1,1,2\n");
    });
    const auto quiet = qScopeGuard([&] {
        stop = true;
        talker.join();
    });
    QTRY_VERIFY_WITH_TIMEOUT(ReceivedRows(*b.item) > 0, kSerialSourceWaitMs);
    const int before = ReceivedRows(*b.item);
    std::thread sender([&] {
        b.target->SendOutputWindowCommand(first);
        b.target->SendOutputWindowCommand(second);
    });
    sender.join();
    QCOMPARE(b.pty.ReadFromMaster(19, kSerialSourceWaitMs), QByteArray("VALVE,OPEN\nPUMP,ON\n"));
    // and the rows go on arriving after them
    QTRY_VERIFY_WITH_TIMEOUT(ReceivedRows(*b.item) > before, kSerialSourceWaitMs);
}

void TestSerialSource::senderWritesDueCommandsToThePort()
{
    TraceCapture trace;
    QObject owner;
    COutputWindow button;
    button.id = 3;
    button.m_nKind = OUTPUTWIN_COMMAND;
    button.m_nSendMode = 1;
    COutputWindow pad;
    pad.id = 4;
    pad.m_nKind = OUTPUTWIN_FOURWAY;
    pad.m_strCustomMessage = QStringLiteral("LEFT");
    pad.m_Slots[1].nAction = SLOT_CUSTOM;
    SerialBench b;
    QVERIFY(b.ok);
    CCOMTarget& target = *b.target;
    CUDPTargetCommand* go = target.AddCommand(0, QStringLiteral("go"), QStringLiteral("GO"));
    {
        vx::ModelLocker lock(vx::ModelLock());
        go->m_nEndChar = 13;
        target.BuildCommandText(*go);
        button.m_pCommand = go;
        button.m_nCommandId = go->id;
        target.AttachOutputWindow(&button);
        target.AttachOutputWindow(&pad);
    }
    QCOMPARE(target.StartSenderThread(&owner), 0);
    auto* sender = dynamic_cast<CDataSender*>(target.m_sender.GetThread());
    QVERIFY(sender);
    QVERIFY(sender->IsSerialMode());
    QCOMPARE(target.Start(), int(START_SUCCESS));

    // a pressed button: its command, the end character once more, and the port's line feed
    {
        vx::ModelLocker lock(vx::ModelLock());
        button.SetActive(true);
    }
    QCOMPARE(b.pty.ReadFromMaster(5, kSerialSourceWaitMs), QByteArray("GO\r\r\n"));
    QTRY_VERIFY_WITH_TIMEOUT(!button.IsActive(), kSerialSourceWaitMs);
    QVERIFY(trace.Has(QStringLiteral("COMSender: %1 Entering Thread Run Loop...").arg(target.m_strName)));
    QTRY_VERIFY_WITH_TIMEOUT(target.PanelStatus().startsWith(QStringLiteral("ID: 5, [1 commands], [ON]")), kSerialSourceWaitMs);

    // a pending custom slot of a pad: the target's own send of the pad's text
    {
        vx::ModelLocker lock(vx::ModelLock());
        pad.m_Slots[1].bPending = true;
    }
    QCOMPARE(b.pty.ReadFromMaster(5, kSerialSourceWaitMs), QByteArray("LEFT\n"));

    // the dialogs' direct sends go through the sender on the calling thread
    QCOMPARE(target.SendCommand(go, &button), 1);
    QCOMPARE(b.pty.ReadFromMaster(5, kSerialSourceWaitMs), QByteArray("GO\r\r\n"));
    QCOMPARE(target.SendWindowCommand(&pad, 1), 1);
    QCOMPARE(b.pty.ReadFromMaster(5, kSerialSourceWaitMs), QByteArray("LEFT\n"));

    target.StopSending();
    target.StopThread();
    QCOMPARE(target.SendCommand(go, &button), 0);
    QVERIFY(b.pty.ReadFromMaster(50).isEmpty());
}

void TestSerialSource::unpluggedDeviceIsReportedAndTheProgramGoesOn()
{
    ScriptedUi ui;
    auto b = std::make_unique<SerialBench>();
    QVERIFY(b->ok);
    const QString path = b->pty.SlavePath();
    std::atomic<bool> stop{false};
    std::thread talker([&] {
        while (!stop.load() && b->pty.WriteToMaster("T1,3,4\n")) {
        }
    });
    {
        // (a failed wait still ends the talker before the test returns)
        const auto quiet = qScopeGuard([&] {
            stop = true;
            talker.join();
        });
        QTRY_VERIFY_WITH_TIMEOUT(ReceivedRows(*b->item) > 10, kSerialSourceWaitMs);
    }
    b->pty.CloseMaster();
    b->pty.CloseSlave();

    QTRY_VERIFY_WITH_TIMEOUT(!b->port->IsThreadAlive(), kSerialSourceWaitMs);
    QVERIFY(!b->port->IsOpen());
    QVERIFY(b->port->GetFailureText().contains(path));
    const QStringList lines = ui.Lines(vx::OUTPUT_DESIGN);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(QStringLiteral("went away")), qPrintable(lines[0]));

    // the source keeps its templates and values; its target's sends go nowhere
    QCOMPARE(b->port->m_sensors.GetCount(), 1);
    QCOMPARE(WindowValue(b->window), 4.0);
    COutputWindow button;
    button.m_nKind = OUTPUTWIN_BUTTON;
    button.m_strCustomMessage = QStringLiteral("STOP");
    QCOMPARE(b->target->SendOutputWindowCommand(button), 0);
    b.reset();

    // and another source works as before
    SerialBench next;
    QVERIFY(next.ok);
    QVERIFY(next.pty.WriteToMaster("T1,5,6\n"));
    QTRY_COMPARE_WITH_TIMEOUT(WindowValue(next.window), 6.0, kSerialSourceWaitMs);
}

void TestSerialSource::reloadedProjectReopensItsPorts()
{
    ScriptedUi ui;
    PtyPair pty;
    QVERIFY(pty.Open());
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("ttyUSB9"));
    const QByteArray stored = StoredPorts({{1, missing}, {2, pty.SlavePath()}});

    CSystem system;
    CMainFrameCore core;
    CArchive in(stored);
    core.m_serialPortMgr.Serialize(in);
    core.m_serialPortMgr.ReopenAll(&system, &core);

    // the missing device: kept, closed, with its reason and no monitor
    CSerialPort* gone = core.m_serialPortMgr.FindPortById(1);
    QVERIFY(!gone->IsOpen());
    QVERIFY(!gone->IsThreadAlive());
    QCOMPARE(gone->m_sensors.GetCount(), 1);
    QVERIFY(gone->GetFailureText().contains(missing));

    // the present one runs with its stored settings, and its events reach the frame
    CSerialPort* live = core.m_serialPortMgr.FindPortById(2);
    QVERIFY(live->IsRunning());
    QCOMPARE(live->m_nBaudRate, 57600);
    QCOMPARE(live->m_pSystem, &system);
    CUDPGauge window;
    window.id = 5;
    window.m_nKind = INPUTWIN_VALUE;
    CUDPSourceSensorItem* item = live->m_sensors.FirstAs<CUDPSourceSensorItem>();
    {
        vx::ModelLocker lock(vx::ModelLock());
        item->Subscribe(SUBSCRIBER_INPUT_WINDOW, window.id, 0, &window, false);
    }
    QVERIFY(pty.WriteToMaster("T1,42\n"));
    QTRY_COMPARE_WITH_TIMEOUT(WindowValue(window), 42.0, kSerialSourceWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(int(live->GetNotificationFlag(6)), 1, kSerialSourceWaitMs);

    // closing detaches targets first and ends every monitor
    auto* target = new CCOMTarget;
    target->SetPort(live);
    core.m_comTargetsMgr.AddTarget(target);
    core.CloseAllSerialPorts();
    QCOMPARE(core.m_serialPortMgr.GetCount(), 0);
    QCOMPARE(target->GetPort(), nullptr);
    QCOMPARE(target->GetPortId(), 2);
}

QTEST_GUILESS_MAIN(TestSerialSource)
#include "tst_thread_serialsource.moc"
