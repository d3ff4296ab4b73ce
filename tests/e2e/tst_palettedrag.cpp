// A component made and placed with the real mouse: the line chart's icon is dragged
// from the "Sensor Components" palette onto the canvas of a new project, where
// the chart's frame shows around the grid-cut drop point; a drag of the chart moves
// it to the grid-rounded place and clears the old one; "Save" writes the project,
// and the saved file, read back, holds the chart where it was moved to; closing then
// asks nothing.

#include "ProjectTesting.h"
#include "ProgramWindow.h"
#include "ScreenChecks.h"
#include "canvas/CanvasInteraction.h"
#include "charts/Chart.h"
#include "document/ComponentFactory.h"
#include "model/DisplayTabMgr.h"
#include "model/OutputTemplate.h"
#include "model/System.h"
#include "workspace/ComponentPalette.h"

#include <QIcon>
#include <QTest>

using namespace xkit;

namespace {

constexpr int kPaletteDragLineChartImage = 11;   // the catalogue's "Line Chart" picture
constexpr QSize kPaletteDragChartSize(300, 200);
constexpr int kMoveBy = kPaletteDragChartSize.width() + 60;
constexpr int kPaletteDragMargin = 12;   // from the tab strip and the view's left edge

QRect PaletteDragToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// The line charts of the saved project, canvas coordinates; false when it does not open.
bool SavedLineCharts(const QString& path, QList<QRect>& charts)
{
    DocFixture f;
    if (!f.doc->OnOpenDocument(path))
        return false;
    charts.clear();
    for (CChart* chart : f.doc->System().m_listCharts.Items<CChart>())
        if (chart->m_nKind == CHART_LINE)
            charts << PaletteDragToQRect(chart->m_rcChart);
    return true;
}

// The chart's outermost pixels show at the rectangle (root coordinates): at the middle
// of each side the pixel on the frame changed from the empty canvas, the one just
// outside did not. The reason when not.
QString FrameAt(const QImage& empty, const QImage& now, const QRect& r)
{
    const QPoint mid = r.center();
    const struct
    {
        QPoint on;
        QPoint outside;
    } sides[] = {{QPoint(r.left(), mid.y()), QPoint(r.left() - 1, mid.y())},
                 {QPoint(r.right(), mid.y()), QPoint(r.right() + 1, mid.y())},
                 {QPoint(mid.x(), r.top()), QPoint(mid.x(), r.top() - 1)},
                 {QPoint(mid.x(), r.bottom()), QPoint(mid.x(), r.bottom() + 1)}};
    for (const auto& side : sides) {
        if (now.pixel(side.on) == empty.pixel(side.on))
            return QStringLiteral("no frame at %1").arg(Describe(now, side.on));
        if (now.pixel(side.outside) != empty.pixel(side.outside))
            return QStringLiteral("something beyond the frame at %1").arg(Describe(now, side.outside));
    }
    return QString();
}

QString WaitForFrame(VirtualDisplay& display, const QImage& empty, const QRect& r)
{
    QString reason;
    WaitFor(
        [&] {
            reason = FrameAt(empty, display.Grab(), r);
            return reason.isEmpty();
        },
        kStepDeadlineMs);
    return reason;
}

} // namespace

class TestPaletteDrag : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void dragPlaceMoveSave();
    void wideChartAtTheLeftEdgeLandsInView();

private:
    VirtualDisplay m_display;
};

void TestPaletteDrag::initTestCase()
{
    QString error;
    QVERIFY2(m_display.Start(&error), qPrintable(error));
}

