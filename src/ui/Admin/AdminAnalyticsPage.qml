import QtQuick
import Sarvel

// The console's Analytics page: a strip of four tabs and the selected tab under it. Only the
// selected tab is made, so the others compute nothing; the page opens on Overview.
Item {
    id: page
    property int rangeDays: 30
    signal openPage(string page)

    implicitHeight: column.implicitHeight

    AdminAnalyticsPageModel { id: pageModel }

    Column {
        id: column
        width: page.width
        spacing: 18

        AdminTabs {
            objectName: "analyticsTabs"
            width: parent.width
            options: pageModel.tabs
            labels: pageModel.tabs
            currentValue: pageModel.tab
            onActivated: value => pageModel.tab = value
        }

        Loader {
            id: tabArea
            objectName: "analyticsTab"
            width: parent.width
            // A loader's item is a plain object to the linter; the view it loads has this.
            height: item ? item.implicitHeight : 0 // qmllint disable type
            sourceComponent: {
                switch (pageModel.tab) {
                case "Engagement": return engagementTab
                case "Retention": return retentionTab
                case "Feedback": return feedbackTab
                default: return overviewTab
                }
            }
        }
    }

    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
    Component { id: overviewTab; AdminAnalyticsOverview { rangeDays: page.rangeDays } } // qmllint disable unqualified
    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
    Component { id: engagementTab; AdminAnalyticsEngagement { rangeDays: page.rangeDays } } // qmllint disable unqualified
    Component { id: retentionTab; AdminAnalyticsRetention {} }
    Component { id: feedbackTab; AdminAnalyticsFeedback {} }
}
