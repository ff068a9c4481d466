#pragma once

// The colours a view gives its texts and marks by a rule, checked two ways: the colour the item
// was given (what the rule chose) and a pixel of that colour where it stands in the picture (that
// it was drawn so). A view whose colour lookup throws draws on with a default (black text on a
// dark panel, a white dot), which an ink count passes. Only the view tests include this.

#include "ScreenCheck.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QQuickItem>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdlib>

namespace ColourCheck {

// A text (or an item's object name, for a mark without text) and the colour it must have.
struct Expected
{
    QString what;
    QColor colour;
};

// Whether some pixel of `area` in `shot` lies within `tolerance` (summed over the channels) of
// `colour`.
inline bool drawn(const QImage &shot, const QRect &area, QColor colour, int tolerance = 45)
{
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) + std::abs(c.blue() - colour.blue()) <=
                tolerance)
                return true;
        }
    return false;
}

// Shown items under `root` whose text reads `what`, or whose object name is `what`.
inline QList<QQuickItem *> itemsShowing(QQuickItem *root, const QString &what)
{
    QList<QQuickItem *> out;
    QList<QQuickItem *> queue{root};
    while (!queue.isEmpty()) {
        QQuickItem *item = queue.takeFirst();
        if (ScreenCheck::shown(item) && (item->objectName() == what || item->property("text").toString() == what))
            out << item;
        queue += item->childItems();
    }
    return out;
}

// What is wrong with the colours of `expected` in the scene under `root`, pictured in `shot`: a
// text not shown, none of its items given the colour, or (for an opaque colour) the colour not
// drawn where it stands.
inline QStringList faults(QQuickItem *root, const QImage &shot, const QList<Expected> &expected)
{
    QStringList found;
    for (const Expected &e : expected) {
        const QList<QQuickItem *> items = itemsShowing(root, e.what);
        if (items.isEmpty()) {
            found << QStringLiteral("\"%1\" is not shown").arg(e.what);
            continue;
        }
        QStringList given;
        QQuickItem *right = nullptr;
        for (QQuickItem *item : items) {
            const QColor c = item->property("color").value<QColor>();
            given << c.name(QColor::HexArgb);
            if (c.rgba() == e.colour.rgba()) {
                right = item;
                break;
            }
        }
        if (!right)
            found << QStringLiteral("\"%1\" is %2, not %3").arg(e.what, given.join(QLatin1Char('/')), e.colour.name(QColor::HexArgb));
        else if (e.colour.alpha() == 255 && !drawn(shot, ScreenCheck::sceneRect(right).toAlignedRect(), e.colour))
            found << QStringLiteral("\"%1\" is given %2 but not drawn in it").arg(e.what, e.colour.name());
    }
    return found;
}

} // namespace ColourCheck
