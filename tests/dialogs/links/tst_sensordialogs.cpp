// "Sensor Input Properties" and "Sensor Item", driven through their widgets by
// object name: the element list, Add/Edit/Delete with the element dialog answered
// as it opens, OK writing the template, Cancel leaving it untouched.

#include "ScriptedUi.h"
#include "links/DataSourceMgr.h"
#include "links/UDPSource.h"
#include "dialogs/links/dlgSensorProps.h"
#include "model/Subscriber.h"
#include "model/UDPSourceSensorItem.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Ends the whole run when no control of that name and type exists, so callers can use the result
// without a null check. A control with the right name but another type counts as absent too.
template <typename T> T* SensorDialogsFind(QWidget& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

// Sends a real mouse click rather than calling the slot, so a disabled button does not react, just
// as for a user.
void SensorDialogsClick(QWidget& dialog, const char* name)
{
    QTest::mouseClick(SensorDialogsFind<QPushButton>(dialog, name), Qt::LeftButton);
}

// Clicks `button` of the props dialog; an element dialog that opens is handed to
// `fill` and closed with OK or Cancel. Returns whether one opened.
bool WithElementDialog(QWidget& props, const char* button, bool ok,
                       const std::function<void(QDialog&)>& fill = {})
{
    bool opened = false;
    // Queued before the click because the click does not return while a modal dialog is open; the
    // timer then fires inside that dialog's event loop. The object name is checked so that no
    // other window gets filled in or closed.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || d->objectName() != QLatin1String("dlgSensorSubItem"))
            return;
        opened = true;
        if (fill)
            fill(*d);
        SensorDialogsClick(*d, ok ? "c1" : "c2");
    });
    SensorDialogsClick(props, button);
    // The queued lambda refers to locals of this function, so it has to run before the return.
    QCoreApplication::processEvents();   // the timer runs now when nothing opened
    return opened;
}

// Replaces the whole text in one step, with no key events.
void SetText(QDialog& d, const char* name, const QString& text)
{
    SensorDialogsFind<QLineEdit>(d, name)->setText(text);
}

QStringList Rows(QWidget& props)
{
    QStringList rows;
    auto* list = SensorDialogsFind<QListWidget>(props, "c420");
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

// Adds a template with elements e0, e1 and so on, numbered from 0. Their ranges are left at the
// default, which the dialogs show as 0.0 to 100.0. Each call adds another template to the same
// source.
CUDPSourceSensorItem* MakeTemplate(CUDPSource& source, int elements)
{
    CUDPSourceSensorItem* item = source.AddSensor(0, QStringLiteral("Accel"));
    item->m_strExtName = QStringLiteral("ACC");
    item->m_strDescription = QStringLiteral("three axes");
    item->m_nExternalId = 5;
    for (int i = 0; i < elements; ++i)
        item->AddElement(i, QStringLiteral("e%1").arg(i));
    return item;
}

// The entry points at the source held beside it. The source is declared first, so it outlives the
// entry, and a dialog made after the fixture in a test is gone before either. The scripted user
// interface collects messages and opened addresses.
struct SensorDialogsFixture
{
    CUDPSource source;
    CDataSourceVL entry;
    ScriptedUi ui;

    SensorDialogsFixture()
    {
        entry.m_nKind = SOURCE_UDP;
        entry.m_pSource = &source;
    }
};

} // namespace

// Both dialogs work on values of their own until OK. Many tests therefore check the template
// twice, before and after the closing click.
class TestSensorDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensWithTheTemplate();
    void elementDialogReadsBack_data();
    void elementDialogReadsBack();
    void addOffersTheNextNameUpToFifty();
    void editChangesOnlyTheCopy();
    void cancelUndoesEverything();
    void okWritesTheTemplate_data();
    void okWritesTheTemplate();
    void deleteOnlyTheLastUnusedElement();
    void newTemplateIsFilledByApplyTo();
    void helpOpensItsPage();
};

void TestSensorDialogs::opensWithTheTemplate()
{
    SensorDialogsFixture f;
    CUDPSourceSensorItem* item = MakeTemplate(f.source, 3);
    item->Element(1)->m_dMin = -2.5;
    // An element without a name is listed as "no name" and without its range, which the third row
    // below shows.
    item->Element(2)->m_strName.clear();
    CdlgSensorProps dialog(item, &f.entry);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Sensor Input Properties"));
    QCOMPARE(SensorDialogsFind<QLineEdit>(dialog, "c424")->text(), QStringLiteral("Accel"));
    QCOMPARE(SensorDialogsFind<QLineEdit>(dialog, "c1136")->text(), QStringLiteral("ACC"));
    QCOMPARE(SensorDialogsFind<QPlainTextEdit>(dialog, "c1015")->toPlainText(), QStringLiteral("three axes"));
    QCOMPARE(Rows(dialog), (QStringList{"[0] e0 (0.0 - 100.0)", "[1] e1 (-2.5 - 100.0)", "[2] no name"}));

    // Edit with nothing selected does nothing
    QVERIFY(!WithElementDialog(dialog, "c422", true));
}

