import QtQuick
import QtQuick.Controls
import Sarvel

// A number box on the dark surfaces: the value typed or stepped with the small arrows (or the
// arrow keys and the wheel). `pad` writes single digits with a leading zero.
SpinBox {
    id: box
    property bool pad: false
    editable: true
    font: AppFont.appFont(13)
    implicitWidth: 76
    implicitHeight: 30
    leftPadding: 10
    rightPadding: 24
    textFromValue: (v) => (box.pad && v < 10 ? "0" : "") + v
    valueFromText: (t) => parseInt(t, 10)
    background: CardShape {
        radius: 8
        borderInside: true
        color: Ink.fillControl
        borderWidth: 1
        borderColor: box.activeFocus ? Ink.edgeFocus : Ink.edge
    }
    contentItem: TextInput {
        text: box.displayText
        font: box.font
        color: "white"
        selectionColor: Ink.selection
        selectedTextColor: "white"
        horizontalAlignment: Qt.AlignLeft
        verticalAlignment: Qt.AlignVCenter
        readOnly: !box.editable
        validator: box.validator
        inputMethodHints: Qt.ImhDigitsOnly
    }
    up.indicator: Item {
        x: box.width - width - 4
        y: 3
        width: 16
        height: box.height / 2 - 3
        SymbolIcon {
            anchors.centerIn: parent
            width: 8; height: 8
            rotation: -90
            name: "chevron.right"
            color: Ink.white(box.up.pressed ? 1 : 0.6)
        }
    }
    down.indicator: Item {
        x: box.width - width - 4
        y: box.height / 2
        width: 16
        height: box.height / 2 - 3
        SymbolIcon {
            anchors.centerIn: parent
            width: 8; height: 8
            rotation: 90
            name: "chevron.right"
            color: Ink.white(box.down.pressed ? 1 : 0.6)
        }
    }
}
