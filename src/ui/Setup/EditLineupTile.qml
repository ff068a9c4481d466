import QtQuick
import Sarvel

// The tile that opens the lineup editor.
Item {
    id: tile
    signal clicked()
    implicitWidth: 44
    implicitHeight: 44
    Accessible.role: Accessible.Button
    Accessible.name: "Choose your apps"
    Accessible.onPressAction: clicked()
    // The editor opens over the tile: its tooltip goes with the click, not with the pointer.
    SarvelToolTip { shown: hover.hovered && !WorkspaceLineup.isEditorPresented; text: "Choose your apps"; delay: 600 }

    CardShape {
        objectName: "editLineupTileShape"
        anchors.fill: parent
        radius: 16
        color: Ink.fillFaint
        borderWidth: 1
        borderInside: true
        borderColor: Ink.white(hover.hovered ? 0.26 : 0.12)
        Behavior on borderColor { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }
    SymbolIcon {
        anchors.centerIn: parent
        width: 14; height: 14
        name: "plus"
        pointSize: 14
        color: Ink.textLabel
    }
    HoverHandler { id: hover }
    TapHandler { onTapped: tile.clicked() }
}
