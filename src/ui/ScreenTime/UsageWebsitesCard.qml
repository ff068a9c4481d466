pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// The websites card: the switch for counting sites, the sites, and the browsers that refused.
Item {
    id: card
    property var model
    property color accent
    property real minimumHeight: 0
    readonly property real contentHeight: column.implicitHeight

    objectName: "usageWebsites"
    height: Math.max(minimumHeight, column.implicitHeight + 48)

    LuxuryObsidianCard { anchors.fill: parent; cornerRadius: 16 }
    Column {
        id: column
        x: 24; y: 24
        width: parent.width - 48
        spacing: 12

        Item {
            width: parent.width
            height: stopButton.visible ? stopButton.implicitHeight : title.implicitHeight
            UsageSectionLabel { id: title; anchors.verticalCenter: parent.verticalCenter; text: "WEBSITES" }
            Text {
                id: stopButton
                visible: card.model.tracksWebsites
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "Stop counting websites"
                font: AppFont.appFont(11, AppFont.Regular)
                color: Ink.textFaint
                MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: card.model.disableWebsiteTracking() }
            }
        }

        Text {
            visible: !card.model.tracksWebsites
            text: "Count social media in your browser"
            font: AppFont.appFont(13, AppFont.Semibold)
            color: "white"
        }
        Text {
            visible: !card.model.tracksWebsites
            width: parent.width
            wrapMode: Text.WordWrap
            text: card.model.websitesReadText
            font: AppFont.appFont(12, AppFont.Regular)
            color: Ink.textTertiary
        }
        BorderGlowButton {
            visible: !card.model.tracksWebsites
            objectName: "countWebsites"
            accent: card.accent
            isProminent: true
            onClicked: card.model.enableWebsiteTracking()
            Text {
                leftPadding: 14; rightPadding: 14; topPadding: 7; bottomPadding: 7
                text: "Count Websites"
                font: AppFont.appFont(12, AppFont.Bold)
                color: "white"
            }
        }

        Text {
            visible: card.model.tracksWebsites && card.model.sites.count === 0
            width: parent.width
            wrapMode: Text.WordWrap
            text: card.model.websitesEmptyText
            font: AppFont.appFont(12, AppFont.Regular)
            color: Ink.textTertiary
        }
        Column {
            visible: card.model.tracksWebsites
            width: parent.width
            spacing: 14
            Repeater {
                model: card.model.sites
                delegate: Item {
                    id: entry
                    required property string site
                    required property string color
                    required property string durationText
                    required property string accessibleLabel
                    width: parent.width
                    height: siteName.implicitHeight
                    Accessible.role: Accessible.StaticText
                    Accessible.name: accessibleLabel
                    Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 7; height: 7; radius: 3.5; color: parent.color }
                    Text { id: siteName; x: 17; text: entry.site; textFormat: Text.PlainText; font: AppFont.appFont(13, AppFont.Semibold); color: "white" }
                    Text { anchors.right: parent.right; text: entry.durationText; font: AppFont.monospacedDigit(13, AppFont.Regular); color: Ink.textLabel }
                }
            }
        }
        Text {
            visible: card.model.tracksWebsites && card.model.blockedNotice.length > 0
            width: parent.width
            wrapMode: Text.WordWrap
            text: card.model.blockedNotice
            textFormat: Text.PlainText
            font: AppFont.appFont(12, AppFont.Regular)
            color: Ink.textSecondary
        }
    }
}
