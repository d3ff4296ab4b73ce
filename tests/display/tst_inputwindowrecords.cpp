// The records of input windows and of what they own, pinned by bytes written
// here field by field from the record tables, never by our own writer.

#include "ArchiveTesting.h"
#include "ByteBuilder.h"
#include "display/GaugeProperties.h"
#include "display/GaugeTextItem.h"
#include "display/GaugeThresholds.h"
#include "display/StackItem.h"
#include "display/UDPGauge.h"
#include "display/ValueWindow.h"
#include "model/CircularTextBuffer.h"
#include "model/ScalePreset.h"
#include "model/SensorDataLogger.h"

#include <QtTest>

namespace {

// A stack row: five strings, the reserved point, the row, 13 int32 and 12 bools.
ByteBuilder StackRowBytes(qint32 id, const QString& label, const QString& units, RECT row, qint32 element,
                          qint32 companionId, bool showUnits)
{
    // The ids 7, 8 and 9 differ so that a swapped pair shows: stackRowRecord expects 9 in
    // m_nSensorItemId. The label, units, rectangle, element, companion id and units flag come from
    // the caller, and the fields marked reserved hold fixed values that must survive a load and
    // store unchanged.
    ByteBuilder b;
    b.i32(id).str(QString()).str(label).str(QString()).str(units).str(QString());
    b.i32(0).i32(0);                                        // reserved point
    b.i32(row.left).i32(row.top).i32(row.right).i32(row.bottom);
    b.i32(0xFFFFFF).i32(0).i32(0xFFFFFF).i32(0).i32(0);     // reserved 1-5
    b.i32(companionId);
    b.i32(7).i32(8).i32(9).i32(element);                    // source, sensor ext id, sensor item id, element
    b.i32(0).i32(0).i32(0);                                 // reserved 6-8
    b.b(true).b(true).b(true).b(showUnits).b(true).b(true).b(true).b(true).b(true).b(true).b(true).b(true);
    return b;
}

// Four strings, two int32, one bool, two double, two strings: the tail of a threshold or range.
ByteBuilder& ThresholdTail(ByteBuilder& b)
{
    // Takes 36 bytes: three int32 (12), two doubles (16) and two empty strings, each just a
    // four-byte length (8). The builder is returned by reference, so the tail can close a chain
    // begun on the caller's own builder.
    return b.i32(0).i32(0).i32(0).f64(0.0).f64(0.0).str(QString()).str(QString());
}

// A threshold set with thresholds 10 and 20 and three ranges, the middle one renamed.
ByteBuilder ThresholdSetBytes()
{
    // The head before the two counts must stay at 60 bytes, because thresholdSetDamagedCounts
    // overwrites the counts at that offset. A field added above them has to be added to its sum
    // too.
    ByteBuilder b;
    b.i32(5).i32(3).b(true).b(false);        // id, outline width, show value, colour the text
    b.b(false).b(false);
    for (int i = 0; i < 6; ++i)
        b.i32(0);
    b.f64(0.0).f64(0.0).str(QString()).str(QString());
    // The counts stand in the opposite order to the records: the range count comes first, but the
    // two thresholds are written before the three ranges. A reader has to keep both counts before
    // it reads either list.
    b.i32(3).i32(2);                          // ranges, thresholds
    ThresholdTail(b.i32(101).f64(10.0));
    ThresholdTail(b.i32(102).f64(20.0));
    // id, name, lower, upper, text colour, reserved, colour, no upper, no lower
    ThresholdTail(b.i32(1).str(QStringLiteral("< 10.00")).f64(0.0).f64(0.0).i32(0).i32(0).i32(0xDEC4B0).b(false).b(true));
    // "Warm" stands where the generated name would be "10.00 to 20.00", and the text colour is not
    // the 0 of its neighbours. If loading built the ranges again from the thresholds, both would
    // be lost and the comparison of stored bytes would fail.
    ThresholdTail(b.i32(2).str(QStringLiteral("Warm")).f64(10.0).f64(0.0).i32(0x0000FF).i32(0).i32(0xF4D5C2).b(false).b(false));
    ThresholdTail(b.i32(3).str(QStringLiteral(">= 20.00")).f64(20.0).f64(0.0).i32(0).i32(0).i32(0xDEC4B0).b(true).b(false));
    return b;
}

// A logger record with one column.
ByteBuilder LoggerBytes()
{
    ByteBuilder b;
    // The folder in the path is not meant to exist, so the record can be loaded without touching a
    // real file. gaugeRecordOfEveryKind relies on that when it expects the logger to stay closed
    // after a read.
    b.str(QStringLiteral("/nonexistent-vistrel/log.csv")).str(QStringLiteral("log")).str(QStringLiteral("csv"));
    b.b(true).b(false).b(true).b(false).i32(1).i32(0).i32(2);
    // One block is 65 bytes: five int32, five doubles and five bools. It is written twice, once
    // after the logger's own fields and once after its column, so the lambda keeps both copies the
    // same.
    const auto reserved = [&b] {
        for (int i = 0; i < 5; ++i)
            b.i32(0);
        for (int i = 0; i < 5; ++i)
            b.f64(0.0);
        for (int i = 0; i < 5; ++i)
            b.b(false);
    };
    reserved();
    // The column count comes after the logger's reserved block, not before it. It must match the
    // number of column records that follow; gaugeRecordOfEveryKind expects one item.
    b.i32(1);
    b.i32(44).i32(3).i32(0).str(QStringLiteral("Temp")).str(QString()).f64(0.0).i32(0).i32(0).i32(12).i32(1);
    reserved();
    return b;
}

// Holds the fields that tests change from one window record to another. GaugeBytes writes fixed
// values for the rest, so a test sets just what it is about and the defaults give a circular gauge
// without stack rows.
struct GaugeFields
{
    qint32 id = 321;
    qint32 kind = INPUTWIN_CIRCULAR;
    qint32 subKind = 0;
    quint32 flags = 8;
    // Stays false because a data-log window loads with its sensor name hidden. With true here,
    // that kind would store a different byte than it read and its round trip would fail.
    bool showSensorName = false;
    QString units = QStringLiteral("V");
    qint32 stackCount = 0;
};

// The window record in the order of its table: strings, centre, rectangle, colours,
// ids, kind and images, flags, bools, doubles, sweep, group, side links, bindings, rows.
ByteBuilder GaugeBytes(const GaugeFields& f)
{
    // Writes the window's own fields up to and including the row count, but none of the records
    // that follow. Damaged-record tests use this part alone to announce rows that are missing or
    // malformed; FullGaugeBytes adds the matching records.
    ByteBuilder b;
    b.i32(f.id);
    // The seven strings hold 25 characters in all, and gaugeTruncatedRecordsThrow uses that number
    // to find the rectangle. Changing one of these texts moves the offset, so the sum there has to
    // follow.
    b.str(QStringLiteral("Title")).str(QStringLiteral("Sensor")).str(QStringLiteral("r1")).str(f.units)
        .str(QStringLiteral("r2")).str(QStringLiteral("Arial")).str(QStringLiteral("$EXT"));
    b.i32(60).i32(70);                         // centre
    b.i32(10).i32(20).i32(110).i32(120);       // rectangle
    b.i32(0xFFFFFF).i32(0x000000).i32(0xC80000).i32(0x112233).i32(0);   // colours, reserved 1
    b.i32(17);                                 // companion input id
    // The values 18 and 77 are picked out later as the roll companion id and the tab id. Most
    // other entries here differ from them, so a reader that slips by one field gives a wrong
    // number rather than a lucky match.
    b.i32(3).i32(11).i32(12).i32(2).i32(18).i32(77).i32(0).i32(0).i32(0);
    b.i32(f.kind).i32(1).i32(f.subKind).i32(4).i32(0).i32(2);   // kind, face style, sub-kind, face, ticks, bezel
    b.i32(3).i32(18).i32(2).i32(0).i32(0);     // start code, font size, decimals, reserved 2, scale image
    // Just the low byte of the flags is written and the other three are zero, so a test value
    // above 255 would lose its upper bits here.
    b.u8(quint8(f.flags)).u8(0).u8(0).u8(0);
    b.b(true).b(true).b(false).b(true).b(false).b(true).b(true).b(true).b(true).b(f.showSensorName).b(true).b(true)
        .b(false).b(false);
    b.f64(100.0).f64(-50.0).f64(50.0).f64(0.0);
    b.f32(270.0f);
    b.i32(0);                                  // group
    // The third link carries 555 and the others 0. It must come back as m_SideLinks[2], since
    // sides are numbered from 1 in the record and the array from 0.
    for (int side = 1; side <= 4; ++side)
        b.i32(side).i32(side == 3 ? 555 : 0);
    // Five bindings are written whether used or not. The first has an element and a label, the
    // second has 9.5 as its high value, and the unused ones hold element -1, so fields that land
    // in the wrong binding are noticed.
    for (int i = 0; i < 5; ++i)
        b.f64(0.0).f64(i == 1 ? 9.5 : 0.0).i32(0).i32(0).i32(0).i32(i == 0 ? 13 : 0).i32(i == 0 ? 4 : -1)
            .str(i == 0 ? QStringLiteral("Hdg") : QString());
    b.i32(f.stackCount);
    return b;
}

// Gives a complete record by adding what the kind requires: stack rows first, then a threshold set
// for a ranged window or a logger for a data log. The other kinds end at the row count.
QByteArray FullGaugeBytes(const GaugeFields& f)
{
    ByteBuilder b = GaugeBytes(f);
    // Rows are 20 pixels high and follow one another from the window's top at 20: row 0 spans 20
    // to 40, row 2 spans 60 to 80. Their ids start at 40, apart from the element indexes 0, 1, 2.
    for (int i = 0; i < f.stackCount; ++i)
        b.bytes(StackRowBytes(40 + i, QStringLiteral("e%1").arg(i), QString(), RECT{10, 20 + 20 * i, 110, 40 + 20 * i},
                              i, 0, true));
    if (f.kind == INPUTWIN_RANGED_VALUE)
        b.bytes(ThresholdSetBytes());
    if (f.kind == INPUTWIN_DATALOG)
        b.bytes(LoggerBytes());
    return b.data();
}

} // namespace

