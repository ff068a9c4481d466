import QtQuick
import Sarvel

// A coloured dot and a short text; its `state` is "good" (green), "warning" (amber), "bad" (red)
// or "neutral" (muted).
Row {
    id: status
    property string text
    spacing: 6
    state: "neutral"
    states: [
        State { name: "good"; PropertyChanges { target: dot; color: AdminTheme.green } },
        State { name: "warning"; PropertyChanges { target: dot; color: AdminTheme.amber } },
        State { name: "bad"; PropertyChanges { target: dot; color: AdminTheme.red } },
        State { name: "neutral" }
    ]
    Rectangle {
        id: dot
        anchors.verticalCenter: parent.verticalCenter
        width: 7; height: 7; radius: 3.5
        color: AdminTheme.muted
        Accessible.ignored: true
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: status.text
        textFormat: Text.PlainText
        font: AppFont.appFont(12, AppFont.Medium)
        color: Qt.rgba(1, 1, 1, 0.85)
    }
}
