/*
 * Drives the whole application object in-process through start-up, the file commands, the save
 * prompt and the Ctrl+S shortcut. Most tests build their own CbvxlinkApp, call InitInstance and
 * trigger the frame's actions; ScriptedUi supplies queued file names and answers and records the
 * messages shown. Settings are shared by all tests of the run, so those that depend on the recent
 * files clear them first. Project files live in temporary directories that vanish with the test.
 */
#include "PrivatePaths.h"
#include "ScriptedUi.h"
#include "app/AboutDlg.h"
#include "app/bvxlinkApp.h"
#include "document/MainFrameCore.h"
#include "document/bvxlinkDoc.h"
#include "model/DisplayTab.h"
#include "workspace/MainFrame.h"
#include "workspace/RibbonBar.h"
#include "StartupTexts.h"
#include "workspace/SplashScreen.h"

#include <QAction>
#include <QFile>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

// Qt Test calls the private slots in the order declared here, with initTestCase before the rest. A
// slot ending in _data supplies the rows for the slot of the same name.
class TestApp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void aboutBoxShowsFourPartVersion();
    void leftoverOldProgramFileIsDeleted();
    void recentFilesKeepFourNewestFirst();
    void startUpWritesSplashLinesAndShowsTheWindow();
    void commandLineProjectOpensBeforeTheWindowShows();
    void fileMenuOpensAndSavesProjects();
    void closingRunsTheSavePrompt();
    void newAndOpenAskAboutUnsavedChanges_data();
    void newAndOpenAskAboutUnsavedChanges();
    void ctrlSSavesWithoutAQuestion();
};

namespace {

// Saves an empty project with one tab named after the file.
bool SaveProject(const QString& path)
{
    // The document works on this core, so the core is declared first and destroyed last.
    CMainFrameCore frame;
    CbvxlinkDoc doc(frame);
    if (!doc.OnNewDocument())
        return false;
    // The name marks projects that came from disk, because a new project's first tab is called
    // "Main View".
    frame.m_displayTabMgr.m_tabs.FirstAs<CDisplayTab>()->m_strName = QStringLiteral("From file");
    return doc.OnSaveDocument(path);
}

// Remembers the main window's title at its first show.
class FirstShowWatcher : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter on the application sees the show events of all widgets, the splash screen's
        // included. The cast lets only the main frame through, and the null check keeps its first
        // title.
        if (event->type() == QEvent::Show && m_titleAtShow.isNull())
            if (auto* frame = qobject_cast<CMainFrame*>(watched))
                m_titleAtShow = frame->windowTitle();
        // False lets the event go on to its receiver; the watcher only looks.
        return false;
    }
    QString m_titleAtShow;
};

// Needs an application whose InitInstance has run and a project with at least one tab, since
// neither pointer is checked.
QString FirstTabName(CbvxlinkApp& app)
{
    return app.MainFrame()->Core().m_displayTabMgr.m_tabs.FirstAs<CDisplayTab>()->m_strName;
}

} // namespace

void TestApp::initTestCase()
{
    // The private paths come first and the two names next, because QSettings finds its store from
    // them. Only then does clear() empty the store the tests will use.
    UsePrivatePaths();
    QCoreApplication::setOrganizationName("Varnhold Systems");
    QCoreApplication::setApplicationName("Varnhold Vistrel");
    QSettings().clear();
}

