import QtQuick
import Sarvel

// The notes-app part of the notes column: connect, refresh or disconnect, one status line, and
// the notes read from Gnote as cards that open in Gnote. Starts no read of its own.
Column {
    id: section
    objectName: "appleNotesSection"
    spacing: 10

    AppleNotesListModel { id: cards }

    Item { width: 1; height: 4 }
    SectionDivider { width: section.width }
    Item { width: 1; height: 4 }

    Item {
        width: section.width
        height: Math.max(label.height, controls.height)
        NotesSectionLabel {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            title: "GNOTE"
            count: AppleNotesService.isConnected ? cards.count : 0
        }
        Row {
            id: controls
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            LogoTraceLoader {
                visible: AppleNotesService.isConnected && AppleNotesService.isLoading
                loading: visible
                anchors.verticalCenter: parent.verticalCenter
            }
            PlainButton {
                visible: AppleNotesService.isConnected
                anchors.verticalCenter: parent.verticalCenter
                enabled: !AppleNotesService.isLoading
                accessibleName: "Refresh Gnote"
                onClicked: AppleNotesService.refresh()
                SymbolIcon {
                    implicitWidth: 14; implicitHeight: 14
                    name: "arrow.clockwise"
                    color: Ink.textSecondary
                    opacity: AppleNotesService.isLoading ? 0.4 : 1
                }
            }
            PlainButton {
                visible: AppleNotesService.isConnected
                anchors.verticalCenter: parent.verticalCenter
                accessibleName: "Disconnect"
                onClicked: AppleNotesService.disconnect()
                Text {
                    text: "Disconnect"
                    font: AppFont.appFont(11, AppFont.Medium)
                    color: Ink.textCaption
                }
            }
            PlainButton {
                // Nothing is offered where the notes app cannot be read.
                visible: AppleNotesService.isAvailable && !AppleNotesService.isConnected
                anchors.verticalCenter: parent.verticalCenter
                accessibleName: "Connect Gnote"
                onClicked: AppleNotesService.connect()
                Text {
                    text: "Connect"
                    font: AppFont.appFont(12, AppFont.Semibold)
                    color: Ink.textBody
                }
            }
        }
    }

    Text {
        visible: text.length > 0
        width: section.width
        text: cards.statusText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: AppFont.appFont(cards.statusIsError ? 11 : 12)
        color: cards.statusIsError ? SquircleTokens.textGold
                                   : Ink.white(AppleNotesService.isConnected ? 0.55 : 0.6)
    }

    Repeater {
        model: cards
        delegate: PlainButton {
            id: entry
            objectName: "appleNotesCard"
            required property string noteId
            required property string title
            required property string preview
            required property string edited
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            width: section.width // qmllint disable unqualified
            height: cardColumn.implicitHeight + 28
            focusRadius: 12
            accessibleName: title.length > 0 ? title : "Untitled"
            accessibleDescription: "Opens the note in Gnote"
            onClicked: AppleNotesService.openNote(noteId)
            InnerObsidianCard { anchors.fill: parent; cornerRadius: 12 }
            Column {
                id: cardColumn
                x: 14; y: 14
                width: parent.width - 28
                spacing: 5
                Item {
                    width: parent.width
                    height: cardTitle.height
                    Text {
                        id: cardTitle
                        width: parent.width - 20
                        text: entry.title.length > 0 ? entry.title : "Untitled"
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font: AppFont.appFont(14, AppFont.Bold)
                        color: "white"
                    }
                    SymbolIcon {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 12; height: 12
                        name: "arrow.up.forward.app"
                        color: Ink.textDim
                    }
                }
                Text {
                    visible: entry.preview.length > 0
                    width: parent.width
                    text: entry.preview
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
}
