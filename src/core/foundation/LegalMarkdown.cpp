/*
 * Finds and loads the legal documents and turns their Markdown into something a view can show.
 * `LegalDocument` maps between cases, file names and link names. `parse` then cuts a document's
 * text into blocks line by line, leaving inline marks in place, and `inlineRichText` turns one
 * block's text into rich text. For that an `InlineReader` pairs the brackets once and then renders
 * recursively, with all positions counted in the full text. Links to legal files come out as
 * "sarvel-legal:" names, which `LegalDocument::fromUrl` reads back into a case.
 */
#include "LegalMarkdown.h"

#include "foundation/TrimBlanks.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

// --- Documents

const QList<LegalDocument::Case> &LegalDocument::allCases()
{
    // The lookups by raw value and by URL walk this list, so a new case must be added here to be
    // found.
    static const QList<Case> cases{Terms, Privacy, AcceptableUse, Security, Credits};
    return cases;
}

// Also the document's file name without its ".md", which `load` and `fromUrl` append.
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
// The name after "sarvel-legal:" in a link; `hrefFor` writes it and `fromUrl` compares against it,
// so both must share this table.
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

// Reads two forms: "sarvel-legal:privacy" and a path such as "docs/PRIVACY_POLICY.md" both give
// Privacy.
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
    // A relative link has no scheme and goes on; a web address stops here even when it ends in a
    // document's file name.
    if (!url.scheme().isEmpty() && !url.isLocalFile())
        return std::nullopt;
    const QString path = url.path();
    // With no slash in the path, lastIndexOf gives -1 and the whole path is the name.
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
    // Stateless makes a sequence cut off at the end of the file an error, instead of holding it
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Converting to QString runs the decoding, so hasError() means something only after this line.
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
    // For a bullet, `level` holds the nesting depth, not a heading's level.
    b.level = indent;
    b.text = text;
    return b;
}

