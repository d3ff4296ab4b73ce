/*
 * Divides a value axis into bands. The sorted thresholds are the source: segments are derived from
 * them, each pointing to its lower and upper threshold, and ranges carry each band's name and
 * colours. A segment and its range are tied only by equal ids, counted from 1. After thresholds
 * change, Sort orders them and rebuilds the segments, while BuildRanges replaces the ranges;
 * lookup, preview layout and hit testing all go through the segments.
 */
#include "display/GaugeThresholds.h"

#include "platform/Archive.h"
#include "platform/Numbers.h"

#include <cmath>
#include <vector>

namespace {

// A threshold record: id, value, 3 int32, 2 doubles, 2 strings (one byte each when empty).
constexpr qint32 kMinThresholdBytes = 4 + 8 + 3 * 4 + 2 * 8 + 2 * 1;
// A range record: id, name, two doubles, three int32, two bools, 3 int32, 2 doubles, 2 strings.
constexpr qint32 kMinRangeBytes = 4 + 1 + 2 * 8 + 3 * 4 + 2 + 3 * 4 + 2 * 8 + 2 * 1;

// Fixed empty fields that end each threshold and range record. SkipTrailer must read the same
// types in the same order, or every later record is read out of place.
void StoreTrailer(CArchive& ar)
{
    ar << qint32(0) << qint32(0) << qint32(0) << 0.0 << 0.0 << QString() << QString();
}

void SkipTrailer(CArchive& ar)
{
    for (int i = 0; i < 3; ++i)
        ar.ReadInt();
    ar.ReadDouble();
    ar.ReadDouble();
    ar.ReadString();
    ar.ReadString();
}

} // namespace

CGaugeThreshold::~CGaugeThreshold()
{
    Clear();
}

void CGaugeThreshold::Clear()
{
    // Segments go first because they point to the thresholds.
    m_segments.DeleteAll();
    m_ranges.DeleteAll();
    m_thresholds.DeleteAll();
}

// Appends at the end and leaves segments and ranges as they are, so the caller has to sort and
// rebuild afterwards. The list owns the returned object.
CThreshold* CGaugeThreshold::AddThreshold(double value)
{
    auto* t = new CThreshold;
    t->id = m_thresholds.GetUniqueRandomId(32000);
    t->m_dValue = value;
    m_thresholds.AddTail(t);
    return t;
}

// Leaves one threshold at 0 and thus two bands, named "< 0.00" and ">= 0.00".
void CGaugeThreshold::Reset()
{
    Clear();
    AddThreshold(0.0);
    BuildSegments();
    BuildRanges();
}

void CGaugeThreshold::Sort()
{
    // the smallest remaining value goes next; among equal values the later one
    std::vector<CThreshold*> rest;
    for (CThreshold* t : m_thresholds.Items<CThreshold>())
        rest.push_back(t);
    // Only unlinks the nodes; rest still holds them, and they are added back one by one.
    m_thresholds.RemoveAll();
    while (!rest.empty()) {
        size_t pick = 0;
        // The <= lets the later of two equal values win: 5a, 2, 5b becomes 2, 5b, 5a.
        for (size_t i = 1; i < rest.size(); ++i)
            if (rest[i]->m_dValue <= rest[pick]->m_dValue)
                pick = i;
        m_thresholds.AddTail(rest[pick]);
        rest.erase(rest.begin() + qsizetype(pick));
    }
    // The ranges are not touched, so their names and colours survive a sort.
    BuildSegments();
}

// Makes one segment more than there are thresholds, or none without thresholds. For 10 and 20: id
// 1 runs up to 10, id 2 from 10 to 20, id 3 from 20 up; a null pointer marks the open side.
void CGaugeThreshold::BuildSegments()
{
    m_segments.DeleteAll();
    CThreshold* previous = nullptr;
    qint32 k = 0;
    const auto addSegment = [this, &k](CThreshold* lower, CThreshold* upper) {
        auto* s = new CThresholdSegment;
        s->m_nIndex = k;
        s->id = k + 1;
        s->m_pLower = lower;
        s->m_pUpper = upper;
        m_segments.AddTail(s);
        ++k;
        return s;
    };
    for (CThreshold* t : m_thresholds.Items<CThreshold>()) {
        CThresholdSegment* s = addSegment(previous, t);
        t->m_pSegmentBelow = s;
        // Filled in when the next threshold makes its segment, or after the loop for the last one.
        t->m_pSegmentAbove = nullptr;
        if (previous)
            previous->m_pSegmentAbove = s;
        previous = t;
    }
    if (previous)
        previous->m_pSegmentAbove = addSegment(previous, nullptr);
}

