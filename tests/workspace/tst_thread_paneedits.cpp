// Editing sources and targets from their panes: the dialog edits a copy, and after
// OK and after Cancel whatever ran before runs on.

#include "LifecycleRig.h"
#include "LinkTesting.h"
#include "LoopbackDevice.h"
#include "ModelTesting.h"
#include "display/OutputWindow.h"
#include "links/COMTarget.h"
#include "links/CSVSource.h"
#include "links/DataSender.h"
#include "links/UDPSource.h"
#include "links/UDPTarget.h"
#include "model/ModelLock.h"
#include "model/UDPSourceSensorItem.h"
#include "model/UDPTargetCommand.h"
#include "workspace/PaneHooks.h"
#include "workspace/SourcePane.h"
#include "workspace/TargetPane.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// Answers the next modal dialog (OK or Cancel) once it is open; `seen` tells whether one opened.
void AnswerNextDialog(bool accept, bool* seen)
{
    *seen = false;
    // The zero timer fires in the event loop that the modal dialog runs while the click is still
    // on the stack, so this call has to come before the click. If no modal dialog is active at
    // that moment, nothing is answered and `seen` stays false. The variable behind `seen` must
    // live until the timer has fired.
    QTimer::singleShot(0, qApp, [accept, seen] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            *seen = true;
            accept ? dialog->accept() : dialog->reject();
        }
    });
}

// `rig` is declared first because the panes and hooks are built from it; it is therefore also
// destroyed last.
struct PaneRig
{
    PaneRig() : sourcePane(rig.frame), targetPane(rig.frame), hooks(&rig.hooks, &sourcePane, &targetPane, nullptr)
    {
        rig.frame.SetHooks(&hooks);
    }
    // Runs before any member is destroyed. Without it the frame, which lives on inside `rig`,
    // would still point at `hooks` after that object is gone.
    ~PaneRig() { rig.frame.SetHooks(&rig.hooks); }

    // A UDP target aimed at the device, with a window that sends its command on every pass.
    CDataTargetVL* AddSendingTarget()
    {
        // The device has to be open first, since the target is aimed at its port. Each failure
        // gives null, which callers check.
        if (!device.Open())
            return nullptr;
        CDataTargetVL* entry = rig.AddUdpTarget(device.Port());
        if (!entry)
            return nullptr;
        CDataTargetBase* target = entry->Target();
        CUDPTargetCommand* command = target->AddCommand(0, QStringLiteral("p"), QStringLiteral("PING"));
        target->BuildCommandText(*command);
        // Held until the return, so a thread that takes the same lock finds the window either
        // absent or complete with its mode, command and binding.
        vx::ModelLocker lock(vx::ModelLock());
        auto* window = AddComponent<COutputWindow>(rig.system.m_listOutputWindows, OUTPUTWIN_COMMAND);
        // The tests feed no values, so the repeated PINGs they wait for depend on this mode.
        window->m_nSendMode = 2;
        window->SetTargetCommand(command->id, command);
        target->AttachOutputWindow(window);
        return entry;
    }

    LifecycleRig rig;
    LoopbackDevice device;
    CPaneUDPSource sourcePane;
    CPaneUDPTarget targetPane;
    CPaneHooks hooks;
};

// Finds buttons by object name, not by caption; the result is null when the pane has no such
// button.
QPushButton* Button(QWidget& pane, const char* name)
{
    return pane.findChild<QPushButton*>(QLatin1String(name));
}

} // namespace

class TestThreadPaneEdits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void editedUdpTargetKeepsSending_data();
    void editedUdpTargetKeepsSending();
    void pausedUdpTargetStaysPausedAfterEdit();
    void comTargetOpensNoDialog();
    void editedUdpSourceKeepsReceiving_data();
    void editedUdpSourceKeepsReceiving();
    void editedCsvSourceReplaysOnFromItsRow_data();
    void editedCsvSourceReplaysOnFromItsRow();
    void newFileRestartsTheReplay();
};

