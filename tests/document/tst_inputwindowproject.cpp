// Projects holding input windows of every kind: saved, opened, re-linked and
// saved again to the same bytes; damaged window records refused whole.

#include "FileTesting.h"
#include "ProjectTesting.h"
#include "display/GaugeCanvas.h"
#include "display/GaugeThresholds.h"
#include "display/UDPGauge.h"
#include "model/CompanionIODescriptor.h"
#include "model/ModelLock.h"
#include "model/SensorDataLogger.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using namespace projecttest;

namespace {

// Each row gives the kind and subkind of one window. AddEveryKind stores both in the window, and
// WindowOfKind later finds the window by the same pair.
struct KindRow
{
    qint32 kind;
    qint32 subKind;
};

// Thirteen rows, with kind 7 in both of its subkinds. The row order fixes the ids, titles and
// record order of the saved windows. The first row has to keep kind 0, because the damage test
// expects four zero bytes at that place in the first record.
constexpr KindRow kEveryKind[] = {{0, 1}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0},
                                  {7, 0}, {7, 1}, {8, 0}, {9, 0}, {10, 0}, {28, 0}};

CUDPSourceSensorItem* FirstTemplate(DocFixture& f)
{
    return f.frame.m_udpManager.m_sources.FirstAs<CUDPSource>()->m_sensors.FirstAs<CUDPSourceSensorItem>();
}

// One window of every kind on the second tab, bound to the first UDP source's first template.
void AddEveryKind(DocFixture& f, const QString& logPath)
{
    CSystem& system = f.doc->System();
    CUDPSourceSensorItem* item = FirstTemplate(f);
    int n = 0;
    for (const KindRow& row : kEveryKind) {
        auto* w = new CUDPGauge;
        w->id = 1000 + n;
        w->m_nKind = row.kind;
        w->m_nSubKind = row.subKind;
        w->m_nTabId = 77;
        w->m_strTitle = QStringLiteral("W%1").arg(n);
        // Window n spans x from 10n to 10n + 120, so the last one, n = 12, ends at 240, and all
        // lie between y 20 and 140. The white pixel checked later at (700, 10) depends on this.
        w->m_rcWindow = RECT{10 * n, 20, 10 * n + 120, 140};
        w->m_nSourceId = 101;
        w->m_nSensorItemId = item->id;
        w->m_nSensorExtId = item->m_nExternalId;
        w->m_nElement = n % 3;
        // what binding the window to its last channel writes, so that a re-linked project saves the same
        const int lastElement = row.kind == INPUTWIN_PITCHROLL ? row.subKind + 1
                                : row.kind == INPUTWIN_ORIENTATION3D ? 2
                                                                     : n % 3;
        if (row.kind != INPUTWIN_STACK) {
            // The text has to name the element that is bound last. A pitch/roll window of subkind
            // 0 ends with its roll element 1 and gets "e1", while subkind 1 ends with the third
            // extra binding and gets "e2". A wrong name here would change on re-linking and break
            // the byte comparison.
            w->m_strSensorName = QStringLiteral("e%1").arg(lastElement);
            w->m_strExtName = item->m_strExtName;
        }
        w->m_nCompanionInputId = 600 + n;
        // This runs once the kind is set and before the threshold and logger are written through
        // their pointers further down, so it has to stay between the two.
        w->CreateOwnedObjects();
        if (row.kind == INPUTWIN_PITCHROLL) {
            w->m_nRollSensorItemId = item->id;
            w->m_nRollElement = 1;
            w->m_nRollCompanionInputId = 700 + n;
            for (int b = 0; b < 3; ++b) {
                w->m_Bindings[b].m_nSensorItemId = item->id;
                w->m_Bindings[b].m_nElement = b;
                w->m_Bindings[b].m_strLabel = QStringLiteral("B%1").arg(b);
            }
        }
        if (row.kind == INPUTWIN_ORIENTATION3D)
            for (int b = 0; b < 3; ++b) {
                w->m_Bindings[b].m_nSensorItemId = item->id;
                w->m_Bindings[b].m_nElement = b;
            }
        if (row.kind == INPUTWIN_STACK) {
            // The template is linked just while the rows are added, one for each of its elements.
            // Clearing the pointer afterwards leaves the window tied to the template by ids alone,
            // so the later links have to come from loading.
            w->m_pSensorItem = item;
            for (int e = 0; e < item->m_nElementCount; ++e)
                w->AddStackItem(e);
            w->m_pSensorItem = nullptr;
        }
        if (row.kind == INPUTWIN_RANGED_VALUE) {
            w->m_bTransparent = true;
            // With this one threshold added, the reopened window is expected to hold three ranges.
            w->m_pThreshold->AddThreshold(40.0);
            w->m_pThreshold->Sort();
            w->m_pThreshold->BuildRanges();
            w->m_pThreshold->AlternateColors();
        }
        if (row.kind == INPUTWIN_DATALOG) {
            w->m_pLogger->m_strFilePath = logPath;
            w->m_pLogger->m_strFileTitle = QStringLiteral("log");
            w->m_pLogger->m_strFileExt = QStringLiteral("csv");
        }
        system.m_listInputWindows.AddTail(w);
        ++n;
    }
}

