// The ribbon's "Run" clicked with real X mouse events switches the running program
// between live and design, the simulation lamp of the status overlay shows it
// ("System is live" comes with the lamp on); "Exit" stops the system and closes the
// program. Running is no edit: closing asks nothing and the window goes within two
// seconds, also while everything runs and the window is closed as a window manager does.

#include "ProgramWindow.h"

#include <QFile>
#include <QTest>

using namespace xkit;

class TestRunExit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void runAndExit();
    void closeWhileLive();

private:
    // A program of its own on a copy of the project with sources and targets.
    void Start();

    VirtualDisplay m_display;
    std::unique_ptr<ProgramWindow> m_program;
};

void TestRunExit::initTestCase()
{
    QString error;
    QVERIFY2(m_display.Start(&error), qPrintable(error));
}

void TestRunExit::Start()
{
    m_program.reset();
    m_program = std::make_unique<ProgramWindow>(m_display);
    const QString project = m_program->WorkDir() + QStringLiteral("/panels.bvxl");
    QVERIFY(QFile::copy(QStringLiteral(VISTREL_EXAMPLES_DIR "/panels.bvxl"), project));
    const QString error = m_program->Open(project);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestRunExit::runAndExit()
{
    Start();
    QVERIFY(!m_program->Live());
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(m_program->ClickRibbon("id_button_startsim"), QString());
        QVERIFY2(m_program->WaitLive(true), "Run did not start the system");
        QCOMPARE(m_program->ClickRibbon("id_button_startsim"), QString());
        QVERIFY2(m_program->WaitLive(false), "Run again did not stop the system");
    }
    QCOMPARE(m_program->ClickRibbon("id_button_startsim"), QString());
    QVERIFY(m_program->WaitLive(true));
    QCOMPARE(m_program->ClickRibbon("id_button_exitlivelink"), QString());
    QVERIFY2(m_program->WaitLive(false), "Exit did not stop the system");
    QCOMPARE(m_program->WaitClosedWithoutQuestion(kClosePromiseMs), QString());
}

void TestRunExit::closeWhileLive()
{
    Start();
    QCOMPARE(m_program->ClickRibbon("id_button_startsim"), QString());
    QVERIFY(m_program->WaitLive(true));
    const unsigned long window = m_display.FindWindow(m_program->App().Pid(), QStringLiteral(" - Varnhold Vistrel"));
    QVERIFY(m_display.RequestClose(window));
    QCOMPARE(m_program->WaitClosedWithoutQuestion(kClosePromiseMs), QString());
}

QTEST_MAIN(TestRunExit)
#include "tst_runexit.moc"
