import QtQuick
import QtQuick.Controls
import Sarvel

// A sheet inside the window: centred over a dimmed window, closed only by its own buttons.
Popup {
    id: popup
    default property alias content: holder.data
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    // A sheet in the window's layers: it takes the keyboard to what it holds as it opens, whoever
    // opened it, and gives it back to its opener as it closes.
    KeyLayer {
        open: popup.visible
        scope: popup.contentItem
        home: holder.children.length > 0 ? holder.children[0] : holder
    }
    dim: true
    closePolicy: Popup.NoAutoClose
    padding: 0
    background: null
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }
    // An id on a control's own item: Qt makes it at once instead of deferring it; it is shown anyway.
    contentItem: Item { // qmllint disable deferred-property-id
        id: holder
        implicitWidth: children.length > 0 ? children[0].implicitWidth : 0
        implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
        focus: true
    }
}
