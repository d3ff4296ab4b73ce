// The output-window dialogs through their widgets, driven by object name: OK
// writes the working copy, Cancel leaves window and commands byte for byte as
// they were (whatever was typed, ticked or tested before), the four-way and
// switch slots, the image button's question, the slider's preview.

#include "ArchiveTesting.h"
#include "LoopbackDevice.h"
#include "ScriptedUi.h"
#include "WidgetTesting.h"
#include "display/OutputWindow.h"
#include "dialogs/display/DialogKit.h"
#include "dialogs/display/PropertyDialogs.h"
#include "dialogs/display/dlgOutputWinFourWay.h"
#include "dialogs/display/dlgPropsOutputWindow.h"
#include "dialogs/display/dlgSwitchProps.h"
#include "document/MainFrameCore.h"
#include "document/PropertiesApply.h"
#include "links/UDPSource.h"
#include "links/UDPTarget.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"
#include "model/UDPTargetCommand.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QApplication>
#include <QTest>
#include <QTimer>

namespace {

// Wires one real output window, UDP target with three commands and UDP source into a main frame
// core, so that a dialog can be opened on a working copy and the real objects compared afterwards.
// The id 40 ties the window to the target and 7 names the source. Members die in reverse order of
// declaration, so the target goes while the window it is bound to still exists; keep window above
// target.
struct OutputWindowDialogsFixture
{
    ScriptedUi ui;
    CSystem system;
    CMainFrameCore core;
    COutputWindow window;   // the real one, bound to the target, which unbinds it as it goes
    LoopbackDevice device;
    CUDPTarget target;
    CUDPSource source;
    CUDPTargetCommand* go = nullptr;
    CUDPTargetCommand* stop = nullptr;
    CUDPTargetCommand* values = nullptr;
    CUDPSourceSensorItem* sensor = nullptr;

    explicit OutputWindowDialogsFixture(int kind)
    {
        core.m_pSystem = &system;
        target.id = 40;
        target.m_strName = QStringLiteral("T1");
        // If no loopback port opens, the target is left without a socket and the rest is still
        // built. Only fourWaySlots reads what arrives on the device.
        if (device.Open())
            target.CreateSocket(QStringLiteral("127.0.0.1"), device.Port());
        // The ids 501, 503 and 502 are what the tests look for in the copy after a choice in a
        // dialog. The values command differs from the other two in its type, so it is the one
        // offered for data values.
        go = target.AddCommand(501, QStringLiteral("go"), QStringLiteral("GO"));
        stop = target.AddCommand(503, QStringLiteral("stop"), QStringLiteral("STOP"));
        values = target.AddCommand(502, QStringLiteral("vals"), QStringLiteral("V"));
        values->m_nCommandType = COMMAND_VALUES;
        values->m_elements[1].m_strName = QStringLiteral("y");
        // The texts are built after the type and element names are set. fourWaySlots compares the
        // go command's built text with the bytes received.
        for (CUDPTargetCommand* c : {go, stop, values})
            target.BuildCommandText(*c);
        core.m_dataTargetMgr.AddTarget(40, TARGET_UDP, &target);
        source.m_strName = QStringLiteral("S1");
        sensor = source.AddSensor(0, QStringLiteral("Engine"));
        sensor->m_nExternalId = 12;
        // The elements are named e0, e1 and e2, so list position and element index agree when the
        // switch test picks position 2.
        for (int i = 0; i < 3; ++i)
            sensor->AddElement(i, QStringLiteral("e%1").arg(i));
        core.m_dataSourceMgr.AddSource(7, SOURCE_UDP, &source);

        window.id = 900;
        window.m_nKind = kind;
        window.m_strName = QStringLiteral("W");
        window.m_nTargetId = 40;
        window.m_nSendMode = SENDMODE_COMMAND;
        // Slot 0 starts with the go command through the setter. Slot 1 is filled field by field,
        // because it needs a custom action and text as well as the stop command.
        window.SetTargetCommand(501, go);
        window.m_Slots[1].nCommandId = 503;
        window.m_Slots[1].pCommand = stop;
        window.m_Slots[1].nAction = SLOT_CUSTOM;
        window.m_Slots[1].strCustomText = QStringLiteral("stored");
        window.m_Slots[0].strCaption = QStringLiteral("OFF");
        window.m_Slots[1].strCaption = QStringLiteral("ON");
        // Attached last, once kind, target id and slots are in place. cancelChangesNothing later
        // checks that the window still points at this target.
        core.m_dataTargetMgr.FindById(40)->AttachOutputWindow(&window);
    }
    ~OutputWindowDialogsFixture()
    {
        // The managers were given the addresses of the target and source members, so they are
        // emptied here, in the destructor body, before those members are destroyed.
        core.m_dataTargetMgr.DeleteAll();
        core.m_dataSourceMgr.DeleteAll();
    }

