/*
 * Checks the tab manager: how tab ids are given out, how tabs and their extra settings are stored
 * and loaded, how background graphics find their tab, and how the tab strip is laid out and
 * hit-tested. Records are written to and read from in-memory archives, partly against hand-built
 * bytes that fix the field order. Settings and graphics are matched to tabs by id, with 0 standing
 * for the first tab, so the tabs must exist before either is read or attached. Hit-testing
 * likewise works on the rectangles left by the last layout call.
 */
#include "ArchiveTesting.h"
#include "ByteBuilder.h"
#include "display/Graphic.h"
#include "model/DisplayTab.h"
#include "model/DisplayTabExtraData.h"
#include "model/DisplayTabMgr.h"
#include "model/HitRecord.h"

#include <QtTest>

namespace {
// Ids in list order, so a comparison checks the order of the tabs as well as which ones are there.
QList<qint32> TabIds(const CDisplayTabMgr& mgr)
{
    QList<qint32> ids;
    for (CDisplayTab* tab : mgr.m_tabs.Items<CDisplayTab>())
        ids << tab->id;
    return ids;
}

// The values set here differ from the defaults, so a field lost in a round trip shows up. The grid
// colour is set too, although it is not stored, to prove that a load leaves it at its default.
CDisplayTabExtraData Settings(qint32 owner, qint32 spacing)
{
    CDisplayTabExtraData d;
    d.m_nOwnerId = owner;
    d.m_bShowGrid = false;
    d.m_bSecondFlag = true;
    d.m_crGrid = 0x123456;
    d.m_nGridSpacing = spacing;
    d.m_ptScroll = POINT{-30, 400};
    d.m_nReservedA = 1;
    d.m_bReservedA = true;
    d.m_ptReservedA = POINT{2, 3};
    d.m_nReservedB = 4;
    d.m_ptReservedB = POINT{5, 6};
    d.m_strReservedA = QStringLiteral("ra");
    d.m_strReservedB = QStringLiteral("rb");
    d.m_nReservedC = 7;
    d.m_nReservedD = 8;
    return d;
}
} // namespace

class TestDisplayTabs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addTabIds();
    void tabRecords();
    void extraDataBytesAndRoundTrip();
    void extraDataGoesToItsOwner();
    void tabGraphicsAttachByTabId();
    void stripLayout_data();
    void stripLayout();
    void hitTest();
};

void TestDisplayTabs::addTabIds()
{
    CDisplayTabMgr mgr;
    // A current tab that no AddTab call below would choose, so a change of it would be noticed.
    mgr.m_nCurrentTabId = 5;
    CDisplayTab* main = mgr.AddTab(CDisplayTabMgr::kDefaultTabRequest, QStringLiteral("Main View"), 0xFFFFFF);
    // A request of -100 gives id 0 as well, even though the first tab already has it: id 0 may
    // occur twice.
    CDisplayTab* second = mgr.AddTab(-100, QStringLiteral("Again"), 0xD2D2D2);
    // A request of 0 asks for a drawn id between 1 and 31999, while a positive request such as 250
    // is taken as it is.
    CDisplayTab* drawn = mgr.AddTab(0, QStringLiteral("Fresh"), 0x00FF00);
    CDisplayTab* fixed = mgr.AddTab(250, QStringLiteral("Fixed"), 0);
    QCOMPARE(main->id, 0);
    QCOMPARE(second->id, 0);
    QVERIFY(drawn->id >= 1 && drawn->id <= 31999);
    QCOMPARE(fixed->id, 250);
    // The settings' owner id has to follow the tab's id from the start, because stored settings
    // are matched by it.
    QCOMPARE(drawn->m_extraData.m_nOwnerId, drawn->id);
    QCOMPARE(fixed->m_extraData.m_nOwnerId, 250);
    QCOMPARE(main->m_strName, QStringLiteral("Main View"));
    QCOMPARE(second->m_crBackground, COLORREF(0xD2D2D2));
    QCOMPARE(mgr.m_nCurrentTabId, 5);   // unchanged
    // id 0 is never found by id, but the first-tab rule reaches the first one
    QCOMPARE(mgr.m_tabs.FindById(0), nullptr);
    // ResolveTab treats 0 as the first tab and a positive number as an id, and finds nothing for
    // -1.
    QCOMPARE(mgr.ResolveTab(0), main);
    QCOMPARE(mgr.ResolveTab(250), fixed);
    QCOMPARE(mgr.ResolveTab(-1), nullptr);
    // defaults
    QCOMPARE(mgr.m_crColour, COLORREF(0x808000));
    QCOMPARE(drawn->m_extraData.m_crGrid, COLORREF(0xF0F0F0));
    QCOMPARE(drawn->m_extraData.m_nGridSpacing, 12);
    QVERIFY(drawn->m_extraData.m_bShowGrid);
}

