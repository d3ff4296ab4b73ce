// The example project as a newcomer meets it: the real program opens it on a
// virtual display, "Run" is clicked with a real mouse event, and two screenshots a
// second apart show the dials' needles and the line chart moving at the places the
// project gives them; the status overlay says the system is live; a click on a
// command button of the second tab sends its datagram to a peer on loopback; "Exit"
// ends the program. The same check fails on a copy of the project without its source.

#include "ProjectTesting.h"
#include "ProgramWindow.h"
#include "ScreenChecks.h"
#include "charts/Chart.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "model/System.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtMath>
#include <QTest>

using namespace xkit;

namespace {

constexpr quint16 kRigPort = 47311;   // the example's loopback command target

// What the checks need of the project, read headless.
struct ExampleLayout
{
    struct Dial
    {
        QPoint centre;   // canvas coordinates
        int radius = 0;
    };
    QList<Dial> dials;
    QList<QRect> charts;   // plot areas, canvas coordinates
    QRect gearDown;        // the first command button (second tab)
};

bool ReadLayout(const QString& path, ExampleLayout& out)
{
    DocFixture f;
    if (!f.doc->OnOpenDocument(path))
        return false;
    CSystem& system = f.doc->System();
    const qint32 firstTab = 0;
    for (CUDPGauge* window : system.m_listInputWindows.Items<CUDPGauge>()) {
        if (window->m_nKind != INPUTWIN_CIRCULAR || window->m_nTabId != firstTab)
            continue;
        ExampleLayout::Dial dial;
        dial.centre = QPoint(window->m_ptCentre.x, window->m_ptCentre.y);
        // the needle crosses this ring whatever its angle, clear of the hub; the
        // example's dials show no value text, so only the needle changes it
        dial.radius = qMin(window->m_rcWindow.Width(), window->m_rcWindow.Height()) / 5;
        out.dials << dial;
    }
    for (CChart* chart : system.m_listCharts.Items<CChart>())
        if (chart->m_nKind == CHART_LINE)
            out.charts << QRect(chart->m_rcChart.left + chart->m_rcPlot.left, chart->m_rcChart.top + chart->m_rcPlot.top,
                                chart->m_rcPlot.Width(), chart->m_rcPlot.Height());
    for (COutputWindow* window : system.m_listOutputWindows.Items<COutputWindow>())
        if (window->m_nKind == OUTPUTWIN_BUTTON && out.gearDown.isNull())
            out.gearDown = QRect(window->m_rect.left, window->m_rect.top, window->m_rect.Width(), window->m_rect.Height());
    return !out.dials.isEmpty() && !out.charts.isEmpty();
}

// The pixels of the ring around the dial's centre, one a degree.
QList<QRgb> Ring(const QImage& screen, QPoint centre, int radius)
{
    QList<QRgb> ring;
    for (int a = 0; a < 360; ++a)
        ring << screen.pixel(centre + QPoint(qRound(radius * qCos(qDegreesToRadians(double(a)))),
                                             qRound(radius * qSin(qDegreesToRadians(double(a))))));
    return ring;
}

bool RegionDiffers(const QImage& a, const QImage& b, const QRect& r)
{
    return a.copy(r) != b.copy(r);
}

} // namespace

class TestExample : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void exampleRuns();
    void withoutSourceNothingMoves();

private:
    // Two screenshots a second apart, until every dial's needle and every chart moved
    // between them or the time is up. The reason when not.
    QString WaitForMotion(int deadlineMs);

    VirtualDisplay m_display;
    std::unique_ptr<ProgramWindow> m_program;
    ExampleLayout m_layout;
};

void TestExample::initTestCase()
{
    QString error;
    QVERIFY2(m_display.Start(&error), qPrintable(error));
}

