// The display tab dialogs ("View Properties", "Tab View Change"), the project
// information dialog through their real widgets, and replacing a tab's background
// picture.

#include "ScriptedUi.h"
#include "WidgetTesting.h"
#include "display/Graphic.h"
#include "model/DisplayTab.h"
#include "model/DisplayTabMgr.h"
#include "model/System.h"
#include "dialogs/model/dlgMoveControlView.h"
#include "dialogs/model/dlgProjectInfo.h"
#include "dialogs/model/dlgTabProperties.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A picture file of the size, in the folder; its path.
QString WritePicture(const QTemporaryDir& dir, const QString& name, int width, int height)
{
    // A new QImage holds uninitialised pixels, hence the fill.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = dir.filePath(name);
    // The file format follows from the suffix in the name. A failed save gives an empty path,
    // which the caller has to check.
    return image.save(path) ? path : QString();
}

// Asks for a plain QWidget, so it serves edits, check boxes and buttons alike. The answer is also
// false when a parent of the control is disabled.
bool IsEnabled(QWidget& dialog, const char* name)
{
    return FindControl<QWidget>(dialog, name)->isEnabled();
}

} // namespace

// In the properties dialog c1183 switches the picture on, c1153 holds its path and c1154 browses
// for it; c1 is OK and c2 is Cancel. The tests share one folder with one real picture. The paths
// used as missing files point into the same folder but are never written, so a new test must not
// create gone.png, nowhere.png, missing.bmp, not-there.gif or absent.bmp.
class TestTabDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void tabPropertiesControlStates_data();
    void tabPropertiesControlStates();
    void tabPropertiesOkWritesTheTab();
    void missingPictureKeepsTheDialogOpen();
    void cancelLeavesTheTab();
    void browseTakesAnExistingFile();
    void tabChoicePreselects_data();
    void tabChoicePreselects();
    void projectInformation_data();
    void projectInformation();
    void projectDescriptionPassesTab();
    void backgroundPictureReplacedOnlyWhenTheNewOneLoads_data();
    void backgroundPictureReplacedOnlyWhenTheNewOneLoads();

private:
    // Lives as long as the test object and removes the folder with its files at the end.
    QTemporaryDir m_dir;
    // Path of the shared 40 x 30 picture, empty until init has run for the first time.
    QString m_picture;
};

// Qt Test calls this before each test function and each data row. The check for an empty path
// makes the picture be written once only, and a failure here keeps the test itself from running.
void TestTabDialogs::init()
{
    if (m_picture.isEmpty())
        m_picture = WritePicture(m_dir, QStringLiteral("back.png"), 40, 30);
    QVERIFY(!m_picture.isEmpty());
}

// The rows follow one rule: OK is enabled when the switch is off or when the path names an
// existing file. An empty path counts as missing.
void TestTabDialogs::tabPropertiesControlStates_data()
{
    QTest::addColumn<QString>("background");   // "": none, "file": an existing picture, "gone": a missing one
    QTest::addColumn<int>("switchClicks");
    QTest::addColumn<QString>("typed");        // typed into the image edit after the clicks (null: nothing)
    QTest::addColumn<bool>("switchOn");
    QTest::addColumn<bool>("imageControls");
    QTest::addColumn<bool>("okEnabled");
    // QString() is null and means that nothing is typed, whereas "" would be typed and would clear
    // the edit.
    QTest::newRow("no picture") << "" << 0 << QString() << false << false << true;
    QTest::newRow("picture on file") << "file" << 0 << QString() << true << true << true;
    QTest::newRow("picture gone") << "gone" << 0 << QString() << true << true << false;
    QTest::newRow("switched on with an empty edit") << "" << 1 << QString() << true << true << false;
    QTest::newRow("switched off with an empty edit") << "" << 2 << QString() << false << false << true;
    // The switch starts on because the tab has a picture, so one click turns it off and the
    // missing file no longer blocks OK.
    QTest::newRow("switched off on a missing file") << "gone" << 1 << QString() << false << false << true;
    QTest::newRow("missing file typed") << "" << 1 << "nowhere.png" << true << true << false;
    QTest::newRow("existing file typed") << "" << 1 << "file" << true << true << true;
}

