import QtQuick
import Qt5Compat.GraphicalEffects as GE
import Sarvel

// One app of the lineup; its label grows the tile and never wraps. A delegate takes the three
// entry properties from its model's roles by these names; it must not declare them again, or
// its own copies would shadow these and the label would stay empty.
Item {
    id: tile
    required property string name
    required property string tileName
    required property bool isSelected
    property color accent: "white"
    signal clicked()
    readonly property bool isHovered: hover.hovered

    implicitWidth: Math.max(64, label.implicitWidth + 28)
    implicitHeight: 44
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.selected: isSelected
    Accessible.onPressAction: clicked()

    // The fill and the outline, drawn by the shadow below: the chosen tile glows in the accent.
    CardShape {
        id: plate
        objectName: "workspaceTileShape"
        anchors.fill: parent
        visible: false
        radius: 16
        color: tile.isSelected ? Qt.rgba(tile.accent.r, tile.accent.g, tile.accent.b, 0.16) : Ink.fillTile
        borderWidth: tile.isSelected ? 2 : 1
        borderInside: true
        borderColor: tile.isSelected ? tile.accent : Ink.white(tile.isHovered ? 0.22 : 0.08)
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
        Behavior on borderColor { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }
    GE.DropShadow {
        objectName: "tileGlow"
        anchors.fill: plate
        source: plate
        transparentBorder: true
        horizontalOffset: 0
        verticalOffset: 0
        radius: 10
        samples: 21
        color: tile.isSelected ? Qt.rgba(tile.accent.r, tile.accent.g, tile.accent.b, 0.35) : "transparent"
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }
    Text {
        id: label
        objectName: "tileLabel"
        anchors.centerIn: parent
        text: tile.tileName
        textFormat: Text.PlainText
        font: AppFont.appFont(15, AppFont.Bold)
        color: Ink.white(tile.isSelected ? 1 : 0.75)
    }
    HoverHandler { id: hover }
    TapHandler { onTapped: tile.clicked() }
}
