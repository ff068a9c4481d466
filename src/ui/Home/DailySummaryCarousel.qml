pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// One day at a time of the last two weeks and tomorrow; the arrows and the arrow keys step.
FocusScope {
    id: carousel
    objectName: "dailySummary"
    readonly property alias model: summary
    readonly property color accent: SquircleTokens.accentColor("dashboard")
    implicitHeight: content.implicitHeight
    height: implicitHeight

    DailySummaryModel { id: summary }
    Component.onCompleted: summary.shown()

    Keys.onLeftPressed: (event) => { event.accepted = true; step(-1) }
    Keys.onRightPressed: (event) => { event.accepted = true; step(1) }
    function step(n) {
        if (Motion.reduceMotion) {
            summary.move(n)
            return
        }
        fade.stop()
        card.opacity = 0.25
        summary.move(n)
        fade.start()
    }
    NumberAnimation { id: fade; target: card; property: "opacity"; to: 1; duration: 250; easing.type: Easing.OutQuad }

    Column {
        id: content
        width: parent.width
        spacing: 10
        Text {
            text: "DAILY SUMMARY"
            color: Ink.textCaption
            font.family: AppFont.appFont(11, AppFont.Bold).family
            font.weight: AppFont.appFont(11, AppFont.Bold).weight
            font.pixelSize: 11
            font.letterSpacing: 1
        }
        Item {
            id: card
            width: parent.width
            height: cardColumn.implicitHeight + 32
            Accessible.role: Accessible.Grouping
            Accessible.name: summary.title
            LuxuryObsidianCard { anchors.fill: parent; cornerRadius: 22 }
            Column {
                id: cardColumn
                x: 16; y: 16
                width: parent.width - 32
                spacing: 14
                CardShape {
                    width: parent.width
                    height: header.implicitHeight + 16
                    radius: height / 2
                    color: Ink.fillControl
                    Item {
                        id: header
                        anchors.fill: parent
                        anchors.margins: 8
                        anchors.leftMargin: 10
                        anchors.rightMargin: 10
                        implicitHeight: Math.max(titles.implicitHeight, 26)
                        ArrowButton {
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "chevron.left"
                            enabled: summary.canGoBack
                            onClicked: { carousel.forceActiveFocus(); carousel.step(-1) }
                        }
                        Column {
                            id: titles
                            anchors.centerIn: parent
                            spacing: 2
                            Text { anchors.horizontalCenter: parent.horizontalCenter; text: summary.dateLine; color: Ink.textFaint; font: AppFont.appFont(10) }
                            Text { anchors.horizontalCenter: parent.horizontalCenter; text: summary.title; color: "white"; font: AppFont.appFont(15, AppFont.Bold) }
                        }
                        ArrowButton {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "chevron.right"
                            enabled: summary.canGoForward
                            onClicked: { carousel.forceActiveFocus(); carousel.step(1) }
                        }
                    }
                }
                Row {
                    width: parent.width
                    Repeater {
                        model: summary.isTomorrow ? summary.tomorrowStats : summary.stats
                        delegate: Column {
                            id: entry
                            required property var modelData
                            width: cardColumn.width / (summary.isTomorrow ? 2 : 4)
                            spacing: 3
                            Text { anchors.horizontalCenter: parent.horizontalCenter; text: entry.modelData.value; color: "white"; font: AppFont.appFont(20, AppFont.Bold) }
                            Text { anchors.horizontalCenter: parent.horizontalCenter; text: entry.modelData.caption; color: Ink.textCaption; font: AppFont.appFont(10) }
                        }
                    }
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: summary.isTomorrow ? summary.tomorrowLine : summary.note
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    color: !summary.isTomorrow && summary.noteIsBest ? carousel.accent
                         : Ink.white(summary.isTomorrow && summary.tomorrowLineHasItems ? 0.6 : 0.55)
                    font: AppFont.appFont(11)
                }
            }
        }
    }

    component ArrowButton: Item {
        id: arrow
        property string symbol
        signal clicked()
        width: 26; height: 26
        Accessible.role: Accessible.Button
        Accessible.name: symbol === "chevron.left" ? "Previous day" : "Next day"
        Accessible.onPressAction: if (enabled) clicked()
        SymbolIcon {
            anchors.centerIn: parent
            width: 11; height: 11
            name: arrow.symbol
            color: Ink.white(arrow.enabled ? 0.75 : 0.2)
        }
        TapHandler { enabled: arrow.enabled; onTapped: arrow.clicked() }
    }
}
