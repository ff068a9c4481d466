pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// What the desktop lets Sarvel do, read without ever asking; checked again on request.
SettingsCard {
    id: card
    objectName: "permissionsCard"
    readonly property alias viewModel: permissions

    PermissionsCardModel { id: permissions }
    Component.onCompleted: permissions.refresh()

    component PermissionRow: Item {
        id: row
        required property string title
        required property string detail
        required property string label
        required property bool allowed
        required property bool denied
        required property bool isApp
        property bool showsApps: false
        visible: isApp === showsApps
        width: card.width - 48
        height: visible ? Math.max(texts.implicitHeight, 20) : 0
        Accessible.role: Accessible.StaticText
        Accessible.name: title + ", " + label
        Rectangle {
            id: dot
            anchors.verticalCenter: parent.verticalCenter
            width: 7; height: 7; radius: 3.5
            color: row.allowed ? SquircleTokens.mintAccent : row.denied ? SquircleTokens.textGold : Ink.white(0.3)
        }
        Column {
            id: texts
            x: 17
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - x - status.implicitWidth - 10
            spacing: 1
            Text { text: row.title; font: AppFont.appFont(13, AppFont.Medium); color: Ink.textTitle }
            Text { width: parent.width; text: row.detail; font: AppFont.appFont(11); color: Ink.textCaption; wrapMode: Text.WordWrap }
        }
        Text {
            id: status
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: row.label
            font: AppFont.appFont(11, AppFont.Semibold)
            color: row.denied ? SquircleTokens.textGold : Ink.textSecondary
        }
    }

    Item {
        width: parent.width
        height: Math.max(title.implicitHeight, again.height)
        CardTitle {
            id: title
            width: parent.width - again.width - 12
            title: "Permissions"
            subtitle: "What your desktop lets Sarvel do. Sarvel never asks for administrator rights."
        }
        SymbolIcon {
            id: again
            anchors.right: parent.right
            width: 16; height: 16
            name: "arrow.clockwise"
            pointSize: 12
            color: Ink.textSecondary
            Accessible.role: Accessible.Button
            Accessible.name: "Check permissions again"
            Accessible.onPressAction: permissions.refresh()
            TapHandler { onTapped: permissions.refresh() }
            HoverHandler { id: hover }
            SarvelToolTip { shown: hover.hovered; text: "Check again" }
        }
    }
    Repeater { model: permissions; PermissionRow { showsApps: false } }
    // Shown even when none of the applications is installed.
    Text {
        objectName: "controlOtherAppsHeading"
        topPadding: 4
        text: "CONTROL OTHER APPS"
        font: Qt.font({ family: AppFont.appFont(10, AppFont.Bold).family, pixelSize: 10, weight: Font.Bold, letterSpacing: 1 })
        color: Ink.textCaption
    }
    Repeater { model: permissions; PermissionRow { showsApps: true } }
    // Where the student lets Sarvel into the browsers.
    QuietAction {
        objectName: "setUpBrowsers"
        x: -10
        text: "Set up browsers"
        onClicked: browserSetup.open()
    }
    BrowserSetupSheet { id: browserSetup }
}
