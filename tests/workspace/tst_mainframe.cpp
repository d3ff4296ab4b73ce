#include "TraceCapture.h"
#include "platform/UdpSocket.h"
#include "workspace/MainFrame.h"
#include "model/System.h"
#include "workspace/OutputWnd.h"
#include "workspace/PrimaryControls.h"
#include "workspace/bvxlinkView.h"
#include "workspace/WidgetUiServices.h"

#include <QDir>
#include <QCheckBox>
#include <QLabel>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>
#include <thread>

class TestMainFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outputTabsStartWithTheirPlaceholder();
    void designTabKeepsNewestFirstAndAtMost2001Lines();
    void feedTabsInsertAtTopAndBottom();
    void clearTabs();
    void writeOutputFromAWorkerThreadArrives();
    void frameHasTitleStatusPanesAndCanvas();
    void frameStartsWhenTheLinkPortIsTaken();
    void runControlsForwardToTheView();
};

void TestMainFrame::outputTabsStartWithTheirPlaceholder()
{
    COutputWnd pane;
    QCOMPARE(pane.Tabs()->count(), 3);
    QCOMPARE(pane.Tabs()->tabText(0), QString("System Design Actions"));
    QCOMPARE(pane.Tabs()->tabText(1), QString("Consolidated Command Data Feed"));
    QCOMPARE(pane.Tabs()->tabText(2), QString("Vistrel to Brenvix Communication"));
    QCOMPARE(pane.List(1)->count(), 1);
    QCOMPARE(pane.List(1)->item(0)->text(), QString("System design actions will be displayed here."));
    QCOMPARE(pane.List(2)->count(), 1);
    QCOMPARE(pane.List(3)->count(), 1);
    QCOMPARE(pane.List(0), nullptr);
    pane.AddLine(4, "ignored");
    pane.AddLine(0, "ignored");
}

void TestMainFrame::designTabKeepsNewestFirstAndAtMost2001Lines()
{
    COutputWnd pane;   // placeholder is line 1
    for (int i = 1; i <= 2000; ++i)
        pane.AddLine(1, QString::number(i));
    QCOMPARE(pane.List(1)->count(), 2001);
    QCOMPARE(pane.List(1)->item(2000)->text(), QString("System design actions will be displayed here."));
    pane.AddLine(1, "newest");
    QCOMPARE(pane.List(1)->count(), 2001);
    QCOMPARE(pane.List(1)->item(0)->text(), QString("newest"));
    QCOMPARE(pane.List(1)->item(2000)->text(), QString("1"));   // the placeholder went first
}

void TestMainFrame::feedTabsInsertAtTopAndBottom()
{
    COutputWnd pane;
    pane.AddLine(2, "cmd");
    pane.AddLine(3, "link");
    QCOMPARE(pane.List(2)->item(0)->text(), QString("cmd"));
    QCOMPARE(pane.List(3)->item(pane.List(3)->count() - 1)->text(), QString("link"));
}

void TestMainFrame::clearTabs()
{
    COutputWnd pane;
    pane.ClearTab(2);
    QCOMPARE(pane.List(2)->count(), 0);
    QCOMPARE(pane.List(1)->count(), 1);
    pane.ClearTab(0);
    QCOMPARE(pane.List(1)->count(), 0);
    QCOMPARE(pane.List(3)->count(), 0);
}

void TestMainFrame::writeOutputFromAWorkerThreadArrives()
{
    CMainFrame frame;
    WidgetUiServices ui(&frame);
    std::thread worker([] { vx::WriteOutput(1, QStringLiteral("from worker")); });
    worker.join();
    QTRY_COMPARE_WITH_TIMEOUT(frame.OutputPane()->List(1)->item(0)->text(), QString("from worker"), 5000);
    frame.WriteOutput(3, "direct");
    QCOMPARE(frame.OutputPane()->List(3)->item(1)->text(), QString("direct"));
}

void TestMainFrame::frameHasTitleStatusPanesAndCanvas()
{
    CMainFrame frame;
    QVERIFY(frame.windowTitle().contains("Varnhold Vistrel"));
    QCOMPARE(frame.StatusPane(120)->text(), QString("Pane 1"));
    QCOMPARE(frame.StatusPane(121)->text(), QString("Pane 2"));
    frame.SetStatusText(121, "Working Dir: /tmp");
    QCOMPARE(frame.StatusPane(121)->text(), QString("Working Dir: /tmp"));
    QVERIFY(frame.View());
    QVERIFY(frame.RibbonBar());
}

void TestMainFrame::frameStartsWhenTheLinkPortIsTaken()
{
    // "udp.conf" is read from the current directory: start where there is none
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));

    // another program holds the link's receive port (when this one cannot take it,
    // something else already does)
    vx::UdpSocket holder;
    QVERIFY(holder.Open());
    const bool held = holder.Bind(27019, 0x7F000001);

    TraceCapture trace;
    {
        CMainFrame frame;
        QVERIFY(frame.IsFrameCreated());
        const CUDPManager& link = frame.Core().m_udpManager;
        QVERIFY(link.IsLinkOpen());
        QCOMPARE(link.m_nReceivePort, 27019);
        if (held) {
            QVERIFY(!link.m_bBound);
            QVERIFY(trace.Has(QStringLiteral("OnInitDialogError: UDP Manager could not bind socket.")));
        }
        frame.WriteOutput(1, QStringLiteral("still working"));
        QCOMPARE(frame.OutputPane()->List(1)->item(0)->text(), QString("still working"));
    }
    QVERIFY(QDir::setCurrent(previous));
}

void TestMainFrame::runControlsForwardToTheView()
{
    CSystem system;
    {
        CMainFrame frame;
        CPrimaryControls* controls = frame.PrimaryControls();
        QVERIFY(controls);
        QCOMPARE(controls->RunButton()->text(), QString("Run"));
        QCOMPARE(controls->DemoButton()->text(), QString("Demo Mode"));
        QCOMPARE(controls->ExitButton()->text(), QString("Exit"));
        QCOMPARE(controls->CheckBox(1050)->text(), QString("Receive Sensor Data"));
        QCOMPARE(controls->CheckBox(1051)->text(), QString("Send Sensor Data to Brenvix"));
        QCOMPARE(controls->CheckBox(1052)->text(), QString("Send Command Data"));
        QCOMPARE(controls->CheckBox(32778)->text(), QString("Receive Brenvix Output"));
        QVERIFY(controls->CheckBox(1050)->isChecked());
        QVERIFY(!controls->CheckBox(1052)->isChecked());

        frame.StartLiveSystem();   // no document: nothing starts
        QVERIFY(!frame.View()->IsLive());
        frame.Core().m_pSystem = &system;
        frame.ToggleLiveSystem();
        QVERIFY(frame.View()->IsLive());
        QVERIFY(controls->RunButton()->isChecked());
        controls->RunButton()->click();
        QVERIFY(!frame.View()->IsLive());
        QVERIFY(!controls->RunButton()->isChecked());
        frame.StartLiveSystem();
        QVERIFY(frame.View()->IsLive());
        frame.StopLiveSystem();
        QVERIFY(!frame.View()->IsLive());
        controls->CheckBox(1050)->click();
        QVERIFY(!frame.Core().m_udpManager.m_bReceiveSensorData);
        QVERIFY(!controls->CheckBox(1050)->isChecked());
        // the simulation sender reaches the frame's link: it ends first
        system.StopSimulationSender();
        frame.Core().m_pSystem = nullptr;
    }
}

QTEST_MAIN(TestMainFrame)
#include "tst_mainframe.moc"
