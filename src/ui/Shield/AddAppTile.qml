import QtQuick
import QtQuick.Shapes
import Sarvel

// The dashed tile that opens the add sheet, pressed as a button.
ButtonBase {
    id: tile
    property string caption: "Add App"
    readonly property bool isHovered: hovered

    width: 96
    height: 78
    hoverEnabled: true
    focusRingRadius: 19
    accessibleName: "Add an app to block"

    background: Item {
        CardShape {
            objectName: "addAppTileShape"
            anchors.fill: parent
            radius: 16
            color: Ink.fillFaint
        }
        // Drawn with several samples a pixel, on the tile's whole pixels: the dashes' curves are
        // smooth and their straight runs sharp.
        Item {
            anchors.fill: parent
            layer.enabled: true
            layer.samples: 4
            // The tile's outline inset by half the stroke, so the dashed line lies inside the shape.
            Shape {
                x: 0.5; y: 0.5
                width: tile.width - 1
                height: tile.height - 1
                ShapePath {
                    strokeWidth: 1
                    strokeColor: Ink.white(tile.isHovered ? 0.24 : 0.10)
                    fillColor: "transparent"
                    strokeStyle: ShapePath.DashLine
                    dashPattern: [4, 3]
                    PathSvg { path: DesignRules.cardOutline(tile.width - 1, tile.height - 1, 15.5) }
                }
            }
        }
    }
    contentItem: Item {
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
    }
}
