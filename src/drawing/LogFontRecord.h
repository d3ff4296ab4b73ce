#pragma once

#include <QByteArray>
#include <QFont>
#include <QString>
#include <array>

class CArchive;

// The font description as records hold it (gauge files, chart scales): five int32 (height, width,
// escapement, orientation, weight), eight bytes (italic, underline, strike-out,
// character set, output precision, clip precision, quality, pitch and family)
// and a 32-character UTF-16 face name, 92 bytes in all.
struct LogFontRecord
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
    static LogFontRecord Default();
    QString FaceName() const;
    void SetFaceName(const QString& face);
    QByteArray ToBytes() const;
    static LogFontRecord FromBytes(const QByteArray& bytes);
    // The font drawing uses: the height's size in pixels, the weight, italic,
    // underline and strike-out.
    QFont ToQFont() const;
    void Write(CArchive& ar) const;
    // A short read throws the end-of-file exception.
    static LogFontRecord Read(CArchive& ar);
    friend bool operator==(const LogFontRecord&, const LogFontRecord&) = default;
};
