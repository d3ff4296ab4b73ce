// A dynamic map placed with the real mouse from the "Sensor Components" palette:
// a double click loads a world picture, Shift-clicks lay down a path and close it,
// objects are loaded onto it, its length is set through the path menu's "Path
// Properties...", the wheel zooms, and in demo mode while live the objects move
// between two screenshots. The program then closes after "No" to saving.

#include "ProjectTesting.h"
#include "ProgramWindow.h"
#include "ScreenChecks.h"
#include "model/DisplayTabMgr.h"
#include "model/OutputTemplate.h"

#include <QProcess>
#include <csignal>
#include <QTest>

using namespace xkit;

namespace {

constexpr QSize kDynamicMapChartSize(1000, 700);
constexpr int kDynamicMapMargin = 12;
constexpr QRgb kWorld = qRgb(200, 120, 60);   // the picture's one colour
constexpr int kMapPicture = 530;              // the palette picture of the map
constexpr QSize kScreenSize(2100, 1440);
constexpr QSize kWindowSize(2040, 1400);

bool IsWorld(QRgb c)
{
    return qAbs(qRed(c) - 200) < 6 && qAbs(qGreen(c) - 120) < 6 && qAbs(qBlue(c) - 60) < 6;
}

bool IsCorridor(QRgb c)
{
    return qAbs(qRed(c) - 110) < 6 && qAbs(qGreen(c) - 157) < 6 && qAbs(qBlue(c) - 198) < 6;
}

// The yellow of a selected path.
bool IsSelected(QRgb c)
{
    return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) < 20;
}

// The green of the objects' arrow pictures.
bool IsArrowGreen(QRgb c)
{
    return qGreen(c) > 100 && qGreen(c) > qRed(c) + 50 && qGreen(c) > qBlue(c) + 50;
}

// The bounding box (in the image) of the pixels that pass, and how many there are.
QRect BoxOf(const QImage& image, bool (*pass)(QRgb), int* count = nullptr)
{
    QRect box;
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (pass(image.pixel(x, y))) {
                box = box.united(QRect(x, y, 1, 1));
                ++n;
            }
    if (count)
        *count = n;
    return box;
}

// Pixels of the arrow pictures' green in one screenshot and not in the other.
int MovedGreen(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < qMin(a.height(), b.height()); ++y)
        for (int x = 0; x < qMin(a.width(), b.width()); ++x)
            n += IsArrowGreen(a.pixel(x, y)) != IsArrowGreen(b.pixel(x, y)) ? 1 : 0;
    return n;
}

// xdotool on the virtual display, for what the kit has no call for (keys held down).
bool Xdo(const VirtualDisplay& display, const QStringList& args)
{
    QProcess tool;
    EndsWithTest(tool, SIGKILL);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.Name());
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), args);
    return tool.waitForFinished(kStepDeadlineMs) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool ShiftClick(const VirtualDisplay& display, QPoint at)
{
    return display.MoveTo(at)
           && Xdo(display, {QStringLiteral("keydown"), QStringLiteral("shift"), QStringLiteral("click"),
                            QStringLiteral("1"), QStringLiteral("keyup"), QStringLiteral("shift")});
}

