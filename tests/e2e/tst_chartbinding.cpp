// A line chart bound by a user with real X input: dropped from the "Sensor
// Components" palette onto the example's second tab, its properties opened by a
// double click, a trace of the example's CSV source added with "Add..." through
// "Add Data Source" (keyboard only), "Run" pressed: the chart's plot changes as
// the replay feeds it. Saved and read back, the chart keeps its bound trace.

#include "ProjectTesting.h"
#include "ProgramWindow.h"
#include "ScreenChecks.h"
#include "charts/Chart.h"
#include "charts/ChartTrace.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "document/ComponentFactory.h"
#include "links/DataSourceMgr.h"
#include "model/DisplayTabMgr.h"
#include "model/OutputTemplate.h"
#include "model/System.h"
#include "workspace/ComponentPalette.h"

#include <QDir>
#include <QTest>

using namespace xkit;

namespace {

constexpr int kChartBindingLineChartImage = 11;   // the catalogue's "Line Chart" picture
constexpr QSize kChartBindingChartSize(300, 200);

QRect ChartBindingRect(const RECT& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// A place on the example's second tab, inside the canvas the window shows, that no
// element covers (with a margin), for a chart centred on its centre. Null when there
// is none.
QRect FreePlace(const QString& project, const QSize& canvas)
{
    DocFixture f;
    if (!f.doc->OnOpenDocument(project))
        return {};
    CSystem& system = f.doc->System();
    qint32 tab = -1;
    for (COutputWindow* w : system.m_listOutputWindows.Items<COutputWindow>())
        if (w->m_nTabId != 0)
            tab = w->m_nTabId;
    QList<QRect> taken;
    for (CUDPGauge* w : system.m_listInputWindows.Items<CUDPGauge>())
        if (w->m_nTabId == tab)
            taken << ChartBindingRect(w->m_rcWindow);
    for (COutputWindow* w : system.m_listOutputWindows.Items<COutputWindow>())
        if (w->m_nTabId == tab)
            taken << ChartBindingRect(w->m_rect);
    for (CChart* c : system.m_listCharts.Items<CChart>())
        if (c->TabId() == tab)
            taken << ChartBindingRect(c->m_rcChart);
    for (CGraphic* g : system.m_graphicMgr.m_graphics.Items<CGraphic>())
        if (g->m_nTabId == tab)
            taken << ChartBindingRect(g->m_rect);
    const QSize room = kChartBindingChartSize + QSize(60, 60);
    // below the source and target panels at the canvas's top-left corner
    for (int y = CDisplayTabMgr::kTabHeight + 100; y + room.height() < canvas.height(); y += 20)
        for (int x = 20; x + room.width() < canvas.width(); x += 20) {
            const QRect r(QPoint(x, y), room);
            bool free = true;
            for (const QRect& t : taken)
                free = free && !t.intersects(r);
            if (free)
                return r;
        }
    return {};
}

struct SavedChart
{
    int charts = 0;
    int traces = 0;
    qint32 sourceId = 0;
    qint32 csvSourceId = -1;
};

// The line charts saved at the rectangle (canvas coordinates).
bool ReadSaved(const QString& path, const QRect& at, SavedChart& out)
{
    DocFixture f;
    if (!f.doc->OnOpenDocument(path))
        return false;
    out = {};
    for (CDataSourceVL* e : f.frame.m_dataSourceMgr.m_entries.Items<CDataSourceVL>())
        if (e->m_nKind == SOURCE_CSV)
            out.csvSourceId = e->id;
    for (CChart* c : f.doc->System().m_listCharts.Items<CChart>()) {
        if (c->m_nKind != CHART_LINE || ChartBindingRect(c->m_rcChart) != at)
            continue;
        ++out.charts;
        out.traces = c->m_dataTraces.GetCount();
        if (!c->m_dataTraces.IsEmpty())
            out.sourceId = c->m_dataTraces.FirstAs<ChartTrace>()->m_nSourceId;
    }
    return true;
}

} // namespace

class TestChartBinding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void lineChartBoundFromThePalette();

private:
    // Waits for a window of the program that was not there before; 0 when none came.
    unsigned long WaitNewWindow(const QList<unsigned long>& before);

    VirtualDisplay m_display;
    std::unique_ptr<ProgramWindow> m_program;
};

void TestChartBinding::initTestCase()
{
    QString error;
    QVERIFY2(m_display.Start(&error), qPrintable(error));
}

unsigned long TestChartBinding::WaitNewWindow(const QList<unsigned long>& before)
{
    unsigned long window = 0;
    WaitFor(
        [&] {
            for (unsigned long w : m_display.Windows(m_program->App().Pid()))
                if (!before.contains(w))
                    window = w;
            return window != 0;
        },
        kStepDeadlineMs);
    return window;
}

