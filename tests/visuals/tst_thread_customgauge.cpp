// A custom gauge fed by a receiver thread while the user-interface thread draws
// and copies it: every value and needle angle read belong together.

#include "ChartTesting.h"
#include "charts/Chart.h"
#include "visuals/ChartCustomGauge.h"

#include <QDeadlineTimer>
#include <QPainter>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace charttest;

class TestThreadCustomGauge : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void valueAndAngleArePublishedTogether();
};

void TestThreadCustomGauge::valueAndAngleArePublishedTogether()
{
    CChart chart;
    chart.SetKind(CHART_CUSTOMGAUGE);
    auto* gauge = static_cast<CChartCustomGauge*>(chart.CreateCustomGauge());
    chart.Create(StandInView(), nullptr, RECT{0, 0, 200, 200});
    gauge->SetFullCircle();
    gauge->SetRange(0.0, 1000.0);
    gauge->SetMajorDivisions(10);

    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::thread receiver([&] {
        for (int i = 0; !stop.load(); ++i) {
            gauge->SetValue(double(i % 1000));
            written.fetch_add(1);
        }
    });
    QImage image(200, 200, QImage::Format_RGB32);
    int torn = 0;
    int reads = 0;
    // until the receiver has written a good many values, however slow the machine;
    // a receiver that stops getting through fails here rather than at CTest's limit
    const QDeadlineTimer deadline(std::chrono::minutes(2));
    while ((written.load() < 20000 || reads < 200) && !deadline.hasExpired()) {
        double value = 0.0;
        double angle = 0.0;
        gauge->GetValue(value, angle);
        torn += angle != value / 1000.0 * 360.0 ? 1 : 0;
        ++reads;
        if (reads % 50 == 0) {
            QPainter p(&image);
            gauge->DrawDynamic(p);
        }
    }
    stop.store(true);
    receiver.join();
    QVERIFY2(written.load() >= 20000,
             qPrintable(QStringLiteral("the receiver wrote only %1 values in two minutes").arg(written.load())));
    QCOMPARE(torn, 0);
}

QTEST_MAIN(TestThreadCustomGauge)
#include "tst_thread_customgauge.moc"
