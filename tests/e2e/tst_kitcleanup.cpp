// A test stopped half-way leaves nothing running: a holder (this test program again,
// as a child) starts a virtual display and the real program on it, says their process
// ids and waits; it is then ended as CTest's time limit ends a test (SIGKILL), as
// QtTest's watchdog does (an abort) or politely (SIGTERM). The server and the program
// must be gone soon after, and no lock file left naming the server (it is asked to end,
// so it takes its lock file with it).

#include "XSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstdio>

using namespace xkit;

namespace {

const char* const kHolderVariable = "VISTREL_KIT_HOLDER";

// A process is gone once it no longer exists or is only waiting to be reaped.
bool Gone(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0)
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

bool WaitGone(qint64 pid, int deadlineMs)
{
    QDeadlineTimer deadline(deadlineMs);
    while (!Gone(pid)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace

class TestKitCleanup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void childrenEndWithTheTest_data();
    void childrenEndWithTheTest();
    // run only in the child the test starts
    void holdDisplayAndProgram();
};

void TestKitCleanup::childrenEndWithTheTest_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("killed at the time limit") << int(SIGKILL);
    QTest::newRow("aborted by the watchdog") << int(SIGABRT);
    QTest::newRow("terminated") << int(SIGTERM);
}

void TestKitCleanup::childrenEndWithTheTest()
{
    QFETCH(int, signal);
    if (qEnvironmentVariableIsSet(kHolderVariable))
        QSKIP("the holder's run");
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kHolderVariable), QStringLiteral("1"));
    // an abort is no leak report nor core file
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:abort_on_error=1:handle_abort=0"));
    holder.setProcessEnvironment(env);
    holder.setProcessChannelMode(QProcess::SeparateChannels);
    holder.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("tst_kitcleanup"), QStringLiteral("holdDisplayAndProgram")});
    QVERIFY(holder.waitForStarted(kStepDeadlineMs));

    qint64 server = 0;
    qint64 program = 0;
    QString display;
    QString workDir;
    QByteArray said;
    // the holder ends without the chance to take its program's folder with it
    const auto removeWorkDir = qScopeGuard([&] {
        if (!workDir.isEmpty())
            QDir(workDir).removeRecursively();
    });
    QVERIFY2(WaitFor(
                 [&] {
                     said += holder.readAllStandardOutput();
                     for (const QByteArray& line : said.split('\n')) {
                         const QList<QByteArray> words = line.trimmed().split(' ');
                         if (words.size() == 5 && words[0] == "holding") {
                             display = QString::fromLatin1(words[1]);
                             server = words[2].toLongLong();
                             program = words[3].toLongLong();
                             workDir = QString::fromLocal8Bit(words[4]);
                         }
                     }
                     return program > 0 || holder.state() == QProcess::NotRunning;
                 },
                 kStartDeadlineMs),
             "the holder said nothing in time");
    QVERIFY2(server > 0 && program > 0, said.constData());
    QVERIFY(!Gone(server) && !Gone(program));

    QVERIFY(::kill(pid_t(holder.processId()), signal) == 0);
    QVERIFY(holder.waitForFinished(kStepDeadlineMs));
    QCOMPARE(holder.exitStatus(), QProcess::CrashExit);
    QVERIFY2(WaitGone(program, kStepDeadlineMs), "the program outlived its test");
    QVERIFY2(WaitGone(server, kStepDeadlineMs), "the X server outlived its test");
    // the number may already serve another test's new server: what counts is that the ended
    // one left no lock naming it
    QVERIFY2(!LockHeldBy(display.mid(1).toInt(), server), "the ended X server left its lock file");
}

void TestKitCleanup::holdDisplayAndProgram()
{
    if (!qEnvironmentVariableIsSet(kHolderVariable))
        QSKIP("run by childrenEndWithTheTest in a process of its own");
    VirtualDisplay display(QSize(640, 480));
    QString error;
    QVERIFY2(display.Start(&error), qPrintable(error));
    AppUnderTest app(display);
    QVERIFY2(app.Start({}, &error), qPrintable(error));
    std::printf("holding %s %lld %lld %s\n", qPrintable(display.Name()), display.ServerPid(), app.Pid(),
                qPrintable(app.WorkDir()));
    std::fflush(stdout);
    // until ended from outside
    for (;;)
        QTest::qWait(1000);
}

QTEST_MAIN(TestKitCleanup)
#include "tst_kitcleanup.moc"
