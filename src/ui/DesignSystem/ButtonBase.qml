import QtQuick
import QtQuick.Templates as T
import Sarvel

// What every pressable control of the design system shares: Tab reaches it and a click does not
// take the focus; Space, Return and Enter press it; a screen reader gets its name, role and state
// and can press it; the keyboard ring shows while it has the focus. Each control brings its own
// background and content.
// It never writes `checked`: a control that stands for a value emits what the student asked for
// and its owner sets the value it binds.
T.AbstractButton {
    id: control
    property string accessibleName: text
    property string accessibleDescription
    // What the control stands at ("Blocked", "Done today"): a screen reader hears it after the
    // name, before the description.
    property string accessibleValue
    // What QML reads; a screen reader hears the template's own role, a button (Qt 6.4 takes a
    // control's role from its C++ type), so a control that is a check box is a CheckBase.
    property int accessibleRole: Accessible.Button
    // The ring: around `focusFrame` (the control itself unless a part of it is the visible
    // shape), `focusMargin` outside it when negative, with its own corner radius and colour.
    property Item focusFrame: null
    property real focusMargin: -3
    property real focusRingRadius: 11
    property color focusColor: Ink.white(0.45)
    property real focusZ: 10
    // The pointing hand over the control while it can be pressed.
    property bool pointingCursor: true

    focusPolicy: Qt.TabFocus
    checkable: false
    hoverEnabled: false
    padding: 0
    spacing: 0
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    Accessible.role: accessibleRole
    Accessible.name: accessibleName
    Accessible.description: accessibleDescription
    Accessible.checkable: accessibleRole === Accessible.CheckBox
    Accessible.checked: checked
    Accessible.focusable: true
    Accessible.focused: activeFocus
    Accessible.onPressAction: control.activate()
    Accessible.onToggleAction: control.activate()
    // Space is the template's own (pressed while held, clicked on release).
    Keys.onReturnPressed: (event) => { event.accepted = true; control.activate() }
    Keys.onEnterPressed: (event) => { event.accepted = true; control.activate() }

    // A press that did not come from the pointer: the key or the screen reader.
    function activate() {
        if (enabled)
            clicked()
    }

    HoverHandler {
        enabled: control.pointingCursor && control.enabled
        cursorShape: Qt.PointingHandCursor
    }
    FocusRing {
        owner: control
    }
}
