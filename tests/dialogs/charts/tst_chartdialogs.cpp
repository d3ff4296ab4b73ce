// The chart dialogs through their widgets, driven by object name: OK writes the
// chart and its subscriptions, Cancel leaves the chart's record byte for byte as
// it was, and the scales no chart can draw are refused with a message.

#include "ArchiveTesting.h"
#include "ChartTesting.h"
#include "ScriptedUi.h"
#include "WidgetTesting.h"
#include "charts/Chart.h"
#include "charts/ChartHistogram.h"
#include "charts/ChartStretchColBar.h"
#include "charts/ChartTrace.h"
#include "dialogs/charts/ChartDialogs.h"
#include "dialogs/charts/dlgChartProperties.h"
#include "dialogs/charts/dlgHistogram.h"
#include "dialogs/charts/dlgPropsChartStretch.h"
#include "dialogs/display/DialogKit.h"
#include "document/MainFrameCore.h"
#include "links/UDPSource.h"
#include "dialogs/links/dlgSensorProps.h"
#include "model/BVComponent.h"
#include "model/Subscriber.h"
#include "dialogs/model/dlgBVComponent.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Numbers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace charttest;

namespace {

struct ChartDialogsFixture
{
    ScriptedUi ui;
    CSystem system;
    CMainFrameCore core;
    CUDPSource source;
    CUDPSourceSensorItem* sensor = nullptr;
    CChart chart;

    explicit ChartDialogsFixture(qint32 kind)
    {
        core.m_pSystem = &system;
        source.m_strName = QStringLiteral("S1");
        sensor = source.AddSensor(0, QStringLiteral("Engine"));
        sensor->m_nExternalId = 12;
        for (int i = 0; i < 3; ++i)
            sensor->AddElement(i, QStringLiteral("e%1").arg(i));
        core.m_dataSourceMgr.AddSource(7, SOURCE_UDP, &source);
        chart.id = 4242;
        switch (kind) {
        case CHART_HISTOGRAM: chart.CreateHistogram(10, 0.0, 100.0); break;
        case CHART_STRETCHCOLBAR: chart.CreateStretchColBar(false, RECT{0, 0, 80, 300}, 0.0, 100.0, 10.0); break;
        default: break;
        }
        MakeBareChart(chart, kind, RECT{0, 0, 300, 220}, 0.0, 100.0);
    }
    ~ChartDialogsFixture() { core.m_dataSourceMgr.DeleteAll(); }

    bool Subscribed(qint32 element) const { return sensor->FindSubscriber(SUBSCRIBER_CHART, chart.id, element); }
    int Subscriptions() const { return sensor->GetSubscriberCount(); }
};

template <typename T> T* ChartDialogsC(QWidget& dialog, const char* name)
{
    return FindControl<T>(dialog, name);
}

// The script runs on the dialog once it shows; a dialog a failed check left open
// is cancelled, so the test ends instead of waiting.
template <typename T> void WhenShows(std::function<void(T&)> script)
{
    WhenModalShows<T>([script](T& dialog) {
        script(dialog);
        if (dialog.isVisible())
            dialog.reject();
    });
}

// "Add Data Source" choosing the fixture's sensor and the element, then OK.
void ChooseElement(int element)
{
    WhenShows<CdlgChartAddData>([element](CdlgChartAddData& add) {
        ChartDialogsC<QComboBox>(add, "c405")->setCurrentIndex(0);
        ChartDialogsC<QComboBox>(add, "c402")->setCurrentIndex(0);
        ChartDialogsC<QComboBox>(add, "c1004")->setCurrentIndex(element);
        ChartDialogsC<QCheckBox>(add, "c1042")->setChecked(true);
        ClickControl(add, "c1");
    });
}

} // namespace

class TestChartDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addedTraceIsBoundAndSubscribed_data();
    void addedTraceIsBoundAndSubscribed();
    void editedTraceFollowsItsNewElement();
    void removedTraceLosesItsSubscription();
    void addDataWithoutElementIsRefused();
    void scaleRefusals_data();
    void scaleRefusals();
    void cancelLeavesTheRecord_data();
    void cancelLeavesTheRecord();
    void histogramOkWritesAndSubscribes();
    void histogramRefusals_data();
    void histogramRefusals();
    void histogramAddButtonsMakeAndChoose_data();
    void histogramAddButtonsMakeAndChoose();
    void stretchOkWritesTheBar();
    void oneNumberOneBox();
    void processingInputChosenWithTheChooser();
};

