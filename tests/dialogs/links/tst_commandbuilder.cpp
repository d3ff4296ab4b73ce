// The command builder and its data value dialog, driven through their widgets by
// object name, and what the main frame makes of their results.

#include "LifecycleRig.h"
#include "PtyPair.h"
#include "WidgetTesting.h"
#include "display/OutputWindow.h"
#include "links/DataSourceMgr.h"
#include "links/DataTargetMgr.h"
#include "links/SerialPort.h"
#include "links/UDPTarget.h"
#include "dialogs/links/dlgCommandElement.h"
#include "dialogs/links/wizCommandBuilder.h"
#include "model/UDPTargetCommand.h"
#include "platform/UdpSocket.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// Wait limit handed to both the UDP receive and the pty read, so a message that does not arrive
// ends as a failed comparison.
constexpr int kCommandBuilderWait = 5000;
using W = CWizCommandBuilder;

// Looks a control up by object name. With the default page of -1 the whole widget is searched; a
// page from 0 up limits the search to that page of the first stacked widget. A missing control
// ends the run through qFatal, so callers use the result without a null check.
template <typename T> T* CommandBuilderFind(QWidget& parent, const char* name, int page = -1)
{
    QWidget* scope = &parent;
    if (page >= 0) {
        // the same control ids recur on several pages
        const auto stacks = parent.findChildren<QStackedWidget*>();
        // QStackedWidget::widget gives null for an index out of range, which then ends in the same
        // qFatal as a missing control.
        scope = stacks.isEmpty() ? nullptr : stacks.first()->widget(page);
    }
    T* widget = scope ? scope->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

// QAbstractButton::click does nothing on a disabled button, so a click here proves little unless
// the test also checks its effect.
void CommandBuilderClick(QWidget& parent, const char* name, int page = -1)
{
    CommandBuilderFind<QAbstractButton>(parent, name, page)->click();
}

// isEnabled does not depend on visibility, so pages that are not on top can be queried too. A
// disabled parent makes its children count as disabled.
bool CommandBuilderEnabled(QWidget& parent, const char* name, int page = -1)
{
    return CommandBuilderFind<QWidget>(parent, name, page)->isEnabled();
}

// Register the script before the click that opens the dialog. The dialog is modal, so the click
// returns after the script has closed it, and a script set later would come too late.
void WhenValueDialogShows(std::function<void(CdlgCommandElement&)> script)
{
    WhenModalShows<CdlgCommandElement>(std::move(script));
}

// Adds a static value through the value page's Add button and the dialog's OK.
void AddStaticValue(W& wizard, const QString& value)
{
    // The value is captured by copy because the script runs later, from inside the click below.
    WhenValueDialogShows([value](CdlgCommandElement& d) {
        CommandBuilderFind<QLineEdit>(d, "c1116")->setText(value);
        CommandBuilderClick(d, "c1");
    });
    CommandBuilderClick(wizard, "c1069", W::PAGE_VALUES);
}

// Returns the texts of the value list in row order, which the tests compare with the order of the
// command's slots.
QStringList ListLines(W& wizard)
{
    QStringList lines;
    auto* list = CommandBuilderFind<QListWidget>(wizard, "c1068", W::PAGE_VALUES);
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

// Puts a new window into the system's list as a raw pointer. A test that deletes the window itself
// must first take it out of the list, as valueDialogTakesItsSource does.
COutputWindow* AddWindow(CSystem& system, qint32 id, const QString& name, double value)
{
    auto* window = new COutputWindow;
    window->id = id;
    window->m_strName = name;
    window->m_dValue = value;
    system.m_listOutputWindows.AddTail(window);
    return window;
}

// A rig with a UDP target sending to a bound loopback peer.
struct TargetRig
{
    TargetRig()
    {
        peer.Open();
        // Port 0 lets the system pick a free port. The bind must come before LocalPort is read, or
        // the target would have no real port to send to.
        peer.Bind(0);
        entry = rig.AddUdpTarget(peer.LocalPort());
    }
    // Returns the next datagram as text, or an empty array when none arrives in time or the
    // receive fails. The zeroed buffer keeps its last byte as a terminator, and the conversion
    // stops at the first zero byte, so this suits text messages and not raw binary values.
    QByteArray Receive()
    {
        char buffer[1024] = {};
        vx::UdpSocket::Datagram info;
        const auto status = peer.Receive(buffer, sizeof buffer - 1, info, kCommandBuilderWait);
        return status == vx::UdpSocket::RecvStatus::Datagram ? QByteArray(buffer) : QByteArray();
    }
    // Members are destroyed in reverse order, so the peer socket goes before the rig. The entry
    // pointer comes from the rig and is not deleted here.
    LifecycleRig rig;
    vx::UdpSocket peer;
    CDataTargetVL* entry = nullptr;
};

// Pages forward from the intro page to the page with that index.
void GoTo(W& wizard, int page)
{
    // Stops at the first page whose index is not below the wanted one, since Next may skip the
    // values page. The PAGE_END test is needed because Next is disabled there: its click would do
    // nothing and the loop would not end. It does not page backwards.
    while (wizard.PageIndex() < page && wizard.PageIndex() != W::PAGE_END)
        CommandBuilderClick(wizard, "c32652");
}

} // namespace

// The tests share no members: each builds its own command, wizard or dialog, and a rig where a
// target is needed, so they can run alone or in another order. A slot ending in _data supplies the
// rows for the test of the same name.
class TestCommandBuilder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pagesAndButtons_data();
    void pagesAndButtons();
    void introStoresNameOnNext();
    void commaResetsBothPaddings();
    void finishPageResetsTheEndCharacter();
    void previewAdvancesTheSequence();
    void previewHighlightsTheSelectedValue();
    void valuesAddDeleteAndLimit();
    void valueDialogTakesItsSource_data();
    void valueDialogTakesItsSource();
    void valueDialogListsFreeWindows();
    void builtCommandSendsToLoopbackPeer();
    void testButtonReports();
    void testButtonSendsThroughASerialTarget();
    void cancelledNewCommandIsDropped();
    void editingTakesTheCopyAndRebinds();
    void windowFeedingAnotherCommandIsNotBound();
};

