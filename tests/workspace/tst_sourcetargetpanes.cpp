// The "Selected Data Source" and "Selected Data Target" panes through their widgets.

#include "ClockScope.h"
#include "LifecycleRig.h"
#include "display/OutputWindow.h"
#include "links/COMTarget.h"
#include "links/CSVSource.h"
#include "links/SerialPort.h"
#include "links/UDPSource.h"
#include "links/UDPTarget.h"
#include "model/ModelLock.h"
#include "model/RollingStats.h"
#include "model/Subscriber.h"
#include "model/UDPSourceSensorItem.h"
#include "model/UDPTargetCommand.h"
#include "platform/Numbers.h"
#include "WidgetTesting.h"
#include "dialogs/links/dlgSensorProps.h"
#include "workspace/PaneHooks.h"
#include "workspace/SourceTargetEditing.h"
#include "workspace/SourcePane.h"
#include "workspace/TargetPane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Looks a control up by type and object name together, so a right name with the wrong type counts
// as missing. A miss ends the whole test program through qFatal, which is why callers use the
// result without a null check.
template <typename T> T* Child(QWidget& pane, const char* name)
{
    T* child = pane.findChild<T*>(QLatin1String(name));
    if (!child)
        qFatal("no control %s", name);
    return child;
}

// Tries a line edit first and falls back to a push button through Child, so a name that fits
// neither ends in qFatal.
QString Text(QWidget& pane, const char* name)
{
    if (auto* edit = pane.findChild<QLineEdit*>(QLatin1String(name)))
        return edit->text();
    return Child<QPushButton>(pane, name)->text();
}

// A cell without an item reads as an empty string. Checks that a cell was never made therefore ask
// the list for the item itself.
QString Cell(const QTableWidget* list, int row, int column)
{
    const QTableWidgetItem* item = list->item(row, column);
    return item ? item->text() : QString();
}

// The row's image number is kept as data on its first cell, so the row must already have an item
// in column 0.
int RowImage(const QTableWidget* list, int row)
{
    return list->item(row, 0)->data(kRowImageRole).toInt();
}

QColor RowColour(const QTableWidget* list, int row)
{
    return list->item(row, 0)->background().color();
}

// A template with n named elements on the source (under the lock: a receiver may run).
CUDPSourceSensorItem* AddTemplate(CDataSourceVL* entry, const QString& idText, int n)
{
    // Held until the function returns, so a receiver that takes the lock sees the template with
    // its names and elements complete.
    vx::ModelLocker lock(vx::ModelLock());
    // The same text becomes the name and the external name, which is why columns 2 and 3 both read
    // "T1" in the row checks.
    CUDPSourceSensorItem* item = entry->Source()->AddSensor(0, idText);
    item->m_strExtName = idText;
    item->m_strDescription = QStringLiteral("desc ") + idText;
    for (int i = 0; i < n; ++i)
        item->AddElement(i, QStringLiteral("e%1").arg(i));
    return item;
}

// The panes wired to a rig the way the frame wires them.
struct PaneRig
{
    // Members are built in declaration order: the rig, the panes on its frame, then the hooks that
    // point at both panes. Moving a declaration below would hand out references to objects not yet
    // built.
    PaneRig() : sourcePane(rig.frame), targetPane(rig.frame), hooks(&rig.hooks, &sourcePane, &targetPane, nullptr)
    {
        rig.frame.SetHooks(&hooks);
        sourcePane.resize(900, 320);
        targetPane.resize(900, 320);
    }
    // The destructor body runs before the members are destroyed, so the frame is back on the rig's
    // own hooks before the pane hooks and the panes go. The rig is declared first and is destroyed
    // last.
    ~PaneRig() { rig.frame.SetHooks(&rig.hooks); }

    LifecycleRig rig;
    CPaneUDPSource sourcePane;
    CPaneUDPTarget targetPane;
    CPaneHooks hooks;
};

} // namespace