void TestPaletteDrag::dragPlaceMoveSave()
{
    ProgramWindow program(m_display);
    // a new project: its canvas is empty but for the tab strip
    const QString project = program.WorkDir() + QStringLiteral("/drag.bvxl");
    QVERIFY(projecttest::SaveNewProject(project));
    const QString opened = program.Open(project);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    QVERIFY(!program.Live());

    // the palette's icon, left of the canvas view
    const QImage icon = palette::IconFor(kPaletteDragLineChartImage, COMPONENT_CHART)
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
             "the palette shows no line chart icon");

    // the chart's place below the tab strip and, to its right, its moved place
    const QPoint canvas = program.Canvas();
    const QImage empty = m_display.Grab();
    const QRect room(canvas + QPoint(kPaletteDragMargin, CDisplayTabMgr::kTabHeight + kPaletteDragMargin),
                     QSize(kPaletteDragChartSize.width() + kMoveBy + 2 * kPaletteDragMargin, kPaletteDragChartSize.height() + 2 * kPaletteDragMargin));
    QVERIFY2(program.View().contains(room), "the canvas view is too small");

    // dropped: the chart is centred on the drop point cut to the grid
    const QPoint drop = room.topLeft() + QPoint(kPaletteDragMargin + kPaletteDragChartSize.width() / 2 + 3, kPaletteDragMargin + kPaletteDragChartSize.height() / 2 + 3);
    const POINT centre = CComponentFactory::DropPoint(drop.x() - canvas.x(), drop.y() - canvas.y(), RECT{0, 0, 10000, 10000},
                                                      POINT{0, 0});
    const QRect placed(QPoint(centre.x - kPaletteDragChartSize.width() / 2, centre.y - kPaletteDragChartSize.height() / 2), kPaletteDragChartSize);
    QVERIFY(m_display.Drag(iconAt + QPoint(CListModels::kIconSize / 2, CListModels::kIconSize / 2), drop));
    QString reason = WaitForFrame(m_display, empty, placed.translated(canvas));
    QVERIFY2(reason.isEmpty(), qPrintable(reason));

    // moved: the grabbed point keeps its offset, the pointer's place is rounded to the grid
    const QPoint grab = canvas + placed.center() + QPoint(-30, 30);
    const QPoint release = grab + QPoint(kMoveBy + 1, 2);
    const POINT grid = canvas::SnapToGrid(RECT{0, 0, 10000, 10000}, release.x() - canvas.x(), release.y() - canvas.y());
    const QPoint offset = grab - canvas - placed.topLeft();
    const QRect moved(QPoint(grid.x, grid.y) - offset, kPaletteDragChartSize);
    QVERIFY(moved != placed);
    QVERIFY(m_display.Drag(grab, release));
    reason = WaitForFrame(m_display, empty, moved.translated(canvas));
    QVERIFY2(reason.isEmpty(), qPrintable(reason));
    // nothing stays at the old place
    const QRect old = placed.translated(canvas);
    QVERIFY2(WaitFor([&] { return m_display.Grab(old) == empty.copy(old); }, kStepDeadlineMs),
             "the chart left a trace where it was");

    // a click on the chart brought its category forward: back to "Home" for "Save"
    QCOMPARE(program.ShowHomeCategory(), QString());
    QCOMPARE(program.ClickRibbon("id_button_save"), QString());
    // it asks first whether to save the changes: "Yes"
    QVERIFY2(program.App().WaitForMessageBox(), "no question before saving");
    QVERIFY(m_display.Key(QStringLiteral("y")));
    // the project read back holds the chart where it was moved to
    QList<QRect> saved;
    QVERIFY2(WaitFor([&] { return SavedLineCharts(project, saved) && !saved.isEmpty(); }, kStepDeadlineMs),
             "the saved project has no line chart");
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first(), moved);

    // nothing left to save: the window closes without a question and the program ends cleanly
    const unsigned long main = m_display.FindWindow(program.App().Pid(), QStringLiteral(" - Varnhold Vistrel"));
    QVERIFY(m_display.RequestClose(main));
    QVERIFY2(program.App().WaitForExit(kStepDeadlineMs), "the program did not end after the save");
    QCOMPARE(program.App().ExitCode(), 0);
}

// A line chart dropped a few pixels from the canvas's left edge was centred on the
// drop point and so lay half off the canvas. It now lies wholly in view: its frame
// shows on the screen where the saved project has it, inside the canvas.
void TestPaletteDrag::wideChartAtTheLeftEdgeLandsInView()
{
    ProgramWindow program(m_display);
    const QString project = program.WorkDir() + QStringLiteral("/edge.bvxl");
    QVERIFY(projecttest::SaveNewProject(project));
    const QString opened = program.Open(project);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    const QPoint canvas = program.Canvas();
    const QImage empty = m_display.Grab();
    const QPoint drop = canvas + QPoint(6, CDisplayTabMgr::kTabHeight + kPaletteDragMargin + kPaletteDragChartSize.height());
    const QRect centred = program.DropChartFromPalette(kPaletteDragLineChartImage, kPaletteDragChartSize, drop);
    QVERIFY2(!centred.isNull(), "the palette shows no line chart icon");
    QVERIFY(centred.left() < canvas.x());   // centred on the drop point it would stick out

    QCOMPARE(program.ShowHomeCategory(), QString());
    QCOMPARE(program.ClickRibbon("id_button_save"), QString());
    QVERIFY2(program.App().WaitForMessageBox(), "no question before saving");
    QVERIFY(m_display.Key(QStringLiteral("y")));
    QList<QRect> saved;
    QVERIFY2(WaitFor([&] { return SavedLineCharts(project, saved) && !saved.isEmpty(); }, kStepDeadlineMs),
             "the saved project has no line chart");
    QCOMPARE(saved.size(), 1);
    const QRect chart = saved.first();
    QCOMPARE(chart.size(), kPaletteDragChartSize);
    QVERIFY2(chart.left() >= 0 && chart.top() >= CDisplayTabMgr::kTabHeight,
             qPrintable(QStringLiteral("the chart lies at %1, %2").arg(chart.left()).arg(chart.top())));
    QVERIFY(program.View().contains(chart.translated(canvas)));
    const QString reason = WaitForFrame(m_display, empty, chart.translated(canvas));
    QVERIFY2(reason.isEmpty(), qPrintable(reason));

    const unsigned long main = m_display.FindWindow(program.App().Pid(), QStringLiteral(" - Varnhold Vistrel"));
    QVERIFY(m_display.RequestClose(main));
    QCOMPARE(program.AnswerNoIfAskedAndWaitClosed(), QString());
}

QTEST_MAIN(TestPaletteDrag)
#include "tst_palettedrag.moc"
