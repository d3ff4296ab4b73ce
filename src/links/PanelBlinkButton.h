#pragma once
// A small button on a source panel that blinks between two images while its
// switch is on (the record button of a UDP source) and shows a still image otherwise.

#include <QImage>
#include <QList>
#include <QPoint>
#include <QtGlobal>

class QPainter;

struct PanelBlinkButton
{
    // Rectangle, right and bottom exclusive.
    int m_nLeft = 0;
    int m_nTop = 0;
    int m_nRight = 0;
    int m_nBottom = 0;
    int m_nImageFirst = 0;    // blinking, first phase
    int m_nImageSecond = 0;   // blinking, second phase
    int m_nImageStill = 0;    // not blinking
    bool m_bBlinking = false;
    bool m_bPhase = false;
    double m_dPeriodMs = 100.0;
    quint32 m_nLastChangeMs = 0;
    int m_nOffsetX = 0;       // from the panel's top-left corner
    int m_nOffsetY = 0;
    bool m_bPlaced = false;
    int m_nWidth = 0;
    int m_nHeight = 0;

    void Init(int stillImage, int firstImage, int secondImage, double periodMs, int width, int height,
              int offsetX, int offsetY);
    void SetBlinking(bool on) { m_bBlinking = on; }
    void MoveTo(int panelX, int panelY);
    // The image to show now; while blinking, flips the phase once the period has passed.
    int CurrentImage();
    // Draws CurrentImage() from the list at the rectangle's top-left (alpha kept).
    void Draw(const QList<QImage>& images, QPainter& painter);
    bool HitTest(QPoint point) const;
};
