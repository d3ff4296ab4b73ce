/*
 * Holds a vertical slider's value and part rectangles, answers pointer hits and paints the result.
 * Layout derives the parts from the window rectangle and ends in SetValue, which clamps, places
 * the thumb and copies the value to the owner; pointer moves and steps change the value through it
 * too. HitTest raises the pressed flags that Draw shows as pressed faces, and they stay up until
 * ClearPressed.
 */
#include "display/SliderControl.h"

#include "display/OutputWindow.h"
#include "drawing/PaintBits.h"
#include "display/RecordFields.h"
#include "platform/Numbers.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr COLORREF kTrackFill = 0xC0C0C0;
constexpr COLORREF kDark = 0x303030;
constexpr COLORREF kTrackLight = 0xEAEAEA;
constexpr COLORREF kButtonFace = 0xF0F0F0;
constexpr COLORREF kButtonLight = 0xF4F4F4;
constexpr COLORREF kPressedFill = 0xC69D6E;
constexpr COLORREF kPressedTopLeft = 0xB58D5A;
constexpr COLORREF kPressedBottomRight = 0xDCAC79;
// Blue is the high byte and red the low one: 0x9999FF is red 255, green 153, blue 153.
constexpr COLORREF kThumbFill = 0x9999FF;
constexpr COLORREF kThumbTopLeft = 0x6666FF;
constexpr COLORREF kThumbBottomRight = 0x0000CC;
constexpr COLORREF kSelectedFrame = 0xB58D5A;
// Both offsets count from the track's right edge; Layout leaves 18 pixels there, so the marks end
// 4 pixels inside the window.
constexpr int kTickLeft = 4;
constexpr int kTickRight = 14;

// A button face with its sign, drawn 1 pixel down and right while pressed.
void DrawButton(QPainter& painter, const RECT& r, const QString& sign, bool pressed)
{
    vx::FillRect(painter, r, pressed ? kPressedFill : kButtonFace);
    if (pressed)
        vx::Draw3dFrame(painter, r, kPressedTopLeft, kPressedBottomRight);
    else
        vx::Draw3dFrame(painter, r, kButtonLight, kDark);
    RECT text = r;
    if (pressed)
        text.Offset(1, 1);
    vx::DrawText(painter, text, sign, vx::DT_CENTER | vx::DT_VCENTER | vx::DT_SINGLELINE | vx::DT_NOCLIP);
}

} // namespace

// The order of these calls is the record's layout, and kReserved sets the length of each reserved
// run, so changing either makes stored records unreadable. Loading fills value and rectangles
// directly, without clamping and without writing the owner's value.
void CSliderControl::Serialize(CArchive& ar)
{
    vx::Exchange(ar, m_dMin, m_dMax, m_dTicks, m_dStep, m_dValue);
    vx::Exchange(ar, m_rcWindow, m_rcTrack, m_rcUpButton, m_rcDownButton, m_rcThumb, m_rcThumbText, m_rcCaption);
    for (QString& s : m_strReserved)
        vx::Exchange(ar, s);
    for (double& d : m_dReserved)
        vx::Exchange(ar, d);
    for (qint32& n : m_nReserved)
        vx::Exchange(ar, n);
    for (bool& b : m_bReserved)
        vx::Exchange(ar, b);
    for (COLORREF& c : m_crReserved)
        vx::Exchange(ar, c);
}

void CSliderControl::Bind(COutputWindow* owner, const QString& caption, const RECT& rect, double min, double max,
                          double ticks)
{
    m_pOwner = owner;
    m_strCaption = caption;
    m_dMin = min;
    m_dMax = max;
    m_dTicks = ticks;
    // Set before Layout, whose closing SetValue then places the thumb at the minimum and gives the
    // owner that value.
    m_dValue = min;
    m_bBound = true;
    Layout(rect);
}

void CSliderControl::BindFrom(const CSliderControl& source, COutputWindow* owner)
{
    const double step = m_dStep;
    // Without an owner the slider keeps its present rectangle. The source's step is not taken
    // over.
    Bind(owner, QString(), owner ? owner->m_rect : m_rcWindow, source.m_dMin, source.m_dMax, source.m_dTicks);
    m_dStep = step;
}