Block Block::numbered(const QString &marker, const QString &text)
{
    Block b;
    b.kind = Kind::Numbered;
    // The number as the document writes it, with its dot, so lists are not renumbered.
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

// Covers the tab and Unicode's space separators, the no-break space included, but no line breaks.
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

// "| a | b |" splits into an empty piece, "a", "b" and an empty piece. Only one blank piece is
// dropped at each end, so "| a | |" keeps its empty second cell. A lone "|" gives no cells.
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

// Accepts cells such as "---" or ":--:". An empty cell is refused, so a row of blank cells is not
// taken for the line under a header.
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

// Needs the untrimmed line, since two leading spaces make one level: four spaces before "- " give
// depth 2. A leading tab is not counted, and such a line is no bullet.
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

// "12. Text" gives "12." and "Text"; "3.5 metres" stays text because the dot must be followed by a
// space.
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

// Moves one cursor over the lines and picks the block kind from how a line starts. Each branch
// must advance `i`, or the loop would not end, and must flush first, so that the paragraph
// gathered so far lands before the new block.
QList<Block> parse(const QString &text)
{
    const QStringList all = lines(text);
    QList<Block> blocks;
    // Lines of the paragraph being gathered. They are joined with line feeds, which the inline
    // step later shows as line breaks.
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
            // Counts all the leading marks without a limit and needs no space after them:
            // "##Title" is level 2.
            while (level < t.size() && t.at(level) == QLatin1Char('#'))
                ++level;
            blocks.append(Block::heading(level, trimmed(t.mid(level))));
            ++i;
        } else if (t.startsWith(QLatin1Char('>'))) {
            flush();
            QStringList pieces;
            // Takes the whole run of quoted lines as one block. The test is the one that chose
            // this branch, so at least one line is consumed.
            while (i < all.size() && trimmed(all.at(i)).startsWith(QLatin1Char('>'))) {
                pieces.append(trimmed(trimmed(all.at(i)).mid(1)));
                ++i;
            }
            const QString joined = pieces.join(QLatin1Char(' '));
            // Quotes that hold this phrase are left out of the result. The test runs on the joined
            // text, so a phrase broken over two lines is found too.
            if (!joined.contains(QLatin1String("Drafting note")))
                blocks.append(Block::quote(joined));
        } else if (t.startsWith(QLatin1Char('|'))) {
            flush();
            QList<QStringList> rows;
            while (i < all.size() && trimmed(all.at(i)).startsWith(QLatin1Char('|'))) {
                const QStringList cells = cellsOf(all.at(i));
                // Advanced before the `continue` below; otherwise a separator row would be read
                // for ever.
                ++i;
                if (cells.isEmpty() || std::all_of(cells.begin(), cells.end(), isSeparatorCell))
                    continue;
                rows.append(cells);
            }
            // The first row left is the header, whether or not a separator follows it. A table of
            // separators alone gives no block.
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
    // A paragraph that runs to the end of the text has no blank line after it to close it.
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

// Longer texts show as written: outside text is bounded before the reader, which can take the
// square of its length on a crafted text, sees it. A block's text is a paragraph or a line.
constexpr qsizetype kMaxInlineLength = 8000;
// A longer address is no address, so each "](" looks only this far ahead.
constexpr qsizetype kMaxAddressLength = 2048;
// Deeper nests of brackets stay text, so a crafted text cannot exhaust the stack.
constexpr int kMaxBracketNesting = 32;

// Replaces character by character, so the ampersand of an entity just written is not escaped
// again. Quotes are covered because the result also goes inside an href attribute.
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

bool isAsciiPunct(QChar c)
{
    const char16_t u = c.unicode();
    // The four ASCII punctuation ranges. A backslash escapes only these: "\*" shows "*", while
    // "\d" keeps its backslash.
    return (u >= 0x21 && u <= 0x2f) || (u >= 0x3a && u <= 0x40) || (u >= 0x5b && u <= 0x60) || (u >= 0x7b && u <= 0x7e);
}

// The address a link's target becomes, or empty when its text shows without a link: the web,
// mail, a "sarvel-legal:" name, or a relative or file link to a legal document's file, which
// becomes the name of that document (so no file address ever reaches a view).
QString hrefFor(const QString &target)
{
    const QUrl url(target);
    if (url.scheme() == QLatin1String("sarvel-legal"))
        return target;
    if (mayOpenExternally(url)) {
        // The "<...>" form lets spaces into an address; such an address is percent-encoded, while
        // others stay as written.
        const bool spaced = std::any_of(target.begin(), target.end(), [](QChar c) { return c.isSpace(); });
        return spaced ? QString::fromLatin1(url.toEncoded()) : target;
    }
    if (const auto doc = LegalDocument::fromUrl(url))
        return QStringLiteral("sarvel-legal:") + linkName(*doc);
    return {};
}

// CommonMark's inline reading of one text: backslash escapes, code spans, links whose bracketed
// text balances its brackets and is followed at once by "(address)", images (shown as their
// text), emphasis, strong emphasis and strikethrough. Anything else, HTML included, is text.
class InlineReader
{
public:
    explicit InlineReader(const QString &s) : m_s(s), m_close(s.size(), -1) { matchBrackets(); }

    QString render(qsizetype from, qsizetype to, int depth);

private:
    // The positions count from the start of the whole text, not from the range being rendered.
    struct Link
    {
        qsizetype labelEnd; // the closing bracket
        qsizetype end; // just past the closing parenthesis
        QString target;
    };

    qsizetype backtickRun(qsizetype i) const
    {
        qsizetype k = i;
        while (k < m_s.size() && m_s.at(k) == QLatin1Char('`'))
            ++k;
        return k - i;
    }
    // Where the code span opened by the run of `run` backticks at `i` closes (the start of the
    // closing run of the same length), or -1.
    qsizetype codeClose(qsizetype i, qsizetype run) const
    {
        // Runs of another length are skipped whole: in "``a`b``" the single backtick is part of
        // the code, and the span opened at 0 closes at 5.
        for (qsizetype k = i + run; k < m_s.size();) {
            if (m_s.at(k) != QLatin1Char('`')) {
                ++k;
                continue;
            }
            const qsizetype r = backtickRun(k);
            if (r == run)
                return k;
            k += r;
        }
        return -1;
    }
    // `k` must lie inside the text. A backslash at the very end escapes nothing.
    bool escapeAt(qsizetype k) const
    {
        return m_s.at(k) == QLatin1Char('\\') && k + 1 < m_s.size() && isAsciiPunct(m_s.at(k + 1));
    }
    // Spaces and tabs, with at most one line break among them.
    qsizetype skipBlanks(qsizetype p) const
    {
        const auto blank = [&](qsizetype k) { return m_s.at(k) == QLatin1Char(' ') || m_s.at(k) == QLatin1Char('\t'); };
        while (p < m_s.size() && blank(p))
            ++p;
        // A second line break is not skipped, so a blank line inside the parentheses keeps the
        // text from being a link.
        if (p < m_s.size() && isLineBreak(m_s.at(p))) {
            ++p;
            while (p < m_s.size() && blank(p))
                ++p;
        }
        return p;
    }
    // Pairs every "[" with the "]" that balances it, outside code spans and escapes.
    void matchBrackets()
    {
        QList<qsizetype> open;
        for (qsizetype k = 0; k < m_s.size();) {
            const QChar c = m_s.at(k);
            if (escapeAt(k)) {
                k += 2;
                continue;
            }
            if (c == QLatin1Char('`')) {
                const qsizetype run = backtickRun(k);
                const qsizetype close = codeClose(k, run);
                // Jumps over a closed code span, whose brackets are code; an unclosed run is plain
                // text, so only the run is passed.
                k = close >= 0 ? close + run : k + run;
                continue;
            }
            if (c == QLatin1Char('['))
                open.append(k);
            else if (c == QLatin1Char(']') && !open.isEmpty())
                m_close[open.takeLast()] = k;
            ++k;
        }
    }
    std::optional<Link> linkAt(qsizetype i, int nesting = 0);
    std::optional<Link> readLink(qsizetype i, int nesting);
    bool containsLink(qsizetype from, qsizetype to, int nesting);
    QString renderLink(qsizetype i, qsizetype to, int depth, bool image, qsizetype *next);

    // Held by reference, so the text must outlive the reader.
    const QString &m_s;
    // For the position of each "[", the position of its matching "]"; -1 for an unmatched bracket
    // and for other characters.
    QList<qsizetype> m_close;
    // Results by opening position, failures included, so nested brackets are not read again for
    // each level around them.
    QHash<qsizetype, std::optional<Link>> m_links;
};

std::optional<InlineReader::Link> InlineReader::linkAt(qsizetype i, int nesting)
{
    const auto known = m_links.constFind(i);
    if (known != m_links.constEnd())
        return *known;
    const std::optional<Link> link = readLink(i, nesting);
    // Stored only after reading, because `readLink` can come back here for inner brackets and add
    // entries itself.
    m_links.insert(i, link);
    return link;
}

// Reads bracketed text, address, optional title and closing parenthesis in that order, and gives
// up at the first part that does not fit. "[a](b)" at 0 gives label end 2, end 6 and target "b".
std::optional<InlineReader::Link> InlineReader::readLink(qsizetype i, int nesting)
{
    const qsizetype n = m_s.size();
    const qsizetype close = m_close.at(i);
    if (close < 0 || nesting > kMaxBracketNesting)
        return std::nullopt;
    // "[text]" followed by anything but "(" at once (a space included) is text.
    qsizetype p = close + 1;
    if (p >= n || m_s.at(p) != QLatin1Char('('))
        return std::nullopt;
    p = skipBlanks(p + 1);
    QString target;
    // The bracketed form may hold spaces and unbalanced parentheses, but no line break and no
    // second "<".
    if (p < n && m_s.at(p) == QLatin1Char('<')) {
        qsizetype q = p + 1;
        while (q < n && m_s.at(q) != QLatin1Char('>')) {
            if (m_s.at(q) == QLatin1Char('<') || isLineBreak(m_s.at(q)) || target.size() > kMaxAddressLength)
                return std::nullopt;
            if (escapeAt(q)) {
                target += m_s.at(q + 1);
                q += 2;
                continue;
            }
            target += m_s.at(q++);
        }
        if (q >= n)
            return std::nullopt;
        p = q + 1;
    } else {
        // Depth of parentheses inside the address: "x(1)" stays whole. The ")" met at depth 0 ends
        // the address and leaves -1 here, so the test after the loop refuses only an inner "("
        // left open.
        int parens = 0;
        while (p < n) {
            if (target.size() > kMaxAddressLength)
                return std::nullopt;
            const QChar c = m_s.at(p);
            if (escapeAt(p)) {
                target += m_s.at(p + 1);
                p += 2;
                continue;
            }
            // A space or control character ends the address; what follows must be a title or the
            // closing parenthesis.
            if (c.unicode() <= 0x20 || c.unicode() == 0x7f)
                break;
            if (c == QLatin1Char('('))
                ++parens;
            else if (c == QLatin1Char(')') && parens-- == 0)
                break;
            target += c;
            ++p;
        }
        if (parens > 0)
            return std::nullopt;
    }
    // An optional title, apart from the address, in quotes or parentheses.
    const qsizetype afterTarget = p;
    p = skipBlanks(p);
    // Without a blank between them, a quote after the address is no title and the link fails at
    // the ")" test. The title is read past and dropped.
    if (p > afterTarget && p < n &&
        (m_s.at(p) == QLatin1Char('"') || m_s.at(p) == QLatin1Char('\'') || m_s.at(p) == QLatin1Char('('))) {
        const QChar opening = m_s.at(p);
        const QChar closing = opening == QLatin1Char('(') ? QLatin1Char(')') : opening;
        qsizetype q = p + 1;
        while (q < n && m_s.at(q) != closing) {
            if (opening == QLatin1Char('(') && m_s.at(q) == QLatin1Char('('))
                return std::nullopt;
            q += escapeAt(q) ? 2 : 1;
        }
        if (q >= n)
            return std::nullopt;
        p = skipBlanks(q + 1);
    }
    if (p >= n || m_s.at(p) != QLatin1Char(')'))
        return std::nullopt;
    // A link holds no link: where its text does, its own brackets are text.
    if (containsLink(i + 1, close, nesting + 1))
        return std::nullopt;
    return Link{close, p + 1, target};
}

bool InlineReader::containsLink(qsizetype from, qsizetype to, int nesting)
{
    for (qsizetype k = from; k < to;) {
        if (escapeAt(k)) {
            k += 2;
            continue;
        }
        if (m_s.at(k) == QLatin1Char('`')) {
            const qsizetype run = backtickRun(k);
            const qsizetype close = codeClose(k, run);
            // A code span that closes beyond `to` does not count inside this range, so its
            // backticks are passed as text.
            k = close >= 0 && close < to ? close + run : k + run;
            continue;
        }
        // An image may stand in a link's text: "[![a](b)](c)" stays a link.
        const bool image = k > from && m_s.at(k - 1) == QLatin1Char('!');
        if (m_s.at(k) == QLatin1Char('[') && !image && linkAt(k, nesting))
            return true;
        ++k;
    }
    return false;
}

// The link (or image) whose text opens at `i`, when it ends within `to`; `next` is set past it.
QString InlineReader::renderLink(qsizetype i, qsizetype to, int depth, bool image, qsizetype *next)
{
    const std::optional<Link> link = linkAt(i);
    // `next` is left alone here, which is how `render` learns that there was no link. One that
    // ends beyond `to` would run out of the span being rendered.
    if (!link || link->end > to)
        return {};
    *next = link->end;
    const QString label = render(i + 1, link->labelEnd, depth + 1);
    // An image shows its text: nothing is fetched from the address.
    const QString href = image ? QString() : hrefFor(link->target);
    // An image, or an address that `hrefFor` refuses, leaves just the label, without a link around
    // it.
    if (href.isEmpty())
        return label;
    return QStringLiteral("<a href=\"") + escaped(href) + QStringLiteral("\">") + label + QStringLiteral("</a>");
}

// One pass over [from, to): delimiters open a span only when their closing partner follows.
QString InlineReader::render(qsizetype from, qsizetype to, int depth)
{
    const QString &s = m_s;
    QString out;
    qsizetype i = from;
    const auto closing = [&](const QString &delim, qsizetype start) -> qsizetype {
        const qsizetype j = s.indexOf(delim, start);
        // The partner must fit wholly inside the range, or an inner span would close on a mark
        // that belongs outside it.
        return (j < 0 || j + delim.size() > to) ? -1 : j;
    };
    while (i < to) {
        const QChar c = s.at(i);
        // Escapes come before any mark, so an escaped "*" or "[" opens nothing. Both characters
        // must lie in the range.
        if (i + 1 < to && escapeAt(i)) {
            out += escaped(QString(s.at(i + 1)));
            i += 2;
            continue;
        }
        // From depth 8 on, marks are shown as plain text, which bounds the recursion; escapes
        // still work there.
        if (depth < 8) {
            if (c == QLatin1Char('`')) {
                const qsizetype run = backtickRun(i);
                const qsizetype j = codeClose(i, run);
                if (j >= 0 && j + run <= to) {
                    QString code = s.mid(i + run, j - i - run);
                    for (QChar &ch : code)
                        if (isLineBreak(ch))
                            ch = QLatin1Char(' ');
                    // Drops one space from each end, so that code can begin or end with a
                    // backtick: "`` `a` ``" shows "`a`". Code made of blanks alone keeps them.
                    if (code.size() > 1 && code.startsWith(QLatin1Char(' ')) && code.endsWith(QLatin1Char(' ')) &&
                        !code.trimmed().isEmpty())
                        code = code.mid(1, code.size() - 2);
                    out += QStringLiteral("<code>") + escaped(code) + QStringLiteral("</code>");
                    i = j + run;
                } else {
                    // An unclosed run of backticks is text, all of it.
                    out += s.mid(i, run);
                    i += run;
                }
                continue;
            }
            if (c == QLatin1Char('[') || (c == QLatin1Char('!') && i + 1 < to && s.at(i + 1) == QLatin1Char('['))) {
                const bool image = c == QLatin1Char('!');
                qsizetype after = -1;
                // For an image the bracket is one past the "!".
                const QString link = renderLink(image ? i + 1 : i, to, depth, image, &after);
                // Tests the position, not the returned text, because a link with an empty label
                // also returns an empty string.
                if (after > i) {
                    out += link;
                    i = after;
                    continue;
                }
            }
            // Double marks are tried before single ones; otherwise the first "*" of "**bold**"
            // would be tried as emphasis.
            for (const QString &delim : {QStringLiteral("**"), QStringLiteral("__"), QStringLiteral("~~")}) {
                if (s.mid(i, 2) == delim) {
                    const qsizetype j = closing(delim, i + 2);
                    // An empty pair such as "****" opens no span.
                    if (j > i + 2) {
                        const QString tag = delim == QLatin1String("~~") ? QStringLiteral("s") : QStringLiteral("b");
                        out += QLatin1Char('<') + tag + QLatin1Char('>') + render(i + 2, j, depth + 1) + QStringLiteral("</") +
                            tag + QLatin1Char('>');
                        i = j + 2;
                        // Leaves the loop over the marks and goes on at the new `i`; a `continue`
                        // here would only try the next mark.
                        goto next;
                    }
                }
            }
            // A mark followed by a space is text, as in "2 * 3". An underscore after a letter or
            // digit is too, so "snake_case_name" stays whole; an asterisk may open inside a word.
            if ((c == QLatin1Char('*') || c == QLatin1Char('_')) && i + 1 < to && !s.at(i + 1).isSpace() &&
                !(c == QLatin1Char('_') && i > from && s.at(i - 1).isLetterOrNumber())) {
                const qsizetype j = closing(QString(c), i + 1);
                // Only the first partner is tried: when a space stands before it, the opening mark
                // is text.
                if (j > i + 1 && !s.at(j - 1).isSpace()) {
                    out += QStringLiteral("<i>") + render(i + 1, j, depth + 1) + QStringLiteral("</i>");
                    i = j + 1;
                    continue;
                }
            }
        }
        // What opened no span lands here one character at a time and is escaped, so HTML in the
        // text shows as written.
        out += escaped(QString(c));
        ++i;
    next:;
    }
    return out;
}

} // namespace

QString inlineRichText(const QString &text)
{
    if (text.size() > kMaxInlineLength)
        return escaped(text);
    InlineReader reader(text);
    return reader.render(0, text.size(), 0);
}

} // namespace LegalMarkdown
