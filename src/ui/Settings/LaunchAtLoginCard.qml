import QtQuick
import Sarvel

// Starting Sarvel at login, hidden in the tray.
SettingsCard {
    objectName: "launchAtLoginCard"
    readonly property alias viewModel: login

    LaunchAtLoginCardModel { id: login }

    CardTitle {
        width: parent.width
        title: "Open at login"
        subtitle: "Sarvel starts in the tray, with its window hidden, when you log in to this computer, so Analytics keeps measuring app usage after a restart. Closing the window never stops it. Quitting Sarvel (Ctrl+Q or Quit in the tray) does, until you open Sarvel again. You can also remove it in your desktop's startup applications."
    }
    GlassSwitch {
        objectName: "launchAtLoginSwitch"
        text: "Open Sarvel when I log in"
        tint: SquircleTokens.accentColor("customize")
        checked: login.isOn
        onToggled: login.setOn(!login.isOn)
    }
    Text {
        visible: login.showsApprovalHint
        width: parent.width
        text: "Your desktop needs you to allow Sarvel in its startup applications to finish."
        font: AppFont.appFont(11)
        color: Ink.textSecondary
        wrapMode: Text.WordWrap
    }
    QuietAction {
        visible: login.showsApprovalHint
        text: "Open Autostart Folder"
        onClicked: Qt.openUrlExternally(login.startupFolder)
    }

    Component.onCompleted: login.appeared()
}
