// The custom gauge designer through its widgets, driven by object name: values out
// of bounds change nothing, Enter applies the box changed last, Cancel leaves the
// gauge's record byte for byte as it was and OK writes it, "Export Face..." writes a
// d x d picture without the needle; and the data-source chooser binds source,
// template and element.

#include "ArchiveTesting.h"
#include "ChartTesting.h"
#include "PixelTesting.h"
#include "ScriptedUi.h"
#include "WidgetTesting.h"
#include "charts/Chart.h"
#include "charts/ChartKinds.h"
#include "charts/ChartScale.h"
#include "display/GaugeTextItem.h"
#include "document/MainFrameCore.h"
#include "links/UDPSource.h"
#include "model/Subscriber.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"
#include "visuals/ChartCustomGauge.h"
#include "dialogs/display/DialogKit.h"
#include "dialogs/visuals/MyEdit.h"
#include "dialogs/visuals/dlgChooseDataSource.h"
#include "dialogs/visuals/dlgCustomGauge.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>
#include <cmath>

using namespace charttest;

namespace {

constexpr qint32 kSourceId = 7;

// A project with one UDP source "S1" holding the template "Engine" (three
// elements) and a custom gauge chart made the way the palette makes one.
struct CustomGaugeDesignerFixture
{
    ScriptedUi ui;
    CSystem system;
    CMainFrameCore core;
    CUDPSource source;
    CUDPSourceSensorItem* sensor = nullptr;
    CChart chart;

    explicit CustomGaugeDesignerFixture(int diameter = 300)
    {
        core.m_pSystem = &system;
        source.m_strName = QStringLiteral("S1");
        sensor = source.AddSensor(0, QStringLiteral("Engine"));
        sensor->m_nExternalId = 12;
        for (int i = 0; i < 3; ++i)
            sensor->AddElement(i, QStringLiteral("e%1").arg(i));
        core.m_dataSourceMgr.AddSource(kSourceId, SOURCE_UDP, &source);
        chart.id = 4242;
        chart.SetKind(CHART_CUSTOMGAUGE);
        chart.m_strTitle = QStringLiteral("Boiler");
        chart.Create(StandInView(), &system, RECT{0, 0, diameter, diameter});
        chart.CreateCustomGauge();
        chart.Resize();
        CChartCustomGauge& g = Gauge();
        g.SetFullCircle();
        g.SetRange(0.0, 1000.0);
        chart.SetRange(0.0, 360.0, 10.0, 5.0);
        g.SetMajorDivisions(10);
        g.SetMinorDivisions(5);
        g.SetValue(0.0);
    }
    ~CustomGaugeDesignerFixture() { core.m_dataSourceMgr.DeleteAll(); }

    CChartCustomGauge& Gauge() const { return *chart.HelperAs<CChartCustomGauge>(); }
    QByteArray GaugeBytes() const { return StoreRecord(Gauge()); }
};

template <typename T> T* CustomGaugeDesignerC(QWidget& dialog, const char* name)
{
    return FindControl<T>(dialog, name);
}

// Types the text into the box as a user would (the old text selected first).
void CustomGaugeDesignerType(QWidget& dialog, const char* box, const QString& text)
{
    auto* edit = CustomGaugeDesignerC<QLineEdit>(dialog, box);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

void Enter(QWidget& dialog, const char* box)
{
    QTest::keyClick(CustomGaugeDesignerC<QWidget>(dialog, box), Qt::Key_Return);
}

void Spin(QWidget& dialog, const char* name, int direction, int times = 1)
{
    auto* arrows = CustomGaugeDesignerC<CSpinArrows>(dialog, name);
    for (int i = 0; i < times; ++i)
        ClickControl(*arrows, direction > 0 ? "up" : "down");
}

// The field of the working gauge a row of the bounds table looks at.
double Field(const CdlgCustomGauge& d, const QString& name)
{
    const CChartCustomGauge& g = *d.WorkingGauge();
    if (name == "diameter")
        return d.Diameter();
    if (name == "divisions")
        return g.m_nMajorDivisions;
    if (name == "minorDivisions")
        return g.m_nMinorDivisions;
    if (name == "startAngle")
        return g.m_fStartAngle;
    if (name == "sweep")
        return g.m_dSweep;
    if (name == "alpha")
        return g.m_nImageAlpha;
    if (name == "labelOffset")
        return g.m_fLabelOffset;
    if (name == "minimum")
        return g.m_dMinimum;
    if (name == "maximum")
        return g.m_dMaximum;
    if (name == "borderWidth")
        return g.m_nBorderWidth;
    if (name == "tickLength")
        return g.m_nMajorTickLength;
    if (name == "arc1Shown")
        return g.m_arcs[0].m_bShown ? 1 : 0;
    if (name == "arc1Stop")
        return g.m_arcs[0].m_dStopValue;
    if (name == "imageWidth")
        return g.m_nImageWidth;
    if (name == "imageHeight")
        return g.m_nImageHeight;
    if (name == "imageOffsetX")
        return g.m_ptImageOffset.x;
    if (name == "textX")
        return d.SelectedTextItem() ? d.SelectedTextItem()->m_nX : -1;
    if (name == "textY")
        return d.SelectedTextItem() ? d.SelectedTextItem()->m_nY : -1;
    qFatal("no field %s", qPrintable(name));
    return 0;
}

bool NearColour(QRgb c, QRgb near, int tolerance)
{
    return qAbs(qRed(c) - qRed(near)) <= tolerance && qAbs(qGreen(c) - qGreen(near)) <= tolerance
           && qAbs(qBlue(c) - qBlue(near)) <= tolerance;
}

// How many of the given values of range arc 1 show the colour on the preview as
// the user sees it (the middle of the arc's stroke, at its radius).
int ArcPointsShown(CdlgCustomGauge& d, std::initializer_list<double> values, float radius, QRgb colour)
{
    const CChartCustomGauge& g = *d.WorkingGauge();
    const QImage shown = CustomGaugeDesignerC<QWidget>(d, "c1227")->grab().toImage();
    int count = 0;
    for (double v : values) {
        const POINT at = g.PointAt(g.ScreenAngle(g.RelativeAngle(v)), double(radius));
        const QPoint p = d.FromGauge(QPoint(at.x, at.y)).toPoint();
        count += NearColour(shown.pixel(p), colour, 60) ? 1 : 0;
    }
    return count;
}

} // namespace

class TestCustomGaugeDesigner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensWithTheGaugesValues();
    void typedBounds_data();
    void typedBounds();
    void spinBounds_data();
    void spinBounds();
    void enterAppliesTheLastChangedBox();
    void retypedStartPosKeepsTheScale();
    void cancelLeavesTheGaugeRecord();
    void okWritesTheGaugeNameAndSize();
    void okBindsTheChosenElement();
    void okKeepsTheReadingNotThePreviewSwing();
    void newTextItemsAndMouseSelection();
    void arcRowKeepsWhatIsTyped();
    void previewFitsInsideItsFrame_data();
    void previewFitsInsideItsFrame();
    void buttonsStayInViewOnASmallScreen();
    void exportFaceWritesTheFace_data();
    void exportFaceWritesTheFace();
    void exportAsksBeforeOverwriting_data();
    void exportAsksBeforeOverwriting();
    void typedValueKeptWhenLeft_data();
    void typedValueKeptWhenLeft();
    void imageFileTypedInFull();
    void pictureChooserListsEveryKindItNames();
    void opensAtTheSamePlaceEachTime();
    void chooserBindsSourceSensorElement();
    void chooserAddsTemplateAndElement();
    void chooserCancelKeepsTheBinding();
};

