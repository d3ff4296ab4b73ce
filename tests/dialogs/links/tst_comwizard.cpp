// The COM source wizard, driven through its widgets by object name, and a serial
// source made from its settings reading a line from a pseudo-terminal.

#include "LifecycleRig.h"
#include "PtyPair.h"
#include "ScriptedUi.h"
#include "links/SerialPort.h"
#include "links/SerialPortInfo.h"
#include "dialogs/links/dlgWizCOMSource.h"
#include "model/UDPSourceSensorItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Upper bound in milliseconds for the wait on the serial line. QTest::qWaitFor returns as soon as
// its condition holds, so only a failing run spends the full five seconds.
constexpr int kComWizardWait = 5000;

// Searches the whole child tree for a widget that matches both the object name and the type T. A
// wrong name or a wrong type ends the test program through qFatal, so callers can use the result
// without a null check.
template <typename T> T* ComWizardFind(QWidget& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

// Sends a real mouse click instead of calling a slot, so a disabled button does not react. Tests
// that rely on a step change therefore also prove that the button was enabled.
void ComWizardClick(QWidget& dialog, const char* name) { QTest::mouseClick(ComWizardFind<QPushButton>(dialog, name), Qt::LeftButton); }

// Selects a port row as a user would. QVERIFY returns from this helper alone: after a missing row
// the failure is recorded, but the calling test goes on.
void ChooseRow(QWidget& dialog, int row)
{
    auto* list = ComWizardFind<QListWidget>(dialog, "c1022");
    QListWidgetItem* item = list->item(row);
    QVERIFY(item);
    const QRect rect = list->visualItemRect(item);
    // Item views take mouse input on their viewport, and visualItemRect gives viewport
    // coordinates, so the click must go there and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// Two present devices, the second used by a source, and one without hardware.
struct Records
{
    // freePath replaces the path of the first, unused device. Tests that finish successfully with
    // that row pass the slave end of a pseudo-terminal, because Finish opens the device.
    Records(const QString& freePath = QStringLiteral("/dev/ttyUSB0"))
    {
        // The order matters: rows 0, 1 and 2 of the wizard's list are ports 1, 2 and 3 in
        // ChosenPort().
        BuildSerialPortRecords(list,
                               {{freePath, "USB serial", "Maker", true},
                                {QStringLiteral("/dev/ttyUSB1"), "USB serial", "Maker", true},
                                {QStringLiteral("/dev/ttyS0"), QString(), QString(), false}},
                               {});
        list.GetAt(1)->id = 2;
        // The association is what makes the second row show [MONITORED] and be refused when it is
        // clicked. The source is never opened here; its address is enough.
        static_cast<CSerialPortInfo*>(list.GetAt(1))->m_pAssociatedSource = &user;
    }
    // The destructor body runs before the members are destroyed, so the list is emptied while the
    // source that its second record points to still exists.
    ~Records() { list.DeleteAll(); }
    CSerialPort user;
    CNodeList list;
};

} // namespace

// Qt Test runs each private slot as a test and feeds it from the slot of the same name ending in
// _data, if there is one. Each test builds its own records and wizard, so no state passes between
// them. Records is declared before the wizard that refers to its list, and so outlives it.
class TestComWizard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void portStepListsAndChooses();
    void lineSettingsComeBackAsTexts();
    void formatStepWritesTheSettings();
    void countersStayInTheirRanges();
    void navigationShowsStepsOneTwoFive();
    void sourceFromTheWizardReadsALine();
    void typedDeviceFinishesFromAnyStep_data();
    void typedDeviceFinishesFromAnyStep();
    void deviceThatDoesNotOpenIsSaidOnFinish_data();
    void deviceThatDoesNotOpenIsSaidOnFinish();
};

