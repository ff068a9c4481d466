pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// The home under the orbital stage: the session card, the daily summary and today's habits.
Column {
    id: home
    objectName: "simpleHome"
    // While the set-up modal shows, Return belongs to its start button.
    property bool setupPresented: false
    readonly property alias model: homeModel
    readonly property color accent: SquircleTokens.accentColor("dashboard")
    readonly property color habitAccent: SquircleTokens.accentColor("habits")
    spacing: 44

    SimpleHomeModel { id: homeModel }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: !home.setupPresented && home.visible && SessionGuards.pageHasTheKeys
        onActivated: homeModel.mainAction()
    }

    // The session card.
    Item {
        width: home.width
        height: cardColumn.implicitHeight + 48
        LuxuryObsidianCard { anchors.fill: parent; cornerRadius: 22 }
        Column {
            id: cardColumn
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 18
            Item {
                width: parent.width
                height: Math.max(texts.implicitHeight, mainButton.implicitHeight)
                Column {
                    id: texts
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - mainButton.width - 24
                    spacing: 6
                    Text {
                        text: homeModel.eyebrow
                        color: Ink.textCaption
                        font.family: AppFont.appFont(11, AppFont.Bold).family
                        font.weight: AppFont.appFont(11, AppFont.Bold).weight
                        font.pixelSize: 11
                        font.letterSpacing: 1
                    }
                    Text {
                        width: parent.width
                        text: homeModel.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: "white"
                        font: AppFont.appFont(17, AppFont.Semibold)
                    }
                }
                BorderGlowButton {
                    id: mainButton
                    objectName: "homeMainButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    accent: home.accent
                    isProminent: true
                    onClicked: homeModel.mainAction()
                    Text {
                        leftPadding: 24; rightPadding: 24; topPadding: 10; bottomPadding: 10
                        text: homeModel.mainButton
                        color: "white"
                        font: AppFont.appFont(14, AppFont.Bold)
                    }
                }
            }
            Rectangle {
                visible: homeModel.showsNextDue
                width: parent.width
                height: 1
                color: Ink.fillRaised
            }
            Item {
                visible: homeModel.showsNextDue
                width: parent.width
                height: Math.max(startOnThis.implicitHeight, 20)
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    width: parent.width - startOnThis.width - 8
                    Text { id: nextLabel; anchors.verticalCenter: parent.verticalCenter; text: "Next due"; color: Ink.textCaption; font: AppFont.appFont(11) }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, parent.width - nextLabel.width - dueText.width - 20)
                        text: homeModel.nextTitle
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        color: "white"
                        font: AppFont.appFont(12, AppFont.Semibold)
                    }
                    Text {
                        id: dueText
                        anchors.verticalCenter: parent.verticalCenter
                        visible: text.length > 0
                        text: homeModel.nextDueText
                        color: Ink.textCaption
                        font: AppFont.appFont(11)
                    }
                }
                QuietAction {
                    id: startOnThis
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Start on this"
                    onClicked: homeModel.startOnNext()
                    HoverHandler { id: startHover }
                    SarvelToolTip { shown: startHover.hovered; text: homeModel.startOnThisTip; delay: 600 }
                }
            }
        }
    }

    DailySummaryCarousel { width: home.width }

    // Today's habits.
    Column {
        visible: homeModel.showsHabitRow
        width: home.width
        spacing: 10
        Item {
            width: parent.width
            height: trackerLink.implicitHeight
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "TODAY'S HABITS"
                color: Ink.textCaption
                font.family: AppFont.appFont(11, AppFont.Bold).family
                font.weight: AppFont.appFont(11, AppFont.Bold).weight
                font.pixelSize: 11
                font.letterSpacing: 1
            }
            QuietAction {
                id: trackerLink
                anchors.right: parent.right
                text: "Habit Tracker"
                onClicked: homeModel.openHabitTracker()
            }
        }
        Grid {
            objectName: "habitChips"
            width: parent.width
            columns: 2
            columnSpacing: 14
            rowSpacing: 14
            Repeater {
                model: homeModel.chips
                delegate: Item {
                    id: chip
                    required property int index
                    required property string name
                    required property string symbol
                    required property bool isDone
                    required property string toolTip
                    required property string accessibleValue
                    width: (home.width - 14) / 2
                    height: Math.max(40, chipRow.implicitHeight) + 32
                    Accessible.role: Accessible.Button
                    Accessible.name: name
                    Accessible.description: accessibleValue
                    // The model hands this object over as a QObject, so the linter cannot see what it has.
                    Accessible.onPressAction: homeModel.chips.toggle(index) // qmllint disable type
                    InnerObsidianCard { anchors.fill: parent; cornerRadius: 12 }
                    Row {
                        id: chipRow
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 32
                        spacing: 12
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 22; height: 20
                            name: chip.symbol
                            pointSize: 17
                            color: chip.isDone ? home.habitAccent : Ink.textSecondary
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 34
                            text: chip.name
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font.family: AppFont.appFont(13, AppFont.Semibold).family
                            font.weight: AppFont.appFont(13, AppFont.Semibold).weight
                            font.pixelSize: 13
                            font.strikeout: chip.isDone
                            color: chip.isDone ? Ink.textFaint : Ink.textTitle
                        }
                    }
                    HoverHandler { id: chipHover }
                    SarvelToolTip { shown: chipHover.hovered; text: chip.toolTip; delay: 600 }
                    // The model hands this object over as a QObject, so the linter cannot see what it has.
                    TapHandler { onTapped: homeModel.chips.toggle(chip.index) } // qmllint disable type
                }
            }
        }
    }
}
