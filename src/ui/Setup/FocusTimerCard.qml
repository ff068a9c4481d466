import QtQuick
import Sarvel

// The focus page's timer card: the time (digits, or the dial on the session face), the start,
// pause or resume button, Reset, the last adaptive-time note and the adaptive-time switch.
Item {
    id: card
    property bool showsDial: false
    readonly property color accent: SquircleTokens.accentColor("focus")

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 48

    FocusTimerModel { id: timer }

    LuxuryObsidianCard { anchors.fill: parent; cornerRadius: 22 }

    Column {
        id: column
        x: 24; y: 24
        width: card.width - 48
        spacing: 12

        Loader {
            active: card.showsDial
            visible: active
            anchors.horizontalCenter: parent.horizontalCenter
            sourceComponent: FocusDial {
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                ringDiameter: timer.dialDiameter(column.width) // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                accent: card.accent // qmllint disable unqualified
            }
        }
        Column {
            visible: !card.showsDial
            width: parent.width
            spacing: 4
            Text {
                objectName: "timerDigits"
                anchors.horizontalCenter: parent.horizontalCenter
                text: timer.formattedTime
                textFormat: Text.PlainText
                font.family: AppFont.appFont(54, AppFont.Bold).family
                font.pixelSize: 54
                font.weight: Font.Bold
                font.letterSpacing: 2
                color: "white"
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, parent.width)
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: timer.goalLine
                textFormat: Text.PlainText
                font: AppFont.appFont(14, AppFont.Bold)
                color: timer.goalIsSet ? SquircleTokens.lightened(card.accent, 0.45) : Ink.textDim
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 6
            spacing: 16
            BorderGlowButton {
                objectName: "timerPrimary"
                accent: card.accent
                isProminent: true
                Accessible.name: timer.primaryTitle
                onClicked: timer.primary()
                Row {
                    leftPadding: 24; rightPadding: 24; topPadding: 10; bottomPadding: 10
                    spacing: 8
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 14; height: 14
                        name: timer.primarySymbol
                        pointSize: 14
                        color: "white"
                    }
                    Text {
                        text: timer.primaryTitle
                        font: AppFont.appFont(15, AppFont.Bold)
                        color: "white"
                    }
                }
            }
            QuietAction {
                objectName: "timerReset"
                anchors.verticalCenter: parent.verticalCenter
                text: "Reset"
                onClicked: timer.reset()
            }
        }
        Text {
            visible: MeboAppStateManager.lastTimeAdjustment.length > 0
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: MeboAppStateManager.lastTimeAdjustment
            textFormat: Text.PlainText
            font: AppFont.appFont(12)
            color: Ink.textTertiary
        }
        Item {
            width: parent.width
            height: toggle.implicitHeight + 6
            AdaptiveTimeToggle { id: toggle; y: 6; width: parent.width }
        }
    }
}