// Walks the first step through its three states: nothing chosen, a refused choice, and an accepted
// one. Next (c32652) must stay disabled through the first two.
void TestComWizard::portStepListsAndChooses()
{
    ScriptedUi ui;
    Records records;
    CdlgWizCOMSourceBase wizard(SerialSourceSettings(), records.list);
    QCOMPARE(wizard.windowTitle(), QString("New COM Data Source Wizard - Port and Parameters"));
    auto* list = ComWizardFind<QListWidget>(wizard, "c1022");
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(0)->text(), QString("/dev/ttyUSB0 <%1>").arg(static_cast<CSerialPortInfo*>(records.list.GetAt(0))->m_strFriendlyName));
    QVERIFY(list->item(1)->text().endsWith(" [MONITORED]"));
    QCOMPARE(list->item(2)->text(), QString("/dev/ttyS0"));
    QVERIFY(!ComWizardFind<QPushButton>(wizard, "c32652")->isEnabled());

    ChooseRow(wizard, 1);   // used by a source: refused
    QCOMPARE(ui.Messages().size(), 1);
    QCOMPARE(ui.Messages().at(0).text,
             QString("COM Port 2 is already associated with a Serial Data Source. Please select another port."));
    // 0 means that no port is chosen, since port numbers start at 1. The refused row must not
    // leave its own number, 2, behind.
    QCOMPARE(wizard.ChosenPort(), 0);
    QVERIFY(!ComWizardFind<QPushButton>(wizard, "c32652")->isEnabled());

    ChooseRow(wizard, 0);
    QCOMPARE(wizard.ChosenPort(), 1);
    QVERIFY(ComWizardFind<QPushButton>(wizard, "c32652")->isEnabled());
    QCOMPARE(ComWizardFind<QLineEdit>(wizard, "c1001")->text(), QString("/dev/ttyUSB0"));   // a short name takes the device's
    QCOMPARE(wizard.Settings().devicePath, QString("/dev/ttyUSB0"));
}

// Checks that the line settings survive the wizard as texts, including a baud rate that its combo
// box cannot show.
void TestComWizard::lineSettingsComeBackAsTexts()
{
    ScriptedUi ui;
    PtyPair pty;   // Finish opens the device
    QVERIFY(pty.Open());
    Records records(pty.SlavePath());
    SerialSourceSettings settings;
    settings.baudRate = QStringLiteral("4800");   // not in the list
    CdlgWizCOMSourceBase wizard(settings, records.list);
    // No entry matches 4800, so the combo box has no selection. The wizard must keep the given
    // text and not replace it with the empty choice; the baud rate check after Finish proves that.
    QCOMPARE(ComWizardFind<QComboBox>(wizard, "c1005")->currentIndex(), -1);
    QCOMPARE(ComWizardFind<QComboBox>(wizard, "c1006")->currentText(), QString("None"));
    QCOMPARE(ComWizardFind<QComboBox>(wizard, "c1007")->currentText(), QString("8"));
    auto* stop = ComWizardFind<QComboBox>(wizard, "c1008");
    stop->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user. The
    // test emits it by hand to stand for such a choice; index 1 is the text "1.5".
    Q_EMIT stop->activated(1);
    ChooseRow(wizard, 0);
    ComWizardClick(wizard, "c32652");
    ComWizardClick(wizard, "c32652");
    ComWizardClick(wizard, "c1");
    QCOMPARE(wizard.result(), int(QDialog::Accepted));
    QCOMPARE(wizard.Settings().baudRate, QString("4800"));
    QCOMPARE(wizard.Settings().stopBits, QString("1.5"));
    QCOMPARE(wizard.Settings().portNumber, QString("1"));
}

