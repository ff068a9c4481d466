/*
 * Finds the places where QML and C++ sources draw circular corners, and holds them against a list
 * that gives a reason for each accepted one. shapesUnder gathers the sources, works out from all
 * QML files which types are drawn by a Rectangle, and only then reads each QML file for shapes,
 * since a file may use a type defined in another. An Evaluator turns radius and size bindings into
 * the few numbers they can take, or into unknown, which never counts as small. faults then matches
 * shapes and list entries by file and place, in both directions: unlisted shapes and entries left
 * without a shape are both reported.
 */
#include "CircularCorners.h"

#include "QmlSource.h"
#include "ReasonList.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace CircularCorners {

namespace {

using namespace QmlSource;

// ---- A small evaluator for the values QML binds ---------------------------------------------------

// What an expression can be: a few numbers, or unknown.
struct Val
{
    // While this is false the numbers mean nothing. A known value holds at least one number and no
    // number twice.
    bool known = false;
    QList<double> nums;
    static Val unknown() { return {}; }
    static Val of(double v) { return {true, {v}}; }
};

// The numbers of either side, without repeats. One unknown side makes the whole unknown, because
// the result must cover what the expression can be.
Val unite(const Val &a, const Val &b)
{
    if (!a.known || !b.known)
        return Val::unknown();
    Val out = a;
    for (double v : b.nums)
        if (!out.nums.contains(v))
            out.nums << v;
    return out.nums.size() > 16 ? Val::unknown() : out;
}

// Applies f to each pair of numbers: {1, 2} + {10, 20} gives 11, 21, 12 and 22. A result that is
// not finite, such as a division by zero, makes the whole unknown, and so do more than 16
// different results, which keeps nested choices from multiplying.
Val combine(const Val &a, const Val &b, const std::function<double(double, double)> &f)
{
    if (!a.known || !b.known)
        return Val::unknown();
    Val out{true, {}};
    for (double x : a.nums)
        for (double y : b.nums) {
            const double v = f(x, y);
            if (!std::isfinite(v))
                return Val::unknown();
            if (!out.nums.contains(v))
                out.nums << v;
        }
    return out.nums.size() > 16 ? Val::unknown() : out;
}

// A recursive descent reader over the tokens of one object's bindings. m_i and m_end mark the
// stretch being read, and the parsing methods share and advance them. The tokens and objects are
// held by reference, so they must outlive the evaluator.
class Evaluator
{
public:
    Evaluator(const QList<Token> &tokens, const QList<Object> &objects, int index, int depth = 0)
        : m_t(tokens), m_objects(objects), m_index(index), m_depth(depth)
    {}

    Val binding(const QString &name)
    {
        const Object &object = m_objects.at(m_index);
        const Binding *b = object.binding(name);
        // Ends bindings that go round in a circle, such as `width: height` with `height: width`.
        // The depth is handed on to the parent's evaluator, so a circle through parent and child
        // ends too.
        if (m_depth > 8)
            return Val::unknown();
        if (!b) {
            // An item that fills its parent item takes its parent's size.
            const Binding *fill = object.binding(QStringLiteral("anchors.fill"));
            // The binding must be the single token `parent`. With margins the item is smaller than
            // its parent, so the parent's size would be wrong.
            const bool fillsParent = fill && fill->to == fill->from + 1 && m_t.at(fill->from).text == QLatin1String("parent") &&
                !object.binding(QStringLiteral("anchors.margins"));
            if (fillsParent && (name == QLatin1String("width") || name == QLatin1String("height")))
                return parents(name);
            return Val::unknown();
        }
        // One binding can lead to another in mid-expression (`radius: height / 2`), so the
        // caller's stretch is put aside and restored once the inner binding is read.
        const qsizetype savedI = m_i, savedEnd = m_end;
        ++m_depth;
        m_i = b->from;
        m_end = b->to;
        Val v = ternary();
        skipNewlines();
        if (m_i != m_end)
            v = Val::unknown(); // more than this reader follows
        --m_depth;
        m_i = savedI;
        m_end = savedEnd;
        return v;
    }

private:
    // At the end of the stretch this gives a blank token, so the parsing methods can look ahead
    // without checking bounds and cannot run into the next binding.
    const Token &cur() const
    {
        static const Token end;
        return m_i < m_end ? m_t.at(m_i) : end;
    }
    bool isPunct(const char *p) const { return cur().type == Token::Punct && cur().text == QLatin1String(p); }
    void skipNewlines()
    {
        while (m_i < m_end && m_t.at(m_i).type == Token::Newline)
            ++m_i;
    }

