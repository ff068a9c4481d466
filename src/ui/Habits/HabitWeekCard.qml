pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// The week grid: the week's title and navigation, the day columns, and a row per active habit
// with its day cells; a row opens its detail panel under itself.
Item {
    id: card
    required property HabitTrackerModel tracker
    property color accent: SquircleTokens.accentColor("analytics")
    readonly property HabitWeekModel week: tracker.week

    implicitHeight: column.implicitHeight + 48

    LuxuryObsidianCard { anchors.fill: parent; cornerRadius: 22 }

    Column {
        id: column
        x: 24; y: 24
        width: card.width - 48
        spacing: 14

        Item {
            width: parent.width
            height: Math.max(titleRow.implicitHeight, header.implicitHeight)

            Row {
                id: titleRow
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Text {
                    objectName: "weekTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.week.title
                    color: Ink.textCaption
                    Component.onCompleted: {
                        const f = AppFont.appFont(11, AppFont.Bold)
                        f.letterSpacing = 1
                        font = f
                    }
                }
                Row {
                    visible: card.tracker.historyOn
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    HabitIconButton {
                        objectName: "previousWeek"
                        symbol: "chevron.left"; label: "Previous week"
                        side: 22; symbolSize: 10; symbolOpacity: 0.7; circleOpacity: 0.06
                        onClicked: card.tracker.previousWeek()
                    }
                    HabitIconButton {
                        objectName: "nextWeek"
                        symbol: "chevron.right"; label: "Next week"
                        side: 22; symbolSize: 10; symbolOpacity: 0.7; circleOpacity: 0.06
                        enabled: card.tracker.canGoForward
                        disabledOpacity: 0.3
                        onClicked: card.tracker.nextWeek()
                    }
                    Text {
                        objectName: "thisWeek"
                        visible: card.tracker.showsThisWeekButton
                        anchors.verticalCenter: parent.verticalCenter
                        text: "This week"
                        font: AppFont.appFont(11, AppFont.Semibold)
                        color: card.accent
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        Accessible.onPressAction: card.tracker.showThisWeek()
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: card.tracker.showThisWeek()
                        }
                    }
                }
            }

            // The day columns line up with the rows' cells.
            Row {
                id: header
                anchors.right: parent.right
                anchors.rightMargin: 14 + 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Repeater {
                    model: card.week.header
                    delegate: Column {
                        id: entry
                        required property var modelData
                        width: 24
                        spacing: 1
                        readonly property color tone: modelData.isToday ? card.accent : Ink.textDim
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: entry.modelData.letter
                            font: AppFont.appFont(10, AppFont.Bold)
                            color: parent.tone
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: entry.modelData.day
                            font: AppFont.appFont(9)
                            color: parent.tone
                        }
                    }
                }
            }
        }

        Repeater {
            model: card.week
            delegate: HabitRowCard {
                width: column.width
                accent: card.accent
                tracker: card.tracker
            }
        }
    }
}
