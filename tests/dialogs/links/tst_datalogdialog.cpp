// "Sensor Data Log Properties", driven through its widgets by object name; the
// properties opener of a data-log window; a window set up with it logging rows
// received over loopback.

#include "LifecycleRig.h"
#include "PixelTesting.h"
#include "WidgetTesting.h"
#include "display/UDPGauge.h"
#include "links/UDPSource.h"
#include "dialogs/links/dlgSensorDataLog.h"
#include "model/SensorDataLogger.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Color.h"
#include "platform/UdpSocket.h"
#include "workspace/SourceTargetEditing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace {

// The limit in milliseconds for the waits on logged rows. Polling ends as soon as the condition
// holds, so a passing run seldom takes this long.
constexpr int kDataLogDialogWait = 5000;
// The preview's cell size comes from the dialog class itself, so the sampled pixels in
// previewCells move with the drawing if the cells are resized.
constexpr int kW = CdlgSensorDataLog::kCellWidth;
constexpr int kH = CdlgSensorDataLog::kCellHeight;

// A file that cannot be opened reads as an empty array, just like an empty file. Tests that must
// tell a missing file from an empty one use QFileInfo::exists instead.
QByteArray DataLogDialogReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held and reports failure on a short write as well as on a failed
// open. The QFile closes on return, so the bytes are on disk before a dialog looks at the file.
bool DataLogDialogWriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Plays a user's choice in a combo box. Qt emits activated only for user interaction, not for
// setCurrentIndex, so it is emitted by hand. It therefore goes out even when the row is already
// current, which changingSourceOrTemplateDropsColumns relies on. Row -1 clears the choice.
void Choose(QWidget& dialog, const char* name, int row)
{
    auto* combo = FindControl<QComboBox>(dialog, name);
    combo->setCurrentIndex(row);
    Q_EMIT combo->activated(row);
}

// Returns the labels from top to bottom, so a comparison checks the order of the rows as well as
// their text.
QStringList Rows(QWidget& dialog, const char* name)
{
    QStringList out;
    auto* list = FindControl<QListWidget>(dialog, name);
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Looking the control up as a plain QWidget lets one helper serve buttons, boxes and edits. A
// control inside a disabled parent also counts as disabled.
bool DataLogDialogEnabled(QWidget& dialog, const char* name)
{
    return FindControl<QWidget>(dialog, name)->isEnabled();
}

// A project with one UDP source (template "T1": speed, depth, mode) and one data-log window.
struct LogRig
{
    // Builds the source, then the template on it, then the window, since each step needs the
    // result of the one before. The window gets its kind before CreateOwnedObjects and joins the
    // system's list last. The logger has no path yet and the window no source; a test sets what it
    // needs before it makes a dialog.
    LogRig()
    {
        // any free port, read back from the bound socket (a probed one could be taken meanwhile)
        entry = rig.AddUdpSource(0);
        // Without a UDP source the port stays 0, and the loopback tests check for that with port >
        // 0 before they send.
        if (auto* source = entry ? dynamic_cast<CUDPSource*>(entry->Source()) : nullptr)
            port = source->Socket().LocalPort();
        SensorSettings settings;
        // Name and id text are the same, so the "T1" that starts a test datagram picks this
        // template. In "T1,1.5,2.25,7" the fields after it are speed 1.5, depth 2.25 and mode 7.
        settings.name = settings.idText = QStringLiteral("T1");
        // Columns made from this template carry the number on, and columnsComeAndGo looks for the
        // 5 in them.
        settings.externalId = 5;
        settings.elementNames = QStringList{"speed", "depth", "mode"};
        sensor = rig.frame.AddSensorToSource(entry, settings);
        window = new CUDPGauge;
        window->id = 41;
        window->m_nKind = INPUTWIN_DATALOG;
        window->m_strTitle = QStringLiteral("Logger");
        window->CreateOwnedObjects();
        rig.system.m_listInputWindows.AddTail(window);
        // This only builds the name; no file is made. A test that needs one writes it with
        // DataLogDialogWriteAll or lets the logger create it.
        path = rig.dir.filePath(QStringLiteral("log.csv"));
    }
    // Dereferences the pointer unchecked, so the window must have its logger by then; the
    // constructor has called CreateOwnedObjects before a test can get here.
    CSensorDataLogger& Logger() { return *window->m_pLogger; }

    // A dialog with the source and template chosen and the given elements added.
    std::unique_ptr<CdlgSensorDataLog> DialogWithColumns(const QList<int>& elements)
    {
        // The source has to be chosen before the template, and both before the columns, because
        // the list of available elements is filled from those choices. The columns end up in the
        // order of the argument, not in the template's order.
        auto dialog = std::make_unique<CdlgSensorDataLog>(*window, rig.frame.m_dataSourceMgr);
        Choose(*dialog, "c405", 0);
        Choose(*dialog, "c402", 0);
        for (int element : elements) {
            // The row is found by the element number stored with the item, because rows shift as
            // elements leave the list. With {0, 2}, element 2 sits in row 1 once element 0 has
            // been added.
            auto* available = FindControl<QListWidget>(*dialog, "c1114");
            for (int i = 0; i < available->count(); ++i)
                if (available->item(i)->data(Qt::UserRole).toInt() == element)
                    available->setCurrentRow(i);
            ClickControl(*dialog, "c401");
        }
        return dialog;
    }

    // Declared first and so destroyed last. The raw pointers below point at objects living in this
    // rig and must not be used beyond it.
    LifecycleRig rig;
    CDataSourceVL* entry = nullptr;
    CUDPSourceSensorItem* sensor = nullptr;
    CUDPGauge* window = nullptr;   // owned by the system
    int port = 0;
    QString path;
};

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot ending in _data to fill
// the table for the slot of the same name. Each test builds its own LogRig, so no window, file or
// port carries over from one to the next.
class TestDataLogDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensWithTheWindowsSettings();
    void fileButtonsFollowTheFile_data();
    void fileButtonsFollowTheFile();
    void columnsComeAndGo();
    void changingSourceOrTemplateDropsColumns();
    void textQuestion_data();
    void textQuestion();
    void precisionStaysInRange();
    void headerRowOnAFileWithData_data();
    void headerRowOnAFileWithData();
    void clearAndDeleteAskFirst();
    void typedPathIsCheckedOnOk_data();
    void typedPathIsCheckedOnOk();
    void typedPathNamesTheFileOnTheWindow();
    void okRestructuresOnlyWhenAllowed_data();
    void okRestructuresOnlyWhenAllowed();
    void previewCells_data();
    void previewCells();
    void cancelReopensTheLogUnchanged();
    void okAppliesAndRowsArriveOverLoopback();
    void clearWhileRowsArrive_data();
    void clearWhileRowsArrive();
};