// Each row pairs a command type with the page that Next must reach from the sequence page. The
// type also picks the button to click in the test.
void TestCommandBuilder::pagesAndButtons_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("afterSequence");
    QTest::newRow("text command skips the values") << int(COMMAND_TEXT) << int(W::PAGE_END);
    QTest::newRow("custom message skips the values") << int(COMMAND_CUSTOM) << int(W::PAGE_END);
    QTest::newRow("data values") << int(COMMAND_VALUES) << int(W::PAGE_VALUES);
}

// Walks the wizard from the intro to the finish page and checks Back (c32651), Next (c32652) and
// Finish (c1) on the way. The intro page has no Back, the pages between have no Finish, and the
// finish page has no Next.
void TestCommandBuilder::pagesAndButtons()
{
    QFETCH(int, type);
    QFETCH(int, afterSequence);
    ScriptedUi ui;
    CUDPTargetCommand command;
    W wizard(QStringLiteral("Command Builder"));
    wizard.SetCommand(&command, nullptr);
    QCOMPARE(wizard.PageIndex(), int(W::PAGE_INTRO));
    QCOMPARE(wizard.windowTitle(), QString("Command Builder - Name and Description"));
    QVERIFY(!CommandBuilderEnabled(wizard, "c32651") && CommandBuilderEnabled(wizard, "c32652") && !CommandBuilderEnabled(wizard, "c1"));
    CommandBuilderClick(wizard, "c32652");
    // The command type is used as an index here, so the enum values must run from 0 to 2 in the
    // same order as these buttons.
    const char* typeButtons[] = {"c520", "c521", "c522"};
    CommandBuilderClick(wizard, typeButtons[type], W::PAGE_STRUCTURE);
    QCOMPARE(command.m_nCommandType, type);
    QCOMPARE(CommandBuilderEnabled(wizard, "c1059", W::PAGE_STRUCTURE), type == COMMAND_TEXT);
    // One click per page index: if Next skipped or repeated a page in this range, the check for
    // PAGE_SEQUENCE after the loop would fail.
    for (int page = W::PAGE_STRUCTURE; page < W::PAGE_SEQUENCE; ++page) {
        QVERIFY(CommandBuilderEnabled(wizard, "c32651") && CommandBuilderEnabled(wizard, "c32652") && !CommandBuilderEnabled(wizard, "c1"));
        CommandBuilderClick(wizard, "c32652");
    }
    QCOMPARE(wizard.PageIndex(), int(W::PAGE_SEQUENCE));
    CommandBuilderClick(wizard, "c32652");
    QCOMPARE(wizard.PageIndex(), afterSequence);
    // Does nothing for the text and custom rows, which are already on the finish page; the data
    // values row takes one more Next.
    GoTo(wizard, W::PAGE_END);
    QCOMPARE(wizard.windowTitle(), QString("Command Builder - Finish"));
    QVERIFY(CommandBuilderEnabled(wizard, "c32651") && !CommandBuilderEnabled(wizard, "c32652") && CommandBuilderEnabled(wizard, "c1"));
    CommandBuilderClick(wizard, "c32651");   // Back follows the page order, skipped page or not
    QCOMPARE(wizard.PageIndex(), int(W::PAGE_VALUES));
}

