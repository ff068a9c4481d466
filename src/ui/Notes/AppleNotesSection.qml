import QtQuick
import Sarvel

// The notes-app part of the notes column: connect, refresh or disconnect, one status line, and
// the notes read as cards that open in the notes app. Starts no read of its own.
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
            title: "NOTES APP"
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
            SymbolIcon {
                visible: AppleNotesService.isConnected
                anchors.verticalCenter: parent.verticalCenter
                width: 14; height: 14
                name: "arrow.clockwise"
                color: Qt.rgba(1, 1, 1, 0.7)
                opacity: AppleNotesService.isLoading ? 0.4 : 1
                Accessible.role: Accessible.Button
                Accessible.name: "Refresh the notes app"
                TapHandler { enabled: !AppleNotesService.isLoading; onTapped: AppleNotesService.refresh() }
            }
            Text {
                visible: AppleNotesService.isConnected
                anchors.verticalCenter: parent.verticalCenter
                text: "Disconnect"
                font: AppFont.appFont(11, AppFont.Medium)
                color: Qt.rgba(1, 1, 1, 0.55)
                Accessible.role: Accessible.Button
                Accessible.name: text
                TapHandler { onTapped: AppleNotesService.disconnect() }
            }
            Text {
                visible: !AppleNotesService.isConnected
                anchors.verticalCenter: parent.verticalCenter
                text: "Connect"
                font: AppFont.appFont(12, AppFont.Semibold)
                color: Qt.rgba(1, 1, 1, 0.85)
                Accessible.role: Accessible.Button
                Accessible.name: "Connect the notes app"
                TapHandler { onTapped: AppleNotesService.connect() }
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
                                   : Qt.rgba(1, 1, 1, AppleNotesService.isConnected ? 0.55 : 0.6)
    }

    Repeater {
        model: cards
        delegate: Item {
            required property string noteId
            required property string title
            required property string preview
            required property string edited
            width: section.width
            height: cardColumn.implicitHeight + 28
            Accessible.role: Accessible.Button
            Accessible.name: title
            Accessible.description: "Opens the note in the notes app"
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
                        text: title.length > 0 ? title : "Untitled"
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
                        color: Qt.rgba(1, 1, 1, 0.45)
                    }
                }
                Text {
                    visible: preview.length > 0
                    width: parent.width
                    text: preview
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font: AppFont.appFont(12)
                    color: Qt.rgba(1, 1, 1, 0.65)
                }
                Text {
                    text: edited
                    textFormat: Text.PlainText
                    font: AppFont.appFont(11)
                    color: Qt.rgba(1, 1, 1, 0.55)
                }
            }
            TapHandler { onTapped: AppleNotesService.openNote(noteId) }
        }
    }
}
