pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// What Sarvel keeps on this computer for the account; clearing screen time and downloading a copy.
SettingsCard {
    id: card
    objectName: "localDataCard"
    readonly property alias viewModel: data

    LocalDataCardModel {
        id: data
        onSaveRequested: (proposedName) => saveDialog.ask(proposedName)
    }
    SaveFileDialog {
        id: saveDialog
        suffix: "json"
        typeName: "JSON"
        onAccepted: (path) => data.saveTo(path)
        onRejected: data.saveCancelled()
    }

    CardTitle {
        width: parent.width
        title: "Data on this computer"
        subtitle: "Kept for your account only. Other accounts on this computer can't see it, and none of it is sent to Sarvel."
    }
    Column {
        width: parent.width
        spacing: 6
        Repeater {
            model: ["Focus stats and session history",
                    "Screen time: app names and website domains (never full addresses), kept 35 days",
                    "Notes, habits and session steps",
                    "Canvas link, AI key and sign-in session, in the keyring"]
            Row {
                id: entry
                required property string modelData
                // A delegate is briefly without its column as the Repeater makes it again.
                width: parent ? parent.width : 0
                spacing: 8
                Text { text: "\u2022"; font: AppFont.appFont(12); color: Ink.textFaint }
                Text { width: parent.width - 16; text: entry.modelData; font: AppFont.appFont(12); color: Ink.textLabel; wrapMode: Text.WordWrap }
            }
        }
    }
    Item {
        width: parent.width
        height: clearButton.implicitHeight
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - clearButton.width - 8
            text: data.clearLine
            font: AppFont.appFont(11)
            color: data.cleared ? SquircleTokens.mintAccent : Ink.textCaption
            wrapMode: Text.WordWrap
        }
        QuietAction { id: clearButton; anchors.right: parent.right; text: "Clear Screen Time History\u2026"; onClicked: confirmClear.open() }
    }
    Item {
        width: parent.width
        height: downloadButton.implicitHeight
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - downloadButton.width - 8
            objectName: "downloadLine"
            text: data.downloadLine
            font: AppFont.appFont(11)
            // A failure in the error lines' gold, never in the green of what worked.
            color: data.downloadTone === LocalDataCardModel.Failed ? SquircleTokens.textGold
                 : data.downloadTone === LocalDataCardModel.Description ? Ink.textCaption
                 : SquircleTokens.mintAccent
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
        }
        QuietAction {
            id: downloadButton
            anchors.right: parent.right
            text: "Download My Data\u2026"
            enabled: data.canDownload
            opacity: enabled ? 1 : 0.5
            onClicked: data.downloadData()
        }
    }
    ConfirmDialog {
        id: confirmClear
        title: "Clear screen time history?"
        message: "Deletes the app and website time Sarvel recorded for this account on this computer. It can't be undone."
        confirmTitle: "Clear History"
        onConfirmed: data.clearHistory()
    }
}
