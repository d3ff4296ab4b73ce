// The pallet analyses without a chart: the read analysis with its statistic
// rows and default tests, and the image pallet analyses with their drop zones
// and EPC tags. Their defaults and their records, byte for byte.

#include "platform/Random.h"
#include "visuals/ScaledAnalysis.h"
#include "visuals/ScaledIMGAnalysis.h"
#include "visuals/ScaledManifest.h"

#include "ArchiveTesting.h"
#include "ByteBuilder.h"

#include <QtTest>
#include <array>
#include <set>
#include <vector>

namespace {

using Ints = std::array<qint32, 10>;
using Doubles = std::array<double, 10>;

// The extension block: ten int32, ten int32 flags, ten doubles, ten empty strings.
ByteBuilder& Extension(ByteBuilder& b, const Ints& ints, const Ints& flags = {}, const Doubles& doubles = {})
{
    // The numbers take 40 + 40 + 80 = 160 bytes ahead of the strings. A shorter braced list leaves
    // its remaining slots zero, so {2, 2, 0, 3} also writes six zero integers.
    for (qint32 v : ints)
        b.i32(v);
    for (qint32 v : flags)
        b.i32(v);
    for (double v : doubles)
        b.f64(v);
    for (int k = 0; k < 10; ++k)
        b.str("");
    return b;
}

// Every cut-short copy of the bytes is refused by a fresh object of type T.
template <typename T> void ScaledAnalysesRefusesEveryCut(const QByteArray& full)
{
    // The value -1 means that no cut loaded. Each cut gets a new object, so nothing left by an
    // earlier failed load can influence the next one.
    QCOMPARE(FirstCutThatLoads(full,
                               [](const QByteArray& cut) {
                                   T object;
                                   LoadRecord(object, cut);
                               }),
             qint64(-1));
}

// ---- read analysis ----

struct TestRow
{
    // The fields stand in record order, with code2 ahead of code, and the rows are filled by
    // position: {101, 1, 2, 3, ...} means code2 = 2 and code = 3. Changing the order here silently
    // changes every expected row.
    qint32 id;
    qint32 mode;
    qint32 code2;
    qint32 code;
    qint32 kind;
    double limit;
    double limit2;
};

// Writes 36 bytes for each test: five int32 and two doubles. The test's text is not part of the
// record.
ByteBuilder& Test(ByteBuilder& b, const TestRow& t)
{
    return b.i32(t.id).i32(t.mode).i32(t.code2).i32(t.code).i32(t.kind).f64(t.limit).f64(t.limit2);
}

TestRow RowOf(const CScaledAnalysisTest& t)
{
    return TestRow{t.id, t.m_nMode, t.m_nCode2, t.m_nCode, t.m_nKind, t.m_dLimit, t.m_dLimit2};
}

// An analysis record: two tests in list 4, one in list 3, none in list 2, one in
// list 1, then the given info records (id, value, value2, text).
struct InfoRow
{
    qint32 id;
    qint32 value;
    qint32 value2;
    const char* text;
};

// The id takes bytes 0 to 3, the info count bytes 4 to 7 and the bool byte 8; the extension block
// starts at 9. The four test rows are fixed, whatever counts says, so a caller can pass counts
// that disagree with the rows to get a damaged record.
QByteArray AnalysisBytes(std::initializer_list<InfoRow> infos, const Ints& counts = {2, 1, 0, 1})
{
    ByteBuilder b;
    b.i32(42).i32(qint32(infos.size())).b(true);
    Extension(b, counts, {1});
    // The first row has a different value in each field, so two swapped fields show up when it is
    // read back. The leading digit of an id tells the place in the record, not the list number:
    // 101 and 102 go to list 4, 201 to list 3 and 401 to list 1.
    Test(b, {101, 1, 2, 3, 4, 5.5, 6.5});
    Test(b, {102, 0, 7, 8, 0, -1.0, 0.0});
    Test(b, {201, 1, 9, 9, 2, 250.0, 0.25});
    Test(b, {401, 0, 11, 12, 1, 4000.0, 4000.0});
    for (const InfoRow& i : infos)
        b.i32(i.id).i32(i.value).i32(i.value2).str(QString::fromLatin1(i.text));
    return b;
}

// ---- image analyses ----

struct DropRow
{
    qint32 id;
    RECT zone;
    const char* name;
};

// Two columns of three zones: drops 1 to 3 share the x range 33333 to 34475, drops 4 to 6 the
// range 31533 to 32666. The order counts, as the default records are compared byte for byte.
const DropRow kDefaultDrops[] = {
    {1, {33333, 18225, 34475, 19225}, "Pallet 1"}, {2, {33333, 19625, 34475, 20750}, "Pallet 2"},
    {3, {33333, 21400, 34475, 22550}, "Pallet 3"}, {4, {31533, 18200, 32666, 19225}, "Pallet 4"},
    {5, {31533, 19900, 32666, 20600}, "Pallet 5"}, {6, {31533, 21200, 32666, 22700}, "Pallet 6"},
};

ByteBuilder& Rect(ByteBuilder& b, const RECT& r) { return b.i32(r.left).i32(r.top).i32(r.right).i32(r.bottom); }

ByteBuilder& DefaultColours(ByteBuilder& b)
{
    // COLORREF 0x00BBGGRR: grey, pale yellow, amber, mint
    return b.i32(0xC0C0C0).i32(0x66FFFF).i32(0x24ADE5).i32(0xE5FFCC);
}

ByteBuilder& DefaultDrops(ByteBuilder& b)
{
    // The id comes out first because b.i32 runs as an argument of Rect, before Rect writes the
    // four edges. The four floats and the name follow.
    for (const DropRow& d : kDefaultDrops)
        Rect(b.i32(d.id), d.zone).f32(0).f32(0).f32(0).f32(0).str(QString::fromLatin1(d.name));
    return b;
}

// Two drops (the first with floats 3, 0, 1, 2 = 0.25, 1.5, 2.5, 3.5) and one tag.
ByteBuilder& SampleBody(ByteBuilder& b, qint32 flagA = 0)
{
    // Slot 0 holds the drop count and slot 7 the tag count, so they must match the two drops and
    // one tag written below. Slots 4 to 6 carry the parameters 11, 12 and 13.
    Extension(b, {2, 0, 0, 0, 11, 12, 13, 1, 0, 0}, {flagA, 1, 0}, {1.5, 2.5, 3.5});
    b.i32(1).i32(2).i32(3).i32(4);
    Rect(b.i32(9), RECT{1, 2, 3, 4}).f32(0.25f).f32(1.5f).f32(2.5f).f32(3.5f).str("Zone 9");
    // Left is greater than right and top greater than bottom here, and the values are negative.
    // The round trip expects them back unchanged, so loading must not normalise a rectangle.
    Rect(b.i32(10), RECT{-5, -6, -7, -8}).f32(0).f32(0).f32(0).f32(0).str("");
    b.i32(31).str("3034F0").i32(0).b(false).i32(0).f64(0.0);
    return b;
}

QByteArray SampleIMG(qint32 ignored = 0)
{
    ByteBuilder b;
    // These 17 bytes (4 + 4 + 1 + 4 + 4) come before the extension block;
    // imgRecordRefusesImpossibleCounts counts on that offset.
    b.i32(17).i32(ignored).b(true).i32(5).i32(6);
    return SampleBody(b);
}

QByteArray SampleDual(qint32 flagA)
{
    ByteBuilder b;
    // The dual record has a bounds rectangle and four settings after its id, 36 bytes in all
    // before the extension block, with no ignored int32 and no bool. From the block on it matches
    // the other image record.
    Rect(b.i32(18), RECT{10, 20, 30, 40}).i32(1).i32(2).i32(3).i32(4);
    return SampleBody(b, flagA);
}

QStringList DropNames(const CScaledIMGAnalysisBase& a)
{
    QStringList out;
    for (auto* d : a.m_lstDrops.Items<CScaledIMGPalletDrop>())
        out << d->m_strName;
    return out;
}

} // namespace

