import QtQuick
import Sarvel

// Fades, shrinks and slides its content as it leaves the visible part of `flickable`,
// following the scroll position (not a timed animation). The look is worked out in C++ as the
// row moves against the view; nothing here runs per scroll frame.
ScrollRevealItem {
    id: reveal
    default property alias content: holder.data
    readonly property Item contentItem: holder.children.length > 0 ? holder.children[0] : null
    implicitWidth: contentItem ? contentItem.implicitWidth : 0
    implicitHeight: contentItem ? contentItem.implicitHeight : 0

    Item {
        id: holder
        anchors.fill: parent
        opacity: reveal.lookOpacity
        scale: reveal.lookScale
        transform: Translate { y: reveal.lookOffsetY }
    }
}