// Most tests load hand-made bytes, compare the fields, then store the object and expect the same
// bytes again. Reader and writer are thus each held to the table; a mistake made the same way in
// both would still show. The rest exercise geometry, bands, text formats and copying on objects
// built in place.
class TestInputWindowRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stackRowRecord();
    void stackRowFormat_data();
    void stackRowFormat();
    void thresholdSetRecord();
    void thresholdSetDamagedCounts();
    void thresholdBands();
    void thresholdPreviewLayout();
    void thresholdCopy();
    void textItemRecord();
    void textItemPositionAndCopy();
    void ownedRecordsWrittenEvenWhenMissing();
    void valueWindowRecord();
    void valueWindowGeometry();
    void gaugeRecordOfEveryKind_data();
    void gaugeRecordOfEveryKind();
    void gaugeRecordDamaged_data();
    void gaugeRecordDamaged();
    void gaugeTruncatedRecordsThrow();
    void gaugeTransparencyTravelsInFlagBit4();
    void gaugeFormatValue_data();
    void gaugeFormatValue();
    void gaugeFaceColours();
    void gaugeScalePresets();
    void gaugeSettingsExchange();
};

void TestInputWindowRecords::stackRowRecord()
{
    const QByteArray bytes =
        StackRowBytes(9, QStringLiteral("Pressure"), QStringLiteral("kPa"), RECT{1, 2, 3, 4}, 5, 66, false);
    CStackItem row;
    // A result of 0 means that the record was read to its last byte. Where bytes are left over the
    // result is positive, as thresholdSetDamagedCounts shows.
    QCOMPARE(LoadRecord(row, bytes), 0);
    QCOMPARE(row.id, 9);
    QCOMPARE(row.m_strLabel, QStringLiteral("Pressure"));
    QCOMPARE(row.m_strUnits, QStringLiteral("kPa"));
    QCOMPARE(row.m_rcRow, (RECT{1, 2, 3, 4}));
    QCOMPARE(row.m_nElement, 5);
    QCOMPARE(row.m_nCompanionInputId, 66);
    QCOMPARE(row.m_nSensorItemId, 9);
    QVERIFY(!row.m_bShowUnits);
    QCOMPARE(StoreRecord(row), bytes);

    // a row with every string empty takes 112 bytes
    CStackItem empty;
    // The sum is 20 int32 (80 bytes), 12 bools of one byte and five string lengths of four bytes
    // (20).
    QCOMPARE(StoreRecord(empty).size(), 112);
    // The lambda loads one shortened copy of the record, and -1 is the answer when none of them
    // loads. A reader that filled in defaults at the end of the data would turn a damaged file
    // into a plausible row.
    QCOMPARE(FirstCutThatLoads(bytes, [](const QByteArray& cut) { CStackItem r; LoadRecord(r, cut); }), -1);

    // any non-zero byte is a set flag
    QByteArray odd = bytes;
    // The units flag is the fourth of the twelve closing bools, so it lies nine bytes before the
    // end. A bool added after it shifts this position.
    odd[odd.size() - 9] = char(7);   // m_bShowUnits
    CStackItem flagged;
    LoadRecord(flagged, odd);
    QVERIFY(flagged.m_bShowUnits);
}