// Checks that the controls of the second step write to Settings() as they are used, without
// waiting for Next or Finish, and that some of them enable or disable others.
void TestComWizard::formatStepWritesTheSettings()
{
    ScriptedUi ui;
    Records records;
    CdlgWizCOMSourceBase wizard(SerialSourceSettings(), records.list);
    ChooseRow(wizard, 0);
    ComWizardClick(wizard, "c32652");
    QCOMPARE(wizard.windowTitle(), QString("New COM Data Source Wizard - Data Format"));
    auto* prefix = ComWizardFind<QLineEdit>(wizard, "c1121");
    QVERIFY(!prefix->isEnabled());
    // The box has to be ticked before typing, because a disabled line edit takes no key presses.
    QTest::mouseClick(ComWizardFind<QCheckBox>(wizard, "c1132"), Qt::LeftButton);
    QVERIFY(prefix->isEnabled());
    QTest::keyClicks(prefix, "$AB");
    QCOMPARE(wizard.Settings().prefix, QString("$AB"));   // each character at once
    QVERIFY(wizard.Settings().usePrefix);

    QTest::mouseClick(ComWizardFind<QRadioButton>(wizard, "c523"), Qt::LeftButton);   // "No IDS" shows as string ids
    QVERIFY(ComWizardFind<QRadioButton>(wizard, "c524")->isChecked());
    QTest::mouseClick(ComWizardFind<QRadioButton>(wizard, "c525"), Qt::LeftButton);
    QVERIFY(wizard.Settings().keyIsExternalId);
    // in text mode only the packet length counts
    QVERIFY(!ComWizardFind<QSpinBox>(wizard, "c1362")->isEnabled());
    QVERIFY(ComWizardFind<QSpinBox>(wizard, "c1015")->isEnabled());
    // Turning text mode off brings the offset counter (c1362) into use, which was disabled a
    // moment before.
    QTest::mouseClick(ComWizardFind<QRadioButton>(wizard, "c521"), Qt::LeftButton);
    QVERIFY(!wizard.Settings().textMode);
    QVERIFY(ComWizardFind<QSpinBox>(wizard, "c1362")->isEnabled());
}

// Steps the counters against their limits and compares both the number shown and the one stored,
// so a limit kept in just one of the two places would be noticed.
void TestComWizard::countersStayInTheirRanges()
{
    ScriptedUi ui;
    Records records;
    SerialSourceSettings settings;
    // The offset counter is disabled in text mode, so the test starts in the other mode. The width
    // starts at 8, its upper limit, so that the first step up is already out of range.
    settings.textMode = false;
    settings.valueWidth = 8;
    CdlgWizCOMSourceBase wizard(settings, records.list);
    ChooseRow(wizard, 0);
    ComWizardClick(wizard, "c32652");
    auto* width = ComWizardFind<QSpinBox>(wizard, "c1013");
    width->stepUp();   // 9 would leave 1..8
    QCOMPARE(width->value(), 8);
    QCOMPARE(wizard.Settings().valueWidth, 8);
    width->stepDown();
    QCOMPARE(wizard.Settings().valueWidth, 7);
    auto* offset = ComWizardFind<QSpinBox>(wizard, "c1362");
    offset->stepDown();   // below 0
    QCOMPARE(offset->value(), 0);
    auto* count = ComWizardFind<QSpinBox>(wizard, "c1014");
    // One step up gives 1, and the step down that follows leaves it at 1: the counter cannot go
    // back to 0.
    count->stepUp();
    QCOMPARE(wizard.Settings().valuesPerPacket, 1);
    count->stepDown();   // 0 is below 1
    QCOMPARE(wizard.Settings().valuesPerPacket, 1);
}