    // The window's record and every command's, with their active flags.
    QByteArray State()
    {
        QByteArray bytes = StoreRecord(window);
        // The active flag is appended to each record as one extra byte, so a test button that left
        // a command active would make two states differ.
        for (CUDPTargetCommand* c : {go, stop, values})
            bytes += StoreRecord(*c) + char(c->m_bActive ? 1 : 0);
        return bytes;
    }
};

// Callers use the result without a null check, so the name must exist in the dialog and belong to
// a widget of type T.
template <typename T> T* OutputWindowDialogsC(QWidget& dialog, const char* name)
{
    return FindControl<T>(dialog, name);
}

// The script runs on the dialog once it shows; a dialog a failed check left open
// is cancelled, so the test ends instead of waiting.
template <typename T> void WhenShows(std::function<void(T&)> script)
{
    // Must be called before the dialog is opened: a modal dialog blocks its caller, and the script
    // is what closes it. A QVERIFY that fails inside a script returns from the script only, which
    // is how a dialog can still be visible here. Rejecting it makes the Edit function return
    // false, so the test fails at that check.
    WhenModalShows<T>([script](T& dialog) {
        script(dialog);
        if (dialog.isVisible())
            dialog.reject();
    });
}

// Types, ticks, steps and tests everything the dialog offers, then cancels.
void FiddleAndCancel(QDialog& dialog)
{
    // findChildren also looks inside group boxes, so nested controls are reached. Edits that are
    // read-only or disabled take no typing and are passed over.
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
        if (!edit->isReadOnly() && edit->isEnabled())
            QTest::keyClicks(edit, QStringLiteral("7x"));
    // click() does nothing on a disabled box. A tick may enable or disable other controls, so the
    // test buttons below are asked for their state only when their turn comes.
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        box->click();
    for (QSpinBox* spin : dialog.findChildren<QSpinBox*>())
        spin->stepUp();
    for (CColorButton* colour : dialog.findChildren<CColorButton*>())
        colour->ChooseColor(vx::Rgb(1, 2, 3));
    // Names a dialog does not have are skipped, which lets one script serve all the kinds in
    // cancelChangesNothing_data.
    for (const char* test : {"c406", "c1104", "c1108", "c1109", "c1111"})
        if (auto* button = dialog.findChild<QPushButton*>(QLatin1String(test)); button && button->isEnabled())
            button->click();
    // This comes after the test buttons, because they need the commands that this choice removes.
    if (auto* radio = dialog.findChild<QRadioButton*>(QStringLiteral("c520")))
        radio->click();   // clears the copy's command and slots
    // Index -1 deselects the target, so the copy also goes through having none before it is
    // dropped.
    if (auto* targets = dialog.findChild<QComboBox*>(QStringLiteral("c1034")))
        targets->setCurrentIndex(-1);
    ClickControl(dialog, "c2");
}

// Opens the dialog that belongs to the kind and returns true for OK, false for Cancel. Pictures
// and sensor binding are locals that end with the call, so tests that need them call the Edit
// function themselves. The data marker dialog is the exception that gets the real window and not
// the copy. Kinds without a case of their own, such as OUTPUTWIN_COMMAND, take the default.
bool RunDialog(OutputWindowDialogsFixture& f, int kind, COutputWindow& copy)
{
    PictureChoice up, down;
    SensorBinding binding;
    switch (kind) {
    case OUTPUTWIN_FOURWAY: return EditFourWayProperties(nullptr, f.core, copy);
    case OUTPUTWIN_SWITCH: return EditSwitchProperties(nullptr, f.core, copy, binding);
    case OUTPUTWIN_IMAGEBUTTON: return EditImageButtonProperties(nullptr, f.core, copy, up, down);
    case OUTPUTWIN_SLIDER: return EditSliderProperties(nullptr, f.core, copy);
    case OUTPUTWIN_DATAMARKER: return EditDataMarkerProperties(nullptr, f.window);
    default: return EditOutputWindowProperties(nullptr, f.core, copy);
    }
}

} // namespace

