import QtQuick
import QtQuick.Controls
import Sarvel

// The session's steps: tick, remove, add your own.
Item {
    id: card
    readonly property color accent: SquircleTokens.accentColor("focus")
    readonly property alias viewModel: steps

    implicitWidth: 380
    implicitHeight: column.implicitHeight + 48

    MilestonesModel { id: steps }

    LuxuryObsidianCard { anchors.fill: parent; cornerRadius: 22 }

    Column {
        id: column
        x: 24; y: 24
        width: card.width - 48
        spacing: 14

        Column {
            width: parent.width
            spacing: 4
            Text {
                text: "Steps for this session"
                font: AppFont.appFont(15, AppFont.Semibold)
                color: "white"
            }
            Text {
                width: parent.width
                text: steps.subtitle
                font: AppFont.appFont(12)
                color: Ink.textCaption
                wrapMode: Text.WordWrap
            }
            Text {
                visible: steps.note.length > 0
                width: parent.width
                text: steps.note
                textFormat: Text.PlainText
                font: AppFont.appFont(11)
                color: Ink.textCaption
                wrapMode: Text.WordWrap
            }
        }
        Item {
            visible: steps.isCreating
            width: parent.width
            height: 32
            LogoTraceLoader {
                anchors.centerIn: parent
                loading: steps.isCreating
                size: 16; strokeWidth: 9; loopDurationSeconds: 1.4; fillFadeSeconds: 0.35
                ariaLabel: "Loading"
            }
        }
        Repeater {
            model: steps
            delegate: Item {
                id: entry
                required property string stepID
                required property string text
                required property bool isDone
                required property string toolTip
                required property string removeLabel
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                width: column.width // qmllint disable unqualified
                height: Math.max(stepText.implicitHeight, 22) + 28
                InnerObsidianCard { anchors.fill: parent; cornerRadius: 12 }
                Item {
                    x: 14; y: 14
                    width: parent.width - 28 - 22 - 12
                    height: parent.height - 28
                    Accessible.role: Accessible.CheckBox
                    Accessible.name: entry.text
                    Accessible.checked: entry.isDone
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    Accessible.onToggleAction: steps.toggle(entry.stepID) // qmllint disable unqualified
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    Accessible.onPressAction: steps.toggle(entry.stepID) // qmllint disable unqualified
                    SarvelToolTip { shown: rowHover.hovered; text: entry.toolTip; delay: 600 }
                    SymbolIcon {
                        id: check
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16; height: 16
                        name: entry.isDone ? "checkmark.circle.fill" : "circle"
                        pointSize: 16
                        color: entry.isDone ? SquircleTokens.mintAccent : Ink.textMuted
                    }
                    Text {
                        id: stepText
                        anchors.left: check.right
                        anchors.leftMargin: 12
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        // Reached through a plain Item; the item there has this property.
                        text: parent.parent.text // qmllint disable type
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font.family: AppFont.appFont(13).family
                        font.pixelSize: 13
                        font.strikeout: entry.isDone
                        color: Ink.white(entry.isDone ? 0.45 : 1)
                    }
                    HoverHandler { id: rowHover }
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    TapHandler { onTapped: steps.toggle(entry.stepID) } // qmllint disable unqualified
                }
                Item {
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: 22; height: 22
                    Accessible.role: Accessible.Button
                    Accessible.name: entry.removeLabel
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    Accessible.onPressAction: steps.remove(entry.stepID) // qmllint disable unqualified
                    SarvelToolTip { shown: removeHover.hovered; text: "Remove milestone"; delay: 600 }
                    SymbolIcon {
                        anchors.centerIn: parent
                        width: 11; height: 11
                        name: "xmark"
                        pointSize: 11
                        color: Ink.textHint
                    }
                    HoverHandler { id: removeHover }
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    TapHandler { onTapped: steps.remove(entry.stepID) } // qmllint disable unqualified
                }
            }
        }
        Item {
            width: parent.width
            height: addField.implicitHeight + 24
            InnerObsidianCard { anchors.fill: parent; cornerRadius: 12 }
            TextField {
                id: addField
                objectName: "addMilestoneField"
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 24 - 26
                padding: 0
                placeholderText: "Add new milestone..."
                placeholderTextColor: Ink.placeholder
                font: AppFont.appFont(13)
                color: "white"
                background: null
                text: steps.newMilestoneText
                onTextChanged: if (text !== steps.newMilestoneText) steps.newMilestoneText = text
                onAccepted: steps.addMilestone()
            }
            ButtonBase {
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 18; height: 18
                enabled: steps.canAdd
                opacity: enabled ? 1 : 0.45
                focusRingRadius: 12
                accessibleName: "Add milestone"
                onClicked: steps.addMilestone()
                contentItem: Item {
                    SymbolIcon {
                        anchors.centerIn: parent
                        width: 16; height: 16
                        name: "plus.circle.fill"
                        pointSize: 16
                        color: card.accent
                    }
                }
            }
        }
    }
}
