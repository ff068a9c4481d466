#pragma once

#include <QString>

// A program path as one double-quoted argument of a desktop entry's Exec key: inside the quotes
// \ " ` $ are escaped, the entry's own escaping doubles each backslash once more, and % is
// doubled so it is never read as a field code.
inline QString quotedExecArgument(const QString &program)
{
    QString quoted = program;
    for (const QChar c : {QLatin1Char('\\'), QLatin1Char('"'), QLatin1Char('`'), QLatin1Char('$')})
        quoted.replace(c, QStringLiteral("\\") + c);
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    quoted.replace(QLatin1String("%"), QLatin1String("%%"));
    return quoted;
}
