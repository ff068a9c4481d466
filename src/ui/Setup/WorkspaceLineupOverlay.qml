import QtQuick
import Sarvel

// The layer in which the lineup editor opens: a dimmed backdrop over the window, the editor
// centred on it. Empty and click-through while the editor is closed.
Item {
    id: overlay
    readonly property bool presented: WorkspaceLineup.isEditorPresented
    visible: opacity > 0
    opacity: presented ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.65)
        Accessible.ignored: true
        MouseArea {
            anchors.fill: parent
            enabled: overlay.presented
            // The pointer over the backdrop is over nothing beneath it.
            hoverEnabled: true
            onClicked: WorkspaceLineup.dismissEditor()
            onWheel: (wheel) => wheel.accepted = true
        }
    }
    Loader {
        id: editorLoader
        anchors.centerIn: parent
        active: overlay.presented
        sourceComponent: WorkspaceLineupEditor {
            accent: SquircleTokens.accentColor("focus")
            // Clicks and the wheel on the card stay on the card.
            MouseArea { anchors.fill: parent; z: -1; onWheel: (wheel) => wheel.accepted = true }
        }
    }
}
