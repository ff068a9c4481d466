import QtQuick
import Sarvel

// The e-mailed code and authenticator code step.
Column {
    id: card
    required property LoginViewModel model
    spacing: 18

    Column {
        width: card.width
        spacing: 6
        Text {
            width: card.width
            horizontalAlignment: Text.AlignHCenter
            text: card.model.codeTitle
            textFormat: Text.PlainText
            font: AppFont.appFont(17, AppFont.Bold)
            color: "white"
        }
        Text {
            width: card.width
            horizontalAlignment: Text.AlignHCenter
            text: card.model.codeSubtitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: AppFont.appFont(12)
            color: Ink.textTertiary
        }
    }
    CodeSlotsField {
        objectName: "codeField"
        anchors.horizontalCenter: parent.horizontalCenter
        status: card.model.codeStatus
        resetKey: card.model.codeStep
        accent: Qt.rgba(0.84, 0.79, 1.0, 1)
        onComplete: (code) => card.model.codeEntered(code)
        onResetRequested: card.model.codeEdited()
    }
    MessageLine {
        width: card.width
        horizontalAlignment: Text.AlignHCenter
        text: card.model.errorText
    }
    MessageLine {
        width: card.width
        horizontalAlignment: Text.AlignHCenter
        isError: false
        text: card.model.noticeText
    }
    Text {
        visible: card.model.showsSignUpHint
        width: card.width
        horizontalAlignment: Text.AlignHCenter
        text: "No email after a minute? If you already have a Sarvel account (including one made with Google), sign in instead."
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: AppFont.appFont(11)
        color: Ink.textFaint
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 18
        TextAction {
            visible: card.model.showsResend
            text: "Send a new code"
            restingOpacity: 0.8
            enabled: !card.model.isWorking
            onClicked: card.model.resendCode()
        }
        TextAction {
            text: "Use a different account"
            onClicked: card.model.useDifferentAccount()
        }
    }
}
