pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// A borderless menu button of the users toolbar: a symbol and the current choice; its menu lists
// every option and reports the chosen one's position.
PlainButton {
    id: button
    property string symbol
    property string tip
    property var options: []
    signal chosen(int index)

    accessibleName: text
    accessibleDescription: tip
    focusRadius: 6
    onClicked: menu.popup(button, 0, button.height + 4)

    Row {
        spacing: 5
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 11; height: 11
            pointSize: 11
            name: button.symbol
            color: "white"
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            textFormat: Text.PlainText
            font: AppFont.appFont(12, AppFont.Medium)
            color: "white"
        }
    }
    SarvelToolTip {
        text: button.tip
        shown: button.hovered && !menu.visible
    }
    ObsidianMenu {
        id: menu
        Instantiator {
            model: button.options
            delegate: ObsidianMenuItem {
                required property int index
                required property string modelData
                text: modelData
                onTriggered: button.chosen(index)
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
