// The IMU gestures and thermal property dialogs through their widgets, driven by
// object name: OK writes the chart, its helper and its subscriptions; Cancel leaves
// the chart's record byte for byte as it was; choosing a sensor asks where its x
// element starts.

#include "ArchiveTesting.h"
#include "ChartTesting.h"
#include "ScriptedUi.h"
#include "WidgetTesting.h"
#include "charts/Chart.h"
#include "document/MainFrameCore.h"
#include "links/DataSourceMgr.h"
#include "links/UDPSource.h"
#include "model/Subscriber.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"
#include "visuals/ChartIMUGestures.h"
#include "visuals/ThermalView.h"
#include "dialogs/visuals/dlgChartIMUGestures.h"
#include "dialogs/visuals/dlgChartThermal.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

using namespace charttest;

namespace {

// Two UDP sources: "S1" (id 7) with templates Accel, Gyro and Mag of 5 elements,
// "S2" (id 8) with one template, Pos.
struct IMUDialogsFixture
{
    ScriptedUi ui;
    CSystem system;
    CMainFrameCore core;
    CUDPSource first;
    CUDPSource second;
    // Indexed by group: 0 Accel, 1 Gyro, 2 Mag. Kept so the tests can compare ids and count
    // subscribers.
    CUDPSourceSensorItem* sensors[3] = {};
    CUDPSourceSensorItem* position = nullptr;
    CChart chart;

    explicit IMUDialogsFixture(qint32 kind)
    {
        core.m_pSystem = &system;
        first.m_strName = QStringLiteral("S1");
        second.m_strName = QStringLiteral("S2");
        const char* names[3] = {"Accel", "Gyro", "Mag"};
        for (int g = 0; g < 3; ++g) {
            sensors[g] = first.AddSensor(0, QString::fromLatin1(names[g]));
            // The external ids 20, 21 and 22 are what the lists show, as in "(id: 20) Accel"; the
            // chart helper stores the item's own id instead.
            sensors[g]->m_nExternalId = 20 + g;
            for (int i = 0; i < 5; ++i)
                sensors[g]->AddElement(i, QStringLiteral("e%1").arg(i));
        }
        position = second.AddSensor(0, QStringLiteral("Pos"));
        position->AddElement(0, QStringLiteral("p"));
        core.m_dataSourceMgr.AddSource(7, SOURCE_UDP, &first);
        core.m_dataSourceMgr.AddSource(8, SOURCE_UDP, &second);
        // Subscriber() searches with this id, so it is set before any dialog can subscribe the
        // chart.
        chart.id = 4243;
        chart.SetKind(kind);
        const RECT rc{0, 0, 512, 400};
        // The helper has to fit the kind, as the tests fetch it with HelperAs. Any kind but
        // CHART_IMUGESTURES gets a thermal view. The window lengths of 25 differ from the 8, 12
        // and 1 that the tests expect later.
        if (kind == CHART_IMUGESTURES)
            static_cast<CChartIMUGestures*>(chart.CreateIMUGestures(rc))->SetWindowLengths(25, 25, 25);
        else
            chart.CreateThermalView(rc);
        chart.m_strTitle = QStringLiteral("Before");
        chart.Create(StandInView(), &system, rc);
    }
    // The manager was given the addresses of first and second. The destructor body runs before any
    // member is destroyed, so both sources still exist when the manager lets go of them.
    ~IMUDialogsFixture() { core.m_dataSourceMgr.DeleteAll(); }
    int Subscriptions(const CUDPSourceSensorItem* item) const { return item->GetSubscriberCount(); }
    const CSubscriber* Subscriber(const CUDPSourceSensorItem* item, qint32 element) const
    {
        // A subscription is found by chart and element together, so a chart subscribed at element
        // 1 is not found when asked for at element 2. Check the pointer before reading through it.
        return item->FindSubscriber(SUBSCRIBER_CHART, chart.id, element);
    }
};

template <typename T> T* IMUDialogsC(QWidget& dialog, const char* name)
{
    return FindControl<T>(dialog, name);
}

// The script runs on the dialog once it shows; a dialog a failed check left open
// is cancelled, so the test ends instead of waiting.
template <typename T> void WhenShows(std::function<void(T&)> script)
{
    // The script is captured by copy because it runs after WhenShows has returned. A failed
    // QCOMPARE returns only from the script's own lambda, so control still reaches the visibility
    // check; after a click that closed the dialog, the reject is skipped.
    WhenModalShows<T>([script](T& dialog) {
        script(dialog);
        if (dialog.isVisible())
            dialog.reject();
    });
}

// Matches the text anywhere in a row, not just at its start, since rows carry prefixes such as
// "UDP: S1". The first match wins. With no match the result is -1, which clears the selection when
// passed to setCurrentIndex.
int RowOf(QComboBox* list, const QString& start)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i).contains(start))
            return i;
    return -1;
}

} // namespace