void TestCustomGaugeDesigner::opensWithTheGaugesValues()
{
    CustomGaugeDesignerFixture f;
    f.Gauge().m_nCompanionInputId = 33;
    CdlgCustomGauge d(f.chart, &f.system, &f.core);
    QVERIFY(d.WorkingGauge());
    QVERIFY(d.WorkingGauge() != &f.Gauge());
    QCOMPARE(CustomGaugeDesignerC<QLineEdit>(d, "c1001")->text(), QStringLiteral("Boiler"));
    QCOMPARE(CustomGaugeDesignerC<QLineEdit>(d, "c1238")->text(), QStringLiteral("10"));
    QCOMPARE(CustomGaugeDesignerC<QLineEdit>(d, "c1247")->text(), QStringLiteral("0"));
    QCOMPARE(CustomGaugeDesignerC<QLineEdit>(d, "c1248")->text(), QStringLiteral("1000"));
    QCOMPARE(CustomGaugeDesignerC<QLineEdit>(d, "c1357")->text(), QStringLiteral("300"));
    QCOMPARE(CustomGaugeDesignerC<QLineEdit>(d, "c1326")->text(), QStringLiteral("270"));
    QCOMPARE(CustomGaugeDesignerC<QLineEdit>(d, "c1005")->text(), QStringLiteral("33"));
    QVERIFY(CustomGaugeDesignerC<QRadioButton>(d, "c522")->isChecked());
    QVERIFY(!CustomGaugeDesignerC<QRadioButton>(d, "c523")->isChecked());
    // needle mode: the track controls are off; a solid face: no picture controls
    QVERIFY(!CustomGaugeDesignerC<QWidget>(d, "c1354")->isEnabled());
    QVERIFY(!CustomGaugeDesignerC<QWidget>(d, "c1154")->isEnabled());
    QVERIFY(!CustomGaugeDesignerC<QWidget>(d, "c1311")->isEnabled());
    QCOMPARE(d.PreviewBitmap().size(), QSize(300, 300));
}

void TestCustomGaugeDesigner::typedBounds_data()
{
    QTest::addColumn<QString>("first");   // clicked before typing: the box is enabled only then
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("expected");
    QTest::addColumn<QString>("shown");   // the box after Enter
    QTest::newRow("diameter 19") << "" << "c1357" << "19" << "diameter" << 300.0 << "300";
    QTest::newRow("diameter 1921") << "" << "c1357" << "1921" << "diameter" << 300.0 << "300";
    QTest::newRow("diameter 20") << "" << "c1357" << "20" << "diameter" << 20.0 << "20";
    QTest::newRow("diameter 1920") << "" << "c1357" << "1920" << "diameter" << 1920.0 << "1920";
    QTest::newRow("start pos 361") << "" << "c1326" << "361" << "startAngle" << 270.0 << "270";
    QTest::newRow("start pos -1") << "" << "c1326" << "-1" << "startAngle" << 270.0 << "270";
    QTest::newRow("start pos 0") << "" << "c1326" << "0" << "startAngle" << 0.0 << "0";
    QTest::newRow("end pos 9") << "" << "c1327" << "9" << "sweep" << 360.0 << "360";
    QTest::newRow("end pos 180") << "" << "c1327" << "180" << "sweep" << 180.0 << "180";
    QTest::newRow("values offset 0") << "" << "c1284" << "0" << "labelOffset" << 30.0 << "30";
    QTest::newRow("values offset 12") << "" << "c1284" << "12" << "labelOffset" << 12.0 << "12";
    QTest::newRow("min not below max") << "" << "c1247" << "1000" << "minimum" << 0.0 << "0";
    QTest::newRow("max 500") << "" << "c1248" << "500" << "maximum" << 500.0 << "500";
    QTest::newRow("arc stop equal to start") << "c1250" << "c1264" << "0" << "arc1Stop" << 0.0 << "0";
    QTest::newRow("arc stop 400") << "c1250" << "c1264" << "400" << "arc1Stop" << 400.0 << "400";
}

