/*
 * Supplies the default fonts and an empty picture call for a canvas that has no image strips.
 */
#include "display/GaugeCanvas.h"

#include <QPainter>

QFont CGaugeCanvas::Font(int slot) const
{
    struct Slot
    {
        int height;
        QFont::Weight weight;
    };
    static const Slot slots[13] = {{10, QFont::Normal}, {12, QFont::Normal}, {12, QFont::Bold},  {14, QFont::Normal},
                                   {14, QFont::Black},  {16, QFont::Normal}, {18, QFont::Bold},  {11, QFont::Normal},
                                   {12, QFont::Bold},   {20, QFont::Bold},   {20, QFont::Normal}, {24, QFont::Bold},
                                   {36, QFont::Bold}};
    // An out-of-range slot takes the nearest end of the table: -1 gives the 10 pixel font, 20 the
    // bold 36 pixel one.
    const Slot& s = slots[qBound(0, slot, 12)];
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(s.height);
    font.setWeight(s.weight);
    return font;
}

void CGaugeCanvas::DrawListImage(QPainter&, int, int, int, int, int, int) const
{
    // no pictures without the renderer's strips
}
