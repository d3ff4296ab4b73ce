// The stand-alone console wizard through its real widgets: page buttons and
// captions, the display options and the preview they change, the build page writing
// the console folder (chosen or typed), and the finish page listing what was written.

#include "PixelTesting.h"
#include "FrameTesting.h"
#include "WidgetTesting.h"
#include "canvas/Display.h"
#include "dialogs/document/dlgWizConsoleBase.h"
#include "workspace/CommandRegistry.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct PageState
{
    bool back, next, finish;
};

} // namespace

// Drives one wizard per test on a frame with a project. init builds the temporary folder, frame
// and wizard afresh, so no folder, option or message carries over from one test to the next. The
// helpers move between pages and enter a folder the way a user would, through the buttons and the
// edit.
class TestConsoleWizard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void pageButtonsAndCaptions_data();
    void pageButtonsAndCaptions();
    void optionsKeepTheirFlags();
    void previewFollowsOptions();
    void buildWithoutRuntime();
    void buildWithRuntimeLocksBuildPage();
    void decliningOverwriteKeepsBuildPage();
    void browseChoosesAFolder();
    void typedFolderIsTaken_data();
    void typedFolderIsTaken();
    void typedFolderThatCannotHoldAConsole_data();
    void typedFolderThatCannotHoldAConsole();
    void finishTakesAttribution();
    void commandsAreEnabled();

private:
    CdlgWizConsoleBase& Wizard() { return *m_wizard; }
    QPushButton* Button(const char* name) { return FindControl<QPushButton>(Wizard(), name); }
    // The page must be from 1 to 4, since the loops end only when the wizard reaches it.
    void GoTo(int page);
    void ChooseFolder(const QString& path);
    void TypeFolder(const QString& text);
    std::unique_ptr<FrameWithProject> m_f;
    std::unique_ptr<CdlgWizConsoleBase> m_wizard;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestConsoleWizard::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_f = std::make_unique<FrameWithProject>();
    m_f->frame.resize(1000, 700);
    m_f->frame.show();
    m_wizard = std::make_unique<CdlgWizConsoleBase>(m_f->doc, m_f->frame.View()->Display(), &m_f->frame);
    // The runtime program is looked for in this folder, which starts empty. A build is therefore
    // incomplete unless the test puts a scrivane file there first.
    m_wizard->SetProgramFolder(m_dir->filePath("program"));
    QDir().mkpath(m_dir->filePath("program"));
    m_wizard->show();
}

void TestConsoleWizard::cleanup()
{
    // The wizard was given the frame's document and display, so it goes before the frame. The
    // folder goes last, when nothing uses its files any more.
    m_wizard.reset();
    m_f.reset();
    m_dir.reset();
}

void TestConsoleWizard::GoTo(int page)
{
    while (Wizard().CurrentPage() < page)
        ClickControl(Wizard(), "c32652");
    while (Wizard().CurrentPage() > page)
        ClickControl(Wizard(), "c32651");
}

void TestConsoleWizard::ChooseFolder(const QString& path)
{
    // The answer has to be queued before the click, which opens the chooser at once. With nothing
    // queued the chooser counts as cancelled.
    m_f->ui.PushFolder(path);
    ClickControl(Wizard(), "c1154");
}

void TestConsoleWizard::TypeFolder(const QString& text)
{
    auto* edit = FindControl<QLineEdit>(Wizard(), "c1200");
    edit->setFocus();
    // Selecting everything makes the typing replace the old folder. No Return is sent, so the text
    // is still waiting to be taken when this returns.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

void TestConsoleWizard::pageButtonsAndCaptions_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("back");
    QTest::addColumn<bool>("next");
    QTest::addColumn<bool>("finish");
    QTest::addColumn<QString>("caption");
    QTest::newRow("1") << 1 << false << true << false << "Create Stand-alone Console Wizard (1 of 4) - Intro";
    QTest::newRow("2") << 2 << true << true << false << "Create Stand-alone Console Wizard (2 of 4) - Config";
    QTest::newRow("3") << 3 << true << true << false << "Create Stand-alone Console Wizard (3 of 4) - Build";
    // The last page can be reached without building anything, and Finish is enabled there.
    QTest::newRow("4 without a build") << 4 << true << false << true
                                       << "Create Stand-alone Console Wizard (4 of 4) - Finish";
}

