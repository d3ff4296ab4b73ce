// The source configuration dialog, driven through its widgets by object name, and
// the main frame taking its settings into a UDP source.

#include "LifecycleRig.h"
#include "WidgetTesting.h"
#include "links/UDPSource.h"
#include "dialogs/links/dlgConfigureSource.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/UdpSocket.h"

#include <QCheckBox>
#include <QHostAddress>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Longest wait in milliseconds for a datagram to be counted; a row that arrives sooner ends the
// wait at once.
constexpr int kConfigureSourceWait = 5000;

void ConfigureSourceClick(QWidget& dialog, const char* name) { ClickControl(dialog, name); }
// Replaces the whole text. QLineEdit::setText goes past any validator and does not emit
// textEdited, so tests of what the edit refuses must send key presses instead.
void ConfigureSourceType(QWidget& dialog, const char* name, const QString& text) { FindControl<QLineEdit>(dialog, name)->setText(text); }

// Fills the fields with recognisable values, so that a setting lost on the way shows up in a
// comparison. The offset of 3 equals the length of the prefix "$EN".
UdpSourceSettings Sample()
{
    UdpSourceSettings s;
    s.name = QStringLiteral("Engine");
    s.description = QStringLiteral("bay 2");
    s.address = QStringLiteral("127.0.0.1");
    s.port = 6100;
    s.commaDelimited = true;
    s.keyIsExternalId = true;
    s.usePrefix = true;
    s.prefix = QStringLiteral("$EN");
    s.firstRecordOffset = 3;
    s.multiSensor = true;
    return s;
}

// Compares field by field, including the stride and the value offset that Sample() leaves at their
// defaults. A field added to UdpSourceSettings must be added here too, or its loss will go
// unnoticed.
bool Same(const UdpSourceSettings& a, const UdpSourceSettings& b)
{
    return a.name == b.name && a.description == b.description && a.address == b.address && a.port == b.port &&
           a.commaDelimited == b.commaDelimited && a.keyIsExternalId == b.keyIsExternalId &&
           a.usePrefix == b.usePrefix && a.prefix == b.prefix && a.firstRecordOffset == b.firstRecordOffset &&
           a.multiSensor == b.multiSensor && a.recordStride == b.recordStride && a.valueOffset == b.valueOffset;
}

// The cast is unchecked: the entry must be non-null and hold a UDP source, as those made by
// AddUDPSource in these tests do.
CUDPSource& SourceOf(CDataSourceVL* entry) { return *static_cast<CUDPSource*>(entry->Source()); }

// Sends the row to the port until the template has counted one more row.
bool Receives(CUDPSourceSensorItem* item, int port)
{
    vx::UdpSocket peer;
    if (!peer.Open())
        return false;
    // Rows counted earlier must not satisfy the wait, so the count is compared with its value at
    // the start. This lets one test call the helper twice on the same item, once for each port.
    const int before = item->m_nReceivedRows.load();
    return QTest::qWaitFor(
        [&] {
            // Sent again at every poll, because UDP does not promise delivery and the source may
            // not be listening yet when the first datagram leaves.
            peer.SendTo(QByteArray("T1,42.5"), QHostAddress::LocalHost, quint16(port));
            return item->m_nReceivedRows.load() > before;
        },
        kConfigureSourceWait);
}

} // namespace

// The tests fall into three groups: the dialog alone, the dialog's settings handed to the main
// frame, and a source that is receiving while it is reconfigured. Those that need a frame make
// their own LifecycleRig, so sources do not carry over.
class TestConfigureSource : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensWithTheSettings();
    void unchangedOkKeepsEverything();
    void prefixOffKeepsItsText();
    void prefixOnWithEmptyEdit();
    void stringIdsReopenAsNoIds();
    void cancelChangesNothing();
    void portWithoutDigitsIsZero();
    void longPrefixIsCut();
    void runningSourceMovesToTheNewPort();
    void pausedSourceStaysPaused();
};

