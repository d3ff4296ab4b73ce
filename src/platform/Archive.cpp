/*
 * Implements a byte archive that either stores into a growing buffer or loads from a fixed one,
 * with the mode set by the constructor. Numbers pass through Put and Get, which handle byte order,
 * while raw blocks and strings add their own length handling. Storing reserves space with Grow and
 * loading calls Need before it touches the buffer, so a short input ends in an exception instead
 * of a read past the end. Fields carry no type marks, so a reader must ask for them in the order
 * they were written. The rectangle helpers build on the raw block calls.
 */
#include "platform/Archive.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// toStdString encodes as UTF-8, which is what Message() decodes, so non-ASCII text survives the
// trip through what().
CArchiveException::CArchiveException(Cause cause, const QString& message)
    : std::runtime_error(message.toStdString()), m_cause(cause)
{
}

CArchive::CArchive(const QByteArray& data) : m_mode(load), m_data(data) {}

CArchive::CArchive() : m_mode(store) {}

void CArchive::ThrowNotStoring() const
{
    throw CArchiveException(CArchiveException::readOnly, QStringLiteral("Cannot store into an archive that is loading."));
}

// Without this check a storing archive would hand back its own buffer, including spare room that
// was never written.
void CArchive::RequireLoading() const
{
    if (m_mode != load)
        throw CArchiveException(CArchiveException::writeOnly, QStringLiteral("Cannot load from an archive that is storing."));
}

void CArchive::Need(qint64 size) const
{
    // Comparing with the bytes left, rather than adding size to the position, cannot overflow
    // however large a size the data claims. A size equal to what is left passes.
    if (size < 0 || size > BytesLeft())
        throw CArchiveException(CArchiveException::endOfFile,
                                QStringLiteral("Unexpected end of file at byte %1 (needed %2 more bytes).").arg(m_pos).arg(size));
}

// The position reported is where reading stands now, usually just past the value that was found
// bad.
void CArchive::ThrowBadData(const QString& message) const
{
    throw CArchiveException(CArchiveException::badIndex, QStringLiteral("%1 (at byte %2)").arg(message).arg(m_pos));
}

void CArchive::CheckPixelSize(const RECT& r, const char* what) const
{
    // a rectangle stored inside out (right left of left) is drawn as its normalised
    // size: a million pixels either way costs the same
    const qint64 w = qint64(r.right) - r.left;
    // Both sides are widened before subtracting, since edges near the two ends of the int32 range
    // differ by more than an int32 can hold.
    const qint64 h = qint64(r.bottom) - r.top;
    if (std::abs(w) > vx::kMaxPixelSide || std::abs(h) > vx::kMaxPixelSide)
        ThrowBadData(QStringLiteral("Damaged file: %1 of %2 x %3 pixels is larger than any screen.")
                         .arg(QString::fromLatin1(what)).arg(w).arg(h));
}

// While storing, the buffer is usually longer than its contents, so it is cut to m_nStored before
// being shown. This is why m_data is mutable. Storing may go on afterwards, but the reference is
// to the live buffer, so later writes change it and can leave spare bytes at its end until Data is
// called again.
const QByteArray& CArchive::Data() const
{
    if (m_mode == store && m_data.size() != m_nStored)
        m_data.resize(m_nStored);
    return m_data;
}

// Doubling keeps many small writes from each causing a reallocation. The first byte stored makes
// 256 bytes of room and the 257th makes 512; a single block larger than the doubled size gets
// exactly the room it needs.
void CArchive::GrowData(qint64 least)
{
    m_data.resize(std::max({least, 2 * qint64(m_data.size()), qint64(256)}));
}

// The mode is checked before Grow, so a loading archive is never altered. Going through a byte
// array lets the value land at any offset without alignment trouble.
template <typename T> void CArchive::Put(T v)
{
    RequireStoring();
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    // the archive is little-endian; so is every machine we build for, but stay explicit
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
        for (size_t i = 0; i < sizeof(T) / 2; ++i)
            std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    }
    std::memcpy(Grow(sizeof(T)), bytes, sizeof(T));
}

// The position moves only after Need has passed, so a failed read leaves it at the start of the
// value.
template <typename T> T CArchive::Get()
{
    RequireLoading();
    Need(sizeof(T));
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, m_data.constData() + m_pos, sizeof(T));
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
        for (size_t i = 0; i < sizeof(T) / 2; ++i)
            std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    }
    m_pos += sizeof(T);
    T v;
    std::memcpy(&v, bytes, sizeof(T));
    return v;
}