// Checks that the dialog shows the logger's state as it was at construction. The flags are
// therefore set before the dialog is made, and each box is compared with its flag.
void TestDataLogDialog::opensWithTheWindowsSettings()
{
    LogRig r;
    r.Logger().m_strFilePath = r.path;
    r.Logger().m_bSampleColumn = true;
    r.Logger().m_bWritingEnabled = false;
    r.Logger().m_bLineFeed = false;
    CdlgSensorDataLog dialog(*r.window, r.rig.frame.m_dataSourceMgr);
    QCOMPARE(dialog.windowTitle(), QString("Sensor Data Log Properties"));
    QCOMPARE(FindControl<QLineEdit>(dialog, "c1001")->text(), QString("Logger"));
    QCOMPARE(FindControl<QLineEdit>(dialog, "c1200")->text(), r.path);
    QVERIFY(FindControl<QCheckBox>(dialog, "c1007")->isChecked());
    QVERIFY(!FindControl<QCheckBox>(dialog, "c1131")->isChecked());
    QVERIFY(!FindControl<QCheckBox>(dialog, "c1393")->isChecked());
    QVERIFY(!FindControl<QCheckBox>(dialog, "c1208")->isChecked());
    // nothing chosen yet: the source list offers the source, the lists are empty
    QCOMPARE(FindControl<QComboBox>(dialog, "c405")->count(), 1);
    // The window has no source yet, so the one offered entry must not be preselected; a
    // preselected entry would look like a setting that was never made.
    QCOMPARE(FindControl<QComboBox>(dialog, "c405")->currentIndex(), -1);
    QVERIFY(Rows(dialog, "c1114").isEmpty());
    QVERIFY(!DataLogDialogEnabled(dialog, "c401") && !DataLogDialogEnabled(dialog, "c403") && !DataLogDialogEnabled(dialog, "c1120"));
    QVERIFY(!DataLogDialogEnabled(dialog, "c1197"));
    // With no column selected the precision box is off and shows the neutral value 2, the same one
    // that precisionStaysInRange sees after a deselection.
    QCOMPARE(FindControl<QSpinBox>(dialog, "c1197")->value(), 2);

    // The rig's user interface records the address that would be opened. Only its end is compared,
    // which leaves the host free to change.
    ClickControl(dialog, "c1210");
    QVERIFY(r.rig.ui.OpenedUrls().constLast().endsWith("/vl_help_component_datalogger.php"));
}

// The limit between an empty file and one with data lies between 2 and 8 bytes. A lone CR LF is 2
// bytes long and leaves nothing worth clearing, though the file can still be viewed and deleted.
void TestDataLogDialog::fileButtonsFollowTheFile_data()
{
    QTest::addColumn<int>("bytes");   // -1: no file
    QTest::addColumn<bool>("view");
    QTest::addColumn<bool>("clear");
    QTest::newRow("no file") << -1 << false << false;
    QTest::newRow("a line end only") << 2 << true << false;
    QTest::newRow("a row") << 8 << true << true;
}

