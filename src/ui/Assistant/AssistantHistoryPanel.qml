import QtQuick
import QtQuick.Controls
import Sarvel

// The side panel of the assistant with the saved conversations by day: search them, reopen one,
// start a new chat, delete one or a whole day after a yes. It keeps nothing of its own: the list
// comes from the history store and the actions go to the assistant. Each time it is built it
// starts with an empty search and nothing pending. It closes itself only by asking its window
// (`closeRequested`), which owns the toggle.
LuxuryObsidianCard {
    id: panel
    objectName: "assistantHistoryPanel"
    signal closeRequested()
    readonly property alias viewModel: history
    readonly property color accent: SquircleTokens.accentColor("assistant")

    width: 340
    cornerRadius: 22
    // It stands over the assistant page: nothing of the page shows through it.
    backing: SquircleTokens.obsidianSurface
    Accessible.role: Accessible.Grouping
    Accessible.name: "Conversation history"

    AssistantHistoryPanelModel { id: history }

    // A panel in the window's layers: its Escape is enabled only while nothing stands over it
    // (the question, a sheet, the session's guards).
    KeyLayer {
        id: keys
        layer: SessionGuards.Panel
        open: panel.visible
        scope: panel
    }
    // Escape closes the panel, except while the assistant thinks or speaks: the window takes
    // it then to interrupt.
    Shortcut {
        // The linter of Qt 6.4 has no type for StandardKey; the engine resolves it.
        sequences: [StandardKey.Cancel] // qmllint disable unqualified
        enabled: history.closesOnEscape && keys.takesKeys
        onActivated: panel.closeRequested()
    }

    Item {
        anchors.fill: parent
        anchors.margins: 16

        Column {
            id: top
            width: parent.width
            spacing: 12

            Item {
                width: parent.width
                height: Math.max(heading.implicitHeight, closeButton.implicitHeight)
                Text {
                    id: heading
                    anchors.verticalCenter: parent.verticalCenter
                    text: "History"
                    font: AppFont.appFont(17, AppFont.Bold)
                    color: "white"
                }
                PlainButton {
                    id: closeButton
                    objectName: "historyClose"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    accessibleName: "Close history"
                    onClicked: panel.closeRequested()
                    Item {
                        implicitWidth: 12 + 16
                        implicitHeight: 12 + 16
                        SymbolIcon {
                            anchors.centerIn: parent
                            width: 12; height: 12
                            pointSize: 12
                            name: "xmark"
                            color: Ink.textSecondary
                        }
                    }
                }
            }

            BorderGlowButton {
                id: newChat
                objectName: "historyNewChat"
                width: parent.width
                accent: panel.accent
                isProminent: false
                accessibleName: "New chat"
                onClicked: history.newChat()
                Item {
                    implicitWidth: newChatLabel.implicitWidth
                    implicitHeight: newChatLabel.implicitHeight + 20
                    width: newChat.width
                    height: implicitHeight
                    Row {
                        id: newChatLabel
                        anchors.centerIn: parent
                        spacing: 6
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 14; height: 14
                            pointSize: 14
                            name: "plus"
                            color: "white"
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "New chat"
                            font: AppFont.appFont(14, AppFont.Bold)
                            color: "white"
                        }
                    }
                }
                SarvelToolTip {
                    shown: newChat.hovering
                    delay: 600
                    text: "Start a separate conversation. This one stays saved in History."
                }
            }

            InnerObsidianCard {
                width: parent.width
                height: searchRow.implicitHeight + 22
                cornerRadius: 12
                Item {
                    id: searchRow
                    x: 12
                    y: 11
                    width: parent.width - 24
                    height: implicitHeight
                    implicitHeight: Math.max(field.implicitHeight, 16)
                    SymbolIcon {
                        id: glass
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        width: 12; height: 12
                        pointSize: 12
                        name: "magnifyingglass"
                        color: Ink.textTertiary
                        Accessible.ignored: true
                    }
                    TextField {
                        id: field
                        objectName: "historySearch"
                        anchors.left: glass.right
                        anchors.leftMargin: 8
                        anchors.right: clearButton.visible ? clearButton.left : parent.right
                        anchors.rightMargin: clearButton.visible ? 8 : 0
                        anchors.verticalCenter: parent.verticalCenter
                        padding: 0
                        text: history.query
                        placeholderText: "Search conversations"
                        placeholderTextColor: Ink.placeholder
                        font: AppFont.appFont(13, AppFont.Regular)
                        color: "white"
                        selectByMouse: true
                        Accessible.name: "Search conversations"
                        background: Item {}
                        onTextEdited: history.query = text
                    }
                    PlainButton {
                        id: clearButton
                        objectName: "historyClearSearch"
                        visible: history.isSearching
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        accessibleName: "Clear search"
                        onClicked: history.clearSearch()
                        SymbolIcon {
                            width: 13; height: 13
                            pointSize: 13
                            name: "xmark.circle.fill"
                            color: Ink.textTertiary
                        }
                    }
                }
            }
        }

        // Nothing saved, or nothing found.
        Item {
            objectName: "historyEmpty"
            visible: history.isEmpty
            anchors.top: top.bottom
            anchors.topMargin: 12
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                spacing: 6
                Text {
                    objectName: "historyEmptyTitle"
                    width: parent.width
                    text: history.emptyTitle
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font: AppFont.appFont(15, AppFont.Semibold)
                    color: Ink.textBody
                }
                Text {
                    objectName: "historyEmptyText"
                    width: parent.width
                    text: history.emptyText
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font: AppFont.appFont(11, AppFont.Regular)
                    color: Ink.textTertiary
                }
            }
        }

        ListView {
            id: list
            objectName: "historyList"
            visible: !history.isEmpty
            anchors.top: top.bottom
            anchors.topMargin: 12
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            clip: true
            topMargin: 4
            bottomMargin: 4
            spacing: 6
            boundsBehavior: Flickable.StopAtBounds
            model: history
            section.property: "dayKey"
            section.criteria: ViewSection.FullString
            section.delegate: Item {
                id: dayHeading
                required property string section
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                readonly property var day: history.days[section] || ({}) // qmllint disable unqualified
                readonly property real gap: day.isFirst ? 0 : 6
                objectName: "historyDay"
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                width: list.width // qmllint disable unqualified
                height: gap + Math.max(dayLabel.implicitHeight, dayDelete.implicitHeight) + 6
                Text {
                    id: dayLabel
                    objectName: "historyDayLabel"
                    y: dayHeading.gap + (dayHeading.height - dayHeading.gap - 6 - implicitHeight) / 2
                    width: parent.width - dayDelete.width - 8
                    text: dayHeading.day.label || ""
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font: AppFont.appFont(13, AppFont.Bold)
                    color: Ink.textLabel
                }
                PlainButton {
                    id: dayDelete
                    objectName: "historyDayDelete"
                    anchors.right: parent.right
                    y: dayHeading.gap
                    accessibleName: dayHeading.day.deleteLabel || ""
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    onClicked: history.askDeleteDay(dayHeading.section) // qmllint disable unqualified
                    Item {
                        implicitWidth: 11 + 12
                        implicitHeight: 11 + 12
                        SymbolIcon {
                            anchors.centerIn: parent
                            width: 11; height: 11
                            pointSize: 11
                            name: "trash"
                            color: Ink.textCaption
                        }
                    }
                    SarvelToolTip { shown: dayDelete.hovered; delay: 600; text: "Delete this whole day" }
                }
            }
            delegate: AssistantHistoryRow {
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                width: list.width // qmllint disable unqualified
                height: implicitHeight
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                accent: panel.accent // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                onOpenRequested: history.open(conversationID) // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                onDeleteRequested: history.askDeleteConversation(conversationID) // qmllint disable unqualified
            }
        }
    }

    AssistantHistoryConfirm {
        id: confirm
        title: history.confirmTitle
        message: history.confirmMessage
        onConfirmed: history.confirmDelete()
        onDismissed: history.dismissDelete()
    }
    Connections {
        target: history
        function onPendingChanged() {
            if (history.hasPending)
                confirm.open()
            else
                confirm.close()
        }
    }
}