// Throws away the old ranges with their names and colours. Thresholds 10 and 20 give "< 10.00",
// "10.00 to 20.00" and ">= 20.00". The segments must be up to date, since their ids and limits are
// used.
void CGaugeThreshold::BuildRanges()
{
    m_ranges.DeleteAll();
    for (CThresholdSegment* s : m_segments.Items<CThresholdSegment>()) {
        auto* r = new CRange;
        r->id = s->id;
        if (!s->m_pLower) {
            r->m_bNoLowerBound = true;
            r->m_dLower = 0.0;
            r->m_strName = vx::Format("< %0.2f", s->m_pUpper ? s->m_pUpper->m_dValue : 0.0);
        } else if (!s->m_pUpper) {
            r->m_bNoUpperBound = true;
            r->m_dLower = s->m_pLower->m_dValue;
            r->m_strName = vx::Format(">= %0.2f", r->m_dLower);
        } else {
            r->m_dLower = s->m_pLower->m_dValue;
            r->m_strName = vx::Format("%0.2f to %0.2f", r->m_dLower, s->m_pUpper->m_dValue);
        }
        m_ranges.AddTail(r);
    }
}

void CGaugeThreshold::AlternateColors()
{
    bool first = true;
    for (CThresholdSegment* s : m_segments.Items<CThresholdSegment>()) {
        s->m_crColor = first ? kColorA : kColorB;
        first = !first;
        if (auto* r = m_ranges.FindAs<CRange>(s->id))
            r->m_crColor = s->m_crColor;
    }
}

void CGaugeThreshold::CopyFrom(const CGaugeThreshold* other)
{
    // Copying from itself must stop here, because Clear would delete the source.
    if (!other || other == this)
        return;
    Clear();
    id = other->id;
    m_nOutlineWidth = other->m_nOutlineWidth;
    m_bShowActualValue = other->m_bShowActualValue;
    m_bColorText = other->m_bColorText;
    for (const CThreshold* t : other->m_thresholds.Items<CThreshold>()) {
        auto* copy = new CThreshold;
        copy->id = t->id;
        copy->m_dValue = t->m_dValue;
        m_thresholds.AddTail(copy);
    }
    // Builds this object's own segments; those of the other point to its thresholds and cannot be
    // shared.
    Sort();
    // Copied rather than rebuilt, so edited names and colours are kept.
    for (const CRange* r : other->m_ranges.Items<CRange>()) {
        auto* copy = new CRange;
        copy->id = r->id;
        copy->m_strName = r->m_strName;
        copy->m_dLower = r->m_dLower;
        copy->m_dUpper = r->m_dUpper;
        copy->m_crColor = r->m_crColor;
        copy->m_crText = r->m_crText;
        copy->m_nReserved = r->m_nReserved;
        copy->m_bNoLowerBound = r->m_bNoLowerBound;
        copy->m_bNoUpperBound = r->m_bNoUpperBound;
        m_ranges.AddTail(copy);
    }
}

// The limits come from the segment's thresholds, and the range is then found by id. With
// thresholds 10 and 20, the value 10 gives range 1, 10.5 and 20 give range 2, and 25 gives range
// 3. Null if no range has the segment's id.
CRange* CGaugeThreshold::FindRangeForValue(double v) const
{
    // a value on a threshold belongs to the band below it; NaN to none
    for (const CThresholdSegment* s : m_segments.Items<CThresholdSegment>()) {
        bool holds = false;
        if (!s->m_pLower)
            holds = s->m_pUpper && v <= s->m_pUpper->m_dValue;
        else
            holds = v > s->m_pLower->m_dValue && (!s->m_pUpper || v <= s->m_pUpper->m_dValue);
        if (holds)
            return m_ranges.FindAs<CRange>(s->id);
    }
    return nullptr;
}

// Uses the rectangles of the last LayoutPreview, so that has to run first.
CThresholdSegment* CGaugeThreshold::HitTestSegment(qint32 x, qint32 y) const
{
    for (CThresholdSegment* s : m_segments.Items<CThresholdSegment>())
        if (s->m_rcPreview.PtInRect(x, y))
            return s;
    return nullptr;
}

void CGaugeThreshold::SelectRange(CRange* range, bool selected, bool clearOthers)
{
    // A null range together with clearOthers clears the whole selection.
    if (clearOthers)
        for (CRange* r : m_ranges.Items<CRange>())
            r->m_bSelected = false;
    if (range)
        range->m_bSelected = selected;
}

