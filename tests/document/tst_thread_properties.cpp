// What a confirmed properties dialog applies, with a running UDP source: a window
// bound again to another template lets go of the old one and receives from the new
// one over loopback; the range of a ranged window follows its thresholds; a window
// moved to another target leaves the old one; the end step's hooks.

#include "UdpSourceTesting.h"
#include "display/GaugeProperties.h"
#include "display/GaugeThresholds.h"
#include "display/OutputWindow.h"
#include "document/PropertiesApply.h"
#include "links/UDPTarget.h"

#include <QTest>

namespace {

constexpr int kThreadPropertiesWait = 20000;

// Adds two templates to the base rig's UDP source and registers that source with the frame, where
// the apply functions look it up by its id.
struct ThreadPropertiesRig : UdpSourceRig
{
    CUDPSourceSensorItem* oldItem = nullptr;
    CUDPSourceSensorItem* newItem = nullptr;

    ThreadPropertiesRig()
    {
        // Fields are split at commas, so "NEW,7,8.5" gives template NEW the value 7 for element 0
        // and 8.5 for element 1.
        source->m_bCommaDelimited = true;
        frame.m_dataSourceMgr.AddSource(source->id, SOURCE_UDP, source.get());
        oldItem = AddTemplate(QStringLiteral("OLD"), 1);
        newItem = AddTemplate(QStringLiteral("NEW"), 2);
    }
    // This body runs before the base class's members are destroyed, so the manager is emptied
    // while the source it was given still exists.
    ~ThreadPropertiesRig() { frame.m_dataSourceMgr.DeleteAll(); }

    int Subscribers(const CUDPSourceSensorItem* item)
    {
        // The source's receiving thread works on the same model, so the count is read under the
        // model lock.
        vx::ModelLocker lock(vx::ModelLock());
        return item->GetSubscriberCount();
    }
};

// Copies the value out under the lock, because an arriving sentence may be writing it on another
// thread.
double OutputValue(const COutputWindow* window)
{
    vx::ModelLocker lock(vx::ModelLock());
    return window->m_dValue;
}

} // namespace

class TestThreadProperties : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void windowReceivesFromNewTemplate_data();
    void windowReceivesFromNewTemplate();
    void rangeFollowsThresholds_data();
    void rangeFollowsThresholds();
    void windowLeavesOldTarget();
    void endStep();
};

void TestThreadProperties::windowReceivesFromNewTemplate_data()
{
    QTest::addColumn<bool>("output");
    QTest::newRow("input window") << false;
    QTest::newRow("switch") << true;
}

// Applies a binding twice, as two confirmed dialogs would, then sends sentences for both
// templates. Input windows and switches take different apply functions but must end in the same
// state.
void TestThreadProperties::windowReceivesFromNewTemplate()
{
    QFETCH(bool, output);
    ThreadPropertiesRig rig;
    QVERIFY(rig.Start());
    auto* gauge = new CUDPGauge;
    auto* window = new COutputWindow;
    {
        vx::ModelLocker lock(vx::ModelLock());
        gauge->m_nKind = INPUTWIN_VALUE;
        gauge->id = 301;
        rig.system.m_listInputWindows.AddTail(gauge);
        window->m_nKind = OUTPUTWIN_SWITCH;
        window->id = 302;
        rig.system.m_listOutputWindows.AddTail(window);
    }
    // first bound to OLD element 0, then a dialog confirms NEW element 1
    for (CUDPSourceSensorItem* item : {rig.oldItem, rig.newItem}) {
        // The element changes together with the template, so a binding that kept its old index
        // would show up as the value 7 instead of 8.5.
        const int element = item == rig.oldItem ? 0 : 1;
        if (output) {
            COutputWindow copy;
            // With false the window's present settings go into the copy. Starting from them means
            // that the apply step changes the binding and leaves the rest as it was.
            window->CopyFrom(false, copy);
            props::ApplySwitch(rig.frame, *window, copy,
                               props::SensorBinding{rig.source->id, item->m_nExternalId, item->id, element, "s"});
        } else {
            CGaugeProperties settings;
            gauge->ExchangeSettings(false, settings);
            settings.m_nSourceId = rig.source->id;
            settings.m_nSensorItemId = item->id;
            settings.m_nElement = element;
            props::ApplyInputWindow(rig.frame, *gauge, settings);
        }
    }
    // The counts 0 and 1 show a move: the old subscription is gone and the new one exists once.
    QCOMPARE(rig.Subscribers(rig.oldItem), 0);
    QCOMPARE(rig.Subscribers(rig.newItem), 1);
    if (output) {
        QCOMPARE(window->m_nSensorId, rig.newItem->id);
        QCOMPARE(window->m_nElementIndex, 1);
    } else {
        QCOMPARE(gauge->m_nSensorItemId, rig.newItem->id);
    }

    // OLD is sent as well, so that a window still subscribed to it would receive a value from the
    // wrong template.
    QVERIFY(rig.Send("OLD,5,6"));
    QVERIFY(rig.Send("NEW,7,8.5"));
    // Sentences are handled on another thread, so the test synchronises before it reads the value.
    QVERIFY(rig.Sync());
    const double value = output ? OutputValue(window) : UdpSourceRig::Value(gauge);
    QCOMPARE(value, 8.5);
}

