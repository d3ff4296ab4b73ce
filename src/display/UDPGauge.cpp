/*
 * Keeps the state behind one input window: it creates and frees the helpers its kind owns, reads
 * and writes its archive record, lays out its stacked rows and produces demo values. On loading,
 * the kind number is checked first, then LoadOwnedRecords reads the record belonging to that kind
 * and CreateOwnedObjects adds what is still absent. Stacked rows may borrow their values from a
 * template's feed, so the code that deletes or reloads rows calls KeepStackValues beforehand. The
 * setters for face, scale and font call InvalidateStatic before they change anything.
 */
#include "display/UDPGauge.h"

#include "display/GaugeProperties.h"
#include "display/GaugeThresholds.h"
#include "drawing/ImageLists.h"
#include "model/CircularTextBuffer.h"
#include "model/ModelLock.h"
#include "model/RecordLists.h"
#include "model/ScalePreset.h"
#include "model/SensorDataLogger.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Archive.h"
#include "platform/Numbers.h"
#include "platform/Random.h"

#include <cmath>

namespace {

// The 3-D body: a box with a nose, and the three axis ends.
constexpr ModelPoint kBody[CUDPGauge::kModelPointCount] = {
    {-1, -4, -1}, {1, -4, -1}, {1, -4, 1}, {-1, -4, 1}, {-1, 4, -1},
    {1, 4, -1},   {1, 4, 1},   {-1, 4, 1}, {0, -6, 0},
};
// These ends are already in drawing units, whereas DrawOrientation3D multiplies the body points by
// 10. The y axis at -40 therefore ends level with the box face at y = -4.
constexpr ModelPoint kAxes[CUDPGauge::kAxisPointCount] = {{-40, 0, 0}, {0, -40, 0}, {0, 0, 40}};

// The text turns light on a dark face; kinds other than the bordered dial take the
// other faces' rule.
bool IsDarkFace(qint32 kind, qint32 faceStyle, int face)
{
    return vx::IsDarkDialFace(kind == INPUTWIN_CIRCULAR && faceStyle == 0, face);
}

// One call serves both directions, so the order of fields read cannot drift from the order
// written.
template <typename T> void Exchange(bool storing, CArchive& ar, T& v)
{
    if (storing)
        ar << v;
    else
        ar >> v;
}

// The altitude, speed and heading shared by every extended pitch/roll window in demo mode.
struct DemoFlight
{
    double altitude = 0.0;
    double speed = 0.0;
    double heading = 0.0;
};
// Each extended window advances this one record in its own demo step, so with two such windows the
// heading moves 4 degrees per round, not 2.
DemoFlight g_demoFlight;

} // namespace

CUDPGauge::CUDPGauge()
{
    // Sides are numbered from 1 but stored from index 0: m_SideLinks[0] is side 1, the left.
    for (int i = 0; i < kSideCount; ++i)
        m_SideLinks[i].m_nSide = i + 1;
    for (int i = 0; i < kModelPointCount; ++i)
        m_ModelPoints[i] = kBody[i];
    for (int i = 0; i < kAxisPointCount; ++i)
        m_AxisPoints[i] = kAxes[i];
    // The period is the number of demo frames in one full sine swing, from 32 to 120 for a
    // non-negative draw, so that windows do not all swing in step.
    m_nDemoPeriod = vx::Rand() % 89 + 32;
}

CUDPGauge::~CUDPGauge()
{
    // only a window its template fed is still known to it (no subscriber feeds a window being deleted)
    if (m_pStackFeed)
        KeepStackValues();
    if (m_pThreshold) {
        m_pThreshold->Clear();
        delete m_pThreshold;
    }
    if (m_pLogger) {
        m_pLogger->CloseAndClear();
        delete m_pLogger;
    }
    for (CGaugeChannelBinding& binding : m_Bindings)
        binding.Clear();
    // The feed has been left above, while the rows still existed; the rows must not go before
    // that.
    m_StackItems.DeleteAll();
    delete m_pScrollBuffer;
}

bool CUDPGauge::IsKnownKind(qint32 kind)
{
    // Kinds 0 to 10 and 28 pass; 11 to 27 are refused along with anything negative or above 28.
    return (kind >= INPUTWIN_CIRCULAR && kind <= INPUTWIN_DATALOG) || kind == INPUTWIN_TEXT;
}

std::recursive_mutex& CUDPGauge::ValueLock()
{
    return vx::ModelLock();
}

