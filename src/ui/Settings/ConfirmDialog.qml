import QtQuick
import QtQuick.Controls
import Sarvel

// A confirmation inside the window: the action, or Cancel (its title may differ; also Escape). Return takes the action
// only where it is no destructive one (`returnConfirms`).
Popup {
    id: dialog
    property string title
    property string message
    property string confirmTitle
    property string cancelTitle: "Cancel"
    property bool returnConfirms: false
    signal confirmed()

    function confirm() {
        dialog.confirmed()
        dialog.close()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    // A sheet in the window's layers: it gives the keyboard back to its opener as it closes.
    KeyLayer { open: dialog.visible; scope: dialog.contentItem }
    // Escape reaches a popup only while it has the focus.
    focus: true
    dim: true
    padding: 24
    width: 380
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }
    background: CardShape { radius: 14; borderInside: true; borderWidth: 1; color: Qt.rgba(0.09, 0.09, 0.11, 1); borderColor: Ink.divider }
    // An id on a control's own item: Qt makes it at once instead of deferring it; it is shown anyway.
    contentItem: Column { // qmllint disable deferred-property-id
        spacing: 10
        focus: true
        // A screen reader hears the question with its buttons.
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.title
        Accessible.description: dialog.message
        Keys.onReturnPressed: (event) => { event.accepted = dialog.returnConfirms; if (dialog.returnConfirms) dialog.confirm() }
        Keys.onEnterPressed: (event) => { event.accepted = dialog.returnConfirms; if (dialog.returnConfirms) dialog.confirm() }
        Text {
            width: parent.width; text: dialog.title; textFormat: Text.PlainText
            font: AppFont.appFont(15, AppFont.Semibold); color: "white"; wrapMode: Text.WordWrap
        }
        Text {
            width: parent.width; text: dialog.message; textFormat: Text.PlainText
            font: AppFont.appFont(12); color: Ink.textSecondary; wrapMode: Text.WordWrap
        }
        Item {
            width: parent.width
            height: confirm.implicitHeight
            QuietAction { text: dialog.cancelTitle; onClicked: dialog.close() }
            QuietAction {
                id: confirm
                anchors.right: parent.right
                text: dialog.confirmTitle
                onClicked: dialog.confirm()
            }
        }
    }
}
