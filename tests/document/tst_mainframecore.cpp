/*
 * Checks the frame object that ties the document to the user interface thread. Frames nest, so the
 * instance lookup has to follow their lifetimes. Work and sensor notices come from a worker thread
 * and are delivered when the test's event loop runs. The worker is therefore joined first and the
 * loop is run afterwards.
 */
#include "RecordingHooks.h"
#include "document/MainFrameCore.h"

#include <QtTest>
#include <thread>

class TestMainFrameCore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void instanceIsTheNewestFrame();
    void postRunsOnTheUserInterfaceThread();
    void sensorActivityIsCoalesced();
};

void TestMainFrameCore::instanceIsTheNewestFrame()
{
    QCOMPARE(CMainFrameCore::Instance(), nullptr);
    {
        CMainFrameCore first;
        QCOMPARE(CMainFrameCore::Instance(), &first);
        {
            CMainFrameCore second;
            QCOMPARE(CMainFrameCore::Instance(), &second);
        }
        // Destroying the newer frame brings the older one back as the instance.
        QCOMPARE(CMainFrameCore::Instance(), &first);
        QCOMPARE(first.m_nPanelTop, 32);
        QCOMPARE(first.FindDataSource(0), nullptr);
    }
    QCOMPARE(CMainFrameCore::Instance(), nullptr);
}

void TestMainFrameCore::postRunsOnTheUserInterfaceThread()
{
    CMainFrameCore frame;
    QThread* uiThread = QThread::currentThread();
    QThread* ranOn = nullptr;
    std::thread worker([&] { frame.Post([&] { ranOn = QThread::currentThread(); }); });
    worker.join();
    QCOMPARE(ranOn, nullptr);   // posted, not run by the worker
    QTRY_COMPARE_WITH_TIMEOUT(ranOn, uiThread, 5000);
}

void TestMainFrameCore::sensorActivityIsCoalesced()
{
    CMainFrameCore frame;
    RecordingHooks hooks;
    frame.SetHooks(&hooks);
    std::thread worker([&] {
        for (int i = 0; i < 10000; ++i)
            frame.PostSensorActivity();
    });
    worker.join();
    QTRY_VERIFY_WITH_TIMEOUT(frame.SensorActivityDelivered() >= 1, 5000);
    // Drains whatever is still queued, so a second delivery would show in the counts below.
    QCoreApplication::processEvents();
    QCOMPARE(frame.SensorActivityDelivered(), 1);   // a flood became one refresh
    QCOMPARE(hooks.Count("SensorActivity"), 1);
    // A notice posted after the delivery must get through again, which fails if the pending state
    // is not reset.
    frame.PostSensorActivity();
    QTRY_COMPARE_WITH_TIMEOUT(frame.SensorActivityDelivered(), 2, 5000);
    frame.SetHooks(nullptr);
}

QTEST_GUILESS_MAIN(TestMainFrameCore)
#include "tst_mainframecore.moc"
