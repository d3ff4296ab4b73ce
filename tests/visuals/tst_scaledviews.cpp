// The pallet views that charts of kinds 16 to 18 would host: the scaled map,
// the manifest and the label orientation. Their layouts' numbers, their fixed
// tables and their records, byte for byte.

#include "RectMetaType.h"
#include "charts/Chart.h"
#include "platform/Random.h"
#include "visuals/ScaledManifest.h"
#include "visuals/ScaledMap.h"
#include "visuals/ScaledOrientation.h"

#include "ArchiveTesting.h"
#include "ByteBuilder.h"

#include <QtTest>

namespace {

// The reserved tail: 5 int32, 5 doubles, 1 int32, 5 booleans; the first int32
// and the first boolean as given.
ByteBuilder& Tail(ByteBuilder& b, qint32 firstInt = 0, bool firstBool = false)
{
    b.i32(firstInt).zeros(4 * 4).zeros(5 * 8).i32(0).b(firstBool).zeros(4);
    return b;
}

// A tail whose every slot is filled; only the first int32 and boolean may be kept.
ByteBuilder& BusyTail(ByteBuilder& b, qint32 firstInt, bool firstBool)
{
    b.i32(firstInt);
    for (int k = 1; k < 5; ++k)
        b.i32(100 + k);
    for (int k = 0; k < 5; ++k)
        b.f64(0.5 + k);
    b.i32(-9).b(firstBool);
    for (int k = 1; k < 5; ++k)
        b.u8(2);
    return b;
}

// Every cut-short copy of the bytes is refused by a fresh object of type T.
template <typename T> void ScaledViewsRefusesEveryCut(const QByteArray& full)
{
    QCOMPARE(FirstCutThatLoads(full,
                               [](const QByteArray& cut) {
                                   T object;
                                   LoadRecord(object, cut);
                               }),
             qint64(-1));
}

CScaledManifestPalletItem* AddItem(CScaledManifest& m, const char* col1, const char* col2, qint32 col3)
{
    auto* item = new CScaledManifestPalletItem;
    item->m_strCol1 = QString::fromLatin1(col1);
    item->m_strCol2 = QString::fromLatin1(col2);
    item->m_nCol3 = col3;
    m.m_Pallet.m_lstItems.AddTail(item);
    return item;
}

QStringList Col2s(const CNodeList& list)
{
    QStringList out;
    for (auto* item : list.Items<CScaledManifestPalletItem>())
        out << item->m_strCol2;
    return out;
}

// A manifest record with the given items (col1, col2, col3).
struct ItemRow
{
    const char* col1;
    const char* col2;
    qint32 col3;
};

QByteArray ManifestBytes(std::initializer_list<ItemRow> items, qint32 s1 = 3, qint32 s2 = -4, bool setting = true)
{
    ByteBuilder b;
    b.i32(s1).i32(s2).str("").str("").str("");
    Tail(b, 0, setting);
    b.str("Pallet 7").str("Dock 2").i32(qint32(items.size()));
    for (const ItemRow& r : items)
        b.str(QString::fromLatin1(r.col1)).str(QString::fromLatin1(r.col2)).i32(r.col3);
    return b;
}

// An orientation record with one pallet per id; pallet p has flags on at odd k
// unless allFalse.
QByteArray OrientationBytes(std::initializer_list<qint32> ids, bool allFalse = false)
{
    ByteBuilder b;
    b.i32(11).i32(12);
    Tail(b, 77, true);
    for (int k = 0; k < 8; ++k)
        b.str(QStringLiteral("t%1").arg(k));
    b.i32(qint32(ids.size()));
    for (qint32 id : ids) {
        b.i32(id).str(QStringLiteral("P%1").arg(id));
        for (int k = 0; k < 12; ++k)
            b.str(QStringLiteral("L%1").arg(k));
        for (int k = 0; k < 5; ++k)
            b.i32(id * 10 + k).b(!allFalse && k % 2 == 1);
    }
    return b;
}

} // namespace

class TestScaledViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // scaled map
    void mapFixedMarkers_data();
    void mapFixedMarkers();
    void mapGridLines_data();
    void mapGridLines();
    void mapPaletteFollowsTheProgramGenerator();
    void mapLayout_data();
    void mapLayout();
    void mapLayoutWithoutHostChartChangesNothing();
    void scroller_data();
    void scroller();
    void scrollerKeepsThumbWhenListEmpties();
    void mapRecordRoundTrip();
    void mapDefaultRecord();
    void mapRecordDropsReservedSlots();
    void mapRecordRefusesCuts();

    // manifest
    void manifestTpCopies_data();
    void manifestTpCopies();
    void manifestRecordRoundTrip();
    void manifestRecordDropsReservedStrings();
    void manifestTransientItemIsNeitherCountedNorWritten();
    void manifestLoadedTwiceHoldsOneCopy();
    void manifestRecordRefusesCuts();
    void manifestRecordRefusesImpossibleCounts_data();
    void manifestRecordRefusesImpossibleCounts();
    void manifestLayout();
    void manifestScroll_data();
    void manifestScroll();
    void manifestResetClearsFirstRowAndItems();

    // orientation
    void orientationRecordRoundTrip();
    void orientationLoadedTwiceHoldsOneCopy();
    void orientationRecordRefusesCuts();
    void orientationResetLeavesLastFourLabels();
    void orientationLayout();
};

// ---- scaled map -------------------------------------------------------------

void TestScaledViews::mapFixedMarkers_data()
{
    QTest::addColumn<bool>("post");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::newRow("first post") << true << 0 << "Post B3" << 298275 << 33356;
    QTest::newRow("post C2") << true << 4 << "Post C2" << 282950 << 18031;
    QTest::newRow("last post") << true << 5 << "Post D2" << 267625 << 18031;
    QTest::newRow("first location") << false << 0 << "A-D3" << 265614 << 32669;
    QTest::newRow("location A-E1") << false << 4 << "A-E1" << 252258 << 456;
    QTest::newRow("last location") << false << 8 << "A-G5" << 212377 << 59657;
}

void TestScaledViews::mapFixedMarkers()
{
    QFETCH(bool, post);
    QFETCH(int, index);
    CScaledMap map;
    const ScaledMapMarker& m = post ? map.m_aPosts[index] : map.m_aLocations[index];
    QTEST(m.m_strLabel, "label");
    QTEST(int(m.x), "x");
    QTEST(int(m.y), "y");
}

void TestScaledViews::mapGridLines_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("x1");
    QTest::addColumn<int>("y1");
    QTest::addColumn<int>("x2");
    QTest::addColumn<int>("y2");
    QTest::addColumn<QString>("label");
    QTest::newRow("H0") << true << 0 << 0 << 0 << 309952 << 0 << "0 m";
    QTest::newRow("H3") << true << 3 << 0 << 30000 << 309952 << 30000 << "30 m";
    QTest::newRow("H10") << true << 10 << 0 << 100000 << 309952 << 100000 << "100 m";
    // vertical labels count from x = 310000 towards smaller x
    QTest::newRow("V0") << false << 0 << 310000 << 0 << 310000 << 100000 << "0 m";
    QTest::newRow("V1") << false << 1 << 300000 << 0 << 300000 << 100000 << "10 m";
    QTest::newRow("V9") << false << 9 << 220000 << 0 << 220000 << 100000 << "90 m";
}

void TestScaledViews::mapGridLines()
{
    QFETCH(bool, horizontal);
    QFETCH(int, index);
    CScaledMap map;
    const ScaledGridLine& line = horizontal ? map.m_aGridH[index] : map.m_aGridV[index];
    QTEST(int(line.m_ptFrom.x), "x1");
    QTEST(int(line.m_ptFrom.y), "y1");
    QTEST(int(line.m_ptTo.x), "x2");
    QTEST(int(line.m_ptTo.y), "y2");
    QTEST(line.m_strLabel, "label");
}

