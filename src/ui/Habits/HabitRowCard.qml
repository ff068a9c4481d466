import QtQuick
import QtQuick.Controls
import Sarvel

// One habit of the week card: symbol, name and streak line, the edit button and seven day cells;
// the detail panel under it while expanded.
Item {
    id: row
    required property int index
    required property string habitId
    required property string name
    required property string symbol
    required property bool hasStreak
    required property string streakText
    required property string detailText
    required property var cells
    required property bool expanded
    required property string rowHint
    required property string editAccessibleName
    property HabitTrackerModel tracker
    property color accent: "white"

    objectName: "habitRow-" + name
    implicitHeight: stack.implicitHeight + 28

    InnerObsidianCard { anchors.fill: parent; cornerRadius: 12 }

    Column {
        id: stack
        x: 14; y: 14
        width: row.width - 28
        spacing: 0

        Item {
            width: parent.width
            height: Math.max(label.implicitHeight, 26)

            // The row button: symbol, name and streak line, and the space up to the pencil.
            Item {
                id: rowButton
                objectName: "rowButton"
                anchors.left: parent.left
                anchors.right: pencil.left
                anchors.rightMargin: 8
                height: parent.height
                Accessible.role: Accessible.Button
                Accessible.name: row.name
                Accessible.description: row.rowHint
                Accessible.onPressAction: row.tracker.toggleExpanded(row.habitId)
                MouseArea {
                    anchors.fill: parent
                    cursorShape: row.tracker.historyOn ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: row.tracker.toggleExpanded(row.habitId)
                }
                Row {
                    id: label
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    spacing: 12
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 22; height: 17
                        name: row.symbol
                        color: row.accent
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 34
                        spacing: 3
                        // The whole name, on as many lines as it needs.
                        Text {
                            objectName: "habitRowName"
                            width: parent.width
                            text: row.name
                            textFormat: Text.PlainText
                            font: AppFont.appFont(13, AppFont.Semibold)
                            color: "white"
                            wrapMode: Text.Wrap
                        }
                        Row {
                            spacing: 6
                            readonly property color tone: Qt.rgba(SquircleTokens.smokedAmber.r, SquircleTokens.smokedAmber.g,
                                                                   SquircleTokens.smokedAmber.b, 0.9)
                            SymbolIcon {
                                visible: row.hasStreak
                                anchors.verticalCenter: parent.verticalCenter
                                width: 11; height: 11
                                name: "flame.fill"
                                color: parent.tone
                            }
                            Text {
                                text: row.streakText
                                font: AppFont.appFont(11)
                                color: parent.tone
                            }
                            Text {
                                objectName: "habitRowDetail"
                                width: Math.max(0, label.width - 34 - x)
                                text: row.detailText
                                textFormat: Text.PlainText
                                font: AppFont.appFont(11)
                                color: parent.tone
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }
            }

            HabitIconButton {
                id: pencil
                objectName: "editHabit"
                anchors.right: cellRow.left
                anchors.rightMargin: 6 + 8
                anchors.verticalCenter: parent.verticalCenter
                symbol: "pencil"
                label: row.editAccessibleName
                toolTip: "Edit habit and goal"
                side: 26; symbolSize: 11; symbolOpacity: 0.7; circleOpacity: 0.06
                onClicked: row.tracker.edit(row.habitId)
            }

            Row {
                id: cellRow
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Repeater {
                    model: row.cells
                    delegate: HabitDayCell {
                        required property var modelData
                        objectName: "dayCell-" + modelData.dayIndex
                        facts: modelData
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        accent: row.accent // qmllint disable unqualified
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        onClicked: row.tracker.week.toggleDay(row.index, modelData.dayIndex) // qmllint disable unqualified
                    }
                }
            }
        }

        // The detail panel unfolds under the row and fades in as it does, and folds away the
        // same way, showing its habit until it has gone.
        Item {
            id: fold
            objectName: "detailFold"
            // 0 folded away, 1 open; moved by `unfolding` only.
            property real openness: 0
            width: parent.width
            height: panel.implicitHeight * openness
            opacity: openness
            visible: openness > 0
            // Cut to its height only while it folds.
            clip: openness < 1
            Loader {
                id: panel
                width: parent.width
                active: row.expanded || fold.openness > 0
                sourceComponent: Item {
                    implicitHeight: detail.implicitHeight + 10
                    HabitDetailPanel {
                        id: detail
                        y: 10
                        width: parent.width
                        // The open habit's detail while it is this row's (also while the row folds
                        // because the history was switched off), else the folding one's.
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        model: row.tracker.expandedID === row.habitId ? row.tracker.detail : row.tracker.foldingDetail // qmllint disable unqualified
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        accent: row.accent // qmllint disable unqualified
                    }
                }
            }
        }
    }

    // Unfolding and folding take 0.2 s, easing out; under Reduce Motion the panel is there or gone
    // at once. Started here rather than by a Behavior, whose length would depend on the flag that
    // starts it.
    NumberAnimation {
        id: unfolding
        target: fold
        property: "openness"
        duration: 200
        easing.type: Easing.Bezier
        easing.bezierCurve: Motion.easeOutCurve
    }
    onExpandedChanged: {
        unfolding.stop()
        const to = row.expanded ? 1 : 0
        if (Motion.reduceMotion) {
            fold.openness = to
            return
        }
        unfolding.from = fold.openness
        unfolding.to = to
        unfolding.start()
    }
    Component.onCompleted: fold.openness = row.expanded ? 1 : 0

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }
    HabitContextMenu {
        id: menu
        HabitMenuAction { text: "Edit…"; onTriggered: row.tracker.edit(row.habitId) }
        HabitMenuAction { text: "Archive"; onTriggered: row.tracker.archive(row.habitId) }
        MenuSeparator {
            contentItem: Rectangle { implicitHeight: 1; color: Ink.divider }
        }
        HabitMenuAction { text: "Delete…"; destructive: true; onTriggered: row.tracker.requestDelete(row.habitId) }
    }
}
