import QtQuick
import Sarvel

// An outline traced round the card shape while `active` is set; takes no clicks. It plays the
// same with Reduce Motion on.
TracedOutline {
    id: trace
    property bool active: false
    cornerRadius: SquircleTokens.radiusMedium
    lineWidth: 1.5
    progress: active ? 1 : 0
    opacity: active ? 0.9 : 0

    Behavior on progress { NumberAnimation { duration: trace.active ? 550 : 250; easing.type: Easing.OutQuad } }
    Behavior on opacity { NumberAnimation { duration: trace.active ? 550 : 250; easing.type: Easing.OutQuad } }
}
