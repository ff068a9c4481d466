#include "LegalMarkdown.h"

#include "foundation/TrimBlanks.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

// --- Documents

const QList<LegalDocument::Case> &LegalDocument::allCases()
{
    static const QList<Case> cases{Terms, Privacy, AcceptableUse, Security, Credits};
    return cases;
}

QString LegalDocument::rawValue(Case c)
{
    switch (c) {
    case Terms:
        return QStringLiteral("TERMS_OF_SERVICE");
    case Privacy:
        return QStringLiteral("PRIVACY_POLICY");
    case AcceptableUse:
        return QStringLiteral("ACCEPTABLE_USE_POLICY");
    case Security:
        return QStringLiteral("SECURITY_AND_DATA_PROTECTION_POLICY");
    case Credits:
        return QStringLiteral("ACKNOWLEDGEMENTS");
    }
    return {};
}

namespace {
QString linkName(LegalDocument::Case c)
{
    switch (c) {
    case LegalDocument::Terms:
        return QStringLiteral("terms");
    case LegalDocument::Privacy:
        return QStringLiteral("privacy");
    case LegalDocument::AcceptableUse:
        return QStringLiteral("acceptableUse");
    case LegalDocument::Security:
        return QStringLiteral("security");
    case LegalDocument::Credits:
        return QStringLiteral("credits");
    }
    return {};
}
} // namespace

std::optional<LegalDocument::Case> LegalDocument::fromRawValue(const QString &raw)
{
    for (Case c : allCases()) {
        if (rawValue(c) == raw)
            return c;
    }
    return std::nullopt;
}

std::optional<LegalDocument::Case> LegalDocument::fromUrl(const QUrl &url)
{
    if (url.scheme() == QLatin1String("sarvel-legal")) {
        QString rest = url.toString();
        rest.remove(QStringLiteral("sarvel-legal:"));
        for (Case c : allCases()) {
            if (rest.compare(linkName(c), Qt::CaseInsensitive) == 0)
                return c;
        }
        return std::nullopt;
    }
    if (!url.scheme().isEmpty() && !url.isLocalFile())
        return std::nullopt;
    const QString path = url.path();
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    for (Case c : allCases()) {
        if (last == rawValue(c) + QStringLiteral(".md"))
            return c;
    }
    return std::nullopt;
}

