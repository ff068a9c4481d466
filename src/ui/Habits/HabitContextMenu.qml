import QtQuick
import QtQuick.Controls
import Sarvel

// The dark context menu of the habit pills and rows.
Menu {
    id: menu
    padding: 5
    background: CardShape {
        implicitWidth: 170
        radius: 10
        borderInside: true
        color: "#1d1e27"
        borderWidth: 1
        borderColor: Ink.divider
    }
    delegate: MenuItem {
        id: item
        // The menu's own actions carry this property; the linter sees a plain Action.
        readonly property bool destructive: action && action.destructive === true // qmllint disable type
        objectName: "menu-" + text
        implicitHeight: 28
        contentItem: Text {
            leftPadding: 8
            text: item.text
            font: AppFont.appFont(13)
            color: item.destructive ? "#ff6b6b" : "white"
            verticalAlignment: Text.AlignVCenter
        }
        background: CardShape {
            radius: 6
            color: item.highlighted ? Ink.fillRaised : "transparent"
        }
    }
}
