pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// The Accounts panel: six column titles, then one row per account, every row laid out at once in
// a plain column (the page scrolls, not the panel). Each account keeps its row through refreshes
// and re-sorts.
AdminPanel {
    id: table
    property AdminUsersListModel rows: null
    signal rowClicked(string id)

    readonly property int rowHeight: 32
    readonly property real gap: 12
    readonly property real emailWidth: Math.max(80, width - 36 - (58 + 44 + 40 + 90 + 100) - 5 * gap)

    title: "Accounts"
    subtitle: "Click a row for details"

    Row {
        width: parent.width
        height: 22
        spacing: table.gap
        Repeater {
            model: [["Email", table.emailWidth, Text.AlignLeft], ["Sign-in", 58, Text.AlignLeft],
                    ["Build", 44, Text.AlignLeft], ["Days", 40, Text.AlignRight],
                    ["Joined", 90, Text.AlignLeft], ["Last seen", 100, Text.AlignLeft]]
            Text {
                required property var modelData
                width: modelData[1]
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: modelData[2]
                text: modelData[0]
                textFormat: Text.PlainText
                font: AppFont.appFont(11, AppFont.Semibold)
                color: AdminTheme.muted
            }
        }
    }

    Column {
        width: parent.width
        visible: !table.rows || table.rows.count === 0
        AdminDivider { width: parent.width }
        AdminEmpty {
            width: parent.width
            topPadding: 12
            bottomPadding: 4
            text: "No accounts match."
        }
    }

    Column {
        id: list
        objectName: "adminUsersList"
        width: parent.width
        visible: table.rows !== null && table.rows.count > 0
        Repeater {
            model: table.rows
            delegate: accountRow
        }
    }

    Component {
        id: accountRow
        Column {
            id: entry
            required property string userId
            required property string email
            required property var markers
            required property string signIn
            required property int signInTone
            required property string build
            required property int buildTone
            required property int days
            required property string joined
            required property string lastSeen
            required property int lastSeenTone
            required property bool selected
            width: list.width

            AdminDivider { width: parent.width }
            PlainButton {
                width: parent.width
                height: table.rowHeight
                accessibleName: entry.email
                Accessible.selected: entry.selected
                focusRadius: 6
                onClicked: table.rowClicked(entry.userId)
                CardShape {
                    anchors.fill: parent
                    radius: 6
                    color: entry.selected ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
                    Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutCubic } }
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: table.gap
                        Item {
                            width: table.emailWidth
                            height: emailText.implicitHeight
                            Row {
                                spacing: 6
                                Text {
                                    id: emailText
                                    objectName: "adminUserEmail"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: Math.min(implicitWidth, table.emailWidth - markerRow.width - (markerRow.width > 0 ? 6 : 0))
                                    text: entry.email
                                    textFormat: Text.PlainText
                                    elide: Text.ElideMiddle
                                    font: AppFont.monospacedDigit(12, AppFont.Regular)
                                    color: AdminTheme.text
                                }
                                Row {
                                    id: markerRow
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: 6
                                    Repeater {
                                        model: entry.markers
                                        Text {
                                            required property var modelData
                                            text: modelData.text
                                            textFormat: Text.PlainText
                                            font: AppFont.appFont(9, AppFont.Bold)
                                            color: AdminTheme.toneColor(modelData.tone)
                                        }
                                    }
                                }
                            }
                        }
                        // An empty cell keeps its column.
                        Item {
                            width: 58
                            height: 16
                            Text {
                                width: parent.width
                                anchors.verticalCenter: parent.verticalCenter
                                visible: text.length > 0
                                text: entry.signIn
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font: AppFont.monospacedDigit(12, AppFont.Regular)
                                color: AdminTheme.toneColor(entry.signInTone)
                            }
                        }
                        Text {
                            width: 44
                            text: entry.build
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: AppFont.monospacedDigit(12, AppFont.Regular)
                            color: AdminTheme.toneColor(entry.buildTone)
                        }
                        Text {
                            width: 40
                            horizontalAlignment: Text.AlignRight
                            text: String(entry.days)
                            textFormat: Text.PlainText
                            elide: Text.ElideLeft
                            font: AppFont.monospacedDigit(12, AppFont.Regular)
                            color: AdminTheme.text
                        }
                        // An empty cell keeps its column.
                        Item {
                            width: 90
                            height: 16
                            Text {
                                width: parent.width
                                anchors.verticalCenter: parent.verticalCenter
                                visible: text.length > 0
                                text: entry.joined
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font: AppFont.monospacedDigit(12, AppFont.Regular)
                                color: AdminTheme.text
                            }
                        }
                        Text {
                            width: 100
                            text: entry.lastSeen
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: AppFont.monospacedDigit(12, AppFont.Regular)
                            color: AdminTheme.toneColor(entry.lastSeenTone)
                        }
                    }
                }
            }
        }
    }
}