void TestInputWindowRecords::stackRowFormat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("showUnits");
    QTest::addColumn<QString>("units");
    QTest::addColumn<QString>("text");
    QTest::newRow("0 decimals cut toward zero") << 7.9 << 0 << false << QString() << QStringLiteral("7");
    QTest::newRow("0 decimals negative") << -7.9 << 0 << false << QString() << QStringLiteral("-7");
    QTest::newRow("2 decimals with units") << 3.14159 << 2 << true << QStringLiteral("kPa") << QStringLiteral("3.14 kPa");
    // The blank depends on m_bShowUnits and not on whether there are units to show, so the text
    // keeps a trailing space. Trimming it would change the expected string.
    QTest::newRow("empty units leave a blank") << 3.14159 << 2 << true << QString() << QStringLiteral("3.14 ");
    QTest::newRow("4 decimals") << 1.0 / 3 << 4 << false << QString() << QStringLiteral("0.3333");
    QTest::newRow("6 decimals too") << 1.0 / 3 << 6 << false << QString() << QStringLiteral("0.333333");
    // C++ leaves the conversion of NaN to an integer undefined, so this row fixes one result, the
    // smallest int32. A bare cast could give something else on another processor.
    QTest::newRow("NaN with 0 decimals") << qQNaN() << 0 << false << QString() << QStringLiteral("-2147483648");
}

void TestInputWindowRecords::stackRowFormat()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(bool, showUnits);
    QFETCH(QString, units);
    QFETCH(QString, text);
    CStackItem row;
    row.m_dValue = value;
    row.m_bShowUnits = showUnits;
    row.m_strUnits = units;
    QString out;
    row.FormatValue(decimals, out);
    QCOMPARE(out, text);
}

void TestInputWindowRecords::thresholdSetRecord()
{
    const QByteArray bytes = ThresholdSetBytes();
    CGaugeThreshold set;
    QCOMPARE(LoadRecord(set, bytes), 0);
    QCOMPARE(set.id, 5);
    QCOMPARE(set.m_nOutlineWidth, 3);
    QVERIFY(set.m_bShowActualValue);
    QVERIFY(!set.m_bColorText);
    QCOMPARE(set.m_thresholds.GetCount(), 2);
    // Segments are not part of the record. Two thresholds cut the number line into three pieces,
    // and these must exist after loading although no call here builds them.
    QCOMPARE(set.m_segments.GetCount(), 3);   // rebuilt from the thresholds
    // the ranges stay as stored: an edited name and a text colour survive
    auto* warm = set.m_ranges.FindAs<CRange>(2);
    QCOMPARE(warm->m_strName, QStringLiteral("Warm"));
    QCOMPARE(warm->m_crText, 0x0000FF);
    QCOMPARE(warm->m_crColor, 0xF4D5C2u);
    QVERIFY(set.m_ranges.FindAs<CRange>(1)->m_bNoLowerBound);
    QVERIFY(set.m_ranges.FindAs<CRange>(3)->m_bNoUpperBound);
    QCOMPARE(StoreRecord(set), bytes);
    QCOMPARE(FirstCutThatLoads(bytes, [](const QByteArray& cut) { CGaugeThreshold s; LoadRecord(s, cut); }), -1);
}

void TestInputWindowRecords::thresholdSetDamagedCounts()
{
    const QByteArray good = ThresholdSetBytes();
    // The terms are id, outline width, two bools, two more bools, six int32, two doubles and two
    // empty strings, 60 bytes together. The range count starts there and the threshold count four
    // bytes later.
    const int countsAt = 4 + 4 + 1 + 1 + 2 + 24 + 16 + 4 + 4;
    const auto withCounts = [&](qint32 ranges, qint32 thresholds) {
        QByteArray b = good;
        const QByteArray r = ByteBuilder().i32(ranges).i32(thresholds);
        b.replace(countsAt, 8, r);
        return b;
    };
    // Negative counts, counts far beyond the data and a merely too large pair must all be refused.
    // For {40, 40}, a threshold takes at least 48 bytes, so 40 of them need 1920, while 356 bytes
    // follow the counts.
    for (const auto& [ranges, thresholds] : {std::pair{-1, 2}, std::pair{3, -1}, std::pair{3, 1000000},
                                             std::pair{2000000000, 2}, std::pair{40, 40}}) {
        CGaugeThreshold set;
        QVERIFY_THROWS_EXCEPTION(CArchiveException, LoadRecord(set, withCounts(ranges, thresholds)));
    }
    // fewer ranges than segments is what the file says: kept
    CGaugeThreshold fewer;
    QByteArray cut = withCounts(1, 2);
    // With one range announced, the records of the other two (82 and 90 bytes) stay unread, hence
    // a result above 0. The set then has fewer ranges than its two thresholds would produce.
    QVERIFY(LoadRecord(fewer, cut) > 0);
    QCOMPARE(fewer.m_ranges.GetCount(), 1);
}