// Each test builds its own fixture. Tests of OK and Cancel register a script first and then call
// the Edit function, which returns once the script has closed the dialog; the others build a
// dialog directly and read its widgets without showing it.
class TestIMUDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gesturesOkWritesAndSubscribes();
    void startIndexQuestion_data();
    void startIndexQuestion();
    void gesturesCancelLeavesTheRecord();
    void gesturesShowTheHelper();
    void gesturesTakeWhatIsNoNumberAsZero();
    void thermalOkBindsAndRetitles();
    void thermalCancelChangesNothing();
};

void TestIMUDialogs::gesturesOkWritesAndSubscribes()
{
    IMUDialogsFixture f(CHART_IMUGESTURES);
    // Answers are used in the order they are queued, so they must follow the order in which the
    // script picks its sensors: Accel first, then Gyro.
    f.ui.PushAnswer(vx::IDYES);   // accelerometer from element 1
    f.ui.PushAnswer(vx::IDNO);    // gyroscope from element 2
    WhenShows<CdlgChartIMUGestures>([&](CdlgChartIMUGestures& d) {
        QComboBox* source = IMUDialogsC<QComboBox>(d, "c1428");
        // The source comes first because choosing it fills the template lists; S1 brings three
        // rows.
        source->setCurrentIndex(RowOf(source, QStringLiteral("S1")));
        QCOMPARE(IMUDialogsC<QComboBox>(d, "c1430")->count(), 3);
        IMUDialogsC<QComboBox>(d, "c1430")->setCurrentIndex(RowOf(IMUDialogsC<QComboBox>(d, "c1430"), QStringLiteral("Accel")));
        IMUDialogsC<QComboBox>(d, "c1434")->setCurrentIndex(RowOf(IMUDialogsC<QComboBox>(d, "c1434"), QStringLiteral("Gyro")));
        QCOMPARE(IMUDialogsC<QLineEdit>(d, "c1431")->text(), QStringLiteral("1"));
        QCOMPARE(IMUDialogsC<QLineEdit>(d, "c1432")->text(), QStringLiteral("2"));
        // the lists keep what was chosen when they are filled again
        QCOMPARE(IMUDialogsC<QComboBox>(d, "c1430")->currentText(), QStringLiteral("(id: 20) Accel"));
        IMUDialogsC<QLineEdit>(d, "c1001")->setText(QStringLiteral("Wrist"));
        IMUDialogsC<QLineEdit>(d, "c1436")->setText(QStringLiteral("8"));
        IMUDialogsC<QLineEdit>(d, "c1048")->setText(QStringLiteral("-12.5"));
        IMUDialogsC<QLineEdit>(d, "c1018")->setText(QStringLiteral("12.5"));
        ClickControl(d, "c1");
    });
    QVERIFY(EditIMUGesturesProperties(nullptr, f.core, f.chart));
    // One question for each sensor chosen; the third group was left without one and asked nothing.
    QCOMPARE(f.ui.Messages().size(), 2);
    QCOMPARE(f.ui.Messages().first().text, QStringLiteral("Start x index at 1 - yes, or 2 no"));
    auto* imu = f.chart.HelperAs<CChartIMUGestures>();
    QCOMPARE(f.chart.m_strTitle, QStringLiteral("Wrist"));
    QCOMPARE(imu->m_nSourceId, 7);
    // The item's own id is stored, not the 20 shown in the list. A group with no choice keeps 0.
    QCOMPARE(imu->m_nTemplateIds[0], f.sensors[0]->id);
    QCOMPARE(imu->m_nTemplateIds[1], f.sensors[1]->id);
    QCOMPARE(imu->m_nTemplateIds[2], 0);
    // Elements lie in one flat array, three to a group, at 3 * group + axis. Accel starts at 1, so
    // entries 0 to 2 run from 1 to 3; Gyro starts at 2, so entries 3 to 5 run from 2 to 4.
    QCOMPARE(imu->m_nElements[0], 1);
    QCOMPARE(imu->m_nElements[2], 3);
    QCOMPARE(imu->m_nElements[3], 2);
    QCOMPARE(imu->m_nElements[5], 4);
    // The 8 typed into c1436 reaches the third length and the capacity of a Gyro window, so this
    // edit is not limited to the first group.
    QCOMPARE(imu->m_nWindowLengths[2], 8);
    QCOMPARE(imu->m_windows[4].Capacity(), 8);
    QCOMPARE(imu->m_fRangeMin[0], -12.5f);
    // The dialog takes a minimum and a maximum, but the helper keeps a minimum and a span: 12.5 -
    // (-12.5) = 25.
    QCOMPARE(imu->m_fSpan[0], 25.0f);
    QCOMPARE(imu->m_strMaxText[0], QStringLiteral("12.50"));
    // each group's x element subscribed, the subscriber carrying the group
    QVERIFY(f.Subscriber(f.sensors[0], 1));
    QCOMPARE(f.Subscriber(f.sensors[0], 1)->m_nChannel, 0);
    QVERIFY(f.Subscriber(f.sensors[1], 2));
    QCOMPARE(f.Subscriber(f.sensors[1], 2)->m_nChannel, 1);
    QCOMPARE(f.Subscriptions(f.sensors[2]), 0);
}

