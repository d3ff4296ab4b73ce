#pragma once
// Small drawing pieces the chart helpers share: the canvas font set's fonts, text
// placed by its top-left corner (as the fonts' cells are measured), upright and
// turned a quarter, and Windows pen styles.

#include "drawing/FontSet.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QPen>
#include <QString>

class QPainter;

namespace chartkit {

// The shared font of a CFontSet slot.
const QFont& Font(int slot);
// The Qt style of a Windows pen style (0 solid, 1 dash, 2 dot, 3 dash-dot,
// 4 dash-dot-dot, 5 none).
Qt::PenStyle PenStyle(qint32 style);
QPen Pen(qint32 style, qint32 width, COLORREF colour);
// Text whose cell's top-left corner is at (x, y), in the painter's pen and font.
void TextAt(QPainter& painter, int x, int y, const QString& text);
// Text reading upwards whose cell's top-left corner (before turning) is at (x, y).
void UpwardTextAt(QPainter& painter, const QFont& font, int x, int y, const QString& text);

} // namespace chartkit
