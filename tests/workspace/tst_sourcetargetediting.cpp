// The openers of the command builder and the source configuration dialog: the
// modal dialogs are answered through their widgets once they show.

#include "LifecycleRig.h"
#include "WidgetTesting.h"
#include "links/UDPSource.h"
#include "dialogs/links/dlgConfigureSource.h"
#include "dialogs/links/wizCommandBuilder.h"
#include "model/UDPTargetCommand.h"
#include "workspace/SourceTargetEditing.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>


// Drives the openers of the command builder and the source configuration dialog end to end on a
// rig with a real frame. A handler is armed first, then the opener is called, and the handler
// fills in fields and clicks a button in the modal dialog. The opener's return value and the model
// behind the entry are then checked for both the accepted and the cancelled outcome. Null entries
// are checked to be refused.
class TestSourceTargetEditing : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newCommandFinishedAndCancelled();
    void editCommandTakesTheBuildersText();
    void configureSourceRenames();
};

void TestSourceTargetEditing::newCommandFinishedAndCancelled()
{
    LifecycleRig rig;
    CDataTargetVL* entry = rig.AddUdpTarget(LifecycleRig::FreeUdpPort());
    // The handler has to be armed before the opener runs, because the opener does not return until
    // its modal dialog has been answered.
    WhenModalShows<CWizCommandBuilder>([](CWizCommandBuilder& w) { ClickControl(w, "c2"); });
    QVERIFY(!OpenNewCommandBuilder(rig.frame, entry));
    QCOMPARE(entry->GetCommandCount(), 0);

    WhenModalShows<CWizCommandBuilder>([](CWizCommandBuilder& w) {
        w.ShowPage(CWizCommandBuilder::PAGE_END);
        ClickControl(w, "c1");
    });
    CUDPTargetCommand* command = OpenNewCommandBuilder(rig.frame, entry);
    QVERIFY(command);
    QCOMPARE(command->m_strName, QString("Command Name Here"));
    // The returned command must also be findable by its id, which shows that the opener added it
    // to the entry and did not just build it.
    QCOMPARE(entry->FindCommandById(command->id), command);
    QVERIFY(!OpenNewCommandBuilder(rig.frame, nullptr));
}

void TestSourceTargetEditing::editCommandTakesTheBuildersText()
{
    LifecycleRig rig;
    CDataTargetVL* entry = rig.AddUdpTarget(LifecycleRig::FreeUdpPort());
    CUDPTargetCommand* command = entry->Target()->AddCommand(0, QStringLiteral("Go"), QStringLiteral("GO"));
    // The button name is captured by value because the handler runs later, inside the opener, when
    // this lambda has already returned. The string literals passed in live on.
    const auto editText = [](const char* button) {
        WhenModalShows<CWizCommandBuilder>([button](CWizCommandBuilder& w) {
            w.ShowPage(CWizCommandBuilder::PAGE_STRUCTURE);
            w.findChildren<QLineEdit*>(QStringLiteral("c1059")).first()->setText("STOP");
            w.ShowPage(CWizCommandBuilder::PAGE_END);   // Finish is enabled there only
            ClickControl(w, button);
        });
    };
    // The cancelled run comes first, while the text is still "GO"; after an accepted run both
    // outcomes would read "STOP".
    editText("c2");
    QVERIFY(!OpenEditCommandBuilder(rig.frame, entry, command));
    QCOMPARE(command->m_strText, QString("GO"));
    editText("c1");
    QVERIFY(OpenEditCommandBuilder(rig.frame, entry, command));
    QCOMPARE(command->m_strText, QString("STOP"));
    QVERIFY(command->m_strComposed.startsWith(QStringLiteral("STOP")));
}

void TestSourceTargetEditing::configureSourceRenames()
{
    LifecycleRig rig;
    CDataSourceVL* entry = rig.AddUdpSource(LifecycleRig::FreeUdpPort());
    WhenModalShows<CdlgConfigureSource>([](CdlgConfigureSource& d) {
        d.findChild<QLineEdit*>(QStringLiteral("c1001"))->setText("Renamed");
        ClickControl(d, "c1");
    });
    QVERIFY(OpenConfigureSource(rig.frame, entry));
    QCOMPARE(entry->Source()->m_strName, QString("Renamed"));
    QVERIFY(!OpenConfigureSource(rig.frame, nullptr));
}

QTEST_MAIN(TestSourceTargetEditing)
#include "tst_sourcetargetediting.moc"