// The limits are read from the front of the text up to the first character that does not fit a
// number: "12.5 V" gives 12.5 and "3e2x" gives 300. Text with no number in front gives 0, and a
// minimum above the maximum is stored as typed.
void TestSensorDialogs::elementDialogReadsBack_data()
{
    QTest::addColumn<QString>("minText");
    QTest::addColumn<QString>("maxText");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::newRow("numbers") << "-1.5" << "250" << -1.5 << 250.0;
    QTest::newRow("leading numbers") << "12.5 V" << "3e2x" << 12.5 << 300.0;
    QTest::newRow("no numbers give 0") << "abc" << "" << 0.0 << 0.0;
    QTest::newRow("min above max is kept") << "9" << "1" << 9.0 << 1.0;
}

// Uses the element dialog on its own, bound to a local element. It writes to that element on OK,
// so the first dialog, closed with Cancel, has to leave the name as it was.
void TestSensorDialogs::elementDialogReadsBack()
{
    QFETCH(QString, minText);
    QFETCH(QString, maxText);
    QFETCH(double, minimum);
    QFETCH(double, maximum);

    CUDPSourceSensorItemElement e;
    e.m_strName = QStringLiteral("x");
    e.m_strDescription = QStringLiteral("along");
    e.m_dMin = 2.5;
    CdlgSensorSubItem dialog(e);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Sensor Item"));
    QCOMPARE(SensorDialogsFind<QLineEdit>(dialog, "c1118")->text(), QStringLiteral("2.5"));
    // The maximum was not set above, so this is the default of a new element.
    QCOMPARE(SensorDialogsFind<QLineEdit>(dialog, "c1035")->text(), QStringLiteral("100.0"));

    // Cancel writes nothing
    SetText(dialog, "c1001", QStringLiteral("changed"));
    SensorDialogsClick(dialog, "c2");
    QCOMPARE(e.m_strName, QStringLiteral("x"));

    // A second dialog is needed because Cancel has closed the first. It loads the unchanged
    // element again.
    CdlgSensorSubItem again(e);
    SetText(again, "c1001", QStringLiteral("y"));
    SensorDialogsFind<QPlainTextEdit>(again, "c1048")->setPlainText(QStringLiteral("across"));
    SetText(again, "c1118", minText);
    SetText(again, "c1035", maxText);
    SetText(again, "c1036", QStringLiteral("m/s"));
    SensorDialogsClick(again, "c1");
    QCOMPARE(again.result(), int(QDialog::Accepted));
    QCOMPARE(e.m_strName, QStringLiteral("y"));
    QCOMPARE(e.m_strDescription, QStringLiteral("across"));
    QCOMPARE(e.m_dMin, minimum);
    QCOMPARE(e.m_dMax, maximum);
}

// The name offered for a new element is "val" with the current count, so with e0 to e2 present it
// is val3. A template holds at most 50 elements, and a further Add is ignored without a message.
void TestSensorDialogs::addOffersTheNextNameUpToFifty()
{
    SensorDialogsFixture f;
    CUDPSourceSensorItem* item = MakeTemplate(f.source, 3);
    CdlgSensorProps dialog(item, &f.entry);
    QString offered;
    QVERIFY(WithElementDialog(dialog, "c401", true,
                              [&](QDialog& d) { offered = SensorDialogsFind<QLineEdit>(d, "c1001")->text(); }));
    QCOMPARE(offered, QStringLiteral("val3"));
    QCOMPARE(Rows(dialog).last(), QStringLiteral("[3] val3 (0.0 - 100.0)"));
    QVERIFY(WithElementDialog(dialog, "c401", false));   // cancelled: no row
    QCOMPARE(dialog.ElementCount(), 4);

    // Starting at 49 puts one accepted Add exactly on the limit. The new element gets index 49 and
    // the name val49.
    CUDPSourceSensorItem* full = MakeTemplate(f.source, 49);
    CdlgSensorProps nearlyFull(full, &f.entry);
    QVERIFY(WithElementDialog(nearlyFull, "c401", true));
    QCOMPARE(nearlyFull.ElementCount(), 50);
    QVERIFY(!WithElementDialog(nearlyFull, "c401", true));   // nothing opens, nothing shown
    QCOMPARE(nearlyFull.ElementCount(), 50);
    QVERIFY(f.ui.Messages().isEmpty());
    // The full 50 must also get through OK into the template, not just into the dialog's list.
    SensorDialogsClick(nearlyFull, "c1");
    QCOMPARE(full->m_nElementCount, 50);
    QCOMPARE(full->Element(49)->m_strName, QStringLiteral("val49"));
}

