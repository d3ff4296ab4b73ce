// The input-window property dialogs driven through their controls: OK writes the
// window and renews its subscription, Cancel leaves its record bytes and the
// templates alone, the range checks refuse with their message.

#include "ArchiveTesting.h"
#include "LifecycleRig.h"
#include "WidgetTesting.h"
#include "display/GaugeThresholds.h"
#include "display/UDPGauge.h"
#include "dialogs/display/dlgInputWindowStack.h"
#include "dialogs/display/PropertyChecks.h"
#include "dialogs/display/PropertyDialogs.h"
#include "document/PropertiesApply.h"
#include "dialogs/display/dlgPropsThresholdGauge.h"
#include "model/ModelLock.h"
#include "model/Subscriber.h"
#include "model/UDPSourceSensorItem.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

namespace {

// A frame with one UDP source whose template "TEMP" has the elements a, b, c
// (b ranging -5 to 50), and an unbound window.
class InputWindowDialogsRig : public LifecycleRig
{
public:
    // Builds the source and its template first, then the window. The window's kind and sub-kind
    // are set before CreateOwnedObjects, so that call already sees which kind of window it is
    // working for.
    explicit InputWindowDialogsRig(qint32 kind, qint32 subKind = 0)
    {
        entry = AddUdpSource();
        SensorSettings settings;
        settings.name = QStringLiteral("Temp");
        settings.idText = QStringLiteral("TEMP");
        settings.elementNames = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        item = frame.AddSensorToSource(entry, settings);
        // Just b gets limits of its own, so a test that picks index 1 can tell the element's -5 to
        // 50 from the window's 0 to 1000.
        item->m_elements[1].m_dMin = -5.0;
        item->m_elements[1].m_dMax = 50.0;
        window.id = 7;
        window.m_nKind = kind;
        window.m_nSubKind = subKind;
        window.CreateOwnedObjects();
    }
    // Subscribers hold a plain pointer to the window. The window is a member of this class and is
    // destroyed before the inherited frame, so its subscriptions have to go first or the template
    // would keep pointers to a dead window.
    ~InputWindowDialogsRig() { frame.m_dataSourceMgr.UnsubscribeConsumer(&window, SUBSCRIBER_INPUT_WINDOW); }

    // The window bound to element `element` of the template, as a dialog's OK leaves it.
    void Bind(int element)
    {
        // The record starts from the window's present settings, so applying it changes the binding
        // and leaves the rest. The element index is not checked here, which
        // missingElementKeepsItsIndex uses to bind one past the end.
        CGaugeProperties record;
        window.ExchangeSettings(false, record);
        record.m_nSourceId = entry->id;
        record.m_nSensorItemId = item->id;
        record.m_nElement = element;
        props::ApplyInputWindow(frame, window, record);
    }

    // The window's dialog as the canvas opens it: the record filled from the
    // window, and applied with the subscriptions on OK.
    bool Edit()
    {
        // The dialogs edit this record and not the window, so when a dialog returns false nothing
        // is applied and the window keeps its bytes.
        CGaugeProperties settings;
        window.ExchangeSettings(false, settings);
        bool ok = false;
        switch (window.m_nKind) {
        case INPUTWIN_STACK:
            if ((ok = EditStackWindowProperties(nullptr, frame, window, settings))) {
                // ApplyInputWindow makes the stack rows again, which would lose the companion
                // numbers they carry. They are taken out just before it and put back just after,
                // so these three lines must keep their order.
                const StackRowsKept kept = KeepStackRows(window);
                props::ApplyInputWindow(frame, window, settings);
                RestoreStackRows(window, kept);
            }
            break;
        case INPUTWIN_PITCHROLL:
            if ((ok = EditPitchRollProperties(nullptr, frame, window, settings)))
                props::ApplyPitchRoll(frame, window, settings);
            break;
        case INPUTWIN_ORIENTATION3D:
            if ((ok = EditOrientationProperties(nullptr, frame, window, settings)))
                props::ApplyOrientation(frame, window, settings);
            break;
        case INPUTWIN_RANGED_VALUE: {
            // Thresholds and transparency travel beside the record as copies; the window's own set
            // is changed by ApplyRangedWindow, after OK.
            CGaugeThreshold thresholds;
            thresholds.CopyFrom(window.m_pThreshold);
            bool transparent = window.m_bTransparent;
            if ((ok = EditRangedWindowProperties(nullptr, frame, window, settings, thresholds, transparent)))
                props::ApplyRangedWindow(frame, window, settings, thresholds, transparent);
            break;
        }
        default:
            if ((ok = EditInputWindowProperties(nullptr, frame, window, settings)))
                props::ApplyInputWindow(frame, window, settings);
            break;
        }
        return ok;
    }

