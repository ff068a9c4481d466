import QtQuick
import QtQuick.Shapes
import Sarvel

// The dashed tile that opens the add sheet.
Item {
    id: tile
    property string caption: "Add App"
    property string accessibleName: "Add an app to block"
    readonly property bool isHovered: mouse.containsMouse
    signal clicked()

    width: 96
    height: 78
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: clicked()

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: Ink.fillFaint
    }
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: 1
            strokeColor: Ink.white(tile.isHovered ? 0.24 : 0.10)
            fillColor: "transparent"
            strokeStyle: ShapePath.DashLine
            dashPattern: [4, 3]
            // A rounded rectangle inset by half the stroke, so the line lies inside the shape.
            startX: 16; startY: 0.5
            PathLine { x: tile.width - 16; y: 0.5 }
            PathArc { x: tile.width - 0.5; y: 16; radiusX: 15.5; radiusY: 15.5 }
            PathLine { x: tile.width - 0.5; y: tile.height - 16 }
            PathArc { x: tile.width - 16; y: tile.height - 0.5; radiusX: 15.5; radiusY: 15.5 }
            PathLine { x: 16; y: tile.height - 0.5 }
            PathArc { x: 0.5; y: tile.height - 16; radiusX: 15.5; radiusY: 15.5 }
            PathLine { x: 0.5; y: 16 }
            PathArc { x: 16; y: 0.5; radiusX: 15.5; radiusY: 15.5 }
        }
    }
    Column {
        anchors.centerIn: parent
        spacing: 6
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 34; height: 34
            SymbolIcon {
                anchors.centerIn: parent
                name: "plus"
                pointSize: 16
                width: 16; height: 16
                color: Ink.textLabel
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: tile.caption
            font: AppFont.appFont(11, AppFont.Medium)
            color: Ink.textLabel
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.clicked()
    }
}
