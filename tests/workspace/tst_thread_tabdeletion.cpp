// Deleting a display tab while a serial source (on a pseudo-terminal) and a CSV
// replay feed the windows and the chart on it, and a UDP target and the serial port's
// target send for its output windows: every subscription and binding goes with the
// elements, and the workers keep running without touching what was deleted.

#include "FrameTesting.h"
#include "LifecycleRig.h"
#include "PtyPair.h"
#include "ScriptedUi.h"
#include "charts/Chart.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "document/LiveRunControl.h"
#include "document/bvxlinkDoc.h"
#include "links/DataSourceMgr.h"
#include "links/DataTargetMgr.h"
#include "model/DisplayTab.h"
#include "model/DisplayTabMgr.h"
#include "model/ModelLock.h"
#include "model/Subscriber.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"
#include "model/UDPTargetCommand.h"
#include "workspace/MainFrame.h"
#include "workspace/bvxlinkView.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>

namespace {

constexpr int kThreadTabDeletionWaitMs = 20000;
constexpr qint32 kTabId = 5;

double ValueOf(const CUDPGauge& window)
{
    vx::ModelLocker lock(vx::ModelLock());
    return window.m_dValue;
}

// A template of the source whose element 1 is the value.
CUDPSourceSensorItem* AddTemplate(CDataSourceVL* entry, const QString& key)
{
    CUDPSourceSensorItem* item = entry->Source()->AddSensor(0, key);
    item->m_strExtName = key;
    item->AddElement(0, QStringLiteral("a"));
    item->AddElement(1, QStringLiteral("b"));
    return item;
}

// An element of the family on the tab, in the system model's list (the targets'
// senders already walk the lists).
template <typename T> T* Place(CNodeList& list, qint32 id, qint32 kind)
{
    auto* element = new T;
    element->id = id;
    element->m_nKind = kind;
    vx::ModelLocker lock(vx::ModelLock());
    list.AddTail(element);
    return element;
}

// The window sends element 0 of the command through the target.
void Bind(COutputWindow* window, CDataTargetVL* entry, qint32 commandId)
{
    auto* command = new CUDPTargetCommand;
    command->id = commandId;
    command->m_strName = QStringLiteral("Command %1").arg(commandId);
    entry->AddCommand(command);
    vx::ModelLocker lock(vx::ModelLock());
    window->m_nSendMode = 1;
    window->m_nValueIndex = 0;
    window->SetTargetCommand(command->id, command);
    entry->AttachOutputWindow(window);
}

// The device on the pty's far end: one "T1" line every 2 ms until it goes.
class DeviceFeed
{
public:
    explicit DeviceFeed(PtyPair& pty)
        : m_thread([this, &pty] {
              for (int i = 0; !m_stop.load(); ++i) {
                  if (!pty.WriteToMaster("T1,1," + QByteArray::number(i % 90 + 1) + "\n"))
                      break;
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
              }
          })
    {
    }
    ~DeviceFeed()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

class TestThreadTabDeletion : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void deletingATabWhileItsFeedsRun();
};

void TestThreadTabDeletion::deletingATabWhileItsFeedsRun()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString csvPath = dir.filePath(QStringLiteral("replay.csv"));
    {
        QFile file(csvPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < 200; ++i)
            file.write("A," + QByteArray::number(i) + "," + QByteArray::number(i % 50) + "\n");
    }
    PtyPair pty;
    QVERIFY(pty.Open());

    FrameWithProject rig;
    ScriptedUi& ui = rig.ui;
    CMainFrame& frame = rig.frame;
    CbvxlinkDoc& doc = rig.doc;
    CMainFrameCore& core = frame.Core();
    CSystem& system = doc.System();
    CDisplayTab* tab = core.m_displayTabMgr.AddTab(kTabId, QStringLiteral("Pumps"), 0xFFFFFF);

    CsvSourceSettings csvSettings;
    csvSettings.filePath = csvPath;
    csvSettings.loop = true;
    csvSettings.useTimeColumn = false;
    csvSettings.sampleRate = 400;
    CDataSourceVL* csv = core.AddCSVSource(csvSettings);
    QVERIFY(csv);
    SerialSourceSettings serialSettings;
    serialSettings.devicePath = pty.SlavePath();
    CDataSourceVL* serial = core.ConnectCOMSource(serialSettings);
    QVERIFY(serial);
    CDataTargetVL* comTarget = core.m_dataTargetMgr.FindCOMTargetByPort(serial->id);
    QVERIFY(comTarget);
    UdpTargetSettings udpSettings;
    udpSettings.port = LifecycleRig::FreeUdpPort();
    CDataTargetVL* udpTarget = core.AddUDPTarget(udpSettings);
    QVERIFY(udpTarget);