// The file is filled with the digit 1, so even the 2-byte case holds no real line end; the buttons
// go by the size and not by the content.
void TestDataLogDialog::fileButtonsFollowTheFile()
{
    QFETCH(int, bytes);
    QFETCH(bool, view);
    QFETCH(bool, clear);
    LogRig r;
    if (bytes >= 0)
        QVERIFY(DataLogDialogWriteAll(r.path, QByteArray(bytes, '1')));
    CdlgSensorDataLog dialog(*r.window, r.rig.frame.m_dataSourceMgr);
    // a typed path counts at once
    QTest::keyClicks(FindControl<QLineEdit>(dialog, "c1200"), r.path);
    // Viewing (c1202) and deleting (c423) need just an existing file, while clearing (c1201) needs
    // data in it.
    QCOMPARE(DataLogDialogEnabled(dialog, "c1202"), view);
    QCOMPARE(DataLogDialogEnabled(dialog, "c423"), view);
    QCOMPARE(DataLogDialogEnabled(dialog, "c1201"), clear);
    if (view) {
        ClickControl(dialog, "c1202");
        // Comparing the whole list also proves that one click opened exactly one address.
        QCOMPARE(r.rig.ui.OpenedUrls(), QStringList{QUrl::fromLocalFile(r.path).toString()});
    }
}

// Follows elements between the available list (c1114) and the chosen list (c1113): add one, add
// all, remove one, remove all. An element sits in one of the two lists at a time, so what leaves
// one has to turn up in the other.
void TestDataLogDialog::columnsComeAndGo()
{
    LogRig r;
    auto dialog = r.DialogWithColumns({1});
    QCOMPARE(Rows(*dialog, "c1114"), (QStringList{"speed", "mode"}));
    QCOMPARE(Rows(*dialog, "c1113"), QStringList{"depth [element: 1] "});
    QVERIFY(!DataLogDialogEnabled(*dialog, "c401"));   // the available selection is forgotten
    // Adding all appends the remaining elements in template order behind those already chosen, so
    // depth stays first and speed and mode follow.
    ClickControl(*dialog, "c403");
    QVERIFY(Rows(*dialog, "c1114").isEmpty());
    QCOMPARE(Rows(*dialog, "c1113"),
             (QStringList{"depth [element: 1] ", "speed [element: 0] ", "mode [element: 2] "}));
    QVERIFY(!DataLogDialogEnabled(*dialog, "c403"));

    // Selecting a chosen column asks whether it is text, so the answer has to be queued before
    // setCurrentRow. No keeps the column a number, and its label stays without the "(T) " prefix.
    r.rig.ui.PushAnswer(vx::IDNO);
    FindControl<QListWidget>(*dialog, "c1113")->setCurrentRow(1);
    QVERIFY(DataLogDialogEnabled(*dialog, "c1119"));
    ClickControl(*dialog, "c1119");
    QCOMPARE(Rows(*dialog, "c1113"), (QStringList{"depth [element: 1] ", "mode [element: 2] "}));
    QCOMPARE(Rows(*dialog, "c1114"), QStringList{"speed"});
    ClickControl(*dialog, "c1120");
    QVERIFY(Rows(*dialog, "c1113").isEmpty());
    QCOMPARE(Rows(*dialog, "c1114").size(), 3);

    // every column id is drawn apart from the others
    ClickControl(*dialog, "c403");
    // Equal ids would collapse in the set, so a size of 3 for three columns proves that they
    // differ.
    QSet<qint32> ids;
    for (const CSensorDataLoggerItem* c : dialog->Columns().Items<CSensorDataLoggerItem>()) {
        ids.insert(c->id);
        // A new column already carries a value within plus or minus 10.5 before any data has been
        // received.
        QVERIFY(c->m_dValue >= -10.5 && c->m_dValue <= 10.5);
        QCOMPARE(c->m_nSensorExternalId, 5);
    }
    QCOMPARE(ids.size(), 3);
    // Zero must not be handed out as a column id.
    QVERIFY(!ids.contains(0));
}

// Columns refer to elements of one template, so choosing another source or template has to empty
// the list, or they would point at elements the new template may not have.
void TestDataLogDialog::changingSourceOrTemplateDropsColumns()
{
    LogRig r;
    SensorSettings second;
    second.name = second.idText = QStringLiteral("T2");
    second.elementNames = QStringList{"a"};
    QVERIFY(r.rig.frame.AddSensorToSource(r.entry, second));
    // Each pass starts from a fresh dialog with two columns, so the second combo box is not tested
    // on a list the first has emptied.
    for (const char* combo : {"c402", "c405"}) {
        auto dialog = r.DialogWithColumns({0, 2});
        QCOMPARE(dialog->Columns().GetCount(), 2);
        // For the template box, row 1 is T2. The project has a single source, so the source box
        // can only choose row 0 again; that the columns go even then shows that the activation
        // counts, not a change of index. The QByteArray makes this a comparison of text rather
        // than of pointers.
        Choose(*dialog, combo, combo == QByteArray("c402") ? 1 : 0);
        QCOMPARE(dialog->Columns().GetCount(), 0);
        QVERIFY(Rows(*dialog, "c1113").isEmpty());
    }
}

