#include "SmoothEdges.h"

#include "QmlSource.h"
#include "ReasonList.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <optional>

namespace SmoothEdges {

namespace {

// ---- QML ----------------------------------------------------------------------------------------

using QmlSource::Document;
using QmlSource::Object;

QString lastPart(const QString &type)
{
    return type.section(QLatin1Char('.'), -1);
}

QString bound(const Document &doc, const Object &o, const char *name)
{
    return QmlSource::compact(doc.tokens, o.binding(QLatin1String(name)));
}

// Drawn through a multisampled layer: its own, or one of an item round it in the file.
bool multisampled(const Document &doc, int index)
{
    for (int i = index; i >= 0; i = doc.objects.at(i).parent) {
        const Object &o = doc.objects.at(i);
        bool ok = false;
        const int samples = bound(doc, o, "layer.samples").toInt(&ok);
        if (bound(doc, o, "layer.enabled") == QLatin1String("true") && ok && samples >= 2)
            return true;
    }
    return false;
}

struct Point
{
    QString x, y; // as written, without spaces
};

// The points of a polyline's `path: [Qt.point(a, b), …]`, or none when it is written otherwise.
std::optional<QList<Point>> polylinePoints(const QString &compactPath)
{
    if (!compactPath.startsWith(QLatin1Char('[')) || !compactPath.endsWith(QLatin1Char(']')))
        return std::nullopt;
    static const QRegularExpression point(
        QStringLiteral("^Qt\\.point\\(([^,()]+(?:\\([^()]*\\))?[^,()]*),([^()]+(?:\\([^()]*\\))?[^()]*)\\)$"));
    QList<Point> out;
    QString inner = compactPath.mid(1, compactPath.size() - 2);
    // Split at the commas between the points.
    int depth = 0;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= inner.size(); ++i) {
        const QChar c = i < inner.size() ? inner.at(i) : QLatin1Char(',');
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            const QRegularExpressionMatch m = point.match(inner.mid(from, i - from));
            if (!m.hasMatch())
                return std::nullopt;
            out.append({m.captured(1), m.captured(2)});
            from = i + 1;
        }
    }
    return out;
}

// Whether every edge the Shape draws runs along an axis: only straight lines, each keeping the x
// or the y of the point before it (as written), fills closing the same way. Otherwise `why` says
// what it draws.
bool squareEdged(const Document &doc, int shape, QString *why)
{
    for (int p = 0; p < doc.objects.size(); ++p) {
        const Object &path = doc.objects.at(p);
        if (path.parent != shape || lastPart(path.type) != QLatin1String("ShapePath"))
            continue;
        Point start{bound(doc, path, "startX"), bound(doc, path, "startY")};
        if (start.x.isEmpty())
            start.x = QStringLiteral("0");
        if (start.y.isEmpty())
            start.y = QStringLiteral("0");
        Point at = start;
        bool first = true;
        const auto lineTo = [&](const Point &to) {
            const bool straight = to.x == at.x || to.y == at.y;
            at = to;
            return straight;
        };
        for (int e = 0; e < doc.objects.size(); ++e) {
            const Object &element = doc.objects.at(e);
            // Its elements are its child objects; a gradient is the value of a property.
            if (element.parent != p || !element.child)
                continue;
            const QString kind = lastPart(element.type);
            if (kind == QLatin1String("PathMove") || kind == QLatin1String("PathLine")) {
                Point to{bound(doc, element, "x"), bound(doc, element, "y")};
                if (to.x.isEmpty())
                    to.x = at.x;
                if (to.y.isEmpty())
                    to.y = at.y;
                if (kind == QLatin1String("PathMove")) {
                    at = to;
                    start = to;
                } else if (!lineTo(to)) {
                    *why = QStringLiteral("a slanted line");
                    return false;
                }
            } else if (kind == QLatin1String("PathPolyline")) {
                const auto points = polylinePoints(bound(doc, element, "path"));
                if (!points) {
                    *why = QStringLiteral("a polyline the reader cannot follow");
                    return false;
                }
                for (qsizetype i = 0; i < points->size(); ++i) {
                    if (i == 0 && first) {
                        at = start = points->at(0);
                        continue;
                    }
                    if (!lineTo(points->at(i))) {
                        *why = QStringLiteral("a slanted line");
                        return false;
                    }
                }
            } else {
                *why = QStringLiteral("a ") + kind;
                return false;
            }
            first = false;
        }
        // A fill closes the path back to its start.
        const QString fill = bound(doc, path, "fillColor");
        const bool fills = fill != QLatin1String("\"transparent\"") || path.binding(QStringLiteral("fillGradient"));
        if (fills && !lineTo(start)) {
            *why = QStringLiteral("a fill closed by a slanted line");
            return false;
        }
    }
    return true;
}