QString TestExample::WaitForMotion(int deadlineMs)
{
    const QPoint canvas = m_program->Canvas();
    QString reason = QStringLiteral("no screenshots");
    const bool moved = WaitFor(
        [&] {
            const QImage first = m_display.Grab();
            QTest::qWait(1000);
            const QImage second = m_display.Grab();
            for (const ExampleLayout::Dial& dial : m_layout.dials) {
                if (Ring(first, canvas + dial.centre, dial.radius) == Ring(second, canvas + dial.centre, dial.radius)) {
                    reason = QStringLiteral("the needle of the dial at (%1,%2) did not move")
                                 .arg(dial.centre.x())
                                 .arg(dial.centre.y());
                    return false;
                }
            }
            for (const QRect& plot : m_layout.charts) {
                if (!RegionDiffers(first, second, plot.translated(canvas))) {
                    reason = QStringLiteral("the line chart did not move");
                    return false;
                }
            }
            return true;
        },
        deadlineMs);
    return moved ? QString() : reason;
}

void TestExample::exampleRuns()
{
    m_program = std::make_unique<ProgramWindow>(m_display);
    const QString project = CopyExample(m_program->WorkDir());
    QVERIFY(!project.isEmpty());
    QVERIFY(ReadLayout(project, m_layout));
    QUdpSocket peer;
    QVERIFY2(peer.bind(QHostAddress::LocalHost, kRigPort), "the example's command port is taken");
    const QString opened = m_program->Open(project);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    QVERIFY(!m_program->Live());

    QCOMPARE(m_program->ClickRibbon("id_button_startsim"), QString());
    QVERIFY2(m_program->WaitLive(true), "not live after Run");
    const QString reason = WaitForMotion(kStartDeadlineMs);
    QVERIFY2(reason.isEmpty(), qPrintable(reason));
    // the README's picture: VISTREL_EXAMPLE_SCREENSHOT=<png> after some seconds of data
    if (!qEnvironmentVariableIsEmpty("VISTREL_EXAMPLE_SCREENSHOT")) {
        QTest::qWait(12000);
        QVERIFY(m_display.Grab(m_program->WindowRect()).save(qEnvironmentVariable("VISTREL_EXAMPLE_SCREENSHOT")));
    }

    // the second tab
    QCOMPARE(m_program->ShowOtherTab(), QString());
    const QPoint canvas = m_program->Canvas();
    // the button is on that tab; a press sends its command
    QVERIFY(!m_layout.gearDown.isNull());
    QVERIFY(m_display.Click(canvas + m_layout.gearDown.center()));
    QVERIFY2(WaitFor([&] { return peer.hasPendingDatagrams(); }, kStepDeadlineMs),
             "no datagram from the command button");
    if (peer.hasPendingDatagrams()) {
        const QByteArray datagram = peer.receiveDatagram().data();
        QVERIFY2(datagram.contains("GEAR"), datagram.constData());
    }

    // the press brought the command windows' category forward: back to "Home" for "Exit"
    QCOMPARE(m_program->ShowHomeCategory(), QString());
    QCOMPARE(m_program->ClickRibbon("id_button_exitlivelink"), QString());
    QCOMPARE(m_program->AnswerNoIfAskedAndWaitClosed(), QString());
}

void TestExample::withoutSourceNothingMoves()
{
    m_program = std::make_unique<ProgramWindow>(m_display);
    const QString project = CopyExample(m_program->WorkDir());
    QVERIFY(!project.isEmpty());
    {
        DocFixture f;
        QVERIFY(f.doc->OnOpenDocument(project));
        f.ui.PushAnswer(vx::IDYES);
        auto* entry = f.frame.m_dataSourceMgr.m_entries.FirstAs<CDataSourceVL>();
        QVERIFY(entry && f.frame.DeleteDataSource(entry));
        QCOMPARE(f.frame.m_dataSourceMgr.GetCount(), 0);
        QVERIFY(f.doc->OnSaveDocument(project));
    }
    const QString opened = m_program->Open(project);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    QCOMPARE(m_program->ClickRibbon("id_button_startsim"), QString());
    QVERIFY(m_program->WaitLive(true));
    // the same check as above must fail: nothing feeds the dials
    QVERIFY(!WaitForMotion(5000).isEmpty());
}

QTEST_MAIN(TestExample)
#include "tst_example.moc"
