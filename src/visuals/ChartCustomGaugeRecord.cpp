// The custom gauge's copy and its record: reading, checking and writing every field.

#include "visuals/ChartCustomGauge.h"

#include "charts/Chart.h"
#include "charts/ChartRecordFields.h"
#include "display/GaugeTextItem.h"
#include "platform/Archive.h"
#include "visuals/ChartCustomGaugeLimits.h"

#include <cmath>
#include <mutex>

namespace {

using vx::customgauge::kMaxDivisions;

// Smallest records of a text item (font, id, empty text, position, rectangle,
// colour, format) and of an extra arc (every string empty).
constexpr qint32 kMinTextItemBytes = LogFontRecord::kBytes + 4 + 1 + 8 + 16 + 4 + 4;
// An extra arc takes its id (4), two doubles (16), radius and fraction (8), the shown flag (1),
// colour and pen width (8), an empty label (1) and the reserved pair (8): 46 bytes. The id counts
// because extra arcs store it ahead of what SerializeArc handles.
constexpr qint32 kMinArcBytes = 4 + 8 + 8 + 4 + 4 + 1 + 4 + 4 + 1 + 8;

// A stored float that becomes a length, coordinate or angle: finite and within the
// range of placed coordinates, so whatever is computed from it stays inside int.
bool IsStoredLength(float v)
{
    return std::isfinite(v) && std::abs(v) <= float(vx::kMaxFileCoordinate);
}

// The same limit as for lengths, but tested in double: narrowed to float first, a value just past
// the limit could round onto it and pass.
bool IsStoredAngle(double degrees)
{
    return std::isfinite(degrees) && std::abs(degrees) <= double(vx::kMaxFileCoordinate);
}

// An arc's fields that the record and the copy carry.
void CopyArcFields(CArc& d, const CArc& s)
{
    d.m_dStartValue = s.m_dStartValue;
    d.m_dStopValue = s.m_dStopValue;
    d.m_fRadius = s.m_fRadius;
    d.m_fRadiusFraction = s.m_fRadiusFraction;
    d.m_bShown = s.m_bShown;
    d.m_crColour = s.m_crColour;
    d.m_nPenWidth = s.m_nPenWidth;
    d.m_strLabel = s.m_strLabel;
    // The reserved pair travels with copies and records, so a loaded gauge saves the same values
    // back. The id is left to the callers that need it.
    d.m_nReserved[0] = s.m_nReserved[0];
    d.m_nReserved[1] = s.m_nReserved[1];
}

// Reads or writes one arc in a fixed field order, so the two branches must stay in step with each
// other and with CopyArcFields. The id is the caller's business, since the range arcs have none in
// the record. After a load the caller still has to run UpdateArcGeometry and SetWidth.
void SerializeArc(CArchive& ar, CArc& arc)
{
    if (ar.IsStoring()) {
        ar << arc.m_dStartValue << arc.m_dStopValue << arc.m_fRadius << arc.m_fRadiusFraction << arc.m_bShown
           << qint32(arc.m_crColour) << arc.m_nPenWidth << arc.m_strLabel;
        ar.Write(arc.m_nReserved, 8);
        return;
    }
    ar >> arc.m_dStartValue >> arc.m_dStopValue >> arc.m_fRadius >> arc.m_fRadiusFraction >> arc.m_bShown;
    // the radius becomes the arc's ends and bounding square in int
    if (!IsStoredLength(arc.m_fRadius) || !IsStoredLength(arc.m_fRadiusFraction))
        ar.ThrowBadData(QStringLiteral("The custom gauge's arc radius is out of range."));
    arc.m_crColour = COLORREF(ar.ReadInt());
    ar >> arc.m_nPenWidth >> arc.m_strLabel;
    ar.Read(arc.m_nReserved, 8);
}

// Carries a point as 8 raw bytes, x then y, through a local pair of 32-bit integers. No range is
// checked here; Serialize tests the values once they are read.
void SerializePointRaw(CArchive& ar, POINT& p)
{
    qint32 raw[2] = {p.x, p.y};
    if (ar.IsStoring()) {
        ar.Write(raw, 8);
        return;
    }
    ar.Read(raw, 8);
    p = POINT{raw[0], raw[1]};
}

} // namespace

// ---------------------------------------------------------------------------
// Copy