    QList<int> SubscribedElements() const
    {
        // The subscriber list is shared model data, so the lock is held for the whole walk.
        // Element indexes are copied out, and no subscriber pointer leaves the locked scope.
        vx::ModelLocker lock(vx::ModelLock());
        QList<int> elements;
        for (const CSubscriber* s : item->m_subscribers.Items<CSubscriber>())
            if (s->m_pConsumer == &window)
                elements << s->m_nElement;
        return elements;
    }

    // Both pointers come from the frame calls in the constructor and are not deleted by the rig.
    CDataSourceVL* entry = nullptr;
    CUDPSourceSensorItem* item = nullptr;
    CUDPGauge window;
};

// Chooses row `index` of the named list.
void Choose(QWidget& dialog, const char* name, int index)
{
    // Setting the index in code emits currentIndexChanged when the index differs, but not
    // activated, which Qt keeps for a user's choice.
    FindControl<QComboBox>(dialog, name)->setCurrentIndex(index);
}

void InputWindowDialogsType(QWidget& dialog, const char* name, const QString& text)
{
    // Replaces the whole text and emits textChanged but not textEdited.
    FindControl<QLineEdit>(dialog, name)->setText(text);
}

} // namespace

// The tests share one pattern: build a rig, register what to do in the dialog, call Edit, then
// compare the window, its record bytes and the template's subscribers. Values shown in a dialog
// are copied to locals inside the handler, because the dialog has closed by the time Edit returns.
class TestInputWindowDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void okAndCancel_data();
    void okAndCancel();
    void rangeRefused_data();
    void rangeRefused();
    void elementLimits_data();
    void elementLimits();
    void scaleTypeBesideTheRange_data();
    void scaleTypeBesideTheRange();
    void missingElementKeepsItsIndex();
    void stackRowsAndRenames_data();
    void stackRowsAndRenames();
    void orientationClearAndView();
    void pitchRollChannels();
    void rangedThresholds();
    void rangedScale_data();
    void rangedScale();
    void rangedPreviewTicks_data();
    void rangedPreviewTicks();
};