void TestThreadPaneEdits::editedUdpTargetKeepsSending_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("Cancel") << false;
    QTest::newRow("OK") << true;
}

void TestThreadPaneEdits::editedUdpTargetKeepsSending()
{
    QFETCH(bool, accept);
    PaneRig p;
    CDataTargetVL* entry = p.AddSendingTarget();
    QVERIFY(entry);
    // The click below edits the pane's current target, so that has to be the one just added.
    QCOMPARE(p.targetPane.CurrentTarget(), entry);
    for (int i = 0; i < 3; ++i)
        QVERIFY(p.device.Receive().startsWith("PING"));

    bool seen = false;
    AnswerNextDialog(accept, &seen);
    Button(p.targetPane, "c1148")->click();
    QVERIFY(seen);
    QVERIFY(entry->Target()->m_sender.IsRunning());
    // Throws away what was sent before and during the edit. Otherwise PINGs still queued could
    // satisfy the loop below even if the sender had stopped.
    p.device.Drain();
    for (int i = 0; i < 3; ++i)
        QVERIFY(p.device.Receive().startsWith("PING"));
}

void TestThreadPaneEdits::pausedUdpTargetStaysPausedAfterEdit()
{
    PaneRig p;
    CDataTargetVL* entry = p.AddSendingTarget();
    QVERIFY(entry);
    p.targetPane.OnPauseOutgoing();
    CDataTargetBase* target = entry->Target();
    QVERIFY(target->m_sender.GetThread()->IsPaused());
    // Taken after the pause, so the difference checked below comes from the edit alone.
    const int launches = target->m_sender.LaunchCount();

    bool seen = false;
    AnswerNextDialog(true, &seen);
    Button(p.targetPane, "c1148")->click();
    QVERIFY(seen);
    // a new sender, launched and waiting to be released
    QVERIFY(target->m_sender.GetThread());
    // OK replaces the sender: a count of 1 before the edit has to be 2 after it, and the new
    // sender must still not be running.
    QCOMPARE(target->m_sender.LaunchCount(), launches + 1);
    QVERIFY(!target->m_sender.IsRunning());
}

void TestThreadPaneEdits::comTargetOpensNoDialog()
{
    PaneRig p;
    auto target = std::make_unique<CCOMTarget>();
    target->id = 602;
    // The manager gets a plain pointer while the unique_ptr keeps the target, so the entry is
    // removed at the end, before the target is destroyed.
    CDataTargetVL* entry = p.rig.frame.m_dataTargetMgr.AddTarget(target->id, TARGET_COM, target.get());
    p.targetPane.ShowTarget(entry, true);
    bool seen = true;
    AnswerNextDialog(false, &seen);
    Button(p.targetPane, "c1148")->click();
    // With no dialog, the click returns without running an event loop. The timer is given its turn
    // here: otherwise `seen` would be checked before anything looked for a dialog, and the timer
    // would later write to a variable that no longer exists.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    QVERIFY(!seen);
    p.rig.frame.m_dataTargetMgr.RemoveEntry(entry);
}

void TestThreadPaneEdits::editedUdpSourceKeepsReceiving_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("Cancel") << false;
    QTest::newRow("OK") << true;
}

