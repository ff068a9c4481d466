import QtQuick
import Sarvel

// A plain-style button: whatever it holds, pressed by a click, or by Enter, Return or Space when
// it has the keyboard focus (Tab reaches it), with a focus ring and a name for screen readers.
ButtonBase {
    id: button
    property real focusRadius: 8
    // Not "content": a delegate built on this button reads its page's own "content" by that name.
    default property alias pressableContent: holder.data

    hoverEnabled: true
    focusRingRadius: focusRadius + 3
    // What it holds keeps its own size and place; the button takes the size of the first item.
    // An id on a control's own item: Qt makes it at once instead of deferring it; it is shown anyway.
    contentItem: Item { // qmllint disable deferred-property-id
        id: holder
        implicitWidth: children.length > 0 ? children[0].implicitWidth : 0
        implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
    }
}