void TestApp::aboutBoxShowsFourPartVersion()
{
    CAboutDlg dlg;
    QCOMPARE(dlg.windowTitle(), QString("About Varnhold Vistrel"));
    // The anchors demand exactly four groups of digits, so 1.2.3 or a suffix after the fourth
    // number fails.
    QVERIFY(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$").match(dlg.VersionText()).hasMatch());
    QCOMPARE(dlg.VersionText(), CbvxlinkApp::ProductVersion());
}

void TestApp::leftoverOldProgramFileIsDeleted()
{
    const QString old = CbvxlinkApp::OldProgramPath();
    QVERIFY(old.endsWith(".old"));
    QFile f(old);
    // An empty file is enough, as only its presence matters. The first deletion returns true, and
    // the second returns false because nothing is left to delete.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(CbvxlinkApp::DeleteOldProgramFile());
    QVERIFY(!QFile::exists(old));
    QVERIFY(!CbvxlinkApp::DeleteOldProgramFile());   // absent: no error
}

void TestApp::recentFilesKeepFourNewestFirst()
{
    CbvxlinkApp app;
    // After the first five the list is e, d, c, b, with a pushed out. Adding c again moves it to
    // the front instead of listing it twice, which gives c, e, d, b.
    for (const char* f : {"/p/a.bvxl", "/p/b.bvxl", "/p/c.bvxl", "/p/d.bvxl", "/p/e.bvxl", "/p/c.bvxl"})
        app.AddToRecentFileList(QString::fromLatin1(f));
    QCOMPARE(app.RecentFiles(), QStringList({"/p/c.bvxl", "/p/e.bvxl", "/p/d.bvxl", "/p/b.bvxl"}));
}

void TestApp::startUpWritesSplashLinesAndShowsTheWindow()
{
    CbvxlinkApp app;
    QVERIFY(app.InitInstance({}));
    QVERIFY(app.MainFrame());
    QVERIFY(app.MainFrame()->isVisible());
    QVERIFY(app.MainFrame()->windowTitle().contains("Varnhold Vistrel"));
    QCOMPARE(QCoreApplication::applicationName(), QString("Varnhold Vistrel"));
    QCOMPARE(QCoreApplication::organizationName(), QString("Varnhold Systems"));
    const QStringList lines = app.SplashHistory();
    // The comparison is exact, in order and number: the frame's own lines come first, then the
    // three of the application. A new splash line has to be added here or to FrameStartupTexts().
    QCOMPARE(lines, FrameStartupTexts() + QStringList({"Starting initialization...", "Showing main application window...",
                                                       "Done loading application..."}));
}

void TestApp::commandLineProjectOpensBeforeTheWindowShows()
{
    // Drops the recent files left by earlier tests, so that entry 0 below can only come from this
    // one.
    QSettings().clear();
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.bvxl");
    QVERIFY(SaveProject(path));
    FirstShowWatcher watcher;
    // Installed before InitInstance, because the window is first shown inside that call.
    qApp->installEventFilter(&watcher);
    CbvxlinkApp app;
    QVERIFY(app.InitInstance({path}));
    qApp->removeEventFilter(&watcher);
    // The title at the first show already names the project, which proves that it was opened
    // before the window appeared.
    QCOMPARE(watcher.m_titleAtShow, QStringLiteral("bench.bvxl - Varnhold Vistrel"));
    QCOMPARE(app.Document()->GetPathName(), path);
    QCOMPARE(FirstTabName(app), QStringLiteral("From file"));
    QCOMPARE(app.RecentFiles().value(0), path);
    QCOMPARE(app.MainFrame()->RecentFileAction(0)->data().toString(), path);
    QVERIFY(app.Document()->System().GetSimulationSender());   // the view exists: the sender runs
}

void TestApp::fileMenuOpensAndSavesProjects()
{
    QSettings().clear();
    QTemporaryDir dir;
    CbvxlinkApp app;
    QVERIFY(app.InitInstance({}));
    CMainFrame* frame = app.MainFrame();
    QCOMPARE(frame->windowTitle(), QStringLiteral("Untitled - Varnhold Vistrel"));
    QCOMPARE(FirstTabName(app), QStringLiteral("Main View"));
    // the file commands sit on the ribbon, once each, with no menu bar beside it
    QVERIFY(!qobject_cast<QMenuBar*>(frame->menuWidget()));
    QStringList texts;
    for (CMainFrame::Command c : {CMainFrame::Command::New, CMainFrame::Command::Open, CMainFrame::Command::Save,
                                  CMainFrame::Command::SaveAs, CMainFrame::Command::Exit, CMainFrame::Command::About})
        texts << frame->CommandAction(c)->text();
    QCOMPARE(texts, QStringList({"New", "Open...", "Save", "Save As...", "E&xit", "About Varnhold Vistrel"}));

    ScriptedUi ui;   // answers the file choosers from here on
    // The name has no extension. Saving adds .bvxl, and the checks below look for the completed
    // name.
    ui.PushFileName(dir.filePath("first"));
    frame->CommandAction(CMainFrame::Command::SaveAs)->trigger();
    const QString first = dir.filePath("first.bvxl");
    QVERIFY(QFile::exists(first));
    QCOMPARE(frame->windowTitle(), QStringLiteral("first.bvxl - Varnhold Vistrel"));
    QCOMPARE(app.RecentFiles().value(0), first);

    frame->CommandAction(CMainFrame::Command::New)->trigger();
    QCOMPARE(frame->windowTitle(), QStringLiteral("Untitled - Varnhold Vistrel"));
    ui.PushFileName(first);
    frame->CommandAction(CMainFrame::Command::Open)->trigger();
    QCOMPARE(app.Document()->GetPathName(), first);

    // a recent file that has gone: reported, taken off the list, the project stays
    const QString gone = dir.filePath("gone.bvxl");
    // The file is really saved and listed before it is removed, so the list holds gone, then
    // first. The failed opening must leave first as entry 0.
    QVERIFY(SaveProject(gone));
    app.AddToRecentFileList(gone);
    // The entry was added to the application directly, so the frame's recent file actions are
    // brought up to date by hand.
    frame->SetRecentFiles(app.RecentFiles());
    QFile::remove(gone);
    frame->RecentFileAction(0)->trigger();
    // Counts from the creation of ui, so it also shows that New and Open asked nothing about the
    // saved project.
    QCOMPARE(ui.Messages().size(), 1);
    QVERIFY(!app.RecentFiles().contains(gone));
    QCOMPARE(frame->RecentFileAction(0)->data().toString(), first);
    QCOMPARE(app.Document()->GetPathName(), first);
}

void TestApp::closingRunsTheSavePrompt()
{
    QSettings().clear();
    CbvxlinkApp app;
    QVERIFY(app.InitInstance({}));
    ScriptedUi ui;
    CbvxlinkDoc* doc = app.Document();
    // Taken before the window closes, so that the link can still be examined afterwards.
    CUDPManager& link = app.MainFrame()->Core().m_udpManager;
    app.MainFrame()->SetDocumentModified();
    QVERIFY(doc->IsModified());
    // Cancel must leave everything running: the window stays visible and the simulation sender
    // exists. The answer No further down closes the window, ends the sender and closes the link.
    ui.PushAnswer(vx::IDCANCEL);
    QVERIFY(!app.MainFrame()->close());
    QVERIFY(app.MainFrame()->isVisible());
    QCOMPARE(ui.Messages().value(0).text, QStringLiteral("Save changes to Untitled?"));
    QVERIFY(doc->System().GetSimulationSender());   // nothing stopped
    ui.PushAnswer(vx::IDNO);
    QVERIFY(app.MainFrame()->close());
    QCOMPARE(doc->System().GetSimulationSender(), nullptr);
    QVERIFY(!link.IsLinkOpen());
}

void TestApp::newAndOpenAskAboutUnsavedChanges_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("answer");
    // Whether the edited project is expected to be gone afterwards: false for Cancel, true for No,
    // with either command.
    QTest::addColumn<bool>("replaced");
    QTest::newRow("New, Cancel") << int(CMainFrame::Command::New) << int(vx::IDCANCEL) << false;
    QTest::newRow("New, No") << int(CMainFrame::Command::New) << int(vx::IDNO) << true;
    QTest::newRow("Open, Cancel") << int(CMainFrame::Command::Open) << int(vx::IDCANCEL) << false;
    QTest::newRow("Open, No") << int(CMainFrame::Command::Open) << int(vx::IDNO) << true;
}

