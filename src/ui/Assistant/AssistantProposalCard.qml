import QtQuick
import Sarvel

// The action the assistant proposes, waiting for a yes or no: the question, the spoken-answer
// hint while the conversation is on, then "Not now" and the confirm button.
Item {
    id: card
    property color accent
    property string question
    property string confirmTitle
    property bool showsHint: false
    signal confirmed()
    signal declined()

    implicitHeight: column.implicitHeight + 48
    height: visible ? implicitHeight : 0

    LuxuryObsidianCard { anchors.fill: parent; cornerRadius: 22 }
    Column {
        id: column
        x: 24
        y: 24
        width: card.width - 48
        spacing: 14
        Text {
            objectName: "proposalQuestion"
            width: parent.width
            text: card.question
            textFormat: Text.PlainText
            font: AppFont.appFont(15, AppFont.Semibold)
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "proposalHint"
            visible: card.showsHint
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Say yes or no, or click."
            font: AppFont.appFont(11, AppFont.Regular)
            color: Ink.textTertiary
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 18
            QuietAction {
                objectName: "proposalDecline"
                anchors.verticalCenter: parent.verticalCenter
                text: "Not now"
                onClicked: card.declined()
            }
            BorderGlowButton {
                objectName: "proposalConfirm"
                anchors.verticalCenter: parent.verticalCenter
                accent: card.accent
                isProminent: true
                onClicked: card.confirmed()
                Text {
                    leftPadding: 24; rightPadding: 24; topPadding: 10; bottomPadding: 10
                    text: card.confirmTitle
                    textFormat: Text.PlainText
                    font: AppFont.appFont(14, AppFont.Bold)
                    color: "white"
                }
            }
        }
    }
}
