import QtQuick
import Sarvel

// The running version and build, what the updater is doing or found, and the one update action
// that makes sense now.
Item {
    id: card
    objectName: "updatesCard"
    implicitHeight: Math.max(texts.implicitHeight, action.height) + 48

    UpdateViewModel { id: view; updater: AppUpdater }

    InnerObsidianCard { anchors.fill: parent; cornerRadius: 16 }

    Column {
        id: texts
        x: 24
        anchors.verticalCenter: parent.verticalCenter
        width: card.width - 48 - action.width - 12
        spacing: 2
        Text {
            text: "Updates"
            font: AppFont.appFont(14, AppFont.Semibold)
            color: "white"
        }
        Text {
            width: parent.width
            text: view.versionLine
            font: AppFont.appFont(11)
            color: Ink.textTertiary
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
        }
    }

    Item {
        id: action
        anchors.right: parent.right
        anchors.rightMargin: 24
        anchors.verticalCenter: parent.verticalCenter
        width: view.offersUpdateNow ? updateNow.implicitWidth : check.implicitWidth
        height: view.offersUpdateNow ? updateNow.implicitHeight : check.implicitHeight
        SmallButton {
            id: updateNow
            visible: view.offersUpdateNow
            text: "Update Now"
            isProminent: true
            onClicked: AppUpdater.install()
        }
        QuietAction {
            id: check
            visible: !view.offersUpdateNow
            text: "Check for Updates"
            enabled: view.canCheck
            opacity: enabled ? 1 : 0.5
            onClicked: AppUpdater.check(true)
        }
    }
}
