pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// Four segments filled up to the score in the level colour, the level name, and the first
// problem or the tip. Fills and colour ease over 0.15 s when the score changes.
Column {
    id: meter
    property var assessment: ({ segments: 0, label: "", color: "#f27373", detail: "" })
    spacing: 6
    width: parent ? parent.width : 300

    Row {
        id: bar
        spacing: 4
        width: meter.width
        Repeater {
            model: 4
            CardShape {
                required property int index
                width: (bar.width - 12) / 4
                height: 4
                radius: 2
                color: index < meter.assessment.segments ? meter.assessment.color : Ink.fillHover
                Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutCubic } }
            }
        }
    }
    Row {
        spacing: 6
        width: meter.width
        Text {
            id: level
            text: meter.assessment.label
            textFormat: Text.PlainText
            font: AppFont.appFont(11, AppFont.Semibold)
            color: meter.assessment.color
            Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutCubic } }
        }
        Text {
            width: meter.width - level.width - 6
            visible: text.length > 0
            text: meter.assessment.detail
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: AppFont.appFont(11)
            color: Ink.textCaption
        }
    }
}
