#include "ControlAccessible.h"

#include <QMetaProperty>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace {

bool isSlider(const QObject *object)
{
    return object->inherits("QQuickSlider");
}

QAccessibleInterface *controlAccessibleFactory(const QString &, QObject *object)
{
    // Buttons and sliders only: a check box told through this interface went missing from the
    // tree the desktop's accessibility bus hands screen readers.
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item || !(object->inherits("QQuickAbstractButton") || isSlider(object)) || object->inherits("QQuickCheckBox"))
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

// Tells the bus that a control's value changed: a button's in its description, a slider's number.
class ValueNotice : public QObject
{
    Q_OBJECT
public:
    explicit ValueNotice(QQuickItem *control) : QObject(control) {}

public slots:
    void changed()
    {
        QAccessibleEvent event(parent(), QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
    // A slider's number.
    void moved()
    {
        QAccessibleValueChangeEvent event(parent(), parent()->property("value"));
        QAccessible::updateAccessibility(&event);
    }
};

} // namespace

ControlAccessible::ControlAccessible(QQuickItem *item) : QAccessibleObject(item)
{
    // A value changed is told to the bus, which readers hear it from.
    const QMetaObject *meta = item->metaObject();
    const QMetaProperty value = meta->property(meta->indexOfProperty(isSlider(item) ? "value" : "accessibleValue"));
    if (value.isValid() && value.hasNotifySignal() && !item->findChild<ValueNotice *>(QString(), Qt::FindDirectChildrenOnly)) {
        auto *notice = new ValueNotice(item);
        const QMetaObject *noticeMeta = notice->metaObject();
        QObject::connect(item, value.notifySignal(), notice,
                         noticeMeta->method(noticeMeta->indexOfSlot(isSlider(item) ? "moved()" : "changed()")));
    }
}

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
    case QAccessible::Value:
        return item()->property("accessibleValue").toString();
    case QAccessible::Description: {
        // The bus carries no text value for a button (a value there is a number, for sliders): a
        // control's value ("Blocked") is told first in its description, before its hint.
        const QString value = item()->property("accessibleValue").toString();
        const QString description = accessible->property("description").toString();
        if (value.isEmpty())
            return description;
        return description.isEmpty() ? value : value + QStringLiteral(". ") + description;
    }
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
        // The console's sidebar row, an Analytics tab, an account's row, a star of the rating.
        st.selectable = accessible->property("selectable").toBool();
        st.selected = accessible->property("selected").toBool();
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
    if (type == QAccessible::ValueInterface && isSlider(item()))
        return static_cast<QAccessibleValueInterface *>(this);
    return nullptr;
}

QStringList ControlAccessible::actionNames() const
{
    // A button and a check box alike are pressed and toggled by their own handler; a slider steps.
    QStringList names = isSlider(item()) ? QStringList{increaseAction(), decreaseAction()}
                                         : QStringList{pressAction(), toggleAction()};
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
    if (actionName == increaseAction() || actionName == decreaseAction()) {
        // A step, as the slider's arrow keys take it: the owner hears `moved` when it moved.
        if (item()->isEnabled() && isSlider(item())) {
            const QVariant before = item()->property("value");
            QMetaObject::invokeMethod(item(), actionName == increaseAction() ? "increase" : "decrease");
            if (item()->property("value") != before)
                QMetaObject::invokeMethod(item(), "moved");
        }
        return;
    }
    QObject *accessible = accessibleOf(item());
    if (!accessible || (actionName != pressAction() && actionName != toggleAction()))
        return;
    // A ButtonBase's own handler (`Accessible.onPressAction`) decides; a disabled one does
    // nothing. A Qt Quick Controls button has no handler there (nor a click of its own in Qt 6.4):
    // it says it was clicked, as its keys make it say.
    if (item()->metaObject()->indexOfMethod("activate()") < 0) {
        if (item()->isEnabled())
            QMetaObject::invokeMethod(item(), "clicked");
        return;
    }
    QMetaObject::invokeMethod(accessible, actionName == pressAction() ? "pressAction" : "toggleAction");
}

QStringList ControlAccessible::keyBindingsForAction(const QString &) const
{
    return {};
}

QVariant ControlAccessible::currentValue() const
{
    return item()->property("value");
}

void ControlAccessible::setCurrentValue(const QVariant &value)
{
    // As the slider's keys move it: its own bounds and steps, and the owner hears `moved`.
    if (!item()->isEnabled())
        return;
    const double before = item()->property("value").toDouble();
    item()->setProperty("value", value);
    if (!qFuzzyCompare(1.0 + before, 1.0 + item()->property("value").toDouble()))
        QMetaObject::invokeMethod(item(), "moved");
}

QVariant ControlAccessible::maximumValue() const
{
    return std::max(item()->property("from").toDouble(), item()->property("to").toDouble());
}

QVariant ControlAccessible::minimumValue() const
{
    return std::min(item()->property("from").toDouble(), item()->property("to").toDouble());
}

QVariant ControlAccessible::minimumStepSize() const
{
    return item()->property("stepSize");
}

#include "ControlAccessible.moc"