// The edits on the intro page stay in their widgets until Next copies both into the command. That
// differs from the padding boxes in commaResetsBothPaddings, whose values reach the command while
// their page is still open.
void TestCommandBuilder::introStoresNameOnNext()
{
    CUDPTargetCommand command;
    command.m_strName = QStringLiteral("Command Name Here");
    W wizard(QStringLiteral("Command Builder"));
    wizard.SetCommand(&command, nullptr);
    QCOMPARE(CommandBuilderFind<QLineEdit>(wizard, "c1001", W::PAGE_INTRO)->text(), QString("Command Name Here"));
    CommandBuilderFind<QLineEdit>(wizard, "c1001", W::PAGE_INTRO)->setText("Lights");
    CommandBuilderFind<QLineEdit>(wizard, "c1003", W::PAGE_INTRO)->setText("all lamps");
    QCOMPARE(command.m_strName, QString("Command Name Here"));   // taken on Next only
    CommandBuilderClick(wizard, "c32652");
    QCOMPARE(command.m_strName, QString("Lights"));
    QCOMPARE(command.m_strDescription, QString("all lamps"));
}

// Padding can be set while the comma is off. Switching the comma on and off again must leave both
// paddings at 0 instead of bringing back the 3 and the 10.
void TestCommandBuilder::commaResetsBothPaddings()
{
    CUDPTargetCommand command;
    W wizard(QStringLiteral("Command Builder"), nullptr, W::PAGE_STRUCTURE);
    wizard.SetCommand(&command, nullptr);
    // c524 turns the comma off, which is what leaves the padding box on the prefix page enabled
    // below.
    CommandBuilderClick(wizard, "c524", W::PAGE_STRUCTURE);
    QVERIFY(!command.m_bCommaSeparated);
    CommandBuilderClick(wizard, "c32652");
    QVERIFY(CommandBuilderEnabled(wizard, "c1084", W::PAGE_PREFIX));
    CommandBuilderFind<QSpinBox>(wizard, "c1084", W::PAGE_PREFIX)->stepBy(3);
    CommandBuilderClick(wizard, "c32652");
    CommandBuilderFind<QSpinBox>(wizard, "c1084", W::PAGE_EXTERNAL_ID)->stepBy(20);   // held at 10
    QCOMPARE(command.m_nPadAfterPrefix, 3);
    QCOMPARE(command.m_nPadAfterExternalId, 10);
    // Two steps back lead from the external ID page over the prefix page to the structure page,
    // where the comma buttons are.
    CommandBuilderClick(wizard, "c32651");
    CommandBuilderClick(wizard, "c32651");
    CommandBuilderClick(wizard, "c523", W::PAGE_STRUCTURE);
    CommandBuilderClick(wizard, "c524", W::PAGE_STRUCTURE);
    QCOMPARE(command.m_nPadAfterPrefix, 0);
    QCOMPARE(command.m_nPadAfterExternalId, 0);
    QVERIFY(!command.m_bCommaSeparated);
}

// Entering the finish page replaces a stored end character with 0, whatever an earlier session
// chose. The buttons then set it at once: c522 gives 13 and enables c1080, c521 gives 10 and
// disables it again.
void TestCommandBuilder::finishPageResetsTheEndCharacter()
{
    CUDPTargetCommand command;
    command.m_nEndChar = 10;
    // The wizard opens one page early so that Next really enters the finish page, which is what
    // triggers the reset.
    W wizard(QStringLiteral("Command Builder"), nullptr, W::PAGE_SEQUENCE);
    wizard.SetCommand(&command, nullptr);
    CommandBuilderClick(wizard, "c32652");
    QCOMPARE(command.m_nEndChar, 0);
    QVERIFY(CommandBuilderFind<QRadioButton>(wizard, "c520", W::PAGE_END)->isChecked());
    QVERIFY(!CommandBuilderEnabled(wizard, "c1080", W::PAGE_END));
    CommandBuilderClick(wizard, "c522", W::PAGE_END);
    QCOMPARE(command.m_nEndChar, 13);
    QVERIFY(CommandBuilderEnabled(wizard, "c1080", W::PAGE_END));
    CommandBuilderClick(wizard, "c521", W::PAGE_END);
    QCOMPARE(command.m_nEndChar, 10);
    QVERIFY(!CommandBuilderEnabled(wizard, "c1080", W::PAGE_END));
}

