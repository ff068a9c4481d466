#pragma once

#include <QString>

// One argument of a desktop entry's Exec key, as every launcher reads it (down to xdg-open on a
// bare window manager, which takes the first word as the program and does not unquote it): bare
// unless it holds a character the desktop-entry rules reserve, and only then double-quoted,
// with \ " ` $ escaped inside. % is doubled so it is never read as a field code, and the value's
// own escapes (backslash, line breaks, tabs) are applied last.
inline QString execArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument)
        needsQuotes = needsQuotes || reserved.contains(c);
    QString arg = argument;
    if (needsQuotes) {
        for (const QChar c : {QLatin1Char('\\'), QLatin1Char('"'), QLatin1Char('`'), QLatin1Char('$')})
            arg.replace(c, QStringLiteral("\\") + c);
        arg = QLatin1Char('"') + arg + QLatin1Char('"');
    }
    arg.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    arg.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    arg.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    arg.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    arg.replace(QLatin1String("%"), QLatin1String("%%"));
    return arg;
}