void TestInputWindowRecords::thresholdBands()
{
    CGaugeThreshold set;
    // After Reset the set already holds a threshold, which is then moved to 50. The ranges are
    // built after the value changes because their names are made from it.
    set.Reset();
    set.m_thresholds.FirstAs<CThreshold>()->m_dValue = 50.0;
    set.BuildSegments();
    set.BuildRanges();
    QCOMPARE(set.m_ranges.FirstAs<CRange>()->m_strName, QStringLiteral("< 50.00"));
    QCOMPARE(set.m_ranges.AtAs<CRange>(1)->m_strName, QStringLiteral(">= 50.00"));
    QCOMPARE(set.FindRangeForValue(50.0)->id, 1);   // on the threshold: the band below
    QCOMPARE(set.FindRangeForValue(50.0001)->id, 2);
    // NaN compares false with any bound, so no band can hold it and the result is null. Code that
    // looks up a band has to handle that before using it.
    QCOMPARE(set.FindRangeForValue(qQNaN()), nullptr);

    CGaugeThreshold two;
    // The larger value is added first so that Sort has work to do. Without sorting, the band names
    // and bounds would follow the order of entry.
    two.AddThreshold(20.0);
    two.AddThreshold(10.0);
    two.Sort();
    two.BuildRanges();
    two.AlternateColors();
    QStringList names;
    QList<COLORREF> colours;
    for (CRange* r : two.m_ranges.Items<CRange>()) {
        names << r->m_strName;
        colours << r->m_crColor;
    }
    QCOMPARE(names, QStringList({"< 10.00", "10.00 to 20.00", ">= 20.00"}));
    // The two outer bands share one colour and the middle one has the other, so neighbouring bands
    // differ. The colours follow the position of a band, not its value.
    QCOMPARE(colours, QList<COLORREF>({0xDEC4B0, 0xF4D5C2, 0xDEC4B0}));
    QCOMPARE(two.FirstValue(), 10.0);
    QCOMPARE(two.LastValue(), 20.0);
    QCOMPARE(two.FindRangeForValue(15.0)->id, 2);
    // The first band has no lower bound, so even an extreme negative value belongs to it rather
    // than to none.
    QCOMPARE(two.FindRangeForValue(-1e300)->id, 1);

    CGaugeThreshold none;
    QCOMPARE(none.FindRangeForValue(1.0), nullptr);
    QCOMPARE(none.m_segments.GetCount(), 0);
}

void TestInputWindowRecords::thresholdPreviewLayout()
{
    CGaugeThreshold set;
    for (double v : {0.0, 10.0, 30.0, 100.0})
        set.AddThreshold(v);
    set.Sort();
    // A margin of 44 pixels stays free on each side: 288 - 2 * 44 = 200. The values run from 0 to
    // 100, so one unit is two pixels, and 30 lands at 44 + 60 = 104.
    set.LayoutPreview(RECT{0, 5, 288, 25});   // 200 pixels between first and last
    QList<qint32> xs;
    for (CThreshold* t : set.m_thresholds.Items<CThreshold>())
        xs << t->m_nPreviewX;
    QCOMPARE(xs, QList<qint32>({44, 64, 104, 244}));
    QCOMPARE(set.m_segments.FirstAs<CThresholdSegment>()->m_rcPreview, (RECT{0, 5, 44, 25}));
    // x = 70 lies between the marks at 64 and 104, which bound the third segment.
    QCOMPARE(set.HitTestSegment(70, 10)->id, 3);

    // equal first and last thresholds lay out without dividing by zero
    CGaugeThreshold equal;
    for (int i = 0; i < 3; ++i)
        equal.AddThreshold(7.0);
    equal.Sort();
    equal.LayoutPreview(RECT{0, 0, 288, 20});
    // With no distance between first and last there is no scale to apply, and the middle threshold
    // stays at the left margin.
    QCOMPARE(equal.m_thresholds.AtAs<CThreshold>(1)->m_nPreviewX, 44);

    CGaugeThreshold one;
    one.Reset();
    one.LayoutPreview(RECT{10, 0, 111, 20});
    // A lone threshold has no span either and is placed in the middle: (10 + 111) / 2 is 60 in
    // whole pixels.
    QCOMPARE(one.m_thresholds.FirstAs<CThreshold>()->m_nPreviewX, 60);
}

void TestInputWindowRecords::thresholdCopy()
{
    CGaugeThreshold loaded;
    LoadRecord(loaded, ThresholdSetBytes());
    // Selection belongs to the editor and has no place in the record, so it is set by hand here to
    // show that CopyFrom leaves it behind while the stored bytes still agree.
    loaded.m_ranges.FirstAs<CRange>()->m_bSelected = true;
    CGaugeThreshold copy;
    copy.CopyFrom(&loaded);
    QCOMPARE(StoreRecord(copy), ThresholdSetBytes());
    QVERIFY(!copy.m_ranges.FirstAs<CRange>()->m_bSelected);
    copy.CopyFrom(nullptr);   // nothing changes
    QCOMPARE(copy.m_ranges.GetCount(), 3);
    // a later threshold edit rebuilds the ranges, losing the edited names
    copy.BuildRanges();
    // BuildRanges writes generated names, so "Warm" is replaced. Code that only wants to copy or
    // show a set must not call it if edited names are to be kept.
    QCOMPARE(copy.m_ranges.AtAs<CRange>(1)->m_strName, QStringLiteral("10.00 to 20.00"));
}

