#include "VideoLinks.h"

#include <QSet>

namespace {

bool isIdChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
}

// Whether `text` holds `word` (lower-case ASCII) at `at`, ignoring case.
bool hasAt(const QString &text, qsizetype at, QLatin1StringView word)
{
    if (at < 0 || at + word.size() > text.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (text.at(at + i).toLower().unicode() != char16_t(word.at(i).unicode()))
            return false;
    }
    return true;
}

bool endsQuery(QChar c)
{
    return c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('<') || c == QLatin1Char('>');
}

} // namespace

namespace VideoLinks {

QString videoLinks(const QStringList &ids)
{
    QStringList links;
    for (const QString &id : ids)
        links << shortLinkBase + id;
    return links.join(QLatin1Char(' '));
}

QStringList videoIDs(const QString &text)
{
    // One pass over the text: pasted pages can be long, and a pattern that backtracks over a
    // watch address's query is quadratic in it.
    const qsizetype n = text.size();
    auto idAt = [&](qsizetype at) { // 11 id characters from `at`; a longer run counts by its start
        if (at < 0 || at + 11 > n)
            return false;
        for (qsizetype i = at; i < at + 11; ++i) {
            if (!isIdChar(text.at(i)))
                return false;
        }
        return true;
    };
    auto paramAt = [&](qsizetype at) { return hasAt(text, at, QLatin1StringView("v=")) && idAt(at + 2); };

    // From the right: where the query run that holds each position ends, and the first "v=<id>"
    // parameter at or after each position that follows "&" or "&amp;".
    QList<qsizetype> runEnd(n + 1), nextParam(n + 2);
    runEnd[n] = n;
    nextParam[n] = nextParam[n + 1] = -1;
    for (qsizetype i = n - 1; i >= 0; --i) {
        runEnd[i] = endsQuery(text.at(i)) ? i : runEnd[i + 1];
        const bool afterAmp = (i >= 1 && text.at(i - 1) == QLatin1Char('&')) || hasAt(text, i - 5, QLatin1StringView("&amp;"));
        nextParam[i] = afterAmp && paramAt(i) ? i : nextParam[i + 1];
    }

    QStringList out;
    QSet<QString> seen;
    auto take = [&](qsizetype at) {
        const QString id = text.mid(at, 11);
        if (!seen.contains(id)) {
            seen.insert(id);
            out.append(id);
        }
        return at + 11;
    };
    qsizetype i = 0;
    while (i < n) {
        qsizetype path = -1;
        if (hasAt(text, i, QLatin1StringView("youtube.com/")))
            path = i + 12;
        else if (hasAt(text, i, QLatin1StringView("youtube-nocookie.com/")))
            path = i + 21;
        if (path >= 0) {
            if (hasAt(text, path, QLatin1StringView("watch?"))) {
                const qsizetype q = path + 6;
                if (paramAt(q)) {
                    i = take(q + 2);
                    continue;
                }
                const qsizetype p = q + 1 <= n ? nextParam[q + 1] : -1;
                if (p >= 0 && p <= runEnd[q]) {
                    i = take(p + 2);
                    continue;
                }
            }
            qsizetype after = -1;
            for (const QLatin1StringView kind :
                 {QLatin1StringView("shorts/"), QLatin1StringView("embed/"), QLatin1StringView("live/")}) {
                if (hasAt(text, path, kind) && idAt(path + kind.size())) {
                    after = take(path + kind.size());
                    break;
                }
            }
            if (after >= 0) {
                i = after;
                continue;
            }
        } else if (hasAt(text, i, QLatin1StringView("youtu.be/")) && idAt(i + 9)) {
            i = take(i + 9);
            continue;
        }
        ++i;
    }
    return out;
}

} // namespace VideoLinks
