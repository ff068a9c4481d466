import QtQuick
import QtQuick.Controls
import Sarvel

// A button of a dark sheet: a quiet plate, or the accent when it is the sheet's main action.
// Disabled, it stays dark and dims its label, so it never turns into a light stock button.
Button {
    id: control
    property bool prominent: false
    property color accent: SquircleTokens.accentColor("focus")

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font: AppFont.appFont(13, AppFont.Semibold)
    leftPadding: 16; rightPadding: 16; topPadding: 8; bottomPadding: 8
    Accessible.name: text

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: control.enabled ? "white" : Qt.rgba(1, 1, 1, 0.35)
    }
    background: Rectangle {
        implicitWidth: 72
        implicitHeight: 32
        radius: 9
        color: {
            if (!control.enabled)
                return Qt.rgba(1, 1, 1, 0.05)
            if (control.prominent)
                return control.down ? Qt.darker(control.accent, 1.25) : control.hovered ? Qt.lighter(control.accent, 1.1) : control.accent
            return Qt.rgba(1, 1, 1, control.down ? 0.16 : control.hovered ? 0.12 : 0.08)
        }
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? Qt.rgba(1, 1, 1, 0.7) : Qt.rgba(1, 1, 1, control.enabled ? 0.12 : 0.06)
    }
}