// Painting the preview composes the message anew and uses up a sequence number of the target. Two
// grabs therefore raise m_nSequence by 2, and a repaint is not free of side effects.
void TestCommandBuilder::previewAdvancesTheSequence()
{
    TargetRig t;
    auto* target = t.entry->Target();
    auto command = t.rig.frame.NewTargetCommand(t.entry);
    command->m_strText = QStringLiteral("GO");
    command->m_bUseSequence = true;
    command->m_bSequenceStandsAlone = true;
    W wizard(QStringLiteral("Command Builder"), nullptr, W::PAGE_SEQUENCE);
    wizard.SetCommand(command.get(), t.entry);
    // Read after SetCommand, so that the difference covers just the two grabs below.
    const qint32 before = target->m_nSequence;
    // grab paints the widget right away, even though the wizard has not been shown.
    const QImage first = wizard.Preview()->grab().toImage();
    // The text is kept as a copy because the next paint composes into the same field.
    const QString firstText = command->m_strComposed;
    wizard.Preview()->grab();
    QCOMPARE(target->m_nSequence, before + 2);
    QVERIFY(command->m_strComposed != firstText);

    // band and box across the width, away from the texts
    const int w = first.width();
    QCOMPARE(first.pixelColor(w - 3, 3), vx::ToQColor(W::kBandColor));
    // Samples 6 pixels above the bottom edge of the box, where the background is white.
    QCOMPARE(first.pixelColor(w - 6, W::kBandHeight + W::kBoxHeight - 6), QColor(Qt::white));
}

// Uses two values of 0 so that their float bytes are zero and draw no characters, leaving bare
// cell backgrounds to compare. The selected value's four cells must have the highlight colours and
// the cell before them the plain ones.
void TestCommandBuilder::previewHighlightsTheSelectedValue()
{
    TargetRig t;
    auto command = t.rig.frame.NewTargetCommand(t.entry);
    command->m_nCommandType = COMMAND_VALUES;
    // Without commas the two values lie next to each other, so the byte before slot 1 belongs to
    // slot 0.
    command->m_bCommaSeparated = false;
    W wizard(QStringLiteral("Command Builder"), nullptr, W::PAGE_VALUES);
    wizard.SetCommand(command.get(), t.entry);
    AddStaticValue(wizard, "0");
    AddStaticValue(wizard, "0");
    QCOMPARE(command->m_nValueCount, 2);
    CommandBuilderFind<QListWidget>(wizard, "c1068", W::PAGE_VALUES)->setCurrentRow(1);
    QVERIFY(CommandBuilderEnabled(wizard, "c1115", W::PAGE_VALUES) && CommandBuilderEnabled(wizard, "c1072", W::PAGE_VALUES));
    // The grab comes before the position and length are read, because painting composes the
    // message they describe.
    const QImage image = wizard.Preview()->grab().toImage();
    const int start = command->m_elements[1].m_nBytePos;
    QVERIFY(start > 0 && start + 4 <= command->m_nComposedLength);
    QVERIFY(ListLines(wizard)[1].endsWith(QString(" (bytePos: %1)").arg(start)));
    // a zero byte draws no character: the top corner of its cell shows the background
    const auto cellColor = [&](int i) {
        // i is the byte's index in the whole message, not in the value. The extra pixel in both
        // directions steps off the cell's edge.
        return image.pixelColor(W::kCellsLeft + i * W::kCellWidth + 1, W::kBandHeight + W::kCharRowTop + 1);
    };
    // The colours alternate by message index, not by place in the value: a value starting at byte
    // 4 would show A, B, A, B, and one starting at byte 5 would show B, A, B, A.
    for (int i = start; i < start + 4; ++i)
        QCOMPARE(cellColor(i), vx::ToQColor(i % 2 ? W::kHighlightB : W::kHighlightA));
    const int before = start - 1;   // slot 0's last byte, zero as well
    QCOMPARE(cellColor(before), before % 2 ? QColor(Qt::white) : vx::ToQColor(W::kBandColor));
}

