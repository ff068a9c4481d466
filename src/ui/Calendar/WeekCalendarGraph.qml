import QtQuick
import QtQuick.Controls
import Sarvel

// Seven days as an hour grid: today first, hour labels at the left, timed events in lanes,
// all-day chips above, due flags and the now line. Geometry comes from the model.
Column {
    id: weekGraph
    required property QtObject week
    signal selectAssignment(string assignmentID)

    readonly property color todayColor: SquircleTokens.lightened(SquircleTokens.accentColor("calendar"), 0.45)
    readonly property color nowColor: SquircleTokens.lightened(SquircleTokens.accentColor("focus"), 0.45)
    readonly property real dayWidth: (width - weekGraph.week.labelWidth) / 7

    spacing: 8
    onDayWidthChanged: weekGraph.week.columnWidth = dayWidth
    Component.onCompleted: weekGraph.week.columnWidth = dayWidth

    // Day headers.
    Row {
        Item { width: weekGraph.week.labelWidth; height: 1 }
        Repeater {
            model: weekGraph.week.days
            delegate: Column {
                required property string weekday
                required property string dayNumber
                required property bool isToday
                width: weekGraph.dayWidth
                spacing: 2
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: weekday
                    font.family: AppFont.appFont(9, AppFont.Bold).family
                    font.pixelSize: 9
                    font.weight: Font.Bold
                    font.letterSpacing: 0.8
                    color: Ink.textFaint
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: dayNumber
                    font: AppFont.appFont(16, AppFont.Bold)
                    color: isToday ? weekGraph.todayColor : "white"
                }
            }
        }
    }

    // All-day row.
    Column {
        visible: weekGraph.week.hasAllDay
        width: weekGraph.width
        spacing: 6
        Row {
            Text {
                width: weekGraph.week.labelWidth
                text: "all-day"
                font: AppFont.appFont(9, AppFont.Regular)
                color: Ink.textCaption
            }
            Repeater {
                model: weekGraph.week.days
                delegate: Column {
                    required property QtObject allDay
                    width: weekGraph.dayWidth
                    spacing: 3
                    leftPadding: 2; rightPadding: 2
                    Repeater {
                        model: allDay
                        delegate: Rectangle {
                            id: chip
                            required property var model
                            readonly property color eventColor: Qt.color(chip.model.color || "#8e8e93")
                            width: weekGraph.dayWidth - 4
                            height: chipText.implicitHeight + 6
                            radius: 5
                            color: Qt.rgba(chip.eventColor.r, chip.eventColor.g, chip.eventColor.b, 0.35)
                            SarvelToolTip { shown: chipHover.containsMouse; text: chip.model.title }
                            Text {
                                id: chipText
                                x: 6; y: 3
                                width: parent.width - 12
                                text: chip.model.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font: AppFont.appFont(10, AppFont.Semibold)
                                color: "white"
                            }
                            MouseArea { id: chipHover; anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.NoButton }
                        }
                    }
                }
            }
        }
        Rectangle { width: weekGraph.width; height: 2; color: Ink.white(0.2) }
    }

    // The grid.
    Row {
        height: weekGraph.week.gridHeight
        Item {
            width: weekGraph.week.labelWidth
            height: parent.height
            Column {
                anchors.verticalCenter: parent.verticalCenter
                Repeater {
                    model: weekGraph.week.hours
                    delegate: Item {
                        required property string label
                        width: weekGraph.week.labelWidth
                        height: weekGraph.week.hourHeight + 2
                        Text {
                            y: 2
                            text: label
                            font: AppFont.appFont(9, AppFont.Regular)
                            color: Ink.textCaption
                        }
                    }
                }
            }
        }
        Repeater {
            model: weekGraph.week.days
            delegate: Item {
                id: column
                required property QtObject tiles
                required property QtObject flags
                required property real nowLineY
                width: weekGraph.dayWidth
                height: weekGraph.week.gridHeight
                Repeater {
                    model: weekGraph.week.hours.count
                    delegate: Rectangle {
                        required property int index
                        y: index * weekGraph.week.hourHeight
                        width: column.width; height: 1
                        color: Ink.fillControl
                    }
                }
                Rectangle { width: 1; height: parent.height; color: Ink.hairline }
                Repeater {
                    model: column.tiles
                    delegate: EventTile {
                        required property var model
                        tileData: model
                        x: model.x; y: model.y
                        width: model.width; height: model.height
                    }
                }
                Repeater {
                    model: column.flags
                    delegate: CanvasDueFlag {
                        required property var model
                        flagData: model
                        selectable: weekGraph.week.selectable
                        x: model.x; y: model.y
                        width: model.width; height: model.height
                        onSelected: (id) => weekGraph.selectAssignment(id)
                    }
                }
                Rectangle {
                    visible: column.nowLineY >= 0
                    y: column.nowLineY
                    width: column.width; height: 1.5
                    color: weekGraph.nowColor
                }
            }
        }
    }
}
