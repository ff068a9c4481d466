import QtQuick
import QtQuick.Layouts
import Sarvel

// The Users page: four account figures, the toolbar (search by address, filter, sort, count),
// and the accounts table beside the selected account's detail panel.
Item {
    id: page
    property int rangeDays: 30
    signal openPage(string page)
    readonly property alias viewModel: users

    implicitHeight: column.implicitHeight

    AdminUsersPageModel { id: users }

    Column {
        id: column
        width: page.width
        spacing: 16

        AdminKPIRow {
            width: parent.width
            AdminKPI { label: page.figure(0, "label"); value: page.figure(0, "value"); note: page.figure(0, "note") }
            AdminKPI { label: page.figure(1, "label"); value: page.figure(1, "value"); note: page.figure(1, "note") }
            AdminKPI { label: page.figure(2, "label"); value: page.figure(2, "value"); note: page.figure(2, "note") }
            AdminKPI { label: page.figure(3, "label"); value: page.figure(3, "value"); note: page.figure(3, "note") }
        }

        Item {
            id: toolbar
            width: parent.width
            implicitHeight: searchBox.height

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12

                CardShape {
                    id: searchBox
                    width: 240
                    height: searchField.implicitHeight + 14
                    radius: 8
                    borderInside: true
                    color: Qt.rgba(1, 1, 1, 0.04)
                    borderWidth: 1
                    borderColor: AdminTheme.faint
                    SymbolIcon {
                        id: glass
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        width: 11; height: 11
                        pointSize: 11
                        name: "magnifyingglass"
                        color: AdminTheme.muted
                    }
                    TextInput {
                        id: searchField
                        objectName: "adminUsersSearch"
                        x: glass.x + glass.width + 6
                        width: searchBox.width - x - 10
                        anchors.verticalCenter: parent.verticalCenter
                        clip: true
                        text: users.search
                        onTextEdited: users.search = text
                        font: AppFont.appFont(12, AppFont.Regular)
                        color: "white"
                        selectByMouse: true
                        selectionColor: Qt.rgba(0.95, 0.71, 0.27, 0.45)
                        Accessible.role: Accessible.EditableText
                        Accessible.name: "Search accounts by email"
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: searchField.text.length === 0
                            text: "Search email"
                            textFormat: Text.PlainText
                            font: searchField.font
                            color: Qt.rgba(1, 1, 1, 0.35)
                        }
                    }
                }
                AdminUsersMenuButton {
                    anchors.verticalCenter: parent.verticalCenter
                    text: users.filterTitle
                    symbol: "line.3.horizontal.decrease"
                    tip: "Filter accounts"
                    options: users.filterTitles
                    onChosen: (index) => users.filterIndex = index
                }
                AdminUsersMenuButton {
                    anchors.verticalCenter: parent.verticalCenter
                    text: users.sortLabel
                    symbol: "arrow.up.arrow.down"
                    tip: "Sort accounts"
                    options: users.sortTitles
                    onChosen: (index) => users.sortIndex = index
                }
            }
            Text {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: users.countLine
                textFormat: Text.PlainText
                font: AppFont.appFont(11, AppFont.Regular)
                color: AdminTheme.muted
            }
        }

        AdminBentoRow {
            width: parent.width
            AdminUsersTable {
                rows: users.rows
                onRowClicked: (id) => users.clickRow(id)
            }
            AdminUserDetailPanel {
                id: detailPanel
                Layout.preferredWidth: 320
                detail: users.detail
                // Fades in and out with the selection.
                opacity: users.detailOpen ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
                onCloseRequested: users.closeDetail()
            }
        }
    }

    function figure(i, key) {
        const f = users.figures[i]
        return f ? f[key] : ""
    }
}