// Follows the value slots through adding, a refused and a confirmed removal, editing and filling
// up. Used slots stay packed from index 0, and the list shows them in that order.
void TestCommandBuilder::valuesAddDeleteAndLimit()
{
    ScriptedUi ui;
    CUDPTargetCommand command;
    command.m_nCommandType = COMMAND_VALUES;
    W wizard(QStringLiteral("Command Builder"), nullptr, W::PAGE_VALUES);
    wizard.SetCommand(&command, nullptr);
    // Edit (c1115) and remove (c1072) need a selected row, and there is none yet.
    QVERIFY(!CommandBuilderEnabled(wizard, "c1115", W::PAGE_VALUES) && !CommandBuilderEnabled(wizard, "c1072", W::PAGE_VALUES));
    AddStaticValue(wizard, "1.5");
    AddStaticValue(wizard, "2.5");
    AddStaticValue(wizard, "3.5");
    QCOMPARE(ListLines(wizard), QStringList({"[0] val0, (src ctrl ID: 0) v=1.500", "[1] val1, (src ctrl ID: 0) v=2.500",
                                             "[2] val2, (src ctrl ID: 0) v=3.500"}));

    // a removal answered with No changes nothing
    CommandBuilderFind<QListWidget>(wizard, "c1068", W::PAGE_VALUES)->setCurrentRow(1);
    // The answer must be queued before the click, since the question is asked while the click is
    // being handled.
    ui.PushAnswer(vx::IDNO);
    CommandBuilderClick(wizard, "c1072", W::PAGE_VALUES);
    QCOMPARE(command.m_nValueCount, 3);
    QCOMPARE(ui.Messages().last().text, QString("Are you sure you want to remove this value?"));

    // the later values move up, so the message keeps every value that is left
    CommandBuilderFind<QListWidget>(wizard, "c1068", W::PAGE_VALUES)->setCurrentRow(1);
    ui.PushAnswer(vx::IDYES);
    CommandBuilderClick(wizard, "c1072", W::PAGE_VALUES);
    QCOMPARE(command.m_nValueCount, 2);
    // Removing slot 1 moves slot 2 down with its name and value, so val2 and 3.5 now sit in slot 1
    // and slot 2 is free.
    QVERIFY(command.m_elements[0].m_bUsed && command.m_elements[1].m_bUsed && !command.m_elements[2].m_bUsed);
    QCOMPARE(ListLines(wizard), QStringList({"[0] val0, (src ctrl ID: 0) v=1.500", "[1] val2, (src ctrl ID: 0) v=3.500"}));
    AddStaticValue(wizard, "4");
    // The default name comes from the slot index, so the new value in slot 2 is also called val2,
    // like the one that moved to slot 1. Names are therefore not unique and cannot identify a
    // value.
    QCOMPARE(command.m_elements[2].m_strName, QString("val2"));
    QCOMPARE(command.m_elements[2].m_fValue, 4.0f);

    // editing writes the dialog's copy back into its slot
    CommandBuilderFind<QListWidget>(wizard, "c1068", W::PAGE_VALUES)->setCurrentRow(0);
    WhenValueDialogShows([](CdlgCommandElement& d) {
        // The dialog shows two decimals while the list shows three, so 1.5 reads 1.50 here and
        // 1.500 there.
        QCOMPARE(CommandBuilderFind<QLineEdit>(d, "c1116")->text(), QString("1.50"));
        CommandBuilderFind<QLineEdit>(d, "c1001")->setText("speed");
        CommandBuilderClick(d, "c1");
    });
    CommandBuilderClick(wizard, "c1115", W::PAGE_VALUES);
    QCOMPARE(command.m_elements[0].m_strName, QString("speed"));

    // Starts from the three values left above. The last pass fills the final slot, after which the
    // Add button must be disabled.
    while (command.m_nValueCount < W::kMaxValues)
        AddStaticValue(wizard, "9");
    QVERIFY(!CommandBuilderEnabled(wizard, "c1069", W::PAGE_VALUES));
}

// sourceId is the window ID expected after OK. It stays 77 even when the window has gone, and
// drops to 0 once the user picks a static value.
void TestCommandBuilder::valueDialogTakesItsSource_data()
{
    QTest::addColumn<bool>("fromSource");
    QTest::addColumn<bool>("windowGone");
    QTest::addColumn<float>("value");
    QTest::addColumn<qint32>("sourceId");
    QTest::newRow("window's value") << true << false << 12.25f << 77;
    QTest::newRow("window gone") << true << true << CdlgCommandElement::kMissingWindowValue << 77;
    QTest::newRow("static value lets the window go") << false << false << 3.75f << 0;
}

