// Closing the main window while sources, targets and the simulation sender run
// stops and joins every worker before the window goes: nothing is left running.

#include "LifecycleRig.h"
#include "ScriptedUi.h"
#include "document/LiveRunControl.h"
#include "document/bvxlinkDoc.h"
#include "model/System.h"
#include "workspace/MainFrame.h"
#include "workspace/bvxlinkView.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Threads of this process, from the kernel's own list, less Qt's pooled helpers:
// drawing the canvas lets Qt convert images on its global pool, whose idle threads
// come and go by themselves.
int ThreadCount()
{
    int count = 0;
    for (const QString& t : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(t));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("Thread (pooled)"))
            continue;
        ++count;
    }
    return count;
}
} // namespace

class TestThreadMainFrameClose : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void closingEndsEveryThread_data();
    void closingEndsEveryThread();
};

void TestThreadMainFrameClose::closingEndsEveryThread_data()
{
    QTest::addColumn<bool>("live");
    QTest::newRow("design mode") << false;
    QTest::newRow("live") << true;
}

void TestThreadMainFrameClose::closingEndsEveryThread()
{
    QFETCH(bool, live);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString csv = dir.filePath(QStringLiteral("rows.csv"));
    {
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1,T1,5\r\n2,T1,6\r\n");
    }
    ScriptedUi ui;
    CMainFrame frame;
    CbvxlinkDoc doc(frame.Core());
    doc.SetView(frame.View(), frame.View());
    frame.SetDocument(&doc);
    const int before = ThreadCount();

    doc.OnNewDocument();
    QVERIFY(doc.System().GetSimulationSender());
    UdpSourceSettings source;
    source.port = LifecycleRig::FreeUdpPort();
    QVERIFY(frame.Core().AddUDPSource(source));
    CsvSourceSettings replay;
    replay.filePath = csv;
    QVERIFY(frame.Core().AddCSVSource(replay));
    UdpTargetSettings target;
    target.port = LifecycleRig::FreeUdpPort();
    QVERIFY(frame.Core().AddUDPTarget(target));
    if (live) {
        frame.Commands().Execute(CLiveRunControl::ID_BUTTON_STARTSIM);
        QVERIFY(frame.View()->IsLive());
    }
    QVERIFY(ThreadCount() >= before + 4);   // sender, receivers, target sender

    // the project is modified: "No" to saving, and the window goes
    ui.PushAnswer(vx::IDNO);
    QVERIFY(frame.close());
    // every worker was joined before close returned
    QCOMPARE(ThreadCount(), before);
    QVERIFY(!doc.System().GetSimulationSender());
    QCOMPARE(frame.Core().m_dataSourceMgr.m_entries.GetCount(), 0);
    QCOMPARE(frame.Core().m_dataTargetMgr.m_entries.GetCount(), 0);
    frame.SetDocument(nullptr);
}

QTEST_MAIN(TestThreadMainFrameClose)
#include "tst_thread_mainframeclose.moc"