// Needs no frame, since the dialog works from a settings value. The last lines show that unticking
// the prefix box disables its edit and changes Settings() at once, before OK is pressed.
void TestConfigureSource::opensWithTheSettings()
{
    CdlgConfigureSource dialog(Sample());
    QCOMPARE(dialog.windowTitle(), QString("Configure Source Data"));
    QCOMPARE(FindControl<QLineEdit>(dialog, "c1001")->text(), QString("Engine"));
    QCOMPARE(FindControl<QLineEdit>(dialog, "c1003")->text(), QString("bay 2"));
    QCOMPARE(FindControl<QLineEdit>(dialog, "c1128")->text(), QString("127.0.0.1"));
    QCOMPARE(FindControl<QLineEdit>(dialog, "c1008")->text(), QString("6100"));
    QCOMPARE(FindControl<QLineEdit>(dialog, "c1121")->text(), QString("$EN"));
    QVERIFY(FindControl<QCheckBox>(dialog, "c1132")->isChecked());
    QVERIFY(FindControl<QLineEdit>(dialog, "c1121")->isEnabled());
    QVERIFY(FindControl<QCheckBox>(dialog, "c1006")->isChecked());
    QVERIFY(FindControl<QRadioButton>(dialog, "c522")->isChecked());
    QVERIFY(FindControl<QRadioButton>(dialog, "c525")->isChecked());
    ConfigureSourceClick(dialog, "c1132");
    QVERIFY(!FindControl<QLineEdit>(dialog, "c1121")->isEnabled());
    QVERIFY(!dialog.Settings().usePrefix);
}

void TestConfigureSource::unchangedOkKeepsEverything()
{
    LifecycleRig rig;
    UdpSourceSettings start = Sample();
    // A port that is free on this machine takes the place of the fixed 6100.
    start.port = LifecycleRig::FreeUdpPort();
    CDataSourceVL* entry = rig.frame.AddUDPSource(start);
    QVERIFY(entry);
    // Read back from the source and not taken from start, so the comparisons measure what the
    // dialog and the second configuration change, not what adding the source may have changed.
    const UdpSourceSettings before = CMainFrameCore::SettingsOf(SourceOf(entry));
    CdlgConfigureSource dialog(before);
    ConfigureSourceClick(dialog, "c1");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(Same(dialog.Settings(), before));
    // The last argument carries the dialog's result, true for OK. The cancel test passes false and
    // expects the call to return false.
    QVERIFY(rig.frame.ConfigureUDPSource(entry, dialog.Settings(), true));
    QVERIFY(Same(CMainFrameCore::SettingsOf(SourceOf(entry)), before));
    QCOMPARE(SourceOf(entry).m_nPrefixLength, 3);
}

// With the prefix switched off, the stored text must survive, so that switching it on again later
// finds "$EN". The offset of 3 has to stay as well, although no prefix is in use.
void TestConfigureSource::prefixOffKeepsItsText()
{
    LifecycleRig rig;
    CDataSourceVL* entry = rig.frame.AddUDPSource(Sample());
    CdlgConfigureSource dialog(CMainFrameCore::SettingsOf(SourceOf(entry)));
    ConfigureSourceClick(dialog, "c1132");
    ConfigureSourceType(dialog, "c1121", "$XX");   // not read while the prefix is off
    ConfigureSourceClick(dialog, "c1");
    QVERIFY(rig.frame.ConfigureUDPSource(entry, dialog.Settings()));
    QVERIFY(!SourceOf(entry).m_bUsePrefix);
    QCOMPARE(SourceOf(entry).m_strPrefix, QString("$EN"));
    QCOMPARE(SourceOf(entry).m_nFirstRecordOffset, 3);
}