void TestChartDialogs::addedTraceIsBoundAndSubscribed_data()
{
    QTest::addColumn<qint32>("kind");
    QTest::addColumn<int>("capacity");
    QTest::newRow("line") << qint32(CHART_LINE) << 10000;
    QTest::newRow("column") << qint32(CHART_COLUMN) << 100;
    QTest::newRow("bar") << qint32(CHART_BAR) << 100;
}

void TestChartDialogs::addedTraceIsBoundAndSubscribed()
{
    QFETCH(qint32, kind);
    QFETCH(int, capacity);
    ChartDialogsFixture f(kind);
    WhenShows<CdlgChartProperties>([](CdlgChartProperties& d) {
        ChooseElement(1);
        ClickControl(d, "c401");
        QCOMPARE(ChartDialogsC<QListWidget>(d, "c1113")->count(), 1);
        QVERIFY(ChartDialogsC<QListWidget>(d, "c1113")->item(0)->text().endsWith(QStringLiteral(", [e1]")));
        ChartDialogsC<QLineEdit>(d, "c1001")->setText(QStringLiteral("Pressures"));
        ClickControl(d, "c1");
    });
    QVERIFY(EditChartProperties(nullptr, f.core, f.chart));
    QCOMPARE(f.chart.m_strTitle, QStringLiteral("Pressures"));
    QCOMPARE(f.chart.m_dataTraces.GetCount(), 1);
    auto* trace = f.chart.m_dataTraces.FirstAs<ChartTrace>();
    QCOMPARE(trace->m_nCapacity, capacity);
    QCOMPARE(trace->m_nElement, 1);
    QCOMPARE(trace->m_nSourceId, 7);
    QCOMPARE(trace->m_nSensorKey, 12);
    QCOMPARE(trace->m_strLegend, QStringLiteral("e1"));
    QVERIFY(trace->m_bInLegend);
    QVERIFY(f.Subscribed(1));
    QCOMPARE(f.Subscriptions(), 1);
    // a value of the element reaches the trace
    QCOMPARE(f.chart.AddValue(7, 12, QStringLiteral("Engine"), 1, 42.0), 1);
}

void TestChartDialogs::editedTraceFollowsItsNewElement()
{
    ChartDialogsFixture f(CHART_LINE);
    WhenShows<CdlgChartProperties>([](CdlgChartProperties& d) {
        ChooseElement(0);
        ClickControl(d, "c401");
        ClickControl(d, "c1");
    });
    QVERIFY(EditChartProperties(nullptr, f.core, f.chart));
    QVERIFY(f.Subscribed(0));
    WhenShows<CdlgChartProperties>([](CdlgChartProperties& d) {
        ChartDialogsC<QListWidget>(d, "c1113")->setCurrentRow(0);
        ChooseElement(2);
        ClickControl(d, "c422");
        ClickControl(d, "c1");
    });
    QVERIFY(EditChartProperties(nullptr, f.core, f.chart));
    QCOMPARE(f.chart.m_dataTraces.FirstAs<ChartTrace>()->m_nElement, 2);
    QVERIFY(f.Subscribed(2));
    QVERIFY(!f.Subscribed(0));
    QCOMPARE(f.Subscriptions(), 1);
}

void TestChartDialogs::removedTraceLosesItsSubscription()
{
    ChartDialogsFixture f(CHART_LINE);
    WhenShows<CdlgChartProperties>([](CdlgChartProperties& d) {
        ChooseElement(0);
        ClickControl(d, "c401");
        ChooseElement(1);
        ClickControl(d, "c401");
        ClickControl(d, "c1");
    });
    QVERIFY(EditChartProperties(nullptr, f.core, f.chart));
    QCOMPARE(f.Subscriptions(), 2);
    WhenShows<CdlgChartProperties>([](CdlgChartProperties& d) {
        ChartDialogsC<QListWidget>(d, "c1113")->setCurrentRow(0);
        ClickControl(d, "c1119");
        QCOMPARE(ChartDialogsC<QListWidget>(d, "c1113")->count(), 1);
        ClickControl(d, "c1");
    });
    QVERIFY(EditChartProperties(nullptr, f.core, f.chart));
    QCOMPARE(f.chart.m_dataTraces.GetCount(), 1);
    QVERIFY(!f.Subscribed(0));
    QVERIFY(f.Subscribed(1));
    QCOMPARE(f.Subscriptions(), 1);
}

