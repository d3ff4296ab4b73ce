// "CSV Data Source Properties", driven through its widgets by object name, and a
// source made from its settings replaying a file.

#include "LifecycleRig.h"
#include "ScriptedUi.h"
#include "dialogs/links/dlgCSVSource.h"
#include "model/UDPSourceSensorItem.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Upper limit in milliseconds for the replay to deliver its rows.
constexpr int kCsvSourceDialogWait = 5000;

// Returns the child with this object name if it is also a T, and stops the program otherwise. A
// test can therefore chain calls on the result directly.
template <typename T> T* CsvSourceDialogFind(QWidget& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

// Returns the full path, or a null string if opening or writing fails, which callers check with
// isEmpty(). An empty array succeeds, as 0 bytes written equals its size. The file is opened
// without text mode, so CR LF and LF reach the dialog exactly as given. It is closed when the
// function returns, before a dialog reads it.
QString WriteFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

} // namespace

// Most tests drive the dialog alone with a ScriptedUi that answers the file chooser and records
// messages and opened pages. The last one passes the accepted settings on to the main frame and
// lets the source run.
class TestCsvSourceDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newSourceOpensReady();
    void fileChecks_data();
    void fileChecks();
    void chosenFileShowsItsRowsAndValues_data();
    void chosenFileShowsItsRowsAndValues();
    void timeColumnOffStoresMinusOne();
    void rateOutsideTheRangeIsNotTaken();
    void helpOpensItsPage();
    void sourceFromTheDialogReplays();
};

void TestCsvSourceDialog::newSourceOpensReady()
{
    ScriptedUi ui;
    // Braces are needed here: with parentheses the line would declare a function that returns a
    // dialog.
    CdlgCSVSource dialog{CsvSourceSettings()};
    QCOMPARE(dialog.windowTitle(), QString("CSV Data Source Properties"));
    QVERIFY(CsvSourceDialogFind<QPushButton>(dialog, "c1")->isEnabled());
    QVERIFY(ui.Messages().isEmpty());
    // the default paces by the time column: the rate is off, the column on
    QVERIFY(!CsvSourceDialogFind<QSpinBox>(dialog, "c1156")->isEnabled());
    QVERIFY(CsvSourceDialogFind<QSpinBox>(dialog, "c1366")->isEnabled());
}

// Covers the four combinations of a file that is there or not and a path that is browsed or typed.
// How the path was entered must not matter: a present file is accepted silently, and an absent one
// gives one message.
void TestCsvSourceDialog::fileChecks_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("browse");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("messages");
    QTest::newRow("browsed file") << true << true << true << 0;
    QTest::newRow("typed file") << true << false << true << 0;
    QTest::newRow("typed missing file") << false << false << false << 1;
    QTest::newRow("browsed, then removed") << false << true << false << 1;
}

void TestCsvSourceDialog::fileChecks()
{
    QFETCH(bool, exists);
    QFETCH(bool, browse);
    QFETCH(bool, accepted);
    QFETCH(int, messages);
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "rows.csv", "T1,1\r\n");
    QVERIFY(!path.isEmpty());
    ScriptedUi ui;
    CdlgCSVSource dialog{CsvSourceSettings()};
    if (browse) {
        // The answer is queued before the click, because the file chooser takes it while the click
        // is being handled.
        ui.PushFileName(path);
        QTest::mouseClick(CsvSourceDialogFind<QPushButton>(dialog, "c1154"), Qt::LeftButton);
        QCOMPARE(CsvSourceDialogFind<QLineEdit>(dialog, "c1153")->text(), path);
    } else {
        CsvSourceDialogFind<QLineEdit>(dialog, "c1153")->setText(exists ? path : dir.filePath("missing.csv"));
    }
    // Removed only after browsing, so that the path was good when it was chosen and the check made
    // on OK has to find it gone.
    if (!exists && browse)
        QFile::remove(path);
    QTest::mouseClick(CsvSourceDialogFind<QPushButton>(dialog, "c1"), Qt::LeftButton);
    QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
    QCOMPARE(ui.Messages().size(), messages);
    if (accepted)
        QCOMPARE(dialog.Settings().filePath, path);
    else
        QVERIFY(ui.Messages().constLast().text.contains("cannot be read"));
}

