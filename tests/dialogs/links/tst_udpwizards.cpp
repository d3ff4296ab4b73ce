// The new-UDP-source and new-UDP-target wizards, driven through their widgets by
// object name, and what the main frame makes of their results.

#include "LifecycleRig.h"
#include "ScriptedUi.h"
#include "links/UDPSource.h"
#include "links/UDPTarget.h"
#include "dialogs/links/dlgWizUDPSource.h"
#include "dialogs/links/dlgWizUDPTarget.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/UdpSocket.h"

#include <QApplication>
#include <QCheckBox>
#include <QHostAddress>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

namespace {

// Milliseconds for qWaitFor. The peer's Receive gets the same number, so both datagram tests allow
// an equally long wait.
constexpr int kUdpWizardsWait = 5000;
const QString kInUse = QStringLiteral("This port number is already in use. Please select a different port.");

// The search covers all descendants and matches both the type and the object name. A miss of
// either kind ends the whole test program through qFatal, so callers use the result without a null
// check.
template <typename T> T* UdpWizardsFind(QWidget& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

// Sends real key events instead of calling setText, so the edit's input filtering applies and the
// wizard sees each step. For "27019" it sees 2, 27, 270, 2701 and 27019, and a test that expects
// one message also proves that the shorter numbers raised none.
void TypePort(QWidget& dialog, const QString& text)
{
    auto* edit = UdpWizardsFind<QLineEdit>(dialog, "c1008");
    edit->clear();
    QTest::keyClicks(edit, text);
}

// The control must be a QPushButton; an edit or check box of that name would end in qFatal.
bool UdpWizardsEnabled(QWidget& dialog, const char* name) { return UdpWizardsFind<QPushButton>(dialog, name)->isEnabled(); }

// A free port the wizards accept (the system's own picks may lie above 49150).
int FreePortInRange()
{
    // The process id spreads the starting points, so test programs running side by side seldom
    // probe the same ports. Process 45123 starts at 20000 + 5123 = 25123. The highest candidate is
    // 39999 + 1999 = 41998, well under the wizards' upper limit.
    const int start = 20000 + int(QCoreApplication::applicationPid() % 20000);
    // 27019 is skipped even when it is free, because the source wizard refuses it as in use.
    for (int port = start; port < start + 2000; ++port)
        if (vx::UdpSocket::IsUdpPortFree(quint16(port)) && port != 27019)
            return port;
    // 0 means that none of the 2000 candidates was free. It cannot be mistaken for a result, since
    // the search starts at 20000 or higher.
    return 0;
}

// Keeps the order and the duplicates, so comparing the whole list checks the number of messages as
// well as their wording.
QStringList Texts(const ScriptedUi& ui)
{
    QStringList texts;
    for (const ShownMessage& m : ui.Messages())
        texts << m.text;
    return texts;
}

} // namespace

// Buttons are known here by object name only: c32652 goes on to page 2, c32651 goes back, c1
// accepts and c2 rejects. Tests of a wizard alone give it a CUDPManager of their own. Tests that
// need existing sources or targets, or that pass the result on, use a LifecycleRig and its frame's
// manager. That manager must be the one given to the wizard, or the ports already taken would not
// be seen.
class TestUdpWizards : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void typingStartsInTheNameAndTabLeavesTheDescription_data();
    void typingStartsInTheNameAndTabLeavesTheDescription();
    void sourcePortRule_data();
    void sourcePortRule();
    void sourcePortOfAnotherSourceIsTaken();
    void sourceBackResetsTheAddress();
    void sourceFinishCompletesTheRecordLayout_data();
    void sourceFinishCompletesTheRecordLayout();
    void sourceFromTheWizardReceivesARow();
    void targetOpensWithLocalBox();
    void targetPortRules();
    void editedTargetKeepsItsOwnPort();
    void targetFromTheWizardSends();
};

// Both wizards must behave alike here, so one test body serves them and the flag only picks which
// one is built.
void TestUdpWizards::typingStartsInTheNameAndTabLeavesTheDescription_data()
{
    QTest::addColumn<bool>("source");
    QTest::newRow("new source") << true;
    QTest::newRow("new target") << false;
}

