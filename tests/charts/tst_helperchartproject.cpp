// A project holding a histogram, a stretch column, a stretch bar and a data
// analyzer: saved, opened in a view (each chart laid out and subscribed to its
// element), saved back to the same bytes; values from a real UDP source on the
// loopback reach every bound chart.

#include "ChartTesting.h"
#include "FileTesting.h"
#include "ProjectTesting.h"
#include "charts/Chart.h"
#include "charts/ChartDataAnalyzer.h"
#include "charts/ChartHistogram.h"
#include "charts/ChartStretchColBar.h"
#include "model/ModelLock.h"
#include "model/Subscriber.h"
#include "platform/UdpSocket.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace projecttest;
using namespace charttest;

namespace {

// Milliseconds. This is an upper limit, since the waiting macros return as soon as the value
// matches.
constexpr int kHelperChartProjectWait = 10000;
constexpr qint32 kSourceId = 101;   // the project's UDP source, template "$T0" with two elements

// Finishes a chart and adds it to the system. The id is drawn while the chart is still outside the
// list, and each chart is added before the next one draws its id, so the ids stay distinct. Layout
// and rendering come before the lock, which covers only the change to the list.
CChart* Place(CSystem& system, CChart* chart, qint32 kind, const RECT& rc, const QString& title)
{
    chart->id = system.m_listCharts.GetUniqueRandomId(32000);
    chart->SetKind(kind);
    chart->m_strTitle = title;
    chart->Create(StandInView(), &system, rc);
    chart->Rescale();
    chart->Render();
    vx::ModelLocker lock(vx::ModelLock());
    system.m_listCharts.AddTail(chart);
    return chart;
}

// Builds the small project first, because the charts refer to its UDP source and sensor by id. The
// analyzer is bound to no source, so the test expects neither a subscription nor a value of it.
void BuildHelperProject(DocFixture& f, const QTemporaryDir& dir)
{
    BuildProject(f, 0, dir.filePath(QStringLiteral("none.csv")), QStringLiteral("/nonexistent-vistrel/ttyVX1"),
                 SmallProject());
    CSystem& system = f.doc->System();
    // The sensor's id is read from the built project, not assumed, so the charts' bindings match
    // whatever id it was given.
    const qint32 sensorId = f.frame.m_udpManager.m_sources.FirstAs<CUDPSource>()
                                ->m_sensors.FirstAs<CUDPSourceSensorItem>()->id;

    auto* histogram = new CChart;
    histogram->CreateHistogram(10, 0.0, 10.0);
    auto* h = histogram->HelperAs<CChartHistogram>();
    h->m_nSourceId = kSourceId;
    h->m_nSensorId = sensorId;
    h->m_nElement = 0;
    Place(system, histogram, CHART_HISTOGRAM, RECT{10, 10, 310, 230}, QStringLiteral("Histogram (ID: 1)"));

    for (bool horizontal : {false, true}) {
        auto* chart = new CChart;
        const RECT rc = horizontal ? RECT{400, 10, 700, 90} : RECT{320, 10, 400, 310};
        chart->m_crPlotBackground = 0xD2D2D2;
        chart->CreateStretchColBar(horizontal, rc, 0, 100, 10);
        auto* bar = chart->HelperAs<CChartStretchColBar>();
        bar->m_nSourceId = kSourceId;
        bar->m_nSensorId = sensorId;
        // The bar shares element 0 with the histogram and the column takes element 1, so one row
        // must deliver two different values to the right charts.
        bar->m_nElement = horizontal ? 0 : 1;
        chart->m_nDecimals = 0;
        chart->SetRange(0, 100, 10, 1);
        // The number in the title is only text, 0 for the column and 1 for the bar; the real id is
        // drawn in Place.
        Place(system, chart, CHART_STRETCHCOLBAR, rc, QStringLiteral("Stretch ColBar (ID: %1)").arg(horizontal));
    }

    auto* analyzer = new CChart;
    analyzer->CreateDataAnalyzer(RECT{10, 320, 610, 720});
    Place(system, analyzer, CHART_ANALYZER, RECT{10, 320, 610, 720}, QStringLiteral("Data Analyzer (ID: 2)"));
}

// The view is set before the file is opened, so that the charts can be bound to it as they are
// read. Returns null if opening fails; otherwise the caller owns the fixture.
std::unique_ptr<DocFixture> OpenInView(const QString& path)
{
    auto g = std::make_unique<DocFixture>();
    g->doc->SetView(StandInView(), nullptr);
    return g->doc->OnOpenDocument(path) ? std::move(g) : nullptr;
}

// Picks charts by the type of their helper. The pointers are borrowed from the system's list and
// must not outlive it.
template <typename T> QList<CChart*> ChartsWith(CSystem& system)
{
    QList<CChart*> found;
    for (CChart* chart : system.m_listCharts.Items<CChart>())
        if (chart->HelperAs<T>())
            found << chart;
    return found;
}

} // namespace

