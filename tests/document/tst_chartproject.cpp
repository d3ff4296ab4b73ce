#include "ChartTesting.h"
#include "FileTesting.h"
#include "ProjectTesting.h"
#include "charts/Chart.h"
#include "charts/ChartHistogram.h"
#include "charts/ChartTrace.h"
#include "document/LiveRunControl.h"
#include "model/ModelLock.h"
#include "model/Subscriber.h"
#include "platform/Color.h"
#include "platform/UdpSocket.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using namespace projecttest;
using namespace charttest;

namespace {

constexpr int kChartProjectWait = 10000;
constexpr qint32 kSourceId = 101;   // the project's UDP source, templates "$T0" with two elements

// A chart of the kind fed by element k of "$T0" by name, as the palette and the
// properties dialog make one, laid out in the stand-in view.
CChart* AddChart(CSystem& system, qint32 kind, const RECT& rc, const QString& title, qint32 element)
{
    auto* chart = new CChart;
    chart->id = system.m_listCharts.GetUniqueRandomId(32000);
    chart->SetKind(kind);
    chart->m_strTitle = title;
    chart->SetRange(kind == CHART_BAR ? -50.0 : 0.0, 100.0, 10.0, 5.0);
    chart->Create(StandInView(), &system, rc);
    chart->Rescale();
    ChartTraceSpec spec;
    spec.sourceId = kSourceId;
    spec.sensorId = 1;
    spec.externalId = 0;
    spec.element = element;
    spec.name = QStringLiteral("$T0");
    spec.capacity = kind == CHART_LINE ? 10000 : 100;
    spec.colour = 0x0000FF;
    ChartTrace* trace = chart->AddTrace(spec);
    trace->m_strLegend = QStringLiteral("e%1").arg(element);
    trace->m_bInLegend = true;
    chart->Render();
    vx::ModelLocker lock(vx::ModelLock());
    system.m_listCharts.AddTail(chart);
    return chart;
}

// A project with one of every source and target kind and a line, a column and a bar chart.
void BuildChartProject(DocFixture& f, const QTemporaryDir& dir)
{
    BuildProject(f, 0, dir.filePath(QStringLiteral("none.csv")), QStringLiteral("/nonexistent-vistrel/ttyVX1"),
                 SmallProject());
    CSystem& system = f.doc->System();
    AddChart(system, CHART_LINE, RECT{10, 10, 410, 310}, QStringLiteral("Line Chart"), 1);
    AddChart(system, CHART_COLUMN, RECT{420, 10, 720, 210}, QStringLiteral("Column Chart"), 0);
    AddChart(system, CHART_BAR, RECT{420, 220, 720, 420}, QStringLiteral("Bar Chart"), 1);
}

// The chart project saved to a new file in the folder; the file's path.
QString SaveChartProject(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    DocFixture f;
    BuildChartProject(f, dir);
    return f.doc->OnSaveDocument(path) ? path : QString();
}

// A document on the stand-in view with the project opened.
std::unique_ptr<DocFixture> OpenInView(const QString& path)
{
    auto g = std::make_unique<DocFixture>();
    g->doc->SetView(StandInView(), nullptr);
    return g->doc->OnOpenDocument(path) ? std::move(g) : nullptr;
}

CChart* ChartOfKind(CSystem& system, qint32 kind)
{
    for (CChart* chart : system.m_listCharts.Items<CChart>())
        if (chart->m_nKind == kind)
            return chart;
    return nullptr;
}

int SamplesOf(const CChart& chart)
{
    std::lock_guard lock(chart.TraceLock());
    auto* trace = chart.m_dataTraces.FirstAs<ChartTrace>();
    return trace ? trace->m_nCount : -1;
}

} // namespace

class TestChartProject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chartsOpenRunAndSaveBack();
    void liveValuesReachTheTraces();
    void chartsOfOtherKindsOpenAndSave();
    void demoTracesAnimateWithoutASource();
};