// An empty prefix that is switched on is a valid state: the flag is kept and the length is 0.
void TestConfigureSource::prefixOnWithEmptyEdit()
{
    LifecycleRig rig;
    UdpSourceSettings start = Sample();
    start.usePrefix = false;
    start.prefix.clear();
    start.firstRecordOffset = 0;
    CDataSourceVL* entry = rig.frame.AddUDPSource(start);
    CdlgConfigureSource dialog(CMainFrameCore::SettingsOf(SourceOf(entry)));
    QVERIFY(!FindControl<QLineEdit>(dialog, "c1121")->isEnabled());
    ConfigureSourceClick(dialog, "c1132");
    ConfigureSourceClick(dialog, "c1");
    QVERIFY(rig.frame.ConfigureUDPSource(entry, dialog.Settings()));
    QVERIFY(SourceOf(entry).m_bUsePrefix);
    // QString compares a null and an empty string as equal, so this holds for either.
    QCOMPARE(SourceOf(entry).m_strPrefix, QString());
    QCOMPARE(SourceOf(entry).m_nPrefixLength, 0);
}

// Three radio buttons for the ids share one stored flag, keyIsExternalId. Choosing string ids
// (c524) clears it just as no ids (c523) does, so a dialog opened from the stored settings cannot
// tell them apart and shows c523.
void TestConfigureSource::stringIdsReopenAsNoIds()
{
    LifecycleRig rig;
    CDataSourceVL* entry = rig.frame.AddUDPSource(Sample());
    CdlgConfigureSource dialog(CMainFrameCore::SettingsOf(SourceOf(entry)));
    ConfigureSourceClick(dialog, "c524");
    QVERIFY(!FindControl<QRadioButton>(dialog, "c525")->isChecked());
    ConfigureSourceClick(dialog, "c521");
    ConfigureSourceClick(dialog, "c1");
    QVERIFY(rig.frame.ConfigureUDPSource(entry, dialog.Settings()));
    QVERIFY(!SourceOf(entry).m_bKeyIsExternalId);
    QVERIFY(!SourceOf(entry).m_bCommaDelimited);
    CdlgConfigureSource again(CMainFrameCore::SettingsOf(SourceOf(entry)));
    QVERIFY(FindControl<QRadioButton>(again, "c523")->isChecked());
    QVERIFY(FindControl<QRadioButton>(again, "c521")->isChecked());
}

// Touches the edits, the check boxes and the radio buttons before cancelling, then hands the
// edited settings to the frame with false. The source must still match what was read before the
// dialog opened.
void TestConfigureSource::cancelChangesNothing()
{
    LifecycleRig rig;
    CDataSourceVL* entry = rig.frame.AddUDPSource(Sample());
    const UdpSourceSettings before = CMainFrameCore::SettingsOf(SourceOf(entry));
    CdlgConfigureSource dialog(before);
    ConfigureSourceType(dialog, "c1001", "Other");
    ConfigureSourceType(dialog, "c1003", "else");
    ConfigureSourceType(dialog, "c1128", "10.0.0.9");
    ConfigureSourceType(dialog, "c1008", "7000");
    ConfigureSourceClick(dialog, "c1132");
    ConfigureSourceClick(dialog, "c1006");
    ConfigureSourceClick(dialog, "c521");
    ConfigureSourceClick(dialog, "c523");
    ConfigureSourceClick(dialog, "c2");
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!rig.frame.ConfigureUDPSource(entry, dialog.Settings(), false));
    QVERIFY(Same(CMainFrameCore::SettingsOf(SourceOf(entry)), before));
}

void TestConfigureSource::portWithoutDigitsIsZero()
{
    CdlgConfigureSource dialog(Sample());
    // Key presses go through the edit's own checks, so the letter is dropped and 6100 stays. The
    // empty text below is set directly, and the dialog reads it as port 0.
    QTest::keyClicks(FindControl<QLineEdit>(dialog, "c1008"), "x");   // refused by the edit
    QCOMPARE(FindControl<QLineEdit>(dialog, "c1008")->text(), QString("6100"));
    ConfigureSourceType(dialog, "c1008", "");
    ConfigureSourceClick(dialog, "c1");
    QCOMPARE(dialog.Settings().port, 0);
}

