// A CSV timeline placed with the real mouse from the "Sensor Components" palette
// onto the example's first tab, bound to the example's CSV source through its
// properties (keyboard only), then stepped with ">" and "<": the dials bound to the
// source show each row's values (the same row gives the same needles, the next one
// others), while the live system stays stopped. A click on the bar sets a marker;
// saved and read back, the marker stands at the row the click's place gives.

#include "ProjectTesting.h"
#include "ProgramWindow.h"
#include "ScreenChecks.h"
#include "charts/Chart.h"
#include "charts/ChartCSVTimeline.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "document/ComponentFactory.h"
#include "links/CSVSource.h"
#include "links/DataSourceMgr.h"
#include "model/DisplayTabMgr.h"
#include "model/OutputTemplate.h"
#include "model/System.h"
#include "workspace/ComponentPalette.h"

#include <QDir>
#include <QTest>
#include <QtMath>

using namespace xkit;

namespace {

constexpr int kTimelineImage = 120;
constexpr QSize kChartSize(840, 120);
// The timeline's layout in its own coordinates: the bar from 60 to width - 10 at y 40,
// the buttons "<<", "<", "Play", ">" 40 x 18 each from (20, 20).
constexpr int kBarLeft = 60;
constexpr int kBarY = 40;
const QPoint kBack(20 + 40 + 20, 29);
const QPoint kForward(20 + 3 * 40 + 20, 29);

QRect Rect(const RECT& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

struct Layout
{
    QList<QPair<QPoint, int>> dials;   // centre and ring radius, canvas coordinates
    QRect room;                        // free on the first tab
    int rows = 0;                      // data rows of the source's file
};

bool ReadLayout(const QString& project, const QSize& canvas, Layout& out)
{
    DocFixture f;
    if (!f.doc->OnOpenDocument(project))
        return false;
    CSystem& system = f.doc->System();
    QList<QRect> taken;
    for (CUDPGauge* w : system.m_listInputWindows.Items<CUDPGauge>()) {
        if (w->m_nTabId != 0)
            continue;
        taken << Rect(w->m_rcWindow);
        if (w->m_nKind == INPUTWIN_CIRCULAR)
            out.dials << qMakePair(QPoint(w->m_ptCentre.x, w->m_ptCentre.y),
                                   qMin(w->m_rcWindow.Width(), w->m_rcWindow.Height()) / 5);
    }
    for (COutputWindow* w : system.m_listOutputWindows.Items<COutputWindow>())
        if (w->m_nTabId == 0)
            taken << Rect(w->m_rect);
    for (CChart* c : system.m_listCharts.Items<CChart>())
        if (c->TabId() == 0)
            taken << Rect(c->m_rcChart).adjusted(-12, -12, 12, 12);
    for (CGraphic* g : system.m_graphicMgr.m_graphics.Items<CGraphic>())
        if (g->m_nTabId == 0)
            taken << Rect(g->m_rect);
    const QSize room = kChartSize + QSize(40, 40);
    for (int y = CDisplayTabMgr::kTabHeight + 100; y + room.height() < canvas.height() && out.room.isNull(); y += 10)
        for (int x = 20; x + room.width() < canvas.width(); x += 10) {
            const QRect r(QPoint(x, y), room);
            bool free = true;
            for (const QRect& t : taken)
                free = free && !t.intersects(r);
            if (free) {
                out.room = r;
                break;
            }
        }
    bool header = false;
    for (CDataSourceVL* e : f.frame.m_dataSourceMgr.m_entries.Items<CDataSourceVL>())
        if (e->m_nKind == SOURCE_CSV)
            header = static_cast<CCSVSource*>(e->Source())->m_bHeaderRow;
    QFile csv(QFileInfo(project).dir().filePath(QStringLiteral("flight-recording.csv")));
    if (!csv.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = csv.readAll();
    // lines (a last one without its end counts), less a header
    out.rows = int(bytes.count('\n')) + (bytes.endsWith('\n') ? 0 : 1) - (header ? 1 : 0);
    return !out.dials.isEmpty();
}

QList<QRgb> Rings(const QImage& screen, const Layout& layout, const QPoint& canvas)
{
    QList<QRgb> ring;
    for (const auto& [centre, radius] : layout.dials)
        for (int a = 0; a < 360; ++a)
            ring << screen.pixel(canvas + centre
                                 + QPoint(qRound(radius * qCos(qDegreesToRadians(double(a)))),
                                          qRound(radius * qSin(qDegreesToRadians(double(a))))));
    return ring;
}

QList<int> SavedBookmarkRows(const QString& project)
{
    DocFixture f;
    QList<int> rows;
    if (!f.doc->OnOpenDocument(project))
        return rows;
    for (CChart* c : f.doc->System().m_listCharts.Items<CChart>())
        if (auto* t = c->HelperAs<CChartCSVTimeline>())
            for (const CChartCSVBookmark* b : t->m_bookmarks.Items<CChartCSVBookmark>())
                rows << b->m_nRow;
    return rows;
}

} // namespace

class TestCsvTimeline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_display.Start(&error), qPrintable(error));
    }
    void stepsTheBoundWindows();