    // The condition is read only to get past it. `pressed ? 4 : 8` gives both 4 and 8, even though
    // `pressed` itself is unknown.
    Val ternary()
    {
        Val v = binary(1);
        skipNewlines();
        if (isPunct("?")) {
            ++m_i;
            const Val yes = ternary();
            skipNewlines();
            if (!isPunct(":"))
                return Val::unknown();
            ++m_i;
            const Val no = ternary();
            return unite(yes, no); // whichever the condition chooses
        }
        return v;
    }

    // Zero means the token is no binary operator, which ends the loop in binary.
    static int precedence(const QString &op)
    {
        static const QHash<QString, int> table{{QStringLiteral("||"), 1},  {QStringLiteral("??"), 1}, {QStringLiteral("&&"), 2},
                                               {QStringLiteral("=="), 3},  {QStringLiteral("!="), 3}, {QStringLiteral("==="), 3},
                                               {QStringLiteral("!=="), 3}, {QStringLiteral("<"), 4},  {QStringLiteral(">"), 4},
                                               {QStringLiteral("<="), 4},  {QStringLiteral(">="), 4}, {QStringLiteral("+"), 5},
                                               {QStringLiteral("-"), 5},   {QStringLiteral("*"), 6},  {QStringLiteral("/"), 6},
                                               {QStringLiteral("%"), 6}};
        return table.value(op, 0);
    }

    // Precedence climbing. In `2 + 3 * 4` the right side of + is read with a minimum of 6, takes
    // `3 * 4` and gives 14. In `8 - 2 - 1` the second minus (5) is below that minimum, so the left
    // pair is taken first and the result is 5.
    Val binary(int minPrecedence)
    {
        Val left = unary();
        while (true) {
            skipNewlines();
            const int p = cur().type == Token::Punct ? precedence(cur().text) : 0;
            if (p == 0 || p < minPrecedence)
                return left;
            const QString op = cur().text;
            ++m_i;
            const Val right = binary(p + 1);
            if (op == QLatin1String("+"))
                left = combine(left, right, [](double a, double b) { return a + b; });
            else if (op == QLatin1String("-"))
                left = combine(left, right, [](double a, double b) { return a - b; });
            else if (op == QLatin1String("*"))
                left = combine(left, right, [](double a, double b) { return a * b; });
            else if (op == QLatin1String("/"))
                left = combine(left, right, [](double a, double b) { return a / b; });
            else
                left = Val::unknown(); // a comparison: a truth, not a size
        }
    }

    Val unary()
    {
        skipNewlines();
        if (isPunct("-")) {
            ++m_i;
            // combine serves here to negate each number; the zero on the left is there only to
            // make the pairs.
            return combine(Val::of(0), unary(), [](double, double b) { return -b; });
        }
        if (isPunct("+")) {
            ++m_i;
            return unary();
        }
        if (isPunct("!")) {
            // The operand is read for its length alone, so that the cursor stands after it.
            ++m_i;
            unary();
            return Val::unknown();
        }
        return primary();
    }

    // Expects the cursor on the opening bracket and leaves it after the closing one. An empty list
    // means either no arguments or something unreadable between them, and primary takes both as
    // unknown.
    QList<Val> arguments()
    {
        QList<Val> args;
        ++m_i; // (
        skipNewlines();
        while (m_i < m_end && !isPunct(")")) {
            args << ternary();
            skipNewlines();
            if (isPunct(","))
                ++m_i;
            else if (!isPunct(")"))
                return {};
            skipNewlines();
        }
        ++m_i; // )
        return args;
    }