void TestChartProject::chartsOpenRunAndSaveBack()
{
    QTemporaryDir dir;
    const QString path = SaveChartProject(dir, QStringLiteral("charts.bvxl"));
    QVERIFY(!path.isEmpty());
    const std::unique_ptr<DocFixture> opened = OpenInView(path);
    QVERIFY(opened);
    DocFixture& g = *opened;
    QCOMPARE(g.ui.Messages().size(), 0);
    CSystem& system = g.doc->System();
    QCOMPARE(system.m_listCharts.GetCount(), 3);
    for (CChart* chart : system.m_listCharts.Items<CChart>()) {
        // bound to the view and the model, laid out, empty, subscribed to its element
        QCOMPARE(chart->m_pSystem, &system);
        QVERIFY(!chart->Bitmap().isNull());
        QCOMPARE(chart->m_dataTraces.GetCount(), 1);
        QCOMPARE(SamplesOf(*chart), 0);
        const auto* trace = chart->m_dataTraces.FirstAs<ChartTrace>();
        CUDPSourceSensorItem* item =
            g.frame.m_udpManager.m_sources.FirstAs<CUDPSource>()->m_sensors.FirstAs<CUDPSourceSensorItem>();
        QVERIFY(item->FindSubscriber(SUBSCRIBER_CHART, chart->id, trace->m_nElement));
        QCOMPARE(chart->m_demoTraces.GetCount(), chart->m_nKind == CHART_LINE ? 3 : 5);
    }
    QCOMPARE(ChartOfKind(system, CHART_BAR)->m_dYMin, -50.0);

    // saved again: the same bytes, and again after reopening the first file
    const QString again = dir.filePath(QStringLiteral("again.bvxl"));
    QVERIFY(g.doc->OnSaveDocument(again));
    QCOMPARE(FileBytes(again), FileBytes(path));
    QVERIFY(g.doc->OnOpenDocument(path));
    QVERIFY(g.doc->OnSaveDocument(again));
    QCOMPARE(FileBytes(again), FileBytes(path));
}