bool Type(const VirtualDisplay& display, const QString& text)
{
    return Xdo(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

} // namespace

class TestDynamicMap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_display.Start(&error), qPrintable(error));
    }

    void drawPathAndWatchObjectsMove()
    {
        ProgramWindow program(m_display);
        const QString project = program.WorkDir() + QStringLiteral("/map.bvxl");
        {
            DocFixture f;
            QVERIFY(f.doc->OnNewDocument());
            QVERIFY(f.doc->OnSaveDocument(project));
        }
        QImage world(1200, 900, QImage::Format_RGB32);
        world.fill(kWorld);
        QVERIFY(world.save(program.WorkDir() + QStringLiteral("/world.png")));
        const QString opened = program.Open(project);
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        // the window as the program opens it leaves the canvas too little room above the
        // output pane for the whole map: made larger, as a user would
        QCOMPARE(program.Resize(kWindowSize), QString());

        // placed from the palette
        const QPoint canvas = program.Canvas();
        const QPoint drop = canvas + QPoint(kDynamicMapMargin + kDynamicMapChartSize.width() / 2 + 3,
                                            CDisplayTabMgr::kTabHeight + kDynamicMapMargin + kDynamicMapChartSize.height() / 2 + 3);
        const QRect placed = program.DropChartFromPalette(kMapPicture, kDynamicMapChartSize, drop);
        QVERIFY2(!placed.isNull(), "no dynamic map dragged from the palette");
        const QRect shown = placed.intersected(program.View());

        // a double click asks for the picture; the file chooser opens in the program's folder
        QVERIFY(m_display.DoubleClick(shown.center()));
        unsigned long chooser = 0;
        QVERIFY2(WaitFor(
                     [&] {
                         chooser = m_display.FindWindow(program.App().Pid(), QStringLiteral("Open"), true);
                         return chooser != 0;
                     },
                     kStepDeadlineMs),
                 "no file chooser for the picture");
        QVERIFY2(m_display.WaitFocus(chooser), "the file chooser did not take the focus");
        QVERIFY(Type(m_display, QStringLiteral("world.png")));
        QVERIFY(m_display.Key(QStringLiteral("Return")));
        QRect plot;
        QVERIFY2(WaitFor(
                     [&] {
                         plot = BoxOf(m_display.Grab(shown), IsWorld).translated(shown.topLeft());
                         return plot.width() > 600 && plot.height() > 300;
                     },
                     kStepDeadlineMs),
                 "the picture does not show in the map");

        // a path of three points by Shift-clicks, closed on the first
        const QPoint c = plot.center();
        const QPoint points[3] = {c + QPoint(-150, -80), c + QPoint(150, -80), c + QPoint(0, 100)};
        for (const QPoint& p : points) {
            QVERIFY(ShiftClick(m_display, p));
            // its marker: dark pixels at the point
            QVERIFY2(WaitFor([&] { return qGray(m_display.Grab(QRect(p - QPoint(1, 1), QSize(3, 3))).pixel(1, 1)) < 60; },
                             kStepDeadlineMs),
                     "a Shift-click put no point down");
        }
        QVERIFY(ShiftClick(m_display, points[0]));
        const unsigned long closeBox = program.App().WaitForMessageBox();
        QVERIFY2(closeBox, "no question to close the path");
        QVERIFY(m_display.Key(QStringLiteral("y")));
        // the second question comes once the first has gone
        QVERIFY(WaitFor([&] { return !m_display.Windows(program.App().Pid()).contains(closeBox); }, kStepDeadlineMs));
        const unsigned long loadBox = program.App().WaitForMessageBox();
        QVERIFY2(loadBox, "no question to load objects");
        QVERIFY(m_display.Key(QStringLiteral("y")));
        int corridor = 0;
        QVERIFY2(WaitFor(
                     [&] {
                         BoxOf(m_display.Grab(plot), IsCorridor, &corridor);
                         return corridor > 1000;
                     },
                     kStepDeadlineMs),
                 "the closed path shows no corridor");
        QVERIFY(BoxOf(m_display.Grab(plot), IsArrowGreen).isValid());

        // its length through the path menu, so that the objects have a speed
        // a click in the middle of the first side's corridor, as drawn, selects the path
        const QPoint side = (points[0] + points[1]) / 2;
        const QImage across = m_display.Grab(QRect(side - QPoint(0, 20), QSize(1, 41)));
        QPoint onCorridor;
        int run = 0;
        for (int y = 0; y < across.height(); ++y)
            if (IsCorridor(across.pixel(0, y))) {
                onCorridor += side + QPoint(0, y - 20);
                ++run;
            }
        QVERIFY2(run >= 3, "no corridor across the first side");
        onCorridor /= run;
        QVERIFY(m_display.Click(onCorridor));
        QVERIFY2(WaitFor([&] { return IsSelected(m_display.Grab(QRect(onCorridor, QSize(1, 1))).pixel(0, 0)); },
                         kStepDeadlineMs),
                 "a click on the corridor did not select the path");
        const QRect menuArea(onCorridor + QPoint(8, 8), QSize(120, 40));
        const QImage withoutMenu = m_display.Grab(menuArea);
        QVERIFY(m_display.Click(onCorridor, 3));
        QVERIFY2(WaitFor([&] { return m_display.Grab(menuArea) != withoutMenu; }, kStepDeadlineMs),
                 "no path menu");
        QVERIFY(m_display.Key(QStringLiteral("Down")));
        QVERIFY(m_display.Key(QStringLiteral("Return")));
        unsigned long pathDialog = 0;
        QVERIFY2(WaitFor(
                     [&] {
                         pathDialog = m_display.FindWindow(program.App().Pid(), QStringLiteral("Path Properties"), true);
                         return pathDialog != 0;
                     },
                     kStepDeadlineMs),
                 "the path menu opened no path dialog");
        QVERIFY2(m_display.WaitFocus(pathDialog), "the path dialog did not take the focus");
        QVERIFY(m_display.Key(QStringLiteral("Tab")));
        QVERIFY(Type(m_display, QStringLiteral("40")));
        QVERIFY(m_display.Key(QStringLiteral("Return")));
        QVERIFY(WaitFor(
            [&] { return m_display.FindWindow(program.App().Pid(), QStringLiteral("Path Properties"), true) == 0; },
            kStepDeadlineMs));

        // the wheel zooms: the corridor grows about the plot's centre
        const QRect before = BoxOf(m_display.Grab(plot), IsCorridor);
        QVERIFY(m_display.MoveTo(c));
        QVERIFY(Xdo(m_display, {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("20"),
                                QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("4")}));
        QVERIFY2(WaitFor([&] { return BoxOf(m_display.Grab(plot), IsCorridor).width() > before.width() + 40; },
                         kStepDeadlineMs),
                 "the wheel did not zoom the map");

        // live in demo mode the objects run around the path; the selected map brought its
        // own ribbon category forward
        QCOMPARE(program.ShowHomeCategory(), QString());
        QCOMPARE(program.ClickRibbon("id_button_demomode"), QString());
        QCOMPARE(program.ClickRibbon("id_button_startsim"), QString());
        QVERIFY(program.WaitLive(true));
        const QImage first = m_display.Grab(plot);
        QVERIFY2(WaitFor([&] { return MovedGreen(first, m_display.Grab(plot)) > 50; }, kStepDeadlineMs),
                 "the objects do not move while live");
        QCOMPARE(program.ClickRibbon("id_button_startsim"), QString());

        const unsigned long main = m_display.FindWindow(program.App().Pid(), QStringLiteral(" - Varnhold Vistrel"));
        QVERIFY(m_display.RequestClose(main));
        const QString closed = program.AnswerNoIfAskedAndWaitClosed();
        QVERIFY2(closed.isEmpty(), qPrintable(closed));
    }

private:
    VirtualDisplay m_display{kScreenSize};
};

QTEST_MAIN(TestDynamicMap)
#include "tst_dynamicmap.moc"
