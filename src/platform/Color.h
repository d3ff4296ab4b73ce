#pragma once
// Colours are stored as 0x00BBGGRR values (red in the low byte), as in our files.

#include <QColor>
#include <cstdint>

using COLORREF = quint32;

namespace vx {

constexpr COLORREF Rgb(int r, int g, int b)
{
    return COLORREF(quint8(r)) | (COLORREF(quint8(g)) << 8) | (COLORREF(quint8(b)) << 16);
}
constexpr int RedOf(COLORREF c) { return int(c & 0xFF); }
constexpr int GreenOf(COLORREF c) { return int((c >> 8) & 0xFF); }
constexpr int BlueOf(COLORREF c) { return int((c >> 16) & 0xFF); }

inline QColor ToQColor(COLORREF c, int alpha = 255) { return QColor(RedOf(c), GreenOf(c), BlueOf(c), alpha); }
inline COLORREF FromQColor(const QColor& c) { return Rgb(c.red(), c.green(), c.blue()); }

// Each channel times a factor, clamped to 0..255.
COLORREF ScaleColor(COLORREF c, double factor);

} // namespace vx