class TestScaledAnalyses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // read analysis
    void analysisRows_data();
    void analysisRows();
    void analysisDefaultTests();
    void analysisRowsOffEnablesNoRowButKeepsTests();
    void analysisResetRunKeepsRowSettings();
    void analysisDefaultRecordWritesLastListFirst();
    void analysisRecordRoundTrip();
    void analysisInfoWithoutIdGetsFreshOne();
    void analysisLoadedTwiceHoldsOneCopy();
    void analysisInfoResetResetsItsManifest();
    void analysisRecordRefusesImpossibleCounts_data();
    void analysisRecordRefusesImpossibleCounts();
    void analysisRecordRefusesCuts();

    // image analyses
    void imgDefaultRecord();
    void dualDefaultRecord();
    void imgRecordRoundTrip();
    void imgRecordDropsReservedValues();
    void dualKeepsFirstFlagSet();
    void imgWithoutDropsLoadsNone();
    void imgLoadedTwiceHoldsOneCopy();
    void imgRecordRefusesCuts();
    void dualShortBoundsIsEndOfFile();
    void imgRecordRefusesImpossibleCounts_data();
    void imgRecordRefusesImpossibleCounts();
    void imgResetRun();
};

// ---- read analysis ------------------------------------------------------------

void TestScaledAnalyses::analysisRows_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("param");
    QTest::addColumn<bool>("enabled");
    const char* names[] = {"Total Reads", "Read Rate", "RSSI Avg All", "% All Reads", "% Pallet Found",
                           "RSSI Avg Pallet Labels", "Read Rate Pallet Labels", "Motion Pallet Labels",
                           "Items Found", "Theta Dist (cumulative avg)", "Theta Dist (moving avg)"};
    // All three arrays need one entry per row, since the loop runs to a fixed 11. The true entries
    // are rows 0, 1, 2, 5 and 6, which is the count of 5 that analysisDefaultTests expects.
    const double params[] = {2000, 3000, 3000, 2000, 2000, 3000, 2000, 2000, 2000, 2000, 2000};
    const bool enabled[] = {true, true, true, false, false, true, true, false, false, false, false};
    for (int i = 0; i < 11; ++i)
        QTest::newRow(names[i]) << i << QString::fromLatin1(names[i]) << params[i] << enabled[i];
}