// Places the outer thresholds 44 pixels inside the edges and the inner ones in proportion to their
// values, which must be sorted. For a width of 288 from left 0 and values 0, 50, 100 the scale is
// (288 - 88) / 100 = 2, so they stand at 44, 144 and 244. A single threshold stands in the middle.
void CGaugeThreshold::LayoutPreview(const RECT& rc)
{
    const int s = m_segments.GetCount();
    const int n = m_thresholds.GetCount();
    if (s == 0 || n == 0)
        return;
    auto* first = m_thresholds.FirstAs<CThreshold>();
    auto* last = static_cast<CThreshold*>(m_thresholds.Last());
    if (n == 1) {
        first->m_nPreviewX = rc.left + (rc.right - rc.left) / 2;
    } else {
        first->m_nPreviewX = rc.left + 44;
        last->m_nPreviewX = rc.right - 44;
        if (n > 2) {
            // equal first and last values would divide by zero: the inner ones stack on the first
            const double span = last->m_dValue - first->m_dValue;
            const double scale = span != 0.0 ? double(rc.right - rc.left - 88) / span : 0.0;
            const CThreshold* previous = first;
            for (CThreshold* t : m_thresholds.Items<CThreshold>()) {
                if (t == first || t == last)
                    continue;
                const double x = previous->m_nPreviewX + scale * (t->m_dValue - previous->m_dValue);
                // Bounded before the cast, because converting a double outside the int32 range is
                // undefined; an infinite or NaN position falls back to the previous threshold's.
                t->m_nPreviewX = std::isfinite(x) ? qint32(qBound(-1e9, x, 1e9)) : previous->m_nPreviewX;
                previous = t;
            }
        }
    }
    // The first and last segments have no threshold on their open side and reach to the edge of
    // the rectangle.
    for (CThresholdSegment* seg : m_segments.Items<CThresholdSegment>())
        seg->m_rcPreview = RECT{seg->m_pLower ? seg->m_pLower->m_nPreviewX : rc.left, rc.top,
                                seg->m_pUpper ? seg->m_pUpper->m_nPreviewX : rc.right, rc.bottom};
}

// The lowest value only while the list is sorted; 0.0 when it is empty, as in LastValue.
double CGaugeThreshold::FirstValue() const
{
    const auto* t = m_thresholds.FirstAs<CThreshold>();
    return t ? t->m_dValue : 0.0;
}

double CGaugeThreshold::LastValue() const
{
    const auto* t = static_cast<const CThreshold*>(m_thresholds.Last());
    return t ? t->m_dValue : 0.0;
}

void CGaugeThreshold::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << id << m_nOutlineWidth << m_bShowActualValue << m_bColorText << false << false;
        for (int i = 0; i < 6; ++i)
            ar << qint32(0);
        ar << 0.0 << 0.0 << QString() << QString();
        // The range count is stored first, yet the threshold records come before the range
        // records; reading follows the same order.
        ar << qint32(m_ranges.GetCount()) << qint32(m_thresholds.GetCount());
        for (const CThreshold* t : m_thresholds.Items<CThreshold>()) {
            ar << t->id << t->m_dValue;
            StoreTrailer(ar);
        }
        for (const CRange* r : m_ranges.Items<CRange>()) {
            ar << r->id << r->m_strName << r->m_dLower << r->m_dUpper << r->m_crText << r->m_nReserved
               << r->m_crColor << r->m_bNoUpperBound << r->m_bNoLowerBound;
            StoreTrailer(ar);
        }
        return;
    }

    ar >> id >> m_nOutlineWidth >> m_bShowActualValue >> m_bColorText;
    ar.ReadBool();
    ar.ReadBool();
    for (int i = 0; i < 6; ++i)
        ar.ReadInt();
    ar.ReadDouble();
    ar.ReadDouble();
    ar.ReadString();
    ar.ReadString();
    const qint32 ranges = ar.ReadCount(kMaxEntries, kMinRangeBytes, "range");
    const qint32 thresholds = ar.ReadCount(kMaxEntries, kMinThresholdBytes, "threshold");
    // Each count may fit the remaining bytes alone while both together do not. Ten of each need at
    // least 10 * 65 + 10 * 42 = 1070 bytes.
    ar.CheckCount(qint64(ranges) * kMinRangeBytes + qint64(thresholds) * kMinThresholdBytes, ar.BytesLeft(), 1,
                  "threshold and range");
    Clear();
    for (qint32 i = 0; i < thresholds; ++i) {
        auto* t = new CThreshold;
        // Added before it is read, so the list already owns it if reading throws.
        m_thresholds.AddTail(t);
        ar >> t->id >> t->m_dValue;
        SkipTrailer(ar);
    }
    for (qint32 i = 0; i < ranges; ++i) {
        auto* r = new CRange;
        m_ranges.AddTail(r);
        ar >> r->id >> r->m_strName >> r->m_dLower >> r->m_dUpper >> r->m_crText >> r->m_nReserved >> r->m_crColor
            >> r->m_bNoUpperBound >> r->m_bNoLowerBound;
        SkipTrailer(ar);
    }
    // Segments are not archived. They are rebuilt from the thresholds in their stored order,
    // without sorting, and find the ranges just read through their ids.
    BuildSegments();
}