void CChartCustomGauge::CopyFrom(const CChartCustomGauge& s)
{
    // Copying a gauge onto itself must stop here: the lists below are emptied before the source's
    // entries are walked, so the gauge would lose its own text items and extra arcs.
    if (&s == this)
        return;
    m_nDemoPeriod = s.m_nDemoPeriod;
    m_nReserved0 = s.m_nReserved0;
    m_nMinorTickWidth = s.m_nMinorTickWidth;
    m_nMajorTickWidth = s.m_nMajorTickWidth;
    m_nReserved30 = s.m_nReserved30;
    m_nReserved5 = s.m_nReserved5;
    m_nMajorTickLength = s.m_nMajorTickLength;
    m_nMinorTickLength = s.m_nMinorTickLength;
    m_nBorderWidth = s.m_nBorderWidth;
    m_nNeedleOutlineWidth = s.m_nNeedleOutlineWidth;
    m_nTickLabelSize = s.m_nTickLabelSize;
    m_nCapRadius = s.m_nCapRadius;
    m_nMajorDivisions = s.m_nMajorDivisions;
    m_nMinorDivisions = s.m_nMinorDivisions;
    m_nDiameter = s.m_nDiameter;
    m_nDialMargin = s.m_nDialMargin;
    m_nTrackWidth = s.m_nTrackWidth;
    m_nNeedleWidth = s.m_nNeedleWidth;
    m_nCapBorderWidth = s.m_nCapBorderWidth;
    m_nBaseHeight = s.m_nBaseHeight;
    m_nValueFontHeight = s.m_nValueFontHeight;
    m_nValueFontWeight = s.m_nValueFontWeight;
    m_nTickOffset = s.m_nTickOffset;
    m_nMinorTickOffset = s.m_nMinorTickOffset;
    m_nFaceFill = s.m_nFaceFill;
    m_nImageKind = s.m_nImageKind;
    m_nImageAlpha = s.m_nImageAlpha;
    m_nAxisWidth = s.m_nAxisWidth;
    m_nTickLabelPlacement = s.m_nTickLabelPlacement;
    m_nTickPrecision = s.m_nTickPrecision;
    m_nValuePrecision = s.m_nValuePrecision;
    m_nReserved3 = s.m_nReserved3;
    m_nReserved4 = s.m_nReserved4;
    m_nTrackWidthCopy = s.m_nTrackWidthCopy;
    m_nSourceId = s.m_nSourceId;
    m_nSensorId = s.m_nSensorId;
    m_nReserved2 = s.m_nReserved2;
    m_nCompanionInputId = s.m_nCompanionInputId;
    m_nElementIndex = s.m_nElementIndex;
    m_ptTitleOffset = s.m_ptTitleOffset;
    m_bShowCompanionBinding = s.m_bShowCompanionBinding;
    m_bShowSourceBinding = s.m_bShowSourceBinding;
    m_dMinimum = s.m_dMinimum;
    m_dMaximum = s.m_dMaximum;
    m_dRange = s.m_dRange;
    double value = 0.0;
    double angle = 0.0;
    s.GetValue(value, angle);
    {
        // Value and angle were fetched before this lock is taken, so GetValue does not run under
        // it. Storing both in one hold keeps a reader that uses the same lock from seeing a new
        // value with an old angle. Without a chart the unique_lock stays empty and does nothing.
        std::unique_lock<std::mutex> lock;
        if (m_pChart)
            lock = std::unique_lock(m_pChart->TraceLock());
        m_dValue = value;
        m_dNeedleAngle = angle;
    }
    m_dScaleStart = s.m_dScaleStart;
    m_dScaleEnd = s.m_dScaleEnd;
    m_bRangeSet = s.m_bRangeSet;
    m_bShowTickLabels = s.m_bShowTickLabels;
    m_bShowMajorTicks = s.m_bShowMajorTicks;
    m_bShowMinorTicks = s.m_bShowMinorTicks;
    m_bShowValue = s.m_bShowValue;
    m_bShowCap = s.m_bShowCap;
    m_bTickLabelBold = s.m_bTickLabelBold;
    m_bNeedleMode = s.m_bNeedleMode;
    m_bReservedTrue = s.m_bReservedTrue;
    m_bTransparent = s.m_bTransparent;
    m_bNeedleBody = s.m_bNeedleBody;
    m_bSemiCircle = s.m_bSemiCircle;
    m_bValueFontItalic = s.m_bValueFontItalic;
    m_bHighlight = s.m_bHighlight;
    m_bNarrowNeedle = s.m_bNarrowNeedle;
    m_bShowTextItems = s.m_bShowTextItems;
    m_bShowMinLabel = s.m_bShowMinLabel;
    m_bShowMaxLabel = s.m_bShowMaxLabel;
    m_bReservedFalse = s.m_bReservedFalse;
    m_bTickLabelItalic = s.m_bTickLabelItalic;
    m_bShowScaleAxis = s.m_bShowScaleAxis;
    m_bRotateTickLabels = s.m_bRotateTickLabels;
    m_bShowTrackBase = s.m_bShowTrackBase;
    m_fMinorTickInnerRadius = s.m_fMinorTickInnerRadius;
    m_fMinorTickOuterRadius = s.m_fMinorTickOuterRadius;
    m_fMajorTickInnerRadius = s.m_fMajorTickInnerRadius;
    m_fAxisRadius = s.m_fAxisRadius;
    m_fDirection = s.m_fDirection;
    m_fStartAngle = s.m_fStartAngle;
    m_fGaugeRadius = s.m_fGaugeRadius;
    m_fLabelRadius = s.m_fLabelRadius;
    m_fLabelOffset = s.m_fLabelOffset;
    m_fMajorStepAngle = s.m_fMajorStepAngle;
    m_fMinorStepAngle = s.m_fMinorStepAngle;
    m_fNeedleTailLength = s.m_fNeedleTailLength;
    m_fNeedleTailWidth = s.m_fNeedleTailWidth;
    m_nImageWidth = s.m_nImageWidth;
    m_nImageHeight = s.m_nImageHeight;
    m_strTickLabelFace = s.m_strTickLabelFace;
    m_strReserved1 = s.m_strReserved1;
    m_strReserved2 = s.m_strReserved2;
    m_strValueFontFace = s.m_strValueFontFace;
    m_strImagePath = s.m_strImagePath;
    m_strImageTitle = s.m_strImageTitle;
    m_strImageExtension = s.m_strImageExtension;
    m_crFace = s.m_crFace;
    m_crTrackBase = s.m_crTrackBase;
    m_crTrack = s.m_crTrack;
    m_crValue = s.m_crValue;
    m_crMajorTick = s.m_crMajorTick;
    m_crMinorTick = s.m_crMinorTick;
    m_crBorder = s.m_crBorder;
    m_crTickLabel = s.m_crTickLabel;
    m_crNeedle = s.m_crNeedle;
    m_crCapFill = s.m_crCapFill;
    m_crCapBorder = s.m_crCapBorder;
    m_crAxis = s.m_crAxis;
    m_ptValueOffset = s.m_ptValueOffset;
    m_ptImageOffset = s.m_ptImageOffset;
    // the geometry the layout made, so a copy draws before it is laid out again
    m_rcFace = s.m_rcFace;
    m_rcDial = s.m_rcDial;
    m_rcTrackInner = s.m_rcTrackInner;
    m_ptCentre = s.m_ptCentre;
    m_ptCapCentre = s.m_ptCapCentre;
    m_rcValueBox = s.m_rcValueBox;
    m_rcCap = s.m_rcCap;
    m_fTickRadius = s.m_fTickRadius;
    m_ptScaleStart = s.m_ptScaleStart;
    m_ptScaleEnd = s.m_ptScaleEnd;

    // The setters are given values the members already hold, so they must follow the assignments
    // above; run earlier, they would work from the destination's old colours and divisions.
    SetFaceColour(m_crFace);
    SetMajorDivisions(m_nMajorDivisions);
    m_tickLabelFont = s.m_tickLabelFont;
    RecreateValueFont();
    SetNeedleColour(m_crNeedle);

    // The copy gets text items of its own, so either gauge can delete its list without touching
    // the other's.
    m_listTextItems.DeleteAll();
    for (const CGaugeTextItem* from : s.m_listTextItems.Items<CGaugeTextItem>()) {
        auto* item = new CGaugeTextItem;
        item->CopyFrom(*from);
        item->m_bSelected = from->m_bSelected;
        m_listTextItems.AddTail(item);
    }
    m_listExtraArcs.DeleteAllPlain();
    for (const CArc* from : s.m_listExtraArcs.Items<CArc>()) {
        auto* arc = new CArc;
        arc->id = from->id;
        CopyArcFields(*arc, *from);
        UpdateArcGeometry(*arc);
        arc->SetWidth(arc->m_nPenWidth);
        m_listExtraArcs.AddTail(arc);
    }
    // The range arcs are a fixed array, overwritten in place with nothing allocated and no id
    // copied. UpdateRangeArcs waits until all of them have their new fields.
    for (int i = 0; i < kRangeArcs; ++i) {
        CopyArcFields(m_arcs[i], s.m_arcs[i]);
        UpdateArcGeometry(m_arcs[i]);
        m_arcs[i].SetWidth(m_arcs[i].m_nPenWidth);
    }
    UpdateRangeArcs();
    // The size is held across LoadFaceImage and put back after it, so the copy keeps the source's
    // picture size whatever the loader sets. The aspect is height over width: 200 wide by 100 high
    // gives 0.5, and a zero width gives 1 instead of a division by zero.
    const qint32 width = m_nImageWidth;
    const qint32 height = m_nImageHeight;
    LoadFaceImage();
    m_nImageWidth = width;
    m_nImageHeight = height;
    m_fImageAspect = width != 0 ? float(height) / float(width) : 1.0f;
    m_bImageValid = s.m_bImageValid || m_bImageValid;
    // The fallback applies only when the face is a picture, the load left neither a PNG nor a face
    // image here, and the source still has a face image.
    if (m_nFaceFill == GAUGE_FACE_PICTURE && !m_pPngImage && m_faceImage.isNull() && !s.m_faceImage.isNull()) {
        // the source holds a picture whose file is gone: the copy shows the same face
        m_faceImage = s.m_faceImage;
    }
    Invalidate();
}