void TestSensorDialogs::editChangesOnlyTheCopy()
{
    SensorDialogsFixture f;
    CUDPSourceSensorItem* item = MakeTemplate(f.source, 3);
    CdlgSensorProps dialog(item, &f.entry);
    // Edit works on the selected row, so the row has to be chosen before the button is clicked.
    SensorDialogsFind<QListWidget>(dialog, "c420")->setCurrentRow(1);
    QString shown;
    QVERIFY(WithElementDialog(dialog, "c422", true, [&](QDialog& d) {
        shown = SensorDialogsFind<QLineEdit>(d, "c1001")->text();
        SetText(d, "c1001", QStringLiteral("pitch"));
        SetText(d, "c1035", QStringLiteral("90"));
    }));
    QCOMPARE(shown, QStringLiteral("e1"));
    // The label is rebuilt from the edited copy, so the typed "90" shows as 90.0 before OK.
    QCOMPARE(Rows(dialog)[1], QStringLiteral("[1] pitch (0.0 - 90.0)"));
    QCOMPARE(item->Element(1)->m_strName, QStringLiteral("e1"));   // not yet
    SensorDialogsClick(dialog, "c1");
    QCOMPARE(item->Element(1)->m_strName, QStringLiteral("pitch"));
    QCOMPARE(item->Element(1)->m_dMax, 90.0);
    QCOMPARE(item->m_nElementCount, 3);
}

// Makes every kind of change the dialog offers except a delete, then cancels. The accepted element
// dialogs inside must not count as consent for the outer one.
void TestSensorDialogs::cancelUndoesEverything()
{
    SensorDialogsFixture f;
    CUDPSourceSensorItem* item = MakeTemplate(f.source, 2);
    // The address is kept to show that Cancel leaves the very same element object in place, not
    // merely an equal one.
    const CUDPSourceSensorItemElement* first = item->Element(0);
    CdlgSensorProps dialog(item, &f.entry);
    QVERIFY(WithElementDialog(dialog, "c401", true));
    QVERIFY(WithElementDialog(dialog, "c401", true));
    SensorDialogsFind<QListWidget>(dialog, "c420")->setCurrentRow(0);
    QVERIFY(WithElementDialog(dialog, "c422", true, [](QDialog& d) { SetText(d, "c1001", QStringLiteral("zz")); }));
    SensorDialogsFind<QLineEdit>(dialog, "c424")->setText(QStringLiteral("Other"));
    SensorDialogsFind<QLineEdit>(dialog, "c1136")->setText(QStringLiteral("99"));
    SensorDialogsClick(dialog, "c2");
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(item->m_nElementCount, 2);
    QCOMPARE(item->Element(0), first);
    QCOMPARE(item->Element(0)->m_strName, QStringLiteral("e0"));
    QCOMPARE(item->m_strName, QStringLiteral("Accel"));
    QCOMPARE(item->m_strExtName, QStringLiteral("ACC"));
    QCOMPARE(item->m_nExternalId, 5);
}

// With integer ids the id text is also turned into the external id: "17" gives 17, and "A17" gives
// 0 because it does not start with a digit. With text ids the 5 from MakeTemplate stays.
void TestSensorDialogs::okWritesTheTemplate_data()
{
    QTest::addColumn<bool>("integerIds");
    QTest::addColumn<QString>("idText");
    QTest::addColumn<int>("externalId");
    QTest::newRow("integer ids, number") << true << "17" << 17;
    QTest::newRow("integer ids, letter first") << true << "A17" << 0;
    QTest::newRow("text ids keep the external id") << false << "17" << 5;
}

