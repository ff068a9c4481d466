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
// - A control is cut when an item that clips it (between it and the area it scrolls in) leaves
//   part of it out, or when it reaches past the end of that area, where no scrolling brings it
//   whole into view.
// - A page that scrolls holds its lists as plain columns: an area whose content runs past its own
//   height (it scrolls, or hides rows) inside an area that scrolls up and down is refused, unless
//   the view asks for it on purpose (`innerScrollsMeant`, with why).
// - A dialog, a question, a sheet or a menu (a popup, an item a screen reader hears as a dialog or
//   an alert) is seen whole where it opens: nothing clips or scrolls any of it away, no part of it
//   lies past the window's edge, and it is no taller than the window.
// - The window's own title strip (its menu titles and window buttons, which are controls like any
//   other) is crossed by nothing: no line, fill, text or picture runs into one of them unless it
//   lies whole beneath it, as a background does.

#include "ScreenCheck.h"

#include <QAccessible>
#include <QColor>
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
    // Object names of scrolling areas a test's own scene may hold inside a page that scrolls,
    // besides those the views ask for (`LayoutCheck::innerScrollsMeant`).
    QStringList mayScrollInside;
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

// The scrolling areas the views hold inside a page that scrolls on purpose, by object name, and
// why each one scrolls on its own. None does today: the areas that scroll by themselves (the
// assignment picker, a long assignment description, the habit editor's form, What's New's points)
// stand in sheets and panels that do not scroll.
inline const QList<std::pair<QString, QString>> &innerScrollsMeant()
{
    static const QList<std::pair<QString, QString>> meant{};
    return meant;
}

// A Flickable whose content runs past its own height: it scrolls up and down, or hides what lies
// below.
inline bool overflowsDown(const QQuickItem *f)
{
    return f->property("contentHeight").toReal() > f->height() + 1;
}

// A Flickable that may move up and down: not one that only pans sideways, by its direction or, left
// to choose its own, by its content being wider and no taller than itself.
inline bool scrollsUpAndDown(const QQuickItem *f)
{
    if (!isFlickable(f))
        return false;
    const int direction = f->property("flickableDirection").toInt();
    if (direction == 0x1) // Flickable.HorizontalFlick
        return false;
    if (direction == 0x0 || direction == 0xc) // Flickable.AutoFlickDirection, Flickable.AutoFlickIfNeeded
        return !(f->property("contentWidth").toReal() > f->width() + 1 && !overflowsDown(f));
    return true;
}

// The part of a Flickable's content that scrolling can bring into view, in the coordinates of
// its content item.
inline QRectF scrollableRange(const QQuickItem *f)
{
    const qreal w = std::max(f->property("contentWidth").toReal(), f->width());
    const qreal h = std::max(f->property("contentHeight").toReal(), f->height());
    return QRectF(f->property("originX").toReal(), f->property("originY").toReal(), w, h);
}