// A window from (0, 0) to (60, 200) gets a track from (10, 26) to (42, 174), with buttons at 0 to
// 18 and 182 to 200. The sums are made in 64 bits so that edges near the 32-bit limits cannot
// overflow before HeldRect gets them.
void CSliderControl::Layout(const RECT& rect)
{
    // every part stays inside the coordinate range, as loading would hold it
    const RECT& w = rect;
    m_rcWindow = w;
    m_rcTrack = vx::HeldRect(qint64(w.left) + 10, qint64(w.top) + 26, qint64(w.right) - 18, qint64(w.bottom) - 26);
    m_rcUpButton = vx::HeldRect(w.left, w.top, w.right, qint64(w.top) + kButtonHeight);
    m_rcDownButton = vx::HeldRect(w.left, qint64(w.bottom) - kButtonHeight, w.right, w.bottom);
    m_rcCaption = vx::HeldRect(w.left, qint64(w.top) - 20, w.right, w.top);
    SetValue(m_dValue);
}

void CSliderControl::MoveTo(qint32 x, qint32 y)
{
    RECT r = m_rcWindow;
    r.MoveTo(x, y);
    Layout(r);
}

qint32 CSliderControl::ThumbCentre() const
{
    const double span = m_dMax - m_dMin;
    const qint32 height = m_rcTrack.bottom - m_rcTrack.top;
    // an empty range or a track squeezed out by the buttons: the thumb rests at the minimum
    if (!(span > 0.0) || height <= 0)
        return m_rcTrack.bottom;
    // a range of infinities read from a file gives no ratio: the minimum
    const double ratio = (m_dValue - m_dMin) / span;
    // Measured up from the bottom: with a track of 26 to 174 and a range of 0 to 100, value 25
    // gives 0.25 * 148 = 37, so y is 137. A NaN ratio fails the comparison and counts as 0, so it
    // never reaches the integer cast.
    return m_rcTrack.bottom - qint32(ratio > 0.0 ? std::min(ratio, 1.0) * height : 0.0);
}

double CSliderControl::SetValue(double v)
{
    if (v > m_dMax)
        v = m_dMax;
    // Tested after the maximum, so the minimum wins when the range is reversed: with minimum 10
    // and maximum 5, 7 becomes 5 and then 10.
    if (v < m_dMin)
        v = m_dMin;
    // NaN compares false with both limits and would pass through them unchanged.
    if (std::isnan(v))
        v = m_dMin;
    // Must be stored before ThumbCentre, which reads the member.
    m_dValue = v;
    const qint32 y = ThumbCentre();
    m_rcThumb = vx::HeldRect(m_rcWindow.left, qint64(y) - kThumbHalfHeight, m_rcWindow.right, qint64(y) + kThumbHalfHeight);
    m_rcThumbText = vx::HeldRect(qint64(m_rcWindow.left) + 4, qint64(y) - kThumbHalfHeight, qint64(m_rcWindow.right) - 4,
                                 qint64(y) + kThumbHalfHeight);
    if (m_pOwner)
        m_pOwner->m_dValue = v;
    return v;
}

double CSliderControl::ValueFromPoint(qint32, qint32 y)
{
    // Both bounds are exclusive. Outside them the value stands and the owner is not written.
    if (!(y > m_rcTrack.top - 4 && y < m_rcTrack.bottom + 4))
        return m_dValue;
    const qint32 height = m_rcTrack.bottom - m_rcTrack.top;
    if (height <= 0)
        return SetValue(m_dMin);
    // The inverse of ThumbCentre: y 137 on a track of 26 to 174 gives 37 / 148 = 0.25. Below the
    // track the ratio is held at 0; above it the ratio may pass 1, and SetValue cuts the result to
    // the maximum.
    const double ratio = std::max(0.0, double(m_rcTrack.bottom - y) / double(height));
    return SetValue(m_dMin + ratio * (m_dMax - m_dMin));
}

int CSliderControl::HitTest(qint32 x, qint32 y)
{
    // The thumb goes first because it can overlap a button: at the maximum in a 200-pixel window
    // it spans 17 to 35, while the up button reaches 18.
    if (m_rcThumb.PtInRect(x, y)) {
        m_bThumbGrabbed = true;
        return HIT_THUMB;
    }
    if (m_rcUpButton.PtInRect(x, y)) {
        m_bUpPressed = true;
        return HIT_UP;
    }
    if (m_rcDownButton.PtInRect(x, y)) {
        m_bDownPressed = true;
        return HIT_DOWN;
    }
    if (m_rcTrack.PtInRect(x, y)) {
        if (y >= m_rcThumb.bottom)
            return HIT_TRACK_BELOW;
        if (y < m_rcThumb.top)
            return HIT_TRACK_ABOVE;
    }
    return HIT_NONE;
}