// Opens the dialog on an element tied to window 77 and checks what OK stores. The result is read
// from dialog.Element(), not from the element passed in.
void TestCommandBuilder::valueDialogTakesItsSource()
{
    QFETCH(bool, fromSource);
    QFETCH(bool, windowGone);
    QFETCH(float, value);
    QFETCH(qint32, sourceId);
    CSystem system;
    COutputWindow* window = AddWindow(system, 77, QStringLiteral("Throttle"), 12.25);
    CUDPTargetCommandElement element;
    element.m_nSourceWindowId = 77;
    element.m_bUsed = true;
    CdlgCommandElement dialog(element, 0, &system);
    QVERIFY(CommandBuilderFind<QRadioButton>(dialog, "c521")->isChecked());
    QVERIFY(CommandBuilderEnabled(dialog, "c1122") && !CommandBuilderEnabled(dialog, "c1116"));
    // The text is the window's current value of 12.25, as the element was given no value of its
    // own.
    QCOMPARE(CommandBuilderFind<QLineEdit>(dialog, "c1116")->text(), QString("12.25"));
    QCOMPARE(CommandBuilderFind<QComboBox>(dialog, "c1122")->currentText(), QString("ID: 77 Throttle"));
    if (!fromSource) {
        CommandBuilderClick(dialog, "c520");
        QVERIFY(!CommandBuilderEnabled(dialog, "c1122") && CommandBuilderEnabled(dialog, "c1116"));
        CommandBuilderFind<QLineEdit>(dialog, "c1116")->setText("3.75");
    }
    // The window disappears while the dialog is open, so OK has to look it up again and store
    // kMissingWindowValue instead of relying on what it found at the start.
    if (windowGone) {
        // Taken out of the list before the delete, or the list would hold a dangling pointer when
        // OK searches it.
        system.m_listOutputWindows.Remove(window);
        delete window;
    }
    CommandBuilderClick(dialog, "c1");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Element().m_fValue, value);
    QCOMPARE(dialog.Element().m_nSourceWindowId, sourceId);
}

// A window with a nonzero m_nCommandValueLink is already taken and is not offered. Of the windows
// 5, 6 and 7 the combo lists 5 and 7, so index 1 is window 7.
void TestCommandBuilder::valueDialogListsFreeWindows()
{
    CSystem system;
    AddWindow(system, 5, QStringLiteral("Left"), 1.0);
    AddWindow(system, 6, QStringLiteral("Busy"), 2.0)->m_nCommandValueLink = 1;
    AddWindow(system, 7, QStringLiteral("Right"), 3.0);
    CUDPTargetCommandElement element;
    // The name is emptied so that the check below can show the chosen window's name being filled
    // in.
    element.m_strName.clear();
    CdlgCommandElement dialog(element, 0, &system);
    QVERIFY(CommandBuilderFind<QRadioButton>(dialog, "c520")->isChecked());
    QVERIFY(!CommandBuilderEnabled(dialog, "c1122"));
    auto* combo = CommandBuilderFind<QComboBox>(dialog, "c1122");
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(1), QString("ID: 7 Right"));
    // The window list is disabled until the source option is chosen, so the option comes before
    // the selection, as it would for a user.
    CommandBuilderClick(dialog, "c521");
    combo->setCurrentIndex(1);
    QCOMPARE(CommandBuilderFind<QLineEdit>(dialog, "c1001")->text(), QString("Right"));
    CommandBuilderClick(dialog, "c1");
    QCOMPARE(dialog.Element().m_nSourceWindowId, 7);
    QCOMPARE(dialog.Element().m_fValue, 3.0f);
    // OK marks the element as used itself; the test did not set the flag.
    QVERIFY(dialog.Element().m_bUsed);
}

// Runs the whole path: working copy, wizard, adding to the target, and sending to the bound peer.
void TestCommandBuilder::builtCommandSendsToLoopbackPeer()
{
    TargetRig t;
    auto copy = t.rig.frame.NewTargetCommand(t.entry);
    QCOMPARE(copy->m_strName, QString("Command Name Here"));
    QCOMPARE(copy->m_strExternalId, QString("0"));
    // The raw pointer outlives the move of the unique_ptr below and lets the test check that the
    // same object is added, not a copy.
    CUDPTargetCommand* working = copy.get();
    W wizard(QStringLiteral("Command Builder"));
    wizard.SetCommand(working, t.entry, &t.rig.system);
    CommandBuilderFind<QLineEdit>(wizard, "c1001", W::PAGE_INTRO)->setText("Go");
    CommandBuilderClick(wizard, "c32652");
    CommandBuilderFind<QLineEdit>(wizard, "c1059", W::PAGE_STRUCTURE)->setText("GO");
    CommandBuilderClick(wizard, "c32652");
    CommandBuilderClick(wizard, "c1132", W::PAGE_PREFIX);
    CommandBuilderFind<QLineEdit>(wizard, "c1063", W::PAGE_PREFIX)->setText("$VH");
    CommandBuilderClick(wizard, "c32652");
    CommandBuilderClick(wizard, "c1062", W::PAGE_EXTERNAL_ID);
    CommandBuilderFind<QLineEdit>(wizard, "c1096", W::PAGE_EXTERNAL_ID)->setText("17");
    // Passes the sequence page and, as this is a text command, goes straight on to the finish
    // page.
    GoTo(wizard, W::PAGE_END);
    CommandBuilderClick(wizard, "c1");
    QCOMPARE(wizard.result(), int(QDialog::Accepted));

    CUDPTargetCommand* command = t.rig.frame.AddTargetCommand(t.entry, std::move(copy), true);
    QCOMPARE(command, working);
    QCOMPARE(t.entry->GetCommandCount(), 1);
    QCOMPARE(command->m_strName, QString("Go"));
    QCOMPARE(t.entry->SendCommand(*command), 1);
    // The parts are joined by commas in the order prefix, external ID, text. There is no end
    // character, because entering the finish page set it to 0.
    QCOMPARE(t.Receive(), QByteArray("$VH,17,GO"));
}