QString InputWindowProjectSavePath(const QTemporaryDir& dir, const char* name)
{
    return dir.filePath(QString::fromLatin1(name));
}

// Returns the first window in list order that matches both numbers, or null. Callers use the
// result unchecked, so the pair must stand in kEveryKind. A kind listed with subkind 1 alone is
// not found through the default of 0.
CUDPGauge* WindowOfKind(CSystem& system, qint32 kind, qint32 subKind = 0)
{
    for (CUDPGauge* w : system.m_listInputWindows.Items<CUDPGauge>())
        if (w->m_nKind == kind && w->m_nSubKind == subKind)
            return w;
    return nullptr;
}

} // namespace

class TestInputWindowProject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyKindOpensRunsAndSavesTheSameBytes();
    void damagedWindowRecordsAreRefused();
};

void TestInputWindowProject::everyKindOpensRunsAndSavesTheSameBytes()
{
    QTemporaryDir dir;
    const QString log = InputWindowProjectSavePath(dir, "log.csv");
    const QString path = InputWindowProjectSavePath(dir, "windows.bvxl");
    {
        // The inner block destroys the first document before the second opens the file, so
        // whatever the second one holds was read from disk.
        DocFixture f;
        BuildProject(f, kUnbindablePort, InputWindowProjectSavePath(dir, "none.csv"), QStringLiteral("/nonexistent-vistrel/ttyVX1"),
                     ProjectSize{1, 1, 3, 1, false});
        AddEveryKind(f, log);
        QVERIFY(f.doc->OnSaveDocument(path));
    }
    DocFixture g;
    QVERIFY(g.doc->OnOpenDocument(path));
    QCOMPARE(g.ui.Messages().size(), 0);
    CSystem& system = g.doc->System();
    QCOMPARE(system.m_listInputWindows.GetCount(), int(std::size(kEveryKind)));
    QVERIFY(!QFile::exists(log));   // reading a project never creates a log file
    CUDPSourceSensorItem* item = FirstTemplate(g);
    // re-linked by ids: templates, roll channel, extras, stack rows, owned objects
    QCOMPARE(WindowOfKind(system, INPUTWIN_CIRCULAR, 1)->m_pSensorItem, item);
    CUDPGauge* attitude = WindowOfKind(system, INPUTWIN_PITCHROLL, 1);
    QCOMPARE(attitude->m_pRollSensorItem, item);
    QCOMPARE(attitude->m_Bindings[2].m_pSensorItem, item);
    QCOMPARE(WindowOfKind(system, INPUTWIN_ORIENTATION3D)->m_Bindings[1].m_pSensorItem, item);
    QCOMPARE(WindowOfKind(system, INPUTWIN_STACK)->m_StackItems.GetCount(), item->m_nElementCount);
    QVERIFY(WindowOfKind(system, INPUTWIN_SCROLL)->m_pScrollBuffer);
    CUDPGauge* ranged = WindowOfKind(system, INPUTWIN_RANGED_VALUE);
    QVERIFY(ranged->m_bTransparent);
    QCOMPARE(ranged->m_pThreshold->m_ranges.GetCount(), 3);
    QCOMPARE(WindowOfKind(system, INPUTWIN_DATALOG)->m_pLogger->m_strFilePath, log);

    // the roll input of a pitch/roll window links like its pitch input
    system.AddCompanionInput(attitude->m_nCompanionInputId, QStringLiteral("pitch"), 0);
    system.AddCompanionInput(attitude->m_nRollCompanionInputId, QStringLiteral("roll"), 0);
    QVERIFY(attitude->m_pCompanionInput && attitude->m_pRollCompanionInput);
    // After the clearing just the roll input is registered again, and its pointer is nulled by
    // hand. The name check below can then pass only if RelinkCompanionInputs finds the input by
    // its id.
    system.ClearCompanionDescriptors();
    system.AddCompanionInput(attitude->m_nRollCompanionInputId, QStringLiteral("roll"), 0);
    attitude->m_pRollCompanionInput = nullptr;
    system.RelinkCompanionInputs();
    QCOMPARE(attitude->m_pRollCompanionInput->m_strName, QStringLiteral("roll"));

    // every loaded window animates and draws
    QImage image(800, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    CGaugeCanvas canvas;
    QPainter painter(&image);
    for (CUDPGauge* w : system.m_listInputWindows.Items<CUDPGauge>()) {
        {
            // The inner block ends the lock before Draw is called, so the lock covers the change
            // of value and not the painting.
            vx::ModelLocker lock(CUDPGauge::ValueLock());
            w->AnimateDemoValue();
        }
        w->Draw(painter, &canvas, false, 0, 0);
    }
    painter.end();
    QVERIFY(image.pixelColor(700, 10) == QColor(Qt::white));   // nothing drawn where no window lies

    // saved again: the same bytes
    QVERIFY(g.doc->OnSaveDocument(InputWindowProjectSavePath(dir, "again.bvxl")));
    QCOMPARE(FileBytes(InputWindowProjectSavePath(dir, "again.bvxl")), FileBytes(path));

    // logging starts the log file
    QVERIFY(WindowOfKind(system, INPUTWIN_DATALOG)->StartLogging());
    QVERIFY(QFile::exists(log));
}

// Saves a good project, overwrites the kind of its first window in a copy of the bytes and expects
// each damaged copy to fail as a whole.
void TestInputWindowProject::damagedWindowRecordsAreRefused()
{
    QTemporaryDir dir;
    const QString path = InputWindowProjectSavePath(dir, "windows.bvxl");
    QByteArray bytes;
    {
        DocFixture f;
        BuildProject(f, kUnbindablePort, InputWindowProjectSavePath(dir, "none.csv"), QStringLiteral("/nonexistent-vistrel/ttyVX1"),
                     ProjectSize{1, 1, 3, 1, false});
        AddEveryKind(f, InputWindowProjectSavePath(dir, "log.csv"));
        QVERIFY(f.doc->OnSaveDocument(path));
        bytes = FileBytes(path);
    }
    // the kind of the first window made impossible
    const QByteArray title = QByteArray::fromHex("fffeff02") + QByteArray("W\0" "0\0", 4);
    const qsizetype firstWindow = bytes.indexOf(title) - 4;
    // The record begins with a four-byte id ahead of the title. A title that is not found gives -1
    // - 4 = -5, which this check catches.
    QVERIFY(firstWindow > 0);
    DocFixture g;
    // 11 and 29 come right after the kinds 10 and 28 of the table, and -1 tests a negative number.
    for (const qint32 kind : {11, 29, -1}) {
        QByteArray damaged = bytes;
        // id, seven strings ("W0", "e0", three empty, "Arial", "$T0"), centre, rectangle, colours, ids
        const qsizetype kindAt = firstWindow + 4 + 52 + 8 + 16 + 5 * 4 + 10 * 4;
        // The seven strings take 8 + 8 + 12 + 14 + 10 = 52 bytes, which puts the kind 140 bytes
        // into the record. The check stops the test if a changed layout moves the field.
        QCOMPARE(damaged.mid(kindAt, 4), QByteArray("\0\0\0\0", 4));
        damaged.replace(kindAt, 4, QByteArray(reinterpret_cast<const char*>(&kind), 4));
        const QString damagedPath = InputWindowProjectSavePath(dir, "damaged.bvxl");
        QVERIFY(WriteFile(damagedPath, damaged));
        // Messages of the previous round are dropped, so the count of one below belongs to this
        // open alone.
        g.ui.Clear();
        QVERIFY(!g.doc->OnOpenDocument(damagedPath));
        QCOMPARE(g.ui.Messages().size(), 1);
        QCOMPARE(g.doc->System().m_listInputWindows.GetCount(), 0);
    }
    // The same document opens the undamaged file after three refusals, so a failed load leaves
    // nothing behind that blocks the next.
    QVERIFY(g.doc->OnOpenDocument(path));
}

QTEST_MAIN(TestInputWindowProject)
#include "tst_inputwindowproject.moc"