void TestScaledViews::mapPaletteFollowsTheProgramGenerator()
{
    // Seeded with 1, the generator's first four values are 41, 18467, 6334 and 26500:
    // blue and red of entry 0, then of entry 1.
    vx::SRand(1);
    CScaledMap map;
    const ScaledTagColour* palette = map.m_Tags.m_aPalette;
    QCOMPARE(palette[0].m_crColour, vx::Rgb(18467 % 256, 0, 41));
    QCOMPARE(palette[1].m_crColour, vx::Rgb(26500 % 256, 2, 6334 % 256));
    QCOMPARE(vx::GreenOf(palette[99].m_crColour), 247);   // (int)(99 * 2.5)
    QCOMPARE(palette[37].m_strLabel, QStringLiteral("37"));
    for (const ScaledTagColour& c : map.m_Tags.m_aPalette) {
        QCOMPARE(c.m_crCopy, c.m_crColour);
        QCOMPARE(c.m_bFlag, quint8(0));
    }

    // the same seed gives the same palette
    vx::SRand(1);
    CScaledMap again;
    for (int i = 0; i < ScaledTagRegistry::kPaletteSize; ++i)
        QCOMPARE(again.m_Tags.m_aPalette[i].m_crColour, palette[i].m_crColour);
    QCOMPARE(map.m_Tags.m_penTag.m_nWidth, 2);
    QCOMPARE(map.m_Tags.m_penTag.m_crColour, vx::Rgb(204, 0, 0));
}

void TestScaledViews::mapLayout_data()
{
    QTest::addColumn<RECT>("plot");   // its left edge is replaced by 12
    QTest::addColumn<int>("tags");
    QTest::addColumn<RECT>("map");
    QTest::addColumn<RECT>("panel");
    QTest::addColumn<RECT>("list");
    QTest::addColumn<RECT>("track");
    QTest::addColumn<RECT>("thumb");
    QTest::addColumn<int>("visible");
    QTest::addColumn<float>("mmPerPixel");
    QTest::addColumn<float>("viewHeight");
    QTest::addColumn<float>("scaleX");
    QTest::addColumn<float>("scaleY");

    // right edge 512: map left trunc(500 / 2.5 + 12) = 212, panel right 200;
    // panel bottom trunc(300 / 3 + 30 + 12) = 142; list from 142 + 21 - 1
    QTest::newRow("worked example, four tags")
        << RECT{40, 30, 512, 330} << 4 << RECT{212, 30, 512, 330} << RECT{12, 30, 200, 142}
        << RECT{12, 162, 200, 330} << RECT{191, 163, 199, 328} << RECT{192, 163, 198, 328} << 4
        << 70000.0f / 300 << 70000.0f << 188.0f / 120000 << 112.0f / 30;
    // track 85 high: 5 rows of 16 fit; 4.25 pixels per tag
    QTest::newRow("twenty tags")
        << RECT{0, 20, 262, 200} << 20 << RECT{112, 20, 262, 200} << RECT{12, 20, 100, 92}
        << RECT{12, 112, 100, 200} << RECT{91, 113, 99, 198} << RECT{92, 113, 98, 134} << 5
        << 70000.0f / 150 << 84000.0f << 88.0f / 120000 << 2.4f;
    // 88 / 2.5 + 12 = 47.2 and 100 / 3 + 12 = 45.33 are cut; no tags, so the thumb
    // keeps its zero top and bottom
    QTest::newRow("truncated edges, no tags")
        << RECT{12, 0, 100, 100} << 0 << RECT{47, 0, 100, 100} << RECT{12, 0, 35, 45}
        << RECT{12, 65, 35, 100} << RECT{26, 66, 34, 98} << RECT{27, 0, 33, 0} << 0
        << 70000.0f / 53 << 100 * (70000.0f / 53) << 23.0f / 120000 << 1.5f;
}