void TestChartBinding::lineChartBoundFromThePalette()
{
    m_program = std::make_unique<ProgramWindow>(m_display);
    const QString project = CopyExample(m_program->WorkDir());
    QVERIFY(!project.isEmpty());
    const QString opened = m_program->Open(project);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    QVERIFY(!m_program->Live());
    // the output pane covers the view's lower part
    const QRect room = FreePlace(project, QSize(m_program->View().width(), 420));
    QVERIFY2(!room.isNull(), "the example's second tab has no room for a chart");
    QCOMPARE(m_program->ShowOtherTab(), QString());

    // dropped from the palette onto the free place
    const QImage icon = palette::IconFor(kChartBindingLineChartImage, COMPONENT_CHART)
                            .pixmap(CListModels::kIconSize)
                            .toImage()
                            .convertToFormat(QImage::Format_ARGB32);
    const QRect window = m_program->WindowRect();
    const QRect panes(window.topLeft(), QPoint(m_program->View().left() - 1, window.bottom()));
    QPoint iconAt;
    QVERIFY2(WaitFor(
                 [&] {
                     iconAt = FindPicture(m_display.Grab(), icon, panes);
                     return !iconAt.isNull();
                 },
                 kStepDeadlineMs),
             "the palette shows no line chart icon");
    const QPoint canvas = m_program->Canvas();
    const QPoint drop = canvas + room.center();
    const POINT centre = CComponentFactory::DropPoint(room.center().x(), room.center().y(), RECT{0, 0, 10000, 10000},
                                                      POINT{0, 0});
    const QRect chart(QPoint(centre.x - kChartBindingChartSize.width() / 2, centre.y - kChartBindingChartSize.height() / 2), kChartBindingChartSize);
    const QImage before = m_display.Grab();
    QVERIFY(m_display.Drag(iconAt + QPoint(CListModels::kIconSize / 2, CListModels::kIconSize / 2), drop));
    const QRect onScreen = chart.translated(canvas);
    QVERIFY2(WaitFor([&] { return m_display.Grab(onScreen) != before.copy(onScreen); }, kStepDeadlineMs),
             "no chart where it was dropped");

    // its properties, by a double click; "Add..." is the third control, after the
    // title and the trace list
    const QList<unsigned long> mainOnly = m_display.Windows(m_program->App().Pid());
    QVERIFY(m_display.DoubleClick(onScreen.center()));
    const unsigned long properties = WaitNewWindow(mainOnly);
    QVERIFY2(properties != 0, "no properties dialog on a double click");
    QVERIFY2(m_display.WaitFocus(properties), "the properties dialog did not take the focus");
    QTest::qWait(300);
    QVERIFY(m_display.Key(QStringLiteral("Tab")));
    QVERIFY(m_display.Key(QStringLiteral("Tab")));
    QVERIFY(m_display.Key(QStringLiteral("space")));
    QList<unsigned long> withProperties = mainOnly;
    withProperties << properties;
    const unsigned long add = WaitNewWindow(withProperties);
    QVERIFY2(add != 0, "\"Add...\" opened no dialog");
    QVERIFY2(m_display.WaitFocus(add), "\"Add Data Source\" did not take the focus");
    QTest::qWait(300);
    QVERIFY(m_display.Grab(m_display.WindowRect(add)).save(QDir(m_program->WorkDir()).filePath(QStringLiteral("adddata.png"))));
    // the source list has the focus: the example's only source, its first sensor and element
    for (const char* key : {"Down", "Tab", "Down", "Tab", "Down", "Return"}) {
        QVERIFY(m_display.Key(QString::fromLatin1(key)));
        QTest::qWait(100);
    }
    QVERIFY2(WaitFor([&] { return !m_display.Windows(m_program->App().Pid()).contains(add); }, kStepDeadlineMs),
             "\"Add Data Source\" did not close on OK");
    QVERIFY(m_display.Grab(m_display.WindowRect(properties)).save(QDir(m_program->WorkDir()).filePath(QStringLiteral("chartprops.png"))));
    QVERIFY(m_display.Key(QStringLiteral("Return")));
    QVERIFY2(WaitFor([&] { return !m_display.Windows(m_program->App().Pid()).contains(properties); },
                     kStepDeadlineMs),
             "the properties dialog did not close on OK");

    // "Run": the replay feeds the trace, drawn in its colour (red) below the legend line
    const QRect plot = onScreen.adjusted(60, 50, -14, -24);
    const auto traced = [&] {
        const QImage now = m_display.Grab(plot);
        int red = 0;
        for (int y = 0; y < now.height(); ++y)
            for (int x = 0; x < now.width(); ++x)
                red += now.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
        return red;
    };
    QCOMPARE(m_program->ShowHomeCategory(), QString());
    const int legend = traced();   // the legend line's colour box
    QCOMPARE(m_program->ClickRibbon("id_button_startsim"), QString());
    QVERIFY2(m_program->WaitLive(true), "not live after Run");
    const bool drawn = WaitFor([&] { return traced() > legend + 20; }, kStepDeadlineMs);
    m_display.Grab(m_program->WindowRect()).save(QDir(m_program->WorkDir()).filePath(QStringLiteral("running.png")));
    QVERIFY2(drawn, "no trace drawn in the chart while running");
    // and it moves on as the time goes by
    const QImage first = m_display.Grab(plot);
    QVERIFY2(WaitFor([&] { return m_display.Grab(plot) != first; }, kStepDeadlineMs), "the trace stands still");

    // stopped, saved, read back: the chart keeps its trace of the CSV source
    QCOMPARE(m_program->ClickRibbon("id_button_startsim"), QString());
    QVERIFY(m_program->WaitLive(false));
    QCOMPARE(m_program->ClickRibbon("id_button_save"), QString());
    if (m_program->App().WaitForMessageBox())
        QVERIFY(m_display.Key(QStringLiteral("y")));
    SavedChart saved;
    QVERIFY2(WaitFor([&] { return ReadSaved(project, chart, saved) && saved.charts == 1; }, kStepDeadlineMs),
             "the saved project has no bound line chart");
    QCOMPARE(saved.traces, 1);
    QCOMPARE(saved.sourceId, saved.csvSourceId);
    QCOMPARE(m_program->ClickRibbon("id_button_exitlivelink"), QString());
    QCOMPARE(m_program->AnswerNoIfAskedAndWaitClosed(), QString());
}

QTEST_MAIN(TestChartBinding)
#include "tst_chartbinding.moc"
