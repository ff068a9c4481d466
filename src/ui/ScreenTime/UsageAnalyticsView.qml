pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// The screen-time page: header with the live status, the range picker, then the empty state or
// the tiles, categories, chart, apps and websites. Every figure comes from the page model.
Item {
    id: page
    readonly property color accent: SquircleTokens.accentColor("usage")
    readonly property color pink: "#f5739e"
    readonly property alias viewModel: pageModel

    objectName: "usageAnalyticsView"

    UsageAnalyticsModel { id: pageModel }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: pageColumn.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        SarvelPage {
            id: pageColumn
            width: scroll.width
            maxWidth: PageWidth.wide

            PageHeader {
                title: "Analytics"
                subtitle: "Time in apps and websites on this computer. Your desktop doesn't share screen time with apps, so Sarvel measures it itself while it's open."
                Row {
                    objectName: "trackingStatus"
                    spacing: 6
                    topPadding: 4
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 7; height: 7; radius: 3.5
                        color: pageModel.isPaused ? Ink.white(0.4) : SquircleTokens.mintAccent
                    }
                    Text {
                        text: pageModel.statusText
                        font: AppFont.appFont(11, AppFont.Semibold)
                        color: Ink.textSecondary
                    }
                }
            }

            JellyRadioPicker {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, pageColumn.columnWidth)
                items: pageModel.ranges
                selection: pageModel.range
                label: "Time range"
                onPicked: (value) => pageModel.range = value
            }

            // Nothing measured in the range.
            Item {
                objectName: "usageEmptyState"
                visible: !pageModel.hasData
                width: pageColumn.columnWidth
                height: visible ? emptyText.implicitHeight + 48 : 0
                LuxuryObsidianCard { anchors.fill: parent; cornerRadius: 16 }
                Text {
                    id: emptyText
                    anchors.centerIn: parent
                    width: parent.width - 48
                    text: pageModel.emptyMessage
                    textFormat: Text.PlainText
                    font: AppFont.appFont(13, AppFont.Regular)
                    color: Ink.textTertiary
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }
            }

            // The three tiles.
            Row {
                objectName: "usageTiles"
                visible: pageModel.hasData
                width: pageColumn.columnWidth
                height: visible ? implicitHeight : 0
                spacing: 16
                Repeater {
                    model: [
                        { title: "SCREEN TIME", value: pageModel.screenTimeValue, detail: pageModel.screenTimeDetail, tint: "white" },
                        { title: "SOCIAL MEDIA", value: pageModel.socialValue, detail: pageModel.socialDetail, tint: page.pink },
                        { title: "MOST USED", value: pageModel.mostUsedValue, detail: pageModel.mostUsedDetail, tint: "white" }
                    ]
                    delegate: Item {
                        id: entry
                        required property var modelData
                        width: (pageColumn.columnWidth - 32) / 3
                        height: tile.implicitHeight + 48
                        LuxuryObsidianCard { anchors.fill: parent; cornerRadius: 16 }
                        Column {
                            id: tile
                            x: 24; y: 24
                            width: parent.width - 48
                            spacing: 6
                            Text {
                                text: entry.modelData.title
                                font.family: AppFont.appFont(10, AppFont.Bold).family
                                font.weight: Font.Bold
                                font.pixelSize: 10
                                font.letterSpacing: 1
                                color: Ink.textFaint
                            }
                            Text {
                                width: parent.width
                                text: entry.modelData.value
                                textFormat: Text.PlainText
                                font: AppFont.appFont(24, AppFont.Semibold)
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 14
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: entry.modelData.tint
                            }
                            Text {
                                text: entry.modelData.detail
                                textFormat: Text.PlainText
                                font: AppFont.appFont(11, AppFont.Regular)
                                color: Ink.textCaption
                            }
                        }
                    }
                }
            }

            // Categories: the share bar and its legend.
            Item {
                objectName: "usageCategories"
                visible: pageModel.hasData
                width: pageColumn.columnWidth
                height: visible ? categoriesColumn.implicitHeight + 48 : 0
                LuxuryObsidianCard { anchors.fill: parent; cornerRadius: 16 }
                Column {
                    id: categoriesColumn
                    x: 24; y: 24
                    width: parent.width - 48
                    spacing: 14
                    UsageSectionLabel { text: "CATEGORIES" }
                    Item {
                        width: parent.width
                        height: 10
                        clip: true
                        Row {
                            spacing: 2
                            Repeater {
                                id: segments
                                model: pageModel.categories
                                // A plain segment of the bar; only the bar's two ends are
                                // rounded, so each segment shows its stretch of the whole capsule.
                                delegate: Item {
                                    id: segment
                                    required property var model
                                    height: 10
                                    width: pageModel.barWidths(categoriesColumn.width)[model.index] || 0
                                    clip: true
                                    CardShape {
                                        x: -segment.x
                                        width: categoriesColumn.width
                                        height: 10
                                        radius: 5
                                        color: segment.model.color
                                    }
                                }
                            }
                        }
                    }
                    Flow {
                        width: parent.width
                        spacing: 10
                        Repeater {
                            model: pageModel.categories
                            delegate: Row {
                                id: entry2
                                required property string label
                                required property string color
                                required property string durationText
                                width: 180
                                spacing: 8
                                Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 8; height: 8; radius: 4; color: parent.color }
                                Text { text: entry2.label; font: AppFont.appFont(12, AppFont.Semibold); color: "white" }
                                Text { text: entry2.durationText; font: AppFont.appFont(12, AppFont.Regular); color: Ink.textTertiary }
                            }
                        }
                    }
                }
            }

            // The chart, drawn from the model's bars.
            Item {
                objectName: "usageChart"
                visible: pageModel.hasData
                width: pageColumn.columnWidth
                height: visible ? chartColumn.implicitHeight + 48 : 0
                LuxuryObsidianCard { anchors.fill: parent; cornerRadius: 16 }
                Column {
                    id: chartColumn
                    x: 24; y: 24
                    width: parent.width - 48
                    spacing: 14
                    UsageSectionLabel { text: pageModel.chartTitle }
                    Row {
                        spacing: 16
                        Repeater {
                            model: [{ name: "Social media", tint: page.pink }, { name: "Everything else", tint: Qt.rgba(page.accent.r, page.accent.g, page.accent.b, 0.75) }]
                            delegate: Row {
                                id: entry3
                                required property var modelData
                                spacing: 6
                                CardShape { anchors.verticalCenter: parent.verticalCenter; width: 8; height: 8; radius: 2; color: entry3.modelData.tint }
                                Text { text: entry3.modelData.name; font: AppFont.appFont(10, AppFont.Regular); color: Ink.textSecondary }
                            }
                        }
                    }
                    UsageChart {
                        width: parent.width
                        height: 190
                        bars: pageModel.chart
                        ticks: pageModel.chartTicks
                        maximum: pageModel.chartMaximum
                        socialColor: page.pink
                        restColor: Qt.rgba(page.accent.r, page.accent.g, page.accent.b, 0.75)
                    }
                }
            }

            // Apps beside websites.
            Row {
                width: pageColumn.columnWidth
                spacing: 16
                Item {
                    objectName: "usageApps"
                    visible: pageModel.hasData
                    width: visible ? (parent.width - 16) / 2 : 0
                    height: Math.max(appsColumn.implicitHeight, sitesCard.contentHeight) + 48
                    LuxuryObsidianCard { anchors.fill: parent; cornerRadius: 16 }
                    Column {
                        id: appsColumn
                        x: 24; y: 24
                        width: parent.width - 48
                        spacing: 16
                        UsageSectionLabel { text: "APPS" }
                        Repeater {
                            model: pageModel.apps
                            delegate: Row {
                                id: entry4
                                required property string name
                                required property string categoryLabel
                                required property bool isSocial
                                required property string durationText
                                required property string icon
                                width: appsColumn.width
                                spacing: 12
                                // Qt.size gives a QSizeF; the engine converts it to the QSize that sourceSize takes.
                                Image { width: 28; height: 28; source: entry4.icon; sourceSize: Qt.size(56, 56); anchors.verticalCenter: parent.verticalCenter } // qmllint disable type
                                Column {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width - 28 - 24 - appDuration.implicitWidth
                                    spacing: 2
                                    Text { width: parent.width; text: entry4.name; textFormat: Text.PlainText; elide: Text.ElideRight; font: AppFont.appFont(13, AppFont.Semibold); color: "white" }
                                    Text { text: entry4.categoryLabel; font: AppFont.appFont(11, AppFont.Regular); color: entry4.isSocial ? page.pink : Ink.textDim }
                                }
                                Text {
                                    id: appDuration
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: entry4.durationText
                                    font: AppFont.monospacedDigit(13, AppFont.Regular)
                                    color: Ink.textLabel
                                }
                            }
                        }
                    }
                }
                UsageWebsitesCard {
                    id: sitesCard
                    width: pageModel.hasData ? (parent.width - 16) / 2 : parent.width
                    model: pageModel
                    accent: page.accent
                    minimumHeight: pageModel.hasData ? appsColumn.implicitHeight + 48 : 0
                }
            }
        }
    }
}
