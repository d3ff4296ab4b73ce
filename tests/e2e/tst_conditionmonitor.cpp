// A condition monitor placed with the real mouse from the "Sensor Components"
// palette shows its normal state; a click into its top-left corner triggers it,
// and its state text turns to the triggered style (red) on screen, in design mode
// and while the system runs. The program then closes after "No" to saving.

#include "PixelTesting.h"
#include "ProjectTesting.h"
#include "ProgramWindow.h"
#include "ScreenChecks.h"
#include "model/DisplayTabMgr.h"

#include <QTest>

using namespace xkit;

namespace {

constexpr QSize kConditionMonitorChartSize(300, 200);
constexpr int kConditionMonitorMargin = 12;

// Pixels of the triggered text colour (pure red, softened at the glyph edges) in the area.
int RedPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 160 && c.green() < 90 && c.blue() < 90 ? 1 : 0;
        }
    return n;
}

} // namespace

class TestConditionMonitor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_display.Start(&error), qPrintable(error));
    }

    void placeAndTriggerByCorner()
    {
        ProgramWindow program(m_display);
        const QString project = program.WorkDir() + QStringLiteral("/monitor.bvxl");
        QVERIFY(projecttest::SaveNewProject(project));
        const QString opened = program.Open(project);
        QVERIFY2(opened.isEmpty(), qPrintable(opened));

        const QPoint canvas = program.Canvas();
        const QPoint drop = canvas + QPoint(kConditionMonitorMargin + kConditionMonitorChartSize.width() / 2 + 3,
                                            CDisplayTabMgr::kTabHeight + kConditionMonitorMargin + kConditionMonitorChartSize.height() / 2 + 3);
        const QRect placed = program.DropChartFromPalette(-1, kConditionMonitorChartSize, drop);
        QVERIFY2(!placed.isNull(), "no condition monitor dragged from the palette");

        // the state line across the middle of the monitor: black "Normal" first
        const QRect text(placed.left() + 60, placed.center().y() - 15, placed.width() - 120, 30);
        QVERIFY2(WaitFor([&] { return DarkPixels(m_display.Grab(text), 80) > 20; }, kStepDeadlineMs),
                 "the monitor shows no normal state text");
        QCOMPARE(RedPixels(m_display.Grab(text)), 0);

        // its top-left corner triggers it
        QVERIFY(m_display.Click(placed.topLeft() + QPoint(20, 20)));
        QVERIFY2(WaitFor([&] { return RedPixels(m_display.Grab(text)) > 20; }, kStepDeadlineMs),
                 "the state text did not turn to the triggered style");

        const unsigned long main = m_display.FindWindow(program.App().Pid(), QStringLiteral(" - Varnhold Vistrel"));
        QVERIFY(m_display.RequestClose(main));
        const QString closed = program.AnswerNoIfAskedAndWaitClosed();
        QVERIFY2(closed.isEmpty(), qPrintable(closed));
    }

    // While live the same corner triggers the monitor: the running panel is where a
    // user wants to trigger it by hand.
    void triggerByCornerWhileLive()
    {
        ProgramWindow program(m_display);
        const QString project = program.WorkDir() + QStringLiteral("/monitor-live.bvxl");
        const quint16 port = FreeUdpPort();
        QVERIFY(port != 0);
        // a source, so that Run has something to start
        QVERIFY(projecttest::SaveWithUdpSource(project, QStringLiteral("Plant"), port));
        const QString opened = program.Open(project);
        QVERIFY2(opened.isEmpty(), qPrintable(opened));

        // dropped at the view's top-right, clear of the source panel at the canvas's top-left
        const QPoint canvas = program.Canvas();
        const QRect view = program.View();
        const QPoint drop(view.right() - kConditionMonitorMargin - kConditionMonitorChartSize.width() / 2,
                          canvas.y() + CDisplayTabMgr::kTabHeight + kConditionMonitorMargin
                              + kConditionMonitorChartSize.height() / 2 + 3);
        const QRect placed = program.DropChartFromPalette(-1, kConditionMonitorChartSize, drop);
        QVERIFY2(!placed.isNull(), "no condition monitor dragged from the palette");
        const QRect text(placed.left() + 60, placed.center().y() - 15, placed.width() - 120, 30);
        QVERIFY2(WaitFor([&] { return DarkPixels(m_display.Grab(text), 80) > 20; }, kStepDeadlineMs),
                 "the monitor shows no normal state text");

        QCOMPARE(program.ClickRibbon("id_button_startsim"), QString());
        QVERIFY2(program.WaitLive(true), "not live after Run");
        QVERIFY2(WaitFor([&] { return DarkPixels(m_display.Grab(text), 80) > 20; }, kStepDeadlineMs),
                 "the live monitor shows no normal state text");
        QCOMPARE(RedPixels(m_display.Grab(text)), 0);

        QVERIFY(m_display.Click(placed.topLeft() + QPoint(20, 20)));
        QVERIFY2(WaitFor([&] { return RedPixels(m_display.Grab(text)) > 20; }, kStepDeadlineMs),
                 "a corner click while live did not trigger the monitor");
        QVERIFY2(program.Live(), "the click stopped the system");

        // the click showed the chart's ribbon category: back to "Home" for "Exit"
        QCOMPARE(program.ShowHomeCategory(), QString());
        QCOMPARE(program.ClickRibbon("id_button_exitlivelink"), QString());
        QCOMPARE(program.AnswerNoIfAskedAndWaitClosed(), QString());
    }

private:
    VirtualDisplay m_display;
};

QTEST_MAIN(TestConditionMonitor)
#include "tst_conditionmonitor.moc"