void TestConsoleWizard::pageButtonsAndCaptions()
{
    QFETCH(int, page);
    QFETCH(bool, back);
    QFETCH(bool, next);
    QFETCH(bool, finish);
    QFETCH(QString, caption);
    GoTo(page);
    QCOMPARE(Wizard().CurrentPage(), page);
    QCOMPARE(Button("c32651")->isEnabled(), back);
    QCOMPARE(Button("c32652")->isEnabled(), next);
    QCOMPARE(Button("c1")->isEnabled(), finish);
    QCOMPARE(Wizard().windowTitle(), caption);
    // the shown page is the one of its template
    const char* pages[] = {"page460", "page462", "page464", "page461"};
    // Template numbers do not follow the page order: page 4 has index 3, which is page461.
    QVERIFY(FindControl<QWidget>(Wizard(), pages[page - 1])->isVisible());
    if (page == 4)
        QVERIFY(FindControl<QPlainTextEdit>(Wizard(), "c1194")->toPlainText().startsWith("Nothing was exported yet"));
}

void TestConsoleWizard::optionsKeepTheirFlags()
{
    GoTo(2);
    auto* attribution = FindControl<QLineEdit>(Wizard(), "c1193");
    // The attribution text can be typed only while its box, c1192, is ticked.
    QVERIFY(!attribution->isEnabled());
    ClickControl(Wizard(), "c1192");
    QVERIFY(attribution->isEnabled());
    QTest::keyClicks(attribution, "Bench 4");
    ClickControl(Wizard(), "c1191");
    // The flags go by position. Ticking c1192 sets the one at index 2 and c1191 the one at index
    // 4, counted from 0.
    const ConsoleOptions expected{0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    QCOMPARE(Wizard().Options(), expected);
    // through the build page and back, each box shows its own flag
    GoTo(3);
    GoTo(2);
    QVERIFY(!FindControl<QCheckBox>(Wizard(), "c1190")->isChecked());
    QVERIFY(FindControl<QCheckBox>(Wizard(), "c1191")->isChecked());
    QVERIFY(FindControl<QCheckBox>(Wizard(), "c1192")->isChecked());
    // The text has to survive the change of pages as well as the ticks.
    QCOMPARE(attribution->text(), QStringLiteral("Bench 4"));
    ClickControl(Wizard(), "c1192");
    QVERIFY(!attribution->isEnabled());
    ClickControl(Wizard(), "c1190");
    // Unticking c1192 clears index 2, ticking c1190 sets index 10, and index 4 stays from before.
    // Boxes wired to each other's flags would show up here.
    const ConsoleOptions tabsAndGrid{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0};
    QCOMPARE(Wizard().Options(), tabsAndGrid);
}

void TestConsoleWizard::previewFollowsOptions()
{
    CDisplay& renderer = m_f->frame.View()->Display();
    // Copied by value before the preview is drawn, because the preview borrows the view's renderer
    // and changes it.
    const RECT canvas = renderer.m_rcCanvas;
    const bool grid = renderer.m_bShowGrid;
    GoTo(2);
    const QImage plain = Wizard().PreviewScreen();
    // The lower right corner, where the attribution is drawn: 194 by 24 pixels, leaving 6 free at
    // the right and the bottom.
    const QRect corner(plain.width() - 200, plain.height() - 30, 194, 24);
    // No dark pixels at the start, so any found later come from the attribution.
    QCOMPARE(DarkPixels(plain, corner), 0);
    ClickControl(Wizard(), "c1192");
    QTest::keyClicks(FindControl<QLineEdit>(Wizard(), "c1193"), "WWWW Bench");
    QVERIFY(DarkPixels(Wizard().PreviewScreen(), corner) > 0);
    ClickControl(Wizard(), "c1191");
    QVERIFY(Wizard().PreviewScreen() != plain);
    // the view's renderer is put back as it was
    QCOMPARE(renderer.m_rcCanvas.Width(), canvas.Width());
    QCOMPARE(renderer.m_rcCanvas.Height(), canvas.Height());
    QCOMPARE(renderer.m_bShowGrid, grid);
    // the reduced preview is framed
    const QPixmap preview = FindControl<QLabel>(Wizard(), "c1189")->pixmap();
    QCOMPARE(QColor(preview.toImage().pixel(0, 0)), QColor(48, 48, 48));
}

void TestConsoleWizard::buildWithoutRuntime()
{
    GoTo(3);
    // Without a folder there is nowhere to build, so "Create Runtime" is disabled.
    QVERIFY(!Button("c1199")->isEnabled());
    ChooseFolder(m_dir->filePath("Demo"));
    // The wizard keeps the folder with a slash at its end, so the expected path has one too.
    const QString folder = m_dir->path() + "/Demo/";
    QCOMPARE(Wizard().ConsoleFolder(), folder);
    QCOMPARE(FindControl<QLineEdit>(Wizard(), "c1200")->text(), folder);
    // Taking a folder moves the bar to 10 and a finished build to 100.
    QCOMPARE(FindControl<QProgressBar>(Wizard(), "c1198")->value(), 10);
    QVERIFY(Button("c1199")->isEnabled());
    // The spy has to exist before the click, or it could miss the signal.
    QSignalSpy built(&Wizard(), &CdlgWizConsoleBase::buildFinished);
    ClickControl(Wizard(), "c1199");
    // wait() counts only signals that come after it is called, so the build must finish from the
    // event loop and not within the click.
    QVERIFY(built.wait(5000));
    QCOMPARE(Wizard().CurrentPage(), 4);
    QCOMPARE(FindControl<QProgressBar>(Wizard(), "c1198")->value(), 100);
    // The configuration file is named after the folder: Demo gives Demo.vlcf. The missing runtime
    // does not stop the other files from being written.
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), (QStringList{"Demo.vlcf", "init.dat"}));
    const QString details = FindControl<QPlainTextEdit>(Wizard(), "c1194")->toPlainText();
    QVERIFY2(details.startsWith("The console was exported incompletely."), qPrintable(details));
    QVERIFY(details.contains("Not written: scrivane "));
    QVERIFY(m_f->ui.Messages().last().text.contains("(scrivane) cannot be found"));
    QVERIFY(!Wizard().RuntimeBuilt());
    // back on the build page the build can be repeated
    ClickControl(Wizard(), "c32651");
    // Only a build that includes the runtime locks this page.
    QVERIFY(Button("c1199")->isEnabled());
    QVERIFY(Button("c1154")->isEnabled());
}

