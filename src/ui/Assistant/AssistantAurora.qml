import QtQuick
import Sarvel

// The moving band that follows the assistant: its web page gets the properties the page model
// picks for the phase, no pointer and no message handler. Dim while idle; a change of phase
// fades over `fadeMs` (none with Reduce Motion).
Item {
    id: aurora
    property var props: ({})
    property real shownOpacity: 0.55
    property int fadeMs: 300

    height: 320
    opacity: shownOpacity
    Accessible.ignored: true
    Behavior on opacity { NumberAnimation { duration: aurora.fadeMs; easing.type: Easing.OutQuad } }

    ReactBitsWebView {
        objectName: "auroraWeb"
        anchors.fill: parent
        page: "strands"
        props: aurora.props
        pointerMode: "off"
    }
}