class TestHelperChartProject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openRunAndSaveBack();
};

// The stages build on one another: save, reopen, save again, then receive. A failed check leaves
// the slot at once, so later lines can rely on the earlier checks.
void TestHelperChartProject::openRunAndSaveBack()
{
    // Declared before the opened document, so the directory is removed only after that document is
    // gone.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("helpers.bvxl"));
    {
        // This fixture ends with its block, so what is checked below comes from the file and not
        // from the charts built here.
        DocFixture f;
        BuildHelperProject(f, dir);
        QVERIFY(f.doc->OnSaveDocument(path));
        QCOMPARE(f.ui.Messages().size(), 0);
    }
    const std::unique_ptr<DocFixture> opened = OpenInView(path);
    QVERIFY(opened);
    DocFixture& g = *opened;
    QCOMPARE(g.ui.Messages().size(), 0);
    CSystem& system = g.doc->System();
    QCOMPARE(system.m_listCharts.GetCount(), 4);
    auto* source = g.frame.m_udpManager.m_sources.FirstAs<CUDPSource>();
    CUDPSourceSensorItem* item = source->m_sensors.FirstAs<CUDPSourceSensorItem>();
    for (CChart* chart : system.m_listCharts.Items<CChart>()) {
        QVERIFY(chart->m_pHelper);
        QVERIFY2(!chart->Bitmap().isNull(), "a chart read back is not bound to the view");
    }
    const QList<CChart*> histograms = ChartsWith<CChartHistogram>(system);
    const QList<CChart*> bars = ChartsWith<CChartStretchColBar>(system);
    QCOMPARE(histograms.size(), 1);
    QCOMPARE(bars.size(), 2);
    QCOMPARE(ChartsWith<CChartDataAnalyzer>(system).size(), 1);
    // The lookup uses the id of the chart as loaded, so it fails if the id and the subscription
    // disagree after reading.
    QVERIFY(item->FindSubscriber(SUBSCRIBER_CHART, histograms[0]->id, 0));
    for (CChart* chart : bars)
        QVERIFY(item->FindSubscriber(SUBSCRIBER_CHART, chart->id, chart->HelperAs<CChartStretchColBar>()->m_nElement));

    // saved again: the same bytes
    const QString again = dir.filePath(QStringLiteral("again.bvxl"));
    // Saving comes before any row is sent, so received samples cannot make the two files differ.
    QVERIFY(g.doc->OnSaveDocument(again));
    QCOMPARE(FileBytes(again), FileBytes(path));

    // running: a row on the loopback reaches every bound chart
    const quint16 port = source->Socket().LocalPort();
    QVERIFY(port != 0);
    vx::UdpSocket sender;
    QVERIFY(sender.Open());
    // After the template's word come element 0 with 1.5 and element 1 with 20.
    const QByteArray row("$T0,1.5,20");
    QCOMPARE(sender.SendTo(row.constData(), row.size(), 0x7F000001, port), row.size());
    auto* h = histograms[0]->HelperAs<CChartHistogram>();
    // Locks for one read at a time. Holding the lock during the whole wait would shut out any code
    // that needs it to add the sample.
    const auto total = [h] {
        vx::ModelLocker lock(vx::ModelLock());
        return h->m_nSampleTotal;
    };
    // Exactly one: the row's second element must not count as a sample of this histogram.
    QTRY_COMPARE_WITH_TIMEOUT(total(), 1, kHelperChartProjectWait);
    {
        vx::ModelLocker lock(vx::ModelLock());
        QCOMPARE(h->m_bins[1].m_nCount, 1);   // 1.5 over 0..10 in ten bins
    }
    for (CChart* chart : bars) {
        auto* bar = chart->HelperAs<CChartStretchColBar>();
        // The value is atomic and is read without the model lock. Each bar is waited for
        // separately, since the histogram's count does not show that the bars have been updated.
        QTRY_COMPARE_WITH_TIMEOUT(bar->m_dValue.load(), bar->m_nElement == 0 ? 1.5 : 20.0, kHelperChartProjectWait);
    }
}

QTEST_MAIN(TestHelperChartProject)
#include "tst_helperchartproject.moc"
