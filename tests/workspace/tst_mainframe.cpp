/*
 * Checks the main window and its output pane through the widgets a user sees: list rows, current
 * tab, status panes, ribbon controls. Some tests build a bare COutputWnd, others a whole
 * CMainFrame, whose constructor already reports its startup steps and opens the UDP link. Lines
 * written by a worker thread are awaited with QTRY macros, which keep processing events while they
 * poll. The pane's own calls number the tabs from 1, the QTabWidget from 0, so List(1) belongs to
 * tab index 0.
 */
#include "StartupTexts.h"
#include "TraceCapture.h"
#include "platform/UdpSocket.h"
#include "workspace/MainFrame.h"
#include "model/System.h"
#include "workspace/OutputWnd.h"
#include "workspace/RibbonBar.h"
#include "workspace/bvxlinkView.h"
#include "workspace/WidgetUiServices.h"

#include <QClipboard>
#include <QDir>
#include <QTabWidget>
#include "workspace/SplashScreen.h"
#include <QCheckBox>
#include <QLabel>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>
#include <thread>

// The slots share no members: each builds its own pane or frame, so one can run alone. Only
// process-wide things such as the clipboard and the current directory reach beyond a slot.
class TestMainFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outputTabsStartWithTheirPlaceholder();
    void designTabKeepsNewestFirstAndAtMost2001Lines();
    void feedTabsInsertAtTopAndBottom();
    void clearTabs();
    void writeOutputFromAWorkerThreadArrives();
    void workerLinesArriveInOrder();
    void clearingKeepsOrShowsTheTab();
    void copyTakesTheSelectedLines();
    void splashShowsTheStartUpTextsInOrder();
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
    // Numbers outside 1 to 3 must be ignored. Nothing is compared afterwards; the two calls only
    // have to return.
    pane.AddLine(4, "ignored");
    pane.AddLine(0, "ignored");
}

void TestMainFrame::designTabKeepsNewestFirstAndAtMost2001Lines()
{
    COutputWnd pane;   // placeholder is line 1
    // 2000 lines plus the placeholder fill the list to exactly 2001 rows, so nothing is dropped
    // yet and the placeholder sits at the last index, 2000.
    for (int i = 1; i <= 2000; ++i)
        pane.AddLine(1, QString::number(i));
    QCOMPARE(pane.List(1)->count(), 2001);
    QCOMPARE(pane.List(1)->item(2000)->text(), QString("System design actions will be displayed here."));
    // One line beyond the limit: the new text enters at row 0, everything moves down one and the
    // last row falls off, which leaves "1" at index 2000.
    pane.AddLine(1, "newest");
    QCOMPARE(pane.List(1)->count(), 2001);
    QCOMPARE(pane.List(1)->item(0)->text(), QString("newest"));
    QCOMPARE(pane.List(1)->item(2000)->text(), QString("1"));   // the placeholder went first
}

void TestMainFrame::feedTabsInsertAtTopAndBottom()
{
    COutputWnd pane;
    // Both lists still hold their placeholder, so the position tells the direction: tab 2 puts the
    // new line above it, tab 3 below it.
    pane.AddLine(2, "cmd");
    pane.AddLine(3, "link");
    QCOMPARE(pane.List(2)->item(0)->text(), QString("cmd"));
    QCOMPARE(pane.List(3)->item(pane.List(3)->count() - 1)->text(), QString("link"));
}

void TestMainFrame::clearTabs()
{
    COutputWnd pane;
    // Clearing removes the placeholder too and leaves the other tabs alone.
    pane.ClearTab(2);
    QCOMPARE(pane.List(2)->count(), 0);
    QCOMPARE(pane.List(1)->count(), 1);
    // Here 0 stands for all tabs, unlike in List and AddLine, where it addresses none.
    pane.ClearTab(0);
    QCOMPARE(pane.List(1)->count(), 0);
    QCOMPARE(pane.List(3)->count(), 0);
}