void TestInputWindowRecords::textItemRecord()
{
    ByteBuilder font;
    // The 92 bytes are five int32 (20), eight single bytes and a face name of 32 UTF-16 units
    // (64). A negative height gives the character height in pixels, so -16 becomes a pixel size of
    // 16.
    font.i32(-16).i32(0).i32(0).i32(0).i32(700).u8(1).u8(0).u8(0).u8(0).u8(3).u8(2).u8(4).u8(0x22);
    const QString face = QStringLiteral("Liberation Sans");
    // The name field has a fixed length, so the units after the text are filled with zeros. The
    // second byte of each unit is 0 because the name is plain ASCII.
    for (int i = 0; i < 32; ++i)
        font.u8(i < face.size() ? quint8(face.at(i).unicode()) : 0).u8(0);
    QCOMPARE(font.data().size(), 92);
    ByteBuilder b;
    b.bytes(font).i32(12).str(QStringLiteral("RPM")).i32(30).i32(40).i32(0).i32(0).i32(0).i32(0).i32(0x00FF00).i32(288);
    CGaugeTextItem item;
    QCOMPARE(LoadRecord(item, b), 0);
    QCOMPARE(item.id, 12);
    QCOMPARE(item.m_strText, QStringLiteral("RPM"));
    QCOMPARE(item.m_nX, 30);
    QCOMPARE(item.m_nY, 40);
    QCOMPARE(item.m_crText, 0x00FF00u);
    LogFontRecord lf;
    QVERIFY(item.GetLogFont(lf));
    QCOMPARE(lf.FaceName(), face);
    QCOMPARE(lf.lfWeight, 700);
    QCOMPARE(item.m_font.pixelSize(), 16);
    QVERIFY(item.m_font.italic());
    QCOMPARE(StoreRecord(item), b.data());

    // a stored rectangle is not used: measured again on the first draw
    QByteArray withRect = b;
    // The rectangle starts after the font (92), the id (4), "RPM" with its length (4 + 6) and the
    // position (8), at byte 114, and takes 16 bytes.
    withRect.replace(92 + 4 + 10 + 8, 16, ByteBuilder().i32(1).i32(2).i32(3).i32(4).data());
    CGaugeTextItem again;
    LoadRecord(again, withRect);
    QVERIFY(again.m_rcText.IsEmpty());
    QCOMPARE(FirstCutThatLoads(b.data(), [](const QByteArray& cut) { CGaugeTextItem t; LoadRecord(t, cut); }), -1);

    // the default font: -16, 400, stroke precisions, anti-aliased, variable-pitch swiss Arial
    const QByteArray defaults = LogFontRecord::Default().ToBytes();
    // The first 28 bytes are the numeric part of the font, everything before the face name.
    QCOMPARE(defaults.left(28), ByteBuilder().i32(-16).i32(0).i32(0).i32(0).i32(400).u8(0).u8(0).u8(0).u8(0).u8(3)
                                    .u8(2).u8(4).u8(0x22).data());
    QCOMPARE(LogFontRecord::FromBytes(defaults), LogFontRecord::Default());
}

void TestInputWindowRecords::textItemPositionAndCopy()
{
    CGaugeTextItem item;
    item.m_rcText = RECT{0, 0, 30, 12};
    // Moving keeps the measured size of 30 by 12, so the right edge becomes 70 and the bottom 32.
    // The relative position is the offset over twice the last argument: 40 / 200 = 0.2 and 20 /
    // 200 = 0.1.
    item.SetPosition(40, 20, 100.0);
    QCOMPARE(item.m_rcText, (RECT{40, 20, 70, 32}));
    QCOMPARE(item.m_fRelX, 0.2f);
    QCOMPARE(item.m_fRelY, 0.1f);
    item.SetText(QStringLiteral("kPa"));
    QVERIFY(item.m_rcText.IsEmpty());   // measured again
    LogFontRecord bold = LogFontRecord::Default();
    bold.lfWeight = 700;
    item.SetFont(bold);
    item.m_bSelected = true;
    item.m_nFormat = 5;
    CGaugeTextItem copy;
    copy.CopyFrom(item);
    QCOMPARE(copy.m_strText, QStringLiteral("kPa"));
    QCOMPARE(copy.m_nFormat, 5);
    QCOMPARE(copy.m_nX, 40);
    QVERIFY(!copy.m_bSelected);
    LogFontRecord out;
    QVERIFY(copy.GetLogFont(out));
    QCOMPARE(out.lfWeight, 700);
}

void TestInputWindowRecords::ownedRecordsWrittenEvenWhenMissing()
{
    // a ranged or data-log window always writes its set or logger, even one made without it
    for (qint32 kind : {qint32(INPUTWIN_RANGED_VALUE), qint32(INPUTWIN_DATALOG)}) {
        // CreateOwnedObjects is deliberately not called, so the pointers are still unset when the
        // window is stored. A loader expects a set or logger after these kinds; leaving it out
        // would make the window's record unreadable.
        CUDPGauge bare;
        bare.m_nKind = kind;
        const QByteArray stored = StoreRecord(bare);
        CUDPGauge loaded;
        QCOMPARE(LoadRecord(loaded, stored), 0);
        QVERIFY(kind == INPUTWIN_RANGED_VALUE ? loaded.m_pThreshold != nullptr : loaded.m_pLogger != nullptr);
        QCOMPARE(StoreRecord(loaded), stored);
    }
}

