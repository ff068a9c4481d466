#pragma once

#include <QString>
#include <QStringList>

// Characters as people see them (grapheme clusters). Every length rule of the system counts
// these, so a cut never splits an emoji or leaves half a surrogate pair in a file.
namespace Graphemes {

// Number of user-perceived characters.
qsizetype count(const QString &text);

// The first `n` user-perceived characters (the whole text when it has fewer).
QString left(const QString &text, qsizetype n);

// Every user-perceived character, in order.
QStringList split(const QString &text);

} // namespace Graphemes