    // Past whatever an unknown name goes on with: members, calls, indexes.
    Val unknownPostfix()
    {
        while (m_i < m_end) {
            if (isPunct(".") || isPunct("?.")) {
                m_i += 2;
            } else if (isPunct("(") || isPunct("[")) {
                // Round and square brackets share one count, so `f(a[1])` is passed as a whole:
                // the count goes 1, 2, 1, 0.
                int depth = 0;
                do {
                    if (cur().type == Token::Punct) {
                        if (cur().text == QLatin1String("(") || cur().text == QLatin1String("["))
                            ++depth;
                        else if (cur().text == QLatin1String(")") || cur().text == QLatin1String("]"))
                            --depth;
                    }
                    ++m_i;
                } while (depth > 0 && m_i < m_end);
            } else {
                break;
            }
        }
        return Val::unknown();
    }

    Val primary()
    {
        const Token t = cur();
        if (t.type == Token::Number) {
            ++m_i;
            bool ok = false;
            const double v = t.text.startsWith(QLatin1String("0x")) ? double(t.text.mid(2).toLongLong(&ok, 16))
                                                                    : t.text.toDouble(&ok);
            return ok ? Val::of(v) : Val::unknown();
        }
        if (t.type == Token::Punct && t.text == QLatin1String("(")) {
            ++m_i;
            const Val v = ternary();
            skipNewlines();
            if (!isPunct(")"))
                return Val::unknown();
            ++m_i;
            return v;
        }
        if (t.type == Token::Ident) {
            ++m_i;
            static const QStringList ownSizes{QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("implicitWidth"),
                                              QStringLiteral("implicitHeight"), QStringLiteral("radius")};
            // A bare size name means the object's own property, so its binding is worked out in
            // turn: with `height: 20`, `radius: height / 2` gives 10. Followed by a dot or bracket
            // it is something else and goes the unknown way.
            if (ownSizes.contains(t.text) && !isPunct(".") && !isPunct("(") && !isPunct("["))
                return binding(t.text);
            // The cursor stands on the dot, so the side's name is one token further. A further dot
            // would mean a member of that side, which is not a size this reader knows.
            if (t.text == QLatin1String("parent") && isPunct(".") && m_i + 1 < m_end &&
                (m_t.at(m_i + 1).text == QLatin1String("width") || m_t.at(m_i + 1).text == QLatin1String("height")) &&
                (m_i + 2 >= m_end || m_t.at(m_i + 2).text != QLatin1String("."))) {
                const QString side = m_t.at(m_i + 1).text;
                m_i += 2;
                return parents(side);
            }
            if (t.text == QLatin1String("Math") && isPunct(".") && m_i + 2 < m_end && m_t.at(m_i + 2).text == QLatin1String("(")) {
                const QString fn = m_t.at(m_i + 1).text;
                // From the dot to the opening bracket, where arguments() expects to start.
                m_i += 2;
                const QList<Val> args = arguments();
                if (args.isEmpty())
                    return Val::unknown();
                Val v = args.first();
                if (fn == QLatin1String("min") || fn == QLatin1String("max")) {
                    // Folded over the arguments pair by pair: for a width of 12 or 30,
                    // `Math.min(width, 20)` gives 12 or 20.
                    const bool min = fn == QLatin1String("min");
                    for (qsizetype i = 1; i < args.size(); ++i)
                        v = combine(v, args.at(i), [min](double a, double b) { return min ? std::min(a, b) : std::max(a, b); });
                    return v;
                }
                // Rounds halves upwards as JavaScript does: -2.5 becomes -2, where std::round
                // would give -3.
                static const QHash<QString, double (*)(double)> one{{QStringLiteral("round"),
                                                                     [](double x) { return std::floor(x + 0.5); }},
                                                                    {QStringLiteral("floor"),
                                                                     [](double x) { return std::floor(x); }},
                                                                    {QStringLiteral("ceil"), [](double x) { return std::ceil(x); }},
                                                                    {QStringLiteral("abs"), [](double x) { return std::abs(x); }}};
                if (args.size() == 1 && one.contains(fn)) {
                    const auto f = one.value(fn);
                    return combine(v, Val::of(0), [f](double a, double) { return f(a); });
                }
                return Val::unknown();
            }
            return unknownPostfix();
        }
        ++m_i;
        return Val::unknown();
    }

