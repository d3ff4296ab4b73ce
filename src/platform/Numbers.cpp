#include "platform/Numbers.h"

#include <charconv>
#include <clocale>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <vector>

namespace vx {
namespace {

// Switches the calling thread to the C locale for the scope, whatever the process locale is.
class CLocaleScope
{
public:
    CLocaleScope()
    {
        static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
        m_previous = cLocale ? uselocale(cLocale) : locale_t(0);
    }
    ~CLocaleScope()
    {
        if (m_previous)
            uselocale(m_previous);
    }

private:
    locale_t m_previous;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Longest text the readers look at: no number we read is longer.
constexpr qsizetype kMaxNumberChars = 400;

// Copies the leading ASCII characters (one byte each) into out; returns how many.
// Readers run once per received value, so this stays off the heap.
qsizetype LeadingAscii(QStringView text, char (&out)[kMaxNumberChars])
{
    qsizetype n = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u > 0x7F || n == kMaxNumberChars)
            break;
        out[n++] = char(u);
    }
    return n;
}

} // namespace

double ToDouble(const char* text, qsizetype size)
{
    const char* p = text;
    const char* end = text + size;
    while (p < end && IsSpace(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // from_chars takes a minus of its own: "--5" is no number, not 5
    if (p < end && *p == '-')
        return 0.0;
    double value = 0.0;
    // strtod itself where from_chars differs: the hexadecimal form ("0x1A" is 26), which
    // from_chars does not read, and out-of-range values, which it leaves alone (strtod
    // gives HUGE_VAL or 0)
    const bool hex = end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    const auto res = hex ? std::from_chars_result{end, std::errc::result_out_of_range}
                         : std::from_chars(p, end, value, std::chars_format::general);
    if (res.ec == std::errc::invalid_argument)
        return 0.0;
    if (res.ec == std::errc::result_out_of_range) {
        CLocaleScope cLocale;
        const std::string s(p, res.ptr);
        value = std::strtod(s.c_str(), nullptr);
    }
    return negative ? -value : value;
}

double ToDouble(QStringView text)
{
    char buffer[kMaxNumberChars];
    return ToDouble(buffer, LeadingAscii(text, buffer));
}

int ToInt(const char* text, qsizetype size)
{
    const char* p = text;
    const char* end = text + size;
    while (p < end && IsSpace(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    long long v = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        if (v > (long long)INT_MAX + 1)
            v = (long long)INT_MAX + 1;
        ++p;
    }
    if (negative)
        v = -v;
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return int(v);
}

int ToInt(QStringView text)
{
    char buffer[kMaxNumberChars];
    return ToInt(buffer, LeadingAscii(text, buffer));
}


QString Format(const char* format, ...)
{
    CLocaleScope cLocale;
    char small[256];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    QString out;
    if (n < 0) {
        out = QString();
    } else if (n < int(sizeof small)) {
        out = QString::fromUtf8(small, n);
    } else {
        std::vector<char> big(size_t(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, copy);
        out = QString::fromUtf8(big.data(), n);
    }
    va_end(copy);
    return out;
}

QString FormatFixed(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > 20)
        decimals = 20;
    return Format("%.*f", decimals, value);
}

void ResetNumericLocale()
{
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace vx