// The wizard opened with no box focused, so the first typed text was lost, and Tab
// in the description typed a tab character instead of moving on.
void TestUdpWizards::typingStartsInTheNameAndTabLeavesTheDescription()
{
    QFETCH(bool, source);
    ScriptedUi ui;
    CUDPManager manager;
    // Held as a QDialog, the base both wizards share; the controls are then reached by name, which
    // are the same in the two.
    std::unique_ptr<QDialog> wizard;
    if (source)
        wizard = std::make_unique<CdlgWizUDPSourceBase>(UdpSourceSettings(), manager);
    else
        wizard = std::make_unique<CdlgWizUDPTargetBase>(UdpTargetSettings(), manager);
    wizard->show();
    // A window has to be active before any of its widgets can be the application's focus widget.
    QVERIFY(QTest::qWaitForWindowActive(wizard.get()));
    auto* name = UdpWizardsFind<QLineEdit>(*wizard, "c1001");
    // Removes whatever name the wizard opened with, so that the text compared below is exactly
    // what was typed.
    name->clear();
    // Focus may arrive a little after activation, hence the retrying compare. The cast gives both
    // sides the same pointer type, which QCOMPARE needs.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(name));
    // The keys go to whatever has the focus, not to the name edit directly; otherwise the test
    // would pass with the focus elsewhere.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Pumps"));
    QCOMPARE(name->text(), QStringLiteral("Pumps"));

    auto* description = UdpWizardsFind<QPlainTextEdit>(*wizard, "c1003");
    description->setPlainText(QStringLiteral("Tank"));
    description->setFocus();
    QTRY_VERIFY(description->hasFocus());
    QTest::keyClick(description, Qt::Key_Tab);
    QVERIFY(!description->hasFocus());
    // Losing the focus is not enough: the unchanged text shows that Tab was not also inserted as a
    // character.
    QCOMPARE(description->toPlainText(), QStringLiteral("Tank"));
}

// The accepted range is 1025 to 49150, both included, and the numbers just outside it grey Next
// without a message. Only the link port, which lies inside the range, is refused with one.
void TestUdpWizards::sourcePortRule_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("next");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("1024") << "1024" << false << QStringList();
    QTest::newRow("1025") << "1025" << true << QStringList();
    QTest::newRow("49150") << "49150" << true << QStringList();
    QTest::newRow("49151") << "49151" << false << QStringList();
    QTest::newRow("link port") << "27019" << false << QStringList{kInUse};
    // The edit drops each x, so 5000 is left and Next is enabled.
    QTest::newRow("letters are not typed") << "5x0x0x0" << true << QStringList();
}

void TestUdpWizards::sourcePortRule()
{
    QFETCH(QString, port);
    QFETCH(bool, next);
    QFETCH(QStringList, messages);
    ScriptedUi ui;
    CUDPManager manager;
    CdlgWizUDPSourceBase wizard(UdpSourceSettings(), manager);
    QCOMPARE(wizard.windowTitle(), QString("New UDP Data Source Wizard - IP Address and Port"));
    QVERIFY(!UdpWizardsEnabled(wizard, "c32652"));   // port 0
    TypePort(wizard, port);
    QCOMPARE(UdpWizardsEnabled(wizard, "c32652"), next);
    // An exact comparison: the in-range rows must show nothing, and the link port must show its
    // message once although five keys were typed.
    QCOMPARE(Texts(ui), messages);
}

void TestUdpWizards::sourcePortOfAnotherSourceIsTaken()
{
    LifecycleRig rig;
    const int port = FreePortInRange();
    // The source has to exist before the port is typed, because the wizard looks for it in the
    // manager at that moment.
    QVERIFY(rig.AddUdpSource(port));
    CdlgWizUDPSourceBase wizard(UdpSourceSettings(), rig.frame.m_udpManager);
    TypePort(wizard, QString::number(port));
    QVERIFY(!UdpWizardsEnabled(wizard, "c32652"));
    // Counts only this text, so other messages the rig may have collected do not matter.
    QCOMPARE(Texts(rig.ui).count(kInUse), 1);
}

