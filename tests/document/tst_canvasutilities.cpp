// Saving to the custom gallery (names refused, overwrite asked, a failed write
// keeping the old entry), arranging the source and target panels, moving the
// selection to a tab, sending a graphic to the back and the ribbon's selection tests.

#include "FileTesting.h"
#include "ComponentTesting.h"
#include "ProjectTesting.h"
#include "document/CanvasUtilities.h"
#include "document/CustomGallery.h"
#include "links/DataSourceMgr.h"
#include "links/DataTargetMgr.h"
#include "model/CustomGaugeFolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace componenttest;

// Each test starts with an empty gallery in its own temporary folder, a new document and a fresh
// catalogue, all made in init and removed in cleanup. Components are created by their catalogue
// name through Drop; the tests then call the gallery and canvas functions directly and check
// lists, rectangles, files and the messages the fixture has collected.
class TestCanvasUtilities : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void galleryNamesOutsideTheFolderAreRefused_data();
    void galleryNamesOutsideTheFolderAreRefused();
    void overwriteIsAskedAndReplacesWhole_data();
    void overwriteIsAskedAndReplacesWhole();
    void failedSaveKeepsTheOldEntry();
    void arrangePlacesPanelsInAColumn();
    void arrangeAndNewPanelsPassOverOtherPanels();
    void newPanelsAndFeedsLeaveElementsFree_data();
    void newPanelsAndFeedsLeaveElementsFree();
    void moveSelectionToTabLeavesGraphics();
    void sendToBackPutsTheGraphicFirst();
    void selectionTests_data();
    void selectionTests();

private:
    CNode* Drop(const char* entry);
    QByteArray FileBytes(const QString& path) const;
    // Valid between init and cleanup, while the fixture exists.
    CSystem& System() { return m_f->doc->System(); }
    // Declared before the fixture, so the folder is destroyed after the document that may use it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DocFixture> m_f;
};

void TestCanvasUtilities::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The gallery is a folder inside the temporary one, so even a name that climbs one level up
    // stays within what cleanup removes. It is set before the catalogue is built, because the
    // catalogue also takes in the gallery's entries.
    vx::SetCustomGaugesFolder(m_dir->filePath(QStringLiteral("gallery")));
    m_f = std::make_unique<DocFixture>();
    m_f->doc->OnNewDocument();
    System().BuildComponentCatalogue();
}

void TestCanvasUtilities::cleanup()
{
    // The fixture goes first, while its folder still exists. The gallery path is a global setting
    // and is reset so that it does not outlive the folder.
    m_f.reset();
    vx::SetCustomGaugesFolder(QString());
    m_dir.reset();
}

// The entry must be a name in the catalogue, since the result of the lookup is dereferenced
// unchecked. The components land on the same spot, which is of no matter to these tests.
CNode* TestCanvasUtilities::Drop(const char* entry)
{
    CComponentFactory factory(m_f->frame, System(), nullptr);
    return factory.AddComponent(200, 200, *Entry(System(), QString::fromLatin1(entry)));
}

QByteArray TestCanvasUtilities::FileBytes(const QString& path) const
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestCanvasUtilities::galleryNamesOutsideTheFolderAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent folder") << "../escape";
    QTest::newRow("absolute") << "/tmp/escape";
    // The literal is a single backslash in the name. It has to be refused even on systems where a
    // backslash does not separate folders.
    QTest::newRow("backslash") << "..\\escape";
}

void TestCanvasUtilities::galleryNamesOutsideTheFolderAreRefused()
{
    QFETCH(QString, name);
    CNode* window = Drop("Text Value");
    QVERIFY(!gallery::SaveComponent(System(), window, COMPONENT_INPUT_WINDOW, name, QString()));
    QCOMPARE(m_f->ui.Messages().size(), 1);
    // "../escape" would have ended up here, one level above the gallery.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("escape.vlcg"))));
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/escape.vlcg")));
}

void TestCanvasUtilities::overwriteIsAskedAndReplacesWhole_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("yes") << int(vx::IDYES) << true;
    QTest::newRow("no") << int(vx::IDNO) << false;
    QTest::newRow("cancel") << int(vx::IDCANCEL) << false;
}