void TestApp::newAndOpenAskAboutUnsavedChanges()
{
    QFETCH(int, command);
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    QSettings().clear();
    QTemporaryDir dir;
    const QString other = dir.filePath("other.bvxl");
    QVERIFY(SaveProject(other));
    CbvxlinkApp app;
    QVERIFY(app.InitInstance({}));
    ScriptedUi ui;
    app.MainFrame()->Core().m_displayTabMgr.m_tabs.FirstAs<CDisplayTab>()->m_strName = QStringLiteral("Edited");
    app.Document()->SetModifiedFlag(true);
    // Queued for each row, though only Open followed by No has to use it.
    ui.PushFileName(other);
    ui.PushAnswer(answer);
    app.MainFrame()->CommandAction(CMainFrame::Command(command))->trigger();
    QCOMPARE(ui.Messages().size(), 1);
    QVERIFY(ui.Messages().first().text.startsWith("Save changes to"));
    // The edited tab name serves as the mark of the old project. It survives Cancel, while No
    // replaces the project with a new one or with the one from other.bvxl.
    QCOMPARE(FirstTabName(app) != QStringLiteral("Edited"), replaced);
    // After Cancel the document is still modified, so the flag is cleared before the application
    // is taken down.
    app.Document()->SetModifiedFlag(false);
}