void TestConsoleWizard::buildWithRuntimeLocksBuildPage()
{
    QFile runtime(m_dir->filePath("program/scrivane"));
    // Two bytes are enough, as the build copies the file and does not run it.
    QVERIFY(runtime.open(QIODevice::WriteOnly) && runtime.write("MZ") == 2);
    runtime.close();
    GoTo(3);
    ChooseFolder(m_dir->filePath("Demo"));
    QSignalSpy built(&Wizard(), &CdlgWizConsoleBase::buildFinished);
    ClickControl(Wizard(), "c1199");
    QVERIFY(built.wait(5000));
    QCOMPARE(Wizard().CurrentPage(), 4);
    QVERIFY(Wizard().RuntimeBuilt());
    // The same files as without a runtime, plus the program itself.
    QCOMPARE(QDir(m_dir->filePath("Demo")).entryList(QDir::Files, QDir::Name),
             (QStringList{"Demo.vlcf", "init.dat", "scrivane"}));
    QVERIFY(FindControl<QPlainTextEdit>(Wizard(), "c1194")->toPlainText().startsWith("The stand-alone console was exported."));
    QVERIFY(m_f->ui.HasLine(vx::OUTPUT_DESIGN, QStringLiteral("Successfully exported console screen: Demo.vlcf and saved in "
                                                              "new folder: %1 with 0 copied graphic files.")
                                                   .arg(m_dir->path() + "/Demo/")));
    // the centre of the screen carries the success note
    const QImage screen = Wizard().PreviewScreen();
    QVERIFY(DarkPixels(screen, QRect(screen.width() / 2 - 80, screen.height() / 2 - 8, 160, 16)) > 0);
    ClickControl(Wizard(), "c32651");
    QCOMPARE(Wizard().CurrentPage(), 3);
    // After a complete build the button, the chooser and the folder edit are all locked, so the
    // same wizard cannot build a second time.
    QVERIFY(!Button("c1199")->isEnabled());
    QVERIFY(!Button("c1154")->isEnabled());
    QVERIFY(!FindControl<QLineEdit>(Wizard(), "c1200")->isEnabled());
}