void TestChartProject::liveValuesReachTheTraces()
{
    QTemporaryDir dir;
    const std::unique_ptr<DocFixture> opened = OpenInView(SaveChartProject(dir, QStringLiteral("live.bvxl")));
    QVERIFY(opened);
    DocFixture& g = *opened;
    CSystem& system = g.doc->System();
    auto* source = g.frame.m_udpManager.m_sources.FirstAs<CUDPSource>();
    const quint16 port = source->Socket().LocalPort();
    QVERIFY(port != 0);
    vx::UdpSocket sender;
    QVERIFY(sender.Open());
    const auto send = [&](const QByteArray& row) {
        return sender.SendTo(row.constData(), row.size(), 0x7F000001, port) == row.size();
    };

    CChart* line = ChartOfKind(system, CHART_LINE);
    CChart* column = ChartOfKind(system, CHART_COLUMN);
    CChart* bar = ChartOfKind(system, CHART_BAR);
    system.m_dElapsed = 0.0;
    QVERIFY(send("$T0,1.5,20"));
    QTRY_COMPARE_WITH_TIMEOUT(SamplesOf(*line), 1, kChartProjectWait);
    QTRY_COMPARE_WITH_TIMEOUT(SamplesOf(*column), 1, kChartProjectWait);
    QTRY_COMPARE_WITH_TIMEOUT(SamplesOf(*bar), 1, kChartProjectWait);

    // half the time span later the second row: the line runs from it back to the first
    system.m_dElapsed = line->m_dTimeSpan / 2.0;
    line->Render();
    const RECT plot = line->m_rcPlot;
    const auto yOf = [line, &plot](double v) { return int(plot.bottom - (v - line->m_dYMin) * line->m_dYScale); };
    const int xFirst = int(plot.right - line->m_dTimeSpan / 2.0 * line->m_dXScale);
    const QColor red(255, 0, 0);
    QVERIFY(QColor(line->Bitmap().pixel(xFirst, yOf(20.0))) != red);   // one sample: no line yet

    QVERIFY(send("$T0,-2.5,42"));
    QTRY_COMPARE_WITH_TIMEOUT(SamplesOf(*line), 2, kChartProjectWait);
    QTRY_COMPARE_WITH_TIMEOUT(SamplesOf(*column), 2, kChartProjectWait);
    QTRY_COMPARE_WITH_TIMEOUT(SamplesOf(*bar), 2, kChartProjectWait);
    {
        std::lock_guard lock(line->TraceLock());
        const auto* trace = line->m_dataTraces.FirstAs<ChartTrace>();
        QCOMPARE(trace->m_values[0], 20.0);
        QCOMPARE(trace->m_values[1], 42.0);
        QCOMPARE(trace->m_times[1], line->m_dTimeSpan / 2.0);
    }
    line->Render();
    const auto redNear = [&](int x, double y) {
        for (int dy = -1; dy <= 1; ++dy)
            if (QColor(line->Bitmap().pixel(x, int(y) + dy)) == red)
                return true;
        return false;
    };
    QVERIFY(redNear(xFirst, yOf(20.0)));
    const int xMiddle = (plot.right + xFirst) / 2;
    const double yMiddle = yOf(42.0) + (yOf(20.0) - yOf(42.0)) * double(plot.right - xMiddle) / (plot.right - xFirst);
    QVERIFY(redNear(xMiddle, yMiddle));
    QVERIFY(!redNear(xMiddle, yMiddle - 20));

    // the column shows the newest value of element 0, the bar that of element 1
    column->Render();
    bar->Render();
    const auto* columnTrace = column->m_dataTraces.FirstAs<ChartTrace>();
    QCOMPARE(columnTrace->m_values[1], -2.5);
    QVERIFY(columnTrace->m_rcColumn.IsEmpty());   // negative on a range from 0: not drawn
    const auto* barTrace = bar->m_dataTraces.FirstAs<ChartTrace>();
    const RECT barRect = barTrace->m_rcColumn;
    QCOMPARE(barRect.bottom, bar->m_rcPlot.bottom);
    QCOMPARE(QColor(bar->Bitmap().pixel((barRect.left + barRect.right) / 2, barRect.top + 2)), red);
}

