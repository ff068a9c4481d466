import QtQuick
import QtQuick.Controls
import Sarvel

// A reminder with all its details, new or existing. Works on its own copy of the draft;
// nothing is written before Save.
CardShape {
    id: sheet
    property var draft
    property color accent: SquircleTokens.royalPlum
    signal done()

    objectName: "reminderEditor"
    width: 580
    implicitHeight: form.implicitHeight + 48
    color: Qt.rgba(8 / 255, 8 / 255, 11 / 255, 1)
    radius: 16

    ReminderEditorModel { id: editor }

    Component.onCompleted: {
        editor.draft = sheet.draft
        editor.appear()
        titleField.forceActiveFocus()
    }

    // Save is the default action: Return on a control that does not take it itself (a picker, a
    // switch) presses it; a text field's Return stays the field's own.
    Keys.onReturnPressed: if (!sheet.typing()) sheet.save()
    Keys.onEnterPressed: if (!sheet.typing()) sheet.save()
    function typing() {
        const item = sheet.Window.activeFocusItem
        // Reached through a plain Item; a text field has this property.
        return item !== null && item.cursorPosition !== undefined // qmllint disable type
    }

    function save() {
        // A day or time still being typed counts; one that names nothing keeps the sheet open.
        if (!dayField.commit() || !timeField.commit())
            return
        if (editor.canSave && editor.save())
            sheet.done()
    }

    component FieldLabel: Text {
        width: 64
        font: AppFont.appFont(12, AppFont.Semibold)
        color: Ink.textTertiary
    }
    component Hint: Text {
        font: AppFont.appFont(11)
        color: Ink.textCaption
    }
    component FieldBackground: CardShape {
        radius: 10
        borderInside: true
        color: Ink.fillField
        borderWidth: 1
        borderColor: Ink.hairline
    }
    Column {
        id: form
        x: 24; y: 24
        width: parent.width - 48
        spacing: 16

        Text {
            text: editor.header
            font: AppFont.appFont(16, AppFont.Bold)
            color: "white"
        }

        TextField {
            id: titleField
            width: form.width
            text: editor.title
            onTextEdited: editor.title = text
            placeholderText: "Title"
            placeholderTextColor: Ink.placeholder
            font: AppFont.appFont(15, AppFont.Semibold)
            color: "white"
            padding: 10
            background: FieldBackground {}
            onAccepted: sheet.save()
        }

        Item {
            width: form.width
            height: 64 + 12
            FieldBackground { anchors.fill: parent }
            ScrollView {
                anchors.fill: parent
                anchors.margins: 6
                TextArea {
                    id: notesArea
                    text: editor.notes
                    onTextChanged: if (text !== editor.notes) editor.notes = text
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    font: AppFont.appFont(13)
                    color: Ink.textBody
                    padding: 0
                    background: null
                }
            }
            Text {
                visible: editor.notes.length === 0
                x: 11; y: 6
                text: "Notes"
                font: AppFont.appFont(13)
                color: Ink.textCaption
            }
        }

        Row {
            spacing: 12
            FieldLabel { anchors.verticalCenter: parent.verticalCenter; text: "List" }
            ObsidianComboBox {
                id: listPicker
                objectName: "reminderListPicker"
                anchors.verticalCenter: parent.verticalCenter
                model: AppleCalendarBridge.reminderLists
                textRole: "title"
                valueRole: "id"
                // With no list at all, the first reminder makes this one.
                placeholder: count === 0 ? "Reminders" : ""
                Accessible.name: "List"
                Component.onCompleted: currentIndex = indexOfValue(editor.listID)
                onActivated: editor.listID = currentValue
            }
        }

        Row {
            spacing: 12
            height: 34
            FieldLabel { anchors.verticalCenter: parent.verticalCenter; text: "Date" }
            GlassSwitch {
                anchors.verticalCenter: parent.verticalCenter
                checked: editor.hasDate
                onToggled: editor.hasDate = !editor.hasDate
            }
            Row {
                visible: editor.hasDate
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                ObsidianButton {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "chevron.left"
                    accessibleName: "Previous day"
                    onClicked: editor.stepDay(-1)
                }
                TypedField {
                    id: dayField
                    objectName: "reminderDayField"
                    anchors.verticalCenter: parent.verticalCenter
                    shown: editor.dayFieldText
                    Accessible.name: "Date"
                    onEntered: (text) => invalid = !editor.enterDay(text)
                    onStepped: (delta) => editor.stepDay(delta)
                }
                ObsidianButton {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "chevron.right"
                    accessibleName: "Next day"
                    onClicked: editor.stepDay(1)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: editor.weekdayText
                    font: AppFont.appFont(12)
                    color: Ink.textTertiary
                }
            }
        }

        Row {
            spacing: 12
            height: 34
            FieldLabel { anchors.verticalCenter: parent.verticalCenter; text: "Time" }
            GlassSwitch {
                anchors.verticalCenter: parent.verticalCenter
                enabled: editor.hasDate
                opacity: enabled ? 1 : 0.45
                checked: editor.hasTime
                onToggled: editor.hasTime = !editor.hasTime
            }
            TypedField {
                id: timeField
                objectName: "reminderTimeField"
                anchors.verticalCenter: parent.verticalCenter
                visible: editor.hasDate && editor.hasTime
                shown: editor.timeFieldText
                Accessible.name: "Time"
                onEntered: (text) => invalid = !editor.enterTime(text)
                onStepped: (delta) => editor.stepTime(cursorPosition, delta)
            }
        }

        Row {
            spacing: 12
            FieldLabel { anchors.verticalCenter: parent.verticalCenter; text: "Repeat" }
            Loader {
                anchors.verticalCenter: parent.verticalCenter
                active: editor.hasDate
                visible: active
                sourceComponent: JellyRadioPicker {
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    items: editor.repeatItems // qmllint disable unqualified
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    selection: editor.repeats // qmllint disable unqualified
                    label: "Repeat"
                    onPicked: (value) => editor.repeats = value
                }
            }
            Hint {
                visible: !editor.hasDate
                anchors.verticalCenter: parent.verticalCenter
                text: "Set a date to repeat"
            }
        }

        Row {
            spacing: 12
            height: 30
            FieldLabel { anchors.verticalCenter: parent.verticalCenter; text: "Alert" }
            GlassSwitch {
                anchors.verticalCenter: parent.verticalCenter
                enabled: editor.hasDate
                opacity: enabled ? 1 : 0.45
                checked: editor.hasAlert
                onToggled: editor.hasAlert = !editor.hasAlert
            }
            Hint { anchors.verticalCenter: parent.verticalCenter; text: editor.alertHint }
        }

        Row {
            spacing: 12
            FieldLabel { anchors.verticalCenter: parent.verticalCenter; text: "Priority" }
            JellyRadioPicker {
                anchors.verticalCenter: parent.verticalCenter
                items: editor.priorityItems
                selection: editor.priority
                label: "Priority"
                onPicked: (value) => editor.priority = value
            }
        }

        Row {
            spacing: 12
            FieldLabel { anchors.verticalCenter: parent.verticalCenter; text: "Link" }
            TextField {
                width: form.width - 76
                text: editor.url
                onTextEdited: editor.url = text
                placeholderText: "https://"
                placeholderTextColor: Ink.placeholder
                font: AppFont.appFont(13)
                color: "white"
                padding: 8
                background: FieldBackground {}
            }
        }

        Text {
            visible: text.length > 0
            width: form.width
            text: AppleCalendarBridge.reminderError
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: AppFont.appFont(11)
            color: SquircleTokens.textGold
        }

        Item {
            width: form.width
            height: saveButton.height
            PlainButton {
                objectName: "reminderDeleteButton"
                visible: editor.isExisting
                anchors.verticalCenter: parent.verticalCenter
                accessibleName: "Delete"
                onClicked: confirmDelete.open()
                Row {
                    spacing: 5
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 12; height: 12
                        name: "trash"
                        color: Ink.textTertiary
                    }
                    Text { text: "Delete"; font: AppFont.appFont(12); color: Ink.textTertiary }
                }
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                ObsidianButton {
                    objectName: "reminderCancelButton"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Cancel"
                    onClicked: sheet.done()
                }
                BorderGlowButton {
                    id: saveButton
                    accent: sheet.accent
                    isProminent: true
                    enabled: editor.canSave
                    opacity: enabled ? 1 : 0.45
                    onClicked: sheet.save()
                    Text {
                        text: "Save"
                        leftPadding: 20; rightPadding: 20; topPadding: 7; bottomPadding: 7
                        font: AppFont.appFont(13, AppFont.Bold)
                        color: "white"
                    }
                }
            }
        }
    }

    Popup {
        id: confirmDelete
        objectName: "reminderDeleteConfirm"
        anchors.centerIn: parent
        modal: true
        // A sheet in the window's layers: it gives the keyboard back to its opener as it closes.
        KeyLayer { open: confirmDelete.visible; scope: confirmDelete.contentItem }
        padding: 20
        width: 340
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: CardShape {
            radius: 14
            borderInside: true
            color: SquircleTokens.obsidianCard
            borderWidth: 1
            borderColor: Ink.hairline
        }
        contentItem: Column {
            spacing: 14
            Text {
                width: confirmDelete.availableWidth
                wrapMode: Text.Wrap
                text: "Delete this reminder?"
                font: AppFont.appFont(14, AppFont.Bold)
                color: "white"
            }
            Row {
                anchors.right: parent.right
                spacing: 10
                ObsidianButton { text: "Cancel"; onClicked: confirmDelete.close() }
                ObsidianButton {
                    text: "Delete"
                    textColor: "#ff6b6b"
                    onClicked: {
                        editor.deleteReminder()
                        confirmDelete.close()
                        sheet.done()
                    }
                }
            }
        }
    }
}
