import QtQuick
import Sarvel

// The settings card of the habit tracker's features; every flip is stored at once.
Item {
    id: card
    readonly property alias viewModel: features

    objectName: "habitFeaturesCard"
    implicitHeight: column.implicitHeight + 48

    HabitFeaturesCardModel { id: features }

    InnerObsidianCard { anchors.fill: parent; cornerRadius: 16 }

    Column {
        id: column
        x: 24; y: 24
        width: card.width - 48
        spacing: 14

        Column {
            width: parent.width
            spacing: 2
            Text {
                text: "Habit Tracker"
                font: AppFont.appFont(14, AppFont.Semibold)
                color: "white"
            }
            Text {
                width: parent.width
                text: "Turn features on or off. Your habits and history are kept either way."
                font: AppFont.appFont(11)
                color: Ink.textFaint
                wrapMode: Text.WordWrap
            }
        }

        HabitFeatureToggles {
            width: parent.width
            rows: features.rows
            accent: SquircleTokens.accentColor("customize")
        }
    }
}