void TestIMUDialogs::startIndexQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("first");
    QTest::newRow("yes: 1, 2, 3") << int(vx::IDYES) << 1;
    QTest::newRow("no: 2, 3, 4") << int(vx::IDNO) << 2;
}

void TestIMUDialogs::startIndexQuestion()
{
    QFETCH(int, answer);
    QFETCH(int, first);
    IMUDialogsFixture f(CHART_IMUGESTURES);
    // Set before the dialog is built, so its constructor fills the template lists from S1 without
    // a choice in the source list.
    f.chart.HelperAs<CChartIMUGestures>()->m_nSourceId = 7;
    f.ui.PushAnswer(answer);
    CdlgChartIMUGestures d(f.chart, *f.chart.HelperAs<CChartIMUGestures>(), f.core.m_dataSourceMgr);
    QCOMPARE(IMUDialogsC<QComboBox>(d, "c1435")->count(), 3);
    IMUDialogsC<QComboBox>(d, "c1435")->setCurrentIndex(RowOf(IMUDialogsC<QComboBox>(d, "c1435"), QStringLiteral("Mag")));
    QCOMPARE(f.ui.Messages().size(), 1);
    QCOMPARE(IMUDialogsC<QLineEdit>(d, "c1433")->text(), QString::number(first));
    // Entries 6 to 8 are the third group, Mag. A yes gives 1, 2, 3 and a no gives 2, 3, 4.
    QCOMPARE(d.Working().m_nElements[6], first);
    QCOMPARE(d.Working().m_nElements[7], first + 1);
    QCOMPARE(d.Working().m_nElements[8], first + 2);
    // the question is asked once per choice, not when the lists are filled again
    IMUDialogsC<QComboBox>(d, "c1427")->setCurrentIndex(RowOf(IMUDialogsC<QComboBox>(d, "c1427"), QStringLiteral("S2")));
    QCOMPARE(f.ui.Messages().size(), 1);
    // c1429 follows the source chosen in c1427, and S2 has a single template, Pos.
    QCOMPARE(IMUDialogsC<QComboBox>(d, "c1429")->count(), 1);
}