void TestScaledViews::mapLayout()
{
    QFETCH(RECT, plot);
    QFETCH(int, tags);
    QFETCH(RECT, map);
    QFETCH(RECT, panel);
    QFETCH(RECT, list);
    CChart chart;
    chart.m_rcPlot = plot;
    CScaledMap m;
    m.m_pChart = &chart;
    for (int i = 0; i < tags; ++i)
        m.m_Tags.m_lstTags.AddTail(new CScaledMapEPC);
    m.Layout(RECT{});

    QCOMPARE(chart.m_rcPlot.left, 12);
    QCOMPARE(m.m_rcMap, map);
    QCOMPARE(m.m_rcMapCaption, (RECT{map.left, map.top - 16, map.right, map.top}));
    QCOMPARE(m.m_rcTagPanel, panel);
    QCOMPARE(m.m_rcPanelCaption, (RECT{panel.left, panel.top - 16, panel.right, panel.top}));
    QCOMPARE(m.m_rcTagList, list);
    QCOMPARE(m.m_rcListCaption, (RECT{list.left, list.top - 16, list.right, list.top}));
    QTEST(m.m_Scroller.m_rcTrack, "track");
    QTEST(m.m_Scroller.m_rcThumb, "thumb");
    QTEST(int(m.m_Scroller.m_nVisible), "visible");
    QCOMPARE(m.m_Scroller.m_nCount, tags);
    QCOMPARE(m.m_Scroller.m_nRowHeight, 16);
    QTEST(m.m_fMmPerPixel, "mmPerPixel");
    QTEST(m.m_fViewHeight, "viewHeight");
    QCOMPARE(m.m_Tags.m_rcPanel, panel);
    QTEST(m.m_Tags.m_fScaleX, "scaleX");
    QTEST(m.m_Tags.m_fScaleY, "scaleY");
}

void TestScaledViews::mapLayoutWithoutHostChartChangesNothing()
{
    CScaledMap m;
    m.Layout(RECT{0, 0, 500, 300});
    QCOMPARE(m.m_rcMap, RECT{});
    QCOMPARE(m.m_rcTagList, RECT{});
    QCOMPARE(m.m_fMmPerPixel, 1.0f);
    QCOMPARE(m.m_fViewHeight, 1.0f);
}

void TestScaledViews::scroller_data()
{
    QTest::addColumn<RECT>("list");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("rowHeight");
    QTest::addColumn<RECT>("track");
    QTest::addColumn<int>("visible");
    QTest::addColumn<RECT>("thumb");
    // track 200 high: 12 rows of 16 fit; 10 pixels per item
    QTest::newRow("more items than fit") << RECT{0, 0, 100, 202} << 20 << 16 << RECT{91, 0, 99, 200} << 12
                                         << RECT{92, 0, 98, 120};
    QTest::newRow("all items fit") << RECT{0, 0, 100, 202} << 5 << 16 << RECT{91, 0, 99, 200} << 5
                                   << RECT{92, 0, 98, 200};
    QTest::newRow("offset track") << RECT{50, 40, 150, 142} << 8 << 20 << RECT{141, 40, 149, 140} << 5
                                  << RECT{142, 40, 148, 102};
    // no row height to divide by: nothing fits, the thumb stays
    QTest::newRow("zero row height") << RECT{0, 0, 100, 202} << 5 << 0 << RECT{91, 0, 99, 200} << 0
                                     << RECT{92, 0, 98, 0};
}

void TestScaledViews::scroller()
{
    QFETCH(RECT, list);
    QFETCH(int, count);
    QFETCH(int, rowHeight);
    ScaledListScroller s;
    QCOMPARE(s.Layout(list, count, rowHeight, 99, 10), 0);
    QTEST(s.m_rcTrack, "track");
    QTEST(int(s.m_nVisible), "visible");
    QTEST(s.m_rcThumb, "thumb");
    QCOMPARE(s.m_nFirst, 0);
}