void TestInputWindowRecords::valueWindowRecord()
{
    CValueWindow defaults;
    // The numbers and bools take 158 bytes and the three string lengths 12. The remaining 52 are
    // the 26 characters of the default texts, so changing a default text changes this size.
    QCOMPARE(StoreRecord(defaults).size(), 222);

    ByteBuilder b;
    b.i32(31).i32(1).i32(2).i32(3).b(true).str(QStringLiteral("Hello")).b(false).i32(6).b(false).b(true).b(false)
        .b(true).i32(4).i32(7).i32(20).i32(5).i32(8).str(QStringLiteral("x"));
    b.i32(100).i32(100).i32(200).i32(160).str(QStringLiteral("Arial"));
    // Order matters: rectangles 0 to 3 are the handles, 4 the inner and 5 the outer one, which
    // therefore reads {5, 6, 7, 8}. None fits the window rectangle, so a layout update during
    // loading would be caught.
    for (int i = 0; i < 6; ++i)   // handles, inner, outer: stored as they are, not derived again
        b.i32(i).i32(i + 1).i32(i + 2).i32(i + 3);
    CValueWindow w;
    QCOMPARE(LoadRecord(w, b), 0);
    QCOMPARE(w.id, 31);
    QCOMPARE(w.m_strText, QStringLiteral("Hello"));
    QCOMPARE(w.m_nFontSize, 20);
    QCOMPARE(w.m_rcOuter, (RECT{5, 6, 7, 8}));
    QCOMPARE(StoreRecord(w), b.data());

    // a cut rectangle leaves the old id
    CValueWindow cut;
    cut.id = 3;
    // Three bytes are missing from the very last rectangle, long after the id was read. The id
    // must still be 3, so a loader may not assign it before the whole record has arrived.
    QVERIFY_THROWS_EXCEPTION(CArchiveException, LoadRecord(cut, b.data().left(b.data().size() - 3)));
    QCOMPARE(cut.id, 3);
    QCOMPARE(FirstCutThatLoads(b.data(), [](const QByteArray& c) { CValueWindow v; LoadRecord(v, c); }), -1);
}

void TestInputWindowRecords::valueWindowGeometry()
{
    CValueWindow w;
    w.m_rcWindow = RECT{100, 100, 200, 160};
    w.UpdateLayout();
    // The inner rectangle lies 5 pixels inside the window and the outer one 5 outside. Each handle
    // is a 10-pixel square centred on a corner, numbered clockwise from the top left.
    QCOMPARE(w.m_rcInner, (RECT{105, 105, 195, 155}));
    QCOMPARE(w.m_rcOuter, (RECT{95, 95, 205, 165}));
    QCOMPARE(w.m_rcHandles[0], (RECT{95, 95, 105, 105}));
    QCOMPARE(w.m_rcHandles[1], (RECT{195, 95, 205, 105}));
    QCOMPARE(w.m_rcHandles[2], (RECT{195, 155, 205, 165}));
    QCOMPARE(w.m_rcHandles[3], (RECT{95, 155, 105, 165}));
    // Corner 0 moves the left edge while the right one stays at 200. At 184 the width would be 16
    // and the call changes nothing; at 183 it is 17 and is accepted.
    w.SetCorner(0, 184, 120);
    QCOMPARE(w.m_rcWindow, (RECT{100, 100, 200, 160}));   // too narrow: nothing moves
    w.SetCorner(0, 183, 120);
    QCOMPARE(w.m_rcWindow, (RECT{183, 120, 200, 160}));
    w.m_rcWindow = RECT{100, 100, 200, 160};
    w.MoveTo(10, 20);
    QCOMPARE(w.m_rcWindow, (RECT{10, 20, 110, 80}));
    QCOMPARE(w.m_rcHandles[2], (RECT{105, 75, 115, 85}));
    // There is no corner 9, and the call answers 0 rather than reaching past the four handles.
    QCOMPARE(w.SetCorner(9, 0, 0), 0);
}

void TestInputWindowRecords::gaugeRecordOfEveryKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("subKind");
    QTest::addColumn<int>("stackCount");
    QTest::newRow("circular") << 0 << 1 << 0;
    QTest::newRow("vertical bar") << 1 << 0 << 0;
    QTest::newRow("horizontal bar") << 2 << 0 << 0;
    QTest::newRow("value") << 3 << 0 << 0;
    QTest::newRow("on/off") << 4 << 0 << 0;
    QTest::newRow("scroll") << 5 << 0 << 0;
    QTest::newRow("stack") << 6 << 0 << 3;
    QTest::newRow("pitch/roll") << 7 << 0 << 0;
    QTest::newRow("pitch/roll extended") << 7 << 1 << 0;
    QTest::newRow("3-D orientation") << 8 << 0 << 0;
    QTest::newRow("ranged") << 9 << 0 << 0;
    QTest::newRow("data log") << 10 << 0 << 0;
    QTest::newRow("text") << 28 << 0 << 0;
}

void TestInputWindowRecords::gaugeRecordOfEveryKind()
{
    QFETCH(int, kind);
    QFETCH(int, subKind);
    QFETCH(int, stackCount);
    GaugeFields f;
    f.kind = kind;
    f.subKind = subKind;
    f.stackCount = stackCount;
    const QByteArray bytes = FullGaugeBytes(f);
    CUDPGauge w;
    // Set before loading so that the later comparison with 4.5 proves that reading a record does
    // not reset the live value.
    w.m_dValue = 4.5;
    QCOMPARE(LoadRecord(w, bytes), 0);
    QCOMPARE(w.id, 321);
    QCOMPARE(w.m_nKind, kind);
    QCOMPARE(w.m_strTitle, QStringLiteral("Title"));
    QCOMPARE(w.m_strReserved1, QStringLiteral("r1"));   // the unit suffix and both reserved strings in place
    QCOMPARE(w.m_strUnits, QStringLiteral("V"));
    QCOMPARE(w.m_strReserved2, QStringLiteral("r2"));
    QCOMPARE(w.m_ptCentre, (POINT{60, 70}));
    QCOMPARE(w.m_rcWindow, (RECT{10, 20, 110, 120}));
    QCOMPARE(w.m_crText, 0x112233u);
    QCOMPARE(w.m_nTabId, 77);
    QCOMPARE(w.m_nRollCompanionInputId, 18);
    QCOMPARE(w.m_nFaceImage, 4);
    QCOMPARE(w.m_dMin, -50.0);
    QCOMPARE(w.m_fSweep, 270.0f);
    QCOMPARE(w.m_SideLinks[2].m_nLinkedId, 555);
    QCOMPARE(w.m_Bindings[0].m_strLabel, QStringLiteral("Hdg"));
    QCOMPARE(w.m_Bindings[0].m_nElement, 4);
    QCOMPARE(w.m_Bindings[1].m_dHigh, 9.5);
    QCOMPARE(w.m_StackItems.GetCount(), stackCount);
    QCOMPARE(w.m_dValue, 4.5);   // live values are not in the record
    // Each owned object exists exactly for its own kind after loading. The pointers back to the
    // window are not in the file, so loading has to set them, and they must name this window.
    QCOMPARE(w.m_pScrollBuffer != nullptr, kind == INPUTWIN_SCROLL);
    QCOMPARE(w.m_pThreshold != nullptr, kind == INPUTWIN_RANGED_VALUE);
    QCOMPARE(w.m_pLogger != nullptr, kind == INPUTWIN_DATALOG);
    if (kind == INPUTWIN_RANGED_VALUE) {
        QCOMPARE(w.m_pThreshold->m_pOwner, &w);
        QCOMPARE(w.m_pThreshold->m_ranges.GetCount(), 3);
    }
    if (kind == INPUTWIN_DATALOG) {
        QCOMPARE(w.m_pLogger->m_pWindow, &w);
        QCOMPARE(w.m_pLogger->m_items.GetCount(), 1);
        QVERIFY(!w.m_pLogger->m_bFileOpen);   // opened when logging starts, not by reading
    }
    QCOMPARE(StoreRecord(w), bytes);
}