void TestInputWindowDialogs::okAndCancel_data()
{
    // The control names are test data because the dialogs do not use the same ones for their
    // source, sensor and element lists. An empty element name means the dialog has no such list,
    // as with the stack.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("subKind");
    QTest::addColumn<QByteArray>("sources");
    QTest::addColumn<QByteArray>("sensors");
    QTest::addColumn<QByteArray>("elements");
    QTest::addColumn<bool>("ok");
    for (bool ok : {true, false}) {
        const char* how = ok ? "OK" : "Cancel";
        QTest::addRow("bar %s", how) << int(INPUTWIN_VERTICAL_BAR) << 0 << QByteArray("c405") << QByteArray("c402")
                                     << QByteArray("c1004") << ok;
        QTest::addRow("pitch/roll %s", how) << int(INPUTWIN_PITCHROLL) << 0 << QByteArray("c405")
                                            << QByteArray("c403") << QByteArray("c1005") << ok;
        // With sub-kind 1 the element list that goes with c403 is c1004, while the plain
        // pitch/roll row uses c1005.
        QTest::addRow("extended pitch/roll %s", how) << int(INPUTWIN_PITCHROLL) << 1 << QByteArray("c405")
                                                     << QByteArray("c403") << QByteArray("c1004") << ok;
        QTest::addRow("3-D orientation %s", how) << int(INPUTWIN_ORIENTATION3D) << 0 << QByteArray("c1166")
                                                 << QByteArray("c1161") << QByteArray("c1162") << ok;
        QTest::addRow("stack %s", how) << int(INPUTWIN_STACK) << 0 << QByteArray("c405") << QByteArray("c402")
                                       << QByteArray() << ok;
        QTest::addRow("ranged %s", how) << int(INPUTWIN_RANGED_VALUE) << 0 << QByteArray("c405")
                                        << QByteArray("c402") << QByteArray("c1004") << ok;
    }
}

void TestInputWindowDialogs::okAndCancel()
{
    QFETCH(int, kind);
    QFETCH(int, subKind);
    QFETCH(QByteArray, sources);
    QFETCH(QByteArray, sensors);
    QFETCH(QByteArray, elements);
    QFETCH(bool, ok);
    InputWindowDialogsRig rig(kind, subKind);
    const QByteArray before = StoreRecord(rig.window);

    WhenModalShows<QDialog>([&](QDialog& d) {
        InputWindowDialogsType(d, "c1001", QStringLiteral("Edited"));
        // Source, then sensor, then element: this order must stay, because what a later list
        // offers depends on the choice before it.
        Choose(d, sources.constData(), 0);
        Choose(d, sensors.constData(), 0);
        if (!elements.isEmpty())
            Choose(d, elements.constData(), 1);
        ClickControl(d, ok ? "c1" : "c2");
    });
    QCOMPARE(rig.Edit(), ok);

    if (!ok) {
        QCOMPARE(StoreRecord(rig.window), before);
        // The window started unbound, so a count of 0 shows that making choices in the dialog
        // subscribes nothing before OK.
        QCOMPARE(rig.item->GetSubscriberCount(), 0);
        return;
    }
    // A stack subscribes once, with element 0, although it shows a row for every element; the
    // other kinds subscribe to index 1, which is b.
    const int element = elements.isEmpty() ? 0 : 1;
    QCOMPARE(rig.SubscribedElements(), QList<int>{element});
    // This kind keeps its title in m_strSensorName and its sensor in the first of its bindings, so
    // the common checks further down do not apply to it.
    if (kind == INPUTWIN_ORIENTATION3D) {
        QCOMPARE(rig.window.m_strSensorName, QStringLiteral("Edited"));
        QCOMPARE(rig.window.m_Bindings[0].m_nSensorItemId, rig.item->id);
        QCOMPARE(rig.window.m_Bindings[0].m_nElement, 1);
        QCOMPARE(rig.window.m_Bindings[0].m_pSensorItem, rig.item);
        return;
    }
    QCOMPARE(rig.window.m_strTitle, QStringLiteral("Edited"));
    QCOMPARE(rig.window.m_nSourceId, rig.entry->id);
    QCOMPARE(rig.window.m_nSensorItemId, rig.item->id);
    QCOMPARE(rig.window.m_nElement, element);
    QCOMPARE(rig.window.m_pSensorItem, rig.item);
    // One row for each of the elements a, b and c.
    if (kind == INPUTWIN_STACK)
        QCOMPARE(rig.window.m_StackItems.GetCount(), 3);
}

void TestInputWindowDialogs::rangeRefused_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    // Equal limits are refused as well as reversed ones: 10 to 10 would leave a range of 0.
    QTest::newRow("bar, equal") << int(INPUTWIN_VERTICAL_BAR) << "10" << "10";
    QTest::newRow("bar, reversed") << int(INPUTWIN_VERTICAL_BAR) << "5" << "2";
    QTest::newRow("stack, reversed") << int(INPUTWIN_STACK) << "5" << "2";
}

