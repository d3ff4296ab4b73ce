// A condition monitor fed through a real UDP source on loopback: values that make
// every test hold trigger it, its sound action's play request reaches the sound
// service (the recording fake), and its send action's command reaches a loopback
// peer through the target's sender. Values that break a test put it back to Normal.

#include "LoopbackDevice.h"
#include "TargetRig.h"
#include "UdpSourceTesting.h"
#include "charts/Chart.h"
#include "charts/ChartCondition.h"

#include <QTemporaryDir>
#include <QtTest>

class TestThreadCondition : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loopbackValuesFireSoundAndCommand()
    {
        QTemporaryDir dir;
        const QString wav = dir.filePath(QStringLiteral("alarm.wav"));
        {
            QFile f(wav);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("RIFF\0\0\0\0WAVEfmt ", 16));
        }
        UdpSourceRig rig;
        rig.source->m_bCommaDelimited = true;
        rig.source->SetShowActivity(true);
        CUDPSourceSensorItem* item = rig.AddTemplate(QStringLiteral("ENG"), 5, 2);

        auto* chart = new CChart;
        chart->m_nKind = CHART_CONDITION;
        chart->CreateCondition(RECT{0, 0, 200, 100});
        auto* monitor = chart->HelperAs<CChartCondition>();
        for (qint32 id : {7, 8}) {
            auto* test = new CChartConditionTest;
            test->id = id;
            test->m_nOperator = id == 7 ? CONDITION_GREATER : CONDITION_LESS;
            test->m_dThreshold = id == 7 ? 10.0 : 5.0;
            monitor->m_tests.AddTail(test);
        }
        auto* sound = new CChartConditionAction;
        sound->id = 1;
        sound->m_strSoundFile = wav;
        monitor->m_actions.AddTail(sound);
        auto* send = new CChartConditionAction;
        send->id = 2;
        send->m_nType = CONDITION_SEND_COMMAND;
        send->m_nTargetId = 40;
        send->m_strCommandText = QStringLiteral("ALARM");
        monitor->m_actions.AddTail(send);
        {
            vx::ModelLocker lock(vx::ModelLock());
            chart->id = 300;
            rig.system.m_listCharts.AddTail(chart);
            item->Subscribe(SUBSCRIBER_CHART, chart->id, 0, chart, true)->m_nChannel = 7;
            item->Subscribe(SUBSCRIBER_CHART, chart->id, 1, chart, true)->m_nChannel = 8;
        }
        QVERIFY(rig.Start());

        QVERIFY(rig.Send("ENG,12,9"));   // only the first test holds
        QVERIFY(rig.Sync());
        QCOMPARE(monitor->m_nState, quint8(CChartCondition::Normal));
        QVERIFY(rig.ui.PlayedSounds().isEmpty());

        QVERIFY(rig.Send("ENG,12,3"));   // both hold
        QVERIFY(rig.Sync());
        QCOMPARE(monitor->m_nState, quint8(CChartCondition::Triggered));
        QCOMPARE(rig.ui.PlayedSounds(), QStringList{wav});

        // the target's sender sends the monitor's command to the peer
        TargetRig target(40);
        target.sender.SetSystem(&rig.system);
        target.sender.RunPass();
        QCOMPARE(target.device.Receive(), QByteArray("ALARM"));

        QVERIFY(rig.Send("ENG,9,3"));
        QVERIFY(rig.Sync());
        QCOMPARE(monitor->m_nState, quint8(CChartCondition::Normal));
        QCOMPARE(rig.ui.PlayedSounds().size(), 1);   // play once: silent until a manual trigger
        rig.source.reset();   // the receiver stops before the chart goes
        vx::ModelLocker lock(vx::ModelLock());
        rig.system.m_listCharts.RemoveAll();
        delete chart;
    }
};

QTEST_GUILESS_MAIN(TestThreadCondition)
#include "tst_thread_condition.moc"