void TestDisplayTabs::tabRecords()
{
    CDisplayTabMgr mgr;
    mgr.AddTab(-100, QStringLiteral("Main View"), 0xFFFFFF)->m_nMarker = 1;   // the marker is not stored
    mgr.AddTab(77, QStringLiteral("Pumps"), 0x0000FF);
    const QByteArray bytes = StoreRecord(mgr);
    // A count, then id, name and background colour for each tab. The -100 request is stored as the
    // id it resulted in, 0.
    QCOMPARE(bytes, ByteBuilder().i32(2).i32(0).str("Main View").i32(0xFFFFFF).i32(77).str("Pumps").i32(0xFF).data());

    // loading appends
    CDisplayTabMgr back;
    back.AddTab(5, QStringLiteral("kept"), 0);
    QCOMPARE(LoadRecord(back, bytes), 0);
    QCOMPARE(TabIds(back), QList<qint32>({5, 0, 77}));
    QCOMPARE(back.m_tabs.AtAs<CDisplayTab>(2)->m_crBackground, COLORREF(0xFF));

    // Each cut is loaded into a fresh manager, because loading appends and tabs from one cut would
    // stay for the next.
    QCOMPARE(FirstCutThatLoads(bytes, [](const QByteArray& cut) { CDisplayTabMgr m; LoadRecord(m, cut); }), -1);
    CDisplayTabMgr damaged;
    // A count of 1000 cannot fit in 40 bytes. The load has to throw and leave no tab behind.
    QVERIFY_THROWS_EXCEPTION(CArchiveException, LoadRecord(damaged, ByteBuilder().i32(1000).zeros(40)));
    QCOMPARE(damaged.m_tabs.GetCount(), 0);
}

void TestDisplayTabs::extraDataBytesAndRoundTrip()
{
    CDisplayTabExtraData small;
    small.m_nOwnerId = 3;
    // Apart from owner 3 these are the defaults, so the bytes fix the field order and the defaults
    // together: grid shown, second flag off, spacing 12.
    const QByteArray expected = ByteBuilder()
        .i32(3).b(true).b(false).i32(12)
        .i32(0).i32(0)                     // scroll offset
        .i32(0).b(false).i32(0).i32(0)     // reserved A
        .i32(0).b(false).i32(0).i32(0)     // reserved B
        .str("").str("").i32(0).i32(0);
    QCOMPARE(StoreRecord(small), expected);

    CDisplayTabExtraData full = Settings(9, 24);
    CDisplayTabExtraData back;
    QCOMPARE(LoadRecord(back, StoreRecord(full)), 0);
    QCOMPARE(back.m_nOwnerId, 9);
    QVERIFY(!back.m_bShowGrid && back.m_bSecondFlag);
    QCOMPARE(back.m_nGridSpacing, 24);
    QCOMPARE(back.m_ptScroll, (POINT{-30, 400}));
    QCOMPARE(back.m_ptReservedB, (POINT{5, 6}));
    QCOMPARE(back.m_strReservedB, QStringLiteral("rb"));
    QCOMPARE(back.m_nReservedD, 8);
    QCOMPARE(back.m_crGrid, COLORREF(0xF0F0F0));   // the grid colour is not stored
    QCOMPARE(FirstCutThatLoads(StoreRecord(full), [](const QByteArray& cut) {
                 CDisplayTabExtraData d;
                 LoadRecord(d, cut);
             }),
             -1);
}

