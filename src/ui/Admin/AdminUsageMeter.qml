import QtQuick
import Sarvel

// One free-plan meter: the label and the amount over a 6-point capsule that fills teal, amber
// past 80 %, never shorter than it is high.
Item {
    id: meter
    property string label
    property string amount
    property real fraction: 0
    property bool warning: false
    // The model's rule for the filled part.
    property var fillWidth: function(fraction, width) { return Math.max(6, fraction * width) }

    implicitHeight: header.height + 6 + 6
    Accessible.role: Accessible.StaticText
    Accessible.name: label + ", " + amount

    Item {
        id: header
        width: parent.width
        height: Math.max(labelText.implicitHeight, amountText.implicitHeight)
        Text {
            id: labelText
            width: Math.min(implicitWidth, header.width - amountText.implicitWidth - 8)
            anchors.verticalCenter: parent.verticalCenter
            text: meter.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: AppFont.appFont(12, AppFont.Semibold)
            color: "white"
        }
        Text {
            id: amountText
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: meter.amount
            textFormat: Text.PlainText
            font: AppFont.monospacedDigit(11, AppFont.Regular)
            color: AdminTheme.muted
        }
    }
    CardShape {
        id: track
        objectName: "meterTrack"
        y: header.height + 6
        width: parent.width
        height: 6
        radius: 3
        color: Qt.rgba(1, 1, 1, 0.08)
        CardShape {
            objectName: "meterFill"
            height: 6
            radius: 3
            // A function held in a property, called when it is set.
            width: meter.fillWidth(meter.fraction, track.width) // qmllint disable type
            color: meter.warning ? AdminTheme.amber : AdminTheme.teal
        }
    }
}