class tst_OutputWindowDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void editBoxesStartAtOneX_data();
    void editBoxesStartAtOneX();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void outputWindowOkWritesCopy_data();
    void outputWindowOkWritesCopy();
    void fourWaySlots();
    void commandDialogCancelKeepsSlot();
    void fourWaySetWithoutATargetSaysWhy();
    void switchCaptionsAndSensor();
    void dataMarker();
    void imageButtonAsksForMissingFaces();
    void sliderPrecisionAndPreview();
};

void tst_OutputWindowDialogs::cancelChangesNothing_data()
{
    // The column type must match the int that QFETCH asks for, hence the casts of the enumerators
    // in the rows.
    QTest::addColumn<int>("kind");
    QTest::newRow("output window") << int(OUTPUTWIN_COMMAND);
    QTest::newRow("four-way") << int(OUTPUTWIN_FOURWAY);
    QTest::newRow("switch") << int(OUTPUTWIN_SWITCH);
    QTest::newRow("image button") << int(OUTPUTWIN_IMAGEBUTTON);
    QTest::newRow("slider") << int(OUTPUTWIN_SLIDER);
    QTest::newRow("data marker") << int(OUTPUTWIN_DATAMARKER);
}

void tst_OutputWindowDialogs::cancelChangesNothing()
{
    QFETCH(int, kind);
    OutputWindowDialogsFixture f(kind);
    // Taken before the dialog exists, so anything it sends, activates or writes to the window
    // counts as a difference.
    const QByteArray before = f.State();
    COutputWindow copy;
    // With false the window's settings go into the copy, not the other way round.
    f.window.CopyFrom(false, copy);
    WhenShows<QDialog>([](QDialog& d) { FiddleAndCancel(d); });
    QVERIFY(!RunDialog(f, kind, copy));
    QCOMPARE(f.State(), before);
    // The binding is a pointer, so it is compared directly besides the stored records.
    QCOMPARE(f.window.m_pTarget, static_cast<CCommandTarget*>(&f.target));
}

void tst_OutputWindowDialogs::outputWindowOkWritesCopy_data()
{
    // The companion id is the number the typed text starts with: "12ab" gives 12, and "ab", with
    // no leading digits, gives 0.
    QTest::addColumn<QString>("companionText");
    QTest::addColumn<int>("companionId");
    QTest::newRow("digits") << "42" << 42;
    QTest::newRow("digits then letters") << "12ab" << 12;
    QTest::newRow("no digits") << "ab" << 0;
}

