// The example project as a newcomer meets it: the real program opens it on a
// virtual display, "Run" is clicked with a real mouse event, and two screenshots a
// second apart show the dials' needles and the line chart moving at the places the
// project gives them; the status overlay says the system is live; a click on a
// command button of the second tab sends its datagram to a peer on loopback; "Exit"
// ends the program. The same check fails on a copy of the project without its source.
// What a newcomer met besides: "Save As" into another folder keeps the recording
// playing once reopened; Ctrl+O works right after a dialog was closed with Escape;
// "Exit" then "Cancel" while live leaves the system running.

#include "ProjectTesting.h"
#include "ProgramWindow.h"
#include "ScreenChecks.h"
#include "charts/Chart.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "model/System.h"

#include <QDir>
#include <QFileInfo>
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

class TestExample : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void exampleRuns();
    void withoutSourceNothingMoves();
    void savedAsElsewhereStillPlaysTheRecording();
    void ctrlOAfterADialogClosedWithEscape();
    void exitThenCancelWhileLiveKeepsRunning();

private:
    // A program of its own on a copy of the example; its layout read.
    void StartOnCopy();
    // Waits until the window is no longer shown; false when it stays.
    bool WaitWindowGone(unsigned long window);
    // Two screenshots a second apart, until every dial's needle and every chart moved
    // between them or the time is up. The reason when not.
    QString WaitForMotion(int deadlineMs);

    VirtualDisplay m_display;
    std::unique_ptr<ProgramWindow> m_program;
    ExampleLayout m_layout;
};

} // namespace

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

    // the press brought the command windows' category forward before it sent: once the
    // screen shows that, back to "Home" for "Exit" (looked at sooner, Home could still
    // show from before the press and give way under the click on "Exit")
    QVERIFY2(m_program->WaitHomeHidden(), "the press did not bring its category forward");
    QCOMPARE(m_program->ShowHomeCategory(), QString());
    QCOMPARE(m_program->ClickRibbon("id_button_exitlivelink"), QString());
    QCOMPARE(m_program->AnswerNoIfAskedAndWaitClosed(kClosePromiseMs), QString());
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

void TestExample::StartOnCopy()
{
    m_program = std::make_unique<ProgramWindow>(m_display);
    const QString project = CopyExample(m_program->WorkDir());
    QVERIFY(!project.isEmpty());
    m_layout = ExampleLayout();
    QVERIFY(ReadLayout(project, m_layout));
    const QString opened = m_program->Open(project);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
}

bool TestExample::WaitWindowGone(unsigned long window)
{
    return WaitFor([&] { return !m_display.Windows(m_program->App().Pid()).contains(window); }, kStepDeadlineMs);
}

// Saved with "Save As" into a folder without the recording, the project kept the
// recording's relative name: reopened, its CSV source played nothing.
void TestExample::savedAsElsewhereStillPlaysTheRecording()
{
    StartOnCopy();
    const QString folder = m_program->WorkDir() + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(folder));
    const QString saved = folder + QStringLiteral("/saved.bvxl");
    const QList<unsigned long> before = m_display.Windows(m_program->App().Pid());
    QCOMPARE(m_program->ClickRibbon("id_button_saveas"), QString());
    const unsigned long chooser = m_program->WaitNewWindow(before);
    QVERIFY2(chooser, "no file chooser after Save As");
    QVERIFY(m_display.WaitFocus(chooser));
    QVERIFY(m_display.Key(QStringLiteral("ctrl+a")));
    QVERIFY(m_display.Type(saved));
    QVERIFY(m_display.Key(QStringLiteral("Return")));
    QVERIFY2(WaitFor([&] { return QFileInfo::exists(saved); }, kStepDeadlineMs), "the project was not saved");
    QVERIFY(WaitWindowGone(chooser));
    QCOMPARE(m_program->ClickRibbon("id_button_exitlivelink"), QString());
    QCOMPARE(m_program->AnswerNoIfAskedAndWaitClosed(), QString());

    // the saved file is read where it lies: the ended program's folder stays while it lives
    const std::unique_ptr<ProgramWindow> first = std::move(m_program);
    m_program = std::make_unique<ProgramWindow>(m_display);
    const QString opened = m_program->Open(saved);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    QCOMPARE(m_program->ClickRibbon("id_button_startsim"), QString());
    QVERIFY2(m_program->WaitLive(true), "not live after Run");
    const QString reason = WaitForMotion(kStartDeadlineMs);
    QVERIFY2(reason.isEmpty(), qPrintable(reason));
    QCOMPARE(m_program->ClickRibbon("id_button_exitlivelink"), QString());
    QCOMPARE(m_program->AnswerNoIfAskedAndWaitClosed(), QString());
}

