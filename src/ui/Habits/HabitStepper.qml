import QtQuick
import Sarvel

// A labelled stepper: the text, then minus and plus. The owner says which way it may step and
// changes the value.
Row {
    id: stepper
    property string text
    property bool canDecrease: true
    property bool canIncrease: true
    signal stepped(int direction)

    spacing: 10
    Accessible.role: Accessible.SpinBox
    Accessible.name: text

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: stepper.text
        font: AppFont.appFont(13)
        color: "white"
    }
    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        HabitIconButton {
            objectName: "decrease"
            symbol: "minus"; label: "Decrease"
            side: 22; symbolSize: 10; circleOpacity: 0.08
            enabled: stepper.canDecrease
            disabledOpacity: 0.35
            onClicked: stepper.stepped(-1)
        }
        HabitIconButton {
            objectName: "increase"
            symbol: "plus"; label: "Increase"
            side: 22; symbolSize: 10; circleOpacity: 0.08
            enabled: stepper.canIncrease
            disabledOpacity: 0.35
            onClicked: stepper.stepped(1)
        }
    }
}
