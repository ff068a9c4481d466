import QtQuick
import QtQuick.Controls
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
                        if (modelData.name === "close") chrome.window.close()
                        else if (modelData.name === "minimise") chrome.window.showMinimized()
                        else chrome.toggleZoom()
                    }
                }
            }
        }
    }

    Row {
        anchors { left: buttons.right; leftMargin: 16; verticalCenter: parent.verticalCenter }
        spacing: 2
        Repeater {
            model: AppCommands.menus
            delegate: ToolButton {
                id: menuButton
                required property string modelData
                text: modelData
                font.pixelSize: 12
                palette.buttonText: "#c8c8d0"
                onClicked: menu.open()
                Menu {
                    id: menu
                    y: menuButton.height
                    Repeater {
                        model: AppCommands.commands.filter(c => c.menu === menuButton.modelData)
                        delegate: MenuItem {
                            required property var modelData
                            text: modelData.title + "\t" + modelData.shortcut
                            onTriggered: AppCommands.trigger(modelData.id)
                        }
                    }
                }
            }
        }
    }
}
