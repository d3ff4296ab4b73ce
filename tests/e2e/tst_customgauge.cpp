// A custom gauge made by a user with real X input: dragged from the "Sensor
// Components" palette onto a new tab of the example, its designer opened by a
// double click, bound to the example's CSV source through "Data Source..." and its
// major divisions changed, OK pressed: the canvas shows the ticks at the new
// angles and none at the old ones. "Run" moves its needle; saved, the project holds
// the gauge as designed, and reopened the canvas shows the same ticks.

#include "ChartTesting.h"
#include "ComponentTesting.h"
#include "ProgramWindow.h"
#include "ProjectTesting.h"
#include "ScreenChecks.h"
#include "charts/ChartScale.h"
#include "links/DataSourceMgr.h"
#include "model/DisplayTabMgr.h"
#include "visuals/ChartCustomGauge.h"
#include "dialogs/visuals/dlgCustomGauge.h"
#include "workspace/ComponentPalette.h"

#include <QTest>
#include <cmath>

using namespace xkit;

namespace {

constexpr QSize kGaugeSize(200, 200);   // the palette's size
constexpr int kNewDivisions = 8;
constexpr QRgb kFace = qRgb(248, 248, 255);   // the palette gauge's face and ticks
constexpr QRgb kTick = qRgb(92, 92, 92);

// Where the ticks of the gauge show, chart coordinates: a point inside each major
// tick but clear of the minor ticks and the scale axis at its outer end (four fifths
// of the way in).
struct TickPlaces
{
    QList<QPoint> onlyOld;   // ticks the palette's divisions have and the new ones do not
    QList<QPoint> onlyNew;
};

QList<QPoint> TickPoints(const CChartCustomGauge& gauge)
{
    QList<QPoint> points;
    for (const CChartMajorTick* tick : gauge.m_listMajorTicks.Items<CChartMajorTick>())
        points << QPoint(qRound(tick->m_ptOuter.x + 0.8 * (tick->m_ptInner.x - tick->m_ptOuter.x)),
                         qRound(tick->m_ptOuter.y + 0.8 * (tick->m_ptInner.y - tick->m_ptOuter.y)));
    return points;
}

// A gauge made as the palette makes one, before and after the designer's change.
TickPlaces Ticks()
{
    DocFixture f;
    f.doc->OnNewDocument();
    f.doc->System().BuildComponentCatalogue();
    CComponentFactory factory(f.frame, f.doc->System(), charttest::StandInView());
    auto* chart = static_cast<CChart*>(factory.AddComponent(
        kGaugeSize.width() / 2, kGaugeSize.height() / 2, *componenttest::Entry(f.doc->System(), QStringLiteral("Custom Gauge"))));
    auto* gauge = chart ? chart->HelperAs<CChartCustomGauge>() : nullptr;
    if (!gauge)
        return {};
    const QList<QPoint> old = TickPoints(*gauge);
    gauge->SetMajorDivisions(kNewDivisions);
    const QList<QPoint> now = TickPoints(*gauge);
    TickPlaces places;
    for (const QPoint& p : old)
        if (!now.contains(p))
            places.onlyOld << p;
    for (const QPoint& p : now)
        if (!old.contains(p))
            places.onlyNew << p;
    return places;
}

// The Tab presses the designer's keyboard path takes, counted on a designer made
// here as the program makes it for a palette gauge.
struct DesignerKeys
{
    int toDataSource = -1;   // from where the designer starts
    int toDivisions = -1;    // from "Data Source..."
    int toOk = -1;           // from the divisions box
};

DesignerKeys CountDesignerKeys()
{
    DocFixture f;
    f.doc->OnNewDocument();
    f.doc->System().BuildComponentCatalogue();
    CComponentFactory factory(f.frame, f.doc->System(), charttest::StandInView());
    auto* chart = static_cast<CChart*>(
        factory.AddComponent(200, 200, *componenttest::Entry(f.doc->System(), QStringLiteral("Custom Gauge"))));
    DesignerKeys keys;
    if (!chart)
        return keys;
    CdlgCustomGauge designer(*chart, &f.doc->System(), &f.frame);
    keys.toDataSource = TabsTo(designer, QStringLiteral("c1013"));
    keys.toDivisions = TabsTo(designer, QStringLiteral("c1238"), QStringLiteral("c1013"));
    keys.toOk = TabsTo(designer, QStringLiteral("c1"), QStringLiteral("c1238"));
    designer.hide();
    return keys;
}

QImage PaletteIcon()
{
    DocFixture f;
    f.doc->OnNewDocument();
    f.doc->System().BuildComponentCatalogue();
    const COutputTemplate* entry = componenttest::Entry(f.doc->System(), QStringLiteral("Custom Gauge"));
    if (!entry)
        return {};
    return palette::IconFor(entry->m_nImage, COMPONENT_CHART)
        .pixmap(CListModels::kIconSize)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

bool Near(QRgb c, QRgb near, int tolerance)
{
    return qAbs(qRed(c) - qRed(near)) <= tolerance && qAbs(qGreen(c) - qGreen(near)) <= tolerance
           && qAbs(qBlue(c) - qBlue(near)) <= tolerance;
}

// Every point (chart coordinates, the chart at `at` on the screen) shows the tick
// colour, or none shows it; the first point that does not agree, described.
QString TicksShown(const QImage& screen, QPoint at, const QList<QPoint>& points, bool shown)
{
    for (const QPoint& p : points) {
        const bool tick = Near(screen.pixel(at + p), kTick, 40);
        if (tick != shown)
            return QStringLiteral("%1 tick at %2").arg(shown ? "no" : "a").arg(Describe(screen, at + p));
        if (!shown && !Near(screen.pixel(at + p), kFace, 30))
            return QStringLiteral("not the face at %1").arg(Describe(screen, at + p));
    }
    return QString();
}

struct SavedGauge
{
    int gauges = 0;
    qint32 divisions = 0;
    qint32 sourceId = 0;
    qint32 sensorId = 0;
    qint32 csvSourceId = -1;
    qint32 tab = -1;
};

QRect CustomGaugeE2EToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

bool ReadSaved(const QString& path, const QRect& at, SavedGauge& out)
{
    DocFixture f;
    if (!f.doc->OnOpenDocument(path))
        return false;
    out = {};
    for (CDataSourceVL* e : f.frame.m_dataSourceMgr.m_entries.Items<CDataSourceVL>())
        if (e->m_nKind == SOURCE_CSV)
            out.csvSourceId = e->id;
    for (CChart* c : f.doc->System().m_listCharts.Items<CChart>()) {
        const auto* g = c->HelperAs<CChartCustomGauge>();
        if (!g || CustomGaugeE2EToQRect(c->m_rcChart) != at)
            continue;
        ++out.gauges;
        out.divisions = g->m_nMajorDivisions;
        out.sourceId = g->m_nSourceId;
        out.sensorId = g->m_nSensorId;
        out.tab = c->TabId();
    }
    return true;
}

} // namespace

class TestCustomGaugeE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void designedBoundRunSavedReopened();

private:
    QString Shot(const QString& name, const QRect& area = QRect());
    // Two screenshots of the area a second apart until they differ; false at the deadline.
    bool Moves(const QRect& area);
    // Waits until the gauge at `at` shows the new ticks and not the old ones; the
    // reason (and a screenshot by that name) when it does not.
    QString DesignedTicks(const TickPlaces& ticks, QPoint at, const QString& name);