void TestCustomGaugeDesigner::typedBounds()
{
    QFETCH(QString, first);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, field);
    QFETCH(double, expected);
    QFETCH(QString, shown);
    CustomGaugeDesignerFixture f;
    CdlgCustomGauge d(f.chart, &f.system, &f.core);
    d.show();
    if (!first.isEmpty())
        ClickControl(d, first.toLatin1().constData());
    const QByteArray name = box.toLatin1();
    CustomGaugeDesignerType(d, name.constData(), typed);
    QCOMPARE(d.LastChangedBox(), box.mid(1).toInt());
    Enter(d, name.constData());
    QCOMPARE(Field(d, field), expected);
    QCOMPARE(CustomGaugeDesignerC<QLineEdit>(d, name.constData())->text(), shown);
    QCOMPARE(d.LastChangedBox(), 0);
    QVERIFY2(d.isVisible(), "Enter in a typed box does not end the designer");
    // the edited gauge is untouched while the designer runs
    QCOMPARE(f.Gauge().m_nMajorDivisions, 10);
    QCOMPARE(f.Gauge().m_dMaximum, 1000.0);
}

void TestCustomGaugeDesigner::spinBounds_data()
{
    QTest::addColumn<QString>("spin");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("times");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("expected");
    QTest::newRow("divisions up") << "c1239" << 1 << 3 << "divisions" << 13.0;
    QTest::newRow("divisions stop at 2") << "c1239" << -1 << 9 << "divisions" << 2.0;
    QTest::newRow("minor divisions stop at 25") << "c1241" << 1 << 30 << "minorDivisions" << 25.0;
    QTest::newRow("border width stops at 0") << "c1333" << -1 << 3 << "borderWidth" << 0.0;
    QTest::newRow("border width stops at 20") << "c1333" << 1 << 25 << "borderWidth" << 20.0;
    QTest::newRow("end pos stops at 360") << "c1323" << 1 << 1 << "sweep" << 360.0;
    QTest::newRow("end pos down") << "c1323" << -1 << 2 << "sweep" << 356.0;
    // the tick length is bounded by the radius: 150 - 21
    QTest::newRow("tick length stops at radius - 21") << "c1237" << 1 << 130 << "tickLength" << 129.0;
    QTest::newRow("start pos up") << "c1249" << 1 << 1 << "startAngle" << 272.0;
    QTest::newRow("start pos down") << "c1249" << -1 << 2 << "startAngle" << 266.0;
}

void TestCustomGaugeDesigner::spinBounds()
{
    QFETCH(QString, spin);
    QFETCH(int, direction);
    QFETCH(int, times);
    QFETCH(QString, field);
    QFETCH(double, expected);
    CustomGaugeDesignerFixture f;
    CdlgCustomGauge d(f.chart, &f.system, &f.core);
    Spin(d, spin.toLatin1().constData(), direction, times);
    QCOMPARE(Field(d, field), expected);
}

void TestCustomGaugeDesigner::enterAppliesTheLastChangedBox()
{
    CustomGaugeDesignerFixture f;
    CdlgCustomGauge d(f.chart, &f.system, &f.core);
    d.show();
    // typed into Max, Enter pressed while the Name box has the focus: Max is applied
    CustomGaugeDesignerType(d, "c1248", QStringLiteral("250"));
    CustomGaugeDesignerC<QLineEdit>(d, "c1001")->setFocus();
    Enter(d, "c1001");
    QCOMPARE(d.WorkingGauge()->m_dMaximum, 250.0);
    QCOMPARE(CustomGaugeDesignerC<QLineEdit>(d, "c1248")->text(), QStringLiteral("250"));
    // a typed box whose value Enter does not take shows the gauge's value again
    CustomGaugeDesignerType(d, "c1332", QStringLiteral("7"));
    Enter(d, "c1332");
    QCOMPARE(d.WorkingGauge()->m_nBorderWidth, 1);
    QCOMPARE(CustomGaugeDesignerC<QLineEdit>(d, "c1332")->text(), QStringLiteral("1"));
    // "End Pos" down by the spin switches "Show Max" on only below 358
    QVERIFY(!d.WorkingGauge()->m_bShowMaxLabel);
    Spin(d, "c1323", -1);
    QVERIFY(!d.WorkingGauge()->m_bShowMaxLabel);
    Spin(d, "c1323", -1);
    QVERIFY(d.WorkingGauge()->m_bShowMaxLabel);
    QVERIFY(CustomGaugeDesignerC<QCheckBox>(d, "c1325")->isChecked());
    // a division count typed out of bounds is put back at once
    CustomGaugeDesignerType(d, "c1238", QStringLiteral("1"));
    QCOMPARE(CustomGaugeDesignerC<QLineEdit>(d, "c1238")->text(), QStringLiteral("10"));
    CustomGaugeDesignerType(d, "c1238", QStringLiteral("24"));
    QCOMPARE(d.WorkingGauge()->m_nMajorDivisions, 24);
}

void TestCustomGaugeDesigner::retypedStartPosKeepsTheScale()
{
    CustomGaugeDesignerFixture f;
    CdlgCustomGauge d(f.chart, &f.system, &f.core);
    d.show();
    Spin(d, "c1249", -1, 5);
    const QString shown = CustomGaugeDesignerC<QLineEdit>(d, "c1326")->text();
    QCOMPARE(shown, QStringLiteral("260"));
    const POINT start = d.WorkingGauge()->m_ptScaleStart;
    // the first major tick turned with the axis
    const POINT tick = d.WorkingGauge()->m_listMajorTicks.FirstAs<CChartMajorTick>()->m_ptOuter;
    QVERIFY2(std::abs(tick.x - start.x) <= 1 && std::abs(tick.y - start.y) <= 1,
             qPrintable(QStringLiteral("tick at %1,%2, axis starts at %3,%4").arg(tick.x).arg(tick.y).arg(start.x).arg(start.y)));
    CustomGaugeDesignerType(d, "c1326", shown);
    Enter(d, "c1326");
    QCOMPARE(d.WorkingGauge()->m_fStartAngle, 260.0f);
    QCOMPARE(d.WorkingGauge()->m_ptScaleStart, start);
    QCOMPARE(CustomGaugeDesignerC<QLineEdit>(d, "c1326")->text(), shown);
}

