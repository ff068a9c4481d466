import QtQuick
import Sarvel

// The first-run card: choose the tracker's features and whether to begin with examples.
Item {
    id: card
    property color accent: SquircleTokens.accentColor("analytics")
    readonly property alias viewModel: setup

    objectName: "habitSetupCard"
    implicitHeight: column.implicitHeight + 48

    HabitSetupModel { id: setup }

    LuxuryObsidianCard { anchors.fill: parent; cornerRadius: 22 }

    Column {
        id: column
        x: 24; y: 24
        width: card.width - 48
        spacing: 18

        Column {
            width: parent.width
            spacing: 4
            Text {
                text: qsTr("Set up your Habit Tracker")
                font: AppFont.appFont(16, AppFont.Bold)
                color: "white"
            }
            Text {
                width: parent.width
                text: qsTr("Choose what you'd like to use. You can change this anytime in Settings.")
                font: AppFont.appFont(12)
                color: Ink.textTertiary
                wrapMode: Text.WordWrap
            }
        }

        HabitFeatureToggles {
            width: parent.width
            rows: setup.rows
            accent: card.accent
        }

        Item {
            width: parent.width
            height: Math.max(picker.height, continueButton.implicitHeight)
            JellyRadioPicker {
                id: picker
                objectName: "startPicker"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width - continueButton.width - 16)
                items: setup.startOptions
                selection: setup.start
                label: "Starting habits"
                onPicked: (value) => setup.start = value
            }
            BorderGlowButton {
                id: continueButton
                objectName: "setupContinue"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                accent: card.accent
                isProminent: true
                Accessible.name: "Continue"
                onClicked: setup.finish()
                Text {
                    leftPadding: 22; rightPadding: 22; topPadding: 9; bottomPadding: 9
                    text: "Continue"
                    font: AppFont.appFont(13, AppFont.Bold)
                    color: "white"
                }
            }
        }
    }
}