void TestChartDialogs::addDataWithoutElementIsRefused()
{
    ChartDialogsFixture f(CHART_LINE);
    props::ChartTraceChoice trace;
    WhenShows<CdlgChartAddData>([](CdlgChartAddData& add) {
        ChartDialogsC<QComboBox>(add, "c1004")->setCurrentIndex(-1);
        ClickControl(add, "c1");
        QVERIFY(add.isVisible());
    });
    CdlgChartAddData dialog(f.core.m_dataSourceMgr, trace, nullptr);
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QCOMPARE(f.ui.Messages().size(), 1);
    QCOMPARE(f.ui.Messages().first().text, QStringLiteral("You need to choose a subitem for this sensor..."));
}

void TestChartDialogs::scaleRefusals_data()
{
    QTest::addColumn<qint32>("kind");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("maximum");
    QTest::addColumn<QString>("major");
    QTest::addColumn<bool>("taken");
    for (qint32 kind : {qint32(CHART_LINE), qint32(CHART_STRETCHCOLBAR)}) {
        const QByteArray k = kind == CHART_LINE ? "line " : "stretch ";
        QTest::newRow(k + "50 divisions") << kind << "0" << "100" << "2" << false;
        QTest::newRow(k + "48 divisions") << kind << "0" << "100" << "2.05" << true;
        QTest::newRow(k + "49.01 divisions") << kind << "0" << "100" << "2.04" << true;
        QTest::newRow(k + "zero step") << kind << "0" << "100" << "0" << false;
        QTest::newRow(k + "negative step") << kind << "0" << "100" << "-5" << false;
        QTest::newRow(k + "maximum below minimum") << kind << "100" << "0" << "10" << false;
        QTest::newRow(k + "empty range") << kind << "5" << "5" << "1" << false;
        QTest::newRow(k + "not a number") << kind << "0" << "100" << "ten" << false;
    }
}

void TestChartDialogs::scaleRefusals()
{
    QFETCH(qint32, kind);
    QFETCH(QString, minimum);
    QFETCH(QString, maximum);
    QFETCH(QString, major);
    QFETCH(bool, taken);
    ChartDialogsFixture f(kind);
    const QByteArray before = StoreRecord(f.chart);
    const auto type = [&](QWidget& d) {
        ChartDialogsC<QLineEdit>(d, "c1118")->setText(minimum);
        ChartDialogsC<QLineEdit>(d, "c1035")->setText(maximum);
        ChartDialogsC<QLineEdit>(d, "c1047")->setText(major);
        ClickControl(d, "c1");
        QCOMPARE(d.isVisible(), !taken);
    };
    bool confirmed = false;
    if (kind == CHART_LINE) {
        WhenShows<CdlgChartProperties>([&](CdlgChartProperties& d) { type(d); });
        confirmed = EditChartProperties(nullptr, f.core, f.chart);
    } else {
        WhenShows<CdlgPropsChartStretch>([&](CdlgPropsChartStretch& d) { type(d); });
        confirmed = EditStretchProperties(nullptr, f.core, f.chart);
    }
    QCOMPARE(confirmed, taken);
    QCOMPARE(f.ui.Messages().size(), taken ? 0 : 1);
    if (taken) {
        QCOMPARE(f.chart.m_dMajorStep, vx::ToDouble(major));
    } else {
        QCOMPARE(StoreRecord(f.chart), before);
    }
}

void TestChartDialogs::cancelLeavesTheRecord_data()
{
    QTest::addColumn<qint32>("kind");
    QTest::newRow("line") << qint32(CHART_LINE);
    QTest::newRow("histogram") << qint32(CHART_HISTOGRAM);
    QTest::newRow("stretch") << qint32(CHART_STRETCHCOLBAR);
}

void TestChartDialogs::cancelLeavesTheRecord()
{
    QFETCH(qint32, kind);
    ChartDialogsFixture f(kind);
    const QByteArray before = StoreRecord(f.chart);
    // every box that exists is ticked over, every text changed, then Cancel
    const auto meddle = [](QWidget& d) {
        for (QCheckBox* box : d.findChildren<QCheckBox*>())
            if (box->isEnabled())
                box->click();
        for (QLineEdit* edit : d.findChildren<QLineEdit*>())
            if (!edit->isReadOnly())
                edit->setText(QStringLiteral("7"));
        for (QSpinBox* spin : d.findChildren<QSpinBox*>())
            if (spin->isEnabled())
                spin->setValue(spin->minimum() + 1);
        for (CColorButton* button : d.findChildren<CColorButton*>())
            button->ChooseColor(0x123456);
        ClickControl(d, "c2");
    };
    switch (kind) {
    case CHART_LINE:
        WhenShows<CdlgChartProperties>([&](CdlgChartProperties& d) {
            ChooseElement(1);
            ClickControl(d, "c401");
            meddle(d);
        });
        QVERIFY(!EditChartProperties(nullptr, f.core, f.chart));
        break;
    case CHART_HISTOGRAM:
        WhenShows<CdlgHistogram>([&](CdlgHistogram& d) { meddle(d); });
        QVERIFY(!EditHistogramProperties(nullptr, f.core, f.chart));
        break;
    default:
        WhenShows<CdlgPropsChartStretch>([&](CdlgPropsChartStretch& d) { meddle(d); });
        QVERIFY(!EditStretchProperties(nullptr, f.core, f.chart));
        break;
    }
    QCOMPARE(StoreRecord(f.chart), before);
    QCOMPARE(f.Subscriptions(), 0);
}

