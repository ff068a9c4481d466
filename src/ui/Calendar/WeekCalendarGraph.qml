pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// Seven days as an hour grid: today first, hour labels at the left, timed events in lanes,
// all-day chips above, due flags and the now line. Geometry comes from the model.
Column {
    id: weekGraph
    required property QtObject week
    signal selectAssignment(string assignmentID)

    readonly property color todayColor: SquircleTokens.lightened(SquircleTokens.accentColor("calendar"), 0.45)
    readonly property color nowColor: SquircleTokens.lightened(SquircleTokens.accentColor("focus"), 0.45)
    // The model hands this object over as a QObject, so the linter cannot see what it has.
    readonly property real dayWidth: (width - weekGraph.week.labelWidth) / 7 // qmllint disable type

    spacing: 8
    onDayWidthChanged: weekGraph.week.columnWidth = dayWidth
    Component.onCompleted: weekGraph.week.columnWidth = dayWidth

    // Day headers.
    Row {
        // The model hands this object over as a QObject, so the linter cannot see what it has.
        Item { width: weekGraph.week.labelWidth; height: 1 } // qmllint disable type
        Repeater {
            // The model hands this object over as a QObject, so the linter cannot see what it has.
            model: weekGraph.week.days // qmllint disable type
            delegate: Column {
                id: entry
                required property string weekday
                required property string dayNumber
                required property bool isToday
                width: weekGraph.dayWidth
                spacing: 2
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: entry.weekday
                    font.family: AppFont.appFont(9, AppFont.Bold).family
                    font.pixelSize: 9
                    font.weight: Font.Bold
                    font.letterSpacing: 0.8
                    color: Ink.textFaint
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: entry.dayNumber
                    font: AppFont.appFont(16, AppFont.Bold)
                    color: entry.isToday ? weekGraph.todayColor : "white"
                }
            }
        }
    }

    // All-day row.
    Column {
        // The model hands this object over as a QObject, so the linter cannot see what it has.
        visible: weekGraph.week.hasAllDay // qmllint disable type
        width: weekGraph.width
        spacing: 6
        // Each day's cell stands in its own column, whether it holds chips or not (a Row would
        // skip an empty one and slide the later days left).
        Item {
            width: weekGraph.width
            height: childrenRect.height
            Text {
                // The model hands this object over as a QObject, so the linter cannot see what it has.
                width: weekGraph.week.labelWidth // qmllint disable type
                text: "all-day"
                font: AppFont.appFont(9, AppFont.Regular)
                color: Ink.textCaption
            }
            Repeater {
                // The model hands this object over as a QObject, so the linter cannot see what it has.
                model: weekGraph.week.days // qmllint disable type
                delegate: Column {
                    id: entry2
                    required property QtObject allDay
                    required property real columnX
                    x: entry2.columnX
                    width: weekGraph.dayWidth
                    spacing: 3
                    leftPadding: 2; rightPadding: 2
                    Repeater {
                        model: entry2.allDay
                        delegate: CardShape {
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
        // The model hands this object over as a QObject, so the linter cannot see what it has.
        height: weekGraph.week.gridHeight // qmllint disable type
        Item {
            // The model hands this object over as a QObject, so the linter cannot see what it has.
            width: weekGraph.week.labelWidth // qmllint disable type
            height: parent.height
            Column {
                anchors.verticalCenter: parent.verticalCenter
                Repeater {
                    // The model hands this object over as a QObject, so the linter cannot see what it has.
                    model: weekGraph.week.hours // qmllint disable type
                    delegate: Item {
                        id: entry3
                        required property string label
                        // The model hands this object over as a QObject, so the linter cannot see what it has.
                        width: weekGraph.week.labelWidth // qmllint disable type
                        // The model hands this object over as a QObject, so the linter cannot see what it has.
                        height: weekGraph.week.hourHeight + 2 // qmllint disable type
                        Text {
                            y: 2
                            text: entry3.label
                            font: AppFont.appFont(9, AppFont.Regular)
                            color: Ink.textCaption
                        }
                    }
                }
            }
        }
        Repeater {
            // The model hands this object over as a QObject, so the linter cannot see what it has.
            model: weekGraph.week.days // qmllint disable type
            delegate: Item {
                id: column
                required property QtObject tiles
                required property QtObject flags
                required property real nowLineY
                width: weekGraph.dayWidth
                // The model hands this object over as a QObject, so the linter cannot see what it has.
                height: weekGraph.week.gridHeight // qmllint disable type
                Repeater {
                    // The model hands this object over as a QObject, so the linter cannot see what it has.
                    model: weekGraph.week.hours.count // qmllint disable type
                    delegate: Rectangle {
                        required property int index
                        // The model hands this object over as a QObject, so the linter cannot see what it has.
                        y: index * weekGraph.week.hourHeight // qmllint disable type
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
                        // The model hands this object over as a QObject, so the linter cannot see what it has.
                        selectable: weekGraph.week.selectable // qmllint disable type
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