void TestUdpWizards::sourceBackResetsTheAddress()
{
    ScriptedUi ui;
    CUDPManager manager;
    UdpSourceSettings settings;
    // A valid port from the start lets Next work without typing.
    settings.port = 5000;
    CdlgWizUDPSourceBase wizard(settings, manager);
    QVERIFY(UdpWizardsFind<QCheckBox>(wizard, "c1054")->isChecked());
    QVERIFY(!UdpWizardsFind<QLineEdit>(wizard, "c1128")->isEnabled());
    // Unticking the box comes first, as it would for a user: the address edit is disabled while
    // the box is on.
    UdpWizardsFind<QCheckBox>(wizard, "c1054")->setChecked(false);
    UdpWizardsFind<QLineEdit>(wizard, "c1128")->setText("10.1.2.3");
    QTest::mouseClick(UdpWizardsFind<QPushButton>(wizard, "c32652"), Qt::LeftButton);
    QCOMPARE(wizard.CurrentPage(), 2);
    // Next has already copied the address into the settings, before Finish is pressed.
    QCOMPARE(wizard.Settings().address, QString("10.1.2.3"));
    QVERIFY(UdpWizardsEnabled(wizard, "c1") && UdpWizardsEnabled(wizard, "c32651") && !UdpWizardsEnabled(wizard, "c32652"));
    QTest::mouseClick(UdpWizardsFind<QPushButton>(wizard, "c32651"), Qt::LeftButton);
    QCOMPARE(wizard.CurrentPage(), 1);
    QVERIFY(UdpWizardsFind<QCheckBox>(wizard, "c1054")->isChecked());
    QCOMPARE(UdpWizardsFind<QLineEdit>(wizard, "c1128")->text(), QString("127.0.0.1"));
    QVERIFY(!UdpWizardsFind<QLineEdit>(wizard, "c1128")->isEnabled());
    QVERIFY(ui.Messages().isEmpty());
}

// The first record starts right after the prefix, so "$ABCD" gives offset 5. With the box off the
// same text stays in the edit but must not count, which gives 0.
void TestUdpWizards::sourceFinishCompletesTheRecordLayout_data()
{
    QTest::addColumn<bool>("usePrefix");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("firstOffset");
    QTest::newRow("five-character prefix") << true << "$ABCD" << 5;
    QTest::newRow("prefix not used") << false << "$ABCD" << 0;
}

void TestUdpWizards::sourceFinishCompletesTheRecordLayout()
{
    QFETCH(bool, usePrefix);
    QFETCH(QString, prefix);
    QFETCH(int, firstOffset);
    ScriptedUi ui;
    CUDPManager manager;
    CdlgWizUDPSourceBase wizard(UdpSourceSettings(), manager);
    UdpWizardsFind<QLineEdit>(wizard, "c1001")->setText("Engine");
    TypePort(wizard, "6000");
    QTest::mouseClick(UdpWizardsFind<QPushButton>(wizard, "c32652"), Qt::LeftButton);
    QCOMPARE(wizard.windowTitle(), QString("New UDP Data Source Wizard - General Datagram Structure"));
    QVERIFY(UdpWizardsFind<QRadioButton>(wizard, "c522")->isChecked());   // comma delimited by default
    QVERIFY(UdpWizardsFind<QRadioButton>(wizard, "c524")->isChecked());
    QVERIFY(!UdpWizardsFind<QLineEdit>(wizard, "c1121")->isEnabled());
    // Ticked in both rows to show that it enables the prefix edit; the row's own value is set only
    // after the text is in place.
    UdpWizardsFind<QCheckBox>(wizard, "c1132")->setChecked(true);
    QVERIFY(UdpWizardsFind<QLineEdit>(wizard, "c1121")->isEnabled());
    UdpWizardsFind<QLineEdit>(wizard, "c1121")->setText(prefix);
    UdpWizardsFind<QCheckBox>(wizard, "c1132")->setChecked(usePrefix);
    // c524 and c522 were the defaults, so these two clicks leave both of them. The keyIsExternalId
    // and commaDelimited checks below depend on that.
    QTest::mouseClick(UdpWizardsFind<QRadioButton>(wizard, "c525"), Qt::LeftButton);
    QTest::mouseClick(UdpWizardsFind<QRadioButton>(wizard, "c521"), Qt::LeftButton);
    QTest::mouseClick(UdpWizardsFind<QPushButton>(wizard, "c1"), Qt::LeftButton);
    QCOMPARE(wizard.result(), int(QDialog::Accepted));

    const UdpSourceSettings& s = wizard.Settings();
    QCOMPARE(s.name, QString("Engine"));
    QCOMPARE(s.port, 6000);
    QCOMPARE(s.usePrefix, usePrefix);
    QCOMPARE(s.firstRecordOffset, firstOffset);
    // The test enters neither 36 nor 4, and both hold in the two rows whatever the prefix does to
    // the first offset.
    QCOMPARE(s.recordStride, 36);
    QCOMPARE(s.valueOffset, 4);
    QVERIFY(s.keyIsExternalId);
    QVERIFY(!s.commaDelimited);
    QCOMPARE(manager.m_sources.GetCount(), 0);   // the main frame adds it, not the wizard
}

