import QtQuick
import Sarvel

// A capsule at the top of the main content while an update is ready and the student has not
// closed it.
Item {
    id: banner
    objectName: "updateBanner"
    implicitWidth: row.implicitWidth + 32
    implicitHeight: row.implicitHeight + 18
    visible: opacity > 0
    opacity: view.bannerVisible ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: Motion.duration(200) } }

    UpdateViewModel { id: view; updater: AppUpdater }

    CardShape {
        anchors.fill: parent
        radius: height / 2
        borderInside: true
        color: Qt.rgba(0.12, 0.12, 0.15, 0.85)
        borderColor: Ink.edge
        borderWidth: 1
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 12
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "arrow.down.circle.fill"
            pointSize: 14
            color: SquircleTokens.lightened(SquircleTokens.accentColor("customize"), 0.4)
            Accessible.ignored: true
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: view.bannerText
            font: AppFont.appFont(12, AppFont.Semibold)
            color: "white"
            textFormat: Text.PlainText
        }
        PlainButton {
            objectName: "whatsNewButton"
            anchors.verticalCenter: parent.verticalCenter
            text: "What's new"
            focusRadius: 4
            onClicked: view.showWhatsNew()
            Text {
                text: "What's new"
                font: Qt.font({ family: AppFont.appFont(12, AppFont.Bold).family, pixelSize: 12,
                                weight: Font.Bold, underline: true })
                color: "white"
            }
        }
        PlainButton {
            objectName: "dismissUpdateBanner"
            anchors.verticalCenter: parent.verticalCenter
            accessibleName: "Dismiss update notice"
            focusRadius: 4
            onClicked: view.dismissBanner()
            SymbolIcon {
                name: "xmark"
                pointSize: 10
                color: Ink.textTertiary
            }
        }
    }
}