void TestScaledAnalyses::analysisRows()
{
    QFETCH(int, index);
    CScaledAnalysis a;
    const ScaledStatRow& row = a.m_aRows[index];
    // QTEST takes the expected value from the named column of the current data row, so name, param
    // and enabled need no fetch of their own.
    QTEST(row.m_strName, "name");
    QTEST(row.m_dParam, "param");
    QTEST(row.m_bEnabled, "enabled");
}

void TestScaledAnalyses::analysisDefaultTests()
{
    CScaledAnalysis a;
    QCOMPARE(a.m_nEnabledRows, 5);
    QCOMPARE(a.m_dSettingRun, 8000.0);
    QVERIFY(a.m_lstInfo.IsEmpty());
    QVERIFY(a.m_lstTests2.IsEmpty());
    const struct
    {
        const CNodeList* list;
        std::vector<TestRow> tests;   // ids left 0: checked apart
    } expected[] = {
        {&a.m_lstTests3, {{0, 0, 5, 5, 0, 2500.0, 0.0}, {0, 0, 2, 2, 0, 500.0, 0.0}}},
        {&a.m_lstTests4, {{0, 0, 5, 5, 0, 1500.0, 0.0}, {0, 0, 2, 2, 0, 500.0, 0.0}}},
        {&a.m_lstTests1,
         {{0, 1, 11, 11, 2, 4000.0, 4000.0}, {0, 1, 1, 1, 0, -1.0, 0.4000000059604645}, {0, 1, 2, 2, 2, -1.0, -0.1}}},
    };
    for (const auto& e : expected) {
        // Checked first, because the inner loop indexes the expected rows with k and a longer list
        // would run past their end.
        QCOMPARE(size_t(e.list->GetCount()), e.tests.size());
        std::set<qint32> ids;
        int k = 0;
        for (auto* t : e.list->Items<CScaledAnalysisTest>()) {
            QVERIFY(t->id >= 1 && t->id <= 31999);
            // A set swallows duplicates, so the size comparison after the loop proves the ids of
            // one list distinct. Ids of different lists are not compared with each other.
            ids.insert(t->id);
            TestRow got = RowOf(*t);
            got.id = 0;
            const TestRow& want = e.tests[size_t(k++)];
            QCOMPARE(got.mode, want.mode);
            QCOMPARE(got.code2, want.code2);
            QCOMPARE(got.code, want.code);
            QCOMPARE(got.kind, want.kind);
            QCOMPARE(got.limit, want.limit);
            QCOMPARE(got.limit2, want.limit2);
            QVERIFY(t->m_strText.isEmpty());
        }
        QCOMPARE(ids.size(), e.tests.size());
    }
}

