import QtQuick
import Sarvel

// The sign-in and create-account form; every rule and text comes from the screen's model.
Column {
    id: card
    required property LoginViewModel model
    property color accent
    // The gap between rows: the screen tightens it where the window is low.
    property real rowGap: 16
    signal linkActivated(string link)

    spacing: card.rowGap

    // Return on a control that does not take it itself (an agreement box, the mode picker) presses
    // the card's default action, the submit button.
    Keys.onReturnPressed: if (card.model.canSubmit) card.model.submit()
    Keys.onEnterPressed: if (card.model.canSubmit) card.model.submit()

    JellyRadioPicker {
        objectName: "modePicker"
        width: card.width
        items: ["Sign In", "Create Account"]
        selection: card.model.mode
        label: "Sign in or create an account"
        accentTab: "focus"
        onPicked: (value) => card.model.pickMode(value)
    }
    LabelledField {
        id: emailField
        objectName: "emailField"
        width: card.width
        label: "EMAIL"
        placeholder: "Enter your email"
        text: card.model.email
        onEdited: (text) => card.model.email = text
        onSubmitted: passwordField.input.forceActiveFocus()
        Component.onCompleted: input.forceActiveFocus()
    }
    LabelledField {
        id: passwordField
        objectName: "passwordField"
        width: card.width
        label: "PASSWORD"
        secure: true
        placeholder: card.model.passwordPlaceholder
        text: card.model.password
        onEdited: (text) => card.model.password = text
        onSubmitted: card.model.submit()
    }
    Item {
        visible: !card.model.isSignUp
        width: card.width
        height: forgot.implicitHeight
        TextAction {
            id: forgot
            anchors.right: parent.right
            text: "Forgot password?"
            weight: AppFont.Medium
            restingOpacity: 0.7
            enabled: !card.model.isWorking
            onClicked: {
                passwordField.input.focus = false
                card.model.forgotPassword()
            }
        }
    }
    // Its room is kept all through create-account mode, so the controls below stay where they
    // are when the first character of a password brings it in.
    StrengthMeter {
        objectName: "strengthMeter"
        visible: card.model.isSignUp
        opacity: card.model.showsMeter ? 1 : 0
        Accessible.ignored: !card.model.showsMeter
        width: card.width
        assessment: card.model.meter
    }
    Text {
        visible: card.model.isSignUp && card.model.isSignUpBlocked
        width: card.width
        text: "Sorry, you can't create a Sarvel account."
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: AppFont.appFont(12, AppFont.Medium)
        color: Ink.textStrong
    }
    Column {
        visible: card.model.isSignUp && !card.model.isSignUpBlocked
        width: card.width
        spacing: card.rowGap
        Column {
            spacing: 6
            TrackedCaption { text: "DATE OF BIRTH" }
            BirthMonthYearPicker {
                objectName: "birthPicker"
                month: card.model.birthMonth
                year: card.model.birthYear
                onPicked: (month, year) => {
                    card.model.birthMonth = month
                    card.model.birthYear = year
                }
            }
        }
        AgreementCheckbox {
            objectName: "termsCheckbox"
            width: card.width
            checked: card.model.agreesToTerms
            label: SignInTexts.termsLabel
            accessibleText: SignInTexts.termsAccessibleText
            onToggled: card.model.agreesToTerms = !card.model.agreesToTerms
            onLinkActivated: (link) => card.linkActivated(link)
        }
        AgreementCheckbox {
            objectName: "guardianCheckbox"
            visible: card.model.showsGuardianBox
            width: card.width
            checked: card.model.guardianAgrees
            label: SignInTexts.guardianLabel
            accessibleText: SignInTexts.guardianAccessibleText
            onToggled: card.model.guardianAgrees = !card.model.guardianAgrees
            onLinkActivated: (link) => card.linkActivated(link)
        }
    }
    Row {
        visible: card.model.messageText.length > 0
        width: card.width
        spacing: 6
        SymbolIcon {
            name: card.model.messageIsError ? "exclamationmark.circle" : "envelope"
            pointSize: 12
            width: 12
            height: 12
            y: 2
            color: message.color
        }
        MessageLine {
            id: message
            width: card.width - 18
            text: card.model.messageText
            isError: card.model.messageIsError
        }
    }
    ActionButton {
        objectName: "submitButton"
        width: card.width
        accent: card.accent
        title: card.model.submitTitle
        busy: card.model.isWorking
        enabled: card.model.canSubmit
        opacity: card.model.submitOpacity
        onClicked: card.model.submit()
    }
    Row {
        width: card.width
        spacing: 10
        SectionDivider { width: (card.width - orText.width - 20) / 2; anchors.verticalCenter: parent.verticalCenter }
        Text {
            id: orText
            text: "or"
            font: AppFont.appFont(11)
            color: Ink.textCaption
        }
        SectionDivider { width: (card.width - orText.width - 20) / 2; anchors.verticalCenter: parent.verticalCenter }
    }
    CardShape {
        objectName: "googleButton"
        width: card.width
        height: googleRow.implicitHeight + 22
        radius: 14
        borderInside: true
        color: Ink.fillControl
        borderWidth: 1
        borderColor: Ink.edge
        enabled: card.model.googleEnabled
        opacity: card.model.googleOpacity
        Accessible.role: Accessible.Button
        Accessible.name: "Continue with Google"
        Accessible.onPressAction: if (enabled) card.model.askGoogle()
        Row {
            id: googleRow
            anchors.centerIn: parent
            spacing: 10
            Text {
                text: "G"
                font.pixelSize: 14
                font.bold: true
                color: "white"
            }
            Text {
                text: "Continue with Google"
                font: AppFont.appFont(14, AppFont.Semibold)
                color: "white"
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: card.model.askGoogle()
        }
    }
    Column {
        width: card.width
        spacing: 4
        Text {
            visible: !card.model.isSignUp
            width: card.width
            horizontalAlignment: Text.AlignHCenter
            text: SignInTexts.tinted(SignInTexts.signInFootnote)
            textFormat: Text.RichText
            wrapMode: Text.WordWrap
            font: AppFont.appFont(11)
            color: Ink.textCaption
            linkColor: SignInTexts.linkTint
            onLinkActivated: (link) => card.linkActivated(link)
        }
        Text {
            width: card.width
            horizontalAlignment: Text.AlignHCenter
            text: SignInTexts.keyringFootnote
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: AppFont.appFont(11)
            color: Ink.textCaption
        }
    }
}
