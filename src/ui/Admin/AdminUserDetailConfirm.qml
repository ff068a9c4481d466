import QtQuick
import QtQuick.Controls
import Sarvel

// The ban confirmation: the question, what a ban does, and the one destructive action. It opens
// in the middle of the window over a dimmed console, wherever the panel that asks it has been
// scrolled to. Cancel, Escape or a click beside the card dismisses it and sends nothing.
Popup {
    id: confirm
    property AdminUserDetailModel detail: null
    // The model asks; closing in any way answers it.
    readonly property bool asking: detail !== null && detail.confirming
    onAskingChanged: asking ? open() : close()
    onClosed: if (asking) detail.dismissConfirmation()
    onOpened: card.forceActiveFocus()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(360, (parent ? parent.width : 360) - 48)
    padding: 0
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // A sheet in the window's layers: the keyboard goes back to its opener when it closes.
    KeyLayer { open: confirm.visible; scope: confirm.contentItem }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }
    background: null

    // An id on a control's own item: Qt makes it at once instead of deferring it; it is shown anyway.
    contentItem: CardShape { // qmllint disable deferred-property-id
        id: card
        objectName: "adminBanConfirm"
        implicitHeight: content.implicitHeight + 32
        radius: 10
        borderInside: true
        color: AdminTheme.panel
        borderWidth: 1
        borderColor: AdminTheme.line
        focus: true
        Accessible.role: Accessible.AlertMessage
        Accessible.name: title.text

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