void TestScaledAnalyses::analysisRowsOffEnablesNoRowButKeepsTests()
{
    CScaledAnalysis a;
    a.m_bRowsOff = true;
    // The constructor has already added its tests. The total must still be 3 + 0 + 2 + 2 = 7 after
    // this second call and not 14, so the call has to replace the tests, while the flag affects
    // only the rows.
    a.SetDefaultTests();
    QCOMPARE(a.m_nEnabledRows, 0);
    for (const ScaledStatRow& row : a.m_aRows)
        QVERIFY(!row.m_bEnabled);
    QCOMPARE(a.m_lstTests1.GetCount() + a.m_lstTests2.GetCount() + a.m_lstTests3.GetCount()
                 + a.m_lstTests4.GetCount(),
             7);
    QCOMPARE(a.m_aRows[1].m_dParam, 3000.0);
}

void TestScaledAnalyses::analysisResetRunKeepsRowSettings()
{
    CScaledAnalysis a;
    // Row 3 is off by default, so turning it on raises the count from 5 to 6. ResetRun has to
    // count the rows again to reach that, and must not restore the defaults.
    a.m_aRows[3].m_bEnabled = true;
    a.m_aRows[3].m_strValue = QStringLiteral("12");
    a.m_aRows[3].m_fPeak = 4.0f;
    a.m_aResults[2].m_dValue = 9.0;
    a.m_aResults[2].m_strText = QStringLiteral("kept");
    // Differs from the 8000 that m_dSettingRun starts with, so the check below shows that ResetRun
    // copies the setting into the run value.
    a.m_dSetting = 500.0;
    a.m_lstInfo.AddTail(new CScaledAnalysisInfo);
    a.ResetRun();
    QCOMPARE(a.m_aRows[3].m_strName, QStringLiteral("% All Reads"));
    QCOMPARE(a.m_aRows[3].m_dParam, 2000.0);
    QVERIFY(a.m_aRows[3].m_bEnabled);
    QVERIFY(a.m_aRows[3].m_strValue.isEmpty());
    QCOMPARE(a.m_aRows[3].m_fPeak, 0.0f);
    QCOMPARE(a.m_aResults[2].m_dValue, 0.0);
    // Only the number of a result is cleared, its text stays. For a row it is different: there the
    // value text is cleared as well, while name, param and the enabled state remain.
    QCOMPARE(a.m_aResults[2].m_strText, QStringLiteral("kept"));
    QCOMPARE(a.m_dSettingRun, 500.0);
    QCOMPARE(a.m_bHasInfo, 1);
    QCOMPARE(a.m_nEnabledRows, 6);
}

void TestScaledAnalyses::analysisDefaultRecordWritesLastListFirst()
{
    CScaledAnalysis a;
    auto ids = [](const CNodeList& list) {
        std::vector<qint32> out;
        for (auto* t : list.Items<CScaledAnalysisTest>())
            out.push_back(t->id);
        return out;
    };
    // The default ids differ from object to object, so the expected bytes can only be built from
    // the ids this object holds.
    const auto t4 = ids(a.m_lstTests4), t3 = ids(a.m_lstTests3), t1 = ids(a.m_lstTests1);
    ByteBuilder b;
    b.i32(0).i32(0).b(false);
    // The counts stand in the order of lists 4, 3, 2 and 1, and the rows follow in that same
    // order. With list 2 empty, the rows of list 1 come directly after those of list 3.
    Extension(b, {2, 2, 0, 3});
    Test(b, {t4[0], 0, 5, 5, 0, 1500.0, 0.0});
    Test(b, {t4[1], 0, 2, 2, 0, 500.0, 0.0});
    Test(b, {t3[0], 0, 5, 5, 0, 2500.0, 0.0});
    Test(b, {t3[1], 0, 2, 2, 0, 500.0, 0.0});
    Test(b, {t1[0], 1, 11, 11, 2, 4000.0, 4000.0});
    // The default limit is a float widened to double, 0.4000000059604645. Writing 0.4 here would
    // give other bytes and fail the comparison.
    Test(b, {t1[1], 1, 1, 1, 0, -1.0, double(0.4f)});
    Test(b, {t1[2], 1, 2, 2, 2, -1.0, -0.1});
    QCOMPARE(StoreRecord(a), b.data());

    // and back into the same lists
    CScaledAnalysis back;
    // The new object starts with seven default tests under its own ids. Finding the stored ids in
    // each list shows that loading discarded those tests and sent every row to the right list.
    QCOMPARE(LoadRecord(back, b), qint64(0));
    QCOMPARE(ids(back.m_lstTests4), t4);
    QCOMPARE(ids(back.m_lstTests3), t3);
    QVERIFY(back.m_lstTests2.IsEmpty());
    QCOMPARE(ids(back.m_lstTests1), t1);
}

