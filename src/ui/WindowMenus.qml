pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Sarvel

// The application's menus on the title strip (a frameless window has no menu bar of its own).
Row {
    spacing: 2

    // The menus in the app's own dark look: a stock menu is white on this black window.
    component MenuTitle: AbstractButton {
        id: title
        required property string modelData
        objectName: "windowMenu-" + modelData
        text: modelData
        padding: 0
        leftPadding: 9; rightPadding: 9; topPadding: 5; bottomPadding: 5
        font: AppFont.appFont(12, AppFont.Medium)
        Accessible.role: Accessible.ButtonMenu
        // A menu just closed leaves its title unlit, though the pointer still rests on it: the hover
        // look comes back once the pointer has left.
        property bool restingAfterClose: false
        readonly property bool lit: (title.hovered && !title.restingAfterClose) || title.down || menu.visible
        // Opened from the keyboard, the menu gives the keys back to its title when it closes.
        property bool openedFromKeys: false
        onHoveredChanged: if (!title.hovered) title.restingAfterClose = false
        contentItem: Text {
            text: title.text
            font: title.font
            color: Ink.white(title.lit || title.visualFocus ? 0.95 : 0.7)
        }
        background: CardShape {
            radius: 6
            borderInside: true
            color: Ink.white(menu.visible ? 0.12 : title.lit ? 0.07 : 0)
            borderWidth: title.visualFocus ? 1 : 0
            borderColor: Ink.white(0.45)
        }
        onClicked: {
            if (menu.visible) {
                menu.close()
                return
            }
            title.openedFromKeys = title.visualFocus
            menu.open()
        }

        Menu {
            id: menu
            onClosed: {
                title.restingAfterClose = title.hovered
                if (title.openedFromKeys)
                    title.forceActiveFocus(Qt.TabFocusReason)
                title.openedFromKeys = false
            }
            objectName: "windowMenuPopup-" + title.modelData
            y: title.height + 4
            padding: 5
            // As wide as its widest item, so no title or key is cut.
            property real widest: 0
            width: Math.max(190, widest + leftPadding + rightPadding)
            background: CardShape {
                color: "#16161c"
                radius: 10
                borderInside: true
                borderWidth: 1
                borderColor: "#2a2a33"
            }
            Repeater {
                // The linter of Qt 6.4 takes this list for a QVariantList, without a script array's methods.
                model: AppCommands.commands.filter(c => c.menu === title.modelData) // qmllint disable type
                delegate: MenuItem {
                    id: item
                    required property var modelData
                    objectName: "windowMenuItem-" + modelData.id
                    text: modelData.title
                    leftPadding: 10; rightPadding: 10; topPadding: 6; bottomPadding: 6
                    implicitWidth: leftPadding + label.implicitWidth + 28 + keys.implicitWidth + rightPadding
                    implicitHeight: topPadding + Math.max(label.implicitHeight, keys.implicitHeight) + bottomPadding
                    width: menu.availableWidth
                    onImplicitWidthChanged: menu.widest = Math.max(menu.widest, implicitWidth)
                    Component.onCompleted: menu.widest = Math.max(menu.widest, implicitWidth)
                    Accessible.name: modelData.title + ", " + modelData.shortcut
                    // An id on a control's own item: Qt makes it at once instead of deferring it; it is shown anyway.
                    contentItem: Item { // qmllint disable deferred-property-id
                        implicitWidth: label.implicitWidth + 28 + keys.implicitWidth
                        implicitHeight: Math.max(label.implicitHeight, keys.implicitHeight)
                        Text {
                            id: label
                            anchors.verticalCenter: parent.verticalCenter
                            text: item.text
                            font: AppFont.appFont(12, AppFont.Medium)
                            color: Ink.textBright
                        }
                        Text {
                            id: keys
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: item.modelData.shortcut
                            font: AppFont.appFont(11, AppFont.Regular)
                            color: Ink.textDim
                        }
                    }
                    background: CardShape {
                        radius: 6
                        color: item.highlighted || item.hovered ? Ink.fillHover : "transparent"
                    }
                    onTriggered: AppCommands.trigger(modelData.id)
                }
            }
        }
    }

    Repeater {
        model: AppCommands.menus
        delegate: MenuTitle {}
    }
}
