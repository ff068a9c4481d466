pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Sarvel

// The form in which a habit is made or changed. Everything it shows and saves is the form
// model's; the sheet only binds and reports Cancel and Save.
CardShape {
    id: sheet
    required property HabitForm form
    property color accent: SquircleTokens.accentColor("analytics")
    signal cancelled()
    signal saveRequested()

    objectName: "habitEditor"
    width: 560
    // The whole form and the buttons; the opener gives the sheet less where the window is lower,
    // and the form scrolls.
    implicitHeight: 24 + column.implicitHeight + 18 + buttons.implicitHeight + 24
    color: SquircleTokens.obsidianCard
    radius: 16

    function trySave() {
        // A time still being typed counts; one that names nothing keeps the sheet open.
        if (reminderTimeField.visible && !reminderTimeField.commit())
            return
        if (sheet.form.canSave)
            sheet.saveRequested()
    }

    // The form scrolls inside the sheet when it is taller than the window leaves it; the buttons
    // stand at the sheet's foot, outside it.
    Flickable {
        id: formScroll
        objectName: "habitEditorForm"
        width: sheet.width
        height: Math.max(0, buttons.y - 18)
        contentWidth: width
        contentHeight: 24 + column.implicitHeight
        clip: true
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator { visible: formScroll.interactive }
    }

    Column {
        id: column
        parent: formScroll.contentItem
        x: 24; y: 24
        width: sheet.width - 48
        spacing: 18

        Text {
            text: sheet.form.title
            font: AppFont.appFont(18, AppFont.Bold)
            color: "white"
        }

        HabitEditorSection {
            caption: "NAME"
            width: parent.width
            TextField {
                id: nameField
                objectName: "habitName"
                width: column.width
                text: sheet.form.name
                onTextEdited: sheet.form.name = text
                placeholderText: "e.g. Read 20 pages"
                placeholderTextColor: Ink.placeholder
                font: AppFont.appFont(14)
                color: "white"
                leftPadding: 12; rightPadding: 12; topPadding: 9; bottomPadding: 9
                Accessible.name: "Name"
                onAccepted: sheet.trySave()
                background: CardShape { radius: 10; color: Ink.fillControl }
                Component.onCompleted: forceActiveFocus()
            }
        }

        HabitEditorSection {
            caption: "ICON"
            Grid {
                columns: 6
                columnSpacing: 8
                rowSpacing: 8
                Repeater {
                    model: sheet.form.symbols
                    delegate: CardShape {
                        required property string modelData
                        readonly property bool selected: sheet.form.symbol === modelData
                        objectName: "symbol-" + modelData
                        width: 34; height: 34
                        radius: 9
                        color: selected ? sheet.accent : Ink.fillControl
                        Accessible.role: Accessible.RadioButton
                        Accessible.name: modelData
                        Accessible.checkable: true
                        Accessible.checked: selected
                        Accessible.onPressAction: sheet.form.symbol = modelData
                        SymbolIcon {
                            anchors.centerIn: parent
                            width: 16; height: 16
                            name: parent.modelData
                            color: parent.selected ? "black" : Ink.textStrong
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: sheet.form.symbol = parent.modelData
                        }
                    }
                }
            }
        }

        HabitEditorSection {
            caption: "CATEGORY"
            JellyRadioPicker {
                width: Math.min(implicitWidth, column.width)
                items: sheet.form.categories
                selection: sheet.form.category
                label: "Category"
                onPicked: (value) => sheet.form.category = value
            }
        }

        HabitEditorSection {
            caption: "SCHEDULE"
            JellyRadioPicker {
                width: Math.min(implicitWidth, column.width)
                items: sheet.form.scheduleOptions
                selection: sheet.form.scheduleChoice
                label: "Schedule"
                onPicked: (value) => sheet.form.scheduleChoice = value
            }
            Row {
                visible: sheet.form.showsPickDays
                spacing: 6
                Repeater {
                    model: sheet.form.dayChips
                    delegate: CardShape {
                        required property var modelData
                        objectName: "dayChip-" + modelData.day
                        width: 40; height: 28
                        radius: height / 2
                        color: modelData.picked ? sheet.accent : Ink.fillControl
                        Accessible.role: Accessible.CheckBox
                        Accessible.name: modelData.label
                        Accessible.checkable: true
                        Accessible.checked: modelData.picked
                        Accessible.onToggleAction: sheet.form.toggleDay(modelData.day)
                        Text {
                            anchors.centerIn: parent
                            text: parent.modelData.label
                            font: AppFont.appFont(11, AppFont.Semibold)
                            color: parent.modelData.picked ? "black" : Ink.textLabel
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: sheet.form.toggleDay(parent.modelData.day)
                        }
                    }
                }
            }
            HabitStepper {
                objectName: "timesStepper"
                visible: sheet.form.showsTimesStepper
                text: sheet.form.timesLabel
                canDecrease: sheet.form.timesPerWeek > 1
                canIncrease: sheet.form.timesPerWeek < 6
                onStepped: (d) => sheet.form.stepTimesPerWeek(d)
            }
        }

        HabitEditorSection {
            caption: "DAILY GOAL"
            visible: sheet.form.showsGoalSection
            JellyRadioPicker {
                width: Math.min(implicitWidth, column.width)
                items: sheet.form.goalOptions
                selection: sheet.form.goalChoice
                label: "Daily goal"
                onPicked: (value) => sheet.form.goalChoice = value
            }
            Row {
                visible: sheet.form.showsAmountRow
                spacing: 12
                HabitStepper {
                    objectName: "goalStepper"
                    anchors.verticalCenter: parent.verticalCenter
                    text: sheet.form.goalLabel
                    canDecrease: sheet.form.goalAmount > 1
                    canIncrease: sheet.form.goalAmount < 1000
                    onStepped: (d) => sheet.form.stepGoalAmount(d)
                }
                TextField {
                    objectName: "goalUnit"
                    width: 180
                    text: sheet.form.goalUnit
                    onTextEdited: sheet.form.goalUnit = text
                    placeholderText: "unit, e.g. pages"
                    placeholderTextColor: Ink.placeholder
                    font: AppFont.appFont(13)
                    color: "white"
                    leftPadding: 10; rightPadding: 10; topPadding: 7; bottomPadding: 7
                    Accessible.name: "Unit"
                    onAccepted: sheet.trySave()
                    background: CardShape { radius: 8; color: Ink.fillControl }
                }
            }
        }

        HabitEditorSection {
            caption: "TRACKING"
            visible: sheet.form.showsTrackingSection
            JellyRadioPicker {
                width: Math.min(implicitWidth, column.width)
                items: sheet.form.trackingOptions
                selection: sheet.form.trackingChoice
                label: "Tracking"
                onPicked: (value) => sheet.form.trackingChoice = value
            }
            HabitStepper {
                visible: sheet.form.showsFocusStepper
                text: sheet.form.focusLabel
                canDecrease: sheet.form.focusMinutes > 15
                canIncrease: sheet.form.focusMinutes < 180
                onStepped: (d) => sheet.form.stepFocusMinutes(d)
            }
            HabitStepper {
                visible: sheet.form.showsSocialStepper
                text: sheet.form.socialLabel
                canDecrease: sheet.form.socialMinutes > 5
                canIncrease: sheet.form.socialMinutes < 180
                onStepped: (d) => sheet.form.stepSocialMinutes(d)
            }
        }

        HabitEditorSection {
            caption: "REMINDER"
            visible: sheet.form.showsReminderSection
            Item {
                // As tall as the taller of the switch and the time field, so the form never cuts the field.
                width: column.width
                height: Math.max(remindSwitch.implicitHeight, 28, reminderTimeField.visible ? reminderTimeField.implicitHeight : 0)
                GlassSwitch {
                    id: remindSwitch
                    objectName: "remindSwitch"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Remind me"
                    checked: sheet.form.remind
                    onToggled: sheet.form.remind = !checked
                }
                TypedField {
                    id: reminderTimeField
                    objectName: "reminderTime"
                    visible: sheet.form.remind
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    shown: sheet.form.reminderTimeText
                    typingAccent: sheet.accent
                    Accessible.name: "Reminder time"
                    onEntered: (text) => invalid = !sheet.form.enterReminderTime(text)
                    onStepped: (delta) => sheet.form.stepReminderTime(cursorPosition, delta)
                }
            }
        }

        Row {
            id: buttons
            parent: sheet
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 24
            spacing: 16
            Text {
                objectName: "cancelHabit"
                anchors.verticalCenter: parent.verticalCenter
                text: "Cancel"
                font: AppFont.appFont(13, AppFont.Semibold)
                color: Ink.textSecondary
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: sheet.cancelled()
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: sheet.cancelled()
                }
            }
            BorderGlowButton {
                objectName: "saveHabit"
                accent: sheet.accent
                isProminent: true
                enabled: sheet.form.canSave
                opacity: enabled ? 1 : 0.5
                Accessible.name: sheet.form.primaryLabel
                onClicked: sheet.trySave()
                Text {
                    leftPadding: 22; rightPadding: 22; topPadding: 9; bottomPadding: 9
                    text: sheet.form.primaryLabel
                    font: AppFont.appFont(13, AppFont.Bold)
                    color: "white"
                }
            }
        }
    }

    Keys.onEscapePressed: sheet.cancelled()
    Keys.onReturnPressed: sheet.trySave()
    Keys.onEnterPressed: sheet.trySave()
}
