// The save-to-gallery dialog (an empty name refused, the dialog stays open) and
// the processing component dialog (its rows, "Edit..." only with a selected input,
// Cancel leaving the component as it was).

#include "ScriptedUi.h"
#include "WidgetTesting.h"
#include "dialogs/model/dlgBVComponent.h"
#include "dialogs/visuals/dlgSaveCustomGauge.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QtTest>

// Drives two dialogs through their real widgets, found by object name, and checks what each one
// leaves behind. The name test runs once per data row and compares the dialog's result, its
// visibility and the messages recorded by ScriptedUi. The component test puts a lambda in
// m_editInput in place of an input editor, so an edit is counted and writes known values, and then
// compares the dialog's working copy with the component it was built from.
class TestGalleryDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void saveNeedsAName_data();
    void saveNeedsAName();
    void componentDialogListsAndEdits();
};

void TestGalleryDialogs::saveNeedsAName_data()
{
    // The names and types here must match the QFETCH lines in saveNeedsAName, because Qt Test
    // looks the columns up by name at run time.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("accepted");
    // The description is filled in this row, so the refusal can only come from the empty name.
    QTest::newRow("empty name") << "" << "kept" << false;
    QTest::newRow("no description") << "Tank" << "" << true;
    QTest::newRow("both") << "Tank 2" << "level of tank 2" << true;
}

void TestGalleryDialogs::saveNeedsAName()
{
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(bool, accepted);
    ScriptedUi ui;
    CdlgSaveCustomGauge dialog(QStringLiteral("proposed"));
    QCOMPARE(FindControl<QLineEdit>(dialog, "c1001")->text(), QStringLiteral("proposed"));
    dialog.show();
    FindControl<QLineEdit>(dialog, "c1001")->setText(name);
    FindControl<QPlainTextEdit>(dialog, "c1112")->setPlainText(description);
    ClickControl(dialog, "c1");
    QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
    // A refused save and a cancelled dialog both leave result() other than Accepted; only the
    // visibility shows that the dialog stayed open.
    QCOMPARE(dialog.isVisible(), !accepted);
    QCOMPARE(ui.Messages().size(), accepted ? 0 : 1);
    if (accepted) {
        QCOMPARE(dialog.Name(), name);
        QCOMPARE(dialog.Description(), description);
    } else {
        QCOMPARE(ui.Messages().first().text,
                 QStringLiteral("A name must be provided for the custom gauge. Please enter a name and select Save."));
    }
}

void TestGalleryDialogs::componentDialogListsAndEdits()
{
    CBVComponent component;
    component.m_strName = QStringLiteral("Mixer");
    for (int i = 0; i < 2; ++i) {
        auto* input = new CBVInput;
        input->m_strName = QStringLiteral("in%1").arg(i);
        component.m_inputs.AddTail(input);
    }
    // Only the first input gets a connection, so the rows must count per input: 1 for in0 and 0
    // for the output.
    component.m_inputs.FirstAs<CBVInput>()->m_connections.AddTail(new CBVConnection);
    auto* output = new CBVOutput;
    output->m_strName = QStringLiteral("out");
    component.m_outputs.AddTail(output);

    CdlgBVComponent dialog(component);
    int edits = 0;
    dialog.m_editInput = [&edits](CBVInput& input) {
        ++edits;
        input.m_nSourceId = 101;
        input.m_strName = QStringLiteral("bound");
        return true;
    };
    QCOMPARE(FindControl<QLineEdit>(dialog, "c1001")->text(), QStringLiteral("Mixer"));
    auto* inputs = FindControl<QListWidget>(dialog, "c1396");
    QCOMPARE(inputs->item(0)->text(), QStringLiteral("in0 (conns: 1)"));
    QCOMPARE(FindControl<QListWidget>(dialog, "c1397")->item(0)->text(), QStringLiteral("out (conns: 0)"));

    ClickControl(dialog, "c422");   // nothing selected: nothing happens
    QCOMPARE(edits, 0);
    // The second row is chosen, not the first, so the edit has to follow the selection: in1
    // becomes "bound" and its source id goes from 0 to 101 in the working copy.
    inputs->setCurrentRow(1);
    ClickControl(dialog, "c422");
    QCOMPARE(edits, 1);
    QCOMPARE(inputs->item(1)->text(), QStringLiteral("bound (conns: 0)"));
    QCOMPARE(dialog.WorkingCopy().m_inputs.AtAs<CBVInput>(1)->m_nSourceId, 101);
    ClickControl(dialog, "c2");
    // the component itself is untouched
    QCOMPARE(component.m_inputs.AtAs<CBVInput>(1)->m_nSourceId, 0);
    QCOMPARE(component.m_inputs.AtAs<CBVInput>(1)->m_strName, QStringLiteral("in1"));
}

QTEST_MAIN(TestGalleryDialogs)
#include "tst_gallerydialogs.moc"
