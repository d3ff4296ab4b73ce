#pragma once
// The vertical slider owned by a slider output window. Its value is written
// into the owning window's value, which the window's target sends.

#include "platform/Geometry.h"

#include <QString>

class COutputWindow;

class CSliderControl
{
public:
    // Height of the "+" and "-" buttons and of the caption strip.
    static constexpr int kButtonHeight = 18;
    static constexpr int kThumbHalfHeight = 9;

    CSliderControl() = default;

    // Binds the slider to its window: range, tick count, value := minimum, layout in rect.
    void Bind(COutputWindow* owner, const QString& caption, const RECT& rect, double min, double max, double ticks);
    // Lays every part out in rect and places the thumb for the current value.
    void Layout(const RECT& rect);
    // Moves the slider so that its top-left corner is (x, y), size kept.
    void MoveTo(qint32 x, qint32 y);
    // Clamps into the range, stores the value, places the thumb and writes the
    // owner's value. Returns the value stored.
    double SetValue(double v);

    COutputWindow* m_pOwner = nullptr;
    QString m_strCaption = QStringLiteral("Slider");
    bool m_bBound = false;
    double m_dMin = 0.0;
    double m_dMax = 100.0;
    double m_dTicks = 10.0;
    double m_dValue = 0.0;
    RECT m_rcWindow;
    RECT m_rcTrack;
    RECT m_rcUpButton;
    RECT m_rcDownButton;
    RECT m_rcThumb;
    RECT m_rcThumbText;
    RECT m_rcCaption;
    double m_dStep = 1.0;
};