void TestMainFrame::writeOutputFromAWorkerThreadArrives()
{
    CMainFrame frame;
    // vx::WriteOutput takes no frame; this object ties it to the one above. Declared after the
    // frame, it is also destroyed before it.
    WidgetUiServices ui(&frame);
    std::thread worker([] { vx::WriteOutput(1, QStringLiteral("from worker")); });
    worker.join();
    QTRY_COMPARE_WITH_TIMEOUT(frame.OutputPane()->List(1)->item(0)->text(), QString("from worker"), 5000);
    // Written from the GUI thread, the line can be read at once. It lands at row 1 because tab 3
    // appends below its placeholder.
    frame.WriteOutput(3, "direct");
    QCOMPARE(frame.OutputPane()->List(3)->item(1)->text(), QString("direct"));
}

void TestMainFrame::workerLinesArriveInOrder()
{
    CMainFrame frame;
    // Stays well under the 2001 rows the design tab keeps, so no line is dropped before the order
    // is compared.
    constexpr int kLines = 500;
    std::thread worker([&frame] {
        for (int i = 0; i < kLines; ++i) {
            // Alternating between two tabs shows that each keeps its own order when the writes are
            // interleaved.
            frame.WriteOutput(3, QString::number(i));
            frame.WriteOutput(1, QString::number(i));
        }
    });
    worker.join();
    COutputList* link = frame.OutputPane()->List(3);
    QTRY_COMPARE_WITH_TIMEOUT(link->count(), kLines + 1, 10000);
    // The design tab holds one more line when the frame knows the host address. It is older than
    // the worker's lines, so it lies below them and does not shift rows 0 to 499.
    QTRY_COMPARE_WITH_TIMEOUT(frame.OutputPane()->List(1)->count(), kLines + 1 + (frame.IsHostAddressKnown() ? 1 : 0),
                              10000);
    // tab 3 oldest first after its placeholder, tab 1 newest first
    for (int i = 0; i < kLines; ++i) {
        // For i = 0, tab 3 has "0" at row 1 and tab 1 has "499" at row 0.
        QCOMPARE(link->item(i + 1)->text(), QString::number(i));
        QCOMPARE(frame.OutputPane()->List(1)->item(i)->text(), QString::number(kLines - 1 - i));
    }
}

void TestMainFrame::clearingKeepsOrShowsTheTab()
{
    CMainFrame frame;
    QTabWidget* tabs = frame.OutputPane()->Tabs();
    // Index 2 is neither of the tabs the later commands switch to, so both staying and moving can
    // be seen.
    tabs->setCurrentIndex(2);
    frame.Commands().Execute(CMainFrame::ID_BUTTON_CLEARFEEDBACKALL);
    QCOMPARE(tabs->currentIndex(), 2);
    frame.Commands().Execute(CMainFrame::ID_BUTTON_CLEARFEEDBACKSYSTEM);
    QCOMPARE(tabs->currentIndex(), 0);
    frame.Commands().Execute(CMainFrame::ID_BUTTON_CLEARFEEDBACKEXECUTE);
    QCOMPARE(tabs->currentIndex(), 1);
}

void TestMainFrame::copyTakesTheSelectedLines()
{
    COutputWnd pane;
    pane.AddLine(3, "first");
    pane.AddLine(3, "second");
    COutputList* list = pane.List(3);
    // Row 0 is the placeholder; rows 1 and 2 are the added lines.
    list->item(1)->setSelected(true);
    list->item(2)->setSelected(true);
    QCOMPARE(list->SelectedText(), QString("first\nsecond"));
    // Emptied first, so that text left from an earlier copy cannot pass for the result.
    QApplication::clipboard()->clear();
    QTest::keySequence(list, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), QString("first\nsecond"));
}

void TestMainFrame::splashShowsTheStartUpTextsInOrder()
{
    // Declared outside the block because the frame is given its address and must end before it.
    SplashScreen splash;
    {
        CMainFrame frame(&splash);
        QCOMPARE(splash.History(), FrameStartupTexts());
    }
    // only the newest line shows
    QCOMPARE(splash.Status(), QString("Configuring outbound UDP data port to sync with Brenvix..."));
    QCOMPARE(splash.pixmap().size(), QSize(720, 405));
    // without a splash nothing is written anywhere
    CMainFrame frame;
    QCOMPARE(frame.ShowSplashStatus("ignored"), 0);
}