// May be called repeatedly: an object that already exists is kept and only its back pointer is set
// again. The value font is rebuilt on each call, whatever the kind.
void CUDPGauge::CreateOwnedObjects()
{
    switch (m_nKind) {
    case INPUTWIN_SCROLL:
        // every data scroll's ring under one lock: a row reaching them all takes it once
        if (!m_pScrollBuffer)
            m_pScrollBuffer = new CCircularTextBuffer(&CCircularTextBuffer::ScrollRingsLock());
        break;
    case INPUTWIN_RANGED_VALUE:
        // Defaults go only into a newly made set. After loading, the set already exists here, so
        // its archived contents are not reset.
        if (!m_pThreshold) {
            m_pThreshold = new CGaugeThreshold;
            m_pThreshold->Reset();
            m_pThreshold->AlternateColors();
        }
        m_pThreshold->m_pOwner = this;
        break;
    case INPUTWIN_DATALOG:
        if (!m_pLogger)
            m_pLogger = new CSensorDataLogger;
        m_pLogger->m_pWindow = this;
        break;
    default:
        break;
    }
    CreateValueFont();
}

void CUDPGauge::SerializeBindings(CArchive& ar)
{
    const bool storing = ar.IsStoring();
    for (CGaugeChannelBinding& b : m_Bindings) {
        Exchange(storing, ar, b.m_dLow);
        Exchange(storing, ar, b.m_dHigh);
        Exchange(storing, ar, b.m_nCompanionInputId);
        Exchange(storing, ar, b.m_nSourceId);
        Exchange(storing, ar, b.m_nSensorExtId);
        Exchange(storing, ar, b.m_nSensorItemId);
        Exchange(storing, ar, b.m_nElement);
        Exchange(storing, ar, b.m_strLabel);
        // The ids just read may name other objects than before, so pointers from an earlier
        // binding are dropped. The live value is not in the record and stays as it was.
        if (!storing) {
            b.m_pCompanionInput = nullptr;
            b.m_pReserved = nullptr;
            b.m_pSensorItem = nullptr;
        }
    }
}

// The sequence of fields is the file format: adding, removing or moving one shifts everything read
// after it. Reading and writing share the list down to the bindings and part only at the stack
// rows.
void CUDPGauge::Serialize(CArchive& ar)
{
    const bool storing = ar.IsStoring();
    // The flag bit is brought in line with m_bTransparent before m_nFlags is written. With only
    // tick numbers set (8), a transparent window stores 24 and an opaque one 8.
    if (storing)
        m_nFlags = m_bTransparent ? (m_nFlags | kFlagTransparent) : (m_nFlags & ~kFlagTransparent);

    Exchange(storing, ar, id);
    for (QString* s : {&m_strTitle, &m_strSensorName, &m_strReserved1, &m_strUnits, &m_strReserved2, &m_strFontFace,
                       &m_strExtName})
        Exchange(storing, ar, *s);
    vx::SerializePoint(ar, m_ptCentre);
    vx::SerializeRect(ar, m_rcWindow);
    if (!storing)
        ar.CheckPixelSize(m_rcWindow, "an input window");
    for (COLORREF* c : {&m_crBackground, &m_crOutline, &m_crIndicator, &m_crText})
        Exchange(storing, ar, *c);
    for (qint32* v : {&m_nReserved1, &m_nCompanionInputId, &m_nSourceId, &m_nSensorExtId, &m_nSensorItemId,
                      &m_nElement, &m_nRollCompanionInputId, &m_nTabId, &m_nRollSensorExtId, &m_nRollSensorItemId,
                      &m_nRollElement, &m_nKind})
        Exchange(storing, ar, *v);
    // The kind decides which owned record follows at the end, so an unknown one is rejected before
    // the rest is interpreted.
    if (!storing && !IsKnownKind(m_nKind))
        ar.ThrowBadData(QStringLiteral("Damaged file: input window kind %1 is not possible").arg(m_nKind));
    for (qint32* v : {&m_nFaceStyle, &m_nSubKind, &m_nFaceImage, &m_nTickNumberImage, &m_nBorderImage,
                      &m_nStartAngleCode, &m_nFontSize, &m_nDecimals, &m_nReserved2, &m_nScaleImage})
        Exchange(storing, ar, *v);
    Exchange(storing, ar, m_nFlags);
    for (bool* b : {&m_bShowTitle, &m_bReserved1, &m_bShowValue, &m_bShowUnits, &m_bBold, &m_bFill,
                    &m_bShowCompanionId, &m_bShowCompanionName, &m_bShowSensorId, &m_bShowSensorName, &m_bReserved2,
                    &m_bShowOutline, &m_bClamp, &m_bBlackPlate})
        Exchange(storing, ar, *b);
    for (double* d : {&m_dRange, &m_dMin, &m_dMax, &m_dReserved})
        Exchange(storing, ar, *d);
    Exchange(storing, ar, m_fSweep);
    Exchange(storing, ar, m_nGroupId);
    // Only the neighbour's id is archived. On loading the pointer is null until something resolves
    // that id.
    for (GaugeSideLink& link : m_SideLinks) {
        Exchange(storing, ar, link.m_nSide);
        Exchange(storing, ar, link.m_nLinkedId);
        link.m_pLinked = storing ? link.m_pLinked : nullptr;
    }
    SerializeBindings(ar);

    if (storing) {
        vx::WriteCountedRecords<CStackItem>(ar, m_StackItems);
        if (m_nKind == INPUTWIN_RANGED_VALUE) {
            // The loader reads a threshold record for this kind unconditionally, so a window
            // without a set writes a default one to keep the archive aligned.
            CGaugeThreshold none;
            (m_pThreshold ? m_pThreshold : &none)->Serialize(ar);
        } else if (m_nKind == INPUTWIN_DATALOG) {
            // A default logger stands in for the same reason.
            CSensorDataLogger none;
            (m_pLogger ? m_pLogger : &none)->Serialize(ar);
        }
        return;
    }
    // Rows from before the load leave their template's feed first, since the next call works on
    // the same list. A count above kMaxStackItems is damaged data.
    KeepStackValues();
    vx::ReadCountedRecords<CStackItem>(ar, m_StackItems, kMaxStackItems, CStackItem::kMinRecordBytes, "stack row");
    LoadOwnedRecords(ar);
}