void TestThreadProperties::rangeFollowsThresholds_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::newRow("spread") << QList<double>{10, 20, 40} << 10.0 << 40.0;
    // Three equal values span nothing. The range is widened by 0.01 on either side, from 50 to
    // 49.99 and 50.01, so that its width is 0.02 and not zero.
    QTest::newRow("all equal are widened") << QList<double>{50, 50, 50} << 49.99 << 50.01;
}

void TestThreadProperties::rangeFollowsThresholds()
{
    QFETCH(QList<double>, values);
    QFETCH(double, min);
    QFETCH(double, max);
    ThreadPropertiesRig rig;
    CUDPGauge window;
    window.m_nKind = INPUTWIN_RANGED_VALUE;
    window.CreateOwnedObjects();
    CGaugeThreshold thresholds;
    for (double v : values)
        thresholds.AddThreshold(v);
    thresholds.Sort();
    CGaugeProperties settings;
    window.ExchangeSettings(false, settings);
    props::ApplyRangedWindow(rig.frame, window, settings, thresholds, true);
    QVERIFY(window.m_bTransparent);
    QCOMPARE(window.m_dMin, min);
    QCOMPARE(window.m_dMax, max);
    QCOMPARE(window.m_dRange, max - min);
    // Equal thresholds are kept and not merged: three times 50 still counts as three.
    QCOMPARE(window.m_pThreshold->m_thresholds.GetCount(), values.size());
}

void TestThreadProperties::windowLeavesOldTarget()
{
    ThreadPropertiesRig rig;
    COutputWindow window;   // outlives the targets, which unbind it as they go
    CUDPTarget first, second;
    first.id = 81;
    second.id = 82;
    rig.frame.m_dataTargetMgr.AddTarget(81, TARGET_UDP, &first);
    rig.frame.m_dataTargetMgr.AddTarget(82, TARGET_UDP, &second);
    window.id = 5;
    window.m_nTargetId = 81;
    // The starting state needs both halves: the id in the window and the window in the target's
    // list.
    rig.frame.m_dataTargetMgr.FindById(81)->AttachOutputWindow(&window);
    QCOMPARE(first.m_boundWindows.GetCount(), 1);

    COutputWindow copy;
    window.CopyFrom(false, copy);
    copy.m_nTargetId = 82;
    props::ApplyOutputWindow(rig.frame, window, copy);
    QCOMPARE(first.m_boundWindows.GetCount(), 0);
    QCOMPARE(second.m_boundWindows.GetCount(), 1);
    // The window stores its target as a base class pointer, so the address is converted to that
    // type before the comparison.
    QCOMPARE(window.m_pTarget, static_cast<CCommandTarget*>(&second));

    copy.m_nTargetId = 0;   // no target: bound to none
    props::ApplyOutputWindow(rig.frame, window, copy);
    QCOMPARE(second.m_boundWindows.GetCount(), 0);
    QCOMPARE(window.m_pTarget, nullptr);
    // The rig is declared first and so outlives both targets. Emptying the manager here keeps it
    // from holding pointers to targets that are already gone.
    rig.frame.m_dataTargetMgr.DeleteAll();
}

// With false the end step calls no hook; with true it refreshes the tree and then marks the
// document, in that order.
void TestThreadProperties::endStep()
{
    ThreadPropertiesRig rig;
    props::FinishProperties(rig.frame, false);
    QCOMPARE(rig.Calls(), QStringList());
    props::FinishProperties(rig.frame, true);
    QCOMPARE(rig.Calls(), (QStringList{"RefreshTree", "SetDocumentModified"}));
}

QTEST_MAIN(TestThreadProperties)
#include "tst_thread_properties.moc"
