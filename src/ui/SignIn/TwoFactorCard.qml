import QtQuick
import Sarvel

// The settings card that turns authenticator sign-in on and off.
InnerObsidianCard {
    id: card
    objectName: "twoFactorCard"
    cornerRadius: 16
    implicitWidth: 480
    implicitHeight: content.implicitHeight + 48
    property alias model: twoFactor
    readonly property color accent: SquircleTokens.accentColor("customize")

    TwoFactorCardModel { id: twoFactor }

    // The code field is a page of a fixed width.
    readonly property real codeFieldWidth: 320
    readonly property bool codeFieldFits: content.width - (qr.isValid ? 168 : 0) >= codeFieldWidth

    Component {
        id: codeField
        CodeSlotsField {
            objectName: "totpCodeField"
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            width: card.codeFieldWidth // qmllint disable unqualified
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            status: twoFactor.codeStatus // qmllint disable unqualified
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            accent: SquircleTokens.lightened(card.accent, 0.5) // qmllint disable unqualified
            onComplete: (code) => twoFactor.codeEntered(code)
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            onResetRequested: twoFactor.codeEdited() // qmllint disable unqualified
        }
    }

    Column {
        id: content
        x: 24
        y: 24
        width: card.width - 48
        spacing: 14

        Item {
            width: content.width
            height: Math.max(titles.implicitHeight, headerButton.implicitHeight)
            Column {
                id: titles
                anchors.verticalCenter: parent.verticalCenter
                width: content.width - headerButton.width - 12
                spacing: 2
                Text {
                    text: "Two-Factor Authentication"
                    textFormat: Text.PlainText
                    font: AppFont.appFont(14, AppFont.Semibold)
                    color: "white"
                }
                Text {
                    width: parent.width
                    text: twoFactor.subtitle
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: AppFont.appFont(11)
                    color: Ink.textFaint
                }
            }
            BorderGlowButton {
                id: headerButton
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: twoFactor.headerButton.length > 0
                accent: card.accent
                isProminent: twoFactor.headerButtonProminent
                enabled: twoFactor.buttonsEnabled
                onClicked: twoFactor.pressHeaderButton()
                Text {
                    text: twoFactor.headerButton
                    leftPadding: 14
                    rightPadding: 14
                    topPadding: 7
                    bottomPadding: 7
                    font: AppFont.appFont(12, AppFont.Bold)
                    color: "white"
                }
            }
        }
        Row {
            visible: twoFactor.showsEnrollment
            spacing: 18
            QrCodeImage {
                id: qr
                objectName: "totpQrCode"
                visible: isValid
                width: 150
                height: 150
                cornerRadius: 10
                document: twoFactor.qrDocument
                Accessible.role: Accessible.Graphic
                Accessible.name: "QR code for your authenticator app"
            }
            Column {
                id: steps
                spacing: 10
                width: content.width - (qr.isValid ? 168 : 0)
                Text {
                    width: parent.width
                    text: "1. Scan the QR code in your authenticator app, or enter this key:"
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: AppFont.appFont(12)
                    color: Ink.textLabel
                }
                TextEdit {
                    objectName: "totpSecret"
                    width: parent.width
                    text: twoFactor.secret
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.WrapAnywhere
                    readOnly: true
                    selectByMouse: true
                    font.family: "monospace"
                    font.pixelSize: 12
                    color: "white"
                }
                Text {
                    width: parent.width
                    text: "2. Type the 6-digit code it shows:"
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: AppFont.appFont(12)
                    color: Ink.textLabel
                }
                Loader {
                    active: twoFactor.showsEnrollment && card.codeFieldFits
                    // An unloaded field keeps its last size: hidden, it takes no room.
                    visible: active
                    sourceComponent: codeField
                }
            }
        }
        // Where the steps beside the QR code are narrower than the code field, it takes the
        // card's full width under them, inside the card's padding.
        Loader {
            active: twoFactor.showsEnrollment && !card.codeFieldFits
            visible: active
            sourceComponent: codeField
        }
        Text {
            visible: text.length > 0
            width: content.width
            text: twoFactor.errorText
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: AppFont.appFont(11)
            color: SquircleTokens.textGold
        }
    }
}