// Yes turns a number column into text. No and Cancel leave the column as it was, so a column that
// is already text stays text.
void TestDataLogDialog::textQuestion_data()
{
    QTest::addColumn<int>("wasText");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("isText");
    QTest::newRow("number, yes") << 0 << int(vx::IDYES) << 1;
    QTest::newRow("number, no") << 0 << int(vx::IDNO) << 0;
    QTest::newRow("text, no") << 1 << int(vx::IDNO) << 1;
    QTest::newRow("text, cancel") << 1 << int(vx::IDCANCEL) << 1;
}

// Puts the column into the logger directly and sets the window's source and template ids, so the
// dialog opens with a column to select. That covers loading existing settings, which
// DialogWithColumns does not.
void TestDataLogDialog::textQuestion()
{
    QFETCH(int, wasText);
    QFETCH(int, answer);
    QFETCH(int, isText);
    LogRig r;
    auto* column = new CSensorDataLoggerItem;
    column->id = 3;
    column->m_strName = QStringLiteral("mode");
    column->m_nElement = 2;
    column->m_nIsText = wasText;
    r.Logger().m_items.AddTail(column);
    r.window->m_nSourceId = r.entry->id;
    r.window->m_nSensorItemId = r.sensor->id;
    CdlgSensorDataLog dialog(*r.window, r.rig.frame.m_dataSourceMgr);
    r.rig.ui.PushAnswer(answer);
    FindControl<QListWidget>(dialog, "c1113")->setCurrentRow(0);
    // One selection asks one question. Relabelling the row with "(T) " afterwards must not count
    // as a new selection and ask again.
    QCOMPARE(r.rig.ui.Messages().size(), 1);
    // the question names the element it is about
    QCOMPARE(r.rig.ui.Messages().first().text,
             QString("Do you want to treat the data element \"mode\" as a text item (not number)?"));
    // The dialog edits copies of the window's columns. The answer lands in the copy at once, while
    // the original is compared at the end to show it was left alone.
    const auto* copy = static_cast<const CSensorDataLoggerItem*>(dialog.Columns().First());
    QCOMPARE(copy->m_nIsText, isText);
    QCOMPARE(Rows(dialog, "c1113").first().startsWith("(T) "), isText == 1);
    QCOMPARE(column->m_nIsText, wasText);   // the window's own column waits for OK
}

// The precision box writes straight into the dialog's selected column and keeps it between 0 and
// 6.
void TestDataLogDialog::precisionStaysInRange()
{
    LogRig r;
    auto dialog = r.DialogWithColumns({0});
    auto* precision = FindControl<QSpinBox>(*dialog, "c1197");
    r.rig.ui.PushAnswer(vx::IDNO);
    FindControl<QListWidget>(*dialog, "c1113")->setCurrentRow(0);
    QVERIFY(precision->isEnabled());
    QCOMPARE(precision->value(), 2);
    auto* column = static_cast<CSensorDataLoggerItem*>(dialog->Columns().First());
    // Nine steps up from 2 would give 11 but stop at 6; nine steps down from there would give -3
    // but stop at 0.
    for (int i = 0; i < 9; ++i)
        precision->stepUp();
    QCOMPARE(column->m_nPrecision, 6);
    for (int i = 0; i < 9; ++i)
        precision->stepDown();
    QCOMPARE(column->m_nPrecision, 0);
    // no column chosen: the box shows 2 and is off
    FindControl<QListWidget>(*dialog, "c1113")->setCurrentRow(-1);
    QVERIFY(!precision->isEnabled());
    QCOMPARE(precision->value(), 2);
    // The box went from 0 back to 2 on deselection. That change must not reach the column that was
    // selected before.
    QCOMPARE(column->m_nPrecision, 0);
}

// No columns are chosen in this test, so the header row written by OK is a bare CR LF. That is why
// a file with rows turns into just "\r\n" after Yes.
void TestDataLogDialog::headerRowOnAFileWithData_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QByteArray>("after");
    // after: the file once OK is clicked (until then it is as it was)
    QTest::newRow("empty file, no question") << QByteArray("\r\n") << int(vx::IDNO) << false << true << QByteArray("\r\n");
    QTest::newRow("rows, yes") << QByteArray("1,2\n3,4\n") << int(vx::IDYES) << true << true << QByteArray("\r\n");
    QTest::newRow("rows, no") << QByteArray("1,2\n3,4\n") << int(vx::IDNO) << true << false << QByteArray("1,2\n3,4\n");
    QTest::newRow("rows, cancel") << QByteArray("1,2\n") << int(vx::IDCANCEL) << true << false << QByteArray("1,2\n");
}