void TestScaledViews::scrollerKeepsThumbWhenListEmpties()
{
    ScaledListScroller s;
    s.Layout(RECT{0, 0, 100, 202}, 20, 16, 0, 10);
    const RECT thumb = s.m_rcThumb;
    QCOMPARE(s.Update(0, 16), 0);
    QCOMPARE(s.m_nVisible, 0);
    QCOMPARE(s.m_nCount, 0);
    QCOMPARE(s.m_rcThumb, thumb);
}

void TestScaledViews::mapRecordRoundTrip()
{
    ByteBuilder b;
    b.i32(7).i32(-8).i32(9);
    for (int k = 0; k < 16; ++k)
        b.i32(k + 1).i32(-(k + 1) * 100);
    b.i32(123456).i32(-654).f32(1234.5f);
    Tail(b);

    CScaledMap map;
    QCOMPARE(LoadRecord(map, b), qint64(0));
    QCOMPARE(map.m_nSetting1, 7);
    QCOMPARE(map.m_nSetting2, -8);
    QCOMPARE(map.m_nSetting3, 9);
    QCOMPARE(map.m_aSettingA[15], 16);
    QCOMPARE(map.m_aSettingB[15], -1600);
    QCOMPARE(map.m_ptViewOrigin, (POINT{123456, -654}));
    QCOMPARE(map.m_fViewWidth, 1234.5f);
    // what is not stored keeps its constructor values
    QCOMPARE(map.m_aPosts[0].m_strLabel, QStringLiteral("Post B3"));
    QCOMPARE(map.m_aGridV[9].m_strLabel, QStringLiteral("90 m"));
    QCOMPARE(map.m_fMmPerPixel, 1.0f);
    QCOMPARE(StoreRecord(map), b.data());
}

void TestScaledViews::mapDefaultRecord()
{
    ByteBuilder b;
    b.zeros(3 * 4 + 32 * 4).i32(240000).i32(50000).f32(70000.0f);
    Tail(b);
    CScaledMap map;
    QCOMPARE(StoreRecord(map), b.data());
    QCOMPARE(b.data().size(), 12 + 128 + 8 + 4 + 69);
}

void TestScaledViews::mapRecordDropsReservedSlots()
{
    ByteBuilder busy;
    busy.zeros(3 * 4 + 32 * 4).i32(1).i32(2).f32(3.0f);
    BusyTail(busy, 5, true);
    ByteBuilder clean;
    clean.zeros(3 * 4 + 32 * 4).i32(1).i32(2).f32(3.0f);
    Tail(clean);
    CScaledMap map;
    QCOMPARE(LoadRecord(map, busy), qint64(0));
    QCOMPARE(StoreRecord(map), clean.data());
}

void TestScaledViews::mapRecordRefusesCuts()
{
    CScaledMap map;
    ScaledViewsRefusesEveryCut<CScaledMap>(StoreRecord(map));
}

// ---- manifest ---------------------------------------------------------------

void TestScaledViews::manifestTpCopies_data()
{
    QTest::addColumn<QString>("col2");
    QTest::addColumn<bool>("copied");
    QTest::newRow("tp-04") << "tp-04" << true;
    QTest::newRow("tp alone") << "tp" << true;
    QTest::newRow("only t") << "t" << false;
    QTest::newRow("upper case TP") << "TP1" << false;
    QTest::newRow("mixed case Tp") << "Tp1" << false;
    QTest::newRow("tp later in the text") << "xtp" << false;
    QTest::newRow("empty") << "" << false;
}

void TestScaledViews::manifestTpCopies()
{
    QFETCH(QString, col2);
    QFETCH(bool, copied);
    const QByteArray bytes = ManifestBytes({{"A1", col2.toLatin1().constData(), 5}});
    CScaledManifest m;
    QCOMPARE(LoadRecord(m, bytes), qint64(0));
    QCOMPARE(m.m_Pallet.m_lstItems.GetCount(), 1);
    QCOMPARE(m.m_Pallet.m_lstTpItems.GetCount(), copied ? 1 : 0);
    if (copied) {
        auto* copy = m.m_Pallet.m_lstTpItems.FirstAs<CScaledManifestPalletItem>();
        QCOMPARE(copy->m_strCol1, QStringLiteral("A1"));
        QCOMPARE(copy->m_strCol2, col2);
        QCOMPARE(copy->m_nCol3, 5);
    }
    // only the list itself is written: the copy comes back from the rule
    QCOMPARE(StoreRecord(m), bytes);
}

