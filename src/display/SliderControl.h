#pragma once
// The vertical slider owned by a slider output window. Its value is written
// into the owning window's value, which the window's target sends.

#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QString>

class CArchive;
class COutputWindow;
class QPainter;

class CSliderControl
{
public:
    // Height of the "+" and "-" buttons and of the caption strip.
    static constexpr int kButtonHeight = 18;
    static constexpr int kThumbHalfHeight = 9;
    static constexpr int kReserved = 5;
    // Hit test answers.
    enum Hit { HIT_NONE = 0, HIT_THUMB = 300, HIT_UP = 301, HIT_DOWN = 302, HIT_TRACK_BELOW = 303, HIT_TRACK_ABOVE = 304 };

    CSliderControl() = default;

    void Serialize(CArchive& ar);

    // Binds the slider to its window: range, tick count, value := minimum, layout in rect.
    void Bind(COutputWindow* owner, const QString& caption, const RECT& rect, double min, double max, double ticks);
    // Binds to the window's rectangle with the source's range and ticks; no caption.
    void BindFrom(const CSliderControl& source, COutputWindow* owner);
    void SetOwner(COutputWindow* owner) { m_pOwner = owner; }
    // Lays every part out in rect and places the thumb for the current value.
    void Layout(const RECT& rect);
    // Moves the slider so that its top-left corner is (x, y), size kept.
    void MoveTo(qint32 x, qint32 y);
    // Clamps into the range, stores the value, places the thumb and writes the
    // owner's value. Returns the value stored.
    double SetValue(double v);
    // The value at the pointer's height while it is within 4 pixels of the track.
    double ValueFromPoint(qint32 x, qint32 y);
    // What lies at the point (Hit); the thumb and the buttons set their pressed flag.
    int HitTest(qint32 x, qint32 y);
    double StepUp();
    double StepDown();
    void ClearPressed() { m_bUpPressed = m_bDownPressed = m_bThumbGrabbed = false; }

    // The slider moved by (dx, dy) with the painter's font and pen colour; the
    // caption is the owner's title.
    void Draw(QPainter& painter, const QString& title, bool selected, qint32 dx, qint32 dy) const;
    // The thumb's text: the value with the owner's number of decimals, as it is sent.
    QString ThumbText() const;
    static constexpr int kMinThumbTextPixels = 7;
    // The y of the thumb's centre for the current value.
    qint32 ThumbCentre() const;

    QString m_strReserved[kReserved];
    double m_dReserved[kReserved] = {};
    qint32 m_nReserved[kReserved] = {};
    bool m_bReserved[kReserved] = {};
    COLORREF m_crReserved[kReserved] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    COutputWindow* m_pOwner = nullptr;
    QString m_strCaption = QStringLiteral("Slider");
    bool m_bBound = false;
    double m_dMin = 0.0;
    double m_dMax = 100.0;
    double m_dTicks = 10.0;
    double m_dValue = 0.0;
    bool m_bUpPressed = false;
    bool m_bDownPressed = false;
    bool m_bThumbGrabbed = false;
    RECT m_rcWindow;
    RECT m_rcTrack;
    RECT m_rcUpButton;
    RECT m_rcDownButton;
    RECT m_rcThumb;
    RECT m_rcThumbText;
    RECT m_rcCaption;
    double m_dStep = 1.0;
};
