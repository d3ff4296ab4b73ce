// Live frames while a receiver thread writes values, as the distribution writes
// them: windows of every kind, output windows, plain charts, custom gauges, a stretch
// bar and a histogram change between and during frames. The frames read what they
// draw under the locks the writer holds; once the writer stops, a live frame equals a
// one-pass render of the same state.

#include "LiveCanvasTesting.h"
#include "charts/ChartHelper.h"
#include "model/ModelLock.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace livecanvastest;

namespace {

// Every element of the scene gets a new value, as a distribution writes and marks them.
void Feed(CSystem& system, int round)
{
    const double v = std::fmod(13.0 * round, 100.0);
    NewValues(system, v);
    for (CChart* chart : system.m_listCharts.Items<CChart>()) {
        if (auto* gauge = chart->HelperAs<CChartCustomGauge>()) {
            gauge->SetValue(std::fmod(v, 10.0));
        } else if (auto* bar = chart->HelperAs<CChartStretchColBar>()) {
            bar->m_dValue = std::fmod(v, 10.0);
        } else if (CChartHelper* helper = chart->m_pHelper) {
            // (a histogram counts under the model lock, as the distribution calls it)
            struct : ChartValueRow
            {
                double After(int) override { return 0.0; }
            } row;
            std::lock_guard lock(vx::ModelLock());
            helper->OnValue(0, v, row);
        } else {
            PushSamples(*chart, round * 0.3, system.m_dElapsed);
        }
        chart->MarkChanged();
    }
    std::lock_guard lock(vx::ModelLock());
    for (COutputWindow* w : system.m_listOutputWindows.Items<COutputWindow>()) {
        w->m_dValue = round % 2;
        w->MarkChanged();
    }
}

void AddEveryKind(LiveCanvasRig& rig)
{
    const qint32 tab = rig.display.CurrentTabId();
    AddScene(rig.system, tab);
    AddCustomGauge(rig.system, RECT{20, 420, 140, 540}, tab);
    AddCustomGauge(rig.system, RECT{20, 550, 140, 670}, tab);
    AddStretchBar(rig.system, RECT{160, 560, 190, 690}, false, tab);
    auto* histogram = new CChart;
    histogram->id = 700;
    histogram->SetKind(CHART_HISTOGRAM);
    histogram->CreateHistogram(20, 0.0, 100.0);
    histogram->Create(charttest::StandInView(), &rig.system, RECT{620, 460, 980, 600});
    histogram->SetTabId(tab);
    rig.system.m_listCharts.AddTail(histogram);
}

} // namespace

class TestThreadLiveCanvas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void framesWhileValuesArrive()
    {
        LiveCanvasRig rig;
        AddEveryKind(rig);
        rig.display.Render();
        rig.display.RenderLive();
        std::atomic<bool> stop{false};
        std::atomic<int> rounds{0};
        std::thread writer([&] {
            for (int round = 1; !stop.load(); ++round) {
                Feed(rig.system, round);
                rounds.store(round);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        int drawn = 0;
        const auto start = std::chrono::steady_clock::now();
        const auto until = start + std::chrono::milliseconds(1500);
        // (on a crowded machine the writer or the frames may lag: it gets longer, never forever)
        const auto giveUp = start + std::chrono::seconds(60);
        for (auto now = start; now < giveUp && (now < until || rounds.load() < 20 || drawn <= 10);
             now = std::chrono::steady_clock::now()) {
            rig.system.m_dElapsed += 30.0;
            drawn += rig.display.RenderLive() ? 1 : 0;
        }
        stop.store(true);
        writer.join();
        QVERIFY(rounds.load() >= 20);
        QVERIFY(drawn > 10);
        // the last values drawn everywhere they show
        Feed(rig.system, rounds.load() + 1);
        const QString diff = LiveAgainstOnePass(rig);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
};

QTEST_MAIN(TestThreadLiveCanvas)
#include "tst_thread_livecanvas.moc"
