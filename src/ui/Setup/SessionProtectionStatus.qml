import QtQuick
import QtQuick.Controls
import Sarvel

// Under the countdown's dial: what the Shield is doing, whether Do Not Disturb is on, and the
// way to the blocked apps.
Column {
    id: status
    property color accent: SquircleTokens.accentColor("focus")
    spacing: 8

    SessionProtectionModel { id: lines }
    Component.onCompleted: lines.appeared()

    Row {
        visible: lines.showsLines
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 12; height: 12
            name: lines.shieldSymbol
            pointSize: 12
            color: Ink.white(lines.shieldOpacity)
        }
        Text {
            objectName: "shieldLine"
            width: Math.min(implicitWidth, status.width - 18)
            text: lines.shieldText
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font: AppFont.appFont(12)
            color: Ink.white(lines.shieldOpacity)
        }
    }
    Row {
        visible: lines.showsLines && !lines.showsSetupRow
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 12; height: 12
            name: "moon.fill"
            pointSize: 12
            color: Ink.textTertiary
        }
        Text {
            text: lines.focusText
            font: AppFont.appFont(12)
            color: Ink.textTertiary
        }
    }
    FocusSetupRow {
        visible: lines.showsLines && lines.showsSetupRow
        width: status.width
        compact: true
        accent: status.accent
    }
    Text {
        objectName: "chooseBlockedApps"
        anchors.horizontalCenter: parent.horizontalCenter
        topPadding: 4
        text: "Choose blocked apps\u2026"
        font: AppFont.appFont(12, AppFont.Medium)
        color: Ink.textSecondary
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.description: "Pick which apps close during focus sessions"
        TapHandler { onTapped: sheet.open() }
    }

    Popup {
        id: sheet
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: 24
        width: 560
        background: Rectangle { color: Qt.rgba(8 / 255, 8 / 255, 11 / 255, 1); radius: 16 }
        contentItem: Column {
            spacing: 12
            focus: true
            Keys.onReturnPressed: sheet.close()
            Button {
                anchors.right: parent.right
                text: "Done"
                onClicked: sheet.close()
            }
            Loader {
                width: parent.width
                active: sheet.visible
                sourceComponent: BlockedAppsCard { width: 512; accent: status.accent }
            }
        }
    }
}
