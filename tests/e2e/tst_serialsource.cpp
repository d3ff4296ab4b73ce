// The serial path on a real display, as the UDP path: a pseudo-terminal pair stands
// for a device the enumeration does not list; "New COM Source" opens the wizard, its
// device field takes the typed path and Finish makes the source; a template and a
// bar bound to it follow, "Run" goes live, and rows written on the device's side
// move the bar on the screen.

#include "PtyPair.h"
#include "ScriptedUi.h"
#include "WorkspaceTesting.h"
#include "XSession.h"
#include "display/GaugeProperties.h"
#include "display/UDPGauge.h"
#include "document/bvxlinkDoc.h"
#include "document/ComponentFactory.h"
#include "document/LiveRunControl.h"
#include "document/PropertiesApply.h"
#include "links/DataTargetMgr.h"
#include "links/SerialPort.h"
#include "dialogs/links/dlgWizCOMSource.h"
#include "model/ModelLock.h"
#include "model/OutputTemplate.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"
#include "workspace/MainFrame.h"
#include "workspace/SourceTargetEditing.h"
#include "workspace/bvxlinkView.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

constexpr int kWait = 30000;

// The bar's place on the screen.
QRect OnScreen(CbvxlinkView& view, const RECT& rc)
{
    const RECT& canvas = view.Display().m_rcCanvas;
    const QPoint topLeft = view.mapToGlobal(QPoint(canvas.left + rc.left, canvas.top + rc.top));
    return QRect(topLeft, QSize(rc.Width(), rc.Height()));
}

QImage Grab(const QRect& area)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

} // namespace

class TestSerialSource : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void wizardMadeSourceMovesABar();
};

void TestSerialSource::wizardMadeSourceMovesABar()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    PtyPair pty;
    QVERIFY(pty.Open());

    WorkspaceRig w;
    ScriptedUi& ui = w.ui;
    CMainFrame& frame = w.frame;
    CbvxlinkDoc& doc = w.doc;
    frame.resize(1400, 900);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    CMainFrameCore& core = frame.Core();

    // the wizard, through its widgets: the typed device, then Finish on the first step
    bool answered = false;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<CdlgWizCOMSourceBase*>(QApplication::activeModalWidget()), kWait);
        auto* wizard = qobject_cast<CdlgWizCOMSourceBase*>(QApplication::activeModalWidget());
        QVERIFY(QTest::qWaitForWindowExposed(wizard));
        auto* path = wizard->findChild<QLineEdit*>(QStringLiteral("devicePath"));
        QVERIFY(path);
        QTest::keyClicks(path, pty.SlavePath());
        wizard->findChild<QLineEdit*>(QStringLiteral("c1001"))->setText(QStringLiteral("Bench rig"));
        auto* finish = wizard->findChild<QPushButton*>(QStringLiteral("c1"));
        QVERIFY(finish && finish->isEnabled());
        QTest::mouseClick(finish, Qt::LeftButton);
        answered = true;
    });
    CDataSourceVL* entry = OpenNewComSource(core, &frame);
    QVERIFY(answered);
    QVERIFY2(entry, qPrintable(ui.AllLines().join(QLatin1Char('\n'))));
    auto* port = static_cast<CSerialPort*>(entry->Source());
    QCOMPARE(port->m_strDevicePath, pty.SlavePath());
    QCOMPARE(port->m_strName, QStringLiteral("Bench rig"));

    SensorSettings sensor;
    sensor.name = sensor.idText = QStringLiteral("T1");
    sensor.elementNames = QStringList{QStringLiteral("level")};
    CUDPSourceSensorItem* item = core.AddSensorToSource(entry, sensor);
    QVERIFY(item);

    // the raw lists of the new source and its target hang over the canvas below their
    // panels: closed, as a double click on their top bars closes them
    entry->SetShowActivity(false);
    for (CDataTargetVL* target : core.m_dataTargetMgr.m_entries.Items<CDataTargetVL>())
        target->SetShowActivity(false);

    // a bar from the palette's entry, bound as its dialog binds it
    CSystem& system = doc.System();
    const COutputTemplate* barEntry = nullptr;
    for (const COutputTemplate* t : system.m_listOutputTemplates.Items<COutputTemplate>())
        if (t->m_strName == QLatin1String("Vertical Chart"))
            barEntry = t;
    QVERIFY(barEntry);
    CComponentFactory factory(core, system, frame.View());
    auto* bar = static_cast<CUDPGauge*>(factory.AddComponent(300, 300, *barEntry));
    QVERIFY(bar);
    CGaugeProperties settings;
    bar->ExchangeSettings(false, settings);
    settings.m_nSourceId = entry->id;
    settings.m_nSensorItemId = item->id;
    settings.m_nElement = 0;
    settings.m_dMin = 0.0;
    settings.m_dMax = 100.0;
    settings.m_dRange = 100.0;
    props::ApplyInputWindow(core, *bar, settings);
    frame.View()->RedrawAll();

    frame.View()->RunControl().OnStartSim();
    QVERIFY(frame.View()->RunControl().IsLive());
    QTest::qWait(200);
    const QRect area = OnScreen(*frame.View(), bar->m_rcWindow);
    const QImage before = Grab(area);

    const bool moved = QTest::qWaitFor(
        [&] {
            pty.WriteToMaster("T1,80\n");
            std::lock_guard lock(CUDPGauge::ValueLock());
            return bar->m_dValue > 79.0;
        },
        kWait);
    QVERIFY2(moved, "the bar took no value from the device");
    QVERIFY2(QTest::qWaitFor([&] { return Grab(area) != before; }, kWait), "the bar did not move on the screen");
    Grab(area).save(QStringLiteral("serial-bar.png"));

    frame.View()->RunControl().OnStartSim();
}

int main(int argc, char** argv)
{
    return xkit::RunOnVirtualDisplay(argc, argv, [&] {
        TestSerialSource test;
        return QTest::qExec(&test, argc, argv);
    });
}

#include "tst_serialsource.moc"
