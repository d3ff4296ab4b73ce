// The real program on a virtual display opens a project with sources and targets:
// the status overlay and the source panels show their colours at the places the
// layout computes, in the window X reports.

#include "ProgramWindow.h"
#include "ProjectTesting.h"
#include "ScreenChecks.h"
#include "drawing/ImageLists.h"
#include "workspace/bvxlinkView.h"

#include <QFile>
#include <QTest>

using namespace xkit;

// Checks single pixels and small pictures of the running program against positions and colours
// computed in the test process. The set-up opens a copy of the project in the program and takes
// one screenshot. The data functions then build the same overlay layout for the real view's width
// and, for the panels, load the project a second time without a window. The test functions only
// compare that one screenshot with the computed rows, so no row can disturb another. Qt Test runs
// initTestCase first and each _data function before its test, so the view rectangle and project
// path are set when the rows are built.
class TestPanels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void overlayAndPanels_data();
    void overlayAndPanels();
    void pictures_data();
    void pictures();

private:
    VirtualDisplay m_display;
    // Built on m_display and declared after it, so it is destroyed first, while the display still
    // exists.
    std::unique_ptr<ProgramWindow> m_program;
    // In screen coordinates; the rows are in view coordinates, so m_view's top-left corner is
    // added before a pixel is looked up.
    QImage m_screen;
    QRect m_view;
    QString m_project;
};

void TestPanels::initTestCase()
{
    QString error;
    QVERIFY2(m_display.Start(&error), qPrintable(error));
    m_program = std::make_unique<ProgramWindow>(m_display);
    m_project = m_program->WorkDir() + QStringLiteral("/panels.bvxl");
    // The program works on a copy, so a save cannot alter the example. QFile::copy does not
    // overwrite, so the name must still be free in the work folder.
    QVERIFY(QFile::copy(QStringLiteral(VISTREL_EXAMPLES_DIR "/panels.bvxl"), m_project));
    error = m_program->Open(m_project);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_view = m_program->View();
    m_screen = m_display.Grab();
}