void TestTabDialogs::tabPropertiesControlStates()
{
    QFETCH(QString, background);
    QFETCH(int, switchClicks);
    QFETCH(QString, typed);
    QFETCH(bool, switchOn);
    QFETCH(bool, imageControls);
    QFETCH(bool, okEnabled);
    CDisplayTab tab;
    CGraphic picture;
    // Filled in even for the row without a background, where the dialog gets a null pointer and
    // never sees this object.
    picture.m_strImagePath = background == "file" ? m_picture : m_dir.filePath(QStringLiteral("gone.png"));
    CdlgTabProperties dlg(tab, background.isEmpty() ? nullptr : &picture);
    // Each click toggles the switch, so two clicks return it to where it began.
    for (int i = 0; i < switchClicks; ++i)
        ClickControl(dlg, "c1183");
    // "file" stands for the shared picture; any other word becomes a path in the folder, where no
    // such file exists.
    if (!typed.isNull())
        FindControl<QLineEdit>(dlg, "c1153")->setText(typed == "file" ? m_picture : m_dir.filePath(typed));
    QCOMPARE(FindControl<QCheckBox>(dlg, "c1183")->isChecked(), switchOn);
    QCOMPARE(dlg.UseImage(), switchOn);
    QCOMPARE(IsEnabled(dlg, "c1154"), imageControls);
    QCOMPARE(IsEnabled(dlg, "c1153"), imageControls);
    QCOMPARE(IsEnabled(dlg, "c1"), okEnabled);
}

void TestTabDialogs::tabPropertiesOkWritesTheTab()
{
    ScriptedUi ui;
    CDisplayTab tab;
    tab.m_strName = QStringLiteral("Engine");
    tab.m_crBackground = 0x808080;
    CdlgTabProperties dlg(tab, nullptr);
    auto* name = FindControl<QLineEdit>(dlg, "c1001");
    QCOMPARE(name->text(), QStringLiteral("Engine"));
    // The whole name is selected on opening, so typing replaces it.
    QCOMPARE(name->selectedText(), QStringLiteral("Engine"));
    QCOMPARE(dlg.ChosenColor(), COLORREF(0x808080));
    // the colour button shows the tab's colour, and then the chosen one
    auto* colour = FindControl<QPushButton>(dlg, "c408");
    dlg.show();
    // Takes a fresh picture of the button at each call and reads its middle pixel, so it checks
    // what is painted and not a stored value.
    const auto shown = [colour] { return colour->grab().toImage().pixelColor(colour->rect().center()); };
    QCOMPARE(shown(), QColor(0x80, 0x80, 0x80));
    name->setText(QStringLiteral("Pumps"));
    // COLORREF keeps red in its lowest byte, but pure green reads the same in either order:
    // 0x00FF00 is QColor(0, 255, 0).
    dlg.SetChosenColor(0x00FF00);
    QCOMPARE(shown(), QColor(0x00, 0xFF, 0x00));
    ClickControl(dlg, "c1");
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // The tab gets the new name and colour through OK; until then both live in the dialog only.
    QCOMPARE(tab.m_strName, QStringLiteral("Pumps"));
    QCOMPARE(tab.m_crBackground, COLORREF(0x00FF00));
    QVERIFY(!dlg.UseImage());
    QVERIFY(ui.Messages().isEmpty());
}

void TestTabDialogs::missingPictureKeepsTheDialogOpen()
{
    ScriptedUi ui;
    CDisplayTab tab;
    tab.m_strName = QStringLiteral("Engine");
    CdlgTabProperties dlg(tab, nullptr);
    // With the switch off the path would not be checked at all, and the accept below would
    // succeed.
    ClickControl(dlg, "c1183");
    const QString missing = m_dir.filePath(QStringLiteral("missing.bmp"));
    FindControl<QLineEdit>(dlg, "c1153")->setText(missing);
    FindControl<QLineEdit>(dlg, "c1001")->setText(QStringLiteral("Pumps"));
    // OK is disabled by now; Enter reaches accept all the same
    dlg.accept();
    QCOMPARE(ui.Messages().size(), 1);
    QCOMPARE(ui.Messages().first().text, CdlgTabProperties::MissingImageText(missing));
    // Rejected is also the result of a dialog that has not been closed yet, so this shows that
    // accept was refused, not that the dialog was cancelled.
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(!IsEnabled(dlg, "c1"));
    // nothing was written while the dialog stays open
    QCOMPARE(tab.m_strName, QStringLiteral("Engine"));

    // A valid path enables OK again in the same dialog, and the name typed before the refusal is
    // still there to be written.
    FindControl<QLineEdit>(dlg, "c1153")->setText(m_picture);
    QVERIFY(IsEnabled(dlg, "c1"));
    ClickControl(dlg, "c1");
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.ImagePath(), m_picture);
    // Title and extension are the two halves of the file name: back.png gives "back" and "png".
    QCOMPARE(dlg.ImageTitle(), QStringLiteral("back"));
    QCOMPARE(dlg.ImageExtension(), QStringLiteral("png"));
    QCOMPARE(tab.m_strName, QStringLiteral("Pumps"));
}

