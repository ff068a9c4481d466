import QtQuick
import Sarvel

// A card's main button: full width, the accent's glowing border, a loader before the title
// while the account service works.
BorderGlowButton {
    id: action
    property string title
    property bool busy: false
    isProminent: true
    implicitHeight: row.implicitHeight + 22
    accessibleName: title

    Item {
        width: action.width
        height: action.height
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            LogoTraceLoader {
                visible: action.busy
                loading: action.busy
                size: 16
                strokeWidth: 9
                loopDurationSeconds: 1.4
                fillFadeSeconds: 0.35
                ariaLabel: "Loading"
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: action.title
                textFormat: Text.PlainText
                font: AppFont.appFont(14, AppFont.Bold)
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
