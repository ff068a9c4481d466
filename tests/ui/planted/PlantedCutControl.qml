import QtQuick
import Sarvel

// A test-only view with a control its container cuts: a form that clips at the foot of its
// content, whose last row is 28 high while the time field in it is 40 high and centred, so the
// form cuts the field's foot. As tall as its field, the row keeps it whole (LayoutCheckTest shows
// both).
Flickable {
    id: form
    property bool rowAsTallAsField: false
    width: 400
    height: contentHeight
    contentWidth: width
    contentHeight: column.implicitHeight
    clip: true

    Column {
        id: column
        width: form.width
        spacing: 8
        Text {
            text: "REMINDER"
            font: AppFont.appFont(10, AppFont.Bold)
            color: "white"
        }
        Item {
            width: column.width
            height: form.rowAsTallAsField ? Math.max(28, field.height) : 28
            PlainButton {
                objectName: "plantedSwitch"
                anchors.verticalCenter: parent.verticalCenter
                width: 120; height: 24
                Accessible.name: "Remind me"
            }
            PlainButton {
                id: field
                objectName: "plantedTime"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 100; height: 40
                Accessible.name: "Reminder time"
            }
        }
    }
}
