/*
 * Holds one text with its font, colour and position, draws it and archives it. The font is kept
 * twice, as the record that is saved and as the QFont made from it, and SetFont sets both
 * together. The text's rectangle is a cache: changing the text or the font empties it, and the
 * next Draw measures it again. Drawing with a reach first cuts off characters that would fall
 * beyond its right edge.
 */
#include "display/GaugeTextItem.h"

#include "model/RecordLists.h"
#include "platform/Archive.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cstring>

CGaugeTextItem::CGaugeTextItem()
{
    SetFont(LogFontRecord::Default());
}

void CGaugeTextItem::SetText(const QString& text)
{
    m_strText = text;
    m_rcText = RECT{};
}

void CGaugeTextItem::SetFont(const LogFontRecord& font)
{
    m_logFont = font;
    m_font = font.ToQFont();
    m_rcText = RECT{};
}

bool CGaugeTextItem::GetLogFont(LogFontRecord& out) const
{
    out = LogFontRecord{};
    if (!m_logFont)
        return false;
    out = *m_logFont;
    return true;
}

void CGaugeTextItem::SetPosition(qint32 x, qint32 y, double scale)
{
    m_nX = x;
    m_nY = y;
    // Only moved: a new position does not change the measured size.
    m_rcText.MoveTo(x, y);
    // Position over twice the scale: x = 50 at scale 2 gives 12.5. The scale must not be 0.
    m_fRelX = float(x / (2.0 * scale));
    m_fRelY = float(y / (2.0 * scale));
}

void CGaugeTextItem::CopyFrom(const CGaugeTextItem& other)
{
    // Must come before the rectangle is copied, since SetFont empties it. If the other item has no
    // font, this one keeps its own.
    if (other.m_logFont)
        SetFont(*other.m_logFont);
    id = other.id;
    m_strText = other.m_strText;
    m_nX = other.m_nX;
    m_nY = other.m_nY;
    m_rcText = other.m_rcText;
    m_fRelX = other.m_fRelX;
    m_fRelY = other.m_fRelY;
    m_crText = other.m_crText;
    m_nFormat = other.m_nFormat;
}

void CGaugeTextItem::Draw(QPainter& painter)
{
    Draw(painter, QRect(), 0);
}

QFont CGaugeTextItem::DrawnFont(int maxPixels) const
{
    QFont font = m_font;
    // pixelSize() is -1 for a font sized in points, so the cap leaves such a font alone.
    if (maxPixels > 0 && font.pixelSize() > maxPixels)
        font.setPixelSize(maxPixels);
    return font;
}

void CGaugeTextItem::Draw(QPainter& painter, const QRect& reach, int maxPixels)
{
    const QFont font = DrawnFont(maxPixels);
    QString text = m_strText;
    if (!reach.isEmpty()) {
        // no character but a mark is narrower than 0.15 of the font's height
        const int pixels = font.pixelSize() > 0 ? font.pixelSize() : 16;
        const qint64 room = qint64(reach.right()) - m_nX + 1;
        // An upper limit that needs no layout: with a 30 pixel font and 100 pixels of room the
        // least width is int(4.5) = 4, so at most 100 / 4 + 2 = 27 characters stay. qMax avoids a
        // division by zero for fonts below 7 pixels.
        const qint64 most = room <= 0 ? 0 : room / qMax(1, int(pixels * 0.15)) + 2;
        if (text.size() > most)
            text.truncate(int(most));
        // and, laid out, only those that start within it: a tall font's characters are
        // far wider than that least, and each one drawn is a path filled
        if (text.size() > 1 && !text.isRightToLeft()) {
            QTextLayout layout(text, font);
            layout.beginLayout();
            const QTextLine line = layout.createLine();
            layout.endLayout();
            if (line.isValid() && line.naturalTextWidth() > double(room)) {
                // up to the end of the character that straddles it
                const int at = line.xToCursor(double(room), QTextLine::CursorOnCharacter);
                // Cuts at a cursor position, so a surrogate pair or a combined character is not
                // split, and keeps at least one code unit.
                text.truncate(std::max(1, layout.nextCursorPosition(at)));
            }
        }
    }
    painter.save();
    painter.setFont(font);
    if (m_rcText.IsEmpty()) {
        const QFontMetrics metrics(font);
        const QRect r = metrics.boundingRect(text);
        m_rcText = RECT{m_nX, m_nY, m_nX + r.width() + 4, m_nY + metrics.height()};
    }
    if (m_bSelected) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen draws the right and bottom lines just outside the given size; the -1
        // keeps the frame within the rectangle.
        painter.drawRect(m_rcText.ToQRect().adjusted(0, 0, -1, -1));
    }
    painter.setPen(vx::ToQColor(m_crText));
    painter.drawText(QRect(m_nX, m_nY, 1 << 20, 1 << 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter.restore();
}

void CGaugeTextItem::Serialize(CArchive& ar)
{
    // Both branches must keep the same field order. An item without a font writes a zeroed record,
    // so the font part has the same length either way.
    if (ar.IsStoring()) {
        const QByteArray font = (m_logFont ? *m_logFont : LogFontRecord{}).ToBytes();
        ar.Write(font.constData(), font.size());
        ar << id << m_strText;
        POINT at{m_nX, m_nY};
        vx::SerializePoint(ar, at);
        vx::WriteRect(ar, m_rcText);
        ar << m_crText << m_nFormat;
        return;
    }
    QByteArray font(LogFontRecord::kBytes, '\0');
    ar.Read(font.data(), font.size());
    qint32 newId = 0;
    ar >> newId >> m_strText;
    POINT at;
    vx::SerializePoint(ar, at);
    vx::ReadRect(ar);   // measured again before drawing
    ar >> m_crText >> m_nFormat;
    id = newId;
    m_nX = at.x;
    m_nY = at.y;
    SetFont(LogFontRecord::FromBytes(font));
}