// Each test builds a fresh PaneRig, changes the model or clicks a control, and reads the result
// back from the widgets. Refreshes reach a pane by three routes: a direct call such as ShowSource
// or UpdateControls, the frame's hooks, or the pane's own timer. Tests of the timer route change
// the model and then wait without calling the pane. Rate tests replace the clock, so the figures
// follow from the chosen milliseconds and not from the speed of the machine.
class TestSourceTargetPanes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptySourceShowsAllColumns();
    void sensorRowsFillTheirValueColumns();
    void gaugesColumnFollowsBindings();
    void ratesFromRowCounters_data();
    void ratesFromRowCounters();
    void ratesFollowLoopbackTraffic();
    void activityFollowsTextRowsWithoutActivityNotes();
    void newTemplateShowsItsNames();
    void pauseIncomingTogglesText();
    void withoutProjectNewAndImportAreDisabled();
    void flushPortStaysDead();
    void comboSelectsAndShows();
    void commandRowsOfUdpTarget();
    void comTargetShowsItsPortAndIsNotEdited();
    void pauseOutgoingOnRunningUdpTarget();
};

void TestSourceTargetPanes::emptySourceShowsAllColumns()
{
    PaneRig p;
    const int port = LifecycleRig::FreeUdpPort();
    CDataSourceVL* entry = p.rig.AddUdpSource(port);
    QVERIFY(entry);
    // the creation showed it through the hooks
    QCOMPARE(p.sourcePane.CurrentSource(), entry);
    const CListUDPSourceMap* list = p.sourcePane.List();
    // Five fixed columns, 0 to 4, come before fifty value columns. Value n sits in column 5 + n,
    // so "v49" is in column 54.
    QCOMPARE(list->columnCount(), 55);
    QCOMPARE(list->rowCount(), 0);
    QCOMPARE(list->horizontalHeaderItem(0)->text(), QStringLiteral("Activity"));
    QCOMPARE(list->horizontalHeaderItem(4)->text(), QStringLiteral("Desc"));
    QCOMPARE(list->horizontalHeaderItem(54)->text(), QStringLiteral("v49"));
    QCOMPARE(Text(p.sourcePane, "c411"), QStringLiteral("0 Sensors"));
    QCOMPARE(Text(p.sourcePane, "c1019"), QString::number(port));
    QCOMPARE(Text(p.sourcePane, "c1121"), QStringLiteral("--"));
    QCOMPARE(Text(p.sourcePane, "c1117"), QStringLiteral("0.0 dg/sec"));
    QVERIFY(p.sourcePane.TimerRuns());
    QCOMPARE(Child<QComboBox>(p.sourcePane, "c416")->currentText(), QStringLiteral("UDP: UDPSource1"));

    // Showing no source is a valid state: the fields go back to "--", the timer stops and the
    // check box is disabled.
    p.sourcePane.ShowSource(nullptr);
    QCOMPARE(Text(p.sourcePane, "c411"), QStringLiteral("--"));
    QCOMPARE(Text(p.sourcePane, "c1019"), QStringLiteral("--"));
    QVERIFY(!p.sourcePane.TimerRuns());
    QVERIFY(!Child<QCheckBox>(p.sourcePane, "c1053")->isEnabled());
}