// Runs last in loading, because it depends on the flags and kind already read and on the archive
// standing just after the stack rows.
void CUDPGauge::LoadOwnedRecords(CArchive& ar)
{
    // Every kind keeps its transparency through a save: bit 4 is written from it for all.
    m_bTransparent = (m_nFlags & kFlagTransparent) != 0;
    switch (m_nKind) {
    case INPUTWIN_SCROLL:
        // Scrolled text is not archived; dropping the ring makes CreateOwnedObjects below supply a
        // new one.
        delete m_pScrollBuffer;
        m_pScrollBuffer = nullptr;
        break;
    case INPUTWIN_RANGED_VALUE:
        if (!m_pThreshold)
            m_pThreshold = new CGaugeThreshold;
        m_pThreshold->m_pOwner = this;
        m_pThreshold->Serialize(ar);
        break;
    case INPUTWIN_DATALOG:
        // Overrides the archived setting, so a data-log window never shows the sensor name
        // straight after loading.
        m_bShowSensorName = false;
        if (!m_pLogger)
            m_pLogger = new CSensorDataLogger;
        m_pLogger->m_pWindow = this;
        // the file is opened when logging starts, not by reading a project
        m_pLogger->Serialize(ar);
        break;
    default:
        break;
    }
    CreateOwnedObjects();
}

bool CUDPGauge::StartLogging()
{
    if (m_nKind != INPUTWIN_DATALOG || !m_pLogger)
        return false;
    // Both the logger's own flag and the real file state must say open; if either disagrees, the
    // file is reopened.
    if (m_pLogger->m_bFileOpen && m_pLogger->m_file.isOpen())
        return true;
    return m_pLogger->Reopen();
}

// With 20-high rows and a window top of 100, position 3 spans 160 to 180. The sum is done in 64
// bits because the product alone can exceed a 32-bit coordinate.
RECT CUDPGauge::StackRow(qint32 position) const
{
    // rows follow one another whatever elements they show; a position may be any int
    const qint64 top = qint64(m_rcWindow.top) + qint64(CStackItem::kRowHeight) * position;
    return vx::HeldRect(m_rcWindow.left, top, m_rcWindow.right, top + CStackItem::kRowHeight);
}