void tst_OutputWindowDialogs::outputWindowOkWritesCopy()
{
    QFETCH(QString, companionText);
    QFETCH(int, companionId);
    OutputWindowDialogsFixture f(OUTPUTWIN_COMMAND);
    // One below the upper limit, so that the three steps in the script run into it.
    f.window.m_nFontSize = 99;
    COutputWindow copy;
    f.window.CopyFrom(false, copy);
    WhenShows<QDialog>([&](QDialog& d) {
        OutputWindowDialogsC<QLineEdit>(d, "c1001")->setText(QStringLiteral("Pump"));
        OutputWindowDialogsC<QLineEdit>(d, "c1002")->setText(companionText);
        OutputWindowDialogsC<CColorButton>(d, "c407")->ChooseColor(vx::Rgb(10, 20, 30));
        ClickControl(d, "c1017");   // transparent: no background colour
        // Ticking transparent has to disable the background colour button at once, while the
        // dialog is still open.
        QVERIFY(!OutputWindowDialogsC<CColorButton>(d, "c408")->isEnabled());
        ClickControl(d, "c1010");
        // From 99 the first step gives 100 and the other two change nothing.
        for (int i = 0; i < 3; ++i)
            OutputWindowDialogsC<QSpinBox>(d, "c1016")->stepUp();
        QCOMPARE(OutputWindowDialogsC<QSpinBox>(d, "c1016")->value(), 100);
        ClickControl(d, "c522");   // "Data Value" binds a data-value command
        OutputWindowDialogsC<QComboBox>(d, "c1024")->setCurrentIndex(0);
        // "y" is the name the fixture gave m_elements[1], which is why the copy's value index is
        // expected to be 1.
        QCOMPARE(OutputWindowDialogsC<QComboBox>(d, "c1030")->currentText(), QStringLiteral("y"));
        ClickControl(d, "c1");
    });
    QVERIFY(EditOutputWindowProperties(nullptr, f.core, copy));
    QCOMPARE(copy.m_strName, QStringLiteral("Pump"));
    QCOMPARE(copy.m_nCompanionOutputId, companionId);
    QCOMPARE(copy.m_crText, vx::Rgb(10, 20, 30));
    QVERIFY(copy.m_bTransparent);
    // Only the one flag bit is tested, so other flags in the field do not matter.
    QCOMPARE(copy.m_nFlags & OWF_FILLNONZERO, 0u);
    QCOMPARE(copy.m_nFontSize, 100);
    QCOMPARE(copy.m_nSendMode, int(SENDMODE_DATAVALUE));
    // The copy came in with command 501, so 502 shows that the choice under "Data Value" replaced
    // it.
    QCOMPARE(copy.m_nCommandId, 502);
    QCOMPARE(copy.m_nValueIndex, 1);
    QCOMPARE(f.window.m_strName, QStringLiteral("W"));   // only the copy so far

    // OK in the dialog fills the copy only; this call carries it over to the real window.
    props::ApplyOutputWindow(f.core, f.window, copy);
    QCOMPARE(f.window.m_strName, QStringLiteral("Pump"));
    // The window must hold the command object itself, not just its id 502.
    QCOMPARE(f.window.GetCommand(0), f.values);
    // The window was already attached in the fixture. A count of 1 shows that applying did not
    // list it twice.
    QCOMPARE(f.target.m_boundWindows.GetCount(), 1);
}