    VirtualDisplay m_display;
    std::unique_ptr<ProgramWindow> m_program;
};

void TestCustomGaugeE2E::initTestCase()
{
    QString error;
    QVERIFY2(m_display.Start(&error), qPrintable(error));
}

QString TestCustomGaugeE2E::Shot(const QString& name, const QRect& area)
{
    return m_program->SaveScreen(QStringLiteral("customgauge-") + name,
                                 area.isNull() ? m_program->WindowRect() : area);
}

bool TestCustomGaugeE2E::Moves(const QRect& area)
{
    return WaitFor(
        [&] {
            const QImage first = m_display.Grab(area);
            QTest::qWait(1000);
            return m_display.Grab(area) != first;
        },
        kStepDeadlineMs);
}

QString TestCustomGaugeE2E::DesignedTicks(const TickPlaces& ticks, QPoint at, const QString& name)
{
    QString reason;
    const bool shown = WaitFor(
        [&] {
            const QImage now = m_display.Grab();
            reason = TicksShown(now, at, ticks.onlyNew, true);
            if (reason.isEmpty())
                reason = TicksShown(now, at, ticks.onlyOld, false);
            return reason.isEmpty();
        },
        kStepDeadlineMs);
    return shown ? QString() : reason + QStringLiteral(" (") + Shot(name) + QStringLiteral(")");
}

