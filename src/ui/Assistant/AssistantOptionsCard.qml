import QtQuick
import Sarvel

// The assistant's options: the calendar switch (or how to connect a calendar), a divider, and
// which voice speaks and what leaves this computer.
Item {
    id: card
    property color accent
    property var options

    implicitHeight: column.implicitHeight + 48
    height: implicitHeight

    LuxuryObsidianCard { anchors.fill: parent; cornerRadius: 22 }
    Column {
        id: column
        x: 24
        y: 24
        width: card.width - 48
        spacing: 14

        Item {
            objectName: "calendarSwitchRow"
            visible: card.options.showsCalendarSwitch
            width: parent.width
            height: visible ? Math.max(labels.implicitHeight, calendarSwitch.implicitHeight) : 0
            Column {
                id: labels
                width: parent.width - calendarSwitch.width - 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    width: parent.width
                    text: "Let the assistant add calendar events"
                    font: AppFont.appFont(13, AppFont.Semibold)
                    color: "white"
                    wrapMode: Text.Wrap
                }
                Text {
                    width: parent.width
                    text: "It asks before adding each one. Google calendars added to your calendar work too."
                    font: AppFont.appFont(11, AppFont.Regular)
                    color: Ink.textTertiary
                    wrapMode: Text.Wrap
                }
            }
            GlassSwitch {
                id: calendarSwitch
                objectName: "calendarSwitch"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                tint: card.accent
                checked: card.options.mayAddCalendarEvents
                Accessible.name: "Let the assistant add calendar events"
                onToggled: card.options.setMayAddCalendarEvents(!card.options.mayAddCalendarEvents)
            }
        }
        Text {
            objectName: "calendarHint"
            visible: !card.options.showsCalendarSwitch
            width: parent.width
            text: "Connect your calendar in Settings to let the assistant read your week and add events."
            font: AppFont.appFont(11, AppFont.Regular)
            color: Ink.textTertiary
            wrapMode: Text.Wrap
        }

        Rectangle {
            width: parent.width
            height: 1
            color: Ink.fillRaised
        }

        // The voice row.
        Row {
            objectName: "voiceRow"
            width: parent.width
            spacing: 8
            Item {
                id: spinner
                objectName: "voiceSpinner"
                visible: card.options.voiceRow === AssistantOptionsModel.Downloading
                width: 14; height: 14
                anchors.verticalCenter: parent.verticalCenter
                Canvas {
                    anchors.fill: parent
                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        ctx.lineWidth = 2
                        ctx.strokeStyle = Ink.textTertiary
                        ctx.beginPath()
                        ctx.arc(width / 2, height / 2, width / 2 - 1.5, 0, Math.PI * 1.5)
                        ctx.stroke()
                    }
                    RotationAnimator on rotation {
                        running: spinner.visible
                        from: 0; to: 360
                        duration: 900
                        loops: Animation.Infinite
                    }
                }
            }
            Column {
                width: parent.width - (spinner.visible ? spinner.width + parent.spacing : 0)
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Text {
                    objectName: "voiceText"
                    width: parent.width
                    text: card.options.voiceText
                    textFormat: Text.PlainText
                    font: AppFont.appFont(11, AppFont.Regular)
                    color: Ink.textTertiary
                    wrapMode: Text.Wrap
                }
                QuietAction {
                    objectName: "downloadVoice"
                    visible: card.options.voiceRow === AssistantOptionsModel.Download
                    x: -10
                    text: "Download voice"
                    onClicked: card.options.downloadVoice()
                }
            }
        }
    }
}