// Ticking the header row on a file with data asks first, and No or Cancel takes the tick back. The
// consent is only noted by the dialog; the file and the row count change when OK is clicked.
void TestDataLogDialog::headerRowOnAFileWithData()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, on);
    QFETCH(QByteArray, after);
    LogRig r;
    QVERIFY(DataLogDialogWriteAll(r.path, bytes));
    r.Logger().m_strFilePath = r.path;
    // A count other than the expected 1 is set beforehand, so a restart of the count can be told
    // from a count left alone.
    r.Logger().m_nRowsWritten = 2;
    CdlgSensorDataLog dialog(*r.window, r.rig.frame.m_dataSourceMgr);
    r.rig.ui.PushAnswer(answer);
    ClickControl(dialog, "c1208");
    QCOMPARE(r.rig.ui.Messages().size(), asked ? 1 : 0);
    if (asked)
        QVERIFY(r.rig.ui.Messages().first().text.startsWith(QString("The file (%1) currently has data in it.").arg(r.path)));
    QCOMPARE(FindControl<QCheckBox>(dialog, "c1208")->isChecked(), on);
    QCOMPARE(dialog.HeaderRow(), on);
    QCOMPARE(DataLogDialogReadAll(r.path), bytes);
    QCOMPARE(r.Logger().m_nRowsWritten.load(), 2);
    ClickControl(dialog, "c1");
    QCOMPARE(DataLogDialogReadAll(r.path), after);
    // the header row starts the count again
    QCOMPARE(r.Logger().m_nRowsWritten.load(), on ? 1 : 2);
}

// Clearing and deleting differ in timing: a confirmed clear waits for OK, while a confirmed delete
// removes the file at once. The test declines each question first to show that nothing happens
// without a Yes.
void TestDataLogDialog::clearAndDeleteAskFirst()
{
    LogRig r;
    QVERIFY(DataLogDialogWriteAll(r.path, "1,2\n"));
    r.Logger().m_strFilePath = r.path;
    r.Logger().m_bHeaderRow = true;
    r.Logger().m_bSampleColumn = true;
    r.Logger().m_nRowsWritten = 4;
    auto dialog = r.DialogWithColumns({0});
    r.rig.ui.PushAnswer(vx::IDNO);
    ClickControl(*dialog, "c1201");
    QCOMPARE(DataLogDialogReadAll(r.path), QByteArray("1,2\n"));
    QCOMPARE(r.rig.ui.Messages().constLast().text, QString("Are you sure you want to clear the data in this file: %1?").arg(r.path));
    // cleared with the header row on: by OK, the header row of the dialog's layout, counted
    r.rig.ui.PushAnswer(vx::IDYES);
    ClickControl(*dialog, "c1201");
    QCOMPARE(DataLogDialogReadAll(r.path), QByteArray("1,2\n"));
    // The file still has its row, but the clear is already agreed, so the button goes off and
    // cannot ask a second time.
    QVERIFY(!DataLogDialogEnabled(*dialog, "c1201"));
    ClickControl(*dialog, "c1");
    // The old row is gone and the header follows the dialog's columns: the sample number, then
    // speed. It counts as row 1, replacing the earlier count of 4.
    QCOMPARE(DataLogDialogReadAll(r.path), QByteArray("Sample(n),speed\r\n"));
    QCOMPARE(r.Logger().m_nRowsWritten.load(), 1);

    r.rig.ui.PushAnswer(vx::IDCANCEL);
    ClickControl(*dialog, "c423");
    QVERIFY(QFileInfo::exists(r.path));
    r.rig.ui.PushAnswer(vx::IDYES);
    ClickControl(*dialog, "c423");
    QCOMPARE(r.rig.ui.Messages().constLast().text, QString("Are you sure you want to delete the data file: %1?").arg(r.path));
    QVERIFY(!QFileInfo::exists(r.path));
    // With the file gone even the header row no longer counts, so the total drops to 0 rather than
    // 1.
    QCOMPARE(r.Logger().m_nRowsWritten.load(), 0);
    QVERIFY(!DataLogDialogEnabled(*dialog, "c423") && !DataLogDialogEnabled(*dialog, "c1201") && !DataLogDialogEnabled(*dialog, "c1202"));
}

// For a file in a missing folder the message names the folder, since that is what has to be
// created or corrected. An empty path is accepted and means no file.
void TestDataLogDialog::typedPathIsCheckedOnOk_data()
{
    QTest::addColumn<QString>("path");   // below the test folder; "%" stands for the folder
    QTest::addColumn<QString>("named");  // what the message names; empty: accepted
    QTest::newRow("new file") << "%/new.csv" << "";
    QTest::newRow("no path") << "" << "";
    QTest::newRow("missing folder") << "%/gone/new.csv" << "%/gone";
    QTest::newRow("a folder") << "%" << "%";
}

// The path is typed as is and judged when OK is clicked. A refused path leaves the dialog not
// accepted, with exactly one message that quotes the part at fault.
void TestDataLogDialog::typedPathIsCheckedOnOk()
{
    QFETCH(QString, path);
    QFETCH(QString, named);
    LogRig r;
    // The test folder differs from run to run, so the placeholder is replaced here rather than in
    // the table.
    path.replace('%', r.rig.dir.path());
    named.replace('%', r.rig.dir.path());
    CdlgSensorDataLog dialog(*r.window, r.rig.frame.m_dataSourceMgr);
    QTest::keyClicks(FindControl<QLineEdit>(dialog, "c1200"), path);
    ClickControl(dialog, "c1");
    QCOMPARE(dialog.result() == QDialog::Accepted, named.isEmpty());
    QCOMPARE(r.rig.ui.Messages().size(), named.isEmpty() ? 0 : 1);
    if (!named.isEmpty())
        QVERIFY2(r.rig.ui.Messages().first().text.contains(QString("\"%1\"").arg(named)),
                 qPrintable(r.rig.ui.Messages().first().text));
    else
        QCOMPARE(dialog.Path(), path);
    QVERIFY(!QFileInfo::exists(r.rig.dir.filePath("new.csv")));   // OK made no file without a header row
}

