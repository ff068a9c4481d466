import QtQuick
import Sarvel

// An hour-and-minute picker: each field steps with its arrows, the mouse wheel or the arrow keys.
// It reports the asked time; the owner sets `hour` and `minute`.
Row {
    id: picker
    property int hour: 0
    property int minute: 0
    signal picked(int hour, int minute)

    spacing: 2
    Accessible.role: Accessible.SpinBox
    Accessible.name: "Reminder time"
    Accessible.description: text(hour) + ":" + text(minute)

    function text(n) { return (n < 10 ? "0" : "") + n }
    function shiftHour(d) { picker.picked((picker.hour + d + 24) % 24, picker.minute) }
    function shiftMinute(d) { picker.picked(picker.hour, (picker.minute + d + 60) % 60) }

    component Field: Rectangle {
        id: field
        property string value
        signal shift(int direction)
        width: 40; height: 28
        radius: 8
        color: activeFocus ? Ink.fillActive : Ink.fillControl
        activeFocusOnTab: true
        Keys.onUpPressed: field.shift(1)
        Keys.onDownPressed: field.shift(-1)
        Text {
            anchors.centerIn: parent
            text: field.value
            font: AppFont.appFont(13, AppFont.Semibold)
            color: "white"
        }
        MouseArea {
            anchors.fill: parent
            onClicked: (mouse) => {
                field.forceActiveFocus()
                field.shift(mouse.y < height / 2 ? 1 : -1)
            }
            onWheel: (wheel) => field.shift(wheel.angleDelta.y > 0 ? 1 : -1)
        }
    }

    Field {
        objectName: "hourField"
        value: picker.text(picker.hour)
        onShift: (d) => picker.shiftHour(d)
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: ":"
        font: AppFont.appFont(13, AppFont.Semibold)
        color: Ink.textSecondary
    }
    Field {
        objectName: "minuteField"
        value: picker.text(picker.minute)
        onShift: (d) => picker.shiftMinute(d)
    }
}
