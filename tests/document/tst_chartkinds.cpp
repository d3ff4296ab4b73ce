// Every chart kind on the palette through one life: placed, bound as its properties
// dialog binds it, fed a value through its template, saved and reopened, copied and
// pasted, saved to and placed from the gallery, and moved by demo mode. A kind added
// to the table gets all of it.

#include "ArchiveTesting.h"
#include "ChartTesting.h"
#include "ProjectTesting.h"
#include "charts/Chart.h"
#include "charts/ChartCondition.h"
#include "charts/ChartHelper.h"
#include "charts/ChartHistogram.h"
#include "charts/ChartKinds.h"
#include "charts/ChartStretchColBar.h"
#include "document/ComponentFactory.h"
#include "document/CustomGallery.h"
#include "document/PropertiesApply.h"
#include "model/ComponentRecords.h"
#include "model/CustomGaugeFolder.h"
#include "model/OutputTemplate.h"
#include "model/Subscriber.h"
#include "visuals/ChartCustomGauge.h"
#include "visuals/ChartIMUGestures.h"
#include "visuals/ThermalView.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

namespace {

constexpr qint32 kKindsSourceId = 101;
constexpr int kKindsElement = 1;

// What the kind's properties dialog sets before its OK: the element it listens to.
using KindsBindStep = std::function<void(CChart&, const CUDPSourceSensorItem&)>;

struct KindsLife
{
    qint32 image = 0;   // the palette picture (a kind's variants)
    KindsBindStep bind;      // null: the kind listens to nothing
    bool drawsValues = true;   // a bound value changes what it draws
    bool demo = false;         // demo mode moves it
    bool storesBinding = true; // its record keeps what it listens to
};

void KindsBindTrace(CChart& chart, const CUDPSourceSensorItem& item)
{
    ChartTraceSpec spec;
    spec.sourceId = kKindsSourceId;
    spec.sensorId = item.id;
    spec.externalId = item.m_nExternalId;
    spec.name = item.m_strExtName;
    spec.element = kKindsElement;
    spec.capacity = 100;
    spec.colour = 0x0000FF;
    chart.AddTrace(spec);
}

template <typename Helper> Helper& KindsHelperOf(CChart& chart)
{
    auto* helper = chart.HelperAs<Helper>();
    if (!helper)
        qFatal("the chart has no helper of its kind");
    return *helper;
}

QMap<qint32, KindsLife> KindsLives()
{
    QMap<qint32, KindsLife> lives;
    lives[CHART_LINE] = {0, &KindsBindTrace, true, true};
    lives[CHART_COLUMN] = {0, &KindsBindTrace, true, true};
    lives[CHART_HISTOGRAM] = {0, [](CChart& c, const CUDPSourceSensorItem& item) {
        auto& h = KindsHelperOf<CChartHistogram>(c);
        h.m_nSourceId = kKindsSourceId;
        h.m_nSensorId = item.id;
        h.m_nElement = kKindsElement;
    }, true, true};
    lives[CHART_STRETCHCOLBAR] = {0, [](CChart& c, const CUDPSourceSensorItem& item) {
        auto& bar = KindsHelperOf<CChartStretchColBar>(c);
        bar.m_nSourceId = kKindsSourceId;
        bar.m_nSensorId = item.id;
        bar.m_nElement = kKindsElement;
    }, true, true};
    lives[CHART_CUSTOMGAUGE] = {0, [](CChart& c, const CUDPSourceSensorItem& item) {
        auto& gauge = KindsHelperOf<CChartCustomGauge>(c);
        gauge.m_nSourceId = kKindsSourceId;
        gauge.m_nSensorId = item.id;
        gauge.m_nElementIndex = kKindsElement;
    }, true, true};
    lives[CHART_CONDITION] = {0, [](CChart& c, const CUDPSourceSensorItem& item) {
        auto& monitor = KindsHelperOf<CChartCondition>(c);
        auto* test = new CChartConditionTest;
        test->id = 7;
        test->m_strName = QStringLiteral("over ten");
        test->m_connection.m_nSourceId = kKindsSourceId;
        test->m_connection.m_nSensorItemId = item.id;
        test->m_connection.m_nElement = kKindsElement;
        test->m_nOperator = CONDITION_GREATER;
        test->m_dThreshold = 10.0;
        monitor.m_tests.AddTail(test);
    }, true, false};
    lives[CHART_IMUGESTURES] = {0, [](CChart& c, const CUDPSourceSensorItem& item) {
        auto& imu = KindsHelperOf<CChartIMUGestures>(c);
        imu.m_nSourceId = kKindsSourceId;
        for (int g = 0; g < CChartIMUGestures::kGroups; ++g) {
            imu.m_nTemplateIds[g] = item.id;
            imu.m_nElements[g * 3] = 0;
        }
        imu.SetWindowLengths(25, 25, 25);
    }, true, false};
    lives[CHART_THERMAL] = {0, [](CChart& c, const CUDPSourceSensorItem& item) {
        auto& view = KindsHelperOf<CThermalView>(c);
        view.m_nSourceId = kKindsSourceId;
        view.m_nTemplateId = item.id;
    }, false, false, false};   // its view is not stored: a reopened one listens to nothing
    lives[CHART_ANALYZER] = {0, nullptr, false};
    lives[CHART_CSVTIMELINE] = {0, nullptr, false};
    lives[CHART_MAP] = {0, nullptr, false};
    lives[CHART_IMU] = {0, nullptr, false};
    return lives;
}

// The chart as the canvas draws it in a live frame.
QImage KindsDrawn(CChart& chart)
{
    const RECT r = chart.PaintRect();
    QImage canvas(r.Width() + 40, r.Height() + 40, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(QColor(0xFF, 0x00, 0xFF));
    QPainter p(&canvas);
    chart.DrawStaticOn(p, 20 - r.left, 20 - r.top);
    chart.DrawDynamicOn(p, 20 - r.left, 20 - r.top);
    return canvas;
}

QByteArray KindsRecord(CChart& chart)
{
    return StoreRecord(chart);
}

// Whether the chart is subscribed to an element of the template.
bool KindsListens(const CUDPSourceSensorItem& item, const CChart& chart)
{
    for (const CSubscriber* s : item.m_subscribers.Items<CSubscriber>())
        if (s->m_nCategory == SUBSCRIBER_CHART && s->m_pConsumer == &chart)
            return true;
    return false;
}

// One row of values through the template's intake, as a receiver hands it on.
void KindsFeed(CUDPSourceSensorItem& item, double value)
{
    // a few rows, enough for the kinds that smooth what they show
    const QString text = QString::number(value);
    for (int row = 0; row < 30; ++row) {
        item.SetValueTexts({text, text, text, text}, 0);
        item.DistributeValues(false);
    }
}

} // namespace

class TestChartKinds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyKindLivesTheSameLife_data();
    void everyKindLivesTheSameLife();
};

