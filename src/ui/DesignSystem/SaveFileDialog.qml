pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Sarvel

// The save dialog, drawn inside the window in the app's dark look: the name to save as, the
// folder it goes in (starting in the documents folder) with its folders to open and its files of
// the same type, and Save. `ask` opens it; it answers `accepted` with the whole path, or
// `rejected` when it closes without one.
Popup {
    id: dialog
    objectName: "saveFileDialog"
    // The file type: its suffix without the dot, and its name for the list's caption.
    property alias suffix: rules.suffix
    property alias typeName: rules.typeName
    signal accepted(string path)
    signal rejected()

    function ask(proposedName) {
        answered = false
        rules.begin(proposedName)
        open()
    }

    property bool answered: false
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    // A sheet in the window's layers: it gives the keyboard back to its opener as it closes.
    KeyLayer { open: dialog.visible; scope: dialog.contentItem }
    dim: true
    closePolicy: Popup.CloseOnEscape
    padding: 22
    width: Math.min(520, parent ? parent.width - 48 : 520)
    height: Math.min(460, parent ? parent.height - 48 : 460)
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }
    background: CardShape { radius: 14; borderInside: true; borderWidth: 1; color: Qt.rgba(0.09, 0.09, 0.11, 1); borderColor: Ink.divider }
    onOpened: nameField.forceActiveFocus()
    onClosed: if (!answered) dialog.rejected()

    SaveDialogModel {
        id: rules
        onChosen: (path) => {
            dialog.answered = true
            dialog.close()
            dialog.accepted(path)
        }
    }

    // An id on a control's own item: Qt makes it at once instead of deferring it; it is shown anyway.
    contentItem: Item { // qmllint disable deferred-property-id
        Accessible.role: Accessible.Dialog
        Accessible.name: "Save"
        Column {
            id: top
            width: parent.width
            spacing: 12
            Text {
                text: "Save"
                font: AppFont.appFont(15, AppFont.Semibold)
                color: "white"
            }
            Row {
                width: parent.width
                spacing: 10
                Text {
                    id: nameLabel
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Save As"
                    font: AppFont.appFont(12, AppFont.Medium)
                    color: Ink.textSecondary
                }
                ObsidianTextField {
                    id: nameField
                    objectName: "saveFileName"
                    width: parent.width - nameLabel.width - parent.spacing
                    text: rules.fileName
                    onTextEdited: rules.fileName = text
                    onAccepted: rules.save()
                    Accessible.name: "Save As"
                }
            }
            Row {
                width: parent.width
                spacing: 6
                QuietAction {
                    id: upButton
                    objectName: "saveFileUp"
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "chevron.left"
                    text: "Up"
                    enabled: rules.canGoUp
                    opacity: enabled ? 1 : 0.4
                    onClicked: rules.goUp()
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - upButton.width - parent.spacing
                    Text {
                        width: parent.width
                        text: rules.folderTitle
                        textFormat: Text.PlainText
                        font: AppFont.appFont(13, AppFont.Semibold)
                        color: Ink.textBright
                        elide: Text.ElideMiddle
                    }
                    Text {
                        width: parent.width
                        text: rules.folder
                        textFormat: Text.PlainText
                        font: AppFont.appFont(11)
                        color: Ink.textCaption
                        elide: Text.ElideMiddle
                    }
                }
            }
        }
        CardShape {
            id: listFrame
            anchors { top: top.bottom; topMargin: 12; bottom: bottom.top; bottomMargin: 12; left: parent.left; right: parent.right }
            radius: 10
            borderInside: true
            borderWidth: 1
            color: Ink.fillField
            borderColor: Ink.fieldBorder
            clip: true
            ListView {
                id: entries
                objectName: "saveFileEntries"
                anchors.fill: parent
                anchors.margins: 4
                model: rules
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {
                    policy: entries.contentHeight > entries.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
                    contentItem: CardShape { implicitWidth: 4; radius: 2; color: Ink.fillStrong }
                }
                delegate: CardShape {
                    id: row
                    required property string name
                    required property bool isFolder
                    width: entries.width
                    height: 30
                    radius: 6
                    color: hover.hovered ? Ink.fillHover : "transparent"
                    Accessible.role: Accessible.ListItem
                    Accessible.name: name
                    Accessible.onPressAction: row.activate()
                    function activate() {
                        if (isFolder)
                            rules.openFolder(name)
                        else
                            rules.pickFile(name)
                    }
                    HoverHandler { id: hover }
                    TapHandler { onTapped: row.activate() }
                    // A folder: a tab over a body; a file: a page outline.
                    Item {
                        id: glyph
                        x: 10
                        width: 16; height: 12
                        anchors.verticalCenter: parent.verticalCenter
                        CardShape {
                            visible: row.isFolder
                            width: 7; height: 4; radius: 1.5
                            color: Ink.textFaint
                        }
                        CardShape {
                            visible: row.isFolder
                            y: 2; width: 16; height: 10; radius: 2
                            color: Ink.textFaint
                        }
                        CardShape {
                            visible: !row.isFolder
                            x: 3; width: 10; height: 12; radius: 2
                            borderInside: true
                            borderWidth: 1
                            color: "transparent"
                            borderColor: Ink.textDim
                        }
                    }
                    Text {
                        anchors { left: glyph.right; leftMargin: 10; right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                        text: row.name
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        font: AppFont.appFont(12)
                        color: row.isFolder ? Ink.textBody : Ink.textCaption
                    }
                }
            }
            Text {
                anchors.centerIn: parent
                visible: entries.count === 0 && !rules.loading
                text: rules.emptyText
                font: AppFont.appFont(12)
                color: Ink.textDim
            }
        }
        Item {
            id: bottom
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: Math.max(cancelButton.implicitHeight, saveButton.implicitHeight)
            Text {
                objectName: "saveFileMessage"
                anchors { left: parent.left; right: cancelButton.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
                text: rules.message
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                font: AppFont.appFont(11)
                // A refusal in the error lines' gold, never in the green of what worked.
                color: rules.messageTone === SaveDialogModel.Refusal ? SquircleTokens.textGold : Ink.textCaption
            }
            QuietAction {
                id: cancelButton
                anchors { right: saveButton.left; rightMargin: 6; verticalCenter: parent.verticalCenter }
                text: "Cancel"
                onClicked: dialog.close()
            }
            ObsidianButton {
                id: saveButton
                objectName: "saveFileSave"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                text: "Save"
                prominent: true
                enabled: !rules.loading
                onClicked: rules.save()
            }
        }
    }
}