// The window's own title strip: its menu titles and window buttons.
inline bool inTitleStrip(const QQuickItem *item)
{
    const QString name = item->objectName();
    return name.startsWith(QLatin1String("windowMenu-")) || name.startsWith(QLatin1String("windowButton-"));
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
    if (inTitleStrip(item))
        return Kind::Control;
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

// A dialog, a question, a sheet or a menu: a popup's item, or what a screen reader hears as a
// dialog or an alert.
inline bool isQuestion(const QQuickItem *item)
{
    if (ScreenCheck::inherits(item, "QQuickPopupItem"))
        return true;
    const auto role = accessibleRole(item);
    return role && (*role == QAccessible::Dialog || *role == QAccessible::AlertMessage);
}

// Whether `item` puts anything on the screen of its own: a fill or an outline that is not
// transparent, a text, a picture or a painted shape.
inline bool drawsSomething(const QQuickItem *item)
{
    if (!(item->flags() & QQuickItem::ItemHasContents))
        return false;
    if (ScreenCheck::inherits(item, "QQuickText") || ScreenCheck::inherits(item, "QQuickTextInput") ||
        ScreenCheck::inherits(item, "QQuickTextEdit"))
        return !item->property("text").toString().isEmpty();
    const QVariant colour = item->property("color");
    if (!colour.isValid() || colour.value<QColor>().alpha() > 0)
        return true;
    const QObject *border = item->property("border").value<QObject *>();
    return (border && border->property("width").toReal() > 0) || item->property("borderWidth").toReal() > 0;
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
    // What draws something, for the title strip's crossings.
    QList<Seen> drawings;

    // Cut by a clipping item between it and the area it scrolls in, or reaching past the end of
    // that area. Says what cuts it; empty when nothing does.
    QString cutBy(const QQuickItem *item) const
    {
        const qreal slack = options.overlapSlack;
        const QRectF drawn = drawnRect(item);
        const QRectF scrolled = scrolledRect(item);
        for (const QQuickItem *i = item->parentItem(); i; i = i->parentItem()) {
            if (isFlickable(i)) {
                const auto *content = i->property("contentItem").value<QQuickItem *>();
                if (!content)
                    break;
                const QRectF inContent = content->mapRectFromScene(drawn);
                if (!contains(scrollableRange(i), inContent, slack))
                    return QLatin1String("the end of its scrolling ") + ScreenCheck::describe(i);
                break;
            }
            if (i->clip() && !contains(ScreenCheck::sceneRect(i), scrolled, slack))
                return QLatin1String("a clipping ") + ScreenCheck::describe(i);
        }
        return {};
    }

    void question(QQuickItem *q)
    {
        const qreal slack = options.overlapSlack;
        const QRectF drawn = ScreenCheck::sceneRect(q);
        if (drawn.height() > window.height() + slack)
            faults << QLatin1String("taller than the window, with no scrolling: ") + ScreenCheck::describe(q);
        else if (!contains(window, drawn, slack) || !contains(seenRect(q), drawn, slack))
            faults << QLatin1String("opens out of view: ") + ScreenCheck::describe(q);
    }

    // An area whose content runs past its height, inside an area that scrolls up and down.
    void innerScroll(QQuickItem *f)
    {
        if (!overflowsDown(f))
            return;
        for (const auto &meant : innerScrollsMeant())
            if (f->objectName() == meant.first)
                return;
        if (options.mayScrollInside.contains(f->objectName()))
            return;
        for (QQuickItem *i = f->parentItem(); i; i = i->parentItem())
            if (scrollsUpAndDown(i)) {
                faults << QLatin1String("a list that scrolls inside a page that scrolls: ") + ScreenCheck::describe(f) +
                        QLatin1String(" in ") + ScreenCheck::describe(i);
                return;
            }
    }

    // Nothing runs into a menu title or a window button of the title strip, beneath or above it,
    // but what lies whole beneath it.
    void titleStrip()
    {
        for (const Seen &strip : controls) {
            if (!inTitleStrip(strip.item))
                continue;
            for (const Seen &d : drawings) {
                if (d.item == strip.item || isAncestor(strip.item, d.item) || isAncestor(d.item, strip.item))
                    continue;
                const QRectF both = d.rect.intersected(strip.rect);
                if (both.width() <= 0.5 || both.height() <= 0.5 || d.rect.contains(strip.rect))
                    continue;
                faults << QLatin1String("crosses the window's title strip: ") + ScreenCheck::describe(d.item) +
                        QLatin1String(" over ") + ScreenCheck::describe(strip.item);
            }
        }
    }

    void text(QQuickItem *t, const QRectF &seen)
    {
        if (t->property("text").toString().isEmpty())
            return;
        const qreal slack = options.overlapSlack;
        if (const QString by = cutBy(t); !by.isEmpty()) {
            faults << QLatin1String("text cut by ") + by + QLatin1String(": ") + ScreenCheck::describe(t);
            return;
        }
        if (!contains(window, seen, slack))
            faults << QLatin1String("text outside the window: ") + ScreenCheck::describe(t);
    }

    void visit(QQuickItem *item)
    {
        if (!ScreenCheck::shown(item))
            return;
        // A question is judged where it opens, seen or not.
        if (isQuestion(item))
            question(item);
        const QRectF seen = seenRect(item);
        if (seen.width() <= 0.5 || seen.height() <= 0.5)
            return;
        if (ScreenCheck::inherits(item, "QQuickText"))
            text(item, seen);
        if (isFlickable(item))
            innerScroll(item);
        const Kind kind = kindOf(item);
        if (kind != Kind::None) {
            controls.append({item, seen, kind, ++painted});
            if (!contains(window, seen, options.overlapSlack))
                faults << QLatin1String("control outside the window: ") + ScreenCheck::describe(item);
            else if (const QString by = cutBy(item); !by.isEmpty())
                faults << QLatin1String("control cut by ") + by + QLatin1String(": ") + ScreenCheck::describe(item);
        }
        if (drawsSomething(item))
            drawings.append({item, seen, Kind::None, painted});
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

// Every layout fault under `scope` in its window: overlapping controls, cut texts and controls,
// controls and texts past the window's edge, lists that scroll inside a page that scrolls,
// questions out of view, crossings of the title strip, and the screen check's faults. Empty when
// the page holds.
inline QStringList faults(QQuickItem *scope, const LayoutCheckOptions &options = {})
{
    if (!scope || !scope->window())
        return {QStringLiteral("no scene to check")};
    Walk walk{options, QRectF(0, 0, scope->window()->width(), scope->window()->height()), {}, {}, 0, {}};
    walk.visit(scope);
    walk.overlaps();
    walk.titleStrip();
    QStringList found = ScreenCheck::faults(scope, {}, options.screen) + walk.faults;
    found.removeDuplicates();
    return found;
}

} // namespace LayoutCheck