// A typed path (no "Browse") left the window showing "File: (.)".
void TestDataLogDialog::typedPathNamesTheFileOnTheWindow()
{
    LogRig r;
    auto dialog = r.DialogWithColumns({0});
    QTest::keyClicks(FindControl<QLineEdit>(*dialog, "c1200"), r.path);
    // ApplyTo is called directly, without a click on OK, so this covers just the transfer from
    // dialog to window. The title and extension have to be derived from the path: "log.csv" gives
    // "log" and "csv".
    QVERIFY(dialog->ApplyTo(*r.window, r.rig.frame.m_dataSourceMgr));
    QCOMPARE(r.Logger().m_strFileTitle, QStringLiteral("log"));
    QCOMPARE(r.Logger().m_strFileExt, QStringLiteral("csv"));
    r.Logger().Close();
}

// Rewriting a file that holds rows needs a Yes. With No the old rows stay and later ones follow
// below them in the new layout; an empty file has nothing to lose and gets its header without a
// question.
void TestDataLogDialog::okRestructuresOnlyWhenAllowed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("changeLayout");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("messages");
    const QByteArray rows("1,2.00\n2,3.00\n");
    QTest::newRow("same layout") << rows << false << int(vx::IDYES) << rows << 0;
    QTest::newRow("new layout, yes") << rows << true << int(vx::IDYES) << QByteArray("SensorID,Sample(n),speed\r\n") << 1;
    QTest::newRow("new layout, no: appended below") << rows << true << int(vx::IDNO) << rows << 1;
    QTest::newRow("empty file gets the header") << QByteArray() << true << int(vx::IDYES)
                                                << QByteArray("SensorID,Sample(n),speed\r\n") << 0;
}

// The logger starts with the header row and sample number on. Clicking c1209 puts the sensor id in
// front, which makes the rows already in the file disagree with the new header.
void TestDataLogDialog::okRestructuresOnlyWhenAllowed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, changeLayout);
    QFETCH(int, answer);
    QFETCH(QByteArray, after);
    QFETCH(int, messages);
    LogRig r;
    QVERIFY(DataLogDialogWriteAll(r.path, bytes));
    r.Logger().m_strFilePath = r.path;
    r.Logger().m_bHeaderRow = true;
    r.Logger().m_bSampleColumn = true;
    r.Logger().m_nRowsWritten = 2;
    auto dialog = r.DialogWithColumns({0});
    if (changeLayout)
        ClickControl(*dialog, "c1209");   // sensor id on
    r.rig.ui.PushAnswer(answer);
    ClickControl(*dialog, "c1");
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(r.rig.ui.Messages().size(), messages);
    QCOMPARE(DataLogDialogReadAll(r.path), after);
    // An untouched file keeps its count of 2. A rewritten one holds just the header, which counts
    // as one row.
    QCOMPARE(r.Logger().m_nRowsWritten.load(), after == bytes ? 2 : 1);
}

void TestDataLogDialog::previewCells_data()
{
    QTest::addColumn<bool>("header");
    QTest::addColumn<bool>("withSensor");
    QTest::addColumn<QList<quint32>>("topRow");      // the fill of each top-row cell
    QTest::addColumn<QList<quint32>>("secondRow");
    // The four fills are grey for a cell without a column, blue for the header, a lighter blue for
    // the selected column's header and white for data. The lighter one goes through
    // vx::ScaleColor, so it takes on that function's rounding.
    const quint32 grey = vx::Rgb(234, 234, 234);
    const quint32 head = vx::Rgb(121, 172, 220);
    const quint32 headLit = vx::ScaleColor(head, 1.25);
    const quint32 white = vx::Rgb(255, 255, 255);
    // columns: sensor id, sample, then "speed" (highlighted) and "depth"
    QTest::newRow("header row") << true << true << QList<quint32>{head, head, headLit, head, grey}
                                << QList<quint32>{white, white, white, white, grey};
    QTest::newRow("header row, no template") << true << false << QList<quint32>{head, head, grey, grey, grey}
                                             << QList<quint32>{white, white, grey, grey, grey};
    // without a header row the sensor id is not shown: sample first, then the columns
    QTest::newRow("no header row") << false << true << QList<quint32>{white, white, white, grey, grey}
                                   << QList<quint32>{white, white, white, grey, grey};
}

