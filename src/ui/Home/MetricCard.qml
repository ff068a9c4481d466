import QtQuick
import Sarvel

// One metric's expanded card over the dashboard's stage: its title, the close button and the
// metric's figures.
Item {
    id: card
    objectName: "metricCard"
    // Which metric it shows.
    property int kind: DashboardAnnotationsModel.Empty
    property string label
    property color accent: "white"
    property DashboardModel model
    signal closeRequested()

    GlassBox {
        anchors.fill: parent
        accent: card.accent
        cornerRadius: 28
        tintOpacity: 0.07
    }

    Column {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 18
        Item {
            width: parent.width
            height: Math.max(title.implicitHeight, close.height)
            Text {
                id: title
                anchors.verticalCenter: parent.verticalCenter
                text: card.label
                textFormat: Text.PlainText
                color: "white"
                font: AppFont.appFont(24, AppFont.Bold)
            }
            Rectangle {
                id: close
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 30; height: 30; radius: 15
                color: Ink.fillRaised
                Accessible.role: Accessible.Button
                Accessible.name: "Close"
                Accessible.onPressAction: card.closeRequested()
                SymbolIcon { anchors.centerIn: parent; width: 12; height: 12; name: "xmark"; color: Ink.textSecondary }
                TapHandler { onTapped: card.closeRequested() }
            }
        }
        Loader {
            width: parent.width
            height: parent.height - y
            sourceComponent: card.kind === DashboardAnnotationsModel.Focus ? focusContent
                           : card.kind === DashboardAnnotationsModel.Habits ? habitsContent
                           : card.kind === DashboardAnnotationsModel.Sessions ? sessionsContent
                           : card.kind === DashboardAnnotationsModel.Momentum ? momentumContent : null
        }
    }

    component Figure: Row {
        property string value
        property string caption
        spacing: 8
        Text { id: big; text: parent.value; color: "white"; font: AppFont.appFont(40, AppFont.Bold) }
        Text {
            text: parent.caption
            color: Ink.textCaption
            font: AppFont.appFont(12)
            y: big.baselineOffset - baselineOffset
        }
    }
    component Bar: CardShape {
        property real value
        property real total: 100
        property color fill: "white"
        height: 6
        radius: 3
        color: Ink.fillHover
        CardShape {
            height: parent.height
            radius: 3
            width: parent.width * Math.max(0, Math.min(1, parent.value / parent.total))
            color: parent.fill
        }
    }

    Component {
        id: focusContent
        Column {
            spacing: 20
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            Figure { value: card.model.milestoneEfficiency + "%"; caption: "milestone efficiency" } // qmllint disable unqualified
            Column {
                width: parent.width
                height: parent.height - y
                spacing: 10
                Text {
                    text: "FOCUS HOURS THIS WEEK"
                    color: Ink.textCaption
                    font.family: AppFont.appFont(10, AppFont.Bold).family
                    font.weight: AppFont.appFont(10, AppFont.Bold).weight
                    font.pixelSize: 10
                    font.letterSpacing: 1
                }
                Row {
                    id: chart
                    objectName: "focusChart"
                    width: parent.width
                    height: parent.height - y
                    spacing: 12
                    Repeater {
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        model: card.model.focusWeek // qmllint disable unqualified
                        delegate: Column {
                            id: entry
                            required property var modelData
                            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                            width: (chart.width - 6 * 12) / 7 // qmllint disable unqualified
                            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                            height: chart.height // qmllint disable unqualified
                            spacing: 6
                            Item { width: 1; height: parent.height - bar.height - day.height - 12 }
                            CardShape {
                                id: bar
                                width: parent.width
                                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                                height: card.model.barHeight(entry.modelData.seconds, chart.height) // qmllint disable unqualified
                                radius: 4
                                color: entry.modelData.fill === DashboardModel.Accent ? card.accent
                                     : modelData.fill === DashboardModel.Half ? Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.5)
                                     : Ink.fillHover
                            }
                            Text {
                                id: day
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: entry.modelData.label
                                color: Ink.textCaption
                                font: AppFont.appFont(9, AppFont.Medium)
                            }
                        }
                    }
                }
            }
        }
    }
    Component {
        id: habitsContent
        Column {
            spacing: 16
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            Figure { value: card.model.weekRatePercent + "%"; caption: "this week" } // qmllint disable unqualified
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            Bar { width: parent.width; fill: card.accent; value: card.model.weekRatePercent } // qmllint disable unqualified
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            Text { text: card.model.habitsSummary; color: Ink.textTertiary; font: AppFont.appFont(12) } // qmllint disable unqualified
        }
    }
    Component {
        id: sessionsContent
        Column {
            spacing: 16
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            Figure { value: String(card.model.sessionsToday); caption: "sessions started today" } // qmllint disable unqualified
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            Bar { width: parent.width; fill: card.accent; value: card.model.sessionsProgress; total: 5 } // qmllint disable unqualified
            Text { text: "Goal: 5 focus sessions today"; color: Ink.textCaption; font: AppFont.appFont(11) }
        }
    }
    Component {
        id: momentumContent
        Column {
            spacing: 16
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            Text { text: card.model.momentumLabel; color: "white"; font: AppFont.appFont(30, AppFont.Bold) } // qmllint disable unqualified
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            Bar { width: parent.width; fill: card.accent; value: card.model.momentumValue } // qmllint disable unqualified
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                text: card.model.momentumExplanation // qmllint disable unqualified
                color: Ink.textFaint
                font: AppFont.appFont(11)
            }
        }
    }
}
