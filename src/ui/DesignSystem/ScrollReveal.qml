import QtQuick
import Sarvel

// Fades, shrinks and slides its content as it leaves the visible part of `flickable`,
// following the scroll position (not a timed animation).
Item {
    id: reveal
    property Flickable flickable
    default property alias content: holder.data
    readonly property Item contentItem: holder.children.length > 0 ? holder.children[0] : null
    implicitWidth: contentItem ? contentItem.implicitWidth : 0
    implicitHeight: contentItem ? contentItem.implicitHeight : 0

    readonly property bool horizontal: flickable !== null && flickable.contentWidth > flickable.width
                                       && flickable.contentHeight <= flickable.height
    readonly property var look: {
        if (!flickable)
            return { opacity: 1, scale: 1, offsetY: 0 }
        // Re-evaluated as the view scrolls.
        const cy = flickable.contentY, cx = flickable.contentX
        const p = reveal.mapToItem(flickable.contentItem, 0, 0)
        return horizontal ? DesignRules.scrollReveal(p.x, reveal.width, cx, flickable.width)
                          : DesignRules.scrollReveal(p.y, reveal.height, cy, flickable.height)
    }

    Item {
        id: holder
        anchors.fill: parent
        opacity: reveal.look.opacity
        scale: reveal.look.scale
        transform: Translate { y: reveal.look.offsetY }
    }
}
