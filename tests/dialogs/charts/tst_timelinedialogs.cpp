// The CSV timeline's dialogs through their real widgets: OK and Cancel of each,
// deleting then cancelling, "Delete All" answered each way, adding bookmarks and
// data views, and choosing the source.

#include "../../charts/TimelineRig.h"
#include "ScriptedUi.h"
#include "WidgetTesting.h"
#include "dialogs/charts/dlgTimeline.h"
#include "dialogs/display/DialogKit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QtTest>

namespace {

// Gives a control by its number, or stops the run with that number in the message, so the tests
// need no null checks of their own.
template <typename T> T* TimelineDialogsC(QWidget& w, int id)
{
    T* control = vx::Control<T>(w, id);
    if (!control)
        qFatal("no control c%d", id);
    return control;
}

// Two bookmarks and one data view on the rig's timeline.
void Furnish(CChartCSVTimeline& t)
{
    // Rows 3 and 7 are named after themselves, so a list of names shows both which bookmark is
    // left and in what order.
    t.AddBookmark(3, QStringLiteral("three"));
    t.AddBookmark(7, QStringLiteral("seven"));
    t.AddDataSet(QStringLiteral("Level"), 2);
}

// The names come in the order of the list, so comparing them checks the order as well as the
// content.
QStringList Names(const CNodeList& list)
{
    QStringList names;
    for (const CChartCSVBookmark* b : list.Items<CChartCSVBookmark>())
        names << b->m_strName;
    return names;
}

} // namespace