void TestIMUDialogs::gesturesCancelLeavesTheRecord()
{
    IMUDialogsFixture f(CHART_IMUGESTURES);
    auto* imu = f.chart.HelperAs<CChartIMUGestures>();
    // Taken before the dialog opens, so one comparison covers everything the helper writes to its
    // record, including fields added later.
    const QByteArray before = StoreRecord(*imu);
    // Choosing a sensor asks its question even though the dialog is cancelled afterwards, so an
    // answer must be ready.
    f.ui.PushAnswer(vx::IDNO);
    WhenShows<CdlgChartIMUGestures>([&](CdlgChartIMUGestures& d) {
        IMUDialogsC<QComboBox>(d, "c1428")->setCurrentIndex(RowOf(IMUDialogsC<QComboBox>(d, "c1428"), QStringLiteral("S1")));
        IMUDialogsC<QComboBox>(d, "c1430")->setCurrentIndex(0);
        // Every edit is changed, title included, so a value written to the chart before OK would
        // show up in the checks below.
        for (QLineEdit* edit : d.findChildren<QLineEdit*>())
            edit->setText(QStringLiteral("7"));
        ClickControl(d, "c2");
    });
    QVERIFY(!EditIMUGesturesProperties(nullptr, f.core, f.chart));
    QCOMPARE(StoreRecord(*imu), before);
    QCOMPARE(f.chart.m_strTitle, QStringLiteral("Before"));
    QCOMPARE(f.Subscriptions(f.sensors[0]), 0);
}

void TestIMUDialogs::gesturesShowTheHelper()
{
    IMUDialogsFixture f(CHART_IMUGESTURES);
    auto* imu = f.chart.HelperAs<CChartIMUGestures>();
    // The helper is filled before the dialog is built because the constructor reads it. Source and
    // template are both needed for a row to be selected in the Gyro list.
    imu->m_nSourceId = 7;
    imu->m_nTemplateIds[1] = f.sensors[1]->id;
    imu->m_nElements[3] = 4;
    imu->m_fRangeMin[2] = -90.0f;
    imu->SetWindowLengths(12, 25, 25);
    CdlgChartIMUGestures d(f.chart, *imu, f.core.m_dataSourceMgr);
    QCOMPARE(IMUDialogsC<QLineEdit>(d, "c1001")->text(), QStringLiteral("Before"));
    QCOMPARE(IMUDialogsC<QLineEdit>(d, "c1436")->text(), QStringLiteral("12"));
    QCOMPARE(IMUDialogsC<QLineEdit>(d, "c1050")->text(), QStringLiteral("-90.00"));
    // c1019 is the maximum of the second group, so it does not depend on the -90 given to the
    // third; it shows that group's range as the fixture left it.
    QCOMPARE(IMUDialogsC<QLineEdit>(d, "c1019")->text(), QStringLiteral("60.00"));
    QCOMPARE(IMUDialogsC<QLineEdit>(d, "c1432")->text(), QStringLiteral("4"));
    QCOMPARE(IMUDialogsC<QComboBox>(d, "c1428")->currentText(), QStringLiteral("UDP: S1"));
    QCOMPARE(IMUDialogsC<QComboBox>(d, "c1434")->currentText(), QStringLiteral("(id: 21) Gyro"));
    // The first group has no template, which must show as no selection and not as the first row.
    QCOMPARE(IMUDialogsC<QComboBox>(d, "c1430")->currentIndex(), -1);
    // Selecting the stored Gyro row while opening must not count as a choice: a question here
    // would also put the stored start element 4 at risk.
    QCOMPARE(f.ui.Messages().size(), 0);
}

void TestIMUDialogs::gesturesTakeWhatIsNoNumberAsZero()
{
    IMUDialogsFixture f(CHART_IMUGESTURES);
    WhenShows<CdlgChartIMUGestures>([&](CdlgChartIMUGestures& d) {
        // Both ends of the second group's range read as 0, so its span is 0 - 0 = 0. No answer is
        // queued, since no sensor is chosen.
        IMUDialogsC<QLineEdit>(d, "c1049")->setText(QStringLiteral("abc"));
        IMUDialogsC<QLineEdit>(d, "c1019")->setText(QStringLiteral("abc"));
        IMUDialogsC<QLineEdit>(d, "c1436")->setText(QString());
        ClickControl(d, "c1");
    });
    QVERIFY(EditIMUGesturesProperties(nullptr, f.core, f.chart));
    auto* imu = f.chart.HelperAs<CChartIMUGestures>();
    QCOMPARE(imu->m_fRangeMin[1], 0.0f);
    QCOMPARE(imu->m_fSpan[1], 0.0f);
    // a window of no samples holds one; the group without a span still draws
    QCOMPARE(imu->m_nWindowLengths[0], 1);
    imu->AddGyroSample(5.0f, 5.0f, 5.0f);
    // Index 3 is the x axis of Gyro. With a window of one sample the smoothed value is simply the
    // last sample, 5.
    QCOMPARE(imu->Smoothed(3), 5.0f);
    QImage canvas(600, 500, QImage::Format_RGB32);
    QPainter p(&canvas);
    // No pixel is compared; the check is that drawing runs to its end with a zero span.
    f.chart.DrawWhole(p, 0, 0);
}

