import QtQuick
import QtQuick.Controls
import Sarvel

// A session guard over the whole window (the moments, the commitment gate), in a popup of its
// own that stands above every sheet: no sheet draws over it or takes its clicks and keys, and
// Tab stays inside it. It gives the keyboard back to what had it when it goes.
Popup {
    id: popup
    // Its place in the window's layers (SessionGuards.Layer).
    required property int layer
    property bool shown: false
    // The guard stands (it is not fading out): only then does it hold the window's keys and
    // clicks, so a key pressed as it fades reaches the layer beneath.
    property bool live: false
    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: live
    dim: false
    focus: true
    closePolicy: Popup.NoAutoClose
    background: null
    visible: shown
    // Each appearance starts afresh: the keyboard on the guard itself, on none of its buttons.
    onOpened: if (contentItem.children.length > 0) contentItem.children[0].forceActiveFocus()

    KeyLayer {
        layer: popup.layer
        open: popup.visible
        scope: popup.contentItem
    }
}