void TestSensorDialogs::okWritesTheTemplate()
{
    QFETCH(bool, integerIds);
    QFETCH(QString, idText);
    QFETCH(int, externalId);

    SensorDialogsFixture f;
    // Decides whether OK derives the external id from the text. It is set before the dialog is
    // made.
    f.source.m_bKeyIsExternalId = integerIds;
    CUDPSourceSensorItem* item = MakeTemplate(f.source, 1);
    const CUDPSourceSensorItemElement* first = item->Element(0);
    CdlgSensorProps dialog(item, &f.entry);
    SensorDialogsFind<QLineEdit>(dialog, "c424")->setText(QStringLiteral("Gyro"));
    SensorDialogsFind<QLineEdit>(dialog, "c1136")->setText(idText);
    SensorDialogsFind<QPlainTextEdit>(dialog, "c1015")->setPlainText(QStringLiteral("rates"));
    // Only the minimum is typed in, so the name stays at the offered val1.
    QVERIFY(WithElementDialog(dialog, "c401", true, [](QDialog& d) { SetText(d, "c1118", QStringLiteral("-5")); }));
    SensorDialogsClick(dialog, "c1");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(item->m_strName, QStringLiteral("Gyro"));
    QCOMPARE(item->m_strExtName, idText);
    QCOMPARE(item->m_strDescription, QStringLiteral("rates"));
    QCOMPARE(item->m_nExternalId, externalId);
    QCOMPARE(item->m_nElementCount, 2);
    QCOMPARE(item->Element(0), first);   // the slot windows hold stays
    QCOMPARE(item->Element(1)->m_strName, QStringLiteral("val1"));
    // The number of an added element is its position in the template, here the second one counted
    // from 0.
    QCOMPARE(item->Element(1)->m_nNumber, 1);
    QCOMPARE(item->Element(1)->m_dMin, -5.0);
}

// Elements can be deleted only from the end, so the numbers of the others stay valid, and only
// while nothing subscribes to them. A refused delete shows one message and leaves the list as it
// is.
void TestSensorDialogs::deleteOnlyTheLastUnusedElement()
{
    SensorDialogsFixture f;
    CUDPSourceSensorItem* item = MakeTemplate(f.source, 3);
    // Subscribes a chart to element 1, which becomes the last element once e2 has been deleted.
    item->Subscribe(SUBSCRIBER_CHART, 77, 1, nullptr, false);
    CdlgSensorProps dialog(item, &f.entry);
    auto* list = SensorDialogsFind<QListWidget>(dialog, "c420");

    list->setCurrentRow(0);   // not the last
    SensorDialogsClick(dialog, "c423");
    QCOMPARE(dialog.ElementCount(), 3);
    QCOMPARE(f.ui.Messages().size(), 1);

    list->setCurrentRow(2);   // the last, unused
    SensorDialogsClick(dialog, "c423");
    QCOMPARE(Rows(dialog), (QStringList{"[0] e0 (0.0 - 100.0)", "[1] e1 (0.0 - 100.0)"}));
    QCOMPARE(item->m_nElementCount, 3);   // not before OK

    list->setCurrentRow(1);   // the last now, but a chart takes its values
    SensorDialogsClick(dialog, "c423");
    QCOMPARE(dialog.ElementCount(), 2);
    QCOMPARE(f.ui.Messages().size(), 2);
    QVERIFY(f.ui.Messages().last().text.contains(QLatin1String("e1")));

    // Two elements are left in the dialog, so OK shortens the template from 3 to 2.
    SensorDialogsClick(dialog, "c1");
    QCOMPARE(item->m_nElementCount, 2);
}

// Without a template the dialog starts empty, and OK just keeps the values. The caller then adds
// the template and fills it through ApplyTo, which still works after the dialog has closed because
// the object holds its data.
void TestSensorDialogs::newTemplateIsFilledByApplyTo()
{
    SensorDialogsFixture f;
    f.source.m_bKeyIsExternalId = true;
    CdlgSensorProps dialog(nullptr, &f.entry);
    QVERIFY(Rows(dialog).isEmpty());
    QVERIFY(WithElementDialog(dialog, "c401", true));
    SensorDialogsFind<QLineEdit>(dialog, "c424")->setText(QStringLiteral("Temp"));
    SensorDialogsFind<QLineEdit>(dialog, "c1136")->setText(QStringLiteral("12"));
    SensorDialogsClick(dialog, "c1");
    QCOMPARE(f.source.GetSensorItemCount(), 0);   // the caller makes it

    CUDPSourceSensorItem* item = f.source.AddSensor(0, QString());
    dialog.ApplyTo(*item);
    QCOMPARE(item->m_strName, QStringLiteral("Temp"));
    QCOMPARE(item->m_nExternalId, 12);
    QCOMPARE(item->m_nElementCount, 1);
    QCOMPARE(item->Element(0)->m_strName, QStringLiteral("val0"));
}

void TestSensorDialogs::helpOpensItsPage()
{
    SensorDialogsFixture f;
    // Help needs neither a template nor a source entry, so both may be null here.
    CdlgSensorProps dialog(nullptr, nullptr);
    SensorDialogsClick(dialog, "c1210");
    QCOMPARE(f.ui.OpenedUrls().size(), 1);
    QVERIFY(f.ui.OpenedUrls().first().endsWith("/helpvl/vl_help_add_sensor.php"));
}

// Supplies main with a QApplication for the widgets. The moc include has to follow the class
// because Q_OBJECT is used in this source file.
QTEST_MAIN(TestSensorDialogs)
#include "tst_sensordialogs.moc"
