pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Sarvel

// Admin Settings: the console's live switch and default window, the accounts export, the
// administrators, and how the numbers come about.
Item {
    id: page
    property int rangeDays: 30
    signal openPage(string page)
    readonly property alias viewModel: settings

    implicitHeight: column.implicitHeight

    AdminSettingsPageModel { id: settings }
    AdminSaveFileDialog { request: settings.fileRequest }

    Column {
        id: column
        width: page.width
        spacing: 16

        AdminBentoRow {
            width: parent.width
            AdminPanel {
                title: "Console"
                subtitle: "Saved on this computer"
                Item {
                    width: parent.width
                    implicitHeight: Math.max(liveTexts.implicitHeight, liveSwitch.implicitHeight) + 14
                    Column {
                        id: liveTexts
                        y: 7
                        width: parent.width - liveSwitch.width - 12
                        spacing: 2
                        Text {
                            width: parent.width
                            text: "Live refresh, every second"
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: AppFont.appFont(12, AppFont.Semibold)
                            color: "white"
                        }
                        Text {
                            width: parent.width
                            text: "While the console is open and Sarvel is in front"
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: AppFont.appFont(11, AppFont.Regular)
                            color: AdminTheme.muted
                        }
                    }
                    GlassSwitch {
                        id: liveSwitch
                        objectName: "adminLiveSwitch"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        checked: settings.autoRefresh
                        onToggled: settings.autoRefresh = !settings.autoRefresh
                        Accessible.name: "Live refresh every second"
                    }
                }
                AdminDivider { width: parent.width }
                Item {
                    width: parent.width
                    implicitHeight: Math.max(windowLabel.implicitHeight, windowChoice.implicitHeight) + 14
                    Text {
                        id: windowLabel
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - windowChoice.width - 12
                        text: "Default time window"
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: AppFont.appFont(12, AppFont.Semibold)
                        color: "white"
                    }
                    SegmentedPicker {
                        id: windowChoice
                        objectName: "adminDefaultWindow"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        tone: SegmentedPicker.Compact
                        labels: settings.rangeLabels
                        currentIndex: settings.rangeIndex
                        onPicked: (index) => settings.rangeIndex = index
                    }
                }
            }
            AdminPanel {
                Layout.preferredWidth: 320
                title: "Export"
                subtitle: "A CSV of every account and its activity"
                PlainButton {
                    objectName: "adminExportButton"
                    accessibleName: "Export accounts\u2026"
                    focusRadius: 4
                    onClicked: settings.exportAccounts()
                    Row {
                        spacing: 6
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 12; height: 12
                            pointSize: 12
                            name: "square.and.arrow.down"
                            color: AdminTheme.amber
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Export accounts\u2026"
                            textFormat: Text.PlainText
                            font: AppFont.appFont(12, AppFont.Semibold)
                            color: AdminTheme.amber
                        }
                    }
                }
                Text {
                    width: parent.width
                    visible: text.length > 0
                    topPadding: 8
                    text: settings.exportResult
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAnywhere
                    font: AppFont.appFont(11, AppFont.Regular)
                    color: AdminTheme.muted
                }
                AdminEmpty {
                    width: parent.width
                    topPadding: 10
                    text: "Contains email addresses. Keep the file private."
                }
            }
        }

        AdminPanel {
            width: parent.width
            title: "Admin accounts"
            subtitle: "Only these can open the console. The server checks on every request."
            Repeater {
                model: settings.admins
                Column {
                    id: entry
                    required property int index
                    required property var modelData
                    width: parent.width
                    AdminDivider { width: parent.width; visible: entry.index > 0 }
                    Item {
                        width: parent.width
                        implicitHeight: Math.max(adminEmail.implicitHeight, adminSeen.implicitHeight) + 14
                        Text {
                            id: adminEmail
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, parent.width - adminSeen.implicitWidth - 12)
                            text: entry.modelData.email
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            font: AppFont.appFont(12, AppFont.Regular)
                            color: AdminTheme.text
                        }
                        Text {
                            id: adminSeen
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.modelData.lastSeen
                            textFormat: Text.PlainText
                            font: AppFont.appFont(11, AppFont.Regular)
                            color: AdminTheme.muted
                        }
                    }
                }
            }
            AdminDivider { width: parent.width }
            AdminEmpty {
                width: parent.width
                topPadding: 10
                text: "To add or remove an admin, change the public.admins table in Supabase. It can't be changed from the app, on purpose."
            }
        }

        AdminPanel {
            width: parent.width
            title: "How the numbers work"
            subtitle: "Everything comes from data Supabase already keeps; the app sends no tracking"
            Repeater {
                model: settings.explanations
                Column {
                    id: entry2
                    required property int index
                    required property var modelData
                    width: parent.width
                    AdminDivider { width: parent.width; visible: entry2.index > 0 }
                    Row {
                        width: parent.width
                        topPadding: 8
                        bottomPadding: 8
                        Text {
                            width: 110
                            text: entry2.modelData.term
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: AppFont.appFont(12, AppFont.Semibold)
                            color: "white"
                        }
                        Text {
                            width: parent.width - 110
                            text: entry2.modelData.text
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: AppFont.appFont(12, AppFont.Regular)
                            color: Qt.rgba(1, 1, 1, 0.75)
                        }
                    }
                }
            }
        }
    }
}
