#pragma once

// What a student sees wrong in a page as the window lays it out, read from the scene's item
// tree: two controls over each other, a text cut by something that clips it, and a control or a
// text past the window's edge; with the screen check's own faults (a text cut where the view lets
// nothing elide, a piece of a card standing outside it). Only the view tests include this.
//
// The rules:
// - An item counts only where it is seen: visible, not transparent all the way up, of some size,
//   and through every Flickable above it (its viewport) and every item above it that clips. An
//   item scrolled out of its viewport or clipped away whole is not looked at.
// - A control is what a student presses, drags or types into: a Qt Quick control other than a
//   container or an indicator (buttons, check boxes, sliders, fields, combo boxes), an editable
//   text, an item a screen reader hears as a button, check box, radio button, link, tab, slider,
//   spin box, combo box or field, and a MouseArea that takes a button (an "area", which catches
//   the clicks beneath it). A pointer handler alone (a TapHandler, a DragHandler) makes no
//   control: it lets the press go on to what lies beneath, as the window's drag strip does.
// - Two controls overlap when what is seen of each covers more than `overlapSlack` points of the
//   other both ways. A control inside another (in the item tree) is part of it, and a control
//   that lies whole on a larger one and is drawn after it stands on it (the steps on a pill that
//   is pressed as a whole, a button on a row that opens when clicked); drawn beneath it, it is
//   covered.
// - A text is cut when its line runs under an item that clips it (not a Flickable's viewport,
//   which it scrolls out of), or past the window.
// - A control or a text lies outside the window when what is seen of it reaches past the
//   window's edge.

#include "ScreenCheck.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QStringList>

#include <algorithm>
#include <optional>

struct LayoutCheckOptions
{
    // The screen check's options (texts that may elide, items that may stand outside a card).
    ScreenCheckOptions screen;
    // Object names of controls (and of items holding controls) that may lie over others: flags
    // the page stacks on purpose.
    QStringList mayOverlap;
    // How far two controls may reach into each other, and anything past the window's edge, in
    // points: antialiased edges and rounding.
    qreal overlapSlack = 2.0;
};

namespace LayoutCheck {

inline bool isFlickable(const QQuickItem *item)
{
    return ScreenCheck::inherits(item, "QQuickFlickable");
}

// Where `item` draws in the scene: a text's lines as laid out (its box may be wider or taller),
// any other item's rectangle.
inline QRectF drawnRect(const QQuickItem *item)
{
    if (ScreenCheck::inherits(item, "QQuickText"))
        return item->mapRectToScene(item->boundingRect());
    return ScreenCheck::sceneRect(item);
}

// What is seen of `item` in the scene: where it draws, cut by every Flickable and every clipping
// item above it. Empty when it is scrolled out or clipped away.
inline QRectF seenRect(const QQuickItem *item)
{
    QRectF r = drawnRect(item);
    for (const QQuickItem *i = item->parentItem(); i && !r.isEmpty(); i = i->parentItem())
        if (isFlickable(i) || i->clip())
            r = r.intersected(ScreenCheck::sceneRect(i));
    return r;
}

// Seen through its viewports only: what a clipping item beneath the nearest Flickable cuts of it
// is left in.
inline QRectF scrolledRect(const QQuickItem *item)
{
    QRectF r = drawnRect(item);
    for (const QQuickItem *i = item->parentItem(); i && !r.isEmpty(); i = i->parentItem())
        if (isFlickable(i))
            r = r.intersected(ScreenCheck::sceneRect(i));
    return r;
}

inline std::optional<QAccessible::Role> accessibleRole(const QQuickItem *item)
{
    for (const QObject *child : item->children())
        if (ScreenCheck::inherits(child, "QQuickAccessibleAttached")) {
            const QVariant role = child->property("role");
            if (role.isValid())
                return QAccessible::Role(role.toInt());
        }
    return std::nullopt;
}

enum class Kind { None, Control, Area };

inline Kind kindOf(const QQuickItem *item)
{
    using namespace ScreenCheck;
    if (inherits(item, "QQuickControl")) {
        for (const char *notPressed : {"QQuickPane", "QQuickPopupItem", "QQuickScrollBar", "QQuickScrollIndicator",
                                       "QQuickBusyIndicator", "QQuickProgressBar", "QQuickContainer", "QQuickToolTip"})
            if (inherits(item, notPressed))
                return Kind::None;
        return Kind::Control;
    }
    if (inherits(item, "QQuickTextInput"))
        return item->property("readOnly").toBool() ? Kind::None : Kind::Control;
    if (inherits(item, "QQuickTextEdit"))
        return item->property("readOnly").toBool() ? Kind::None : Kind::Control;
    if (const auto role = accessibleRole(item)) {
        switch (*role) {
        case QAccessible::Button:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ComboBox:
        case QAccessible::Slider:
        case QAccessible::SpinBox:
        case QAccessible::EditableText:
        case QAccessible::Link:
        case QAccessible::PageTab:
        case QAccessible::ButtonMenu:
        case QAccessible::MenuItem:
            return Kind::Control;
        default:
            break;
        }
    }
    // A MouseArea that takes a button catches the clicks on what it covers.
    if (inherits(item, "QQuickMouseArea"))
        return item->isEnabled() && item->property("acceptedButtons").toInt() != 0 ? Kind::Area : Kind::None;
    return Kind::None;
}

struct Seen
{
    QQuickItem *item;
    QRectF rect;
    Kind kind;
    int paintOrder; // later is drawn over earlier
};

// The children of `item` in the order they are drawn: by z, then as declared.
inline QList<QQuickItem *> paintOrder(const QQuickItem *item)
{
    QList<QQuickItem *> children = item->childItems();
    std::stable_sort(children.begin(), children.end(), [](QQuickItem *a, QQuickItem *b) { return a->z() < b->z(); });
    return children;
}

inline bool isAncestor(const QQuickItem *ancestor, const QQuickItem *item)
{
    for (const QQuickItem *i = item->parentItem(); i; i = i->parentItem())
        if (i == ancestor)
            return true;
    return false;
}

inline bool contains(const QRectF &outer, const QRectF &inner, qreal slack)
{
    return outer.adjusted(-slack, -slack, slack, slack).contains(inner);
}

struct Walk
{
    const LayoutCheckOptions &options;
    QRectF window;
    QList<Seen> controls;
    QStringList faults;
    int painted = 0;

