// A serial device (a pseudo-terminal behind a fixed link, as a device node comes
// back under its name) goes away while the system runs and comes back. While it is
// gone the serial target shows its port closed and a press says it was not sent;
// the user's ways back, Run and the source's "Receive", open it again, and the next
// press arrives at the device.

#include "LifecycleRig.h"
#include "PtyPair.h"
#include "display/OutputWindow.h"
#include "document/LiveRunControl.h"
#include "links/COMTarget.h"
#include "links/DataSourceMgr.h"
#include "links/DataTargetMgr.h"
#include "links/SerialPort.h"
#include "model/ModelLock.h"
#include "model/UDPTargetCommand.h"

#include <QFile>
#include <QtTest>

namespace {

constexpr int kDeviceWaitMs = 20000;

// The project: a serial source on the link, its target, and a button bound to one
// of its commands. The ptys outlive the port.
struct SerialReturnRig
{
    SerialReturnRig() = default;
    ~SerialReturnRig() { rig.system.StopSimulationSender(); }

    QString LinkPath() const { return dir.filePath(QStringLiteral("ttyBench")); }
    bool PlugIn(const PtyPair& pty) const
    {
        QFile::remove(LinkPath());
        return QFile::link(pty.SlavePath(), LinkPath());
    }

    bool Build()
    {
        if (!first.Open() || !PlugIn(first))
            return false;
        SerialSourceSettings settings;
        settings.devicePath = LinkPath();
        entry = rig.frame.ConnectCOMSource(settings);
        if (!entry)
            return false;
        port = static_cast<CSerialPort*>(entry->Source());
        for (CDataTargetVL* e : rig.frame.m_dataTargetMgr.m_entries.Items<CDataTargetVL>())
            if (e->m_nKind == TARGET_COM)
                target = dynamic_cast<CCOMTarget*>(e->Target());
        if (!target)
            return false;
        command = target->AddCommand(0, QStringLiteral("ignite"), QStringLiteral("IGN,1"));
        command->m_nEndChar = 13;
        target->BuildCommandText(*command);
        button = new COutputWindow;
        button->id = 501;
        button->m_nKind = OUTPUTWIN_BUTTON;
        button->m_nSendMode = SENDMODE_COMMAND;
        button->SetTargetCommand(command->id, command);
        {
            vx::ModelLocker lock(vx::ModelLock());
            rig.system.m_listOutputWindows.AddTail(button);
        }
        target->AttachOutputWindow(button);
        return true;
    }

    void Press()
    {
        button->LiveButtonDown(&rig.system, 5, 5);
        button->LiveButtonUp();
    }

    QTemporaryDir dir;
    PtyPair first;
    PtyPair second;
    LifecycleRig rig;
    CLiveRunControl control{rig.frame};
    CDataSourceVL* entry = nullptr;
    CSerialPort* port = nullptr;
    CCOMTarget* target = nullptr;
    CUDPTargetCommand* command = nullptr;
    COutputWindow* button = nullptr;
};

} // namespace

class TestSerialDeviceGone : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deviceGoesAndComesBack_data();
    void deviceGoesAndComesBack();
};

void TestSerialDeviceGone::deviceGoesAndComesBack_data()
{
    QTest::addColumn<bool>("byRun");   // else the source's "Receive"
    QTest::newRow("Run") << true;
    QTest::newRow("Receive") << false;
}

void TestSerialDeviceGone::deviceGoesAndComesBack()
{
    QFETCH(bool, byRun);
    auto r = std::make_unique<SerialReturnRig>();
    QVERIFY(r->Build());
    r->control.OnStartSim();
    QVERIFY(r->control.IsLive());
    QTRY_VERIFY_WITH_TIMEOUT(r->target->m_sender.IsRunning() && r->port->IsRunning(), kDeviceWaitMs);
    QVERIFY(r->target->PanelStatus().contains(QStringLiteral("[ON]")));
    r->Press();
    QVERIFY(r->first.ReadFromMaster(kDeviceWaitMs).contains("IGN,1"));

    // the device goes away
    r->rig.ui.Clear();
    r->first.CloseMaster();
    r->first.CloseSlave();
    QFile::remove(r->LinkPath());
    QTRY_VERIFY_WITH_TIMEOUT(!r->port->IsOpen(), kDeviceWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!r->rig.Lines().filter(QStringLiteral("went away")).isEmpty(), kDeviceWaitMs);
    // the message names the way back
    const QString closing = r->rig.Lines().filter(QStringLiteral("went away")).first();
    QVERIFY2(closing.contains(QStringLiteral("Run")) && closing.contains(QStringLiteral("\"Receive\"")),
             qPrintable(closing));
    QVERIFY2(!r->target->PanelStatus().contains(QStringLiteral("[ON]")), qPrintable(r->target->PanelStatus()));
    QVERIFY(r->target->PanelStatus().contains(QStringLiteral("port closed")));
    QCOMPARE(r->target->PanelActivityImage(), int(CDataTargetBase::kImageSenderIdle));
    QVERIFY(!r->entry->IsReceiving());   // the pane offers "Receive"

    // a press says it was not sent, and is not logged as a sent command
    r->rig.ui.Clear();
    r->Press();
    const QStringList pressed = r->rig.Lines();
    QCOMPARE(pressed.size(), 1);
    QVERIFY2(pressed[0].startsWith(QStringLiteral("Not sent: ")) && pressed[0].contains(QStringLiteral("IGN,1")),
             qPrintable(pressed[0]));

    // the device comes back under its name; the user's way back opens it
    QVERIFY(r->second.Open() && r->PlugIn(r->second));
    if (byRun) {
        r->control.OnStartSim();   // a pause ...
        QVERIFY(!r->control.IsLive());
        r->control.OnStartSim();   // ... and Run
        QVERIFY(r->control.IsLive());
    } else {
        QCOMPARE(r->entry->ResumeReceiving(), 1);
    }
    QVERIFY(r->port->IsOpen());
    QTRY_VERIFY_WITH_TIMEOUT(r->port->IsRunning() && r->target->m_sender.IsRunning(), kDeviceWaitMs);
    QVERIFY2(r->target->PanelStatus().contains(QStringLiteral("[ON]")), qPrintable(r->target->PanelStatus()));
    QCOMPARE(r->target->PanelActivityImage(), int(CDataTargetBase::kImageSenderRunning));
    QVERIFY(!r->rig.Lines().filter(QStringLiteral("open again")).isEmpty());

    r->rig.ui.Clear();
    r->Press();
    QVERIFY(r->second.ReadFromMaster(kDeviceWaitMs).contains("IGN,1"));
    QVERIFY(r->rig.Lines().filter(QStringLiteral("Not sent")).isEmpty());
    r->control.OnStartSim();
}

QTEST_GUILESS_MAIN(TestSerialDeviceGone)
#include "tst_serialdevicegone.moc"