void TestTabDialogs::cancelLeavesTheTab()
{
    CDisplayTab tab;
    tab.m_strName = QStringLiteral("Engine");
    // Neither value is a default, so a dialog that reset the tab instead of leaving it alone would
    // be caught as well.
    tab.m_crBackground = 0x123456;
    CdlgTabProperties dlg(tab, nullptr);
    FindControl<QLineEdit>(dlg, "c1001")->setText(QStringLiteral("Pumps"));
    dlg.SetChosenColor(0x0000FF);
    ClickControl(dlg, "c2");
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(tab.m_strName, QStringLiteral("Engine"));
    QCOMPARE(tab.m_crBackground, COLORREF(0x123456));
}

void TestTabDialogs::browseTakesAnExistingFile()
{
    ScriptedUi ui;
    CDisplayTab tab;
    CdlgTabProperties dlg(tab, nullptr);
    ClickControl(dlg, "c1183");
    // The answer is queued before the click, because the browse button asks for the file name
    // while the click is being handled.
    ui.PushFileName(m_dir.filePath(QStringLiteral("not-there.gif")));
    ClickControl(dlg, "c1154");
    // A file that does not exist is ignored: the flag stays off and the edit stays empty.
    QVERIFY(!dlg.ImageChosen());
    QVERIFY(FindControl<QLineEdit>(dlg, "c1153")->text().isEmpty());
    ui.PushFileName(m_picture);
    ClickControl(dlg, "c1154");
    QVERIFY(dlg.ImageChosen());
    QCOMPARE(FindControl<QLineEdit>(dlg, "c1153")->text(), m_picture);
    QCOMPARE(dlg.ImageTitle(), QStringLiteral("back"));
    QVERIFY(IsEnabled(dlg, "c1"));
}

// The tabs have the ids 0, 5 and 9 at the list positions 0, 1 and 2. The first and last columns
// are ids and the two between are positions, so id 9 shows position 2, and choosing position 1
// returns id 5.
void TestTabDialogs::tabChoicePreselects_data()
{
    QTest::addColumn<int>("preselect");
    QTest::addColumn<int>("shownIndex");
    QTest::addColumn<int>("chosenIndex");   // -1: nothing chosen
    QTest::addColumn<int>("resultId");
    QTest::newRow("the primary tab") << 0 << 0 << -1 << 0;
    QTest::newRow("the last tab") << 9 << 2 << -1 << 9;
    // With no match the list shows nothing, and OK hands back the id it was given, 4.
    QTest::newRow("no tab has the id") << 4 << -1 << -1 << 4;
    QTest::newRow("another tab chosen") << 9 << 2 << 1 << 5;
}

void TestTabDialogs::tabChoicePreselects()
{
    QFETCH(int, preselect);
    QFETCH(int, shownIndex);
    QFETCH(int, chosenIndex);
    QFETCH(int, resultId);
    CDisplayTabMgr tabs;
    // This request gives the first tab the id 0, which the first data row relies on.
    tabs.AddTab(CDisplayTabMgr::kDefaultTabRequest, QStringLiteral("Main View"), 0xFFFFFF);
    tabs.AddTab(5, QStringLiteral("Pumps"), 0xFFFFFF);
    tabs.AddTab(9, QStringLiteral("Valves"), 0xFFFFFF);
    CdlgMoveControlView dlg(tabs, preselect);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Tab View Change"));
    auto* list = FindControl<QComboBox>(dlg, "c1022");
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->itemText(1), QStringLiteral("Pumps"));
    QCOMPARE(list->currentIndex(), shownIndex);
    if (chosenIndex >= 0) {
        list->setCurrentIndex(chosenIndex);
        // setCurrentIndex does not emit activated, which Qt reserves for a choice made by the
        // user, so the test emits it to stand in for that choice.
        Q_EMIT list->activated(chosenIndex);
    }
    ClickControl(dlg, "c1");
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.SelectedTabId(), resultId);
}

// Name and description are the values expected in the project afterwards. In the OK rows they are
// also what is typed; in the Cancel row they are the starting values.
void TestTabDialogs::projectInformation_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("OK") << "c1" << "Rig 2" << "two lines\nof text";
    QTest::newRow("OK with an empty name") << "c1" << "" << "";
    QTest::newRow("Cancel") << "c2" << "Untitled" << "old";
}

// In the description box Tab typed a tab character, so the buttons were out of reach.
void TestTabDialogs::projectDescriptionPassesTab()
{
    CSystem system;
    system.m_strDescription = QStringLiteral("Pumps");
    CdlgProjectInfo dlg(system);
    dlg.show();
    // Without an active window the description could not take the focus, and the Tab key would
    // prove nothing.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    auto* description = FindControl<QPlainTextEdit>(dlg, "c1112");
    description->setFocus();
    QTRY_VERIFY(description->hasFocus());
    QTest::keyClick(description, Qt::Key_Tab);
    QVERIFY(!description->hasFocus());
    QCOMPARE(description->toPlainText(), QStringLiteral("Pumps"));
}

