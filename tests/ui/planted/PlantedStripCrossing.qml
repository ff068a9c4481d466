import QtQuick
import Sarvel

// A test-only view with a line through the window's title strip: a sidebar whose divider runs
// from the window's top through a menu title of the strip. Started at the strip's foot, the
// divider and the sidebar cross nothing (LayoutCheckTest shows both).
Item {
    id: scene
    property bool belowTheStrip: false
    width: 600
    height: 400

    Rectangle {
        id: sidebar
        y: scene.belowTheStrip ? 44 : 0
        width: 236
        height: scene.height - y
        color: "#0f1114"
    }
    Rectangle {
        x: sidebar.width
        y: sidebar.y
        width: 1
        height: sidebar.height
        color: Qt.rgba(1, 1, 1, 0.07)
    }
    // The strip, drawn over the page.
    PlainButton {
        objectName: "windowButton-close"
        x: 20; y: 16
        width: 12; height: 12
    }
    PlainButton {
        objectName: "windowMenu-Focus"
        x: 205; y: 9
        width: 56; height: 26
        Accessible.name: "Focus"
    }
}