// Next goes from step 1 to 2 to 5, and Back (c32651) returns by the same path, 5 to 2 to 1. Code
// that works with CurrentStep() must not expect 3 or 4 on this route.
void TestComWizard::navigationShowsStepsOneTwoFive()
{
    ScriptedUi ui;
    Records records;
    CdlgWizCOMSourceBase wizard(SerialSourceSettings(), records.list);
    ChooseRow(wizard, 0);
    // Set after the row is chosen, because choosing a device puts its path in place of a short
    // name. The other order could lose "Rig".
    ComWizardFind<QLineEdit>(wizard, "c1001")->setText("Rig");
    ComWizardClick(wizard, "c32652");
    QCOMPARE(wizard.CurrentStep(), 2);
    ComWizardClick(wizard, "c32652");
    QCOMPARE(wizard.CurrentStep(), 5);
    QCOMPARE(wizard.windowTitle(), QString("New COM Data Source Wizard - Finish"));
    QVERIFY(ComWizardFind<QPushButton>(wizard, "c1")->isEnabled() && !ComWizardFind<QPushButton>(wizard, "c32652")->isEnabled());
    // the closing text stands 40 pixels in from the sides of its page and 48 from the top
    // (it ran from the page's edges)
    wizard.show();
    // The label counts as visible only once its window is shown, and its geometry is final only
    // after the layout has run, so the positions are read after this wait.
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    auto* text = ComWizardFind<QLabel>(wizard, "finishText");
    QVERIFY(text->isVisible());
    const QRect onPage = text->geometry();
    QCOMPARE(onPage.left(), 40);
    QCOMPARE(onPage.top(), 48);
    // The right margin is worked out from the width because QRect::right() is one less than left
    // plus width. On a page 500 wide, a label at 40 with width 420 leaves 500 - 40 - 420 = 40.
    QCOMPARE(text->parentWidget()->width() - onPage.left() - onPage.width(), 40);
    ComWizardClick(wizard, "c32651");
    QCOMPARE(wizard.CurrentStep(), 2);
    ComWizardClick(wizard, "c32651");
    QCOMPARE(wizard.CurrentStep(), 1);
    QCOMPARE(wizard.Settings().name, QString("Rig"));
    QCOMPARE(ComWizardFind<QLineEdit>(wizard, "c1001")->text(), QString("Rig"));
    ComWizardClick(wizard, "c2");
    QCOMPARE(wizard.result(), int(QDialog::Rejected));
}

// Follows the settings from the wizard through the main frame into a live source. The
// pseudo-terminal must be open before the records are built, since its slave path is the device of
// the first row.
void TestComWizard::sourceFromTheWizardReadsALine()
{
    PtyPair pty;
    QVERIFY(pty.Open());
    LifecycleRig rig;
    Records records(pty.SlavePath());
    CdlgWizCOMSourceBase wizard(SerialSourceSettings(), records.list);
    ChooseRow(wizard, 0);
    ComWizardFind<QLineEdit>(wizard, "c1001")->setText("Bench rig");
    ComWizardClick(wizard, "c32652");
    ComWizardClick(wizard, "c32652");
    ComWizardClick(wizard, "c1");
    // The second argument tells the frame whether the wizard was accepted. If no source comes
    // back, the next line prints what the scripted user interface recorded.
    CDataSourceVL* entry = rig.frame.ConnectCOMSource(wizard.Settings(), wizard.result() == QDialog::Accepted);
    QVERIFY2(entry, qPrintable(rig.ui.AllLines().join('\n')));
    auto* port = static_cast<CSerialPort*>(entry->Source());
    QCOMPARE(port->m_strName, QString("Bench rig"));
    QCOMPARE(port->m_strDevicePath, pty.SlavePath());

    SensorSettings sensor;
    // The id text has to equal the first field of the line sent, "T1", for the row to reach this
    // sensor.
    sensor.name = sensor.idText = QStringLiteral("T1");
    sensor.elementNames = QStringList{"level"};
    CUDPSourceSensorItem* item = rig.frame.AddSensorToSource(entry, sensor);
    QVERIFY(item);
    // The condition writes the line again each time it is polled, so a line sent before the source
    // is reading does not fail the test. One counted row is enough.
    QVERIFY(QTest::qWaitFor(
        [&] {
            pty.WriteToMaster("T1,42\n");
            return item->m_nReceivedRows.load() > 0;
        },
        kComWizardWait));
}

// The number is how often Next is pressed before Finish: 0 stays on step 1, 1 reaches step 2, and
// 2 reaches step 5.
void TestComWizard::typedDeviceFinishesFromAnyStep_data()
{
    QTest::addColumn<int>("nexts");
    QTest::newRow("step 1") << 0;
    QTest::newRow("step 2") << 1;
    QTest::newRow("step 5") << 2;
}