void TestScaledViews::manifestRecordRoundTrip()
{
    const QByteArray bytes = ManifestBytes({{"A1", "tp-04", 5}, {"B2", "t", -1}, {"C3", "TP9", 0}, {"D4", "tp", 2}});
    CScaledManifest m;
    QCOMPARE(LoadRecord(m, bytes), qint64(0));
    QCOMPARE(m.m_nSetting1, 3);
    QCOMPARE(m.m_nSetting2, -4);
    QVERIFY(m.m_bSetting);
    QCOMPARE(m.m_Pallet.m_strText1, QStringLiteral("Pallet 7"));
    QCOMPARE(m.m_Pallet.m_strText2, QStringLiteral("Dock 2"));
    QCOMPARE(Col2s(m.m_Pallet.m_lstItems), (QStringList{"tp-04", "t", "TP9", "tp"}));
    QCOMPARE(Col2s(m.m_Pallet.m_lstTpItems), (QStringList{"tp-04", "tp"}));
    // loading ends with a reset, which counts the items
    QCOMPARE(m.m_nCount, 4);
    const QByteArray stored = StoreRecord(m);
    QCOMPARE(stored, bytes);

    CScaledManifest again;
    LoadRecord(again, stored);
    QCOMPARE(Col2s(again.m_Pallet.m_lstItems), Col2s(m.m_Pallet.m_lstItems));
    QCOMPARE(Col2s(again.m_Pallet.m_lstTpItems), Col2s(m.m_Pallet.m_lstTpItems));
}

void TestScaledViews::manifestRecordDropsReservedStrings()
{
    ByteBuilder b;
    b.i32(0).i32(0).str("one").str("two").str("three");
    BusyTail(b, 9, false).str("").str("").i32(0);
    CScaledManifest m;
    QCOMPARE(LoadRecord(m, b), qint64(0));
    QVERIFY(!m.m_bSetting);
    ByteBuilder clean;
    clean.i32(0).i32(0).str("").str("").str("");
    Tail(clean).str("").str("").i32(0);
    QCOMPARE(StoreRecord(m), clean.data());
}

void TestScaledViews::manifestTransientItemIsNeitherCountedNorWritten()
{
    CScaledManifest m;
    m.m_nSetting1 = 3;
    m.m_nSetting2 = -4;
    m.m_bSetting = true;
    m.m_Pallet.m_strText1 = QStringLiteral("Pallet 7");
    m.m_Pallet.m_strText2 = QStringLiteral("Dock 2");
    AddItem(m, "A1", "tp-04", 5);
    AddItem(m, "X", "tp-99", 1)->m_bTransient = true;
    AddItem(m, "B2", "t", -1);
    QCOMPARE(StoreRecord(m), ManifestBytes({{"A1", "tp-04", 5}, {"B2", "t", -1}}));
}

void TestScaledViews::manifestLoadedTwiceHoldsOneCopy()
{
    const QByteArray bytes = ManifestBytes({{"A1", "tp-04", 5}, {"B2", "t", -1}});
    CScaledManifest m;
    LoadRecord(m, bytes);
    LoadRecord(m, bytes);
    QCOMPARE(m.m_Pallet.m_lstItems.GetCount(), 2);
    QCOMPARE(m.m_Pallet.m_lstTpItems.GetCount(), 1);
    QCOMPARE(StoreRecord(m), bytes);
}

void TestScaledViews::manifestRecordRefusesCuts()
{
    ScaledViewsRefusesEveryCut<CScaledManifest>(ManifestBytes({{"A1", "tp-04", 5}, {"B2", "t", -1}}));
}