void TestInputWindowDialogs::rangeRefused()
{
    QFETCH(int, kind);
    QFETCH(QString, min);
    QFETCH(QString, max);
    InputWindowDialogsRig rig(kind);
    const QByteArray before = StoreRecord(rig.window);
    bool stayedOpen = false;
    bool focusOnMax = false;
    WhenModalShows<QDialog>([&](QDialog& d) {
        InputWindowDialogsType(d, "c1001", QStringLiteral("Edited"));
        InputWindowDialogsType(d, "c1118", min);
        InputWindowDialogsType(d, "c1035", max);
        ClickControl(d, "c1");
        // The state is read while the refused dialog is still up. The click on c2 afterwards is
        // what lets Edit return, and it is also why Edit gives false.
        stayedOpen = d.isVisible();
        // The refusal puts the focus on the maximum, so the user can correct it at once.
        focusOnMax = d.focusWidget() == FindControl<QWidget>(d, "c1035");
        ClickControl(d, "c2");
    });
    QVERIFY(!rig.Edit());
    QVERIFY(stayedOpen);
    QVERIFY(focusOnMax);
    QCOMPARE(rig.ui.Messages().size(), 1);
    QCOMPARE(rig.ui.Messages().first().text, PropertyChecks::kRangeMessage);
    // The title was changed before the refused OK, so equal bytes show that the check comes before
    // anything is written.
    QCOMPARE(StoreRecord(rig.window), before);
}

void TestInputWindowDialogs::elementLimits_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    // Choosing b leaves a circular window at its own 0 to 1000, while the bar takes over b's -5 to
    // 50.
    QTest::newRow("circular keeps its scale") << int(INPUTWIN_CIRCULAR) << "0.0" << "1000.0";
    QTest::newRow("bar takes the element's") << int(INPUTWIN_VERTICAL_BAR) << "-5.0" << "50.0";
}

void TestInputWindowDialogs::elementLimits()
{
    QFETCH(int, kind);
    QFETCH(QString, min);
    QFETCH(QString, max);
    InputWindowDialogsRig rig(kind);
    QString shownMin, shownMax;
    WhenModalShows<QDialog>([&](QDialog& d) {
        Choose(d, "c405", 0);
        Choose(d, "c402", 0);
        Choose(d, "c1004", 1);
        // Read after the element is chosen and before OK, so these are the limits the choice
        // itself put into the fields.
        shownMin = FindControl<QLineEdit>(d, "c1118")->text();
        shownMax = FindControl<QLineEdit>(d, "c1035")->text();
        ClickControl(d, "c1");
    });
    QVERIFY(rig.Edit());
    QCOMPARE(shownMin, min);
    QCOMPARE(shownMax, max);
    // The stored range must follow the limits: 50 - (-5) = 55 for the bar and 1000 - 0 = 1000 for
    // the circular window.
    QCOMPARE(rig.window.m_dRange, rig.window.m_dMax - rig.window.m_dMin);
}

void TestInputWindowDialogs::scaleTypeBesideTheRange_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");   // empty: no scale type line
    QTest::newRow("circular names its labels") << int(INPUTWIN_CIRCULAR) << "Partial 0 to 100";
    QTest::newRow("bar has none") << int(INPUTWIN_VERTICAL_BAR) << "";
}

