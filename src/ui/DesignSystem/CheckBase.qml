import QtQuick
import QtQuick.Templates as T
import Sarvel

// ButtonBase for a control a screen reader must hear as a check box (a switch, a box to tick):
// the same focus, ring and presses. Qt 6.4 tells a screen reader "check box" only for a
// checkable button, so it is checkable, but a press leaves the state where it is: the owner
// binds `checked` and flips it when the control asks (`clicked`). Space ticks it; Return and
// Enter go on to what holds it, whose default action they press, as on any check box.
T.CheckBox {
    id: control
    property string accessibleName: text
    property string accessibleDescription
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
    checkable: true
    nextCheckState: function() { return checkState }
    hoverEnabled: false
    padding: 0
    spacing: 0
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    Accessible.role: Accessible.CheckBox
    Accessible.name: accessibleName
    Accessible.description: accessibleDescription
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.focusable: true
    Accessible.focused: activeFocus
    Accessible.onPressAction: control.activate()
    Accessible.onToggleAction: control.activate()
    // Space is the template's own (pressed while held, clicked on release).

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
