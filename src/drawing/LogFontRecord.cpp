/*
 * Converts a font description between its fields, a 92-byte little-endian record, an archive and a
 * QFont. ToBytes and FromBytes walk the fields in one order, so a change to one has to be mirrored
 * in the other or stored fonts are misread. Write and Read only carry that fixed block through an
 * archive, and ToQFont picks out what drawing uses.
 */
#include "drawing/LogFontRecord.h"

#include "platform/Archive.h"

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
    // Widening each byte before the shift keeps a top byte of 0x80 or more out of signed
    // arithmetic; F0 FF FF FF comes back as -16.
    return qint32(quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
}

} // namespace

LogFontRecord LogFontRecord::Default()
{
    LogFontRecord f;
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

QString LogFontRecord::FaceName() const
{
    int n = 0;
    // The bound is needed for names from FromBytes, which may fill all 32 characters and leave no
    // zero.
    while (n < kFaceChars && lfFaceName[size_t(n)] != 0)
        ++n;
    return QString(reinterpret_cast<const QChar*>(lfFaceName.data()), n);
}

void LogFontRecord::SetFaceName(const QString& face)
{
    // Clearing the whole array first removes the tail of a longer earlier name, which ToBytes and
    // operator== would otherwise still see.
    lfFaceName.fill(0);
    // the last character stays the terminating zero
    for (int i = 0; i < face.size() && i < kFaceChars - 1; ++i)
        lfFaceName[size_t(i)] = face.at(i).unicode();
}

QByteArray LogFontRecord::ToBytes() const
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

LogFontRecord LogFontRecord::FromBytes(const QByteArray& bytes)
{
    LogFontRecord f;
    // Short input gives the all-zero record, not Default(); bytes past 92 are ignored.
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
    // The name starts after 5 * 4 + 8 = 28 bytes and ends at 28 + 2 * 32 = 92.
    for (int i = 0; i < kFaceChars; ++i)
        f.lfFaceName[size_t(i)] = quint16(p[28 + 2 * i] | (p[29 + 2 * i] << 8));
    return f;
}

QFont LogFontRecord::ToQFont() const
{
    QFont font(FaceName().isEmpty() ? QStringLiteral("Arial") : FaceName());
    // a negative height is the character height, a positive one the cell height: both as pixels here
    const qint64 h = lfHeight < 0 ? -qint64(lfHeight) : qint64(lfHeight);
    // Zero height means 16 pixels; the 64-bit value lets even the lowest qint32 be negated before
    // the clamp.
    font.setPixelSize(int(qBound(qint64(1), h == 0 ? qint64(16) : h, qint64(1000))));
    font.setWeight(QFont::Weight(qBound(1, lfWeight == 0 ? 400 : lfWeight, 1000)));
    font.setItalic(lfItalic != 0);
    font.setUnderline(lfUnderline != 0);
    font.setStrikeOut(lfStrikeOut != 0);
    return font;
}

void LogFontRecord::Write(CArchive& ar) const
{
    const QByteArray bytes = ToBytes();
    ar.Write(bytes.constData(), bytes.size());
}

LogFontRecord LogFontRecord::Read(CArchive& ar)
{
    QByteArray bytes(kBytes, '\0');
    ar.Read(bytes.data(), bytes.size());
    return FromBytes(bytes);
}
