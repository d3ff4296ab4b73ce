// Commands that reach a UDP peer on loopback from the running panel, counted there:
// a switch clicked twice with the real mouse sends one datagram a click, the command
// of the state each click enters; a condition monitor fed by datagrams into its
// source sends its command once each time it becomes triggered, and nothing while it
// stays triggered or is back to normal.

#include "ChartTesting.h"
#include "ProjectTesting.h"
#include "ProgramWindow.h"
#include "ScreenChecks.h"
#include "charts/Chart.h"
#include "charts/ChartCondition.h"
#include "charts/ChartKinds.h"
#include "document/ComponentFactory.h"
#include "display/OutputWindow.h"
#include "model/OutputTemplate.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QTest>

using namespace xkit;

namespace {

// Canvas coordinates of the switch's centre, clear of the source panel at the top-left.
constexpr QPoint kSwitchCentre(420, 260);
// A peer that sends nothing more within this time has sent all it will.
constexpr int kSwitchQuietMs = 600;

struct SwitchMonitorPlan
{
    quint16 sourcePort = 0;
    quint16 peerPort = 0;
    QRect switchRect;   // canvas coordinates
};

// Source "Plant" (template "PLANT", one element), target "Peer" with the switch's two
// commands, a switch bound to them and a monitor sending "ALARM" while PLANT > 10.
bool SaveSwitchMonitorProject(const QString& path, SwitchMonitorPlan& plan)
{
    DocFixture f;
    if (!f.doc->OnNewDocument())
        return false;
    UdpSourceSettings source;
    source.name = QStringLiteral("Plant");
    source.port = plan.sourcePort;
    CDataSourceVL* sourceEntry = f.frame.AddUDPSource(source);
    SensorSettings sensor;
    sensor.name = QStringLiteral("Plant");
    sensor.idText = QStringLiteral("PLANT");
    sensor.elementNames = {QStringLiteral("level")};
    CUDPSourceSensorItem* item = sourceEntry ? f.frame.AddSensorToSource(sourceEntry, sensor) : nullptr;
    UdpTargetSettings target;
    target.name = QStringLiteral("Peer");
    target.port = plan.peerPort;
    CDataTargetVL* targetEntry = f.frame.AddUDPTarget(target);
    if (!item || !targetEntry)
        return false;
    qint32 commandIds[2] = {};
    const char* texts[2] = {"SWOFF", "SWON"};   // the "Unpress" and "Press" commands
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<CUDPTargetCommand> copy = f.frame.NewTargetCommand(targetEntry);
        copy->m_strName = QString::fromLatin1(texts[i]);
        copy->m_strText = QString::fromLatin1(texts[i]);
        CUDPTargetCommand* command = f.frame.AddTargetCommand(targetEntry, std::move(copy));
        if (!command)
            return false;
        commandIds[i] = command->id;
    }

    CSystem& system = f.doc->System();
    CComponentFactory factory(f.frame, system, charttest::StandInView());
    auto* sw = static_cast<COutputWindow*>(factory.AddComponent(
        kSwitchCentre.x(), kSwitchCentre.y(),
        COutputTemplate(OUTPUTWIN_SWITCH, QStringLiteral("Switch"), COMPONENT_OUTPUT_WINDOW, 0)));
    if (!sw)
        return false;
    sw->m_nTargetId = targetEntry->Target()->id;
    for (int i = 0; i < 2; ++i) {
        sw->m_Slots[i].nAction = SLOT_COMMAND;
        sw->m_Slots[i].nCommandId = commandIds[i];
    }
    plan.switchRect = QRect(QPoint(sw->m_rect.left, sw->m_rect.top), QPoint(sw->m_rect.right - 1, sw->m_rect.bottom - 1));

