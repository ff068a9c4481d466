#pragma once

// Reading the views' QML as text, for the checks that look at every view's source.

#include <QString>

namespace QmlSource {

// The QML text without its comments and string literals, so prose and addresses are not read as
// names.
inline QString codeOnly(const QString &source)
{
    QString out;
    out.reserve(source.size());
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        const QChar next = i + 1 < source.size() ? source.at(i + 1) : QChar();
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            while (i < source.size() && source.at(i) != QLatin1Char('\n'))
                ++i;
            out += QLatin1Char('\n');
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = source.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? source.size() : end + 1;
            out += QLatin1Char(' ');
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`')) {
            for (++i; i < source.size() && source.at(i) != c; ++i)
                if (source.at(i) == QLatin1Char('\\'))
                    ++i;
            out += QLatin1String("\"\"");
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace QmlSource