    void text(QQuickItem *t, const QRectF &seen)
    {
        if (t->property("text").toString().isEmpty())
            return;
        const qreal slack = options.overlapSlack;
        // Cut by a clipping item between it and the viewport it scrolls in.
        const QRectF scrolled = scrolledRect(t);
        for (const QQuickItem *i = t->parentItem(); i; i = i->parentItem()) {
            if (isFlickable(i))
                break;
            if (i->clip() && !contains(ScreenCheck::sceneRect(i), scrolled, slack)) {
                faults << QLatin1String("text cut by a clipping ") + ScreenCheck::describe(i) + QLatin1String(": ") +
                        ScreenCheck::describe(t);
                return;
            }
        }
        if (!contains(window, seen, slack))
            faults << QLatin1String("text outside the window: ") + ScreenCheck::describe(t);
    }

    void visit(QQuickItem *item)
    {
        if (!ScreenCheck::shown(item))
            return;
        const QRectF seen = seenRect(item);
        if (seen.width() <= 0.5 || seen.height() <= 0.5)
            return;
        if (ScreenCheck::inherits(item, "QQuickText"))
            text(item, seen);
        const Kind kind = kindOf(item);
        if (kind != Kind::None) {
            controls.append({item, seen, kind, ++painted});
            if (!contains(window, seen, options.overlapSlack))
                faults << QLatin1String("control outside the window: ") + ScreenCheck::describe(item);
        }
        for (QQuickItem *child : paintOrder(item))
            visit(child);
    }

    void overlaps()
    {
        const qreal slack = options.overlapSlack;
        for (qsizetype a = 0; a < controls.size(); ++a) {
            for (qsizetype b = a + 1; b < controls.size(); ++b) {
                const Seen &x = controls[a];
                const Seen &y = controls[b];
                const QRectF both = x.rect.intersected(y.rect);
                if (both.width() <= slack || both.height() <= slack)
                    continue;
                if (isAncestor(x.item, y.item) || isAncestor(y.item, x.item))
                    continue;
                // A control lying whole on a larger one, drawn over it, stands on it.
                const Seen &under = x.paintOrder < y.paintOrder ? x : y;
                const Seen &over = x.paintOrder < y.paintOrder ? y : x;
                if (contains(under.rect, over.rect, slack))
                    continue;
                if (ScreenCheck::namedIn(x.item, options.mayOverlap, true) && ScreenCheck::namedIn(y.item, options.mayOverlap, true))
                    continue;
                faults << QLatin1String("controls overlap: ") + ScreenCheck::describe(x.item) + QLatin1String(" and ") +
                        ScreenCheck::describe(y.item);
            }
        }
    }
};

// Every layout fault under `scope` in its window: overlapping controls, cut texts, controls and
// texts past the window's edge, and the screen check's faults. Empty when the page holds.
inline QStringList faults(QQuickItem *scope, const LayoutCheckOptions &options = {})
{
    if (!scope || !scope->window())
        return {QStringLiteral("no scene to check")};
    Walk walk{options, QRectF(0, 0, scope->window()->width(), scope->window()->height()), {}, {}};
    walk.visit(scope);
    walk.overlaps();
    QStringList found = ScreenCheck::faults(scope, {}, options.screen) + walk.faults;
    found.removeDuplicates();
    return found;
}

} // namespace LayoutCheck