// Windows bound to a template after its row was made left its "Gauges" cell at "--"
// until the source was edited: the shown pane follows them.
void TestSourceTargetPanes::gaugesColumnFollowsBindings()
{
    PaneRig p;
    CDataSourceVL* entry = p.rig.AddCsvSource();
    QVERIFY(entry);
    CUDPSourceSensorItem* sensor = AddTemplate(entry, QStringLiteral("T1"), 2);
    // The row is made while the template has no subscribers, so the cell starts at "--" and any
    // later change has to come from a refresh.
    p.sourcePane.ShowSource(entry);
    const CListUDPSourceMap* list = p.sourcePane.List();
    QCOMPARE(Cell(list, 0, 1), QStringLiteral("--"));
    for (int i = 0; i < 3; ++i)   // three windows by their ids, as a reopened project binds them
        QVERIFY(sensor->Subscribe(SUBSCRIBER_INPUT_WINDOW, 700 + i, 0, nullptr, false));
    // Nothing here asks the pane to refresh. The macro keeps the event loop running, so the pane
    // has to pick up the count by itself within five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(Cell(list, 0, 1), QStringLiteral("3"), 5000);
    {
        // The lock covers just the deletion and is released at the end of the block, before the
        // wait below lets the event loop run.
        vx::ModelLocker lock(vx::ModelLock());
        sensor->m_subscribers.DeleteAll();
    }
    // A count that falls back to zero is shown as "--", the same as a template that never had a
    // subscriber.
    QTRY_COMPARE_WITH_TIMEOUT(Cell(list, 0, 1), QStringLiteral("--"), 5000);
}

void TestSourceTargetPanes::sensorRowsFillTheirValueColumns()
{
    PaneRig p;
    CDataSourceVL* entry = p.rig.AddCsvSource();
    QVERIFY(entry);
    CUDPSourceSensorItem* first = AddTemplate(entry, QStringLiteral("T1"), 3);
    AddTemplate(entry, QStringLiteral("T2"), 1);
    {
        vx::ModelLocker lock(vx::ModelLock());
        // The elements get 10, 11 and 12, which land in columns 5, 6 and 7.
        for (int i = 0; i < 3; ++i)
            first->m_elements[i].m_strValue = QString::number(i + 10);
    }
    p.sourcePane.ShowSource(entry);
    const CListUDPSourceMap* list = p.sourcePane.List();
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(Cell(list, 0, 0), QStringLiteral("--"));
    QCOMPARE(Cell(list, 0, 1), QStringLiteral("--"));   // no subscribers
    QCOMPARE(Cell(list, 0, 2), QStringLiteral("T1"));
    QCOMPARE(Cell(list, 0, 3), QStringLiteral("T1"));
    QCOMPARE(Cell(list, 0, 4), QStringLiteral("desc T1"));
    QCOMPARE(Cell(list, 0, 5), QStringLiteral("10"));
    QCOMPARE(Cell(list, 0, 7), QStringLiteral("12"));
    // The template has three elements, so its row stops at column 7 and no item is made for column
    // 8.
    QVERIFY(!list->item(0, 8));
    QCOMPARE(RowImage(list, 0), kImageIdle);   // nothing received yet
    // Row colours alternate: row 0 has the bluish shade and row 1 the plain grey one.
    QCOMPARE(RowColour(list, 0), QColor(240, 240, 245));
    QCOMPARE(RowColour(list, 1), QColor(248, 248, 248));
    // The template remembers the list row it is shown in.
    QCOMPARE(first->m_nListRow, 0);
    QCOMPARE(Text(p.sourcePane, "c411"), QStringLiteral("2 Sensors"));
    QCOMPARE(Text(p.sourcePane, "c1117"), QStringLiteral("0.0 msgs/sec"));

    // a click on a row selects its template and enables the sensor buttons
    QVERIFY(!Child<QPushButton>(p.sourcePane, "c419")->isEnabled());
    // Emitting the signal stands in for a mouse click. Row 1 is the second template, and the
    // checks follow at once, so the selection has to be done by the time the emit returns.
    Q_EMIT p.sourcePane.List()->cellClicked(1, 3);
    QCOMPARE(entry->GetSelectedSensorCount(), 1);
    QCOMPARE(entry->GetFirstSelectedSensor()->m_strName, QStringLiteral("T2"));
    QVERIFY(Child<QPushButton>(p.sourcePane, "c419")->isEnabled());
    QVERIFY(Child<QPushButton>(p.sourcePane, "c421")->isEnabled());
    QSignalSpy edits(&p.sourcePane, &CPaneUDPSource::EditSensorRequested);
    // The pane announces the wish to edit through a signal; the spy expects one emission for one
    // click.
    Child<QPushButton>(p.sourcePane, "c419")->click();
    QCOMPARE(edits.count(), 1);
}

