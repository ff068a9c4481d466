import QtQuick
import Sarvel

// The selected account: its address and kind, the last 30 days as a strip, eight facts, and for
// an account that is not an administrator its status with the ban or unban button. A ban asks
// first, in the middle of the window.
Item {
    id: root
    property AdminUserDetailModel detail: null
    signal closeRequested()

    implicitWidth: panel.implicitWidth
    implicitHeight: panel.implicitHeight

    AdminPanel {
        id: panel
        anchors.fill: parent
        title: root.detail ? root.detail.email : ""
        subtitle: root.detail ? root.detail.kind : ""
        trailing: Component {
            PlainButton {
                accessibleName: "Close details"
                focusRadius: 4
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                onClicked: root.closeRequested() // qmllint disable unqualified
                Item {
                    implicitWidth: 18
                    implicitHeight: 18
                    SymbolIcon {
                        anchors.centerIn: parent
                        width: 10; height: 10
                        pointSize: 10
                        name: "xmark"
                        color: AdminTheme.muted
                    }
                }
            }
        }

        Text {
            width: parent.width
            bottomPadding: 6
            text: "Last 30 days"
            textFormat: Text.PlainText
            font: AppFont.appFont(11, AppFont.Semibold)
            color: AdminTheme.muted
        }
        Item {
            id: strip
            objectName: "adminUserStrip"
            width: parent.width
            height: 14 + 8
            Accessible.role: Accessible.StaticText
            Accessible.name: root.detail ? root.detail.stripAccessibleName : ""
            readonly property var days: root.detail ? root.detail.strip : []
            readonly property real cellWidth: days.length > 0 ? (width - 3 * (days.length - 1)) / days.length : 0
            Repeater {
                model: strip.days
                CardShape {
                    required property int index
                    required property bool modelData
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    x: index * (strip.cellWidth + 3) // qmllint disable unqualified
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    width: strip.cellWidth // qmllint disable unqualified
                    height: 14
                    radius: 2
                    color: modelData ? AdminTheme.teal : Qt.rgba(1, 1, 1, 0.07)
                }
            }
        }
        Repeater {
            model: root.detail ? root.detail.facts : []
            Column {
                id: entry
                required property int index
                required property var modelData
                width: parent.width
                AdminDivider { width: parent.width; visible: entry.index > 0 }
                AdminRow {
                    width: parent.width
                    label: entry.modelData.label
                    value: entry.modelData.value
                    valueColor: AdminTheme.toneColor(entry.modelData.tone)
                }
            }
        }
        Column {
            width: parent.width
            visible: root.detail !== null && root.detail.showsStatus
            AdminDivider { width: parent.width }
            AdminRow {
                width: parent.width
                label: "Status"
                value: root.detail ? root.detail.status : ""
                valueColor: AdminTheme.toneColor(root.detail ? root.detail.statusTone : AdminTone.Text)
            }
            QuietAction {
                objectName: "adminBanButton"
                x: -10
                text: root.detail ? root.detail.buttonLabel : ""
                enabled: root.detail !== null && !root.detail.working
                opacity: enabled ? 1 : 0.5
                onClicked: root.detail.pressButton()
            }
            Text {
                width: parent.width
                visible: text.length > 0
                text: root.detail ? root.detail.banError : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: AppFont.appFont(11, AppFont.Regular)
                color: AdminTheme.amber
            }
        }
    }

    AdminUserDetailConfirm {
        detail: root.detail
    }
}
