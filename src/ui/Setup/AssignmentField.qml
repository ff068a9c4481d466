import QtQuick
import QtQuick.Controls
import Sarvel

// The assignment goal: a prompt to link a source, or the chosen assignment with its picker.
Item {
    id: field
    property var model
    property color accent: "white"
    signal linkRequested()
    implicitHeight: model.isLinked ? linked.height : unlinked.height
    height: implicitHeight

    Item {
        id: unlinked
        visible: !field.model.isLinked
        width: parent.width
        height: unlinkedRow.implicitHeight + 24
        FieldBackground { anchors.fill: parent }
        Row {
            id: unlinkedRow
            x: 12; y: 12
            width: parent.width - 24
            spacing: 12
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 14; height: 14
                name: "graduationcap.fill"
                pointSize: 14
                color: field.accent
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 26 - linkButton.width - 24
                spacing: 2
                Text {
                    text: "Link Canvas to pick an assignment"
                    font: AppFont.appFont(13, AppFont.Semibold)
                    color: "white"
                }
                Text {
                    width: parent.width
                    text: "Uses your Canvas access token or calendar feed, stored in your keyring."
                    font: AppFont.appFont(11)
                    color: Ink.textCaption
                    wrapMode: Text.WordWrap
                }
            }
            BorderGlowButton {
                id: linkButton
                objectName: "linkCanvasButton"
                anchors.verticalCenter: parent.verticalCenter
                accent: field.accent
                isProminent: true
                onClicked: field.linkRequested()
                Text {
                    leftPadding: 14; rightPadding: 14; topPadding: 7; bottomPadding: 7
                    text: "Link Canvas"
                    font: AppFont.appFont(12, AppFont.Bold)
                    color: "white"
                }
            }
        }
    }

    Item {
        id: linked
        visible: field.model.isLinked
        width: parent.width
        height: linkedRow.implicitHeight + 20
        Accessible.role: Accessible.Button
        Accessible.name: "Canvas assignment"
        Accessible.description: field.model.assignmentAccessibleValue
        Accessible.onPressAction: picker.open()
        FieldBackground { anchors.fill: parent }
        Row {
            id: linkedRow
            x: 12; y: 10
            width: parent.width - 24
            spacing: 10
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 14; height: 14
                name: "graduationcap.fill"
                pointSize: 14
                color: field.accent
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 48
                spacing: 2
                Text {
                    width: parent.width
                    text: field.model.hasSelectedAssignment ? field.model.assignmentTitle : field.model.assignmentPlaceholder
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: field.model.hasSelectedAssignment ? AppFont.appFont(13, AppFont.Semibold) : AppFont.appFont(13)
                    color: field.model.hasSelectedAssignment ? "white" : Ink.textCaption
                }
                Text {
                    visible: field.model.hasSelectedAssignment
                    width: parent.width
                    text: field.model.assignmentSubtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: AppFont.appFont(11)
                    color: Ink.textCaption
                }
            }
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 10; height: 10
                name: "chevron.up.chevron.down"
                pointSize: 10
                color: Ink.textDim
            }
        }
        TapHandler { onTapped: picker.open() }
        Popup {
            id: picker
            objectName: "assignmentPicker"
            y: linked.height + 4
            padding: 0
            // Escape closes the picker first, then the keys go back to the card.
            focus: true
            onClosed: field.forceActiveFocus()
            background: CardShape { color: "#15151b"; radius: 12; borderInside: true; borderWidth: 1; borderColor: Ink.divider }
            contentItem: AssignmentPickerPopover {
                selectedID: field.model.selectedAssignmentID
                onChosen: (id) => {
                    field.model.chooseAssignment(id)
                    picker.close()
                }
            }
        }
    }
}