void TestMainFrame::frameHasTitleStatusPanesAndCanvas()
{
    CMainFrame frame;
    QVERIFY(frame.windowTitle().contains("Varnhold Vistrel"));
    QCOMPARE(frame.StatusPane(120)->text(), QString("Pane 1"));
    QCOMPARE(frame.StatusPane(121)->text(), QString());   // a view without a document
    frame.SetStatusText(121, "Working Dir: /tmp");
    QCOMPARE(frame.StatusPane(121)->text(), QString("Working Dir: /tmp"));
    QVERIFY(frame.View());
    QVERIFY(frame.RibbonBar());
}

void TestMainFrame::frameStartsWhenTheLinkPortIsTaken()
{
    // "udp.conf" is read from the current directory: start where there is none
    QTemporaryDir dir;
    // The current directory belongs to the whole process, so it is saved, changed before the frame
    // is built and put back at the end.
    QVERIFY(dir.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));

    // another program holds the link's receive port (when this one cannot take it,
    // something else already does)
    vx::UdpSocket holder;
    QVERIFY(holder.Open());
    // False when the port was already taken. The test then does not control who holds it, and the
    // checks under "held" are skipped.
    const bool held = holder.Bind(27019, 0x7F000001);

    // Must exist before the frame, since the bind error is traced while the frame is constructed.
    TraceCapture trace;
    {
        CMainFrame frame;
        QVERIFY(frame.IsFrameCreated());
        const CUDPManager& link = frame.Core().m_udpManager;
        // Open and bound are separate states: the link counts as open even though its receive port
        // could not be had.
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
    // Outlives the frame, which only gets a raw pointer to it in m_pSystem.
    CSystem system;
    {
        CMainFrame frame;
        CMyRibbonBar* ribbon = frame.RibbonBar();
        auto* run = ribbon->FindByIDAs<QToolButton>(32771);
        QVERIFY(run);
        QCOMPARE(run->text(), QString("Run"));
        QCOMPARE(ribbon->FindByIDAs<QToolButton>(33168)->text(), QString("Demo Mode"));
        QCOMPARE(ribbon->FindByIDAs<QToolButton>(1078)->text(), QString("Exit"));
        QCOMPARE(ribbon->FindByIDAs<QCheckBox>(1050)->text(), QString("Receive Sensor Data"));
        QCOMPARE(ribbon->FindByIDAs<QCheckBox>(1051)->text(), QString("Send Sensor Data to Brenvix"));
        QCOMPARE(ribbon->FindByIDAs<QCheckBox>(1052)->text(), QString("Send Command Data"));
        QCOMPARE(ribbon->FindByIDAs<QCheckBox>(32778)->text(), QString("Receive Brenvix Output"));
        // the same command in the data targets panel, under its own label
        QCOMPARE(qobject_cast<QCheckBox*>(ribbon->Elements(1052).value(1))->text(), QString("Pause Commands"));
        QVERIFY(ribbon->FindByIDAs<QCheckBox>(1050)->isChecked());
        QVERIFY(!ribbon->FindByIDAs<QCheckBox>(1052)->isChecked());

        frame.StartLiveSystem();   // no document: nothing starts
        QVERIFY(!frame.View()->IsLive());
        frame.Core().m_pSystem = &system;
        // Toggle starts the run and the ribbon's Run button ends it, so both must act on the same
        // live state.
        frame.ToggleLiveSystem();
        QVERIFY(frame.View()->IsLive());
        run->click();
        QVERIFY(!frame.View()->IsLive());
        frame.StartLiveSystem();
        QVERIFY(frame.View()->IsLive());
        frame.StopLiveSystem();
        QVERIFY(!frame.View()->IsLive());
        // The box was checked above, so this click turns reception off; the manager's flag and the
        // box must agree.
        ribbon->FindByIDAs<QCheckBox>(1050)->click();
        QVERIFY(!frame.Core().m_udpManager.m_bReceiveSensorData);
        QVERIFY(!ribbon->FindByIDAs<QCheckBox>(1050)->isChecked());
        // the simulation sender reaches the frame's link: it ends first
        system.StopSimulationSender();
        frame.Core().m_pSystem = nullptr;
    }
}

// Supplies main() with the QApplication that widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMainFrame)
#include "tst_mainframe.moc"
