import QtQuick

// Carries the display scale down to the content.
Item {
    default property alias content: holder.data
    Item { id: holder; anchors.fill: parent }
}