void TestConsoleWizard::decliningOverwriteKeepsBuildPage()
{
    QDir().mkpath(m_dir->filePath("Demo"));
    // An empty file is enough: the question depends on the name Demo.vlcf being there, not on what
    // it holds.
    QFile earlier(m_dir->filePath("Demo/Demo.vlcf"));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.close();
    GoTo(3);
    m_f->ui.PushAnswer(vx::IDNO);
    ChooseFolder(m_dir->filePath("Demo"));
    // Answering No leaves the wizard as if nothing was chosen: no folder, an empty box, the bar at
    // 0 and no build.
    QVERIFY(Wizard().ConsoleFolder().isEmpty());
    QVERIFY(!Button("c1199")->isEnabled());
    QVERIFY(FindControl<QLineEdit>(Wizard(), "c1200")->text().isEmpty());
    QCOMPARE(FindControl<QProgressBar>(Wizard(), "c1198")->value(), 0);
    // The same folder again, this time with Yes, to show that the refusal is not remembered.
    m_f->ui.PushAnswer(vx::IDYES);
    ChooseFolder(m_dir->filePath("Demo"));
    QCOMPARE(Wizard().ConsoleFolder(), m_dir->path() + "/Demo/");
    QVERIFY(Button("c1199")->isEnabled());
}

// "..." asked for a ".vlcf" file to save: it chooses a folder, which becomes the
// console folder; a folder just made in the chooser (empty) is taken without a question.
void TestConsoleWizard::browseChoosesAFolder()
{
    GoTo(3);
    ClickControl(Wizard(), "c1154");   // cancelled
    // With no console folder yet the chooser starts in the home folder.
    QCOMPARE(m_f->ui.FolderChooserStarts(), QStringList{QDir::homePath()});
    QVERIFY(Wizard().ConsoleFolder().isEmpty());
    QVERIFY(!Button("c1199")->isEnabled());
    QVERIFY(QDir().mkpath(m_dir->filePath("Out/Bench")));
    ChooseFolder(m_dir->filePath("Out/Bench"));
    // The folder exists but is empty, so nothing would be overwritten and no question is due.
    QVERIFY(m_f->ui.Messages().isEmpty());
    QCOMPARE(Wizard().ConsoleFolder(), m_dir->path() + "/Out/Bench/");
    QCOMPARE(FindControl<QLineEdit>(Wizard(), "c1200")->text(), m_dir->path() + "/Out/Bench/");
    // the next choice starts beside the chosen console
    ClickControl(Wizard(), "c1154");
    // Starts in the parent, Out, and not in Out/Bench, so another console can be put next to the
    // first. Cancelling keeps the earlier choice.
    QCOMPARE(m_f->ui.FolderChooserStarts().last(), m_dir->path() + "/Out");
    QCOMPARE(Wizard().ConsoleFolder(), m_dir->path() + "/Out/Bench/");
    QSignalSpy built(&Wizard(), &CdlgWizConsoleBase::buildFinished);
    ClickControl(Wizard(), "c1199");
    QVERIFY(built.wait(5000));
    QCOMPARE(QDir(m_dir->filePath("Out/Bench")).entryList(QDir::Files, QDir::Name),
             (QStringList{"Bench.vlcf", "init.dat"}));
}

// The folder box took no typing. A typed folder is taken when the edit is left
// (Return) or when "Create Runtime" is pressed straight after typing.
void TestConsoleWizard::typedFolderIsTaken_data()
{
    QTest::addColumn<bool>("pressReturn");
    QTest::newRow("Return") << true;
    QTest::newRow("Create Runtime") << false;
}

