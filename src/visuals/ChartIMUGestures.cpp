/*
 * Averages the samples of three sensor groups over sliding windows, recognises left and right
 * flings from those averages, and draws the averages as bars with the mode and the gesture found.
 * Samples enter through OnValue, which hands them to the Add methods; these push them into the
 * windows under the chart's lock, and the accelerometer's then runs DetectLocked. DrawDynamic
 * copies windows, means and gesture under the same lock and paints after releasing it. Methods
 * ending in Locked expect the caller to hold the lock. Lengths that are read or copied take effect
 * on the windows through SetWindowLengths.
 */
#include "visuals/ChartIMUGestures.h"

#include "charts/Chart.h"
#include "charts/ChartDrawKit.h"
#include "charts/ChartKinds.h"
#include "charts/ChartRecordFields.h"
#include "drawing/FontSet.h"
#include "model/RecordLists.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "visuals/ChartIMU.h"

#include <QPainter>
#include <cmath>

namespace {

// The values index m_fSmoothed, laid out as group * 3 + axis, so the order must stay that of the
// groups. The magnetometer has no names here because the recogniser does not read it.
enum Axis { AX, AY, AZ, GX, GY, GZ };

// Samples one window may average: a window of doubles is allocated at once, so a
// typed or stored length is held to what a sensor could fill in minutes.
constexpr qint32 kMaxWindowLength = 100000;

constexpr COLORREF kBandColour = 0xEAEAEA;
constexpr COLORREF kSelectedMode = 0xC69D6E;
constexpr COLORREF kOtherMode = 0xF4F4F4;

// Indexed by button number and compared with m_nMode, so the order has to follow the Mode enum.
const char* const kModeNames[3] = {"Normal", "Recognize", "Learn"};
const char* const kAxisNames[CChartIMUGestures::kAxes] = {"Ax", "Ay", "Az", "Gx", "Gy", "Gz", "Mx", "My", "Mz"};
// Lines stand 14 pixels apart within a group and 18 between groups, as from 48 to 66.
constexpr int kValueLineY[CChartIMUGestures::kAxes] = {20, 34, 48, 66, 80, 94, 112, 126, 140};

QColor Q(COLORREF c)
{
    return vx::ToQColor(c);
}

QRect ToQRect(const RECT& r)
{
    // Built from width and height because a RECT's right and bottom lie one past its last pixel,
    // while those of a QRect are the last pixel itself.
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// A marker colour is held as a float; a damaged one draws black.
COLORREF MarkerColour(float f)
{
    // A float holds whole numbers up to 2^24 exactly, so a colour up to 0xFFFFFF comes through
    // unchanged. NaN, negative and larger values are sorted out before the cast, which would be
    // undefined for values that do not fit the integer.
    return std::isfinite(f) && f >= 0.0f && f <= float(0xFFFFFF) ? COLORREF(qint64(f)) : 0;
}

// A screen coordinate that a painter takes, whatever the value.
int Pixel(double y)
{
    // The clamp comes before the cast, since converting a double outside the range of int is
    // undefined; NaN and infinity give 0.
    return std::isfinite(y) ? int(std::trunc(std::clamp(y, -1e6, 1e6))) : 0;
}

} // namespace

// Calls the Locked form directly because there is no chart, and so no lock, yet. Besides sizing
// the windows it fills the spans and range texts, which remain after the windows are released.
CChartIMUGestures::CChartIMUGestures()
{
    const qint32 lengths[kGroups] = {25, 25, 25};
    SetWindowLengthsLocked(lengths);
    // the windows are sized by SetWindowLengths before any subscription; until then
    // they hold nothing, as a new helper does
    for (RollingStats& w : m_windows)
        w.Release();
}

// Returns a lock that owns the chart's mutex, or an empty one without a chart. The result must be
// kept in a named variable, as a temporary would unlock at once. The mutex is not recursive, so
// nothing called while it is held may call Guard again.
std::unique_lock<std::mutex> CChartIMUGestures::Guard() const
{
    // a dialog's working copy has no chart and no receiver
    return m_pChart ? std::unique_lock<std::mutex>(m_pChart->TraceLock()) : std::unique_lock<std::mutex>();
}

// The caller holds the lock. Window and mean share the index group * 3 + i, so z of the gyroscope
// (group 1, i = 2) goes to 5, which is GZ.
void CChartIMUGestures::AddSample(int group, float x, float y, float z)
{
    const float sample[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        RollingStats& window = m_windows[group * 3 + i];
        window.Push(double(sample[i]));
        m_fSmoothed[group * 3 + i] = float(window.Mean());
    }
}

// Sample and detection share one lock, so a drawing sees the new means together with the gesture
// they led to. The inner block ends before MarkChanged, which therefore runs without the mutex
// held.
int CChartIMUGestures::AddAccelSample(float x, float y, float z)
{
    {
        const auto lock = Guard();
        AddSample(0, x, y, z);
        DetectLocked();
    }
    if (m_pChart)
        m_pChart->MarkChanged();
    return 0;
}

// No detection runs here: a new gyroscope mean takes effect at the next accelerometer sample,
// where DetectLocked reads GX to choose the swing axis.
void CChartIMUGestures::AddGyroSample(float x, float y, float z)
{
    {
        const auto lock = Guard();
        AddSample(1, x, y, z);
    }
    if (m_pChart)
        m_pChart->MarkChanged();
}

void CChartIMUGestures::AddMagSample(float x, float y, float z)
{
    {
        const auto lock = Guard();
        AddSample(2, x, y, z);
    }
    if (m_pChart)
        m_pChart->MarkChanged();
}

// Runs the recogniser once on the present means, without adding a sample.
int CChartIMUGestures::DetectGesture()
{
    const auto lock = Guard();
    DetectLocked();
    return 0;
}

bool CChartIMUGestures::HoldOffOver() const
{
    // the tick wraps every 49.7 days: compared by its difference, right across the wrap
    return double(vx::TicksSince(m_dLastGestureTime)) > m_dHoldOff;
}

// A fling is two opposite swings of the smoothed value past the threshold. With 7.5, a mean of -8
// sets the negative flag, and a later +8 finds that flag and reports "Fling Left"; the reverse
// order gives "Fling Right". The flags do not expire with time: a recognised gesture or
// CopySettings clears them. The caller holds the lock.
void CChartIMUGestures::DetectLocked()
{
    const float* s = m_fSmoothed;
    if (m_nMode == ModeRecognize && HoldOffOver()) {
        // GX above the switch threshold makes AZ the swing axis in place of AX, and the rest test
        // below changes its axes in the same way.
        const bool turning = s[GX] > m_fSwitchThreshold;
        const float v = turning ? s[AZ] : s[AX];
        const char* gesture = nullptr;
        COLORREF colour = 0;
        // The first swing just sets its flag. A value exactly at the threshold counts as no swing
        // and goes on to the rest test.
        if (v > m_fFlingThreshold) {
            m_bPositiveSwing = true;
            if (m_bNegativeSwing) {
                gesture = "Fling Left";
                colour = 0x66FFFF;
            }
        } else if (v < -m_fFlingThreshold) {
            m_bNegativeSwing = true;
            if (m_bPositiveSwing) {
                gesture = "Fling Right";
                colour = 0xFFFF99;
            }
        } else {
            const bool atRest = turning ? std::fabs(s[AZ]) < 4.0f && std::fabs(s[AX]) > 8.5f
                                        : std::fabs(s[AX]) < 3.0f && s[AY] < 3.0f && s[AZ] > 8.5f;
            // Rest replaces the text alone; the swing flags stay as they are, so a swing begun
            // before a pause can still be completed.
            if (atRest)
                m_strGesture = QStringLiteral("--");
        }
        // Clearing both flags makes the next fling need two new swings, and the new time starts
        // the hold-off, during which swings are not looked at.
        if (gesture) {
            m_strGesture = QString::fromLatin1(gesture);
            m_crGesture = colour;
            m_dLastGestureTime = double(vx::TickMs());
            m_bPositiveSwing = false;
            m_bNegativeSwing = false;
        }
    }
    // Asked again because the time may have been set just above: a gesture found in this call
    // keeps its colour, and a later call past the hold-off turns it white. This runs in the other
    // modes too.
    if (HoldOffOver())
        m_crGesture = 0xFFFFFF;
}

int CChartIMUGestures::SetWindowLengths(qint32 accel, qint32 gyro, qint32 mag)
{
    const qint32 lengths[kGroups] = {accel, gyro, mag};
    {
        const auto lock = Guard();
        SetWindowLengthsLocked(lengths);
    }
    // The static picture shows the range texts made by the locked step, so it has to be redrawn.
    if (m_pChart)
        m_pChart->InvalidateStatic();
    return 0;
}

// Lengths are held to 1 to 100000, so 0 becomes 1. Spans and texts are derived from the range
// here: -40 to 40 gives a span of 80 and the texts "-40.00" and "40.00". After a change of
// m_fRangeMin or m_fRangeMax this must run again. The caller holds the lock.
void CChartIMUGestures::SetWindowLengthsLocked(const qint32 lengths[kGroups])
{
    for (int g = 0; g < kGroups; ++g) {
        m_nWindowLengths[g] = std::clamp(lengths[g], 1, kMaxWindowLength);
        for (int i = 0; i < 3; ++i)
            m_windows[g * 3 + i].SetCapacity(m_nWindowLengths[g]);
        m_fSpan[g] = m_fRangeMax[g] - m_fRangeMin[g];
        m_strMinText[g] = QString::asprintf("%0.2f", double(m_fRangeMin[g]));
        m_strMaxText[g] = QString::asprintf("%0.2f", double(m_fRangeMax[g]));
    }
}

// The lock taken is this helper's own; from the source just settings are read, none of the means,
// windows or gesture fields that samples change. A setting not listed here keeps the destination's
// value.
void CChartIMUGestures::CopySettings(const CChartIMUGestures& o)
{
    {
        const auto lock = Guard();
        m_nSourceId = o.m_nSourceId;
        m_nPositionSourceId = o.m_nPositionSourceId;
        std::copy(std::begin(o.m_nTemplateIds), std::end(o.m_nTemplateIds), m_nTemplateIds);
        m_nPositionTemplateId = o.m_nPositionTemplateId;
        std::copy(std::begin(o.m_nElements), std::end(o.m_nElements), m_nElements);
        // Copies the numbers alone. The windows keep their old capacity until SetWindowLengths is
        // called, as CopyIMUGestures does next.
        std::copy(std::begin(o.m_nWindowLengths), std::end(o.m_nWindowLengths), m_nWindowLengths);
        m_fZoom = o.m_fZoom;
        m_nViewWidth = o.m_nViewWidth;
        m_nTitleOffsetX = o.m_nTitleOffsetX;
        m_nTitleOffsetY = o.m_nTitleOffsetY;
        m_nReservedA = o.m_nReservedA;
        m_nMode = o.m_nMode;
        for (int g = 0; g < kGroups; ++g) {
            m_fRangeMin[g] = o.m_fRangeMin[g];
            m_fRangeMax[g] = o.m_fRangeMax[g];
            m_fSpan[g] = o.m_fSpan[g];
            m_strMinText[g] = o.m_strMinText[g];
            m_strMaxText[g] = o.m_strMaxText[g];
        }
        for (RollingStats& w : m_windows)
            w.Clear();
        m_bNegativeSwing = false;
        m_bPositiveSwing = false;
        m_dLastGestureTime = 0.0;
    }
    if (m_pChart)
        m_pChart->InvalidateStatic();
}

// ---------------------------------------------------------------------------
// Record

void CChartIMUGestures::Serialize(CArchive& ar)
{
    using vx::SerializeField;
    // Reading and writing pass through the same calls, so their order and types are the record's
    // format; a field put in between would shift whatever follows it.
    const bool storing = ar.IsStoring();
    // A bad length is refused while reading, rather than clamped later by SetWindowLengths, since
    // it shows that the record is damaged.
    for (qint32& length : m_nWindowLengths) {
        SerializeField(ar, length);
        if (!storing && (length < 1 || length > kMaxWindowLength))
            ar.ThrowBadData(QStringLiteral("An IMU gestures chart with a window of %1 samples is damaged (1 to %2 expected)")
                                .arg(length)
                                .arg(kMaxWindowLength));
    }
    SerializeField(ar, m_nReservedA);
    // reserved blocks: zeros and empty texts written, whatever is read dropped
    for (int i = 0; i < 6; ++i) {
        qint32 v = 0;
        SerializeField(ar, v);
    }
    for (int i = 0; i < 10; ++i) {
        double v = 0.0;
        SerializeField(ar, v);
    }
    {
        qint32 v = 0;
        SerializeField(ar, v);
    }
    for (int i = 0; i < 10; ++i) {
        bool v = false;
        SerializeField(ar, v);
    }
    for (int i = 0; i < 10; ++i) {
        QString v;
        SerializeField(ar, v);
    }
    SerializeField(ar, m_fZoom);
    SerializeField(ar, m_nViewWidth);
    SerializeField(ar, m_nTitleOffsetX);
    SerializeField(ar, m_nTitleOffsetY);
    SerializeField(ar, m_nMode);
    for (int g = 0; g < kGroups; ++g) {
        SerializeField(ar, m_fRangeMin[g]);
        SerializeField(ar, m_fRangeMax[g]);
        // Span and texts have their place in the record, but after reading SetWindowLengths makes
        // them anew from the range.
        SerializeField(ar, m_fSpan[g]);
        SerializeField(ar, m_strMinText[g]);
        SerializeField(ar, m_strMaxText[g]);
        SerializeField(ar, m_fMarkerColour[g]);
        SerializeField(ar, m_strGroupNames[g]);
    }
    SerializeField(ar, m_dHoldOff);
    SerializeField(ar, m_bMagYZShown);
    SerializeField(ar, m_nReservedB);
    for (qint32& e : m_nElements)
        SerializeField(ar, e);
    SerializeField(ar, m_nSourceId);
    SerializeField(ar, m_nPositionSourceId);
    for (qint32& t : m_nTemplateIds)
        SerializeField(ar, t);
    SerializeField(ar, m_nPositionTemplateId);
    // View width and title offsets stand in the record twice; on reading, these second values are
    // the ones that remain.
    SerializeField(ar, m_nViewWidth);
    SerializeField(ar, m_nTitleOffsetX);
    SerializeField(ar, m_nTitleOffsetY);
    vx::SerializeRect(ar, m_rcView);
    // Reading filled in the lengths alone; this gives the windows their capacity.
    if (!storing)
        SetWindowLengths(m_nWindowLengths[0], m_nWindowLengths[1], m_nWindowLengths[2]);
}

// ---------------------------------------------------------------------------
// Layout and drawing

void CChartIMUGestures::LayoutIn(const RECT& bitmap)
{
    // The view is a square on the bitmap's width; its height plays no part.
    const qint32 w = bitmap.Width();
    m_nViewWidth = w;
    m_rcView = RECT{0, 0, w, w};
    if (m_pChart) {
        const RECT& c = m_pChart->m_rcChart;
        m_pChart->m_rcTitle = RECT{c.left, c.top - 32, c.right, c.top};
    }
    m_rcModeBox = RECT{10, 160, 110, 266};
    for (int i = 0; i < 3; ++i) {
        // Buttons are 30 high at a step of 34, so their tops are 164, 198 and 232, and the last
        // ends at 262, 4 above the box's lower edge.
        const qint32 top = m_rcModeBox.top + 4 + i * 34;
        m_rcModeButtons[i] = RECT{m_rcModeBox.left + 4, top, m_rcModeBox.right - 4, top + 30};
    }
}

// In a chart 400 high the baseline is 360 and the bar height 320, so 0 in the range -40 to 40
// falls at 360 - 40 / 80 * 320 = 200. Values outside the range give positions past the bar ends;
// DrawDynamic holds them back.
double CChartIMUGestures::BarY(int group, double v, int h) const
{
    const double baseline = h - 40;
    const double height = h - 80;
    const double span = m_fSpan[group];
    if (span == 0.0 || !std::isfinite(span))
        return baseline;
    return baseline - (v - double(m_fRangeMin[group])) / span * height;
}

// Holds what does not depend on samples. A change of mode, range text or group name shows up only
// once the static picture is invalidated.
void CChartIMUGestures::DrawStatic(QPainter& p)
{
    if (!m_pChart)
        return;
    const int h = m_pChart->m_rcBitmap.Height();
    p.save();
    p.setPen(Qt::black);
    p.setFont(chartkit::Font(CFontSet::FONT_12_BOLD));
    chartkit::TextAt(p, 10, 10, QStringLiteral("CChartIMUGestures"));

    // bar ends, range texts and group names do not move with the values
    if (m_bBarEnds) {
        const int baseline = h - 40;
        // Comes out at 40 for whatever height; it is where BarY puts the range's maximum, so the
        // two must use the same margins.
        const int top = baseline - (h - 80);
        for (int g = 0; g < kGroups; ++g) {
            for (int j = 0; j < AxesShown(g); ++j) {
                const int x = BarLeft(g, j);
                p.fillRect(QRect(x, baseline - 1, m_nBarWidth, 3), Qt::black);
                p.fillRect(QRect(x, top - 1, m_nBarWidth, 3), Qt::black);
            }
            const int x = BarLeft(g, 0);
            chartkit::TextAt(p, x, baseline + 4, m_strMinText[g]);
            chartkit::TextAt(p, x, top - 14, m_strMaxText[g]);
            chartkit::TextAt(p, x, top - 28, m_strGroupNames[g]);
        }
    }

    p.setFont(chartkit::Font(CFontSet::FONT_18_BOLD));
    chartkit::TextAt(p, 12, 140, QStringLiteral("MODE:"));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    // Width and height are cut by one because an outline drawn with a one-pixel pen reaches one
    // pixel past the rectangle at the right and bottom.
    p.drawRoundedRect(ToQRect(m_rcModeBox).adjusted(0, 0, -1, -1), 3, 3);
    // A mode outside the three, which a record may hold, leaves the box without buttons and keeps
    // kModeNames within its bounds.
    if (m_nMode >= ModeNormal && m_nMode <= ModeLearn) {
        for (int i = 0; i < 3; ++i) {
            p.setBrush(Q(i == m_nMode ? kSelectedMode : kOtherMode));
            p.drawRoundedRect(ToQRect(m_rcModeButtons[i]).adjusted(0, 0, -1, -1), 3, 3);
            p.drawText(ToQRect(m_rcModeButtons[i]), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip,
                       QString::fromLatin1(kModeNames[i]));
        }
    }
    p.restore();
}

void CChartIMUGestures::DrawDynamic(QPainter& p)
{
    if (!m_pChart)
        return;
    // what the receivers change, taken in one piece
    struct AxisState
    {
        float smoothed;
        bool empty;
        double minimum, maximum;
    };
    AxisState axes[kAxes];
    QString gesture;
    COLORREF gestureColour;
    {
        // Receivers wait just for this copying and not for the painting. Minimum and maximum of an
        // empty window are copied too, but the empty flag keeps them from being shown.
        const auto lock = Guard();
        for (int a = 0; a < kAxes; ++a) {
            const RollingStats& w = m_windows[a];
            axes[a] = {m_fSmoothed[a], w.Count() == 0, w.Minimum(), w.Maximum()};
        }
        gesture = m_strGesture;
        gestureColour = m_crGesture;
    }
    double angles[3];
    IMUViewAngles(*m_pChart, angles);

    const int w = m_pChart->m_rcBitmap.Width();
    const int h = m_pChart->m_rcBitmap.Height();
    p.save();
    p.setPen(Qt::black);
    p.setFont(chartkit::Font(CFontSet::FONT_12_BOLD));
    chartkit::TextAt(p, 10, 24, QString::asprintf("Pitch: %0.1f", angles[0]));
    chartkit::TextAt(p, 10, 38, QString::asprintf("Roll: %0.1f", angles[1]));
    chartkit::TextAt(p, 10, 52, QString::asprintf("Yaw: %0.1f", angles[2]));
    const int rcw = m_rcView.Width();
    chartkit::TextAt(p, 10, 66,
                     QString::asprintf("rcw: %d, fzoom: %0.1f", rcw, double(float(rcw) * 0.0078125f * m_fZoom)));

    // the bars stay between their ends: a value past the range stops at the end
    // rather than running over the range texts and group names above and below
    const int barBottom = h - 40;
    const int barTop = barBottom - (h - 80);
    // Limits are 40 and h - 40, so the order qBound needs holds from a height of 80 up.
    const auto held = [&](double y) { return qBound(barTop, Pixel(y), barBottom); };
    for (int g = 0; g < kGroups; ++g) {
        const COLORREF marker = MarkerColour(m_fMarkerColour[g]);
        for (int j = 0; j < AxesShown(g); ++j) {
            const AxisState& a = axes[g * 3 + j];
            const int x = BarLeft(g, j);
            if (!a.empty) {
                const int top = held(BarY(g, a.maximum, h));
                const int bottom = held(BarY(g, a.minimum, h));
                // Equal ends, as after a single sample, would leave a band without height. A QRect
                // made from two points includes both, hence the - 1 on right and bottom.
                if (top != bottom)
                    p.fillRect(QRect(QPoint(x, qMin(top, bottom)), QPoint(x + m_nBarWidth - 1, qMax(top, bottom) - 1)),
                               Q(kBandColour));
            }
            // Zero is marked just where the range reaches it. The default magnetometer range of
            // -360 to 0 has it at the upper end.
            const double zero = BarY(g, 0.0, h);
            if (zero >= barTop && zero <= barBottom)
                p.fillRect(QRect(x, Pixel(zero) - 1, m_nBarWidth, 3), Qt::black);
            const int value = held(BarY(g, a.smoothed, h));
            // The marker is 6 high, centred on the value and shifted inward at the ends: for h =
            // 400 its top stays within 39 and 355, so it covers the end mark without leaving the
            // bar.
            p.fillRect(QRect(x, qBound(barTop - 1, value - 3, barBottom - 5), m_nBarWidth, 6), Q(marker));
        }
    }

    p.setFont(chartkit::Font(CFontSet::FONT_18_BOLD));
    const int gestureTop = m_rcModeBox.bottom;
    if (gesture.isEmpty()) {
        chartkit::TextAt(p, 12, gestureTop + 4, QStringLiteral("--"));
    } else {
        p.fillRect(QRect(8, gestureTop, 100, 30), Q(gestureColour));
        chartkit::TextAt(p, 12, gestureTop + 4, gesture);
    }

    p.setFont(chartkit::Font(CFontSet::FONT_12_BOLD));
    for (int a = 0; a < kAxes; ++a) {
        // Axes 7 and 8 are the magnetometer's y and z; being last, they can be dropped by ending
        // the loop.
        if (a > 6 && !m_bMagYZShown)
            break;
        const AxisState& s = axes[a];
        chartkit::TextAt(p, w - 200, kValueLineY[a],
                         QString::asprintf("%s: %0.3f (Min: %0.2f - Max: %0.2f)", kAxisNames[a], double(s.smoothed),
                                           s.empty ? 0.0 : s.minimum, s.empty ? 0.0 : s.maximum));
    }
    p.restore();
}

// ---------------------------------------------------------------------------
// The view as a chart

std::vector<ChartBinding> CChartIMUGestures::Bindings() const
{
    std::vector<ChartBinding> bindings;
    // The group number doubles as the channel, so it must agree with the GestureInput values that
    // OnValue switches on.
    for (int g = 0; g < kGroups; ++g)
        bindings.push_back(ChartBinding::Of(m_nSourceId, m_nTemplateIds[g], m_nElements[g * 3], g));
    return bindings;
}

bool CChartIMUGestures::OnValue(int channel, double value, ChartValueRow& row)
{
    // the y and z elements are read, not bound
    const auto x = float(value);
    // Taken by position after x in the row, not by m_nElements, so the template must list x, y and
    // z one after another.
    const auto y = float(row.After(1));
    const auto z = float(row.After(2));
    switch (channel) {
    case GESTURE_ACCEL: AddAccelSample(x, y, z); break;
    case GESTURE_GYRO: AddGyroSample(x, y, z); break;
    case GESTURE_MAG: AddMagSample(x, y, z); break;
    default: break;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The kind's entry

CChartHelper* CChart::CreateIMUGestures(const RECT& rc)
{
    return AdoptOver(new CChartIMUGestures, rc);
}

namespace {

// Setting m_pChart before the helper is used lets Guard find the chart's lock.
CChartHelper* CreateIMUGestures(CChart& chart)
{
    auto* imu = new CChartIMUGestures;
    imu->m_pChart = &chart;
    return imu;
}

void SerializeIMUGestures(CChart& /*chart*/, CChartHelper& helper, CArchive& ar)
{
    static_cast<CChartIMUGestures&>(helper).Serialize(ar);
}

bool CopyIMUGestures(CChart& destination, const CChart& source)
{
    const auto* from = source.HelperAs<CChartIMUGestures>();
    if (!from)
        return false;
    // An existing helper of this kind is reused; another kind is replaced. The sizing must follow
    // CopySettings, which brings in the lengths.
    auto* to = destination.HelperAs<CChartIMUGestures>();
    if (!to) {
        to = new CChartIMUGestures;
        destination.ReplaceHelper(to);
    }
    to->CopySettings(*from);
    to->SetWindowLengths(to->m_nWindowLengths[0], to->m_nWindowLengths[1], to->m_nWindowLengths[2]);
    to->LayoutIn(source.m_rcBitmap);
    return true;
}

void PlaceIMUGestures(CChart& chart, const ChartPlacement& at)
{
    const RECT rc = at.Centred(512, 400);
    chart.m_strTitle = QStringLiteral("IMU Gestures (ID: %1)").arg(chart.id);
    chart.CreateIMUGestures(rc);
    chart.Create(at.view, at.system, rc);
}

} // namespace

// Without extern a const at namespace scope would be visible in this file alone.
extern const ChartKindEntry kIMUGesturesKind{.kind = CHART_IMUGESTURES,
                                             .paletteLabel = "IMU Gestures",
                                             .create = &CreateIMUGestures,
                                             .serialize = &SerializeIMUGestures,
                                             .copy = &CopyIMUGestures,
                                             .paletteImage = 91,
                                             .place = &PlaceIMUGestures};
