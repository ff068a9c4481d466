pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// The Analytics page's Engagement tab: four stickiness figures, activity per day, days used,
// last seen and the most active people.
Column {
    id: tab
    property int rangeDays: 30
    spacing: 16

    AdminEngagementModel { id: engagement; rangeDays: tab.rangeDays }

    AdminKPIRow {
        width: tab.width
        AdminAnalyticsKpi { figure: engagement.kpis[0] }
        AdminAnalyticsKpi { figure: engagement.kpis[1] }
        AdminAnalyticsKpi { figure: engagement.kpis[2] }
        AdminAnalyticsKpi { figure: engagement.kpis[3] }
    }

    AdminPanel {
        width: tab.width
        title: "App activity"
        subtitle: "Session refreshes per day; more means the app stayed open longer"
        AdminAnalyticsDayChart {
            objectName: "activityChart"
            height: 180
            kind: AdminChart.DayBars
            days: engagement.days
            values: engagement.refreshes
            dayStride: engagement.dayStride
            color: AdminTheme.teal
            barOpacity: 0.85
            cornerRadius: 2
        }
    }

    AdminBentoRow {
        width: tab.width
        AdminPanel {
            title: "Days used"
            subtitle: "How many days each account has opened Sarvel"
            AdminAnalyticsBucketChart {
                objectName: "daysUsedChart"
                labels: engagement.dayGroupLabels
                values: engagement.dayGroupCounts
                greyLabel: engagement.dayGroupGrey
                color: AdminTheme.teal
            }
        }
        AdminPanel {
            title: "Last seen"
            subtitle: "When each account last signed in"
            AdminAnalyticsBucketChart {
                objectName: "lastSeenChart"
                labels: engagement.recencyLabels
                values: engagement.recencyCounts
                greyLabel: engagement.recencyGrey
                color: AdminTheme.amber
            }
        }
    }

    AdminPanel {
        width: tab.width
        title: "Most active people"
        subtitle: "Ranked by days they used Sarvel"

        AdminEmpty {
            width: parent.width
            visible: engagement.mostActive.length === 0
            text: engagement.mostActiveEmptyText
        }
        Column {
            id: ranked
            objectName: "mostActiveList"
            width: parent.width
            visible: engagement.mostActive.length > 0
            // The bars' share of a row: what the address and the days leave.
            readonly property real barArea: Math.max(0, width - 260 - 64 - 2 * 12)
            onBarAreaChanged: engagement.barArea = barArea
            Component.onCompleted: engagement.barArea = barArea

            Repeater {
                model: engagement.mostActive
                delegate: Column {
                    id: row
                    required property int index
                    required property var modelData
                    width: ranked.width
                    AdminDivider { width: parent.width; visible: row.index > 0 }
                    Item {
                        width: parent.width
                        height: 14 + Math.max(email.implicitHeight, days.implicitHeight, 14)
                        Text {
                            id: email
                            visible: text.length > 0
                            x: 0
                            width: 260
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.modelData.email
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            font: AppFont.appFont(12, AppFont.Regular)
                            color: AdminTheme.text
                        }
                        Item {
                            x: 260 + 12
                            width: ranked.barArea
                            height: 14
                            anchors.verticalCenter: parent.verticalCenter
                            CardShape {
                                width: Math.min(parent.width, row.modelData.barWidth)
                                height: 6
                                radius: 3
                                anchors.verticalCenter: parent.verticalCenter
                                color: Qt.rgba(AdminTheme.teal.r, AdminTheme.teal.g, AdminTheme.teal.b, 0.8)
                            }
                        }
                        Text {
                            id: days
                            anchors.right: parent.right
                            width: 64
                            anchors.verticalCenter: parent.verticalCenter
                            horizontalAlignment: Text.AlignRight
                            text: row.modelData.daysText
                            textFormat: Text.PlainText
                            font: AppFont.appFont(12, AppFont.Semibold)
                            color: "white"
                        }
                    }
                }
            }
        }
    }
}