// A pseudo-terminal is no enumerated port: its path is typed, and Finish closes with
// OK from any step (it did nothing on steps 1 and 2).
void TestComWizard::typedDeviceFinishesFromAnyStep()
{
    QFETCH(int, nexts);
    ScriptedUi ui;
    PtyPair pty;
    QVERIFY(pty.Open());
    Records records;
    CdlgWizCOMSourceBase wizard(SerialSourceSettings(), records.list);
    QVERIFY(!ComWizardFind<QPushButton>(wizard, "c1")->isEnabled());
    QTest::keyClicks(ComWizardFind<QLineEdit>(wizard, "devicePath"), pty.SlavePath());
    QCOMPARE(wizard.Settings().devicePath, pty.SlavePath());
    QCOMPARE(wizard.ChosenPort(), 4);   // after the three listed ports
    QCOMPARE(ComWizardFind<QListWidget>(wizard, "c1022")->currentRow(), -1);
    for (int i = 0; i < nexts; ++i)
        ComWizardClick(wizard, "c32652");
    QCOMPARE(ComWizardFind<QPushButton>(wizard, "c32652")->isEnabled(), nexts < 2);   // never beyond the last step
    QVERIFY(ComWizardFind<QPushButton>(wizard, "c1")->isEnabled());
    ComWizardClick(wizard, "c1");
    QCOMPARE(wizard.result(), int(QDialog::Accepted));
    QVERIFY(ui.Messages().isEmpty());
    QCOMPARE(wizard.Settings().portNumber, QString("4"));
    // Guards the next check: mid(5) removes exactly "/dev/", so "/dev/pts/3" gives the name
    // "pts/3".
    QVERIFY(pty.SlavePath().startsWith("/dev/pts/"));
    QCOMPARE(wizard.Settings().name, pty.SlavePath().mid(5));   // no name given: "pts/N", not "N"

    // a typed path of a listed device selects it
    CdlgWizCOMSourceBase again(SerialSourceSettings(), records.list);
    // The keys arrive one at a time, so the partial paths match no device until the last character
    // completes the third entry: row 2, port 3.
    QTest::keyClicks(ComWizardFind<QLineEdit>(again, "devicePath"), QStringLiteral("/dev/ttyS0"));
    QCOMPARE(ComWizardFind<QListWidget>(again, "c1022")->currentRow(), 2);
    QCOMPARE(again.ChosenPort(), 3);
}

// Each row pairs a path with a part of the message expected for it. "%" stands for a file whose
// path is known only when the test runs.
void TestComWizard::deviceThatDoesNotOpenIsSaidOnFinish_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("said");
    QTest::newRow("no such device") << "/dev/vistrel-none" << "cannot be opened";
    QTest::newRow("not a terminal") << "%" << "cannot be used as a serial port";
    QTest::newRow("used by a source") << "/dev/ttyUSB1" << "already associated";
}

void TestComWizard::deviceThatDoesNotOpenIsSaidOnFinish()
{
    QFETCH(QString, path);
    QFETCH(QString, said);
    ScriptedUi ui;
    QTemporaryDir dir;
    // An ordinary file can be opened but is not a terminal, which separates the second message
    // from the first.
    QFile plain(dir.filePath("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    path.replace('%', plain.fileName());
    Records records;
    CdlgWizCOMSourceBase wizard(SerialSourceSettings(), records.list);
    QTest::keyClicks(ComWizardFind<QLineEdit>(wizard, "devicePath"), path);
    // Moves to step 2 first, so that the final check sees a real return to step 1 and not a wizard
    // that never left it.
    ComWizardClick(wizard, "c32652");
    ComWizardClick(wizard, "c1");
    // A dialog that has not been closed also reports Rejected, because its result starts at 0. An
    // accepted wizard would fail here.
    QCOMPARE(wizard.result(), int(QDialog::Rejected));   // still open
    QCOMPARE(ui.Messages().size(), 1);
    QVERIFY2(ui.Messages().first().text.contains(said), qPrintable(ui.Messages().first().text));
    // The refusal of a used port names the port by number and not by path, so the path is not
    // required in that one case.
    QVERIFY(ui.Messages().first().text.contains(path) || said == "already associated");
    QCOMPARE(wizard.CurrentStep(), 1);   // back where the device is named
}

QTEST_MAIN(TestComWizard)
#include "tst_comwizard.moc"
