#include "ChartTesting.h"
#include "charts/Chart.h"
#include "charts/ChartHistogram.h"
#include "charts/ChartTrace.h"
#include "model/ModelLock.h"
#include "model/System.h"

#include <QtTest>
#include <atomic>
#include <thread>

class TestThreadChart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pushesWhileRendering();
    void histogramCountsWhileResized();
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

void TestThreadChart::histogramCountsWhileResized()
{
    // a receiver counting values (under the model lock, as the distribution does)
    // while the user-interface thread resizes the chart: growing the axis used to
    // read the chart's plot rectangle while the layout rewrote it
    CSystem system;
    CChart chart;
    chart.SetKind(CHART_HISTOGRAM);
    chart.CreateHistogram(10, 0.0, 100.0);
    chart.Create(charttest::StandInView(), &system, RECT{0, 0, 300, 200});
    auto* histogram = chart.HelperAs<CChartHistogram>();
    QVERIFY(histogram);
    histogram->SetAxis(5, 5);
    constexpr int kValues = 20000;
    std::atomic<bool> started{false};
    std::thread receiver([&] {
        for (int i = 0; i < kValues; ++i) {
            vx::ModelLocker lock(vx::ModelLock());
            histogram->AddValue(double(i % 100));
            started = true;
        }
    });
    while (!started) {
    }
    for (int round = 0; round < 300; ++round) {
        chart.m_rcChart = RECT{0, 0, 300, round % 2 == 0 ? 240 : 160};
        chart.Resize();
        chart.Render();
    }
    receiver.join();
    QCOMPARE(histogram->m_nSampleTotal, kValues);

    // the axis grows from the plot as last laid out, not from a stale height
    chart.m_rcChart = RECT{0, 0, 300, 400};
    chart.Resize();
    const qint32 top = histogram->m_nYAxisTop;
    // one bin filling up must grow the axis well before a million values
    for (int added = 0; histogram->m_nYAxisTop == top; ++added) {
        QVERIFY2(added < 1000000, "the axis never grew");
        histogram->AddValue(50.0);
    }
    const float expected =
        float(chart.m_rcPlot.Height()) * float(histogram->m_nGridStep) / float(histogram->m_nYAxisTop);
    QCOMPARE(histogram->m_fStepHeight, expected);
}

QTEST_MAIN(TestThreadChart)
#include "tst_thread_chart.moc"
