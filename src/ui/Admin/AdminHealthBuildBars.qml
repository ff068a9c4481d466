pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// The builds in use as horizontal bars: the build at the left, a bar as long as its people
// against the most, teal for the live build and amber for the rest, and the count after it.
Item {
    id: chart
    // {category, people, live, fraction}
    property var bars: []

    readonly property real band: bars.length > 0 ? height / bars.length : 0
    readonly property real labelWidth: {
        let w = 0
        for (let i = 0; i < measures.count; ++i)
            w = Math.max(w, measures.itemAt(i).implicitWidth)
        return w
    }
    readonly property real countSpace: 44
    readonly property real barSpace: Math.max(0, width - labelWidth - 10 - countSpace)

    Repeater {
        id: measures
        model: chart.bars
        delegate: Item {
            id: barRow
            required property var modelData
            required property int index
            implicitWidth: category.implicitWidth
            y: index * chart.band
            width: chart.width
            height: chart.band
            Text {
                id: category
                anchors.verticalCenter: parent.verticalCenter
                text: barRow.modelData.category
                textFormat: Text.PlainText
                font: AppFont.appFont(11, AppFont.Regular)
                color: Qt.rgba(1, 1, 1, 0.75)
            }
            CardShape {
                id: bar
                objectName: "buildBar"
                x: chart.labelWidth + 10
                anchors.verticalCenter: parent.verticalCenter
                width: barRow.modelData.fraction * chart.barSpace
                height: Math.min(22, chart.band * 0.6)
                radius: 3
                color: barRow.modelData.live ? AdminTheme.teal : AdminTheme.amber
            }
            Text {
                x: bar.x + bar.width + 5
                anchors.verticalCenter: parent.verticalCenter
                text: barRow.modelData.people
                textFormat: Text.PlainText
                font: AppFont.appFont(11, AppFont.Semibold)
                color: Qt.rgba(1, 1, 1, 0.7)
            }
        }
    }
}