class tst_TimelineDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a delete button with the list whose selection it acts on. The button is a
    // QByteArray because ClickControl takes a plain C string.
    void deleteThenCancelChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<int>("list");
        QTest::newRow("bookmark") << QByteArray("c1119") << 1419;
        QTest::newRow("data view") << QByteArray("c1121") << 1420;
    }
    void deleteThenCancelChangesNothing()
    {
        QFETCH(QByteArray, button);
        QFETCH(int, list);
        TimelineRig rig;
        CChartCSVTimeline& t = rig.Timeline();
        Furnish(t);
        CdlgTimeline dialog(&t, rig.frame.m_dataSourceMgr);
        // The row is selected first, since the delete button is enabled only with a selection.
        TimelineDialogsC<QListWidget>(dialog, list)->setCurrentRow(0);
        ClickControl(dialog, button.constData());
        // Two bookmarks and one data view make 3. Deleting one of either kind leaves 2, so a
        // single sum serves both rows.
        QCOMPARE(dialog.Working().m_bookmarks.GetCount() + dialog.Working().m_datasets.GetCount(), 2);
        ClickControl(dialog, "c2");
        // The copy has lost an item by now, yet after Cancel the chart's own lists are still
        // whole.
        QCOMPARE(Names(t.m_bookmarks), (QStringList{"three", "seven"}));
        QCOMPARE(t.m_datasets.GetCount(), 1);
    }

    void deleteThenOkRemovesFromChart()
    {
        TimelineRig rig;
        CChartCSVTimeline& t = rig.Timeline();
        Furnish(t);
        CdlgTimeline dialog(&t, rig.frame.m_dataSourceMgr);
        // The button's state is read before and after the selection, to show that the selection is
        // what enables it.
        QVERIFY(!TimelineDialogsC<QWidget>(dialog, 1119)->isEnabled());
        TimelineDialogsC<QListWidget>(dialog, 1419)->setCurrentRow(0);
        QVERIFY(TimelineDialogsC<QWidget>(dialog, 1119)->isEnabled());
        ClickControl(dialog, "c1119");
        ClickControl(dialog, "c1");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Row 0 was "three". OK carries the deletion from the working copy to the chart.
        QCOMPARE(Names(t.m_bookmarks), QStringList{"seven"});
    }

    // The column "left" is what the working copy holds after the answer. Cancel counts as No: both
    // keep the 2 bookmarks.
    void deleteAllAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("left");
        QTest::newRow("yes") << int(vx::IDYES) << 0;
        QTest::newRow("no") << int(vx::IDNO) << 2;
        QTest::newRow("cancel") << int(vx::IDCANCEL) << 2;
    }
    void deleteAllAsks()
    {
        QFETCH(int, answer);
        QFETCH(int, left);
        ScriptedUi ui;
        // The answer is queued before the click, because the question is asked and answered inside
        // it.
        ui.PushAnswer(answer);
        TimelineRig rig;
        CChartCSVTimeline& t = rig.Timeline();
        Furnish(t);
        CdlgTimeline dialog(&t, rig.frame.m_dataSourceMgr);
        ClickControl(dialog, "c1120");
        QCOMPARE(ui.Messages().size(), 1);
        QCOMPARE(ui.Messages()[0].text, QStringLiteral("Please confirm that you want to delete all bookmarks."));
        QCOMPARE(dialog.Working().m_bookmarks.GetCount(), left);
        // "Delete All" follows the list: it is disabled once the list is empty, and stays enabled
        // when the answer kept the bookmarks.
        QCOMPARE(TimelineDialogsC<QWidget>(dialog, 1120)->isEnabled(), left > 0);
        // Even after Yes the chart keeps both, since this dialog is never closed with OK.
        QCOMPARE(t.m_bookmarks.GetCount(), 2);
    }

    void emptyTimelineDisablesDeleteAll()
    {
        TimelineRig rig;
        // Furnish is not called, so both lists are empty: there is nothing to delete, while both
        // add buttons must still work.
        CdlgTimeline dialog(&rig.Timeline(), rig.frame.m_dataSourceMgr);
        QVERIFY(!TimelineDialogsC<QWidget>(dialog, 1120)->isEnabled());
        QVERIFY(!TimelineDialogsC<QWidget>(dialog, 1122)->isEnabled());
        QVERIFY(TimelineDialogsC<QWidget>(dialog, 401)->isEnabled());
        QVERIFY(TimelineDialogsC<QWidget>(dialog, 402)->isEnabled());
    }

    // The column holds the name expected afterwards. The text typed is "Take-off" in both rows.
    void bookmarkOkAndCancel_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QString>("name");
        QTest::newRow("OK") << QByteArray("c1") << QStringLiteral("Take-off");
        QTest::newRow("Cancel") << QByteArray("c2") << QStringLiteral("three");
    }
    // The dialog edits the caller's bookmark through a pointer. The name has to stay as it was
    // until OK, so the same typing gives two results.
    void bookmarkOkAndCancel()
    {
        QFETCH(QByteArray, button);
        QFETCH(QString, name);
        CChartCSVBookmark bookmark;
        bookmark.m_strName = QStringLiteral("three");
        CdlgBookmark dialog(&bookmark);
        QCOMPARE(TimelineDialogsC<QLineEdit>(dialog, 1001)->text(), QStringLiteral("three"));
        TimelineDialogsC<QLineEdit>(dialog, 1001)->setText(QStringLiteral("Take-off"));
        ClickControl(dialog, button.constData());
        QCOMPARE(bookmark.m_strName, name);
    }

    void dataViewOkAndCancel_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<bool>("taken");
        QTest::newRow("OK") << QByteArray("c1") << true;
        QTest::newRow("Cancel") << QByteArray("c2") << false;
    }
    // Changes a name, a column and a colour, then closes with either button. The three must be
    // taken together or not at all.
    void dataViewOkAndCancel()
    {
        QFETCH(QByteArray, button);
        QFETCH(bool, taken);
        CChartCSVDataSet view;
        view.m_strName = QStringLiteral("Level");
        view.m_nColumn = 2;
        CdlgTimelineDataset dialog(&view);
        QCOMPARE(TimelineDialogsC<QLineEdit>(dialog, 1001)->text(), QStringLiteral("Level"));
        // Control numbers hold within one dialog only: 1420 is a colour button here and the list
        // of data views in the timeline dialog.
        QCOMPARE(TimelineDialogsC<CColorButton>(dialog, 1420)->Color(), COLORREF(0xAA8E48));
        TimelineDialogsC<QLineEdit>(dialog, 1001)->setText(QStringLiteral("Speed"));
        FindControl<QSpinBox>(dialog, "column")->setValue(3);
        // The signal is emitted by hand, so no palette has to be opened. The dialog must take the
        // colour from the signal's argument.
        Q_EMIT TimelineDialogsC<CColorButton>(dialog, 1421)->colorChosen(0x112233);
        ClickControl(dialog, button.constData());
        QCOMPARE(view.m_strName, taken ? QStringLiteral("Speed") : QStringLiteral("Level"));
        QCOMPARE(view.m_nColumn, taken ? 3 : 2);
        // After Cancel the background is still the one a new data view starts with.
        QCOMPARE(view.m_crBackground, taken ? COLORREF(0x112233) : COLORREF(0x3F342E));
    }

    void addButtonsMakeBookmarksAndDataViews()
    {
        TimelineRig rig;
        CChartCSVTimeline& t = rig.Timeline();
        CdlgTimeline dialog(&t, rig.frame.m_dataSourceMgr);
        // Each handler is armed just before the click that opens its editor, and closes that
        // editor so that the click can return.
        WhenModalShows<CdlgBookmark>([](CdlgBookmark& d) {
            TimelineDialogsC<QLineEdit>(d, 1001)->setText(QStringLiteral("Start"));
            ClickControl(d, "c1");
        });
        ClickControl(dialog, "c401");
        WhenModalShows<CdlgTimelineDataset>([](CdlgTimelineDataset& d) {
            TimelineDialogsC<QLineEdit>(d, 1001)->setText(QStringLiteral("Speed"));
            FindControl<QSpinBox>(d, "column")->setValue(2);
            ClickControl(d, "c1");
        });
        ClickControl(dialog, "c402");
        // a cancelled add adds nothing
        WhenModalShows<CdlgBookmark>([](CdlgBookmark& d) { ClickControl(d, "c2"); });
        ClickControl(dialog, "c401");
        // Two clicks on c401 but one bookmark, because the second editor was cancelled.
        QCOMPARE(TimelineDialogsC<QListWidget>(dialog, 1419)->count(), 1);
        QCOMPARE(TimelineDialogsC<QListWidget>(dialog, 1420)->count(), 1);
        // The dialog's lists are filled while the chart's is still empty: what is added reaches
        // the chart with OK.
        QVERIFY(t.m_bookmarks.IsEmpty());
        ClickControl(dialog, "c1");
        QCOMPARE(Names(t.m_bookmarks), QStringList{"Start"});
        const auto* view = t.m_datasets.FirstAs<CChartCSVDataSet>();
        QVERIFY(view);
        QCOMPARE(view->m_strName, QStringLiteral("Speed"));
        // The column set in the editor's spin box has to survive two steps, from the editor to the
        // copy and from the copy to the chart.
        QCOMPARE(view->m_nColumn, 2);
    }

    // Bookmarks added in the dialog all landed on row 0, drawn over each other: each
    // new one is proposed at the first row whose name clears the others' on the bar,
    // and its row may be chosen.
    void addedBookmarksKeepApart()
    {
        TimelineRig rig;
        CChartCSVTimeline& t = rig.Timeline();
        // Set before the dialog is built, because the dialog works on a copy of the timeline and
        // takes the row count from it.
        t.m_nTotalRows = 400;   // on a bar of 800 pixels: 2 pixels a row
        CdlgTimeline dialog(&t, rig.frame.m_dataSourceMgr);
        for (int i = 0; i < 3; ++i) {
            // Three bookmarks are accepted exactly as proposed, so the rows come from the dialog
            // alone.
            WhenModalShows<CdlgBookmark>([](CdlgBookmark& d) { ClickControl(d, "c1"); });
            ClickControl(dialog, "c401");
        }
        WhenModalShows<CdlgBookmark>([](CdlgBookmark& d) {
            QSpinBox* row = FindControl<QSpinBox>(d, "row");
            // Rows count from 0, so 400 rows end at 399.
            QCOMPARE(row->maximum(), 399);
            row->setValue(300);
            ClickControl(d, "c1");
        });
        ClickControl(dialog, "c401");
        ClickControl(dialog, "c1");
        // Rows 0, 20 and 40 would just pass, being 20 rows or 40 pixels apart. A bookmark on row
        // 19 would stand 38 pixels from the first and fail.
        QList<qint32> rows;
        for (const CChartCSVBookmark* b : t.m_bookmarks.Items<CChartCSVBookmark>())
            rows << b->m_nRow;
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.last(), 300);
        // No name was typed: choosing row 300 renamed the proposal to match.
        QCOMPARE(Names(t.m_bookmarks).last(), QStringLiteral("Marker 300"));
        // their markers stand at least a name's width (40 pixels, 20 rows) apart
        for (int i = 0; i < rows.size(); ++i)
            for (int j = i + 1; j < rows.size(); ++j)
                QVERIFY2(std::abs(rows[i] - rows[j]) >= 20, qPrintable(QStringLiteral("%1 and %2").arg(rows[i]).arg(rows[j])));
        // The first bookmark has no others to clear, so it is proposed at row 0.
        QCOMPARE(Names(t.m_bookmarks).first(), QStringLiteral("Marker 0"));
    }

    // The dialog only reports which source was picked. The caller binds it after OK, and the test
    // plays the caller's part.
    void choosingSourceBindsOnOk()
    {
        TimelineRig rig;
        rig.Write(TimelineRows(50));
        CChartCSVTimeline& t = rig.Timeline();
        CdlgTimeline dialog(&t, rig.frame.m_dataSourceMgr);
        QComboBox* sources = TimelineDialogsC<QComboBox>(dialog, 405);
        QCOMPARE(sources->count(), 1);
        QCOMPARE(sources->itemText(0), QStringLiteral("CSV: CSVSource1"));
        // the dialog's copy neither registers nor reads the file
        sources->setCurrentIndex(0);
        // Nothing is registered yet although the source is already picked, so a dialog that is
        // given up has nothing to undo.
        QVERIFY(!rig.Registered());
        QCOMPARE(dialog.SourceId(), TimelineRig::kSourceId);
        ClickControl(dialog, "c1");
        // Binding registers the timeline and reads the file, which is why the row count of 50 is
        // checked only after it.
        t.BindSource(dialog.SourceId());
        QCOMPARE(rig.Registered(), &t);
        QCOMPARE(t.m_nTotalRows, 50);
    }
};

QTEST_MAIN(tst_TimelineDialogs)
#include "tst_timelinedialogs.moc"
