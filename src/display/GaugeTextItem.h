#pragma once
// A free text with its own font and colour on a custom image gauge. Its record
// keeps the font as the 92-byte font description of our gauge files.

#include "drawing/LogFontRecord.h"
#include "model/NodeList.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QFont>
#include <QRect>
#include <QString>
#include <array>
#include <optional>

class CArchive;
class QPainter;

class CGaugeTextItem : public CNode
{
public:
    CGaugeTextItem();

    void Draw(QPainter& painter);
    // Drawn with its font no taller than maxPixels (0: as it is), and only the characters
    // that can reach into `reach` (empty: all): what lies beyond is never seen.
    void Draw(QPainter& painter, const QRect& reach, int maxPixels);
    // The font it is drawn with under that cap.
    QFont DrawnFont(int maxPixels) const;
    void SetText(const QString& text);
    void SetFont(const LogFontRecord& font);
    // False when the item has no font; out is zeroed first.
    bool GetLogFont(LogFontRecord& out) const;
    void SetPosition(qint32 x, qint32 y, double scale);
    void CopyFrom(const CGaugeTextItem& other);
    void Serialize(CArchive& ar);

    RECT m_rcText;   // empty: measured again before drawing
    QString m_strText;
    qint32 m_nX = 0;
    qint32 m_nY = 0;
    float m_fRelX = 1.0f;
    float m_fRelY = 1.0f;
    std::optional<LogFontRecord> m_logFont;
    QFont m_font;
    qint32 m_nReserved = 0;   // not archived
    COLORREF m_crText = 0;
    qint32 m_nFormat = 288;   // archived and copied only
    bool m_bSelected = false;
};
