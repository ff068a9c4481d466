import QtQuick
import QtQuick.Controls
import Sarvel

// A masked one-line field for a key, on a faint rounded ground.
TextField {
    id: field
    echoMode: TextInput.Password
    font: AppFont.appFont(12)
    color: "white"
    placeholderTextColor: Ink.placeholder
    leftPadding: 12; rightPadding: 12; topPadding: 8; bottomPadding: 8
    background: CardShape { radius: 8; color: Ink.fillTile }
}