void TestConsoleWizard::typedFolderIsTaken()
{
    QFETCH(bool, pressReturn);
    GoTo(3);
    auto* edit = FindControl<QLineEdit>(Wizard(), "c1200");
    QVERIFY(!edit->isReadOnly());
    TypeFolder(m_dir->filePath("Typed/Demo"));
    // Typing alone enables the button, before the folder has been taken or created. Otherwise the
    // "Create Runtime" row could not press it.
    QVERIFY(Button("c1199")->isEnabled());
    if (pressReturn) {
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(Wizard().ConsoleFolder(), m_dir->path() + "/Typed/Demo/");
        // Taking a typed folder also creates it, here with its missing parent Typed.
        QVERIFY(QFileInfo(m_dir->filePath("Typed/Demo")).isDir());
        QCOMPARE(FindControl<QProgressBar>(Wizard(), "c1198")->value(), 10);
    }
    QSignalSpy built(&Wizard(), &CdlgWizConsoleBase::buildFinished);
    // In the row without Return this click has to take the typed text first and then build into
    // it.
    ClickControl(Wizard(), "c1199");
    QVERIFY(built.wait(5000));
    QCOMPARE(Wizard().ConsoleFolder(), m_dir->path() + "/Typed/Demo/");
    QCOMPARE(QDir(m_dir->filePath("Typed/Demo")).entryList(QDir::Files, QDir::Name),
             (QStringList{"Demo.vlcf", "init.dat"}));
    // only the missing runtime program was reported
    QCOMPARE(m_f->ui.Messages().size(), 1);
}

void TestConsoleWizard::typedFolderThatCannotHoldAConsole_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("relative") << "Console" << "Type the console folder as a full path";
    QTest::newRow("root") << "/" << "cannot hold a console";
}

void TestConsoleWizard::typedFolderThatCannotHoldAConsole()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    GoTo(3);
    // A valid folder is chosen first, so there is one to fall back to when the typed text is
    // refused.
    ChooseFolder(m_dir->filePath("Kept"));
    TypeFolder(typed);
    QSignalSpy built(&Wizard(), &CdlgWizConsoleBase::buildFinished);
    // The click tries to take the typed text, reports why it cannot and does not go on to build.
    ClickControl(Wizard(), "c1199");
    QCOMPARE(m_f->ui.Messages().size(), 1);
    QVERIFY2(m_f->ui.Messages().first().text.contains(message), qPrintable(m_f->ui.Messages().first().text));
    // nothing was built, and the box shows the folder still in use
    QCOMPARE(built.count(), 0);
    QCOMPARE(Wizard().CurrentPage(), 3);
    QCOMPARE(FindControl<QLineEdit>(Wizard(), "c1200")->text(), m_dir->path() + "/Kept/");
    // The refused text must not lead to a build in the earlier folder either.
    QVERIFY(QDir(m_dir->filePath("Kept")).isEmpty());
}

void TestConsoleWizard::finishTakesAttribution()
{
    GoTo(2);
    ClickControl(Wizard(), "c1192");
    QTest::keyClicks(FindControl<QLineEdit>(Wizard(), "c1193"), "Ann");
    GoTo(4);
    // No build was made, yet Finish still closes the wizard as accepted.
    ClickControl(Wizard(), "c1");
    QCOMPARE(Wizard().result(), int(QDialog::Accepted));
}

void TestConsoleWizard::commandsAreEnabled()
{
    // The command opens a wizard of its own, so the one from init is removed first.
    m_wizard.reset();
    CCommandRegistry& commands = m_f->frame.Commands();
    QVERIFY(commands.HasHandler(33244));
    QVERIFY(commands.Update(33244).m_bEnabled);
    QVERIFY(commands.HasHandler(32799));
    QVERIFY(commands.Update(32799).m_bEnabled);
    // the command opens the wizard modally; Cancel closes it and the canvas is laid out again
    bool shown = false;
    WhenModalShows<CdlgWizConsoleBase>([&shown](CdlgWizConsoleBase& wizard) {
        // The title is noted inside the script, as the wizard is gone once Execute returns. Its "1
        // of 4" shows that the command starts on the first page.
        shown = wizard.windowTitle() == QStringLiteral("Create Stand-alone Console Wizard (1 of 4) - Intro");
        ClickControl(wizard, "c2");
    });
    // Returns only after the script has pressed Cancel, so the script must be set up before it.
    QVERIFY(commands.Execute(33244));
    QVERIFY(shown);
}

QTEST_MAIN(TestConsoleWizard)
#include "tst_consolewizard.moc"
