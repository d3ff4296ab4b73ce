// Deleting a window while a serial port and a CSV replay both write into it: the
// window leaves every source first, so neither thread touches it afterwards (the
// sanitizers would stop this test at the first write into freed memory).

#include "LifecycleRig.h"
#include "PtyPair.h"
#include "ThreadTesting.h"
#include "display/UDPGauge.h"
#include "links/SerialPort.h"
#include "model/ConnectionGroup.h"
#include "model/ModelLock.h"
#include "model/Subscriber.h"
#include "model/UDPSourceSensorItem.h"

#include <QFile>
#include <QtTest>
#include <atomic>
#include <thread>

namespace {

// Milliseconds given to the QTRY waits. A wait ends as soon as its condition holds, so the full
// time is spent only when a check is about to fail.
constexpr int kThreadDeleteElementWait = 20000;

// Gives a source a template whose id text "T1" is the first field of the rows written below. Both
// sources get the same one, so one window can subscribe to either in the same way.
CUDPSourceSensorItem* ThreadDeleteElementAddTemplate(CMainFrameCore& frame, CDataSourceVL* entry)
{
    SensorSettings settings;
    settings.name = QStringLiteral("T1");
    settings.idText = QStringLiteral("T1");
    settings.elementNames = {QStringLiteral("a"), QStringLiteral("b")};
    return frame.AddSensorToSource(entry, settings);
}

// The caller holds the model lock, because the source threads are already running when the windows
// join the system's list.
CUDPGauge* AddValueWindow(CSystem& system, qint32 id, const RECT& rc)
{
    auto* w = new CUDPGauge;
    w->id = id;
    w->m_nKind = INPUTWIN_VALUE;
    w->m_rcWindow = rc;
    system.m_listInputWindows.AddTail(w);
    return w;
}

// The row counter is atomic, so it can be polled without the model lock and without holding up the
// receivers.
int Rows(const CUDPSourceSensorItem* item)
{
    return item->m_nReceivedRows.load();
}

} // namespace

class TestThreadDeleteElement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void windowFedBySerialAndCsvGoesCleanly();
};

