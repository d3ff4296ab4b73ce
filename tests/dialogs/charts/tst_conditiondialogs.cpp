// The condition monitor's dialogs through their real widgets: OK and Cancel of
// each, adding then cancelling, deleting, enabling by action type, "Browse..."
// with an existing and a missing file, and "Test" asking the sound service (or saying
// there is no audio output).

#include "ScriptedUi.h"
#include "WidgetTesting.h"
#include "charts/ChartCondition.h"
#include "dialogs/charts/dlgChartCondition.h"
#include "dialogs/charts/dlgChartConditionAction.h"
#include "dialogs/charts/dlgChartConditionTest.h"
#include "dialogs/display/DialogKit.h"
#include "links/DataSourceMgr.h"
#include "links/DataTargetMgr.h"
#include "links/UDPSource.h"
#include "links/UDPTarget.h"
#include "model/UDPSourceSensorItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Members are destroyed in reverse order, so the target manager goes before the target whose
// address it was given. Keep target declared above targets, and declare a Registries before the
// dialogs that borrow its managers.
struct Registries
{
    CDataSourceMgr sources;
    CUDPTarget target;
    CDataTargetMgr targets;
    Registries()
    {
        target.id = 40;
        target.m_strName = QStringLiteral("T1");
        // The manager's key and target.id must agree: the action test expects 40 to come back as
        // m_nTargetId after it picks the one row of the target list.
        targets.AddTarget(40, TARGET_UDP, &target);
    }
};

// Writes the 16 opening bytes of a wave file into the temporary directory and gives back the full
// path. The file goes when dir does, so dir has to outlive the dialog that uses the path. If
// opening fails the path is still returned, and the browse test then fails on its comparison.
QString WriteWave(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // The length is given because the text holds four zero bytes: measured as a C string it would
    // end after "RIFF", at 4 bytes instead of 16.
    if (f.open(QIODevice::WriteOnly))
        f.write(QByteArray("RIFF\0\0\0\0WAVEfmt ", 16));
    return path;
}

// Builds a monitor with n tests and no actions; the caller owns the result. MonitorWithTests(2)
// gives ids 100 and 101 named T0 and T1, so a name tells which of them survived a deletion.
CChartCondition* MonitorWithTests(int n)
{
    auto* c = new CChartCondition;
    for (int i = 0; i < n; ++i) {
        auto* t = new CChartConditionTest;
        t->id = 100 + i;
        t->m_strName = QStringLiteral("T%1").arg(i);
        c->m_tests.AddTail(t);
    }
    return c;
}

// Finds a dialog's control by its number and ends the whole run when there is none. Callers can
// therefore use the pointer without a check. QVERIFY would not do here, since on failure it
// returns without a value.
template <typename T> T* ConditionDialogsC(QWidget& w, int id)
{
    T* control = vx::Control<T>(w, id);
    if (!control)
        qFatal("no control c%d", id);
    return control;
}

} // namespace