void tst_OutputWindowDialogs::fourWaySlots()
{
    OutputWindowDialogsFixture f(OUTPUTWIN_FOURWAY);
    f.window.m_Slots[PAD_UP].pCommand = f.go;   // only up has a command
    f.window.m_Slots[PAD_UP].nCommandId = 501;
    // The 9 and the 3 belong to the up slot alone. The checks at the end expect 0 and -1 in the
    // right slot, so they would show values leaking from one direction to another.
    f.window.m_Slots[PAD_UP].nCompanionOutputId = 9;
    f.window.m_Slots[PAD_UP].nValueIndex = 3;
    // A default slot clears whatever the fixture may have put here, so right starts without a
    // command.
    f.window.m_Slots[PAD_RIGHT] = OutputCommandSlot();
    COutputWindow copy;
    f.window.CopyFrom(false, copy);
    WhenShows<CdlgOutputWinFourWay>([&](CdlgOutputWinFourWay& d) {
        QVERIFY(OutputWindowDialogsC<QPlainTextEdit>(d, "c1003")->isHidden());
        QCOMPARE(OutputWindowDialogsC<QLineEdit>(d, "c1100")->text(), CdlgOutputWinFourWay::NoCommandText());
        // A direction without a command has nothing to send, so its test button starts disabled
        // and is enabled once "stop" is chosen.
        QVERIFY(!OutputWindowDialogsC<QPushButton>(d, "c1109")->isEnabled());
        QCOMPARE(OutputWindowDialogsC<QLineEdit>(d, "c1141")->text(), QStringLiteral("go"));
        // "Test" sends the up command now, and leaves it inactive
        ClickControl(d, "c1108");
        // The bytes come through the real socket and must equal the text built in the fixture.
        QCOMPARE(f.device.Receive(), QByteArray(f.go->m_outputBuffer));
        QVERIFY(!f.go->m_bActive);
        // right gets "stop" through the command dialog
        WhenShows<CdlgOutputWinFourWayCmd>([](CdlgOutputWinFourWayCmd& cmd) {
            ClickControl(cmd, "c521");
            QComboBox* list = OutputWindowDialogsC<QComboBox>(cmd, "c1023");
            // The entry is searched by part of its text, so the test depends neither on its
            // position nor on what else the entry shows.
            list->setCurrentIndex(list->findText(QStringLiteral("stop"), Qt::MatchContains));
            ClickControl(cmd, "c1");
        });
        // This click blocks until the inner command dialog closes, so the script for that dialog
        // has to be set up before it.
        ClickControl(d, "c1101");
        QCOMPARE(OutputWindowDialogsC<QLineEdit>(d, "c1100")->text(), QStringLiteral("stop"));
        QVERIFY(OutputWindowDialogsC<QPushButton>(d, "c1109")->isEnabled());
        OutputWindowDialogsC<QLineEdit>(d, "c1001")->setText(QStringLiteral("Pad"));
        ClickControl(d, "c1");
    });
    QVERIFY(EditFourWayProperties(nullptr, f.core, copy));
    QCOMPARE(copy.m_strName, QStringLiteral("Pad"));
    const OutputCommandSlot& right = copy.m_Slots[PAD_RIGHT];
    QCOMPARE(right.nCommandId, 503);
    // The slot gets the plain command action, with value index and companion at their unset
    // values, -1 and 0.
    QCOMPARE(right.nAction, int(SLOT_COMMAND));
    QCOMPARE(right.nValueIndex, -1);
    QCOMPARE(right.nCompanionOutputId, 0);
    // The real window still has the empty slot, as nothing has applied the copy to it.
    QCOMPARE(f.window.m_Slots[PAD_RIGHT].nCommandId, 0);
}

// "Set..." before a target was chosen opened a command dialog with empty lists and
// no hint: it says where the commands come from and opens nothing.
void tst_OutputWindowDialogs::fourWaySetWithoutATargetSaysWhy()
{
    OutputWindowDialogsFixture f(OUTPUTWIN_FOURWAY);
    COutputWindow copy;
    f.window.CopyFrom(false, copy);
    // Id and pointer are cleared together, so the dialog cannot find the target by either. The
    // real window stays bound.
    copy.m_nTargetId = 0;
    copy.m_pTarget = nullptr;
    // The dialog is neither shown nor run modally here; its controls are clicked directly.
    CdlgOutputWinFourWay d(copy, f.core.m_dataTargetMgr);
    QCOMPARE(OutputWindowDialogsC<QComboBox>(d, "c1034")->currentIndex(), -1);
    bool commandDialogShown = false;
    QTimer guard;
    // A command dialog that did open would block the click below in its own event loop. The timer
    // still fires there, notes the dialog and rejects it, so the test fails instead of hanging.
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto* cmd = qobject_cast<CdlgOutputWinFourWayCmd*>(QApplication::activeModalWidget())) {
            commandDialogShown = true;
            cmd->reject();
        }
    });
    guard.start(20);
    // Drops earlier messages, so that the count of 1 below belongs to this click.
    f.ui.Clear();
    ClickControl(d, "c1096");   // left's "Set..."
    QVERIFY(!commandDialogShown);
    QCOMPARE(f.ui.Messages().size(), 1);
    QVERIFY2(f.ui.Messages().first().text.contains(QStringLiteral("Data Target")),
             qPrintable(f.ui.Messages().first().text));
}

