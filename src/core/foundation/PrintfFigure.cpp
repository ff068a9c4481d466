#include "PrintfFigure.h"

#include <algorithm>
#include <charconv>
#include <string>

QString printfFixed(double value, int decimals)
{
    decimals = std::max(decimals, 0);
    // to_chars with a precision writes what printf writes in the C locale, whatever locale the
    // process runs in. The largest double has 309 digits before the point.
    std::string out(size_t(decimals) + 320, '\0');
    const auto done = std::to_chars(out.data(), out.data() + out.size(), value, std::chars_format::fixed, decimals);
    if (done.ec != std::errc())
        return QString();
    return QString::fromLatin1(out.data(), done.ptr - out.data());
}
