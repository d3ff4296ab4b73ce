// The ribbon's "Run" clicked with real X mouse events switches the running program
// between live and design, the simulation lamp of the status overlay shows it
// ("System is live" comes with the lamp on); "Exit" stops the system and closes the
// program. Going live marks the project changed, so closing asks to save it: the
// answer "No" (its key) ends the program within two seconds, also while everything
// runs and the window is closed as a window manager does.

#include "ScreenChecks.h"
#include "XSession.h"
#include "display/ImageLists.h"

#include <QFile>
#include <QTest>

using namespace xkit;

namespace {

constexpr int kLampOn = 50;
constexpr int kRibbonIcon = 32;

QString RibbonIcon(const char* name)
{
    return QStringLiteral(VISTREL_SOURCE_DIR "/../resources/ribbon/%1.svg").arg(QLatin1String(name));
}

} // namespace

class TestRunExit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void runAndExit();
    void closeWhileLive();

private:
    // Clicks the ribbon button showing the icon (found in the ribbon above the view).
    void ClickRibbon(const char* icon);
    bool LampOn(const QImage& screen) const;
    bool WaitLive(bool live);
    void StartApp();
    void AnswerNoAndExit();

    VirtualDisplay m_display;
    std::unique_ptr<AppUnderTest> m_app;
    unsigned long m_window = 0;
    QRect m_windowRect;
    QRect m_view;
    QPoint m_lamp;   // the simulation lamp, root coordinates
};

void TestRunExit::initTestCase()
{
    QString error;
    QVERIFY2(m_display.Start(&error), qPrintable(error));
}

void TestRunExit::ClickRibbon(const char* icon)
{
    const QImage picture = IconPicture(RibbonIcon(icon), kRibbonIcon);
    QVERIFY(!picture.isNull());
    const QRect ribbon(m_windowRect.topLeft(), QPoint(m_windowRect.right(), m_view.top()));
    QPoint at;
    // an element is enabled (drawn in full colour) after the next update pass
    QVERIFY2(WaitFor(
                 [&] {
                     at = FindPicture(m_display.Grab(), picture, ribbon);
                     return !at.isNull();
                 },
                 kStepDeadlineMs),
             icon);
    QVERIFY(m_display.Click(at + QPoint(kRibbonIcon / 2, kRibbonIcon / 2)));
}

bool TestRunExit::LampOn(const QImage& screen) const
{
    return PictureAt(screen, ListPicture(vx::IMAGES_16, kLampOn), m_lamp);
}

bool TestRunExit::WaitLive(bool live)
{
    return WaitFor([&] { return LampOn(m_display.Grab()) == live; }, kStepDeadlineMs);
}

void TestRunExit::StartApp()
{
    m_app.reset();
    m_app = std::make_unique<AppUnderTest>(m_display);
    QString error;
    const QString project = m_app->WorkDir() + QStringLiteral("/panels.bvxl");
    QVERIFY(QFile::copy(QStringLiteral(VISTREL_EXAMPLES_DIR "/panels.bvxl"), project));
    QVERIFY2(m_app->Start({project}, &error), qPrintable(error));
    m_window = m_app->WaitForMainWindow();
    QVERIFY2(m_window, m_app->Output().constData());
    m_windowRect = m_display.WindowRect(m_window);
    QVERIFY(WaitFor(
        [&] {
            m_view = FindCanvasView(m_display.Grab(), m_windowRect);
            return m_view.width() > CStatusOverlay::kWideFrom;
        },
        kStartDeadlineMs));
    // the sender's line is the last lamp the overlay draws
    const OverlayLayout layout(m_view.width());
    const auto& lamps = layout.overlay.RenderedLamps();
    QVERIFY(!lamps.isEmpty());
    m_lamp = m_view.topLeft() + QPoint(lamps.last().x, lamps.last().y);
}

void TestRunExit::AnswerNoAndExit()
{
    QVERIFY2(m_app->WaitForMessageBox(), "no question to save the changed project");
    QVERIFY(m_display.Key(QStringLiteral("n")));
    // closed within two seconds: the window goes once every worker has ended; the
    // process's own teardown (slow under the sanitizers on a busy machine) follows
    QVERIFY2(m_app->WaitForMainWindowGone(2000), "the window still shows two seconds after the answer");
    QVERIFY2(m_app->WaitForExit(kStepDeadlineMs), "the program did not end");
    QVERIFY2(m_app->ExitCode() == 0, m_app->Output().right(3000).constData());
}

void TestRunExit::runAndExit()
{
    StartApp();
    QVERIFY(!LampOn(m_display.Grab()));
    for (int round = 0; round < 2; ++round) {
        ClickRibbon("id_button_startsim");
        QVERIFY2(WaitLive(true), "Run did not start the system");
        ClickRibbon("id_button_startsim");
        QVERIFY2(WaitLive(false), "Run again did not stop the system");
    }
    ClickRibbon("id_button_startsim");
    QVERIFY(WaitLive(true));
    ClickRibbon("id_button_exitlivelink");
    QVERIFY2(WaitLive(false), "Exit did not stop the system");
    AnswerNoAndExit();
}

void TestRunExit::closeWhileLive()
{
    StartApp();
    ClickRibbon("id_button_startsim");
    QVERIFY(WaitLive(true));
    QVERIFY(m_display.RequestClose(m_window));
    AnswerNoAndExit();
}

QTEST_MAIN(TestRunExit)
#include "tst_runexit.moc"