// A step that would pass the maximum is dropped, not shortened: 99.5 with step 1 and maximum 100
// stays 99.5. StepDown does the same at the minimum.
double CSliderControl::StepUp()
{
    if (m_dValue + m_dStep <= m_dMax)
        SetValue(m_dValue + m_dStep);
    return m_dValue;
}

double CSliderControl::StepDown()
{
    if (m_dValue - m_dStep >= m_dMin)
        SetValue(m_dValue - m_dStep);
    return m_dValue;
}

void CSliderControl::Draw(QPainter& painter, const QString& title, bool selected, qint32 dx, qint32 dy) const
{
    // Takes the rectangle by value, so the stored layout is not moved by drawing.
    const auto shifted = [dx, dy](RECT r) {
        r.Offset(dx, dy);
        return r;
    };
    const RECT track = shifted(m_rcTrack);
    vx::FillRect(painter, track, kTrackFill);
    vx::Draw3dFrame(painter, track, kDark, kTrackLight);
    DrawButton(painter, shifted(m_rcDownButton), QStringLiteral("-"), m_bDownPressed);
    DrawButton(painter, shifted(m_rcUpButton), QStringLiteral("+"), m_bUpPressed);
    vx::DrawText(painter, shifted(m_rcCaption), title, vx::DT_CENTER | vx::DT_VCENTER | vx::DT_SINGLELINE | vx::DT_NOCLIP);

    // the tick count the slider holds, within what the track can show
    const qint32 height = track.bottom - track.top;
    // At most one interval per pixel of height and at least one, so the division below is defined.
    const double ticks = m_dTicks >= 1.0 ? std::min(m_dTicks, double(std::max(1, int(height)))) : 1.0;   // NaN: 1
    const int intervals = int(ticks);
    const float step = float(height) / float(intervals);
    float y = float(track.bottom);
    const QColor pen = painter.pen().color();
    for (int i = 0; i < intervals; ++i) {
        painter.fillRect(QRect(track.right + kTickLeft, int(y), kTickRight - kTickLeft, 1), pen);
        // Cutting to whole pixels each time adds up: height 148 with 10 intervals has step 14.8,
        // yet marks from 174 fall at 159, 144, 129. The top mark is therefore drawn on its own
        // after the loop, exactly at the track's top.
        y = std::trunc(y - step);
    }
    painter.fillRect(QRect(track.right + kTickLeft, track.top, kTickRight - kTickLeft, 1), pen);

    const RECT thumb = shifted(m_rcThumb);
    vx::FillRect(painter, thumb, m_bThumbGrabbed ? kPressedFill : kThumbFill);
    if (m_bThumbGrabbed)
        vx::Draw3dFrame(painter, thumb, kPressedTopLeft, kPressedBottomRight);
    else
        vx::Draw3dFrame(painter, thumb, kThumbTopLeft, kThumbBottomRight);
    // a value with its decimals can be wider than the thumb: a smaller font keeps it on it
    const QString text = ThumbText();
    const RECT textRect = shifted(m_rcThumbText);
    const QFont font = painter.font();
    const int room = qMax(1, textRect.Width());
    const int wide = QFontMetrics(font).horizontalAdvance(text);
    // pixelSize() is -1 for a font set in points; such a font is left as it is.
    if (wide > room && font.pixelSize() > 0) {
        QFont smaller = font;
        // Scaled by room over width: 12 pixels with text 60 wide and room for 40 gives 8. The
        // floor keeps it legible, though the text may then overrun.
        smaller.setPixelSize(qMax(kMinThumbTextPixels, font.pixelSize() * room / wide));
        painter.setFont(smaller);
    }
    vx::DrawText(painter, textRect, text, vx::DT_CENTER | vx::DT_VCENTER | vx::DT_SINGLELINE | vx::DT_NOCLIP);
    // Puts the caller's font back, whether or not it was shrunk.
    painter.setFont(font);
    if (selected)
        vx::DrawRectFrame(painter, shifted(m_rcWindow), 2, kSelectedFrame);
}

QString CSliderControl::ThumbText() const
{
    // the value as a command carries it ("%.*f" with the owner's decimals): a thumb
    // that showed 54 while 54.69 went out misled
    const int decimals = m_pOwner ? m_pOwner->m_nDecimals : 0;
    // Without an owner the text has no decimals.
    return vx::FormatFixed(m_dValue, decimals);
}
