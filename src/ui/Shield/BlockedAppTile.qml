import QtQuick
import Sarvel

// One application, blocked or not, pressed as a button (a click, Space or Return, or a screen
// reader's press); what the press does is the caller's.
ButtonBase {
    id: tile
    objectName: "blockedAppTile"
    property string name
    property string iconSource
    property bool isBlocked: false
    property color accent: "white"
    property string toolTipText
    property string accessibleHint
    readonly property bool isHovered: hovered

    width: 96
    height: 78
    hoverEnabled: true
    focusRingRadius: 19
    accessibleName: name
    accessibleDescription: accessibleHint
    SarvelToolTip { shown: tile.isHovered && tile.toolTipText.length > 0; text: tile.toolTipText; delay: 700 }

    background: CardShape {
        objectName: "blockedAppTileShape"
        radius: 16
        color: tile.isBlocked ? Qt.rgba(tile.accent.r, tile.accent.g, tile.accent.b, 0.14) : Ink.fillTile
        borderWidth: tile.isBlocked ? 1.5 : 1
        borderInside: true
        borderColor: tile.isBlocked ? tile.accent
                                    : Ink.white(tile.isHovered ? 0.22 : 0.08)
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }
    contentItem: Item {
        Column {
            anchors.centerIn: parent
            width: parent.width - 12
            spacing: 6
            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 34; height: 34
                source: tile.iconSource
                // Qt.size gives a QSizeF; the engine converts it to the QSize that sourceSize takes.
                sourceSize: Qt.size(68, 68) // qmllint disable type
                smooth: true
                mipmap: true
                Accessible.ignored: true
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: tile.name
                textFormat: Text.PlainText
                font: AppFont.appFont(11, AppFont.Medium)
                color: Ink.textBody
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
}