CArchive& CArchive::operator<<(qint8 v) { Put(v); return *this; }
CArchive& CArchive::operator<<(quint8 v) { Put(v); return *this; }
CArchive& CArchive::operator<<(qint16 v) { Put(v); return *this; }
CArchive& CArchive::operator<<(quint16 v) { Put(v); return *this; }
CArchive& CArchive::operator<<(qint32 v) { Put(v); return *this; }
CArchive& CArchive::operator<<(quint32 v) { Put(v); return *this; }
CArchive& CArchive::operator<<(qint64 v) { Put(v); return *this; }
// A bool takes one byte, 0 or 1, whatever its size in memory.
CArchive& CArchive::operator<<(bool v) { Put<quint8>(v ? 1 : 0); return *this; }
CArchive& CArchive::operator<<(float v) { Put(v); return *this; }
CArchive& CArchive::operator<<(double v) { Put(v); return *this; }

// No length is stored with the block, so the reader must know the size. A size of zero or less
// stores nothing.
void CArchive::Write(const void* data, qint64 size)
{
    RequireStoring();
    if (size > 0)
        std::memcpy(Grow(size), data, size_t(size));
}

CArchive& CArchive::operator<<(const QString& s)
{
    RequireStoring();
    const qint64 n = s.size();
    // Unicode marker, then the shortest length form
    Put<quint8>(0xFF);
    // Stored low byte first, so a string of 5 characters begins FF FE FF 05 and is followed by 10
    // bytes of text. The length counts UTF-16 units, not bytes.
    Put<quint16>(0xFFFE);
    // Each limit stays below the value that announces the next longer form. A length of 300 is
    // written as FF 2C 01 after the marker, and 65534 already takes the 32-bit form.
    // CheckStringForm repeats these limits, so the two must change together.
    if (n < 0xFF) {
        Put<quint8>(quint8(n));
    } else if (n < 0xFFFE) {
        Put<quint8>(0xFF);
        Put<quint16>(quint16(n));
    } else {
        Put<quint8>(0xFF);
        Put<quint16>(0xFFFF);
        Put<quint32>(quint32(n));
    }
    // On a little-endian machine the text in memory already has the archive's byte order and can
    // be copied in one go.
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        if (n > 0)
            std::memcpy(Grow(n * 2), s.utf16(), size_t(n) * 2);
    } else {
        for (QChar c : s)
            Put<quint16>(c.unicode());
    }
    return *this;
}

CArchive& CArchive::operator>>(qint8& v) { v = Get<qint8>(); return *this; }
CArchive& CArchive::operator>>(quint8& v) { v = Get<quint8>(); return *this; }
CArchive& CArchive::operator>>(qint16& v) { v = Get<qint16>(); return *this; }
CArchive& CArchive::operator>>(quint16& v) { v = Get<quint16>(); return *this; }
CArchive& CArchive::operator>>(qint32& v) { v = Get<qint32>(); return *this; }
CArchive& CArchive::operator>>(quint32& v) { v = Get<quint32>(); return *this; }
CArchive& CArchive::operator>>(qint64& v) { v = Get<qint64>(); return *this; }
// Any nonzero byte counts as true, so a loaded value may be stored again as a different byte.
CArchive& CArchive::operator>>(bool& v) { v = Get<quint8>() != 0; return *this; }
CArchive& CArchive::operator>>(float& v) { v = Get<float>(); return *this; }
CArchive& CArchive::operator>>(double& v) { v = Get<double>(); return *this; }

// The whole size is checked before copying, so on a short archive the caller's buffer is left
// untouched. A negative size throws as well.
void CArchive::Read(void* data, qint64 size)
{
    RequireLoading();
    Need(size);
    if (size > 0) {
        std::memcpy(data, m_data.constData() + m_pos, size_t(size));
        m_pos += size;
    }
}

// The length forms: a byte below 0xFF; else a 16-bit length below 0xFFFF; else a 32-bit
// length. A 16-bit 0xFFFE in place of the length marks UTF-16 text and the length follows.
qint64 CArchive::ReadStringLength(bool& wide)
{
    // Kept for the error message, because the position has moved past the length by the time the
    // form is checked.
    const qint64 start = m_pos;
    wide = false;
    quint8 b = Get<quint8>();
    qint64 n = b;
    int lengthBytes = 1;
    if (b == 0xFF) {
        quint16 w = Get<quint16>();
        if (w == 0xFFFE) {
            wide = true;
            b = Get<quint8>();
            n = b;
            if (b == 0xFF)
                w = Get<quint16>();
        }
        // With a wide string and a one-byte length, w still holds the 0xFFFE marker and must not
        // be taken as the length. A second 0xFFFE, read after the marker, is an ordinary length of
        // 65534.
        if (!wide || b == 0xFF) {
            n = w;
            lengthBytes = 2;
            if (w == 0xFFFF) {
                const quint32 d = Get<quint32>();
                if (d == 0xFFFFFFFFu)
                    ThrowBadData(QStringLiteral("String length too large"));
                n = d;
                lengthBytes = 4;
            }
        }
    }
    CheckStringForm(wide, lengthBytes, n, start);
    return n;
}