CStackItem* CUDPGauge::AddStackItem(int element)
{
    // a row that comes now starts from its element's value, not from the template's last row
    KeepStackValues();
    auto* item = new CStackItem;
    item->id = m_StackItems.GetUniqueRandomId(32000);
    // The count is taken before the row is appended, so it equals the new row's position: with
    // three rows present, the fourth gets position 3.
    item->m_rcRow = StackRow(m_StackItems.GetCount());
    item->m_nSourceId = m_nSourceId;
    item->m_nSensorExtId = m_nSensorExtId;
    item->m_nSensorItemId = m_nSensorItemId;
    item->m_nElement = element;
    item->m_pSensorItem = m_pSensorItem;
    // Without a bound template, or when it lacks this element, the row keeps its default label and
    // value.
    if (const CUDPSourceSensorItemElement* e = m_pSensorItem ? m_pSensorItem->Element(element) : nullptr) {
        item->m_strLabel = e->m_strName;
        item->m_dValue = e->m_fValue;
    }
    // The window grows or shrinks to end exactly at the new last row.
    m_rcWindow.bottom = item->m_rcRow.bottom;
    m_StackItems.AddTail(item);
    return item;
}

double CUDPGauge::StackValue(qsizetype position, const CStackItem& row) const
{
    // Only the first m_nStackFedRows rows follow the template. With 4 fed rows, positions 0 to 3
    // read the feed and position 4 shows its own value.
    if (m_pStackFeed && position < m_nStackFedRows)
        return m_pStackFeed->StackRowValue(int(position));
    return row.m_dValue;
}

void CUDPGauge::KeepStackValues()
{
    // The lock is recursive, so a caller already holding it can call this. The feed pointer is
    // tested under the lock because it is shared with the template.
    std::lock_guard lock(ValueLock());
    if (m_pStackFeed)
        m_pStackFeed->ReleaseStackWindow(*this);
}

CStackItem* CUDPGauge::FindStackItem(int element) const
{
    if (m_nKind != INPUTWIN_STACK)
        return nullptr;
    for (CStackItem* item : m_StackItems.Items<CStackItem>())
        if (item->m_nElement == element)
            return item;
    return nullptr;
}

void CUDPGauge::DetachSensor()
{
    m_nCompanionInputId = 0;
    m_nRollCompanionInputId = 0;
    m_nSourceId = 0;
    m_nSensorExtId = 0;
    m_nSensorItemId = 0;
    m_nElement = 0;
    m_nRollSensorExtId = 0;
    m_nRollSensorItemId = 0;
    m_nRollElement = 0;
    m_nTabId = 0;   // a detached window goes to the main tab
    m_pCompanionInput = nullptr;
    m_pRollCompanionInput = nullptr;
    m_pSensorItem = nullptr;
    m_pRollSensorItem = nullptr;
    // Leaving the feed comes before deleting the rows, so the template is not left feeding a
    // window whose rows are gone.
    KeepStackValues();
    m_StackItems.DeleteAll();
    // Clearing also wipes labels, limits and live values, and sets each binding's element to -1,
    // unlike the window's own element, which becomes 0.
    for (CGaugeChannelBinding& binding : m_Bindings)
        binding.Clear();
    m_strSensorName = QStringLiteral("(no sensor attached)");
}

void CUDPGauge::MoveTo(qint32 x, qint32 y)
{
    m_rcWindow.MoveTo(x, y);
    // A semicircle turns about the middle of its bottom edge. A window from (0, 0) to (200, 100)
    // gets centre (100, 100) here but (100, 50) otherwise.
    if (m_nKind == INPUTWIN_CIRCULAR && m_nFaceStyle == kFaceSemicircle)
        m_ptCentre = POINT{(m_rcWindow.left + m_rcWindow.right) / 2, m_rcWindow.bottom};
    else
        m_ptCentre = POINT{(m_rcWindow.left + m_rcWindow.right) / 2, (m_rcWindow.top + m_rcWindow.bottom) / 2};
    // Row rectangles are absolute, so they are laid out again in list order from the moved window
    // top.
    if (m_nKind == INPUTWIN_STACK) {
        qint32 position = 0;
        for (CStackItem* item : m_StackItems.Items<CStackItem>())
            item->m_rcRow = StackRow(position++);
    }
}

// The choice uses the kind and face style as they are now, so set those first. Any text colour
// chosen earlier is overwritten.
void CUDPGauge::SetBackgroundImage(int face)
{
    InvalidateStatic();
    m_nFaceImage = face;
    if (IsDarkFace(m_nKind, m_nFaceStyle, face)) {
        m_nFlags |= kFlagDarkFace;
        m_crText = 0xFFFFFF;
    } else {
        m_nFlags &= ~kFlagDarkFace;
        m_crText = 0x000000;
    }
}