void TestScaledAnalyses::analysisRecordRoundTrip()
{
    const QByteArray bytes = AnalysisBytes({{7, 100, 200, "item A"}, {9, 1, 2, ""}});
    CScaledAnalysis a;   // its seven default tests are replaced
    QCOMPARE(LoadRecord(a, bytes), qint64(0));
    QCOMPARE(a.id, 42);
    QVERIFY(a.m_bOption);
    QVERIFY(a.m_bRowsOff);
    QCOMPARE(a.m_lstTests4.GetCount(), 2);
    QCOMPARE(a.m_lstTests3.GetCount(), 1);
    QCOMPARE(a.m_lstTests2.GetCount(), 0);
    QCOMPARE(a.m_lstTests1.GetCount(), 1);
    // fields in record order: id, mode, second code, code, kind, limit, second limit
    const auto* t = a.m_lstTests4.FirstAs<CScaledAnalysisTest>();
    QCOMPARE(t->id, 101);
    QCOMPARE(t->m_nMode, 1);
    QCOMPARE(t->m_nCode2, 2);
    QCOMPARE(t->m_nCode, 3);
    QCOMPARE(t->m_nKind, 4);
    QCOMPARE(t->m_dLimit, 5.5);
    QCOMPARE(t->m_dLimit2, 6.5);
    QCOMPARE(a.m_lstTests1.FirstAs<CScaledAnalysisTest>()->id, 401);
    // Info records follow the last test row, so correct values here also prove that all four test
    // lists took exactly their share of the bytes.
    const auto* info = a.m_lstInfo.FirstAs<CScaledAnalysisInfo>();
    QCOMPARE(info->id, 7);
    QCOMPARE(info->m_nValue, 100);
    QCOMPARE(info->m_nValue2, 200);
    QCOMPARE(info->m_strText, QStringLiteral("item A"));
    QVERIFY(!info->m_pManifest);
    // no reset after loading: the rows keep their state
    QCOMPARE(a.m_nEnabledRows, 5);
    QCOMPARE(StoreRecord(a), bytes);
}

void TestScaledAnalyses::analysisInfoWithoutIdGetsFreshOne()
{
    // Seeds the shared random generator, so that an id drawn from it is the same in each run.
    vx::SRand(7);
    CScaledAnalysis a;
    QCOMPARE(LoadRecord(a, AnalysisBytes({{5, 0, 0, "a"}, {6, 0, 0, "b"}, {0, 3, 4, "c"}})), qint64(0));
    const auto* last = static_cast<const CScaledAnalysisInfo*>(a.m_lstInfo.Last());
    QCOMPARE(last->m_strText, QStringLiteral("c"));
    // An id of 0 in the record stands for none. The replacement has to lie in 1 to 31999 and
    // differ from 5 and 6, the ids loaded just before it.
    QVERIFY(last->id >= 1 && last->id <= 31999);
    QVERIFY(last->id != 5 && last->id != 6);
}

void TestScaledAnalyses::analysisLoadedTwiceHoldsOneCopy()
{
    const QByteArray bytes = AnalysisBytes({{7, 100, 200, "item A"}, {9, 1, 2, ""}});
    CScaledAnalysis a;
    LoadRecord(a, bytes);
    LoadRecord(a, bytes);
    // Two and not four: a load has to empty the lists before it fills them, or the second pass
    // would append to the first and the stored bytes would grow.
    QCOMPARE(a.m_lstInfo.GetCount(), 2);
    QCOMPARE(a.m_lstTests4.GetCount(), 2);
    QCOMPARE(StoreRecord(a), bytes);
}

