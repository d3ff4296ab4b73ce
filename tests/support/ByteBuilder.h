#pragma once
// Builds expected archive bytes by hand, independently of CArchive, so record
// tests can pin exact bytes: little-endian numbers, one-byte bools and the
// Unicode string form (0xFF, 0xFFFE, length, UTF-16LE).

#include <QByteArray>
#include <QString>
#include <cstring>

class ByteBuilder
{
public:
    ByteBuilder& i32(qint32 v) { return raw(&v, 4); }
    ByteBuilder& u8(quint8 v) { return raw(&v, 1); }
    ByteBuilder& b(bool v) { return u8(v ? 1 : 0); }
    ByteBuilder& f64(double v) { return raw(&v, 8); }
    ByteBuilder& f32(float v) { return raw(&v, 4); }
    ByteBuilder& zeros(int n) { m_bytes.append(QByteArray(n, '\0')); return *this; }
    ByteBuilder& str(const QString& s)
    {
        // short form only: the tests use texts below 255 characters
        u8(0xFF).u8(0xFE).u8(0xFF).u8(quint8(s.size()));
        for (QChar c : s) {
            const quint16 u = c.unicode();
            raw(&u, 2);
        }
        return *this;
    }
    ByteBuilder& bytes(const QByteArray& other) { m_bytes.append(other); return *this; }
    const QByteArray& data() const { return m_bytes; }
    operator QByteArray() const { return m_bytes; }

private:
    ByteBuilder& raw(const void* p, int n)
    {
        // the tests run on little-endian machines only
        m_bytes.append(static_cast<const char*>(p), n);
        return *this;
    }
    QByteArray m_bytes;
};