void TestThreadPaneEdits::editedUdpSourceKeepsReceiving()
{
    QFETCH(bool, accept);
    PaneRig p;
    CDataSourceVL* entry = p.rig.AddUdpSource(LifecycleRig::FreeUdpPort());
    QVERIFY(entry && entry->IsReceiving());
    auto* source = static_cast<CUDPSource*>(entry->Source());
    CUDPSourceSensorItem* item = nullptr;
    {
        // The receiver is already running, so the template is added and filled in under the model
        // lock.
        vx::ModelLocker lock(vx::ModelLock());
        item = source->AddSensor(0, QStringLiteral("T1"));
        item->m_strExtName = QStringLiteral("T1");
        item->AddElement(0, QStringLiteral("v0"));
    }
    bool seen = false;
    AnswerNextDialog(accept, &seen);
    Button(p.sourcePane, "c33169")->click();
    QVERIFY(seen);
    QVERIFY(entry->IsReceiving());

    vx::UdpSocket sender;
    QVERIFY(sender.Open());
    const QByteArray row = "T1,5";
    // 0x7F000001 is 127.0.0.1. The row starts with the template's external name, T1, and is the
    // only one sent, so the count must be exactly 1. As `item` was taken before the edit, this
    // also shows that the template outlived it.
    QCOMPARE(sender.SendTo(row.constData(), row.size(), 0x7F000001, quint16(source->m_nPort)), qint64(row.size()));
    QTRY_COMPARE_WITH_TIMEOUT(item->m_nReceivedRows.load(), 1, LoopbackDevice::kPatience);
}

void TestThreadPaneEdits::editedCsvSourceReplaysOnFromItsRow_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("Cancel") << false;
    QTest::newRow("OK") << true;
}

void TestThreadPaneEdits::editedCsvSourceReplaysOnFromItsRow()
{
    QFETCH(bool, accept);
    PaneRig p;
    CDataSourceVL* entry = p.rig.AddCsvSource();
    QVERIFY(entry);
    auto* source = static_cast<CCSVSource*>(entry->Source());
    QVERIFY(source->IsReceiving());
    // the replay's thread holds its place in the file: the same thread goes on
    const CMyThread* before = source->m_thread.GetThread();
    // The count is compared as well as the pointer, because a replacement thread could be
    // allocated at the old address.
    const int kept = source->m_thread.LaunchCount();
    bool seen = false;
    AnswerNextDialog(accept, &seen);
    Button(p.sourcePane, "c33169")->click();
    QVERIFY(seen);
    QCOMPARE(source->m_thread.GetThread(), before);
    QCOMPARE(source->m_thread.LaunchCount(), kept);
    QVERIFY(source->IsReceiving());
}

void TestThreadPaneEdits::newFileRestartsTheReplay()
{
    PaneRig p;
    CDataSourceVL* entry = p.rig.AddCsvSource();
    QVERIFY(entry);
    auto* source = static_cast<CCSVSource*>(entry->Source());
    // Starts from the source's present settings, so only the file path and the name differ.
    CsvSourceSettings settings = CMainFrameCore::SettingsOf(*source);
    const QString other = p.rig.dir.filePath(QStringLiteral("other.csv"));
    QFile file(other);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("1,T1,9\r\n");
    file.close();
    settings.filePath = other;
    settings.name = QStringLiteral("Renamed");
    const int launches = source->m_thread.LaunchCount();
    // With false as the last argument the edit returns false and the source keeps its name; the
    // same settings are applied with true.
    QVERIFY(!p.rig.frame.EditCSVSource(entry, settings, false));
    QCOMPARE(source->m_strName, QStringLiteral("CSVSource1"));
    QVERIFY(p.rig.frame.EditCSVSource(entry, settings, true));
    QCOMPARE(source->m_strName, QStringLiteral("Renamed"));
    QCOMPARE(source->GetFilePath(), other);
    // The changed path costs exactly one relaunch, while OK with nothing changed keeps the thread.
    QCOMPARE(source->m_thread.LaunchCount(), launches + 1);
    QVERIFY(source->IsReceiving());

    // a paused replay given a new file stays paused
    source->PauseReceiving();
    // The path has to change again, because it is a new file that makes the replay start over.
    settings.filePath = p.rig.dir.filePath(QStringLiteral("rows1.csv"));
    QVERIFY(p.rig.frame.EditCSVSource(entry, settings, true));
    QVERIFY(!source->IsReceiving());
}

QTEST_MAIN(TestThreadPaneEdits)
#include "tst_thread_paneedits.moc"