void TestChartDialogs::histogramOkWritesAndSubscribes()
{
    ChartDialogsFixture f(CHART_HISTOGRAM);
    auto* h = f.chart.HelperAs<CChartHistogram>();
    h->AddValue(5.0);
    WhenShows<CdlgHistogram>([](CdlgHistogram& d) {
        ChartDialogsC<QComboBox>(d, "c405")->setCurrentIndex(0);
        ChartDialogsC<QComboBox>(d, "c402")->setCurrentIndex(0);
        ChartDialogsC<QComboBox>(d, "c1004")->setCurrentIndex(2);
        ChartDialogsC<QSpinBox>(d, "c1219")->setValue(5);
        ChartDialogsC<QLineEdit>(d, "c1118")->setText(QStringLiteral("-10"));
        ChartDialogsC<QLineEdit>(d, "c1035")->setText(QStringLiteral("10"));
        ChartDialogsC<QLineEdit>(d, "c1226")->setText(QStringLiteral("40"));
        ChartDialogsC<QLineEdit>(d, "c1047")->setText(QStringLiteral("8"));
        ChartDialogsC<CColorButton>(d, "c1213")->ChooseColor(0x00FF00);
        ClickControl(d, "c521");   // upper edges
        ClickControl(d, "c1");
    });
    QVERIFY(EditHistogramProperties(nullptr, f.core, f.chart));
    QCOMPARE(h->m_nBinCount, 5);
    QCOMPARE(h->m_dRangeMin, -10.0);
    QCOMPARE(h->m_nYAxisTop, 40);
    QCOMPARE(h->m_nGridStep, 8);
    QCOMPARE(h->m_crColumnFill, COLORREF(0x00FF00));
    QCOMPARE(h->m_nLabelMode, qint32(HISTO_LABEL_UPPER));
    QCOMPARE(h->m_nSampleTotal, 0);   // new bins, new source: empty
    QCOMPARE(h->m_nSourceId, 7);
    QCOMPARE(h->m_nElement, 2);
    QVERIFY(f.Subscribed(2));
}

void TestChartDialogs::histogramRefusals_data()
{
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("maximum");
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("taken");
    QTest::newRow("equal range") << "5" << "5" << "50" << "10" << false;
    QTest::newRow("reversed range") << "10" << "0" << "50" << "10" << false;
    QTest::newRow("top zero") << "0" << "100" << "0" << "10" << false;
    QTest::newRow("top not a number") << "0" << "100" << "x" << "10" << false;
    QTest::newRow("step above top") << "0" << "100" << "50" << "60" << false;
    QTest::newRow("step zero") << "0" << "100" << "50" << "0" << false;
    QTest::newRow("step negative") << "0" << "100" << "50" << "-5" << false;
    QTest::newRow("step equal to top") << "0" << "100" << "50" << "50" << true;
}

void TestChartDialogs::histogramRefusals()
{
    QFETCH(QString, minimum);
    QFETCH(QString, maximum);
    QFETCH(QString, top);
    QFETCH(QString, step);
    QFETCH(bool, taken);
    ChartDialogsFixture f(CHART_HISTOGRAM);
    const QByteArray before = StoreRecord(f.chart);
    WhenShows<CdlgHistogram>([&](CdlgHistogram& d) {
        ChartDialogsC<QLineEdit>(d, "c1118")->setText(minimum);
        ChartDialogsC<QLineEdit>(d, "c1035")->setText(maximum);
        ChartDialogsC<QLineEdit>(d, "c1226")->setText(top);
        ChartDialogsC<QLineEdit>(d, "c1047")->setText(step);
        ClickControl(d, "c1");
    });
    QCOMPARE(EditHistogramProperties(nullptr, f.core, f.chart), taken);
    QCOMPARE(f.ui.Messages().size(), taken ? 0 : 1);
    if (!taken)
        QCOMPARE(StoreRecord(f.chart), before);
}