// A prefix holds at most 31 characters. Of the 40 given here, the dialog shows 31.
void TestConfigureSource::longPrefixIsCut()
{
    LifecycleRig rig;
    CDataSourceVL* entry = rig.frame.AddUDPSource(Sample());
    UdpSourceSettings s = CMainFrameCore::SettingsOf(SourceOf(entry));
    s.prefix = QString(40, QLatin1Char('P'));
    CdlgConfigureSource dialog(s);
    QCOMPARE(FindControl<QLineEdit>(dialog, "c1121")->text().size(), 31);
    // the main frame cuts what other callers hand it as well
    QVERIFY(rig.frame.ConfigureUDPSource(entry, s));
    QCOMPARE(SourceOf(entry).m_strPrefix.size(), 31);
    QCOMPARE(SourceOf(entry).m_nPrefixLength, 31);
}

// Changes the port under a source that has already received a row, then checks that the same
// sensor item goes on counting on the new port and that the old one is released.
void TestConfigureSource::runningSourceMovesToTheNewPort()
{
    LifecycleRig rig;
    UdpSourceSettings start;
    start.port = LifecycleRig::FreeUdpPort();
    CDataSourceVL* entry = rig.frame.AddUDPSource(start);
    SensorSettings sensor;
    sensor.name = sensor.idText = QStringLiteral("T1");
    sensor.elementNames = QStringList{"speed"};
    CUDPSourceSensorItem* item = rig.frame.AddSensorToSource(entry, sensor);
    // Proves that the source works before the move; otherwise a failure afterwards could not be
    // blamed on the change of port.
    QVERIFY(item && Receives(item, start.port));

    // Chosen while the source still listens on start.port. That port is in use and so not free,
    // which keeps the two numbers apart.
    const int moved = LifecycleRig::FreeUdpPort();
    CdlgConfigureSource dialog(CMainFrameCore::SettingsOf(SourceOf(entry)));
    ConfigureSourceType(dialog, "c1008", QString::number(moved));
    ConfigureSourceClick(dialog, "c1");
    QVERIFY(rig.frame.ConfigureUDPSource(entry, dialog.Settings()));
    QCOMPARE(SourceOf(entry).m_nPort, moved);
    QVERIFY(SourceOf(entry).IsReceiving());
    QVERIFY(Receives(item, moved));
    // The old socket must be closed by the move, or its port would still be taken here.
    QVERIFY(vx::UdpSocket::IsUdpPortFree(quint16(start.port)));
}

// Pausing stops reception but does not give up the port. A change of port made during the pause
// must keep both halves of that state and must not start the source again.
void TestConfigureSource::pausedSourceStaysPaused()
{
    LifecycleRig rig;
    UdpSourceSettings start;
    start.port = LifecycleRig::FreeUdpPort();
    CDataSourceVL* entry = rig.frame.AddUDPSource(start);
    QVERIFY(SourceOf(entry).IsReceiving());
    rig.frame.PauseAllSources();
    QVERIFY(!SourceOf(entry).IsReceiving());
    UdpSourceSettings s = CMainFrameCore::SettingsOf(SourceOf(entry));
    s.port = LifecycleRig::FreeUdpPort();
    QVERIFY(rig.frame.ConfigureUDPSource(entry, s));
    QVERIFY(!SourceOf(entry).IsReceiving());
    // The new port is already bound although nothing is being received, so resuming has nothing
    // left to claim.
    QVERIFY(!vx::UdpSocket::IsUdpPortFree(quint16(s.port)));
    rig.frame.ResumeAllSources();
    QVERIFY(SourceOf(entry).IsReceiving());
}

QTEST_MAIN(TestConfigureSource)
#include "tst_configuresource.moc"