void TestSourceTargetPanes::ratesFromRowCounters_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("elapsedMs");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("image");
    QTest::addColumn<bool>("windowRestarts");
    // 10 rows * 1000 / 500 ms = 20.0 per second.
    QTest::newRow("10 rows in 500 ms") << 10 << 500 << " (20.0 dg/sec)" << kImageActive << false;
    QTest::newRow("no rows") << 0 << 500 << " (0.0 dg/sec)" << kImageIdle << false;
    // With no time passed there is nothing to divide by: the rate reads 0.0 and the row stays idle
    // although five rows were counted.
    QTest::newRow("same millisecond") << 5 << 0 << " (0.0 dg/sec)" << kImageIdle << false;
    // 30 * 1000 / 2000 = 15.0. The full window still reports its rate, and the next one starts
    // empty, hence the last flag.
    QTest::newRow("window of 2000 ms restarts") << 30 << 2000 << " (15.0 dg/sec)" << kImageActive << true;
}

void TestSourceTargetPanes::ratesFromRowCounters()
{
    QFETCH(int, rows);
    QFETCH(int, elapsedMs);
    QFETCH(QString, text);
    QFETCH(int, image);
    QFETCH(bool, windowRestarts);

    // The cast comes before the multiplication because 5,000,000,000 does not fit in a 32-bit int.
    vx::ManualClock clock(qint64(5000) * 1000000);
    // Installed before the rig is built and removed after it is destroyed, since locals go in
    // reverse order. The panes never see another clock.
    ClockScope scope(&clock);
    PaneRig p;
    CDataSourceVL* entry = p.rig.AddCsvSource();
    QVERIFY(entry);
    CUDPSourceSensorItem* sensor = AddTemplate(entry, QStringLiteral("T1"), 1);
    p.sourcePane.ShowSource(entry);
    // Raises the counter directly in place of a receiver, so no socket or thread timing enters the
    // calculation.
    sensor->m_nReceivedRows += rows;
    clock.AdvanceMs(elapsedMs);
    p.sourcePane.OnSensorActivity();
    QCOMPARE(Cell(p.sourcePane.List(), 0, 0), text);
    QCOMPARE(RowImage(p.sourcePane.List(), 0), image);

    // 100 ms later: a restarted window has seen nothing, a running one still counts
    clock.AdvanceMs(100);
    p.sourcePane.OnSensorActivity();
    // A running window keeps its rows and divides by the longer time: 10 rows give 10 * 1000 / 600
    // = 16.7. The five rows of the "same millisecond" case show up here as 5 * 1000 / 100 = 50.0,
    // so they were held back and not lost.
    const double expected = windowRestarts ? 0.0 : rows * 1000.0 / (elapsedMs + 100);
    QCOMPARE(Cell(p.sourcePane.List(), 0, 0), vx::Format(" (%0.1f dg/sec)", expected));
}