void TestDisplayTabs::extraDataGoesToItsOwner()
{
    CDisplayTabMgr source;
    CDisplayTab* first = source.AddTab(40, QStringLiteral("a"), 0);
    CDisplayTab* second = source.AddTab(41, QStringLiteral("b"), 0);
    // Owner 999 is wrong on purpose. If it were written as it stands, the reader would find no tab
    // for the record.
    first->m_extraData = Settings(999, 20);   // writing stamps the owner ids
    second->m_extraData = Settings(999, 30);
    CArchive out;
    source.WriteTabExtraData(out);
    QCOMPARE(first->m_extraData.m_nOwnerId, 40);

    CDisplayTabMgr mgr;
    // The tabs are added in the opposite order to the source, so matching by position would swap
    // spacings 20 and 30.
    CDisplayTab* a = mgr.AddTab(41, QStringLiteral("b"), 0);
    CDisplayTab* b = mgr.AddTab(40, QStringLiteral("a"), 0);
    CArchive in(out.Data());
    // The caller passes the record count. The archive holds just the two records, and reading them
    // uses it up completely.
    mgr.ReadTabExtraData(in, 2);
    QCOMPARE(in.BytesLeft(), 0);
    QCOMPARE(a->m_extraData.m_nGridSpacing, 30);
    QCOMPARE(b->m_extraData.m_nGridSpacing, 20);
    QCOMPARE(b->m_extraData.m_nOwnerId, 40);   // the tab keeps its own owner id
    QCOMPARE(b->m_extraData.m_crGrid, COLORREF(0xF0F0F0));

    // owner 0: the first tab, whatever its id; an unknown owner or a negative one: dropped
    CArchive more;
    for (qint32 owner : {0, 555, -1}) {
        // Spacing 16 marks the record meant for the first tab and 99 the two that must be dropped,
        // so a 99 on a tab would give a wrong match away.
        CDisplayTabExtraData d = Settings(owner, owner == 0 ? 16 : 99);
        d.Serialize(more);
    }
    CArchive in2(more.Data());
    mgr.ReadTabExtraData(in2, 3);
    QCOMPARE(a->m_extraData.m_nGridSpacing, 16);
    QCOMPARE(b->m_extraData.m_nGridSpacing, 20);

    // SetExtraData of nothing changes nothing
    a->SetExtraData(nullptr);
    QCOMPARE(a->m_extraData.m_nGridSpacing, 16);
    // a count the bytes cannot hold is refused
    CArchive in3(more.Data());
    // The archive holds three records, so asking for a fourth has to throw.
    QVERIFY_THROWS_EXCEPTION(CArchiveException, mgr.ReadTabExtraData(in3, 4));
}

void TestDisplayTabs::tabGraphicsAttachByTabId()
{
    CDisplayTabMgr mgr;
    CDisplayTab* first = mgr.AddTab(300, QStringLiteral("first"), 0);
    CDisplayTab* other = mgr.AddTab(301, QStringLiteral("other"), 0);
    auto* g0 = new CGraphic;
    g0->m_nTabId = 0;   // the first tab, whatever its id
    auto* g1 = new CGraphic;
    g1->m_nTabId = 301;
    auto* orphan = new CGraphic;
    orphan->m_nTabId = 12345;   // no such tab: kept, attached to nothing
    auto* none = new CGraphic;
    none->m_nTabId = -1;
    for (CGraphic* g : {g0, g1, orphan, none})
        mgr.AttachTabGraphic(g);
    QCOMPARE(first->m_pBackgroundGraphic, g0);
    QCOMPARE(other->m_pBackgroundGraphic, g1);
    // The manager keeps graphics without a tab as well: two are attached and two are not, and all
    // four are in its list.
    QCOMPARE(mgr.m_tabGraphics.GetCount(), 4);

    // zero graphics read nothing; a graphic record this version cannot read is refused
    CArchive empty(QByteArray(4, '\0'));
    mgr.ReadTabGraphics(empty, 0);
    // The four bytes are still there, so the count comes from the argument and is not read from
    // the archive.
    QCOMPARE(empty.BytesLeft(), 4);
    CArchive one(QByteArray(64, '\0'));
    QVERIFY_THROWS_EXCEPTION(CArchiveException, mgr.ReadTabGraphics(one, 1));
    QCOMPARE(mgr.m_tabGraphics.GetCount(), 4);

    // Removes the tabs and the graphics together; the graphics were handed over in
    // AttachTabGraphic and the test does not delete them.
    mgr.DeleteAll();
    QCOMPARE(mgr.m_tabs.GetCount(), 0);
    QCOMPARE(mgr.m_tabGraphics.GetCount(), 0);
}

