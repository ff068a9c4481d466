import QtQuick
import Sarvel

// The Analytics page's Overview tab: four figures against the window before and four day charts.
Column {
    id: tab
    property int rangeDays: 30
    spacing: 16

    AdminAnalyticsOverviewModel { id: figures; rangeDays: tab.rangeDays }

    AdminKPIRow {
        width: tab.width
        AdminAnalyticsKpi { figure: figures.kpis[0] }
        AdminAnalyticsKpi { figure: figures.kpis[1] }
        AdminAnalyticsKpi { figure: figures.kpis[2] }
        AdminAnalyticsKpi { figure: figures.kpis[3] }
    }

    AdminBentoRow {
        width: tab.width
        AdminPanel {
            title: "Active people per day"
            subtitle: figures.chartSubtitle
            AdminAnalyticsDayChart {
                objectName: "peopleChart"
                height: 190
                kind: AdminChart.Line
                days: figures.days
                values: figures.active
                dayStride: figures.dayStride
                color: AdminTheme.teal
                areaOpacity: 0.3
            }
        }
        AdminPanel {
            title: "Sign-ups per day"
            subtitle: figures.chartSubtitle
            AdminAnalyticsDayChart {
                objectName: "signupsChart"
                height: 190
                kind: AdminChart.DayBars
                days: figures.days
                values: figures.signups
                dayStride: figures.dayStride
                color: AdminTheme.amber
                cornerRadius: 2
            }
        }
    }

    AdminBentoRow {
        width: tab.width
        AdminPanel {
            title: "Total accounts"
            subtitle: "At the end of each day"
            AdminAnalyticsDayChart {
                objectName: "accountsChart"
                height: 170
                kind: AdminChart.Steps
                days: figures.accountDays
                values: figures.accounts
                dayStride: figures.dayStride
                color: AdminTheme.amber
                areaOpacity: 0.3
            }
        }
        AdminPanel {
            title: "Sign-ins per day"
            subtitle: "New sessions started on a computer"
            AdminAnalyticsDayChart {
                objectName: "signInsChart"
                height: 170
                kind: AdminChart.DayBars
                days: figures.days
                values: figures.signIns
                dayStride: figures.dayStride
                color: AdminTheme.teal
                barOpacity: 0.8
                cornerRadius: 2
            }
        }
    }
}