// The values count takes in every field of a row, the sensor and the time included: "S,0,1,2"
// gives 4. The first file has three lines, and the header is not counted, which leaves 2 rows.
void TestCsvSourceDialog::chosenFileShowsItsRowsAndValues_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("header");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("values");
    QTest::newRow("header row, CR LF") << QByteArray("Sensor,Time,A,B\r\nS,0,1,2\r\nS,100,3,4\r\n") << true << "2" << "4";
    QTest::newRow("no header, LF, no last line end") << QByteArray("S,0,1\nS,100,3") << false << "2" << "3";
    QTest::newRow("blank lines are no rows") << QByteArray("S,0\n\n\nS,1\n\n") << false << "2" << "2";
    QTest::newRow("empty file") << QByteArray() << true << "0" << "0";
}

// "Rows in Data File" and "Values Per Row" stayed empty after a file was chosen.
void TestCsvSourceDialog::chosenFileShowsItsRowsAndValues()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, header);
    QFETCH(QString, rows);
    QFETCH(QString, values);
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "rows.csv", bytes);
    QVERIFY(!path.isEmpty());
    ScriptedUi ui;
    CsvSourceSettings settings;
    // Starts with the opposite of what the row needs, so that the single click on c1029 below ends
    // on the right setting. In the first case the header line would count as a third row until the
    // click, so the test also shows that the counts follow the box.
    settings.headerRow = !header;
    CdlgCSVSource dialog{settings};
    QVERIFY(CsvSourceDialogFind<QLineEdit>(dialog, "c1022")->text().isEmpty());   // no file yet
    ui.PushFileName(path);
    QTest::mouseClick(CsvSourceDialogFind<QPushButton>(dialog, "c1154"), Qt::LeftButton);
    // the header row box is turned to the row's setting after the file is chosen
    QTest::mouseClick(CsvSourceDialogFind<QCheckBox>(dialog, "c1029"), Qt::LeftButton);
    QCOMPARE(CsvSourceDialogFind<QLineEdit>(dialog, "c1022")->text(), rows);
    QCOMPARE(CsvSourceDialogFind<QLineEdit>(dialog, "c1023")->text(), values);
}

// Follows the stored -1 through a second dialog. Settings can ask for pacing by the time column
// and still hold -1, so the spin box must be able to show it.
void TestCsvSourceDialog::timeColumnOffStoresMinusOne()
{
    ScriptedUi ui;
    CdlgCSVSource dialog{CsvSourceSettings()};
    QTest::mouseClick(CsvSourceDialogFind<QCheckBox>(dialog, "c1364"), Qt::LeftButton);   // dynamic off
    QVERIFY(CsvSourceDialogFind<QSpinBox>(dialog, "c1156")->isEnabled());
    QVERIFY(!CsvSourceDialogFind<QSpinBox>(dialog, "c1366")->isEnabled());
    QTest::mouseClick(CsvSourceDialogFind<QPushButton>(dialog, "c1"), Qt::LeftButton);
    QCOMPARE(dialog.Settings().timeColumn, -1);
    QVERIFY(!dialog.Settings().useTimeColumn);

    CsvSourceSettings again = dialog.Settings();
    again.useTimeColumn = true;
    CdlgCSVSource reopened{again};
    auto* column = CsvSourceDialogFind<QSpinBox>(reopened, "c1366");
    QCOMPARE(column->value(), -1);
    // Leaving -1 works in one direction: the step up gives 0, and the step down that follows stays
    // at 0. The loop then asks for 60 steps from 0 and stops at the upper limit, 50.
    column->stepUp();
    QCOMPARE(column->value(), 0);
    column->stepDown();   // no way back below 0
    QCOMPARE(column->value(), 0);
    for (int i = 0; i < 60; ++i)
        column->stepUp();
    QCOMPARE(column->value(), 50);
}