void TestSourceTargetPanes::ratesFollowLoopbackTraffic()
{
    vx::ManualClock clock(qint64(5000) * 1000000);
    ClockScope scope(&clock);
    PaneRig p;
    CDataSourceVL* entry = p.rig.AddUdpSource(LifecycleRig::FreeUdpPort());
    QVERIFY(entry);
    QVERIFY(entry->IsReceiving());
    CUDPSourceSensorItem* sensor = AddTemplate(entry, QStringLiteral("T1"), 2);
    p.sourcePane.ShowSource(entry);
    const int port = static_cast<CUDPSource*>(entry->Source())->m_nPort;

    vx::UdpSocket sender;
    QVERIFY(sender.Open());
    for (int i = 0; i < 8; ++i) {
        // The first field names the template, and the two that follow match its two elements.
        const QByteArray row = "T1," + QByteArray::number(i) + ",7";
        QCOMPARE(sender.SendTo(row.constData(), row.size(), 0x7F000001, quint16(port)), qint64(row.size()));
    }
    // This waits in real time while the manual clock stands still. However long delivery takes,
    // the eight rows arrive at elapsed time zero.
    QVERIFY(QTest::qWaitFor([&] { return sensor->m_nReceivedRows.load() == 8; }, 20000));
    // 8 * 1000 / 400 = 20.0, the figure expected below.
    clock.AdvanceMs(400);
    // Goes through the frame's hooks and not straight to the pane, so the forwarding in CPaneHooks
    // is tested too.
    p.rig.frame.Hooks().OnSensorActivity();
    QCOMPARE(Cell(p.sourcePane.List(), 0, 0), QStringLiteral(" (20.0 dg/sec)"));
    QCOMPARE(RowImage(p.sourcePane.List(), 0), kImageActive);

    // the traffic stops: once the window has turned over the rate falls to 0
    clock.AdvanceMs(1600);
    p.rig.frame.Hooks().OnSensorActivity();
    clock.AdvanceMs(500);
    p.rig.frame.Hooks().OnSensorActivity();
    QCOMPARE(Cell(p.sourcePane.List(), 0, 0), QStringLiteral(" (0.0 dg/sec)"));
    QCOMPARE(RowImage(p.sourcePane.List(), 0), kImageIdle);
}

// Text rows post no sensor activity: the pane's "Activity" stayed at "0.0 dg/sec"
// while they arrived. The pane's own timer now refreshes it.
void TestSourceTargetPanes::activityFollowsTextRowsWithoutActivityNotes()
{
    vx::ManualClock clock(qint64(5000) * 1000000);
    ClockScope scope(&clock);
    PaneRig p;
    CDataSourceVL* entry = p.rig.AddUdpSource(LifecycleRig::FreeUdpPort());
    QVERIFY(entry && entry->IsReceiving());
    CUDPSourceSensorItem* sensor = AddTemplate(entry, QStringLiteral("T1"), 2);
    p.sourcePane.ShowSource(entry);
    const int port = static_cast<CUDPSource*>(entry->Source())->m_nPort;
    vx::UdpSocket sender;
    QVERIFY(sender.Open());
    int sent = 0;
    // The total in sent runs on over several calls, because the template's counter is never reset:
    // after send(10) and send(1) it has to reach 11. The result is false if the rows do not arrive
    // in time.
    const auto send = [&](int rows) {
        for (int i = 0; i < rows; ++i, ++sent) {
            const QByteArray row = "T1," + QByteArray::number(i) + ",7";
            sender.SendTo(row.constData(), row.size(), 0x7F000001, quint16(port));
        }
        return QTest::qWaitFor([&] { return sensor->m_nReceivedRows.load() == sent; }, 20000);
    };
    // a rate window of rows, closed by the next row
    QVERIFY(send(10));
    clock.AdvanceMs(RollingStats::kRateWindowMs);
    QVERIFY(send(1));
    // Confirms the condition the test depends on: no activity note was delivered, so the change
    // awaited next cannot come from one.
    QCOMPARE(p.rig.frame.SensorActivityDelivered(), 0);
    // Waits for any figure other than the idle one, as the moment at which the timer fires is not
    // fixed.
    QTRY_VERIFY_WITH_TIMEOUT(Text(p.sourcePane, "c1117") != QStringLiteral("0.0 dg/sec"), 5000);
}