// Draws the preview into an image and samples one pixel inside each cell and one on its left edge.
// In the header layout, cell 2 is "speed", sampled at x = 2 * kW + 3.
void TestDataLogDialog::previewCells()
{
    QFETCH(bool, header);
    QFETCH(bool, withSensor);
    QFETCH(QList<quint32>, topRow);
    QFETCH(QList<quint32>, secondRow);
    LogRig r;
    r.Logger().m_bHeaderRow = header;
    r.Logger().m_bSensorIdColumn = true;
    r.Logger().m_bSampleColumn = true;
    auto dialog = r.DialogWithColumns({0, 1});
    r.rig.ui.PushAnswer(vx::IDNO);
    // Selecting a column is what lights up its header cell. The text question this raises is
    // answered by the No queued just before.
    FindControl<QListWidget>(*dialog, "c1113")->setCurrentRow(0);
    if (!withSensor)
        Choose(*dialog, "c402", -1);
    QImage image(5 * kW, 3 * kH, QImage::Format_RGB32);
    // Black is none of the expected colours, so a cell the preview fails to paint cannot pass by
    // chance.
    image.fill(Qt::black);
    {
        // The inner block ends the painter before the pixels are read from the image.
        QPainter painter(&image);
        dialog->DrawStructurePreview(painter, image.rect());
    }
    for (int row = 0; row < 2; ++row) {
        const QList<quint32>& expected = row == 0 ? topRow : secondRow;
        for (int c = 0; c < expected.size(); ++c) {
            // inside the cell, left of any centred text
            const QPoint at(c * kW + 3, row * kH + kH / 2);
            QCOMPARE(vx::FromQColor(image.pixelColor(at)), expected[c]);
            // the 1 px outline
            QCOMPARE(vx::FromQColor(image.pixelColor(c * kW, row * kH + kH / 2)), vx::Rgb(128, 128, 128));
        }
    }
}

// Covers three ways for the opener to return false: Cancel with the log open, Cancel with a log
// that was not open, and a live system that lets no dialog appear.
void TestDataLogDialog::cancelReopensTheLogUnchanged()
{
    LogRig r;
    QVERIFY(r.Logger().Open(r.path, "log", "csv"));
    auto* column = new CSensorDataLoggerItem;
    column->id = 9;
    column->m_strName = QStringLiteral("speed");
    r.Logger().m_items.AddTail(column);
    // The handler must be set up before the opener is called, because the opener does not return
    // until the modal dialog has closed.
    WhenModalShows<CdlgSensorDataLog>([&](CdlgSensorDataLog& d) {
        // the file is closed while the dialog is open
        QVERIFY(!r.Logger().m_file.isOpen());
        ClickControl(d, "c1120");
        FindControl<QLineEdit>(d, "c1001")->setText("Other");
        ClickControl(d, "c2");
    });
    QVERIFY(!OpenDataLogProperties(r.rig.frame, r.window));
    QVERIFY(r.Logger().m_file.isOpen());
    QCOMPARE(r.Logger().m_items.GetCount(), 1);
    QCOMPARE(r.window->m_strTitle, QString("Logger"));
    QCOMPARE(r.Logger().m_strFilePath, r.path);

    // a logger whose last open failed stays closed
    r.Logger().Close();
    // The flag is cleared by hand to stand for a failed open. The opener goes by it when deciding
    // whether to reopen the log after Cancel.
    r.Logger().m_bFileOpen = false;
    WhenModalShows<CdlgSensorDataLog>([](CdlgSensorDataLog& d) { ClickControl(d, "c2"); });
    QVERIFY(!OpenDataLogProperties(r.rig.frame, r.window));
    QVERIFY(!r.Logger().m_file.isOpen());

    // nothing opens while the system is live
    r.rig.system.CreateSimulationSender(&r.rig.frame, nullptr);
    // No handler is waiting this time, so the opener has to return by itself. A dialog appearing
    // here would have nobody to close it.
    r.rig.system.StartSimulationSender();
    QVERIFY(!OpenDataLogProperties(r.rig.frame, r.window));
}

// Sets up an empty window through the dialog alone, then sends real datagrams to the source's port
// and reads the log file back.
void TestDataLogDialog::okAppliesAndRowsArriveOverLoopback()
{
    LogRig r;
    QVERIFY(r.port > 0);
    WhenModalShows<CdlgSensorDataLog>([&](CdlgSensorDataLog& d) {
        FindControl<QLineEdit>(d, "c1001")->setText("Bench log");
        Choose(d, "c405", 0);
        Choose(d, "c402", 0);
        FindControl<QListWidget>(d, "c1114")->setCurrentRow(1);   // depth
        ClickControl(d, "c401");
        ClickControl(d, "c1007");   // sample number
        ClickControl(d, "c1208");   // header row
        QTest::keyClicks(FindControl<QLineEdit>(d, "c1200"), r.path);
        ClickControl(d, "c1");
    });
    QVERIFY(OpenDataLogProperties(r.rig.frame, r.window));
    QCOMPARE(r.window->m_strTitle, QString("Bench log"));
    QCOMPARE(r.window->m_nSourceId, r.entry->id);
    QCOMPARE(r.window->m_pSensorItem, r.sensor);
    QVERIFY(r.Logger().m_bHeaderRow && r.Logger().m_bSampleColumn && !r.Logger().m_bSensorIdColumn);
    QCOMPARE(r.Logger().m_items.GetCount(), 1);
    QVERIFY(r.Logger().m_file.isOpen());

    vx::UdpSocket peer;
    QVERIFY(peer.Open());
    // The datagram is sent again on each poll, because UDP promises no delivery. The header is row
    // 1, so a count of 2 means that at least one data row has been written.
    QVERIFY(QTest::qWaitFor(
        [&] {
            peer.SendTo(QByteArray("T1,1.5,2.25,7"), QHostAddress::LocalHost, quint16(r.port));
            return r.Logger().m_nRowsWritten.load() >= 2;
        },
        kDataLogDialogWait));
    // The first data row is numbered 2 because the header took 1. The logger still has the file
    // open, so rows must reach it without waiting for a close. Only the start is compared, since
    // repeated sends may have added more rows.
    QVERIFY(DataLogDialogReadAll(r.path).startsWith("Sample(n),depth\r\n2,2.25\r\n"));
}