// Does nothing unless Unicode-only strings were asked for. When they were, a 5-character string
// whose length is spelled out in 16 bits is refused, even though it could be read.
void CArchive::CheckStringForm(bool wide, int lengthBytes, qint64 length, qint64 start) const
{
    if (!m_bUnicodeOnly)
        return;
    const int shortest = length < 0xFF ? 1 : length < 0xFFFE ? 2 : 4;
    if (!wide || lengthBytes != shortest)
        throw CArchiveException(CArchiveException::badIndex,
                                QStringLiteral("Damaged file: the string at byte %1 is not in the Unicode form this "
                                               "program writes.")
                                    .arg(start));
}

CArchive& CArchive::operator>>(QString& s)
{
    RequireLoading();
    bool wide = false;
    const qint64 n = ReadStringLength(wide);
    // Calculated in 64 bits, as the longest accepted length doubled does not fit in 32. Need then
    // tests it before any text is allocated, so a damaged length cannot cause a huge allocation.
    const qint64 bytes = wide ? n * 2 : n;
    Need(bytes);
    const char* p = m_data.constData() + m_pos;
    if (wide) {
        QString out(qsizetype(n), Qt::Uninitialized);
        QChar* dst = out.data();
        // Each unit is put together from its two bytes, low one first, which works for any host
        // byte order and for text at an odd offset.
        for (qint64 i = 0; i < n; ++i)
            dst[i] = QChar(quint16(quint8(p[2 * i]) | (quint8(p[2 * i + 1]) << 8)));
        s = out;
    } else {
        // Without the marker each byte is one Latin-1 character.
        s = QString::fromLatin1(p, qsizetype(n));
    }
    m_pos += bytes;
    return *this;
}

void CArchive::CheckCount(qint64 count, qint64 cap, qint64 minBytesEach, const char* what) const
{
    // Dividing the bytes left avoids the overflow that multiplying count by item size could bring.
    // With 10 bytes left and 4 per item, 2 passes and 3 is refused. A minBytesEach of 0 skips this
    // part and leaves only the cap.
    if (count < 0 || count > cap || (minBytesEach > 0 && count > BytesLeft() / minBytesEach))
        throw CArchiveException(CArchiveException::badIndex,
                                QStringLiteral("Damaged file: %1 count %2 is not possible (at byte %3).")
                                    .arg(QString::fromLatin1(what)).arg(count).arg(m_pos));
}

// The count's own four bytes are consumed before the check, so only the bytes after it are weighed
// against the items.
qint32 CArchive::ReadCount(qint32 cap, qint32 minBytesEach, const char* what)
{
    const qint32 n = ReadInt();
    CheckCount(n, cap, minBytesEach, what);
    return n;
}

namespace vx {

// The edges are shifted out low byte first as unsigned numbers, so negative ones keep their two's
// complement form: 258 becomes 02 01 00 00 and -2 becomes FE FF FF FF.
void WriteRect(CArchive& ar, const RECT& r)
{
    const qint32 edges[4] = {r.left, r.top, r.right, r.bottom};
    unsigned char raw[16];
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b)
            raw[4 * i + b] = static_cast<unsigned char>(quint32(edges[i]) >> (8 * b));
    ar.Write(raw, sizeof raw);
}

RECT ReadRect(CArchive& ar)
{
    unsigned char raw[16];
    ar.Read(raw, sizeof raw);
    qint32 edges[4];
    for (int i = 0; i < 4; ++i) {
        quint32 v = 0;
        for (int b = 0; b < 4; ++b)
            v |= quint32(raw[4 * i + b]) << (8 * b);
        // The bits are turned back into a signed number before the limit is applied, so a negative
        // edge is held to the lower bound. An edge out of range is pulled in silently, not
        // reported as damage, and writing the rectangle again stores the limited value.
        edges[i] = qBound(-kMaxFileCoordinate, qint32(v), kMaxFileCoordinate);
    }
    return RECT{edges[0], edges[1], edges[2], edges[3]};
}

} // namespace vx
