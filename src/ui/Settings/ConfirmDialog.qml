import QtQuick
import QtQuick.Controls
import Sarvel

// A confirmation inside the window for a destructive action: the action, or Cancel.
Popup {
    id: dialog
    property string title
    property string message
    property string confirmTitle
    signal confirmed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    dim: true
    padding: 24
    width: 380
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }
    background: Rectangle { radius: 14; color: Qt.rgba(0.09, 0.09, 0.11, 1); border.color: Ink.divider }
    contentItem: Column {
        spacing: 10
        Text { width: parent.width; text: dialog.title; font: AppFont.appFont(15, AppFont.Semibold); color: "white"; wrapMode: Text.WordWrap }
        Text { width: parent.width; text: dialog.message; font: AppFont.appFont(12); color: Ink.textSecondary; wrapMode: Text.WordWrap }
        Item {
            width: parent.width
            height: confirm.implicitHeight
            QuietAction { text: "Cancel"; onClicked: dialog.close() }
            QuietAction {
                id: confirm
                anchors.right: parent.right
                text: dialog.confirmTitle
                onClicked: { dialog.confirmed(); dialog.close() }
            }
        }
    }
}
