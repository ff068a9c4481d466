pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// A habit's streak history: current and best streak, the last 30 days, and a 12-week map.
Item {
    id: panel
    required property HabitDetailModel model
    property color accent: "white"

    objectName: "detailPanel"
    implicitHeight: content.implicitHeight + 28

    CardShape {
        anchors.fill: parent
        radius: 10
        color: Qt.rgba(0, 0, 0, 0.18)
    }

    component Stat: Column {
        property string value
        property string label
        spacing: 2
        Text {
            text: parent.value
            textFormat: Text.PlainText
            font: AppFont.appFont(22, AppFont.Bold)
            color: "white"
        }
        Text {
            text: parent.label
            textFormat: Text.PlainText
            font: AppFont.appFont(10)
            color: Ink.textFaint
        }
    }

    Item {
        id: content
        x: 14; y: 14
        width: panel.width - 28
        implicitHeight: Math.max(stats.implicitHeight, map.implicitHeight)

        Row {
            id: stats
            spacing: 26
            Stat { value: panel.model.currentValue; label: panel.model.currentLabel }
            Stat { value: panel.model.bestValue; label: panel.model.bestLabel }
            Stat { objectName: "rateStat"; value: panel.model.rateValue; label: panel.model.rateLabel }
        }

        Column {
            id: map
            objectName: "heatMap"
            anchors.right: parent.right
            spacing: 4
            Accessible.role: Accessible.Graphic
            Accessible.name: panel.model.mapAccessibleName

            Grid {
                id: grid
                // Filled column by column: each column is one week, Monday on top.
                flow: Grid.TopToBottom
                rows: 7
                rowSpacing: 3
                columnSpacing: 3
                Accessible.ignored: true
                Repeater {
                    model: panel.model
                    delegate: CardShape {
                        required property bool fillAccent
                        required property real fillOpacity
                        width: 10; height: 10
                        radius: 2
                        color: fillAccent ? panel.accent : Ink.white(fillOpacity)
                    }
                }
            }
            Text {
                anchors.right: parent.right
                text: panel.model.mapCaption
                font: AppFont.appFont(10)
                color: Ink.textCaption
                Accessible.ignored: true
            }
        }
    }
}
