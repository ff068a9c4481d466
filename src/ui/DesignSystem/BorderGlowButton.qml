import QtQuick
import Sarvel

// The look of action buttons: a dark rounded plate whose edge lights up in the accent towards
// the pointer. Wraps an already padded label; the glow takes exactly the label's frame and the
// halo spills beyond it. Plays the same with Reduce Motion on.
Item {
    id: button
    property color accent: SquircleTokens.accentColor(MeboAppStateManager.selectedTab)
    property bool isProminent: false
    default property alias content: holder.data
    readonly property Item contentItem: holder.children.length > 0 ? holder.children[0] : null
    readonly property alias tracker: tracker
    signal clicked()

    implicitWidth: contentItem ? contentItem.implicitWidth : 0
    implicitHeight: contentItem ? contentItem.implicitHeight : 0
    Accessible.role: Accessible.Button

    BorderGlowTracker {
        id: tracker
        width: button.width
        height: button.height
    }
    // The hover layers fade in over 0.25 s and out over 0.75 s.
    property real hoverOpacity: tracker.isHovering ? 1 : 0
    Behavior on hoverOpacity {
        NumberAnimation {
            duration: tracker.isHovering ? 250 : 750
            easing.type: tracker.isHovering ? Easing.OutQuad : Easing.InOutQuad
        }
    }

    BorderGlowLayer {
        x: -margin; y: -margin
        width: button.width + 2 * margin
        height: button.height + 2 * margin
        tracker: tracker
        accent: button.accent
        isProminent: button.isProminent
        hoverOpacity: button.hoverOpacity
        front: false
    }
    Item {
        id: holder
        anchors.fill: parent
    }
    BorderGlowLayer {
        x: -margin; y: -margin
        width: button.width + 2 * margin
        height: button.height + 2 * margin
        tracker: tracker
        accent: button.accent
        isProminent: button.isProminent
        hoverOpacity: button.hoverOpacity
        front: true
    }
    HoverHandler {
        id: hover
        onPointChanged: {
            if (!hovered)
                return
            tracker.updatePointer(point.position.x, point.position.y)
            tracker.isHovering = true
        }
        onHoveredChanged: if (!hovered) tracker.isHovering = false
    }
    TapHandler {
        onTapped: button.clicked()
    }
}
