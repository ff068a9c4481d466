import QtQuick
import Sarvel

// The small upper-case title of a screen-time card.
Text {
    font.family: AppFont.appFont(10, AppFont.Bold).family
    font.weight: Font.Bold
    font.pixelSize: 10
    font.letterSpacing: 1
    color: Ink.textFaint
}