void tst_OutputWindowDialogs::commandDialogCancelKeepsSlot()
{
    OutputWindowDialogsFixture f(OUTPUTWIN_FOURWAY);
    COutputWindow copy;
    f.window.CopyFrom(false, copy);
    // Here the copy is what must stay unchanged, because the command dialog is given a slot of the
    // copy and not of the window.
    const QByteArray before = StoreRecord(copy);
    {
        // the custom text starts as stored; "No Action" then Cancel keeps the slot
        CdlgOutputWinFourWayCmd cmd(copy, 1, f.core.m_dataTargetMgr.FindById(40));
        QCOMPARE(OutputWindowDialogsC<QLineEdit>(cmd, "c1029")->text(), QStringLiteral("stored"));
        // Slot 1 was stored with SLOT_CUSTOM, so the custom choice must be the one ticked.
        QVERIFY(OutputWindowDialogsC<QRadioButton>(cmd, "c523")->isChecked());
        ClickControl(cmd, "c520");
        // "No Action" takes effect in the dialog's own slot, whose id goes from 503 to 0. The copy
        // would receive it only on OK.
        QCOMPARE(cmd.Slot().nCommandId, 0);
        cmd.reject();
    }
    QCOMPARE(StoreRecord(copy), before);
    {
        // OK without typing keeps the stored custom text
        CdlgOutputWinFourWayCmd cmd(copy, 1, f.core.m_dataTargetMgr.FindById(40));
        // Accepting writes the dialog's slot back, so the text it loaded at the start must come
        // out unchanged.
        cmd.accept();
    }
    QCOMPARE(copy.m_Slots[1].strCustomText, QStringLiteral("stored"));
}

void tst_OutputWindowDialogs::switchCaptionsAndSensor()
{
    OutputWindowDialogsFixture f(OUTPUTWIN_SWITCH);
    // Together with the fixture's "stop" in slot 1, both states of the switch now have a command.
    f.window.m_Slots[0].pCommand = f.go;
    f.window.m_Slots[0].nCommandId = 501;
    COutputWindow copy;
    f.window.CopyFrom(false, copy);
    SensorBinding binding;
    // Matches the id under which the fixture added its source, so the dialog opens with that
    // source's sensors to choose from.
    binding.sourceId = 7;
    WhenShows<CdlgSwitchProps>([&](CdlgSwitchProps& d) {
        for (const char* unused : {"c1147", "c1040", "c1006", "c1008"})
            QVERIFY(OutputWindowDialogsC<QCheckBox>(d, unused)->isHidden());
        QCOMPARE(OutputWindowDialogsC<QLineEdit>(d, "c1088")->text(), QStringLiteral("OFF"));
        // The commands are crossed over: c1012 shows slot 1 and c1018 shows slot 0. The captions
        // are not, as c1088 shows slot 0's "OFF".
        QCOMPARE(OutputWindowDialogsC<QLineEdit>(d, "c1012")->text(), QStringLiteral("stop"));   // zero state presses slot 1
        QCOMPARE(OutputWindowDialogsC<QLineEdit>(d, "c1018")->text(), QStringLiteral("go"));
        OutputWindowDialogsC<QComboBox>(d, "c402")->setCurrentIndex(0);
        // Position 2 is the element "e2", which gives the element index 2 checked below.
        OutputWindowDialogsC<QComboBox>(d, "c1004")->setCurrentIndex(2);
        OutputWindowDialogsC<QLineEdit>(d, "c1088")->setText(QStringLiteral("Stopped"));
        OutputWindowDialogsC<QLineEdit>(d, "c1089")->setText(QStringLiteral("Running"));
        OutputWindowDialogsC<QLineEdit>(d, "c1001")->setText(QStringLiteral("Engine"));
        ClickControl(d, "c1");
    });
    QVERIFY(EditSwitchProperties(nullptr, f.core, copy, binding));
    QCOMPARE(copy.m_Slots[0].strCaption, QStringLiteral("Stopped"));
    QCOMPARE(copy.m_Slots[1].strCaption, QStringLiteral("Running"));
    QCOMPARE(copy.m_strName, QStringLiteral("Engine"));
    QCOMPARE(binding.sourceId, 7);
    // The binding carries two ids for the sensor, its own and the external 12 set in the fixture,
    // and both must be filled.
    QCOMPARE(binding.sensorId, f.sensor->id);
    QCOMPARE(binding.sensorExtId, 12);
    QCOMPARE(binding.element, 2);
}

