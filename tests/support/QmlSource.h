#pragma once

// A small reader of QML sources for the checks that read the views (CircularCorners,
// SmoothEdges): the objects a file writes, with their bindings as tokens, their ids and where
// they stand, without running anything.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace QmlSource {

struct Token
{
    enum Type { Ident, Number, String, Punct, Newline, End };
    Type type = End;
    QString text;
    int line = 0;
};

// The tokens of QML (and the script in it), without comments; a line break is a token, as it
// ends a binding.
QList<Token> tokenize(const QString &s);

struct Binding
{
    QString name;
    qsizetype from = 0; // the value's tokens
    qsizetype to = 0;
    int line = 0;
};

struct Object
{
    QString type; // as written ("Rectangle", "GE.DropShadow")
    QString id;
    QString component; // the name an inline component gives it
    int line = 0;
    int parent = -1;
    // Whether it is its parent's child item (not the value of a property, as a background is).
    bool child = false;
    QList<Binding> bindings;
    // The methods the object's own script calls (`ctx.arc(…)`: "arc"), with their lines.
    QList<std::pair<QString, int>> calls;

    const Binding *binding(const QString &name) const
    {
        for (const Binding &b : bindings)
            if (b.name == name)
                return &b;
        return nullptr;
    }
};

// A file as read: its tokens, its objects in the order they are written (each with its parent's
// index), its inline components (`component Name: Type {`) and their types, and what the reader
// could not follow (empty when it read the whole file).
struct Document
{
    QList<Token> tokens;
    QList<Object> objects;
    QHash<QString, QString> components;
    QString error;
};

Document read(const QString &text);

// Whether a name is a type's (its last part starts with a capital).
bool isType(const QString &name);
// The tokens of a binding as one text without spaces ("width/2").
QString compact(const QList<Token> &tokens, const Binding *b);
// A binding's value as written, on one line.
QString writtenText(const QList<Token> &tokens, const Binding &b);
// The object's path from the file's root, each step its id where it has one, its inline
// component's name or its type elsewhere ("legend/Row/Rectangle").
QString pathOf(const QList<Object> &objects, int index);

// A source file of the views: its path relative to the source root, its text and its name
// without the extension (a QML file's type).
struct SourceFile
{
    QString path;
    QString text;
    QString baseName;
};
// Every QML, C++ source and header file under `folders` (relative to `sourceRoot`).
QList<SourceFile> sourcesUnder(const QString &sourceRoot, const QStringList &folders);

// The QML text without its comments and string literals, so prose and addresses are not read as
// names.
inline QString codeOnly(const QString &source)
{
    QString out;
    out.reserve(source.size());
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        const QChar next = i + 1 < source.size() ? source.at(i + 1) : QChar();
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            while (i < source.size() && source.at(i) != QLatin1Char('\n'))
                ++i;
            out += QLatin1Char('\n');
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = source.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? source.size() : end + 1;
            out += QLatin1Char(' ');
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`')) {
            for (++i; i < source.size() && source.at(i) != c; ++i)
                if (source.at(i) == QLatin1Char('\\'))
                    ++i;
            out += QLatin1String("\"\"");
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace QmlSource
