import QtQuick
import Sarvel

// Deleting the account, after a confirmation; the account service's error shows under the row.
SettingsCard {
    objectName: "accountDeletionCard"
    spacing: 8
    Item {
        width: parent.width
        height: Math.max(texts.implicitHeight, deleteButton.implicitHeight)
        CardTitle {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - deleteButton.width - 12
            title: "Delete Account"
            subtitle: "Permanently deletes your Sarvel account and everything this computer keeps for it."
        }
        QuietAction {
            id: deleteButton
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "Delete Account\u2026"
            textColor: Qt.rgba(0.96, 0.52, 0.52, 1)
            enabled: !AuthManager.isWorking
            opacity: enabled ? 1 : 0.5
            onClicked: confirm.open()
        }
    }
    Text {
        visible: AuthManager.errorMessage.length > 0
        width: parent.width
        text: AuthManager.errorMessage
        font: AppFont.appFont(11)
        color: SquircleTokens.textGold
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
    }
    ConfirmDialog {
        id: confirm
        title: "Delete your Sarvel account?"
        message: "This permanently deletes your account and synced data, plus this computer's notes, habits, milestones, stats and Canvas link for it. It can't be undone."
        confirmTitle: "Delete Account"
        onConfirmed: AuthManager.deleteAccount()
    }
}
