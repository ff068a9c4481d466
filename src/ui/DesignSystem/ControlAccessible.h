#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleObject>
#include <QAccessibleValueInterface>

class QQuickItem;

// What a screen reader is told of a button (a ButtonBase: Qt Quick Templates' buttons that are no
// check boxes) or a slider: its name, role, place, presses and states (checked, selected) as Qt
// Quick tells them, a button's value (`accessibleValue`, told first in its description: the
// desktop's bus carries a text value for no button), a slider's value with its range and step
// (Qt Quick 6.4 tells a slider's range as 0 to 0), and also whether it can be used. Qt 6.4 tells
// every Qt Quick item as enabled, so a button that does nothing yet (the commitment gate's confirm
// while it counts, "Create Account" before the form is complete) was announced as available; this
// one reads as unavailable while the button is disabled. Check boxes keep Qt Quick's own
// interface: told through this one, the desktop's accessibility bus lost them from the window's
// tree.
class ControlAccessible : public QAccessibleObject, public QAccessibleActionInterface, public QAccessibleValueInterface
{
public:
    explicit ControlAccessible(QQuickItem *item);

    // Puts the factory in place (once): every button and slider made after this is told through it.
    static void install();

    QQuickItem *item() const;

    QWindow *window() const override;
    QRect rect() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

    // A slider's value: moved as by its keys (the owner hears `moved`, as from a drag).
    QVariant currentValue() const override;
    void setCurrentValue(const QVariant &value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    // The items a screen reader sees as the children of `item`: the nearest ones below it that
    // carry accessibility (an `Accessible` attached object) and are not ignored.
    static QList<QQuickItem *> accessibleChildren(const QQuickItem *item);
    // The `Accessible` attached object of `item`, or null.
    static QObject *accessibleOf(const QQuickItem *item);
};