void TestScaledAnalyses::analysisInfoResetResetsItsManifest()
{
    // Lives on the stack and is declared ahead of info, so it is destroyed after it. The info only
    // points to its manifest and must not delete it.
    CScaledManifest manifest;
    manifest.m_nFirst = 4;
    CScaledAnalysisInfo info;
    info.m_aRowA[3] = 1.0;
    info.m_aRowFlagsB[10] = 1;
    info.m_dLast = 2.0;
    info.Reset();   // no manifest: only its own values
    QCOMPARE(info.m_aRowA[3], 0.0);
    QCOMPARE(info.m_aRowFlagsB[10], quint8(0));
    QCOMPARE(info.m_dLast, 0.0);
    info.m_pManifest = &manifest;
    info.Reset();
    QCOMPARE(manifest.m_nFirst, 0);
}

void TestScaledAnalyses::analysisRecordRefusesImpossibleCounts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray hugeInfo = AnalysisBytes({{7, 100, 200, "item A"}});
    // Overwrites bytes 4 to 7, the info count after the id. In the second record the count says 2
    // while a single info follows, so reading the next one runs off the end.
    hugeInfo.replace(4, 4, ByteBuilder().i32(40000).data());
    QByteArray moreInfo = AnalysisBytes({{7, 100, 200, "item A"}});
    moreInfo.replace(4, 4, ByteBuilder().i32(2).data());
    QTest::newRow("info count beyond the bound") << hugeInfo;
    QTest::newRow("info count beyond the bytes") << moreInfo;
    QTest::newRow("negative test count") << AnalysisBytes({}, {2, 1, -1, 1});
    // A thousand tests of 36 bytes would need 36000 bytes, while only one row is left for list 1
    // at this point.
    QTest::newRow("test count beyond the bytes") << AnalysisBytes({}, {2, 1, 0, 1000});
    QTest::newRow("test count beyond the bound") << AnalysisBytes({}, {2, 1, 0, 40000});
}

void TestScaledAnalyses::analysisRecordRefusesImpossibleCounts()
{
    QFETCH(QByteArray, bytes);
    CScaledAnalysis a;
    // Passes only for this exception type; a normal return or a different exception fails the row.
    QVERIFY_THROWS_EXCEPTION(CArchiveException, LoadRecord(a, bytes));
}

void TestScaledAnalyses::analysisRecordRefusesCuts()
{
    ScaledAnalysesRefusesEveryCut<CScaledAnalysis>(AnalysisBytes({{7, 100, 200, "item A"}, {9, 1, 2, ""}}));
}

// ---- image analyses -----------------------------------------------------------

void TestScaledAnalyses::imgDefaultRecord()
{
    ByteBuilder b;
    b.i32(0).i32(0).b(false).i32(0).i32(0);
    // Six drops, the parameters 10, 4 and 300, and no tags, with all three flags on. The dual
    // analysis starts with zero parameters instead and with its third flag off.
    Extension(b, {6, 0, 0, 0, 10, 4, 300, 0, 0, 0}, {1, 1, 1}, {-50.0, 2000.0, 3.0});
    DefaultDrops(DefaultColours(b));
    CScaledIMGAnalysis a;
    QCOMPARE(StoreRecord(a), b.data());
    // The area and the peak are checked on the object itself, because neither of them appears in
    // the record.
    QCOMPARE(a.m_rcArea, (RECT{33824, 15302, 33084, 23144}));
    QCOMPARE(a.m_fPeak, -100.0f);
}

void TestScaledAnalyses::dualDefaultRecord()
{
    ByteBuilder b;
    b.i32(0).zeros(16).zeros(4 * 4);
    Extension(b, {6}, {1, 1, 0});
    DefaultDrops(DefaultColours(b));
    CScaledIMGAnalysisDual a;
    QCOMPARE(StoreRecord(a), b.data());
    QCOMPARE(a.m_rcArea, (RECT{35000, 16500, 36500, 24500}));
}

