/*
 * Paints one processing component: input rows first, then output rows, then the box, which covers
 * the part of the rows lying under it. Rows and box pass through the same two conversions, so the
 * scroll shift and the colour order are handled in one place. The painter's state is saved on
 * entry and restored at the end, so the caller's font, pen and brush survive.
 */
#include "display/ProcessingComponentDraw.h"

#include "model/BVComponent.h"

#include <QPainter>

namespace {

QRect ToQRect(RECT rc, int dx, int dy)
{
    rc.Offset(dx, dy);
    return QRect(rc.left, rc.top, rc.Width(), rc.Height());
}

QColor ToQColor(COLORREF c)
{
    // COLORREF keeps red in its lowest byte: 0x0000CC gives red 204, green 0, blue 0.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

void DrawPin(QPainter& p, const RECT& row, const RECT& label, const RECT& value, const QString& name,
             const QString& text, COLORREF fill, int dx, int dy)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(ToQColor(fill));
    p.drawRect(ToQRect(row, dx, dy).adjusted(0, 0, -1, -1));
    p.drawText(ToQRect(label, dx, dy), Qt::AlignLeft | Qt::AlignVCenter, name);
    if (!text.isEmpty())
        p.drawText(ToQRect(value, dx, dy), Qt::AlignRight | Qt::AlignVCenter, text);
}

} // namespace

void DrawProcessingComponent(QPainter& p, const CBVComponent& c, int dx, int dy, const QFont& font)
{
    p.save();
    p.setFont(font);
    for (const CBVInput* input : c.m_inputs.Items<CBVInput>())
        DrawPin(p, input->m_rect, input->m_rcLabel, input->m_rcValue, input->m_strName, input->m_strValue,
                0xFFFFFF, dx, dy);
    for (const CBVOutput* output : c.m_outputs.Items<CBVOutput>())
        DrawPin(p, output->m_rect, output->m_rcLabel, output->m_rcValue, output->m_strName, QString(),
                output->m_crColour, dx, dy);
    // the box over the inner ends of its rows
    const QRect box = ToQRect(c.m_rect, dx, dy);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(ToQColor(c.m_crColour));
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.drawText(box.adjusted(4, 4, -4, -4), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, c.m_strName);
    if (c.m_bSelected) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // The outline adds a pixel on the right and bottom, so 2 there matches 3 on the left and
        // top.
        p.drawRect(box.adjusted(-3, -3, 2, 2));
    }
    p.restore();
}
