#include "HtmlText.h"

#include "foundation/Graphemes.h"

#include <QStringView>

namespace {

bool startsWithCI(QStringView text, qsizetype at, QLatin1StringView word)
{
    if (at + word.size() > text.size())
        return false;
    return text.mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

qsizetype indexOfCI(QStringView text, QLatin1StringView word, qsizetype from)
{
    return text.indexOf(word, from, Qt::CaseInsensitive);
}

// Removes every "<name … </name>" block (case-insensitive, shortest match), leaving one space.
// An opening with no closing after it cannot match, and neither can any later opening, so the
// pass ends there: linear in the text whatever it holds.
QString removeBlocks(const QString &text, QLatin1StringView open, QLatin1StringView close)
{
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype start = indexOfCI(text, open, pos);
        if (start < 0)
            break;
        const qsizetype end = indexOfCI(text, close, start + open.size());
        if (end < 0)
            break;
        out += QStringView(text).mid(pos, start - pos);
        out += QLatin1Char(' ');
        pos = end + close.size();
    }
    out += QStringView(text).mid(pos);
    return out;
}

bool isRegexSpace(QChar c)
{
    return c.isSpace();
}

// The length of a line-ending tag at `at` ("<br>", "<br />", "</p>", "</h3>", …), or 0.
qsizetype lineEndTagLength(QStringView text, qsizetype at)
{
    if (startsWithCI(text, at, QLatin1StringView("<br"))) {
        qsizetype i = at + 3;
        while (i < text.size() && isRegexSpace(text.at(i)))
            ++i;
        if (i < text.size() && text.at(i) == QLatin1Char('/'))
            ++i;
        if (i < text.size() && text.at(i) == QLatin1Char('>'))
            return i + 1 - at;
        return 0;
    }
    for (QLatin1StringView closing :
         {QLatin1StringView("</p>"), QLatin1StringView("</div>"), QLatin1StringView("</li>"), QLatin1StringView("</tr>")}) {
        if (startsWithCI(text, at, closing))
            return closing.size();
    }
    if (startsWithCI(text, at, QLatin1StringView("</h")) && at + 4 < text.size()) {
        const QChar digit = text.at(at + 3);
        if (digit >= QLatin1Char('1') && digit <= QLatin1Char('6') && text.at(at + 4) == QLatin1Char('>'))
            return 5;
    }
    return 0;
}

QString replaceLineEndTags(const QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) == QLatin1Char('<')) {
            const qsizetype n = lineEndTagLength(text, i);
            if (n > 0) {
                out += QLatin1Char('\n');
                i += n;
                continue;
            }
        }
        out += text.at(i);
        ++i;
    }
    return out;
}

// Every "<…>" with at least one character inside goes. A "<" with no ">" after it cannot start
// a tag, and nor can any later "<", so the rest is copied as it stands.
QString removeTags(const QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype lt = text.indexOf(QLatin1Char('<'), i);
        if (lt < 0)
            break;
        const qsizetype gt = text.indexOf(QLatin1Char('>'), lt + 1);
        if (gt < 0)
            break;
        if (gt == lt + 1) {
            // "<>" is no tag; the ">" may still close a later "<".
            out += QStringView(text).mid(i, gt - i);
            i = gt;
            continue;
        }
        out += QStringView(text).mid(i, lt - i);
        i = gt + 1;
    }
    out += QStringView(text).mid(i);
    return out;
}

bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QString trimmedAllWhite(const QString &s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s.at(b).isSpace())
        ++b;
    while (e > b && s.at(e - 1).isSpace())
        --e;
    return s.mid(b, e - b);
}

} // namespace

namespace HtmlText {

QString plainText(const QString &html, qsizetype limit)
{
    QString text = Graphemes::left(html, inputCap);
    text = removeBlocks(text, QLatin1StringView("<script"), QLatin1StringView("</script>"));
    text = removeBlocks(text, QLatin1StringView("<style"), QLatin1StringView("</style>"));
    text = replaceLineEndTags(text);
    text = removeTags(text);

    static const std::pair<const char *, QString> entities[] = {
        {"&nbsp;", QStringLiteral(" ")},     {"&lt;", QStringLiteral("<")},       {"&gt;", QStringLiteral(">")},
        {"&quot;", QStringLiteral("\"")},    {"&#39;", QStringLiteral("'")},      {"&#x27;", QStringLiteral("'")},
        {"&rsquo;", QString(QChar(0x2019))}, {"&lsquo;", QString(QChar(0x2018))}, {"&ldquo;", QString(QChar(0x201C))},
        {"&rdquo;", QString(QChar(0x201D))}, {"&amp;", QStringLiteral("&")},
    };
    for (const auto &[entity, replacement] : entities)
        text.replace(QLatin1String(entity), replacement);

    QStringList lines;
    qsizetype start = 0;
    auto takeLine = [&](qsizetype end) {
        const QStringView line = QStringView(text).mid(start, end - start);
        QStringList words;
        qsizetype w = 0;
        for (qsizetype i = 0; i <= line.size(); ++i) {
            if (i == line.size() || line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('\t')) {
                if (i > w)
                    words.append(line.mid(w, i - w).toString());
                w = i + 1;
            }
        }
        if (!words.isEmpty())
            lines.append(words.join(QLatin1Char(' ')));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isNewline(text.at(i))) {
            takeLine(i);
            start = i + 1;
        }
    }
    takeLine(text.size());

    const QString joined = lines.join(QLatin1Char('\n'));
    if (Graphemes::count(joined) <= limit)
        return joined;
    return trimmedAllWhite(Graphemes::left(joined, limit)) + QChar(0x2026);
}

} // namespace HtmlText