void TestThreadDeleteElement::windowFedBySerialAndCsvGoesCleanly()
{
    LifecycleRig rig;
    // The managers get their system before the sources are connected below.
    rig.frame.m_csvSourceMgr.m_pSystem = &rig.system;
    rig.frame.m_udpManager.m_pSystem = &rig.system;
    // the replay advances only while the live system runs
    QVERIFY(rig.system.LaunchSimulationSender(new IdleWorker));
    rig.system.StartSimulationSender();

    PtyPair pty;
    QVERIFY(pty.Open());
    SerialSourceSettings serialSettings;
    serialSettings.devicePath = pty.SlavePath();
    CDataSourceVL* serial = rig.frame.ConnectCOMSource(serialSettings);
    QVERIFY(serial);
    QTRY_VERIFY_WITH_TIMEOUT(static_cast<CSerialPort*>(serial->Source())->IsRunning(), kThreadDeleteElementWait);

    const QString path = rig.dir.filePath(QStringLiteral("replay.csv"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Rows run from "T1,0,0" to "T1,499,499". The replay loops, so this short file cannot run
        // out while the test still waits for more rows.
        for (int i = 0; i < 500; ++i)
            file.write("T1," + QByteArray::number(i) + "," + QByteArray::number(i) + "\n");
    }
    CsvSourceSettings csvSettings;
    csvSettings.filePath = path;
    csvSettings.loop = true;
    csvSettings.useTimeColumn = false;
    csvSettings.sampleRate = 1000;
    CDataSourceVL* csv = rig.frame.AddCSVSource(csvSettings);
    QVERIFY(csv);

    CUDPSourceSensorItem* serialItem = ThreadDeleteElementAddTemplate(rig.frame, serial);
    CUDPSourceSensorItem* csvItem = ThreadDeleteElementAddTemplate(rig.frame, csv);
    QVERIFY(serialItem && csvItem);

    CUDPGauge* doomed = nullptr;
    CUDPGauge* serialSurvivor = nullptr;
    CUDPGauge* csvSurvivor = nullptr;
    {
        // Windows and subscriptions are added under one lock, so a receiver that takes the lock to
        // write finds them complete.
        vx::ModelLocker lock(vx::ModelLock());
        doomed = AddValueWindow(rig.system, 201, RECT{0, 0, 60, 30});
        serialSurvivor = AddValueWindow(rig.system, 202, RECT{60, 0, 120, 30});
        csvSurvivor = AddValueWindow(rig.system, 203, RECT{0, 100, 60, 130});
        // The doomed window hangs on both templates and each survivor on one, so both sources
        // still have a window to feed after the deletion.
        serialItem->Subscribe(SUBSCRIBER_INPUT_WINDOW, doomed->id, 1, doomed, true);
        csvItem->Subscribe(SUBSCRIBER_INPUT_WINDOW, doomed->id, 1, doomed, true);
        serialItem->Subscribe(SUBSCRIBER_INPUT_WINDOW, serialSurvivor->id, 1, serialSurvivor, true);
        csvItem->Subscribe(SUBSCRIBER_INPUT_WINDOW, csvSurvivor->id, 1, csvSurvivor, true);
    }
    // snapped to a neighbour too: the links go with it
    rig.system.JoinConnectionGroup(doomed, serialSurvivor, 3);
    // Selected as well, so that the deletion also has a selection entry to clear.
    rig.system.SelectInputWindow(doomed, true, false);

    std::atomic<bool> stop{false};
    // The rows are "T1,1,0", "T1,1,1" and so on. The loop ends on the stop flag or on the first
    // failed write.
    std::thread device([&] {
        for (int i = 0; !stop.load() && pty.WriteToMaster("T1,1," + QByteArray::number(i) + "\n"); ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
    // (a check that fails returns with the device stopped and joined)
    auto quiet = qScopeGuard([&] {
        stop = true;
        device.join();
    });
    // More than 20 rows on each side show that both threads are in full flow before the window is
    // deleted.
    QTRY_VERIFY_WITH_TIMEOUT(Rows(serialItem) > 20 && Rows(csvItem) > 20, kThreadDeleteElementWait);

    // Copied now because the window must not be read after its deletion; the subscriber lookups
    // below go by id.
    const qint32 id = doomed->id;
    QVERIFY(rig.frame.DeleteElement(CMainFrameCore::ELEMENT_INPUT_WINDOW, doomed));
    {
        // The lock is confined to this block: the receivers need it to write values, and the wait
        // further down depends on their progress.
        vx::ModelLocker lock(vx::ModelLock());
        QVERIFY(!serialItem->FindSubscriber(SUBSCRIBER_INPUT_WINDOW, id, 1));
        QVERIFY(!csvItem->FindSubscriber(SUBSCRIBER_INPUT_WINDOW, id, 1));
        QVERIFY(rig.system.m_listSelectedInputWindows.IsEmpty());
        QVERIFY(!serialSurvivor->HasSnapLinks());
        // The group had two members. With one gone the survivor is released too, and the list of
        // groups ends up empty.
        QCOMPARE(serialSurvivor->m_pGroup, nullptr);
        QVERIFY(rig.system.m_listConnectionGroups.IsEmpty());
    }
    // both threads go on writing, into the windows that are left only
    const int serialRows = Rows(serialItem);
    const int csvRows = Rows(csvItem);
    QTRY_VERIFY_WITH_TIMEOUT(Rows(serialItem) > serialRows + 50 && Rows(csvItem) > csvRows + 50, kThreadDeleteElementWait);
    // Dismissed before the manual join, since the guard would otherwise join the same thread a
    // second time, which throws.
    quiet.dismiss();
    stop = true;
    device.join();
    {
        vx::ModelLocker lock(vx::ModelLock());
        // Only the device's first row ends in 0, and far more than one has arrived by now.
        QVERIFY(serialSurvivor->m_dValue > 0.0);
        QCOMPARE(rig.system.m_listInputWindows.GetCount(), 2);
    }
}

QTEST_GUILESS_MAIN(TestThreadDeleteElement)
#include "tst_thread_deleteelement.moc"
