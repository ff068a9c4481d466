import QtQuick
import Sarvel

// One assignment of the card: its title and detail line, and, when expanded, the time limit
// and the two actions.
Item {
    id: row
    required property string assignmentID
    required property string title
    required property string detail
    required property string accessibleLabel
    required property bool isSelected
    required property string markDoneAccessibleName
    required property string startAccessibleName
    property color accent
    property var card
    // 0 closed, 1 open. It springs between the two, so the panel fades in while it moves down
    // from the top edge, and the row grows with it.
    property real expansion: row.isSelected ? 1 : 0
    Behavior on expansion {
        SpringAnimation { spring: row.card.rowSpring; damping: row.card.rowSpringDamping; epsilon: 0.002 }
    }

    implicitHeight: header.height + 28 + (panel.implicitHeight + content.spacing) * Math.max(0, row.expansion)
    clip: row.expansion > 0.001 && row.expansion < 0.999

    InnerObsidianCard { anchors.fill: parent; cornerRadius: 12 }
    CardShape {
        anchors.fill: parent
        radius: 12
        borderInside: true
        color: "transparent"
        borderWidth: 1
        borderColor: Qt.rgba(row.accent.r, row.accent.g, row.accent.b, row.isSelected ? 0.55 : 0)
    }

    Column {
        id: content
        x: 14; y: 14
        width: row.width - 28
        spacing: 14

        Item {
            id: header
            width: parent.width
            height: labels.implicitHeight
            Accessible.role: Accessible.Button
            Accessible.name: row.accessibleLabel
            Accessible.selected: row.isSelected
            Accessible.onPressAction: row.card.toggle(row.assignmentID)
            SymbolIcon {
                id: mark
                anchors.verticalCenter: parent.verticalCenter
                width: 15; height: 15
                name: row.isSelected ? "largecircle.fill.circle" : "circle"
                pointSize: 15
                color: row.isSelected ? row.accent : Ink.textMuted
            }
            Column {
                id: labels
                anchors.left: mark.right
                anchors.leftMargin: 12
                anchors.right: parent.right
                spacing: 3
                Text {
                    width: parent.width
                    text: row.title
                    textFormat: Text.PlainText
                    maximumLineCount: 2
                    wrapMode: Text.WordWrap
                    elide: Text.ElideRight
                    font: AppFont.appFont(13, AppFont.Semibold)
                    color: "white"
                }
                Text {
                    width: parent.width
                    text: row.detail
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: AppFont.appFont(11, AppFont.Regular)
                    color: Ink.textCaption
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: row.card.toggle(row.assignmentID)
            }
        }

        Column {
            id: panel
            visible: row.expansion > 0.01
            enabled: row.isSelected
            opacity: Math.min(1, Math.max(0, row.expansion))
            transform: Translate { y: -(1 - row.expansion) * 16 }
            width: parent.width
            spacing: 10
            Item {
                width: parent.width
                height: minutes.implicitHeight
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "TIME LIMIT"
                    font.family: AppFont.appFont(10, AppFont.Bold).family
                    font.pixelSize: 10
                    font.weight: Font.Bold
                    font.letterSpacing: 1
                    color: Ink.textFaint
                }
                // "25 min", its digits rolling as the set-up card's minutes do.
                Row {
                    id: minutes
                    objectName: "assignmentMinutes"
                    anchors.right: parent.right
                    Accessible.role: Accessible.StaticText
                    Accessible.name: row.card.minutesText
                    RollingMinutes {
                        id: minutesNumber
                        model: row.card
                        value: row.card.focusMinutes
                        font: AppFont.appFont(13, AppFont.Bold)
                        color: "white"
                        Accessible.ignored: true
                    }
                    Text {
                        anchors.baseline: minutesNumber.baseline
                        text: " min"
                        font: AppFont.appFont(13, AppFont.Bold)
                        color: "white"
                        Accessible.ignored: true
                    }
                }
            }
            AccentSlider {
                objectName: "timeLimitSlider"
                accent: row.accent
                width: parent.width
                from: 5; to: 180; stepSize: 5
                value: row.card.focusMinutes
                Accessible.name: "Time limit in minutes"
                Accessible.description: row.card.sliderAccessibleValue
                onMoved: row.card.setMinutesFromSlider(value)
            }
            // Mark as done at the leading edge and the start button at the trailing one; where the
            // row is too narrow for both on one line, the start button goes below, still at the
            // trailing edge, so neither ever covers the other.
            Item {
                id: actions
                readonly property bool stacked: markDone.implicitWidth + 12 + start.implicitWidth > width
                width: parent.width
                height: stacked ? markDone.implicitHeight + 6 + start.height : Math.max(markDone.implicitHeight, start.height)
                QuietAction {
                    id: markDone
                    y: actions.stacked ? 0 : (actions.height - height) / 2
                    text: "Mark as done"
                    symbol: "checkmark.circle"
                    Accessible.name: row.markDoneAccessibleName
                    SarvelToolTip { shown: hovered.containsMouse; text: "Hides it here. Use this for work you hand in on paper or in person." }
                    MouseArea { id: hovered; anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.NoButton }
                    onClicked: row.card.markDone(row.assignmentID)
                }
                BorderGlowButton {
                    id: start
                    anchors.right: parent.right
                    y: actions.stacked ? markDone.implicitHeight + 6 : (actions.height - height) / 2
                    accent: row.accent
                    isProminent: true
                    accessibleName: row.startAccessibleName
                    onClicked: row.card.start(row.assignmentID)
                    Row {
                        leftPadding: 18; rightPadding: 18; topPadding: 9; bottomPadding: 9
                        spacing: 8
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 11; height: 11
                            name: "play.fill"; pointSize: 11
                            color: "white"
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.card.startText
                            font: AppFont.appFont(13, AppFont.Bold)
                            color: "white"
                        }
                    }
                }
            }
        }
    }
}
