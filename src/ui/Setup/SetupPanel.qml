import QtQuick
import Sarvel

// One section of the set-up card in its panel look.
Item {
    id: panel
    default property alias content: holder.data
    property bool framed: true
    implicitHeight: holder.childrenRect.height + (framed ? 32 : 0)

    CardShape {
        visible: panel.framed
        anchors.fill: parent
        radius: 16
        borderInside: true
        color: Ink.white(0.035)
        borderWidth: 1
        borderColor: Ink.white(0.13)
    }
    Item {
        id: holder
        x: panel.framed ? 16 : 0
        y: panel.framed ? 16 : 0
        width: panel.width - 2 * x
        height: childrenRect.height
    }
}