void TestCustomGaugeDesigner::cancelLeavesTheGaugeRecord()
{
    CustomGaugeDesignerFixture f;
    const QByteArray before = f.GaugeBytes();
    const QString title = f.chart.m_strTitle;
    {
        CdlgCustomGauge d(f.chart, &f.system, &f.core);
        d.show();
        Spin(d, "c1239", 1, 4);
        Spin(d, "c1358", 1, 3);
        CustomGaugeDesignerType(d, "c1001", QStringLiteral("Other"));
        Enter(d, "c1001");
        ClickControl(d, "c1304");
        ClickControl(d, "c523");
        ClickControl(d, "c1250");
        CustomGaugeDesignerType(d, "c1005", QStringLiteral("91"));
        ClickControl(d, "c2");
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }
    QCOMPARE(f.GaugeBytes(), before);
    QCOMPARE(f.chart.m_strTitle, title);
    QCOMPARE(f.chart.m_rcChart.Width(), 300);
}

void TestCustomGaugeDesigner::okWritesTheGaugeNameAndSize()
{
    CustomGaugeDesignerFixture f;
    const QByteArray before = f.GaugeBytes();
    WhenModalShows<CdlgCustomGauge>([](CdlgCustomGauge& d) {
        Spin(d, "c1239", 1, 2);
        CustomGaugeDesignerType(d, "c1357", QStringLiteral("240"));
        Enter(d, "c1357");
        // a refresh (as after "Show Name") puts the gauge's name back into the box: typed last
        ClickControl(d, "c415");
        CustomGaugeDesignerType(d, "c1001", QStringLiteral("Pump"));
        CustomGaugeDesignerType(d, "c1005", QStringLiteral("12x"));
        ClickControl(d, "c1");
    });
    QVERIFY(EditCustomGaugeProperties(nullptr, f.core, f.chart));
    CChartCustomGauge& g = f.Gauge();
    QCOMPARE(g.m_nMajorDivisions, 12);
    QCOMPARE(g.m_listMajorTicks.GetCount(), 13);
    QCOMPARE(g.m_nCompanionInputId, 12);
    QCOMPARE(f.chart.m_strTitle, QStringLiteral("Pump"));
    QVERIFY(!f.chart.m_bShowTitle);
    QCOMPARE(f.chart.m_rcChart.Width(), 240);
    QCOMPARE(f.chart.m_rcChart.Height(), 240);
    QCOMPARE(g.m_nDiameter, 240);
    const QByteArray after = f.GaugeBytes();
    QVERIFY(after != before);
    // the written record reads back into a gauge with the same record
    CChartCustomGauge copy;
    QCOMPARE(LoadRecord(copy, after), qint64(0));
    QCOMPARE(StoreRecord(copy), after);
}

void TestCustomGaugeDesigner::okBindsTheChosenElement()
{
    CustomGaugeDesignerFixture f;
    WhenModalShows<CdlgCustomGauge>([](CdlgCustomGauge& d) {
        WhenModalShows<CdlgChooseDataSource>([](CdlgChooseDataSource& chooser) {
            CustomGaugeDesignerC<QComboBox>(chooser, "c405")->setCurrentIndex(0);
            CustomGaugeDesignerC<QComboBox>(chooser, "c402")->setCurrentIndex(0);
            CustomGaugeDesignerC<QComboBox>(chooser, "c1004")->setCurrentIndex(2);
            ClickControl(chooser, "c1");
        });
        ClickControl(d, "c1013");
        // the working gauge holds the binding; the edited one waits for OK
        QCOMPARE(d.WorkingGauge()->m_nElementIndex, 2);
        ClickControl(d, "c1");
    });
    QCOMPARE(f.sensor->GetSubscriberCount(), 0);
    QVERIFY(EditCustomGaugeProperties(nullptr, f.core, f.chart));
    QCOMPARE(f.Gauge().m_nSourceId, kSourceId);
    QCOMPARE(f.Gauge().m_nSensorId, f.sensor->id);
    QCOMPARE(f.Gauge().m_nElementIndex, 2);
    QVERIFY(f.sensor->FindSubscriber(SUBSCRIBER_CHART, f.chart.id, 2));
    QCOMPARE(f.sensor->GetSubscriberCount(), 1);
}

// OK copied the preview's demo value with the design: the canvas showed a reading
// (about half the range) that no source had sent.
void TestCustomGaugeDesigner::okKeepsTheReadingNotThePreviewSwing()
{
    CustomGaugeDesignerFixture f;
    f.Gauge().SetValue(125.0);
    WhenModalShows<CdlgCustomGauge>([](CdlgCustomGauge& d) {
        // the preview swings at 20 frames a second
        QTest::qWait(300);
        double swing = 0.0, angle = 0.0;
        d.WorkingGauge()->GetValue(swing, angle);
        QVERIFY(swing != 125.0);
        CustomGaugeDesignerType(d, "c1238", QStringLiteral("8"));
        ClickControl(d, "c1");
    });
    QVERIFY(EditCustomGaugeProperties(nullptr, f.core, f.chart));
    double value = 0.0, angle = 0.0;
    f.Gauge().GetValue(value, angle);
    QCOMPARE(value, 125.0);
    QCOMPARE(angle, f.Gauge().RelativeAngle(125.0));
    QCOMPARE(f.Gauge().m_nMajorDivisions, 8);
}