void TestChartProject::chartsOfOtherKindsOpenAndSave()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("charts.bvxl"));
    QByteArray bytes;
    {
        DocFixture f;
        BuildChartProject(f, dir);
        // a scaled map has no helper this version makes: it is stored as a plain chart
        auto* plain = new CChart;
        plain->SetKind(CHART_SCALEDMAP);
        plain->id = 4321;
        plain->m_rcChart = RECT{10, 10, 310, 210};
        plain->m_rcBitmap = RECT{0, 0, 300, 200};
        f.doc->System().m_listCharts.AddTail(plain);
        QVERIFY(f.doc->OnSaveDocument(path));
        bytes = FileBytes(path);
    }

    // the line chart's kind changed in the file to kinds without a helper and to one this
    // version does not know: each opens, shows its frame and saves back the same bytes
    QByteArray utf16 = QByteArray::fromHex("fffeff0a");
    for (QChar c : QStringLiteral("Line Chart"))
        utf16.append(char(c.unicode())).append('\0');
    const qsizetype at = bytes.indexOf(utf16);
    QVERIFY(at > 0);
    // after the title: the empty axis label, six colours and seven ints, then the kind
    const qsizetype kindAt = at + utf16.size() + 4 + 6 * 4 + 7 * 4;
    QCOMPARE(bytes.mid(kindAt, 4), QByteArray::fromHex("08000000"));
    // what a project opened in a view saves back (the view lays every chart out)
    const auto resaved = [&dir](const QString& name, const QByteArray& file) {
        const QString from = dir.filePath(name + QStringLiteral(".bvxl"));
        const QString to = dir.filePath(name + QStringLiteral("-again.bvxl"));
        DocFixture h;
        h.doc->SetView(charttest::StandInView(), nullptr);
        if (!WriteFile(from, file) || !h.doc->OnOpenDocument(from) || !h.doc->OnSaveDocument(to))
            return QByteArray();
        return FileBytes(to);
    };
    const QByteArray baseline = resaved(QStringLiteral("baseline"), bytes);
    QVERIFY(!baseline.isEmpty());
    for (qint32 kind : std::initializer_list<qint32>{CHART_DATAANALYZER, CHART_SCALEDMAP, CHART_SCALEDMANIFEST, CHART_SCALEDORIENTATION, 77}) {
        QByteArray changed = bytes;
        changed[kindAt] = char(kind);
        const QString other = dir.filePath(QStringLiteral("kind%1.bvxl").arg(kind));
        QVERIFY(WriteFile(other, changed));
        DocFixture g;
        g.doc->SetView(charttest::StandInView(), nullptr);
        QVERIFY2(g.doc->OnOpenDocument(other), qPrintable(QString::number(kind)));
        CChart* chart = nullptr;
        for (CChart* c : g.doc->System().m_listCharts.Items<CChart>())
            if (c->m_nKind == kind && c->m_strTitle == QStringLiteral("Line Chart"))
                chart = c;
        QVERIFY(chart);
        QVERIFY(!chart->m_pHelper);
        // drawn as a chart without a helper: its background and frame
        QImage canvas(chart->m_rcChart.right + 20, chart->m_rcChart.bottom + 20, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(QColor(0xFF, 0x00, 0xFF));
        QPainter p(&canvas);
        chart->DrawStaticOn(p, 0, 0);
        chart->DrawDynamicOn(p, 0, 0);
        p.end();
        const RECT& rc = chart->m_rcChart;
        QCOMPARE(QColor(canvas.pixel(rc.left + rc.Width() / 2, rc.top + 3)), QColor(vx::ToQColor(chart->m_crBackground)));
        QCOMPARE(QColor(canvas.pixel(rc.left, rc.top + rc.Height() / 2)), QColor(Qt::black));
        const QString again = dir.filePath(QStringLiteral("again%1.bvxl").arg(kind));
        QVERIFY(g.doc->OnSaveDocument(again));
        const QByteArray saved = FileBytes(again);
        // the same bytes as the line chart's project saves back, but for the kind
        changed = baseline;
        changed[kindAt] = char(kind);
        qsizetype differs = 0;
        while (differs < qMin(saved.size(), changed.size()) && saved[differs] == changed[differs])
            ++differs;
        QVERIFY2(saved == changed, qPrintable(QStringLiteral("kind %1 differs at byte %2 of %3 (chart at %4)").arg(kind).arg(differs).arg(changed.size()).arg(at)));
    }
}

void TestChartProject::demoTracesAnimateWithoutASource()
{
    DocFixture f;
    CSystem& system = f.doc->System();
    auto* chart = new CChart;
    chart->SetKind(CHART_LINE);
    chart->SetRange(0.0, 100.0, 10.0, 5.0);
    chart->Create(StandInView(), &system, RECT{0, 0, 400, 300});
    system.m_listCharts.AddTail(chart);
    chart->Render();
    const QImage still = chart->Bitmap().copy();

    CLiveRunControl control(f.frame);
    control.OnDemoMode();   // demo traces emptied, new periods
    QVERIFY(system.m_bDemoMode);
    for (int tick = 0; tick < 20; ++tick)
        control.OnTimer(CLiveRunControl::TIMER_VIEW_REFRESH);
    QCOMPARE(chart->m_nDemoTick, 20);
    for (ChartTrace* trace : chart->m_demoTraces.Items<ChartTrace>())
        QCOMPARE(trace->m_nCount, 20);
    chart->Render();
    QVERIFY(chart->Bitmap() != still);   // three sine traces and their legend lines
}

QTEST_MAIN(TestChartProject)
#include "tst_chartproject.moc"
