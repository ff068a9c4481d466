import QtQuick
import Sarvel

// One day of a habit row: the fill, today's outline and the mark come from the cell's facts.
Item {
    id: dayCell
    property var facts
    property color accent: "white"
    signal clicked()

    width: 24; height: 24
    enabled: facts.enabled
    Accessible.role: Accessible.Button
    Accessible.name: facts.accessibleName
    Accessible.description: facts.accessibleValue
    Accessible.onPressAction: if (dayCell.enabled) dayCell.clicked()

    CardShape {
        anchors.fill: parent
        radius: 5
        borderInside: true
        color: dayCell.facts.fillAccent ? Qt.rgba(dayCell.accent.r, dayCell.accent.g, dayCell.accent.b, dayCell.facts.fillOpacity)
                                    : Ink.white(dayCell.facts.fillOpacity)
        borderWidth: dayCell.facts.outlined ? 1 : 0
        borderColor: Qt.rgba(dayCell.accent.r, dayCell.accent.g, dayCell.accent.b, 0.6)
    }
    SymbolIcon {
        objectName: "dayCheckmark"
        visible: dayCell.facts.mark === HabitWeekModel.Checkmark
        anchors.centerIn: parent
        width: 11; height: 11
        name: "checkmark"
        color: "black"
    }
    Rectangle {
        objectName: "dayDot"
        visible: dayCell.facts.mark === HabitWeekModel.Dot
        anchors.centerIn: parent
        width: 3; height: 3; radius: 1.5
        color: Ink.fillStrong
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: dayCell.clicked()
    }
}
