import QtQuick
import Sarvel

// The three steps of a password reset: the e-mailed code, the authenticator code, the new
// password.
Column {
    id: card
    required property LoginViewModel model
    property color accent
    spacing: 18

    Column {
        width: card.width
        spacing: 6
        Text {
            width: card.width
            horizontalAlignment: Text.AlignHCenter
            text: card.model.resetTitle
            textFormat: Text.PlainText
            font: AppFont.appFont(17, AppFont.Bold)
            color: "white"
        }
        Text {
            width: card.width
            horizontalAlignment: Text.AlignHCenter
            text: card.model.resetSubtitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: AppFont.appFont(12)
            color: Ink.textTertiary
        }
    }
    CodeSlotsField {
        visible: card.model.resetStep === LoginViewModel.ResetCode
        anchors.horizontalCenter: parent.horizontalCenter
        status: card.model.resetCodeStatus
        accent: Qt.rgba(0.84, 0.79, 1.0, 1)
        onComplete: (code) => card.model.resetCodeEntered(code)
        onResetRequested: card.model.resetCodeEdited()
    }
    CodeSlotsField {
        visible: card.model.resetStep === LoginViewModel.ResetMFA
        anchors.horizontalCenter: parent.horizontalCenter
        status: card.model.resetMFAStatus
        accent: Qt.rgba(0.84, 0.79, 1.0, 1)
        onComplete: (code) => card.model.resetMFAEntered(code)
        onResetRequested: card.model.resetMFAEdited()
    }
    Column {
        visible: card.model.resetStep === LoginViewModel.NewPassword
        width: card.width
        spacing: 12
        LabelledField {
            width: card.width
            label: "NEW PASSWORD"
            secure: true
            placeholder: "At least 8 characters"
            text: card.model.newPassword
            onEdited: (text) => card.model.newPassword = text
            onSubmitted: card.model.saveNewPassword()
        }
        StrengthMeter {
            visible: card.model.showsNewPasswordMeter
            width: card.width
            assessment: card.model.newPasswordMeter
        }
    }
    MessageLine {
        width: card.width
        horizontalAlignment: Text.AlignHCenter
        text: card.model.messageText
        isError: card.model.messageIsError
    }
    ActionButton {
        visible: card.model.resetStep === LoginViewModel.NewPassword
        width: card.width
        accent: card.accent
        title: "Save New Password"
        busy: card.model.isWorking
        enabled: card.model.canSaveNewPassword
        opacity: card.model.saveOpacity
        onClicked: card.model.saveNewPassword()
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 18
        TextAction {
            visible: card.model.resetStep === LoginViewModel.ResetCode
            text: "Send a new code"
            restingOpacity: 0.8
            enabled: !card.model.isWorking
            onClicked: card.model.resendResetCode()
        }
        TextAction {
            text: "Back to sign in"
            onClicked: card.model.backToSignIn()
        }
    }
}
