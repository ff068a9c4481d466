/*
 * Reads QML text into a flat list of objects without running it. The text first becomes tokens
 * with line numbers; Reader then walks them once with a single cursor, calling itself for nested
 * objects. Scripts are not parsed further: a binding is a range of token positions, and only the
 * methods called in it are noted. Objects name their parent by index and bindings point into the
 * token list, so both mean something only beside the Document they came from. The remaining
 * functions turn those ranges and indices back into text and paths, or load the source files to
 * read.
 */
#include "QmlSource.h"

#include <QDirIterator>
#include <QFile>

#include <algorithm>

namespace QmlSource {

namespace {

bool identStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

bool identPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

} // namespace

// Splits text into tokens, dropping spaces and comments but keeping line breaks, because a break
// can end a binding. It does not reject malformed text: an unclosed string or block comment simply
// runs to the end.
QList<Token> tokenize(const QString &s)
{
    // The first match wins, so longer operators stand before their own beginnings: with "==" ahead
    // of "===", the text "a === b" would give "==" and "=".
    static const QStringList operators{QStringLiteral("==="), QStringLiteral("!=="), QStringLiteral("..."), QStringLiteral("=>"),
                                       QStringLiteral("=="),  QStringLiteral("!="),  QStringLiteral("<="),  QStringLiteral(">="),
                                       QStringLiteral("&&"),  QStringLiteral("||"),  QStringLiteral("??"),  QStringLiteral("?."),
                                       QStringLiteral("++"),  QStringLiteral("--"),  QStringLiteral("+="),  QStringLiteral("-="),
                                       QStringLiteral("*="),  QStringLiteral("/=")};
    QList<Token> out;
    int line = 1;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = s.at(i);
        const QChar next = i + 1 < n ? s.at(i + 1) : QChar();
        if (c == QLatin1Char('\n')) {
            out.append({Token::Newline, {}, line});
            ++line;
            ++i;
        } else if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            while (i < n && s.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            const int breaks = int(QStringView(s).mid(i, stop - i).count(QLatin1Char('\n')));
            // A block comment that spans lines still separates statements, so it leaves one
            // Newline however many breaks it holds. The line count moves on by all of them.
            if (breaks > 0)
                out.append({Token::Newline, {}, line});
            line += breaks;
            i = stop;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`')) {
            // A string is reported at the line it opens on, while line goes on counting the breaks
            // inside it.
            const int start = line;
            qsizetype j = i + 1;
            for (; j < n && s.at(j) != c; ++j) {
                // Steps over the escaped character, so that \" does not close the string.
                if (s.at(j) == QLatin1Char('\\'))
                    ++j;
                else if (s.at(j) == QLatin1Char('\n'))
                    ++line;
            }
            out.append({Token::String, s.mid(i, j + 1 - i), start});
            i = j + 1;
        } else if (identStart(c)) {
            qsizetype j = i + 1;
            while (j < n && identPart(s.at(j)))
                ++j;
            out.append({Token::Ident, s.mid(i, j - i), line});
            i = j;
        } else if (c.isDigit() || (c == QLatin1Char('.') && next.isDigit())) {
            // Letters are taken in for forms such as 0xFF. A sign belongs to the number only
            // straight after an e, so 1e-3 is one token and 1-3 is three.
            qsizetype j = i;
            while (j < n &&
                   (s.at(j).isLetterOrNumber() || s.at(j) == QLatin1Char('.') ||
                    ((s.at(j) == QLatin1Char('+') || s.at(j) == QLatin1Char('-')) &&
                     (s.at(j - 1) == QLatin1Char('e') || s.at(j - 1) == QLatin1Char('E')))))
                ++j;
            out.append({Token::Number, s.mid(i, j - i), line});
            i = j;
        } else {
            QString op(c);
            for (const QString &o : operators) {
                if (QStringView(s).mid(i, o.size()) == o) {
                    op = o;
                    break;
                }
            }
            out.append({Token::Punct, op, line});
            i += op.size();
        }
    }
    // The closing End token means the list is not empty, which lets Reader look ahead without
    // checking bounds.
    out.append({Token::End, {}, line});
    return out;
}

namespace {

// A recursive reader over the tokens. Its methods share the cursor m_i, and each leaves it just
// past what it has consumed, so the caller can go on from there.
class Reader
{
public:
    explicit Reader(const QString &text) : m_t(tokenize(text)) {}

    // Parents are appended before what they contain, so a parent's index is lower than its
    // children's. Nested reads grow this list, so the methods hold an object by index and not by
    // reference.
    QList<Object> objects;
    // The inline components (`component Name: Type {`) and their types.
    QHash<QString, QString> components;
    QString error;

    void read()
    {
        while (!at(Token::End)) {
            if (isIdent("import") || isIdent("pragma")) {
                skipLine();
            } else if (cur().type == Token::Ident) {
                const int line = cur().line;
                const QString type = dottedName();
                if (isPunct("{")) {
                    ++m_i;
                    objectBody(type, -1, line);
                } else {
                    ++m_i;
                }
            } else {
                ++m_i;
            }
        }
    }

    const QList<Token> &tokens() const { return m_t; }

private:
    // The cursor may run past the end; it is then read as the End token, which is what stops the
    // loops.
    const Token &cur() const { return m_t.at(std::min(m_i, m_t.size() - 1)); }
    const Token &peek(qsizetype ahead) const { return m_t.at(std::min(m_i + ahead, m_t.size() - 1)); }
    bool at(Token::Type type) const { return cur().type == type; }
    bool isPunct(const char *p) const { return cur().type == Token::Punct && cur().text == QLatin1String(p); }
    bool isIdent(const char *p) const { return cur().type == Token::Ident && cur().text == QLatin1String(p); }

    void skipNewlines()
    {
        while (at(Token::Newline))
            ++m_i;
    }
    void skipLine()
    {
        while (!at(Token::Newline) && !at(Token::End))
            ++m_i;
    }
    // `a.b.c`
    QString dottedName()
    {
        QString name = cur().text;
        ++m_i;
        // A dot is taken only with a name after it, so the cursor stays on any other dot.
        while (isPunct(".") && peek(1).type == Token::Ident) {
            name += QLatin1Char('.') + peek(1).text;
            m_i += 2;
        }
        return name;
    }
    // Past the bracket that closes the one at the current token.
    void skipBalanced()
    {
        // The three kinds of bracket share one depth. The test comes after the step, so the
        // opening bracket is counted first; if the current token is no bracket, just that token is
        // passed.
        int depth = 0;
        do {
            if (at(Token::End))
                return;
            if (cur().type == Token::Punct) {
                if (cur().text == QLatin1String("(") || cur().text == QLatin1String("[") || cur().text == QLatin1String("{"))
                    ++depth;
                else if (cur().text == QLatin1String(")") || cur().text == QLatin1String("]") || cur().text == QLatin1String("}"))
                    --depth;
            }
            ++m_i;
        } while (depth > 0);
    }

    // Expects the opening brace to be consumed already. With asChild false the object is the value
    // of a property: it keeps its parent for paths but is not marked as a child.
    int objectBody(const QString &type, int parent, int line, bool asChild = true)
    {
        const int index = int(objects.size());
        objects.append(Object{type, {}, {}, line, parent, parent >= 0 && asChild, {}, {}});
        members(index, QString());
        return index;
    }

    // The members of an object's body, up to and past its closing brace; `prefix` for a group
    // (`border { width: 1 }`).
    void members(int object, const QString &prefix)
    {
        while (true) {
            while (at(Token::Newline) || isPunct(";") || isPunct(","))
                ++m_i;
            if (at(Token::End)) {
                // Every enclosing call meets the same End and returns too, so the objects read so
                // far are kept beside the error.
                error = QStringLiteral("the file ends inside an object");
                return;
            }
            if (isPunct("}")) {
                ++m_i;
                return;
            }
            if (cur().type != Token::Ident) {
                ++m_i;
                continue;
            }
            if (isIdent("readonly") || isIdent("required") || isIdent("default") || isIdent("property")) {
                while (isIdent("readonly") || isIdent("required") || isIdent("default"))
                    ++m_i;
                // The modifiers are consumed by now, so the next round reads the name in "required
                // name" as an ordinary member.
                if (!isIdent("property")) // `required name` or a property called so
                    continue;
                ++m_i;
                // The type: `var`, `list<Item>`, `Foo.Bar`.
                dottedName();
                if (isPunct("<")) {
                    while (!isPunct(">") && !at(Token::End))
                        ++m_i;
                    ++m_i;
                }
                if (cur().type != Token::Ident)
                    continue;
                const QString name = cur().text;
                ++m_i;
                // A property declared without a value leaves no binding.
                if (isPunct(":")) {
                    ++m_i;
                    value(object, prefix + name);
                }
                continue;
            }
            if (isIdent("signal")) {
                while (!at(Token::Newline) && !at(Token::End) && !isPunct(";") && !isPunct("}")) {
                    // Parameters are skipped as one bracketed piece, so a list broken over several
                    // lines does not end the signal early.
                    if (isPunct("("))
                        skipBalanced();
                    else
                        ++m_i;
                }
                continue;
            }
            if (isIdent("function")) {
                // Starts at the keyword, so calls in the parameters' default values are noted
                // along with those in the body.
                const qsizetype from = m_i;
                while (!isPunct("{") && !at(Token::End))
                    ++m_i;
                skipBalanced();
                noteCalls(object, from, m_i);
                continue;
            }
            if (isIdent("enum")) {
                while (!isPunct("{") && !at(Token::End))
                    ++m_i;
                skipBalanced();
                continue;
            }
            // The name and colon must both follow. A property called component, as in "component:
            // x", has its colon first and falls through to the ordinary binding below.
            if (isIdent("component") && peek(1).type == Token::Ident && peek(2).text == QLatin1String(":")) {
                const QString name = peek(1).text;
                const int line = cur().line;
                m_i += 3;
                const QString type = dottedName();
                components.insert(name, type);
                if (isPunct("{")) {
                    ++m_i;
                    const int index = int(objects.size());
                    // The definition has the enclosing object as its parent but is not its child,
                    // since defining a component places nothing.
                    objects.append(Object{type, {}, name, line, object, false, {}, {}});
                    members(index, QString());
                }
                continue;
            }
            const int line = cur().line;
            const QString name = dottedName();
            if (isPunct(":")) {
                ++m_i;
                value(object, prefix + name);
            } else if (isPunct("{")) {
                ++m_i;
                // A capital tells a nested object from a group. For "border { width: 1 }" the
                // members stay with this object under the prefix "border.", giving the same
                // "border.width" as the dotted form.
                if (isType(name))
                    objectBody(name, object, line);
                else
                    members(object, prefix + name + QLatin1Char('.'));
            } else if (isIdent("on")) { // `Behavior on color {`
                while (!isPunct("{") && !at(Token::End) && !at(Token::Newline))
                    ++m_i;
                if (isPunct("{")) {
                    ++m_i;
                    // The object is recorded under the type before "on"; the property it acts on
                    // is passed over and not kept.
                    objectBody(name, object, line);
                }
            } else {
                skipLine();
            }
        }
    }

    // A binding's value: an object, a list of objects, or a script expression.
    void value(int object, const QString &name)
    {
        const int line = cur().line;
        if (cur().type == Token::Ident && isType(cur().text)) {
            // A capital alone does not prove an object: "Text.AlignRight" begins with one too.
            // Without a brace after the name, the cursor goes back and the value is read as a
            // script.
            const qsizetype mark = m_i;
            const QString type = dottedName();
            if (isPunct("{")) {
                ++m_i;
                // An object given as a value is found through its parent index; no binding is
                // recorded under the property's name. The same holds for the objects of a list.
                objectBody(type, object, line, false);
                return;
            }
            m_i = mark;
        }
        if (isPunct("[")) {
            // A list of objects, or of values.
            const qsizetype mark = m_i;
            ++m_i;
            skipNewlines();
            // Objects (`[Rectangle { }, …]`), not values that start with a type's name
            // (`[Qt.point(0, 0), …]`).
            bool objectsList = false;
            if (cur().type == Token::Ident && isType(cur().text)) {
                const qsizetype name = m_i;
                dottedName();
                objectsList = isPunct("{");
                m_i = name;
            }
            if (objectsList) {
                while (!at(Token::End)) {
                    while (at(Token::Newline) || isPunct(","))
                        ++m_i;
                    if (isPunct("]")) {
                        ++m_i;
                        return;
                    }
                    const int itemLine = cur().line;
                    if (cur().type == Token::Ident && isType(cur().text)) {
                        const QString type = dottedName();
                        if (isPunct("{")) {
                            ++m_i;
                            objectBody(type, object, itemLine, false);
                        }
                        continue;
                    }
                    ++m_i;
                }
                return;
            }
            m_i = mark;
        }
        // A script expression: up to the end of its statement.
        const qsizetype from = m_i;
        int depth = 0;
        while (!at(Token::End)) {
            const Token &t = cur();
            if (t.type == Token::Punct) {
                if (t.text == QLatin1String("(") || t.text == QLatin1String("[") || t.text == QLatin1String("{")) {
                    ++depth;
                } else if (t.text == QLatin1String(")") || t.text == QLatin1String("]") || t.text == QLatin1String("}")) {
                    // At depth 0 this bracket closes the surrounding object, so it is left for
                    // members to consume.
                    if (depth == 0)
                        break;
                    --depth;
                } else if (t.text == QLatin1String(";") && depth == 0) {
                    break;
                }
            } else if (t.type == Token::Newline && depth == 0) {
                // A statement goes on over a line break after an operator or before one.
                const Token &before = m_i > from ? m_t.at(m_i - 1) : t;
                qsizetype ahead = m_i;
                while (m_t.at(ahead).type == Token::Newline)
                    ++ahead;
                const Token &after = m_t.at(ahead);
                // For "a +" with "b" on the next line, the operator before the break keeps the
                // binding open. For "a" followed by "? b : c", the operator after it does. For
                // "width: a" followed by "height: b", names stand on both sides, so the binding
                // ends. Closing brackets do not count as operators before a break, nor does a
                // closing brace after one.
                const bool openEnd = m_i > from && before.type == Token::Punct && before.text != QLatin1String(")") &&
                    before.text != QLatin1String("]") && before.text != QLatin1String("}");
                const bool goesOn = after.type == Token::Punct && after.text != QLatin1String("}");
                if (!openEnd && !goesOn)
                    break;
            }
            ++m_i;
        }
        // The range is half open: the token at m_i is not part of the value.
        objects[object].bindings.append({name, from, m_i, line});
        noteCalls(object, from, m_i);
    }

    // The methods a script calls (`ctx.arc(…)`).
    void noteCalls(int object, qsizetype from, qsizetype to)
    {
        // Starts one token in because it looks back for the dot. In "a.b().c()" it notes b and c;
        // a plain "f()" has no dot and is not noted.
        for (qsizetype i = from + 1; i < to; ++i) {
            const Token &t = m_t.at(i);
            if (t.type == Token::Ident && m_t.at(i - 1).text == QLatin1String(".") && i + 1 < to &&
                m_t.at(i + 1).text == QLatin1String("("))
                objects[object].calls.append({t.text, t.line});
        }
    }

    QList<Token> m_t;
    qsizetype m_i = 0;
};

// Reads each object's id once its bindings are known.
void fillIds(const QList<Token> &tokens, QList<Object> &objects)
{
    // Only an id written as a single token counts, which is what a range of length one checks.
    for (Object &o : objects)
        if (const Binding *b = o.binding(QStringLiteral("id")); b && b->to == b->from + 1)
            o.id = tokens.at(b->from).text;
}

} // namespace

bool isType(const QString &name)
{
    // The last part decides: "Controls.Button" is a type, while "anchors.fill" and "Qt.rgba" are
    // not.
    const QString last = name.section(QLatin1Char('.'), -1);
    return !last.isEmpty() && last.at(0).isUpper();
}

Document read(const QString &text)
{
    Reader reader(text);
    reader.read();
    // The tokens are the very list the bindings were measured against. Ids are filled in
    // afterwards because an object's id may stand anywhere in its body.
    Document doc{reader.tokens(), reader.objects, reader.components, reader.error};
    fillIds(doc.tokens, doc.objects);
    return doc;
}

// The tokens of a binding as one text without spaces ("width/2").
QString compact(const QList<Token> &tokens, const Binding *b)
{
    QString out;
    // A missing binding gives an empty text, so the result of a lookup can be passed straight in.
    if (!b)
        return out;
    for (qsizetype i = b->from; i < b->to; ++i)
        if (tokens.at(i).type != Token::Newline)
            out += tokens.at(i).text;
    return out;
}

// Puts a binding back on one line with even spacing, whatever its layout was: "Math.max( a,b )/2"
// comes out as "Math.max(a, b) / 2".
QString writtenText(const QList<Token> &tokens, const Binding &b)
{
    QString out;
    for (qsizetype i = b.from; i < b.to; ++i) {
        const Token &t = tokens.at(i);
        if (t.type == Token::Newline)
            continue;
        // A bracket after a name hugs it as a call does; after an operator it gets a space, as in
        // "2 * (a + b)".
        const bool call = t.text == QLatin1String("(") && i > b.from && tokens.at(i - 1).type == Token::Ident;
        if (!out.isEmpty() && !call &&
            !(t.type == Token::Punct &&
              (t.text == QLatin1String(".") || t.text == QLatin1String(")") || t.text == QLatin1String(",") ||
               t.text == QLatin1String("]"))) &&
            !out.endsWith(QLatin1Char('.')) && !out.endsWith(QLatin1Char('(')) && !out.endsWith(QLatin1Char('[')))
            out += QLatin1Char(' ');
        out += t.text;
    }
    return out;
}

QString pathOf(const QList<Object> &objects, int index)
{
    QStringList steps;
    // Climbs to the object whose parent is -1, naming each step by its id, else its component
    // name, else its type, as in "root/Column/Text". A negative index gives an empty path.
    for (int i = index; i >= 0; i = objects.at(i).parent)
        steps.prepend(!objects.at(i).id.isEmpty()
                          ? objects.at(i).id
                          : (!objects.at(i).component.isEmpty() ? objects.at(i).component : objects.at(i).type));
    return steps.join(QLatin1Char('/'));
}

// Gathers the QML and C++ sources below the given folders, in the order the directory iterator
// yields them. A file that does not open is left out without a word.
QList<SourceFile> sourcesUnder(const QString &sourceRoot, const QStringList &folders)
{
    QList<SourceFile> out;
    for (const QString &folder : folders) {
        QDirIterator it(sourceRoot + QLatin1Char('/') + folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.endsWith(QLatin1String(".qml")) && !path.endsWith(QLatin1String(".cpp")) &&
                !path.endsWith(QLatin1String(".h")))
                continue;
            QFile f(path);
            // The path is cut to be relative by dropping the root and one slash, so sourceRoot
            // must not end in a slash: "/src/ui/A.qml" under "/src" becomes "ui/A.qml".
            if (f.open(QIODevice::ReadOnly))
                out.append({path.mid(sourceRoot.size() + 1), QString::fromUtf8(f.readAll()), it.fileInfo().completeBaseName()});
        }
    }
    return out;
}

} // namespace QmlSource
