import QtQuick
import Sarvel

// One installed application in the lineup editor's grid.
Item {
    id: tile
    property string name
    property string label
    property url iconSource
    property bool isIn: false
    property bool isDisabled: false
    property double tileOpacity: 1
    property string toolTipText
    property string accessibleValue
    property color accent: "white"
    signal clicked()

    width: 96; height: 78
    opacity: tileOpacity
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.description: accessibleValue
    Accessible.onPressAction: if (!tile.isDisabled) tile.clicked()
    SarvelToolTip { shown: hover.hovered; text: tile.toolTipText; delay: 600 }

    CardShape {
        objectName: "lineupAppTileShape"
        anchors.fill: parent
        radius: 16
        color: tile.isIn ? Qt.rgba(tile.accent.r, tile.accent.g, tile.accent.b, 0.14) : Ink.fillTile
        borderWidth: tile.isIn ? 1.5 : 1
        borderInside: true
        borderColor: tile.isIn ? tile.accent : Ink.white(hover.hovered && !tile.isDisabled ? 0.22 : 0.08)
    }
    Column {
        anchors.centerIn: parent
        spacing: 6
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 34; height: 34
            source: tile.iconSource
            // Qt.size gives a QSizeF; the engine converts it to the QSize that sourceSize takes.
            sourceSize: Qt.size(68, 68) // qmllint disable type
            asynchronous: true
            Accessible.ignored: true
        }
        Text {
            width: 84
            horizontalAlignment: Text.AlignHCenter
            text: tile.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: AppFont.appFont(11, AppFont.Medium)
            color: Ink.textBody
        }
    }
    HoverHandler { id: hover }
    TapHandler {
        enabled: !tile.isDisabled
        onTapped: tile.clicked()
    }
}