// Each tab is 110 wide and the row of tabs is centred, so the strip starts at 500 - 55 * tabs. The
// button starts 12 pixels after the last tab.
void TestDisplayTabs::stripLayout_data()
{
    QTest::addColumn<int>("tabs");
    QTest::addColumn<int>("stripLeft");
    QTest::addColumn<int>("buttonLeft");
    // canvas (0, 40, 1000, ...): centre 500
    QTest::newRow("no tab") << 0 << 500 << 512;
    // 500 - 55 = 445 for the strip, and 445 + 110 + 12 = 567 for the button.
    QTest::newRow("one tab") << 1 << 445 << 567;
    QTest::newRow("three tabs") << 3 << 335 << 677;
}

void TestDisplayTabs::stripLayout()
{
    QFETCH(int, tabs);
    QFETCH(int, stripLeft);
    QFETCH(int, buttonLeft);
    CDisplayTabMgr mgr;
    for (int i = 0; i < tabs; ++i)
        mgr.AddTab(i + 1, QStringLiteral("t"), 0);
    mgr.LayoutTabStrip(RECT{0, 40, 1000, 700});
    // The strip reserves 64 pixels after the tabs, but the button starts 12 pixels in and is 64
    // wide, so it ends 12 pixels past the strip. With one tab the strip ends at 619 and the button
    // at 631.
    QCOMPARE(mgr.m_rcStrip, (RECT{stripLeft, 40, stripLeft + 110 * tabs + 64, 68}));
    QCOMPARE(mgr.m_rcNewTabButton, (RECT{buttonLeft, 41, buttonLeft + 64, 65}));
    // The tabs follow each other from the strip's left edge without gaps.
    int x = stripLeft;
    for (CDisplayTab* tab : mgr.m_tabs.Items<CDisplayTab>()) {
        QCOMPARE(tab->m_rcTab, (RECT{x, 40, x + 110, 68}));
        x += 110;
    }
}

void TestDisplayTabs::hitTest()
{
    CDisplayTabMgr mgr;
    CDisplayTab* a = mgr.AddTab(1, QStringLiteral("a"), 0);
    CDisplayTab* b = mgr.AddTab(2, QStringLiteral("b"), 0);
    mgr.LayoutTabStrip(RECT{0, 0, 1000, 600});   // tabs at 390 and 500, button 622..686
    HitRecord hit;
    QCOMPARE(mgr.HitTest(395, 10, hit), int(CDisplayTabMgr::HIT_TAB));
    QCOMPARE(hit.m_nType, 78);
    QCOMPARE(hit.ObjectAs<CDisplayTab>(), a);
    // The last pixel inside tab b, which covers 500 to 610 and 0 to 28: right and bottom edges are
    // exclusive.
    QCOMPARE(mgr.HitTest(609, 27, hit), int(CDisplayTabMgr::HIT_TAB));
    QCOMPARE(hit.ObjectAs<CDisplayTab>(), b);
    // The button answers -1, apart from the tab code and the 0 of a miss, and the record then
    // names the manager itself.
    QCOMPARE(mgr.HitTest(630, 10, hit), -1);
    QCOMPARE(hit.m_nType, 79);
    QCOMPARE(hit.ObjectAs<CDisplayTabMgr>(), &mgr);
    // the button's last pixels lie right of the strip and still answer
    QCOMPARE(mgr.HitTest(680, 10, hit), -1);
    // Cleared so that the last check can tell whether the misses below wrote anything into the
    // record.
    hit.Reset();
    QCOMPARE(mgr.HitTest(200, 10, hit), 0);   // outside the strip
    QCOMPARE(mgr.HitTest(395, 28, hit), 0);   // below it
    QCOMPARE(mgr.HitTest(615, 10, hit), 0);   // in the strip, between the last tab and the button
    QVERIFY(!hit.m_pObject);
}

QTEST_GUILESS_MAIN(TestDisplayTabs)
#include "tst_displaytabs.moc"
