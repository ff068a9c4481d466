import QtQuick
import QtQuick.Layouts
import Sarvel

// The console's first page: six headline figures, daily activity beside integration health, what
// needs attention beside recent activity and sign-ups, and four tiles that lead to other pages.
// Every figure comes from the one snapshot through the page's view model; the page only opens
// other pages.
Item {
    id: root
    property int rangeDays: 30
    signal openPage(string page)

    implicitWidth: 900
    implicitHeight: column.implicitHeight

    AdminOverviewModel {
        id: overview
        rangeDays: root.rangeDays
    }

    Column {
        id: column
        width: root.width
        spacing: 16

        AdminKPIRow {
            objectName: "overviewKpis"
            width: column.width
            Repeater {
                model: overview.kpis
                delegate: AdminKPI {
                    required property var modelData
                    label: modelData.label
                    value: modelData.value
                    note: modelData.note
                    deltaText: modelData.deltaText
                    deltaColor: AdminTheme.toneColor(modelData.deltaTone)
                    tint: AdminTheme.toneColor(modelData.tint)
                    spark: modelData.spark
                }
            }
        }

        AdminBentoRow {
            width: column.width
            AdminPanel {
                objectName: "overviewActivity"
                title: "Daily active people"
                subtitle: overview.chartSubtitle
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                trailing: Component { AdminLink { title: "Analytics"; onClicked: root.openPage("Analytics") } } // qmllint disable unqualified
                // The day chart: now in teal over an area, the window before dashed.
                AdminChart {
                    objectName: "overviewChart"
                    width: parent.width
                    height: 200
                    kind: AdminChart.Line
                    values: overview.chartNow
                    before: overview.chartBefore
                    days: overview.chartDays
                    dayStride: overview.dayStride
                    color: AdminTheme.teal
                    areaOpacity: 0.3
                    beforeColor: Qt.rgba(1, 1, 1, 0.35)
                    gridColor: AdminTheme.faint
                    labelColor: AdminTheme.muted
                    font: AppFont.appFont(10, AppFont.Regular)
                }
            }
            AdminPanel {
                objectName: "overviewHealth"
                Layout.preferredWidth: 330
                title: "Integration health"
                subtitle: "Checked on this refresh"
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                trailing: Component { AdminLink { title: "Details"; onClicked: root.openPage("Integrations") } } // qmllint disable unqualified
                Repeater {
                    model: overview.health
                    delegate: Column {
                        id: entry
                        required property int index
                        required property var modelData
                        width: parent.width
                        AdminDivider { visible: entry.index > 0; width: parent.width }
                        Item {
                            width: parent.width
                            height: Math.max(status.implicitHeight, detail.implicitHeight) + 18
                            AdminStatus {
                                id: status
                                anchors.verticalCenter: parent.verticalCenter
                                state: entry.modelData.state
                                text: entry.modelData.title
                            }
                            Text {
                                id: detail
                                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                width: Math.min(implicitWidth, parent.width - status.implicitWidth - 8)
                                horizontalAlignment: Text.AlignRight
                                text: entry.modelData.detail
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font: AppFont.appFont(11, AppFont.Regular)
                                color: AdminTheme.muted
                            }
                        }
                    }
                }
            }
        }

        AdminBentoRow {
            width: column.width
            AdminPanel {
                objectName: "overviewAttention"
                title: "Needs attention"
                subtitle: overview.attentionSubtitle
                AdminStatus {
                    visible: overview.allClear
                    state: "good"
                    text: "All clear"
                }
                Repeater {
                    model: overview.alerts
                    delegate: Column {
                        id: entry2
                        required property int index
                        required property var modelData
                        width: parent.width
                        AdminDivider { visible: entry2.index > 0; width: parent.width }
                        AdminAlertRow {
                            width: parent.width
                            alert: entry2.modelData
                            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                            onOpen: root.openPage(entry2.modelData.page) // qmllint disable unqualified
                        }
                    }
                }
            }
            Column {
                Layout.preferredWidth: 400
                spacing: 16
                AdminPanel {
                    objectName: "overviewRecentActivity"
                    width: parent.width
                    title: "Recent activity"
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    trailing: Component { AdminLink { title: "Events & Logs"; onClicked: root.openPage("Events & Logs") } } // qmllint disable unqualified
                    AdminEmpty {
                        visible: overview.events.length === 0
                        width: parent.width
                        text: "Nothing recorded yet."
                    }
                    Repeater {
                        model: overview.events
                        delegate: Column {
                            id: entry3
                            required property int index
                            required property var modelData
                            width: parent.width
                            AdminDivider { visible: entry3.index > 0; width: parent.width }
                            AdminEventRow {
                                width: parent.width
                                event: entry3.modelData
                                compact: true
                            }
                        }
                    }
                }
                AdminPanel {
                    objectName: "overviewSignups"
                    width: parent.width
                    title: "Recent sign-ups"
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    trailing: Component { AdminLink { title: "Users"; onClicked: root.openPage("Users") } } // qmllint disable unqualified
                    Repeater {
                        model: overview.signups
                        delegate: Column {
                            id: entry4
                            required property int index
                            required property var modelData
                            width: parent.width
                            AdminDivider { visible: entry4.index > 0; width: parent.width }
                            Item {
                                width: parent.width
                                height: Math.max(email.implicitHeight, created.implicitHeight) + 14
                                Text {
                                    id: email
                                    objectName: "signupEmail"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: Math.min(implicitWidth, parent.width - created.implicitWidth - 8)
                                    text: entry4.modelData.email
                                    textFormat: Text.PlainText
                                    elide: Text.ElideMiddle
                                    maximumLineCount: 1
                                    font: AppFont.appFont(12, AppFont.Regular)
                                    color: AdminTheme.text
                                }
                                Text {
                                    id: created
                                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                    text: entry4.modelData.time
                                    textFormat: Text.PlainText
                                    font: AppFont.appFont(11, AppFont.Regular)
                                    color: AdminTheme.muted
                                }
                            }
                        }
                    }
                }
            }
        }

        // Route tiles in as many columns of at least 220 as fit, 14 apart.
        Flow {
            id: routes
            objectName: "overviewRoutes"
            width: column.width
            spacing: 14
            readonly property int columns: Math.max(1, Math.floor((width + 14) / (220 + 14)))
            readonly property real tileWidth: (width - (columns - 1) * 14) / columns
            property real tileHeight: 0
            Repeater {
                id: tiles
                model: overview.routes
                delegate: PlainButton {
                    id: tile
                    required property var modelData
                    objectName: "route:" + modelData.page
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    width: routes.tileWidth // qmllint disable unqualified
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    height: Math.max(implicitHeight, routes.tileHeight) // qmllint disable unqualified
                    focusRadius: 12
                    accessibleName: modelData.page
                    accessibleDescription: modelData.text
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    onClicked: root.openPage(modelData.page) // qmllint disable unqualified
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    onImplicitHeightChanged: routes.tileHeight = Math.max(routes.tileHeight, implicitHeight) // qmllint disable unqualified
                    CardShape {
                        anchors.fill: parent
                        implicitHeight: Math.max(tileText.implicitHeight, 22) + 28
                        radius: 12
                        borderInside: true
                        color: AdminTheme.panel
                        borderWidth: 1
                        borderColor: AdminTheme.faint
                        Item {
                            id: icon
                            x: 14
                            anchors.verticalCenter: parent.verticalCenter
                            width: 22; height: 22
                            SymbolIcon {
                                anchors.centerIn: parent
                                width: 17; height: 17
                                pointSize: 15
                                name: tile.modelData.icon
                                color: AdminTheme.amber
                            }
                        }
                        Column {
                            id: tileText
                            x: icon.x + icon.width + 12
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - x - 12 - 10 - 14
                            spacing: 3
                            Text {
                                width: parent.width
                                text: tile.modelData.page
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font: AppFont.appFont(13, AppFont.Semibold)
                                color: "white"
                            }
                            Text {
                                width: parent.width
                                text: tile.modelData.text
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                font: AppFont.appFont(11, AppFont.Regular)
                                color: AdminTheme.muted
                            }
                        }
                        SymbolIcon {
                            anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                            width: 10; height: 10
                            pointSize: 10
                            name: "chevron.right"
                            color: AdminTheme.muted
                        }
                    }
                }
            }
        }
    }
}