private:
    unsigned long WaitNewWindow(ProgramWindow& program, const QList<unsigned long>& before)
    {
        unsigned long window = 0;
        WaitFor(
            [&] {
                for (unsigned long w : m_display.Windows(program.App().Pid()))
                    if (!before.contains(w))
                        window = w;
                return window != 0;
            },
            kStepDeadlineMs);
        return window;
    }

    VirtualDisplay m_display;
};

void TestCsvTimeline::stepsTheBoundWindows()
{
    ProgramWindow program(m_display);
    const QString project = CopyExample(program.WorkDir());
    QVERIFY(!project.isEmpty());
    const QString opened = program.Open(project);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    Layout layout;
    QVERIFY(ReadLayout(project, QSize(program.View().width(), 420), layout));
    QVERIFY2(!layout.room.isNull(), "the example's first tab has no room for a timeline");
    QVERIFY(layout.rows > 100);

    // dropped from the palette
    const QImage icon = palette::IconFor(kTimelineImage, COMPONENT_CHART)
                            .pixmap(CListModels::kIconSize)
                            .toImage()
                            .convertToFormat(QImage::Format_ARGB32);
    const QRect window = program.WindowRect();
    const QRect panes(window.topLeft(), QPoint(program.View().left() - 1, window.bottom()));
    QPoint iconAt;
    QVERIFY2(WaitFor(
                 [&] {
                     iconAt = FindPicture(m_display.Grab(), icon, panes);
                     return !iconAt.isNull();
                 },
                 kStepDeadlineMs),
             "the palette shows no timeline");
    const QPoint canvas = program.Canvas();
    const POINT centre = CComponentFactory::DropPoint(layout.room.center().x(), layout.room.center().y(),
                                                      RECT{0, 0, 10000, 10000}, POINT{0, 0});
    const QRect chart = QRect(QPoint(centre.x - kChartSize.width() / 2, centre.y - kChartSize.height() / 2), kChartSize)
                            .translated(canvas);
    const QImage before = m_display.Grab();
    QVERIFY(m_display.Drag(iconAt + QPoint(CListModels::kIconSize / 2, CListModels::kIconSize / 2),
                           canvas + layout.room.center()));
    QVERIFY2(WaitFor([&] { return m_display.Grab(chart) != before.copy(chart); }, kStepDeadlineMs),
             "no timeline where it was dropped");

    // bound through its properties: the source list has the focus
    const QList<unsigned long> mainOnly = m_display.Windows(program.App().Pid());
    QVERIFY(m_display.DoubleClick(chart.topLeft() + QPoint(kChartSize.width() / 2, 90)));
    const unsigned long properties = WaitNewWindow(program, mainOnly);
    QVERIFY2(properties != 0, "no properties dialog on a double click");
    QTest::qWait(300);
    QVERIFY(m_display.Key(QStringLiteral("Down")));
    QTest::qWait(100);
    QVERIFY(m_display.Key(QStringLiteral("Return")));
    QVERIFY2(WaitFor([&] { return !m_display.Windows(program.App().Pid()).contains(properties); }, kStepDeadlineMs),
             "the properties dialog did not close on OK");
    QVERIFY(!program.Live());

    // ">" twice, "<" once, ">" again: each row shows its own needles
    const auto rings = [&] { return Rings(m_display.Grab(), layout, canvas); };
    const auto clickAndSettle = [&](const QPoint& at) {
        const QList<QRgb> was = rings();
        if (!m_display.Click(chart.topLeft() + at))
            return QList<QRgb>();
        WaitFor([&] { return rings() != was; }, kStepDeadlineMs);
        QTest::qWait(200);
        return rings();
    };
    const QList<QRgb> row1 = clickAndSettle(kForward);
    const QList<QRgb> row2 = clickAndSettle(kForward);
    QVERIFY2(row1 != row2, "the needles did not move from one row to the next");
    QCOMPARE(clickAndSettle(kBack), row1);
    QCOMPARE(clickAndSettle(kForward), row2);
    QVERIFY(!program.Live());

    // a marker a quarter along the bar
    const int barWidth = kChartSize.width() - 10 - kBarLeft;
    const int quarter = barWidth / 4;
    QVERIFY(m_display.Click(chart.topLeft() + QPoint(kBarLeft + quarter, kBarY)));
    QTest::qWait(300);
    QCOMPARE(program.ClickRibbon("id_button_save"), QString());
    if (program.App().WaitForMessageBox())
        QVERIFY(m_display.Key(QStringLiteral("y")));
    const int row = int(double(quarter) / barWidth * layout.rows);
    QList<int> saved;
    QVERIFY2(WaitFor(
                 [&] {
                     saved = SavedBookmarkRows(project);
                     return !saved.isEmpty();
                 },
                 kStepDeadlineMs),
             "the saved project has no marker");
    QCOMPARE(saved, QList<int>{row});
    QCOMPARE(program.ClickRibbon("id_button_exitlivelink"), QString());
    QCOMPARE(program.AnswerNoIfAskedAndWaitClosed(), QString());
}

QTEST_MAIN(TestCsvTimeline)
#include "tst_csvtimeline.moc"