// Ctrl+S asked "Save changes to Untitled?" (and for a named project "Save changes
// to ...?") before it saved, which no other desktop program does.
void TestApp::ctrlSSavesWithoutAQuestion()
{
    QSettings().clear();
    QTemporaryDir dir;
    CbvxlinkApp app;
    QVERIFY(app.InitInstance({}));
    CMainFrame* frame = app.MainFrame();
    frame->activateWindow();
    // Qt delivers shortcuts only in the active window, so the key presses below would do nothing
    // without this wait.
    QVERIFY(QTest::qWaitForWindowActive(frame));
    ScriptedUi ui;
    CbvxlinkDoc* doc = app.Document();

    QAction* key = frame->RibbonBar()->Action(57603);
    QVERIFY(key && key->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+S"))));

    // a new project asks for its file only
    doc->SetModifiedFlag(true);
    QTRY_VERIFY(key->isEnabled());   // the update pass runs on a timer
    ui.PushFileName(dir.filePath("keys"));
    QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier);
    const QString path = dir.filePath("keys.bvxl");
    QVERIFY(QFile::exists(path));
    QVERIFY(!doc->IsModified());
    QCOMPARE(frame->windowTitle(), QStringLiteral("keys.bvxl - Varnhold Vistrel"));

    // a named project is saved where it is: no question and no chooser, whichever
    // category the ribbon shows
    app.MainFrame()->Core().m_displayTabMgr.m_tabs.FirstAs<CDisplayTab>()->m_strName = QStringLiteral("Edited");
    frame->ShowContextCategory(6);
    doc->SetModifiedFlag(true);
    QTRY_VERIFY(key->isEnabled());
    // A trap: if the second save opened a chooser it would take this name, and elsewhere.bvxl
    // would exist.
    ui.PushFileName(dir.filePath("elsewhere"));
    QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!doc->IsModified());
    QVERIFY(!QFile::exists(dir.filePath("elsewhere.bvxl")));
    // Covers both saves, since ui has recorded from before the first key press.
    QVERIFY(ui.Messages().isEmpty());
    // Reads the file into a separate core and document, so the name found there must have come
    // from disk and not from the running project.
    CMainFrameCore readBack;
    CbvxlinkDoc reread(readBack);
    QVERIFY(reread.OnOpenDocument(path));
    QCOMPARE(readBack.m_displayTabMgr.m_tabs.FirstAs<CDisplayTab>()->m_strName, QStringLiteral("Edited"));
    reread.OnCloseDocument();
}

QTEST_MAIN(TestApp)
#include "tst_app.moc"