// ---- C++ ----------------------------------------------------------------------------------------

// The text with comments, literals and preprocessor lines blanked out (line breaks kept), so
// braces and names are only the code's.
QString codeOnly(const QString &s)
{
    QString out = s;
    const qsizetype n = s.size();
    bool lineStart = true;
    for (qsizetype i = 0; i < n;) {
        const QChar c = s.at(i);
        const QChar next = i + 1 < n ? s.at(i + 1) : QChar();
        auto blank = [&](qsizetype from, qsizetype to) {
            for (qsizetype k = from; k < to && k < n; ++k)
                if (out.at(k) != QLatin1Char('\n'))
                    out[k] = QLatin1Char(' ');
        };
        if (c == QLatin1Char('\n')) {
            lineStart = true;
            ++i;
            continue;
        }
        if (lineStart && c == QLatin1Char('#')) {
            qsizetype j = i;
            // A directive goes on over escaped line breaks.
            while (j < n && !(s.at(j) == QLatin1Char('\n') && s.at(j - 1) != QLatin1Char('\\')))
                ++j;
            blank(i, j);
            i = j;
            continue;
        }
        if (!c.isSpace())
            lineStart = false;
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            qsizetype j = i;
            while (j < n && s.at(j) != QLatin1Char('\n'))
                ++j;
            blank(i, j);
            i = j;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype j = end < 0 ? n : end + 2;
            blank(i, j);
            i = j;
        } else if (c == QLatin1Char('R') && next == QLatin1Char('"')) {
            // A raw string: R"delim( … )delim"
            const qsizetype open = s.indexOf(QLatin1Char('('), i + 2);
            const QString delim = s.mid(i + 2, open - i - 2);
            const qsizetype end = s.indexOf(QLatin1Char(')') + delim + QLatin1Char('"'), open);
            const qsizetype j = end < 0 ? n : end + delim.size() + 2;
            blank(i + 1, j);
            i = j;
        } else if (c == QLatin1Char('"') || (c == QLatin1Char('\'') && !(i > 0 && s.at(i - 1).isLetterOrNumber()))) {
            qsizetype j = i + 1;
            for (; j < n && s.at(j) != c; ++j)
                if (s.at(j) == QLatin1Char('\\'))
                    ++j;
            blank(i + 1, j);
            i = j + 1;
        } else {
            ++i;
        }
    }
    return out;
}

int lineAt(const QString &text, qsizetype pos)
{
    return int(QStringView(text).left(pos).count(QLatin1Char('\n'))) + 1;
}

// The position just past the bracket that closes the one at `open`.
qsizetype closing(const QString &code, qsizetype open)
{
    const QChar o = code.at(open);
    const QChar c = o == QLatin1Char('(') ? QLatin1Char(')') : (o == QLatin1Char('{') ? QLatin1Char('}') : QLatin1Char(']'));
    int depth = 0;
    for (qsizetype i = open; i < code.size(); ++i) {
        if (code.at(i) == o)
            ++depth;
        else if (code.at(i) == c && --depth == 0)
            return i + 1;
    }
    return code.size();
}

// The arguments of a call or parameters of a declaration between the brackets at `open`.
QStringList arguments(const QString &code, qsizetype open)
{
    const qsizetype end = closing(code, open) - 1;
    QStringList out;
    int depth = 0;
    qsizetype from = open + 1;
    for (qsizetype i = open + 1; i <= end; ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{') || c == QLatin1Char('<'))
            ++depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}') || c == QLatin1Char('>'))
            --depth;
        if ((c == QLatin1Char(',') && depth == 0) || i == end) {
            out << code.mid(from, i - from).simplified();
            from = i + 1;
        }
    }
    if (out.size() == 1 && out.first().isEmpty())
        out.clear();
    return out;
}

struct Function
{
    int file = 0;
    QString name; // "NotchShape::paint", "paintMenuBarLogo"
    QStringList params;
    qsizetype bodyFrom = 0; // the body's braces
    qsizetype bodyTo = 0;

    QString shortName() const { return name.section(QStringLiteral("::"), -1); }
    QString owner() const { return name.contains(QStringLiteral("::")) ? name.section(QStringLiteral("::"), -2, -2) : QString(); }
};