    auto* chart = static_cast<CChart*>(factory.AddComponent(
        kSwitchCentre.x() + 350, kSwitchCentre.y() + 100,
        COutputTemplate(CHART_CONDITION, QStringLiteral("Monitor"), COMPONENT_CHART, 0)));
    auto* monitor = chart ? chart->HelperAs<CChartCondition>() : nullptr;
    if (!monitor)
        return false;
    auto* test = new CChartConditionTest;
    test->id = 7;
    test->m_connection.m_nSourceId = sourceEntry->Source()->id;
    test->m_connection.m_nSensorItemId = item->id;
    test->m_connection.m_nElement = 0;
    test->m_nOperator = CONDITION_GREATER;
    test->m_dThreshold = 10.0;
    monitor->m_tests.AddTail(test);
    auto* send = new CChartConditionAction;
    send->id = 1;
    send->m_nType = CONDITION_SEND_COMMAND;
    send->m_nTargetId = targetEntry->Target()->id;
    send->m_strCommandText = QStringLiteral("ALARM");
    monitor->m_actions.AddTail(send);
    return f.doc->OnSaveDocument(path);
}

// The texts of the datagrams the peer receives: at least `expected` of them (within a
// step's deadline), then all that come until it stays quiet for kSwitchQuietMs; each
// cut at its first end character or zero byte. A flood ends the wait after a few more.
QStringList SwitchMonitorReceived(QUdpSocket& peer, int expected)
{
    QStringList texts;
    const auto take = [&] {
        while (peer.hasPendingDatagrams()) {
            const QByteArray d = peer.receiveDatagram().data();
            qsizetype end = 0;
            while (end < d.size() && d[end] != '\r' && d[end] != '\n' && d[end] != '\0')
                ++end;
            texts << QString::fromLatin1(d.left(end));
        }
        return texts.size() >= expected;
    };
    WaitFor(take, kStepDeadlineMs);
    while (texts.size() <= expected + 2 && (peer.hasPendingDatagrams() || peer.waitForReadyRead(kSwitchQuietMs)))
        take();
    return texts;
}

} // namespace

class TestSwitchMonitor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_display.Start(&error), qPrintable(error));
    }

    void switchAndMonitorSendOncePerChange()
    {
        ProgramWindow program(m_display);
        QUdpSocket peer;
        QVERIFY(peer.bind(QHostAddress::LocalHost, 0));
        SwitchMonitorPlan plan;
        plan.sourcePort = FreeUdpPort();
        plan.peerPort = peer.localPort();
        QVERIFY(plan.sourcePort != 0);
        const QString project = program.WorkDir() + QStringLiteral("/switchmonitor.bvxl");
        QVERIFY(SaveSwitchMonitorProject(project, plan));
        const QString opened = program.Open(project);
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        QCOMPARE(program.ClickRibbon("id_button_startsim"), QString());
        QVERIFY2(program.WaitLive(true), "not live after Run");
        QCOMPARE(SwitchMonitorReceived(peer, 0), QStringList());

        // the switch: on, then off, one datagram a click
        const QPoint switchAt = program.Canvas() + plan.switchRect.center();
        QVERIFY(m_display.Click(switchAt));
        QCOMPARE(SwitchMonitorReceived(peer, 1), QStringList{QStringLiteral("SWON")});
        QVERIFY(m_display.Click(switchAt));
        QCOMPARE(SwitchMonitorReceived(peer, 1), QStringList{QStringLiteral("SWOFF")});

        // the monitor: normal, triggered, still triggered, normal, triggered again
        QUdpSocket feed;
        const struct { const char* row; QStringList sent; } steps[] = {
            {"PLANT,5", {}},
            {"PLANT,20", {QStringLiteral("ALARM")}},
            {"PLANT,25", {}},
            {"PLANT,5", {}},
            {"PLANT,30", {QStringLiteral("ALARM")}},
            {"PLANT,40", {}},
        };
        for (const auto& step : steps) {
            QVERIFY(feed.writeDatagram(QByteArray(step.row), QHostAddress::LocalHost, plan.sourcePort) > 0);
            const QStringList sent = SwitchMonitorReceived(peer, int(step.sent.size()));
            QVERIFY2(sent == step.sent, qPrintable(QStringLiteral("after %1: %2")
                                                       .arg(QString::fromLatin1(step.row), sent.join(QLatin1Char('|')))));
        }

        QCOMPARE(program.ShowHomeCategory(), QString());
        QCOMPARE(program.ClickRibbon("id_button_exitlivelink"), QString());
        QCOMPARE(program.AnswerNoIfAskedAndWaitClosed(), QString());
    }

private:
    VirtualDisplay m_display;
};

QTEST_MAIN(TestSwitchMonitor)
#include "tst_switchmonitor.moc"
