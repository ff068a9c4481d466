/*
 * Walks Unicode grapheme boundaries to count, cut and split text.
 */
#include "Graphemes.h"

#include <QTextBoundaryFinder>

namespace Graphemes {

qsizetype count(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype n = 0;
    // The finder starts at 0, so each boundary it reaches closes one character; it returns -1 past
    // the end, and empty text counts 0.
    while (finder.toNextBoundary() >= 0)
        ++n;
    return n;
}

QString left(const QString &text, qsizetype n)
{
    if (n <= 0)
        return QString(QLatin1String(""));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype taken = 0;
    qsizetype pos = 0;
    while (taken < n) {
        const qsizetype next = finder.toNextBoundary();
        // The text ran out before `n` characters, so it is returned whole.
        if (next < 0)
            return text;
        pos = next;
        ++taken;
    }
    return text.left(pos);
}

QStringList split(const QString &text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (true) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        // Each piece runs from the previous boundary to this one, so joining the pieces gives the
        // text back.
        if (next > start)
            out.append(text.mid(start, next - start));
        start = next;
    }
    return out;
}

} // namespace Graphemes
