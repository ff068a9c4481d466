import QtQuick
import Sarvel

// The session set-up modal: the set-up card in its panel look over a dimmed page, with the lineup
// editor's layer above it. A start from the card closes it.
Item {
    id: modal

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.6)
        MouseArea {
            anchors.fill: parent
            onClicked: MeboAppStateManager.isSessionSetupPresented = false
        }
    }
    Rectangle {
        id: sheet
        anchors.centerIn: parent
        width: Math.min(600, parent.width - 48)
        height: Math.min(setup.implicitHeight + 48, parent.height - 48)
        radius: 22
        color: Qt.rgba(12 / 255, 12 / 255, 16 / 255, 1)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
        MouseArea { anchors.fill: parent }
        Flickable {
            anchors.fill: parent
            anchors.margins: 24
            contentHeight: setup.implicitHeight
            clip: true
            SessionSetupView {
                id: setup
                objectName: "setupCard"
                width: parent.width
                showsCard: false
                onStarted: MeboAppStateManager.isSessionSetupPresented = false
            }
        }
        Text {
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 10
            padding: 6
            text: "\u2715"
            color: Qt.rgba(1, 1, 1, 0.6)
            font: AppFont.appFont(13, AppFont.Semibold)
            Accessible.role: Accessible.Button
            Accessible.name: "Close"
            TapHandler { onTapped: MeboAppStateManager.isSessionSetupPresented = false }
        }
    }
    WorkspaceLineupOverlay {
        anchors.fill: parent
    }
    Keys.onEscapePressed: MeboAppStateManager.isSessionSetupPresented = false
}
