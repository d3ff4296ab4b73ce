#pragma once
// Helpers for tests of the companion link over loopback.

#include <QByteArray>

namespace linktest {
constexpr quint32 Loopback = 0x7F000001;
constexpr quint32 OtherLoopback = 0x7F000002;   // 127.0.0.2, also on lo

// "$body*cc\n": the sentence as the companion program writes it, its checksum
// worked out here independently of the code under test.
inline QByteArray Sentence(const QByteArray& body)
{
    quint8 sum = 0;
    for (char c : body)
        sum ^= quint8(c);
    return "$" + body + "*" + QByteArray::number(sum, 16).rightJustified(2, '0') + "\n";
}
} // namespace linktest