void TestScaledAnalyses::imgRecordRoundTrip()
{
    const QByteArray bytes = SampleIMG();
    CScaledIMGAnalysis a;
    QCOMPARE(LoadRecord(a, bytes), qint64(0));
    QCOMPARE(a.id, 17);
    QVERIFY(a.m_bSetting);
    QCOMPARE(a.m_nSetting1, 5);
    QCOMPARE(a.m_nSetting2, 6);
    QCOMPARE(a.m_nParamA, 11);
    QCOMPARE(a.m_nParamC, 13);
    QVERIFY(!a.m_bFlagA && a.m_bFlagB && !a.m_bFlagC);
    QCOMPARE(a.m_dParamB, 2.5);
    QCOMPARE(a.m_clrD, COLORREF(4));
    // The empty second name has to come back as an entry of its own, which also confirms the list
    // order.
    QCOMPARE(DropNames(a), (QStringList{"Zone 9", ""}));   // the default drops are replaced
    const auto* drop = a.m_lstDrops.FirstAs<CScaledIMGPalletDrop>();
    QCOMPARE(drop->id, 9);
    QCOMPARE(drop->m_rcZone, (RECT{1, 2, 3, 4}));
    // stored 3, 0, 1, 2
    QCOMPARE(drop->m_fValue3, 0.25f);
    QCOMPARE(drop->m_fValue0, 1.5f);
    QCOMPARE(drop->m_fValue1, 2.5f);
    QCOMPARE(drop->m_fValue2, 3.5f);
    QCOMPARE(a.m_lstTags.GetCount(), 1);
    QCOMPARE(a.m_lstTags.FirstAs<CScaledMapEPC>()->id, 31);
    QCOMPARE(a.m_lstTags.FirstAs<CScaledMapEPC>()->m_strEpc, QStringLiteral("3034F0"));
    QCOMPARE(StoreRecord(a), bytes);

    CScaledIMGAnalysisDual dual;
    // Flag 1 is needed for a byte-exact round trip, because the dual analysis stores that flag as
    // 1 even if it was loaded as 0; dualKeepsFirstFlagSet covers that case.
    const QByteArray dualBytes = SampleDual(1);
    QCOMPARE(LoadRecord(dual, dualBytes), qint64(0));
    QCOMPARE(dual.m_rcBounds, (RECT{10, 20, 30, 40}));
    QCOMPARE(dual.m_nSetting4, 4);
    QCOMPARE(StoreRecord(dual), dualBytes);
}

void TestScaledAnalyses::imgRecordDropsReservedValues()
{
    // the int32 after the id, unused extension slots and the tag's four trailing values
    ByteBuilder busy;
    busy.i32(17).i32(99).b(true).i32(5).i32(6);
    // Slots 1 to 3, 8 and 9, flags 3 and 4 and double 3 get values that loading must accept and
    // storing must write as zero. The slots in use equal those of SampleIMG, so its bytes are the
    // expected output.
    Extension(busy, {2, 7, 7, 7, 11, 12, 13, 1, 7, 7}, {0, 1, 0, 5, 5}, {1.5, 2.5, 3.5, 9.0});
    busy.i32(1).i32(2).i32(3).i32(4);
    Rect(busy.i32(9), RECT{1, 2, 3, 4}).f32(0.25f).f32(1.5f).f32(2.5f).f32(3.5f).str("Zone 9");
    Rect(busy.i32(10), RECT{-5, -6, -7, -8}).f32(0).f32(0).f32(0).f32(0).str("");
    busy.i32(31).str("3034F0").i32(8).b(true).i32(8).f64(8.0);
    CScaledIMGAnalysis a;
    QCOMPARE(LoadRecord(a, busy), qint64(0));
    QCOMPARE(StoreRecord(a), SampleIMG());
}

void TestScaledAnalyses::dualKeepsFirstFlagSet()
{
    CScaledIMGAnalysisDual dual;
    QCOMPARE(LoadRecord(dual, SampleDual(0)), qint64(0));
    QVERIFY(dual.m_bFlagA);
    QVERIFY(dual.m_bFlagB);
    QCOMPARE(StoreRecord(dual), SampleDual(1));
}

void TestScaledAnalyses::imgWithoutDropsLoadsNone()
{
    ByteBuilder b;
    b.i32(1).i32(0).b(false).i32(0).i32(0);
    // A drop count of 0 means no drops and not the default set: the six drops made by the
    // constructor have to go.
    Extension(b, {0});
    b.i32(1).i32(2).i32(3).i32(4);
    CScaledIMGAnalysis a;
    QCOMPARE(LoadRecord(a, b), qint64(0));
    QVERIFY(a.m_lstDrops.IsEmpty());
    QCOMPARE(StoreRecord(a), b.data());
}

