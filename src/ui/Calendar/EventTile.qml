pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// One timed event in a day column: a tinted block with a stripe, its title and, when tall
// enough, its time range. Clicking it does nothing.
Item {
    id: tile
    property var tileData
    readonly property color eventColor: tileData.color && tileData.color.length > 0 ? tileData.color : "#8e8e93"

    Accessible.role: Accessible.StaticText
    Accessible.name: tileData.accessibleLabel
    SarvelToolTip { shown: hover.containsMouse; text: tile.tileData.tooltip }

    CardShape {
        anchors.fill: parent
        radius: 5
        color: Qt.rgba(tile.eventColor.r, tile.eventColor.g, tile.eventColor.b, 0.30)
        clip: true
        // The stripe along the leading edge: a cut of the tile's own shape, so it keeps its corners.
        Item {
            width: 3; height: parent.height
            clip: true
            CardShape { width: tile.width; height: tile.height; radius: 5; color: tile.eventColor }
        }
        Column {
            x: 7; y: 3
            width: parent.width - 10
            spacing: 1
            Text {
                width: parent.width
                text: tile.tileData.title
                textFormat: Text.PlainText
                maximumLineCount: tile.tileData.titleLines
                wrapMode: Text.WordWrap
                elide: Text.ElideRight
                font: AppFont.appFont(10, AppFont.Semibold)
                color: "white"
            }
            Text {
                visible: tile.tileData.showsTimeRange
                width: parent.width
                text: tile.tileData.timeRange
                elide: Text.ElideRight
                font: AppFont.appFont(9, AppFont.Regular)
                color: Ink.textLabel
            }
        }
    }
    MouseArea { id: hover; anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.NoButton }
}