void TestCustomGaugeE2E::designedBoundRunSavedReopened()
{
    const TickPlaces ticks = Ticks();
    QVERIFY2(ticks.onlyOld.size() >= 4 && ticks.onlyNew.size() >= 4, "the divisions change moves too few ticks");
    const DesignerKeys keys = CountDesignerKeys();
    QVERIFY2(keys.toDataSource > 0 && keys.toDivisions > 0 && keys.toOk > 0, "Tab does not reach the designer's boxes");
    const QImage icon = PaletteIcon();
    QVERIFY(!icon.isNull());

    m_program = std::make_unique<ProgramWindow>(m_display);
    const QString project = CopyExample(m_program->WorkDir());
    QVERIFY(!project.isEmpty());
    const QString opened = m_program->Open(project);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    QVERIFY(!m_program->Live());
    // a new tab of its own: "+" after the example's two tabs
    QCOMPARE(m_program->ClickTabStrip(2, 2), QString());

    // dropped right of the source and target panels with room for the labels beside the
    // gauge, and below the tab strip with room for its title
    const QPoint iconAt = m_program->FindPaletteIcon(icon);
    QVERIFY2(!iconAt.isNull(), "the palette shows no custom gauge icon");
    const QPoint canvas = m_program->Canvas();
    const QPoint want(400 + kGaugeSize.width() / 2, CDisplayTabMgr::kTabHeight + 40 + kGaugeSize.height() / 2);
    const POINT centre = CComponentFactory::DropPoint(want.x(), want.y(), RECT{0, 0, 10000, 10000}, POINT{0, 0});
    const QRect gauge(QPoint(centre.x - kGaugeSize.width() / 2, centre.y - kGaugeSize.height() / 2), kGaugeSize);
    const QRect onScreen = gauge.translated(canvas);
    QVERIFY2(m_program->View().contains(onScreen), "the canvas view is too small for the gauge");
    const QImage empty = m_display.Grab(onScreen);
    QVERIFY(m_display.Drag(iconAt, canvas + want));
    QVERIFY2(WaitFor([&] { return TicksShown(m_display.Grab(), onScreen.topLeft(), ticks.onlyOld, true).isEmpty(); },
                     kStepDeadlineMs),
             qPrintable(TicksShown(m_display.Grab(), onScreen.topLeft(), ticks.onlyOld, true) + " " + Shot("placed")));
    QVERIFY(m_display.Grab(onScreen) != empty);

    // the designer, by a double click away from the needle
    const QList<unsigned long> mainOnly = m_display.Windows(m_program->App().Pid());
    QVERIFY(m_display.DoubleClick(onScreen.center() + QPoint(60, 40)));
    const unsigned long designer = m_program->WaitNewWindow(mainOnly);
    QVERIFY2(designer != 0, "no designer on a double click");
    QVERIFY2(m_display.WaitFocus(designer), "the designer did not take the focus");
    QTest::qWait(500);
    Shot(QStringLiteral("designer"), m_display.WindowRect(designer));

    // "Data Source...": the example's source, its template, the template's second element
    for (int i = 0; i < keys.toDataSource; ++i)
        QVERIFY(m_display.Key(QStringLiteral("Tab")));
    QVERIFY(m_display.Key(QStringLiteral("space")));
    QList<unsigned long> withDesigner = mainOnly;
    withDesigner << designer;
    const unsigned long chooser = m_program->WaitNewWindow(withDesigner);
    QVERIFY2(chooser != 0, "\"Data Source...\" opened no dialog");
    QVERIFY2(m_display.WaitFocus(chooser), "the data source dialog did not take the focus");
    QTest::qWait(300);
    for (const char* key : {"Down", "Tab", "Down", "Tab", "Tab", "Down"}) {
        QVERIFY(m_display.Key(QString::fromLatin1(key)));
        QTest::qWait(100);
    }
    Shot(QStringLiteral("chooser"), m_display.WindowRect(chooser));
    QVERIFY(m_display.Key(QStringLiteral("Return")));
    QVERIFY2(WaitFor([&] { return !m_display.Windows(m_program->App().Pid()).contains(chooser); }, kStepDeadlineMs),
             "the data source dialog did not close on OK");
    QVERIFY2(m_display.WaitFocus(designer), "the designer did not get the keyboard back");
    QTest::qWait(300);

    // the divisions, typed over the box's selected text, then OK
    for (int i = 0; i < keys.toDivisions; ++i)
        QVERIFY(m_display.Key(QStringLiteral("Tab")));
    QVERIFY(m_display.Key(QString::number(kNewDivisions)));
    QTest::qWait(300);
    Shot(QStringLiteral("designed"), m_display.WindowRect(designer));
    for (int i = 0; i < keys.toOk; ++i)
        QVERIFY(m_display.Key(QStringLiteral("Tab")));
    QVERIFY(m_display.Key(QStringLiteral("space")));
    QVERIFY2(WaitFor([&] { return !m_display.Windows(m_program->App().Pid()).contains(designer); }, kStepDeadlineMs),
             "the designer did not close on OK");

    // the canvas shows the new ticks, and the old ones are gone
    QString reason = DesignedTicks(ticks, onScreen.topLeft(), QStringLiteral("ticks"));
    QVERIFY2(reason.isEmpty(), qPrintable(reason));

    // "Run": the bound gauge's needle moves
    QCOMPARE(m_program->ShowHomeCategory(), QString());
    QCOMPARE(m_program->ClickRibbon("id_button_startsim"), QString());
    QVERIFY2(m_program->WaitLive(true), "not live after Run");
    const QRect dial = onScreen.adjusted(60, 60, -60, -60);
    QVERIFY2(Moves(dial), qPrintable(QStringLiteral("the gauge's needle stands still: ") + Shot(QStringLiteral("running"))));
    QCOMPARE(m_program->ClickRibbon("id_button_startsim"), QString());
    QVERIFY(m_program->WaitLive(false));

    // saved: the gauge as designed, bound to the CSV source, on the new tab
    QCOMPARE(m_program->ClickRibbon("id_button_save"), QString());
    QVERIFY2(m_program->App().WaitForMessageBox(), "no question before saving");
    QVERIFY(m_display.Key(QStringLiteral("y")));
    SavedGauge saved;
    QVERIFY2(WaitFor([&] { return ReadSaved(project, gauge, saved) && saved.gauges == 1; }, kStepDeadlineMs),
             "the saved project has no custom gauge where it was placed");
    QCOMPARE(saved.divisions, kNewDivisions);
    QCOMPARE(saved.sourceId, saved.csvSourceId);
    QVERIFY(saved.sensorId != 0);
    QVERIFY(saved.tab > 0);
    QCOMPARE(m_program->ClickRibbon("id_button_exitlivelink"), QString());
    QCOMPARE(m_program->WaitClosedWithoutQuestion(), QString());

    // reopened: the new tab shows the same ticks
    const QString reopened = m_program->Reopen();
    QVERIFY2(reopened.isEmpty(), qPrintable(reopened));
    QCOMPARE(m_program->ClickTabStrip(2, 3), QString());
    reason = DesignedTicks(ticks, onScreen.topLeft(), QStringLiteral("reopened"));
    QVERIFY2(reason.isEmpty(), qPrintable(reason));
    QCOMPARE(m_program->ClickRibbon("id_button_exitlivelink"), QString());
    QCOMPARE(m_program->WaitClosedWithoutQuestion(), QString());
}

QTEST_MAIN(TestCustomGaugeE2E)
#include "tst_customgauge.moc"