void TestScaledAnalyses::imgLoadedTwiceHoldsOneCopy()
{
    const QByteArray bytes = SampleIMG();
    CScaledIMGAnalysis a;
    LoadRecord(a, bytes);
    LoadRecord(a, bytes);
    QCOMPARE(a.m_lstTags.GetCount(), 1);
    QCOMPARE(a.m_lstDrops.GetCount(), 2);
    QCOMPARE(StoreRecord(a), bytes);
}

void TestScaledAnalyses::imgRecordRefusesCuts()
{
    ScaledAnalysesRefusesEveryCut<CScaledIMGAnalysis>(SampleIMG());
    ScaledAnalysesRefusesEveryCut<CScaledIMGAnalysisDual>(SampleDual(1));
}

void TestScaledAnalyses::dualShortBoundsIsEndOfFile()
{
    CScaledIMGAnalysisDual dual;
    try {
        // Keeps the id and 10 of the 16 rectangle bytes, so the data ends in the middle of the
        // right edge. Here the cause is checked as well, not just the exception type.
        LoadRecord(dual, SampleDual(1).left(4 + 10));
        QFAIL("a cut bounds rectangle loaded");
    } catch (const CArchiveException& e) {
        QCOMPARE(e.m_cause, CArchiveException::endOfFile);
    }
}

void TestScaledAnalyses::imgRecordRefusesImpossibleCounts_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<qint32>("count");
    QTest::newRow("negative drop count") << 0 << qint32(-1);
    // One drop takes at least 36 bytes before its name, so 500 would need 18000 or more. For tags
    // a count of 2 is enough, as the sample ends after its first tag.
    QTest::newRow("drops beyond the bytes") << 0 << qint32(500);
    QTest::newRow("drops beyond the bound") << 0 << qint32(40000);
    QTest::newRow("negative tag count") << 7 << qint32(-2);
    QTest::newRow("tags beyond the bytes") << 7 << qint32(2);
    QTest::newRow("tags beyond the bound") << 7 << qint32(32001);
}

void TestScaledAnalyses::imgRecordRefusesImpossibleCounts()
{
    QFETCH(int, slot);
    QFETCH(qint32, count);
    QByteArray bytes = SampleIMG();
    const int blockStart = 4 + 4 + 1 + 4 + 4;
    // Replaces four bytes by four, so the record keeps its length and only the count is wrong.
    // Slot 7, the tag count, lies at 17 + 28 = 45.
    bytes.replace(blockStart + 4 * slot, 4, ByteBuilder().i32(count).data());
    CScaledIMGAnalysis a;
    QVERIFY_THROWS_EXCEPTION(CArchiveException, LoadRecord(a, bytes));
}

void TestScaledAnalyses::imgResetRun()
{
    CScaledIMGAnalysis a;
    LoadRecord(a, SampleIMG());
    // Both pointers are used again after ResetRun, which holds only because the reset leaves the
    // drops and tags themselves in their lists.
    auto* drop = a.m_lstDrops.FirstAs<CScaledIMGPalletDrop>();
    auto* tag = a.m_lstTags.FirstAs<CScaledMapEPC>();
    drop->m_clrState = 0;
    drop->m_nRunWord = 5;
    // The same tag now hangs in m_lstTags, in this list and in m_lstRef2. The last two only refer
    // to it, so emptying them must not delete the tag; the CNode put into m_lstOwnedA has no other
    // holder.
    drop->m_lstRefs.AddTail(tag);
    tag->m_nResetValue = 3;
    a.m_lstOwnedA.AddTail(new CNode);
    a.m_lstRef2.AddTail(tag);
    a.m_fPeak = 1.0f;
    a.ResetRun();
    QCOMPARE(a.m_fPeak, -100.0f);
    QCOMPARE(drop->m_clrState, COLORREF(0xFFF8F8));   // RGB(248, 248, 255)
    QCOMPARE(drop->m_nRunWord, 0u);
    QVERIFY(drop->m_lstRefs.IsEmpty());
    QCOMPARE(tag->m_nResetValue, 0);
    QVERIFY(a.m_lstOwnedA.IsEmpty());
    QVERIFY(a.m_lstRef2.IsEmpty());
    QCOMPARE(a.m_lstTags.GetCount(), 1);   // references freed, tags kept
}

QTEST_GUILESS_MAIN(TestScaledAnalyses)
#include "tst_scaledanalyses.moc"