void TestTabDialogs::projectInformation()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(QString, description);
    CSystem system;
    system.m_strName = QStringLiteral("Untitled");
    system.m_strDescription = QStringLiteral("old");
    CdlgProjectInfo dlg(system);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Project Information"));
    QCOMPARE(FindControl<QLineEdit>(dlg, "c1001")->text(), QStringLiteral("Untitled"));
    QCOMPARE(FindControl<QPlainTextEdit>(dlg, "c1112")->toPlainText(), QStringLiteral("old"));
    // For Cancel a different text goes into both boxes, so finding the old values afterwards shows
    // that the edits were dropped.
    FindControl<QLineEdit>(dlg, "c1001")->setText(button == "c1" ? name : QStringLiteral("edited"));
    FindControl<QPlainTextEdit>(dlg, "c1112")->setPlainText(button == "c1" ? description : QStringLiteral("edited"));
    // The temporary byte array lives until the end of this statement, so the pointer into it is
    // valid for the whole call.
    ClickControl(dlg, button.toLatin1().constData());
    QCOMPARE(system.m_strName, name);
    QCOMPARE(system.m_strDescription, description);
}

// The four rows cover each combination of an earlier picture and a loadable new one.
void TestTabDialogs::backgroundPictureReplacedOnlyWhenTheNewOneLoads_data()
{
    QTest::addColumn<bool>("hadPicture");
    QTest::addColumn<bool>("newLoads");
    QTest::newRow("first picture") << false << true;
    QTest::newRow("picture replaced") << true << true;
    QTest::newRow("unreadable file keeps the old picture") << true << false;
    QTest::newRow("unreadable file, no picture") << false << false;
}

void TestTabDialogs::backgroundPictureReplacedOnlyWhenTheNewOneLoads()
{
    QFETCH(bool, hadPicture);
    QFETCH(bool, newLoads);
    ScriptedUi ui;
    CDisplayTabMgr tabs;
    CDisplayTab* main = tabs.AddTab(CDisplayTabMgr::kDefaultTabRequest, QStringLiteral("Main View"), 0xFFFFFF);
    CDisplayTab* tab = tabs.AddTab(7, QStringLiteral("Pumps"), 0xFFFFFF);
    // another tab's picture stays whatever happens
    CGraphic* other = tabs.SetBackgroundImage(main, m_picture, QStringLiteral("back"), QStringLiteral("png"));
    QVERIFY(other);
    // Stays null when the tab had no picture, so the failure branch can compare with it in both
    // cases.
    CGraphic* old = nullptr;
    if (hadPicture) {
        old = tabs.SetBackgroundImage(tab, m_picture, QStringLiteral("back"), QStringLiteral("png"));
        QVERIFY(old);
    }
    // The new picture differs in size from the shared one, 64 x 16 against 40 x 30, so the
    // rectangle checks cannot pass on the old graphic's values.
    const QString next = newLoads ? WritePicture(m_dir, QStringLiteral("wide.bmp"), 64, 16)
                                  : m_dir.filePath(QStringLiteral("absent.bmp"));
    CGraphic* placed = tabs.SetBackgroundImage(tab, next, QStringLiteral("wide"), QStringLiteral("bmp"));
    QCOMPARE(main->m_pBackgroundGraphic, other);
    if (newLoads) {
        QVERIFY(placed);
        QCOMPARE(tab->m_pBackgroundGraphic, placed);
        QCOMPARE(placed->m_nKind, qint32(GRAPHIC_IMAGE));
        QCOMPARE(placed->m_nTabId, 7);
        // The graphic's name is the title and the extension joined by a dot.
        QCOMPARE(placed->m_strName, QStringLiteral("wide.bmp"));
        QCOMPARE(placed->m_rect.Width(), 64);
        QCOMPARE(placed->m_rect.Height(), 16);
        QCOMPARE(placed->m_crFill, vx::Rgb(98, 174, 178));
        // Two graphics in both success rows, one for each tab: a replaced picture leaves the list
        // and does not stay beside the new one.
        QCOMPARE(tabs.m_tabGraphics.GetCount(), 2);
        QVERIFY(ui.Messages().isEmpty());
    } else {
        QVERIFY(!placed);
        // A failed load returns null but changes nothing: the tab keeps its old graphic, or still
        // has none.
        QCOMPARE(tab->m_pBackgroundGraphic, old);
        // The main tab's picture is always counted, and the old one adds to it only if there was
        // one.
        QCOMPARE(tabs.m_tabGraphics.GetCount(), hadPicture ? 2 : 1);
        QCOMPARE(ui.Messages().size(), 1);
        QCOMPARE(ui.Messages().first().text,
                 QStringLiteral("Error: Could not load %1. No image control placed on tab view.").arg(next));
    }
}

QTEST_MAIN(TestTabDialogs)
#include "tst_tabdialogs.moc"
