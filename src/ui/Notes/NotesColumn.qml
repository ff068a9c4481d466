pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// The student's own notes: New Note, the open note's editor, the other notes, then the notes
// app's section.
Item {
    id: column
    property color accent: SquircleTokens.royalPlum

    objectName: "notesColumn"
    implicitHeight: content.implicitHeight + 48

    NotesColumnModel { id: notesData }

    LuxuryObsidianCard { anchors.fill: parent; cornerRadius: 22 }

    Column {
        id: content
        x: 24; y: 24
        width: parent.width - 48
        spacing: 14

        Item {
            width: content.width
            height: Math.max(notesLabel.height, newNote.height)
            NotesSectionLabel {
                id: notesLabel
                anchors.verticalCenter: parent.verticalCenter
                title: "NOTES"
                count: notesData.noteCount
            }
            BorderGlowButton {
                id: newNote
                objectName: "newNoteButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                accent: column.accent
                isProminent: true
                accessibleName: "New Note"
                onClicked: notesData.newNote()
                Row {
                    leftPadding: 14; rightPadding: 14; topPadding: 7; bottomPadding: 7
                    spacing: 6
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 11; height: 11
                        name: "plus"
                        color: "white"
                    }
                    Text {
                        text: "New Note"
                        font: AppFont.appFont(12, AppFont.Bold)
                        color: "white"
                    }
                }
            }
        }

        // One editor per open note: opening another note builds a fresh one.
        Repeater {
            model: notesData.openNoteId.length > 0 ? [notesData.openNoteId] : []
            delegate: NoteEditor {
                required property string modelData
                width: content.width
                noteId: modelData
                notesModel: notesData
                initialTitle: notesData.openTitle
                initialBody: notesData.openBody
                focusesTitle: notesData.openFocusesTitle
                accent: column.accent
            }
        }

        Text {
            visible: !notesData.hasNotes
            topPadding: 6; bottomPadding: 6
            text: "No notes yet. Use New Note to write one."
            font: AppFont.appFont(12)
            color: Ink.textCaption
        }

        Repeater {
            model: notesData
            delegate: PlainButton {
                id: entry
                required property string noteId
                required property string title
                required property string body
                required property bool hasPreview
                required property string edited
                width: content.width
                height: rowColumn.implicitHeight + 28
                focusRadius: 12
                accessibleName: title
                accessibleDescription: "Opens the note"
                onClicked: notesData.open(noteId)
                InnerObsidianCard { anchors.fill: parent; cornerRadius: 12 }
                Column {
                    id: rowColumn
                    x: 14; y: 14
                    width: parent.width - 28
                    spacing: 5
                    Text {
                        width: parent.width
                        text: entry.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font: AppFont.appFont(14, AppFont.Bold)
                        color: "white"
                    }
                    Text {
                        visible: entry.hasPreview
                        width: parent.width
                        text: entry.body
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font: AppFont.appFont(12)
                        color: Ink.textSoft
                    }
                    Text {
                        text: entry.edited
                        textFormat: Text.PlainText
                        font: AppFont.appFont(11)
                        color: Ink.textCaption
                    }
                }
            }
        }

        AppleNotesSection { width: content.width }
    }
}