// A dial whose printed labels run 0 to 100 while its range is 0 to 5,000: the
// dialog says where the labels come from, and the range stays the window's own.
void TestInputWindowDialogs::scaleTypeBesideTheRange()
{
    QFETCH(int, kind);
    QFETCH(QString, shown);
    InputWindowDialogsRig rig(kind);
    // For a circular window this value gives the line that starts with "Partial 0 to 100"; the bar
    // has the same value and must show no line.
    rig.window.m_nTickNumberImage = 6;
    rig.window.m_dMin = 0.0;
    rig.window.m_dMax = 5000.0;
    rig.window.m_dRange = 5000.0;
    bool visible = false;
    QString text, max;
    WhenModalShows<QDialog>([&](QDialog& d) {
        auto* line = d.findChild<QLabel*>(QStringLiteral("scaleType"));
        // isVisibleTo asks whether the label would show along with the dialog. A dialog without
        // the label counts as not visible, so both ways of leaving it out pass.
        visible = line && line->isVisibleTo(&d);
        text = line ? line->text() : QString();
        max = FindControl<QLineEdit>(d, "c1035")->text();
        ClickControl(d, "c1");
    });
    QVERIFY(rig.Edit());
    QCOMPARE(visible, !shown.isEmpty());
    if (!shown.isEmpty())
        QVERIFY2(text.startsWith(shown), qPrintable(text));
    QCOMPARE(max, QStringLiteral("5000.0"));
    // The range must not be pulled down to the printed 100: an OK without edits keeps 5000.
    QCOMPARE(rig.window.m_dMax, 5000.0);
    QCOMPARE(rig.window.m_nTickNumberImage, 6);
}

void TestInputWindowDialogs::missingElementKeepsItsIndex()
{
    InputWindowDialogsRig rig(INPUTWIN_VALUE);
    // The template has the indexes 0 to 2, so 5 points at an element that does not exist.
    rig.Bind(5);
    int shown = 0;
    WhenModalShows<QDialog>([&](QDialog& d) {
        shown = FindControl<QComboBox>(d, "c1004")->currentIndex();
        ClickControl(d, "c1");
    });
    QVERIFY(rig.Edit());
    QCOMPARE(shown, -1);
    // The list has nothing to select and shows -1, but OK must not write that back. The stored 5
    // survives, so the binding still fits if the element appears later.
    QCOMPARE(rig.window.m_nElement, 5);
}

void TestInputWindowDialogs::stackRowsAndRenames_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestInputWindowDialogs::stackRowsAndRenames()
{
    QFETCH(bool, ok);
    InputWindowDialogsRig rig(INPUTWIN_STACK);
    // Binding is what creates the rows, so it has to come before FindStackItem is used. Row 1 then
    // gets a companion number, and the bytes are taken after that so the Cancel case compares
    // against it.
    rig.Bind(0);
    QCOMPARE(rig.window.m_StackItems.GetCount(), 3);
    rig.window.FindStackItem(1)->m_nCompanionInputId = 12;
    const QByteArray before = StoreRecord(rig.window);

    QStringList lines;
    QString itemName;
    WhenModalShows<QDialog>([&](QDialog& d) {
        auto* list = FindControl<QListWidget>(d, "c1102");
        // The inner handler is registered from within the outer one and before the double click,
        // because the signal opens a second modal dialog and does not return until that one
        // closes.
        WhenModalShows<CdlgStackItem>([&](CdlgStackItem& item) {
            itemName = FindControl<QLineEdit>(item, "c1095")->text();
            InputWindowDialogsType(item, "c1095", QStringLiteral("renamed"));
            InputWindowDialogsType(item, "c1005", QStringLiteral("33"));
            ClickControl(item, "c1");
        });
        // Emitting the signal directly stands for a double click on row 2, element c, without
        // needing mouse coordinates.
        Q_EMIT list->itemDoubleClicked(list->item(2));
        // Read after the row dialog has closed and before the stack dialog does, so the list must
        // already show the rename and the new number while both are still pending.
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        ClickControl(d, ok ? "c1" : "c2");
    });
    QCOMPARE(rig.Edit(), ok);
    QCOMPARE(itemName, QStringLiteral("c"));
    // Row 0 was given no companion number and shows dashes; 12 was set on the window beforehand
    // and 33 was typed in the row dialog.
    QCOMPARE(lines, (QStringList{"[0] a (BVX ID: --)", "[1] b (BVX ID: 12)", "[2] renamed (BVX ID: 33)"}));
    if (!ok) {
        QCOMPARE(StoreRecord(rig.window), before);
        // The row dialog was accepted, yet cancelling the stack dialog drops its rename: the
        // template is not touched until the outer OK.
        QCOMPARE(rig.item->m_elements[2].m_strName, QStringLiteral("c"));
        return;
    }
    QCOMPARE(rig.item->m_elements[2].m_strName, QStringLiteral("renamed"));
    // the rows are made again on OK; what they carried stays
    QCOMPARE(rig.window.m_StackItems.GetCount(), 3);
    QCOMPARE(rig.window.FindStackItem(1)->m_nCompanionInputId, 12);
    QCOMPARE(rig.window.FindStackItem(2)->m_nCompanionInputId, 33);
    QCOMPARE(rig.window.FindStackItem(2)->m_strLabel, QStringLiteral("renamed"));
    // The numbers belong to the rows; the window's own companion number must stay at 0.
    QCOMPARE(rig.window.m_nCompanionInputId, 0);
}