void TestInputWindowRecords::gaugeRecordDamaged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const auto withKind = [](qint32 kind) {
        GaugeFields f;
        f.kind = kind;
        return FullGaugeBytes(f);
    };
    // An all-zero row is valid and takes 112 bytes, so 6000 zeros would hold 53 of them. The
    // 51-row case is therefore refused for its count and not because the data runs out.
    const auto withRows = [](qint32 rows) {
        GaugeFields f;
        f.kind = INPUTWIN_STACK;
        f.stackCount = rows;
        return GaugeBytes(f).zeros(6000).data();
    };
    QTest::newRow("kind 11") << withKind(11);
    QTest::newRow("kind -1") << withKind(-1);
    QTest::newRow("kind 27") << withKind(27);
    QTest::newRow("negative row count") << withRows(-1);
    QTest::newRow("51 rows") << withRows(51);
    // Three rows need 336 bytes and just 200 follow. The count itself is acceptable, so here it is
    // the end of the data that must stop the load.
    QTest::newRow("rows past the end") << GaugeBytes([] { GaugeFields f; f.kind = 6; f.stackCount = 3; return f; }())
                                              .zeros(200).data();
}

void TestInputWindowRecords::gaugeRecordDamaged()
{
    QFETCH(QByteArray, bytes);
    CUDPGauge w;
    QVERIFY_THROWS_EXCEPTION(CArchiveException, LoadRecord(w, bytes));
}

void TestInputWindowRecords::gaugeTruncatedRecordsThrow()
{
    // Covers the kinds whose record is followed by others, plus a plain one, so cuts also fall
    // inside the rows, the threshold set and the logger.
    for (int kind : {int(INPUTWIN_STACK), int(INPUTWIN_RANGED_VALUE), int(INPUTWIN_DATALOG), int(INPUTWIN_CIRCULAR)}) {
        GaugeFields f;
        f.kind = kind;
        f.stackCount = kind == INPUTWIN_STACK ? 2 : 0;
        const QByteArray full = FullGaugeBytes(f);
        QCOMPARE(FirstCutThatLoads(full, [](const QByteArray& cut) { CUDPGauge w; LoadRecord(w, cut); }), -1);
    }
    // a rectangle cut short is the end of the file
    const QByteArray head = GaugeBytes(GaugeFields{});
    // 4 + 28 + 50 + 8 = 90, with two bytes per character. Keeping 12 more bytes leaves the
    // rectangle without its last coordinate.
    const int rectAt = 4 + 7 * 4 + 2 * 25 + 8;   // id, seven strings of 25 characters in all, centre
    // The exception is caught by hand because its cause matters as well as its type: a short
    // rectangle must report the end of the file.
    try {
        CUDPGauge w;
        LoadRecord(w, head.left(rectAt + 12));
        QFAIL("a cut rectangle loaded");
    } catch (const CArchiveException& e) {
        QCOMPARE(e.m_cause, CArchiveException::endOfFile);
    }
}

void TestInputWindowRecords::gaugeTransparencyTravelsInFlagBit4()
{
    for (int kind : {int(INPUTWIN_RANGED_VALUE), int(INPUTWIN_TEXT)}) {
        CUDPGauge w;
        w.m_nKind = kind;
        w.CreateOwnedObjects();
        w.m_bTransparent = true;
        // Storing also changes the window: the transparency bool is carried over into m_nFlags at
        // that moment. That is why the flag is examined after the call, and why the window is
        // stored again once the bool is cleared.
        const QByteArray stored = StoreRecord(w);
        QVERIFY(w.m_nFlags & CUDPGauge::kFlagTransparent);
        CUDPGauge back;
        LoadRecord(back, stored);
        QVERIFY(back.m_bTransparent);
        w.m_bTransparent = false;
        StoreRecord(w);
        QVERIFY(!(w.m_nFlags & CUDPGauge::kFlagTransparent));
    }
    // a data-log window always loads with its sensor name hidden
    GaugeFields f;
    f.kind = INPUTWIN_DATALOG;
    f.showSensorName = true;
    CUDPGauge log;
    LoadRecord(log, FullGaugeBytes(f));
    QVERIFY(!log.m_bShowSensorName);
}