void TestDataLogDialog::clearWhileRowsArrive_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("cancel") << false;
    QTest::newRow("ok") << true;
}

// "Clear Data" replaced the file under a logger that wrote on: Cancel left nothing more
// logged, OK lost the rows up to it. Cancel now leaves the file and the logging as they
// were; a clear kept by OK empties the file for the rows after it.
void TestDataLogDialog::clearWhileRowsArrive()
{
    QFETCH(bool, ok);
    LogRig r;
    QVERIFY(r.port > 0);
    // This first dialog only sets up the logging. The header row stays off, so sample numbers
    // start at 1 and match the line numbers checked at the end.
    WhenModalShows<CdlgSensorDataLog>([&](CdlgSensorDataLog& d) {
        Choose(d, "c405", 0);
        Choose(d, "c402", 0);
        FindControl<QListWidget>(d, "c1114")->setCurrentRow(1);   // depth
        ClickControl(d, "c401");
        ClickControl(d, "c1007");   // sample number
        QTest::keyClicks(FindControl<QLineEdit>(d, "c1200"), r.path);
        ClickControl(d, "c1");
    });
    QVERIFY(OpenDataLogProperties(r.rig.frame, r.window));

    // 200 rows a second, also while the dialog is open
    vx::UdpSocket peer;
    QVERIFY(peer.Open());
    // The timer lives in the test's own thread and fires from whichever event loop is running,
    // including the modal dialog's.
    QTimer rows;
    rows.setInterval(5);
    QObject::connect(&rows, &QTimer::timeout,
                     [&] { peer.SendTo(QByteArray("T1,1.5,2.25,7"), QHostAddress::LocalHost, quint16(r.port)); });
    rows.start();
    QTRY_VERIFY_WITH_TIMEOUT(r.Logger().m_nRowsWritten.load() >= 5, kDataLogDialogWait);

    QByteArray atClick;
    WhenModalShows<CdlgSensorDataLog>([&](CdlgSensorDataLog& d) {
        atClick = DataLogDialogReadAll(r.path);
        r.rig.ui.PushAnswer(vx::IDYES);
        ClickControl(d, "c1201");
        // At one row every 5 ms, about 20 rows come in between the clear and the closing click.
        // These are the rows most easily lost.
        QTest::qWait(100);
        ClickControl(d, ok ? "c1" : "c2");
    });
    QCOMPARE(OpenDataLogProperties(r.rig.frame, r.window), ok);
    QVERIFY(atClick.startsWith("1,2.25\r\n2,2.25\r\n"));
    // OK restarts the count and Cancel does not, so the wait is for five rows more than the count
    // at this point rather than for a fixed total.
    const int afterDialog = r.Logger().m_nRowsWritten.load();
    QTRY_VERIFY_WITH_TIMEOUT(r.Logger().m_nRowsWritten.load() >= afterDialog + 5, kDataLogDialogWait);
    rows.stop();
    QVERIFY(r.Logger().m_file.isOpen());
    const QByteArray after = DataLogDialogReadAll(r.path);
    // Splitting at the line feed leaves the CR on each line and an empty piece after the last line
    // end, which is why the loop below stops one short of the size.
    const QList<QByteArray> lines = after.split('\n');
    if (ok) {
        // the sample numbers start over with the cleared file, and every row after it is there
        QVERIFY2(after.startsWith("1,2.25\r\n2,2.25\r\n3,2.25\r\n"), after.left(80).constData());
    } else {
        // After Cancel everything that was in the file at the click has to be there still, with
        // later rows behind it.
        QVERIFY2(after.startsWith(atClick), after.left(80).constData());
        QVERIFY(after.size() > atClick.size());
    }
    // no row is missing or torn: each counts on from the last
    for (int i = 0; i + 1 < lines.size(); ++i)
        QCOMPARE(lines[i], QByteArray::number(i + 1) + ",2.25\r");
}

// Provides the main function with a QApplication, which widgets need. The moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDataLogDialog)
#include "tst_datalogdialog.moc"
