import QtQuick

// Lays the launch reveal and the post-sign-in intro over its content.
Item {
    id: host
    default property alias content: holder.data
    Item { id: holder; anchors.fill: parent }
}