void TestScaledViews::manifestRecordRefusesImpossibleCounts_data()
{
    QTest::addColumn<qint32>("count");
    QTest::newRow("negative") << qint32(-1);
    QTest::newRow("beyond the bound") << qint32(32001);
    QTest::newRow("more than the bytes hold") << qint32(4);
}

void TestScaledViews::manifestRecordRefusesImpossibleCounts()
{
    QFETCH(qint32, count);
    QByteArray bytes = ManifestBytes({{"A1", "B", 5}});
    // the count sits just before the one item record (two one-letter strings and an int32)
    const int at = bytes.size() - (6 + 8 + 4) - 4;
    bytes.replace(at, 4, ByteBuilder().i32(count).data());
    CScaledManifest m;
    QVERIFY_THROWS_EXCEPTION(CArchiveException, LoadRecord(m, bytes));
}

void TestScaledViews::manifestLayout()
{
    CChart chart;
    chart.m_rcBitmap = RECT{100, 50, 400, 300};
    chart.m_rcChart = RECT{100, 50, 400, 300};
    chart.m_rcPlot = RECT{40, 10, 290, 240};
    CScaledManifest m;
    m.m_pChart = &chart;
    for (int i = 0; i < 20; ++i)
        AddItem(m, "A", "B", i);
    m.Layout(RECT{});

    QCOMPARE(chart.m_rcPlot.left, 12);
    QCOMPARE(chart.m_rcTitle, (RECT{100, 32, 400, 50}));
    QCOMPARE(m.m_rcHeader, (RECT{4, 4, 296, 44}));
    QCOMPARE(m.m_rcScroll, (RECT{285, 48, 299, 248}));
    QCOMPARE(m.m_rcList, (RECT{0, 48, 285, 250}));
    // 202 / 20 = 10 rows; the track is 200 high, 10 pixels per item
    QCOMPARE(m.m_nCount, 20);
    QCOMPARE(m.m_nVisible, 10);
    QCOMPARE(m.m_rcThumb, (RECT{286, 48, 298, 148}));
}

void TestScaledViews::manifestScroll_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("visible");
    QTest::addColumn<int>("thumbTop");
    QTest::addColumn<int>("thumbBottom");
    // list area and track both 200 high from y = 48
    QTest::newRow("twenty items") << 20 << 10 << 48 << 148;
    QTest::newRow("five items") << 5 << 5 << 48 << 248;
    QTest::newRow("no items") << 0 << 0 << 0 << 0;
}

void TestScaledViews::manifestScroll()
{
    QFETCH(int, items);
    CScaledManifest m;
    m.m_rcList = RECT{0, 48, 185, 248};
    m.m_rcScroll = RECT{185, 48, 199, 248};
    for (int i = 0; i < items; ++i)
        AddItem(m, "A", "B", i);
    QCOMPARE(m.UpdateScroll(), 0);
    QCOMPARE(m.m_nCount, items);
    QTEST(int(m.m_nVisible), "visible");
    QTEST(int(m.m_rcThumb.top), "thumbTop");
    QTEST(int(m.m_rcThumb.bottom), "thumbBottom");
}

void TestScaledViews::manifestResetClearsFirstRowAndItems()
{
    CScaledManifest m;
    auto* item = AddItem(m, "A", "tp", 1);
    item->m_lstRunTime.AddTail(new CNode);
    item->m_aRunWords[2] = 7;
    item->m_dRunValue = 2.5;
    m.m_nFirst = 3;
    m.m_aRunWords[10] = 9;
    m.Reset();
    QCOMPARE(m.m_nFirst, 0);
    QCOMPARE(m.m_aRunWords[10], 0u);
    QVERIFY(item->m_lstRunTime.IsEmpty());
    QCOMPARE(item->m_aRunWords[2], 0);
    QCOMPARE(item->m_dRunValue, 0.0);
    QCOMPARE(m.m_nCount, 1);
    QCOMPARE(item->m_strCol2, QStringLiteral("tp"));
}