void tst_OutputWindowDialogs::dataMarker()
{
    // No working copy is made here, as this dialog writes to the window it is given when OK is
    // pressed.
    OutputWindowDialogsFixture f(OUTPUTWIN_DATAMARKER);
    f.window.m_strMarkerText = QStringLiteral("old");
    WhenShows<QDialog>([](QDialog& d) {
        ClickControl(d, "c1210");
        OutputWindowDialogsC<QLineEdit>(d, "c1189")->clear();   // an empty marker is allowed
        OutputWindowDialogsC<QLineEdit>(d, "c1188")->setText(QStringLiteral("Mark"));
        ClickControl(d, "c1");
    });
    QVERIFY(EditDataMarkerProperties(nullptr, f.window));
    QCOMPARE(f.window.m_strMarkerText, QString());
    QCOMPARE(f.window.m_strName, QStringLiteral("Mark"));
    // One message in all: the explanation from c1210. The empty marker text therefore raised no
    // question or warning.
    QCOMPARE(f.ui.Messages().size(), 1);
    QVERIFY(f.ui.Messages().constFirst().text.startsWith(QStringLiteral("The Data Marker Button is used")));
}

void tst_OutputWindowDialogs::imageButtonAsksForMissingFaces()
{
    QTemporaryDir dir;
    const QString upPath = dir.filePath(QStringLiteral("up.png"));
    QFile file(upPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A single byte is enough, as the test needs a file that exists, not a picture that can be
    // drawn.
    file.write("x");
    file.close();
    OutputWindowDialogsFixture f(OUTPUTWIN_IMAGEBUTTON);
    COutputWindow copy;
    f.window.CopyFrom(false, copy);
    PictureChoice up, down;
    bool stayedOpen = false;
    // Answers are used in the order they are queued: No for the first OK, Yes for the second.
    f.ui.PushAnswer(vx::IDNO);
    f.ui.PushAnswer(vx::IDYES);
    WhenShows<QDialog>([&](QDialog& d) {
        OutputWindowDialogsC<QLineEdit>(d, "c1184")->setText(upPath);
        OutputWindowDialogsC<QLineEdit>(d, "c1187")->setText(dir.filePath(QStringLiteral("gone.png")));
        OutputWindowDialogsC<QLineEdit>(d, "c1188")->setText(QStringLiteral("Btn"));
        ClickControl(d, "c1");   // No: stays open
        // Noted inside the script, because the dialog is closed again by the time the checks run.
        stayedOpen = d.isVisible();
        ClickControl(d, "c1");   // Yes: closes
    });
    QVERIFY(EditImageButtonProperties(nullptr, f.core, copy, up, down));
    QVERIFY(stayedOpen);
    // Each press of OK asked once, so the first refusal did not settle the matter for the second.
    QCOMPARE(f.ui.Messages().size(), 2);
    QCOMPARE(f.ui.Messages().constFirst().text, QString::fromLatin1(CdlgCustomButton::kMissingImageText));
    QCOMPARE(up.path, upPath);
    QCOMPARE(up.name, QStringLiteral("up.png"));
    // The extension is stored without its dot.
    QCOMPARE(up.extension, QStringLiteral("png"));
    QVERIFY(up.exists);
    QVERIFY(!down.exists);
    // The name is taken from the path even when no file is there, and only the exists flag tells
    // the two faces apart.
    QCOMPARE(down.name, QStringLiteral("gone.png"));
    QCOMPARE(copy.m_strName, QStringLiteral("Btn"));
}

void tst_OutputWindowDialogs::sliderPrecisionAndPreview()
{
    OutputWindowDialogsFixture f(OUTPUTWIN_SLIDER);
    f.window.m_nSendMode = SENDMODE_DATAVALUE;   // no such choice: no radio
    f.window.m_dValue = 2.5;
    f.window.m_nDecimals = 1;
    COutputWindow copy;
    f.window.CopyFrom(false, copy);
    CdlgSliderControl d(copy, f.core.m_dataTargetMgr);
    for (const char* radio : {"c520", "c521", "c522"})
        QVERIFY(!OutputWindowDialogsC<QRadioButton>(d, radio)->isChecked());
    ClickControl(d, "c522");
    // This dialog writes each change to the copy at once, so the copy is checked without pressing
    // OK.
    QCOMPARE(copy.m_nSendMode, int(SENDMODE_CUSTOM));
    QLineEdit* custom = OutputWindowDialogsC<QLineEdit>(d, "c1029");
    custom->clear();
    QTest::keyClicks(custom, QStringLiteral("SET"));
    QCOMPARE(copy.m_strCustomMessage, QStringLiteral("SET"));
    // The preview joins the message, a comma and the value at the chosen precision: 2.5 with one
    // decimal.
    QCOMPARE(OutputWindowDialogsC<QLineEdit>(d, "c1061")->text(), QStringLiteral("SET,2.5"));
    QSpinBox* precision = OutputWindowDialogsC<QSpinBox>(d, "c1196");
    precision->setValue(0);
    // Already at 0, so the step down must change nothing.
    precision->stepDown();
    QCOMPARE(copy.m_nDecimals, 0);
    // With no decimals 2.5 is shown as 2 and not 3, so a change of the rounding method would show
    // here.
    QCOMPARE(OutputWindowDialogsC<QLineEdit>(d, "c1061")->text(), QStringLiteral("SET,2"));
    // Nine steps from 0 stop at the limit of 6.
    for (int i = 0; i < 9; ++i)
        precision->stepUp();
    QCOMPARE(copy.m_nDecimals, 6);
    ClickControl(d, "c520");
    // Without an action there is nothing to send, so the preview is empty and the copy's command
    // id is 0, while the window keeps 501.
    QCOMPARE(OutputWindowDialogsC<QLineEdit>(d, "c1061")->text(), QString());
    QCOMPARE(copy.m_nCommandId, 0);
    QCOMPARE(f.window.m_nCommandId, 501);
}

// Widgets need a QApplication, which this macro creates before it runs the slots.
QTEST_MAIN(tst_OutputWindowDialogs)
#include "tst_outputwindowdialogs.moc"

void tst_OutputWindowDialogs::editBoxesStartAtOneX_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("four-way") << int(OUTPUTWIN_FOURWAY) << QStringList{"c1001", "c1097", "c1141", "c1100", "c1139"};
    // the caption and command rows sit in a group box the title row is not in
    QTest::newRow("switch") << int(OUTPUTWIN_SWITCH) << QStringList{"c1001", "c1088", "c1012", "c1089", "c1018"};
}

// The edit boxes after the rows' labels, in group boxes or not, start at one x.
void tst_OutputWindowDialogs::editBoxesStartAtOneX()
{
    QFETCH(int, kind);
    QFETCH(QStringList, boxes);
    OutputWindowDialogsFixture f(kind);
    COutputWindow copy;
    f.window.CopyFrom(false, copy);
    QList<int> lefts;
    WhenShows<QDialog>([&](QDialog& d) {
        for (const QString& name : boxes) {
            auto* box = OutputWindowDialogsC<QLineEdit>(d, name.toLatin1().constData());
            // Each box's position is relative to its own parent, which may be a group box. Mapping
            // to the dialog makes the x values comparable.
            lefts << box->mapTo(&d, QPoint(0, 0)).x();
        }
        ClickControl(d, "c2");
    });
    // The result does not matter here, as the script always cancels and only the positions are
    // used.
    RunDialog(f, kind, copy);
    // Also proves that the script ran to its end, and makes first() below valid.
    QCOMPARE(lefts.size(), boxes.size());
    for (int x : lefts)
        QCOMPARE(x, lefts.first());
}
