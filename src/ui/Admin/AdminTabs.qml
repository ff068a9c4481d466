pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// A page's tab strip: texts 22 apart, the selected one underlined in amber on a full-width
// hairline. The owner keeps the selection: a click asks for it through `activated`.
Item {
    id: control
    property var options: []
    property var labels: []
    property var currentValue
    readonly property int currentIndex: {
        for (let i = 0; i < options.length; ++i)
            if (options[i] === currentValue) return i
        return -1
    }
    signal activated(var value)

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 1
    Accessible.role: Accessible.PageTabList

    Row {
        id: row
        spacing: 22
        Repeater {
            model: control.options
            delegate: PlainButton {
                id: tab
                required property int index
                required property var modelData
                readonly property bool selected: index === control.currentIndex
                focusRadius: 4
                accessibleRole: Accessible.PageTab
                accessibleName: label.text
                Accessible.selected: selected
                onClicked: control.activated(modelData)
                Column {
                    spacing: 8
                    Text {
                        id: label
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: tab.index < control.labels.length ? control.labels[index] : String(modelData)
                        textFormat: Text.PlainText
                        font: AppFont.appFont(13, tab.selected ? AppFont.Semibold : AppFont.Medium)
                        color: tab.selected ? "white" : AdminTheme.muted
                    }
                    Rectangle {
                        width: label.implicitWidth
                        height: 2
                        color: tab.selected ? AdminTheme.amber : "transparent"
                    }
                }
            }
        }
    }
    Rectangle {
        y: row.implicitHeight
        width: control.width
        height: 1
        color: AdminTheme.faint
    }
}
