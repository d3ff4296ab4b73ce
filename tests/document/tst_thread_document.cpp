#include "ModelTesting.h"
#include "ProjectTesting.h"
#include "charts/Chart.h"
#include "charts/ChartTrace.h"
#include "display/UDPGauge.h"
#include "model/ModelLock.h"
#include "platform/UdpSocket.h"

#include <QtTest>
#include <atomic>
#include <thread>

// The re-linking and the stop of a project while its receivers take rows: consumers
// subscribe while rows are distributed, and the stop joins every receiver before
// the windows it feeds are deleted.
class TestThreadDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void relinkAndStopWhileRowsArrive();
};

void TestThreadDocument::relinkAndStopWhileRowsArrive()
{
    DocFixture f;
    auto* source = new CUDPSource;
    source->id = 21;
    source->m_bCommaDelimited = true;
    source->m_pSystem = &f.doc->System();
    source->CreateSocket(QStringLiteral("127.0.0.1"), 0);
    const quint16 port = source->Socket().LocalPort();
    QVERIFY(port != 0);
    CUDPSourceSensorItem* item = source->AddSensor(0, QStringLiteral("S"));
    item->m_strExtName = QStringLiteral("$S");
    item->AddElement(0, QStringLiteral("a"));
    item->AddElement(1, QStringLiteral("b"));
    f.frame.m_udpManager.m_sources.AddTail(source);

    CSystem& system = f.doc->System();
    QList<CUDPGauge*> windows;
    for (int i = 0; i < 20; ++i) {
        auto* w = AddComponent<CUDPGauge>(system.m_listInputWindows, INPUTWIN_VALUE);
        w->m_nSourceId = 21;
        w->m_nSensorItemId = item->id;
        w->m_nElement = i % 2;
        windows << w;
    }
    CChart* chart = AddComponent<CChart>(system.m_listCharts, CHART_LINE);
    auto* trace = new ChartTrace;
    trace->m_nSourceId = 21;
    trace->m_strName = QStringLiteral("$S");
    trace->m_nElement = 1;
    trace->SetCapacity(100);
    chart->m_dataTraces.AddTail(trace);

    std::atomic<bool> sending{true};
    std::thread sender([port, &sending] {
        vx::UdpSocket s;
        s.Open();
        const QByteArray row = "$S,1.5,2.5";
        for (int i = 0; i < 200000 && sending.load(); ++i) {
            s.SendTo(row.constData(), row.size(), 0x7F000001, port);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // (a check that fails returns with the sender stopped and joined)
    const auto stopped = qScopeGuard([&] {
        sending = false;
        sender.join();
    });

    f.doc->RelinkAfterLoad();   // starts the receiver, then subscribes while rows arrive
    const auto valueOf = [](CUDPGauge* w) {
        vx::ModelLocker lock(vx::ModelLock());
        return w->m_dValue;
    };
    QTRY_VERIFY_WITH_TIMEOUT(valueOf(windows.last()) == 2.5, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(valueOf(windows.first()), 1.5, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            vx::ModelLocker lock(vx::ModelLock());
            return trace->m_nCount > 0;
        }(),
        10000);

    // the stop while rows keep coming: receiver joined, windows deleted, nothing left
    QVERIFY(f.doc->OnNewDocument());
    QCOMPARE(system.m_listInputWindows.GetCount(), 0);
    QCOMPARE(f.frame.m_udpManager.m_sources.GetCount(), 0);
}

QTEST_GUILESS_MAIN(TestThreadDocument)
#include "tst_thread_document.moc"