// Closed with Escape, a dialog left the main window without the keyboard: Ctrl+O did
// nothing until the canvas was clicked.
void TestExample::ctrlOAfterADialogClosedWithEscape()
{
    StartOnCopy();
    const QPoint dial = m_program->Canvas() + m_layout.dials.first().centre;
    QList<unsigned long> before = m_display.Windows(m_program->App().Pid());
    QVERIFY(m_display.DoubleClick(dial));
    const unsigned long properties = m_program->WaitNewWindow(before);
    QVERIFY2(properties, "no properties dialog after a double click on the dial");
    QVERIFY(m_display.WaitFocus(properties));
    QVERIFY(m_display.Key(QStringLiteral("Escape")));
    QVERIFY2(WaitWindowGone(properties), "Escape did not close the dialog");
    const unsigned long main = m_display.FindWindow(m_program->App().Pid(), QStringLiteral(" - Varnhold Vistrel"));
    QVERIFY2(m_display.WaitFocus(main), "the main window did not get the keyboard back");

    before = m_display.Windows(m_program->App().Pid());
    QVERIFY(m_display.Key(QStringLiteral("ctrl+o")));
    const unsigned long chooser = m_program->WaitNewWindow(before);
    QVERIFY2(chooser, "Ctrl+O opened nothing after the dialog closed");
    QVERIFY(m_display.WaitFocus(chooser));
    QVERIFY(m_display.Key(QStringLiteral("Escape")));
    QVERIFY(WaitWindowGone(chooser));
    // the double click brought the input windows' category forward
    QCOMPARE(m_program->ShowHomeCategory(), QString());
    QCOMPARE(m_program->ClickRibbon("id_button_exitlivelink"), QString());
    QCOMPARE(m_program->AnswerNoIfAskedAndWaitClosed(), QString());
}

// With unsaved changes, "Exit" while live stopped the system before asking: after
// "Cancel" the program stayed open but stopped.
void TestExample::exitThenCancelWhileLiveKeepsRunning()
{
    StartOnCopy();
    // a change: the dial selected and nudged with an arrow key
    const QPoint dial = m_program->Canvas() + m_layout.dials.first().centre;
    QVERIFY(m_display.Click(dial));
    // Home shows until the program takes the click, which brings the input windows'
    // category forward: looked at sooner, Home could give way under the click on Run
    QVERIFY2(m_program->WaitHomeHidden(), "the click on the dial did not bring its category forward");
    QVERIFY(m_display.Key(QStringLiteral("Right")));
    QCOMPARE(m_program->ShowHomeCategory(), QString());
    QCOMPARE(m_program->ClickRibbon("id_button_startsim"), QString());
    QVERIFY2(m_program->WaitLive(true), "not live after Run");

    QCOMPARE(m_program->ClickRibbon("id_button_exitlivelink"), QString());
    const unsigned long question = m_program->App().WaitForMessageBox();
    QVERIFY2(question, "no question to save the changed project");
    QVERIFY(m_display.Key(QStringLiteral("Escape")));   // Cancel
    QVERIFY2(WaitFor([&] { return !m_display.FindWindow(m_program->App().Pid(), QStringLiteral("Varnhold Vistrel"), true); },
                     kStepDeadlineMs),
             "the question stayed after Escape");
    QVERIFY2(m_program->App().IsRunning(), "the program ended after Cancel");
    QVERIFY2(m_program->Live(), "Cancel left the system stopped");
    const QString reason = WaitForMotion(kStepDeadlineMs);
    QVERIFY2(reason.isEmpty(), qPrintable(reason));

    QCOMPARE(m_program->ClickRibbon("id_button_exitlivelink"), QString());
    QCOMPARE(m_program->AnswerNoAndWaitClosed(kClosePromiseMs), QString());
}

QTEST_MAIN(TestExample)
#include "tst_example.moc"