// A template added through "Add Sensor..." showed a blank id and name until the
// source was picked again.
void TestSourceTargetPanes::newTemplateShowsItsNames()
{
    PaneRig p;
    CDataSourceVL* entry = p.rig.AddCsvSource();
    QVERIFY(entry);
    p.sourcePane.ShowSource(entry);
    WhenModalShows<CdlgSensorProps>([](CdlgSensorProps& d) {
        // This field ends up in column 3 and the next one in column 2, so the two different texts
        // would reveal swapped columns.
        FindControl<QLineEdit>(d, "c424")->setText(QStringLiteral("Engine"));
        FindControl<QLineEdit>(d, "c1136")->setText(QStringLiteral("ENG"));
        ClickControl(d, "c1");
    });
    // The source is not shown again after this call, so the new row and its names have to come
    // from what the opener itself sets off.
    QVERIFY(OpenSensorDialog(p.rig.frame, entry, nullptr, nullptr));
    const CListUDPSourceMap* list = p.sourcePane.List();
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(Cell(list, 0, 2), QStringLiteral("ENG"));
    QCOMPARE(Cell(list, 0, 3), QStringLiteral("Engine"));
}

void TestSourceTargetPanes::pauseIncomingTogglesText()
{
    PaneRig p;
    CDataSourceVL* entry = p.rig.AddUdpSource(LifecycleRig::FreeUdpPort());
    QVERIFY(entry && entry->IsReceiving());
    p.sourcePane.UpdateControls();   // the idle pass after the creation
    QCOMPARE(Text(p.sourcePane, "c1032"), QStringLiteral("Pause"));
    // The button's text names what the next click will do: "Pause" while the source receives,
    // "Receive" while it does not.
    Child<QPushButton>(p.sourcePane, "c1032")->click();
    QVERIFY(!entry->IsReceiving());
    QCOMPARE(Text(p.sourcePane, "c1032"), QStringLiteral("Receive"));
    Child<QPushButton>(p.sourcePane, "c1032")->click();
    QVERIFY(entry->IsReceiving());
    QCOMPARE(Text(p.sourcePane, "c1032"), QStringLiteral("Pause"));
}

void TestSourceTargetPanes::withoutProjectNewAndImportAreDisabled()
{
    PaneRig p;
    CDataSourceVL* entry = p.rig.AddCsvSource();
    QVERIFY(entry);
    QVERIFY(Child<QPushButton>(p.sourcePane, "c1055")->isEnabled());
    QVERIFY(Child<QPushButton>(p.sourcePane, "c1049")->isEnabled());
    p.rig.frame.m_pSystem = nullptr;
    // Clearing the pointer tells the pane nothing, so the update is asked for here.
    p.sourcePane.UpdateControls();
    QVERIFY(!Child<QPushButton>(p.sourcePane, "c1055")->isEnabled());
    QVERIFY(!Child<QPushButton>(p.sourcePane, "c1049")->isEnabled());
    // The project pointer is put back before the rig and its frame are torn down.
    p.rig.frame.m_pSystem = &p.rig.system;
}

void TestSourceTargetPanes::flushPortStaysDead()
{
    PaneRig p;
    QVERIFY(p.rig.AddCsvSource());
    // The button stays disabled even though a source is shown.
    QVERIFY(!Child<QPushButton>(p.sourcePane, "c426")->isEnabled());
}

void TestSourceTargetPanes::comboSelectsAndShows()
{
    PaneRig p;
    CDataSourceVL* first = p.rig.AddCsvSource();
    CDataSourceVL* second = p.rig.AddCsvSource();
    QVERIFY(first && second);
    // Adding a source also shows it, so the second one is current before the combo box is used.
    QCOMPARE(p.sourcePane.CurrentSource(), second);
    auto* combo = Child<QComboBox>(p.sourcePane, "c416");
    QCOMPARE(combo->count(), 2);
    // The entry is looked up by its text, so the test does not depend on the order of the list.
    const int index = combo->findText(QStringLiteral("CSV: CSVSource1"));
    QVERIFY(index >= 0);
    // QComboBox emits activated for a user's choice and not for a change made in code, so the test
    // emits it itself. The pane, the frame and the selection flags must then all agree on the
    // first source.
    Q_EMIT combo->activated(index);
    QCOMPARE(p.sourcePane.CurrentSource(), first);
    QCOMPARE(p.rig.frame.ShownSource(), first);
    QVERIFY(first->Source()->m_bSelected);
    QVERIFY(!second->Source()->m_bSelected);
}