    // The size `name` of the parent item, when the object is one of its child items.
    Val parents(const QString &name)
    {
        // The root has no parent to ask, and an object that is not a child item does not take
        // `parent` from the object it is written in.
        const Object &object = m_objects.at(m_index);
        if (!object.child || object.parent < 0)
            return Val::unknown();
        // The parent is read by an evaluator of its own, so this one's cursor stays where it is.
        return Evaluator(m_t, m_objects, object.parent, m_depth + 1).binding(name);
    }

    const QList<Token> &m_t;
    const QList<Object> &m_objects;
    int m_index = 0;
    qsizetype m_i = 0;
    qsizetype m_end = 0;
    int m_depth = 0;
};

// Whether the object is drawn as a circle: equal sides and a radius of at least half of them,
// as numbers the reader knows or as the same words (`height: width`, `radius: width / 2`).
bool isCircle(const QList<Token> &tokens, const QList<Object> &objects, int index, const Val &radius)
{
    const Object &object = objects.at(index);
    Evaluator e(tokens, objects, index);
    const Val w = e.binding(QStringLiteral("width"));
    const Val h = e.binding(QStringLiteral("height"));
    const QString ws = compact(tokens, object.binding(QStringLiteral("width")));
    const QString hs = compact(tokens, object.binding(QStringLiteral("height")));
    const QString rs = compact(tokens, object.binding(QStringLiteral("radius")));
    // Numbers prove equal sides only when there is a single one: if both sides can be 10 or 20,
    // they might differ at a given moment. Otherwise the written text decides, so `height: width`
    // counts even when the width is unknown.
    bool equalSides = false;
    if (w.known && h.known && w.nums.size() == 1 && h.nums == w.nums)
        equalSides = true;
    else if (!ws.isEmpty() && (ws == hs || hs == QLatin1String("width") || ws == QLatin1String("height")))
        equalSides = true;
    if (!equalSides)
        return false;
    // Half of either side will do here, because the sides are already known to be equal.
    if (rs == QLatin1String("width/2") || rs == QLatin1String("height/2") || rs == QLatin1String("Math.min(width,height)/2"))
        return true;
    // When the sides matched by their words, one of them may still have a number; either serves,
    // as they are equal.
    const Val side = w.known ? w : h;
    if (!radius.known || !side.known || side.nums.size() != 1)
        return false;
    // Each radius the binding can take must reach half the side. For a side of 18, a radius of 9
    // passes, but `hovered ? 9 : 4` does not. The small allowance absorbs rounding in the
    // division.
    return std::all_of(radius.nums.begin(), radius.nums.end(), [&](double r) { return r >= side.nums.first() / 2 - 1e-9; });
}

// The first object read is the file's root. An empty name comes back when there is none, and it
// matches no type.
QString rootType(const QString &text)
{
    const Document doc = QmlSource::read(text);
    return doc.objects.isEmpty() ? QString() : doc.objects.first().type;
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Circle:
        return QStringLiteral("circle");
    case Kind::Small:
        return QStringLiteral("small");
    case Kind::Keep:
        break;
    }
    return QStringLiteral("keep");
}

} // namespace

bool Shape::small() const
{
    // The test for emptiness matters: all_of is true of an empty list, so an unknown radius would
    // otherwise pass as small.
    return !values.isEmpty() && std::all_of(values.begin(), values.end(), [](double v) { return std::abs(v) <= kSmallRadius; });
}

