import QtQuick
import Sarvel

// The ban confirmation over the detail panel: the question, what a ban does, and the one
// destructive action. Cancel, Escape or a click beside the card dismisses it and sends nothing.
CardShape {
    id: confirm
    // A sheet in the window's layers: Tab stays inside it, and the keyboard goes back to its
    // opener when it closes.
    KeyLayer { open: confirm.visible; scope: confirm; fence: true }
    property AdminUserDetailModel detail: null

    visible: detail !== null && detail.confirming
    radius: 12
    color: Qt.rgba(0.05, 0.055, 0.065, 0.92)
    onVisibleChanged: if (visible) card.forceActiveFocus()

    MouseArea {
        // Takes the clicks and the wheel so nothing under it reacts.
        anchors.fill: parent
        onClicked: confirm.detail.dismissConfirmation()
        onWheel: (wheel) => wheel.accepted = true
    }
    CardShape {
        id: card
        objectName: "adminBanConfirm"
        anchors.centerIn: parent
        width: parent.width - 32
        height: content.implicitHeight + 32
        radius: 10
        borderInside: true
        color: AdminTheme.panel
        borderWidth: 1
        borderColor: AdminTheme.line
        focus: true
        Accessible.role: Accessible.AlertMessage
        Accessible.name: title.text
        Keys.onEscapePressed: confirm.detail.dismissConfirmation()
        MouseArea { anchors.fill: parent }

        Column {
            id: content
            x: 16; y: 16
            width: card.width - 32
            spacing: 10
            Text {
                id: title
                width: parent.width
                text: confirm.detail ? confirm.detail.confirmTitle : ""
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                font: AppFont.appFont(13, AppFont.Bold)
                color: "white"
            }
            Text {
                width: parent.width
                text: confirm.detail ? confirm.detail.confirmMessage : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: AppFont.appFont(12, AppFont.Regular)
                color: Qt.rgba(1, 1, 1, 0.75)
            }
            Row {
                anchors.right: parent.right
                spacing: 4
                QuietAction {
                    text: "Cancel"
                    onClicked: confirm.detail.dismissConfirmation()
                }
                QuietAction {
                    objectName: "adminBanConfirmAction"
                    text: "Ban account"
                    textColor: AdminTheme.red
                    onClicked: confirm.detail.confirmBan()
                }
            }
        }
    }
}