void TestPanels::overlayAndPanels_data()
{
    QTest::addColumn<QPoint>("at");   // in view coordinates
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<int>("tolerance");

    const OverlayLayout layout(m_view.width());
    const CStatusOverlay& o = layout.overlay;
    const QRgb top = vx::ToQColor(CStatusOverlay::kTop).rgb();
    const QRgb dark = vx::ToQColor(0x5C5C5C).rgb();
    const QRgb light = vx::ToQColor(0xEAEAEA).rgb();
    const StatusPanel& left = o.Panel(0);
    const StatusPanel& right = o.Panel(1);
    const StatusPanel& middle = o.Panel(2);
    QTest::newRow("left title strip") << QPoint(left.m_rcTitle.left + 6, left.m_rcTitle.top + 2) << top << 0;
    QTest::newRow("right title strip") << QPoint(right.m_rcTitle.right - 6, right.m_rcTitle.top + 2) << top << 0;
    // A RECT's right lies one past its last pixel, so the edge column is right - 1, while left is
    // itself the first column.
    QTest::newRow("left body's right edge") << QPoint(left.m_rcBody.right - 1, left.m_rcBody.top + 20) << light << 0;
    QTest::newRow("middle body's left edge") << QPoint(middle.m_rcBody.left, middle.m_rcBody.top + 20) << dark << 0;
    QTest::newRow("middle body's right edge")
        << QPoint(middle.m_rcBody.right - 1, middle.m_rcBody.top + 20) << light << 0;
    QTest::newRow("right body's left edge") << QPoint(right.m_rcBody.left, right.m_rcBody.top + 20) << dark << 0;

    // the source panels stand where the project keeps them, under the overlay
    DocFixture headless;
    if (!headless.doc->OnOpenDocument(m_project))
        return;
    // Panel rectangles count from the canvas's corner, which lies below the overlay; this shift
    // turns them into view coordinates.
    const QPoint canvas(0, CbvxlinkView::kCanvasTopWithOverlay);
    int n = 0;
    // an open list hangs under its panel, behind the panels drawn after it
    int lowest = 0;
    for (CUDPSource* source : headless.frame.m_udpManager.m_sources.Items<CUDPSource>())
        lowest = qMax(lowest, source->m_rcPanel.bottom);
    for (CUDPSource* source : headless.frame.m_udpManager.m_sources.Items<CUDPSource>()) {
        const CUDPSource::PanelLayout p = source->GetPanelLayout();
        // Below the lowest panel no other source's panel can cover the list. With lowest at 200
        // the list must end beyond 208, and the pixel row tested is 204, well inside it. Shorter
        // lists get no row.
        if (!p.rows.IsEmpty() && p.rows.bottom > lowest + 8)
            QTest::newRow(source->m_strName.toUtf8() + " rows")
                << canvas + QPoint(p.rows.left + 3, lowest + 4) << vx::ToQColor(CUDPSource::kRowsColor).rgb() << 0;
    }
    for (CUDPSource* source : headless.frame.m_udpManager.m_sources.Items<CUDPSource>()) {
        const CUDPSource::PanelLayout p = source->GetPanelLayout();
        const QByteArray name = source->m_strName.toUtf8();
        // the info strip's bottom rows hold no text
        QTest::newRow(name + " body")
            << canvas + QPoint(p.panel.left + 2, p.infoStrip.bottom - 2)
            << vx::ToQColor(CUDPSource::kPanelColor).rgb() << 0;
        // the title band's gradient, a quarter of the way across (no text there)
        const int x = p.panel.Width() / 4;
        const QColor a = vx::ToQColor(CUDPSource::kTitleGradientLeft);
        const QColor b = vx::ToQColor(CUDPSource::kPanelColor);
        // Taken from the whole-pixel x, not a fixed 0.25: a width of 202 gives x = 50 and f =
        // 0.2475. The tolerance of 4 leaves room for rounding in the painted gradient.
        const double f = double(x) / p.panel.Width();
        const QRgb mid = qRgb(int(a.red() + (b.red() - a.red()) * f), int(a.green() + (b.green() - a.green()) * f),
                              int(a.blue() + (b.blue() - a.blue()) * f));
        QTest::newRow(name + " title band") << canvas + QPoint(p.panel.left + x, p.panel.top + 2) << mid << 4;
        ++n;
    }
    // Without this, a project with no sources would pass on the overlay rows alone.
    QVERIFY(n > 0);
}

void TestPanels::overlayAndPanels()
{
    QFETCH(QPoint, at);
    QFETCH(QRgb, colour);
    QFETCH(int, tolerance);
    const QPoint p = m_view.topLeft() + at;
    QVERIFY2(ColourNear(m_screen, p, colour, tolerance),
             qPrintable(QStringLiteral("%1, expected #%2").arg(Describe(m_screen, p)).arg(colour & 0xFFFFFF, 6, 16)));
}

void TestPanels::pictures_data()
{
    QTest::addColumn<QPoint>("at");   // in view coordinates
    QTest::addColumn<int>("list");
    QTest::addColumn<int>("index");
    const OverlayLayout layout(m_view.width());
    const CStatusOverlay& o = layout.overlay;
    // not live: the run buttons' first frames; no companion: both its lamps unavailable
    QTest::newRow("right run button") << QPoint(o.RightRunButton().left, o.RightRunButton().top) << int(vx::IMAGES_RUN)
                                      << 0;
    QTest::newRow("left run button") << QPoint(o.LeftRunButton().left, o.LeftRunButton().top) << int(vx::IMAGES_RUN)
                                     << 7;
    const auto& lamps = o.RenderedLamps();
    // A failed check returns here, before lamps[1] could be read out of range.
    QVERIFY(lamps.size() >= 2);
    QTest::newRow("companion lamp") << QPoint(lamps[0].x, lamps[0].y) << int(vx::IMAGES_16) << lamps[0].lamp;
    QTest::newRow("simulation lamp") << QPoint(lamps[1].x, lamps[1].y) << int(vx::IMAGES_16) << lamps[1].lamp;
}

void TestPanels::pictures()
{
    QFETCH(QPoint, at);
    QFETCH(int, list);
    QFETCH(int, index);
    QVERIFY(PictureAt(m_screen, ListPicture(list, index), m_view.topLeft() + at));
}

QTEST_MAIN(TestPanels)
#include "tst_panels.moc"