void TestCustomGaugeDesigner::newTextItemsAndMouseSelection()
{
    CustomGaugeDesignerFixture f;
    CdlgCustomGauge d(f.chart, &f.system, &f.core);
    d.resize(1300, 800);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    ClickControl(d, "c1304");
    ClickControl(d, "c1304");
    CChartCustomGauge& g = *d.WorkingGauge();
    QCOMPARE(g.m_listTextItems.GetCount(), 2);
    auto* first = g.m_listTextItems.FirstAs<CGaugeTextItem>();
    auto* second = g.m_listTextItems.AtAs<CGaugeTextItem>(1);
    QCOMPARE(first->m_strText, QStringLiteral("Text Item 0"));
    QCOMPARE(second->m_strText, QStringLiteral("Text Item 1"));
    QVERIFY(second->m_bSelected && !first->m_bSelected);
    QVERIFY(!d.SelectedTextItem());
    QCOMPARE(CustomGaugeDesignerC<QListWidget>(d, "c1303")->count(), 2);

    // both lie at the same place: a press on them selects the later one
    d.UpdateGaugePreview();
    auto* preview = CustomGaugeDesignerC<QWidget>(d, "c1227");
    const double s = double(preview->width()) / 300.0;
    const QPoint inside(int(std::ceil((second->m_rcText.left + 2) * s)), int(std::ceil((second->m_rcText.top + 2) * s)));
    QVERIFY(!second->m_rcText.IsEmpty());
    QTest::mousePress(preview, Qt::LeftButton, {}, inside);
    QCOMPARE(d.SelectedTextItem(), second);
    QVERIFY(CustomGaugeDesignerC<QWidget>(d, "c1311")->isEnabled());
    QCOMPARE(CustomGaugeDesignerC<QLineEdit>(d, "c1311")->text(), QStringLiteral("Text Item 1"));
    // dragged by 40 preview pixels to the left: the item follows in gauge pixels
    const int x0 = second->m_nX;
    QMouseEvent move(QEvent::MouseMove, QPointF(inside - QPoint(40, 0)), preview->mapToGlobal(QPointF(inside - QPoint(40, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(preview, &move);
    QCOMPARE(second->m_nX, x0 - (d.ToGauge(inside).x() - d.ToGauge(inside - QPoint(40, 0)).x()));
    QCOMPARE(CustomGaugeDesignerC<QLineEdit>(d, "c1305")->text(), QString::number(second->m_nX));
    // a press beside every item clears the selection and every mark
    QTest::mousePress(preview, Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(!d.SelectedTextItem());
    QVERIFY(!first->m_bSelected && !second->m_bSelected);
    QVERIFY(!CustomGaugeDesignerC<QWidget>(d, "c1311")->isEnabled());
}

// The walk-through's row: Start 800, Width 10 and Radius 90 typed while Stop was
// still 0 went back to the arc's defaults on the next Enter or refresh. A row is
// kept as typed while not valid, the hint saying why, and goes into the gauge (the
// arc drawn) as soon as it is valid.
void TestCustomGaugeDesigner::arcRowKeepsWhatIsTyped()
{
    CustomGaugeDesignerFixture f;
    CdlgCustomGauge d(f.chart, &f.system, &f.core);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    ClickControl(d, "c1250");
    const QRgb red = qRgb(255, 0, 0);
    CustomGaugeDesignerC<CColorButton>(d, "c1257")->ChooseColor(vx::Rgb(255, 0, 0));
    auto* hint = CustomGaugeDesignerC<QLabel>(d, "arcHint");
    QVERIFY(hint->text().isEmpty());
    const auto row = [&d] {
        QStringList texts;
        for (const char* box : {"c1253", "c1264", "c1268", "c1272"})
            texts << CustomGaugeDesignerC<QLineEdit>(d, box)->text();
        return texts;
    };
    CustomGaugeDesignerType(d, "c1253", QStringLiteral("800"));
    QCOMPARE(hint->text(), QStringLiteral("Arc 1: Stop must not be below Start."));
    CustomGaugeDesignerType(d, "c1268", QStringLiteral("10"));
    CustomGaugeDesignerType(d, "c1272", QStringLiteral("90"));
    Enter(d, "c1272");
    QVERIFY(d.isVisible());
    // the refresh after another control's change leaves the row alone too
    ClickControl(d, "c1304");
    QCOMPARE(row(), (QStringList{"800", "0", "10", "90"}));
    QVERIFY(!hint->text().isEmpty());
    const CArc& arc = d.WorkingGauge()->m_arcs[0];
    QCOMPARE(arc.m_dStartValue, 0.0);
    QCOMPARE(ArcPointsShown(d, {820.0, 850.0, 880.0}, 90.0f, red), 0);
    // a radius past the gauge's is named rather than taken
    CustomGaugeDesignerType(d, "c1272", QStringLiteral("151"));
    CustomGaugeDesignerType(d, "c1264", QStringLiteral("900"));
    QVERIFY2(hint->text().startsWith(QStringLiteral("Arc 1: Radius")), qPrintable(hint->text()));
    QCOMPARE(arc.m_dStopValue, 0.0);

    CustomGaugeDesignerType(d, "c1272", QStringLiteral("90"));
    QVERIFY(hint->text().isEmpty());
    QVERIFY(arc.m_bShown);
    QCOMPARE(arc.m_dStartValue, 800.0);
    QCOMPARE(arc.m_dStopValue, 900.0);
    QCOMPARE(arc.m_nPenWidth, 10);
    QCOMPARE(arc.m_fRadius, 90.0f);
    ClickControl(d, "c1304");
    QCOMPARE(row(), (QStringList{"800", "900", "10", "90"}));
    d.UpdateGaugePreview();
    // the swinging needle may lie over one of the three
    QVERIFY(ArcPointsShown(d, {820.0, 850.0, 880.0}, 90.0f, red) >= 2);
    // a width spin on a valid row steps the arc
    Spin(d, "c1280", 1);
    QCOMPARE(arc.m_nPenWidth, 11);
    QCOMPARE(CustomGaugeDesignerC<QLineEdit>(d, "c1268")->text(), QStringLiteral("11"));
    // the edited gauge waits for OK
    QVERIFY(!f.Gauge().m_arcs[0].m_bShown);
}

void TestCustomGaugeDesigner::previewFitsInsideItsFrame_data()
{
    QTest::addColumn<int>("diameter");
    // at 150 the new item's text reaches past the dial
    QTest::newRow("150") << 150;
    QTest::newRow("300") << 300;
    QTest::newRow("600") << 600;
}

// After "New..." the preview showed the dial over and past its frame. The dial and
// its items are drawn scaled to fit inside the frame line, which stays whole.
void TestCustomGaugeDesigner::previewFitsInsideItsFrame()
{
    QFETCH(int, diameter);
    CustomGaugeDesignerFixture f(diameter);
    CdlgCustomGauge d(f.chart, &f.system, &f.core);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    ClickControl(d, "c1304");
    d.UpdateGaugePreview();
    const CGaugeTextItem* item = d.WorkingGauge()->m_listTextItems.FirstAs<CGaugeTextItem>();
    QVERIFY(item && !item->m_rcText.IsEmpty());
    auto* preview = CustomGaugeDesignerC<QWidget>(d, "c1227");
    const QImage shown = preview->grab().toImage();
    const QRgb frame = preview->palette().color(QPalette::WindowText).rgb();
    const int w = shown.width();
    const int h = shown.height();
    for (int x = 0; x < w; ++x)
        QVERIFY2(shown.pixel(x, 0) == frame && shown.pixel(x, h - 1) == frame, qPrintable(QString::number(x)));
    for (int y = 0; y < h; ++y)
        QVERIFY2(shown.pixel(0, y) == frame && shown.pixel(w - 1, y) == frame, qPrintable(QString::number(y)));
    // the dial and the whole item are in the picture, and the picture inside the frame
    const QRect box = d.PreviewBox();
    QVERIFY(box.contains(QRect(0, 0, diameter, diameter)));
    QVERIFY(box.contains(item->m_rcText.ToQRect()));
    const QRectF inner = QRectF(preview->rect()).adjusted(1, 1, -1, -1);
    QVERIFY(inner.contains(d.FromGauge(box.topLeft())));
    QVERIFY(inner.contains(d.FromGauge(box.bottomRight())));
    // a corner of the gauge's square lies outside the round dial: the preview background
    QVERIFY(NearColour(shown.pixel(d.FromGauge(QPoint(1, 1)).toPoint()), vx::ToQColor(CdlgCustomGauge::kPreviewBackground).rgb(), 8));
    // the dial fills the frame one way: not shrunk more than the item asks
    const QRectF target = d.PreviewTarget();
    QVERIFY(qAbs(target.width() - inner.width()) < 1.0 || qAbs(target.height() - inner.height()) < 1.0);
}

// The designer is wider than many screens: it opens no larger than the screen,
// its settings scroll, and OK and Cancel stay in view.
void TestCustomGaugeDesigner::buttonsStayInViewOnASmallScreen()
{
    CustomGaugeDesignerFixture f;
    CdlgCustomGauge d(f.chart, &f.system, &f.core);
    const QSize room = d.screen()->availableGeometry().size();
    auto* body = d.findChild<QScrollArea*>(QStringLiteral("designerBody"));
    QVERIFY(body);
    QVERIFY(body->widget()->minimumSizeHint().width() > room.width());   // the case at hand
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QVERIFY(d.width() <= room.width() && d.height() <= room.height());
    for (const char* name : {"c1", "c2"}) {
        auto* button = CustomGaugeDesignerC<QWidget>(d, name);
        QVERIFY(button->isVisible());
        QVERIFY2(d.rect().contains(QRect(button->mapTo(&d, QPoint(0, 0)), button->size())), name);
    }
    // every setting can be scrolled to, the preview at the far right too
    auto* preview = CustomGaugeDesignerC<QWidget>(d, "c1227");
    body->ensureWidgetVisible(preview, 0, 0);
    const QRect seen(preview->mapTo(body->viewport(), QPoint(0, 0)), preview->size());
    QVERIFY(body->viewport()->rect().intersects(seen));
    QVERIFY(body->horizontalScrollBar()->value() > 0);
}

void TestCustomGaugeDesigner::exportFaceWritesTheFace_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("diameter");
    QTest::newRow("png") << "face.png" << 300;
    QTest::newRow("bmp") << "face.bmp" << 300;
    QTest::newRow("small png") << "small.PNG" << 120;
}

void TestCustomGaugeDesigner::exportFaceWritesTheFace()
{
    QFETCH(QString, file);
    QFETCH(int, diameter);
    CustomGaugeDesignerFixture f(diameter);
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    f.ui.PushFileName(path);
    CdlgCustomGauge d(f.chart, &f.system, &f.core);
    ClickControl(d, "c1359");
    QImageReader reader(path);
    const QImage face = reader.read();
    QVERIFY2(!face.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(face.size(), QSize(diameter, diameter));
    const CChartCustomGauge& g = *d.WorkingGauge();
    // a corner lies outside the dial: the preview background
    QCOMPARE(At(face, 1, 1), CdlgCustomGauge::kPreviewBackground);
    // halfway up from the centre lies the needle at the minimum in the preview, the bare face in the export
    const int cx = g.m_ptCentre.x;
    const int cy = g.m_ptCentre.y - int(g.m_fGaugeRadius / 3);
    QCOMPARE(At(face, cx, cy), g.m_crFace);
    QVERIFY(At(d.PreviewBitmap(), cx, cy) != g.m_crFace);
}

void TestCustomGaugeDesigner::exportAsksBeforeOverwriting_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("written");
    QTest::newRow("yes") << int(vx::IDYES) << true;
    QTest::newRow("no") << int(vx::IDNO) << false;
    QTest::newRow("cancel") << int(vx::IDCANCEL) << false;
}

void TestCustomGaugeDesigner::exportAsksBeforeOverwriting()
{
    QFETCH(int, answer);
    QFETCH(bool, written);
    CustomGaugeDesignerFixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("face.bmp"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    f.ui.PushFileName(path);
    f.ui.PushAnswer(answer);
    CdlgCustomGauge d(f.chart, &f.system, &f.core);
    ClickControl(d, "c1359");
    QCOMPARE(f.ui.Messages().size(), 1);
    QCOMPARE(f.ui.Messages().first().text,
             QStringLiteral("The bitmap file %1 already exists. Do you want to overwrite this file?").arg(path));
    QCOMPARE(QImage(path).size(), written ? QSize(300, 300) : QSize(0, 0));
    QCOMPARE(QFileInfo(path).size() == 3, !written);
}

void TestCustomGaugeDesigner::typedValueKeptWhenLeft_data()
{
    QTest::addColumn<QString>("first");   // "text": a new text item chosen in the list
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("tab");        // left with Tab, else by a click on a spin arrow
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    QTest::newRow("name, Tab") << "" << "c1001" << "Pump" << true << "title" << "Pump";
    QTest::newRow("name, a spin arrow") << "" << "c1001" << "Pump" << false << "title" << "Pump";
    QTest::newRow("text x offset, Tab") << "text" << "c1305" << "40" << true << "textX" << "40";
    QTest::newRow("text y offset, a spin arrow") << "text" << "c1307" << "60" << false << "textY" << "60";
    QTest::newRow("picture width, Tab") << "c532" << "c1341" << "120" << true << "imageWidth" << "120";
    QTest::newRow("picture height, a spin arrow") << "c532" << "c1343" << "90" << false << "imageHeight" << "90";
    QTest::newRow("picture x offset, Tab") << "c532" << "c1337" << "7" << true << "imageOffsetX" << "7";
    QTest::newRow("max, Tab") << "" << "c1248" << "250" << true << "maximum" << "250";
    // what Enter would not take gives way to the gauge's value, as with Enter
    QTest::newRow("diameter out of bounds, Tab") << "" << "c1357" << "19" << true << "diameter" << "300";
}

// Typed values left with Tab went back to the old value as soon as another control
// was used; only Return kept them. Leaving a box now does what Return does.
void TestCustomGaugeDesigner::typedValueKeptWhenLeft()
{
    QFETCH(QString, first);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(bool, tab);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    CustomGaugeDesignerFixture f;
    CdlgCustomGauge d(f.chart, &f.system, &f.core);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    if (first == QLatin1String("text")) {
        ClickControl(d, "c1304");
        CustomGaugeDesignerC<QListWidget>(d, "c1303")->setCurrentRow(0);
        QVERIFY(d.SelectedTextItem());
    } else if (!first.isEmpty()) {
        ClickControl(d, first.toLatin1().constData());
    }
    const QByteArray name = box.toLatin1();
    auto* edit = CustomGaugeDesignerC<QLineEdit>(d, name.constData());
    CustomGaugeDesignerType(d, name.constData(), typed);
    QVERIFY(edit->hasFocus());
    if (tab)
        QTest::keyClick(edit, Qt::Key_Tab);
    // another control used: it refreshes every box
    if (tab)
        ClickControl(d, "c1324");
    else   // an arrow takes no focus: the box is left by the mouse alone
        QTest::mouseClick(CustomGaugeDesignerC<CSpinArrows>(d, "c1333")->findChild<QToolButton*>(QStringLiteral("up")),
                          Qt::LeftButton);
    const QString now = field == QLatin1String("title") ? d.WorkingChart().m_strTitle : QString::number(Field(d, field));
    QCOMPARE(now, expected);
    QCOMPARE(edit->text(), expected);
    QCOMPARE(d.LastChangedBox(), 0);
}

// A full path typed into "Image File:" and confirmed with Return is taken as "Browse..." takes it.
void TestCustomGaugeDesigner::imageFileTypedInFull()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("face.png"));
    QImage picture(64, 48, QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 255));
    QVERIFY(picture.save(path, "PNG"));
    CustomGaugeDesignerFixture f;
    CdlgCustomGauge d(f.chart, &f.system, &f.core);
    d.show();
    ClickControl(d, "c532");
    // a name where nothing is: refused, the box shows the gauge's own again
    CustomGaugeDesignerType(d, "c1328", dir.filePath(QStringLiteral("gone.png")));
    Enter(d, "c1328");
    QVERIFY(d.WorkingGauge()->m_strImagePath.isEmpty());
    QCOMPARE(CustomGaugeDesignerC<QLineEdit>(d, "c1328")->text(), QString());
    CustomGaugeDesignerType(d, "c1328", path);
    Enter(d, "c1328");
    const CChartCustomGauge& g = *d.WorkingGauge();
    QCOMPARE(g.m_strImagePath, path);
    QCOMPARE(g.m_nFaceFill, qint32(GAUGE_FACE_PICTURE));
    QCOMPARE(g.m_nImageKind, qint32(GAUGE_IMAGE_PNG));
    QVERIFY(g.m_bImageValid);
    QCOMPARE(g.m_nImageWidth, 64);
    QCOMPARE(CustomGaugeDesignerC<QLineEdit>(d, "c1328")->text(), path);
}

// The chooser's filter kept the commas of its label in its patterns, so it listed no
// picture at all. The label stays; the patterns are every kind it names.
void TestCustomGaugeDesigner::pictureChooserListsEveryKindItNames()
{
    const QString filter = CdlgCustomGauge::PictureFilter();
    QVERIFY(filter.startsWith(QStringLiteral("All Picture Files(*.png, *.bmp,*.jpeg,*.jpg,*.gif,*.tiff)")));
    QFileDialog chooser;
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setNameFilter(filter);
    auto* model = chooser.findChild<QFileSystemModel*>();
    QVERIFY(model);
    const QStringList patterns = model->nameFilters();
    for (const char* name : {"face.png", "face.bmp", "face.jpeg", "face.jpg", "face.gif", "face.tiff"})
        QVERIFY2(QDir::match(patterns, QString::fromLatin1(name)), name);
    QVERIFY(!QDir::match(patterns, QStringLiteral("notes.txt")));
}

// The designer opened at another place the second time, so a click aimed at "Data
// Source..." met "Show Name". It opens centred over its window, every time.
void TestCustomGaugeDesigner::opensAtTheSamePlaceEachTime()
{
    QWidget main;
    main.setGeometry(50, 150, 700, 460);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QList<QPoint> places;
    for (int round = 0; round < 2; ++round) {
        CustomGaugeDesignerFixture f;
        CdlgCustomGauge d(f.chart, &f.system, &f.core, &main);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QPoint off = d.geometry().center() - main.geometry().center();
        QVERIFY2(off.manhattanLength() <= 1, qPrintable(QStringLiteral("%1,%2").arg(off.x()).arg(off.y())));
        places << CustomGaugeDesignerC<QWidget>(d, "c1013")->mapToGlobal(QPoint(4, 4));
        d.reject();
    }
    QCOMPARE(places.at(1), places.at(0));
}

void TestCustomGaugeDesigner::chooserBindsSourceSensorElement()
{
    CustomGaugeDesignerFixture f;
    auto* second = f.source.AddSensor(0, QStringLiteral("Pump"));
    second->m_nExternalId = 13;
    second->AddElement(0, QStringLiteral("p0"));
    second->AddElement(1, QStringLiteral("p1"));
    GaugeBinding binding;
    CdlgChooseDataSource d(f.core, &binding);
    // nothing bound: nothing chosen, the lists below the source are off
    QCOMPARE(CustomGaugeDesignerC<QComboBox>(d, "c405")->currentIndex(), -1);
    QVERIFY(!CustomGaugeDesignerC<QWidget>(d, "c402")->isEnabled());
    QVERIFY(!CustomGaugeDesignerC<QWidget>(d, "c1004")->isEnabled());
    QVERIFY(!CustomGaugeDesignerC<QWidget>(d, "c1069")->isEnabled());
    CustomGaugeDesignerC<QComboBox>(d, "c405")->setCurrentIndex(0);
    QVERIFY(CustomGaugeDesignerC<QWidget>(d, "c402")->isEnabled());
    QCOMPARE(CustomGaugeDesignerC<QComboBox>(d, "c402")->count(), 2);
    QVERIFY(!CustomGaugeDesignerC<QWidget>(d, "c1004")->isEnabled());
    CustomGaugeDesignerC<QComboBox>(d, "c402")->setCurrentIndex(1);
    QCOMPARE(CustomGaugeDesignerC<QComboBox>(d, "c1004")->count(), 2);
    CustomGaugeDesignerC<QComboBox>(d, "c1004")->setCurrentIndex(1);
    QCOMPARE(binding, GaugeBinding{});
    ClickControl(d, "c1");
    QCOMPARE(binding, (GaugeBinding{kSourceId, second->id, 1}));

    // opened again on that binding, the three rows are chosen
    CdlgChooseDataSource again(f.core, &binding);
    QCOMPARE(CustomGaugeDesignerC<QComboBox>(again, "c405")->currentIndex(), 0);
    QCOMPARE(CustomGaugeDesignerC<QComboBox>(again, "c402")->currentText(), QStringLiteral("(id: 13) Pump"));
    QCOMPARE(CustomGaugeDesignerC<QComboBox>(again, "c1004")->currentText(), QStringLiteral("p1"));
}

void TestCustomGaugeDesigner::chooserAddsTemplateAndElement()
{
    CustomGaugeDesignerFixture f;
    auto* empty = f.source.AddSensor(0, QStringLiteral("Empty"));
    GaugeBinding binding{kSourceId, empty->id, 0};
    CdlgChooseDataSource d(f.core, &binding);
    // a template without elements: its list is off, "Add..." beside it is on
    QVERIFY(CustomGaugeDesignerC<QWidget>(d, "c402")->isEnabled());
    QVERIFY(!CustomGaugeDesignerC<QWidget>(d, "c1004")->isEnabled());
    QVERIFY(CustomGaugeDesignerC<QWidget>(d, "c1069")->isEnabled());
    d.m_addElement = [](CUDPSourceSensorItem* sensor) {
        return sensor->AddElement(sensor->m_nElementCount, QStringLiteral("new"));
    };
    ClickControl(d, "c1069");
    QVERIFY(CustomGaugeDesignerC<QWidget>(d, "c1004")->isEnabled());
    QCOMPARE(CustomGaugeDesignerC<QComboBox>(d, "c1004")->currentText(), QStringLiteral("new"));
    CUDPSourceSensorItem* made = nullptr;
    d.m_addSensor = [&made](CDataSourceVL* entry) {
        made = entry->Source()->AddSensor(0, QStringLiteral("Made"));
        made->AddElement(0, QStringLiteral("m0"));
        made->AddElement(1, QStringLiteral("m1"));
        return made;
    };
    ClickControl(d, "c417");
    QVERIFY(made);
    QCOMPARE(CustomGaugeDesignerC<QComboBox>(d, "c402")->currentText(), QStringLiteral("(id: 0) Made"));
    // a cancelled "Add..." changes nothing
    d.m_addElement = [](CUDPSourceSensorItem*) { return nullptr; };
    ClickControl(d, "c1069");
    ClickControl(d, "c1");
    QCOMPARE(binding, (GaugeBinding{kSourceId, made->id, 0}));
}

void TestCustomGaugeDesigner::chooserCancelKeepsTheBinding()
{
    CustomGaugeDesignerFixture f;
    GaugeBinding binding{kSourceId, f.sensor->id, 2};
    CdlgChooseDataSource d(f.core, &binding);
    QCOMPARE(CustomGaugeDesignerC<QComboBox>(d, "c1004")->currentIndex(), 2);
    d.m_addSensor = [](CDataSourceVL* entry) { return entry->Source()->AddSensor(0, QStringLiteral("Kept")); };
    ClickControl(d, "c417");
    CustomGaugeDesignerC<QComboBox>(d, "c1004")->setCurrentIndex(0);
    ClickControl(d, "c2");
    QCOMPARE(binding, (GaugeBinding{kSourceId, f.sensor->id, 2}));
    // the template made on the way stays in its source
    QCOMPARE(f.source.GetSensorItemCount(), 2);
}

QTEST_MAIN(TestCustomGaugeDesigner)
#include "tst_customgaugedesigner.moc"