void TestSourceTargetPanes::commandRowsOfUdpTarget()
{
    PaneRig p;
    CDataTargetVL* entry = p.rig.AddUdpTarget(LifecycleRig::FreeUdpPort());
    QVERIFY(entry);
    CDataTargetBase* target = entry->Target();
    // The test owns this window: it is taken out of the system's list before it is deleted further
    // down, so the list never holds a dead pointer.
    auto* pump = new COutputWindow;
    pump->id = 77;
    pump->m_strName = QStringLiteral("Pump");
    p.rig.system.m_listOutputWindows.AddTail(pump);
    {
        // AddUdpTarget leaves a sender thread running, so the commands are set up under the lock.
        vx::ModelLocker lock(vx::ModelLock());
        CUDPTargetCommand* text = target->AddCommand(101, QStringLiteral("Go"), QStringLiteral("GO!"));
        text->m_strExternalId = QStringLiteral("X1");
        text->m_strDescription = QStringLiteral("starts");
        CUDPTargetCommand* values = target->AddCommand(102, QStringLiteral("Set"), QString());
        values->m_nCommandType = COMMAND_VALUES;
        values->m_bCommaSeparated = true;
        values->m_nValueCount = 2;
        // One value is fed by window 77 and the other is a constant, to cover both ways a value
        // cell is filled.
        values->m_elements[0].m_nSourceWindowId = 77;
        values->m_elements[1].m_dValue = 1.5;
        CUDPTargetCommand* custom = target->AddCommand(103, QStringLiteral("Free"), QStringLiteral("abc"));
        custom->m_nCommandType = COMMAND_CUSTOM;
    }
    p.targetPane.ShowTarget(entry, true);
    const CListUDPTargetMap* list = p.targetPane.List();
    // Seven fixed columns, 0 to 6, come before the values, which start at column 7; 57 - 7 leaves
    // room for fifty.
    QCOMPARE(list->columnCount(), 57);
    QCOMPARE(list->rowCount(), 3);
    QCOMPARE(Text(p.targetPane, "c1037"), QStringLiteral("3 Commands"));

    const QStringList row0 = {QStringLiteral("0"),   QStringLiteral("X1"),         QStringLiteral("101"),
                              QStringLiteral("Go"),  QStringLiteral("Cmd String"), QStringLiteral("GO!"),
                              QStringLiteral("starts")};
    for (int c = 0; c < row0.size(); ++c)
        QCOMPARE(Cell(list, 0, c), row0[c]);
    QCOMPARE(RowImage(list, 0), kImageIdle);
    QCOMPARE(Cell(list, 1, 4), QStringLiteral("Values (comma)"));
    QCOMPARE(Cell(list, 1, 5), QStringLiteral("-dynamic-"));
    // A value bound to a window shows the window's name, while the constant 1.5 in the next cell
    // shows with two decimals. The command has two values, so column 9 gets no item.
    QCOMPARE(Cell(list, 1, 7), QStringLiteral("Pump"));
    QCOMPARE(Cell(list, 1, 8), QStringLiteral("1.50"));
    QVERIFY(!list->item(1, 9));
    QCOMPARE(Cell(list, 2, 4), QStringLiteral("Custom"));
    QCOMPARE(Cell(list, 2, 5), QStringLiteral("abc"));
    QCOMPARE(RowColour(list, 0), QColor(240, 240, 245));
    QCOMPARE(RowColour(list, 1), QColor(248, 248, 248));
    QCOMPARE(RowColour(list, 2), QColor(240, 240, 245));

    // the feeding window has gone: its id stays visible
    p.rig.system.m_listOutputWindows.Remove(pump);
    delete pump;
    // The list was changed behind the pane's back, so the target is shown again to rebuild the
    // rows. The command still holds id 77, which no longer leads to a window.
    p.targetPane.ShowTarget(entry, true);
    QCOMPARE(Cell(list, 1, 7), QStringLiteral("[window 77 missing]"));

    // selection drives the command buttons
    QVERIFY(!Child<QPushButton>(p.targetPane, "c1066")->isEnabled());
    Q_EMIT p.targetPane.List()->cellClicked(2, 0);
    QCOMPARE(entry->GetFirstSelectedCommand()->id, 103);
    QVERIFY(Child<QPushButton>(p.targetPane, "c1066")->isEnabled());
    QSignalSpy edits(&p.targetPane, &CPaneUDPTarget::EditCommandRequested);
    Child<QPushButton>(p.targetPane, "c1066")->click();
    QCOMPARE(edits.count(), 1);
}