void TestCanvasUtilities::overwriteIsAskedAndReplacesWhole()
{
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    CNode* first = Drop("Text Value");
    CNode* second = Drop("Smart Switch");
    // The first save meets no older entry, so it must go through without a question; the empty
    // message list below confirms that.
    QVERIFY(gallery::SaveComponent(System(), first, COMPONENT_INPUT_WINDOW, QStringLiteral("Tank"), QStringLiteral("a")));
    const QString path = gallery::PathOf(QStringLiteral("Tank"));
    const QByteArray before = FileBytes(path);
    QVERIFY(m_f->ui.Messages().isEmpty());

    // The answer is queued before the call, because the question is asked and answered inside
    // SaveComponent.
    m_f->ui.PushAnswer(answer);
    QCOMPARE(gallery::SaveComponent(System(), second, COMPONENT_OUTPUT_WINDOW, QStringLiteral("Tank"), QStringLiteral("b")),
             replaced);
    QCOMPARE(m_f->ui.Messages().size(), 1);
    QVERIFY(m_f->ui.Messages().first().text.startsWith(QStringLiteral("The custom game ")));
    QCOMPARE(FileBytes(path) != before, replaced);
    // The saved entry shows up in the catalogue after it has been built again.
    System().BuildComponentCatalogue();
    // One more than the built-in templates in all three cases: overwriting replaces the entry and
    // does not add a second one.
    QCOMPARE(System().m_listOutputTemplates.GetCount(), CSystem::BuiltInTemplateCount() + 1);
    // The two components were saved under different categories, so the category tells which of
    // them the file now contains. Custom entries are looked up by their path.
    QCOMPARE(System().FindTemplateByName(path)->m_nCategory, replaced ? COMPONENT_OUTPUT_WINDOW : COMPONENT_INPUT_WINDOW);
    // The path is joined without a separator, so the folder's name has to end in one. The picture
    // must be there whether or not the entry was replaced.
    QVERIFY(QFile::exists(vx::CustomGaugesFolder() + QStringLiteral("Tank.bmp")));
}

void TestCanvasUtilities::failedSaveKeepsTheOldEntry()
{
    QVERIFY(gallery::SaveComponent(System(), Drop("Text Value"), COMPONENT_INPUT_WINDOW, QStringLiteral("Keep"), QString()));
    const QByteArray before = FileBytes(gallery::PathOf(QStringLiteral("Keep")));
    // The name is taken, so the overwrite question comes first and needs its yes before the write
    // can fail.
    m_f->ui.PushAnswer(vx::IDYES);
    // the disk fills up while the chart is written
    auto* chart = static_cast<CChart*>(Drop("Line Chart"));
    {
        // The limit is confined to this block. The chart was created before it, so what fails is
        // the saving.
        const FileSizeLimit full(64);
        QVERIFY(!gallery::SaveComponent(System(), chart, COMPONENT_CHART, QStringLiteral("Keep"), QString()));
    }
    // Two messages: the overwrite question, then the report of the failed write.
    QCOMPARE(m_f->ui.Messages().size(), 2);
    QVERIFY(m_f->ui.Messages().last().text.contains(QStringLiteral("could not be written")));
    // The old file is unchanged to the byte, so a new entry must not be written straight over the
    // existing one.
    QCOMPARE(FileBytes(gallery::PathOf(QStringLiteral("Keep"))), before);
}

void TestCanvasUtilities::arrangePlacesPanelsInAColumn()
{
    CMainFrameCore& frame = m_f->frame;
    for (int i = 0; i < 4; ++i) {
        auto* source = new CCSVSource;
        source->m_rcPanel = RECT{300 + i, 500, 300 + i + 360, 542};
        // A source is entered in two places, the list of its own kind and the common manager, and
        // arranging works on panels registered like this.
        frame.m_csvSourceMgr.m_sources.AddTail(source);
        frame.m_dataSourceMgr.AddSource(0, SOURCE_CSV, source);
    }
    for (int i = 0; i < 2; ++i) {
        auto* target = new CUDPTarget;
        target->m_rcPanel = RECT{700, 300, 1060, 342};
        frame.m_udpManager.m_targets.AddTail(target);
        frame.m_dataTargetMgr.AddTarget(0, TARGET_UDP, target);
    }
    QCOMPARE(canvas::ArrangeSourcePanels(frame), 4);
    QCOMPARE(canvas::ArrangeTargetPanels(frame, 1000), 2);
    int i = 0;
    for (CCSVSource* source : frame.m_csvSourceMgr.m_sources.Items<CCSVSource>()) {
        // Panels keep their size of 360 by 42 and are placed 48 apart, which leaves a gap of 6:
        // the tops are 32, 80, 128 and 176.
        QCOMPARE(QRect(source->m_rcPanel.left, source->m_rcPanel.top, source->m_rcPanel.Width(), source->m_rcPanel.Height()),
                 QRect(4, 32 + 48 * i, 360, 42));
        ++i;
    }
    CUDPTarget* second = frame.m_udpManager.m_targets.AtAs<CUDPTarget>(1);
    // Targets line up at the right edge: 1000 - 360 = 640. The second one is a step down, at 32 +
    // 48 = 80.
    QCOMPARE(QPoint(second->m_rcPanel.left, second->m_rcPanel.top), QPoint(640, 80));
}