    // on the tab: a window fed by each source, a chart fed by the replay, an output
    // window fed by the port and bound to each target, and a graphic
    auto* fromCsv = Place<CUDPGauge>(system.m_listInputWindows, 101, INPUTWIN_VALUE);
    auto* fromPort = Place<CUDPGauge>(system.m_listInputWindows, 102, INPUTWIN_VALUE);
    auto* chart = Place<CChart>(system.m_listCharts, 103, 0);
    auto* sendsUdp = Place<COutputWindow>(system.m_listOutputWindows, 104, OUTPUTWIN_COMMAND);
    auto* sendsSerial = Place<COutputWindow>(system.m_listOutputWindows, 105, OUTPUTWIN_COMMAND);
    auto* graphic = Place<CGraphic>(system.m_graphicMgr.m_graphics, 106, GRAPHIC_RECTANGLE);
    // one window stays on the main view, fed by the same template
    auto* stays = Place<CUDPGauge>(system.m_listInputWindows, 107, INPUTWIN_VALUE);
    {
        vx::ModelLocker lock(vx::ModelLock());
        fromCsv->m_nTabId = fromPort->m_nTabId = sendsUdp->m_nTabId = sendsSerial->m_nTabId = kTabId;
        graphic->m_nTabId = kTabId;
        chart->SetTabId(kTabId);
    }

    CUDPSourceSensorItem* csvItem = AddTemplate(csv, QStringLiteral("A"));
    CUDPSourceSensorItem* portItem = AddTemplate(serial, QStringLiteral("T1"));
    {
        vx::ModelLocker lock(vx::ModelLock());
        csvItem->Subscribe(SUBSCRIBER_INPUT_WINDOW, fromCsv->id, 1, fromCsv, false);
        csvItem->Subscribe(SUBSCRIBER_CHART, chart->id, 1, chart, false);
        portItem->Subscribe(SUBSCRIBER_INPUT_WINDOW, fromPort->id, 1, fromPort, false);
        portItem->Subscribe(SUBSCRIBER_OUTPUT_WINDOW, sendsSerial->id, 1, sendsSerial, false);
        portItem->Subscribe(SUBSCRIBER_INPUT_WINDOW, stays->id, 1, stays, false);
    }
    Bind(sendsUdp, udpTarget, 31);
    Bind(sendsSerial, comTarget, 32);

    frame.Commands().Execute(CLiveRunControl::ID_BUTTON_STARTSIM);
    QVERIFY(frame.View()->IsLive());
    DeviceFeed device(pty);
    QTRY_VERIFY_WITH_TIMEOUT(ValueOf(*fromPort) > 0.0, kThreadTabDeletionWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(csvItem->m_nReceivedRows.load() > 20, kThreadTabDeletionWaitMs);

    // "Delete View" on the tab, answered Yes, while both feeds write
    ui.PushAnswer(vx::IDYES);
    frame.View()->Hit().m_nType = CDisplayTabMgr::HIT_TAB;
    frame.View()->Hit().m_pObject = tab;
    QVERIFY(frame.Commands().Execute(33213));

    QCOMPARE(core.m_displayTabMgr.m_tabs.GetCount(), 1);
    QCOMPARE(system.m_listInputWindows.GetCount(), 1);
    QCOMPARE(system.m_listInputWindows.First(), stays);
    QCOMPARE(system.m_listOutputWindows.GetCount(), 0);
    QCOMPARE(system.m_listCharts.GetCount(), 0);
    QCOMPARE(system.m_graphicMgr.m_graphics.GetCount(), 0);
    {
        vx::ModelLocker lock(vx::ModelLock());
        QCOMPARE(csvItem->GetSubscriberCount(), 0);
        QCOMPARE(portItem->GetSubscriberCount(), 1);
        QCOMPARE(udpTarget->Target()->m_boundWindows.GetCount(), 0);
        QCOMPARE(comTarget->Target()->m_boundWindows.GetCount(), 0);
    }

    // the feeds go on: more rows arrive and reach the window that stayed
    const int csvRows = csvItem->m_nReceivedRows.load();
    const int portRows = portItem->m_nReceivedRows.load();
    QTRY_VERIFY_WITH_TIMEOUT(csvItem->m_nReceivedRows.load() > csvRows + 20, kThreadTabDeletionWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(portItem->m_nReceivedRows.load() > portRows + 20, kThreadTabDeletionWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(ValueOf(*stays) > 0.0, kThreadTabDeletionWaitMs);

}

QTEST_MAIN(TestThreadTabDeletion)
#include "tst_thread_tabdeletion.moc"
