pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// The hidden title bar: a strip that moves the window, the close, minimise and zoom buttons,
// and the application's menus (a frameless window has no menu bar of its own).
Item {
    id: chrome
    required property Window window
    height: WindowTitleBar.height

    DragHandler {
        target: null
        onActiveChanged: if (active) chrome.window.startSystemMove()
    }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onDoubleTapped: chrome.toggleZoom()
    }

    function toggleZoom() {
        if (window.visibility === Window.Maximized)
            window.showNormal()
        else
            window.showMaximized()
    }

    Item {
        id: buttons
        width: 72
        height: parent.height
        Repeater {
            model: [
                { name: "close", colour: "#ff5f57" },
                { name: "minimise", colour: "#febc2e" },
                { name: "zoom", colour: "#28c840" }
            ]
            delegate: Rectangle {
                id: entry
                required property var modelData
                required property int index
                objectName: "windowButton-" + modelData.name
                width: 12; height: 12; radius: 6
                x: WindowTitleBar.buttonOrigin(index, width, height).x
                y: WindowTitleBar.buttonOrigin(index, width, height).y
                color: hover.hovered ? modelData.colour : Qt.darker(modelData.colour, 1.25)
                HoverHandler { id: hover }
                TapHandler {
                    onTapped: {
                        if (entry.modelData.name === "close") chrome.window.close()
                        else if (modelData.name === "minimise") chrome.window.showMinimized()
                        else chrome.toggleZoom()
                    }
                }
            }
        }
    }

    // The menus are built once the window has shown its first frame: nothing in that frame needs
    // them, and their controls and text would hold it back.
    Loader {
        id: menus
        anchors { left: buttons.right; leftMargin: 16; verticalCenter: parent.verticalCenter }
        active: false
        asynchronous: true
        source: "WindowMenus.qml"
        Connections {
            target: chrome.window
            enabled: !menus.active
            function onFrameSwapped() { menus.active = true }
        }
    }
}