class tst_ConditionDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addTestProposesNameAndGreaterThan()
    {
        Registries r;
        std::unique_ptr<CChartCondition> monitor(MonitorWithTests(3));
        CdlgChartCondition dialog(monitor.get(), r.sources, r.targets);
        QString proposed;
        bool greater = false;
        // Armed before the click, because the click on c401 runs the test editor modally and does
        // not return until that editor closes. What the editor proposed is copied out first and
        // compared after the click.
        WhenModalShows<CdlgChartConditionTest>([&](CdlgChartConditionTest& d) {
            proposed = ConditionDialogsC<QLineEdit>(d, 1001)->text();
            greater = ConditionDialogsC<QRadioButton>(d, 535)->isChecked();
            // The typed text must arrive in the new test as a number: "7.25" becomes a threshold
            // of 7.25.
            ConditionDialogsC<QLineEdit>(d, 1440)->setText(QStringLiteral("7.25"));
            ClickControl(d, "c1");
        });
        ClickControl(dialog, "c401");
        QCOMPARE(proposed, QStringLiteral("Test 3"));
        QVERIFY(greater);
        QCOMPARE(dialog.Working().m_tests.GetCount(), 4);
        // The count of 4 was checked just above and a failed comparison leaves the function, so
        // Last() is the test that was added.
        auto* added = static_cast<CChartConditionTest*>(dialog.Working().m_tests.Last());
        QCOMPARE(added->m_dThreshold, 7.25);
        // Pins the range, 1 to 31999, and not the number itself, which the dialog chooses.
        QVERIFY(added->id > 0 && added->id < 32000);
        QCOMPARE(ConditionDialogsC<QListWidget>(dialog, 1438)->count(), 4);
        QCOMPARE(monitor->m_tests.GetCount(), 3);   // only the working copy changed
    }

    void addThenCancelAddsNothing_data()
    {
        QTest::addColumn<int>("addButton");
        QTest::newRow("test") << 401;
        QTest::newRow("action") << 402;
    }
    // Starts from one test and no actions, so a record left behind by a cancelled editor shows at
    // once: the "test" row would end with 2 tests, the "action" row with 1 action.
    void addThenCancelAddsNothing()
    {
        QFETCH(int, addButton);
        Registries r;
        std::unique_ptr<CChartCondition> monitor(MonitorWithTests(1));
        CdlgChartCondition dialog(monitor.get(), r.sources, r.targets);
        // Caught as a plain QDialog, so the same handler cancels both the test editor and the
        // action editor.
        WhenModalShows<QDialog>([](QDialog& d) { ClickControl(d, "c2"); });
        // 401 becomes "c401". The temporary byte array lives until the end of the whole statement,
        // which covers the editor's modal run inside the click.
        ClickControl(dialog, QStringLiteral("c%1").arg(addButton).toLatin1().constData());
        QCOMPARE(dialog.Working().m_tests.GetCount(), 1);
        QCOMPARE(dialog.Working().m_actions.GetCount(), 0);
    }

    void deleteButtonsFollowTheSelection()
    {
        Registries r;
        std::unique_ptr<CChartCondition> monitor(MonitorWithTests(2));
        CdlgChartCondition dialog(monitor.get(), r.sources, r.targets);
        // Deleting one test needs a selected row, and a new dialog has none. Deleting them all
        // needs only a list that is not empty.
        QVERIFY(!ConditionDialogsC<QWidget>(dialog, 423)->isEnabled());
        QVERIFY(ConditionDialogsC<QWidget>(dialog, 1437)->isEnabled());
        ConditionDialogsC<QListWidget>(dialog, 1438)->setCurrentRow(0);
        QVERIFY(ConditionDialogsC<QWidget>(dialog, 423)->isEnabled());
        ClickControl(dialog, "c423");
        QCOMPARE(dialog.Working().m_tests.GetCount(), 1);
        // T0 stood in the selected row 0. That T1 is now there shows that the chosen test went and
        // that the list was filled again.
        QCOMPARE(ConditionDialogsC<QListWidget>(dialog, 1438)->item(0)->text(), QStringLiteral("T1"));
        ClickControl(dialog, "c1437");
        QVERIFY(dialog.Working().m_tests.IsEmpty());
        QVERIFY(!ConditionDialogsC<QWidget>(dialog, 1437)->isEnabled());
    }

    // Cancel and OK are tried in turn on the same monitor, so the second dialog also shows that
    // the first left nothing behind.
    void okTakesTextsAndCancelLeavesMonitor()
    {
        Registries r;
        std::unique_ptr<CChartCondition> monitor(MonitorWithTests(1));
        {
            // The cancelled dialog lives in its own block: it is destroyed before the monitor is
            // compared, so a change written back at destruction would be noticed too.
            CdlgChartCondition dialog(monitor.get(), r.sources, r.targets);
            ConditionDialogsC<QLineEdit>(dialog, 1012)->setText(QStringLiteral("Quiet"));
            ClickControl(dialog, "c1437");
            ClickControl(dialog, "c2");
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        }
        QCOMPARE(monitor->m_tests.GetCount(), 1);
        // "Normal" is what a new monitor starts with, as the helper sets no text.
        QCOMPARE(monitor->m_strNormalText, QStringLiteral("Normal"));
        CdlgChartCondition dialog(monitor.get(), r.sources, r.targets);
        ConditionDialogsC<QLineEdit>(dialog, 1012)->setText(QStringLiteral("Quiet"));
        ConditionDialogsC<QLineEdit>(dialog, 1014)->setText(QStringLiteral("Loud"));
        ClickControl(dialog, "c1008");
        ClickControl(dialog, "c1");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The accepted values are read from Working(), the copy the dialog edits, and not from the
        // monitor.
        QCOMPARE(dialog.Working().m_strNormalText, QStringLiteral("Quiet"));
        QCOMPARE(dialog.Working().m_strTriggeredText, QStringLiteral("Loud"));
        QVERIFY(dialog.Working().m_normalStyle.m_bTransparent);
    }

    // A row names a type's radio button and tells which group of controls it opens. Displaying an
    // event needs neither a sound nor a command, so both groups stay disabled there.
    void actionControlsEnabledByType_data()
    {
        QTest::addColumn<int>("typeButton");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<bool>("send");
        QTest::newRow("play sound") << 520 << true << false;
        QTest::newRow("display event") << 521 << false << false;
        QTest::newRow("send command") << 524 << false << true;
    }
    void actionControlsEnabledByType()
    {
        QFETCH(int, typeButton);
        QFETCH(bool, sound);
        QFETCH(bool, send);
        Registries r;
        CChartConditionAction action;
        CdlgChartConditionAction dialog(action, r.targets);
        // A click, unlike setChecked, also emits clicked, so the dialog hears of the choice
        // whichever of the button's signals it follows.
        ConditionDialogsC<QRadioButton>(dialog, typeButton)->click();
        // The sound controls have to switch together; the target list 1034 and the command text
        // 1029 follow the other flag.
        for (int id : {1441, 1442, 1443, 1444})
            QCOMPARE(ConditionDialogsC<QWidget>(dialog, id)->isEnabled(), sound);
        QVERIFY(!ConditionDialogsC<QWidget>(dialog, 1445)->isEnabled());   // no file yet
        QCOMPARE(ConditionDialogsC<QWidget>(dialog, 1034)->isEnabled(), send);
        QCOMPARE(ConditionDialogsC<QWidget>(dialog, 1029)->isEnabled(), send);
    }

    // This dialog is given the action itself and writes to it on OK. Cancelling first and then
    // accepting on the same action shows both outcomes.
    void actionOkAndCancel()
    {
        Registries r;
        CChartConditionAction action;
        action.m_strName = QStringLiteral("old");
        {
            CdlgChartConditionAction dialog(action, r.targets);
            ConditionDialogsC<QLineEdit>(dialog, 1012)->setText(QStringLiteral("new"));
            ClickControl(dialog, "c2");
        }
        QCOMPARE(action.m_strName, QStringLiteral("old"));
        CdlgChartConditionAction dialog(action, r.targets);
        ConditionDialogsC<QRadioButton>(dialog, 524)->click();
        auto* target = ConditionDialogsC<QComboBox>(dialog, 1034);
        QCOMPARE(target->count(), 1);
        target->setCurrentIndex(0);
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test sends
        // it by hand to stand in for a pick.
        Q_EMIT target->activated(0);
        ConditionDialogsC<QLineEdit>(dialog, 1029)->setText(QStringLiteral("ALARM"));
        ConditionDialogsC<QLineEdit>(dialog, 1012)->setText(QStringLiteral("new"));
        // The repeat interval belongs to the sound controls, which are disabled for this type. It
        // is stored all the same: "250" becomes 250.0.
        ConditionDialogsC<QLineEdit>(dialog, 1443)->setText(QStringLiteral("250"));
        ClickControl(dialog, "c1");
        QCOMPARE(action.m_strName, QStringLiteral("new"));
        QCOMPARE(action.m_nType, qint32(CONDITION_SEND_COMMAND));
        // The target's id is stored, not its row in the list, which is 0.
        QCOMPARE(action.m_nTargetId, 40);
        QCOMPARE(action.m_strCommandText, QStringLiteral("ALARM"));
        QCOMPARE(action.m_dRepeatInterval, 250.0);
    }

    void browseTakesExistingFileOnlyAndTestPlaysIt()
    {
        ScriptedUi ui;
        QTemporaryDir dir;
        const QString wav = WriteWave(dir, QStringLiteral("bell.wav"));
        Registries r;
        CChartConditionAction action;
        CdlgChartConditionAction dialog(action, r.targets);
        // Queues the answer for the next file dialog, so it has to come before the click on
        // "Browse..." that uses it.
        ui.PushFileName(wav);
        ClickControl(dialog, "c1444");
        QCOMPARE(ConditionDialogsC<QLineEdit>(dialog, 1441)->text(), wav);
        QVERIFY(ConditionDialogsC<QWidget>(dialog, 1445)->isEnabled());
        ClickControl(dialog, "c1445");
        QCOMPARE(ui.PlayedSounds(), QStringList{wav});
        // This file is never written. The pick is refused: the field keeps bell.wav, but "Test" is
        // disabled until a pick succeeds.
        ui.PushFileName(dir.filePath(QStringLiteral("gone.wav")));
        ClickControl(dialog, "c1444");
        QCOMPARE(ConditionDialogsC<QLineEdit>(dialog, 1441)->text(), wav);   // the previous file stays
        QVERIFY(!ConditionDialogsC<QWidget>(dialog, 1445)->isEnabled());
        ClickControl(dialog, "c1");
        QCOMPARE(action.m_strSoundFile, wav);
        // The title is the file's name without its directory.
        QCOMPARE(action.m_strSoundTitle, QStringLiteral("bell.wav"));
    }

    // The source, template and element lists were cut to some 60 pixels: each shows
    // a whole name, the template and element lists too when they are filled by a pick.
    void testDialogShowsWholeNames()
    {
        // Declared before the registries, so it outlives the manager that holds its address.
        CUDPSource source;
        source.m_strName = QStringLiteral("Engine bay thermocouples");
        CUDPSourceSensorItem* sensor = source.AddSensor(0, QStringLiteral("Exhaust manifold probe"));
        sensor->AddElement(0, QStringLiteral("Cylinder head temperature"));
        Registries r;
        r.sources.AddSource(5, SOURCE_UDP, &source);
        CChartConditionTest test;
        CdlgChartConditionTest dialog(test, r.sources);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The order matters: picking the source fills the template list, and picking the template
        // fills the element list.
        ConditionDialogsC<QComboBox>(dialog, 405)->setCurrentIndex(0);
        ConditionDialogsC<QComboBox>(dialog, 402)->setCurrentIndex(0);
        // Lets posted layout requests run, so the widths read below are those after the lists were
        // filled.
        QCoreApplication::processEvents();
        for (int id : {405, 402, 1004}) {
            auto* box = ConditionDialogsC<QComboBox>(dialog, id);
            QCOMPARE(box->count(), 1);
            // The width of the name alone, without the box's frame and arrow, so the box must be
            // strictly wider. A name of 150 pixels in a box of 60 would fail.
            const int text = box->fontMetrics().horizontalAdvance(box->itemText(0));
            QVERIFY2(box->width() > text, qPrintable(QStringLiteral("c%1: %2 px for a name of %3 px")
                                                        .arg(id).arg(box->width()).arg(text)));
        }
    }

    // On a machine without an audio output "Test" did nothing at all: it says why instead.
    void testWithoutAudioOutputSaysSo()
    {
        ScriptedUi ui;
        // The output is switched off before the dialog exists, so it holds whether the dialog asks
        // for it on opening or on the click.
        ui.SetAudioOutput(false);
        QTemporaryDir dir;
        const QString wav = WriteWave(dir, QStringLiteral("bell.wav"));
        Registries r;
        CChartConditionAction action;
        CdlgChartConditionAction dialog(action, r.targets);
        ui.PushFileName(wav);
        ClickControl(dialog, "c1444");
        ClickControl(dialog, "c1445");
        QVERIFY(ui.PlayedSounds().isEmpty());
        // Exactly one message: choosing the file is silent, and the click on "Test" explains
        // itself once.
        QCOMPARE(ui.Messages().size(), 1);
        QCOMPARE(ui.Messages().first().text, QStringLiteral("There is no audio output to play the sound on."));
        // the dialog stays usable and keeps the file
        ClickControl(dialog, "c1");
        QCOMPARE(action.m_strSoundFile, wav);
    }
};

QTEST_MAIN(tst_ConditionDialogs)
#include "tst_conditiondialogs.moc"
