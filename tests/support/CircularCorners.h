#pragma once

// One rounded rectangle for the whole interface: a view draws rounded corners with the card
// shape (continuous corners), never with a Rectangle's radius or a painter's rounded rectangle,
// which draw circular arcs. The few shapes that keep a circular corner are on one list, each
// with its reason (tests/support/circular-corners.txt). This check reads the sources: every QML
// file (with a small evaluator for the sizes and radii it binds) and every C++ painter call.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace CircularCorners {

// A radius at most this large is too small to tell a circular corner from a continuous one: the
// two curves part by less than a tenth of a point.
inline constexpr double kSmallRadius = 2;

// One shape a source draws with circular corners.
struct Shape
{
    QString file; // relative to the source root ("src/ui/Habits/HabitDayCell.qml")
    int line = 0;
    // Where in its file: the object's path from the file's root, each step its id where it has
    // one and its type elsewhere ("legend/Row/Rectangle"); in C++ the painter call.
    QString where;
    QString radius; // the radius as written
    // The values the radius can take, when the reader can tell; empty when it cannot.
    QList<double> values;
    // Whether the reader sees a circle: two equal sides and a radius of at least half of them.
    bool circle = false;
    // Whether every value the radius can take is known and at most kSmallRadius.
    bool small() const;
    QString describe() const;
};

// The kinds of entry: a circle (the reader must see one), a radius too small to tell (the reader
// must know it), and a shape kept for a reason the reader cannot judge (a Part that says
// circular, a stock control the design keeps).
enum class Kind { Circle, Small, Keep };

struct Listed
{
    Kind kind = Kind::Keep;
    QString file;
    QString where;
    QString why;
    int line = 0; // in the list
};

struct List
{
    QList<Listed> entries;
    // What is wrong with the list's text; empty when every line reads.
    QString error;
};

// The entries of a list's text:
//   circle: <file> <where>      small: <file> <where>      keep: <file> <where>
//   why: <reason>
List parse(const QString &text);

// The project's list, read once.
const List &projectList();

// Whether an entry names a file of a stock control's style ("QtQuick/Controls/Basic/ScrollBar.qml")
// rather than one of ours: such a shape is seen only on a screen (ScreenCheck), never in our
// sources.
bool isStock(const Listed &entry);

// Whether `list` keeps the shapes the stock file at `url` draws.
bool keepsStock(const List &list, const QString &url);

// The module's types (file names without ".qml") whose root object is drawn by a Rectangle, from
// the QML files' texts by type name.
QSet<QString> rectangleTypes(const QHash<QString, QString> &textsByType);

// The shapes with circular corners in one QML file's text: every object drawn by a Rectangle (or
// by one of `rectangleTypes`) whose radius is not 0, every circular arc of a Shape's path, and
// every rounded rectangle a Canvas script draws.
QList<Shape> qmlShapes(const QString &file, const QString &text, const QSet<QString> &rectangleTypes);

// The painter's rounded rectangles in one C++ file's text.
QList<Shape> cppShapes(const QString &file, const QString &text);

// Every shape with circular corners in the QML and C++ files under `folders` (relative to
// `sourceRoot`).
QList<Shape> shapesUnder(const QString &sourceRoot, const QStringList &folders);

// Each shape the list does not hold (or holds with a claim the reader does not see), and each
// entry that matches no shape.
QStringList faults(const QList<Shape> &shapes, const List &list);

} // namespace CircularCorners