void TestSourceTargetPanes::comTargetShowsItsPortAndIsNotEdited()
{
    PaneRig p;
    // The test owns both the port and the target. They are declared after the rig and so are
    // destroyed before it, which is why the entry has to leave the manager before the function
    // ends.
    auto port = std::make_unique<CSerialPort>();
    port->id = 501;
    port->m_nPortNumber = 3;
    auto target = std::make_unique<CCOMTarget>();
    target->id = 502;
    target->m_strName = QStringLiteral("Bench COM");
    target->SetPort(port.get());
    target->AddCommand(7, QStringLiteral("Ping"), QStringLiteral("P"));
    CDataTargetVL* entry = p.rig.frame.m_dataTargetMgr.AddTarget(target->id, TARGET_COM, target.get());
    QVERIFY(entry);
    p.targetPane.ShowTarget(entry, true);
    QCOMPARE(Text(p.targetPane, "c1019"), QStringLiteral("COM3"));
    QCOMPARE(Cell(p.targetPane.List(), 0, 3), QStringLiteral("Ping"));
    QCOMPARE(Child<QComboBox>(p.targetPane, "c1034")->currentText(), QStringLiteral("COM: Bench COM"));
    // no sender thread: "UnPause" (it does not run)
    QCOMPARE(Text(p.targetPane, "c1149"), QStringLiteral("UnPause"));

    // The pane still points at this entry when it is removed. UpdateControls has to notice that
    // and drop the pointer, not read through it.
    p.rig.frame.m_dataTargetMgr.RemoveEntry(entry);
    p.targetPane.UpdateControls();   // the pane lets go of the entry
    QVERIFY(!p.targetPane.CurrentTarget());
    // Unhooks the port while both objects are alive.
    target->SetPort(nullptr);
}

void TestSourceTargetPanes::pauseOutgoingOnRunningUdpTarget()
{
    PaneRig p;
    CDataTargetVL* entry = p.rig.AddUdpTarget(LifecycleRig::FreeUdpPort());
    QVERIFY(entry);
    CDataTargetBase* target = entry->Target();
    QVERIFY(target->m_sender.IsRunning());
    QCOMPARE(Text(p.targetPane, "c1149"), QStringLiteral("Pause"));
    Child<QPushButton>(p.targetPane, "c1149")->click();
    // Pausing keeps the sender's thread and marks it paused; the same button resumes it with the
    // second click.
    QVERIFY(target->m_sender.GetThread()->IsPaused());
    QCOMPARE(Text(p.targetPane, "c1149"), QStringLiteral("UnPause"));
    Child<QPushButton>(p.targetPane, "c1149")->click();
    QVERIFY(target->m_sender.IsRunning());
    QCOMPARE(Text(p.targetPane, "c1149"), QStringLiteral("Pause"));
}

QTEST_MAIN(TestSourceTargetPanes)
#include "tst_sourcetargetpanes.moc"
