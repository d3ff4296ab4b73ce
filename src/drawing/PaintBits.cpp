#include "drawing/PaintBits.h"

#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace vx {

void FillRect(QPainter& painter, const RECT& r, COLORREF colour)
{
    if (!r.IsEmpty())
        painter.fillRect(r.ToQRect(), ToQColor(colour));
}

void Draw3dFrame(QPainter& painter, const RECT& r, COLORREF topLeft, COLORREF bottomRight)
{
    if (r.IsEmpty())
        return;
    const QColor tl = ToQColor(topLeft);
    const QColor br = ToQColor(bottomRight);
    painter.fillRect(QRect(r.left, r.top, r.Width() - 1, 1), tl);
    painter.fillRect(QRect(r.left, r.top, 1, r.Height() - 1), tl);
    painter.fillRect(QRect(r.right - 1, r.top, 1, r.Height()), br);
    painter.fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), br);
}

void GradientFillRect(QPainter& painter, const RECT& r, COLORREF first, COLORREF second, bool vertical)
{
    if (r.IsEmpty())
        return;
    // the first and last pixel rows carry the two colours themselves
    const QPointF start(r.left + 0.5, r.top + 0.5);
    const QPointF end = vertical ? QPointF(r.left + 0.5, r.bottom - 0.5) : QPointF(r.right - 0.5, r.top + 0.5);
    QLinearGradient gradient(start, end);
    gradient.setColorAt(0.0, ToQColor(first));
    gradient.setColorAt(1.0, ToQColor(second));
    painter.fillRect(r.ToQRect(), gradient);
}

void DrawEllipse(QPainter& painter, const RECT& r)
{
    if (r.IsEmpty())
        return;
    painter.drawEllipse(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
}

void DrawText(QPainter& painter, const RECT& r, const QString& text, qint32 flags)
{
    int qtFlags = (flags & DT_CENTER) ? Qt::AlignHCenter : (flags & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    if (flags & DT_SINGLELINE) {
        qtFlags |= (flags & DT_VCENTER) ? Qt::AlignVCenter : (flags & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
        qtFlags |= Qt::TextSingleLine;
    } else {
        qtFlags |= Qt::AlignTop;
        if (flags & DT_WORDBREAK)
            qtFlags |= Qt::TextWordWrap;
    }
    if (flags & DT_NOCLIP) {
        qtFlags |= Qt::TextDontClip;
        painter.drawText(r.ToQRect(), qtFlags, text);
        return;
    }
    painter.save();
    painter.setClipRect(r.ToQRect(), Qt::IntersectClip);
    painter.drawText(r.ToQRect(), qtFlags, text);
    painter.restore();
}

void DrawTextAt(QPainter& painter, qint32 x, qint32 y, const QString& text)
{
    const QFontMetrics metrics(painter.font());
    painter.drawText(QPoint(x, y + metrics.ascent()), text);
}

bool DrawStripCell(QPainter& painter, const QImage& strip, int index, qint32 x, qint32 y)
{
    const int cell = strip.height();
    if (cell <= 0 || index < 0 || qint64(index + 1) * cell > strip.width())
        return false;
    painter.drawImage(QPoint(x, y), strip, QRect(index * cell, 0, cell, cell));
    return true;
}

void DrawRectFrame(QPainter& painter, const RECT& r, int width, COLORREF colour)
{
    if (r.IsEmpty() || width <= 0)
        return;
    const QColor c = ToQColor(colour);
    painter.fillRect(QRect(r.left, r.top, r.Width(), width), c);
    painter.fillRect(QRect(r.left, r.bottom - width, r.Width(), width), c);
    painter.fillRect(QRect(r.left, r.top, width, r.Height()), c);
    painter.fillRect(QRect(r.right - width, r.top, width, r.Height()), c);
}

} // namespace vx
