import QtQuick
import Sarvel

// The human-check card laid over the bottom edge of the sign-in screen. It draws nothing while
// the check is off; otherwise it stays in the window, transparent and letting clicks through,
// and fades in when the provider needs the student.
Item {
    id: root
    implicitWidth: card.width
    implicitHeight: model.isEnabled ? card.height + model.bottomMargin : 0

    TurnstileOverlayModel {
        id: model
    }

    Item {
        id: card
        visible: model.isEnabled
        enabled: model.acceptsClicks
        width: stack.width + 2 * model.padding
        height: stack.height + 2 * model.padding
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: model.bottomMargin
        opacity: model.opacity

        Behavior on opacity {
            NumberAnimation { duration: model.fadeMilliseconds; easing.type: Easing.OutCubic }
        }

        LiquidGlassCard {
            anchors.fill: parent
            cornerRadius: model.cornerRadius
        }

        Column {
            id: stack
            x: model.padding
            y: model.padding
            spacing: model.spacing

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: model.caption
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.75)
                font: AppFont.appFont(12, AppFont.Medium)
            }

            Loader {
                anchors.horizontalCenter: parent.horizontalCenter
                width: model.widgetWidth
                height: model.widgetHeight
                active: model.isEnabled
                sourceComponent: TurnstileCheckPage {}
            }
        }
    }
}
