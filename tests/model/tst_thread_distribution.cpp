// The value distribution on a receiving thread while the user-interface thread
// subscribes, unsubscribes and deletes consumers and templates. Also built and
// run under ThreadSanitizer.

#include "ModelTesting.h"
#include "SourceTesting.h"
#include "charts/Chart.h"
#include "charts/ChartHistogram.h"
#include "charts/ChartTrace.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "links/DataSourceMgr.h"
#include "model/CircularTextBuffer.h"
#include "model/ModelLock.h"
#include "model/SensorDataLogger.h"
#include "model/Subscriber.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"
#include "model/UDPTargetCommand.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace {

constexpr int kElements = 8;

// The consumers the user-interface thread keeps alive, with what deletes each.
struct Consumer
{
    CNode* object;
    qint32 category;
};

} // namespace

class TestThreadDistribution : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void distributionWhileConsumersComeAndGo();
};

void TestThreadDistribution::distributionWhileConsumersComeAndGo()
{
    QTemporaryDir dir;
    CSystem system;
    auto source = std::make_unique<TestSource>();
    source->id = 5;
    source->m_pSystem = &system;
    CDataSourceMgr sources;
    sources.AddSource(source->id, SOURCE_UDP, source.get());
    TestTarget target;
    target.id = 9;
    CUDPTargetCommand* command = target.AddCommand(0, QStringLiteral("Set"), QStringLiteral("SET"));
    command->m_nCommandType = COMMAND_VALUES;

    // the receiver finds a template by its name as soon as it is listed: it is filled
    // under the lock
    const auto addTemplate = [&](const QString& idText) {
        vx::ModelLocker lock(vx::ModelLock());
        CUDPSourceSensorItem* item = source->AddSensor(0, idText);
        item->m_strExtName = idText;
        for (int i = 0; i < kElements; ++i)
            item->AddElement(i, QStringLiteral("v%1").arg(i));
        return item;
    };
    addTemplate(QStringLiteral("A"));
    addTemplate(QStringLiteral("B"));

    // The receiver: each row is looked up and handled under the lock, as a datagram is.
    std::atomic<bool> stop{false};
    std::atomic<int> rows{0};
    std::thread receiver([&] {
        QStringList fields{QString()};
        for (int i = 0; i < kElements; ++i)
            fields << QString();
        int n = 0;
        while (!stop) {
            fields[0] = n % 2 ? QStringLiteral("A") : QStringLiteral("b");
            for (int i = 1; i <= kElements; ++i)
                fields[i] = QString::number((n + i) % 120) + QStringLiteral(".5%");
            vx::ModelLocker lock(vx::ModelLock());
            if (CUDPSourceSensorItem* item = source->FindSensorByName(fields[0]))
                source->HandleMatchedRow(*item, fields, 1);
            ++n;
            ++rows;
        }
    });
    // (a check that fails returns with the receiver stopped and joined)
    auto quiet = qScopeGuard([&] {
        stop = true;
        receiver.join();
    });

    QList<Consumer> alive;
    const auto remove = [&](const Consumer& c) {
        vx::ModelLocker lock(vx::ModelLock());
        sources.UnsubscribeConsumer(c.object, c.category);
        if (c.category == SUBSCRIBER_INPUT_WINDOW) {
            system.m_listInputWindows.RemoveAndDelete(c.object);
        } else if (c.category == SUBSCRIBER_CHART) {
            system.m_listCharts.RemoveAndDelete(c.object);
        } else {
            target.DetachOutputWindow(static_cast<COutputWindow*>(c.object));
            system.DeleteOutputWindow(static_cast<COutputWindow*>(c.object));
        }
    };
    const int kinds[] = {INPUTWIN_CIRCULAR, INPUTWIN_SCROLL, INPUTWIN_STACK, INPUTWIN_PITCHROLL,
                         INPUTWIN_ORIENTATION3D, INPUTWIN_DATALOG, INPUTWIN_TEXT};

    for (int round = 0; round < 300; ++round) {
        auto* item = source->FindSensorByName(round % 2 ? QStringLiteral("A") : QStringLiteral("B"));
        const int k = round % kElements;

        // a window of some kind, made and subscribed the way a dialog does
        CUDPGauge* window = nullptr;
        {
            vx::ModelLocker lock(vx::ModelLock());
            window = AddComponent<CUDPGauge>(system.m_listInputWindows, kinds[round % 7]);
            if (window->m_nKind == INPUTWIN_SCROLL)
                window->m_pScrollBuffer = new CCircularTextBuffer;
            if (window->m_nKind == INPUTWIN_DATALOG) {
                window->m_pLogger = new CSensorDataLogger;
                auto* column = new CSensorDataLoggerItem;
                column->m_nElement = k;
                window->m_pLogger->m_items.AddTail(column);
                window->m_pLogger->Open(dir.filePath(QStringLiteral("log%1.csv").arg(round)), {}, {});
            }
        }
        {
            // the receiver reads the channel as soon as the subscription is listed
            vx::ModelLocker lock(vx::ModelLock());
            item->Subscribe(SUBSCRIBER_INPUT_WINDOW, window->id, k, window, true)->m_nChannel = round % 5;
        }
        alive << Consumer{window, SUBSCRIBER_INPUT_WINDOW};

        CChart* chart = nullptr;
        {
            vx::ModelLocker lock(vx::ModelLock());
            chart = AddComponent<CChart>(system.m_listCharts, round % 2 ? CHART_LINE : CHART_HISTOGRAM);
            chart->m_pSystem = &system;
            if (chart->m_nKind == CHART_HISTOGRAM) {
                auto* histogram = new CChartHistogram;
                histogram->MakeBins(12, 0.0, 120.0);
                chart->SetHelper(histogram);
            } else {
                auto* trace = new ChartTrace;
                trace->SetCapacity(50);
                trace->m_nSourceId = source->id;
                trace->m_strName = item->m_strExtName;
                trace->m_nElement = k;
                chart->m_dataTraces.AddTail(trace);
            }
        }
        item->Subscribe(SUBSCRIBER_CHART, chart->id, k, chart, true);
        alive << Consumer{chart, SUBSCRIBER_CHART};

        COutputWindow* bridge = system.AddOutputWindow(nullptr, 0, 0, OUTPUTWIN_BRIDGE, 0, QString());
        {
            vx::ModelLocker lock(vx::ModelLock());
            bridge->SetTargetCommand(command->id, command);
            bridge->m_nValueIndex = k;
        }
        target.AttachOutputWindow(bridge);
        item->Subscribe(SUBSCRIBER_OUTPUT_WINDOW, bridge->id, k, bridge, true);
        alive << Consumer{bridge, SUBSCRIBER_OUTPUT_WINDOW};

        // what drawing reads, under the lock
        {
            vx::ModelLocker lock(vx::ModelLock());
            double sum = 0.0;
            for (CUDPGauge* w : system.m_listInputWindows.Items<CUDPGauge>())
                sum += w->m_dValue + w->m_dRoll;
            QVERIFY(!std::isnan(sum));
        }

        // the receiver gets at least one row into every round
        const int seen = rows;
        QElapsedTimer waited;
        waited.start();
        while (rows == seen && waited.elapsed() < 60000)
            std::this_thread::yield();

        // consumers go, oldest first, and now and then one subscription only
        while (alive.size() > 18)
            remove(alive.takeFirst());
        if (round % 3 == 0 && !alive.isEmpty())
            source->RemoveSubscribersOf(alive.last().category, alive.last().object);
        // and now and then a template with everything subscribed to it
        if (round % 50 == 49) {
            source->DeleteSensorItem(source->FindSensorByName(QStringLiteral("B")));
            addTemplate(QStringLiteral("B"));
        }
    }
    QVERIFY(rows >= 300);
    while (!alive.isEmpty())
        remove(alive.takeFirst());
    quiet.dismiss();
    stop = true;
    receiver.join();

    for (CUDPSourceSensorItem* item : source->m_sensors.Items<CUDPSourceSensorItem>())
        QCOMPARE(item->GetSubscriberCount(), 0);
    QCOMPARE(system.m_listInputWindows.GetCount(), 0);
    QCOMPARE(system.m_listCharts.GetCount(), 0);
    QCOMPARE(target.m_boundWindows.GetCount(), 0);
}

QTEST_GUILESS_MAIN(TestThreadDistribution)
#include "tst_thread_distribution.moc"
