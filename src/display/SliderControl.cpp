#include "display/SliderControl.h"

#include "display/OutputWindow.h"

void CSliderControl::Bind(COutputWindow* owner, const QString& caption, const RECT& rect, double min, double max,
                          double ticks)
{
    m_pOwner = owner;
    m_strCaption = caption;
    m_dMin = min;
    m_dMax = max;
    m_dTicks = ticks;
    m_dValue = min;
    m_bBound = true;
    Layout(rect);
}

void CSliderControl::Layout(const RECT& rect)
{
    const RECT& w = rect;
    m_rcWindow = w;
    m_rcTrack = RECT{w.left + 10, w.top + 26, w.right - 18, w.bottom - 26};
    m_rcUpButton = RECT{w.left, w.top, w.right, w.top + kButtonHeight};
    m_rcDownButton = RECT{w.left, w.bottom - kButtonHeight, w.right, w.bottom};
    m_rcCaption = RECT{w.left, w.top - 20, w.right, w.top};
    SetValue(m_dValue);
}

void CSliderControl::MoveTo(qint32 x, qint32 y)
{
    RECT r = m_rcWindow;
    r.MoveTo(x, y);
    Layout(r);
}

double CSliderControl::SetValue(double v)
{
    if (v > m_dMax)
        v = m_dMax;
    if (v < m_dMin)
        v = m_dMin;
    m_dValue = v;
    const double span = m_dMax - m_dMin;
    const double ratio = span != 0.0 ? (v - m_dMin) / span : 0.0;
    const qint32 y = qint32(m_rcTrack.bottom - ratio * (m_rcTrack.bottom - m_rcTrack.top));
    m_rcThumb = RECT{m_rcWindow.left, y - kThumbHalfHeight, m_rcWindow.right, y + kThumbHalfHeight};
    m_rcThumbText = RECT{m_rcWindow.left + 4, y - kThumbHalfHeight, m_rcWindow.right - 4, y + kThumbHalfHeight};
    if (m_pOwner)
        m_pOwner->m_dValue = v;
    return v;
}
