#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <limits>

// Children laid out left to right in rows, a new row whenever the next child would pass the
// available width, like words in a paragraph.
namespace WrapRows {

struct Item
{
    int index = 0;
    QSizeF size;
};

struct Row
{
    QList<Item> items;
    double width = 0;
    double height = 0;
};

inline constexpr double unbounded = std::numeric_limits<double>::infinity();

// Always at least one row; with no children the single empty row.
QList<Row> rows(const QList<QSizeF> &sizes, double spacing, double width);
// The size wanted under an available width (`unbounded` when none is proposed).
QSizeF size(const QList<QSizeF> &sizes, double spacing, double rowSpacing, double width);
// Top-leading corner of each child, in child order, inside a rectangle at (0, 0) of `width`.
QList<QPointF> positions(const QList<QSizeF> &sizes, double spacing, double rowSpacing, double width);

} // namespace WrapRows
