// The component clipboard: copies of every family pasted onto another tab, shifted,
// with new ids, selected, equal in everything else; pasted windows and charts bound
// to their sources and targets at once.

#include "ComponentTesting.h"
#include "ProjectTesting.h"
#include "display/GaugeThresholds.h"
#include "links/DataSourceMgr.h"
#include "links/DataTargetMgr.h"
#include "model/CustomGaugeFolder.h"
#include "model/Subscriber.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace componenttest;

// Copies go through two steps: Copy or CopySelection fills the System's clipboard, then the
// document's PasteComponents puts the contents on a given tab and leaves the clipboard empty. Drop
// supplies the components by running the real factory on a catalogue entry. The paste is then
// checked against its original by place, id, selection and written record. Every test gets a new
// document and a temporary gauge folder from init, so ids, lists and catalogue start afresh.
class TestComponentClipboard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void copyAndPasteEveryFamily_data();
    void copyAndPasteEveryFamily();
    void pastedAtTheEdgeReopensUnchanged_data();
    void pastedAtTheEdgeReopensUnchanged();
    void secondPasteAddsNothing();
    void copyWithoutSelectionEmpties();
    void pastedRangedValueOwnsItsThresholds();
    void pastedWindowsAreBoundAtOnce();

private:
    CNode* Drop(const char* entry, qint32 tab);
    CSystem& System() { return m_f->doc->System(); }
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DocFixture> m_f;
};

// The folder is set before the catalogue is built, because the build also lists the gauge files
// found there. The catalogue in turn must exist before the first Drop, which looks its entry up by
// name.
void TestComponentClipboard::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    vx::SetCustomGaugesFolder(m_dir->path());
    m_f = std::make_unique<DocFixture>();
    m_f->doc->OnNewDocument();
    System().BuildComponentCatalogue();
}

// Undoes init in reverse: the document goes first, then the folder setting, and the directory is
// deleted last, so neither still refers to a removed path.
void TestComponentClipboard::cleanup()
{
    m_f.reset();
    vx::SetCustomGaugesFolder(QString());
    m_dir.reset();
}

// The factory places a component on the current tab, so the tab is set before the call. The
// looked-up entry is dereferenced unchecked: the name must be in the catalogue.
CNode* TestComponentClipboard::Drop(const char* entry, qint32 tab)
{
    m_f->frame.m_displayTabMgr.m_nCurrentTabId = tab;
    CComponentFactory factory(m_f->frame, System(), nullptr);
    return factory.AddComponent(200, 200, *Entry(System(), QString::fromLatin1(entry)));
}

void TestComponentClipboard::copyAndPasteEveryFamily_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("category");
    for (const FamilyRow& row : kFamilies)
        QTest::newRow(row.entry) << QString::fromLatin1(row.entry) << int(row.category);
}

void TestComponentClipboard::copyAndPasteEveryFamily()
{
    QFETCH(QString, entry);
    QFETCH(int, category);
    CNode* original = Drop(entry.toLatin1().constData(), 1);
    QVERIFY(original);
    // A second component of the same family makes the new id differ from a neighbour's as well as
    // the original's, and brings the list to three after the paste.
    CNode* other = Drop(entry.toLatin1().constData(), 1);
    CComponentClipboard& clipboard = System().m_clipboard;
    clipboard.Copy(category, original);
    QVERIFY(!clipboard.IsEmpty());

    QStringList logged;
    const CPastedComponents pasted = m_f->doc->PasteComponents(2, [&](const QString& line) { logged << line; });
    QCOMPARE(pasted.Count(), 1);
    QVERIFY(clipboard.IsEmpty());
    CNodeList& list = vx::FamilyList(System(), category);
    QCOMPARE(list.GetCount(), 3);
    // Pasted components are appended, so the copy is the tail of its family's list.
    CNode* copy = list.Last();
    QVERIFY(copy != original && copy->id != original->id && copy->id != other->id);
    QCOMPARE(TabOf(copy, category), 2);
    const RECT from = RectOf(original, category);
    const RECT to = RectOf(copy, category);
    QCOMPARE(QPoint(to.left, to.top), QPoint(from.left + CComponentClipboard::kPasteOffset, from.top + CComponentClipboard::kPasteOffset));
    QCOMPARE(to.Width(), from.Width());
    QCOMPARE(logged.size(), 1);
    // The original and the paste offset go in with the copy, so that the intended change of id and
    // place does not count as a difference. An empty result means the records agree.
    const QByteArray difference =
        Difference(RecordAsOriginal(copy, category, original, CComponentClipboard::kPasteOffset, CComponentClipboard::kPasteOffset), ReopenedRecord(original, category));
    QVERIFY2(difference.isEmpty(), difference.constData());

    // the pasted component is the family's whole selection
    switch (category) {
    case COMPONENT_INPUT_WINDOW:
        QCOMPARE(System().m_listSelectedInputWindows.First(), copy);
        QCOMPARE(System().m_listSelectedInputWindows.GetCount(), 1);
        break;
    case COMPONENT_CHART:
        QCOMPARE(System().m_listSelectedCharts.First(), copy);
        break;
    case COMPONENT_OUTPUT_WINDOW:
        QCOMPARE(System().m_listSelectedOutputWindows.First(), copy);
        break;
    default:
        QCOMPARE(System().m_graphicMgr.m_selection.First(), copy);
        QCOMPARE(System().m_graphicMgr.m_selection.GetCount(), 1);
        break;
    }
}

void TestComponentClipboard::pastedAtTheEdgeReopensUnchanged_data()
{
    copyAndPasteEveryFamily_data();
}