void TestIMUDialogs::thermalOkBindsAndRetitles()
{
    IMUDialogsFixture f(CHART_THERMAL);
    WhenShows<CdlgChartThermal>([&](CdlgChartThermal& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("Sensor Chart Properties"));
        QCOMPARE(IMUDialogsC<QLineEdit>(d, "c1001")->text(), QStringLiteral("Before"));
        QComboBox* sources = IMUDialogsC<QComboBox>(d, "c405");
        QCOMPARE(sources->count(), 2);
        // The source has to be chosen before the template, because c402 is filled from it. S2 is
        // the second source added, so a dialog that merely took the first would fail the id check
        // below.
        sources->setCurrentIndex(RowOf(sources, QStringLiteral("S2")));
        QCOMPARE(IMUDialogsC<QComboBox>(d, "c402")->count(), 1);
        IMUDialogsC<QComboBox>(d, "c402")->setCurrentIndex(0);
        IMUDialogsC<QLineEdit>(d, "c1001")->setText(QStringLiteral("Camera"));
        ClickControl(d, "c1");
    });
    QVERIFY(EditThermalProperties(nullptr, f.core, f.chart));
    auto* view = f.chart.HelperAs<CThermalView>();
    // 8 is the id S2 was registered under in the fixture, and the template is again stored by the
    // item's own id.
    QCOMPARE(view->m_nSourceId, 8);
    QCOMPARE(view->m_nTemplateId, f.position->id);
    QCOMPARE(f.chart.m_strTitle, QStringLiteral("Camera"));
    QCOMPARE(f.Subscriptions(f.position), 1);

    // opened again, it shows the binding
    CdlgChartThermal again(f.chart, f.core.m_dataSourceMgr);
    // This dialog is only built, not shown, so the constructor alone must have filled both lists
    // and selected the stored rows.
    QCOMPARE(IMUDialogsC<QComboBox>(again, "c405")->currentText(), QStringLiteral("UDP: S2"));
    QCOMPARE(IMUDialogsC<QComboBox>(again, "c402")->currentIndex(), 0);
}

void TestIMUDialogs::thermalCancelChangesNothing()
{
    IMUDialogsFixture f(CHART_THERMAL);
    // Here the record of the whole chart is kept, where the gestures test keeps only that of the
    // helper.
    const QByteArray before = StoreRecord(f.chart);
    WhenShows<CdlgChartThermal>([&](CdlgChartThermal& d) {
        // Both lists get a real selection, so Cancel has a complete binding to discard; the ids
        // must still be 0 afterwards, the unbound state.
        IMUDialogsC<QComboBox>(d, "c405")->setCurrentIndex(0);
        IMUDialogsC<QComboBox>(d, "c402")->setCurrentIndex(0);
        IMUDialogsC<QLineEdit>(d, "c1001")->setText(QStringLiteral("Camera"));
        ClickControl(d, "c2");
    });
    QVERIFY(!EditThermalProperties(nullptr, f.core, f.chart));
    QCOMPARE(StoreRecord(f.chart), before);
    auto* view = f.chart.HelperAs<CThermalView>();
    QCOMPARE(view->m_nSourceId, 0);
    QCOMPARE(view->m_nTemplateId, 0);
    for (const CUDPSourceSensorItem* s : f.sensors)
        QCOMPARE(f.Subscriptions(s), 0);
}

QTEST_MAIN(TestIMUDialogs)
#include "tst_imudialogs.moc"
