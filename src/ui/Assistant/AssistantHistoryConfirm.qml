import QtQuick
import QtQuick.Controls
import Sarvel

// The question before a deletion of the history: Delete, or Cancel. Its texts name what the
// student and the AI wrote, so they are shown as plain text. Closing it by any means (a button,
// Escape, a click outside) clears the question.
Popup {
    id: dialog
    objectName: "historyConfirm"
    property string title
    property string message
    signal confirmed()
    signal dismissed()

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
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }
    background: CardShape { radius: 14; borderInside: true; borderWidth: 1; color: Qt.rgba(0.09, 0.09, 0.11, 1); borderColor: Ink.divider }
    onClosed: dialog.dismissed()
    // An id on a control's own item: Qt makes it at once instead of deferring it; it is shown anyway.
    contentItem: Column { // qmllint disable deferred-property-id
        spacing: 10
        Text {
            objectName: "historyConfirmTitle"
            width: parent.width
            text: dialog.title
            textFormat: Text.PlainText
            font: AppFont.appFont(15, AppFont.Semibold)
            color: "white"
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "historyConfirmMessage"
            width: parent.width
            text: dialog.message
            textFormat: Text.PlainText
            font: AppFont.appFont(12)
            color: Ink.textSecondary
            wrapMode: Text.Wrap
        }
        Item {
            width: parent.width
            height: deleteAction.implicitHeight
            QuietAction {
                objectName: "historyConfirmCancel"
                text: "Cancel"
                onClicked: dialog.close()
            }
            QuietAction {
                id: deleteAction
                objectName: "historyConfirmDelete"
                anchors.right: parent.right
                text: "Delete"
                textColor: Qt.rgba(1, 0.42, 0.42, 1)
                onClicked: { dialog.confirmed(); dialog.close() }
            }
        }
    }
}
