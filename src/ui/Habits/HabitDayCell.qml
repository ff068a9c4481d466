import QtQuick
import Sarvel

// One day of a habit row: the fill, today's outline and the mark come from the cell's facts.
ButtonBase {
    id: dayCell
    property var facts
    property color accent: "white"

    width: 24; height: 24
    enabled: facts.enabled
    focusRingRadius: 8
    accessibleName: facts.accessibleName
    accessibleValue: facts.accessibleValue

    background: CardShape {
        radius: 5
        borderInside: true
        color: dayCell.facts.fillAccent ? Qt.rgba(dayCell.accent.r, dayCell.accent.g, dayCell.accent.b, dayCell.facts.fillOpacity)
                                    : Ink.white(dayCell.facts.fillOpacity)
        borderWidth: dayCell.facts.outlined ? 1 : 0
        borderColor: Qt.rgba(dayCell.accent.r, dayCell.accent.g, dayCell.accent.b, 0.6)
    }
    contentItem: Item {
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
    }
}
