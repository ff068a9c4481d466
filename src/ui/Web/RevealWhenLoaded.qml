import QtQuick
import Sarvel

// Keeps its content invisible (but laid out and loading) until the web components inside have
// shown themselves, then fades it in.
AssetGateScope {
    id: scope
    opacity: gate.isRevealed ? 1 : 0
    Behavior on opacity {
        NumberAnimation { duration: 350; easing.type: Easing.OutCubic }
    }
    Component.onCompleted: if (visible) gate.begin()
    onVisibleChanged: if (visible) gate.begin()
}
