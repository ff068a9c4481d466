pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// Stacked bars, social media at the bottom, with grid lines at the model's ticks (each with the
// label the model gives it) and the labels the model gives each bar.
Item {
    id: chart
    property var bars
    property var ticks: []
    property real maximum: 1
    property color socialColor
    property color restColor

    readonly property real axisWidth: 36
    readonly property real labelHeight: 18
    readonly property real plotHeight: height - labelHeight

    Repeater {
        model: chart.ticks
        delegate: Item {
            id: entry
            required property var modelData
            width: chart.width
            y: chart.plotHeight - chart.plotHeight * modelData.value / chart.maximum
            Rectangle { x: chart.axisWidth; width: chart.width - chart.axisWidth; height: 1; color: Ink.hairline }
            Text {
                y: -height / 2
                width: chart.axisWidth - 6
                horizontalAlignment: Text.AlignRight
                text: entry.modelData.label
                font: AppFont.appFont(10, AppFont.Regular)
                color: Ink.textCaption
            }
        }
    }

    Row {
        id: barRow
        x: chart.axisWidth
        width: chart.width - chart.axisWidth
        height: chart.height
        Repeater {
            model: chart.bars
            delegate: Item {
                id: entry2
                required property string label
                required property real social
                required property real rest
                width: barRow.width / Math.max(1, chart.bars ? chart.bars.count : 1)
                height: barRow.height
                Rectangle {
                    x: parent.width * 0.15
                    width: parent.width * 0.7
                    height: chart.plotHeight * entry2.social / chart.maximum
                    y: chart.plotHeight - height
                    color: chart.socialColor
                }
                CardShape {
                    x: parent.width * 0.15
                    width: parent.width * 0.7
                    height: chart.plotHeight * entry2.rest / chart.maximum
                    y: chart.plotHeight - chart.plotHeight * (entry2.social + entry2.rest) / chart.maximum
                    color: chart.restColor
                    radius: 2
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: chart.plotHeight + 4
                    text: entry2.label
                    font: AppFont.appFont(10, AppFont.Regular)
                    color: Ink.textCaption
                }
            }
        }
    }
}
