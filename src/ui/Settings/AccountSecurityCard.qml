import QtQuick
import QtQuick.Controls
import Sarvel

// The signed-in account: signing out here or everywhere, the greeting name, and the password
// change through an e-mailed code.
SettingsCard {
    id: card
    objectName: "accountSecurityCard"
    spacing: 14
    readonly property alias viewModel: account
    readonly property color accent: SquircleTokens.accentColor("customize")

    AccountSecurityCardModel { id: account }

    // A plain text button of the password form.
    component TextButton: Text {
        id: textButton
        signal clicked()
        font: AppFont.appFont(12, AppFont.Semibold)
        opacity: enabled ? 1 : 0.45
        textFormat: Text.PlainText
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: if (enabled) clicked()
        MouseArea {
            anchors.fill: parent
            anchors.margins: -6
            cursorShape: Qt.PointingHandCursor
            onClicked: textButton.clicked()
        }
    }

    // A title block, a flexible space and the row's action at the trailing edge.
    component TitledRow: Item {
        id: titled
        property alias title: rowTitle.title
        property alias subtitle: rowTitle.subtitle
        property bool topAligned: false
        default property alias action: actionSlot.data
        width: parent.width
        implicitHeight: Math.max(rowTitle.implicitHeight, actionSlot.childrenRect.height)
        CardTitle {
            id: rowTitle
            y: titled.topAligned ? 0 : (titled.height - implicitHeight) / 2
            width: titled.width - actionSlot.childrenRect.width - 12
        }
        Item {
            id: actionSlot
            anchors.right: parent.right
            y: titled.topAligned ? 0 : (titled.height - childrenRect.height) / 2
            width: childrenRect.width
            height: childrenRect.height
        }
    }

    // 1. The account, and signing out of this computer.
    TitledRow {
        objectName: "accountRow"
        topAligned: true
        title: "Account"
        subtitle: account.email
        SmallButton {
            text: "Sign Out"
            enabled: account.canSignOut
            onClicked: account.signOut()
        }
    }

    // 2. Where the session is kept.
    Row {
        spacing: 6
        width: parent.width
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 11; height: 11
            name: "lock.fill"
            pointSize: 11
            color: Ink.textTertiary
            Accessible.ignored: true
        }
        Text {
            width: parent.width - 17
            text: "Your session is kept in this computer's keyring and can't be copied to another device."
            font: AppFont.appFont(11)
            color: Ink.textTertiary
            wrapMode: Text.WordWrap
        }
    }

    SectionDivider { width: parent.width }

    // 4. The name the app greets the student with. On a narrow card the field goes under its title.
    Item {
        id: nameRow
        objectName: "nameRow"
        readonly property bool stacked: width - nameControls.width - 12 < 170
        width: parent.width
        implicitHeight: stacked ? nameTitle.implicitHeight + 10 + nameControls.height
                                : Math.max(nameTitle.implicitHeight, nameControls.height)
        CardTitle {
            id: nameTitle
            y: nameRow.stacked ? 0 : (nameRow.height - implicitHeight) / 2
            width: nameRow.stacked ? nameRow.width : nameRow.width - nameControls.width - 12
            title: "Your name"
            subtitle: "Shown in the dashboard greeting and on your profile card. Saved on this computer."
        }
        Row {
            id: nameControls
            x: nameRow.stacked ? 0 : nameRow.width - width
            y: nameRow.stacked ? nameTitle.implicitHeight + 10 : (nameRow.height - height) / 2
            spacing: 12
            TextField {
                id: nameField
                objectName: "nameField"
                anchors.verticalCenter: parent.verticalCenter
                width: 180
                placeholderText: "Your name"
                placeholderTextColor: Ink.placeholder
                text: account.nameDraft
                font: AppFont.appFont(13)
                color: "white"
                leftPadding: 10; rightPadding: 10; topPadding: 7; bottomPadding: 7
                background: CardShape {
                    radius: 10
                    borderInside: true
                    color: Ink.fillField
                    borderWidth: 1
                    borderColor: Ink.fieldBorder
                }
                Accessible.name: "Your name"
                onTextEdited: account.nameDraft = text
                onActiveFocusChanged: account.isNameFocused = activeFocus
                onAccepted: account.saveName(true)
                Connections {
                    target: account
                    function onReleaseNameFocus() { nameField.focus = false }
                }
            }
            SmallButton {
                anchors.verticalCenter: parent.verticalCenter
                text: "Save"
                enabled: account.canSaveName
                onClicked: account.saveName(false)
            }
        }
        Component.onCompleted: account.nameRowAppeared()
    }

    SectionDivider { width: parent.width }

    // 6. The password: a button, or the form for the new password and the code.
    TitledRow {
        objectName: "passwordRow"
        visible: !account.showsPasswordForm
        title: "Password"
        subtitle: "Changing it needs a code we email you, and signs out your other computers."
        SmallButton {
            text: "Change Password"
            enabled: account.canChangePassword
            onClicked: account.changePassword()
        }
    }
    Column {
        objectName: "passwordForm"
        visible: account.showsPasswordForm
        width: parent.width
        spacing: 10
        Text {
            text: "New password"
            font: AppFont.appFont(12, AppFont.Semibold)
            color: Ink.textStrong
        }
        TextField {
            id: passwordField
            width: parent.width
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            placeholderText: "At least 8 characters"
            placeholderTextColor: Ink.placeholder
            text: account.newPassword
            font: AppFont.appFont(13)
            color: "white"
            leftPadding: 12; rightPadding: 12; topPadding: 8; bottomPadding: 8
            background: CardShape { radius: 10; color: Ink.fillField }
            Accessible.name: "New password"
            onTextEdited: account.newPassword = text
        }
        Text {
            visible: text.length > 0
            width: parent.width
            text: account.strengthText
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: AppFont.appFont(11)
            color: account.strengthIsLabel ? SquircleTokens.mintAccent : Ink.textTertiary
        }
        Text {
            text: "Code from your email"
            font: AppFont.appFont(12, AppFont.Semibold)
            color: Ink.textStrong
        }
        Loader {
            // The code field is a web page: made only while the form shows.
            active: account.showsPasswordForm
            sourceComponent: CodeSlotsField {
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                status: account.codeStatus // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                accent: SquircleTokens.lightened(card.accent, 0.5) // qmllint disable unqualified
                onComplete: (code) => account.codeEntered(code)
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                onResetRequested: account.codeEdited() // qmllint disable unqualified
            }
        }
        Row {
            spacing: 16
            TextButton {
                text: "Send a new code"
                color: Ink.textStrong
                enabled: account.canSendNewCode
                onClicked: account.sendNewCode()
            }
            TextButton {
                text: "Cancel"
                color: Ink.textTertiary
                onClicked: account.cancelPasswordChange()
            }
        }
    }

    SectionDivider { width: parent.width }

    // 8. Signing out on every computer, after a confirmation.
    TitledRow {
        title: "Sign out everywhere"
        subtitle: "Signs this account out on every computer, including this one. Use it if a computer is lost or shared."
        QuietAction {
            text: "Sign Out Everywhere\u2026"
            enabled: account.canSignOutEverywhere
            opacity: enabled ? 1 : 0.5
            onClicked: account.askSignOutEverywhere()
        }
    }

    // 9. The account service's error (gold) or notice (mint).
    Text {
        objectName: "accountMessage"
        visible: text.length > 0
        width: parent.width
        text: account.message
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: AppFont.appFont(11)
        color: account.messageIsError ? SquircleTokens.textGold : SquircleTokens.mintAccent
    }

    ConfirmDialog {
        id: confirmEverywhere
        title: "Sign out on every computer?"
        message: "Every computer signed in to this account, including this one, will need your password and an emailed code to sign in again."
        confirmTitle: "Sign Out Everywhere"
        onConfirmed: account.answerSignOutEverywhere(true)
        onClosed: account.answerSignOutEverywhere(false)
    }
    Connections {
        target: account
        function onConfirmingChanged() {
            if (account.confirmingSignOutEverywhere)
                confirmEverywhere.open()
        }
    }
}