// "Test" on a serial target said "Error. Could not send message." while the port
// worked: it hands the command to the port as a press does, and reports what happened.
void TestCommandBuilder::testButtonSendsThroughASerialTarget()
{
    PtyPair pty;
    QVERIFY(pty.Open());
    LifecycleRig rig;
    SerialSourceSettings settings;
    // The slave end of the pty plays the serial device, and the test reads what was written from
    // the master end.
    settings.devicePath = pty.SlavePath();
    CDataSourceVL* source = rig.frame.ConnectCOMSource(settings);
    QVERIFY(source);
    CDataTargetVL* entry = nullptr;
    // Connecting the source also creates a target entry for the port, which is found here by its
    // kind.
    for (CDataTargetVL* e : rig.frame.m_dataTargetMgr.m_entries.Items<CDataTargetVL>())
        if (e->m_nKind == TARGET_COM)
            entry = e;
    QVERIFY(entry);
    auto command = rig.frame.NewTargetCommand(entry);
    command->m_strText = QStringLiteral("PING");
    command->m_bUseExternalId = false;
    W wizard(QStringLiteral("Command Builder"), nullptr, W::PAGE_SEQUENCE);
    wizard.SetCommand(command.get(), entry);
    CommandBuilderClick(wizard, "c32652");
    CommandBuilderClick(wizard, "c1079", W::PAGE_END);
    QCOMPARE(CommandBuilderFind<QLineEdit>(wizard, "c1082", W::PAGE_END)->text(), QString("Success. Sent Message"));
    // Checks for contained text rather than equality, since this is a byte stream without message
    // borders.
    QVERIFY(pty.ReadFromMaster(kCommandBuilderWait).contains("PING"));

    // a closed port takes nothing, and the wizard says so
    static_cast<CSerialPort*>(source->Source())->ClosePort();
    // The result box still holds the success text, so this also shows that a new attempt replaces
    // it.
    CommandBuilderClick(wizard, "c1079", W::PAGE_END);
    QCOMPARE(CommandBuilderFind<QLineEdit>(wizard, "c1082", W::PAGE_END)->text(), QString("Error. Could not send message."));
}

// Covers the three outcomes of the Test button on the finish page: sent, failed, and no target at
// all, where the result box is left empty.
void TestCommandBuilder::testButtonReports()
{
    TargetRig t;
    auto command = t.rig.frame.NewTargetCommand(t.entry);
    command->m_strText = QStringLiteral("PING");
    command->m_bUseExternalId = false;
    W wizard(QStringLiteral("Command Builder"), nullptr, W::PAGE_SEQUENCE);
    wizard.SetCommand(command.get(), t.entry);
    CommandBuilderClick(wizard, "c32652");
    CommandBuilderClick(wizard, "c1079", W::PAGE_END);
    QCOMPARE(CommandBuilderFind<QLineEdit>(wizard, "c1082", W::PAGE_END)->text(), QString("Success. Sent Message"));
    QCOMPARE(t.Receive(), QByteArray("PING"));
    // Test sends the working command without adding it to the target, so the target's list stays
    // empty.
    QCOMPARE(t.entry->GetCommandCount(), 0);

    // a destination that does not convert fails the send
    static_cast<CUDPTarget*>(t.entry->Target())->CreateSocket(QStringLiteral("no address"), 1);
    CommandBuilderClick(wizard, "c1079", W::PAGE_END);
    QCOMPARE(CommandBuilderFind<QLineEdit>(wizard, "c1082", W::PAGE_END)->text(), QString("Error. Could not send message."));

    W detached(QStringLiteral("Command Builder"), nullptr, W::PAGE_END);
    detached.SetCommand(command.get(), nullptr);
    // The old text makes the final check meaningful: the box ends up empty because the click
    // cleared it, not because nothing was written there.
    CommandBuilderFind<QLineEdit>(detached, "c1082", W::PAGE_END)->setText("old");
    CommandBuilderClick(detached, "c1079", W::PAGE_END);
    QVERIFY(CommandBuilderFind<QLineEdit>(detached, "c1082", W::PAGE_END)->text().isEmpty());
}

