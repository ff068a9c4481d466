import QtQuick
import Sarvel

// The human-check card laid over the bottom edge of the sign-in screen. It draws nothing while
// the check is off; otherwise it stays in the window, transparent and letting clicks through,
// and fades in when the provider needs the student.
Item {
    id: root
    implicitWidth: card.width
    implicitHeight: checkCard.isEnabled ? card.height + checkCard.bottomMargin : 0

    TurnstileOverlayModel {
        id: checkCard
    }

    Item {
        id: card
        visible: checkCard.isEnabled
        enabled: checkCard.acceptsClicks
        width: stack.width + 2 * checkCard.padding
        height: stack.height + 2 * checkCard.padding
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: checkCard.bottomMargin
        opacity: checkCard.opacity

        Behavior on opacity {
            NumberAnimation { duration: checkCard.fadeMilliseconds; easing.type: Easing.OutCubic }
        }

        LiquidGlassCard {
            anchors.fill: parent
            cornerRadius: checkCard.cornerRadius
        }

        Column {
            id: stack
            x: checkCard.padding
            y: checkCard.padding
            spacing: checkCard.spacing

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: checkCard.caption
                textFormat: Text.PlainText
                color: Ink.textLabel
                font: AppFont.appFont(12, AppFont.Medium)
            }

            Loader {
                anchors.horizontalCenter: parent.horizontalCenter
                width: checkCard.widgetWidth
                height: checkCard.widgetHeight
                active: checkCard.isEnabled
                sourceComponent: TurnstileCheckPage { objectName: "turnstileCheckPage" }
            }
        }
    }
}
