// After OK in the input window dialog, a value sent by the chosen source reaches
// the window: a UDP source on loopback, a serial source on a pty, a CSV replay file.

#include "LifecycleRig.h"
#include "PtyPair.h"
#include "ThreadTesting.h"
#include "WidgetTesting.h"
#include "display/UDPGauge.h"
#include "display/GaugeProperties.h"
#include "dialogs/display/PropertyDialogs.h"
#include "document/PropertiesApply.h"
#include "links/DataSourceMgr.h"
#include "model/ModelLock.h"
#include "model/Subscriber.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QScopeGuard>
#include <QtTest>

namespace {

// An upper limit in milliseconds. The wait ends as soon as the value arrives.
constexpr int kInputWindowBindingWait = 20000;

// Incoming values are written by receivers while the test polls, so the read takes the model lock.
double ValueOf(const CUDPGauge& window)
{
    vx::ModelLocker lock(vx::ModelLock());
    return window.m_dValue;
}

} // namespace

class TestInputWindowBinding : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void valueReachesTheWindow_data();
    void valueReachesTheWindow();
};

void TestInputWindowBinding::valueReachesTheWindow_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("UDP") << int(SOURCE_UDP);
    QTest::newRow("serial") << int(SOURCE_SERIAL);
    QTest::newRow("CSV") << int(SOURCE_CSV);
}

void TestInputWindowBinding::valueReachesTheWindow()
{
    QFETCH(int, kind);
    LifecycleRig rig;
    // The sensor id comes first, then one value per element: a is 1.5 and b is 2.5.
    const QByteArray row = "T1,1.5,2.5\n";
    PtyPair pty;
    vx::UdpSocket sender;
    int port = 0;
    CDataSourceVL* entry = nullptr;
    if (kind == SOURCE_UDP) {
        port = LifecycleRig::FreeUdpPort();
        entry = rig.AddUdpSource(port);
        QVERIFY(sender.Open());
    } else if (kind == SOURCE_SERIAL) {
        QVERIFY(pty.Open());
        SerialSourceSettings settings;
        settings.devicePath = pty.SlavePath();
        entry = rig.frame.ConnectCOMSource(settings);
    } else {
        // a replay runs only while the system is live
        QVERIFY(rig.system.LaunchSimulationSender(new IdleWorker));
        rig.system.StartSimulationSender();
        const QString path = rig.dir.filePath(QStringLiteral("replay.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(row);
        file.close();
        CsvSourceSettings settings;
        settings.filePath = path;
        settings.useTimeColumn = false;
        // The only row may be replayed before the window is bound. Looping brings it round again.
        settings.loop = true;
        entry = rig.frame.AddCSVSource(settings);
    }
    QVERIFY(entry);
    SensorSettings sensor;
    sensor.name = QStringLiteral("T1");
    // Must equal the first field of the row, or the values would not be matched to this sensor.
    sensor.idText = QStringLiteral("T1");
    sensor.elementNames = {QStringLiteral("a"), QStringLiteral("b")};
    QVERIFY(rig.frame.AddSensorToSource(entry, sensor));

    // Declared after the rig, so it is destroyed first. The guard below is declared later still
    // and unsubscribes the window while both exist.
    CUDPGauge window;
    window.id = 101;
    window.m_nKind = INPUTWIN_VALUE;
    // the receivers may still push to the window until it is dropped
    const auto release = qScopeGuard(
        [&] { rig.frame.m_dataSourceMgr.UnsubscribeConsumer(&window, SUBSCRIBER_INPUT_WINDOW); });
    WhenModalShows<QDialog>([](QDialog& d) {
        FindControl<QComboBox>(d, "c405")->setCurrentIndex(0);
        FindControl<QComboBox>(d, "c402")->setCurrentIndex(0);
        // Position 1 is element b, so the window must end up with 2.5. Picking a by mistake would
        // give 1.5.
        FindControl<QComboBox>(d, "c1004")->setCurrentIndex(1);
        ClickControl(d, "c1");
    });
    CGaugeProperties settings;
    window.ExchangeSettings(false, settings);
    QVERIFY(EditInputWindowProperties(nullptr, rig.frame, window, settings));
    // OK only fills the settings; this call binds the window to the source.
    props::ApplyInputWindow(rig.frame, window, settings);
    QCOMPARE(window.m_nSourceId, entry->id);

    QVERIFY(QTest::qWaitFor(
        [&] {
            if (kind == SOURCE_UDP)
                sender.SendTo(row.constData(), int(row.size()), 0x7F000001, port);
            else if (kind == SOURCE_SERIAL)
                pty.WriteToMaster(row);
            // 2.5 has an exact binary form, so comparing with == is sound.
            return ValueOf(window) == 2.5;
        },
        kInputWindowBindingWait));
}

QTEST_MAIN(TestInputWindowBinding)
#include "tst_thread_inputwindowbinding.moc"
