import QtQuick
import Sarvel

// The collapsed sidebar: two groups of page icons drawn by the "glassicons" page, the pages
// above and settings (and admin) at the foot.
Item {
    id: rail
    objectName: "sidebarRail"
    property alias isAdmin: railModel.isAdmin
    property alias isClosing: railModel.isClosing
    readonly property alias model: railModel

    SidebarRailModel { id: railModel }

    Column {
        anchors.fill: parent
        // Keeps the top free for the logo.
        Item { width: parent.width; height: 38 + 56 + 14 }
        Item {
            id: groups
            width: parent.width
            height: parent.height - (38 + 56 + 14) - 64
            onHeightChanged: railModel.availableHeight = height
            Component.onCompleted: railModel.availableHeight = height
            Column {
                width: parent.width
                Item {
                    width: parent.width
                    height: railModel.railSize.height
                    ReactBitsWebView {
                        objectName: "railMain"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: railModel.railSize.width
                        height: railModel.railSize.height
                        page: "glassicons"
                        takesInput: true
                        props: railModel.mainProps
                        onMessage: (text) => railModel.handle("main", text)
                    }
                }
                Item {
                    width: parent.width
                    height: Math.max(12, groups.height - railModel.railSize.height - railModel.bottomSize.height)
                }
                Item {
                    width: parent.width
                    height: railModel.bottomSize.height
                    ReactBitsWebView {
                        objectName: "railBottom"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: railModel.bottomSize.width
                        height: railModel.bottomSize.height
                        page: "glassicons"
                        takesInput: true
                        props: railModel.bottomProps
                        onMessage: (text) => railModel.handle("bottom", text)
                    }
                }
            }
        }
    }
}
