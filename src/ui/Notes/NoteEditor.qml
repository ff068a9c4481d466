import QtQuick
import QtQuick.Controls
import Sarvel

// The open note, edited in place: every change of title or text is saved at once; Done and
// Escape close it, deleting it when both fields are blank.
Item {
    id: editor
    required property string noteId
    required property NotesColumnModel notesModel
    property string initialTitle
    property string initialBody
    property bool focusesTitle: false
    property color accent
    property bool loaded: false

    objectName: "noteEditor"
    implicitHeight: editorColumn.implicitHeight + 28

    function save() {
        if (loaded)
            notesModel.edit(noteId, titleField.text, bodyArea.text)
    }
    function close() { notesModel.close(noteId, titleField.text, bodyArea.text) }

    InnerObsidianCard { anchors.fill: parent; cornerRadius: 12 }

    Column {
        id: editorColumn
        x: 14; y: 14
        width: parent.width - 28
        spacing: 10

        TextField {
            id: titleField
            objectName: "noteTitleField"
            width: parent.width
            placeholderText: "Title"
            placeholderTextColor: Ink.placeholder
            font: AppFont.appFont(16, AppFont.Bold)
            color: "white"
            padding: 0
            background: null
            onTextEdited: editor.save()
            Keys.onEscapePressed: editor.close()
        }

        Item {
            width: parent.width
            height: Math.max(160, bodyArea.implicitHeight)
            TextArea {
                id: bodyArea
                objectName: "noteBodyArea"
                anchors.fill: parent
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                font: AppFont.appFont(13)
                color: Ink.textBody
                padding: 0
                background: null
                onTextChanged: editor.save()
                Keys.onEscapePressed: editor.close()
            }
            Text {
                visible: bodyArea.text.length === 0
                x: 5
                text: "Write something…"
                font: AppFont.appFont(13)
                color: Ink.textCaption
            }
        }

        Item {
            width: parent.width
            height: doneButton.height
            PlainButton {
                anchors.verticalCenter: parent.verticalCenter
                accessibleName: "Delete"
                onClicked: editor.notesModel.remove(editor.noteId)
                Row {
                    spacing: 5
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 12; height: 12
                        name: "trash"
                        color: Ink.textTertiary
                    }
                    Text {
                        text: "Delete"
                        font: AppFont.appFont(12)
                        color: Ink.textTertiary
                    }
                }
            }
            BorderGlowButton {
                id: doneButton
                anchors.right: parent.right
                accent: editor.accent
                onClicked: editor.close()
                Text {
                    text: "Done"
                    leftPadding: 16; rightPadding: 16; topPadding: 7; bottomPadding: 7
                    font: AppFont.appFont(12, AppFont.Bold)
                    color: "white"
                }
            }
        }
    }

    Keys.onEscapePressed: close()

    Component.onCompleted: {
        titleField.text = initialTitle
        bodyArea.text = initialBody
        loaded = true
        if (focusesTitle)
            titleField.forceActiveFocus()
    }
}