void CUDPGauge::ApplyScalePreset(const ScalePreset& preset)
{
    InvalidateStatic();
    m_nTickNumberImage = preset.nId;
    m_dMin = preset.dMin;
    m_dMax = preset.dMax;
    // The range is stored beside its limits and must be kept in step: -50 to 150 gives 200. The
    // demo sweep relies on it.
    m_dRange = preset.dMax - preset.dMin;
    m_nStartAngleCode = preset.nStartAngleCode;
    m_fSweep = preset.fSweep;
    m_bClamp = preset.bClamp;
    m_dValue = preset.dValue;
}

void CUDPGauge::SetFontName(const QString& face)
{
    InvalidateStatic();
    m_strFontFace = face;
    CreateValueFont();
}

// Changing the size, face or weight fields does not touch m_fontValue until this runs.
void CUDPGauge::CreateValueFont()
{
    InvalidateStatic();
    m_fontValue = QFont(m_strFontFace.isEmpty() ? QStringLiteral("Arial") : m_strFontFace);
    // a size from a damaged file must not ask for an absurd font
    m_fontValue.setPixelSize(qBound(1, m_nFontSize, 1000));
    m_fontValue.setWeight(m_bBold ? QFont::Black : QFont::Normal);
    m_bValueFontMade = true;
}

void CUDPGauge::SetValueFont(qint32 size, const QString& face, bool bold)
{
    m_nFontSize = size;
    m_strFontFace = face;
    m_bBold = bold;
    CreateValueFont();
}

void CUDPGauge::FormatValue(double value, QString& out) const
{
    // Zero decimals cuts the fraction off, so 7.9 shows as 7. A negative count takes the other
    // branch, where it is raised to 0, and counts above 20 are held at 20.
    if (m_nDecimals == 0)
        out = QString::number(vx::TruncToInt32(value));
    else
        out = vx::FormatFixed(value, qBound(0, m_nDecimals, 20));
    if (m_bShowUnits)
        out += QLatin1Char(' ') + m_strUnits;
}

// Copies settings only: the value font is not rebuilt and no owned objects are made, even when the
// kind changes, so a caller that needs them must call CreateOwnedObjects afterwards.
void CUDPGauge::ExchangeSettings(bool intoWindow, CGaugeProperties& r)
{
    if (intoWindow)
        InvalidateStatic();
    const auto x = [intoWindow](auto& window, auto& record) {
        if (intoWindow)
            window = record;
        else
            record = window;
    };
    x(m_strSensorName, r.m_strSensorName);
    x(m_strTitle, r.m_strTitle);
    x(m_strUnits, r.m_strUnits);
    x(m_strReserved1, r.m_strReserved1);
    x(m_strReserved2, r.m_strReserved2);
    x(m_strFontFace, r.m_strFontFace);
    x(m_strExtName, r.m_strExtName);
    x(m_bShowTitle, r.m_bShowTitle);
    x(m_bReserved1, r.m_bReserved1);
    x(m_bShowValue, r.m_bShowValue);
    x(m_bShowUnits, r.m_bShowUnits);
    x(m_bShowCompanionId, r.m_bShowCompanionId);
    x(m_bShowCompanionName, r.m_bShowCompanionName);
    x(m_bShowSensorId, r.m_bShowSensorId);
    x(m_bShowSensorName, r.m_bShowSensorName);
    x(m_bBold, r.m_bBold);
    x(m_bShowOutline, r.m_bShowOutline);
    x(m_bReserved2, r.m_bReserved2);
    x(m_bFill, r.m_bFill);
    x(m_bClamp, r.m_bClamp);
    x(m_bBlackPlate, r.m_bBlackPlate);
    x(m_crBackground, r.m_crBackground);
    x(m_crOutline, r.m_crOutline);
    x(m_crIndicator, r.m_crIndicator);
    x(m_crText, r.m_crText);
    x(m_nReserved1, r.m_nReserved1);
    x(m_nKind, r.m_nKind);
    x(m_nSubKind, r.m_nSubKind);
    x(m_nFaceStyle, r.m_nFaceStyle);
    x(m_nFaceImage, r.m_nFaceImage);
    x(m_nTickNumberImage, r.m_nTickNumberImage);
    x(m_nBorderImage, r.m_nBorderImage);
    x(m_nCompanionInputId, r.m_nCompanionInputId);
    x(m_nSourceId, r.m_nSourceId);
    x(m_nSensorExtId, r.m_nSensorExtId);
    x(m_nSensorItemId, r.m_nSensorItemId);
    x(m_nElement, r.m_nElement);
    x(m_nRollCompanionInputId, r.m_nRollCompanionInputId);
    x(m_nTabId, r.m_nTabId);
    x(m_nRollSensorExtId, r.m_nRollSensorExtId);
    x(m_nRollSensorItemId, r.m_nRollSensorItemId);
    x(m_nRollElement, r.m_nRollElement);
    x(m_nStartAngleCode, r.m_nStartAngleCode);
    x(m_nFontSize, r.m_nFontSize);
    x(m_nDecimals, r.m_nDecimals);
    x(m_nReserved2, r.m_nReserved2);
    x(m_nScaleImage, r.m_nScaleImage);
    x(m_nFlags, r.m_nFlags);
    x(m_dRange, r.m_dRange);
    x(m_dMin, r.m_dMin);
    x(m_dMax, r.m_dMax);
    x(m_dReserved, r.m_dReserved);
    x(m_fSweep, r.m_fSweep);
    for (int i = 0; i < kSideCount; ++i)
        x(m_SideLinks[i], r.m_SideLinks[i]);
    for (int i = 0; i < kBindingCount; ++i) {
        // every member but the live value, which stays on the side copied to
        CGaugeChannelBinding& to = intoWindow ? m_Bindings[i] : r.m_Bindings[i];
        // The struct assignment overwrites the live value too, so it is read before and put back
        // after. The run-time pointers do travel with the copy.
        const double kept = to.m_dValue;
        to = intoWindow ? r.m_Bindings[i] : m_Bindings[i];
        to.m_dValue = kept;
    }
}