void TestInputWindowDialogs::orientationClearAndView()
{
    InputWindowDialogsRig rig(INPUTWIN_ORIENTATION3D);
    rig.window.m_nSourceId = rig.entry->id;
    rig.window.m_nStartAngleCode = 3;
    // The bindings take the elements 0, 1 and 2 with the companion numbers 40, 41 and 42, so a
    // mixed-up index would show as a wrong number.
    for (int i = 0; i < 3; ++i) {
        rig.window.m_Bindings[i].m_nSensorItemId = rig.item->id;
        rig.window.m_Bindings[i].m_nElement = i;
        rig.window.m_Bindings[i].m_nCompanionInputId = 40 + i;
    }
    QString view;
    QString yawId;
    WhenModalShows<QDialog>([&](QDialog& d) {
        view = FindControl<QComboBox>(d, "c1022")->currentText();
        yawId = FindControl<QLineEdit>(d, "c1009")->text();
        InputWindowDialogsType(d, "c1165", QStringLiteral("51"));
        // Clears the element of the middle binding. Its companion number, typed just before into
        // c1165, is a separate setting and must survive as 51.
        ClickControl(d, "c1168");
        ClickControl(d, "c1");
    });
    QVERIFY(rig.Edit());
    QCOMPARE(view, QStringLiteral("Front of Object"));
    // c1009 shows the number of the last binding: 40 + 2 = 42.
    QCOMPARE(yawId, QStringLiteral("42"));
    QCOMPARE(rig.window.m_Bindings[1].m_nElement, -1);
    QCOMPARE(rig.window.m_Bindings[1].m_pSensorItem, nullptr);
    QCOMPARE(rig.window.m_Bindings[1].m_nCompanionInputId, 51);
    // The cleared binding has element -1 and must not subscribe, which leaves the first and the
    // last.
    QCOMPARE(rig.SubscribedElements(), (QList<int>{0, 2}));
    // choosing elements never moved the scale
    QCOMPARE(rig.window.m_dMin, 0.0);
    QCOMPARE(rig.window.m_dMax, 1000.0);
}