void TestUdpWizards::sourceFromTheWizardReceivesARow()
{
    LifecycleRig rig;
    const int port = FreePortInRange();
    UdpSourceSettings start;
    // In a fresh rig the frame's next name is UDPSource1, and it has to pass through the wizard
    // untouched to reach the entry checked below.
    start.name = rig.frame.NextUdpSourceName();
    CdlgWizUDPSourceBase wizard(start, rig.frame.m_udpManager);
    TypePort(wizard, QString::number(port));
    QTest::mouseClick(UdpWizardsFind<QPushButton>(wizard, "c32652"), Qt::LeftButton);
    QTest::mouseClick(UdpWizardsFind<QPushButton>(wizard, "c1"), Qt::LeftButton);
    // The wizard only collects settings. The frame makes the source, and the second argument tells
    // it whether the wizard was accepted.
    CDataSourceVL* entry = rig.frame.AddUDPSource(wizard.Settings(), wizard.result() == QDialog::Accepted);
    QVERIFY(entry);
    QCOMPARE(entry->GetName(), QString("UDPSource1"));

    SensorSettings sensor;
    sensor.name = QStringLiteral("T1");
    // This id has to equal the first field of the row sent below, or the row would not be matched
    // to the template.
    sensor.idText = QStringLiteral("T1");
    sensor.elementNames = QStringList{"speed"};
    CUDPSourceSensorItem* item = rig.frame.AddSensorToSource(entry, sensor);
    QVERIFY(item);

    // the template counts every row matched to it (values are kept once something subscribes)
    vx::UdpSocket peer;
    QVERIFY(peer.Open());
    // The row is sent again on every poll, since UDP promises no delivery and one lost datagram
    // must not fail the test. qWaitFor also runs the event loop between polls.
    QVERIFY(QTest::qWaitFor(
        [&] {
            // A comma-separated row fits because the test left the wizard's layout choices at
            // their defaults.
            peer.SendTo(QByteArray("T1,42.5"), QHostAddress::LocalHost, quint16(port));
            return item->m_nReceivedRows.load() > 0;
        },
        kUdpWizardsWait));
}

void TestUdpWizards::targetOpensWithLocalBox()
{
    ScriptedUi ui;
    CUDPManager manager;
    CdlgWizUDPTargetBase local(UdpTargetSettings(), manager);
    QCOMPARE(local.windowTitle(), QString("New UDP Data Target Wizard - Welcome"));
    QVERIFY(UdpWizardsFind<QCheckBox>(local, "c1054")->isChecked());
    QVERIFY(!UdpWizardsFind<QLineEdit>(local, "c1128")->isEnabled());

    // Any address other than the local one must open with the box off and the edit usable, so that
    // editing a remote target does not lose its address.
    UdpTargetSettings remote;
    remote.address = QStringLiteral("192.0.2.7");
    CdlgWizUDPTargetBase other(remote, manager);
    QVERIFY(!UdpWizardsFind<QCheckBox>(other, "c1054")->isChecked());
    QVERIFY(UdpWizardsFind<QLineEdit>(other, "c1128")->isEnabled());
    QCOMPARE(UdpWizardsFind<QLineEdit>(other, "c1128")->text(), QString("192.0.2.7"));
}

void TestUdpWizards::targetPortRules()
{
    LifecycleRig rig;
    QVERIFY(rig.AddUdpTarget(5000));
    CdlgWizUDPTargetBase wizard(UdpTargetSettings(), rig.frame.m_udpManager);
    // Drops anything shown while the target was added or the wizard opened, so the count below
    // starts from zero.
    rig.ui.Clear();
    TypePort(wizard, "5000");   // another target sends there, whatever its address
    QVERIFY(!UdpWizardsEnabled(wizard, "c32652"));
    QCOMPARE(Texts(rig.ui).count(kInUse), 1);

    rig.ui.Clear();
    TypePort(wizard, "70000");   // the range is checked only on Next
    QVERIFY(UdpWizardsEnabled(wizard, "c32652"));
    UdpWizardsFind<QLineEdit>(wizard, "c1001")->setText("Rover");
    QTest::mouseClick(UdpWizardsFind<QPushButton>(wizard, "c32652"), Qt::LeftButton);
    // The refused Next leaves the wizard on page 1, with the buttons of that page.
    QCOMPARE(wizard.CurrentPage(), 1);
    QCOMPARE(Texts(rig.ui),
             QStringList{"Invalid port number. Please enter a valid port number between 1024 and 49151."});
    QVERIFY(!UdpWizardsEnabled(wizard, "c1") && !UdpWizardsEnabled(wizard, "c32651") && UdpWizardsEnabled(wizard, "c32652"));
    QCOMPARE(wizard.Settings().name, QString("Rover"));   // written before the check
    // The name was taken but 70000 was not: the port keeps its starting value of 0.
    QCOMPARE(wizard.Settings().port, 0);

    TypePort(wizard, "6001");
    QTest::mouseClick(UdpWizardsFind<QPushButton>(wizard, "c32652"), Qt::LeftButton);
    QCOMPARE(wizard.CurrentPage(), 2);
    QCOMPARE(wizard.windowTitle(), QString("New UDP Data Target Wizard - Success"));
    QCOMPARE(wizard.Settings().port, 6001);
    QTest::mouseClick(UdpWizardsFind<QPushButton>(wizard, "c32651"), Qt::LeftButton);
    QTest::mouseClick(UdpWizardsFind<QPushButton>(wizard, "c2"), Qt::LeftButton);
    // Since the settings survive a cancel, a caller must look at result() before using them, as
    // the tests that call the frame do.
    QCOMPARE(wizard.result(), int(QDialog::Rejected));
    QCOMPARE(wizard.Settings().port, 6001);   // what page 2 took stays
}