// A declaration past the access labels that end a class's previous members.
QString lastDeclaration(const QString &decl)
{
    static const QRegularExpression label(QStringLiteral("\\b(public|private|protected|signals|slots|Q_SIGNALS|Q_SLOTS)\\s*:(?!:)"));
    qsizetype start = 0;
    for (auto it = label.globalMatch(decl); it.hasNext();)
        start = it.next().capturedEnd(0);
    return decl.mid(start);
}

// Whether the declaration before a brace opens a namespace, a class or an enum.
bool opensScope(const QString &decl)
{
    static const QRegularExpression scope(
        QStringLiteral("^(template\\s*<.*>\\s*)?(inline\\s+)?(namespace|class|struct|union|enum|extern)\\b"));
    const QString trimmed = lastDeclaration(decl).simplified();
    return trimmed.isEmpty() || scope.match(trimmed).hasMatch();
}

// The function a declaration before a body opens, or none (a namespace, a class, an initialiser).
std::optional<std::pair<QString, QStringList>> functionHead(const QString &code, qsizetype from, qsizetype to)
{
    const QString decl = lastDeclaration(code.mid(from, to - from));
    if (opensScope(decl))
        return std::nullopt;
    // A constructor's initialisers begin at the first lone colon after the parameters.
    int depth = 0;
    qsizetype end = decl.size();
    bool closedParams = false;
    for (qsizetype i = 0; i < decl.size(); ++i) {
        const QChar c = decl.at(i);
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (--depth == 0)
                closedParams = true;
        } else if (c == QLatin1Char(':') && depth == 0 && closedParams) {
            const bool doubled = (i + 1 < decl.size() && decl.at(i + 1) == QLatin1Char(':')) ||
                (i > 0 && decl.at(i - 1) == QLatin1Char(':'));
            if (!doubled) {
                end = i;
                break;
            }
        }
    }
    const QString head = decl.left(end);
    static const QRegularExpression tail(
        QStringLiteral("\\)\\s*((const|override|final|noexcept|mutable|volatile|&&?|->\\s*[\\w:<>*&\\s,]+)\\s*)*$"));
    const QRegularExpressionMatch m = tail.match(head);
    if (!m.hasMatch())
        return std::nullopt;
    // The parameters' brackets, and the name before them.
    const qsizetype close = m.capturedStart(0);
    int d = 0;
    qsizetype open = close;
    for (; open >= 0; --open) {
        if (head.at(open) == QLatin1Char(')'))
            ++d;
        else if (head.at(open) == QLatin1Char('(') && --d == 0)
            break;
    }
    if (open < 0)
        return std::nullopt;
    static const QRegularExpression name(QStringLiteral("((?:\\w+\\s*::\\s*)*~?\\w+)\\s*$"));
    const QRegularExpressionMatch n = name.match(head.left(open));
    if (!n.hasMatch())
        return std::nullopt;
    QString fn = n.captured(1);
    fn.remove(QLatin1Char(' '));
    if (fn == QLatin1String("if") || fn == QLatin1String("for") || fn == QLatin1String("while") || fn == QLatin1String("switch"))
        return std::nullopt;
    return std::make_pair(fn, arguments(head, open));
}

QList<Function> functionsOf(int file, const QString &code)
{
    enum Kind { Scope, Body, Other };
    QList<Function> out;
    QList<std::pair<Kind, int>> stack; // the kind of each open brace, and the function it opened
    qsizetype declFrom = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        const bool inBody = !stack.isEmpty() && stack.last().first != Scope;
        if (c == QLatin1Char('{')) {
            if (inBody) {
                stack.append({Other, -1});
                continue;
            }
            const auto head = functionHead(code, declFrom, i);
            if (head) {
                out.append({file, head->first, head->second, i, 0});
                stack.append({Body, int(out.size() - 1)});
            } else {
                // A namespace or a class holds functions; anything else (an initialiser, a
                // lambda, a function the reader cannot name) is read no further.
                stack.append({opensScope(code.mid(declFrom, i - declFrom)) ? Scope : Other, -1});
            }
            declFrom = i + 1;
        } else if (c == QLatin1Char('}')) {
            if (stack.isEmpty())
                continue;
            const auto [kind, index] = stack.takeLast();
            if (kind == Body)
                out[index].bodyTo = i + 1;
            if (stack.isEmpty() || stack.last().first == Scope)
                declFrom = i + 1;
        } else if (c == QLatin1Char(';') && !inBody) {
            declFrom = i + 1;
        }
    }
    return out;
}

