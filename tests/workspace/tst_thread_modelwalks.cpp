// Walks of the model that may run beside a receiver: saving the project, writing the
// console screen, copying a window and opening the data-log dialog, each again and
// again while rows arrive over loopback and rewrite the logged columns and the
// template's value texts.

#include "ModelTesting.h"
#include "ProjectTesting.h"
#include "dialogs/links/dlgSensorDataLog.h"
#include "display/UDPGauge.h"
#include "document/ConsoleExport.h"
#include "model/ComponentRecords.h"
#include "model/ModelLock.h"
#include "model/OutputTemplate.h"
#include "model/SensorDataLogger.h"
#include "platform/UdpSocket.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>

namespace {

// A save and a receiver overlapped within a second or two.
constexpr qint64 kModelWalkMs = 3000;

enum class ModelWalk { Save, ConsoleScreen, Copy, DataLogDialog };

qint32 RowsLogged(const CUDPGauge* window)
{
    return window->m_pLogger->m_nRowsWritten.load();
}

} // namespace

class TestThreadModelWalks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void walkWhileRowsArrive_data();
    void walkWhileRowsArrive();
};

void TestThreadModelWalks::walkWhileRowsArrive_data()
{
    QTest::addColumn<ModelWalk>("walk");
    QTest::newRow("save") << ModelWalk::Save;
    QTest::newRow("console screen") << ModelWalk::ConsoleScreen;
    QTest::newRow("copy") << ModelWalk::Copy;
    QTest::newRow("data-log dialog") << ModelWalk::DataLogDialog;
}

void TestThreadModelWalks::walkWhileRowsArrive()
{
    QFETCH(ModelWalk, walk);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    DocFixture f;
    CSystem& system = f.doc->System();

    auto* source = new CUDPSource;
    source->id = 21;
    source->m_bCommaDelimited = true;
    source->m_pSystem = &system;
    source->CreateSocket(QStringLiteral("127.0.0.1"), 0);
    const quint16 port = source->Socket().LocalPort();
    QVERIFY(port != 0);
    CUDPSourceSensorItem* item = source->AddSensor(0, QStringLiteral("S"));
    item->m_strExtName = QStringLiteral("$S");
    item->AddElement(0, QStringLiteral("name"));
    item->AddElement(1, QStringLiteral("level"));
    f.frame.m_udpManager.m_sources.AddTail(source);

    // a data log of a text column (its title is the last text) and a number column
    auto* window = AddComponent<CUDPGauge>(system.m_listInputWindows, INPUTWIN_DATALOG);
    window->m_nSourceId = source->id;
    window->m_nSensorItemId = item->id;
    window->m_nElement = 0;
    window->CreateOwnedObjects();
    for (int element : {0, 1}) {
        auto* column = new CSensorDataLoggerItem;
        column->m_nElement = element;
        column->m_nIsText = element == 0 ? 1 : 0;
        window->m_pLogger->m_items.AddTail(column);
    }
    QVERIFY(window->m_pLogger->Open(dir.filePath(QStringLiteral("log.csv")), QStringLiteral("log"),
                                    QStringLiteral("csv")));

    // texts of changing length, so that every row makes the strings anew
    std::atomic<bool> sending{true};
    std::thread sender([port, &sending] {
        vx::UdpSocket s;
        s.Open();
        for (int i = 0; sending.load(); ++i) {
            const QByteArray row = "$S," + QByteArray(1 + i % 47, char('a' + i % 26)) + "," + QByteArray::number(i);
            s.SendTo(row.constData(), row.size(), 0x7F000001, port);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const auto stopped = qScopeGuard([&] {
        sending = false;
        sender.join();
    });

    f.doc->RelinkAfterLoad();   // starts the receiver and subscribes the window
    QTRY_VERIFY_WITH_TIMEOUT(RowsLogged(window) > 20, 10000);

    const QString project = dir.filePath(QStringLiteral("walks.bvxl"));
    const QString screen = dir.filePath(QStringLiteral("walks.vlcf"));
    const qint32 rowsBefore = RowsLogged(window);
    QElapsedTimer clock;
    clock.start();
    int walks = 0;
    // walked for a few seconds, and until rows kept coming all the while (the receiver
    // is slow under a sanitizer)
    while (clock.elapsed() < kModelWalkMs || walks < 20 || RowsLogged(window) - rowsBefore < 200) {
        QVERIFY2(clock.elapsed() < 60000, "the rows stopped coming");
        switch (walk) {
        case ModelWalk::Save:
            QVERIFY(f.doc->OnSaveDocument(project));
            break;
        case ModelWalk::ConsoleScreen: {
            QString why;
            QVERIFY2(f.doc->ExportConsoleFile(screen, QStringLiteral("walks.vlcf"), ConsoleOptions{}, QString(), &why),
                     qPrintable(why));
            break;
        }
        case ModelWalk::Copy: {
            std::unique_ptr<CNode> copy = vx::CopyComponent(window, COMPONENT_INPUT_WINDOW);
            QVERIFY(copy);
            QCOMPARE(static_cast<CUDPGauge*>(copy.get())->m_pLogger->m_items.GetCount(), 2);
            break;
        }
        case ModelWalk::DataLogDialog: {
            CdlgSensorDataLog dialog(*window, f.frame.m_dataSourceMgr);
            QCOMPARE(dialog.Columns().GetCount(), 2);
            break;
        }
        }
        ++walks;
    }
    QVERIFY(f.ui.Messages().isEmpty());
}

QTEST_MAIN(TestThreadModelWalks)
#include "tst_thread_modelwalks.moc"