void TestChartDialogs::histogramAddButtonsMakeAndChoose_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("OK binds what was added") << true;
    QTest::newRow("Cancel keeps what was added") << false;
}

// The two "Add..." buttons make a template and an element at once (they stay
// whatever the dialog's answer) and choose them in the lists.
void TestChartDialogs::histogramAddButtonsMakeAndChoose()
{
    QFETCH(bool, confirm);
    ChartDialogsFixture f(CHART_HISTOGRAM);
    const QByteArray before = StoreRecord(f.chart);
    WhenShows<CdlgHistogram>([confirm](CdlgHistogram& d) {
        auto* sensorAdd = ChartDialogsC<QPushButton>(d, "c417");
        auto* elementAdd = ChartDialogsC<QPushButton>(d, "c1069");
        QVERIFY(sensorAdd->isVisibleTo(&d) && elementAdd->isVisibleTo(&d));
        ChartDialogsC<QComboBox>(d, "c405")->setCurrentIndex(-1);
        QVERIFY(!sensorAdd->isEnabled() && !elementAdd->isEnabled());
        ChartDialogsC<QComboBox>(d, "c405")->setCurrentIndex(0);
        QVERIFY(sensorAdd->isEnabled());

        WhenShows<CdlgSensorProps>([](CdlgSensorProps& s) {
            ChartDialogsC<QLineEdit>(s, "c424")->setText(QStringLiteral("Oil"));
            ClickControl(s, "c1");
        });
        ClickControl(d, "c417");
        QCOMPARE(ChartDialogsC<QComboBox>(d, "c402")->currentText().contains(QStringLiteral("Oil")), true);
        QVERIFY(elementAdd->isEnabled());
        QVERIFY(!ChartDialogsC<QComboBox>(d, "c1004")->isEnabled());   // the new template has no element yet

        WhenShows<CdlgSensorSubItem>([](CdlgSensorSubItem& e) {
            QCOMPARE(ChartDialogsC<QLineEdit>(e, "c1001")->text(), QStringLiteral("val0"));
            ChartDialogsC<QLineEdit>(e, "c1001")->setText(QStringLiteral("Temp"));
            ChartDialogsC<QLineEdit>(e, "c1035")->setText(QStringLiteral("150"));
            ClickControl(e, "c1");
        });
        ClickControl(d, "c1069");
        auto* elements = ChartDialogsC<QComboBox>(d, "c1004");
        QVERIFY(elements->isEnabled());
        QCOMPARE(elements->count(), 1);
        QVERIFY(elements->currentText().contains(QStringLiteral("Temp")));
        ClickControl(d, confirm ? "c1" : "c2");
    });
    QCOMPARE(EditHistogramProperties(nullptr, f.core, f.chart), confirm);
    CUDPSourceSensorItem* oil = nullptr;
    for (CUDPSourceSensorItem* item : f.source.m_sensors.Items<CUDPSourceSensorItem>())
        if (item->m_strName == QLatin1String("Oil"))
            oil = item;
    QVERIFY(oil);
    QCOMPARE(oil->m_nElementCount, 1);
    QCOMPARE(oil->Element(0)->m_strName, QStringLiteral("Temp"));
    QCOMPARE(oil->Element(0)->m_dMax, 150.0);
    auto* h = f.chart.HelperAs<CChartHistogram>();
    if (confirm) {
        QCOMPARE(h->m_nSensorId, oil->id);
        QCOMPARE(h->m_nElement, 0);
        QVERIFY(oil->FindSubscriber(SUBSCRIBER_CHART, f.chart.id, 0));
    } else {
        QCOMPARE(StoreRecord(f.chart), before);
        QCOMPARE(oil->GetSubscriberCount(), 0);
    }
}

