import QtQuick
import QtQuick.Window
import Sarvel

// Wraps the window's content. Qt Quick redraws at a new display scale by itself, so moving the
// window between screens keeps the content and its state (text being typed included); the scale
// class is only published for views that pick assets by it.
Item {
    id: root
    default property alias content: holder.data
    readonly property real scaleClass: DesignRules.scaleClass(Screen.devicePixelRatio)
    Item { id: holder; anchors.fill: parent }
}
