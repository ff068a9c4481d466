#pragma once

#include <QString>

// Whether `c` ends a line: line feed, vertical tab, form feed, carriage return, next line, and
// the line and paragraph separators.
bool isLineBreak(QChar c);

// `s` without the spaces and tabs at either end; line breaks and other white space stay.
QString trimSpacesAndTabs(const QString &s);
