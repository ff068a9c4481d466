import QtQuick
import QtQuick.Controls
import Sarvel

// The button of the dark surfaces and sheets: a quiet plate with a white label and an optional
// symbol, or the accent when it is the surface's main action (`prominent`). Disabled, it stays
// dark and dims its label, so it never turns into a light stock button. Enter, Return and Space
// press it when it has the keyboard focus.
Button {
    id: control
    property bool prominent: false
    property color accent: SquircleTokens.accentColor("focus")
    // A symbol drawn before the label, or alone when there is no label.
    property string symbol
    property color textColor: "white"
    // What a screen reader announces; the label by default.
    property string accessibleName: text

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    // A standard button's label: the interface face at medium weight (the semibold 13 would be
    // the display face, meant for titles).
    font: AppFont.appFont(13, AppFont.Medium)
    leftPadding: text.length > 0 ? 16 : 8
    rightPadding: leftPadding
    topPadding: 8
    bottomPadding: 8
    Accessible.name: accessibleName
    Keys.onReturnPressed: (event) => { event.accepted = true; if (enabled) clicked() }
    Keys.onEnterPressed: (event) => { event.accepted = true; if (enabled) clicked() }

    contentItem: Row {
        spacing: 6
        SymbolIcon {
            visible: control.symbol.length > 0
            anchors.verticalCenter: parent.verticalCenter
            width: 12; height: 12
            name: control.symbol
            color: control.enabled ? control.textColor : Ink.textHint
        }
        Text {
            visible: control.text.length > 0
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            textFormat: Text.PlainText
            font: control.font
            color: control.enabled ? control.textColor : Ink.textHint
        }
    }
    background: CardShape {
        objectName: "obsidianButtonPlate"
        implicitWidth: control.text.length > 0 ? 72 : 28
        implicitHeight: control.text.length > 0 ? 32 : 28
        radius: 9
        borderInside: true
        color: {
            if (!control.enabled)
                return Ink.fillField
            if (control.prominent)
                return control.down ? Qt.darker(control.accent, 1.25) : control.hovered ? Qt.lighter(control.accent, 1.1) : control.accent
            return Ink.white(control.down ? 0.16 : control.hovered ? 0.12 : 0.08)
        }
        borderWidth: control.visualFocus ? 2 : 1
        borderColor: control.visualFocus ? Ink.white(0.7) : Ink.white(control.enabled ? 0.12 : 0.06)
    }
}
