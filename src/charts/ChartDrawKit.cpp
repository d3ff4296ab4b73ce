#include "charts/ChartDrawKit.h"

#include "drawing/TGraphics.h"

#include <QPainter>
#include <algorithm>

namespace chartkit {

const QFont& Font(int slot)
{
    static const CFontSet fonts;
    return fonts.Font(slot);
}

Qt::PenStyle PenStyle(qint32 style)
{
    switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

QPen Pen(qint32 style, qint32 width, COLORREF colour)
{
    // a width read from a file is kept to what a chart can show
    return QPen(vx::ToQColor(colour), std::clamp(width, 1, 64), PenStyle(style), Qt::SquareCap, Qt::MiterJoin);
}

void TextAt(QPainter& painter, int x, int y, const QString& text)
{
    // labels and totals come back frame after frame: laid out once
    CTGraphics::DrawTextLine(painter, QRect(x, y, 1 << 14, 1 << 10),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text);
}

void UpwardTextAt(QPainter& painter, const QFont& font, int x, int y, const QString& text)
{
    painter.save();
    painter.setFont(font);
    painter.translate(x, y);
    painter.rotate(-90.0);
    TextAt(painter, 0, 0, text);
    painter.restore();
}

} // namespace chartkit
