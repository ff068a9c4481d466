/*
 * Tells line-ending characters apart and strips spaces and tabs from both ends of a string,
 * leaving every other character alone.
 */
#include "TrimBlanks.h"

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

QString trimSpacesAndTabs(const QString &s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (b < e && blank(s.at(b)))
        ++b;
    // An all-blank string already has b equal to e, so the result is empty.
    while (e > b && blank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}
