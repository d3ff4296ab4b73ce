#include "ChartTesting.h"
#include "charts/Chart.h"
#include "charts/ChartTrace.h"
#include "model/System.h"

#include <QtTest>
#include <atomic>
#include <thread>

class TestThreadChart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pushesWhileRendering();
};

void TestThreadChart::pushesWhileRendering()
{
    // a receiver pushing while the user-interface thread renders, resets and
    // replaces the traces (the sanitizers see any unguarded access)
    CSystem system;
    CChart chart;
    charttest::MakeBareChart(chart, CHART_LINE, RECT{0, 0, 200, 100}, 0.0, 100.0, &system);
    charttest::AddDataTrace(chart, 1, 1, 0x0000FF, 50);
    std::atomic<bool> stop{false};
    std::atomic<int> taken{0};
    std::thread receiver([&] {
        for (int i = 0; !stop; ++i)
            taken += chart.AddValue(1, 1, QString(), 0, double(i % 100));
    });
    for (int round = 0; round < 200; ++round) {
        chart.Render();
        if (round % 50 == 25) {
            chart.DeleteAllTraces();
            charttest::AddDataTrace(chart, 1, 1, 0x0000FF, 50);
        }
        if (round % 10 == 5)
            chart.Reset();
    }
    stop = true;
    receiver.join();
    QVERIFY(taken >= 0);
}

QTEST_MAIN(TestThreadChart)
#include "tst_thread_chart.moc"
