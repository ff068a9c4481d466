import QtQuick
import QtQuick.Controls
import Sarvel

// The Calendar & Coursework page: the next seven days of calendar events or assignments, the
// week digest, the open reminders, and the details of a chosen assignment.
Item {
    id: page
    readonly property alias viewModel: pageModel
    readonly property color calendarAccent: SquircleTokens.accentColor("calendar")
    readonly property bool reduceMotion: Motion.reduceMotion

    CalendarPageModel { id: pageModel }
    Component.onCompleted: { pageModel.shown = true; pageModel.appear() }
    Component.onDestruction: pageModel.shown = false
    onVisibleChanged: {
        pageModel.shown = visible
        if (visible)
            pageModel.appear()
    }

    Flickable {
        id: scroller
        objectName: "calendarScroller"
        anchors.fill: parent
        contentHeight: column.implicitHeight
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOff }

        SarvelPage {
            id: column
            width: scroller.width
            maxWidth: 1160

            PageHeader {
                title: "Calendar & Coursework"
                subtitle: "Your calendar events and Canvas coursework in one place."
            }

            // The connect prompt.
            Item {
                visible: !pageModel.calendarConnected
                width: parent.width
                height: prompt.implicitHeight + 48
                LuxuryObsidianCard { anchors.fill: parent; cornerRadius: 16 }
                CalendarConnectionRow {
                    id: prompt
                    x: 24; y: 24
                    width: parent.width - 48
                    icon: "calendar"
                    title: "Calendars & Reminders"
                    detail: "Connect in Settings to see your week here"
                    isConnected: false
                    buttonTitle: "Open Settings"
                    accent: page.calendarAccent
                    onPressed: pageModel.openSettings()
                }
            }

            // The week card.
            Item {
                id: weekCard
                visible: pageModel.calendarConnected
                width: parent.width
                height: weekColumn.implicitHeight + 48
                LuxuryObsidianCard { anchors.fill: parent; cornerRadius: 16 }
                Column {
                    id: weekColumn
                    x: 24; y: 24
                    width: parent.width - 48
                    spacing: 14
                    Item {
                        width: parent.width
                        height: Math.max(titles.implicitHeight, weekSwitch.visible ? weekSwitch.height : 0)
                        Column {
                            id: titles
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 3
                            Text {
                                text: pageModel.weekTitle
                                font.family: AppFont.appFont(10, AppFont.Bold).family
                                font.pixelSize: 10
                                font.weight: Font.Bold
                                font.letterSpacing: 1
                                color: Ink.textFaint
                            }
                            Text {
                                visible: pageModel.countLine.length > 0
                                text: pageModel.countLine
                                font: AppFont.appFont(11, AppFont.Regular)
                                color: Ink.textTertiary
                            }
                        }
                        JellyRadioPicker {
                            id: weekSwitch
                            objectName: "weekSwitch"
                            visible: pageModel.showsWeekSwitch
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            width: implicitWidth
                            items: ["Calendar", "Canvas"]
                            selection: pageModel.calendarSource
                            label: "Calendar source"
                            onPicked: (value) => pageModel.calendarSource = value
                        }
                    }
                    Item {
                        width: parent.width
                        height: Math.max(appleWeek.implicitHeight, canvasWeek.implicitHeight)
                        clip: true
                        Item {
                            id: appleWeek
                            width: parent.width
                            implicitHeight: pageModel.hasEvents ? appleGraph.implicitHeight : noEvents.implicitHeight
                            opacity: pageModel.showsCanvasWeek ? 0 : 1
                            x: pageModel.showsCanvasWeek && !page.reduceMotion ? -40 : 0
                            enabled: !pageModel.showsCanvasWeek
                            Accessible.ignored: pageModel.showsCanvasWeek
                            Behavior on opacity { NumberAnimation { duration: Motion.durationWhen(page.reduceMotion, 450, 200); easing.type: page.reduceMotion ? Easing.InOutQuad : Easing.BezierSpline; easing.bezierCurve: Motion.inOutCurve } }
                            Behavior on x { NumberAnimation { duration: 450; easing.type: Easing.BezierSpline; easing.bezierCurve: Motion.inOutCurve } }
                            Text {
                                id: noEvents
                                objectName: "noEventsText"
                                visible: !pageModel.hasEvents
                                width: parent.width
                                wrapMode: Text.Wrap
                                text: pageModel.noEventsText
                                font: AppFont.appFont(12, AppFont.Regular)
                                color: Ink.textCaption
                            }
                            WeekCalendarGraph {
                                id: appleGraph
                                visible: pageModel.hasEvents
                                width: parent.width
                                week: pageModel.appleWeek
                            }
                        }
                        Item {
                            id: canvasWeek
                            width: parent.width
                            implicitHeight: pageModel.hasCanvasDue ? canvasGraph.implicitHeight : canvasEmpty.implicitHeight
                            opacity: pageModel.showsCanvasWeek ? 1 : 0
                            x: !pageModel.showsCanvasWeek && !page.reduceMotion ? 40 : 0
                            enabled: pageModel.showsCanvasWeek
                            Accessible.ignored: !pageModel.showsCanvasWeek
                            Behavior on opacity { NumberAnimation { duration: Motion.durationWhen(page.reduceMotion, 450, 200); easing.type: page.reduceMotion ? Easing.InOutQuad : Easing.BezierSpline; easing.bezierCurve: Motion.inOutCurve } }
                            Behavior on x { NumberAnimation { duration: 450; easing.type: Easing.BezierSpline; easing.bezierCurve: Motion.inOutCurve } }
                            Text {
                                id: canvasEmpty
                                visible: !pageModel.hasCanvasDue
                                text: pageModel.canvasEmptyText
                                font: AppFont.appFont(12, AppFont.Regular)
                                color: Ink.textCaption
                            }
                            WeekCalendarGraph {
                                id: canvasGraph
                                visible: pageModel.hasCanvasDue
                                width: parent.width
                                week: pageModel.canvasWeek
                                onSelectAssignment: (id) => pageModel.openAssignment(id)
                            }
                        }
                    }
                }
            }

            // The week digest.
            Item {
                objectName: "weekDigestCard"
                visible: pageModel.showsWeekDigest
                width: parent.width
                height: visible ? digest.implicitHeight + 24 : 0
                LuxuryObsidianCard { anchors.fill: parent; cornerRadius: 16 }
                Loader {
                    id: digest
                    x: 12; y: 12
                    width: parent.width - 24
                    active: pageModel.showsWeekDigest
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    sourceComponent: WeekDigestPanel { accent: page.calendarAccent } // qmllint disable unqualified
                }
            }

            // The reminders.
            Item {
                objectName: "calendarReminders"
                visible: pageModel.calendarConnected
                width: parent.width
                height: reminderColumn.implicitHeight + 48
                LuxuryObsidianCard { anchors.fill: parent; cornerRadius: 16 }
                Column {
                    id: reminderColumn
                    x: 24; y: 24
                    width: parent.width - 48
                    spacing: 14
                    Text {
                        text: "REMINDERS"
                        font.family: AppFont.appFont(10, AppFont.Bold).family
                        font.pixelSize: 10
                        font.weight: Font.Bold
                        font.letterSpacing: 1
                        color: Ink.textFaint
                    }
                    Text {
                        visible: pageModel.remindersText.length > 0
                        text: pageModel.remindersText
                        font: AppFont.appFont(12, AppFont.Regular)
                        color: Ink.textCaption
                    }
                    Grid {
                        id: tiles
                        readonly property int columnsFitting: Math.max(1, Math.floor((width + 12) / (200 + 12)))
                        width: parent.width
                        columns: columnsFitting
                        columnSpacing: 12
                        rowSpacing: 12
                        Repeater {
                            model: pageModel.reminders
                            delegate: CardShape {
                                id: entry
                                required property string title
                                required property string listTitle
                                required property string listColor
                                required property string dueText
                                required property bool isOverdue
                                readonly property color tint: listColor.length > 0 ? listColor : "#8e8e93"
                                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                                width: (tiles.width - (tiles.columns - 1) * 12) / tiles.columns // qmllint disable unqualified
                                height: tileColumn.implicitHeight + 24
                                radius: 12
                                borderInside: true
                                color: Qt.rgba(tint.r, tint.g, tint.b, 0.14)
                                borderWidth: 1
                                borderColor: Qt.rgba(tint.r, tint.g, tint.b, 0.35)
                                Accessible.role: Accessible.StaticText
                                Accessible.name: listTitle + ", " + title + ", " + dueText
                                Column {
                                    id: tileColumn
                                    x: 12; y: 12
                                    width: parent.width - 24
                                    spacing: 6
                                    Row {
                                        spacing: 6
                                        Rectangle { width: 7; height: 7; radius: 3.5; color: entry.tint; anchors.verticalCenter: parent.verticalCenter }
                                        Text {
                                            text: entry.listTitle
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            font: AppFont.appFont(10, AppFont.Bold)
                                            color: Ink.textCaption
                                        }
                                    }
                                    Text {
                                        width: parent.width
                                        height: Math.max(34, implicitHeight)
                                        text: entry.title
                                        textFormat: Text.PlainText
                                        maximumLineCount: 2
                                        wrapMode: Text.WordWrap
                                        elide: Text.ElideRight
                                        verticalAlignment: Text.AlignTop
                                        font: AppFont.appFont(13, AppFont.Semibold)
                                        color: "white"
                                    }
                                    Text {
                                        width: parent.width
                                        text: entry.dueText
                                        elide: Text.ElideRight
                                        font: AppFont.appFont(11, entry.isOverdue ? AppFont.Semibold : AppFont.Regular)
                                        color: entry.isOverdue ? SquircleTokens.lightened(SquircleTokens.accentColor("focus"), 0.45) : Ink.textCaption
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    GradualBlurBottom {
        anchors.bottom: parent.bottom
        width: parent.width
        flickable: scroller
    }

    // The detail overlay fades in when an assignment opens and out when it closes; while it fades
    // out it shows the closed assignment and takes no input.
    Loader {
        id: detailLayer
        objectName: "detailLayer"
        anchors.fill: parent
        active: pageModel.hasOpenAssignment || opacity > 0
        enabled: pageModel.hasOpenAssignment
        opacity: pageModel.hasOpenAssignment ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
        // Once the overlay is gone, the closed assignment's detail may go.
        onActiveChanged: if (!active) pageModel.detailFaded()
        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
        sourceComponent: AssignmentDetailOverlay { detail: pageModel.shownDetail } // qmllint disable unqualified
    }
}
