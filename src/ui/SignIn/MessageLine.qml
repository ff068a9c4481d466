import QtQuick
import Sarvel

// One message of the account service: an error in gold, a notice in mint. Takes no space
// while empty.
Text {
    property bool isError: true
    visible: text.length > 0
    textFormat: Text.PlainText
    wrapMode: Text.WordWrap
    font: AppFont.appFont(12, AppFont.Medium)
    color: isError ? SquircleTokens.textGold : SquircleTokens.mintAccent
}