// A component at the edge of the coordinate range was pasted past it, saved there
// and held back on the next load: the project reopened to other places. Pastes now
// stop at the edge, and the pasted record reads back as it was saved.
void TestComponentClipboard::pastedAtTheEdgeReopensUnchanged()
{
    QFETCH(QString, entry);
    QFETCH(int, category);
    CNode* component = Drop(entry.toLatin1().constData(), 1);
    QVERIFY(component);
    const RECT at = RectOf(component, category);
    // Moves by the distance from the right and bottom edges to the limit, so both edges land
    // exactly on kMaxFileCoordinate and the next paste has no room to shift.
    MoveBy(component, category, vx::kMaxFileCoordinate - at.right, vx::kMaxFileCoordinate - at.bottom);
    // Each round copies the previous paste. A shift that was not held back would add up to three
    // offsets beyond the limit.
    for (int i = 0; i < 3; ++i) {
        System().m_clipboard.Copy(category, component);
        QCOMPARE(m_f->doc->PasteComponents(1).Count(), 1);
        component = vx::FamilyList(System(), category).Last();
        const RECT rc = RectOf(component, category);
        QVERIFY2(rc.right <= vx::kMaxFileCoordinate && rc.bottom <= vx::kMaxFileCoordinate,
                 qPrintable(QStringLiteral("%1, %2").arg(rc.right).arg(rc.bottom)));
        const QByteArray difference = Difference(ReopenedRecord(component, category), Record(component, category));
        QVERIFY2(difference.isEmpty(), difference.constData());
    }
}

// Pasting takes the contents out of the clipboard: the second call reports 0 and the list stays at
// two, the window and its one copy.
void TestComponentClipboard::secondPasteAddsNothing()
{
    CNode* window = Drop("Text Value", 1);
    System().m_listSelectedInputWindows.AddTail(window);
    QCOMPARE(System().m_clipboard.CopySelection(), 1);
    QCOMPARE(m_f->doc->PasteComponents(1).Count(), 1);
    QCOMPARE(m_f->doc->PasteComponents(1).Count(), 0);
    QCOMPARE(System().m_listInputWindows.GetCount(), 2);
}

// A dropped component is not selected by itself, so CopySelection finds nothing here. It must
// still discard the rectangle copied earlier instead of leaving old contents to be pasted.
void TestComponentClipboard::copyWithoutSelectionEmpties()
{
    System().m_clipboard.Copy(COMPONENT_GRAPHIC, Drop("Rectangle", 1));
    QVERIFY(!System().m_clipboard.IsEmpty());
    QCOMPARE(System().m_clipboard.CopySelection(), 0);
    QVERIFY(System().m_clipboard.IsEmpty());
}

// The thresholds are a separate object behind a pointer. The copy needs its own, with m_pOwner
// pointing back at the copy; a shared one would tie two gauges to the same object.
void TestComponentClipboard::pastedRangedValueOwnsItsThresholds()
{
    auto* window = static_cast<CUDPGauge*>(Drop("Ranged Value", 1));
    System().m_clipboard.Copy(COMPONENT_INPUT_WINDOW, window);
    auto* copy = m_f->doc->PasteComponents(1).inputWindows.first();
    QVERIFY(copy->m_pThreshold && copy->m_pThreshold != window->m_pThreshold);
    QCOMPARE(copy->m_pThreshold->m_pOwner, copy);
    QCOMPARE(RecordAsOriginal(copy, COMPONENT_INPUT_WINDOW, window, CComponentClipboard::kPasteOffset, CComponentClipboard::kPasteOffset), Record(window, COMPONENT_INPUT_WINDOW));
}

void TestComponentClipboard::pastedWindowsAreBoundAtOnce()
{
    CMainFrameCore& frame = m_f->frame;
    auto* source = new CUDPSource;
    source->id = 101;
    source->m_pSystem = &System();
    projecttest::AddTemplates(*source, 1, 2);
    frame.m_udpManager.m_sources.AddTail(source);
    frame.m_dataSourceMgr.AddSource(101, SOURCE_UDP, source);
    auto* target = new CUDPTarget;
    target->id = 201;
    projecttest::AddCommands(*target, 1, 2);
    frame.m_udpManager.m_targets.AddTail(target);
    frame.m_dataTargetMgr.AddTarget(201, TARGET_UDP, target);
    CUDPSourceSensorItem* item = source->m_sensors.FirstAs<CUDPSourceSensorItem>();

    auto* window = static_cast<CUDPGauge*>(Drop("Text Value", 1));
    // Just the ids are written, with no bind call on the original. The paste has to find the
    // sensor item from them.
    window->m_nSourceId = 101;
    window->m_nSensorItemId = item->id;
    window->m_nElement = 1;
    auto* button = static_cast<COutputWindow*>(Drop("Command Button", 1));
    button->m_nTargetId = 201;
    button->m_nCommandId = 2;
    System().m_clipboard.Copy(COMPONENT_INPUT_WINDOW, window);
    // Copying another family adds to the clipboard: the input window copied before is still there
    // and both are pasted together.
    System().m_clipboard.Copy(COMPONENT_OUTPUT_WINDOW, button);

    const CPastedComponents pasted = m_f->doc->PasteComponents(1);
    CUDPGauge* windowCopy = pasted.inputWindows.first();
    COutputWindow* buttonCopy = pasted.outputWindows.first();
    // The link is checked from both ends: the item lists the copy's own id under element 1, and
    // the copy points to the item.
    QVERIFY(item->FindSubscriber(SUBSCRIBER_INPUT_WINDOW, windowCopy->id, 1));
    QCOMPARE(windowCopy->m_pSensorItem, item);
    QVERIFY(target->m_boundWindows.Contains(buttonCopy));
    QCOMPARE(buttonCopy->m_pTarget, static_cast<CCommandTarget*>(target));
}

QTEST_MAIN(TestComponentClipboard)
#include "tst_componentclipboard.moc"