std::optional<QString> LegalDocument::load(Case c, const QString &folder)
{
    QFile file(folder + QLatin1Char('/') + rawValue(c) + QStringLiteral(".md"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// --- Blocks

namespace LegalMarkdown {

Block Block::heading(int level, const QString &text)
{
    Block b;
    b.kind = Kind::Heading;
    b.level = level;
    b.text = text;
    return b;
}

Block Block::paragraph(const QString &text)
{
    Block b;
    b.kind = Kind::Paragraph;
    b.text = text;
    return b;
}

Block Block::bullet(int indent, const QString &text)
{
    Block b;
    b.kind = Kind::Bullet;
    b.level = indent;
    b.text = text;
    return b;
}

Block Block::numbered(const QString &marker, const QString &text)
{
    Block b;
    b.kind = Kind::Numbered;
    b.marker = marker;
    b.text = text;
    return b;
}

Block Block::quote(const QString &text)
{
    Block b;
    b.kind = Kind::Quote;
    b.text = text;
    return b;
}

Block Block::table(const QStringList &header, const QList<QStringList> &rows)
{
    Block b;
    b.kind = Kind::Table;
    b.header = header;
    b.rows = rows;
    return b;
}

Block Block::rule()
{
    Block b;
    b.kind = Kind::Rule;
    return b;
}

namespace {

bool isHorizontalSpace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimmed(const QString &s)
{
    qsizetype start = 0;
    qsizetype end = s.size();
    while (start < end && isHorizontalSpace(s.at(start)))
        ++start;
    while (end > start && isHorizontalSpace(s.at(end - 1)))
        --end;
    return s.mid(start, end - start);
}

// Every line-break character ends a line on its own: CR LF gives an empty line between.
QStringList lines(const QString &text)
{
    QStringList out;
    QString current;
    for (const QChar c : text) {
        if (isLineBreak(c)) {
            out.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    out.append(current);
    return out;
}

QStringList cellsOf(const QString &line)
{
    QStringList pieces = trimmed(line).split(QLatin1Char('|'));
    if (!pieces.isEmpty() && trimmed(pieces.first()).isEmpty())
        pieces.removeFirst();
    if (!pieces.isEmpty() && trimmed(pieces.last()).isEmpty())
        pieces.removeLast();
    for (QString &p : pieces)
        p = trimmed(p);
    return pieces;
}

bool isSeparatorCell(const QString &cell)
{
    if (cell.isEmpty())
        return false;
    for (const QChar c : cell) {
        if (c != QLatin1Char('-') && c != QLatin1Char(':') && c != QLatin1Char(' '))
            return false;
    }
    return true;
}

std::optional<std::pair<int, QString>> bulletText(const QString &line)
{
    int spaces = 0;
    while (spaces < line.size() && line.at(spaces) == QLatin1Char(' '))
        ++spaces;
    const QString rest = line.mid(spaces);
    if (!rest.startsWith(QLatin1String("- ")) && !rest.startsWith(QLatin1String("* ")))
        return std::nullopt;
    return std::make_pair(spaces / 2, trimmed(rest.mid(2)));
}

std::optional<std::pair<QString, QString>> numberedText(const QString &t)
{
    qsizetype n = 0;
    while (n < t.size() && t.at(n).isNumber())
        ++n;
    if (n == 0 || t.mid(n, 2) != QLatin1String(". "))
        return std::nullopt;
    return std::make_pair(t.left(n) + QLatin1Char('.'), t.mid(n + 2));
}

} // namespace

QList<Block> parse(const QString &text)
{
    const QStringList all = lines(text);
    QList<Block> blocks;
    QStringList pending;
    const auto flush = [&] {
        if (!pending.isEmpty()) {
            blocks.append(Block::paragraph(pending.join(QLatin1Char('\n'))));
            pending.clear();
        }
    };
    qsizetype i = 0;
    while (i < all.size()) {
        const QString &line = all.at(i);
        const QString t = trimmed(line);
        if (t.isEmpty()) {
            flush();
            ++i;
        } else if (t == QLatin1String("---")) {
            flush();
            blocks.append(Block::rule());
            ++i;
        } else if (t.startsWith(QLatin1Char('#'))) {
            flush();
            int level = 0;
            while (level < t.size() && t.at(level) == QLatin1Char('#'))
                ++level;
            blocks.append(Block::heading(level, trimmed(t.mid(level))));
            ++i;
        } else if (t.startsWith(QLatin1Char('>'))) {
            flush();
            QStringList pieces;
            while (i < all.size() && trimmed(all.at(i)).startsWith(QLatin1Char('>'))) {
                pieces.append(trimmed(trimmed(all.at(i)).mid(1)));
                ++i;
            }
            const QString joined = pieces.join(QLatin1Char(' '));
            if (!joined.contains(QLatin1String("Drafting note")))
                blocks.append(Block::quote(joined));
        } else if (t.startsWith(QLatin1Char('|'))) {
            flush();
            QList<QStringList> rows;
            while (i < all.size() && trimmed(all.at(i)).startsWith(QLatin1Char('|'))) {
                const QStringList cells = cellsOf(all.at(i));
                ++i;
                if (cells.isEmpty() || std::all_of(cells.begin(), cells.end(), isSeparatorCell))
                    continue;
                rows.append(cells);
            }
            if (!rows.isEmpty()) {
                const QStringList header = rows.takeFirst();
                blocks.append(Block::table(header, rows));
            }
        } else if (const auto bullet = bulletText(line)) {
            flush();
            blocks.append(Block::bullet(bullet->first, bullet->second));
            ++i;
        } else if (const auto numbered = numberedText(t)) {
            flush();
            blocks.append(Block::numbered(numbered->first, numbered->second));
            ++i;
        } else {
            pending.append(t);
            ++i;
        }
    }
    flush();
    return blocks;
}

// --- Inline

bool mayOpenExternally(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() &&
        (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"));
}

namespace {

QString escaped(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        case '\'':
            out += QStringLiteral("&#39;");
            break;
        case '\n':
            out += QStringLiteral("<br/>");
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool linkable(const QString &target)
{
    const QUrl url(target);
    return mayOpenExternally(url) || url.scheme() == QLatin1String("sarvel-legal");
}

// One pass over [from, to): delimiters open a span only when their closing partner follows.
QString render(const QString &s, qsizetype from, qsizetype to, int depth)
{
    QString out;
    qsizetype i = from;
    const auto closing = [&](const QString &delim, qsizetype start) -> qsizetype {
        const qsizetype j = s.indexOf(delim, start);
        return (j < 0 || j + delim.size() > to) ? -1 : j;
    };
    while (i < to) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\\') && i + 1 < to && s.at(i + 1).isPunct()) {
            out += escaped(QString(s.at(i + 1)));
            i += 2;
            continue;
        }
        if (depth < 8) {
            if (c == QLatin1Char('`')) {
                const qsizetype j = closing(QStringLiteral("`"), i + 1);
                if (j > i + 1) {
                    out += QStringLiteral("<code>") + escaped(s.mid(i + 1, j - i - 1)) + QStringLiteral("</code>");
                    i = j + 1;
                    continue;
                }
            }
            for (const QString &delim : {QStringLiteral("**"), QStringLiteral("__"), QStringLiteral("~~")}) {
                if (s.mid(i, 2) == delim) {
                    const qsizetype j = closing(delim, i + 2);
                    if (j > i + 2) {
                        const QString tag = delim == QLatin1String("~~") ? QStringLiteral("s") : QStringLiteral("b");
                        out += QLatin1Char('<') + tag + QLatin1Char('>') + render(s, i + 2, j, depth + 1) + QStringLiteral("</") +
                            tag + QLatin1Char('>');
                        i = j + 2;
                        goto next;
                    }
                }
            }
            if ((c == QLatin1Char('*') || c == QLatin1Char('_')) && i + 1 < to && !s.at(i + 1).isSpace() &&
                !(c == QLatin1Char('_') && i > from && s.at(i - 1).isLetterOrNumber())) {
                const qsizetype j = closing(QString(c), i + 1);
                if (j > i + 1 && !s.at(j - 1).isSpace()) {
                    out += QStringLiteral("<i>") + render(s, i + 1, j, depth + 1) + QStringLiteral("</i>");
                    i = j + 1;
                    continue;
                }
            }
            if (c == QLatin1Char('[')) {
                const qsizetype close = closing(QStringLiteral("]("), i + 1);
                if (close > i) {
                    // The address may hold balanced parentheses.
                    qsizetype end = -1;
                    int depthInside = 0;
                    for (qsizetype k = close + 2; k < to; ++k) {
                        if (s.at(k) == QLatin1Char('('))
                            ++depthInside;
                        else if (s.at(k) == QLatin1Char(')') && depthInside-- == 0) {
                            end = k;
                            break;
                        }
                    }
                    if (end > close + 2) {
                        const QString target = s.mid(close + 2, end - close - 2).trimmed();
                        const QString label = render(s, i + 1, close, depth + 1);
                        if (linkable(target) && !target.contains(QLatin1Char(' ')))
                            out += QStringLiteral("<a href=\"") + escaped(target) + QStringLiteral("\">") + label +
                                QStringLiteral("</a>");
                        else
                            out += label;
                        i = end + 1;
                        continue;
                    }
                }
            }
        }
        out += escaped(QString(c));
        ++i;
    next:;
    }
    return out;
}

} // namespace

QString inlineRichText(const QString &text)
{
    return render(text, 0, text.size(), 0);
}

} // namespace LegalMarkdown
