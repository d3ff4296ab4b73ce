#pragma once
// Numbers in files, on the wire and typed by users are read and written in the
// C locale whatever the user's locale. Reading takes the leading number and
// rejects nothing: "12.5abc" gives 12.5, "abc" gives 0.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cmath>
#include <limits>

namespace vx {

double ToDouble(QStringView text);
double ToDouble(const char* text, qsizetype size);
inline double ToDouble(const QByteArray& text) { return ToDouble(text.constData(), text.size()); }
// Leading integer (decimal, optional sign); clamps on overflow.
int ToInt(QStringView text);
int ToInt(const char* text, qsizetype size);
inline int ToInt(const QByteArray& text) { return ToInt(text.constData(), text.size()); }

// printf-style formatting in the C locale ("%.2f", "%d", "%s" takes UTF-8).
QString Format(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
// "%.*f" in the C locale.
QString FormatFixed(double value, int decimals);

// A double cut toward zero to an int32 for "%d" texts; a value no int32 can hold
// (NaN, infinities, too large) gives the integer minimum instead of undefined behaviour.
inline qint32 TruncToInt32(double v)
{
    if (std::isfinite(v) && v > -2147483649.0 && v < 2147483648.0)
        return qint32(v);
    return std::numeric_limits<qint32>::min();
}

// A double cut toward zero as a whole-number text; one past what a whole number holds
// (a range read from a file) in exponent form ("8.37116e+298"), never undefined
// behaviour.
inline QString WholeNumberText(double v)
{
    if (std::isfinite(v) && std::abs(v) < 9.0e18)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 6);
}

// Puts the process's LC_NUMERIC back to "C" (Qt sets it from the environment).
void ResetNumericLocale();

} // namespace vx