const QRegularExpression &drawCall()
{
    static const QRegularExpression re(
        QStringLiteral("\\b(\\w+)\\s*(\\.|->)\\s*(drawPath|fillPath|strokePath|drawEllipse|drawArc|drawPie|drawChord|drawPolygon|"
                       "drawConvexPolygon|drawPolyline|drawRoundedRect|drawLine|drawLines)\\s*\\("));
    return re;
}

class CppReader
{
public:
    explicit CppReader(const QList<CppFile> &files) : m_files(files)
    {
        for (int f = 0; f < files.size(); ++f) {
            m_code << codeOnly(files.at(f).text);
            m_functions += functionsOf(f, m_code.last());
        }
        // Items whose constructor turns antialiasing on hand it to their paint().
        for (const Function &fn : std::as_const(m_functions))
            if (!fn.owner().isEmpty() && fn.shortName() == fn.owner() && body(fn).contains(QLatin1String("setAntialiasing(true)")))
                m_smoothItems.insert(fn.owner());
    }

    QList<Edge> edges()
    {
        QList<Edge> out;
        for (int i = 0; i < m_functions.size(); ++i) {
            const Function &fn = m_functions.at(i);
            const QString &code = m_code.at(fn.file);
            const QString text = body(fn);
            for (auto it = drawCall().globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const QString painter = m.captured(1);
                const qsizetype at = fn.bodyFrom + m.capturedStart(0);
                const QString where = fn.name + QLatin1Char(' ') + painter + m.captured(2) + m.captured(3);
                const Edge edge{m_files.at(fn.file).file, lineAt(code, at), where, {}};
                if (!isPainter(fn, painter)) {
                    out.append(withWhy(edge, QStringLiteral("a painter the reader cannot follow")));
                    continue;
                }
                if (!smoothAt(i, painter, at, {}))
                    out.append(withWhy(edge, QStringLiteral("its painter's antialiasing is not on")));
            }
        }
        return out;
    }

private:
    static Edge withWhy(Edge e, const QString &why)
    {
        e.why = why;
        return e;
    }

    QString body(const Function &fn) const { return m_code.at(fn.file).mid(fn.bodyFrom, fn.bodyTo - fn.bodyFrom); }

    static int painterParam(const Function &fn, const QString &name)
    {
        static const QRegularExpression param(QStringLiteral("\\bQPainter\\s*[*&]\\s*(\\w+)"));
        for (int k = 0; k < fn.params.size(); ++k) {
            const QRegularExpressionMatch m = param.match(fn.params.at(k));
            if (m.hasMatch() && m.captured(1) == name)
                return k;
        }
        return -1;
    }

    bool isPainter(const Function &fn, const QString &name) const
    {
        if (painterParam(fn, name) >= 0)
            return true;
        const QRegularExpression local(QStringLiteral("\\bQPainter\\s+%1\\s*[({;]|\\bQPainter\\s*\\*\\s*%1\\s*=").arg(name));
        return local.match(body(fn)).hasMatch();
    }

    // The last word on the painter's antialiasing before `at` in its function: on, off or none.
    std::optional<bool> setBefore(const Function &fn, const QString &painter, qsizetype at) const
    {
        const QString text = m_code.at(fn.file).mid(fn.bodyFrom, at - fn.bodyFrom);
        const QRegularExpression hint(QStringLiteral("\\b%1\\s*(\\.|->)\\s*setRenderHints?\\s*\\(").arg(painter));
        std::optional<bool> last;
        for (auto it = hint.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QStringList args = arguments(text, m.capturedEnd(0) - 1);
            static const QRegularExpression antialiasing(QStringLiteral("(^|[^\\w])Antialiasing\\b"));
            if (args.isEmpty() || !antialiasing.match(args.first()).hasMatch())
                continue;
            last = !(args.size() > 1 && args.at(1) == QLatin1String("false"));
        }
        return last;
    }

