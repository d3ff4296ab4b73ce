#pragma once
// Binary project archive: little-endian fields and the length-prefixed
// UTF-16 string form of our project and gauge files. Loading works on an
// in-memory copy of the file, so every length read can be checked against
// what is left before anything is allocated.

#include "platform/Geometry.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <stdexcept>

class CArchiveException : public std::runtime_error
{
public:
    enum Cause { none = 0, generic = 1, readOnly = 2, endOfFile = 3, writeOnly = 4, badIndex = 5, badClass = 6, badSchema = 7 };
    CArchiveException(Cause cause, const QString& message);
    Cause m_cause;
    QString Message() const { return QString::fromUtf8(what()); }
};

class CArchive
{
public:
    enum Mode { store = 0, load = 1 };

    // Loading archive over a copy of the given bytes.
    explicit CArchive(const QByteArray& data);
    // Storing archive; the bytes written are collected in Data().
    CArchive();

    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_mode == load; }
    bool IsStoring() const { return m_mode == store; }

    // Records that require Unicode strings (projects) are written only in the Unicode
    // form with the shortest length; when set, any other string form read is damage.
    void SetUnicodeStringsOnly(bool only) { m_bUnicodeOnly = only; }

    const QByteArray& Data() const;
    qint64 Position() const { return m_pos; }
    qint64 BytesLeft() const { return m_data.size() - m_pos; }

    // Storing
    CArchive& operator<<(qint8 v);
    CArchive& operator<<(quint8 v);
    CArchive& operator<<(qint16 v);
    CArchive& operator<<(quint16 v);
    CArchive& operator<<(qint32 v);
    CArchive& operator<<(quint32 v);
    CArchive& operator<<(qint64 v);
    CArchive& operator<<(bool v);
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);
    CArchive& operator<<(const QString& s);
    CArchive& operator<<(const char*) = delete;   // no implicit conversions to bool
    void Write(const void* data, qint64 size);

    // Loading
    CArchive& operator>>(qint8& v);
    CArchive& operator>>(quint8& v);
    CArchive& operator>>(qint16& v);
    CArchive& operator>>(quint16& v);
    CArchive& operator>>(qint32& v);
    CArchive& operator>>(quint32& v);
    CArchive& operator>>(qint64& v);
    CArchive& operator>>(bool& v);
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);
    CArchive& operator>>(QString& s);
    // Reads exactly size bytes; a short read throws endOfFile.
    void Read(void* data, qint64 size);

    // Convenience readers for record code.
    qint32 ReadInt() { qint32 v; *this >> v; return v; }
    bool ReadBool() { bool v; *this >> v; return v; }
    double ReadDouble() { double v; *this >> v; return v; }
    float ReadFloat() { float v; *this >> v; return v; }
    QString ReadString() { QString s; *this >> s; return s; }

    // Reads an int32 count of list items and checks it: not negative, at most cap, and
    // not more items than the bytes left could hold (minBytesEach bytes per item).
    qint32 ReadCount(qint32 cap, qint32 minBytesEach, const char* what);
    // The same check for a count already read.
    void CheckCount(qint64 count, qint64 cap, qint64 minBytesEach, const char* what) const;

    [[noreturn]] void ThrowBadData(const QString& message) const;
    // A rectangle read that becomes drawing memory: a side longer than
    // vx::kMaxPixelSide is damage.
    void CheckPixelSize(const RECT& r, const char* what) const;

private:
    void Need(qint64 size) const;
    void RequireStoring() const
    {
        if (m_mode != store)
            ThrowNotStoring();
    }
    [[noreturn]] void ThrowNotStoring() const;
    void RequireLoading() const;
    template <typename T> void Put(T v);
    // Room for size more bytes at the end of what was stored.
    char* Grow(qint64 size)
    {
        const qint64 end = m_nStored + size;
        if (end > m_data.size())
            GrowData(end);
        char* at = m_data.data() + m_nStored;
        m_nStored = end;
        return at;
    }
    void GrowData(qint64 least);
    template <typename T> T Get();
    qint64 ReadStringLength(bool& wide);
    void CheckStringForm(bool wide, int lengthBytes, qint64 length, qint64 start) const;

    Mode m_mode;
    bool m_bUnicodeOnly = false;
    // storing: grown ahead of what is written (a value at a time), trimmed to it when
    // the bytes are asked for
    mutable QByteArray m_data;
    qint64 m_nStored = 0;
    qint64 m_pos = 0;
};

namespace vx {
// A rectangle as records keep it: 16 raw bytes, left, top, right, bottom (int32 each,
// little-endian). A short read throws the end-of-file exception. Edges read are held
// to +-kMaxFileCoordinate, so sizes and moves computed from them stay inside int.
void WriteRect(CArchive& ar, const RECT& r);
RECT ReadRect(CArchive& ar);
} // namespace vx
