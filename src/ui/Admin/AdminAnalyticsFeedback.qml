pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// The Analytics page's Feedback tab: three figures, the spread of the ratings and every message.
Column {
    id: tab
    property int rangeDays: 30
    spacing: 16

    AdminFeedbackModel { id: feedback }

    AdminKPIRow {
        width: tab.width
        AdminAnalyticsKpi { figure: feedback.kpis[0] }
        AdminAnalyticsKpi { figure: feedback.kpis[1] }
        AdminAnalyticsKpi { figure: feedback.kpis[2] }
    }

    AdminPanel {
        width: tab.width
        title: "Ratings"
        subtitle: "How many people gave each score"
        AdminAnalyticsDayChart {
            objectName: "ratingsChart"
            height: 150
            kind: AdminChart.StarBars
            values: feedback.ratingCounts
            color: AdminTheme.amber
            cornerRadius: 3
            categoryColor: Qt.rgba(1, 1, 1, 0.7)
        }
    }

    AdminPanel {
        width: tab.width
        title: "Messages"
        subtitle: "Newest first"

        AdminEmpty {
            width: parent.width
            visible: feedback.messageCount === 0
            text: feedback.emptyText
        }
        // Every message at once, in a plain column: the page scrolls, not the panel.
        Column {
            id: messages
            objectName: "messageList"
            width: parent.width
            visible: feedback.messageCount > 0
            Repeater {
                model: feedback.messages
                delegate: Column {
                    id: entry
                    required property int index
                    required property string email
                    required property bool hasRating
                    required property string stars
                    required property string starsLabel
                    required property string details
                    required property string message
                    width: messages.width

                    AdminDivider { width: parent.width; visible: entry.index > 0 }
                    Item { width: 1; height: 10 }
                    Item {
                        width: parent.width
                        height: Math.max(sender.implicitHeight, when.implicitHeight)
                        Text {
                            id: sender
                            visible: text.length > 0
                            width: Math.min(implicitWidth, parent.width - when.implicitWidth - starText.width - 24)
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.email
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            font: AppFont.appFont(12, AppFont.Semibold)
                            color: "white"
                        }
                        Text {
                            id: starText
                            x: sender.visible ? sender.width + 8 : 0
                            width: entry.hasRating ? implicitWidth : 0
                            visible: entry.hasRating
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.stars
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            color: AdminTheme.amber
                            Accessible.name: entry.starsLabel
                        }
                        Text {
                            id: when
                            visible: text.length > 0
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.details
                            textFormat: Text.PlainText
                            font: AppFont.appFont(11, AppFont.Regular)
                            color: AdminTheme.muted
                        }
                    }
                    Item { width: 1; height: entry.message.length > 0 ? 5 : 0 }
                    TextEdit {
                        width: parent.width
                        visible: entry.message.length > 0
                        height: visible ? implicitHeight : 0
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        text: entry.message
                        font: AppFont.appFont(13, AppFont.Regular)
                        color: Qt.rgba(1, 1, 1, 0.85)
                        selectionColor: Qt.rgba(AdminTheme.amber.r, AdminTheme.amber.g, AdminTheme.amber.b, 0.35)
                    }
                    Item { width: 1; height: 10 }
                }
            }
        }
    }
}
