import QtQuick
import Sarvel

// Stands between a signed-in account and the main window while its date of birth or its
// agreement is missing.
Rectangle {
    id: gate
    objectName: "consentGateView"
    color: Qt.rgba(8 / 255, 8 / 255, 11 / 255, 1)
    property alias model: consent
    readonly property color accent: Qt.rgba(0.84, 0.79, 1.0, 1)

    ConsentGateModel { id: consent }
    Component.onCompleted: consent.appear()

    function followLink(link) {
        const external = consent.followLink(link)
        // The linter of Qt 6.4 does not know url.toString().
        if (external.toString().length > 0) // qmllint disable type
            Qt.openUrlExternally(external)
    }

    LuxuryObsidianCard {
        objectName: "consentCard"
        anchors.centerIn: parent
        width: 440
        height: content.implicitHeight + 56
        cornerRadius: 22

        Column {
            id: content
            x: 28
            y: 28
            width: 440 - 56
            spacing: 18

            Column {
                width: content.width
                spacing: 6
                Text {
                    text: "One more step"
                    textFormat: Text.PlainText
                    font: AppFont.appFont(20, AppFont.Bold)
                    color: "white"
                }
                Text {
                    width: content.width
                    text: "Before you start, tell us your date of birth and agree to Sarvel's terms."
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: AppFont.appFont(13)
                    color: Ink.textSecondary
                }
            }
            Text {
                visible: consent.isRefused
                width: content.width
                text: consent.refusedMessage
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: AppFont.appFont(13, AppFont.Medium)
                color: SquircleTokens.textGold
            }
            Column {
                visible: !consent.isRefused && consent.showsDatePicker
                spacing: 6
                TrackedCaption { text: "DATE OF BIRTH" }
                BirthMonthYearPicker {
                    month: consent.month
                    year: consent.year
                    onPicked: (month, year) => {
                        consent.month = month
                        consent.year = year
                    }
                }
            }
            AgreementCheckbox {
                visible: !consent.isRefused
                width: content.width
                checked: consent.agrees
                label: SignInTexts.termsLabel
                accessibleText: SignInTexts.termsAccessibleText
                onToggled: consent.agrees = !consent.agrees
                onLinkActivated: (link) => gate.followLink(link)
            }
            AgreementCheckbox {
                visible: !consent.isRefused && consent.showsGuardianBox
                width: content.width
                checked: consent.guardianAgrees
                label: SignInTexts.guardianLabel
                accessibleText: SignInTexts.guardianAccessibleText
                onToggled: consent.guardianAgrees = !consent.guardianAgrees
                onLinkActivated: (link) => gate.followLink(link)
            }
            Text {
                visible: !consent.isRefused && text.length > 0
                width: content.width
                text: consent.errorText
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: AppFont.appFont(12)
                color: SquircleTokens.textGold
            }
            Item {
                visible: !consent.isRefused
                width: content.width
                height: Math.max(signOut.implicitHeight, continueButton.implicitHeight)
                QuietAction {
                    id: signOut
                    anchors.left: parent.left
                    anchors.leftMargin: -10
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Sign Out"
                    onClicked: consent.signOut()
                }
                BorderGlowButton {
                    id: continueButton
                    objectName: "continueButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    accent: gate.accent
                    isProminent: true
                    enabled: consent.ready
                    opacity: consent.continueOpacity
                    onClicked: consent.confirm()
                    Text {
                        text: "Continue"
                        leftPadding: 26
                        rightPadding: 26
                        topPadding: 10
                        bottomPadding: 10
                        font: AppFont.appFont(14, AppFont.Bold)
                        color: "white"
                    }
                }
            }
        }
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: consent.ready && !consent.isRefused
        onActivated: consent.confirm()
    }

    Loader {
        active: consent.openDocument.length > 0
        sourceComponent: LegalReaderView {
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            document: consent.openDocument // qmllint disable unqualified
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            onDone: consent.openDocument = "" // qmllint disable unqualified
        }
    }
}
