import QtQuick
import QtQuick.Controls
import Sarvel

// The reminders of the to-do lists: list filter, add field, grouped rows, or the access card.
Item {
    id: column
    property color accent: SquircleTokens.royalPlum
    property string newReminder: ""
    property var editorDraft: null
    readonly property bool hasAccess: AppleCalendarBridge.hasReminderAccess
    readonly property alias viewModel: remindersModel

    objectName: "remindersColumn"
    implicitHeight: content.implicitHeight + 48

    RemindersColumnModel { id: remindersModel }

    function openEditor(draft) {
        editorDraft = draft
        editorPopup.open()
    }
    function quickAdd() {
        if (remindersModel.quickAdd(newReminder))
            newReminder = ""
    }

    Component.onCompleted: remindersModel.load()

    LuxuryObsidianCard { anchors.fill: parent; cornerRadius: 22 }

    Column {
        id: content
        x: 24; y: 24
        width: parent.width - 48
        spacing: 14

        Item {
            width: content.width
            height: Math.max(remindersLabel.height, listMenuLabel.height)
            NotesSectionLabel {
                id: remindersLabel
                anchors.verticalCenter: parent.verticalCenter
                title: "REMINDERS"
                count: column.hasAccess ? remindersModel.headerCount : 0
            }
            PlainButton {
                id: listMenuLabel
                objectName: "reminderListMenuButton"
                visible: column.hasAccess
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                accessibleRole: Accessible.ButtonMenu
                accessibleName: "Reminders list"
                accessibleDescription: remindersModel.filterTitle
                onClicked: listMenu.popup(listMenuLabel, listMenuLabel.width - listMenu.width, listMenuLabel.height + 4)
                Row {
                    spacing: 6
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: remindersModel.filterTitle
                        textFormat: Text.PlainText
                        font: AppFont.appFont(12, AppFont.Semibold)
                        color: "white"
                    }
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 9; height: 9
                        name: "chevron.up.chevron.down"
                        color: Ink.textTertiary
                    }
                }
            }
        }

        Row {
            visible: column.hasAccess
            width: content.width
            spacing: 6
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 6; height: 6; radius: 3
                color: SquircleTokens.mintAccent
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Connected to your reminder lists"
                font: AppFont.appFont(11)
                color: Ink.textTertiary
            }
        }

        // The AI digest of every open reminder, whatever list is shown.
        Loader {
            objectName: "remindersDigest"
            active: remindersModel.showsDigest
            visible: active
            width: content.width
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            sourceComponent: RemindersDigestPanel { accent: column.accent } // qmllint disable unqualified
        }

        // Add field.
        Item {
            visible: column.hasAccess
            width: content.width
            height: 44
            InnerObsidianCard { anchors.fill: parent; cornerRadius: 12 }
            TextField {
                id: addField
                objectName: "addReminderField"
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 24 - 56
                text: column.newReminder
                onTextEdited: column.newReminder = text
                placeholderText: "Add a reminder…"
                placeholderTextColor: Ink.placeholder
                font: AppFont.appFont(13)
                color: "white"
                padding: 0
                background: null
                onAccepted: column.quickAdd()
            }
            PlainButton {
                id: detailsButton
                objectName: "reminderDetailsButton"
                anchors.right: addButton.left
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 14; height: 14
                accessibleName: "New reminder with details"
                SarvelToolTip { shown: detailsButton.hovered; text: "New reminder with details" }
                onClicked: {
                    const draft = remindersModel.detailsDraft(column.newReminder)
                    column.newReminder = ""
                    column.openEditor(draft)
                }
                SymbolIcon {
                    anchors.fill: parent
                    name: "slider.horizontal.3"
                    color: Ink.textTertiary
                }
            }
            PlainButton {
                id: addButton
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 18; height: 18
                focusRadius: 9
                enabled: remindersModel.canAdd(column.newReminder)
                opacity: enabled ? 1 : 0.4
                accessibleName: "Add reminder"
                onClicked: column.quickAdd()
                SymbolIcon {
                    anchors.fill: parent
                    name: "plus.circle.fill"
                    color: column.accent
                }
            }
        }

        CheckBase {
            visible: column.hasAccess
            accessibleName: "Show completed (last 30 days)"
            checked: AppleCalendarBridge.showsCompletedReminders
            focusRingRadius: 7
            onClicked: AppleCalendarBridge.showsCompletedReminders = !AppleCalendarBridge.showsCompletedReminders
            contentItem: Row {
                spacing: 8
                CardShape {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14; height: 14; radius: 4
                    borderInside: true
                    color: AppleCalendarBridge.showsCompletedReminders ? column.accent : "transparent"
                    borderWidth: 1
                    borderColor: Ink.white(0.35)
                    SymbolIcon {
                        anchors.centerIn: parent
                        visible: AppleCalendarBridge.showsCompletedReminders
                        width: 9; height: 9
                        name: "checkmark"
                        color: "white"
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Show completed (last 30 days)"
                    font: AppFont.appFont(11)
                    color: Ink.textCaption
                }
            }
        }

        Text {
            visible: column.hasAccess && text.length > 0
            width: content.width
            text: AppleCalendarBridge.reminderError
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: AppFont.appFont(11)
            color: SquircleTokens.textGold
        }

        Text {
            visible: column.hasAccess && text.length > 0
            topPadding: 6; bottomPadding: 6
            text: remindersModel.emptyText
            textFormat: Text.PlainText
            font: AppFont.appFont(12)
            color: Ink.textCaption
        }

        Column {
            objectName: "reminderRows"
            visible: column.hasAccess
            width: content.width
            spacing: 8
            Repeater {
                model: remindersModel
                delegate: Column {
                    id: entry
                    required property string group
                    required property bool groupStart
                    required property int index
                    required property var model
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    width: content.width // qmllint disable unqualified
                    spacing: 8
                    topPadding: groupStart && index > 0 ? 6 : 0
                    Text {
                        visible: entry.groupStart
                        text: entry.group.toUpperCase()
                        font.family: AppFont.appFont(10, AppFont.Bold).family
                        font.weight: Font.Bold
                        font.pixelSize: 10
                        font.letterSpacing: 0.8
                        color: entry.model.isOverdue ? Qt.rgba(0.96, 0.52, 0.52, 1) : Ink.textMuted
                    }
                    ReminderRow {
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        width: content.width // qmllint disable unqualified
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        columnModel: remindersModel // qmllint disable unqualified
                        reminderId: entry.model.reminderId
                        title: entry.model.title
                        notesLine: entry.model.notesLine
                        listColor: entry.model.listColor
                        priorityMarks: entry.model.priorityMarks
                        subtitle: entry.model.subtitle
                        repeats: entry.model.repeats
                        hasAlert: entry.model.hasAlert
                        hasLink: entry.model.hasLink
                        isCompleted: entry.model.isCompleted
                        isOverdue: entry.model.isOverdue
                        onOpenRequested: (id) => column.openEditor(remindersModel.draftFor(id))
                    }
                }
            }
        }

        // Access card.
        Item {
            objectName: "reminderAccessCard"
            visible: !column.hasAccess
            width: content.width
            height: accessColumn.implicitHeight + 28
            InnerObsidianCard { anchors.fill: parent; cornerRadius: 12 }
            Column {
                id: accessColumn
                x: 14; y: 14
                width: parent.width - 28
                spacing: 10
                Text {
                    text: AppleCalendarBridge.isReminderAccessDenied ? "Sarvel can't see your reminders" : "See all your reminders here"
                    font: AppFont.appFont(13, AppFont.Semibold)
                    color: "white"
                }
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: AppleCalendarBridge.isReminderAccessDenied
                          ? "Turn on Sarvel in your desktop's settings, then connect again."
                          : "Shows every reminder from your reminder lists. Tick them off, edit them or add new ones right here."
                    font: AppFont.appFont(12)
                    color: Ink.textCaption
                }
                BorderGlowButton {
                    accent: column.accent
                    isProminent: true
                    onClicked: AppleCalendarBridge.connectReminders()
                    Text {
                        text: "Connect Reminders"
                        leftPadding: 14; rightPadding: 14; topPadding: 7; bottomPadding: 7
                        font: AppFont.appFont(12, AppFont.Bold)
                        color: "white"
                    }
                }
            }
        }
    }

    ObsidianMenu {
        id: listMenu
        objectName: "reminderListMenu"
        ObsidianMenuItem { text: "All Lists"; onTriggered: remindersModel.listFilter = "" }
        ObsidianMenuSeparator {}
        Instantiator {
            model: AppleCalendarBridge.reminderLists
            delegate: ObsidianMenuItem {
                required property var modelData
                text: modelData.title
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                onTriggered: remindersModel.listFilter = modelData.id // qmllint disable unqualified
            }
            onObjectAdded: (index, object) => listMenu.insertItem(index + 2, object)
            onObjectRemoved: (index, object) => listMenu.removeItem(object)
        }
        ObsidianMenuSeparator {}
        ObsidianMenuItem { text: "New List…"; onTriggered: newListPopup.open() }
    }

    // The new-list prompt.
    Popup {
        id: newListPopup
        objectName: "newListPrompt"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        // A sheet in the window's layers: it gives the keyboard back to its opener as it closes.
        KeyLayer { open: newListPopup.visible; scope: newListPopup.contentItem }
        focus: true
        padding: 24
        width: 360
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: listName.text = ""
        onOpened: listName.forceActiveFocus()
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.55) }
        background: CardShape {
            radius: 16
            borderInside: true
            color: SquircleTokens.obsidianCard
            borderWidth: 1
            borderColor: Ink.hairline
        }
        // An id on a control's own item: Qt makes it at once instead of deferring it; it is shown anyway.
        contentItem: Column { // qmllint disable deferred-property-id
            spacing: 12
            Text { text: "New List"; font: AppFont.appFont(15, AppFont.Bold); color: "white" }
            Text { text: "Adds a new reminder list."; font: AppFont.appFont(12); color: Ink.textTertiary }
            ObsidianTextField {
                id: listName
                width: parent.width
                accent: column.accent
                placeholderText: "List name"
                Accessible.name: "List name"
                onAccepted: createButton.clicked()
            }
            Row {
                anchors.right: parent.right
                spacing: 10
                ObsidianButton { text: "Cancel"; onClicked: newListPopup.close() }
                BorderGlowButton {
                    id: createButton
                    accent: column.accent
                    isProminent: true
                    onClicked: {
                        remindersModel.createList(listName.text)
                        newListPopup.close()
                    }
                    Text {
                        text: "Create"
                        leftPadding: 16; rightPadding: 16; topPadding: 7; bottomPadding: 7
                        font: AppFont.appFont(13, AppFont.Bold)
                        color: "white"
                    }
                }
            }
        }
    }

    // The editor sheet, over the window, while a draft is open.
    Popup {
        id: editorPopup
        objectName: "reminderEditorPopup"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        // A sheet in the window's layers: it gives the keyboard back to its opener as it closes.
        KeyLayer { open: editorPopup.visible; scope: editorPopup.contentItem }
        focus: true
        padding: 0
        width: 580
        // A loader's item is a plain object to the linter; the view it loads has this.
        height: editorLoader.item ? editorLoader.item.implicitHeight : 0 // qmllint disable type
        closePolicy: Popup.CloseOnEscape
        onClosed: column.editorDraft = null
        background: Item {}
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.55) }
        // An id on a control's own item: Qt makes it at once instead of deferring it; it is shown anyway.
        contentItem: Loader { // qmllint disable deferred-property-id
            id: editorLoader
            active: column.editorDraft !== null
            sourceComponent: ReminderEditorSheet {
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                draft: column.editorDraft // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                accent: column.accent // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                onDone: editorPopup.close() // qmllint disable unqualified
            }
        }
    }
}
