pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// The Analytics page's Retention tab: who came back, and the weekly sign-up cohorts.
Column {
    id: tab
    property int rangeDays: 30
    spacing: 16

    AdminRetentionModel { id: retention }

    AdminKPIRow {
        width: tab.width
        AdminAnalyticsKpi { figure: retention.kpis[0] }
        AdminAnalyticsKpi { figure: retention.kpis[1] }
        AdminAnalyticsKpi { figure: retention.kpis[2] }
    }

    AdminPanel {
        width: tab.width
        title: "Weekly cohorts"
        subtitle: "People grouped by the week they signed up, and the share active in each week after"

        Column {
            id: table
            objectName: "cohortTable"
            width: parent.width
            spacing: 6
            // The five week columns share what the date and the count leave.
            readonly property real weekWidth: Math.max(0, (width - 120 - 56 - 6 * 6) / 5)

            Row {
                spacing: 6
                Text {
                    width: 120
                    text: "Signed up"
                    textFormat: Text.PlainText
                    font: AppFont.appFont(11, AppFont.Semibold)
                    color: AdminTheme.muted
                }
                Text {
                    width: 56
                    horizontalAlignment: Text.AlignRight
                    text: "People"
                    textFormat: Text.PlainText
                    font: AppFont.appFont(11, AppFont.Semibold)
                    color: AdminTheme.muted
                }
                Repeater {
                    model: retention.weekHeaders
                    delegate: Text {
                        required property string modelData
                        width: table.weekWidth
                        horizontalAlignment: Text.AlignHCenter
                        text: modelData
                        textFormat: Text.PlainText
                        font: AppFont.appFont(11, AppFont.Semibold)
                        color: AdminTheme.muted
                    }
                }
            }

            Repeater {
                model: retention.cohorts
                delegate: Row {
                    id: cohort
                    required property var modelData
                    spacing: 6
                    Text {
                        width: 120
                        anchors.verticalCenter: parent.verticalCenter
                        text: cohort.modelData.date
                        textFormat: Text.PlainText
                        font: AppFont.monospacedDigit(12, AppFont.Regular)
                        color: AdminTheme.text
                    }
                    Text {
                        width: 56
                        anchors.verticalCenter: parent.verticalCenter
                        horizontalAlignment: Text.AlignRight
                        text: cohort.modelData.size
                        textFormat: Text.PlainText
                        font: AppFont.monospacedDigit(12, AppFont.Regular)
                        color: AdminTheme.text
                    }
                    Repeater {
                        model: cohort.modelData.cells
                        delegate: Item {
                            id: cell
                            required property var modelData
                            width: table.weekWidth
                            height: 26
                            CardShape {
                                anchors.fill: parent
                                radius: 5
                                color: Qt.rgba(AdminTheme.teal.r, AdminTheme.teal.g, AdminTheme.teal.b, cell.modelData.opacity)
                            }
                            Text {
                                anchors.centerIn: parent
                                visible: text.length > 0
                                text: cell.modelData.text
                                textFormat: Text.PlainText
                                font: AppFont.appFont(11, AppFont.Semibold)
                                color: "white"
                            }
                        }
                    }
                }
            }
        }
    }

    AdminEmpty {
        width: tab.width
        text: retention.note
    }
}