// On a narrow canvas the target column overlaps the source column: "Arrange
// Sources" put a source under a target panel, and a new panel went under one.
void TestCanvasUtilities::arrangeAndNewPanelsPassOverOtherPanels()
{
    CMainFrameCore& frame = m_f->frame;
    auto* target = new CUDPTarget;
    target->m_rcPanel = RECT{200, 84, 560, 126};   // covers the second source place
    frame.m_udpManager.m_targets.AddTail(target);
    frame.m_dataTargetMgr.AddTarget(0, TARGET_UDP, target);
    QList<CCSVSource*> sources;
    for (int i = 0; i < 3; ++i) {
        auto* source = new CCSVSource;
        source->m_rcPanel = RECT{300, 500 + 50 * i, 660, 542 + 50 * i};
        frame.m_csvSourceMgr.m_sources.AddTail(source);
        frame.m_dataSourceMgr.AddSource(0, SOURCE_CSV, source);
        sources << source;
    }
    QCOMPARE(canvas::ArrangeSourcePanels(frame), 3);
    QCOMPARE(sources[0]->m_rcPanel.top, 32);
    // The place from 80 to 122 meets the target at 84 to 126, so the panel moves on by a whole
    // step to 128, just clear of it, and the third follows at 176.
    QCOMPARE(sources[1]->m_rcPanel.top, 128);   // 80 lies under the target
    QCOMPARE(sources[2]->m_rcPanel.top, 176);
    QCOMPARE(target->m_rcPanel, (RECT{200, 84, 560, 126}));

    // the first free place of the stack, not the count's
    const RECT next = canvas::FreePanelPlace(frame, RECT{0, 32, 360, 74}, 44);
    // The search goes down from 32 in steps of 44. The places at 32, 76, 120, 164 and 208 each
    // touch a panel, the last one the third source at 176 to 218, so 252 is the first free one.
    QCOMPARE(next.top, 252);
    // With the third source out of the way, 208 to 250 is free.
    sources[2]->m_rcPanel.MoveTo(700, 700);
    QCOMPARE(canvas::FreePanelPlace(frame, RECT{0, 32, 360, 74}, 44).top, 208);
    // the panel being placed does not block itself
    QCOMPARE(canvas::FreePanelPlace(frame, sources[0]->m_rcPanel, 44, &sources[0]->m_rcPanel).top, 32);
}

void TestCanvasUtilities::newPanelsAndFeedsLeaveElementsFree_data()
{
    QTest::addColumn<QRect>("window");      // an input window on some tab
    QTest::addColumn<QRect>("openPanel");   // a panel already there with its feed open (empty: none)
    QTest::addColumn<QPoint>("place");      // where a new source panel goes
    // A default QRect is empty, which the test takes to mean that there is no other panel.
    const QRect none;
    // The search moves right in steps of 90. A window reaching to x = 200 rules out 0, 90 and 180,
    // so the panel goes to 270; an open panel reaching to 360 pushes it to 450.
    QTest::newRow("nothing in the way: the stack's place") << QRect(600, 0, 100, 100) << none << QPoint(0, 32);
    QTest::newRow("a window's title reaches the stack's place: beside it")
        << QRect(0, 110, 200, 100) << none << QPoint(270, 32);
    QTest::newRow("a window far below: its own feed is closed") << QRect(0, 200, 200, 100) << none << QPoint(0, 32);
    QTest::newRow("another panel's open feed: beside it") << QRect(900, 600, 50, 50) << QRect(0, 32, 360, 42)
                                                           << QPoint(450, 32);
    QTest::newRow("nowhere free near the top: below everything") << QRect(0, 0, 1100, 900) << none
                                                                  << QPoint(0, 950);
}