void TestInputWindowDialogs::pitchRollChannels()
{
    // the heading element sets the scale though only its channel changed
    InputWindowDialogsRig rig(INPUTWIN_PITCHROLL, 1);
    WhenModalShows<QDialog>([&](QDialog& d) {
        // One source serves three sensor and element pairs: c403 with c1004 takes a, c402 with
        // c1005 takes c, and c404 with c1008 takes b. Three different elements make swapped
        // channels visible.
        Choose(d, "c405", 0);
        Choose(d, "c403", 0);
        Choose(d, "c1004", 0);
        Choose(d, "c402", 0);
        Choose(d, "c1005", 2);
        Choose(d, "c404", 0);
        Choose(d, "c1008", 1);
        InputWindowDialogsType(d, "c1006", QStringLiteral("21"));
        InputWindowDialogsType(d, "c1009", QStringLiteral("22"));
        ClickControl(d, "c1");
    });
    QVERIFY(rig.Edit());
    // The limits are those of b, the element chosen in c1008; a and c were given none by the rig.
    QCOMPARE(rig.window.m_dMin, -5.0);
    QCOMPARE(rig.window.m_dMax, 50.0);
    QCOMPARE(rig.window.m_nRollElement, 2);
    QCOMPARE(rig.window.m_nRollCompanionInputId, 21);
    QCOMPARE(rig.window.m_Bindings[0].m_nCompanionInputId, 22);
    QCOMPARE(rig.window.m_pSensorItem, rig.item);
    QCOMPARE(rig.window.m_pRollSensorItem, rig.item);
    QList<QPair<int, int>> channels;
    {
        // The braces end the lock before the sort; the pairs are plain copies and need no
        // protection after that.
        vx::ModelLocker lock(vx::ModelLock());
        for (const CSubscriber* s : rig.item->m_subscribers.Items<CSubscriber>())
            channels << qMakePair(s->m_nChannel, s->m_nElement);
    }
    // Sorted so that the comparison does not depend on the order in which the channels subscribed.
    std::sort(channels.begin(), channels.end());
    // Pairs of channel and element: channel 0 has element 0, channel 1 the roll element 2, and
    // channel 2 the heading element 1.
    QCOMPARE(channels, (QList<QPair<int, int>>{{0, 0}, {1, 2}, {2, 1}}));
}

void TestInputWindowDialogs::rangedThresholds()
{
    InputWindowDialogsRig rig(INPUTWIN_RANGED_VALUE);
    const QByteArray before = StoreRecord(rig.window);
    CGaugeProperties settings;
    rig.window.ExchangeSettings(false, settings);
    // Built directly so that its working copy can be reached; the edits go to m_working and not to
    // the window's own set.
    CdlgPropsThresholdGauge dialog(rig.window, settings, *rig.window.m_pThreshold, false, rig.frame);
    const int start = dialog.m_working.m_thresholds.GetCount();
    QVERIFY(dialog.AddThreshold(10.0));
    // 10.00005 is 0.00005 away from 10 and counts as the same threshold; 10.001 is 0.001 away and
    // is accepted. Of three attempts two succeed, hence start + 2.
    QVERIFY(!dialog.AddThreshold(10.00005));
    QVERIFY(dialog.AddThreshold(10.001));
    QCOMPARE(dialog.m_working.m_thresholds.GetCount(), start + 2);
    QCOMPARE(FindControl<QListWidget>(dialog, "c1168")->count(), start + 2);
    // a renamed range gets its generated name back when the thresholds change
    auto* range = dialog.m_working.m_ranges.FirstAs<CRange>();
    const QString generated = range->m_strName;
    range->m_strName = QStringLiteral("mine");
    QVERIFY(dialog.AddThreshold(20.0));
    // The first range is fetched again and not read through the earlier pointer, since a change of
    // thresholds makes the ranges anew.
    QCOMPARE(dialog.m_working.m_ranges.FirstAs<CRange>()->m_strName, generated);
    dialog.reject();
    QCOMPARE(StoreRecord(rig.window), before);
}

void TestInputWindowDialogs::rangedScale_data()
{
    QTest::addColumn<QList<double>>("thresholds");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::newRow("0 and 100") << QList<double>{0.0, 100.0} << 0.0 << 100.0;
    // The scale runs from the lowest to the highest threshold. When these are equal it is widened
    // by 0.01 on both sides, so 5 gives 4.99 to 5.01 and the range is never 0.
    QTest::newRow("one at 5") << QList<double>{5.0} << 4.99 << 5.01;
    QTest::newRow("all at 50") << QList<double>{50.0, 50.0} << 49.99 << 50.01;
}