void TestChartKinds::everyKindLivesTheSameLife_data()
{
    QTest::addColumn<qint32>("kind");
    const QMap<qint32, KindsLife> lives = KindsLives();
    for (auto it = lives.begin(); it != lives.end(); ++it)
        QTest::newRow(qPrintable(QStringLiteral("kind %1").arg(it.key()))) << it.key();
    // every kind the palette offers is in the table
    for (const ChartKindEntry* entry : ChartKindEntries())
        if (entry->paletteLabel && !lives.contains(entry->kind))
            qFatal("chart kind %d is on the palette but not in the table", entry->kind);
}

void TestChartKinds::everyKindLivesTheSameLife()
{
    QFETCH(qint32, kind);
    const KindsLife life = KindsLives().value(kind);
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("kinds.bvxl"));
    {
        DocFixture f;
        projecttest::ProjectSize size = projecttest::SmallProject();
        size.elements = 4;
        projecttest::BuildProject(f, 0, dir.filePath(QStringLiteral("replay.csv")), QStringLiteral("/nonexistent-vistrel/tty0"), size);
        QVERIFY(f.doc->OnSaveDocument(project));
    }
    DocFixture f;
    f.doc->SetView(charttest::StandInView(), nullptr);
    QVERIFY(f.doc->OnOpenDocument(project));
    CSystem& system = f.doc->System();
    CDataSourceVL* entry = f.frame.m_dataSourceMgr.FindById(kKindsSourceId);
    QVERIFY(entry && entry->Source());
    CUDPSourceSensorItem& item = *entry->Source()->m_sensors.FirstAs<CUDPSourceSensorItem>();

    // placed from the palette
    CComponentFactory factory(f.frame, system, charttest::StandInView());
    COutputTemplate paletteEntry(kind, QStringLiteral("kind"), COMPONENT_CHART, life.image);
    qint32 family = 0;
    auto* chart = static_cast<CChart*>(factory.AddComponent(400, 300, paletteEntry, &family));
    QVERIFY(chart);
    QCOMPARE(family, qint32(COMPONENT_CHART));
    QCOMPARE(chart->m_nKind, kind);
    QVERIFY(chart->IsCreated());

    // bound through its properties, and a value through the template draws the change
    if (life.bind) {
        life.bind(*chart, item);
        props::ApplyChartBindings(f.frame, *chart);
        QVERIFY(KindsListens(item, *chart));
    }
    KindsFeed(item, 1.0);
    const QImage before = KindsDrawn(*chart);
    KindsFeed(item, 42.0);
    if (life.drawsValues)
        QVERIFY(KindsDrawn(*chart) != before);

    // copied and pasted: the copy's record is the original's, bound like it
    system.m_clipboard.Copy(COMPONENT_CHART, chart);
    const CPastedComponents pasted = f.doc->PasteComponents(f.frame.m_displayTabMgr.m_nCurrentTabId);
    QCOMPARE(int(pasted.charts.size()), 1);
    CChart* copy = pasted.charts.front();
    QVERIFY(copy != chart);
    const QByteArray copied = KindsRecord(*copy);
    // the copy has an id and a place of its own, and a default title names that id
    {
        const qint32 id = chart->id;
        const RECT bitmap = chart->m_rcBitmap, place = chart->m_rcChart;
        const QString title = chart->m_strTitle;
        chart->id = copy->id;
        chart->m_rcBitmap = copy->m_rcBitmap;
        chart->m_rcChart = copy->m_rcChart;
        chart->m_strTitle.replace(QStringLiteral(" (ID: %1)").arg(id), QStringLiteral(" (ID: %1)").arg(copy->id));
        const QByteArray asCopy = KindsRecord(*chart);
        chart->id = id;
        chart->m_rcBitmap = bitmap;
        chart->m_rcChart = place;
        chart->m_strTitle = title;
        qsizetype differs = 0;
        while (differs < qMin(copied.size(), asCopy.size()) && copied[differs] == asCopy[differs])
            ++differs;
        QVERIFY2(copied == asCopy, qPrintable(QStringLiteral("the copy differs at byte %1 of %2: %3 for %4")
                                                  .arg(differs).arg(asCopy.size())
                                                  .arg(QString::fromLatin1(copied.mid(differs - 8, 24).toHex()),
                                                       QString::fromLatin1(asCopy.mid(differs - 8, 24).toHex()))));
    }
    QCOMPARE(KindsListens(item, *copy), life.bind && life.storesBinding);

    // saved to the gallery and placed from it: bound
    f.ui.PushAnswer(vx::IDYES);   // an entry of an earlier run is replaced
    QVERIFY2(gallery::SaveComponent(system, chart, COMPONENT_CHART, QStringLiteral("Kind%1").arg(kind), QString()),
             qPrintable(QStringLiteral("%1 messages, %2: %3").arg(f.ui.Messages().size()).arg(vx::CustomGaugesFolder(), f.ui.Messages().isEmpty() ? QString() : f.ui.Messages().last().text)));
    COutputTemplate* galleryEntry = system.AddCustomGaugeTemplate(gallery::PathOf(QStringLiteral("Kind%1").arg(kind)),
                                                                  QStringLiteral("Kind%1").arg(kind), COMPONENT_CHART);
    QVERIFY(galleryEntry);
    auto* placed = static_cast<CChart*>(factory.AddComponent(300, 200, *galleryEntry, &family));
    QVERIFY2(placed, qPrintable(QStringLiteral("%1 messages, %2: %3").arg(f.ui.Messages().size()).arg(vx::CustomGaugesFolder(), f.ui.Messages().isEmpty() ? QString() : f.ui.Messages().last().text)));
    QCOMPARE(placed->m_nKind, kind);
    // a title that names the saved chart's id names the placed one's
    if (chart->m_strTitle.contains(QStringLiteral("(ID: %1)").arg(chart->id)))
        QCOMPARE(placed->m_strTitle, QString(chart->m_strTitle).replace(QString::number(chart->id), QString::number(placed->id)));
    QCOMPARE(KindsListens(item, *placed), life.bind && life.storesBinding);

    // demo mode moves every kind that has a demo (a chart bound to nothing shows it)
    if (life.demo) {
        auto* shown = static_cast<CChart*>(factory.AddComponent(500, 400, paletteEntry, &family));
        system.m_bDemoMode = true;
        shown->ResetDemo();
        const QImage still = KindsDrawn(*shown);
        bool moved = false;
        for (int tick = 0; tick < 40 && !moved; ++tick) {
            shown->DemoTick();
            moved = KindsDrawn(*shown) != still;
        }
        system.m_bDemoMode = false;
        QVERIFY(moved);
    }

    // last, as a second document takes the scripted answers over:
    // saved and reopened: bound, and drawing the next value
    QVERIFY(f.doc->OnSaveDocument(project));
    {
        DocFixture g;
        g.doc->SetView(charttest::StandInView(), nullptr);
        QVERIFY(g.doc->OnOpenDocument(project));
        CChart* reopened = g.doc->System().m_listCharts.FindAs<CChart>(chart->id);
        QVERIFY(reopened);
        QVERIFY(reopened->IsCreated());
        CDataSourceVL* again = g.frame.m_dataSourceMgr.FindById(kKindsSourceId);
        CUDPSourceSensorItem& reopenedItem = *again->Source()->m_sensors.FirstAs<CUDPSourceSensorItem>();
        QCOMPARE(KindsListens(reopenedItem, *reopened), life.bind && life.storesBinding);
        if (life.drawsValues) {
            KindsFeed(reopenedItem, 1.0);
            const QImage low = KindsDrawn(*reopened);
            KindsFeed(reopenedItem, 42.0);
            QVERIFY(KindsDrawn(*reopened) != low);
        }
    }
}

QTEST_MAIN(TestChartKinds)
#include "tst_chartkinds.moc"