void TestCommandBuilder::cancelledNewCommandIsDropped()
{
    TargetRig t;
    auto copy = t.rig.frame.NewTargetCommand(t.entry);
    W wizard(QStringLiteral("Command Builder"));
    wizard.SetCommand(copy.get(), t.entry);
    CommandBuilderClick(wizard, "c2");
    QCOMPARE(wizard.result(), int(QDialog::Rejected));
    // The dialog result decides the fate of the copy. Ownership moves into the call either way,
    // but with false it returns null and the target's list is unchanged.
    QVERIFY(!t.rig.frame.AddTargetCommand(t.entry, std::move(copy), wizard.result() == QDialog::Accepted));
    QCOMPARE(t.entry->GetCommandCount(), 0);
}

// Edits go to a working copy and reach the real command when ApplyTargetCommand is told they were
// accepted. The output window must end up bound to that same command object, not to the copy.
void TestCommandBuilder::editingTakesTheCopyAndRebinds()
{
    TargetRig t;
    COutputWindow* window = AddWindow(t.rig.system, 40, QStringLiteral("Knob"), 6.5);
    auto first = t.rig.frame.NewTargetCommand(t.entry);
    first->m_nCommandType = COMMAND_VALUES;
    first->m_elements[0].m_bUsed = true;
    first->m_elements[0].m_nSourceWindowId = 40;
    // m_nValueCount does not follow the m_bUsed flags by itself, so it is recounted after the
    // slots are changed by hand.
    first->CountValues();
    CUDPTargetCommand* command = t.rig.frame.AddTargetCommand(t.entry, std::move(first));
    QVERIFY(command);
    // The window points back to the command and to the slot it feeds, which is index 0 here.
    QCOMPARE(window->m_pCommand, command);
    QCOMPARE(window->m_nValueIndex, 0);
    QVERIFY(window->m_nCommandValueLink != 0);

    // Cancel leaves the command as it was
    auto copy = CMainFrameCore::WorkingCopyOf(*command);
    copy->m_strDescription = QStringLiteral("changed");
    QVERIFY(!t.rig.frame.ApplyTargetCommand(t.entry, command, *copy, false));
    QVERIFY(command->m_strDescription.isEmpty());

    // a static value added in the builder is taken with the settings
    copy->m_elements[1].m_bUsed = true;
    copy->m_elements[1].m_fValue = 2.5f;
    copy->CountValues();
    // Clears earlier messages, so that the empty list checked below speaks for this apply alone.
    t.rig.ui.Clear();
    // The window already has a nonzero link, but to this very command. It must not be treated as
    // taken, as the window in windowFeedingAnotherCommandIsNotBound is, or the apply would report
    // it as unavailable.
    QVERIFY(t.rig.frame.ApplyTargetCommand(t.entry, command, *copy, true));
    QCOMPARE(command->m_strDescription, QString("changed"));
    QCOMPARE(command->m_nValueCount, 2);
    QCOMPARE(command->m_elements[1].m_fValue, 2.5f);
    QVERIFY(t.rig.ui.Messages().isEmpty());   // its own window is bound again
    QCOMPARE(window->m_pCommand, command);
    QVERIFY(window->m_nCommandValueLink != 0);
    QCOMPARE(t.entry->SendCommand(*command), 1);
    // Slot 0 is sent as 0.0000 although the window holds 6.5: binding ties the two together but
    // does not copy the window's value into the element.
    QCOMPARE(t.Receive(), QByteArray("0.0000,2.5000"));
}

// A window that is already taken is reported by name and ID and left alone, while the command
// itself is still added to the target.
void TestCommandBuilder::windowFeedingAnotherCommandIsNotBound()
{
    TargetRig t;
    COutputWindow* window = AddWindow(t.rig.system, 41, QStringLiteral("Dial"), 1.0);
    // A nonzero link is enough to mark the window as taken; m_pCommand stays null, so the last
    // check can tell whether the new command was bound.
    window->m_nCommandValueLink = 1;
    auto copy = t.rig.frame.NewTargetCommand(t.entry);
    copy->m_nCommandType = COMMAND_VALUES;
    copy->m_elements[0].m_bUsed = true;
    copy->m_elements[0].m_nSourceWindowId = 41;
    copy->CountValues();
    QVERIFY(t.rig.frame.AddTargetCommand(t.entry, std::move(copy)));
    QCOMPARE(t.rig.ui.Messages().last().text, QString("The Dial (ID: 41) output window is currently not available."));
    QVERIFY(!window->m_pCommand);
}

// Supplies main with the application object that widgets need before they are created. The moc
// file is included below because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_MAIN(TestCommandBuilder)
#include "tst_commandbuilder.moc"
