import QtQuick
import QtQuick.Controls
import Sarvel

// A caption over a one-line entry on a faint rounded plate. The owner binds `text` and takes
// `edited` and `submitted`; the field never writes the owner's value itself.
Column {
    id: field
    property string label
    property string placeholder
    property bool secure: false
    property string text
    property alias input: entry
    signal edited(string text)
    signal submitted()

    spacing: 6
    width: parent ? parent.width : 300

    TrackedCaption {
        text: field.label
        color: Ink.textFaint
    }
    TextField {
        id: entry
        width: field.width
        text: field.text
        placeholderText: field.placeholder
        placeholderTextColor: Ink.placeholder
        echoMode: field.secure ? TextInput.Password : TextInput.Normal
        color: "white"
        font: AppFont.appFont(14)
        leftPadding: 14
        rightPadding: 14
        topPadding: 11
        bottomPadding: 11
        selectByMouse: true
        Accessible.name: field.label
        // A solid plate under the faint white, so the fibres behind the card stay out of the text.
        background: CardShape {
            radius: 12
            color: "#141318"
            CardShape {
                anchors.fill: parent
                radius: parent.radius
                borderInside: true
                color: Ink.fillField
                borderWidth: 1
                borderColor: Ink.fieldBorder
            }
        }
        onTextEdited: field.edited(text)
        onAccepted: field.submitted()
        // Return is the field's own (`submitted`): it goes no further, to no default action around.
        Keys.priority: Keys.AfterItem
        Keys.onReturnPressed: (event) => event.accepted = true
        Keys.onEnterPressed: (event) => event.accepted = true
    }
}
