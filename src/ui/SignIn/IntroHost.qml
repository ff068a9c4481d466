import QtQuick
import Sarvel

// Lays the launch reveal and the post-sign-in intro over its content. No intro overlay is
// drawn yet, so nothing covers the window once it is built.
Item {
    id: host
    default property alias content: holder.data
    Item { id: holder; anchors.fill: parent }
    Component.onCompleted: IntroCover.isActive = false
}