QString Shape::describe() const
{
    QStringList shown;
    // A radius that depends on a condition shows its choices, as in `radius 4 or 8`.
    for (double v : values)
        shown << QString::number(v);
    const QString value = values.isEmpty() ? QStringLiteral("a radius the reader cannot tell")
                                           : QStringLiteral("radius %1").arg(shown.join(QStringLiteral(" or ")));
    return QStringLiteral("%1:%2: %3 (%4: %5)").arg(file).arg(line).arg(where, radius, value);
}

namespace {
// The words the list may use. A word added here needs its row in the table in fromRead as well;
// without it QHash::value would quietly give the enum's zero value.
const QStringList kKinds{QStringLiteral("circle"), QStringLiteral("small"), QStringLiteral("keep")};

List fromRead(const ReasonList::Read &read)
{
    static const QHash<QString, Kind> kinds{{QStringLiteral("circle"), Kind::Circle},
                                            {QStringLiteral("small"), Kind::Small},
                                            {QStringLiteral("keep"), Kind::Keep}};
    List list{{}, read.error};
    for (const ReasonList::Entry &e : read.entries)
        list.entries.append({kinds.value(e.kind), e.file, e.where, e.why, e.line});
    // An empty list is an error in itself, unless reading already failed: that error is kept,
    // since it tells more.
    if (list.error.isEmpty() && list.entries.isEmpty())
        list.error = QStringLiteral("the list holds no shape");
    return list;
}
} // namespace

List parse(const QString &text)
{
    return fromRead(ReasonList::parse(text, kKinds));
}

const List &projectList()
{
    // Read on the first call and kept for the life of the process, so later changes to the file
    // are not seen.
    static const List list = fromRead(ReasonList::readFile(QStringLiteral(SARVEL_CIRCULAR_CORNERS), kKinds));
    return list;
}

bool isStock(const Listed &entry)
{
    return entry.file.startsWith(QLatin1String("QtQuick/"));
}

bool keepsStock(const List &list, const QString &url)
{
    // The slash before the file name makes the match start at a whole folder:
    // `/MyQtQuick/Button.qml` does not match an entry for `QtQuick/Button.qml`.
    return std::any_of(list.entries.begin(), list.entries.end(),
                       [&](const Listed &e) { return isStock(e) && url.endsWith(QLatin1Char('/') + e.file); });
}

QSet<QString> rectangleTypes(const QHash<QString, QString> &textsByType)
{
    QHash<QString, QString> roots;
    // Only the last part of a qualified type counts, so a root written `QQ.Rectangle` is taken as
    // Rectangle.
    for (auto it = textsByType.begin(); it != textsByType.end(); ++it)
        roots.insert(it.key(), rootType(it.value()).section(QLatin1Char('.'), -1));
    QSet<QString> out;
    // A type drawn by a type drawn by a Rectangle is one too.
    for (bool grew = true; grew;) {
        // Repeats until a pass adds nothing, because the hash has no useful order: if BigCard is
        // drawn by Card and is visited first, it joins one pass after Card. The set only grows, so
        // this ends.
        grew = false;
        for (auto it = roots.begin(); it != roots.end(); ++it) {
            if (!out.contains(it.key()) && (it.value() == QLatin1String("Rectangle") || out.contains(it.value()))) {
                out.insert(it.key());
                grew = true;
            }
        }
    }
    return out;
}