// "Edit Data Target" used to call the target's own port taken and grey Next: only
// another target's port counts.
void TestUdpWizards::editedTargetKeepsItsOwnPort()
{
    LifecycleRig rig;
    CDataTargetVL* edited = rig.AddUdpTarget(5000);
    // The second target supplies a port that really is taken, to set against the edited target's
    // own 5000.
    QVERIFY(edited && rig.AddUdpTarget(5001));
    // The cast is valid because AddUdpTarget made this entry.
    const auto* target = static_cast<const CUDPTarget*>(edited->Target());
    rig.ui.Clear();
    // The last argument names the target being edited, so its port is left out of the search for
    // ports in use.
    CdlgWizUDPTargetBase wizard(CMainFrameCore::SettingsOf(*target), rig.frame.m_udpManager, nullptr, target);
    QVERIFY(UdpWizardsEnabled(wizard, "c32652"));
    QVERIFY(!Texts(rig.ui).contains(kInUse));
    TypePort(wizard, "5001");
    QVERIFY(!UdpWizardsEnabled(wizard, "c32652"));
    QCOMPARE(Texts(rig.ui).count(kInUse), 1);
    // Going back to 5000 enables Next again, so an earlier refusal does not stick.
    TypePort(wizard, "5000");
    QVERIFY(UdpWizardsEnabled(wizard, "c32652"));
}

void TestUdpWizards::targetFromTheWizardSends()
{
    const int port = FreePortInRange();
    vx::UdpSocket peer;
    // The peer holds the port before the wizard is asked about it. The wizard must still accept
    // it, because a target sends to the port and only other targets' ports count.
    QVERIFY(peer.Open() && peer.Bind(quint16(port)));
    LifecycleRig rig;
    CdlgWizUDPTargetBase wizard(UdpTargetSettings(), rig.frame.m_udpManager);
    TypePort(wizard, QString::number(port));
    QTest::mouseClick(UdpWizardsFind<QPushButton>(wizard, "c32652"), Qt::LeftButton);
    QTest::mouseClick(UdpWizardsFind<QPushButton>(wizard, "c1"), Qt::LeftButton);
    CDataTargetVL* entry = rig.frame.AddUDPTarget(wizard.Settings(), wizard.result() == QDialog::Accepted);
    QVERIFY(entry);
    auto* target = static_cast<CUDPTarget*>(entry->Target());
    CUDPTargetCommand* command = target->AddCommand(0, QStringLiteral("Go"), QStringLiteral("GO"));
    QVERIFY(command);
    // The text is built before the command is sent; a negative result would mean failure.
    QVERIFY(target->BuildCommandText(*command) >= 0);
    QCOMPARE(target->SendCommand(*command), 1);
    // The zero fill ends the received bytes for QByteArray(buffer), which reads up to the first
    // zero. That holds for datagrams shorter than 600 bytes.
    char buffer[600] = {};
    vx::UdpSocket::Datagram info;
    QCOMPARE(peer.Receive(buffer, sizeof buffer, info, kUdpWizardsWait), vx::UdpSocket::RecvStatus::Datagram);
    // Only the beginning is compared, so a terminator after the command text is allowed.
    QVERIFY(QByteArray(buffer).startsWith("GO"));
}

// Creates the QApplication that widgets need and runs the slots in the order of their declaration.
// The .moc include after it is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestUdpWizards)
#include "tst_udpwizards.moc"
