#pragma once

// Every outline the interface draws is smooth. The scene graph draws a QML Shape as plain
// triangles (Qt 6.4 has no curve renderer): its slanted and curved edges are stair-stepped unless
// it is drawn through a multisampled layer (`layer.enabled` with `layer.samples`, on it or on an
// item round it). A painter blends its edges only with QPainter::Antialiasing on, which a
// QQuickPaintedItem gives its `paint()` when the item is antialiased. This check reads the
// sources: every QML Shape and Canvas, and every C++ painter call that draws a curve or a line.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace SmoothEdges {

// One outline a source draws without smoothing.
struct Edge
{
    QString file; // relative to the source root ("src/ui/Shield/AddAppTile.qml")
    int line = 0;
    // Where in its file: in QML the object's path ("tile/Shape"), in C++ the function and the
    // painter's call ("NotchShape::paint painter->fillPath").
    QString where;
    QString why;
    QString describe() const;
};

// The outlines a QML file draws without smoothing: each Shape neither drawn through a
// multisampled layer nor made only of straight lines along the axes (which no stair can show), and
// each Canvas whose antialiasing is turned off.
QList<Edge> qmlEdges(const QString &file, const QString &text);

// C++ files read together, as a painter is handed from one function to another across them.
struct CppFile
{
    QString file;
    QString text;
};

// The painter calls that draw a path, an ellipse, an arc, a polygon or a line with a painter whose
// antialiasing is not on at that point: set on it before the call in its function, handed in by
// every caller with it on, or given to the `paint()` of an item whose constructor turns its
// antialiasing on.
QList<Edge> cppEdges(const QList<CppFile> &files);

// Every such outline in the QML and C++ files under `folders` (relative to `sourceRoot`).
QList<Edge> edgesUnder(const QString &sourceRoot, const QStringList &folders);

// The outlines drawn without antialiasing on purpose, each with its reason:
//   keep: <file> <where>
//   why: <reason>
struct Listed
{
    QString file;
    QString where;
    QString why;
    int line = 0;
};
struct List
{
    QList<Listed> entries;
    QString error;
};
List parse(const QString &text);
const List &projectList();

// Each outline the list does not keep, and each entry that matches none any more.
QStringList faults(const QList<Edge> &edges, const List &list);

} // namespace SmoothEdges
