import QtQuick
import Sarvel

// Type a goal and a time limit, and start at once. Draws nothing while a session runs.
Item {
    id: card
    property color accent: SquircleTokens.accentColor("focus")
    readonly property alias viewModel: own

    visible: own.isVisible
    implicitWidth: 420
    implicitHeight: visible ? column.implicitHeight + 48 : 0

    FocusOwnGoalModel { id: own }

    LuxuryObsidianCard { anchors.fill: parent; cornerRadius: 22 }

    Column {
        id: column
        x: 24; y: 24
        width: card.width - 48
        spacing: 14

        Text {
            text: "YOUR OWN GOAL"
            font.family: AppFont.appFont(11, AppFont.Bold).family
            font.pixelSize: 11
            font.weight: Font.Bold
            font.letterSpacing: 1
            color: Ink.textCaption
        }
        Item {
            width: parent.width
            height: field.height + 20
            CardShape {
                objectName: "ownGoalFieldShape"
                anchors.fill: parent
                radius: 12
                color: Ink.fillField
                borderWidth: 1
                borderColor: Ink.fieldBorder
            }
            GoalTextField {
                id: field
                objectName: "ownGoalField"
                x: 12; y: 10
                width: parent.width - 24
                height: implicitHeight
                placeholderText: "e.g. Write the introduction for my history paper"
                text: own.goal
                accessibleName: "Your own goal"
                submitsOnReturn: true
                onEdited: (text) => own.goal = text
                onSubmitted: own.start()
            }
        }
        Column {
            width: parent.width
            spacing: 10
            visible: opacity > 0
            opacity: own.showsTimeLimit ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
            Item {
                width: parent.width
                height: value.implicitHeight
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "TIME LIMIT"
                    font.family: AppFont.appFont(10, AppFont.Bold).family
                    font.pixelSize: 10
                    font.weight: Font.Bold
                    font.letterSpacing: 1
                    color: Ink.textCaption
                }
                // "25 min", its digits rolling as the set-up card's minutes do.
                Row {
                    id: value
                    objectName: "ownGoalMinutes"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    Accessible.role: Accessible.StaticText
                    Accessible.name: own.valueText
                    RollingMinutes {
                        id: minutes
                        model: own
                        value: own.focusMinutes
                        font: AppFont.appFont(13, AppFont.Bold)
                        color: "white"
                        Accessible.ignored: true
                    }
                    Text {
                        anchors.baseline: minutes.baseline
                        text: " min"
                        font: AppFont.appFont(13, AppFont.Bold)
                        color: "white"
                        Accessible.ignored: true
                    }
                }
            }
            AccentSlider {
                objectName: "ownGoalSlider"
                width: parent.width
                accent: card.accent
                from: 5; to: 180; stepSize: 5
                value: own.focusMinutes
                Accessible.name: "Time limit in minutes"
                Accessible.description: own.sliderAccessibleValue
                onMoved: own.setMinutesFromSlider(value)
            }
            Item {
                width: parent.width
                height: start.height
                BorderGlowButton {
                    id: start
                    objectName: "ownGoalStart"
                    anchors.right: parent.right
                    accent: card.accent
                    isProminent: true
                    Accessible.name: own.startAccessibleLabel
                    onClicked: own.start()
                    Row {
                        leftPadding: 18; rightPadding: 18; topPadding: 9; bottomPadding: 9
                        spacing: 8
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 11; height: 11
                            name: "play.fill"
                            pointSize: 11
                            color: "white"
                        }
                        Text {
                            text: own.startTitle
                            font: AppFont.appFont(13, AppFont.Bold)
                            color: "white"
                        }
                    }
                }
            }
        }
    }
}