QList<Shape> qmlShapes(const QString &file, const QString &text, const QSet<QString> &rectangleTypes)
{
    const Document reader = QmlSource::read(text);
    QList<Shape> out;
    // A file that cannot be read yields a shape of its own, so that faults reports it instead of
    // the file passing as one without corners.
    if (!reader.error.isEmpty()) {
        out.append({file, 1, QStringLiteral("(the reader)"), reader.error, {}, false});
        return out;
    }
    const auto drawnByRectangle = [&](const QString &type) {
        QString t = type.section(QLatin1Char('.'), -1);
        // Follows the components defined inside this file to what draws them. The limit of four
        // hops ends a circle of components that name each other.
        for (int hops = 0; hops < 4 && reader.components.contains(t); ++hops)
            t = reader.components.value(t).section(QLatin1Char('.'), -1);
        return t == QLatin1String("Rectangle") || rectangleTypes.contains(t);
    };
    // Every Rectangle written must be an object the reader found, or it lost its way in the file.
    const QList<Token> &tokens = reader.tokens;
    // Counted from the raw tokens, a type name followed by an opening brace, independently of the
    // objects. If the two counts differ, none of the shapes found is given out, only the report of
    // the difference.
    qsizetype written = 0;
    for (qsizetype i = 0; i + 1 < tokens.size(); ++i)
        if (tokens.at(i).type == Token::Ident && tokens.at(i + 1).text == QLatin1String("{") && drawnByRectangle(tokens.at(i).text))
            ++written;
    const qsizetype found = std::count_if(reader.objects.begin(), reader.objects.end(),
                                          [&](const Object &o) { return drawnByRectangle(o.type); });
    if (found != written) {
        out.append({file,
                    1,
                    QStringLiteral("(the reader)"),
                    QStringLiteral("%1 objects drawn by a Rectangle written, %2 read").arg(written).arg(found),
                    {},
                    false});
        return out;
    }
    for (int i = 0; i < reader.objects.size(); ++i) {
        const Object &o = reader.objects.at(i);
        for (const auto &[call, line] : o.calls) {
            // A Canvas's script drawing a rounded rectangle (`ctx.roundedRect(…)`, `ctx.arcTo(…)`).
            if (call != QLatin1String("roundedRect") && call != QLatin1String("arcTo"))
                continue;
            out.append({file,
                        line,
                        pathOf(reader.objects, i) + QLatin1Char(' ') + call + QStringLiteral("()"),
                        call + QStringLiteral("()"),
                        {},
                        false});
        }
        // A Shape's circular arc: a corner drawn by hand.
        if (o.type.section(QLatin1Char('.'), -1) == QLatin1String("PathArc")) {
            const Binding *rx = o.binding(QStringLiteral("radiusX"));
            // With no values and circle false, only a `keep` entry can accept this shape; the
            // script calls above and the C++ calls are held to the same.
            out.append({file,
                        o.line,
                        pathOf(reader.objects, i),
                        rx ? QStringLiteral("PathArc radiusX: ") + writtenText(reader.tokens, *rx) : QStringLiteral("PathArc"),
                        {},
                        false});
            continue;
        }
        const Binding *radius = o.binding(QStringLiteral("radius"));
        if (!radius || !drawnByRectangle(o.type))
            continue;
        Evaluator e(reader.tokens, reader.objects, i);
        const Val v = e.binding(QStringLiteral("radius"));
        // A radius that can only be zero draws square corners. An unknown one is kept, and so is
        // `flat ? 0 : 8`, since it is round some of the time.
        if (v.known && std::all_of(v.nums.begin(), v.nums.end(), [](double r) { return r == 0; }))
            continue;
        // The line is that of the radius binding, not of the object, so the report points at the
        // text to change.
        Shape s{file,
                radius->line,
                pathOf(reader.objects, i),
                QStringLiteral("radius: ") + writtenText(reader.tokens, *radius),
                v.known ? v.nums : QList<double>{},
                false};
        s.circle = isCircle(reader.tokens, reader.objects, i, v);
        out.append(s);
    }
    return out;
}

QList<Shape> cppShapes(const QString &file, const QString &text)
{
    static const QRegularExpression call(QStringLiteral("\\b(drawRoundedRect|addRoundedRect|drawRoundRect|addRoundRect)\\s*\\("));
    QList<Shape> out;
    for (auto m = call.globalMatch(text); m.hasNext();) {
        const QRegularExpressionMatch match = m.next();
        // The match ends just after the opening bracket, so one step back the count below starts
        // on it and reaches 1.
        const qsizetype open = match.capturedEnd(0) - 1;
        // The call's arguments, as written, on one line.
        int depth = 0;
        // Ends on the bracket that brings the count back to zero, so calls nested in the arguments
        // stay whole. If none does, the arguments run to the end of the text.
        qsizetype close = open;
        for (; close < text.size(); ++close) {
            if (text.at(close) == QLatin1Char('('))
                ++depth;
            else if (text.at(close) == QLatin1Char(')') && --depth == 0)
                break;
        }
        // Line breaks and runs of spaces become single spaces. The result is part of the place
        // that list entries are matched by, so wrapping a call over more lines at existing spaces
        // does not unlist it.
        const QString args = text.mid(open, close + 1 - open).simplified();
        const int line = int(QStringView(text).left(match.capturedStart(0)).count(QLatin1Char('\n'))) + 1;
        // The place is the call itself, not its line, so an entry still holds when the code moves.
        // Identical calls in one file share one entry.
        out.append({file, line, match.captured(1) + args, match.captured(1) + args, {}, false});
    }
    return out;
}

