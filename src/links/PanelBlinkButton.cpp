/*
 * Places, draws and hit-tests a small button image. MoveTo turns the panel's corner into the
 * rectangle that Draw and HitTest share. Draw picks its image through CurrentImage, which also
 * advances the blink, so the phase changes when the button is drawn and not on a timer of its own.
 */
#include "links/PanelBlinkButton.h"

#include "platform/Clock.h"

#include <QPainter>

void PanelBlinkButton::Init(int stillImage, int firstImage, int secondImage, double periodMs, int width,
                            int height, int offsetX, int offsetY)
{
    m_nImageStill = stillImage;
    m_nImageFirst = firstImage;
    m_nImageSecond = secondImage;
    m_dPeriodMs = periodMs;
    m_nWidth = width;
    m_nHeight = height;
    m_nOffsetX = offsetX;
    m_nOffsetY = offsetY;
    m_bBlinking = false;
    m_bPhase = false;
}

void PanelBlinkButton::MoveTo(int panelX, int panelY)
{
    // The first call sizes the rectangle from Init; later calls keep its present size.
    const int w = m_bPlaced ? m_nRight - m_nLeft : m_nWidth;
    const int h = m_bPlaced ? m_nBottom - m_nTop : m_nHeight;
    m_nLeft = panelX + m_nOffsetX;
    m_nTop = panelY + m_nOffsetY;
    m_nRight = m_nLeft + w;
    m_nBottom = m_nTop + h;
    m_bPlaced = true;
}

int PanelBlinkButton::CurrentImage()
{
    if (!m_bBlinking)
        return m_nImageStill;
    const quint32 now = vx::TickMs();
    // Unsigned subtraction survives the wrap of the tick counter: 5 minus 4294967290 gives 11. A
    // late call still flips the phase once, however many periods went by.
    if (double(quint32(now - m_nLastChangeMs)) >= m_dPeriodMs) {
        m_bPhase = !m_bPhase;
        m_nLastChangeMs = now;
    }
    return m_bPhase ? m_nImageSecond : m_nImageFirst;
}

void PanelBlinkButton::Draw(const QList<QImage>& images, QPainter& painter)
{
    const int image = CurrentImage();
    if (image >= 0 && image < images.size())
        painter.drawImage(QPoint(m_nLeft, m_nTop), images[image]);
}

bool PanelBlinkButton::HitTest(QPoint point) const
{
    return point.x() >= m_nLeft && point.x() < m_nRight && point.y() >= m_nTop && point.y() < m_nBottom;
}