    // Whether the painter draws smoothly at `at` in function `index`.
    bool smoothAt(int index, const QString &painter, qsizetype at, QSet<std::pair<int, int>> seen) const
    {
        const Function &fn = m_functions.at(index);
        if (const auto set = setBefore(fn, painter, at))
            return *set;
        const int param = painterParam(fn, painter);
        if (param < 0)
            return false;
        // The painter an item's paint() is given.
        if (fn.shortName() == QLatin1String("paint"))
            return m_smoothItems.contains(fn.owner());
        if (seen.contains({index, param}))
            return false;
        seen.insert({index, param});
        // Handed in: smooth where every caller hands it in smooth.
        bool called = false;
        const QRegularExpression call(QStringLiteral("(?<![\\w:~])(?:\\w+::)?%1\\s*\\(").arg(fn.shortName()));
        for (int c = 0; c < m_functions.size(); ++c) {
            const Function &caller = m_functions.at(c);
            const QString text = body(caller);
            for (auto it = call.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const QStringList args = arguments(text, m.capturedEnd(0) - 1);
                if (args.size() <= param)
                    continue;
                QString arg = args.at(param);
                while (arg.startsWith(QLatin1Char('*')) || arg.startsWith(QLatin1Char('&')))
                    arg = arg.mid(1).trimmed();
                if (!isPainter(caller, arg))
                    return false;
                called = true;
                if (!smoothAt(c, arg, caller.bodyFrom + m.capturedStart(0), seen))
                    return false;
            }
        }
        return called;
    }

    QList<CppFile> m_files;
    QStringList m_code;
    QList<Function> m_functions;
    QSet<QString> m_smoothItems;
};

} // namespace

QString Edge::describe() const
{
    return QStringLiteral("%1:%2: %3 (%4)").arg(file).arg(line).arg(where, why);
}

QList<Edge> qmlEdges(const QString &file, const QString &text)
{
    const Document doc = QmlSource::read(text);
    if (!doc.error.isEmpty())
        return {{file, 1, QStringLiteral("(the reader)"), doc.error}};
    QList<Edge> out;
    for (int i = 0; i < doc.objects.size(); ++i) {
        const Object &o = doc.objects.at(i);
        const QString kind = lastPart(o.type);
        if (kind == QLatin1String("Shape")) {
            QString why;
            if (multisampled(doc, i) || squareEdged(doc, i, &why))
                continue;
            out.append({file, o.line, QmlSource::pathOf(doc.objects, i),
                        QStringLiteral("a Shape drawn without a multisampled layer draws %1 stair-stepped").arg(why)});
        } else if (kind == QLatin1String("Canvas") && bound(doc, o, "antialiasing") == QLatin1String("false")) {
            out.append({file, o.line, QmlSource::pathOf(doc.objects, i), QStringLiteral("a Canvas with its antialiasing off")});
        }
    }
    return out;
}

QList<Edge> cppEdges(const QList<CppFile> &files)
{
    return CppReader(files).edges();
}

QList<Edge> edgesUnder(const QString &sourceRoot, const QStringList &folders)
{
    QList<Edge> out;
    QList<CppFile> cpp;
    for (const QmlSource::SourceFile &f : QmlSource::sourcesUnder(sourceRoot, folders)) {
        if (f.path.endsWith(QLatin1String(".qml")))
            out += qmlEdges(f.path, f.text);
        else
            cpp.append({f.path, f.text});
    }
    out += cppEdges(cpp);
    std::sort(out.begin(), out.end(),
              [](const Edge &a, const Edge &b) { return std::tie(a.file, a.line) < std::tie(b.file, b.line); });
    return out;
}

namespace {
List fromRead(const ReasonList::Read &read)
{
    List list{{}, read.error};
    for (const ReasonList::Entry &e : read.entries)
        list.entries.append({e.file, e.where, e.why, e.line});
    return list;
}
} // namespace

List parse(const QString &text)
{
    return fromRead(ReasonList::parse(text, {QStringLiteral("keep")}));
}

const List &projectList()
{
    static const List list = fromRead(ReasonList::readFile(QStringLiteral(SARVEL_SQUARE_EDGES), {QStringLiteral("keep")}));
    return list;
}

QStringList faults(const QList<Edge> &edges, const List &list)
{
    if (!list.error.isEmpty())
        return {QStringLiteral("the list of outlines kept square does not read: ") + list.error};
    QStringList out;
    QList<bool> used(list.entries.size(), false);
    for (const Edge &e : edges) {
        const auto found = std::find_if(list.entries.begin(), list.entries.end(),
                                        [&](const Listed &l) { return l.file == e.file && l.where == e.where; });
        if (found == list.entries.end()) {
            out << QStringLiteral("a stair-stepped outline: %1; smooth it, or list it with its reason").arg(e.describe());
            continue;
        }
        used[found - list.entries.begin()] = true;
    }
    for (qsizetype i = 0; i < list.entries.size(); ++i)
        if (!used.at(i))
            out << QStringLiteral("line %1 keeps %2 %3, which draws no unsmoothed outline there any more")
                       .arg(list.entries.at(i).line)
                       .arg(list.entries.at(i).file, list.entries.at(i).where);
    return out;
}

} // namespace SmoothEdges
