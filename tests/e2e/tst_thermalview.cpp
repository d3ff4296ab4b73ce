// A thermal view placed with the real mouse from the "Sensor Components" palette
// on a project with one UDP source; after "Run" a camera frame of a known pattern
// sent to the source's port is drawn in its palette colours at the computed cells,
// and the bare pointer over a cell outlines it and writes its hover line below the
// grid. The program then closes after "No" to saving.

#include "PixelTesting.h"
#include "ProjectTesting.h"
#include "ProgramWindow.h"
#include "ScreenChecks.h"
#include "document/LifecycleSettings.h"
#include "document/MainFrameCore.h"
#include "model/DisplayTabMgr.h"
#include "model/OutputTemplate.h"
#include "visuals/ThermalView.h"

#include <QTest>
#include <QUdpSocket>

using namespace xkit;

namespace {

constexpr QSize kThermalViewE2EChartSize(840, 600);   // as the palette places a thermal view
constexpr int kThermalImage = 90;
constexpr QSize kScreenSize(2100, 1440);
constexpr QSize kWindowSize(2040, 1400);
constexpr int kSourcePanelWidth = 400;   // the source panel at the canvas's top-left, with room to spare

int Pattern(int c, int r)
{
    return (c * 3 + r * 4) % 256;
}

QByteArray Frame()
{
    QByteArray d("$t");
    const qint32 camera = 1;
    d.append(reinterpret_cast<const char*>(&camera), 4);
    for (int r = 0; r < CThermalView::kRows; ++r)
        for (int c = 0; c < CThermalView::kColumns; ++c)
            d.append(char(Pattern(c, r)));
    return d;
}

bool Near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
}

} // namespace

class TestThermalViewE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_display.Start(&error), qPrintable(error));
    }

    void placeReceiveAndHover()
    {
        ProgramWindow program(m_display);
        const QString project = program.WorkDir() + QStringLiteral("/thermal.bvxl");
        const quint16 port = FreeUdpPort();
        QVERIFY(port != 0);
        QVERIFY(projecttest::SaveWithUdpSource(project, QStringLiteral("Camera"), port));
        const QString opened = program.Open(project);
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        // the window as the program opens it leaves the canvas too little room above the
        // output pane for the whole view: made larger, as a user would
        QCOMPARE(program.Resize(kWindowSize), QString());

        // dropped at the canvas's top-right below the tab strip, clear of the source panel
        // at its top-left
        const QPoint canvas = program.Canvas();
        const QRect view = program.View();
        const QPoint drop(view.right() - 20 - kThermalViewE2EChartSize.width() / 2,
                          canvas.y() + CDisplayTabMgr::kTabHeight + 20 + kThermalViewE2EChartSize.height() / 2);
        QVERIFY2(drop.x() - kThermalViewE2EChartSize.width() / 2 > canvas.x() + kSourcePanelWidth,
                 "the canvas is too narrow for a thermal view beside the source panel");
        const QRect placed = program.DropChartFromPalette(kThermalImage, kThermalViewE2EChartSize, drop);
        QVERIFY2(!placed.isNull(), "no thermal view dragged from the palette");
        const QPoint origin = placed.topLeft();

        CThermalView palette;   // the colours the view draws with
        const auto cellCentre = [&](int c, int r) { return origin + QPoint(10 + c * 8 + 4, 28 + r * 8 + 4); };
        // the empty grid shows first, whole: its corner cells are not covered by a pane
        const auto emptyGrid = [&] {
            const QImage shot = m_display.Grab();
            for (const QPoint& cell : {QPoint(0, 0), QPoint(79, 0), QPoint(0, 59), QPoint(79, 59), QPoint(40, 30)})
                if (!Near(shot.pixelColor(cellCentre(cell.x(), cell.y())), QColor(0, 0, 0)))
                    return false;
            return true;
        };
        QVERIFY2(WaitFor(emptyGrid, kStepDeadlineMs),
                 "no empty thermal grid where the view was dropped");

        QCOMPARE(program.ClickRibbon("id_button_startsim"), QString());
        QVERIFY2(program.WaitLive(true), "not live after Run");
        QUdpSocket camera;
        const QByteArray frame = Frame();
        const QList<QPoint> cells{{1, 1}, {78, 2}, {5, 57}, {77, 58}, {40, 30}};
        const auto frameShown = [&] {
            const QImage shot = m_display.Grab();
            for (const QPoint& cell : cells) {
                const QPoint at = cellCentre(cell.x(), cell.y());
                if (!Near(shot.pixelColor(at), vx::ToQColor(palette.PaletteColour(Pattern(cell.x(), cell.y())))))
                    return false;
            }
            return true;
        };
        // frames keep coming, as from a camera, until the view shows one
        QVERIFY2(WaitFor(
                     [&] {
                         camera.writeDatagram(frame, QHostAddress::LocalHost, port);
                         return frameShown();
                     },
                     kStepDeadlineMs),
                 "the frame is not drawn at its cells");

        // the bare pointer over cell (20, 10): its edge turns to the highlight colour and
        // the hover line appears below the grid
        const QRect hoverLine(origin + QPoint(10, 508 + 4), QSize(300, 18));
        QCOMPARE(DarkPixels(m_display.Grab(hoverLine), 80), 0);
        QVERIFY(m_display.MoveTo(cellCentre(20, 10)));
        const QPoint edge = cellCentre(20, 10) - QPoint(4, 4);
        QVERIFY2(WaitFor([&] { return Near(m_display.Grab(QRect(edge, QSize(1, 1))).pixelColor(0, 0), QColor(0, 255, 0)); },
                         kStepDeadlineMs),
                 "the hovered cell is not outlined");
        QVERIFY2(WaitFor([&] { return DarkPixels(m_display.Grab(hoverLine), 80) > 40; }, kStepDeadlineMs),
                 "no hover line below the grid");

        QCOMPARE(program.ClickRibbon("id_button_exitlivelink"), QString());
        const QString closed = program.AnswerNoIfAskedAndWaitClosed();
        QVERIFY2(closed.isEmpty(), qPrintable(closed));
    }

private:
    VirtualDisplay m_display{kScreenSize};
};

QTEST_MAIN(TestThermalViewE2E)
#include "tst_thermalview.moc"