// A new source's panel and its raw feed covered windows and charts on every tab: the
// panel opens with its feed closed, where no element nor another panel's feed lies.
void TestCanvasUtilities::newPanelsAndFeedsLeaveElementsFree()
{
    QFETCH(QRect, window);
    QFETCH(QRect, openPanel);
    QFETCH(QPoint, place);
    CMainFrameCore& frame = m_f->frame;
    auto* gauge = new CUDPGauge;
    // The right and bottom edges are computed because QRect::right() is one less than left plus
    // width, while a RECT's right edge lies just outside.
    gauge->m_rcWindow = RECT{window.left(), window.top(), window.left() + window.width(), window.top() + window.height()};
    gauge->m_nTabId = 7;   // not the shown tab: panels are drawn on every tab
    System().m_listInputWindows.AddTail(gauge);
    if (!openPanel.isEmpty()) {
        auto* source = new CCSVSource;
        source->m_rcPanel = RECT{openPanel.left(), openPanel.top(), openPanel.left() + openPanel.width(),
                                 openPanel.top() + openPanel.height()};
        // This opens the raw feed, so the space below the panel counts as taken as well.
        source->SetShowActivity(true);
        frame.m_csvSourceMgr.m_sources.AddTail(source);
        frame.m_dataSourceMgr.AddSource(0, SOURCE_CSV, source);
    }
    // 44 is the step down, 90 the step to the right and 1024 the width available. The result may
    // differ from the given rectangle in place, but not in size.
    const RECT panel = canvas::FreeNewPanelPlace(frame, RECT{0, 32, 360, 74}, 44, 90, 1024);
    QCOMPARE(QPoint(panel.left, panel.top), place);
    QCOMPARE(panel.Width(), 360);
    QCOMPARE(panel.Height(), 42);
}

void TestCanvasUtilities::moveSelectionToTabLeavesGraphics()
{
    auto* chart = static_cast<CChart*>(Drop("Line Chart"));
    auto* graphic = static_cast<CGraphic*>(Drop("Rectangle"));
    auto* window = static_cast<COutputWindow*>(Drop("Command"));
    System().m_listSelectedCharts.AddTail(chart);
    System().m_graphicMgr.Select(graphic, true, true, false);
    // One element moves: the chart. The graphic is selected too but stays on its tab, and the
    // window stays because it was never selected.
    QCOMPARE(canvas::MoveSelectionToTab(System(), 5), 1);
    QCOMPARE(chart->TabId(), 5);
    QCOMPARE(graphic->m_nTabId, 0);
    QCOMPARE(window->m_nTabId, 0);
}

void TestCanvasUtilities::sendToBackPutsTheGraphicFirst()
{
    Drop("Rectangle");
    Drop("Circle");
    auto* last = static_cast<CGraphic*>(Drop("Text"));
    CNodeList& graphics = System().m_graphicMgr.m_graphics;
    QVERIFY(MoveToHead(graphics, last));
    QCOMPARE(graphics.First(), last);
    // Still three, so the graphic was moved within the list and not entered a second time.
    QCOMPARE(graphics.GetCount(), 3);
    CGraphic stranger;
    // An id of its own keeps the stranger from being taken for one of the graphics in the list; it
    // must be refused.
    stranger.id = 32001;
    QVERIFY(!MoveToHead(graphics, &stranger));
}

void TestCanvasUtilities::selectionTests_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("circular");
    QTest::addColumn<bool>("text");
    QTest::addColumn<bool>("valueOrRanged");
    QTest::newRow("circular") << "Simple Gauge" << true << false << false;
    // A text value has a test of its own and does not count under valueOrRanged, which covers the
    // snap and ranged values in the next two rows.
    QTest::newRow("text value") << "Text Value" << false << true << false;
    QTest::newRow("snap values") << "Snap Values" << false << false << true;
    QTest::newRow("ranged") << "Ranged Value" << false << false << true;
    QTest::newRow("other") << "Data Log" << false << false << false;
}

void TestCanvasUtilities::selectionTests()
{
    QFETCH(QString, entry);
    // The temporary Latin-1 text lives until the end of the whole statement, so the pointer stays
    // valid while Drop uses it.
    System().m_listSelectedInputWindows.AddTail(Drop(entry.toLatin1().constData()));
    // QTEST compares with the named column of the current row, so the three expected flags need no
    // QFETCH.
    QTEST(canvas::SelectionHasCircularGauge(System()), "circular");
    QTEST(canvas::SelectionHasTextValue(System()), "text");
    QTEST(canvas::SelectionHasValueOrRanged(System()), "valueOrRanged");
}

QTEST_MAIN(TestCanvasUtilities)
#include "tst_canvasutilities.moc"
