import QtQuick
import QtQuick.Layouts
import Sarvel

// Security: four checks, four figures, the accounts on the most computers, each table's Row
// Level Security and the accounts to look at. Read-only; the model works everything out.
Item {
    id: page
    property int rangeDays: 30
    signal openPage(string page)

    implicitHeight: column.implicitHeight

    AdminSecurityModel { id: vm; rangeDays: page.rangeDays }

    Column {
        id: column
        width: page.width
        spacing: 16

        AdminKPIRow {
            width: parent.width
            AdminKPI { label: vm.figures[0].label; value: vm.figures[0].value; note: vm.figures[0].note; tint: AdminTheme.toneColor(vm.figures[0].tint) }
            AdminKPI { label: vm.figures[1].label; value: vm.figures[1].value; note: vm.figures[1].note; tint: AdminTheme.toneColor(vm.figures[1].tint) }
            AdminKPI { label: vm.figures[2].label; value: vm.figures[2].value; note: vm.figures[2].note; tint: AdminTheme.toneColor(vm.figures[2].tint) }
            AdminKPI { label: vm.figures[3].label; value: vm.figures[3].value; note: vm.figures[3].note; tint: AdminTheme.toneColor(vm.figures[3].tint) }
        }

        AdminPanel {
            objectName: "securityChecks"
            width: parent.width
            title: "Checks"
            subtitle: "Run against the live database on this refresh"
            Repeater {
                model: vm.checks
                delegate: Item {
                    id: checkRow
                    required property var modelData
                    required property int index
                    width: parent ? parent.width : 0
                    implicitHeight: (index > 0 ? 1 : 0) + Math.max(icon.height, texts.implicitHeight) + 18
                    AdminDivider { visible: checkRow.index > 0; width: checkRow.width }
                    SymbolIcon {
                        id: icon
                        y: (checkRow.index > 0 ? 1 : 0) + 9
                        width: 16; height: 16
                        pointSize: 14
                        name: checkRow.modelData.ok ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"
                        color: checkRow.modelData.ok ? AdminTheme.green : AdminTheme.red
                        Accessible.role: Accessible.Graphic
                        Accessible.name: checkRow.modelData.ok ? "Passing" : "Failing"
                    }
                    Column {
                        id: texts
                        x: icon.width + 10
                        y: icon.y
                        width: checkRow.width - x
                        spacing: 2
                        Text {
                            width: parent.width
                            text: checkRow.modelData.title
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: AppFont.appFont(13, AppFont.Semibold)
                            color: "white"
                        }
                        Text {
                            width: parent.width
                            text: checkRow.modelData.detail
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: AppFont.appFont(11, AppFont.Regular)
                            color: AdminTheme.muted
                        }
                    }
                }
            }
        }

        AdminBentoRow {
            width: parent.width
            AdminPanel {
                objectName: "securityMostSignedIn"
                title: "Most signed-in computers"
                subtitle: "Accounts by sessions that are still valid"
                AdminEmpty {
                    visible: vm.mostSignedIn.length === 0
                    width: parent.width
                    text: "No one is signed in."
                }
                Repeater {
                    model: vm.mostSignedIn
                    delegate: AdminSecurityListRow {
                        required property var modelData
                        required property int index
                        first: index === 0
                        leftLabel: modelData.email
                        rightLabel: modelData.sessions
                        rightColor: modelData.tooMany ? AdminTheme.red : "white"
                    }
                }
            }
            AdminPanel {
                objectName: "securityTables"
                Layout.preferredWidth: 320
                title: "Table protection"
                subtitle: "Row Level Security per table"
                Repeater {
                    model: vm.tables
                    delegate: Item {
                        id: tableRow
                        required property var modelData
                        required property int index
                        width: parent ? parent.width : 0
                        implicitHeight: (index > 0 ? 1 : 0) + Math.max(tableName.implicitHeight, tableStatus.implicitHeight) + 14
                        AdminDivider { visible: tableRow.index > 0; width: tableRow.width }
                        Text {
                            id: tableName
                            y: (tableRow.index > 0 ? 1 : 0) + 7
                            width: Math.min(implicitWidth, tableRow.width - tableStatus.implicitWidth - 12)
                            text: tableRow.modelData.name
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            font: Qt.font({ family: "monospace", pixelSize: 12 })
                            color: AdminTheme.text
                        }
                        AdminStatus {
                            id: tableStatus
                            anchors.right: parent.right
                            anchors.verticalCenter: tableName.verticalCenter
                            state: tableRow.modelData.rls ? "good" : "bad"
                            text: tableRow.modelData.rls ? "On" : "Off"
                        }
                    }
                }
            }
        }

        AdminPanel {
            objectName: "securityLookAt"
            width: parent.width
            title: "Accounts to look at"
            subtitle: "Unconfirmed emails and accounts that never signed in"
            AdminStatus {
                visible: vm.lookAt.length === 0
                state: "good"
                text: "None"
            }
            Repeater {
                model: vm.lookAt
                delegate: AdminSecurityListRow {
                    required property var modelData
                    required property int index
                    first: index === 0
                    leftLabel: modelData.email
                    rightLabel: modelData.reasons
                    rightColor: AdminTheme.amber
                    rightFont: AppFont.appFont(11, AppFont.Regular)
                }
            }
        }
    }
}