// ---------------------------------------------------------------------------
// Record

void CChartCustomGauge::Serialize(CArchive& ar)
{
    // One sequence of calls serves both directions down to the image offset. After that, storing
    // writes the lists and arcs and returns, while loading checks what it read, rebuilds what
    // depends on it and then reads the lists. The order and width of these calls are the record's
    // format, so moving, adding or resizing a field makes existing records read wrongly. A check
    // that throws leaves the fields already read in place.
    const bool storing = ar.IsStoring();
    // fields of one type in record order, read or written by the archive's direction
    const auto fields = [&ar](auto... f) { (vx::SerializeField(ar, *f), ...); };
    const auto colours = [&ar](auto... c) { (vx::SerializeColour(ar, *c), ...); };
    // Covers stretches of the record that belong to no member: zeros when storing, and on load the
    // same number of bytes read into a scratch buffer and dropped. The fields after a gap stay
    // aligned, but what a file held there is gone at the next save.
    const auto zeros = [&ar, storing](int bytes) {
        const QByteArray zero(bytes, '\0');
        if (storing) {
            ar.Write(zero.constData(), bytes);
        } else {
            QByteArray ignored(bytes, '\0');
            ar.Read(ignored.data(), bytes);
        }
    };

    // These locals stand in for the members in the field list. When storing they carry the current
    // reading out; on load the list overwrites them, and they reach the members under the lock
    // further down.
    double value = 0.0;
    double angle = 0.0;
    GetValue(value, angle);

    fields(&m_nDemoPeriod, &m_nReserved0, &m_nMinorTickWidth, &m_nMajorTickWidth, &m_nReserved30, &m_nReserved5,
          &m_nMajorTickLength, &m_nMinorTickLength, &m_nBorderWidth, &m_nNeedleOutlineWidth, &m_nTickLabelSize,
          &m_nCapRadius, &m_nMajorDivisions, &m_nMinorDivisions, &m_nDiameter, &m_nDialMargin, &m_nTrackWidth,
          &m_nNeedleWidth, &m_nCapBorderWidth, &m_nBaseHeight, &m_nValueFontHeight, &m_nValueFontWeight,
          &m_nTickOffset, &m_nMinorTickOffset, &m_nFaceFill, &m_nImageKind, &m_nImageAlpha, &m_nAxisWidth,
          &m_nTickLabelPlacement, &m_nTickPrecision, &m_nValuePrecision, &m_nReserved3, &m_nReserved4,
          &m_nTrackWidthCopy, &m_nSourceId, &m_nSensorId, &m_nReserved2, &m_nCompanionInputId, &m_nElementIndex,
          &m_ptTitleOffset.x, &m_ptTitleOffset.y);
    zeros(32 + 80 + 4);
    fields(&m_bShowCompanionBinding, &m_bShowSourceBinding);
    zeros(8);
    fields(&m_dMinimum, &m_dMaximum, &m_dRange, &value, &angle, &m_dScaleStart, &m_dScaleEnd);
    fields(&m_bRangeSet, &m_bShowTickLabels, &m_bShowMajorTicks, &m_bShowMinorTicks, &m_bShowValue, &m_bShowCap,
           &m_bTickLabelBold, &m_bNeedleMode, &m_bReservedTrue, &m_bTransparent, &m_bNeedleBody, &m_bSemiCircle,
           &m_bValueFontItalic, &m_bHighlight, &m_bNarrowNeedle, &m_bShowTextItems, &m_bShowMinLabel,
           &m_bShowMaxLabel, &m_bReservedFalse, &m_bTickLabelItalic, &m_bShowScaleAxis, &m_bRotateTickLabels,
           &m_bShowTrackBase);
    fields(&m_fMinorTickInnerRadius, &m_fMinorTickOuterRadius, &m_fMajorTickInnerRadius, &m_fAxisRadius,
            &m_fDirection, &m_fStartAngle, &m_fGaugeRadius, &m_fLabelRadius, &m_fLabelOffset, &m_fMajorStepAngle,
            &m_fMinorStepAngle, &m_fNeedleTailLength, &m_fNeedleTailWidth);
    // The picture size passes through a local so that a loaded size reaches the members only after
    // its range check, and is still at hand to restore after LoadFaceImage.
    POINT imageSize{m_nImageWidth, m_nImageHeight};
    SerializePointRaw(ar, imageSize);
    fields(&m_strTickLabelFace, &m_strReserved1, &m_strReserved2, &m_strValueFontFace, &m_strImagePath,
             &m_strImageTitle, &m_strImageExtension);
    colours(&m_crFace, &m_crTrackBase, &m_crTrack, &m_crValue, &m_crMajorTick, &m_crMinorTick, &m_crBorder,
             &m_crTickLabel, &m_crNeedle, &m_crCapFill, &m_crCapBorder, &m_crAxis);
    SerializePointRaw(ar, m_ptValueOffset);
    SerializePointRaw(ar, m_ptImageOffset);

    if (storing) {
        // Each list is a count followed by its entries, as the loading half expects. Extra arcs
        // put their id first; the range arcs come last with neither count nor id, because the
        // array fixes their number.
        ar << qint32(m_listTextItems.GetCount());
        for (CGaugeTextItem* item : m_listTextItems.Items<CGaugeTextItem>())
            item->Serialize(ar);
        ar << qint32(m_listExtraArcs.GetCount());
        for (CArc* arc : m_listExtraArcs.Items<CArc>()) {
            ar << arc->id;
            SerializeArc(ar, *arc);
        }
        for (CArc& arc : m_arcs)
            SerializeArc(ar, arc);
        return;
    }

    // what a damaged record could make the drawing divide by, allocate or walk
    if (m_nMajorDivisions < 1 || m_nMajorDivisions > kMaxDivisions || m_nMinorDivisions < 1
        || m_nMinorDivisions > kMaxDivisions)
        ar.ThrowBadData(QStringLiteral("The custom gauge's divisions are out of range."));
    // Zero passes for the diameter and both picture sides, so the aspect calculation further down
    // tests for a zero width. A negative size, or one above kMaxPixelSide, throws.
    if (m_nDiameter < 0 || m_nDiameter > vx::kMaxPixelSide || imageSize.x < 0 || imageSize.y < 0
        || imageSize.x > vx::kMaxPixelSide || imageSize.y > vx::kMaxPixelSide)
        ar.ThrowBadData(QStringLiteral("The custom gauge's sizes are out of range."));
    // radii, angles and steps: the layout turns them into points and tick counts
    for (const float length :
         {m_fMinorTickInnerRadius, m_fMinorTickOuterRadius, m_fMajorTickInnerRadius, m_fAxisRadius, m_fDirection,
          m_fStartAngle, m_fGaugeRadius, m_fLabelRadius, m_fLabelOffset, m_fMajorStepAngle, m_fMinorStepAngle,
          m_fNeedleTailLength, m_fNeedleTailWidth})
        if (!IsStoredLength(length))
            ar.ThrowBadData(QStringLiteral("The custom gauge's radii and angles are out of range."));
    if (!IsStoredAngle(m_dScaleStart) || !IsStoredAngle(m_dScaleEnd))
        ar.ThrowBadData(QStringLiteral("The custom gauge's scale arc is out of range."));
    // lengths, widths and offsets: the layout adds and doubles them in int
    for (const qint32 length :
         {m_nMinorTickWidth, m_nMajorTickWidth, m_nMajorTickLength, m_nMinorTickLength, m_nBorderWidth,
          m_nNeedleOutlineWidth, m_nTickLabelSize, m_nCapRadius, m_nDialMargin, m_nTrackWidth, m_nNeedleWidth,
          m_nCapBorderWidth, m_nBaseHeight, m_nValueFontHeight, m_nTickOffset, m_nMinorTickOffset, m_nAxisWidth,
          m_nTrackWidthCopy, m_ptTitleOffset.x, m_ptTitleOffset.y, m_ptValueOffset.x, m_ptValueOffset.y,
          m_ptImageOffset.x, m_ptImageOffset.y})
        if (length < -vx::kMaxFileCoordinate || length > vx::kMaxFileCoordinate)
            ar.ThrowBadData(QStringLiteral("The custom gauge's lengths are out of range."));
    m_nImageWidth = imageSize.x;
    m_nImageHeight = imageSize.y;
    {
        std::unique_lock<std::mutex> lock;
        if (m_pChart)
            lock = std::unique_lock(m_pChart->TraceLock());
        m_dValue = value;
        m_dNeedleAngle = angle;
    }

    // Drawing state is rebuilt from the fields just read, and only after their checks:
    // SetMajorDivisions, for one, is never handed a count outside 1 to 1000 from here.
    SetFaceColour(m_crFace);
    RecreateAxisPen();
    SetMajorDivisions(m_nMajorDivisions);
    UpdateTickLabelFont();
    RecreateValueFont();
    SetNeedleColour(m_crNeedle);

    // Loading replaces the text items instead of adding to them, and the old ones go only once the
    // gauge's own fields have passed their checks.
    m_listTextItems.DeleteAll();
    const qint32 items = ar.ReadCount(kMaxTextItems, kMinTextItemBytes, "custom gauge text items");
    for (qint32 i = 0; i < items; ++i) {
        // The unique_ptr owns the item while its Serialize or the range check may throw, so a
        // damaged record does not leak it; release then hands it to the list.
        auto item = std::make_unique<CGaugeTextItem>();
        // Both coordinates are widened to 64 bits before abs, because the lowest 32-bit value,
        // -2147483648, has no positive counterpart in 32 bits.
        item->Serialize(ar);
        // the item's corner is drawn from and measured in int
        if (std::abs(qint64(item->m_nX)) > vx::kMaxFileCoordinate
            || std::abs(qint64(item->m_nY)) > vx::kMaxFileCoordinate)
            ar.ThrowBadData(QStringLiteral("The custom gauge's text item lies out of range."));
        m_listTextItems.AddTail(item.release());
    }
    m_listExtraArcs.DeleteAllPlain();
    const qint32 arcs = ar.ReadCount(kMaxExtraArcs, kMinArcBytes, "custom gauge extra arcs");
    for (qint32 i = 0; i < arcs; ++i) {
        auto arc = std::make_unique<CArc>();
        ar >> arc->id;
        SerializeArc(ar, *arc);
        UpdateArcGeometry(*arc);
        arc->SetWidth(arc->m_nPenWidth);
        m_listExtraArcs.AddTail(arc.release());
    }
    // The loop covers the whole fixed array with no count in the record, so the number of range
    // arcs is itself part of the format.
    for (CArc& arc : m_arcs) {
        SerializeArc(ar, arc);
        UpdateArcGeometry(arc);
        arc.SetWidth(arc.m_nPenWidth);
    }
    UpdateRangeArcs();
    // Text positions are also kept as fractions of the gauge's diameter, with the radius cut to a
    // whole number first: radius 100.7 gives p = 200, so an item at x 50 gets 0.25. A radius of
    // 0.6 gives p = 0, and the fractions become 0 instead of a division by zero.
    const double p = 2.0 * std::trunc(double(m_fGaugeRadius));
    for (CGaugeTextItem* item : m_listTextItems.Items<CGaugeTextItem>()) {
        item->m_fRelX = p != 0.0 ? float(item->m_nX / p) : 0.0f;
        item->m_fRelY = p != 0.0 ? float(item->m_nY / p) : 0.0f;
    }
    LoadFaceImage();
    // the picture is drawn at the size the gauge was designed with
    m_nImageWidth = imageSize.x;
    m_nImageHeight = imageSize.y;
    m_fImageAspect = imageSize.x != 0 ? float(imageSize.y) / float(imageSize.x) : 1.0f;
}
