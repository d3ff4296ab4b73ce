#include "display/GaugeTextItem.h"

#include "model/RecordLists.h"
#include "platform/Archive.h"

#include <QFontMetrics>
#include <QPainter>
#include <cstring>

namespace {

constexpr quint8 kAnsiCharset = 0;
constexpr quint8 kStrokeOutPrecision = 3;
constexpr quint8 kStrokeClipPrecision = 2;
constexpr quint8 kAntialiasedQuality = 4;
constexpr quint8 kVariablePitchSwiss = 0x22;

void PutLe32(QByteArray& out, qint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((quint32(v) >> (8 * i)) & 0xFF));
}

qint32 GetLe32(const unsigned char* p)
{
    return qint32(quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
}

} // namespace

GaugeLogFont GaugeLogFont::Default()
{
    GaugeLogFont f;
    f.lfHeight = -16;
    f.lfWeight = 400;
    f.lfCharSet = kAnsiCharset;
    f.lfOutPrecision = kStrokeOutPrecision;
    f.lfClipPrecision = kStrokeClipPrecision;
    f.lfQuality = kAntialiasedQuality;
    f.lfPitchAndFamily = kVariablePitchSwiss;
    f.SetFaceName(QStringLiteral("Arial"));
    return f;
}

QString GaugeLogFont::FaceName() const
{
    int n = 0;
    while (n < kFaceChars && lfFaceName[size_t(n)] != 0)
        ++n;
    return QString(reinterpret_cast<const QChar*>(lfFaceName.data()), n);
}

void GaugeLogFont::SetFaceName(const QString& face)
{
    lfFaceName.fill(0);
    // the last character stays the terminating zero
    for (int i = 0; i < face.size() && i < kFaceChars - 1; ++i)
        lfFaceName[size_t(i)] = face.at(i).unicode();
}

QByteArray GaugeLogFont::ToBytes() const
{
    QByteArray out;
    out.reserve(kBytes);
    for (qint32 v : {lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight})
        PutLe32(out, v);
    for (quint8 b : {lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality,
                     lfPitchAndFamily})
        out.append(char(b));
    for (quint16 c : lfFaceName) {
        out.append(char(c & 0xFF));
        out.append(char(c >> 8));
    }
    return out;
}

GaugeLogFont GaugeLogFont::FromBytes(const QByteArray& bytes)
{
    GaugeLogFont f;
    if (bytes.size() < kBytes)
        return f;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    qint32* ints[] = {&f.lfHeight, &f.lfWidth, &f.lfEscapement, &f.lfOrientation, &f.lfWeight};
    for (int i = 0; i < 5; ++i)
        *ints[i] = GetLe32(p + 4 * i);
    quint8* small[] = {&f.lfItalic,       &f.lfUnderline,     &f.lfStrikeOut, &f.lfCharSet,
                       &f.lfOutPrecision, &f.lfClipPrecision, &f.lfQuality,   &f.lfPitchAndFamily};
    for (int i = 0; i < 8; ++i)
        *small[i] = p[20 + i];
    for (int i = 0; i < kFaceChars; ++i)
        f.lfFaceName[size_t(i)] = quint16(p[28 + 2 * i] | (p[29 + 2 * i] << 8));
    return f;
}

QFont GaugeLogFont::ToQFont() const
{
    QFont font(FaceName().isEmpty() ? QStringLiteral("Arial") : FaceName());
    // a negative height is the character height, a positive one the cell height: both as pixels here
    const qint64 h = lfHeight < 0 ? -qint64(lfHeight) : qint64(lfHeight);
    font.setPixelSize(int(qBound(qint64(1), h == 0 ? qint64(16) : h, qint64(1000))));
    font.setWeight(QFont::Weight(qBound(1, lfWeight == 0 ? 400 : lfWeight, 1000)));
    font.setItalic(lfItalic != 0);
    font.setUnderline(lfUnderline != 0);
    font.setStrikeOut(lfStrikeOut != 0);
    return font;
}

CGaugeTextItem::CGaugeTextItem()
{
    SetFont(GaugeLogFont::Default());
}

void CGaugeTextItem::SetText(const QString& text)
{
    m_strText = text;
    m_rcText = RECT{};
}

void CGaugeTextItem::SetFont(const GaugeLogFont& font)
{
    m_logFont = font;
    m_font = font.ToQFont();
    m_rcText = RECT{};
}

bool CGaugeTextItem::GetLogFont(GaugeLogFont& out) const
{
    out = GaugeLogFont{};
    if (!m_logFont)
        return false;
    out = *m_logFont;
    return true;
}

void CGaugeTextItem::SetPosition(qint32 x, qint32 y, double scale)
{
    m_nX = x;
    m_nY = y;
    m_rcText.MoveTo(x, y);
    m_fRelX = float(x / (2.0 * scale));
    m_fRelY = float(y / (2.0 * scale));
}

void CGaugeTextItem::CopyFrom(const CGaugeTextItem& other)
{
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
    painter.save();
    painter.setFont(m_font);
    if (m_rcText.IsEmpty()) {
        const QFontMetrics metrics(m_font);
        const QRect r = metrics.boundingRect(m_strText);
        m_rcText = RECT{m_nX, m_nY, m_nX + r.width() + 4, m_nY + metrics.height()};
    }
    if (m_bSelected) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_rcText.ToQRect().adjusted(0, 0, -1, -1));
    }
    painter.setPen(vx::ToQColor(m_crText));
    painter.drawText(QRect(m_nX, m_nY, 1 << 20, 1 << 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     m_strText);
    painter.restore();
}

void CGaugeTextItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const QByteArray font = (m_logFont ? *m_logFont : GaugeLogFont{}).ToBytes();
        ar.Write(font.constData(), font.size());
        ar << id << m_strText;
        POINT at{m_nX, m_nY};
        vx::SerializePoint(ar, at);
        vx::WriteRect(ar, m_rcText);
        ar << m_crText << m_nFormat;
        return;
    }
    QByteArray font(GaugeLogFont::kBytes, '\0');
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
    SetFont(GaugeLogFont::FromBytes(font));
}
