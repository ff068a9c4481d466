pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// Today's due habits as pills beside a ring of how many are done.
Item {
    id: card
    required property HabitTrackerModel tracker
    property color accent: SquircleTokens.accentColor("analytics")
    readonly property HabitTodayModel today: tracker.today

    implicitHeight: column.implicitHeight + 48

    LuxuryObsidianCard { anchors.fill: parent; cornerRadius: 22 }

    Column {
        id: column
        x: 24; y: 24
        width: card.width - 48
        spacing: 18

        Row {
            spacing: 10
            Text {
                id: todayWord
                text: "TODAY"
                color: Ink.textCaption
                Component.onCompleted: {
                    const f = AppFont.appFont(11, AppFont.Bold)
                    f.letterSpacing = 1
                    font = f
                }
            }
            Text {
                anchors.baseline: todayWord.baseline
                text: card.today.dateLine
                font: AppFont.appFont(12)
                color: Ink.textCaption
            }
        }

        Row {
            width: parent.width
            spacing: 28

            Item {
                objectName: "todayRing"
                width: 104; height: 104
                Accessible.role: Accessible.ProgressBar
                Accessible.name: card.today.ringAccessibleName
                property real shown: card.today.fraction
                Behavior on shown { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }

                HabitRing {
                    anchors.fill: parent
                    lineWidth: 9
                    color: card.accent
                    fraction: parent.shown
                }
                Column {
                    anchors.centerIn: parent
                    spacing: 2
                    Accessible.ignored: true
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: card.today.doneCount + "/" + card.today.total
                        font: AppFont.appFont(24, AppFont.Bold)
                        color: "white"
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "done"
                        font: AppFont.appFont(11)
                        color: Ink.textFaint
                    }
                }
            }

            // As many columns as fit at 280 or more; a row is as high as its tallest pill, the
            // others centred in it.
            Grid {
                id: grid
                objectName: "todayPills"
                readonly property real cellWidth: (width - (columns - 1) * columnSpacing) / columns
                width: parent.width - 104 - 28
                columns: Math.max(1, Math.floor((width + columnSpacing) / (280 + columnSpacing)))
                columnSpacing: 14
                rowSpacing: 14
                verticalItemAlignment: Grid.AlignVCenter
                Repeater {
                    model: card.today
                    delegate: HabitTodayPill {
                        width: grid.cellWidth
                        accent: card.accent
                        onActivated: card.today.activate(index)
                        onAddOne: card.today.addOne(index)
                        onRemoveOne: card.today.removeOne(index)
                        onEditRequested: card.tracker.edit(card.today.habitId(index))
                    }
                }
            }
        }
    }
}