void TestInputWindowRecords::gaugeFormatValue_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("showUnits");
    QTest::addColumn<QString>("text");
    QTest::newRow("0 decimals") << 12.9 << 0 << false << QStringLiteral("12");
    QTest::newRow("0 decimals negative") << -12.9 << 0 << false << QStringLiteral("-12");
    // The value is cut toward zero before the units are added, so 12.9 becomes "12 V" and not "13
    // V".
    QTest::newRow("units") << 12.9 << 0 << true << QStringLiteral("12 V");
    QTest::newRow("3 decimals") << 2.0 << 3 << false << QStringLiteral("2.000");
}

void TestInputWindowRecords::gaugeFormatValue()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(bool, showUnits);
    QFETCH(QString, text);
    CUDPGauge w;
    w.m_dValue = value;
    w.m_nDecimals = decimals;
    w.m_bShowUnits = showUnits;
    w.m_strUnits = QStringLiteral("V");
    QString out;
    w.FormatValue(out);
    QCOMPARE(out, text);
}

void TestInputWindowRecords::gaugeFaceColours()
{
    CUDPGauge bordered;
    bordered.SetBackgroundImage(5);
    QCOMPARE(bordered.m_crText, 0xFFFFFFu);
    QVERIFY(bordered.m_nFlags & CUDPGauge::kFlagDarkFace);
    // The same gauge goes from a dark face to a light one, which proves that the dark-face flag is
    // cleared again and not just set.
    bordered.SetBackgroundImage(7);
    QCOMPARE(bordered.m_crText, 0u);
    QVERIFY(!(bordered.m_nFlags & CUDPGauge::kFlagDarkFace));

    CUDPGauge simple;
    simple.m_nFaceStyle = 1;
    for (int face : {0, 3}) {
        simple.SetBackgroundImage(face);
        QCOMPARE(simple.m_crText, 0u);
    }
    simple.SetBackgroundImage(5);
    QCOMPARE(simple.m_crText, 0xFFFFFFu);
    CUDPGauge bar;
    // Only the kind differs from the first gauge, yet face 7 now gives white text. The choice of
    // text colour has to consider the kind as well as the face number.
    bar.m_nKind = INPUTWIN_VERTICAL_BAR;
    bar.SetBackgroundImage(7);
    QCOMPARE(bar.m_crText, 0xFFFFFFu);
}

void TestInputWindowRecords::gaugeScalePresets()
{
    // No count is passed to the filling call, so the array is sized by the shared constant. The
    // names are tied to fixed indexes, which makes the order of the presets part of what is
    // tested.
    ScalePreset presets[vx::kStandardScalePresets];
    vx::FillStandardScalePresets(presets);
    QCOMPARE(presets[0].strName, QStringLiteral("NESW"));
    QCOMPARE(presets[12].strName, QStringLiteral("SemiCirc -1 to 1"));
    QCOMPARE(presets[16].strName, QStringLiteral("SemiCirc Gas (0-100% Full)"));
    CUDPGauge w;
    w.m_dValue = 9.0;
    w.ApplyScalePreset(presets[9]);
    QCOMPARE(w.m_nTickNumberImage, 9);
    QCOMPARE(w.m_dMin, 20.0);
    QCOMPARE(w.m_dMax, 240.0);
    // The range is derived, 240 - 20 = 220, and has to change together with the limits.
    QCOMPARE(w.m_dRange, 220.0);
    QCOMPARE(w.m_fSweep, 320.0f);
    QCOMPARE(w.m_nStartAngleCode, 3);
    QVERIFY(w.m_bClamp);
    // The old value 9 is dropped for 0, not for the new minimum of 20, so the current value can
    // lie below the scale until new data arrives.
    QCOMPARE(w.m_dValue, 0.0);
}

void TestInputWindowRecords::gaugeSettingsExchange()
{
    GaugeFields f;
    f.kind = INPUTWIN_RANGED_VALUE;
    CUDPGauge source;
    LoadRecord(source, FullGaugeBytes(f));
    // Any recognisable address will do, since the test compares the pointer and nothing follows
    // it.
    auto* neighbour = reinterpret_cast<CUDPGauge*>(&f);   // never dereferenced
    source.m_SideLinks[1].m_pLinked = neighbour;
    source.m_Bindings[2].m_dValue = 3.0;

    CGaugeProperties record;
    // With false the window's settings go into the record; with true, below, they go from the
    // record into the window.
    source.ExchangeSettings(false, record);
    CUDPGauge target;
    target.id = 9;
    target.m_rcWindow = RECT{1, 1, 5, 5};
    target.m_Bindings[2].m_dValue = 8.0;
    target.ExchangeSettings(true, record);
    QCOMPARE(target.m_nKind, INPUTWIN_RANGED_VALUE);   // the kind travels too
    QCOMPARE(target.id, 9);                             // not the id, rectangle or owned objects
    QCOMPARE(target.m_rcWindow, (RECT{1, 1, 5, 5}));
    // The target is now a ranged window without a threshold set, because the exchange does not
    // create one. The caller has to call CreateOwnedObjects and copy the contents, as done further
    // down.
    QCOMPARE(target.m_pThreshold, nullptr);
    QCOMPARE(target.m_SideLinks[1].m_pLinked, neighbour);
    QCOMPARE(target.m_Bindings[2].m_dValue, 8.0);       // the live value stays
    QCOMPARE(target.m_Bindings[0].m_strLabel, QStringLiteral("Hdg"));

    // a window copied into a record and back is unchanged in what the record holds
    target.CreateOwnedObjects();
    // The id, rectangle, centre and threshold set are carried over by hand because the exchange
    // leaves them out. Equal bytes afterwards mean that no other stored field was forgotten.
    target.id = source.id;
    target.m_rcWindow = source.m_rcWindow;
    target.m_ptCentre = source.m_ptCentre;
    target.m_pThreshold->CopyFrom(source.m_pThreshold);
    QCOMPARE(StoreRecord(target), StoreRecord(source));
}

// Runs with a core application and no GUI one, so tests here should not paint or measure text;
// such tests need QTEST_MAIN.
QTEST_GUILESS_MAIN(TestInputWindowRecords)
#include "tst_inputwindowrecords.moc"