QList<Shape> shapesUnder(const QString &sourceRoot, const QStringList &folders)
{
    QHash<QString, QString> qml; // path -> text
    QHash<QString, QString> byType;
    QList<Shape> out;
    for (const SourceFile &f : sourcesUnder(sourceRoot, folders)) {
        if (f.path.endsWith(QLatin1String(".qml"))) {
            qml.insert(f.path, f.text);
            byType.insert(f.baseName, f.text);
        } else {
            out += cppShapes(f.path, f.text);
        }
    }
    // Needs the whole of byType, which is why the QML texts are kept in the loop above and read
    // for shapes only afterwards.
    const QSet<QString> rectangles = rectangleTypes(byType);
    for (auto it = qml.begin(); it != qml.end(); ++it)
        out += qmlShapes(it.key(), it.value(), rectangles);
    // The hash gives the files in an order that can change from run to run; sorting by file and
    // line keeps the report steady.
    std::sort(out.begin(), out.end(),
              [](const Shape &a, const Shape &b) { return std::tie(a.file, a.line) < std::tie(b.file, b.line); });
    return out;
}

QStringList faults(const QList<Shape> &shapes, const List &list)
{
    QStringList out;
    // Without a readable list each shape would be reported as unlisted, so the list's own error is
    // given alone.
    if (!list.error.isEmpty())
        return {QStringLiteral("the list of circular corners does not read: ") + list.error};
    QList<bool> used(list.entries.size(), false);
    for (const Shape &s : shapes) {
        qsizetype found = -1;
        // The search does not stop at a match, so of two entries for the same place the last one
        // counts and the earlier is reported below as drawing nothing.
        for (qsizetype i = 0; i < list.entries.size(); ++i)
            if (list.entries.at(i).file == s.file && list.entries.at(i).where == s.where)
                found = i;
        if (found < 0) {
            out << QStringLiteral("circular corners: %1; draw it with the card shape (CardShape), or list it with its reason")
                       .arg(s.describe());
            continue;
        }
        used[found] = true;
        const Listed &e = list.entries.at(found);
        // An entry's claim is checked against what was read: a circle must be seen as one and a
        // small radius must be known. `keep` claims nothing that could be measured, so being
        // listed is enough.
        if (e.kind == Kind::Circle && !s.circle)
            out << QStringLiteral("listed as a circle at line %1, but its sides are not seen equal with a radius of half: %2")
                       .arg(e.line)
                       .arg(s.describe());
        else if (e.kind == Kind::Small && !s.small())
            out << QStringLiteral("listed as too small to tell at line %1, but its radius is not seen at most %2: %3")
                       .arg(e.line)
                       .arg(kSmallRadius)
                       .arg(s.describe());
    }
    // Entries that no shape used are reported so that the list shrinks with the code. Those for
    // Qt's own files are left out, as they are looked up by URL in keepsStock instead.
    for (qsizetype i = 0; i < list.entries.size(); ++i)
        if (!used.at(i) && !isStock(list.entries.at(i)))
            out << QStringLiteral("line %1 lists %2 %3 (%4), which draws no circular corner there any more")
                       .arg(list.entries.at(i).line)
                       .arg(list.entries.at(i).file, list.entries.at(i).where, kindName(list.entries.at(i).kind));
    return out;
}

} // namespace CircularCorners
