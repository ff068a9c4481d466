import QtQuick
import Sarvel

// A small choice: one plain button per option, the selected one on a light fill. The owner keeps
// the selection: a click only asks for it through `activated` (also for the selected option).
Rectangle {
    id: control
    property var options: []
    // The options' texts, in the same order; an option without one shows its value.
    property var labels: []
    property var currentValue
    readonly property int currentIndex: {
        for (let i = 0; i < options.length; ++i)
            if (options[i] === currentValue) return i
        return -1
    }
    signal activated(var value)

    implicitWidth: row.implicitWidth + 6
    implicitHeight: row.implicitHeight + 6
    radius: 8
    color: Qt.rgba(1, 1, 1, 0.04)
    border.width: 1
    border.color: AdminTheme.faint
    Accessible.role: Accessible.PageTabList

    Row {
        id: row
        x: 3; y: 3
        spacing: 2
        Repeater {
            model: control.options
            delegate: PlainButton {
                id: option
                required property int index
                required property var modelData
                readonly property bool selected: index === control.currentIndex
                focusRadius: 6
                accessibleRole: Accessible.PageTab
                accessibleName: label.text
                Accessible.selected: selected
                onClicked: control.activated(modelData)
                Rectangle {
                    implicitWidth: label.implicitWidth + 20
                    implicitHeight: label.implicitHeight + 10
                    radius: 6
                    color: option.selected ? Qt.rgba(1, 1, 1, 0.10) : "transparent"
                    Text {
                        id: label
                        anchors.centerIn: parent
                        text: index < control.labels.length ? control.labels[index] : String(modelData)
                        textFormat: Text.PlainText
                        font: AppFont.appFont(11, option.selected ? AppFont.Semibold : AppFont.Medium)
                        color: option.selected ? "white" : AdminTheme.muted
                    }
                }
            }
        }
    }
}