// Each number shows in one box: a spin box without a text twin beside it.
void TestChartDialogs::oneNumberOneBox()
{
    const auto visibleEdits = [](QDialog& d, const QStringList& names) {
        QStringList shown;
        for (const QString& name : names)
            if (ChartDialogsC<QLineEdit>(d, name.toLatin1().constData())->isVisibleTo(&d))
                shown << name;
        return shown;
    };
    {
        ChartDialogsFixture f(CHART_HISTOGRAM);
        QStringList shown;
        WhenShows<CdlgHistogram>([&](CdlgHistogram& d) {
            shown = visibleEdits(d, {"c1218", "c1197"});
            ClickControl(d, "c2");
        });
        EditHistogramProperties(nullptr, f.core, f.chart);
        QCOMPARE(shown, QStringList());
    }
    ChartDialogsFixture f(CHART_STRETCHCOLBAR);
    auto* bar = f.chart.HelperAs<CChartStretchColBar>();
    bar->m_column.width = 3;
    QStringList shown;
    int columnWidth = 0;
    int gridWidth = 0;
    WhenShows<CdlgPropsChartStretch>([&](CdlgPropsChartStretch& d) {
        shown = visibleEdits(d, {"c1321", "c1379", "c1386"});
        columnWidth = ChartDialogsC<QSpinBox>(d, "c1380")->value();
        gridWidth = ChartDialogsC<QSpinBox>(d, "c1322")->value();
        ClickControl(d, "c2");
    });
    EditStretchProperties(nullptr, f.core, f.chart);
    QCOMPARE(shown, QStringList());
    QCOMPARE(columnWidth, 3);
    QCOMPARE(gridWidth, bar->m_grid.width);
}

void TestChartDialogs::stretchOkWritesTheBar()
{
    ChartDialogsFixture f(CHART_STRETCHCOLBAR);
    WhenShows<CdlgPropsChartStretch>([](CdlgPropsChartStretch& d) {
        ChartDialogsC<QComboBox>(d, "c405")->setCurrentIndex(0);
        ChartDialogsC<QComboBox>(d, "c402")->setCurrentIndex(0);
        ChartDialogsC<QComboBox>(d, "c1004")->setCurrentIndex(1);
        ClickControl(d, "c1389");   // column transparent
        ClickControl(d, "c1391");   // track gradient
        ChartDialogsC<QSpinBox>(d, "c1322")->setValue(4);
        ChartDialogsC<QComboBox>(d, "c1022")->setCurrentIndex(2);
        ChartDialogsC<CColorButton>(d, "c1234")->ChooseColor(0x0000FF);
        ChartDialogsC<QLineEdit>(d, "c1035")->setText(QStringLiteral("200"));
        ChartDialogsC<QLineEdit>(d, "c1047")->setText(QStringLiteral("20"));
        ClickControl(d, "c1");
    });
    QVERIFY(EditStretchProperties(nullptr, f.core, f.chart));
    auto* bar = f.chart.HelperAs<CChartStretchColBar>();
    QVERIFY(!bar->m_columnFill.filled);
    QVERIFY(bar->m_trackFill.gradient);
    QCOMPARE(bar->m_grid.width, 4);
    QCOMPARE(bar->m_grid.colour, COLORREF(0x0000FF));
    QCOMPARE(bar->m_nTitleVPos, 2);
    QCOMPARE(bar->m_nElement, 1);
    QCOMPARE(f.chart.m_dYMax, 200.0);
    QCOMPARE(f.chart.m_dMajorStep, 20.0);
    QVERIFY(f.Subscribed(1));
}

void TestChartDialogs::processingInputChosenWithTheChooser()
{
    ChartDialogsFixture f(CHART_LINE);
    CBVComponent component;
    component.id = 31;
    auto* input = new CBVInput;
    input->id = 10;
    input->m_strName = QStringLiteral("in0");
    component.m_inputs.AddTail(input);
    WhenShows<CdlgBVComponent>([](CdlgBVComponent& d) {
        ChartDialogsC<QListWidget>(d, "c1396")->setCurrentRow(0);
        ChooseElement(2);
        ClickControl(d, "c422");
        // the working copy took the choice; the component waits for OK
        QCOMPARE(d.WorkingCopy().m_inputs.FirstAs<CBVInput>()->m_nElement, 2);
        ClickControl(d, "c1");
    });
    QCOMPARE(input->m_nSourceId, 0);
    QVERIFY(EditProcessingComponent(nullptr, f.core, component));
    const auto* bound = component.m_inputs.FirstAs<CBVInput>();
    QCOMPARE(bound->m_nSourceId, 7);
    QCOMPARE(bound->m_nSensorItemId, f.sensor->id);
    QCOMPARE(bound->m_nElement, 2);
    QCOMPARE(bound->m_strName, QStringLiteral("e2"));   // the element's name, once subscribed
    QCOMPARE(f.Subscriptions(), 1);
}

QTEST_MAIN(TestChartDialogs)
#include "tst_chartdialogs.moc"
