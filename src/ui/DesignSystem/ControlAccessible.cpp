#include "ControlAccessible.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace {

QAccessibleInterface *controlAccessibleFactory(const QString &, QObject *object)
{
    // Buttons only: a check box told through this interface went missing from the tree the
    // desktop's accessibility bus hands screen readers.
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item || !object->inherits("QQuickAbstractButton") || object->inherits("QQuickCheckBox"))
        return nullptr;
    // As Qt Quick: an item with no accessibility, or one set to be ignored, has no interface.
    QObject *accessible = ControlAccessible::accessibleOf(item);
    if (!accessible || accessible->property("ignored").toBool())
        return nullptr;
    return new ControlAccessible(item);
}

void collectAccessibleChildren(const QQuickItem *item, QList<QQuickItem *> *out)
{
    for (QQuickItem *child : item->childItems()) {
        QObject *accessible = ControlAccessible::accessibleOf(child);
        if (accessible && !accessible->property("ignored").toBool())
            out->append(child);
        else
            collectAccessibleChildren(child, out);
    }
}

// Whether any of the control shows inside the window and every clipping item around it: a
// control scrolled out of its page is there but not on screen.
// A control inside a layer faded out to nothing (a page made ahead beneath the one shown, a
// sheet on its way in) is as unseen as a hidden one.
bool fadedOut(const QQuickItem *control)
{
    for (const QQuickItem *i = control; i; i = i->parentItem()) {
        if (qFuzzyIsNull(i->opacity()))
            return true;
    }
    return false;
}

bool outOfSight(QQuickItem *control)
{
    QRectF seen = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
    for (QQuickItem *p = control->parentItem(); p && !seen.isEmpty(); p = p->parentItem()) {
        if (p->clip())
            seen &= p->mapRectToScene(QRectF(0, 0, p->width(), p->height()));
    }
    if (QQuickWindow *w = control->window())
        seen &= QRectF(0, 0, w->width(), w->height());
    return seen.isEmpty();
}

} // namespace

ControlAccessible::ControlAccessible(QQuickItem *item) : QAccessibleObject(item)
{}

void ControlAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&controlAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

QQuickItem *ControlAccessible::item() const
{
    return static_cast<QQuickItem *>(object());
}

QObject *ControlAccessible::accessibleOf(const QQuickItem *item)
{
    if (!item)
        return nullptr;
    for (QObject *child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child;
    }
    return nullptr;
}

QList<QQuickItem *> ControlAccessible::accessibleChildren(const QQuickItem *item)
{
    QList<QQuickItem *> out;
    collectAccessibleChildren(item, &out);
    return out;
}

QWindow *ControlAccessible::window() const
{
    return item()->window();
}

QRect ControlAccessible::rect() const
{
    QQuickItem *control = item();
    if (!control->window())
        return {};
    const QPoint at = control->window()->mapToGlobal(control->mapToScene(QPointF(0, 0)).toPoint());
    return {at, QSize(int(control->width()), int(control->height()))};
}

QAccessibleInterface *ControlAccessible::parent() const
{
    // The nearest item above that carries accessibility; the window at its content item.
    QQuickItem *control = item();
    QQuickWindow *window = control->window();
    QQuickItem *content = window ? window->contentItem() : nullptr;
    for (QQuickItem *above = control->parentItem(); above; above = above->parentItem()) {
        if (above == content)
            return QAccessible::queryAccessibleInterface(window);
        QObject *accessible = accessibleOf(above);
        if (accessible && !accessible->property("ignored").toBool())
            return QAccessible::queryAccessibleInterface(above);
    }
    return nullptr;
}

QAccessibleInterface *ControlAccessible::child(int index) const
{
    const QList<QQuickItem *> children = accessibleChildren(item());
    if (index < 0 || index >= children.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(children.at(index));
}

int ControlAccessible::childCount() const
{
    return int(accessibleChildren(item()).size());
}

int ControlAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    return int(accessibleChildren(item()).indexOf(qobject_cast<QQuickItem *>(child->object())));
}

QAccessibleInterface *ControlAccessible::childAt(int x, int y) const
{
    if (item()->clip() && !rect().contains(x, y))
        return nullptr;
    const QList<QQuickItem *> children = accessibleChildren(item());
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(*it);
        if (!face)
            continue;
        if (QAccessibleInterface *inner = face->childAt(x, y))
            return inner;
        if (!face->state().invisible && face->rect().contains(x, y))
            return face;
    }
    return nullptr;
}

QString ControlAccessible::text(QAccessible::Text t) const
{
    QObject *accessible = accessibleOf(item());
    if (!accessible)
        return {};
    switch (t) {
    case QAccessible::Name:
        return accessible->property("name").toString();
    case QAccessible::Description:
        return accessible->property("description").toString();
    default:
        return {};
    }
}

QAccessible::Role ControlAccessible::role() const
{
    QObject *accessible = accessibleOf(item());
    bool ok = false;
    const int value = accessible ? accessible->property("role").toInt(&ok) : 0;
    return ok ? QAccessible::Role(value) : QAccessible::Button;
}

QAccessible::State ControlAccessible::state() const
{
    QAccessible::State st;
    QQuickItem *control = item();
    if (QObject *accessible = accessibleOf(control)) {
        st.checkable = accessible->property("checkable").toBool();
        st.checked = accessible->property("checked").toBool();
        st.focusable = accessible->property("focusable").toBool();
        st.focused = accessible->property("focused").toBool();
        st.pressed = accessible->property("pressed").toBool();
        st.defaultButton = accessible->property("defaultButton").toBool();
        st.checkStateMixed = accessible->property("checkStateMixed").toBool();
    }
    if (!control->window() || !control->window()->isVisible() || !control->isVisible() || fadedOut(control))
        st.invisible = true;
    else if (outOfSight(control))
        st.offscreen = true;
    if (control->activeFocusOnTab())
        st.focusable = true;
    if (control->hasActiveFocus())
        st.focused = true;
    // What Qt Quick leaves out: a control that cannot be used says so.
    if (!control->isEnabled())
        st.disabled = true;
    return st;
}

void *ControlAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

QStringList ControlAccessible::actionNames() const
{
    // A button and a check box alike are pressed and toggled by their own handler.
    QStringList names{pressAction(), toggleAction()};
    if (state().focusable)
        names << setFocusAction();
    return names;
}

void ControlAccessible::doAction(const QString &actionName)
{
    if (actionName == setFocusAction()) {
        item()->forceActiveFocus(Qt::OtherFocusReason);
        return;
    }
    QObject *accessible = accessibleOf(item());
    if (!accessible)
        return;
    // The control's own handler (`Accessible.onPressAction`) decides; a disabled one does nothing.
    if (actionName == pressAction())
        QMetaObject::invokeMethod(accessible, "pressAction");
    else if (actionName == toggleAction())
        QMetaObject::invokeMethod(accessible, "toggleAction");
}

QStringList ControlAccessible::keyBindingsForAction(const QString &) const
{
    return {};
}