void TestInputWindowDialogs::rangedScale()
{
    QFETCH(QList<double>, thresholds);
    QFETCH(double, min);
    QFETCH(double, max);
    InputWindowDialogsRig rig(INPUTWIN_RANGED_VALUE);
    // The reference is used again after OK, so applying the dialog has to refill this set and not
    // replace the object.
    CGaugeThreshold& set = *rig.window.m_pThreshold;
    set.Clear();
    for (double v : thresholds)
        set.AddThreshold(v);
    // Sorting comes before BuildRanges, because the ranges lie between neighbouring thresholds.
    set.Sort();
    set.BuildRanges();
    // Set to false so that the click on c1173 switches it on, whatever the window's default is.
    rig.window.m_bTransparent = false;
    WhenModalShows<QDialog>([&](QDialog& d) {
        ClickControl(d, "c1173");
        ClickControl(d, "c1");
    });
    QVERIFY(rig.Edit());
    QCOMPARE(rig.window.m_dMin, min);
    QCOMPARE(rig.window.m_dMax, max);
    QCOMPARE(rig.window.m_dRange, rig.window.m_dMax - rig.window.m_dMin);
    QVERIFY(rig.window.m_bTransparent);
    // Two equal thresholds at 50 both survive OK: the set takes duplicates, though the dialog's
    // own AddThreshold refuses to enter them.
    QCOMPARE(set.m_thresholds.GetCount(), thresholds.size());
}

void TestInputWindowDialogs::rangedPreviewTicks_data()
{
    QTest::addColumn<QList<double>>("thresholds");
    QTest::addColumn<QList<int>>("ticks");
    const int w = CdlgPropsThresholdGauge::kPreviewWidth;
    QTest::newRow("one in the middle") << QList<double>{50.0} << QList<int>{w / 2};
    // The lowest and highest thresholds are drawn 44 pixels in from the edges, which leaves room
    // for the segments outside them; a single threshold sits in the middle.
    QTest::newRow("two, 44 in from each side") << QList<double>{0.0, 100.0} << QList<int>{44, w - 44};
}

void TestInputWindowDialogs::rangedPreviewTicks()
{
    QFETCH(QList<double>, thresholds);
    QFETCH(QList<int>, ticks);
    InputWindowDialogsRig rig(INPUTWIN_RANGED_VALUE);
    CGaugeThreshold& set = *rig.window.m_pThreshold;
    set.Clear();
    for (double v : thresholds)
        set.AddThreshold(v);
    set.Sort();
    set.BuildRanges();
    CGaugeProperties settings;
    rig.window.ExchangeSettings(false, settings);
    CdlgPropsThresholdGauge dialog(rig.window, settings, set, false, rig.frame);
    const QImage& preview = dialog.Preview();
    const int y = CdlgPropsThresholdGauge::kPreviewHeight - 40;
    for (int x : ticks) {
        // The mask drops the alpha byte. The pixel just left of the expected position must have
        // the tick's colour and the one 4 to the right must not, which checks both the place and
        // the narrow width of the tick.
        QCOMPARE(preview.pixel(x - 1, y) & 0xFFFFFF, 0x5C5C5Cu);
        QVERIFY((preview.pixel(x + 4, y) & 0xFFFFFF) != 0x5C5C5Cu);
    }
    // a press in the first segment selects its range
    CRange* hit = dialog.PressPreview(ticks.first() - 10, 40);
    QVERIFY(hit);
    QVERIFY(hit->m_bSelected);
    QCOMPARE(FindControl<QListWidget>(dialog, "c1169")->currentRow(), 0);
}

QTEST_MAIN(TestInputWindowDialogs)
#include "tst_inputwindowdialogs.moc"
