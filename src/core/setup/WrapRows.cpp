#include "WrapRows.h"

namespace WrapRows {

QList<Row> rows(const QList<QSizeF> &sizes, double spacing, double width)
{
    QList<Row> list{Row{}};
    for (int i = 0; i < sizes.size(); ++i) {
        const double w = sizes[i].width();
        const double h = sizes[i].height();
        Row r = list.takeLast();
        double gap = 0;
        if (!r.items.isEmpty()) {
            if (spacing + r.width + w > width) {
                list.append(r);
                r = Row{};
            } else {
                gap = spacing;
            }
        }
        if (r.height <= h)
            r.height = h;
        r.items.append(Item{i, sizes[i]});
        r.width += w + gap;
        list.append(r);
    }
    return list;
}

QSizeF size(const QList<QSizeF> &sizes, double spacing, double rowSpacing, double width)
{
    const QList<Row> list = rows(sizes, spacing, width);
    double height = rowSpacing * qMax<qsizetype>(0, list.size() - 1);
    double widest = 0;
    for (const Row &r : list) {
        height += r.height;
        widest = qMax(widest, r.width);
    }
    return {widest, height};
}

QList<QPointF> positions(const QList<QSizeF> &sizes, double spacing, double rowSpacing, double width)
{
    QList<QPointF> out(sizes.size());
    double y = 0;
    for (const Row &r : rows(sizes, spacing, width)) {
        double x = 0;
        for (const Item &item : r.items) {
            out[item.index] = QPointF(x, y);
            x += item.size.width() + spacing;
        }
        y += r.height + rowSpacing;
    }
    return out;
}

} // namespace WrapRows