// ---- orientation ------------------------------------------------------------

void TestScaledViews::orientationRecordRoundTrip()
{
    const QByteArray bytes = OrientationBytes({5, 6});
    CScaledOrientation o;
    QCOMPARE(LoadRecord(o, bytes), qint64(0));
    QCOMPARE(o.m_nSetting1, 11);
    QCOMPARE(o.m_nSetting2, 12);
    QCOMPARE(o.m_nSetting3, 77);
    QVERIFY(o.m_bSetting);
    QCOMPARE(o.m_aTexts[7], QStringLiteral("t7"));
    QCOMPARE(o.m_lstPallets.GetCount(), 2);
    auto* p = o.m_lstPallets.FirstAs<CScaledOrientationPallet>();
    QCOMPARE(p->id, 5);
    QCOMPARE(p->m_strName, QStringLiteral("P5"));
    QCOMPARE(p->m_aLabels[11].m_strText, QStringLiteral("L11"));
    QCOMPARE(p->m_aValues[4], 54);
    QVERIFY(p->m_aFlags[3] && !p->m_aFlags[4]);
    // loading ends with a reset
    QVERIFY(p->m_bFresh);
    QCOMPARE(p->m_aLabels[0].m_fValue, -100.0f);
    QCOMPARE(o.m_fRangeA, -1.0e7f);
    QCOMPARE(StoreRecord(o), bytes);

    // a pallet whose flags are all false stores five 0 bytes after its values
    const QByteArray allFalse = OrientationBytes({8}, true);
    CScaledOrientation quiet;
    LoadRecord(quiet, allFalse);
    QCOMPARE(StoreRecord(quiet), allFalse);
}

void TestScaledViews::orientationLoadedTwiceHoldsOneCopy()
{
    const QByteArray bytes = OrientationBytes({5, 6});
    CScaledOrientation o;
    LoadRecord(o, bytes);
    LoadRecord(o, bytes);
    QCOMPARE(o.m_lstPallets.GetCount(), 2);
    QCOMPARE(StoreRecord(o), bytes);
}

void TestScaledViews::orientationRecordRefusesCuts() { ScaledViewsRefusesEveryCut<CScaledOrientation>(OrientationBytes({5})); }

void TestScaledViews::orientationResetLeavesLastFourLabels()
{
    CScaledOrientation o;
    auto* p = new CScaledOrientationPallet;
    o.m_lstPallets.AddTail(p);
    for (auto& label : p->m_aLabels) {
        label.m_lstMarks.AddTail(new CNode);
        label.m_fValue = 3.0f;
        label.m_nRunWord = 4;
    }
    p->m_bFresh = false;
    o.m_fRangeB = 1.0f;
    o.Reset();
    QVERIFY(p->m_bFresh);
    QCOMPARE(o.m_fRangeB, -1.0e7f);
    for (int k = 0; k < CScaledOrientationPallet::kLabels; ++k) {
        const bool reset = k < 8;
        QCOMPARE(p->m_aLabels[k].m_lstMarks.GetCount(), reset ? 0 : 1);
        QCOMPARE(p->m_aLabels[k].m_fValue, reset ? -100.0f : 3.0f);
        QCOMPARE(p->m_aLabels[k].m_nRunWord, reset ? 0u : 4u);
    }
}

void TestScaledViews::orientationLayout()
{
    CChart chart;
    chart.m_rcChart = RECT{30, 60, 330, 260};
    chart.m_rcPlot = RECT{50, 0, 300, 200};
    CScaledOrientation o;
    o.Layout(RECT{});   // no host chart: nothing to do
    o.m_pChart = &chart;
    o.Layout(RECT{});
    QCOMPARE(chart.m_rcPlot, (RECT{12, 0, 300, 200}));
    QCOMPARE(chart.m_rcTitle, (RECT{30, 42, 330, 60}));
}

QTEST_GUILESS_MAIN(TestScaledViews)
#include "tst_scaledviews.moc"
