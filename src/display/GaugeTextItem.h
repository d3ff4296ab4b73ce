#pragma once
// A free text with its own font and colour on a custom image gauge. Its record
// keeps the font as the 92-byte font description of our gauge files.

#include "model/NodeList.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QFont>
#include <QString>
#include <array>
#include <optional>

class CArchive;
class QPainter;

// The font description as gauge files hold it: five int32 (height, width,
// escapement, orientation, weight), eight bytes (italic, underline, strike-out,
// character set, output precision, clip precision, quality, pitch and family)
// and a 32-character UTF-16 face name, 92 bytes in all.
struct GaugeLogFont
{
    static constexpr int kBytes = 92;
    static constexpr int kFaceChars = 32;

    qint32 lfHeight = 0;
    qint32 lfWidth = 0;
    qint32 lfEscapement = 0;
    qint32 lfOrientation = 0;
    qint32 lfWeight = 0;
    quint8 lfItalic = 0;
    quint8 lfUnderline = 0;
    quint8 lfStrikeOut = 0;
    quint8 lfCharSet = 0;
    quint8 lfOutPrecision = 0;
    quint8 lfClipPrecision = 0;
    quint8 lfQuality = 0;
    quint8 lfPitchAndFamily = 0;
    std::array<quint16, kFaceChars> lfFaceName{};

    // Height -16, weight 400, the ANSI set, stroke precisions, anti-aliased,
    // variable-pitch swiss family, "Arial".
    static GaugeLogFont Default();
    QString FaceName() const;
    void SetFaceName(const QString& face);
    QByteArray ToBytes() const;
    static GaugeLogFont FromBytes(const QByteArray& bytes);
    // The font drawing uses: the height's size in pixels, the weight, italic,
    // underline and strike-out.
    QFont ToQFont() const;
    friend bool operator==(const GaugeLogFont&, const GaugeLogFont&) = default;
};

class CGaugeTextItem : public CNode
{
public:
    CGaugeTextItem();

    void Draw(QPainter& painter);
    void SetText(const QString& text);
    void SetFont(const GaugeLogFont& font);
    // False when the item has no font; out is zeroed first.
    bool GetLogFont(GaugeLogFont& out) const;
    void SetPosition(qint32 x, qint32 y, double scale);
    void CopyFrom(const CGaugeTextItem& other);
    void Serialize(CArchive& ar);

    RECT m_rcText;   // empty: measured again before drawing
    QString m_strText;
    qint32 m_nX = 0;
    qint32 m_nY = 0;
    float m_fRelX = 1.0f;
    float m_fRelY = 1.0f;
    std::optional<GaugeLogFont> m_logFont;
    QFont m_font;
    qint32 m_nReserved = 0;   // not archived
    COLORREF m_crText = 0;
    qint32 m_nFormat = 288;   // archived and copied only
    bool m_bSelected = false;
};