// The rate is held to 1..400, so 401 becomes 400 and 0 becomes 1. The value set last, 120, lies
// inside the range and is the one stored.
void TestCsvSourceDialog::rateOutsideTheRangeIsNotTaken()
{
    ScriptedUi ui;
    CsvSourceSettings settings;
    settings.sampleRate = 25;
    CdlgCSVSource dialog{settings};
    auto* rate = CsvSourceDialogFind<QSpinBox>(dialog, "c1156");
    QCOMPARE(rate->value(), 25);
    rate->setValue(401);   // clamped by the control: 400 is the most
    QCOMPARE(rate->value(), 400);
    rate->setValue(0);
    QCOMPARE(rate->value(), 1);
    rate->setValue(120);
    // with the time column on, the rate shown is still written
    QTest::mouseClick(CsvSourceDialogFind<QPushButton>(dialog, "c1"), Qt::LeftButton);
    QCOMPARE(dialog.Settings().sampleRate, 120);
    // The time column was not touched, so its default of 1 comes back.
    QCOMPARE(dialog.Settings().timeColumn, 1);
}

void TestCsvSourceDialog::helpOpensItsPage()
{
    ScriptedUi ui;
    CdlgCSVSource dialog{CsvSourceSettings()};
    QTest::mouseClick(CsvSourceDialogFind<QPushButton>(dialog, "c1210"), Qt::LeftButton);
    QCOMPARE(ui.OpenedUrls().size(), 1);
    // Compares the end of the address alone, so the test does not depend on the host in front of
    // it.
    QVERIFY(ui.OpenedUrls().first().endsWith("/helpvl/vl_help_addcsvsource.php"));
}

// Carries a whole set of dialog choices into a source and waits for rows to reach a sensor. The
// rig brings its own scripted user interface, so none is made here.
void TestCsvSourceDialog::sourceFromTheDialogReplays()
{
    LifecycleRig rig;
    const QString path = WriteFile(rig.dir, "replay.csv", "T1,5\r\nT1,6\r\n");
    CdlgCSVSource dialog{CsvSourceSettings()};
    CsvSourceDialogFind<QLineEdit>(dialog, "c1001")->setText("Bench");
    CsvSourceDialogFind<QLineEdit>(dialog, "c1153")->setText(path);
    QTest::mouseClick(CsvSourceDialogFind<QCheckBox>(dialog, "c1364"), Qt::LeftButton);   // paced by the rate
    QTest::mouseClick(CsvSourceDialogFind<QCheckBox>(dialog, "c1025"), Qt::LeftButton);   // loop
    CsvSourceDialogFind<QSpinBox>(dialog, "c1156")->setValue(200);
    QTest::mouseClick(CsvSourceDialogFind<QPushButton>(dialog, "c1"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    CDataSourceVL* entry = rig.frame.AddCSVSource(dialog.Settings());
    QVERIFY(entry);
    QCOMPARE(entry->GetName(), QString("Bench"));
    SensorSettings sensor;
    // Both rows of the file begin with "T1", and the sensor has to carry the same id text to
    // receive them.
    sensor.name = sensor.idText = QStringLiteral("T1");
    sensor.elementNames = QStringList{"level"};
    CUDPSourceSensorItem* item = rig.frame.AddSensorToSource(entry, sensor);
    QVERIFY(item);
    // the replay moves only while the live system runs
    rig.system.CreateSimulationSender(&rig.frame, nullptr);
    rig.system.StartSimulationSender();
    // The file holds two rows, so a count of 3 can be reached only if the replay has started again
    // from the top.
    QVERIFY(QTest::qWaitFor([&] { return item->m_nReceivedRows.load() >= 3; }, kCsvSourceDialogWait));   // looped
}

QTEST_MAIN(TestCsvSourceDialog)
#include "tst_csvsourcedialog.moc"