double CUDPGauge::AnimateDemoValue()
{
    // With a period of 40, frame 10 gives a quarter turn and a sine of 1, and frame 30 gives -1. A
    // zero period is replaced by 1 to avoid dividing by zero.
    const double t = double(m_nDemoFrame) * 3.141592653589793 * 2.0 / double(m_nDemoPeriod != 0 ? m_nDemoPeriod : 1);
    const double s = std::sin(t);
    switch (m_nKind) {
    case INPUTWIN_PITCHROLL:
        m_dValue = 60.0 * s;
        m_dRoll = 30.0 * s;
        if (m_nSubKind == 1) {
            DemoFlight& f = g_demoFlight;
            // For a non-negative draw each step changes the altitude by -5 to 20, so it climbs on
            // average. Once past 35000 it drops back by 1000 and climbs again.
            f.altitude += vx::Rand() % 26 - 5;
            if (f.altitude > 35000.0)
                f.altitude -= 1000.0;
            f.speed += vx::Rand() % 3 + 1;
            if (f.speed > 997.0)
                f.speed = 0.0;
            // A full turn takes 180 steps: 358 plus 2 reaches 360 and becomes 0.
            f.heading += 2.0;
            if (f.heading >= 360.0)
                f.heading = 0.0;
            // The order matters: DrawPitchRollExtended reads binding 0 as heading, 1 as speed and
            // 2 as altitude.
            m_Bindings[0].m_dValue = f.heading;
            m_Bindings[1].m_dValue = f.speed;
            m_Bindings[2].m_dValue = f.altitude;
        }
        break;
    case INPUTWIN_ORIENTATION3D:
        // Pitch, roll and yaw swing over -45 to 15, -62.5 to 17.5 and -75 to 45 degrees. This kind
        // leaves m_dValue alone, so the returned value does not move.
        m_Bindings[0].m_dValue = float(30.0 * s - 15.0);
        m_Bindings[1].m_dValue = float(40.0 * s - 22.5);
        m_Bindings[2].m_dValue = float(60.0 * s - 15.0);
        break;
    default:
        // Swings about the middle of the scale: with minimum 0 and range 1000, sines of -1, 0 and
        // 1 give 0, 500 and 1000.
        m_dValue = s * (m_dRange * 0.5) + (m_dMin + m_dRange * 0.5);
        break;
    }
    // Advanced after use, so a new window's first step has sine 0 and starts at mid-scale.
    ++m_nDemoFrame;
    MarkChanged();
    return m_dValue;
}

void CUDPGauge::ResetSharedDemoFlight()
{
    // Each window's own frame counter is untouched, so the sine-driven pitch and roll carry on
    // where they were.
    g_demoFlight = DemoFlight{};
}
