import QtQuick
import Sarvel

// Commitment mode: stopping mid-session waits a few seconds first. The page puts it on a card.
Item {
    id: row
    objectName: "commitmentModeToggle"
    implicitHeight: Math.max(texts.implicitHeight, toggle.implicitHeight)
    CardTitle {
        id: texts
        anchors.verticalCenter: parent.verticalCenter
        width: row.width - toggle.width - 12
        title: "Commitment mode"
        subtitle: "Pausing, ending a session early, turning off the Shield or quitting Sarvel mid-session waits a few seconds first, so stopping is a choice, not a reflex."
    }
    GlassSwitch {
        id: toggle
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        checked: MeboAppStateManager.isCommitmentModeOn
        Accessible.name: "Commitment mode"
        onToggled: MeboAppStateManager.isCommitmentModeOn = !MeboAppStateManager.isCommitmentModeOn
    }
}
