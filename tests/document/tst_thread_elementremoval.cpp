// Removing, disconnecting and unsubscribing canvas elements while a serial source
// (on a pseudo-terminal) and a CSV source feed them and a UDP and a serial target
// poll the windows bound to them: nothing of the kind that was let go is still fed
// or polled, and the sources go on running (the sanitizers watch the rest).

#include "LifecycleRig.h"
#include "PtyPair.h"
#include "ThreadTesting.h"
#include "charts/Chart.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "document/ElementCommands.h"
#include "links/COMTarget.h"
#include "model/ModelLock.h"
#include "model/Subscriber.h"
#include "model/UDPSourceSensorItem.h"
#include "model/UDPTargetCommand.h"

#include <QFile>
#include <QtTest>
#include <atomic>
#include <thread>

namespace {

// Milliseconds allowed for each wait. It is a limit, not a delay: the waits return once their
// condition is met.
constexpr int kElementRemovalWait = 20000;

// The receivers write a window's value under the model lock.
double LockedValue(const CUDPGauge* window)
{
    vx::ModelLocker lock(vx::ModelLock());
    return window->m_dValue;
}

// One value per data row. The test data carries it as an int, and the test casts it back for its
// switch.
enum Operation {
    DeleteInputWindows,
    DisconnectSensors,
    UnsubscribeSerialWindow,
    UnsubscribeCsvWindow,
    UnsubscribeTheChart,
    DeleteTheChart,
    DeleteUdpOutputWindow,
    DeleteComOutputWindow,
    ClearCommands,
};

// The id text "T1" equals the first field of the rows that both the CSV file and the pty writer
// produce, so the two sources feed like templates.
CUDPSourceSensorItem* ElementRemovalAddTemplate(CMainFrameCore& frame, CDataSourceVL* entry)
{
    SensorSettings settings;
    settings.name = QStringLiteral("T1");
    settings.idText = QStringLiteral("T1");
    settings.elementNames = {QStringLiteral("a"), QStringLiteral("b")};
    return frame.AddSensorToSource(entry, settings);
}

// Counts by consumer pointer, whatever the subscriber's kind or element, so 0 means that the
// template holds nothing at all for this window or chart. It takes the model lock itself because
// the receivers are running meanwhile.
int SubscriptionsOf(const CUDPSourceSensorItem* item, const CNode* consumer)
{
    vx::ModelLocker lock(vx::ModelLock());
    int n = 0;
    for (const CSubscriber* s : item->m_subscribers.Items<CSubscriber>())
        if (s->m_pConsumer == consumer)
            ++n;
    return n;
}

// A live system; a serial source on a pty and a looping CSV source, each with a
// template "T1" feeding its own value window and the one line chart; an output
// window bound to a UDP target and one bound to the serial source's COM target.
// A writer keeps rows coming on the pty.
class Bench
{
public:
    // Each step that fails returns early and leaves ok false, so the test has to check ok before
    // it uses the pointers, some of which may still be null.
    Bench()
    {
        CSystem& system = rig.system;
        // The live system starts before the sources are added, because the CSV replay advances
        // only while it runs.
        system.LaunchSimulationSender(new IdleWorker);
        system.StartSimulationSender();
        CMainFrameCore& frame = rig.frame;

        if (!pty.Open())
            return;
        SerialSourceSettings serialSettings;
        serialSettings.devicePath = pty.SlavePath();
        // Connecting the serial source also brings the COM target entry, which the loop further
        // down looks up by its kind.
        serial = frame.ConnectCOMSource(serialSettings);
        const QString path = rig.dir.filePath(QStringLiteral("rows.csv"));
        QFile file(path);
        if (!serial || !file.open(QIODevice::WriteOnly))
            return;
        // Counting starts at 1, not 0: the test takes a value above 0.0 as the sign that a window
        // has been fed, and so even the first row "T1,1,1" will do.
        for (int i = 1; i <= 400; ++i)
            file.write("T1," + QByteArray::number(i) + "," + QByteArray::number(i) + "\r\n");
        // Closed here so that buffered rows are on disk before the source opens the file.
        file.close();
        CsvSourceSettings csvSettings;
        csvSettings.filePath = path;
        csvSettings.loop = true;
        // at a fixed rate: a time column would wait for the live clock, which nothing advances here
        csvSettings.useTimeColumn = false;
        csvSettings.sampleRate = 1000;
        csv = frame.AddCSVSource(csvSettings);
        if (!csv)
            return;
        udpTarget = rig.AddUdpTarget(9);
        for (CDataTargetVL* entry : frame.m_dataTargetMgr.m_entries.Items<CDataTargetVL>())
            if (entry->m_nKind == TARGET_COM)
                comTarget = entry;
        if (!csv || !udpTarget || !comTarget)
            return;
        serialItem = ElementRemovalAddTemplate(frame, serial);
        csvItem = ElementRemovalAddTemplate(frame, csv);

        // Held to the end of the constructor. Both sources already run, and they must not meet
        // windows, chart and subscriptions that are half set up.
        vx::ModelLocker lock(vx::ModelLock());
        serialWindow = AddWindow(11, serial, serialItem);
        csvWindow = AddWindow(12, csv, csvItem);
        chart = new CChart;
        chart->id = 13;
        chart->SetKind(CHART_LINE);
        chart->m_pSystem = &system;
        system.m_listCharts.AddTail(chart);
        // The chart gets one trace and one subscription per source. With the two value windows
        // that makes four subscriptions, two on each template, and the counts in the test rest on
        // this.
        for (auto [entry, item] : {std::pair{serial, serialItem}, {csv, csvItem}}) {
            ChartTraceSpec spec;
            spec.sourceId = entry->id;
            spec.sensorId = item->id;
            spec.externalId = item->m_nExternalId;
            spec.name = item->m_strName;
            spec.capacity = 100;
            spec.entry = entry;
            chart->AddTrace(spec);
            CMainFrameCore::SubscribeChartToSensor(entry, chart, item->id);
        }
        udpOutput = AddOutput(14, udpTarget);
        comOutput = AddOutput(15, comTarget);

        // Started last, when everything that takes its rows is in place. The thread touches only
        // the pty and the flag, never the model, so it needs no lock.
        m_writer = std::thread([this] {
            for (int i = 1; m_bWriting.load(); ++i) {
                pty.WriteToMaster("T1," + QByteArray::number(i) + "," + QByteArray::number(i) + "\n");
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        ok = true;
    }
    // The writer uses the pty through this object, so it has to end before the members are
    // destroyed. After an early return in the constructor no thread was started, and joining one
    // would throw; hence the joinable check.
    ~Bench()
    {
        m_bWriting = false;
        if (m_writer.joinable())
            m_writer.join();
    }

    // Rows keep arriving at both templates after what the test did.
    bool SourcesKeepRunning()
    {
        // The starting counts are taken at the call, after the operation under test, so earlier
        // rows do not count. If a template stands at 130, it must reach 151. On a timeout the
        // result is false and the caller's check fails.
        const int serialRows = serialItem->m_nReceivedRows.load();
        const int csvRows = csvItem->m_nReceivedRows.load();
        return QTest::qWaitFor([&] {
            return serialItem->m_nReceivedRows.load() > serialRows + 20 && csvItem->m_nReceivedRows.load() > csvRows + 20;
        }, kElementRemovalWait);
    }

    // declared first: the pty outlives the port the rig's frame closes
    PtyPair pty;
    LifecycleRig rig;
    // Set as the constructor's last step, so true means that every pointer below is filled.
    bool ok = false;
    CDataSourceVL* serial = nullptr;
    CDataSourceVL* csv = nullptr;
    CDataTargetVL* udpTarget = nullptr;
    CDataTargetVL* comTarget = nullptr;
    CUDPSourceSensorItem* serialItem = nullptr;
    CUDPSourceSensorItem* csvItem = nullptr;
    CUDPGauge* serialWindow = nullptr;
    CUDPGauge* csvWindow = nullptr;
    CChart* chart = nullptr;
    COutputWindow* udpOutput = nullptr;
    COutputWindow* comOutput = nullptr;

private:
    // Called with the model lock held. The subscription is what makes rows reach the window; the
    // source and sensor ids are set by hand beside it.
    CUDPGauge* AddWindow(qint32 id, CDataSourceVL* entry, CUDPSourceSensorItem* item)
    {
        auto* w = new CUDPGauge;
        w->id = id;
        w->m_nKind = INPUTWIN_VALUE;
        w->CreateOwnedObjects();
        rig.system.m_listInputWindows.AddTail(w);
        item->Subscribe(SUBSCRIBER_INPUT_WINDOW, w->id, 1, w, true);
        w->m_nSourceId = entry->id;
        w->m_nSensorExtId = item->m_nExternalId;
        return w;
    }
    // Binds in both directions: the window gets the command, and the target gets the window in its
    // list of bound windows. Each target therefore starts with exactly one. The position follows
    // from the id, 140 for 14 and 150 for 15, so the two windows do not coincide.
    COutputWindow* AddOutput(qint32 id, CDataTargetVL* entry)
    {
        COutputWindow* w = rig.system.AddOutputWindow(nullptr, 10, 10 * id, OUTPUTWIN_COMMAND, 0, QStringLiteral("o"));
        w->id = id;
        CUDPTargetCommand* command = entry->Target()->AddCommand(0, QStringLiteral("go"), QStringLiteral("GO"));
        w->SetTargetCommand(command->id, command);
        w->SetActive(true);
        entry->AttachOutputWindow(w);
        return w;
    }

    std::atomic<bool> m_bWriting{true};
    std::thread m_writer;
};

} // namespace

class TestElementRemoval : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void removalWhileFed_data();
    void removalWhileFed();
};

// Each row runs with its own Bench, so what one operation removes is there again for the next.
void TestElementRemoval::removalWhileFed_data()
{
    QTest::addColumn<int>("operation");
    QTest::newRow("delete input windows") << int(DeleteInputWindows);
    QTest::newRow("disconnect sensor inputs") << int(DisconnectSensors);
    QTest::newRow("unsubscribe a serial-fed window") << int(UnsubscribeSerialWindow);
    QTest::newRow("unsubscribe a CSV-fed window") << int(UnsubscribeCsvWindow);
    QTest::newRow("unsubscribe the chart") << int(UnsubscribeTheChart);
    QTest::newRow("delete the chart") << int(DeleteTheChart);
    QTest::newRow("delete a UDP-bound output window") << int(DeleteUdpOutputWindow);
    QTest::newRow("delete a serial-bound output window") << int(DeleteComOutputWindow);
    QTest::newRow("clear commands") << int(ClearCommands);
}

void TestElementRemoval::removalWhileFed()
{
    QFETCH(int, operation);
    Bench b;
    QVERIFY(b.ok);
    CSystem& system = b.rig.system;
    CMainFrameCore& core = b.rig.frame;
    // both windows are being fed before anything is let go
    QTRY_VERIFY_WITH_TIMEOUT(LockedValue(b.serialWindow) > 0.0, kElementRemovalWait);
    QTRY_VERIFY_WITH_TIMEOUT(LockedValue(b.csvWindow) > 0.0, kElementRemovalWait);
    CDataTargetBase* udp = b.udpTarget->Target();
    CDataTargetBase* com = b.comTarget->Target();

    // Queued before the operation, since a command that asks for confirmation would need its
    // answer at once. It is queued for every row, whether or not that command asks.
    b.rig.ui.PushAnswer(vx::IDYES);
    switch (Operation(operation)) {
    case DeleteInputWindows:
        // The commands work on the current selection, so each case fills the matching selection
        // list instead of passing the element.
        system.m_listSelectedInputWindows.AddTail(b.serialWindow);
        system.m_listSelectedInputWindows.AddTail(b.csvWindow);
        QCOMPARE(DeleteSelectedInputWindows(core), 2);
        QCOMPARE(system.m_listInputWindows.GetCount(), 0);
        // Of the four subscriptions the two windows' are gone.
        QCOMPARE(b.serialItem->GetSubscriberCount() + b.csvItem->GetSubscriberCount(), 2);   // the chart's
        break;
    case DisconnectSensors:
        system.m_listSelectedInputWindows.AddTail(b.serialWindow);
        system.m_listSelectedInputWindows.AddTail(b.csvWindow);
        QCOMPARE(DisconnectSensorInputs(core), 2);
        // Here the windows themselves remain; only their subscriptions and their pointers to the
        // sensor item are dropped, which is why they can still be read.
        QCOMPARE(SubscriptionsOf(b.serialItem, b.serialWindow), 0);
        QCOMPARE(SubscriptionsOf(b.csvItem, b.csvWindow), 0);
        QVERIFY(!b.serialWindow->m_pSensorItem && !b.csvWindow->m_pSensorItem);
        break;
    case UnsubscribeSerialWindow:
    case UnsubscribeCsvWindow: {
        // Window and template are picked as a pair, so the count below is taken on the template
        // that really fed this window.
        CUDPGauge* w = operation == UnsubscribeSerialWindow ? b.serialWindow : b.csvWindow;
        CUDPSourceSensorItem* item = operation == UnsubscribeSerialWindow ? b.serialItem : b.csvItem;
        system.m_listSelectedInputWindows.AddTail(w);
        QVERIFY(UnsubscribeInputWindow(core));
        // The name in brackets is the template's, so the question shows that the command found the
        // right sensor.
        QCOMPARE(b.rig.ui.Messages().last().text,
                 QStringLiteral("Are you sure you want to remove the [T1] sensor input from this Gauge?"));
        QCOMPARE(SubscriptionsOf(item, w), 0);
        break;
    }
    case UnsubscribeTheChart:
        system.m_listSelectedCharts.AddTail(b.chart);
        QVERIFY(UnsubscribeChart(core));
        // The chart had one subscription on each template, and the sum is 0 only if both are gone.
        QCOMPARE(SubscriptionsOf(b.serialItem, b.chart) + SubscriptionsOf(b.csvItem, b.chart), 0);
        break;
    case DeleteTheChart:
        system.m_listSelectedCharts.AddTail(b.chart);
        QVERIFY(DeleteFirstChart(core));
        QCOMPARE(system.m_listCharts.GetCount(), 0);
        QCOMPARE(b.serialItem->GetSubscriberCount() + b.csvItem->GetSubscriberCount(), 2);   // the windows'
        break;
    case DeleteUdpOutputWindow:
    case DeleteComOutputWindow: {
        COutputWindow* w = operation == DeleteUdpOutputWindow ? b.udpOutput : b.comOutput;
        system.m_listSelectedOutputWindows.AddTail(w);
        QVERIFY(DeleteFirstOutputWindow(core));
        // The pointer is only compared with the list's entries here, not followed, as the window
        // has been deleted.
        QVERIFY(!system.m_listOutputWindows.Contains(w));
        // One sum serves both cases: deleting the UDP-bound window leaves 0 + 1, deleting the
        // serial-bound one 1 + 0.
        QCOMPARE(udp->m_boundWindows.GetCount() + com->m_boundWindows.GetCount(), 1);
        break;
    }
    case ClearCommands:
        system.m_listSelectedOutputWindows.AddTail(b.udpOutput);
        system.m_listSelectedOutputWindows.AddTail(b.comOutput);
        QCOMPARE(ClearOutputWindowCommands(core), 2);
        // Both windows outlive this command but lose their target, and neither target has a window
        // left to poll.
        QCOMPARE(udp->m_boundWindows.GetCount() + com->m_boundWindows.GetCount(), 0);
        QVERIFY(!b.udpOutput->m_pTarget && !b.comOutput->m_pTarget);
        break;
    }
    // Checked after every operation: letting an element go must not stop the sources that fed it.
    QVERIFY(b.SourcesKeepRunning());
}

QTEST_MAIN(TestElementRemoval)
#include "tst_thread_elementremoval.moc"
